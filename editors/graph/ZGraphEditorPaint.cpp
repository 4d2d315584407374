// The graph editor's painting: axis lines, the three axes with their labels
// and grid lines (recording the snap positions), diagonals, layers,
// crosshair, value label or readout, and the zoom rectangle.

#include <algorithm>
#include <cmath>

#include "base/ZException.h"
#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZStyle.h"
#include "values/ZColorPair.h"

namespace {

// These three are style metric indexes. Paint reads each metric as an opacity out of 256 and uses
// it only where no explicit axis or grid colour is set.
constexpr int32_t kMetricGraphGridAlpha = 38;
constexpr int32_t kMetricGraphGridSmallAlpha = 39;
constexpr int32_t kMetricGraphUnitsAlpha = 40;
constexpr int32_t kLabelFont = 3;
constexpr int32_t kZoomRectColor = 4;
constexpr int32_t kLabelGap = 4;
// Values for the which argument of PaintAxis and PaintEvenAxis. They are not the kAxisX and kAxisY
// of ZoomInAt: 1 means the left axis here but X there.
enum : int32_t { kAxisXLabels = 0, kAxisLeft = 1, kAxisRight = 2 };

// Takes the colour by value, so the caller's copy keeps its alpha. The clamp matters because a
// bare cast to a byte would wrap, turning 300 into 44.
ZColor WithAlpha(ZColor c, int32_t alpha) {
    c.SetA((uint8_t)std::clamp(alpha, 0, 255));
    return c;
}

// Right and bottom edges count as inside, matching the inclusive rectangles used here, where a
// width is right - left + 1.
bool InsidePlot(const ZRect& r, ZPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Pixels far outside any surface stay representable.
int32_t ToPixel(double v) {
    // Only NaN differs from itself. It has to go before the clamp, which would let it through to
    // lround.
    if (!(v == v)) return 0;
    return (int32_t)std::lround(std::clamp(v, -1e7, 1e7));
}

void VerticalLine(ZDrawer* drawer, int32_t x, const ZRect& plot, ZColor color) {
    drawer->FillRectangle(ZRect{x, plot.top, x, plot.bottom}, color, kBlendAlphaBlend);
}

void HorizontalLine(ZDrawer* drawer, int32_t y, const ZRect& plot, ZColor color) {
    drawer->FillRectangle(ZRect{plot.left, y, plot.right, y}, color, kBlendAlphaBlend);
}

} // namespace

// Colours, font and label spacings worked out once per Paint and shared by all three axes.
// PaintEvenAxis divides by sx and sy, so both must stay at least 1.
struct ZGraphEditor::AxisPaint {
    ZColor axis, major, minor;
    ZFont* font = nullptr;
    int32_t sx = 1, sy = 1;
};

// --- Services for layers ---

void ZGraphEditor::DrawSelectionRectangle(ZDrawer* drawer, ZRect& rect, int32_t colorIndex) {
    // The swaps act on the caller's rectangle, which comes back with its corners in order.
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    const ZColor color = drawer->GetColor(colorIndex);
    // With an opaque colour this gives (255 x 50 + 50) / 256 = 50.
    drawer->FillRectangle(rect, WithAlpha(color, (color.A() * 50 + 50) / 256), kBlendAlphaBlend);
    drawer->Rectangle(rect, WithAlpha(color, 255), kBlendAlphaBlend);
}

// Places the box below and right of the anchor, and flips it to the other side on each axis where
// it would cross the plot edge. The result depends only on the arguments, the font, the scale and
// the plot.
ZRect ZGraphEditor::ValueLabelRect(const ZString& text, ZPoint position, ZPoint mouse) {
    ZFont* font = GetFont();
    if (!font) return ZRect();
    const ZSize size = font->GetTextSize(text);
    // Four extra pixels per direction: one for the outline and one of padding on each side,
    // matching the inset of 2 that DrawValueLabel gives the text.
    const int32_t width = size.width + 4, height = size.height + 4;
    ZPoint anchor = position;
    int32_t o = 0;
    // Only x carries the marker, and y is then ignored. The offset keeps the box clear of the
    // mouse, while a fixed position gets none.
    if (position.x == kLabelNextToMouse) {
        anchor = mouse;
        o = Scale(20);
    }
    const ZRect& p = plot;
    int32_t top = std::max(anchor.y, p.top) + o;
    // Example: plot bottom 299, anchor 290, offset 20 and height 16. The first try ends at 326, so
    // top becomes 290 - 16 - 1 - 20 = 253. The outer max pins a box that fits on neither side to
    // the plot's top, where it may reach past the bottom.
    if (top + height > p.bottom) top = std::max(std::min(anchor.y, p.bottom) - height - 1 - o, p.top);
    int32_t left = std::max(anchor.x, p.left) + o;
    if (left + width > p.right) left = std::max(std::min(anchor.x, p.right) - width - 1 - o, p.left);
    return ZRect{left, top, left + width - 1, top + height - 1};
}

void ZGraphEditor::DrawValueLabel(ZDrawer* drawer, const ZString& text, ZColor color, ZPoint position) {
    ZFont* font = GetFont();
    if (!font || !drawer) return;
    const ZRect outline = ValueLabelRect(text, position, mousePosition);
    // Recorded before any drawing and regardless of the clip. Paint then merges it with the label
    // of the earlier paint.
    paintedValueLabel = outline;
    ZColor label = color;
    // A fully transparent colour means the caller has no preference, as with the readout in Paint.
    // The text then contrasts with the shape colour.
    if (label.A() == 0) {
        label = drawer->GetColor(kColorShape);
        GetContrastingColor(label);
    }
    ZColor box = label;
    GetContrastingColor(box);
    // The weights add up to 65535, just under the 65536 the shift divides by, so the result always
    // fits a byte. White gives 254.
    const uint8_t grey = (uint8_t)((box.R() * 19595 + box.G() * 38469 + box.B() * 7471) >> 16);
    box = ZColor::FromARGB(box.A(), grey, grey, grey);

    drawer->Rectangle(outline, box, kBlendAlphaBlend);
    // The fill is inset by one pixel so that it does not blend over the outline a second time. An
    // opaque box is filled with alpha (255 x 100 + 100) / 256 = 100.
    drawer->FillRectangle(ZRect{outline.left + 1, outline.top + 1, outline.right - 1, outline.bottom - 1},
                          WithAlpha(box, (box.A() * 100 + 100) / 256), kBlendAlphaBlend);
    // Glyphs stay inside the box, which is all a move of the label repaints.
    ZDrawerClip inside(drawer, outline, true);
    if (inside.IsNothingVisible()) return;
    drawer->AlignedTextOut(*font,
                           ZRect{outline.left + 2, outline.top + 2, outline.right - 2, outline.bottom - 2},
                           text, 0, label, kBlendAlphaBlend);
}

// --- Paint ---

void ZGraphEditor::Paint(ZDrawer* drawer) {
    // With an empty plot nothing happens at all: OnPaint does not fire, and the snap positions and
    // the recorded label stay as they were.
    if (!drawer || IsPlotEmpty()) return;
    ZNotifyEventArgs args;
    args.sender = this;
    // Handlers run before the colours, flags and ranges below are read, so what they change on the
    // editor already counts in this paint.
    OnPaint.ExecuteImmediately(args);

    ZStyle* style = GetScaledStyle();
    // Without a style every metric is 0, so colours derived from the style become fully
    // transparent. Explicit axis and grid colours still show.
    auto metric = [&](int32_t index) { return style ? style->GetMetric(index) : 0; };
    AxisPaint colours;
    const ZColor s1 = GetStyleColor(1);
    colours.axis =
        axisColor.A() != 0 ? axisColor : WithAlpha(s1, (s1.A() + 1) * metric(kMetricGraphUnitsAlpha) / 256);
    // An alpha of 0 marks the colour as not set, as for axisColor above. A set grid colour gives
    // minor lines half its opacity: 255 becomes 128.
    if (gridColor.A() != 0) {
        colours.major = gridColor;
        colours.minor = WithAlpha(gridColor, (gridColor.A() + 1) / 2);
    } else {
        ZColor k = s1;
        GetContrastingColor(k);
        colours.major = WithAlpha(k, (k.A() + 1) * metric(kMetricGraphGridAlpha) / 256);
        colours.minor = WithAlpha(k, (k.A() + 1) * metric(kMetricGraphGridSmallAlpha) / 256);
    }
    colours.sx = std::max(Scale(xLabelSpacing), 1);
    colours.sy = std::max(Scale(yLabelSpacing), 1);
    colours.font = drawer->GetFont(kLabelFont);

    if (axisFlags & kAxisLines) {
        const ZPen pen{colours.axis, 1, kBlendAlphaBlend};
        drawer->Line(ZPoint{plot.left, plot.bottom}, ZPoint{plot.right, plot.bottom}, pen);
        drawer->Line(ZPoint{plot.left, plot.top}, ZPoint{plot.left, plot.bottom}, pen);
    }
    // PaintAxis only appends to these lists, so without clearing they would keep the lines of
    // earlier paints. The prepared flags go down with them because they describe the old contents.
    snapX.Clear();
    snapY.Clear();
    snapXPrepared = snapYPrepared = false;

    // The result only decides whether the diagonals are drawn. Layers, crosshair and labels follow
    // even if the axes fail.
    const bool axesPainted = CatchAll("ZGraphEditor::Paint axes", [&] { PaintAxes(drawer, colours); });
    if (axesPainted && (overlayFlags & (kDiagonal | kAntiDiagonal))) {
        ZDrawerClip clip(drawer, plot, true);
        if (!clip.IsNothingVisible()) {
            const ZPen pen{colours.major, 1, kBlendAlphaBlend};
            auto line = [&](double x0, double y0, double x1, double y1) {
                const ZPointD a = ValueToPixel(x0, y0), b = ValueToPixel(x1, y1);
                drawer->Line(ZPoint{ToPixel(a.x), ToPixel(a.y)}, ZPoint{ToPixel(b.x), ToPixel(b.y)}, pen);
            };
            if (overlayFlags & kDiagonal) line(xMin, leftMin, xMax, leftMax);
            if (overlayFlags & kAntiDiagonal) line(xMin, leftMax, xMax, leftMin);
        }
    }

    // Cleared before the layers paint and tested after them, so a value label shows only if its
    // text is set again during this paint.
    valueLabelText = ZString();
    // A label of an earlier paint outside this one's clip stays on screen.
    const ZRect clip = drawer->GetClipRect(), shownBefore = paintedValueLabel;
    // Example: a label spanning 100 to 180 under a clip ending at 150 leaves its part from 151 on
    // screen, so its rectangle must not be forgotten.
    const bool keptBefore =
        !shownBefore.IsEmpty() && (shownBefore.left < clip.left || shownBefore.top < clip.top ||
                                   shownBefore.right > clip.right || shownBefore.bottom > clip.bottom);
    paintedValueLabel = ZRect();
    // Read once here, so the crosshair, the readout and the label placement agree on the same
    // point.
    mousePosition = GetMousePosition();
    bool onTop = false;
    // Goes from the last layer to the first, so layers[0] ends up above the others of its pass.
    // This pass also notes whether any layer is flagged on top, which saves the second pass
    // otherwise. Layers with an overlay are left out of both.
    for (size_t i = layers.size(); i-- > 0;) {
        ZGraphLayer* layer = layers[i];
        if (layer->flags & kLayerOnTop) onTop = true;
        if ((layer->flags & kLayerVisible) && !(layer->flags & kLayerOnTop) && !layer->overlay)
            layer->Paint(this, drawer);
    }
    if (onTop)
        for (size_t i = layers.size(); i-- > 0;) {
            ZGraphLayer* layer = layers[i];
            if (layer->HasFlags(kLayerVisible | kLayerOnTop) && !layer->overlay) layer->Paint(this, drawer);
        }

    const bool mouseInPlot = InsidePlot(plot, mousePosition);
    if ((overlayFlags & (kCrossVertical | kCrossHorizontal)) && mouseInPlot) {
        const ZColor c = drawer->GetColor(kColorShape);
        // An opaque shape colour gives the cross an alpha of (255 x 80 + 80) / 256 = 80.
        const ZColor cross = WithAlpha(c, (c.A() * 80 + 80) / 256);
        if (overlayFlags & kCrossHorizontal) HorizontalLine(drawer, mousePosition.y, plot, cross);
        if (overlayFlags & kCrossVertical) VerticalLine(drawer, mousePosition.x, plot, cross);
    }
    // A text set during the paint takes precedence over the readout, so at most one box is drawn.
    if (!valueLabelText.IsEmpty()) {
        DrawValueLabel(drawer, valueLabelText, valueLabelColor, valueLabelPosition);
    } else if ((overlayFlags & kReadout) && mouseInPlot && readoutFormatter) {
        // Maps the fraction of the full range under the mouse to axis values: with an X range of 0
        // to 200, a fraction of 0.25 reads 50. Y is read on the left axis only.
        const ZPointD at{xMin + (xMax - xMin) * FractionX(mousePosition),
                         leftMin + (leftMax - leftMin) * FractionY(mousePosition)};
        ZString text;
        readoutFormatter(text, this, at);
        DrawValueLabel(drawer, text, ZColor(0), ZPoint{kLabelNextToMouse, 0});
    }
    // Keeps the bounding box of both labels, since part of the old one may still be on screen. It
    // can cover more than the two together, which costs only extra repainting.
    if (keptBefore)
        paintedValueLabel = paintedValueLabel.IsEmpty()
                                ? shownBefore
                                : ZRect{std::min(paintedValueLabel.left, shownBefore.left),
                                        std::min(paintedValueLabel.top, shownBefore.top),
                                        std::max(paintedValueLabel.right, shownBefore.right),
                                        std::max(paintedValueLabel.bottom, shownBefore.bottom)};
    // Drawn last, above layers and labels. The gesture ends are turned into pixels at each paint
    // and may lie in any order, hence the min and max.
    if (viewFlags & kZoomRectActive) {
        const ZPointD a = ValueToPixel(gestureStartX, gestureStartY),
                      b = ValueToPixel(gestureEndX, gestureEndY);
        ZRect r{std::min(ToPixel(a.x), ToPixel(b.x)), std::min(ToPixel(a.y), ToPixel(b.y)),
                std::max(ToPixel(a.x), ToPixel(b.x)), std::max(ToPixel(a.y), ToPixel(b.y))};
        DrawSelectionRectangle(drawer, r, kZoomRectColor);
    }
}

void ZGraphEditor::PaintAxes(ZDrawer* drawer, const AxisPaint& colours) {
    // Held across all three axes, so a change made under the same lock cannot fall between two of
    // them. The lock is null by default.
    AcquireOptionalLock hold(lock);
    for (int32_t which : {kAxisXLabels, kAxisLeft, kAxisRight})
        PaintAxis(drawer, colours, which);
}

// Selects the grid, label strip, clip and visible fractions of one axis, lets the grid arrange
// labels into arranged_, then paints the labels and after them the grid lines. PaintEvenAxis takes
// over when there is no grid or its arrangement is not usable.
void ZGraphEditor::PaintAxis(ZDrawer* drawer, const AxisPaint& colours, int32_t which) {
    const ZRect& c = ClientRect;
    ZGraphGrid* grid = nullptr;
    ZRect r, clipRect;
    double z0 = 0, z1 = 1;
    // gridLines stays false for the right axis, whose snaps stays null. The early return on
    // gridLines is what keeps that pointer from being used.
    bool labels = true, gridLines = false;
    int32_t alignment = -1, subdivisions = 0;
    ZDoubleArray* snaps = nullptr;
    switch (which) {
    case kAxisXLabels:
        // On every axis a unit grid takes precedence over the plain one.
        grid = xUnitGrid ? xUnitGrid : xGrid;
        r = ZRect{plot.left, plot.bottom + 1, plot.right, c.bottom};
        // Larger than the label strip: it also covers the plot, because the grid lines are drawn
        // under the same clip.
        clipRect = ZRect{plot.left, plot.top, plot.right, c.bottom};
        z0 = xStart.Get(), z1 = xEnd.Get();
        labels = (viewFlags & kLabelsX) != 0;
        gridLines = (axisFlags & kGridX) != 0;
        subdivisions = xSubdivisions;
        snaps = &snapX;
        break;
    case kAxisLeft:
        grid = leftUnitGrid ? leftUnitGrid : leftGrid;
        r = ZRect{c.left, plot.top, plot.left - 4, plot.bottom};
        clipRect = ZRect{c.left, plot.top, plot.right, plot.bottom};
        // Without the flag the fractions stay 0 and 1, so the axis shows its full range whatever
        // the zoom.
        if (axisFlags & kLeftFollowsZoom) z0 = yStart.Get(), z1 = yEnd.Get();
        labels = (viewFlags & kLabelsLeft) != 0;
        gridLines = (axisFlags & kGridY) != 0;
        alignment = 2;
        subdivisions = ySubdivisions;
        snaps = &snapY;
        break;
    default:
        grid = rightUnitGrid ? rightUnitGrid : rightGrid;
        r = ZRect{plot.right + 4, plot.top, c.right, plot.bottom};
        clipRect = ZRect{plot.left, plot.top, c.right, plot.bottom};
        if (axisFlags & kRightFollowsZoom) z0 = yStart.Get(), z1 = yEnd.Get();
        alignment = 1;
        break;
    }
    if (!grid) {
        PaintEvenAxis(drawer, colours, which);
        return;
    }
    ZGraphArrangeParameters parameters;
    parameters.gap = kLabelGap;
    parameters.labelsRequested = labels;
    const bool usable =
        grid->Arrange(drawer, r, which == kAxisXLabels ? ZGraphGrid::kHorizontal : ZGraphGrid::kVertical,
                      arranged_, parameters, z0, z1, which == kAxisRight ? -1 : kLabelFont);
    if (!usable) {
        PaintEvenAxis(drawer, colours, which);
        return;
    }
    ZDrawerClip clip(drawer, clipRect, true);
    if (clip.IsNothingVisible()) return;
    // Refers to the grid lines, not the axis: the horizontal X axis has vertical lines.
    const bool vertical = which == kAxisXLabels;
    if (labels)
        for (ZAxisLabel& label : arranged_.labels) {
            const ZCaptionFields& fields = ZCaptions::Fields(label.caption.Get());
            // Only the right axis is arranged without kLabelFont, so only its captions need their
            // font checked and set here.
            const bool fontOk = which != kAxisRight || fields.fontIndex == kLabelFont;
            // Captions that already match are only read; Edit is called just for those that
            // differ.
            if (fields.textColorIndex != -1 || fields.explicitColor != colours.axis || !fontOk) {
                ZCaptionFields& own = ZCaptions::Fields(label.caption.Edit());
                own.textColorIndex = -1;
                own.explicitColor = colours.axis;
                if (which == kAxisRight) own.fontIndex = kLabelFont;
            }
            ZCaptions::Paint(label.caption, *drawer, label.rect, alignment, 255);
        }
    if (!gridLines) return;
    const size_t count = arranged_.labels.size();
    for (size_t k = 0; k < count; ++k) {
        // With axis lines on, the first and last labels get neither a grid line nor a snap
        // position. Of five labels, only the middle three do.
        if ((axisFlags & kAxisLines) && (k == 0 || k + 1 == count)) continue;
        const ZAxisLabel& label = arranged_.labels[k];
        if (vertical)
            VerticalLine(drawer, (int32_t)label.pixel, plot, colours.major);
        else
            HorizontalLine(drawer, (int32_t)label.pixel, plot, colours.major);
        snaps->Add(label.value);
    }
    // Minor lines supplied by the grid replace the even subdivision below, so the two are never
    // mixed.
    if (!arranged_.lines.empty()) {
        for (const auto& [pixel, value] : arranged_.lines) {
            if (vertical)
                VerticalLine(drawer, (int32_t)pixel, plot, colours.minor);
            else
                HorizontalLine(drawer, (int32_t)pixel, plot, colours.minor);
            snaps->Add(value);
        }
        return;
    }
    if (subdivisions <= 0) return;
    // Written as k + 1 < count because count - 1 would wrap around when there are no labels.
    for (size_t k = 0; k + 1 < count; ++k) {
        const ZAxisLabel &first = arranged_.labels[k], &second = arranged_.labels[k + 1];
        const int32_t p = (int32_t)first.pixel, q = (int32_t)second.pixel;
        for (int32_t i = 1; i < subdivisions; ++i) {
            // Multiplying before dividing keeps rounding errors from adding up. Labels at 100 and
            // 160 with 4 subdivisions give lines at 115, 130 and 145.
            const int32_t at = p + i * (q - p) / subdivisions;
            if (vertical)
                VerticalLine(drawer, at, plot, colours.minor);
            else
                HorizontalLine(drawer, at, plot, colours.minor);
            // Interpolated from the label values rather than from the rounded pixel, so snapping
            // is not tied to whole pixels.
            snaps->Add(first.value + i * (second.value - first.value) / subdivisions);
        }
    }
}

// Draws an axis without a grid: labels at equal pixel steps, with values interpolated between the
// ends of the visible range. They are therefore not rounded to neat numbers.
void ZGraphEditor::PaintEvenAxis(ZDrawer* drawer, const AxisPaint& colours, int32_t which) {
    const ZRect& c = ClientRect;
    const int32_t sx = colours.sx, sy = colours.sy;
    auto text = [&](LabelFormatter formatter, double value) {
        ZString out;
        // An axis without a formatter gets empty labels but keeps its grid lines.
        if (formatter) formatter(out, this, value);
        return out;
    };
    auto draw = [&](const ZRect& rect, const ZString& label, uint8_t layout) {
        if (colours.font)
            drawer->AlignedTextOut(*colours.font, rect, label, (uint8_t)(layout | kTextSingleLine),
                                   colours.axis, kBlendAlphaBlend);
    };
    if (which == kAxisXLabels) {
        const ZRect r{plot.left, plot.bottom + 1, plot.right, c.bottom};
        // The values at the plot's edges: a range of 0 to 200 zoomed to 0.25 and 0.75 gives 50 and
        // 150.
        const double a = xMin + (xMax - xMin) * xStart.Get(), b = xMin + (xMax - xMin) * xEnd.Get();
        // n is the number of label sections: 600 pixels at a spacing of 60 give 10, so 9 labels
        // between the two end labels. Below two spacings only the end labels remain.
        const int32_t w = plot.right - plot.left + 1, n = w / sx;
        if (viewFlags & kLabelsX) {
            draw(r, text(xFormatter, a), kTextCenterV);
            draw(r, text(xFormatter, b), kTextCenterV | kTextRight);
            for (int32_t i = 1; i < n; ++i) {
                const int32_t x = plot.left + w * i / n;
                draw(ZRect{x - xLabelSpacing, r.top, x + xLabelSpacing, r.bottom},
                     text(xFormatter, a + i * (b - a) / n), kTextCenterV | kTextCenter);
            }
        }
        if (axisFlags & kGridX) {
            // The last factor adds lines when X labels are spaced wider than Y labels. With w 600,
            // spacings 60 and 30 and 4 subdivisions, k is 10 x 4 x 2 = 80, and every fourth line
            // is major, 30 pixels apart as on the Y axis. With no sections or no subdivisions k is
            // 0, so the loop never reaches the remainder by xSubdivisions.
            const int32_t k = n * xSubdivisions * std::max(1, sx / sy);
            for (int32_t i = 1; i < k; ++i)
                VerticalLine(drawer, plot.left + w * i / k, plot,
                             i % xSubdivisions == 0 ? colours.major : colours.minor);
        }
        return;
    }
    const bool left = which == kAxisLeft;
    const ZRect r = left ? ZRect{c.left, plot.top, plot.left - 4, plot.bottom}
                         : ZRect{plot.right + 4, plot.top, c.right, plot.bottom};
    const double low = left ? leftMin : rightMin, high = left ? leftMax : rightMax;
    const bool follows = (axisFlags & (left ? kLeftFollowsZoom : kRightFollowsZoom)) != 0;
    // An axis that does not follow the zoom keeps its full range as label values.
    const double a = follows ? low + (high - low) * yStart.Get() : low;
    const double b = follows ? low + (high - low) * yEnd.Get() : high;
    const LabelFormatter formatter = left ? leftFormatter : rightFormatter;
    const int32_t h = plot.bottom - plot.top + 1, n = h / sy;
    const uint8_t side = left ? kTextRight : 0;
    if (left ? (viewFlags & kLabelsLeft) : (axisFlags & kLabelsRight)) {
        draw(r, text(formatter, a), side | kTextBottom);
        draw(r, text(formatter, b), side);
        for (int32_t i = 1; i < n; ++i) {
            // Counts up from the bottom because values grow upwards while pixels grow downwards.
            // With h 300 and n 10, the first inner label sits 30 pixels above the bottom.
            const int32_t y = plot.bottom - h * i / n;
            draw(ZRect{r.left, y - 10, r.right, y + 10}, text(formatter, a + i * (b - a) / n),
                 side | kTextCenterV);
        }
    }
    // Only the left axis draws horizontal lines; a second set from the right axis would fall on
    // the same plot.
    if (left && (axisFlags & kGridY)) {
        // The mirror of the X case: the factor exceeds 1 only when Y labels are spaced at least
        // twice as wide as X labels. Spacings of 60 and 30 give 30 / 60 = 0, raised to 1.
        const int32_t k = n * ySubdivisions * std::max(1, sy / sx);
        for (int32_t i = 1; i < k; ++i)
            HorizontalLine(drawer, plot.bottom - h * i / k, plot,
                           i % ySubdivisions == 0 ? colours.major : colours.minor);
    }
}
