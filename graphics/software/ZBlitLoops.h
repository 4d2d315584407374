#pragma once
// The geometries of the masked, stretched and one-axis blits, each written
// once as a template over the blend mode (see ZBlendPixels.h). The drawer
// picks an instance through ZModeTable; the glyph painter of the text calls
// PaintAlphaMask<M> once a glyph.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <vector>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZStretchClip.h"
#include "graphics/ZTextLayout.h"
#include "graphics/software/ZBlendPixels.h"

// A source pixel written under the constant alpha k: E = ((A + 1) * k) >> 8.
// Copy stores the sample's colour with alpha E.
template <int32_t M> inline void BlendSample(ZColor& out, ZColor sample, int32_t k) {
    BlendMode<M>(out, sample, (int32_t)(((sample.A() + 1) * k) >> 8));
}

// The colour painted through the mask as coverage: mask pixel (sx, sy) lands
// on (rect.left + sx - origin.x, rect.top + sy - origin.y). Cuts the
// rectangle in place to the clip and the mask; true when it wrote.
template <int32_t M>
inline bool PaintAlphaMask(ZBitmap& target, ZRect& rect, const ZAlphaMask& mask, ZPoint origin,
                           const ZColor& color) {
    if (!target.GetPixels() || !mask.GetCoverage() || target.ClipBlit(rect, mask, origin)) return false;
    if constexpr (M == kBlendAlphaBlend) {
        BlendMaskRowsAlphaBlend(target.GetRow(rect.top) + rect.left, target.GetWidth(),
                                mask.GetRow(origin.y) + origin.x, mask.GetWidth(), rect.right - rect.left + 1,
                                rect.bottom - rect.top + 1, color);
        return true;
    }
    // Copy writes the whole box, and Overlay and Average give pixels of alpha 0
    // the colour even at coverage 0; every other mode skips it.
    constexpr bool skipsUncovered = M != kBlendCopy && M != kBlendOverlay && M != kBlendAverage;
    const int32_t a = color.A() + 1;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        const uint8_t* coverage = mask.GetRow(origin.y + y - rect.top) + origin.x;
        ZColor* out = target.GetRow(y) + rect.left;
        for (int32_t i = 0; i <= rect.right - rect.left; ++i) {
            if (skipsUncovered && coverage[i] == 0) continue;
            BlendMode<M>(out[i], color, (a * coverage[i]) >> 8);
        }
    }
    return true;
}

template <int32_t M> struct AlphaMaskLoop {
    static bool Run(ZBitmap& target, ZRect rect, const ZAlphaMask& mask, ZPoint origin, ZColor color) {
        return PaintAlphaMask<M>(target, rect, mask, origin, color);
    }
};

// The text laid out in the rectangle, each glyph's mask painted at its place
// through PaintAlphaMask<M>: cut only by the target's clip, not by the
// rectangle. Marks the target changed at the first glyph it paints, so the
// glyphs before a failure count.
template <int32_t M> struct TextLoop {
    static void Run(ZBitmap& target, const ZFont& font, ZRect rect, const ZString& text, uint8_t flags,
                    ZColor color) {
        if (!font.GetFace()) return;
        ZPlainTextSource source(text, &font);
        ZTextRun run(rect, source, flags);
        ZTextRunItem item;
        while (run.Next(item)) {
            const ZAlphaMask* mask = item.glyphMask;
            if (!mask) continue;
            ZRect box{item.glyphX, item.glyphY, item.glyphX + mask->GetWidth() - 1,
                      item.glyphY + mask->GetHeight() - 1};
            if (PaintAlphaMask<M>(target, box, *mask, {0, 0}, color)) target.SetChanged();
        }
    }
};

