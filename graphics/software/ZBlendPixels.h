#pragma once
// The arithmetic of the 26 blend modes, one small pixel function a mode.
//
// How the software drawer is put together (every later loop follows this):
// - A mode is one function Blend<Name>(pixel, source, e): the source's B, G
//   and R (and, for Copy, Overlay and Average, the alpha e) go into the pixel
//   with the effective alpha e, which the caller has formed. The functions
//   sit in one table indexed by mode, kBlendFunctions.
// - A geometry (a blit, a run, a polygon fill) is written once as a template
//   over the mode, BlendMode<M> picking the mode's function at compile time,
//   so no loop tests the mode per pixel and no loop is written twice.
// - A drawing call picks its geometry's instance for the mode once, through
//   a table built from the template (ZModeTable), and runs it.
//
// Effective alpha: ((A + 1) * K) >> 8 for a source pixel of alpha A under a
// constant alpha K, ((A + 1) * C) >> 8 for a colour under a coverage C, and A
// for a colour without coverage. The mix of a channel p towards t is p for
// e = 0, t for e = 255, else (p * (255 - e) + t * e) >> 8.

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "base/ZColor.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendRowKernels.h"

namespace zblend {

inline int32_t Mix(int32_t p, int32_t t, int32_t e) {
    if (e == 0) return p;
    if (e == 255) return t;
    return (p * (255 - e) + t * e) >> 8;
}

// p's B, G and R mixed towards c's with weight e (0 to 255), p's alpha kept:
// Mix of every channel, the two outer channels in one word (no lane carries:
// each sum stays below 65,536).
inline uint32_t MixPixel(uint32_t p, uint32_t c, uint32_t e) {
    if (e == 0) return p;
    if (e == 255) return (p & 0xFF000000u) | (c & 0x00FFFFFFu);
    const uint32_t keep = 255 - e;
    const uint32_t rb = (((p & 0x00FF00FFu) * keep + (c & 0x00FF00FFu) * e) >> 8) & 0x00FF00FFu;
    const uint32_t g = ((((p >> 8) & 0xFFu) * keep + ((c >> 8) & 0xFFu) * e) >> 8) << 8;
    return (p & 0xFF000000u) | rb | g;
}

// B, G and R of p mixed towards t(p channel, c channel); alpha kept.
template <class Target> inline void MixChannels(ZColor& p, ZColor c, int32_t e, Target t) {
    if (e == 0) return;
    ZColor out = p;
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t pc = p.Channel(ch);
        out.SetChannel(ch, (uint8_t)Mix(pc, t(pc, (int32_t)c.Channel(ch)), e));
    }
    p = out;
}

// B, G and R of p mixed towards those of n; alpha kept.
inline void MixToward(ZColor& p, ZColor n, int32_t e) {
    MixChannels(p, n, e, [](int32_t, int32_t c) { return c; });
}

inline int32_t Modulate(int32_t p, int32_t c) {
    return ((p + 1) * c) >> 8;
}
inline int32_t Screen(int32_t p, int32_t c) {
    return 255 - (((256 - p) * (255 - c)) >> 8);
}
inline int32_t MaxRGB(ZColor c) {
    return std::max({(int32_t)c.R(), (int32_t)c.G(), (int32_t)c.B()});
}

// The HSV modes: a colour from hue, saturation and value, mixed by e.
inline void MixHSV(ZColor& p, int32_t e, uint8_t h, uint8_t s, uint8_t v) {
    if (e == 0) return;
    ZColor n = p;
    HSVToRGB(n, h, s, v);
    MixToward(p, n, e);
}

struct HSV {
    uint8_t h = 0, s = 0, v = 0;
    explicit HSV(ZColor c) { RGBToHSV(c, h, s, v); }
};

// Lighten and Darken: the value moved to n, every channel scaled with it.
inline void ScaleValue(ZColor& p, int32_t n) {
    const int32_t r = MaxRGB(p);
    for (int ch = 0; ch < 3; ++ch)
        p.SetChannel(ch, (uint8_t)(r == 0 ? n : p.Channel(ch) * n / r));
}

} // namespace zblend

// --- One function a mode ---

