// The envelope graph's painting: the filled area, the curve, the rubber
// band, the points with their smoothing controllers, the curvature dots and
// the value label; and the small picture of an envelope preset.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ZFormatter.h"
#include "base/ZQuantity.h"
#include "editors/graph/ZEnvelopeGraph.h"
#include "editors/graph/ZGraphEditor.h"
#include "envelope/ZControlPoint.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZTwoColorSource.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZDrawerProxy.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"
#include "values/ZColorPair.h"

namespace {

constexpr ZColor kEnvSelectedColor{0xFF00FF00};
constexpr ZColor kEnvFixedColor{0xFFFF0000};
constexpr int32_t kEnvRubberBandColor = 3;
constexpr int32_t kEnvPresetFrameColor = 4;
constexpr int32_t kEnvNear = 2;          // pixels beside the clip a shape's edge may still blend into
constexpr int32_t kNotDrawn = INT32_MIN; // a point whose shapes all lie outside the clip

bool Covers(const ZRect& outer, const ZRect& inner) {
    return !outer.IsEmpty() && inner.left >= outer.left && inner.top >= outer.top &&
           inner.right <= outer.right && inner.bottom <= outer.bottom;
}

ZRect Intersect(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

ZColor EnvelopeAlpha(ZColor c, int32_t alpha) {
    c.SetA((uint8_t)std::clamp(alpha, 0, 255));
    return c;
}

// Pixels far outside any surface stay representable. The floor from the
// truncation: without SSE4.1 std::floor is a long sequence, and each point
// rounds four places.
int32_t RoundPixel(double v) {
    if (!(v == v)) return 0;
    const double x = std::clamp(v, -1e7, 1e7) + 0.5;
    const int32_t t = (int32_t)x;
    return t - (int32_t)(x < (double)t);
}

// Where the curve is drawn. Under a clip inside the whole repaint's, a
// software surface is copied over the clip, the curve drawn there with the
// whole repaint's clip and the clipped part copied back, so both give the
// same pixels; other drawers draw straight.
class CurveSurface {
public:
    CurveSurface(ZDrawer* drawer, const ZRect& clip, const ZRect& whole, ZBitmap& scratch,
                 std::unique_ptr<ZDrawerToZBitmap>& scratchDrawer, ZControl* control)
        : drawer_(drawer) {
        if (clip == whole) return;
        auto* software = dynamic_cast<ZDrawerToZBitmap*>(drawer);
        auto* proxy = software ? nullptr : dynamic_cast<ZDrawerProxy*>(drawer);
        ZPoint offset{0, 0};
        if (proxy) {
            software = dynamic_cast<ZDrawerToZBitmap*>(proxy->GetInner());
            offset = proxy->GetOffset();
        }
        ZBitmap* target = software ? software->GetTarget() : nullptr;
        if (!target || !target->GetPixels() || target->IsPaletted()) return;
        // The scratch shares the target's coordinates (moved samples would
        // round differently) and reaches as far as the whole clip.
        const ZRect bounds{0, 0, std::min(target->GetWidth(), whole.right + offset.x + 1) - 1,
                           std::min(target->GetHeight(), whole.bottom + offset.y + 1) - 1};
        copied_ = Intersect(
            ZRect{clip.left + offset.x, clip.top + offset.y, clip.right + offset.x, clip.bottom + offset.y},
            bounds);
        if (copied_.IsEmpty()) return;
        if (bounds.IsEmpty()) return;
        if (scratch.GetWidth() != bounds.Width() || scratch.GetHeight() != bounds.Height())
            scratch.SetSize(ZSize{bounds.Width(), bounds.Height()});
        if (!scratchDrawer)
            scratchDrawer = std::make_unique<ZDrawerToZBitmap>(control, control->GetScaledStyle());
        scratchDrawer->SetTarget(&scratch);
        Copy(*target, scratch);
        target_ = target;
        scratch_ = &scratch;
        if (proxy) {
            proxy_ = std::make_unique<ZDrawerProxy>(control, control->GetScaledStyle(), scratchDrawer.get());
            proxy_->SetOffset(offset);
            proxy_->SetClipRect(whole);
            drawer_ = proxy_.get();
        } else {
            scratchDrawer->SetClipRect(whole);
            drawer_ = scratchDrawer.get();
        }
    }
    ZDrawer* Drawer() const { return drawer_; }
    void Finish() {
        if (!target_) return;
        Copy(*scratch_, *target_);
        target_->SetChanged();
        target_ = nullptr;
    }

private:
    void Copy(const ZBitmap& from, ZBitmap& to) const {
        const size_t bytes = (size_t)copied_.Width() * sizeof(ZColor);
        for (int32_t y = copied_.top; y <= copied_.bottom; ++y)
            std::memcpy(to.GetRow(y) + copied_.left, from.GetRow(y) + copied_.left, bytes);
    }

    ZDrawer* drawer_;
    std::unique_ptr<ZDrawerProxy> proxy_;
    ZBitmap* target_ = nullptr;
    ZBitmap* scratch_ = nullptr;
    ZRect copied_;
};

// Whether the copy already holds everything CopyFrom would give it, bit for
// bit (a -0 or a NaN counts as a change); points holds the source's points
// as they were when the copy was made.
bool HoldsCopyOf(const ZEnvelope& copy, const std::vector<ZEnvelopePoint>& points, const ZEnvelope& source) {
    const int32_t n = source.Count();
    if (copy.Count() != n || copy.mode != source.mode || !SameBits(copy.MinX, source.MinX) ||
        !SameBits(copy.MaxX, source.MaxX) || !SameBits(copy.MinY, source.MinY) ||
        !SameBits(copy.MaxY, source.MaxY) || !SameBits(copy.fillBaseline, source.fillBaseline) ||
        copy.OverrideUnitsX != source.OverrideUnitsX || copy.OverrideUnitsY != source.OverrideUnitsY ||
        copy.SnapToGridX != source.SnapToGridX || copy.SnapToGridY != source.SnapToGridY)
        return false;
    if (points.size() != (size_t)n) return false;
#if defined(__SSE2__)
    // Every point's bytes are read either way when nothing changed: their
    // differences are gathered without a branch a point, so the loads of
    // many points run ahead together.
    static_assert(sizeof(ZEnvelopePoint) == 64);
    __m128i differ = _mm_setzero_si128();
    for (int32_t i = 0; i < n; ++i) {
        const auto* a = reinterpret_cast<const __m128i*>(&points[(size_t)i]);
        const auto* b = reinterpret_cast<const __m128i*>(&source[i]);
        const __m128i d01 = _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(a), _mm_loadu_si128(b)),
                                         _mm_xor_si128(_mm_loadu_si128(a + 1), _mm_loadu_si128(b + 1)));
        const __m128i d23 = _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(a + 2), _mm_loadu_si128(b + 2)),
                                         _mm_xor_si128(_mm_loadu_si128(a + 3), _mm_loadu_si128(b + 3)));
        differ = _mm_or_si128(differ, _mm_or_si128(d01, d23));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