// TextLoop's glyphs from a kept layout (laid out by its Get), painted the
// same way; in AlphaBlend as one mask where the layout joined them.
template <int32_t M> struct KeptTextLoop {
    static void Run(ZBitmap& target, const ZKeptTextLayout& kept,
                    const std::vector<ZKeptTextLayout::Glyph>& glyphs, ZColor color) {
        if constexpr (M == kBlendAlphaBlend) {
            ZPoint at;
            if (const ZAlphaMask* joined = kept.GetJoined(at)) {
                const ZRect whole{at.x, at.y, at.x + joined->GetWidth() - 1, at.y + joined->GetHeight() - 1};
                ZRect box = whole;
                if (!PaintAlphaMask<M>(target, box, *joined, {0, 0}, color)) return;
                // Changed as the glyphs would leave it: a clip between them paints none.
                bool painted = box == whole;
                for (size_t i = 0; !painted && i < glyphs.size(); ++i) {
                    const ZKeptTextLayout::Glyph& g = glyphs[i];
                    painted = g.x <= box.right && g.x + g.mask->GetWidth() - 1 >= box.left &&
                              g.y <= box.bottom && g.y + g.mask->GetHeight() - 1 >= box.top;
                }
                if (painted) target.SetChanged();
                return;
            }
        }
        for (const ZKeptTextLayout::Glyph& g : glyphs) {
            ZRect box{g.x, g.y, g.x + g.mask->GetWidth() - 1, g.y + g.mask->GetHeight() - 1};
            if (PaintAlphaMask<M>(target, box, *g.mask, {0, 0}, color)) target.SetChanged();
        }
    }
};

