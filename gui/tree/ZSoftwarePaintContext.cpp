#include "gui/tree/ZSoftwarePaintContext.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZDrawerProxy.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"

namespace {

bool IsEmptyType(const ZControl* c) {
    return c->ControlType == 0;
}

ZRect Clip(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

ZRect Shift(const ZRect& r, int32_t dx, int32_t dy) {
    return ZRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Corners swapped where reversed, as the drawer takes a rectangle.
ZRect InOrder(ZRect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// The nearest ancestor that paints a background of its own.
ZControl* BackgroundAncestor(ZControl* control) {
    ZControl* a = control->GetParent();
    while (a && IsEmptyType(a))
        a = a->GetParent();
    return a;
}

// A control's backing bitmap. Two states say its pixels are not the
// control's last painting: stale after the control was drawn straight into
// the window (it is painted again before a child takes its background from
// it), released when the control's caches were released (the memory is kept,
// as the next paint most often wants the same size again, but the bitmap
// counts as none until it is painted again).
class Backing : public ZBitmap {
public:
    // One step of a painting made only of steps that give the same pixels
    // when repeated over their own result: the clip, and rectangles filled
    // or outlined opaquely.
    struct Step {
        enum Kind : uint8_t { kClip, kFill, kOutline } kind;
        ZBlendMode mode;
        ZColor color;
        ZRect rect;
        bool operator==(const Step&) const = default;
    };

    bool stale = false;
    bool released = false;
    // The steps of the last painting when it had only such steps (a window
    // body): the bitmap holds their result, so the same steps again change
    // nothing and need not be drawn.
    std::vector<Step> steps, nextSteps; // the second one's room serves the next painting
    bool stepsKept = false;
    // The kept steps are not drawn yet: the pixels are black under them
    // (a window's body painted over a bitmap taken up anew). Whatever reads
    // the pixels draws them first (Materialize), or draws the steps itself.
    bool pending = false;
};

// The bitmap whatever its state.
Backing* BackingOf(ZControl* control) {
    return static_cast<Backing*>(control->attachments.GetObject(ZSoftwarePaintContext::kBitmapTag));
}

// The bitmap unless released.
Backing* BitmapOf(ZControl* control) {
    Backing* backing = BackingOf(control);
    return backing && !backing->released ? backing : nullptr;
}

// Copies pixels without blending; both rectangles have the size of `to`.
void CopyPixels(ZBitmap& target, const ZRect& to, const ZBitmap& source, ZPoint from) {
    ZRect r = Clip(to, ZRect{0, 0, target.GetWidth() - 1, target.GetHeight() - 1});
    r = Clip(r, Shift(ZRect{0, 0, source.GetWidth() - 1, source.GetHeight() - 1}, to.left - from.x,
                      to.top - from.y));
    if (r.IsEmpty()) return;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        const ZColor* s = source.GetPixels() + (int64_t)(y - to.top + from.y) * source.GetWidth() +
                          (r.left - to.left + from.x);
        std::memcpy(target.GetPixels() + (int64_t)y * target.GetWidth() + r.left, s,
                    sizeof(ZColor) * (size_t)r.Width());
    }
}

// Rows are set through wmemset (ZColor is one 32-bit value), which the
// library writes many pixels at a time; whole rows go in one call, and rows
// of a few pixels are stored directly. True when it wrote.
bool Fill(ZBitmap& target, const ZRect& rect, ZColor color) {
    static_assert(sizeof(wchar_t) == sizeof(ZColor));
    const ZRect r = Clip(rect, ZRect{0, 0, target.GetWidth() - 1, target.GetHeight() - 1});
    if (r.IsEmpty()) return false;
    const auto row = [&](int32_t y) { return target.GetPixels() + (int64_t)y * target.GetWidth() + r.left; };
    if (r.left == 0 && r.Width() == target.GetWidth()) {
        std::wmemset(reinterpret_cast<wchar_t*>(row(r.top)), (wchar_t)color.value,
                     (size_t)r.Width() * (size_t)(r.bottom - r.top + 1));
        return true;
    }
    const int32_t n = r.Width();
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        ZColor* p = row(y);
        if (n <= 8)
            for (int32_t i = 0; i < n; ++i)
                p[i] = color;
        else
            std::wmemset(reinterpret_cast<wchar_t*>(p), (wchar_t)color.value, (size_t)n);
    }
    return true;
}

// A bitmap made for the control is black. A released one is taken up again
// as if made anew: of the right size, it is made black again only where this
// paint's background (`covered`) will not overwrite it first, so both give
// the same pixels. With `blackLater` the black is left to the caller, who
// is told whether the bitmap needs it.
Backing& EnsureBitmap(ZControl* control, const ZRect& covered, bool* blackLater = nullptr) {
    const ZSize size = control->GetEffectiveSize();
    const ZRect whole{0, 0, size.width - 1, size.height - 1};
    bool black = false;
    Backing* bitmap = BackingOf(control);
    if (bitmap) {
        if (bitmap->GetWidth() != size.width || bitmap->GetHeight() != size.height) {
            bitmap->SetSize(size);
            black = true;
            bitmap->stepsKept = bitmap->pending = false;
        } else if (bitmap->released && !(covered.left <= 0 && covered.top <= 0 &&
                                         covered.right >= whole.right && covered.bottom >= whole.bottom)) {
            black = true;
        }
        if (bitmap->released) {
            bitmap->released = false;
            bitmap->stale = false;
            bitmap->stepsKept = bitmap->pending = false;
        }
    } else {
        bitmap = new Backing;
        bitmap->SetSize(size);
        black = true;
        control->attachments.SetObject(ZSoftwarePaintContext::kBitmapTag, bitmap, true);
    }
    if (blackLater)
        *blackLater = black;
    else if (black)
        Fill(*bitmap, whole, ZColor(0xFF000000));
    return *bitmap;
}

// What of a bitmap is still to be made black before a painting that goes on
// over it: disjoint rectangles, a few at most. A pixel an opaque fill sets
// first needs no black (the fill gives the same whatever lay beneath); one
// any other step may read is made black just before.
class BlackUnder {
public:
    using Step = Backing::Step;

    BlackUnder(ZBitmap& bitmap, bool black) : bitmap_(bitmap) {
        if (black) rects_.push_back(ZRect{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1});
    }
    // The black is left to whoever draws the pixels later.
    void Leave() { rects_.clear(); }
    void Blacken() {
        for (const ZRect& r : rects_)
            Fill(bitmap_, r, ZColor(0xFF000000));
        rects_.clear();
    }
    // The rectangle leaves what is still to be black, made black first when
    // asked.
    void Take(const ZRect& r, bool blacken) {
        if (r.IsEmpty() || rects_.empty()) return;
        constexpr size_t kMostPieces = 32;
        for (size_t i = rects_.size(); i-- > 0;) {
            const ZRect p = rects_[i];
            const ZRect both = Clip(p, r);
            if (both.IsEmpty()) continue;
            if (blacken) Fill(bitmap_, both, ZColor(0xFF000000));
            rects_[i] = rects_.back();
            rects_.pop_back();
            const ZRect around[4] = {ZRect{p.left, p.top, p.right, both.top - 1},
                                     ZRect{p.left, both.bottom + 1, p.right, p.bottom},
                                     ZRect{p.left, both.top, both.left - 1, both.bottom},
                                     ZRect{both.right + 1, both.top, p.right, both.bottom}};
            for (const ZRect& piece : around)
                if (!piece.IsEmpty()) rects_.push_back(piece);
        }
        if (rects_.size() > kMostPieces) Blacken();
    }
    // Kept steps (opaque fills and outlines) drawn by the drawer of the bitmap.
    void Draw(ZDrawerToZBitmap& drawer, const std::vector<Step>& steps, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            const Step& step = steps[k];
            if (step.kind == Step::kClip) {
                drawer.SetClipRect(step.rect);
                continue;
            }
            Take(Clip(InOrder(step.rect), drawer.GetClipRect()), step.kind != Step::kFill);
            if (step.kind == Step::kFill)
                drawer.FillRectangle(step.rect, step.color, step.mode);
            else
                drawer.Rectangle(step.rect, step.color, step.mode);
        }
    }

private:
    ZBitmap& bitmap_;
    std::vector<ZRect> rects_;
};

// A pending bitmap's pixels drawn: black under its kept steps. Its clip
// stays as the painting left it.
void Materialize(Backing& bitmap) {
    if (!bitmap.pending) return;
    bitmap.pending = false;
    const ZRect clip = bitmap.GetClipRect();
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&bitmap);
    BlackUnder black(bitmap, true);
    black.Draw(drawer, bitmap.steps, bitmap.steps.size());
    black.Blacken();
    bitmap.SetClipRect(clip);
}