#else
    for (int32_t i = 0; i < n; ++i)
        if (std::memcmp(&points[(size_t)i], &source[i], sizeof(ZEnvelopePoint)) != 0) return false;
    return true;
#endif
}

void PutCircle(ZSmallShape& s, ZSmallShape::Kind kind, ZPoint centre, int32_t radius, ZColor color) {
    s.kind = kind, s.color = color, s.centre = centre, s.radius = radius;
}

} // namespace

bool ZEnvelopeGraph::Mapping::Same(const Mapping& other) const {
    return std::memcmp(this, &other, sizeof other) == 0;
}

bool ZEnvelopeGraph::RunsMadeFrom::Same(const RunsMadeFrom& other) const {
    return version == other.version && generation == other.generation && SameBits(start, other.start) &&
           SameBits(step, other.step) && mapping.Same(other.mapping) && c0 == other.c0 && c1 == other.c1 &&
           nearLeft == other.nearLeft && nearRight == other.nearRight && plotRight == other.plotRight &&
           enabled == other.enabled;
}

bool ZEnvelopeGraph::ShapesMadeFrom::Same(const ShapesMadeFrom& other) const {
    return version == other.version && generation == other.generation && mapping.Same(other.mapping) &&
           near == other.near && handle == other.handle && dot == other.dot &&
           std::equal(std::begin(sizes), std::end(sizes), std::begin(other.sizes)) &&
           pointsShown == other.pointsShown && dotsShown == other.dotsShown;
}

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
    if (index < 0 || index >= copy.Count()) return ZString();
    return PointText(owner, index, copy[index]);
}