namespace zblit {

// The sampler a stretch reads with: nearest, bilinear or bicubic.
enum class Sampler { Nearest, Bilinear, Bicubic };

// A byte weight from a float, ties to even as the bitmap's sampler rounds,
// without a library call.
inline int32_t WeightOf(float fraction) {
    return _mm_cvtss_si32(_mm_set_ss(255.0f * fraction)) & 255;
}

// Every 16-bit lane (p * (255 - w) + q * w) >> 8, the ends exact.
inline __m128i MixLanes(__m128i p, __m128i q, int32_t w) {
    if (w == 0) return p;
    if (w == 255) return q;
    const __m128i mixed = _mm_add_epi16(_mm_mullo_epi16(p, _mm_set1_epi16((short)(255 - w))),
                                        _mm_mullo_epi16(q, _mm_set1_epi16((short)w)));
    return _mm_srli_epi16(mixed, 8);
}

// ZBitmap::SampleBilinear, bit for bit, for a source of at least 2 x 2 and a
// position inside it: the upper and lower pairs mixed across together, then
// the two results down.
inline ZColor Bilinear(const ZBitmap& source, float x, float y) {
    const int32_t x0 = std::min((int32_t)x, source.GetWidth() - 2);
    const int32_t y0 = std::min((int32_t)y, source.GetHeight() - 2);
    const int32_t wx = WeightOf(x - (float)x0), wy = WeightOf(y - (float)y0);
    const ZColor* upper = source.GetRow(y0) + x0;
    const __m128i pairs =
        _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + source.GetWidth())));
    const __m128i zero = _mm_setzero_si128();
    const __m128i across = MixLanes(_mm_unpacklo_epi8(pairs, zero), _mm_unpackhi_epi8(pairs, zero), wx);
    const __m128i down = MixLanes(across, _mm_unpackhi_epi64(across, across), wy);
    return ZColor((uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
}

// The source at (fx, fy), the positions held inside the bitmap so a rounding
// slip at the far edge never reads past it.
template <Sampler S> inline ZColor Sample(const ZBitmap& source, float fx, float fy) {
    const float maxX = (float)(source.GetWidth() - 1), maxY = (float)(source.GetHeight() - 1);
    if constexpr (S == Sampler::Nearest) {
        const int32_t x = std::clamp(zpixel::RoundToInt(fx), 0, source.GetWidth() - 1);
        const int32_t y = std::clamp(zpixel::RoundToInt(fy), 0, source.GetHeight() - 1);
        return source.At(x, y);
    } else if constexpr (S == Sampler::Bilinear) {
        return Bilinear(source, std::clamp(fx, 0.0f, maxX), std::clamp(fy, 0.0f, maxY));
    } else {
        return source.SampleBicubic(std::clamp(fx, 0.0f, maxX), std::clamp(fy, 0.0f, maxY));
    }
}

// The bilinear stretch a row at a time, bit for bit Sample<Bilinear> per
// pixel: each column's pair and weights are found once, each source row is
// mixed across once into 16-bit lanes for all columns, and a destination row
// only mixes down the two rows it lies between, then blends as a row. The
// positions are the per-pixel ones, computed by the same expressions.
class BilinearRows {
public:
    BilinearRows(const ZBitmap& source, const zpixel::ZStretchWalk& walk)
        : source(source), n(walk.rect.right - walk.rect.left + 1), tables(Tables()) {
        // The thread's buffers are reused and only grow. The columns of the
        // last two geometries are kept: the parts of a nine-part image above
        // and below each other, and controls of one size, share them.
        Grow(tables.across[0], 4 * (size_t)n + 8);
        Grow(tables.across[1], 4 * (size_t)n + 8);
        Grow(tables.mixed, (size_t)n);
        const Geometry geometry{n, source.GetWidth(), walk.kx, walk.x0};
        if (!(tables.sets[tables.last].geometry == geometry)) tables.last ^= 1;
        ColumnSet& set = tables.sets[tables.last];
        column = &set.columns;
        weight = &set.weights;
        if (set.geometry == geometry) return;
        set.geometry = geometry;
        Grow(set.columns, (size_t)n);
        Grow(set.weights, 2 * (size_t)n);
        int32_t* const columns = set.columns.data();
        uint64_t* const weights = set.weights.data();
        const float maxX = (float)(source.GetWidth() - 1);
        for (int32_t i = 0; i < n; ++i) {
            const float fx = std::clamp((float)i * walk.kx + walk.x0, 0.0f, maxX);
            columns[i] = std::min((int32_t)fx, source.GetWidth() - 2);
            // The left pixel's weight in four lanes, the right one's in four:
            // 256 and 0 at the ends keep MixLanes' exact ends without a branch.
            const int32_t w = WeightOf(fx - (float)columns[i]);
            const uint64_t left = w == 0 ? 256 : w == 255 ? 0 : (uint64_t)(255 - w);
            const uint64_t right = w == 0 ? 0 : w == 255 ? 256 : (uint64_t)w;
            weights[2 * (size_t)i] = left * 0x0001000100010001u;
            weights[2 * (size_t)i + 1] = right * 0x0001000100010001u;
        }
    }

    // Row fy of the source (clamped inside it) under every column.
    const ZColor* Row(float fy) {
        fy = std::clamp(fy, 0.0f, (float)(source.GetHeight() - 1));
        const int32_t y0 = std::min((int32_t)fy, source.GetHeight() - 2);
        const int32_t wy = WeightOf(fy - (float)y0);
        const uint16_t* upper = Across(y0, y0 + 1);
        // At weight 0 the lower row adds nothing; it is mixed across only
        // when a later row needs it.
        const uint16_t* lower = wy == 0 ? upper : Across(y0 + 1, y0);
        ZColor* out = tables.mixed.data();
        const int32_t count = n;
        int32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const __m128i a = MixLanes(Load(upper + 4 * i), Load(lower + 4 * i), wy);
            const __m128i b = MixLanes(Load(upper + 4 * i + 8), Load(lower + 4 * i + 8), wy);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
        for (; i < count; ++i) {
            const __m128i a = MixLanes(Load(upper + 4 * i), Load(lower + 4 * i), wy);
            out[i] = ZColor((uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
        }
        return out;
    }

private:
    static __m128i Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

    // The lanes of source row y mixed across, kept in whichever buffer does
    // not hold row other (the second row the caller needs beside it).
    const uint16_t* Across(int32_t y, int32_t other) {
        for (int b = 0; b < 2; ++b)
            if (rows[b] == y) return tables.across[b].data();
        const int b = rows[0] == other ? 1 : 0;
        rows[b] = y;
        // Locals, so the stores below (which may alias anything) do not make
        // every step reload the tables.
        const ZColor* const row = source.GetRow(y);
        const int32_t* const column = this->column->data();
        const uint64_t* const weight = this->weight->data();
        uint16_t* const lanes = tables.across[b].data();
        const int32_t count = n;
        const __m128i zero = _mm_setzero_si128();
        // A column's pair times its weights: the left pixel's lanes, then the right one's.
        auto products = [&](int32_t i) {
            const __m128i pair =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + column[i])), zero);
            return _mm_mullo_epi16(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + 2 * i)));
        };
        int32_t i = 0;
        for (; i + 2 <= count; i += 2) {
            const __m128i a = products(i), c = products(i + 1);
            const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(a, c), _mm_unpackhi_epi64(a, c));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 4 * i), _mm_srli_epi16(sums, 8));
        }
        if (i < count) {
            const __m128i a = products(i);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(lanes + 4 * i),
                             _mm_srli_epi16(_mm_add_epi16(a, _mm_unpackhi_epi64(a, a)), 8));
        }
        return lanes;
    }

    // What a column's pair and weights depend on; the same walk gives the same bits.
    struct Geometry {
        int32_t n = -1, sourceWidth = 0;
        float kx = 0, x0 = 0;
        bool operator==(const Geometry&) const = default;
    };
    struct ColumnSet {
        Geometry geometry;
        std::vector<int32_t> columns;
        std::vector<uint64_t> weights; // a column's left and right weights, four lanes each
    };
    struct TableSet {
        ColumnSet sets[2];
        int last = 0;
        std::vector<uint16_t> across[2]; // padded so the last step may load past n
        std::vector<ZColor> mixed;
    };
    static TableSet& Tables() {
        thread_local TableSet set;
        return set;
    }
    template <class T> static void Grow(std::vector<T>& v, size_t size) {
        if (v.size() < size) v.resize(size);
    }

    const ZBitmap& source;
    const int32_t n;
    TableSet& tables;
    const std::vector<int32_t>* column = nullptr;
    const std::vector<uint64_t>* weight = nullptr;
    int32_t rows[2] = {-1, -1};
};

