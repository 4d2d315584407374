#include <gtest/gtest.h>

#include <vector>

#include "base/ZProcessorLevel.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZBlendRowKernels.h"

namespace kernels::avx512_emulated {
ZBlendRowKernel AlphaBlendRow;
ZBlendRowsKernel AlphaBlendRows;
ZMaskRowsKernel AlphaBlendMaskRows;
ZSolidRowKernel AlphaBlendSolidRow;
ZSolidSpansKernel AlphaBlendSolidSpans;
} // namespace kernels::avx512_emulated

namespace {

struct PixelCase {
    int32_t mode;
    uint32_t pixel, source;
    int32_t e;
    uint32_t expected;
};

// The tests' random numbers: xorshift, the same sequence every run.
struct XorShift {
    uint32_t x;
    uint32_t operator()() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
};

// The arithmetic's own examples, one family after another.
const PixelCase kCases[] = {
    // The mix: 255 over 0 at 128 lands one step below the exact half.
    {kBlendAlphaBlend, 0xFF000000, 0x00FFFFFF, 128, 0xFF7F7F7F},
    {kBlendAlphaBlend, 0x40000000, 0x00FFFFFF, 255, 0x40FFFFFF},
    // Multiplying and screening families.
    {kBlendCombine, 0xFF808080, 0x00808080, 255, 0xFF808080},
    {kBlendCombine, 0xFFFFFFFF, 0x00000000, 255, 0xFFFEFEFE},
    {kBlendCombine, 0xFF000000, 0x00FFFFFF, 255, 0xFF000000},
    {kBlendModulate, 0xFFFFFFFF, 0x00FFFFFF, 255, 0xFFFFFFFF},
    {kBlendModulate, 0xFF000000, 0x00FFFFFF, 255, 0xFF000000},
    {kBlendScreen, 0xFF000000, 0x00000000, 255, 0xFF000000},
    {kBlendScreen, 0xFFFFFFFF, 0x00000000, 255, 0xFFFFFFFF},
    {kBlendModulateScreen, 0xFF00FF80, 0x00808080, 255, 0xFF00FF7F},
    {kBlendScreenModulate, 0xFF00FF80, 0x00808080, 255, 0xFF80807F},
    // Channel-wise families.
    {kBlendDifference, 0xFF808080, 0x00404040, 255, 0xFF000000},
    {kBlendDifference, 0xFF404040, 0x00808080, 255, 0xFF404040},
    {kBlendMin, 0xFF10F010, 0x00808080, 255, 0xFF108010},
    {kBlendMax, 0xFF10F010, 0x00808080, 255, 0xFF80F080},
    {kBlendInvert, 0xFF10F010, 0x00000000, 255, 0xFFEF0FEF},
    {kBlendAdd, 0xFF102030, 0x00010101, 255, 0xFF112131},
    {kBlendAdd, 0xFFF0F0F0, 0x00FFFFFF, 255, 0xFFFFFFFF},
    {kBlendSubtract, 0xFF000005, 0x00000010, 255, 0xFF000000},
    {kBlendAverage, 0xFFC8C8C8, 0x00C8C8C8, 128, 0xFFC7C7C7},
    {kBlendAverage, 0x00123456, 0x80ABCDEF, 0, 0x00ABCDEF},
    // Contrast family.
    {kBlendIncContrast, 0xFF123456, 0x00FFFFFF, 255, 0xFF123456},
    {kBlendIncContrast, 0xFF808778, 0x00000000, 255, 0xFF90FF08},
    {kBlendDecContrast, 0xFF123456, 0x00000000, 255, 0xFF7F7F7F},
    {kBlendDecContrast, 0xFF123456, 0x00FFFFFF, 255, 0xFF123456},
    {kBlendLightenByContrast, 0xFF123456, 0x00FFFFFF, 255, 0xFFFFFFFF},
    {kBlendLightenByContrast, 0xFF204080, 0x00808080, 255, 0xFF4080FF},
    {kBlendDarkenByContrast, 0xFF123456, 0x00000000, 255, 0xFF000000},
    {kBlendDarkenByContrast, 0xFF123456, 0x00FFFFFF, 255, 0xFF123456},
    // Value family.
    {kBlendLighten, 0xFF000000, 0x00FFFFFF, 255, 0xFFFFFFFF},
    {kBlendLighten, 0xFF643200, 0x00373737, 255, 0xFF9B4D00},
    {kBlendDarken, 0xFF000000, 0x00000000, 255, 0xFF000000},
    {kBlendDarken, 0xFF643200, 0x00FFFFFF, 255, 0xFF643200},
    // Alpha-writing family.
    {kBlendCopy, 0xFF123456, 0x80ABCDEF, 0x40, 0x40ABCDEF},
    {kBlendOverlay, 0x00123456, 0x80ABCDEF, 0, 0x00ABCDEF},
    {kBlendOverlay, 0x80000000, 0x00FFFFFF, 255, 0xFFFFFFFF},
    {kBlendOverlay, 0x10000000, 0x00FFFFFF, 0x20, 0x301F1F1F},
    // HSV family: a grey has no saturation to give; its hue reads as red.
    {kBlendColor, 0xFF808080, 0x00FF0000, 255, 0xFF808080},
    {kBlendColorWithSaturation, 0xFF808080, 0x00FF0000, 255, 0xFF800000},
    {kBlendCopyV, 0xFF808080, 0x00FFFFFF, 255, 0xFFFFFFFF},
    {kBlendCopyS, 0xFF808080, 0x00FF0000, 255, 0xFF800000},
};

TEST(ZBlendPixels, ModeFamilies) {
    for (const PixelCase& c : kCases) {
        ZColor p(c.pixel);
        kBlendFunctions[c.mode](p, ZColor(c.source), c.e);
        EXPECT_EQ(p.value, c.expected)
            << "mode " << c.mode << " " << std::hex << c.pixel << " " << c.source << " " << std::dec << c.e;
    }
}

TEST(ZBlendPixels, NoWeightLeavesThePixelOutsideTheAlphaWritingModes) {
    for (int32_t mode = 1; mode < kBlendModeCount; ++mode) {
        for (uint32_t pixel : {0xFF123456u, 0x00123456u, 0x80FFFFFFu, 0x40000000u}) {
            ZColor p(pixel);
            kBlendFunctions[mode](p, ZColor(0x77ABCDEFu), 0);
            const bool writes = mode == kBlendCopy ||
                                ((mode == kBlendOverlay || mode == kBlendAverage) && (pixel >> 24) == 0);
            EXPECT_EQ(p.value, writes ? 0x00ABCDEFu : pixel) << "mode " << mode;
        }
    }
}

TEST(ZBlendPixels, OnlyCopyOverlayAndAverageTouchTheAlpha) {
    for (int32_t mode = 1; mode < kBlendModeCount; ++mode) {
        if (mode == kBlendCopy || mode == kBlendOverlay || mode == kBlendAverage) continue;
        for (int32_t e : {1, 100, 255}) {
            ZColor p(0x5A8091A2u);
            kBlendFunctions[mode](p, ZColor(0xFF3C6E1Fu), e);
            EXPECT_EQ(p.A(), 0x5A) << "mode " << mode;
        }
    }
}

TEST(ZBlendPixels, EntryPointsFormTheEffectiveAlpha) {
    ZBitmap b(ZSize{2, 1});
    b.Fill(0xFF000000u);
    // A colour of alpha 255 at coverage 128: e = (256 * 128) >> 8 = 128.
    PaintPixel<kBlendAlphaBlend>(ZColor(0xFFFFFFFFu), b, 0, 0, 0x180);
    EXPECT_EQ(b.At(0, 0).value, 0xFF7F7F7Fu);
    // A source pixel of alpha 127 under constant alpha 255: e = 127; the
    // working copy carries it afterwards.
    ZColor copy(0x7FFFFFFFu);
    BlendPixel<kBlendScreen>(ZColor(0xFFFFFFFFu), b, 1, 0, copy);
    EXPECT_EQ(copy.A(), 127);
    EXPECT_EQ(b.At(1, 0).value, 0xFF7E7E7Eu);
    // The word functions: the word takes the new colour, the pixel mixes.
    ZColor pixel(0xFF808080u), word(0xFF0000FFu);
    BlendPixelCopyV(&pixel, word);
    EXPECT_EQ(pixel.value, 0xFFFFFFFFu);
    EXPECT_EQ(word.value, 0xFFFFFFFFu);
    ZBitmap c(ZSize{1, 1});
    c.Fill(0xFF804020u);
    ZColor viaWord(0x40FF0000u);
    ZColor expected = c.At(0, 0);
    BlendPixelCopyS(&expected, viaWord);
    PaintPixel<kBlendCopyS>(ZColor(0xFFFF0000u), c, 0, 0, 0x40);
    EXPECT_EQ(c.At(0, 0).value, expected.value);
}

// Rows of one colour under coverage, as glyphs and stamps paint them: the
// pixel function's bytes at every length, with groups of no, full and partial
// coverage, and nothing read or written past the row (each row in storage of
// its own length, for the sanitizer to see).
TEST(ZBlendPixels, MaskRowsGiveThePixelFunctionsBytes) {
    XorShift next{88172645u};
    for (uint32_t color : {0xFF202020u, 0xFEFFFFFFu, 0x80123456u, 0x01FF00FFu, 0x00FF00FFu})
        for (int32_t n = 0; n <= 13; ++n)
            for (int trial = 0; trial < 20; ++trial) {
                std::vector<uint8_t> coverage((size_t)n);
                std::vector<ZColor> row((size_t)n);
                for (int32_t i = 0; i < n; ++i) {
                    const uint32_t r = next();
                    coverage[(size_t)i] = (uint8_t)(r % 3 == 0 ? 0 : r % 3 == 1 ? 255 : r >> 8);
                    row[(size_t)i] = ZColor(next());
                }
                std::vector<ZColor> expected = row;
                for (int32_t i = 0; i < n; ++i)
                    BlendAlphaBlend(expected[(size_t)i], ZColor(color),
                                    (int32_t)(((color >> 24) + 1) * coverage[(size_t)i]) >> 8);
                BlendMaskRowAlphaBlend(row.data(), coverage.data(), n, ZColor(color));
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_EQ(row[(size_t)i].value, expected[(size_t)i].value)
                        << std::hex << color << std::dec << " length " << n << " at " << i;
            }
    // A mask's rows in one call: a 7 x 5 mask into the middle of a 20 x 9
    // bitmap, every pixel around it left alone.
    std::vector<uint8_t> mask(7 * 5);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = (uint8_t)(i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : next());
    std::vector<ZColor> pixels(20 * 9), expected;
    for (ZColor& p : pixels)
        p = ZColor(next());
    expected = pixels;
    const ZColor color(0xC0336699u);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            BlendAlphaBlend(expected[(size_t)((y + 2) * 20 + x + 6)], color,
                            (int32_t)((color.A() + 1) * mask[(size_t)(y * 7 + x)]) >> 8);
    BlendMaskRowsAlphaBlend(pixels.data() + 2 * 20 + 6, 20, mask.data(), 7, 7, 5, color);
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i].value, expected[i].value) << "at " << i % 20 << ", " << i / 20;
}