// The drawer of a control painted straight into the window's bitmap: the
// offset proxy, with the clip held to the control's area as its own bitmap
// would hold it. The operations whose results could change with the
// position (coordinates in floating point, ties in rounding, the shared pen
// of line runs) are not drawn at an offset: before the first of them the
// window's pixels over the control move into the control's own bitmap,
// and the rest of the painting goes there, as it always did.
class StraightDrawer final : public ZDrawerProxy {
public:
    StraightDrawer(ZControl* control, ZDrawerToZBitmap* window)
        : ZDrawerProxy(control, control->GetScaledStyle(), window), control_(control), window_(window),
          size_(control->GetEffectiveSize()) {
        SetOffset(control->Origin);
        SetSize(size_.width, size_.height);
    }

    // The control's bitmap when the painting moved there, else null.
    Backing* Moved() const { return moved_; }

    void SetClipRect(const ZRect& rect) override {
        ZDrawerProxy::SetClipRect(ZRect{std::max(rect.left, 0), std::max(rect.top, 0),
                                        std::min(rect.right, size_.width - 1),
                                        std::min(rect.bottom, size_.height - 1)});
    }
    void StretchBlt(ZRectD rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                    ZBlendMode mode) override {
        // Rounded where the control's own drawer rounds: before the offset.
        ZDrawer::StretchBlt(rect, source, sourceRect, alpha, mode);
    }
    using ZDrawerProxy::StretchBlt;
    void RotatedBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, float angle, uint8_t alpha,
                    ZBlendMode mode) override {
        Move();
        ZDrawerProxy::RotatedBlt(rect, source, sourceRect, angle, alpha, mode);
    }
    void StretchBltArc(ZRect rect, const ZBitmap& source, ZRect sourceRect, double angle1, double angle2,
                       uint8_t alpha, ZBlendMode mode) override {
        Move();
        ZDrawerProxy::StretchBltArc(rect, source, sourceRect, angle1, angle2, alpha, mode);
    }
    void LineTo(const ZPoint& point, const ZPen& pen) override {
        Move();
        ZDrawerProxy::LineTo(point, pen);
    }
    void Line(const ZPoint& from, const ZPoint& to, const ZPen& pen) override {
        Move();
        ZDrawerProxy::Line(from, to, pen);
    }
    void LineToF(ZPointD point, const ZPen& pen) override {
        Move();
        ZDrawerProxy::LineToF(point, pen);
    }
    void LineF(ZPointD from, ZPointD to, const ZPen& pen) override {
        Move();
        ZDrawerProxy::LineF(from, to, pen);
    }
    void EndLineTo() override {
        // No run can have started before the painting moved.
        if (moved_) ZDrawerProxy::EndLineTo();
    }
    void LineToFRuns(const ZPointD* points, const int32_t* ends, int32_t runs, const ZPen& pen) override {
        Move();
        ZDrawerProxy::LineToFRuns(points, ends, runs, pen);
    }
    void FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor color, ZBlendMode mode) override {
        Move();
        ZDrawerProxy::FillTriangle(a, b, c, color, mode);
    }
    void PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint& offset) override {
        Move();
        ZDrawerProxy::PolyLine(points, pen, offset);
    }
    void PolyLineF(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override {
        Move();
        ZDrawerProxy::PolyLineF(points, pen, offset);
    }
    void FillPolygon(const ZPointArray& points, ZColor color, ZBlendMode mode,
                     const ZPoint& offset) override {
        Move();
        ZDrawerProxy::FillPolygon(points, color, mode, offset);
    }
    void FillPolygon(const ZPointDArray& points, ZColor color, ZBlendMode mode,
                     const ZPoint& offset) override {
        Move();
        ZDrawerProxy::FillPolygon(points, color, mode, offset);
    }
    void PaintHorizontalPolyLine(const ZPointDArray& points, const ZPen& pen, const ZPoint& offset) override {
        Move();
        ZDrawerProxy::PaintHorizontalPolyLine(points, pen, offset);
    }
    void PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors, ZBlendMode mode,
                              const ZPoint& offset) override {
        Move();
        ZDrawerProxy::PaintHorizontalGraph(points, baseline, colors, mode, offset);
    }
    void PaintHorizontalIntervalGraph(ZPointDArray& upper, const ZPointDArray& lower, ZColor color,
                                      ZBlendMode mode, const ZPoint& offset) override {
        Move();
        ZDrawerProxy::PaintHorizontalIntervalGraph(upper, lower, color, mode, offset);
    }