template <int32_t M, Sampler S>
void StretchWalk(ZBitmap& target, const zpixel::ZStretchWalk& walk, const ZBitmap& source, int32_t k) {
    const ZRect& r = walk.rect;
    if constexpr (S == Sampler::Bilinear) {
        BilinearRows rows(source, walk);
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            const float fy = (float)(y - r.top) * walk.ky + walk.y0;
            BlendRow<M>(target.GetRow(y) + r.left, rows.Row(fy), r.right - r.left + 1, k);
        }
        return;
    }
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        const float fy = (float)(y - r.top) * walk.ky + walk.y0;
        ZColor* out = target.GetRow(y);
        for (int32_t x = r.left; x <= r.right; ++x) {
            const float fx = (float)(x - r.left) * walk.kx + walk.x0;
            BlendSample<M>(out[x], Sample<S>(source, fx, fy), k);
        }
    }
}

} // namespace zblit

// The source rectangle (x0, y0)-(x1, y1), pixel centres, spread over the
// destination, corner pixel to corner pixel; quality 0 nearest, 1 bilinear,
// 2 bicubic, a source under 2 pixels on either axis always nearest. Cuts the
// rectangle in place; true when it wrote.
template <int32_t M> struct StretchBlendFrom {
    static bool Run(ZBitmap& target, ZRect& rect, const ZBitmap& source, float x0, float y0, float x1,
                    float y1, int32_t k, int32_t quality) {
        using zblit::Sampler;
        if (!target.GetPixels() || !source.GetPixels() || quality < 0 || quality > 2) return false;
        zpixel::ZStretchWalk walk{rect, x0, y0};
        const bool draw = zpixel::ClipStretch(walk, target.GetClipRect(), source.GetSize(), x1, y1);
        rect = walk.rect;
        if (!draw) return false;
        if (quality == 0 || source.GetWidth() < 2 || source.GetHeight() < 2)
            zblit::StretchWalk<M, Sampler::Nearest>(target, walk, source, k);
        else if (quality == 1)
            zblit::StretchWalk<M, Sampler::Bilinear>(target, walk, source, k);
        else
            zblit::StretchWalk<M, Sampler::Bicubic>(target, walk, source, k);
        return true;
    }
};

