// The envelope graph's painting: the filled area, the curve, the rubber
// band, the points with their smoothing controllers, the curvature dots and
// the value label; and the small picture of an envelope preset.

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ZFormatter.h"
#include "base/ZQuantity.h"
#include "editors/graph/ZEnvelopeGraph.h"
#include "editors/graph/ZGraphEditor.h"
#include "envelope/ZControlPoint.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZTwoColorSource.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"
#include "values/ZColorPair.h"

namespace {

constexpr ZColor kEnvSelectedColor{0xFF00FF00};
constexpr ZColor kEnvFixedColor{0xFFFF0000};
constexpr int32_t kEnvRubberBandColor = 3;
constexpr int32_t kEnvPresetFrameColor = 4;

ZColor EnvelopeAlpha(ZColor c, int32_t alpha) {
    c.SetA((uint8_t)std::clamp(alpha, 0, 255));
    return c;
}

// Pixels far outside any surface stay representable.
int32_t RoundPixel(double v) {
    if (!(v == v)) return 0;
    return (int32_t)std::floor(std::clamp(v, -1e7, 1e7) + 0.5);
}

bool TypeHasCurvature(int32_t type) {
    return type >= 0 && type < kControlPointTypeCount && (ControlPointTypeTable[type].flags & 3) != 0;
}

} // namespace

void PaintEnvelopePreview(const ZEnvelope& envelope, ZDrawer* drawer, ZBlendMode mode) {
    if (!drawer) return;
    const int32_t w = drawer->GetWidth(), h = drawer->GetHeight();
    if (w < 3 || h < 3) return;
    const ZPen pen{drawer->GetColor(kColorShape), 1, mode};
    ZCompiledEnvelope compiled(envelope);
    const int32_t n = w - 2;
    ZAlignedArray<double> values;
    values.SetCount(n);
    compiled.RenderD(values.Data(), envelope.MinX, (envelope.MaxX - envelope.MinX) / n, n);
    const double hh = h - 2, span = envelope.MaxY - envelope.MinY;
    for (int32_t i = 0; i < n; ++i) {
        const double y = span != 0 ? hh + hh * (envelope.MinY - values[i]) / span : hh / 2;
        drawer->LineToF(ZPointD{(double)(i + 1), y}, pen);
    }
    drawer->EndLineTo();
}

bool ZEnvelopeHost::MakeEnvelopePresetCaption(ZXMLItem& presetElement, ZCaptionPtr& caption,
                                              ZControl* control) {
    ZEnvelope* live = GetEnvelope();
    if (!live || !control) return false;
    AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
    ZEnvelope shown;
    shown.MinX = live->MinX, shown.MaxX = live->MaxX, shown.MinY = live->MinY, shown.MaxY = live->MaxY;
    // Points saved over another range are mapped into the live one.
    ZXMLItem* root = &presetElement;
    while (root->GetParent())
        root = root->GetParent();
    const uint8_t marks = root->marks;
    root->marks |= ZXMLItem::kMark0;
    ZXMLSerializeContext context{0, &presetElement};
    try {
        shown.Serialize(context);
    } catch (...) {
        root->marks = marks;
        throw;
    }
    root->marks = marks;

    ZStyle* style = control->GetScaledStyle();
    const int32_t side = style ? style->ScaleX(48) : 48;
    auto picture = std::make_unique<ZBitmap>(ZSize{side, side});
    const ZColor frame = control->GetStyleColor(kEnvPresetFrameColor);
    ZRect all{0, 0, side - 1, side - 1};
    picture->FillRect(all, EnvelopeAlpha(frame, 0));
    ZDrawerToZBitmap drawer(control, style);
    drawer.SetTarget(picture.get());
    drawer.SetClipRect(all);
    drawer.Rectangle(all, EnvelopeAlpha(frame, ((frame.A() + 1) * 32) / 256), kBlendCopy);
    PaintEnvelopePreview(shown, &drawer, kBlendOverlay);
    ZCaptions::SetOwnedBitmap(caption.Edit(), std::move(picture));
    return true;
}