private:
    void Move() {
        if (moved_) return;
        const ZRect clip = GetClipRect();
        // The window's pixels cover all of the bitmap (the control lies
        // within the window).
        const ZRect whole{0, 0, size_.width - 1, size_.height - 1};
        Backing& bitmap = EnsureBitmap(control_, whole);
        CopyPixels(bitmap, whole, *window_->GetTarget(), control_->Origin);
        own_ = std::make_unique<ZDrawerToZBitmap>(control_, control_->GetScaledStyle());
        own_->SetTarget(&bitmap);
        own_->SetClipRect(clip);
        SetInner(own_.get());
        SetOffset(ZPoint{0, 0});
        moved_ = &bitmap;
    }

    ZControl* control_;
    ZDrawerToZBitmap* window_;
    const ZSize size_;
    std::unique_ptr<ZDrawerToZBitmap> own_;
    Backing* moved_ = nullptr;
};

// The drawer of a window painting into its own bitmap with nothing copied
// in beforehand. While the painting repeats, step for step, the kept steps
// of the last one (each of them changes nothing when repeated over its own
// result) the steps are not drawn; at the first step that differs, or is of
// another kind, the steps passed over are drawn after all, in order, and
// the painting goes on as usual. The clip is always set.
//
// Over a bitmap that is to be black first (taken up anew), the kept kind of
// steps are not drawn either while they are all the painting does: the
// bitmap is left pending (black under those steps) at the end. At the first
// step of another kind they are drawn, and from then on a pixel is made
// black only before a step that may read it, or at the end.
class RepeatDrawer final : public ZDrawerProxy {
public:
    using Step = Backing::Step;

    RepeatDrawer(ZControl* control, ZDrawerToZBitmap* own, Backing& bitmap, bool black)
        : ZDrawerProxy(control, control->GetScaledStyle(), own), bitmap_(bitmap), own_(own),
          steps_(bitmap.nextSteps), repeating_(bitmap.stepsKept), deferring_(black && !repeating_),
          black_(bitmap, black) {
        bitmap.stepsKept = false; // until the painting is over
        steps_.clear();
    }
    // The painting is over: fewer steps than last time draw those passed
    // over; what was drawn becomes the kept steps when they were all such steps.
    void Finish() {
        if (repeating_ && passed_ != bitmap_.steps.size()) Diverge();
        repeating_ = false;
        if (deferring_) {
            deferring_ = false;
            black_.Leave();
            bitmap_.steps.swap(steps_);
            bitmap_.stepsKept = bitmap_.pending = true;
            return;
        }
        black_.Blacken();
        if (recordable_) {
            bitmap_.steps.swap(steps_);
            bitmap_.stepsKept = true;
        }
    }
    // Unwinding from a throw: the bitmap gets what was painted until then.
    ~RepeatDrawer() override {
        if (repeating_) Diverge();
        if (deferring_) Undefer();
        black_.Blacken();
    }

    void SetClipRect(const ZRect& rect) override {
        Repeat(Step{Step::kClip, kBlendCopy, ZColor(), rect}, true);
        ZDrawerProxy::SetClipRect(rect); // set also when repeated: the painting may ask for it
    }
    void FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) override {
        const bool opaque = mode == kBlendCopy || (mode == kBlendAlphaBlend && color.A() == 255);
        if (Repeat(Step{Step::kFill, mode, color, rect}, opaque) || deferring_) return;
        // An opaque fill sets every pixel it covers, alpha included.
        black_.Take(Clip(InOrder(rect), own_->GetClipRect()), !opaque);
        ZDrawerProxy::FillRectangle(rect, color, mode);
    }
    void Rectangle(ZRect rect, ZColor color, ZBlendMode mode) override {
        if (Repeat(Step{Step::kOutline, mode, color, rect},
                   mode == kBlendCopy || (mode == kBlendAlphaBlend && color.A() == 255)) ||
            deferring_)
            return;
        // Blending keeps the alpha beneath: the outline's pixels are made black first.
        black_.Take(Clip(InOrder(rect), own_->GetClipRect()), true);
        ZDrawerProxy::Rectangle(rect, color, mode);
    }