// StretchBltH (Vertical false): the source columns x0..x1 spread over the
// destination's width, the source rows repeated down from the unclipped top.
// StretchBltV (Vertical true): the same with the axes exchanged. The repeated
// lines are those of the source rectangle inside the bitmap; none, nothing
// drawn. True when it wrote.
template <bool Vertical> struct OneAxis {
    template <int32_t M> struct Loop {
        static bool Run(ZBitmap& target, ZRect rect, const ZBitmap& source, ZRect sourceRect, int32_t k) {
            if (!target.GetPixels() || !source.GetPixels()) return false;
            const int32_t w = source.GetWidth(), h = source.GetHeight();
            // The repeated axis: its first line and period, inside the source.
            const int32_t first = std::max(Vertical ? sourceRect.left : sourceRect.top, 0);
            const int32_t last =
                std::min(Vertical ? sourceRect.right : sourceRect.bottom, (Vertical ? w : h) - 1);
            const int64_t period = (int64_t)last - first + 1;
            if (sourceRect.IsEmpty() || period <= 0) return false;
            const int32_t origin = Vertical ? rect.left : rect.top;
            // The scaled axis alone goes through the stretch clipping; the
            // other one is cut to the clip with no source position to move.
            zpixel::ZStretchWalk walk{rect};
            bool draw;
            if (Vertical) {
                walk.y0 = (float)sourceRect.top;
                draw = zpixel::ClipStretch(walk, target.GetClipRect(), {1, h}, 0, (float)sourceRect.bottom);
            } else {
                walk.x0 = (float)sourceRect.left;
                draw = zpixel::ClipStretch(walk, target.GetClipRect(), {w, 1}, (float)sourceRect.right, 0);
            }
            if (!draw) return false;
            if (w < 2 || h < 2)
                Walk<M, zblit::Sampler::Nearest>(target, walk, source, first, period, origin, k);
            else
                Walk<M, zblit::Sampler::Bilinear>(target, walk, source, first, period, origin, k);
            return true;
        }

        template <int32_t Mode, zblit::Sampler S>
        static void Walk(ZBitmap& target, const zpixel::ZStretchWalk& walk, const ZBitmap& source,
                         int32_t first, int64_t period, int32_t origin, int32_t k) {
            const ZRect& r = walk.rect;
            for (int32_t y = r.top; y <= r.bottom; ++y) {
                ZColor* out = target.GetRow(y);
                const float fy = Vertical ? (float)(y - r.top) * walk.ky + walk.y0
                                          : (float)(first + ((int64_t)y - origin) % period);
                for (int32_t x = r.left; x <= r.right; ++x) {
                    const float fx = Vertical ? (float)(first + ((int64_t)x - origin) % period)
                                              : (float)(x - r.left) * walk.kx + walk.x0;
                    BlendSample<Mode>(out[x], zblit::Sample<S>(source, fx, fy), k);
                }
            }
        }
    };
};

template <int32_t M> using StretchHLoop = OneAxis<false>::Loop<M>;
template <int32_t M> using StretchVLoop = OneAxis<true>::Loop<M>;

