// BitBlt, StretchBlt and AlphaBlend.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/GdiBlend.h"
#include "platform/gdi/GdiInternal.h"

namespace platform {

namespace {

// The two contexts of a blit and their surfaces. Open fails the call for a
// dead handle and ends it quietly when the destination has nothing to draw.
struct Blit {
    GdiDCImpl* dc = nullptr;
    GdiDCImpl* source = nullptr;
    GdiSurface target, from;
    bool hasTarget = false, hasSource = false;

    bool Open(GdiDC dcHandle, GdiDC sourceHandle) {
        dc = FindGdiDC(dcHandle);
        if (!dc) return false;
        source = sourceHandle ? FindGdiDC(sourceHandle) : nullptr;
        if (!source) return GdiFail(kGdiErrorInvalidHandle);
        // A context without a surface is no failure here. Each caller decides: a missing target
        // makes the call succeed without drawing, while a missing source does so in BitBlt and
        // StretchBlt but fails in AlphaBlend.
        hasTarget = GetDCSurface(*dc, target);
        hasSource = GetDCSurface(*source, from);
        if (hasTarget && target.bitsPerPixel != 32) return GdiFail(kGdiErrorNotSupported);
        return true;
    }
    // Compares the pixel memory, not the contexts, so two contexts that draw on the same bits also
    // count as one surface.
    bool SameSurface() const { return hasTarget && hasSource && target.bits == from.bits; }
};

// A source pixel as a 32-bit word.
inline uint32_t ReadPixel(const GdiSurface& s, int64_t x, int64_t y) {
    // Nothing is checked against the surface's size here; callers must have cut x and y to it.
    return s.bitsPerPixel == 32 ? s.Row32(y)[x] : s.palette[s.Row8(y)[x]].value;
}

// Destination pixel k of an extent of `length` (negative: counted backwards
// from `start`) shows source pixel floor((k + 1/2) * |sourceLength| /
// |length|) counted the same way from `sourceStart`. Returns the source
// coordinate for the destination coordinate d.
int64_t MapStretched(int64_t d, int64_t start, int64_t length, int64_t sourceStart, int64_t sourceLength) {
    // k counts from the edge at `start`. With start 10 and length -4 the box is 6..9, and d = 9
    // gives k = 0, d = 6 gives k = 3. d must lie inside the extent, since k is converted to
    // unsigned below.
    const int64_t k = length > 0 ? d - start : start - 1 - d;
    using U = unsigned __int128;
    const int64_t n = sourceLength > 0 ? sourceLength : -sourceLength;
    const int64_t m = length > 0 ? length : -length;
    // Doubling both sides keeps the half pixel in integers. Two source pixels over four
    // destination pixels give 2/8, 6/8, 10/8 and 14/8, that is 0, 0, 1, 1. Neither length may be
    // zero; the callers return before that.
    const int64_t ks = (int64_t)((U)(uint64_t)(2 * k + 1) * (U)(uint64_t)n / (U)(uint64_t)(2 * m));
    return sourceLength > 0 ? sourceStart + ks : sourceStart - 1 - ks;
}

// The destination's box [from, to) of an extent that may be negative.
void ExtentBox(int64_t start, int64_t length, int64_t& from, int64_t& to) {
    // Start 10 and length -4 give [6, 10).
    from = length > 0 ? start : start + length;
    to = length > 0 ? start + length : start;
}

} // namespace

bool BitBlt(GdiDC dc, int32_t x, int32_t y, int32_t width, int32_t height, GdiDC source, int32_t sourceX,
            int32_t sourceY, uint32_t rop) {
    if (!EnterGdiCall("BitBlt", {x, y, width, height, sourceX, sourceY})) return false;
    Blit b;
    if (!b.Open(dc, source)) return false;
    if (rop != kGdiSrcCopy) return GdiFail(kGdiErrorInvalidParameter);
    // Unlike in StretchBlt, a negative extent does not mirror here, it draws nothing.
    if (width <= 0 || height <= 0 || !b.hasTarget || !b.hasSource) return true;
    const GdiClipper clip(*b.dc, b.target);
    // Source pixel = destination pixel + (dx, dy).
    const int64_t dx = (int64_t)sourceX - x, dy = (int64_t)sourceY - y;
    // Besides the box and the clip, the limits keep row + dy and column + dx inside the source.
    // With x = 10 and sourceX = -3, dx is -13 and left becomes 13, so the three columns without a
    // source keep their pixels.
    const int64_t top = std::max({(int64_t)y, clip.Top(), -dy});
    const int64_t bottom = std::min({(int64_t)y + height, clip.Bottom(), b.from.height - dy});
    const int64_t left = std::max((int64_t)x, -dx);
    const int64_t right = std::min((int64_t)x + width, b.from.width - dx);
    // Within one surface, rows and spans run away from where they are read.
    const bool same = b.SameSurface();
    // With dy = -1, row 2 reads row 1, so row 2 must be written before row 1 is overwritten; hence
    // the walk from the bottom up. The same holds for spans of one row when dx is negative.
    const bool upward = same && dy < 0, leftward = same && dx < 0;
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (int64_t i = 0; i < bottom - top; ++i) {
        const int64_t row = upward ? bottom - 1 - i : top + i;
        uint32_t* out = b.target.Row32(row);
        auto copy = [&](int64_t a, int64_t e) {
            if (b.from.bitsPerPixel == 32) {
                // Source and destination may overlap within a span, which memmove allows; the
                // order of rows and spans covers only the overlap between them.
                std::memmove(out + a, b.from.Row32(row + dy) + a + dx, (size_t)(e - a) * 4);
            } else {
                for (int64_t c = a; c < e; ++c)
                    out[c] = ReadPixel(b.from, c + dx, row + dy);
            }
        };
        if (!leftward) {
            clip.ForSpans(row, left, right, copy);
            continue;
        }
        // The spans are collected first so that they can be copied from the last to the first.
        // With dx = -4 and spans [4, 6) and [8, 10), the second reads columns 4 and 5, which the
        // first would already have replaced.
        spans.clear();
        clip.ForSpans(row, left, right, [&](int64_t a, int64_t e) { spans.emplace_back(a, e); });
        for (size_t n = spans.size(); n-- > 0;)
            copy(spans[n].first, spans[n].second);
    }
    return true;
}

bool StretchBlt(GdiDC dc, int32_t x, int32_t y, int32_t width, int32_t height, GdiDC source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
    if (!EnterGdiCall("StretchBlt", {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight}))
        return false;
    Blit b;
    if (!b.Open(dc, source)) return false;
    if (rop != kGdiSrcCopy) return GdiFail(kGdiErrorInvalidParameter);
    // Only zero extents end the call here, as negative ones mirror. This also keeps zero divisors
    // away from MapStretched.
    if (!width || !height || !sourceWidth || !sourceHeight || !b.hasTarget || !b.hasSource) return true;
    const GdiClipper clip(*b.dc, b.target);
    int64_t left, right, top, bottom;
    ExtentBox(x, width, left, right);
    ExtentBox(y, height, top, bottom);
    left = std::max(left, clip.Left());
    right = std::min(right, clip.Right());
    top = std::max(top, clip.Top());
    bottom = std::min(bottom, clip.Bottom());
    // Must come before the column table is sized: a negative difference would turn into a huge
    // size_t. An empty range of rows needs no test, as the loop then does not run.
    if (left >= right) return true;
    // Source columns of the visible columns; -1 outside the source.
    std::vector<int32_t> columns((size_t)(right - left));
    for (int64_t c = left; c < right; ++c) {
        const int64_t s = MapStretched(c, x, width, sourceX, sourceWidth);
        columns[(size_t)(c - left)] = s >= 0 && s < b.from.width ? (int32_t)s : -1;
    }
    const bool allColumns = std::find(columns.begin(), columns.end(), -1) == columns.end();
    // A row that shows the same source row as the row above it, drawn in
    // the same spans, is a copy of that row.
    const bool copyRows = allColumns && !clip.HasRegion() && !b.SameSurface();
    // No source row is -1, so the first row drawn is never taken as a repeat.
    int64_t previousSource = -1;
    for (int64_t row = top; row < bottom; ++row) {
        const int64_t sr = MapStretched(row, y, height, sourceY, sourceHeight);
        if (sr < 0 || sr >= b.from.height) {
            previousSource = -1;
            continue;
        }
        uint32_t* out = b.target.Row32(row);
        // Stretching 2 rows to 4 shows source row 0 twice, and the second time the finished row is
        // copied. Columns outside the source would rule this out, because their pixels must keep
        // their own contents; within one surface the source row may have changed since it was
        // read.
        if (copyRows && sr == previousSource) {
            std::memcpy(out + left, b.target.Row32(row - 1) + left, (size_t)(right - left) * 4);
            continue;
        }
        previousSource = sr;
        clip.ForSpans(row, left, right, [&](int64_t a, int64_t e) {
            // The table starts at `left`, not at column 0, so the span's offset into it is a -
            // left.
            const int32_t* cols = columns.data() + (a - left);
            uint32_t* to = out + a;
            if (allColumns && b.from.bitsPerPixel == 32) {
                const uint32_t* in = b.from.Row32(sr);
                for (int64_t i = 0; i < e - a; ++i)
                    to[i] = in[cols[i]];
                return;
            }
            for (int64_t i = 0; i < e - a; ++i)
                if (cols[i] >= 0) to[i] = ReadPixel(b.from, cols[i], sr);
        });
    }
    return true;
}

bool AlphaBlend(GdiDC dc, int32_t x, int32_t y, int32_t width, int32_t height, GdiDC source, int32_t sourceX,
                int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, GdiBlendFunction blend) {
    if (!EnterGdiCall("AlphaBlend", {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                                     blend.constantAlpha, blend.alphaFormat}))
        return false;
    Blit b;
    if (!b.Open(dc, source)) return false;
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0 || blend.operation != 0 ||
        blend.alphaFormat > 1)
        return GdiFail(kGdiErrorInvalidParameter);
    // Tested before the source's size is used and before the empty extents below, so an unsuitable
    // source fails even when nothing would be drawn.
    if (!b.hasSource || b.from.bitsPerPixel != 32) return GdiFail(kGdiErrorNotSupported);
    // The sums are made in 64 bits so that a large offset plus extent cannot wrap. As the whole
    // box lies inside the source, the column table below needs no -1 marks.
    if (sourceX < 0 || sourceY < 0 || (int64_t)sourceX + sourceWidth > b.from.width ||
        (int64_t)sourceY + sourceHeight > b.from.height)
        return GdiFail(kGdiErrorInvalidParameter);
    if (!width || !height || !sourceWidth || !sourceHeight || !b.hasTarget) return true;
    const GdiClipper clip(*b.dc, b.target);
    const int64_t left = std::max<int64_t>(x, clip.Left()),
                  right = std::min((int64_t)x + width, clip.Right());
    const int64_t top = std::max<int64_t>(y, clip.Top()),
                  bottom = std::min((int64_t)y + height, clip.Bottom());
    if (left >= right) return true;
    const GdiBlendRun run = ChooseGdiBlendRun(blend.constantAlpha, blend.alphaFormat != 0);
    // Only a differing width needs gathering; a differing height just selects another source row
    // for each destination row.
    const bool stretched = width != sourceWidth;
    std::vector<int32_t> columns;
    // The blend runs read consecutive source pixels, so stretched ones are first collected here.
    // One visible row is the most a span can need.
    std::vector<uint32_t> gathered;
    if (stretched) {
        columns.resize((size_t)(right - left));
        gathered.resize(columns.size());
        for (int64_t c = left; c < right; ++c)
            columns[(size_t)(c - left)] = (int32_t)MapStretched(c, x, width, sourceX, sourceWidth);
    }
    for (int64_t row = top; row < bottom; ++row) {
        // For equal heights the mapping would give the same row, since (2k + 1) * n / (2n) rounds
        // down to k; the shortcut saves the division.
        const int64_t sr =
            height == sourceHeight ? row - y + sourceY : MapStretched(row, y, height, sourceY, sourceHeight);
        const uint32_t* in = b.from.Row32(sr);
        uint32_t* out = b.target.Row32(row);
        clip.ForSpans(row, left, right, [&](int64_t a, int64_t e) {
            if (!stretched) {
                run(out + a, in + (a - x + sourceX), e - a, blend.constantAlpha);
                return;
            }
            // Each span fills the buffer from index 0 again, while the column table is still
            // indexed from `left`.
            for (int64_t c = a; c < e; ++c)
                gathered[(size_t)(c - a)] = in[columns[(size_t)(c - left)]];
            run(out + a, gathered.data(), e - a, blend.constantAlpha);
        });
    }
    return true;
}

} // namespace platform