// Every body of the mask rows against the pixel function: three rows of a
// mask of each width up to 50 (a line of glyphs; the wide bodies mix sixteen
// pixels a step and the last sixteen apart), with empty, full and partial
// groups, each row's pixels in a row of their own length so that a store past
// one lands in another row or outside the storage.
TEST(ZBlendPixels, MaskRowsOfEveryBodyGiveThePixelFunctionsBytes) {
    XorShift next{1234567u};
    std::vector<ZMaskRowsKernel*> bodies{&kernels::generic::AlphaBlendMaskRows,
                                         &kernels::avx512_emulated::AlphaBlendMaskRows};
    if (GetCPULevel() > 8) bodies.push_back(&kernels::avx512::AlphaBlendMaskRows);
    constexpr int32_t kRows = 3;
    for (uint32_t color : {0xFF202020u, 0xFEFFFFFFu, 0x80123456u, 0x00FF00FFu})
        for (int32_t n = 0; n <= 50; ++n)
            for (size_t b = 0; b < bodies.size(); ++b) {
                std::vector<uint8_t> coverage((size_t)(n * kRows));
                std::vector<ZColor> pixels((size_t)(n * kRows));
                for (size_t i = 0; i < coverage.size(); ++i) {
                    // Runs of eight of one kind, so that whole groups and steps are empty or full.
                    const uint32_t kind = (uint32_t)(i / 8 + n) % 4, r = next();
                    coverage[i] = (uint8_t)(kind == 0   ? 0
                                            : kind == 1 ? 255
                                            : kind == 2 ? r
                                            : r % 3     ? 0
                                                        : r >> 8);
                    pixels[i] = ZColor(next());
                }
                std::vector<ZColor> expected = pixels;
                for (size_t i = 0; i < expected.size(); ++i)
                    BlendAlphaBlend(expected[i], ZColor(color),
                                    (int32_t)(((color >> 24) + 1) * coverage[i]) >> 8);
                bodies[b](reinterpret_cast<uint32_t*>(pixels.data()), n, coverage.data(), n, n, kRows, color);
                for (size_t i = 0; i < pixels.size(); ++i)
                    ASSERT_EQ(pixels[i].value, expected[i].value)
                        << "body " << b << " colour " << std::hex << color << std::dec << " width " << n
                        << " at " << i % (size_t)n << ", " << i / (size_t)n;
            }
    // Opaque colours (the weight is the coverage): every coverage over every
    // destination byte under every colour byte, 256 rows of 256, the colour's
    // three channels three of its bytes.
    std::vector<uint8_t> coverage(65536);
    std::vector<ZColor> pixels(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        coverage[i] = (uint8_t)i;
        const uint32_t d = i >> 8;
        pixels[i] = ZColor((i * 2654435761u & 0xFF000000u) | d | (255 - d) << 8 | (d ^ 0x5A) << 16);
    }
    for (uint32_t c = 0; c < 256; c += 3) {
        const uint32_t color = 0xFF000000u | c | ((c + 1) & 255) << 8 | ((c + 2) & 255) << 16;
        std::vector<ZColor> expected = pixels;
        for (size_t i = 0; i < expected.size(); ++i)
            BlendAlphaBlend(expected[i], ZColor(color), coverage[i]);
        for (size_t b = 0; b < bodies.size(); ++b) {
            std::vector<ZColor> row = pixels;
            bodies[b](reinterpret_cast<uint32_t*>(row.data()), 256, coverage.data(), 256, 256, 256, color);
            for (size_t i = 0; i < row.size(); ++i)
                ASSERT_EQ(row[i].value, expected[i].value)
                    << "body " << b << " colour " << std::hex << color << " pixel " << pixels[i].value
                    << " coverage " << std::dec << (int)coverage[i];
        }
    }
}

