/*
 * Draws bitmaps, tiles, alpha masks and text onto the target bitmap, choosing between the system's
 * device functions and pixel loops written per blend mode. A blended bitmap draw gets its target
 * from DrawableTarget, has PrepareBitmap bring the source's premultiplied copy up to date, and
 * checks the mode. Where a device route exists, DevicePair then decides whether DrawThroughDevice
 * does the work; otherwise a ZModeTable entry at mode - 1 does, which is why the mode check comes
 * first. The target, with its clip and changed mark, is the state the methods share, and without a
 * usable one they draw nothing.
 */
#include "graphics/software/ZDrawerToZBitmap.h"

#include "base/ZException.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZBlitLoops.h"
#include "graphics/software/ZGdi.h"

namespace {

// BitBlt: pixel (x, y) from source pixel (x, y) moved by the origin, both
// cut by ClipBlit. True when it wrote.
template <int32_t M> struct BitBltLoop {
    // The rectangle and origin are taken by value, so cutting them to the clip does not touch the
    // caller's.
    static bool Run(ZBitmap& target, ZRect d, const ZBitmap& source, ZPoint origin, int32_t k) {
        if (target.ClipBlit(d, source, origin)) return false;
        // Right and bottom are inclusive, hence the + 1: columns 10 to 19 are 10 pixels. The
        // bitmap widths serve as the step from one row to the next.
        BlendRows<M>(&target.At(d.left, d.top), target.GetWidth(), &source.At(origin.x, origin.y),
                     source.GetWidth(), d.right - d.left + 1, d.bottom - d.top + 1, k);
        return true;
    }
};

// PatBlt: the source rectangle (inside the source) repeated from the
// destination's corner as the caller gave it. True when it wrote.
template <int32_t M> struct PatBltLoop {
    static bool Run(ZBitmap& target, ZRect d, const ZBitmap& source, ZRect s, int32_t k) {
        // Kept before the clip cuts d, since the pattern's phase counts from the uncut corner.
        // Measured from the cut one, the tile would slide whenever the clip changed.
        const ZPoint origin{d.left, d.top};
        // An empty tile has to leave here, because its width and height divide below.
        if (target.IntersectClip(d) || s.IsEmpty()) return false;
        const int64_t w = s.Width(), h = s.Height();
        // The cut corner is never left of the origin, so the remainder is not negative. With the
        // rectangle at 10, the clip at 17 and tile columns 2 to 6, (17 - 10) % 5 = 2 and the row
        // starts at column 4.
        const int32_t firstColumn = s.left + (int32_t)(((int64_t)d.left - origin.x) % w);
        int32_t sy = s.top + (int32_t)(((int64_t)d.top - origin.y) % h);
        for (int32_t y = d.top; y <= d.bottom; ++y, ++sy) {
            // The row index wraps by comparison, so the division is needed only for the first row.
            if (sy > s.bottom) sy = s.top;
            ZColor* out = target.GetRow(y);
            const ZColor* in = source.GetRow(sy);
            // Whole stretches of the tile's row, the first from the phase.
            int32_t sx = firstColumn;
            for (int32_t x = d.left; x <= d.right;) {
                // The shorter of what is left of the tile's row and of the target's row. Starting
                // at column 4 of a tile ending at 6, the first stretch is 3 pixels and later ones
                // the full 5, until the right edge cuts the last.
                const int32_t n = std::min(s.right - sx + 1, d.right - x + 1);
                BlendRow<M>(out + x, in + sx, n, k);
                x += n;
                sx = s.left;
            }
        }
        return true;
    }
};

// The device paths: the target's system bitmap and the source's
// premultiplied copy (mode AlphaBlend) or its own system bitmap (Copy), each
// in a context of its own. Taken only when both are device sections: plain
// memory takes the loops.
bool DevicePair(const ZBitmap& target, const ZSystemBitmap* source) {
    return IsDeviceSection(target.GetGdiBitmap()) && IsDeviceSection(source);
}

// Wraps both bitmaps, opens a context for each and hands the contexts to draw. The caller must
// have checked DevicePair, since the target's system bitmap is dereferenced at once.
template <class Draw> void DrawThroughDevice(ZBitmap& target, const ZSystemBitmap& source, Draw&& draw) {
    ZGdiBitmap targetBitmap(*target.GetGdiBitmap());
    ZGdiBitmap sourceBitmap(source);
    ZDeviceContext targetContext, sourceContext;
    targetBitmap.CreateDC(targetContext);
    sourceBitmap.CreateDC(sourceContext);
    // Both ways out deselect the bitmaps before the locals are destroyed, as GDI does not delete a
    // bitmap that is still selected into a context. The exception then goes on to the caller's
    // CatchAll.
    try {
        draw(targetContext, sourceContext);
    } catch (...) {
        sourceContext.DeselectObject(sourceBitmap);
        targetContext.DeselectObject(targetBitmap);
        throw;
    }
    sourceContext.DeselectObject(sourceBitmap);
    targetContext.DeselectObject(targetBitmap);
    // Reached only when draw came back normally; no count of written pixels is available here, so
    // the target is marked regardless.
    target.SetChanged();
}

} // namespace