ZString ZEnvelopeGraph::PointText(ZGraphEditor* owner, int32_t index, const ZEnvelopePoint& point) {
    ZString text;
    if (index < 0) return text;
    if (pointText) {
        pointText(text, this, index);
        return text;
    }
    const ZPointD v = owner->PixelToValue(ToPixelX(point.x), ToPixelY(point.y));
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
    owner->valueLabelText = text;
    owner->valueLabelColor = ZColor(0);
    owner->valueLabelPosition = ZPoint{ZGraphEditor::kLabelNextToMouse, ZGraphEditor::kLabelNextToMouse};
}

void ZEnvelopeGraph::MakeRuns(const ZEnvelope& e, const RunsMadeFrom& made, const ZRect& near) {
    const int32_t count = e.Count();
    auto nearX = [&](double a, double b) {
        return std::max(a, b) >= near.left && std::min(a, b) <= near.right;
    };
    auto columnY = [&](int32_t column) { return ToPixelY(values_[column - made.c0]); };
    ZPointD* points = runPoints_.data();
    int32_t* ends = runEnds_.data();
    size_t used = 0, runs = 0;
    auto endRun = [&]() __attribute__((always_inline)) {
        if (used != 0 && (runs == 0 || ends[runs - 1] != (int32_t)used)) ends[runs++] = (int32_t)used;
    };
    double lastX = 0;
    bool started = false;
    auto lineTo = [&](double x, double y) __attribute__((always_inline)) {
        if (started && !nearX(lastX, x)) endRun();
        points[used++] = ZPointD{x, y};
        lastX = x, started = true;
    };
    // Each segment starts where the one before ended. Each point's column
    // is kept for its shapes.
    pointPlaces_.resize((size_t)count);
    PointPlace* const places = pointPlaces_.data();
    double nextX = ToPixelX(e[0].x);
    int32_t nextFrom = RoundPixel(nextX);
    places[0].x = nextFrom;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const ZEnvelopePoint& p = e[i];
        const ZEnvelopePoint& q = e[i + 1];
        const double px = nextX, qx = ToPixelX(q.x);
        const int32_t from = nextFrom, to = RoundPixel(qx);
        nextX = qx, nextFrom = to;
        places[i + 1].x = to;
        if (to < 0 || from >= made.plotRight) continue;
        const int32_t s = std::clamp(from, made.c0, made.c1), end = std::clamp(to, made.c0, made.c1);
        const double lo = std::min({px, (double)s, (double)from}),
                     hi = std::max({qx, (double)end, (double)s});
        // Each place below may end a run before it.
        auto room = [&](int32_t columns) __attribute__((always_inline)) {
            const size_t most = used + 4 + (size_t)std::max(0, columns);
            if (most > runPoints_.size()) {
                runPoints_.resize(std::max(most, 2 * runPoints_.size()));
                runEnds_.resize(runPoints_.size());
                points = runPoints_.data(), ends = runEnds_.data();
            }
        };
        if (lo >= near.left && hi <= near.right) {
            // Wholly near the clip: one run, every column from s + 1 to end.
            room(end - s);
            ZPointD* put = points + used;
            *put++ = made.enabled && s == from ? ZPointD{(double)from, ToPixelY(p.y)}
                                               : ZPointD{(double)s, columnY(s)};
            for (int32_t column = s + 1; column <= end; ++column)
                *put++ = ZPointD{(double)column, columnY(column)};
            if (made.enabled) *put++ = ZPointD{qx, ToPixelY(q.y)};
            used = (size_t)(put - points);
            endRun();
            continue;
        }
        if (!nearX(lo, hi)) continue;
        const int32_t first = std::max(s + 1, near.left - 1), final = std::min(end, near.right + 1);
        room(final - first + 1);
        started = false;
        if (made.enabled && s == from)
            lineTo((double)from, ToPixelY(p.y));
        else
            lineTo((double)s, columnY(s));
        if (first > s + 1 && first <= final) lineTo((double)(first - 1), columnY(first - 1));
        for (int32_t column = first; column <= final; ++column)
            lineTo((double)column, columnY(column));
        if (final < end) lineTo((double)end, columnY(end));
        if (made.enabled) lineTo(qx, ToPixelY(q.y));
        endRun();
    }
    runCount_ = runs;
}