TEST(ZBlendPixels, WideAlphaBlendRowsGiveThePixelFunctionsBytes) {
    XorShift next{2463534242u};
    std::vector<ZColor> source(1003), target(1003);
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = ZColor(next());
        target[i] = ZColor(next());
        if (i % 9 == 0) source[i].SetA(255);
        if (i % 11 == 0) source[i].SetA(0);
    }
    for (int32_t k : {0, 1, 127, 128, 254, 255}) {
        std::vector<ZColor> wide = target, narrow = target;
        BlendRow<kBlendAlphaBlend>(wide.data(), source.data(), (int32_t)wide.size(), k);
        for (size_t i = 0; i < narrow.size(); ++i)
            BlendAlphaBlend(narrow[i], source[i], ((source[i].A() + 1) * k) >> 8);
        for (size_t i = 0; i < narrow.size(); ++i)
            ASSERT_EQ(wide[i].value, narrow[i].value) << "k " << k << " at " << i;
    }
    // Each body against the pixel function over runs of opaque, transparent,
    // one-alpha and mixed sources (the bodies take runs of one alpha apart),
    // at lengths that leave every tail.
    std::vector<ZBlendRowKernel*> rowBodies{&kernels::generic::AlphaBlendRow,
                                            &kernels::avx512_emulated::AlphaBlendRow};
    if (GetCPULevel() >= 8) rowBodies.push_back(&kernels::avx2::AlphaBlendRow);
    if (GetCPULevel() > 8) rowBodies.push_back(&kernels::avx512::AlphaBlendRow);
    // From 400 on, rows of a drawn picture: alpha 254 inside, seven pixels of
    // other alphas at each edge; from 700 on, opaque inside.
    std::vector<ZColor> runs = source;
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t run = (i / 13) % 5;
        if (i >= 400) {
            if (i % 100 >= 7 && i % 100 < 93) runs[i].SetA(i >= 700 ? 255 : 254);
            continue;
        }
        if (run == 0) runs[i].SetA(255);
        if (run == 1) runs[i].SetA(0);
        if (run == 2) runs[i].SetA(254);
        if (run == 3) runs[i].SetA(128);
    }
    for (int32_t k : {0, 1, 128, 254, 255})
        for (size_t b = 0; b < rowBodies.size(); ++b)
            for (int32_t start : {0, 13, 26, 39, 52, 60, 400, 407, 451, 700, 707, 751})
                for (int32_t n : {1, 5, 7, 8, 9, 13, 15, 16, 17, 23, 31, 32, 33, 47, 48, 84, 100, 500}) {
                    if (start + n > (int32_t)runs.size()) continue;
                    std::vector<ZColor> row = target;
                    rowBodies[b](reinterpret_cast<uint32_t*>(row.data() + start),
                                 reinterpret_cast<const uint32_t*>(runs.data() + start), n, k);
                    for (size_t i = 0; i < row.size(); ++i) {
                        ZColor expected = target[i];
                        if ((int32_t)i >= start && (int32_t)i < start + n)
                            BlendAlphaBlend(expected, runs[i], ((runs[i].A() + 1) * k) >> 8);
                        ASSERT_EQ(row[i].value, expected.value) << "body " << b << " k " << k << " start "
                                                                << start << " length " << n << " at " << i;
                    }
                }
    // Every pair of source and destination bytes under one alpha of 254 (k
    // 255) and under alpha 255 at k 254, the one weight of a drawn picture's
    // inside, in each channel.
    std::vector<ZColor> pairSource(65536), pairTarget(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        const uint32_t a = i & 255, b = i >> 8;
        pairSource[i] = ZColor(0xFE000000u | a | b << 8 | (a ^ b) << 16);
        pairTarget[i] = ZColor((i * 2654435761u & 0xFF000000u) | b | a << 8 | (255 - a) << 16);
    }
    for (int32_t k : {255, 254})
        for (size_t b = 0; b < rowBodies.size(); ++b) {
            std::vector<ZColor> source = pairSource;
            if (k == 254)
                for (ZColor& p : source)
                    p.SetA(255);
            std::vector<ZColor> row = pairTarget;
            rowBodies[b](reinterpret_cast<uint32_t*>(row.data()),
                         reinterpret_cast<const uint32_t*>(source.data()), (int32_t)row.size(), k);
            for (size_t i = 0; i < row.size(); ++i) {
                ZColor expected = pairTarget[i];
                BlendAlphaBlend(expected, source[i], ((source[i].A() + 1) * k) >> 8);
                ASSERT_EQ(row[i].value, expected.value) << "body " << b << " k " << k << " at " << i;
            }
        }
    // At k 255 every alpha with every pair of source and destination bytes,
    // the alphas changing from pixel to pixel (the weight is each pixel's
    // alpha): three pairs a pixel, one in each channel.
    std::vector<ZColor> everySource, everyTarget;
    for (uint32_t pairs = 0; pairs < 65536; pairs += 3)
        for (uint32_t a = 0; a < 256; ++a) {
            uint32_t s = a << 24, t = (pairs * 2654435761u) & 0xFF000000u;
            for (uint32_t ch = 0; ch < 3; ++ch) {
                const uint32_t pair = (pairs + ch) & 0xFFFF;
                s |= (pair & 255) << (8 * ch);
                t |= (pair >> 8) << (8 * ch);
            }
            everySource.push_back(ZColor(s));
            everyTarget.push_back(ZColor(t));
        }
    for (size_t b = 0; b < rowBodies.size(); ++b) {
        std::vector<ZColor> row = everyTarget;
        rowBodies[b](reinterpret_cast<uint32_t*>(row.data()),
                     reinterpret_cast<const uint32_t*>(everySource.data()), (int32_t)row.size(), 255);
        for (size_t i = 0; i < row.size(); ++i) {
            ZColor expected = everyTarget[i];
            BlendAlphaBlend(expected, everySource[i], everySource[i].A());
            ASSERT_EQ(row[i].value, expected.value)
                << "body " << b << " source " << std::hex << everySource[i].value << " target "
                << everyTarget[i].value;
        }
    }
    // The row of one colour, through the dispatch and through each body the
    // processor can run, at lengths that leave every tail.
    std::vector<ZSolidRowKernel*> bodies{&kernels::generic::AlphaBlendSolidRow,
                                         &kernels::avx512_emulated::AlphaBlendSolidRow};
    if (GetCPULevel() >= 8) bodies.push_back(&kernels::avx2::AlphaBlendSolidRow);
    if (GetCPULevel() > 8) bodies.push_back(&kernels::avx512::AlphaBlendSolidRow);
    for (uint32_t color : {0x00FF00FFu, 0x01FF00FFu, 0x80123456u, 0xFEFFFFFFu, 0xFF000000u}) {
        std::vector<ZColor> narrow = target;
        for (ZColor& p : narrow)
            BlendAlphaBlend(p, ZColor(color), (int32_t)(color >> 24));
        std::vector<ZColor> wide = target;
        BlendSolidRow<kBlendAlphaBlend>(wide.data(), (int32_t)wide.size(), ZColor(color));
        for (size_t i = 0; i < narrow.size(); ++i)
            ASSERT_EQ(wide[i].value, narrow[i].value) << std::hex << color << " at " << std::dec << i;
        for (size_t b = 0; b < bodies.size(); ++b)
            for (int32_t n : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 1003}) {
                std::vector<ZColor> row = target;
                bodies[b](reinterpret_cast<uint32_t*>(row.data()), n, color);
                for (size_t i = 0; i < row.size(); ++i)
                    ASSERT_EQ(row[i].value, (int32_t)i < n ? narrow[i].value : target[i].value)
                        << "body " << b << " colour " << std::hex << color << std::dec << " length " << n
                        << " at " << i;
            }
    }
}