ZDrawerToZBitmap::ZDrawerToZBitmap(ZDrawerControl* control, ZDrawerStyle* style) : ZDrawer(control, style) {}

// The common gate of the drawing methods: null unless there is a target with an area and with
// pixels in memory. The pointer is the target itself, so ownership does not change.
ZBitmap* ZDrawerToZBitmap::DrawableTarget() const {
    return target && !target->IsEmpty() && target->GetPixels() ? target : nullptr;
}

int32_t ZDrawerToZBitmap::GetWidth() {
    return DrawableTarget() ? target->GetWidth() : 0;
}

int32_t ZDrawerToZBitmap::GetHeight() {
    return DrawableTarget() ? target->GetHeight() : 0;
}

// Unlike the size, the clip needs only a target, not one with pixels.
ZRect ZDrawerToZBitmap::GetClipRect() {
    return target ? target->GetClipRect() : ZRect{};
}

// Without a target the rectangle is dropped, not kept for a target set later.
void ZDrawerToZBitmap::SetClipRect(const ZRect& rect) {
    if (target) target->SetClipRect(rect);
}

// Makes sure the source has a current premultiplied copy. The const is cast away because the copy
// and the changed mark live in the source itself. False, for an empty source or a failed update,
// makes the callers draw nothing.
bool ZDrawerToZBitmap::PrepareBitmap(const ZBitmap& constSource) {
    ZBitmap& source = const_cast<ZBitmap&>(constSource);
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0) return false;
    // An unchanged source reuses its copy, so drawing one image many times converts it once. Code
    // that writes pixels must therefore mark the bitmap changed, or the old picture is drawn.
    if (!source.IsChanged() && source.GetGdiAlphaBitmap()) return true;
    source.ClearChanged();
    return CatchAll("ZDrawerToZBitmap::PrepareBitmap", [&] { source.UpdateAlphaGdiBitmap(); });
}

void ZDrawerToZBitmap::BitBlt(ZRect rect, const ZBitmap& source, ZPoint origin, uint8_t alpha,
                              ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::BitBlt", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into) return;
        // Plain copying comes before PrepareBitmap because it needs no premultiplied copy. The
        // alpha argument plays no part in it.
        if (mode == kBlendCopy) {
            into->CopyRect(rect, source, origin);
            return;
        }
        if (!PrepareBitmap(source) || !IsDrawingMode(mode)) return;
        if (mode == kBlendAlphaBlend && DevicePair(*into, source.GetGdiAlphaBitmap())) {
            // The source corner is the origin plus the rectangle's own extent, so both sides have
            // equal size and nothing is scaled: columns 10 to 19 from origin 3 read columns 3 to
            // 12.
            DrawThroughDevice(*into, *source.GetGdiAlphaBitmap(),
                              [&](ZDeviceContext& to, ZDeviceContext& from) {
                                  to.AlphaBlend(rect.left, rect.top, rect.right, rect.bottom, from, origin.x,
                                                origin.y, origin.x + (rect.right - rect.left),
                                                origin.y + (rect.bottom - rect.top), alpha, 1);
                              });
            return;
        }
        // The loops read 32-bit source pixels; a paletted source is drawn
        // only through the device.
        if (!source.GetPixels()) return;
        static constexpr auto loops = ZModeTable<BitBltLoop>;
        if (loops[mode - 1](*into, rect, source, origin, alpha)) into->SetChanged();
    });
}

