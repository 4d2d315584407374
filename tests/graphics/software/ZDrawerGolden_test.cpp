// Whole scenes of the software drawer against golden PNGs in
// tests/fixtures/drawer (tests/support/GoldenImage.h).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "io/ZFileStream.h"
#include "tests/support/GoldenImage.h"

namespace {

// Supplies the "drawer" directory for the scenes below; the qualified call reaches the helper of
// the same name instead of this function.
void ExpectGolden(ZBitmap& scene, const std::string& name) {
    testsupport::ExpectGolden(scene, "drawer", name);
}

// A picture of w x h: a diagonal colour ramp, its alpha falling to the right.
ZBitmap Ramp(int32_t w, int32_t h) {
    // Integer division keeps the ramp short of its limits: for w = 40 the last column, x = 39,
    // gets alpha 255 - 124 = 131 and red 248.
    ZBitmap b(ZSize{w, h});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = ZColor((uint32_t)(255 - x * 128 / w) << 24 | (uint32_t)(x * 255 / w) << 16 |
                                (uint32_t)(y * 255 / h) << 8 | 0x40u);
    return b;
}

// One filled target with a drawer pointed at it. The drawer is given the address of a member, so a
// Scene must stay where it was built, and the target is declared first so that it outlives the
// drawer.
struct Scene {
    explicit Scene(ZSize size) : target(size) {
        target.Fill(0xFF303840u);
        drawer.SetTarget(&target);
    }
    ZBitmap target;
    ZDrawerToZBitmap drawer;
};

TEST(ZDrawerGolden, NinePartBorder) {
    // Corners, edges and middle of different colours, 12 x 12, borders 4.
    ZBitmap frame(ZSize{12, 12});
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            // With borders of 4 in a width of 12, columns 0 to 3 and 8 to 11 are border and 4 to 7
            // are middle; rows likewise.
            const bool edgeX = x < 4 || x > 7, edgeY = y < 4 || y > 7;
            const uint32_t c = edgeX && edgeY ? 0xFFE0A020u : edgeX || edgeY ? 0xC040A0E0u : 0x8020C040u;
            frame.At(x, y) = ZColor(c + (uint32_t)((x + y) % 4) * 0x101010u);
        }
    Scene s({96, 64});
    s.drawer.DrawBitmapBorders({3, 5, 90, 58}, frame, {0, 0, 11, 11}, {4, 4}, kLayoutPattern, kLayoutStretch,
                               kLayoutHPattern, 255, kBlendAlphaBlend, 1);
    s.drawer.DrawBitmapBorders({20, 20, 40, 34}, frame, {0, 0, 11, 11}, {4, 4}, kLayoutStretch,
                               kLayoutVPattern, kLayoutStretch, 200, kBlendAlphaBlend, 2);
    ExpectGolden(s.target, "nine-part-border");
}

TEST(ZDrawerGolden, TurnedKnob) {
    // A disc with a marker, turned a little clockwise, over a clipped scene.
    ZBitmap knob(ZSize{32, 32});
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // The centre 15.5 lies between pixels 15 and 16, so the disc is symmetrical on a grid
            // of 32.
            const double dx = x - 15.5, dy = y - 15.5, r = std::sqrt(dx * dx + dy * dy);
            uint32_t c = r < 14 ? 0xFF8090A0u : r < 15.5 ? 0x80607080u : 0x00000000u;
            // The marker fills columns 15 and 16, rows 3 to 12, above the centre, so the turn
            // shows in the picture.
            if (std::fabs(dx) < 1.5 && dy < -3 && r < 13) c = 0xFFF0F0F0u;
            knob.At(x, y) = ZColor(c);
        }
    Scene s({64, 64});
    s.drawer.RotatedBlt({4, 4, 51, 51}, knob, {0, 0, 31, 31}, -0.8f, 255, kBlendAlphaBlend);
    // Set after the first knob, so it cuts just the second, whose rectangle starts at column 30.
    s.drawer.SetClipRect({40, 0, 63, 63});
    s.drawer.RotatedBlt({30, 30, 61, 61}, knob, {0, 0, 31, 31}, 2.0f, 180, kBlendScreen);
    ExpectGolden(s.target, "turned-knob");
}

TEST(ZDrawerGolden, Arc) {
    const ZBitmap ramp = Ramp(40, 40);
    Scene s({64, 64});
    s.drawer.StretchBltArc({2, 2, 61, 61}, ramp, {0, 0, 39, 39}, 0.6, 2 * M_PI - 0.6, 255, kBlendAlphaBlend);
    // Here the start angle is greater than the end angle, unlike the first arc.
    s.drawer.StretchBltArc({16, 16, 47, 47}, ramp, {5, 5, 30, 30}, 3.5, 1.0, 255, kBlendCopy);
    ExpectGolden(s.target, "arc");
}

TEST(ZDrawerGolden, CaptionInDejaVuSans) {
    InitFontLibrary();
    {
        // This block ends the font's life before DoneFontLibrary is called.
        ZFont font;
        {
            ZFileStream file(ZString::FromUTF8("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                             kZFileRead);
            font.LoadFromData(file, false, false, 13, 0);
        }
        ASSERT_NE(font.GetFace(), nullptr);
        Scene s({128, 40});
        s.drawer.AlignedTextOut(font, {4, 2, 123, 37}, ZString("Install plug-ins"),
                                kTextCenter | kTextCenterV, ZColor(0xFFF0F4F8u), kBlendAlphaBlend);
        // The right-aligned text below ends near column 123, so this edge cuts through it.
        s.drawer.SetClipRect({0, 0, 108, 39});
        s.drawer.AlignedTextOut(font, {4, 24, 123, 39}, ZString("Addons"), kTextRight, ZColor(0xC0FFC040u),
                                kBlendAdd);
        ExpectGolden(s.target, "caption-dejavu");
    }
    DoneFontLibrary();
}

} // namespace