inline void BlendAlphaBlend(ZColor& p, ZColor c, int32_t e) {
    zblend::MixToward(p, c, e);
}
inline void BlendCombine(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) {
        return pc < 128 ? 2 * (((pc + 1) * cc) >> 8) : 255 - (((255 - cc) * 2 * (256 - pc)) >> 8);
    });
}
inline void BlendModulate(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, zblend::Modulate);
}
inline void BlendScreen(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, zblend::Screen);
}
inline void BlendModulateScreen(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) {
        const int32_t m = zblend::Modulate(pc, cc), s = zblend::Screen(pc, cc);
        return pc == 0 ? m : pc == 255 ? s : (m * (255 - pc) + s * pc) >> 8;
    });
}
inline void BlendScreenModulate(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) {
        const int32_t m = zblend::Modulate(pc, cc), s = zblend::Screen(pc, cc);
        return pc == 0 ? s : pc == 255 ? m : (m * pc + s * (255 - pc)) >> 8;
    });
}
inline void BlendColor(ZColor& p, ZColor c, int32_t e) {
    const zblend::HSV src(c), dst(p);
    zblend::MixHSV(p, e, src.h, dst.s, dst.v);
}
inline void BlendColorWithSaturation(ZColor& p, ZColor c, int32_t e) {
    const zblend::HSV src(c);
    zblend::MixHSV(p, e, src.h, src.s, (uint8_t)zblend::MaxRGB(p));
}
inline void BlendColorMulSaturation(ZColor& p, ZColor c, int32_t e) {
    const zblend::HSV src(c), dst(p);
    zblend::MixHSV(p, e, src.h, (uint8_t)(((src.s + 1) * dst.s) >> 8), (uint8_t)zblend::MaxRGB(p));
}
inline void BlendCopyS(ZColor& p, ZColor c, int32_t e) {
    const zblend::HSV src(c), dst(p);
    zblend::MixHSV(p, e, dst.h, src.s, dst.v);
}
inline void BlendCopyV(ZColor& p, ZColor c, int32_t e) {
    const zblend::HSV src(c), dst(p);
    zblend::MixHSV(p, e, dst.h, dst.s, src.v);
}
inline void BlendCopy(ZColor& p, ZColor c, int32_t e) {
    p = ZColor(c.RGB() | (uint32_t)e << 24);
}
inline void BlendOverlay(ZColor& p, ZColor c, int32_t e) {
    const int32_t a = p.A();
    if (a == 0) return BlendCopy(p, c, e);
    zblend::MixToward(p, c, e);
    p.SetA((uint8_t)std::min(a + e, 255));
}
inline void BlendInvert(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t) { return 255 - pc; });
}
inline void BlendAdd(ZColor& p, ZColor c, int32_t e) {
    for (int ch = 0; ch < 3; ++ch)
        p.SetChannel(ch, (uint8_t)std::min(p.Channel(ch) + ((e * (c.Channel(ch) + 1)) >> 8), 255));
}
inline void BlendSubtract(ZColor& p, ZColor c, int32_t e) {
    for (int ch = 0; ch < 3; ++ch)
        p.SetChannel(ch, (uint8_t)std::max(p.Channel(ch) - ((e * (c.Channel(ch) + 1)) >> 8), 0));
}
inline void BlendAverage(ZColor& p, ZColor c, int32_t e) {
    if (p.A() == 0) return BlendCopy(p, c, e);
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) { return (cc + pc) >> 1; });
}
inline void BlendMin(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) { return std::min(pc, cc); });
}
inline void BlendMax(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) { return std::max(pc, cc); });
}
inline void BlendLighten(ZColor& p, ZColor c, int32_t e) {
    const int32_t g = (e * (zblend::MaxRGB(c) + 1)) >> 8;
    zblend::ScaleValue(p, std::min(zblend::MaxRGB(p) + g, 255));
}
inline void BlendDarken(ZColor& p, ZColor c, int32_t e) {
    const int32_t g = (e * (256 - zblend::MaxRGB(c))) >> 8;
    zblend::ScaleValue(p, std::max(zblend::MaxRGB(p) - g, 0));
}
inline void BlendDifference(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) { return cc > pc ? cc - pc : 0; });
}
inline void BlendIncContrast(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) {
        return std::clamp(((4335 - 16 * cc) * (pc - 127)) / 255, -127, 128) + 127;
    });
}
inline void BlendDecContrast(ZColor& p, ZColor c, int32_t e) {
    zblend::MixChannels(p, c, e, [](int32_t pc, int32_t cc) { return (cc * (pc - 127)) / 255 + 127; });
}
inline void BlendLightenByContrast(ZColor& p, ZColor c, int32_t e) {
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t u = (e * (c.Channel(ch) + 1)) >> 8;
        p.SetChannel(ch, (uint8_t)(u == 255 ? 255 : std::min(p.Channel(ch) * 255 / (255 - u), 255)));
    }
}
inline void BlendDarkenByContrast(ZColor& p, ZColor c, int32_t e) {
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t u = ((256 - c.Channel(ch)) * e) >> 8;
        p.SetChannel(ch,
                     (uint8_t)(u == 255 ? 0 : std::clamp(((p.Channel(ch) - u) * 255) / (255 - u), 0, 255)));
    }
}