// Every body's rows of a blit against the pixel function (a drawn picture's
// rows from a bitmap of their own, at widths around the steps), and where
// source and target share one buffer, against the same body's row kernel
// row by row: rows whose spans overlap though no row meets another, and a
// source a few pixels along its own row.
TEST(ZBlendPixels, AlphaBlendRowsOfEveryBodyGiveTheRowsBytes) {
    XorShift next{88172645u};
    struct Body {
        ZBlendRowsKernel* rows;
        ZBlendRowKernel* row;
    };
    std::vector<Body> bodies{
        {&kernels::generic::AlphaBlendRows, &kernels::generic::AlphaBlendRow},
        {&kernels::avx512_emulated::AlphaBlendRows, &kernels::avx512_emulated::AlphaBlendRow}};
    if (GetCPULevel() >= 8) bodies.push_back({&kernels::avx2::AlphaBlendRows, &kernels::avx2::AlphaBlendRow});
    if (GetCPULevel() > 8)
        bodies.push_back({&kernels::avx512::AlphaBlendRows, &kernels::avx512::AlphaBlendRow});
    constexpr int32_t kWidth = 90, kRows = 6;
    std::vector<uint32_t> picture((size_t)(kWidth * kRows)), target(picture.size());
    for (size_t i = 0; i < picture.size(); ++i) {
        const int32_t column = (int32_t)(i % kWidth);
        const uint32_t inside = column >= 4 && column < kWidth - 4 ? 253 + next() % 2 : next() >> 24;
        picture[i] = (next() & 0x00FFFFFFu) | inside << 24;
        target[i] = next();
    }
    for (size_t b = 0; b < bodies.size(); ++b)
        for (int32_t k : {0, 128, 254, 255})
            for (int32_t n : {1, 7, 15, 16, 17, 31, 33, 72, 86}) {
                std::vector<uint32_t> out = target;
                bodies[b].rows(out.data() + 2 * kWidth + 1, kWidth, picture.data() + 3, kWidth, n, kRows - 2,
                               k);
                std::vector<ZColor> expected(target.begin(), target.end());
                for (int32_t y = 0; y < kRows - 2; ++y)
                    for (int32_t i = 0; i < n; ++i) {
                        const ZColor s(picture[(size_t)(y * kWidth + 3 + i)]);
                        BlendAlphaBlend(expected[(size_t)((y + 2) * kWidth + 1 + i)], s,
                                        ((s.A() + 1) * k) >> 8);
                    }
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_EQ(out[i], expected[i].value) << "body " << b << " k " << k << " length " << n
                                                         << " at " << i % kWidth << ", " << i / kWidth;
                for (int64_t offset : {(int64_t)kWidth, (int64_t)-kWidth, (int64_t)5, (int64_t)-3}) {
                    std::vector<uint32_t> shared = picture, byRows = picture;
                    uint32_t* at = shared.data() + 2 * kWidth + 4;
                    bodies[b].rows(at, kWidth, at + offset, kWidth, n, 3, k);
                    at = byRows.data() + 2 * kWidth + 4;
                    for (int32_t y = 0; y < 3; ++y, at += kWidth)
                        bodies[b].row(at, at + offset, n, k);
                    ASSERT_EQ(shared, byRows)
                        << "body " << b << " k " << k << " length " << n << " offset " << offset;
                }
            }
}
// A row's spans in one call, through each body the processor can run and
// through BlendSolidSpans in AlphaBlend and another mode: each span mixed as
// the solid row mixes it, the pixels between and beside them left; spans of
// every tail length, touching neighbours one pixel apart, single pixels.
TEST(ZBlendPixels, SolidSpansMixEachSpanAsTheSolidRow) {
    std::vector<ZSolidSpansKernel*> bodies{&kernels::generic::AlphaBlendSolidSpans,
                                           &kernels::avx512_emulated::AlphaBlendSolidSpans};
    if (GetCPULevel() >= 8) bodies.push_back(&kernels::avx2::AlphaBlendSolidSpans);
    if (GetCPULevel() > 8) bodies.push_back(&kernels::avx512::AlphaBlendSolidSpans);
    constexpr int32_t kWidth = 160;
    std::vector<ZColor> target(kWidth);
    uint32_t seed = 4242;
    for (ZColor& p : target) {
        seed = seed * 1103515245u + 12345u;
        p = ZColor(seed ^ (seed >> 13));
    }
    std::vector<std::vector<int32_t>> layouts = {
        {5, 5},
        {0, 6, 8, 15, 17, 17, 19, 26},
        {1, 8, 10, 10, 12, 20, 22, 39, 41, 41, 43, 150},
        {3, 158},
        {0, 0, 2, 2, 4, 11, 13, 29, 31, 62, 64, 159},
    };
    // Every length up to three steps of sixteen, at the row's start and
    // against its end, where a step past the span would leave the row.
    for (int32_t n = 1; n <= 48; ++n) {
        layouts.push_back({0, n - 1});
        layouts.push_back({kWidth - n, kWidth - 1});
    }
    for (uint32_t color : {0x00FF00FFu, 0x01FF00FFu, 0x80123456u, 0xFEFFFFFFu, 0xFF000000u})
        for (const std::vector<int32_t>& ends : layouts) {
            const int32_t count = (int32_t)ends.size() / 2;
            std::vector<ZColor> expected = target, added = target;
            for (int32_t i = 0; i < count; ++i) {
                BlendSolidRow<kBlendAlphaBlend>(expected.data() + ends[2 * i],
                                                ends[2 * i + 1] - ends[2 * i] + 1, ZColor(color));
                BlendSolidRow<kBlendAdd>(added.data() + ends[2 * i], ends[2 * i + 1] - ends[2 * i] + 1,
                                         ZColor(color));
            }
            for (size_t b = 0; b <= bodies.size(); ++b) {
                std::vector<ZColor> row = target;
                if (b < bodies.size())
                    bodies[b](reinterpret_cast<uint32_t*>(row.data()), ends.data(), count, color);
                else
                    BlendSolidSpans<kBlendAlphaBlend>(row.data(), ends.data(), count, ZColor(color));
                for (int32_t i = 0; i < kWidth; ++i)
                    ASSERT_EQ(row[i].value, expected[i].value)
                        << "body " << b << " colour " << std::hex << color << std::dec << " spans " << count
                        << " at " << i;
            }
            std::vector<ZColor> row = target;
            BlendSolidSpans<kBlendAdd>(row.data(), ends.data(), count, ZColor(color));
            for (int32_t i = 0; i < kWidth; ++i)
                ASSERT_EQ(row[i].value, added[i].value) << "Add, colour " << std::hex << color << " at " << i;
        }
}