ZString ZEnvelopeGraph::PointText(ZGraphEditor* owner, const ZEnvelope& copy, int32_t index) {
    ZString text;
    if (index < 0 || index >= copy.Count()) return text;
    if (pointText) {
        pointText(text, this, index);
        return text;
    }
    const ZPointD v = owner->PixelToValue(ToPixelX(copy[index].x), ToPixelY(copy[index].y));
    if (owner->readoutFormatter) owner->readoutFormatter(text, owner, v);
    return text;
}

void ZEnvelopeGraph::PaintValueLabel(ZGraphEditor* owner, const ZEnvelope& copy) {
    const PointerState& mouse = states[0];
    const int32_t n = copy.Count();
    ZString text;
    if (mouse.index >= 0) {
        const int32_t i = mouse.index;
        switch (mouse.mode) {
        case Select: {
            ZString x1, x2;
            if (owner->xFormatter) owner->xFormatter(x1, owner, selX1), owner->xFormatter(x2, owner, selX2);
            text = ZFormat(ZString("{0}, {1}\n{2}, {3}"), x1, owner->FormatYValue(selY1), x2,
                           owner->FormatYValue(selY2));
            break;
        }
        case MovePoint:
        case MoveSelection:
            text = PointText(owner, copy, i);
            break;
        case Curvature:
            if (i < n) text = GetShapeText(copy[i]);
            break;
        case Segment:
            if (i + 1 < n)
                text = ZFormat(ZString("A = {0}\nB = {1}"), PointText(owner, copy, i),
                               PointText(owner, copy, i + 1));
            break;
        case SmoothLeft:
            if (i < n) text = FormatPercent(copy[i].SmoothX1);
            break;
        case SmoothRight:
            if (i < n) text = FormatPercent(copy[i].SmoothX2);
            break;
        default:
            break;
        }
    } else {
        text = PointText(owner, copy, HitPoint(owner, false, owner->GetMousePosition()));
    }
    if (text.IsEmpty()) return;
    labelPainted_ = true;
    owner->valueLabelText = text;
    owner->valueLabelColor = ZColor(0);
    owner->valueLabelPosition = ZPoint{ZGraphEditor::kLabelNextToMouse, ZGraphEditor::kLabelNextToMouse};
}