// --- The table and the choice by mode ---

using ZBlendFunction = void (*)(ZColor& p, ZColor c, int32_t e);

inline constexpr ZBlendFunction kBlendFunctions[kBlendModeCount] = {
    nullptr,
    BlendAlphaBlend,
    BlendCombine,
    BlendModulate,
    BlendScreen,
    BlendModulateScreen,
    BlendScreenModulate,
    BlendColor,
    BlendColorWithSaturation,
    BlendColorMulSaturation,
    BlendCopyS,
    BlendCopyV,
    BlendCopy,
    BlendOverlay,
    BlendInvert,
    BlendAdd,
    BlendSubtract,
    BlendAverage,
    BlendMin,
    BlendMax,
    BlendLighten,
    BlendDarken,
    BlendDifference,
    BlendIncContrast,
    BlendDecContrast,
    BlendLightenByContrast,
    BlendDarkenByContrast,
};

// The mode's function, chosen when the template is instantiated.
template <int32_t M> inline void BlendMode(ZColor& p, ZColor c, int32_t e) {
    static_assert(M >= 1 && M < kBlendModeCount);
    kBlendFunctions[M](p, c, e);
}

// Modes that draw: 1 to 26.
inline bool IsDrawingMode(int32_t mode) {
    return mode >= 1 && mode < kBlendModeCount;
}

// An array of Geometry<M>::Run for the modes 1 to 26, indexed by mode - 1:
// one choice per drawing call.
template <template <int32_t> class Geometry, size_t... I>
constexpr auto MakeModeTable(std::index_sequence<I...>) {
    return std::array{&Geometry<(int32_t)I + 1>::Run...};
}
template <template <int32_t> class Geometry>
inline constexpr auto ZModeTable = MakeModeTable<Geometry>(std::make_index_sequence<kBlendModeCount - 1>());

// --- The per-pixel entry points of the other drawing code ---

// Pixel (x, y), inside the clip, painted with a colour under a coverage (its
// low byte). Every mode but Copy.
template <int32_t M>
inline void PaintPixel(const ZColor& color, ZBitmap& target, int32_t x, int32_t y, uint32_t coverage) {
    static_assert(M != kBlendCopy);
    BlendMode<M>(target.At(x, y), color, (int32_t)(((color.A() + 1) * (coverage & 255)) >> 8));
}

// Pixel (x, y) blended with a copy of a source pixel under the constant
// alpha the carrier's alpha holds; the copy's alpha becomes the effective
// alpha. For the modes whose blit loops call a function.
template <int32_t M>
inline void BlendPixel(const ZColor& alphaCarrier, ZBitmap& target, int32_t x, int32_t y, ZColor& source) {
    source.SetA((uint8_t)(((source.A() + 1) * alphaCarrier.A()) >> 8));
    BlendMode<M>(target.At(x, y), source, source.A());
}

// The pixel blended with the word's saturation (CopyS) or value (CopyV)
// by the word's alpha; the word's B, G and R become the new colour.
void BlendPixelCopyS(ZColor* pixel, ZColor& word);
void BlendPixelCopyV(ZColor* pixel, ZColor& word);

// --- Rows ---

// A row of source pixels under constant alpha k (E = ((A + 1) * k) >> 8
// each), and a row of one colour at E = its alpha. The generic forms apply
// the mode's function pixel by pixel; AlphaBlend has wider forms that give
// the same bytes.
void BlendRowAlphaBlend(ZColor* out, const ZColor* in, int32_t n, int32_t k);
// Rows of such rows one under another, stride and inStride pixels apart.
void BlendRowsAlphaBlend(ZColor* out, int64_t stride, const ZColor* in, int64_t inStride, int32_t n,
                         int32_t rows, int32_t k);