// The source rectangle stretched onto the destination and turned about the
// common centre by the angle (counter-clockwise on the screen for a positive
// one), bilinear. Each destination pixel is carried back into the source;
// one whose point falls outside the source rectangle, or outside the bitmap,
// keeps its content. Single precision in the order written, so the edges fall
// as they do for every caller. True when it wrote.
template <int32_t M> struct RotatedLoop {
    static bool Run(ZBitmap& target, ZRect rect, const ZBitmap& source, ZRect sourceRect, float angle,
                    int32_t k) {
        if (!target.GetPixels() || !source.GetPixels()) return false;
        const ZRect whole = rect;
        if (target.IntersectClip(rect)) return false;
        const float x0 = (float)sourceRect.left, y0 = (float)sourceRect.top;
        const float x1 = (float)sourceRect.right, y1 = (float)sourceRect.bottom;
        // Never read outside the bitmap, whatever rectangle the caller gave.
        const float minX = std::max(x0, 0.0f), maxX = std::min(x1, (float)(source.GetWidth() - 1));
        const float minY = std::max(y0, 0.0f), maxY = std::min(y1, (float)(source.GetHeight() - 1));
        const bool wide = source.GetWidth() >= 2 && source.GetHeight() >= 2;
        const float s = std::sin(angle), c = std::cos(angle);
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        const float spanX = x1 - x0, spanY = y1 - y0;
        // A zero span makes every offset NaN, which fails every test below.
        const float rx = 1.0f / (float)((int64_t)whole.right - whole.left);
        const float ry = 1.0f / (float)((int64_t)whole.bottom - whole.top);
        for (int32_t y = rect.top; y <= rect.bottom; ++y) {
            const float v = ((float)((int64_t)y - whole.top) * spanY) * ry + (y0 - cy);
            ZColor* out = target.GetRow(y);
            for (int32_t x = rect.left; x <= rect.right; ++x) {
                const float u = ((float)((int64_t)x - whole.left) * spanX) * rx + (x0 - cx);
                const float sx = (u * c + cx) - s * v;
                if (!(sx >= minX && sx <= maxX)) continue;
                const float sy = (u * s + cy) + v * c;
                if (!(sy >= minY && sy <= maxY)) continue;
                BlendSample<M>(out[x], wide ? zblit::Bilinear(source, sx, sy) : source.SampleBilinear(sx, sy),
                               k);
            }
        }
        return true;
    }
};

// The source rectangle stretched onto the destination like StretchBlt, but
// nearest by truncation and only where the direction from the destination's
// centre lies between the angles: measured from straight down, clockwise on
// the screen, in (0, 2 pi], the centre itself 3 pi / 2. True when it wrote.
template <int32_t M> struct ArcLoop {
    static bool Run(ZBitmap& target, ZRect rect, const ZBitmap& source, ZRect sourceRect, double angle1,
                    double angle2, int32_t k) {
        if (!target.GetPixels() || !source.GetPixels()) return false;
        const double cx = ((double)rect.left + rect.right) * 0.5, cy = ((double)rect.top + rect.bottom) * 0.5;
        zpixel::ZStretchWalk walk{rect, (float)sourceRect.left, (float)sourceRect.top};
        if (!zpixel::ClipStretch(walk, target.GetClipRect(), source.GetSize(), (float)sourceRect.right,
                                 (float)sourceRect.bottom))
            return false;
        const double lo = std::min(angle1, angle2), hi = std::max(angle1, angle2);
        const ZRect& r = walk.rect;
        const int32_t w = source.GetWidth(), h = source.GetHeight();
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            const double dy = y - cy;
            const int32_t row =
                std::clamp(zpixel::TruncToInt((float)(y - r.top) * walk.ky + walk.y0), 0, h - 1);
            ZColor* out = target.GetRow(y);
            for (int32_t x = r.left; x <= r.right; ++x) {
                const double dx = x - cx;
                const double phi = std::fabs(dx) < 1e-10 && std::fabs(dy) < 1e-10 ? 0 : std::atan2(dy, dx);
                double turn = phi + 4.71238898038469;
                if (turn > 6.283185307179586) turn = phi - 1.5707963267948966;
                if (turn < lo || turn > hi) continue;
                const int32_t column =
                    std::clamp(zpixel::TruncToInt((float)(x - r.left) * walk.kx + walk.x0), 0, w - 1);
                BlendSample<M>(out[x], source.At(column, row), k);
            }
        }
        return true;
    }
};