void ZDrawerToZBitmap::PatBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                              ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::PatBlt", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !PrepareBitmap(source) || !IsDrawingMode(mode)) return;
        // The tile never reaches outside the source.
        sourceRect.left = std::max(sourceRect.left, 0);
        sourceRect.top = std::max(sourceRect.top, 0);
        // The last valid column is the width less one. In a source 16 wide, columns 8 to 40 become
        // 8 to 15, while 20 to 30 become 20 to 15, which the empty test below turns away.
        sourceRect.right = std::min(sourceRect.right, source.GetWidth() - 1);
        sourceRect.bottom = std::min(sourceRect.bottom, source.GetHeight() - 1);
        if (sourceRect.IsEmpty()) return;
        if (mode == kBlendAlphaBlend && DevicePair(*into, source.GetGdiAlphaBitmap())) {
            DrawThroughDevice(
                *into, *source.GetGdiAlphaBitmap(), [&](ZDeviceContext& to, ZDeviceContext& from) {
                    to.AlphaBlendTiled(rect.left, rect.top, rect.right, rect.bottom, from, sourceRect.left,
                                       sourceRect.top, sourceRect.right, sourceRect.bottom, alpha, 1);
                });
            return;
        }
        if (!source.GetPixels()) return;
        static constexpr auto loops = ZModeTable<PatBltLoop>;
        if (loops[mode - 1](*into, rect, source, sourceRect, alpha)) into->SetChanged();
    });
}

// A mask has no system bitmap to prepare, so every drawing mode goes straight to the loops.
void ZDrawerToZBitmap::AlphaMask(ZRect rect, const ZAlphaMask& mask, ZPoint origin, ZColor color,
                                 ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::AlphaMask", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        static constexpr auto loops = ZModeTable<AlphaMaskLoop>;
        if (loops[mode - 1](*into, rect, mask, origin, color)) into->SetChanged();
    });
}

// Copying between two device sections uses the source's own bitmap and ignores alpha; alpha
// blending between them uses the premultiplied copy. Everything else is scaled by the pixel loops.
void ZDrawerToZBitmap::StretchBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                                  ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::StretchBlt", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into) return;
        // Tested ahead of PrepareBitmap, so a device copy does not build a premultiplied copy it
        // would not read.
        if (mode == kBlendCopy && DevicePair(*into, source.GetGdiBitmap())) {
            DrawThroughDevice(*into, *source.GetGdiBitmap(), [&](ZDeviceContext& to, ZDeviceContext& from) {
                // This call takes widths and heights, whereas the AlphaBlend call further down
                // takes right and bottom edges.
                to.StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), from, sourceRect.left,
                              sourceRect.top, sourceRect.Width(), sourceRect.Height(), 0x00CC0020);
            });
            return;
        }
        if (!PrepareBitmap(source) || !IsDrawingMode(mode)) return;
        if (mode == kBlendAlphaBlend && DevicePair(*into, source.GetGdiAlphaBitmap())) {
            DrawThroughDevice(
                *into, *source.GetGdiAlphaBitmap(), [&](ZDeviceContext& to, ZDeviceContext& from) {
                    to.AlphaBlend(rect.left, rect.top, rect.right, rect.bottom, from, sourceRect.left,
                                  sourceRect.top, sourceRect.right, sourceRect.bottom, alpha, 1);
                });
            return;
        }
        // As in BitBlt, a source without 32-bit pixels cannot go to the loops.
        if (!source.GetPixels()) return;
        const float x0 = (float)sourceRect.left, y0 = (float)sourceRect.top;
        const float x1 = (float)sourceRect.right, y1 = (float)sourceRect.bottom;
        // Copy gets here when the two are not both device sections. Alpha travels as the top byte
        // of a colour whose other channels are full: 128 becomes 0x80FFFFFF.
        if (mode == kBlendCopy) {
            // StretchFrom marks the target itself when it writes.
            into->StretchFrom(rect, source, x0, y0, x1, y1, ZColor((uint32_t)alpha << 24 | 0xFFFFFFu), 1);
            return;
        }
        static constexpr auto loops = ZModeTable<StretchBlendFrom>;
        if (loops[mode - 1](*into, rect, source, x0, y0, x1, y1, alpha, 1)) into->SetChanged();
    });
}