void BlendSolidRowAlphaBlend(ZColor* out, int32_t n, ZColor color);
void BlendSolidSpansAlphaBlend(ZColor* row, const int32_t* ends, int32_t count, ZColor color);
// A row of one colour under per-pixel coverage: E = ((A + 1) * C) >> 8.
void BlendMaskRowAlphaBlend(ZColor* out, const uint8_t* coverage, int32_t n, ZColor color);
// Rows of such rows, one under another: the target's stride pixels apart,
// the coverage's coverageStride bytes apart. A glyph's rows in one call.
void BlendMaskRowsAlphaBlend(ZColor* out, int64_t stride, const uint8_t* coverage, int64_t coverageStride,
                             int32_t n, int32_t rows, ZColor color);
// ZMaskChunk and ZMixWeights: the groups of four pixels of small shapes and
// their weights, in ZBlendRowKernels.h.
// The weights of n groups of four coverage bytes towards the colour.
void MakeMixWeights(const ZMaskChunk* chunks, int32_t n, ZColor color, ZMixWeights* weights);
// A small shape of one colour as groups of four pixels on 16-byte
// boundaries, so that a shape blended over the one before reads back whole
// what that one wrote (an unaligned group over a fresh store waits for it).
// For the phase q of a row (its left pixel's address / 4, mod 4) the row's
// groups are chunks[q][rowBegin[q][row] .. rowBegin[q][row + 1]), dx from the
// row's left pixel and dy the row; without rowBegin every row takes all
// count[q] groups of its phase (dy unused). weights[q] holds each group's weights for
// the colour, in the order of chunks[q].
struct ZAlignedMask {
    const ZMaskChunk* chunks[4] = {};
    const int32_t* rowBegin[4] = {};
    const ZMixWeights* weights[4] = {};
    int32_t count[4] = {};
};
// The mask's rows rows from left, one row down each stride pixels, mixed by
// the weights of each row's phase. Every group must lie in the target's clip.
void BlendAlignedMaskAlphaBlend(ZColor* left, int64_t stride, int32_t rows, const ZAlignedMask& mask);
// Where every row has the first one's phase (stride a multiple of four) the
// shapes take the pairs of groups of ZStampRowKernels.h.

template <int32_t M> inline void BlendRow(ZColor* out, const ZColor* in, int32_t n, int32_t k) {
    if constexpr (M == kBlendAlphaBlend) {
        BlendRowAlphaBlend(out, in, n, k);
    } else {
        for (int32_t i = 0; i < n; ++i)
            BlendMode<M>(out[i], in[i], (int32_t)(((in[i].A() + 1) * k) >> 8));
    }
}

template <int32_t M>
inline void BlendRows(ZColor* out, int64_t stride, const ZColor* in, int64_t inStride, int32_t n,
                      int32_t rows, int32_t k) {
    if constexpr (M == kBlendAlphaBlend) {
        BlendRowsAlphaBlend(out, stride, in, inStride, n, rows, k);
    } else {
        for (int32_t y = 0; y < rows; ++y, out += stride, in += inStride)
            BlendRow<M>(out, in, n, k);
    }
}

template <int32_t M> inline void BlendSolidRow(ZColor* out, int32_t n, ZColor color) {
    if constexpr (M == kBlendAlphaBlend) {
        BlendSolidRowAlphaBlend(out, n, color);
    } else {
        for (int32_t i = 0; i < n; ++i)
            BlendMode<M>(out[i], color, color.A());
    }
}

// The spans of one row: count pairs of columns from row, both ends included,
// left to right and apart, each mixed as BlendSolidRow mixes it.
template <int32_t M>
inline void BlendSolidSpans(ZColor* row, const int32_t* ends, int32_t count, ZColor color) {
    if constexpr (M == kBlendAlphaBlend) {
        BlendSolidSpansAlphaBlend(row, ends, count, color);
    } else {
        for (int32_t i = 0; i < count; ++i)
            BlendSolidRow<M>(row + ends[2 * i], ends[2 * i + 1] - ends[2 * i] + 1, color);
    }
}