#define REPEAT_DRAWER_OTHER(signature, call)                                                                 \
    void signature override {                                                                                \
        Other();                                                                                             \
        black_.Blacken();                                                                                    \
        ZDrawerProxy::call;                                                                                  \
    }
    REPEAT_DRAWER_OTHER(PatBlt(ZRect r, const ZBitmap& s, ZRect sr, uint8_t a, ZBlendMode m),
                        PatBlt(r, s, sr, a, m))
    REPEAT_DRAWER_OTHER(BitBlt(ZRect r, const ZBitmap& s, ZPoint o, uint8_t a, ZBlendMode m),
                        BitBlt(r, s, o, a, m))
    REPEAT_DRAWER_OTHER(AlphaMask(ZRect r, const ZAlphaMask& k, ZPoint o, ZColor c, ZBlendMode m),
                        AlphaMask(r, k, o, c, m))
    REPEAT_DRAWER_OTHER(StretchBlt(ZRect r, const ZBitmap& s, ZRect sr, uint8_t a, ZBlendMode m),
                        StretchBlt(r, s, sr, a, m))
    REPEAT_DRAWER_OTHER(StretchBlt(ZRectD r, const ZBitmap& s, ZRect sr, uint8_t a, ZBlendMode m),
                        StretchBlt(r, s, sr, a, m))
    REPEAT_DRAWER_OTHER(StretchBltH(ZRect r, const ZBitmap& s, ZRect sr, uint8_t a, ZBlendMode m),
                        StretchBltH(r, s, sr, a, m))
    REPEAT_DRAWER_OTHER(StretchBltV(ZRect r, const ZBitmap& s, ZRect sr, uint8_t a, ZBlendMode m),
                        StretchBltV(r, s, sr, a, m))
    REPEAT_DRAWER_OTHER(RotatedBlt(ZRect r, const ZBitmap& s, ZRect sr, float g, uint8_t a, ZBlendMode m),
                        RotatedBlt(r, s, sr, g, a, m))
    REPEAT_DRAWER_OTHER(StretchBltArc(ZRect r, const ZBitmap& s, ZRect sr, double g1, double g2, uint8_t a,
                                      ZBlendMode m),
                        StretchBltArc(r, s, sr, g1, g2, a, m))
    REPEAT_DRAWER_OTHER(AlignedTextOut(const ZFont& f, ZRect r, const ZString& t, uint8_t l, ZColor c,
                                       ZBlendMode m),
                        AlignedTextOut(f, r, t, l, c, m))
    REPEAT_DRAWER_OTHER(AlignedTextOutKept(const ZFont& f, ZRect r, const ZString& t, uint8_t l, ZColor c,
                                           ZBlendMode m, ZKeptTextLayout& k),
                        AlignedTextOutKept(f, r, t, l, c, m, k))
    REPEAT_DRAWER_OTHER(LineTo(const ZPoint& p, const ZPen& n), LineTo(p, n))
    REPEAT_DRAWER_OTHER(Line(const ZPoint& p, const ZPoint& q, const ZPen& n), Line(p, q, n))
    REPEAT_DRAWER_OTHER(LineToF(ZPointD p, const ZPen& n), LineToF(p, n))
    REPEAT_DRAWER_OTHER(LineF(ZPointD p, ZPointD q, const ZPen& n), LineF(p, q, n))
    REPEAT_DRAWER_OTHER(EndLineTo(), EndLineTo())
    REPEAT_DRAWER_OTHER(LineToFRuns(const ZPointD* p, const int32_t* e, int32_t r, const ZPen& n),
                        LineToFRuns(p, e, r, n))
    REPEAT_DRAWER_OTHER(FillRectangleGradient(ZRect r, ZColor c1, ZColor c2, int32_t d, ZBlendMode m),
                        FillRectangleGradient(r, c1, c2, d, m))
    REPEAT_DRAWER_OTHER(RoundRectangle(ZRect r, int32_t k, ZColor c, ZBlendMode m),
                        RoundRectangle(r, k, c, m))
    REPEAT_DRAWER_OTHER(FillRoundRectangle(ZRect r, int32_t k, ZColor c, ZBlendMode m),
                        FillRoundRectangle(r, k, c, m))
    REPEAT_DRAWER_OTHER(Circle(ZPoint p, int32_t k, ZColor c, ZBlendMode m), Circle(p, k, c, m))
    REPEAT_DRAWER_OTHER(FillCircle(ZPoint p, int32_t k, ZColor c, ZBlendMode m), FillCircle(p, k, c, m))
    REPEAT_DRAWER_OTHER(FillTriangle(ZPoint a, ZPoint b, ZPoint c, ZColor k, ZBlendMode m),
                        FillTriangle(a, b, c, k, m))
    REPEAT_DRAWER_OTHER(PolyLine(const ZPointArray& p, const ZPen& n, const ZPoint& o), PolyLine(p, n, o))
    REPEAT_DRAWER_OTHER(PolyLineF(const ZPointDArray& p, const ZPen& n, const ZPoint& o), PolyLineF(p, n, o))
    REPEAT_DRAWER_OTHER(FillPolygon(const ZPointArray& p, ZColor c, ZBlendMode m, const ZPoint& o),
                        FillPolygon(p, c, m, o))
    REPEAT_DRAWER_OTHER(FillPolygon(const ZPointDArray& p, ZColor c, ZBlendMode m, const ZPoint& o),
                        FillPolygon(p, c, m, o))
    REPEAT_DRAWER_OTHER(PaintHorizontalPolyLine(const ZPointDArray& p, const ZPen& n, const ZPoint& o),
                        PaintHorizontalPolyLine(p, n, o))
    REPEAT_DRAWER_OTHER(PaintHorizontalGraph(ZPointDArray& p, int32_t b, ZColorSource& c, ZBlendMode m,
                                             const ZPoint& o),
                        PaintHorizontalGraph(p, b, c, m, o))
    REPEAT_DRAWER_OTHER(PaintHorizontalIntervalGraph(ZPointDArray& u, const ZPointDArray& l, ZColor c,
                                                     ZBlendMode m, const ZPoint& o),
                        PaintHorizontalIntervalGraph(u, l, c, m, o))
    REPEAT_DRAWER_OTHER(SetPixel(const ZPoint& p, ZColor c), SetPixel(p, c))