TEST(ZBlendPixels, SolidColumnsGiveEachRowAFillOrTheRowsMix) {
    // Rows of their own colours one under another, a stride apart, through
    // each body the processor can run: an opaque row is stored whole (alpha
    // too, as a fill), a clear one left, any other mixed as the solid row
    // mixes it; the pixels beside the rows and between them stay.
    std::vector<ZSolidColumnKernel*> bodies{&kernels::generic::AlphaBlendSolidColumn};
    if (GetCPULevel() >= 8) bodies.push_back(&kernels::avx2::AlphaBlendSolidColumn);
    const uint32_t palette[] = {0x00FF00FFu, 0x01FF00FFu, 0x80123456u, 0xFEF0F0F0u,
                                0xFF000000u, 0xFFC8C8C8u, 0xFE141414u, 0x7FFFFFFFu};
    constexpr int32_t kStride = 40, kRows = 19;
    std::vector<uint32_t> colors;
    for (int32_t r = 0; r < kRows; ++r)
        colors.push_back(palette[(r * 5 + r / 8) % 8]);
    std::vector<ZColor> target((size_t)kStride * (kRows + 1));
    uint32_t seed = 12345;
    for (ZColor& p : target) {
        seed = seed * 1103515245u + 12345u;
        p = ZColor(seed ^ (seed >> 15));
    }
    for (size_t b = 0; b < bodies.size(); ++b)
        for (int32_t start : {0, 3, 9})
            for (int32_t n : {1, 5, 7, 8, 9, 13, 16, 23, 31})
                for (int32_t rows : {0, 1, 2, kRows}) {
                    std::vector<ZColor> column = target;
                    bodies[b](reinterpret_cast<uint32_t*>(column.data() + kStride + start), kStride, n, rows,
                              colors.data());
                    for (size_t i = 0; i < column.size(); ++i) {
                        const int32_t y = (int32_t)i / kStride - 1, x = (int32_t)i % kStride - start;
                        ZColor expected = target[i];
                        if (y >= 0 && y < rows && x >= 0 && x < n) {
                            const ZColor c(colors[(size_t)y]);
                            if (c.A() == 255)
                                expected = c;
                            else
                                BlendAlphaBlend(expected, c, c.A());
                        }
                        ASSERT_EQ(column[i].value, expected.value)
                            << "body " << b << " start " << start << " length " << n << " rows " << rows
                            << " at " << i;
                    }
                }
}

} // namespace
