#pragma once
// The paint contexts of windows. The software context gives every control
// that is not of the "empty" type a backing bitmap of its own (attachment
// "ZBCP"), kept between paints, paints a control's dirty rectangle into it
// over a copy of what lies beneath, and copies the rectangle into the
// window's drawer. Releasing a control's caches keeps its bitmap's memory
// but not its pixels; hiding the control gives the bitmap back. The OpenGL
// context paints every control straight into the window's drawer through
// an offset proxy.
//
// Inside one paint pass of the window (BeginPass .. EndPass, which the
// window's paint dispatch brackets) the software context knows what it has
// put into the window's bitmap so far. A control without children whose
// whole area is to be painted, while the window's bitmap still holds its
// background ancestor's pixels there untouched by anything painted since,
// is drawn straight into the window's bitmap at its offset: that background
// is what its own bitmap would receive, so the pixels are the same, without
// the copy in and the copy out. Its own bitmap is then out of date; it is
// painted again before anything takes a background from it.

#include <cstdint>
#include <vector>

#include "gui/tree/ZControl.h"

class ZDrawerToZBitmap;

class ZSoftwarePaintContext : public ZPaintContext {
public:
    static constexpr int32_t kBitmapTag = ZAttachmentTable<16>::Tag("ZBCP");

    bool AddDirtyRect(ZControl* control, const ZRect& rect) override;
    void PaintControl(ZControl* control, const ZRect& rect) override;
    // A hidden control gives its bitmap back; released caches keep the
    // memory for the next paint, without its pixels.
    void OnControlHidden(ZControl* control) override;
    void ReleaseControl(ZControl* control) override;

    // The window's paint pass starts and ends (they nest; the outermost pair
    // counts). Between them painting may go straight into the window.
    void BeginPass();
    void EndPass();

    bool clearWindowBackground = true;
    // Off: every control is drawn whole into its own bitmap and copied out
    // at once, the plain way (the tests compare both).
    bool paintStraightIntoWindow = true;
    // Controls drawn straight into the window in the current or last pass.
    int32_t paintedStraight = 0;

    // A fill of a window's kept painting that can put the window's pixels
    // back: its step, its rectangle cut by the clip then, and that clip.
    struct KeptFill {
        size_t step;
        ZRect rect;
        ZRect clip;
    };

private:
    // Steps 2-6 of painting: background and the control's painting into its
    // own bitmap, nothing copied out.
    void PaintIntoBitmap(ZControl* control, const ZRect& rect);
    // The control drawn straight into the window when that gives the same
    // pixels; false when it must take its own bitmap.
    bool PaintStraight(ZControl* control, const ZRect& rect, const ZRect& inWindow, ZDrawer* windowDrawer);
    // True when the window's pixels over inWindow are the ancestor's, as this
    // pass copied them out, and nothing painted since touched them.
    bool BackgroundIsFresh(const ZControl* ancestor, const ZRect& inWindow);
    void Record(const ZControl* control, const ZRect& inWindow, ZBitmap* deferredFrom = nullptr);
    // The copies out held back in this pass, each cut by what was painted
    // after it.
    void CopyOutDeferred();
    // Drops what this pass recorded of the control's bitmap.
    void ForgetInPass(const ZControl* control);

    // The records on each 128 x 128 tile of the window (kTiles to a row;
    // rectangles beyond the last row or column go to its tiles).
    template <class Each> void ForTiles(const ZRect& r, Each&& each) {
        if (tiles_.empty()) tiles_.resize((size_t)(kTiles * kTiles));
        usedTiles_.reserve(tiles_.size());
        auto at = [](int32_t v) { return v < 0 ? 0 : v / 128 >= kTiles ? kTiles - 1 : v / 128; };
        for (int32_t ty = at(r.top), y1 = at(r.bottom); ty <= y1; ++ty)
            for (int32_t tx = at(r.left), x1 = at(r.right); tx <= x1; ++tx)
                each(tiles_[(size_t)(ty * kTiles + tx)], ty * kTiles + tx);
    }
    static constexpr int32_t kTiles = 32;
    std::vector<std::vector<int32_t>> tiles_;
    std::vector<int32_t> usedTiles_; // the tiles with records, to clear
    // Kept between passes for their room.
    std::vector<ZRect> over_, across_;
    std::vector<int32_t> edges_;
    std::vector<KeptFill> keptFills_;

    int32_t passDepth_ = 0;
    // What this pass put into the window's bitmap, in order: the control and
    // the rectangle (window coordinates), as columns for a quick overlap scan.
    std::vector<const ZControl*> painted_;
    std::vector<int32_t> left_, top_, right_, bottom_;
    // A control with children copies its rectangle out at the end of the
    // pass, less what its children painted over it: a child drawn straight
    // takes its background from the bitmap itself, just before it draws, so
    // that it blends into rows that are in the cache. Per record: the bitmap
    // still to copy out (null when copied already) and its control's origin.
    std::vector<ZBitmap*> deferred_;
    std::vector<ZPoint> deferredOrigin_;
    ZBitmap* passTarget_ = nullptr;
    const ZControl* lastAncestor_ = nullptr;
    int64_t lastAncestorIndex_ = -1;
};

class ZOpenGLPaintContext : public ZPaintContext {
public:
    bool AddDirtyRect(ZControl* control, const ZRect& rect) override;
    void PaintControl(ZControl* control, const ZRect& rect) override;

    bool repaintWindow = true;
};