#undef REPEAT_DRAWER_OTHER

private:
    // True when the step repeats the next kept one and is passed over.
    bool Repeat(const Step& step, bool repeatable) {
        if (!repeatable) {
            Other();
            return false;
        }
        if (recordable_) steps_.push_back(step);
        if (!repeating_) return false;
        if (passed_ < bitmap_.steps.size() && bitmap_.steps[passed_] == step) {
            ++passed_;
            return true;
        }
        Diverge();
        return false;
    }
    void Other() {
        if (deferring_) Undefer();
        recordable_ = false;
        steps_.clear();
        if (repeating_) Diverge();
    }
    // Draws the steps held back so far.
    void Undefer() {
        deferring_ = false;
        const ZRect clip = own_->GetClipRect();
        black_.Draw(*own_, steps_, steps_.size());
        own_->SetClipRect(clip);
    }
    // Draws the kept steps passed over so far, in order, and stops repeating.
    void Diverge() {
        repeating_ = false;
        const ZRect clip = own_->GetClipRect();
        // The last painting's pixels first, then what this one repeated of it.
        Materialize(bitmap_);
        for (size_t k = 0; k < passed_; ++k) {
            const Step& step = bitmap_.steps[k];
            if (step.kind == Step::kClip)
                own_->SetClipRect(step.rect);
            else if (step.kind == Step::kFill)
                own_->FillRectangle(step.rect, step.color, step.mode);
            else
                own_->Rectangle(step.rect, step.color, step.mode);
        }
        own_->SetClipRect(clip);
    }

    Backing& bitmap_;
    ZDrawerToZBitmap* own_;
    std::vector<Step>& steps_;
    bool repeating_;
    bool deferring_; // the steps so far held back
    BlackUnder black_;
    bool recordable_ = true;
    size_t passed_ = 0;
};

// Gives the target over regions the pixels of the bitmap of a control at
// the origin. Where the window's kept steps fill part of a region with one
// opaque fill, the steps from that fill on, drawn into the target cut to
// that part, give the same pixels (each pixel's colour and alpha set by the
// fill, then changed only by the steps after it): a fill instead of a copy.
// The rest is copied. The fills that could serve are found once for all the
// regions (`room` keeps them between uses).
class PutBack {
public:
    using Step = Backing::Step;
    using Candidate = ZSoftwarePaintContext::KeptFill;

    PutBack(ZBitmap& target, Backing& bitmap, ZPoint origin, std::vector<Candidate>& room)
        : target_(target), bitmap_(bitmap),
          origin_(origin), bounds_{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1}, candidates_(room) {
        candidates_.clear();
        if (!bitmap.stepsKept || origin.x != 0 || origin.y != 0 || bitmap.GetWidth() != target.GetWidth() ||
            bitmap.GetHeight() != target.GetHeight()) {
            Materialize(bitmap);
            return;
        }
        ZRect clip = bounds_;
        bool clipSet = false;
        for (size_t k = 0; k < bitmap.steps.size(); ++k) {
            const Step& step = bitmap.steps[k];
            if (step.kind == Step::kClip) {
                clip = ClipOf(step.rect);
                clipSet = true;
                continue;
            }
            if (step.kind != Step::kFill || !clipSet) continue;
            const ZRect r = Clip(InOrder(step.rect), clip);
            if (!r.IsEmpty()) candidates_.push_back(Candidate{k, r, clip});
        }
    }

    void operator()(const ZRect& region) {
        const Candidate* best = nullptr;
        ZRect inner;
        int64_t most = 0;
        for (const Candidate& c : candidates_) {
            const ZRect r = Clip(c.rect, region);
            if (r.IsEmpty()) continue;
            const int64_t area = (int64_t)r.Width() * r.Height();
            if (area >= most) most = area, best = &c, inner = r;
        }
        if (!best) {
            Copy(region);
            return;
        }
        const std::vector<Step>& steps = bitmap_.steps;
        // An outline around the part leaves it as it is.
        auto around = [&](const Step& step) {
            const ZRect o = InOrder(step.rect);
            return o.left < inner.left && o.right > inner.right && o.top < inner.top &&
                   o.bottom > inner.bottom;
        };
        // The kept fills are opaque, which the drawer fills as whole rows of
        // the colour: without any other step left, they are filled here
        // directly (the gaps between a window's controls are many small parts).
        bool fillsOnly = true;
        for (size_t k = best->step; k < steps.size() && fillsOnly; ++k)
            fillsOnly = steps[k].kind != Step::kOutline || around(steps[k]);
        ZRect clip = best->clip;
        if (fillsOnly) {
            bool filled = false;
            for (size_t k = best->step; k < steps.size(); ++k) {
                const Step& step = steps[k];
                if (step.kind == Step::kClip)
                    clip = ClipOf(step.rect);
                else if (step.kind == Step::kFill)
                    filled |= Fill(target_, Clip(InOrder(step.rect), Clip(clip, inner)), step.color);
            }
            if (filled) target_.SetChanged();
            target_.SetClipRect(bounds_);
        } else {
            DrawSteps(best->step, clip, inner,
                      [&](const Step& step) { return step.kind == Step::kOutline && around(step); });
        }
        // Above, below, left and right of the filled part.
        Copy(ZRect{region.left, region.top, region.right, inner.top - 1});
        Copy(ZRect{region.left, inner.bottom + 1, region.right, region.bottom});
        Copy(ZRect{region.left, inner.top, inner.left - 1, inner.bottom});
        Copy(ZRect{inner.right + 1, inner.top, region.right, inner.bottom});
    }

private:
    // The bitmap's clip, as ZBitmap::SetClipRect keeps it.
    ZRect ClipOf(const ZRect& r) const {
        return ZRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, bounds_.right),
                     std::min(r.bottom, bounds_.bottom)};
    }
    void Copy(const ZRect& r) {
        if (r.IsEmpty()) return;
        if (!bitmap_.pending) {
            CopyPixels(target_, r, bitmap_, ZPoint{r.left - origin_.x, r.top - origin_.y});
            return;
        }
        // What the pending bitmap holds there: black under its steps.
        const ZRect part = Clip(r, bounds_);
        if (!Fill(target_, part, ZColor(0xFF000000))) return;
        target_.SetChanged();
        DrawSteps(0, bounds_, part, [](const Step&) { return false; });
    }
    // Draws the kept steps from `from` on, each under its clip within
    // `within`; `skip` leaves a step out.
    template <class Skip> void DrawSteps(size_t from, ZRect clip, const ZRect& within, Skip skip) {
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target_);
        const std::vector<Step>& steps = bitmap_.steps;
        for (size_t k = from; k < steps.size(); ++k) {
            const Step& step = steps[k];
            if (step.kind == Step::kClip) {
                clip = ClipOf(step.rect);
                continue;
            }
            if (skip(step)) continue;
            drawer.SetClipRect(Clip(clip, within));
            if (step.kind == Step::kFill)
                drawer.FillRectangle(step.rect, step.color, step.mode);
            else
                drawer.Rectangle(step.rect, step.color, step.mode);
        }
        drawer.SetClipRect(bounds_);
    }

    ZBitmap& target_;
    Backing& bitmap_;
    const ZPoint origin_;
    const ZRect bounds_;
    std::vector<Candidate>& candidates_;
};

} // namespace