void ZEnvelopeGraph::Paint(ZGraphEditor* owner, ZDrawer* drawer) {
    labelPainted_ = false;
    if (!envelope || !owner || !drawer || envelope->Count() == 0) return;
    ZDrawerClip clip(drawer, owner->frame, true);
    if (clip.IsNothingVisible()) return;
    const ZColor c = GetColor(owner, drawer);
    const int32_t a = c.A();
    const ZColor fill = EnvelopeAlpha(c, ((a + 1) * 100) / 256);
    const ZColor handle = EnvelopeAlpha(c, ((a + 1) * 200) / 256);
    ZColor dot = handle;
    GetContrastingColor(dot);
    const ZRect& plot = owner->plot;
    const ZRect visible = drawer->GetClipRect();
    const int32_t c0 = std::max(plot.left, visible.left), c1 = std::min(plot.right, visible.right);
    if (c1 < c0) return;

    {
        AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
        paintCopy_.CopyFrom(*envelope);
        compiled->Build(*envelope);
    }
    const ZEnvelope& e = paintCopy_;
    const int32_t count = e.Count();
    if (count == 0) return;

    const int32_t n = c1 - c0 + 1;
    values_.SetCount(n);
    compiled->RenderD(values_.Data(), ToValueX(c0), (c1 - c0) * xUnitsPerPixel / n, n);
    auto columnY = [&](int32_t column) { return ToPixelY(values_[column - c0]); };

    if (layerFlags & kFillArea) {
        ZDrawerClip plotClip(drawer, plot, true);
        if (!plotClip.IsNothingVisible()) {
            fillPolygon.Clear();
            fillPolygon.Reserve(n);
            for (int32_t k = 0; k < n; ++k)
                fillPolygon.Add(ZPointD{(double)(c0 + k), ToPixelY(std::clamp(values_[k], e.MinY, e.MaxY))});
            ZTwoColorSource colors(fill, fill);
            drawer->PaintHorizontalGraph(fillPolygon, RoundPixel(ToPixelY(e.fillBaseline)), colors,
                                         kBlendAlphaBlend, ZPoint{0, 0});
        }
    }

    const bool enabled = (flags & kLayerEnabled) != 0;
    const ZPen pen{handle, drawer->ScaleX(2), kBlendAlphaBlend};
    for (int32_t i = 0; i + 1 < count; ++i) {
        const ZEnvelopePoint& p = e[i];
        const ZEnvelopePoint& q = e[i + 1];
        const int32_t from = RoundPixel(ToPixelX(p.x)), to = RoundPixel(ToPixelX(q.x));
        if (to < 0 || from >= plot.right) continue;
        const int32_t s = std::clamp(from, c0, c1), end = std::clamp(to, c0, c1);
        if (enabled && s == from)
            drawer->LineToF(ZPointD{(double)from, ToPixelY(p.y)}, pen);
        else
            drawer->LineToF(ZPointD{(double)s, columnY(s)}, pen);
        for (int32_t column = s + 1; column <= end; ++column)
            drawer->LineToF(ZPointD{(double)column, columnY(column)}, pen);
        if (enabled) drawer->LineToF(ZPointD{ToPixelX(q.x), ToPixelY(q.y)}, pen);
        drawer->EndLineTo();
    }
    if (!enabled || e.mode == ZEnvelope::kModeDrawing) return;

    bool band = false;
    for (const PointerState& state : states)
        if (state.index >= 0 && state.mode == Select) {
            ZRect r{RoundPixel(ToPixelX(selX1)), RoundPixel(ToPixelY(selY1)), RoundPixel(ToPixelX(selX2)),
                    RoundPixel(ToPixelY(selY2))};
            ZGraphEditor::DrawSelectionRectangle(drawer, r, kEnvRubberBandColor);
            band = true;
            break;
        }

    clip.Set(owner->layerArea, true);
    if (!clip.IsNothingVisible()) {
        const int32_t radius = owner->Scale(3), reach = owner->Scale(8);
        const int32_t h = owner->Scale(3) / 2, t = owner->Scale(10) / 2;
        for (int32_t i = 0; i < count; ++i) {
            const ZEnvelopePoint& p = e[i];
            const int32_t x = RoundPixel(ToPixelX(p.x)), y = RoundPixel(ToPixelY(p.y));
            if (count >= 2) {
                double l, r;
                GetSmoothingHandles(e, i, l, r);
                const int32_t left = std::min(RoundPixel(ToPixelX(l)), x - reach);
                const int32_t right = std::max(RoundPixel(ToPixelX(r)), x + reach);
                drawer->FillRectangle(ZRect{left, y - h, right, y + h}, handle, kBlendAlphaBlend);
                drawer->FillRectangle(ZRect{left - h, y - t, left + h, y + t}, handle, kBlendAlphaBlend);
                drawer->FillRectangle(ZRect{right - h, y - t, right + h, y + t}, handle, kBlendAlphaBlend);
            }
            ZColor color = handle;
            if ((p.flags & ZEnvelopePoint::kSelected) || (band && SelectionContains(p)))
                color = kEnvSelectedColor;
            else if ((p.flags & ZEnvelopePoint::kLocked) ||
                     (p.flags & (ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY)) ==
                         (ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY))
                color = kEnvFixedColor;
            drawer->FillCircle(ZPoint{x, y}, radius, color, kBlendAlphaBlend);
        }
    }

    if (e.mode == ZEnvelope::kModeNormal) {
        clip.Set(owner->frame, true);
        if (!clip.IsNothingVisible()) {
            const int32_t radius = owner->Scale(4);
            for (int32_t i = 0; i + 1 < count; ++i) {
                if (!TypeHasCurvature(e[i].type)) continue;
                const ZPointD at = CurvatureDotOf(e, i);
                const ZPoint centre{TruncateToInt32(ToPixelX(at.x)), TruncateToInt32(ToPixelY(at.y))};
                drawer->FillCircle(centre, radius, dot, kBlendAlphaBlend);
                drawer->Circle(centre, radius, handle, kBlendAlphaBlend);
            }
        }
    }
    PaintValueLabel(owner, e);
}
