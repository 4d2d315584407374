// The two drawing entries that captions share with other painting code:
// fitting a bitmap into a box, and text with its contrast halo.

#include <cstdint>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"

namespace {

// The start of an extent placed in [first, first + span] by the flags:
// start, end, full (the whole span) or centred.
int64_t PlaceExtent(int64_t first, int64_t last, int64_t span, int64_t& extent, uint32_t flags,
                    uint32_t startFlag, uint32_t endFlag, uint32_t fullFlag) {
    // The full flag is tested first, so it wins over start and end. It writes the whole span back
    // into the caller's extent, which can undo the aspect ratio kept by the shrink.
    if (flags & fullFlag) {
        extent = span;
        return first;
    }
    if (flags & startFlag) return first;
    if (flags & endFlag) return last - extent;
    // Centring rounds an odd remainder up: a span of 10 and an extent of 5 start at first + 3.
    return first + (span - extent + 1) / 2;
}

int32_t ToInt(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

} // namespace

ZRect ZDrawer::DrawBitmapFitted(const ZRect& d, const ZBitmap& bitmap, const ZRect& s, uint32_t flags,
                                uint8_t alpha, ZBlendMode mode, const ZSize* size) {
    const ZRect none{0, 0, -1, -1};
    // Extents are right - left, one less than the pixel count, so a size of 16 and a source of
    // 0..15 both give 15. A size with a negative width is ignored and the source's extent used.
    const bool sized = size && size->width >= 0;
    int64_t c = sized ? (int64_t)size->width - 1 : (int64_t)s.right - s.left;
    int64_t b = sized ? (int64_t)size->height - 1 : (int64_t)s.bottom - s.top;
    const int64_t l = (int64_t)d.right - d.left, h = (int64_t)d.bottom - d.top;
    if (c <= 0 || b <= 0 || l <= 0 || h <= 0 || bitmap.IsEmpty()) return none;
    if (c > l || b > h) {
        // Compares h / b with l / c by cross-multiplying; the tighter axis fills its span. An
        // extent of 30 by 20 in 15 by 15 gives 450 against 300, so the width becomes 15 and the
        // height 20 * 15 / 30 = 10.
        if (h * c < b * l) {
            c = h * c / b;
            b = h;
        } else {
            b = b * l / c;
            c = l;
        }
    }
    const int64_t left = PlaceExtent(d.left, d.right, l, c, flags, 1, 2, 4);
    const int64_t top = PlaceExtent(d.top, d.bottom, h, b, flags, 8, 0x10, 0x20);
    const ZRect drawn{ToInt(left), ToInt(top), ToInt(left + c), ToInt(top + b)};
    if (c == (int64_t)s.right - s.left && b == (int64_t)s.bottom - s.top)
        BitBlt(drawn, bitmap, {s.left, s.top}, alpha, mode);
    else
        StretchBlt(drawn, bitmap, s, alpha, mode);
    return drawn;
}

void ZDrawer::AlignedTextOutKept(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout,
                                 ZColor color, ZBlendMode mode, ZKeptTextLayout& kept) {
    (void)kept;
    AlignedTextOut(font, rect, text, layout, color, mode);
}

void ZDrawer::AlignedTextOutWithHalo(const ZFont& font, const ZRect& rect, const ZString& text,
                                     uint8_t layout, ZColor color, ZBlendMode mode, ZKeptTextLayout* kept,
                                     ZKeptTextLayout* keptHalo) {
    CatchAll("ZDrawer::AlignedTextOut", [&] {
        if (color.A() == 0 || !font.GetFace()) return;
        // The halo fades with the text: alpha 255 and strength 128 give 128, while alpha 1 and
        // strength 127 give 254 >> 8 = 0 and no halo.
        const int32_t halo = ((color.A() + 1) * textShadowAlpha) >> 8;
        if (font.GetFace()->GetLineHeight() >= 11 && halo >= 1) {
            const ZColor inverted((uint32_t)halo << 24 | (~color.value & 0x00FFFFFFu));
            const ZRect moved{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
            // The halo is drawn first so that the text lies over it. It needs its own kept layout:
            // its rectangle is one pixel off, and a shared one would be laid out again for each of
            // the two.
            if (keptHalo)
                AlignedTextOutKept(font, moved, text, layout, inverted, mode, *keptHalo);
            else
                AlignedTextOut(font, moved, text, layout, inverted, mode);
        }
        if (kept)
            AlignedTextOutKept(font, rect, text, layout, color, mode, *kept);
        else
            AlignedTextOut(font, rect, text, layout, color, mode);
    });
}