std::unique_ptr<ZDrawer> ZPaintContext::CreateDrawer(ZControl* control) {
    return std::make_unique<ZDrawerToZBitmap>(control, control ? control->GetScaledStyle() : nullptr);
}

// --- Software ---

bool ZSoftwarePaintContext::AddDirtyRect(ZControl* control, const ZRect& rect) {
    if (!control->AddDirtyRect(rect)) return false;
    if (!IsEmptyType(control)) return true;
    // An "empty" control paints nothing itself: its background is repainted.
    int32_t dx = 0, dy = 0;
    ZControl* c = control;
    while (c->GetParent() && IsEmptyType(c)) {
        const ZPoint at = c->GetPositionInParent();
        dx += at.x;
        dy += at.y;
        c = c->GetParent();
    }
    if (IsEmptyType(c)) return true;
    const ZSize size = c->GetEffectiveSize();
    const ZRect r = Clip(Shift(rect, dx, dy), ZRect{0, 0, size.width - 1, size.height - 1});
    if (!r.IsEmpty()) c->AddDirtyRect(r);
    return true;
}

void ZSoftwarePaintContext::PaintControl(ZControl* control, const ZRect& rect) {
    if (IsEmptyType(control)) return;
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    ZDrawer* windowDrawer = system ? system->GetWindowDrawer(control->GetWindow()) : nullptr;
    const ZRect inWindow = Shift(rect, control->Origin.x, control->Origin.y);
    if (passDepth_ > 0 && windowDrawer && PaintStraight(control, rect, inWindow, windowDrawer)) {
        Record(control, inWindow);
        return;
    }
    PaintIntoBitmap(control, rect);
    // The painting may have released or hidden the control itself: then
    // there is nothing of it to copy out.
    Backing* painted = BitmapOf(control);
    if (!windowDrawer || !painted) return;
    Backing& bitmap = *painted;
    if (passDepth_ > 0 && paintStraightIntoWindow && !control->GetChildren().empty() && !bitmap.stale) {
        auto* window = dynamic_cast<ZDrawerToZBitmap*>(windowDrawer);
        ZBitmap* target = window ? window->GetTarget() : nullptr;
        if (target && target->GetPixels() && !target->IsPaletted() &&
            (!passTarget_ || passTarget_ == target)) {
            passTarget_ = target;
            Record(control, inWindow, &bitmap);
            deferredOrigin_.back() = control->Origin;
            return;
        }
    }
    Materialize(bitmap);
    windowDrawer->BitBlt(inWindow, bitmap, ZPoint{rect.left, rect.top}, 255, kBlendCopy);
    if (passDepth_ > 0) Record(control, inWindow);
}

void ZSoftwarePaintContext::PaintIntoBitmap(ZControl* control, const ZRect& rect) {
    // A released ancestor's bitmap counts as none: no background from it.
    ZControl* ancestor = BackgroundAncestor(control);
    Backing* under = ancestor ? BitmapOf(ancestor) : nullptr;
    if (under && under->stale) {
        // Drawn straight into the window last time: paint it again first,
        // as the paint pass would.
        const ZSize size = ancestor->GetEffectiveSize();
        if (ZStyle* style = ancestor->GetScaledStyle()) style->UpdateInversion(ancestor);
        ancestor->flags.paintedStateCopy = ancestor->flags.paintedState;
        PaintIntoBitmap(ancestor, ZRect{0, 0, size.width - 1, size.height - 1});
        ancestor->flags.paintedState = ancestor->flags.paintedStateCopy;
        under = BitmapOf(ancestor);
    }
    // What the background step below writes: the rectangle, within the
    // ancestor's pixels it is copied from, or when the window is cleared.
    const bool clear =
        !ancestor && !control->GetParent() && control->ControlType != 2 && clearWindowBackground;
    const ZPoint at =
        under ? ZPoint{control->Origin.x - ancestor->Origin.x, control->Origin.y - ancestor->Origin.y}
              : ZPoint();
    ZRect covered{0, 0, -1, -1};
    if (under)
        covered = Clip(rect, Shift(ZRect{0, 0, under->GetWidth() - 1, under->GetHeight() - 1}, -at.x, -at.y));
    else if (clear)
        covered = rect;
    const bool overOwnPixels = !ancestor && !clear;
    const bool repeat = overOwnPixels && paintStraightIntoWindow;
    bool black = false;
    Backing& bitmap = EnsureBitmap(control, covered, repeat ? &black : nullptr);
    if (under) Materialize(*under);
    if (under)
        CopyPixels(bitmap, rect, *under, ZPoint{rect.left + at.x, rect.top + at.y});
    else if (clear)
        Fill(bitmap, rect, ZColor(0xFF000000));
    ZDrawerToZBitmap drawer(control, control->GetScaledStyle());
    drawer.SetTarget(&bitmap);
    if (repeat) {
        // Nothing copied in: a window whose body repeats needs no drawing.
        RepeatDrawer repeater(control, &drawer, bitmap, black);
        repeater.SetClipRect(rect);
        if (control->PaintStyleParts(&repeater) && !control->IsCollapsed()) control->Paint(&repeater);
        repeater.Finish();
    } else {
        Materialize(bitmap);
        bitmap.stepsKept = false;
        drawer.SetClipRect(rect);
        if (control->PaintStyleParts(&drawer) && !control->IsCollapsed()) control->Paint(&drawer);
    }
    if (rect.left <= 0 && rect.top <= 0 && rect.right >= bitmap.GetWidth() - 1 &&
        rect.bottom >= bitmap.GetHeight() - 1)
        bitmap.stale = false;
}

