/*
 * Holds the shared behaviour of graph layers, the mapping between values and pixels, and the
 * painting of a marker line. UpdateMapping condenses the layer's range and the editor's plot and
 * zoom into offsets and factors that the ToPixel and ToValue methods use, so it has to run again
 * after any of these change. The marker layer stores no mapping and works out its pixel from the
 * editor's X range at every Paint.
 */
#include "editors/graph/ZGraphLayer.h"

#include <algorithm>
#include <cmath>

#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZDrawer.h"

namespace {

// A factor that may divide by zero gives 0 instead: the mapping of an empty
// plot or range draws nothing rather than points at infinity.
double Ratio(double numerator, double denominator) {
    return denominator != 0 ? numerator / denominator : 0.0;
}

} // namespace

// --- ZGraphLayer ---

ZGraphLayer::~ZGraphLayer() {
    if (editor) editor->RemoveLayer(this, false);
    ReleaseAttached();
}

// Attach calls this before storing a new object. Resetting the fields makes a second call do
// nothing.
void ZGraphLayer::ReleaseAttached() {
    if (attachedKind == kAttachedObject && attached && attachedOwned && destroyAttached)
        destroyAttached(attached);
    attachedKind = 0;
    attached = nullptr;
    attachedOwned = false;
    destroyAttached = nullptr;
}

bool ZGraphLayer::ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) {
    (void)parent;
    return ReadPresetNameAttribute(presetElement, caption);
}

bool ZGraphLayer::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                             const ZString& proposedName) {
    return WritePresetNameAndInfo(*this, presetElement, number, parent, silent, proposedName);
}

ZColor ZGraphLayer::GetColor(ZGraphEditor* owner, ZDrawer* drawer) {
    (void)owner;
    return ResolveGraphColor(drawer, colorIndex, customColor, alphaFactor);
}

void ZGraphLayer::GetDefaultRange(double& x0, double& x1, double& y0, double& y1) {
    x0 = 0, x1 = 1, y0 = 0, y1 = 1;
}

// --- ZValueGraphLayer ---

ZValueGraphLayer::~ZValueGraphLayer() = default;

void ZValueGraphLayer::UpdateMapping(ZGraphEditor* owner) {
    if (!owner) return;
    // Remembers the range that the factors below were computed for.
    mappedRange[0] = minX, mappedRange[1] = maxX, mappedRange[2] = minY, mappedRange[3] = maxY;
    const ZRect& plot = owner->plot;
    const double w = maxX - minX;
    double s = minX, e = maxX;
    // The zoom is a fraction of the layer's own range. For 0 to 10 zoomed to 0.2..0.7, s is 2 and
    // e is 7; on a plot 500 pixels wide that is 100 pixels per unit, and the value 4 lands 200
    // pixels from the left.
    if (flags & kLayerZoomX) {
        s = minX + owner->xStart.Get() * w;
        e = minX + owner->xEnd.Get() * w;
    }
    double span = e - s;
    xOffset = -s;
    xOrigin = plot.left;
    xPixelsPerUnit = Ratio(plot.right - plot.left, span);
    xUnitsPerPixel = Ratio(span, plot.right - plot.left);

    const double h = maxY - minY;
    s = minY, e = maxY;
    if (flags & kLayerZoomY) {
        s = minY + owner->yStart.Get() * h;
        e = minY + owner->yEnd.Get() * h;
    }
    span = e - s;
    yOffset = -s;
    yOrigin = plot.bottom;
    // Top less bottom is negative, so larger values lie higher on the screen, counted from the
    // bottom edge.
    yPixelsPerUnit = Ratio(plot.top - plot.bottom, span);
    yUnitsPerPixel = Ratio(span, plot.top - plot.bottom);
    xRangeReciprocal = Ratio(1, w);
    yRangeReciprocal = Ratio(1, h);
}

// --- ZGraphMarkerLayer ---

ZGraphMarkerLayer::ZGraphMarkerLayer() = default;

ZGraphMarkerLayer::~ZGraphMarkerLayer() = default;

void ZGraphMarkerLayer::Paint(ZGraphEditor* owner, ZDrawer* drawer) {
    ZNotifyEventArgs args;
    args.sender = this;
    // Raised before count and the position are read, so a handler can still set them for this
    // paint.
    OnBeforePaint.ExecuteImmediately(args);
    if (!owner || !drawer) return;
    const ZColor color = ResolveGraphColor(drawer, colorIndex, customColor, markerAlpha);
    ZPen pen{color, thick ? drawer->ScaleX(3) : 1, kBlendAlphaBlend};
    if (count == 0) return;
    const ZRect& plot = owner->plot;
    const double xmin = owner->xMin + (owner->xMax - owner->xMin) * owner->xStart.Get();
    const double xmax = owner->xMin + (owner->xMax - owner->xMin) * owner->xEnd.Get();
    const double at = GetPosition();
    // The negated test also drops a NaN position, and an empty window is refused before it would
    // divide by zero below.
    if (!(at >= xmin && at <= xmax) || xmax <= xmin) return;
    double px = plot.left + (at - xmin) * (plot.right - plot.left) / (xmax - xmin);
    if (integerPosition) px = std::round(px);
    const uint8_t alpha = color.A();
    auto line = [&](double x, int32_t a) {
        pen.color.SetA((uint8_t)a);
        if (integerPosition)
            drawer->Line(ZPoint{(int32_t)x, plot.bottom}, ZPoint{(int32_t)x, plot.top}, pen);
        else
            drawer->LineF(ZPointD{x, (double)plot.bottom}, ZPointD{x, (double)plot.top}, pen);
    };
    line(px, alpha);
    for (int32_t j = 1; j < leftWidth; ++j)
        line(px - j, alpha / (j + 1));
    for (int32_t j = 1; j < rightWidth; ++j)
        line(px + j, alpha / (j + 1));
}
