/*
 * Checks colour operations on bitmaps against exact pixel values. ExpectOnBothForms runs an
 * operation on 32-bit pixels and again on a palette holding the same colours, which ties both
 * forms to one expected list. The adjustments and the active Colorize cases go through it;
 * inactive settings, single colours and the filling of transparent pixels have tests of their own.
 * Values are written as alpha, red, green, blue from the top byte down.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/ZBitmap.h"
#include "tests/graphics/BitmapTestUtil.h"

namespace {

using Pix = std::vector<uint32_t>;

// Mixes an opaque and a half-transparent colour with transparent black and opaque white, so that
// clamping at both ends and the keeping of alpha are exercised.
const Pix kSample = {0xFF336699, 0x80C0A020, 0x00000000, 0xFFFFFFFF};

ZBitmap SampleBitmap() {
    ZBitmap b(ZSize{4, 1});
    for (int i = 0; i < 4; ++i)
        b.GetPixels()[i] = ZColor(kSample[i]);
    // Filling the pixels must not count as a change, since the tests read the flag to judge the
    // operation alone.
    b.ClearChanged();
    return b;
}

// Runs an operation on the sample pixels as a 32-bit bitmap and as palette
// entries of a paletted one; both must give the same colours.
template <class Op> void ExpectOnBothForms(const char* what, Op op, const Pix& expect) {
    ZBitmap b = SampleBitmap();
    op(b);
    EXPECT_EQ(Pixels(b), expect) << what;
    EXPECT_TRUE(b.IsChanged()) << what;

    ZBitmap p;
    p.SetSizePalettedBlock({2, 2});
    // The sample repeats through all 256 entries, so entry i + 4 holds kSample[i]. Using indices 4
    // to 7 keeps index and pixel position apart.
    for (int i = 0; i < 256; ++i)
        p.GetPalette()[i] = ZColor(kSample[i % 4]);
    for (int i = 0; i < 4; ++i)
        p.GetIndices()[i] = (uint8_t)(i + 4);
    op(p);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.GetPalette()[i + 4].value, expect[i]) << what << " paletted " << i;
    // A paletted bitmap is recoloured through its palette, so the indices must come out as they
    // went in.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.GetIndices()[i], i + 4) << what;
}

TEST(ZBitmapColor, OperationsGiveExactPixels) {
    // Alpha stays as it was in each case. For "invert value", 0x336699 has L = 153, so 51 becomes
    // 51 * 102 / 153 = 34 = 0x22. For "saturation double", saturation stops at 1: the largest
    // channel keeps 0x99 and the smallest falls to 0. The two cases that expect kSample still have
    // to set the changed flag, because the helper checks it.
    struct Case {
        const char* name;
        void (*op)(ZBitmap&);
        Pix expect;
    } cases[] = {
        {"invert", [](ZBitmap& b) { b.Invert(); }, {0xFFCC9966, 0x803F5FDF, 0x00FFFFFF, 0xFF000000}},
        // The largest channel becomes 255 - L and the others keep proportion.
        {"invert value",
         [](ZBitmap& b) { b.InvertColorValues(); },
         {0xFF224466, 0x803F340A, 0x00FFFFFF, 0xFF000000}},
        {"contrast 1, brightness 0", [](ZBitmap& b) { b.AdjustContrastBrightness(1.0, 0.0); }, kSample},
        // k = 510: 2 (v - 127) + 127.
        {"contrast 2",
         [](ZBitmap& b) { b.AdjustContrastBrightness(2.0, 0.0); },
         {0xFF004DB3, 0x80FFC100, 0x00000000, 0xFFFFFFFF}},
        // k = round(127.5) = 128 (ties to even); truncation toward zero.
        {"contrast 0.5",
         [](ZBitmap& b) { b.AdjustContrastBrightness(0.5, 0.0); },
         {0xFF59738C, 0x809F8F50, 0x00404040, 0xFFBFBFBF}},
        // o = round(25.5) = 26.
        {"brightness 0.1",
         [](ZBitmap& b) { b.AdjustContrastBrightness(1.0, 0.1); },
         {0xFF4D80B3, 0x80DABA3A, 0x001A1A1A, 0xFFFFFFFF}},
        {"hsv zero", [](ZBitmap& b) { b.AdjustHSV(0.001, -0.001, 0.0); }, kSample},
        {"hue", [](ZBitmap& b) { b.AdjustHSV(0.1, 0, 0); }, {0xFF3D3399, 0x807FC020, 0x00000000, 0xFFFFFFFF}},
        {"hsv mixed",
         [](ZBitmap& b) { b.AdjustHSV(-0.2, 0.3, -0.1); },
         {0xFF117F32, 0x80A60041, 0x00000000, 0xFFE5E5E5}},
        {"saturation half",
         [](ZBitmap& b) { b.AdjustSaturation(0, 0.5f); },
         {0xFF668099, 0x80C0B070, 0x00000000, 0xFFFFFFFF}},
        {"saturation offset",
         [](ZBitmap& b) { b.AdjustSaturation(20, 1.0f); },
         {0xFF276099, 0x80C09D11, 0x00000000, 0xFFFFEBEB}},
        {"saturation double",
         [](ZBitmap& b) { b.AdjustSaturation(0, 2.0f); },
         {0xFF004D99, 0x80C09900, 0x00000000, 0xFFFFFFFF}},
    };
    for (const auto& c : cases)
        ExpectOnBothForms(c.name, c.op, c.expect);
}

// Black has no largest channel to divide by, so it needs a result of its own: white, with the
// alpha kept.
TEST(ZBitmapColor, InvertColorValueOfBlackIsWhite) {
    ZColor c(0x7F000000);
    InvertColorValue(c);
    EXPECT_EQ(c.value, 0x7FFFFFFFu);
    ZColor d(0x10C86432); // L = 200: 50 * 55 / 200 = 13, 100 * 55 / 200 = 27
    InvertColorValue(d);
    // Division truncates: 13.75 becomes 13 (0x0D) and 27.5 becomes 27 (0x1B).
    EXPECT_EQ(d.value, 0x10371B0Du);
}

TEST(ZColorizeSettings, IsActiveOnlyWhenSomethingChanges) {
    ZColorizeSettings s;
    EXPECT_FALSE(s.IsActive());
    s.enabled = 1;
    EXPECT_FALSE(s.IsActive()); // transparent tint, brightness 0, contrast 1, no offsets
    // A tint counts by its alpha, not its colour: black at alpha 1 is active, while red at alpha 0
    // is not.
    s.tint = 0x01000000;
    EXPECT_TRUE(s.IsActive());
    s.tint = 0x00FF0000;
    // With the tint transparent again, the contrast alone has to activate the settings. The
    // difference is too small for a float, which would round the sum to 1.
    s.contrast = 1 + 1e-9;
    EXPECT_TRUE(s.IsActive());
    s.contrast = 1 + 1e-11;
    s.hue = -1e-10;
    EXPECT_TRUE(s.IsActive());
}

TEST(ZColorizeSettings, BrightnessModeNames) {
    // Case is ignored but a trailing space is not, and a name that does not match falls back to
    // mode 0.
    struct Case {
        const char* name;
        int32_t mode;
    } cases[] = {{"", 0},
                 {"Full brightness", 0},
                 {"Linear brightness", 1},
                 {"brightness ONLY saturated", 2},
                 {"Brightness only saturated ", 0},
                 {"unknown", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ColorizeBrightnessModeFromName(ZString::FromNarrow(c.name)), c.mode) << c.name;
}

TEST(ZBitmapColor, ColorizeByItsThreeRules) {
    // In "hue only", 0x336699 keeps its largest channel 0x99 and smallest 0x33 and turns green:
    // 0x339933. White has no saturation, so it stays white. In "contrast brightness", k =
    // round(382.5) = 382 and o = 26, so red 51 becomes 382 * (51 - 127) / 255 = -113, plus 127 and
    // 26, which is 40 = 0x28.
    struct Case {
        const char* name;
        uint32_t tint;
        double brightness, contrast, saturation, hue;
        bool useTintSaturation, adjustValue;
        int32_t mode;
        Pix expect;
    } cases[] = {
        // Tint hue with each pixel's own saturation and value.
        {"hue only",
         0xFF00FF00,
         0,
         1,
         0,
         0,
         false,
         false,
         0,
         {0xFF339933, 0x8021C020, 0x00000000, 0xFFFFFFFF}},
        // Tint hue and saturation at each pixel's largest channel, half laid over.
        {"tint saturation",
         0x8000FF00,
         0,
         1,
         0,
         0,
         true,
         false,
         0,
         {0xFF197F4B, 0x805FAF0F, 0x00000000, 0xFF7FFE7E}},
        // The value remapped by the brightness mode through ColorizeColor.
        {"adjust value",
         0xFF0000FF,
         0,
         1,
         0,
         0,
         true,
         true,
         2,
         {0xFF0003FF, 0x800003FF, 0x00000000, 0xFF0003FF}},
        // No tint: contrast and brightness, then hue and saturation offsets.
        {"contrast brightness",
         0x00000000,
         0.1,
         1.5,
         0,
         0,
         false,
         false,
         0,
         {0xFF2874BF, 0x80FACA0B, 0x00000000, 0xFFFFFFFF}},
        {"hsv offsets",
         0x00000000,
         0,
         1,
         0.2,
         0.1,
         false,
         false,
         0,
         {0xFF2B1F99, 0x8072C000, 0x00000000, 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        ZColorizeSettings s;
        s.enabled = 1;
        s.tint = c.tint;
        s.brightness = c.brightness;
        s.contrast = c.contrast;
        s.saturation = c.saturation;
        s.hue = c.hue;
        s.useTintSaturation = c.useTintSaturation;
        s.adjustValue = c.adjustValue;
        s.brightnessMode = c.mode;
        // The lambda captures s, so it could not be stored in a table of plain function pointers
        // like the one above. The reference stays valid because the helper runs it before
        // returning.
        ExpectOnBothForms(
            c.name, [&](ZBitmap& b) { b.Colorize(s); }, c.expect);
    }
}

TEST(ZBitmapColor, InactiveColorizeChangesNothing) {
    ZBitmap b = SampleBitmap();
    ZColorizeSettings s;
    s.enabled = 1;
    s.tint = 0x00FF0000;
    b.Colorize(s);
    EXPECT_EQ(Pixels(b), kSample);
    // Inactive settings must leave the flag alone too, unlike AdjustContrastBrightness, which sets
    // it even with neutral values.
    EXPECT_FALSE(b.IsChanged());
}

// Transparent red, the value FillTransparentColors leaves in a transparent pixel that no visible
// colour has reached.
constexpr uint32_t kMarker = 0x00FF0000;

TEST(ZBitmapFillTransparent, NoOpaquePixelLeavesTheMarker) {
    ZBitmap b = MakeBitmap(3, 2, {0x00123456, 0, 0x00FFFFFF, 0, 0, 0});
    b.ClearChanged();
    b.FillTransparentColors();
    EXPECT_EQ(Pixels(b), Pix(6, kMarker));
    // The flag stays clear even though the stored values were rewritten, since transparent pixels
    // look the same whatever their colour.
    EXPECT_FALSE(b.IsChanged());
}

TEST(ZBitmapFillTransparent, NeighboursTakeTheMostOpaqueColour) {
    // The centre's neighbourhood holds alphas 100 and 200; 200 wins.
    ZBitmap b = MakeBitmap(3, 3,
                           {0x64111111, 0, 0, //
                            0, 0, 0,          //
                            0, 0, 0xC8222222});
    b.FillTransparentColors();
    // Only red, green and blue are taken over; the alpha stays 0, so the pixel remains invisible.
    EXPECT_EQ(b.At(1, 1).value, 0x00222222u);
    EXPECT_EQ(b.At(1, 0).value, 0x00111111u); // only the 100 is near
    EXPECT_EQ(b.At(0, 0).value, 0x64111111u); // opaque pixels stay
    // Equal alphas: the first in the search order (left column first) wins.
    ZBitmap tie = MakeBitmap(3, 1, {0x80AAAAAA, 0, 0x80BBBBBB});
    tie.FillTransparentColors();
    EXPECT_EQ(tie.At(1, 0).value, 0x00AAAAAAu);
}

TEST(ZBitmapFillTransparent, SpreadsOnlyAlongDiagonals) {
    // One column: the pixel next to the opaque one is reached, the rest only
    // through diagonals, which do not exist here.
    ZBitmap column = MakeBitmap(1, 4, {0xFF0000FF, 0, 0, 0});
    column.FillTransparentColors();
    EXPECT_EQ(Pixels(column), (Pix{0xFF0000FF, 0x000000FF, kMarker, kMarker}));
    // Two columns: the diagonals carry the colour down.
    ZBitmap wide = MakeBitmap(2, 4, {0xFF0000FF, 0, 0, 0, 0, 0, 0, 0});
    wide.FillTransparentColors();
    // The first row colours (0, 1) and (1, 1) as direct neighbours. From there (1, 1) reaches (0,
    // 2) and (0, 1) reaches (1, 2), and the same step fills the last row.
    EXPECT_EQ(Pixels(wide), (Pix{0xFF0000FF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(ZBitmapFillTransparent, MarkerColouredNeighbourGivesRed254) {
    ZBitmap b = MakeBitmap(3, 1, {0xFFFF0000, 0, 0});
    b.FillTransparentColors();
    // Copying pure red unchanged would make a filled pixel equal to the marker, so red drops to
    // 254 (0xFE). The third pixel is two away in a single row, with no diagonal to reach it, and
    // keeps the marker.
    EXPECT_EQ(Pixels(b), (Pix{0xFFFF0000, 0x00FE0000, kMarker}));
    ZBitmap p;
    p.SetSizePalettedBlock({1, 1});
    p.GetPalette()[0] = 0;
    p.GetIndices()[0] = 0;
    p.FillTransparentColors();
    // A paletted bitmap is left as it is: its transparent entry stays 0 and does not become the
    // marker.
    EXPECT_EQ(p.GetPalette()[0].value, 0u);
}

} // namespace