bool ZSoftwarePaintContext::PaintStraight(ZControl* control, const ZRect& rect, const ZRect& inWindow,
                                          ZDrawer* windowDrawer) {
    // A control others take their background from keeps its bitmap current.
    if (!paintStraightIntoWindow || !control->GetChildren().empty()) return false;
    auto* window = dynamic_cast<ZDrawerToZBitmap*>(windowDrawer);
    ZBitmap* target = window ? window->GetTarget() : nullptr;
    // The plain loops only, as on the control's own bitmap.
    if (!target || !target->GetPixels() || target->IsPaletted() || target->GetGdiBitmap() ||
        window->useSystemCurves)
        return false;
    const ZSize size = control->GetEffectiveSize();
    if (rect.left != 0 || rect.top != 0 || rect.right != size.width - 1 || rect.bottom != size.height - 1)
        return false;
    if (inWindow.left < 0 || inWindow.top < 0 || inWindow.right >= target->GetWidth() ||
        inWindow.bottom >= target->GetHeight())
        return false;
    ZControl* ancestor = BackgroundAncestor(control);
    if (!ancestor || !BackgroundIsFresh(ancestor, inWindow)) return false;
    if (ZBitmap* under = deferred_[(size_t)lastAncestorIndex_]) {
        if (target != passTarget_) return false;
        const ZPoint at = deferredOrigin_[(size_t)lastAncestorIndex_];
        PutBack(*target, *static_cast<Backing*>(under), at, keptFills_)(inWindow);
    }
    // Afterwards the bitmap is not the control's painting (also when the
    // painting throws). Marked at the end, when the bitmap's record (rarely
    // in the cache by now) has arrived.
    if (Backing* bitmap = BackingOf(control)) __builtin_prefetch(bitmap, 1);
    struct MarkStale {
        ZControl* control;
        ~MarkStale() {
            // A stale bitmap's pixels are never read, so a released one
            // taken up here needs no black.
            if (control)
                CatchAll("ZSoftwarePaintContext::PaintStraight", [&] {
                    const ZSize size = control->GetEffectiveSize();
                    EnsureBitmap(control, ZRect{0, 0, size.width - 1, size.height - 1}).stale = true;
                });
        }
    } mark{control};
    StraightDrawer drawer(control, window);
    drawer.SetClipRect(rect);
    if (control->PaintStyleParts(&drawer) && !control->IsCollapsed()) control->Paint(&drawer);
    window->SetClipRect(ZRect{0, 0, target->GetWidth() - 1, target->GetHeight() - 1});
    if (Backing* moved = drawer.Moved()) {
        window->BitBlt(inWindow, *moved, ZPoint{0, 0}, 255, kBlendCopy);
        moved->stale = false; // painted in full there
        mark.control = nullptr;
    }
    ++paintedStraight;
    return true;
}

bool ZSoftwarePaintContext::BackgroundIsFresh(const ZControl* ancestor, const ZRect& inWindow) {
    const int64_t n = (int64_t)painted_.size();
    if (ancestor != lastAncestor_) {
        lastAncestor_ = ancestor;
        lastAncestorIndex_ = -1;
        for (int64_t i = n - 1; i >= 0; --i)
            if (painted_[(size_t)i] == ancestor) {
                lastAncestorIndex_ = i;
                break;
            }
    }
    const int64_t i = lastAncestorIndex_;
    if (i < 0) return false;
    if (left_[(size_t)i] > inWindow.left || top_[(size_t)i] > inWindow.top ||
        right_[(size_t)i] < inWindow.right || bottom_[(size_t)i] < inWindow.bottom)
        return false;
    // Anything painted after the ancestor over this rectangle? Only the
    // records on the tiles it lies on can be, the latest last on each.
    const int32_t *l = left_.data(), *t = top_.data(), *r = right_.data(), *b = bottom_.data();
    bool touched = false;
    ForTiles(inWindow, [&](std::vector<int32_t>& tile, int32_t) {
        for (size_t k = tile.size(); k-- > 0 && tile[k] > i && !touched;) {
            const int32_t j = tile[k];
            touched = l[j] <= inWindow.right && r[j] >= inWindow.left && t[j] <= inWindow.bottom &&
                      b[j] >= inWindow.top;
        }
    });
    return !touched;
}