// The shared body of StretchBltH and StretchBltV: Loop is the pixel loop and tiled the device
// method for the same job. The name in where is passed on so that CatchAll gets the public
// method's name.
template <template <int32_t> class Loop, class Tiled>
void ZDrawerToZBitmap::OneAxisBlt(const char* where, ZRect rect, const ZBitmap& source, ZRect sourceRect,
                                  uint8_t alpha, ZBlendMode mode, Tiled tiled) {
    CatchAll(where, [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !PrepareBitmap(source) || !IsDrawingMode(mode)) return;
        if (mode == kBlendAlphaBlend && DevicePair(*into, source.GetGdiAlphaBitmap())) {
            // Empty rectangles are turned away before any context is created.
            if (rect.IsEmpty() || sourceRect.IsEmpty()) return;
            DrawThroughDevice(
                *into, *source.GetGdiAlphaBitmap(), [&](ZDeviceContext& to, ZDeviceContext& from) {
                    (to.*tiled)(rect.left, rect.top, rect.right, rect.bottom, from, sourceRect.left,
                                sourceRect.top, sourceRect.right, sourceRect.bottom, alpha, 1);
                });
            return;
        }
        static constexpr auto loops = ZModeTable<Loop>;
        if (loops[mode - 1](*into, rect, source, sourceRect, alpha)) into->SetChanged();
    });
}

// The loop's H goes with the device method's V, and StretchBltV has the reverse pair. Change the
// two arguments together, because the mode and the kind of bitmaps decide which of them draws.
void ZDrawerToZBitmap::StretchBltH(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                                   ZBlendMode mode) {
    OneAxisBlt<StretchHLoop>("ZDrawerToZBitmap::StretchBltH", rect, source, sourceRect, alpha, mode,
                             &ZDeviceContext::AlphaBlendTiledV);
}

void ZDrawerToZBitmap::StretchBltV(ZRect rect, const ZBitmap& source, ZRect sourceRect, uint8_t alpha,
                                   ZBlendMode mode) {
    OneAxisBlt<StretchVLoop>("ZDrawerToZBitmap::StretchBltV", rect, source, sourceRect, alpha, mode,
                             &ZDeviceContext::AlphaBlendTiledH);
}

// A font without a face draws nothing, and the test comes before the loop receives the font.
void ZDrawerToZBitmap::AlignedTextOut(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout,
                                      ZColor color, ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::AlignedTextOut", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !font.GetFace() || !IsDrawingMode(mode)) return;
        static constexpr auto loops = ZModeTable<TextLoop>;
        loops[mode - 1](*into, font, rect, text, layout, color);
    });
}

// Draws from the glyphs that kept supplies for this font, rectangle, text and layout, so the loop
// needs none of those four itself. CatchAll gets the same name as for AlignedTextOut.
void ZDrawerToZBitmap::AlignedTextOutKept(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout,
                                          ZColor color, ZBlendMode mode, ZKeptTextLayout& kept) {
    CatchAll("ZDrawerToZBitmap::AlignedTextOut", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !font.GetFace() || !IsDrawingMode(mode)) return;
        static constexpr auto loops = ZModeTable<KeptTextLoop>;
        // Asked for only after the checks, so no layout is fetched for text that cannot be drawn.
        const auto& glyphs = kept.Get(font, rect, text, layout);
        loops[mode - 1](*into, kept, glyphs, color);
    });
}

// Has no device route: even alpha blending between device sections goes through the loops.
void ZDrawerToZBitmap::RotatedBlt(ZRect rect, const ZBitmap& source, ZRect sourceRect, float angle,
                                  uint8_t alpha, ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::RotatedBlt", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !PrepareBitmap(source) || !IsDrawingMode(mode)) return;
        static constexpr auto loops = ZModeTable<RotatedLoop>;
        if (loops[mode - 1](*into, rect, source, sourceRect, angle, alpha)) into->SetChanged();
    });
}

// Like RotatedBlt it uses the loops alone, with two angles handed on as given. An empty source, or
// one whose copy cannot be made, ends the call before the loop.
void ZDrawerToZBitmap::StretchBltArc(ZRect rect, const ZBitmap& source, ZRect sourceRect, double angle1,
                                     double angle2, uint8_t alpha, ZBlendMode mode) {
    CatchAll("ZDrawerToZBitmap::StretchBltArc", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !PrepareBitmap(source) || !IsDrawingMode(mode)) return;
        static constexpr auto loops = ZModeTable<ArcLoop>;
        if (loops[mode - 1](*into, rect, source, sourceRect, angle1, angle2, alpha)) into->SetChanged();
    });
}
