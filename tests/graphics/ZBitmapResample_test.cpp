/*
 * Checks the ways ZBitmap makes pixels from other pixels: sampling between pixels, stretching,
 * scaling, halving, turning, and the two copying and blending calls with special alpha rules. The
 * sampler tests compare with values worked out by hand, and the stretch and scale tests then use
 * the samplers as their reference, so a fault in a sampler is best looked for in the first tests.
 * Many sources come from MakeCoordinateBitmap, where a pixel holds its column in bits 8 to 15 and
 * its row in the low byte, so a result shows which source pixel it came from. Comparisons are
 * exact, rounding included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/ZBitmap.h"
#include "tests/graphics/BitmapTestUtil.h"

namespace {

using Pix = std::vector<uint32_t>;

// Positions count in pixels, with whole numbers falling exactly on a pixel, so in a 2 x 2 bitmap
// both coordinates run from 0 to 1.
struct SampleCase {
    float x, y;
    uint32_t expect;
};

// A mix of a and b with weight w is (a * (255 - w) + b * w) >> 8. Two equal values of 255 give
// 65025 >> 8 = 254, which is why even the constant alpha drops to 0xFE between pixels. Whole
// positions must come back unchanged all the same, so weights 0 and 255 cannot simply go through
// that formula.
TEST(ZBitmapSampling, BilinearMixesWithByteWeights) {
    // B channel 0 / 255 across, G channel 0 / 255 down; alpha 255 everywhere.
    const ZBitmap b = MakeBitmap(2, 2, {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF});
    // In the last case each row is mixed first: blue becomes 127 in both, alpha 254. Mixing the
    // rows then gives blue (127 * 255) >> 8 = 126 and alpha (254 * 255) >> 8 = 253.
    const SampleCase cases[] = {
        {0, 0, 0xFF000000},
        {1, 1, 0xFF00FFFF}, // last column and row: x0 = width - 2 and weight 255
        {1, 0, 0xFF0000FF},
        {0.5f, 0, 0xFE00007F},  // weight round(127.5) = 128 (ties to even); 255 + 255 mixes to 254
        {0.25f, 0, 0xFE00003F}, // weight 64: (255 * 64) >> 8 = 63
        {0, 0.5f, 0xFE007F00},
        {0.5f, 0.5f, 0xFD007F7E}, // mixed twice, each losing a little
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.SampleBilinear(c.x, c.y).value, c.expect) << c.x << "," << c.y;
}

// With one column there is no right neighbour, and width - 2 would be -1. The alpha of 0xFE at the
// half position shows that a single mix took place, as a second one would lower it to 0xFD. A 1 x
// 1 bitmap has no neighbour in either direction and gives its pixel as it is.
TEST(ZBitmapSampling, BilinearOfOnePixelWideMixesOnlyVertically) {
    const ZBitmap b = MakeBitmap(1, 2, {0xFF000000, 0xFF0000FF});
    EXPECT_EQ(b.SampleBilinear(0, 0).value, 0xFF000000u);
    EXPECT_EQ(b.SampleBilinear(0, 0.5f).value, 0xFE00007Fu);
    EXPECT_EQ(b.SampleBilinear(0, 1).value, 0xFF0000FFu);
    const ZBitmap one = MakeBitmap(1, 1, {0x12345678});
    EXPECT_EQ(one.SampleBilinear(0, 0).value, 0x12345678u);
}

TEST(ZBitmapSampling, BicubicIsExactAtPixelsAndClampsOvershoot) {
    const ZBitmap b = MakeBitmap(5, 1, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    const SampleCase cases[] = {
        {0, 0, 0xFF000000},    {2, 0, 0xFFFFFFFF},
        {4, 0, 0xFFFFFFFF},    {1.5f, 0, 0xFF7F7F7F}, // half way up the step: 127.5 truncated
        {0.5f, 0, 0xFF000000},                        // undershoot clamped to 0
        {2.5f, 0, 0xFFFFFFFF},                        // overshoot clamped to 255
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.SampleBicubic(c.x, c.y).value, c.expect) << c.x;
    // Rows are combined the same way: a vertical step gives the same values.
    const ZBitmap v = MakeBitmap(1, 4, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF});
    EXPECT_EQ(v.SampleBicubic(0, 1.5f).value, 0xFF7F7F7Fu);
    // Runs over the corners and edges too, where part of the neighbourhood lies outside the
    // bitmap.
    const ZBitmap grid = MakeCoordinateBitmap(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(grid.SampleBicubic((float)x, (float)y), grid.At(x, y));
}

// One stretch of a single source row into a row of six pixels. Rectangles include their right and
// bottom edges, so {0, 0, 5, 0} is the whole target.
struct StretchCase {
    const char* name;
    int32_t sourceW;
    ZRect clip;
    ZRect d;
    // Source positions of the first and last pixel of d, before any clipping. The step between
    // pixels is (x1 - x0) / (width of d - 1).
    float x0, x1;
    int32_t method;
    // Alpha factor, handed over in the top byte of the colour argument.
    uint32_t k;
    // An empty {} marks a case that draws nothing, which relies on a default ZRect having right
    // less than left.
    ZRect dOut;           // when something was drawn
    std::vector<int> row; // source column per destination pixel, -1 untouched
};

// The step is fixed by the whole of d, so clipping must not change the scale of what stays
// visible. In "clip left" the step is 2 / 4 = 0.5 and two pixels are cut, so reading starts at 1
// and goes on with 1.5 and 2, giving columns 1, 2, 2. In "negative start" the step is 3 / 3 = 1,
// the first two pixels would read columns -2 and -1, and so drawing starts at pixel 2.
TEST(ZBitmapStretch, MapsEndPixelsToEndPixels) {
    const StretchCase cases[] = {
        {"identity", 3, {0, 0, 5, 0}, {0, 0, 2, 0}, 0, 2, 0, 255, {0, 0, 2, 0}, {0, 1, 2, -1, -1, -1}},
        {"enlarge", 2, {0, 0, 5, 0}, {0, 0, 3, 0}, 0, 1, 0, 255, {0, 0, 3, 0}, {0, 0, 1, 1, -1, -1}},
        // Steps of 0.5 round to even: 0, 0.5 -> 0, 1, 1.5 -> 2, 2.
        {"ties to even", 3, {0, 0, 5, 0}, {0, 0, 4, 0}, 0, 2, 0, 255, {0, 0, 4, 0}, {0, 0, 1, 2, 2, -1}},
        // Clipped on the left: the start moves by the clipped pixels times the step.
        {"clip left", 3, {2, 0, 5, 0}, {0, 0, 4, 0}, 0, 2, 0, 255, {2, 0, 4, 0}, {-1, -1, 1, 2, 2, -1}},
        {"clip right", 5, {0, 0, 2, 0}, {0, 0, 4, 0}, 0, 4, 0, 255, {0, 0, 2, 0}, {0, 1, 2, -1, -1, -1}},
        // A start left of the source moves the destination instead.
        {"negative start",
         4,
         {0, 0, 5, 0},
         {0, 0, 3, 0},
         -2,
         1,
         0,
         255,
         {2, 0, 3, 0},
         {-1, -1, 0, 1, -1, -1}},
        // An end beyond the source cuts the destination.
        {"end beyond", 3, {0, 0, 5, 0}, {0, 0, 5, 0}, 0, 5, 0, 255, {0, 0, 2, 0}, {0, 1, 2, -1, -1, -1}},
        // A source rectangle that starts beyond the source reads nothing.
        {"start beyond", 3, {0, 0, 5, 0}, {0, 0, 3, 0}, 3, 6, 0, 255, {}, {-1, -1, -1, -1, -1, -1}},
        {"one pixel beyond", 3, {0, 0, 5, 0}, {1, 0, 1, 0}, 10, 10, 0, 255, {}, {-1, -1, -1, -1, -1, -1}},
        {"ends before", 3, {0, 0, 5, 0}, {0, 0, 3, 0}, -4, -1, 0, 255, {}, {-1, -1, -1, -1, -1, -1}},
        {"unknown method", 3, {0, 0, 5, 0}, {0, 0, 2, 0}, 0, 2, 3, 255, {}, {-1, -1, -1, -1, -1, -1}},
        // One destination pixel: step 0, the first source pixel.
        {"single", 3, {0, 0, 5, 0}, {4, 0, 4, 0}, 1, 2, 0, 255, {4, 0, 4, 0}, {-1, -1, -1, -1, 1, -1}},
        {"alpha carrier", 3, {0, 0, 5, 0}, {0, 0, 2, 0}, 0, 2, 0, 128, {0, 0, 2, 0}, {0, 1, 2, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        const ZBitmap source = MakeCoordinateBitmap(c.sourceW, 1);
        ZBitmap target(ZSize{6, 1});
        // A value that no drawn pixel can have, as their alpha is 255 or 128, so untouched pixels
        // can be told apart.
        target.Fill(0x01010101);
        target.SetClipRect(c.clip);
        // A new bitmap starts out as changed, so the flag is cleared last, and from here on only
        // the stretch can set it.
        target.ClearChanged();
        // StretchFrom writes the rectangle it really drew back into its argument, hence the copy.
        ZRect d = c.d;
        target.StretchFrom(d, source, c.x0, 0, c.x1, 0, ZColor(c.k << 24), c.method);
        const bool drew = c.dOut.right >= c.dOut.left;
        if (drew) {
            EXPECT_EQ(d, c.dOut) << c.name;
        }
        EXPECT_EQ(target.IsChanged(), drew) << c.name;
        for (int x = 0; x < 6; ++x) {
            uint32_t want = 0x01010101;
            // Alpha is scaled as ((a + 1) * k) >> 8. The added 1 lets k = 255 keep 255, and k =
            // 128 gives (256 * 128) >> 8 = 128. The colour is the column in bits 8 to 15, the row
            // being 0.
            if (c.row[x] >= 0) want = ((((255 + 1) * c.k) >> 8) << 24) | (uint32_t)c.row[x] << 8;
            EXPECT_EQ(target.At(x, 0).value, want) << c.name << " x " << x;
        }
    }
}

// Methods 1 and 2 must give just what the bilinear and bicubic samplers give at the mapped
// position, with alpha scaled afterwards. A sampled alpha of 255 becomes (256 * 192) >> 8 = 192.
TEST(ZBitmapStretch, FiltersThroughTheSamplersAndScalesAlpha) {
    const ZBitmap source = MakeBitmap(3, 3,
                                      {0xFF000000, 0x80FFFFFF, 0xFF000000, //
                                       0xFF102030, 0x00405060, 0xFF708090, //
                                       0xFFFFFFFF, 0x20000000, 0xFFFFFFFF});
    for (int method : {1, 2}) {
        ZBitmap target(ZSize{5, 4});
        ZRect d{0, 0, 4, 3};
        target.StretchFrom(d, source, 0, 0, 2, 2, ZColor(0xC0000000), method);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                // Steps are 2 / 4 across and 2 / 3 down. The position is index times step, not a
                // running sum, because the comparison is exact and other float rounding could
                // change a weight.
                const float sx = (float)x * 0.5f, sy = (float)y * (2.0f / 3.0f);
                ZColor want = method == 1 ? source.SampleBilinear(sx, sy) : source.SampleBicubic(sx, sy);
                want.SetA((uint8_t)(((want.A() + 1) * 0xC0) >> 8));
                EXPECT_EQ(target.At(x, y), want) << method << " " << x << "," << y;
            }
        }
    }
}

TEST(ZBitmapScale, ScalesEvenWhenTheTargetAlreadyHasTheSize) {
    const ZBitmap source = MakeCoordinateBitmap(2, 2);
    ZBitmap target(ZSize{4, 4});
    // Were this clip kept, only the top left pixel would be drawn. ScaleFrom has to reset it even
    // though the size stays the same.
    target.SetClipRect({0, 0, 0, 0});
    target.ScaleFrom(source, {4, 4}, 2);
    ASSERT_EQ(target.GetSize(), (ZSize{4, 4}));
    EXPECT_EQ(target.GetClipRect(), (ZRect{0, 0, 3, 3}));
    // The two source columns span four pixels, so the step is 1 / 3. No alpha scaling is needed
    // here, since the source is opaque and stays so.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.At(x, y), source.SampleBicubic(x / 3.0f, y / 3.0f)) << x << "," << y;
}

TEST(ZBitmapScale, CopiesWhenTheSourceHasTheSize) {
    const ZBitmap source = MakeCoordinateBitmap(3, 2);
    ZBitmap target(ZSize{7, 7});
    // The target starts with another size, so it must take over the size as well as the pixels.
    target.ScaleFrom(source, {3, 2}, 1);
    EXPECT_EQ(Pixels(target), Pixels(source));
    EXPECT_TRUE(target.IsChanged());
}

TEST(ZBitmapScale, ChoosesTheMethodByQualityAndDirection) {
    const ZBitmap source = MakeBitmap(4, 4,
                                      {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, //
                                       0x80102030, 0xFF405060, 0x40708090, 0xFFA0B0C0, //
                                       0xFFFFFFFF, 0x00000000, 0xFF123456, 0xFF654321, //
                                       0xFF0F0F0F, 0xFFF0F0F0, 0xFF00FFFF, 0xFFFF00FF});
    struct Case {
        ZSize size;
        int32_t quality;
        int32_t method; // what it must come out as
    } cases[] = {
        {{6, 6}, 0, 1},                                 // enlarging below quality 2 samples bilinearly
        {{6, 6}, 1, 1}, {{6, 6}, 2, 2}, {{3, 3}, 0, 0}, // shrinking with quality 0 takes the nearest pixel
        {{3, 3}, 1, 1}, {{3, 3}, 2, 2}, {{4, 7}, 0, 0}, // width unchanged: not enlarging
    };
    for (const auto& c : cases) {
        ZBitmap scaled;
        scaled.ScaleFrom(source, c.size, c.quality);
        ASSERT_EQ(scaled.GetSize(), c.size);
        // The last source index, 3, divided by the last target index. Each size in the table is
        // above 1, otherwise this would divide by zero. For 6 the step is 0.6, for 3 it is 1.5.
        const float kx = 3.0f / (float)(c.size.width - 1), ky = 3.0f / (float)(c.size.height - 1);
        for (int y = 0; y < c.size.height; ++y) {
            for (int x = 0; x < c.size.width; ++x) {
                const float sx = (float)x * kx, sy = (float)y * ky;
                // nearbyint rounds ties to even in the default rounding mode, like the stretch
                // does: with the step 1.5, the middle pixel reads column 2.
                ZColor want = c.method == 0   ? source.At((int)std::nearbyint(sx), (int)std::nearbyint(sy))
                              : c.method == 1 ? source.SampleBilinear(sx, sy)
                                              : source.SampleBicubic(sx, sy);
                // With the factor 255 this leaves every alpha as it was, for example (129 * 255)
                // >> 8 = 128. It keeps the formula of the stretch visible.
                want.SetA((uint8_t)(((want.A() + 1) * 255) >> 8));
                EXPECT_EQ(scaled.At(x, y), want) << c.size.width << "x" << c.size.height << " q" << c.quality;
            }
        }
    }
}

// Exactly half the size, 5 / 2 truncated to 2, averages blocks of 2 x 2 even at quality 2. The
// first block gives (255 + 1 + 2 + 3) / 4 = 65 = 0x41. Mapping end pixels to end pixels would
// instead bring the white corner into the last pixel.
TEST(ZBitmapScale, HalfSizeUsesTheTwoByTwoReduction) {
    ZBitmap source = MakeCoordinateBitmap(5, 5);
    source.Fill(0xFF000000);
    source.At(0, 0) = 0xFF0000FF;
    source.At(1, 0) = 0xFF000001;
    source.At(0, 1) = 0xFF000002;
    source.At(1, 1) = 0xFF000003;
    source.At(4, 4) = 0xFFFFFFFF; // the dropped last row and column
    ZBitmap half;
    half.ScaleFrom(source, {2, 2}, 2);
    EXPECT_EQ(Pixels(half), (Pix{0xFF000041, 0xFF000000, 0xFF000000, 0xFF000000}));
}

// Positions 0, 1/3, 2/3 and 1 read indices 0, 0, 1, 1, and the palette turns 10 and 20 into 0x0A
// and 0x14. Colours are taken whole: a bilinear mix would show as alpha 0xFE.
TEST(ZBitmapScale, PalettedSourceScalesToTrueColor) {
    ZBitmap source;
    source.SetSizePalettedBlock({2, 1});
    for (int i = 0; i < 256; ++i)
        source.GetPalette()[i] = ZColor(0xFF000000u | (uint32_t)i);
    source.GetIndices()[0] = 10;
    source.GetIndices()[1] = 20;
    ZBitmap scaled;
    scaled.ScaleFrom(source, {4, 1}, 0);
    EXPECT_FALSE(scaled.IsPaletted());
    EXPECT_EQ(Pixels(scaled), (Pix{0xFF00000A, 0xFF00000A, 0xFF000014, 0xFF000014}));
}

TEST(ZBitmapScale, ResizeRescalesInPlace) {
    ZBitmap b = MakeCoordinateBitmap(4, 4);
    b.ClearChanged();
    // At its own size Resize does nothing and does not mark the bitmap, unlike SetSize.
    b.Resize({4, 4}, 2);
    EXPECT_FALSE(b.IsChanged());
    ZBitmap expect;
    // Has to be computed before b is resized, as b is the source of both results.
    expect.ScaleFrom(b, {3, 5}, 1);
    b.Resize({3, 5}, 1);
    EXPECT_TRUE(b.IsChanged());
    EXPECT_EQ(Pixels(b), Pixels(expect));
    // Scaling a bitmap from itself works on a copy.
    b.ScaleFrom(b, {6, 10}, 1);
    EXPECT_EQ(b.GetSize(), (ZSize{6, 10}));
}

// The four colours are the block row by row. In the third case the alphas add up to 255 + 128 =
// 383, so blue is (200 * 255 + 50 * 128) / 383 = 149 = 0x95 and alpha is 383 / 4 = 95 = 0x5F.
// Transparent pixels add nothing to the colour, but they do lower the alpha.
TEST(ZBitmapHalve, AveragesQuadsByAlpha) {
    struct Case {
        uint32_t p, q, r, s, expect;
    } cases[] = {
        // All opaque: plain average, truncated.
        {0xFF0000FF, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000041},
        // All transparent: the first pixel's colour, alpha 0.
        {0x00123456, 0x00FFFFFF, 0x00000000, 0x00ABCDEF, 0x00123456},
        // Mixed: channels weighted by alpha, alpha the average.
        {0xFF0000C8, 0x00000064, 0x80000032, 0x00000000, 0x5F000095},
        {0xFFFF0000, 0x01000000, 0x00000000, 0x00000000, 0x40FE0000},
    };
    for (const auto& c : cases) {
        const ZBitmap source = MakeBitmap(2, 2, {c.p, c.q, c.r, c.s});
        ZBitmap half;
        half.HalveFrom(source);
        ASSERT_EQ(half.GetSize(), (ZSize{1, 1}));
        EXPECT_EQ(half.At(0, 0).value, c.expect) << std::hex << c.p;
    }
    // A width of 1 halves to 0, which leaves the result empty.
    ZBitmap tiny = MakeBitmap(1, 3, {1, 2, 3});
    ZBitmap none;
    none.HalveFrom(tiny);
    EXPECT_TRUE(none.IsEmpty());
}

// Indices cannot be averaged, since neighbouring palette entries need not be similar colours. The
// blocks start at columns 0 and 2 of the first row, and the odd last column and row are dropped.
TEST(ZBitmapHalve, PalettedTakesTheTopLeftIndex) {
    ZBitmap source;
    source.SetSizePalettedBlock({5, 3});
    for (int i = 0; i < 256; ++i)
        source.GetPalette()[i] = ZColor((uint32_t)i);
    for (int i = 0; i < 15; ++i)
        source.GetIndices()[i] = (uint8_t)i;
    ZBitmap half;
    half.HalveFrom(source);
    ASSERT_TRUE(half.IsPaletted());
    ASSERT_EQ(half.GetSize(), (ZSize{2, 1}));
    EXPECT_EQ(half.GetIndices()[0], 0);
    EXPECT_EQ(half.GetIndices()[1], 2);
    EXPECT_EQ(half.GetPalette()[200].value, 200u);
    // Halving itself.
    source.HalveFrom(source);
    EXPECT_EQ(source.GetSize(), (ZSize{2, 1}));
    EXPECT_EQ(source.GetIndices()[1], 2);
}

TEST(ZBitmapTurn, FlipsRowsAndKeepsTheMiddle) {
    ZBitmap b = MakeCoordinateBitmap(2, 3);
    b.FlipVertical();
    EXPECT_EQ(Pixels(b), (Pix{0xFF000002, 0xFF000102, 0xFF000001, 0xFF000101, 0xFF000000, 0xFF000100}));
    ZBitmap p;
    p.SetSizePalettedBlock({3, 2});
    // Index rows follow each other without padding, so the second row starts at byte 3.
    const uint8_t idx[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(p.GetIndices(), idx, 6);
    p.FlipVertical();
    EXPECT_EQ(std::vector<uint8_t>(p.GetIndices(), p.GetIndices() + 6),
              (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

// The pixel at (x, y) of the result comes from (y, old height - 1 - x).
TEST(ZBitmapTurn, RotatesClockwise) {
    // 3 x 2:  a b c      turned:  d a
    //         d e f               e b
    //                             f c
    ZBitmap b = MakeBitmap(3, 2, {'a', 'b', 'c', 'd', 'e', 'f'});
    // This clip would fit the turned bitmap too, so only a real reset gives the whole rectangle
    // checked below.
    b.SetClipRect({1, 1, 1, 1});
    b.ClearChanged();
    b.RotateRight();
    ASSERT_EQ(b.GetSize(), (ZSize{2, 3}));
    EXPECT_EQ(Pixels(b), (Pix{'d', 'a', 'e', 'b', 'f', 'c'}));
    EXPECT_EQ(b.GetClipRect(), (ZRect{0, 0, 1, 2}));
    EXPECT_TRUE(b.IsChanged());

    ZBitmap p;
    p.SetSizePalettedBlock({3, 2});
    p.GetPalette()[7] = 0x77;
    const uint8_t idx[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    std::memcpy(p.GetIndices(), idx, 6);
    p.RotateRight();
    ASSERT_TRUE(p.IsPaletted());
    EXPECT_EQ(std::vector<uint8_t>(p.GetIndices(), p.GetIndices() + 6),
              (std::vector<uint8_t>{'d', 'a', 'e', 'b', 'f', 'c'}));
    EXPECT_EQ(p.GetPalette()[7].value, 0x77u);
}

TEST(ZBitmapCopy, CopyRectWithAlphaScalesAlphaWithoutBlending) {
    const ZBitmap source = MakeBitmap(2, 1, {0xFF112233, 0x00445566});
    ZBitmap target(ZSize{3, 1});
    target.ClearChanged();
    ZRect d{1, 0, 5, 0};
    // The rectangle is cut to the target's last column. Alpha 255 becomes (256 * 128) >> 8 = 128,
    // while the transparent pixel overwrites the white one with its colour and alpha 0. The
    // changed flag is left as it was.
    target.CopyRectWithAlpha(d, source, {0, 0}, ZColor(0x80000000));
    EXPECT_EQ(d, (ZRect{1, 0, 2, 0}));
    EXPECT_EQ(Pixels(target), (Pix{0xFFFFFFFF, 0x80112233, 0x00445566}));
    EXPECT_FALSE(target.IsChanged());
}

TEST(ZBitmapCopy, BlendVerticalSpanPaintsOneColumnInTheOverlayRule) {
    ZBitmap b = MakeBitmap(2, 5, {0, 0, 0x00123456, 0, 0xFF000000, 0, 0x40FFFFFF, 0, 0xFF000000, 0});
    b.SetClipRect({0, 0, 1, 3});
    b.ClearChanged();
    b.BlendVerticalSpan(0, 3, 1, ZColor(0x80FF8000)); // reversed ends, cut at the clip's bottom
    EXPECT_EQ(b.At(0, 0).value, 0u);
    EXPECT_EQ(b.At(0, 1).value, 0x80FF8000u); // transparent: the colour itself
    EXPECT_EQ(b.At(0, 2).value, 0xFF7F4000u); // (0 * 127 + 255 * 128) >> 8 = 127, alpha capped
    // Green is (255 * 127 + 128 * 128) >> 8 = 190 = 0xBE, and blue, which the colour lacks, is
    // (255 * 127) >> 8 = 126.
    EXPECT_EQ(b.At(0, 3).value, 0xC0FEBE7Eu); // alpha 64 + 128
    EXPECT_EQ(b.At(0, 4).value, 0xFF000000u); // below the clip
    EXPECT_FALSE(b.IsChanged());
    b.BlendVerticalSpan(2, 0, 4, ZColor(0xFFFFFFFF)); // outside the clip
    b.BlendVerticalSpan(1, 0, 4, ZColor(0x00FFFFFF)); // e = 0 keeps colours
    // This pixel was fully transparent, so it takes the colour itself, even though that has alpha
    // 0.
    EXPECT_EQ(b.At(1, 0).value, 0x00FFFFFFu);
    EXPECT_EQ(b.At(0, 2).value, 0xFF7F4000u);
}

} // namespace