void ZEnvelopeGraph::Paint(ZGraphEditor* owner, ZDrawer* drawer) {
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
    // A repaint of part of the shown editor renders the columns its whole
    // repaint does, so both give the same pixels there.
    const ZRect columns =
        Covers(owner->VisibleRect, visible) ? Intersect(owner->frame, owner->VisibleRect) : visible;
    const int32_t c0 = std::max(plot.left, columns.left), c1 = std::min(plot.right, columns.right);
    if (c1 < c0 || std::max(plot.left, visible.left) > std::min(plot.right, visible.right)) return;
    // What lies wholly outside the clip is left out; edges blend into the
    // pixel beside them.
    const ZRect near{visible.left - kEnvNear, visible.top - kEnvNear, visible.right + kEnvNear,
                     visible.bottom + kEnvNear};
    auto nearBox = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        return r >= near.left && l <= near.right && b >= near.top && t <= near.bottom;
    };

    {
        AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
        // A repaint without an edit finds the copy as it left it.
        if (!HoldsCopyOf(paintCopy_, copyPoints_, *envelope)) {
            ++copyVersion_;
            paintCopy_.CopyFrom(*envelope);
            // The source's bytes as they were copied, padding and all.
            copyPoints_.resize((size_t)envelope->Count());
            for (int32_t i = 0; i < envelope->Count(); ++i)
                std::memcpy(&copyPoints_[(size_t)i], &(*envelope)[i], sizeof(ZEnvelopePoint));
        }
        compiled->Build(*envelope);
    }
    const ZEnvelope& e = paintCopy_;
    const int32_t count = e.Count();
    if (count == 0) return;

    const int32_t n = c1 - c0 + 1;
    const double start = ToValueX(c0), step = (c1 - c0) * xUnitsPerPixel / n;
    // The same segments over the same columns give the same values: a
    // repaint without an edit (a hover, the position marker) renders none.
    if (values_.Count() == n && kept_.generation == compiled->Generation() && SameBits(kept_.start, start) &&
        SameBits(kept_.step, step)) {
        compiled->SkipRenderTo(kept_.end);
    } else {
        values_.SetCount(n);
        compiled->RenderD(values_.Data(), start, step, n);
        kept_ = {compiled->Generation(), start, step, compiled->GetPosition()};
    }

    const bool enabled = (flags & kLayerEnabled) != 0;
    const Mapping mapping = CurrentMapping();
    const RunsMadeFrom runsFrom{copyVersion_, kept_.generation, kept_.start, kept_.step, mapping, c0,
                                c1,           near.left,        near.right,  plot.right, enabled};
    if (layerFlags & kFillArea) {
        ZDrawerClip plotClip(drawer, plot, true);
        if (!plotClip.IsNothingVisible()) {
            // Sized once for as many columns, then written in place: an add
            // a column went through the array's insertion each time.
            if (fillPolygon.Count() != n) {
                fillPolygon.Clear();
                fillPolygon.Reserve(n);
                for (int32_t k = 0; k < n; ++k)
                    fillPolygon.Add(ZPointD{0, 0});
                fillMadeFrom_ = RunsMadeFrom{};
            }
            // The same values, copy and mapping give the same outline.
            if (!fillMadeFrom_.Same(runsFrom)) {
                ZPointD* const polygon = fillPolygon.Data();
                for (int32_t k = 0; k < n; ++k)
                    polygon[k] = ZPointD{(double)(c0 + k), ToPixelY(std::clamp(values_[k], e.MinY, e.MaxY))};
                fillMadeFrom_ = runsFrom;
            }
            ZTwoColorSource colors(fill, fill);
            drawer->PaintHorizontalGraph(fillPolygon, RoundPixel(ToPixelY(e.fillBaseline)), colors,
                                         kBlendAlphaBlend, ZPoint{0, 0});
        }
    }

    const ZPen pen{handle, drawer->ScaleX(2), kBlendAlphaBlend};
    CurveSurface surface(drawer, visible, columns, curveScratch_, curveDrawer_, owner);
    ZDrawer* const lines = surface.Drawer();
    // Each piece of a run is drawn on its own: one outside the clip only
    // moves the pen. The runs go to the drawer together. Their storage is
    // made ready a segment ahead, so the walk only writes.
    if (!runsMadeFrom_.Same(runsFrom) || pointPlaces_.size() != (size_t)count) {
        MakeRuns(e, runsFrom, near);
        runsMadeFrom_ = runsFrom;
    }
    if (runCount_ != 0) lines->LineToFRuns(runPoints_.data(), runEnds_.data(), (int32_t)runCount_, pen);
    surface.Finish();
    PointPlace* const places = pointPlaces_.data();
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

    // The curvature dots go over every point's shapes. A dot no later point
    // reaches is drawn as soon as the points have passed it, while its
    // pixels are still at hand: each pixel takes its points' shapes, then
    // its dots', in their order, as when all dots follow all points.
    const ZRect& saved = clip.GetSavedRect();
    const bool pointsShown = !Intersect(owner->layerArea, saved).IsEmpty();
    const bool dotsShown = e.mode == ZEnvelope::kModeNormal && !Intersect(owner->frame, saved).IsEmpty();
    const int32_t dotRadius = owner->Scale(4);
    const int32_t radius = owner->Scale(3), reach = owner->Scale(8);
    const int32_t h = owner->Scale(3) / 2, t = owner->Scale(10) / 2;
    // A repaint without an edit sends the shapes the last one made, batch by
    // batch under the same clips (a rubber band's selection colours points
    // by the band, so it makes them again).
    const ShapesMadeFrom shapesFrom{
        copyVersion_, compiled->Generation(),           mapping,     near,     handle,
        dot,          {radius, reach, h, t, dotRadius}, pointsShown, dotsShown};
    if (!band && shapesMadeFrom_.Same(shapesFrom)) {
        bool onPoints = false;
        for (const ShapeBatch& batch : shapeBatches_) {
            if (batch.onPoints != onPoints) clip.Set(batch.onPoints ? owner->layerArea : owner->frame, true);
            onPoints = batch.onPoints;
            drawer->DrawSmallShapes(shapes_.data() + batch.first, batch.count, kBlendAlphaBlend);
        }
        PaintValueLabel(owner, e);
        return;
    }
    shapesMadeFrom_ = ShapesMadeFrom{};
    shapeBatches_.clear();
    // The shapes go to the drawer together, a clip's worth at a time.
    // At most four a point and two a dot.
    if (shapes_.size() < (size_t)count * 6) shapes_.resize((size_t)count * 6);
    ZSmallShape* const shapes = shapes_.data();
    int32_t shapeCount = 0, batchFirst = 0;
    bool onPoints = false;
    auto drawShapes = [&] {
        if (shapeCount == batchFirst) return;
        drawer->DrawSmallShapes(shapes + batchFirst, shapeCount - batchFirst, kBlendAlphaBlend);
        shapeBatches_.push_back(ShapeBatch{batchFirst, shapeCount - batchFirst, onPoints});
        batchFirst = shapeCount;
    };
    auto fillRectangle = [&](const ZRect& r, ZColor color) {
        ZSmallShape& s = shapes[shapeCount++];
        s.kind = ZSmallShape::kFillRectangle, s.color = color, s.rect = r;
    };
    auto circle = [&](ZSmallShape::Kind kind, ZPoint centre, int32_t radius, ZColor color) {
        PutCircle(shapes[shapeCount++], kind, centre, radius, color);
    };
    // The dots the clip lets through, in order, placed in one pass.
    thread_local std::vector<ZPoint> dotStore;
    if (dotStore.size() < (size_t)count) dotStore.resize((size_t)count);
    ZPoint* const dots = dotStore.data();
    int32_t dotCount = 0;
    if (dotsShown && (dotsVersion_ != copyVersion_ || dotsGeneration_ != compiled->Generation())) {
        dotsAt_.clear();
        for (int32_t i = 0; i + 1 < count; ++i) {
            const ZEnvelopePoint& p = e[i];
            if (p.type < 0 || p.type >= kControlPointTypeCount) continue;
            const int32_t typeFlags = ControlPointTypeTable[p.type].flags;
            if (typeFlags & 3) dotsAt_.push_back(CurvatureDotBetween(p, e[i + 1], typeFlags));
        }
        dotsVersion_ = copyVersion_, dotsGeneration_ = compiled->Generation();
    }
    if (dotsShown && (dotPixelsVersion_ != dotsVersion_ || dotPixelsGeneration_ != dotsGeneration_ ||
                      !dotPixelsMapping_.Same(mapping))) {
        dotCentres_.resize(dotsAt_.size());
        for (size_t k = 0; k < dotsAt_.size(); ++k)
            dotCentres_[k] =
                ZPoint{TruncateToInt32(ToPixelX(dotsAt_[k].x)), TruncateToInt32(ToPixelY(dotsAt_[k].y))};
        dotPixelsVersion_ = dotsVersion_, dotPixelsGeneration_ = dotsGeneration_, dotPixelsMapping_ = mapping;
    }
    for (size_t k = 0; dotsShown && k < dotCentres_.size(); ++k) {
        const ZPoint centre = dotCentres_[k];
        if (nearBox(centre.x - dotRadius - 1, centre.y - dotRadius - 1, centre.x + dotRadius + 1,
                    centre.y + dotRadius + 1))
            dots[dotCount++] = centre;
    }
    int32_t nextDot = 0, drawnPoints = 0;
    // A dot paints the same under the points' clip as under its own where
    // the two agree about it: on each side its pixels, and the drawer's
    // margins about them, lie inside both, or the sides are one. It then
    // joins the points' batch, so the drawer takes one list where the clip
    // moved twice.
    const ZRect pointsClip = Intersect(owner->layerArea, saved), dotsClip = Intersect(owner->frame, saved);
    auto eitherClip = [&](ZPoint centre) {
        const int32_t left = centre.x - dotRadius - 4, right = centre.x + dotRadius + 4;
        const int32_t top = centre.y - dotRadius - 2, bottom = centre.y + dotRadius + 2;
        return (pointsClip.left == dotsClip.left || left >= std::max(pointsClip.left, dotsClip.left)) &&
               (pointsClip.top == dotsClip.top || top >= std::max(pointsClip.top, dotsClip.top)) &&
               (pointsClip.right == dotsClip.right || right <= std::min(pointsClip.right, dotsClip.right)) &&
               (pointsClip.bottom == dotsClip.bottom ||
                bottom <= std::min(pointsClip.bottom, dotsClip.bottom));
    };
    // The dots from nextDot on whose pixels lie left of column bound.
    auto drawDots = [&](int64_t bound, bool backToPoints) {
        int32_t k = nextDot;
        if (k == dotCount || (int64_t)dots[k].x + dotRadius + 2 >= bound) return;
        ZSmallShape* s = shapes + shapeCount;
        for (; k < dotCount && (int64_t)dots[k].x + dotRadius + 2 < bound; ++k, s += 2) {
            // Between the points' shapes, back to their clip as soon as a
            // dot allows it.
            const bool either = eitherClip(dots[k]);
            if (onPoints ? !either : either && backToPoints) {
                shapeCount = (int32_t)(s - shapes);
                drawShapes();
                clip.Set(onPoints ? owner->frame : owner->layerArea, true);
                onPoints = !onPoints;
            }
            PutCircle(s[0], ZSmallShape::kFillCircle, dots[k], dotRadius, dot);
            PutCircle(s[1], ZSmallShape::kCircle, dots[k], dotRadius, handle);
        }
        nextDot = k;
        shapeCount = (int32_t)(s - shapes);
        if (backToPoints && !onPoints) {
            drawShapes();
            clip.Set(owner->layerArea, true), onPoints = true;
        }
    };

    if (pointsShown) {
        clip.Set(owner->layerArea, true);
        onPoints = true;
        const int32_t tall = std::max(t, radius) + 1;
        // Where each point's shapes go, the last first: only the points drawn
        // hold the dots back.
        if (pixelsVersion_ != copyVersion_ || !pixelsMapping_.Same(mapping)) {
            pointPixels_.resize((size_t)count);
            for (int32_t i = 0; i < count; ++i) {
                PointPixels& kept = pointPixels_[(size_t)i];
                kept.y = RoundPixel(ToPixelY(e[i].y));
                kept.left = kept.right = 0;
                if (count < 2) continue;
                double l, r;
                GetSmoothingHandles(e, i, l, r);
                kept.left = RoundPixel(ToPixelX(l)), kept.right = RoundPixel(ToPixelX(r));
            }
            pixelsVersion_ = copyVersion_, pixelsMapping_ = mapping;
        }
        const PointPixels* const pixels = pointPixels_.data();
        int32_t reachLeft = INT32_MAX;
        for (int32_t i = count - 1; i >= 0; --i) {
            PointPlace& place = places[i];
            const int32_t x = place.x, y = pixels[i].y;
            place.y = y, place.left = place.right = x;
            bool drawn = y + tall >= near.top && y - tall <= near.bottom;
            if (drawn && count >= 2) {
                place.left = std::min(pixels[i].left, x - reach);
                place.right = std::max(pixels[i].right, x + reach);
                drawn = nearBox(place.left - h, y - tall, place.right + h, y + tall);
            } else if (drawn) {
                drawn = nearBox(x - radius - 1, y - radius - 1, x + radius + 1, y + radius + 1);
            }
            if (drawn) reachLeft = std::min({reachLeft, place.left - h - 1, x - radius - 1});
            place.reachLeft = drawn ? reachLeft : kNotDrawn;
        }
        // Dots are drawn some at a time, each time the clip moves: a batch of
        // shapes between moves.
        constexpr int32_t kDotsEvery = 256;
        for (int32_t i = 0; i < count; ++i) {
            const ZEnvelopePoint& p = e[i];
            const PointPlace& place = pointPlaces_[(size_t)i];
            if (place.reachLeft == kNotDrawn) continue;
            // Left of what this point and the later ones reach.
            if (++drawnPoints % kDotsEvery == 0) drawDots(place.reachLeft, true);
            const int32_t x = place.x, y = place.y;
            if (count >= 2) {
                const int32_t left = place.left, right = place.right;
                fillRectangle(ZRect{left, y - h, right, y + h}, handle);
                fillRectangle(ZRect{left - h, y - t, left + h, y + t}, handle);
                fillRectangle(ZRect{right - h, y - t, right + h, y + t}, handle);
            }
            ZColor color = handle;
            if ((p.flags & ZEnvelopePoint::kSelected) || (band && SelectionContains(p)))
                color = kEnvSelectedColor;
            else if ((p.flags & ZEnvelopePoint::kLocked) ||
                     (p.flags & (ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY)) ==
                         (ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY))
                color = kEnvFixedColor;
            circle(ZSmallShape::kFillCircle, ZPoint{x, y}, radius, color);
        }
    }
    drawDots(INT64_MAX, false);
    drawShapes();
    if (!band) shapesMadeFrom_ = shapesFrom;
    PaintValueLabel(owner, e);
}