void ZSoftwarePaintContext::Record(const ZControl* control, const ZRect& inWindow, ZBitmap* deferredFrom) {
    deferred_.push_back(deferredFrom);
    deferredOrigin_.push_back(ZPoint{});
    const int32_t index = (int32_t)painted_.size();
    ForTiles(inWindow, [&](std::vector<int32_t>& tile, int32_t at) {
        if (tile.empty()) usedTiles_.push_back(at);
        tile.push_back(index);
    });
    painted_.push_back(control);
    left_.push_back(inWindow.left);
    top_.push_back(inWindow.top);
    right_.push_back(inWindow.right);
    bottom_.push_back(inWindow.bottom);
}

void ZSoftwarePaintContext::CopyOutDeferred() {
    const size_t n = painted_.size();
    std::vector<ZRect>&over = over_, &across = across_;
    std::vector<int32_t>& edges = edges_;
    for (size_t i = 0; i < n; ++i) {
        ZBitmap* bitmap = deferred_[i];
        if (!bitmap || !passTarget_) continue;
        const ZPoint at = deferredOrigin_[i];
        const ZRect whole = Clip(ZRect{left_[i], top_[i], right_[i], bottom_[i]},
                                 ZRect{0, 0, passTarget_->GetWidth() - 1, passTarget_->GetHeight() - 1});
        if (whole.IsEmpty()) continue;
        PutBack copy(*passTarget_, *static_cast<Backing*>(bitmap), at, keptFills_);
        // What was painted later over the rectangle stays.
        over.clear();
        edges.clear();
        edges.push_back(whole.top);
        edges.push_back(whole.bottom + 1);
        for (size_t j = i + 1; j < n; ++j) {
            const ZRect r = Clip(ZRect{left_[j], top_[j], right_[j], bottom_[j]}, whole);
            if (r.IsEmpty()) continue;
            over.push_back(r);
            edges.push_back(r.top);
            edges.push_back(r.bottom + 1);
        }
        if (over.empty()) {
            copy(whole);
            continue;
        }
        std::sort(over.begin(), over.end(), [](const ZRect& a, const ZRect& b) { return a.top < b.top; });
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        // Bands of rows crossed by the same rectangles, from top to bottom;
        // the gaps between them copied.
        across.clear();
        size_t next = 0;
        for (size_t k = 0; k + 1 < edges.size(); ++k) {
            const int32_t top = edges[k], bottom = edges[k + 1] - 1;
            std::erase_if(across, [&](const ZRect& r) { return r.bottom < top; });
            for (; next < over.size() && over[next].top <= top; ++next)
                across.push_back(over[next]);
            std::sort(across.begin(), across.end(),
                      [](const ZRect& a, const ZRect& b) { return a.left < b.left; });
            int32_t x = whole.left;
            for (const ZRect& r : across) {
                if (r.left > x) copy(ZRect{x, top, r.left - 1, bottom});
                x = std::max(x, r.right + 1);
            }
            if (x <= whole.right) copy(ZRect{x, top, whole.right, bottom});
        }
    }
}

void ZSoftwarePaintContext::BeginPass() {
    if (passDepth_++ > 0) return;
    paintedStraight = 0;
    painted_.clear();
    left_.clear(), top_.clear(), right_.clear(), bottom_.clear();
    deferred_.clear();
    deferredOrigin_.clear();
    passTarget_ = nullptr;
    for (const int32_t at : usedTiles_)
        tiles_[(size_t)at].clear();
    usedTiles_.clear();
    lastAncestor_ = nullptr;
    lastAncestorIndex_ = -1;
}

void ZSoftwarePaintContext::EndPass() {
    if (passDepth_ <= 0 || --passDepth_ > 0) return;
    CatchAll("ZSoftwarePaintContext::EndPass", [&] { CopyOutDeferred(); });
    painted_.clear();
    left_.clear(), top_.clear(), right_.clear(), bottom_.clear();
    deferred_.clear();
    deferredOrigin_.clear();
    passTarget_ = nullptr;
    lastAncestor_ = nullptr;
}

void ZSoftwarePaintContext::ForgetInPass(const ZControl* control) {
    // Released or hidden while a pass runs (by a painting): its records no
    // longer stand for its bitmap, and its copy out is dropped.
    for (size_t i = 0; passDepth_ > 0 && i < painted_.size(); ++i)
        if (painted_[i] == control) painted_[i] = nullptr, deferred_[i] = nullptr;
    if (lastAncestor_ == control) lastAncestor_ = nullptr;
}

void ZSoftwarePaintContext::ReleaseControl(ZControl* control) {
    ForgetInPass(control);
    if (Backing* backing = BackingOf(control)) {
        backing->released = true;
        backing->stepsKept = backing->pending = false; // they describe pixels no longer counted on
    }
}

void ZSoftwarePaintContext::OnControlHidden(ZControl* control) {
    ForgetInPass(control);
    control->attachments.Remove(kBitmapTag);
}

// --- OpenGL ---

bool ZOpenGLPaintContext::AddDirtyRect(ZControl* control, const ZRect& rect) {
    if (!control->AddDirtyRect(rect)) return false;
    ZControl* window = control->GetWindow();
    if (repaintWindow && window && window != control) {
        const ZSize size = window->GetEffectiveSize();
        const ZRect r = Clip(Shift(rect, control->Origin.x, control->Origin.y),
                             ZRect{0, 0, size.width - 1, size.height - 1});
        if (!r.IsEmpty()) window->AddDirtyRect(r);
    }
    return true;
}

void ZOpenGLPaintContext::PaintControl(ZControl* control, const ZRect& rect) {
    if (IsEmptyType(control)) return;
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    ZDrawer* inner = system ? system->GetWindowDrawer(control->GetWindow()) : nullptr;
    if (!inner) return;
    std::unique_ptr<ZDrawerProxy> proxy = ZDrawerProxy::ForControl(control, inner);
    inner->SetClipRect(Shift(rect, control->Origin.x, control->Origin.y));
    if (control->PaintStyleParts(proxy.get()) && !control->IsCollapsed()) control->Paint(proxy.get());
}
