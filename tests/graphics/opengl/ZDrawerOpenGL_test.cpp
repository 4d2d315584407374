// The OpenGL drawer's operations: pixels compared with the software
// drawer's for the same calls, and the primitives and state through the
// call recorder.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "base/ZException.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/ZTextLayout.h"
#include "io/ZFile.h"
#include "tests/graphics/opengl/GLTestHarness.h"
#include "tests/graphics/software/DrawerTestUtil.h"

using namespace gltest;

namespace {

// The same seed gives the same pixels. Full alpha matters where the bitmap serves as a background,
// since a window's pixels read back opaque.
ZBitmap OpaqueBitmap(int32_t w, int32_t h, uint32_t seed) {
    ZBitmap b = drawertest::RandomBitmap(w, h, seed);
    b.SetAlpha(255);
    return b;
}

// Full and zero coverage occur whatever the seed, the rest being the low byte of a random number.
// The test for 4 comes first: index 7 gives 0, but 28, divisible by both, gives 255.
void RandomMask(ZAlphaMask& mask, ZSize size, uint32_t seed) {
    mask.SetSize(size);
    std::mt19937 random(seed);
    for (int32_t i = 0; i < size.width * size.height; ++i)
        mask.GetCoverage()[i] = (uint8_t)(i % 4 == 0 ? 255 : i % 7 == 0 ? 0 : random());
}

// The name goes into the failure trace, where the mode alone would be a bare number.
struct Comparison {
    const char* what;
    ZBlendMode mode;
};

// SDL's desktop-bus connection and the X libraries keep allocations for the
// life of the process.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer drops leaks whose call stack matches this text, here those passing through the
    // D-Bus library; leaks elsewhere are still reported.
    return "leak:libdbus-1.so\n";
}

// GPU modes 1 (framebuffer object) and 2 (back buffer).
class DrawerMatchesSoftware : public GLTest, public ::testing::WithParamInterface<int32_t> {};

} // namespace

// One callback paints the same scene through both drawers, for five operations in three blend
// modes, and no channel may differ by more than 2. Sizes are kept one to one so that texture
// filtering cannot blur the comparison.
TEST_P(DrawerMatchesSoftware, BlitsMasksAndTextAtOneToOne) {
    const ZBitmap background = OpaqueBitmap(48, 40, 1);
    const ZBitmap source = drawertest::RandomBitmap(20, 16, 2);
    ZAlphaMask mask;
    RandomMask(mask, {13, 9}, 3);
    // The library has to be open before the font loads its face, and the font is cleared before
    // the library is closed at the end.
    InitFontLibrary();
    ZFont font;
    {
        // The stream ends with this block, before any drawing, so the font must not depend on it
        // afterwards.
        ZFileStream file(ZString::FromUTF8("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), kZFileRead);
        font.LoadFromData(file, false, false, 14, 0);
    }
    ASSERT_NE(font.GetFace(), nullptr);
    auto window = Open(48, 40, GetParam());
    ASSERT_TRUE(window->attached);
    // Makes sure that the path asked for is really in use; otherwise both parameters could end up
    // testing the same one.
    EXPECT_EQ(window->drawer.HasFramebuffer(), GetParam() == 1);

    // Each over an opaque background on its own: layered, the software
    // drawer's truncations add up beyond the tolerance.
    const std::function<void(ZDrawer&, ZBlendMode)> operations[] = {
        [&](ZDrawer& d, ZBlendMode mode) {
            // From inside the source, cut at its right and bottom edges.
            d.BitBlt({3, 2, 40, 30}, source, {4, 1}, 255, mode);
        },
        [&](ZDrawer& d, ZBlendMode mode) {
            // A part of the source repeated from the destination's corner.
            d.PatBlt({2, 3, 45, 37}, source, {2, 2, 11, 8}, 255, mode);
        },
        [&](ZDrawer& d, ZBlendMode mode) {
            // 20 by 16 pixels on both sides: the stretching call without any scaling.
            d.StretchBlt(ZRect{5, 6, 24, 21}, source, ZRect{0, 0, 19, 15}, 255, mode);
        },
        [&](ZDrawer& d, ZBlendMode mode) {
            d.SetClipRect({0, 0, 40, 37});
            // The rectangle asks for 21 by 15 pixels while the mask has 12 by 9 left from (1, 0),
            // so the drawers must also agree about what lies beyond the mask's edge.
            d.AlphaMask({20, 25, 40, 39}, mask, {1, 0}, ZColor(0xFFF0C020u), mode);
        },
        [&](ZDrawer& d, ZBlendMode mode) {
            d.AlignedTextOut(font, {2, 2, 45, 37}, ZString("Ag 5"), kTextCenter, ZColor(0xFF2080F0u), mode);
        },
    };
    const Comparison cases[] = {{"AlphaBlend", kBlendAlphaBlend}, {"Copy", kBlendCopy}, {"Add", kBlendAdd}};
    for (const Comparison& c : cases)
        for (size_t op = 0; op < std::size(operations); ++op) {
            SCOPED_TRACE(std::string(c.what) + " operation " + std::to_string(op));
            auto paint = [&](ZDrawer& d) {
                // Repainting the whole background starts each comparison afresh, so no result
                // depends on the operation before it.
                d.BitBlt({0, 0, 47, 39}, background, {0, 0}, 255, kBlendCopy);
                operations[op](d, c.mode);
            };
            const ZBitmap expected = PaintInSoftware(48, 40, paint);
            const ZBitmap shot = window->PaintAndShoot(paint);
            ZPoint at;
            EXPECT_LE(MaxColorDifference(shot, expected, &at), 2)
                << "at " << at.x << "," << at.y << ": " << std::hex << shot.At(at.x, at.y).value
                << " software " << expected.At(at.x, at.y).value;
            // Something was drawn.
            EXPECT_NE(drawertest::PixelsOf(expected), drawertest::PixelsOf(background));
        }
    // Before DoneFontLibrary, since the face belongs to the library.
    font.Clear();
    DoneFontLibrary();
}

INSTANTIATE_TEST_SUITE_P(GpuModes, DrawerMatchesSoftware, ::testing::Values(1, 2));

TEST_F(GLTest, BlendModesBecomeSixBlendFunctions) {
    auto window = Open(8, 8);
    ASSERT_TRUE(window->attached);
    const ZBitmap source = OpaqueBitmap(4, 4, 5);
    struct Expected {
        GLenum source, destination;
    };
    // Modes not listed here blend by alpha, which makes six functions in all. Subtract does not
    // subtract: it scales the destination by one minus the source, so a source channel of 255
    // clears it and 0 leaves it alone.
    auto expected = [](int32_t mode) -> Expected {
        switch (mode) {
        case kBlendModulate:
            return {GL_ZERO, GL_SRC_COLOR};
        case kBlendCopy:
            return {GL_ONE, GL_ZERO};
        case kBlendInvert:
            return {GL_ONE_MINUS_DST_COLOR, GL_ZERO};
        case kBlendAdd:
            return {GL_SRC_ALPHA, GL_ONE};
        case kBlendSubtract:
            return {GL_ZERO, GL_ONE_MINUS_SRC_COLOR};
        default:
            return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        }
    };
    // The loop runs one past the last mode on purpose: a value outside the enumeration must fall
    // back to alpha blending too.
    for (int32_t mode = 0; mode <= kBlendModeCount; ++mode) {
        CallRecorder recorder;
        window->Paint([&](ZDrawer& d) { d.BitBlt({0, 0, 3, 3}, source, {0, 0}, 200, (ZBlendMode)mode); });
        const auto calls = recorder.Named("glBlendFunc");
        ASSERT_FALSE(calls.empty()) << mode;
        // The blit's own; the end of the frame copies with (ONE, ZERO) after it.
        const Call& blit = calls[0];
        EXPECT_EQ(blit.args[0], expected(mode).source) << mode;
        EXPECT_EQ(blit.args[1], expected(mode).destination) << mode;
        const auto colors = recorder.Named("glColor4ub");
        ASSERT_FALSE(colors.empty());
        // The opacity travels as the alpha of the vertex colour; white leaves the texture's own
        // colours as they are.
        EXPECT_EQ(colors[0].args, (std::vector<double>{255, 255, 255, 200}));
    }
}

TEST_F(GLTest, CopyReplacesColoursUnderTransparentPixelsAndNoneBlends) {
    auto window = Open(4, 1);
    ASSERT_TRUE(window->attached);
    // Not filled: the test relies on a new bitmap being white, as the value expected for
    // kBlendNone shows.
    ZBitmap white(ZSize{4, 1});
    ZBitmap clear(ZSize{4, 1});
    // Alpha 0 over a real colour tells the modes apart: copying brings 0x204080 to the window,
    // while blending leaves the white beneath.
    clear.Fill(ZColor(0x00204080u));
    for (auto [mode, pixel] : {std::pair{kBlendCopy, 0x204080u}, std::pair{kBlendNone, 0xFFFFFFu}}) {
        const ZBitmap shot = window->PaintAndShoot([&](ZDrawer& d) {
            d.BitBlt({0, 0, 3, 0}, white, {0, 0}, 255, kBlendCopy);
            d.BitBlt({0, 0, 3, 0}, clear, {0, 0}, 255, mode);
        });
        // The pixel reads back opaque in both modes, even where the copied source had alpha 0.
        EXPECT_EQ(shot.At(2, 0).value, 0xFF000000u | pixel) << mode;
    }
}

TEST_F(GLTest, BlitGeometryThroughTheRecorder) {
    auto window = Open(100, 100);
    ASSERT_TRUE(window->attached);
    const ZBitmap ten = OpaqueBitmap(10, 10, 6);
    CallRecorder recorder;
    window->Paint([&](ZDrawer& d) {
        // Cut to the source: (0, 0, 5, 9) from (4, 0, 9, 9).
        d.BitBlt({0, 0, 99, 99}, ten, {4, 0}, 255, kBlendAlphaBlend);
    });
    auto primitives = recorder.Primitives();
    ASSERT_GE(primitives.size(), 1u);
    // Corners run from the top left through top right and bottom right to bottom left. Pixel
    // centres lie on whole coordinates, so columns 0 to 5 span -0.5 to 5.5.
    EXPECT_EQ(primitives[0],
              (std::vector<std::pair<double, double>>{{-0.5, -0.5}, {5.5, -0.5}, {5.5, 9.5}, {-0.5, 9.5}}));
    const auto coords = recorder.Named("glTexCoord2f");
    ASSERT_GE(coords.size(), 4u);
    // Column 4 of 10 starts at 4 / 10 = 0.4, and the far corner ends at 10 / 10. The f matters:
    // the recorded argument was a float before it became a double.
    EXPECT_EQ(coords[0].args, (std::vector<double>{0.4f, 0.0}));
    EXPECT_EQ(coords[2].args, (std::vector<double>{1.0, 1.0}));

    // A quarter turn puts the source's top-left corner at (cx - hh, cy + hw).
    recorder.Clear();
    // The target is 20 by 10 pixels, so the centre is (19.5, 24.5) with half sizes 10 and 5. The
    // top-left corner ends up at the lower left, (14.5, 34.5): positive angles turn
    // counter-clockwise on the screen.
    window->Paint([&](ZDrawer& d) {
        d.RotatedBlt({10, 20, 29, 29}, ten, {0, 0, 9, 9}, (float)(std::numbers::pi / 2), 255,
                     kBlendAlphaBlend);
    });
    primitives = recorder.Primitives();
    ASSERT_GE(primitives.size(), 1u);
    EXPECT_NEAR(primitives[0][0].first, 19.5 - 5, 1e-5);
    EXPECT_NEAR(primitives[0][0].second, 24.5 + 10, 1e-5);
}

TEST_F(GLTest, NearestFilterOnlyWhenEnlargedBothWays) {
    auto window = Open(32, 32);
    ASSERT_TRUE(window->attached);
    ZBitmap small = OpaqueBitmap(4, 4, 7);
    small.flags |= ZImage::kNearestWhenEnlarged;
    // The 4 by 4 bitmap drawn at its own size, at 16 by 16, and widened to 16 by 4. Enlarging one
    // side is not enough for the nearest filter.
    const struct {
        ZRect rect;
        GLint filter;
    } cases[] = {{{0, 0, 3, 3}, GL_LINEAR}, {{0, 0, 15, 15}, GL_NEAREST}, {{0, 0, 15, 3}, GL_LINEAR}};
    for (const auto& c : cases) {
        CallRecorder recorder;
        window->Paint([&](ZDrawer& d) {
            d.StretchBlt(c.rect, small, ZRect{0, 0, 3, 3}, 255, kBlendAlphaBlend);
        });
        // The filters of the draw are the last set before its glBegin.
        int lastFilter = -1;
        // Stopping at the first glBegin keeps out the filters set for the copy to the window. A
        // lastFilter still at -1 would mean that the draw set none, and no case accepts that.
        for (const Call& call : recorder.calls) {
            if (call.name == "glBegin") break;
            if (call.name == "glTexParameteri" && call.args[1] == GL_TEXTURE_MAG_FILTER)
                lastFilter = (int)call.args[2];
        }
        EXPECT_EQ(lastFilter, c.filter) << c.rect.right << "x" << c.rect.bottom;
    }
}

TEST_F(GLTest, ArcFansAndTheirEmptyCase) {
    auto window = Open(40, 40);
    ASSERT_TRUE(window->attached);
    const ZBitmap source = OpaqueBitmap(8, 8, 8);
    CallRecorder recorder;
    window->Paint([&](ZDrawer& d) {
        // Angle 0 points down and angles grow clockwise on the screen, so 0 to pi goes from the
        // bottom over the left side to the top.
        d.StretchBltArc({0, 0, 39, 39}, source, {0, 0, 7, 7}, 0, std::numbers::pi, 255, kBlendAlphaBlend);
    });
    std::vector<int> modes;
    auto primitives = recorder.Primitives(&modes);
    ASSERT_GE(primitives.size(), 1u);
    EXPECT_EQ(modes[0], GL_TRIANGLE_FAN);
    // Centre, the bottom middle, corners 0 to 3, the top middle.
    const std::vector<std::pair<double, double>> fan{{19.5, 19.5}, {20.0, 39.5}, {-0.5, 39.5}, {-0.5, 19.5},
                                                     {-0.5, -0.5}, {19.5, -0.5}, {19.0, -0.5}};
    ASSERT_EQ(primitives[0].size(), fan.size());
    for (size_t i = 0; i < fan.size(); ++i) {
        EXPECT_NEAR(primitives[0][i].first, fan[i].first, 1e-5) << i;
        EXPECT_NEAR(primitives[0][i].second, fan[i].second, 1e-5) << i;
    }
    recorder.Clear();
    window->Paint([&](ZDrawer& d) {
        // Start and end coincide, so there is no sector and no fan may be opened.
        d.StretchBltArc({0, 0, 39, 39}, source, {0, 0, 7, 7}, 1, 1, 255, kBlendAlphaBlend);
    });
    modes.clear();
    recorder.Primitives(&modes);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), GL_TRIANGLE_FAN), 0);
}

TEST_F(GLTest, ClipAndScissor) {
    auto window = Open(20, 10);
    ASSERT_TRUE(window->attached);
    ZAlphaMask mask;
    RandomMask(mask, {4, 4}, 9);
    CallRecorder recorder;
    window->Paint([&](ZDrawer& d) {
        // Drops the calls made at the start of the frame, so that the check for an empty list sees
        // just what follows.
        recorder.Clear();
        // Outside the clip: no call, no texture.
        d.SetClipRect({0, 0, 9, 9});
        // Columns 12 to 15 lie right of the clip's last column 9. The list staying empty also
        // shows that SetClipRect sends nothing by itself; the scissor goes out with the next draw
        // that needs it.
        d.AlphaMask({12, 0, 15, 3}, mask, {0, 0}, ZColor(0xFFFFFFFFu), kBlendAlphaBlend);
        EXPECT_TRUE(recorder.calls.empty());
        EXPECT_EQ(mask.texture, nullptr);
        // Sent once per change, bottom-up; the same rectangle again sends nothing.
        d.AlphaMask({0, 0, 3, 3}, mask, {0, 0}, ZColor(0xFFFFFFFFu), kBlendAlphaBlend);
        d.SetClipRect({0, 0, 9, 9});
        d.AlphaMask({0, 0, 3, 3}, mask, {0, 0}, ZColor(0xFFFFFFFFu), kBlendAlphaBlend);
        auto scissors = recorder.Named("glScissor");
        // Inside the callback a failing ASSERT leaves the callback, not the test.
        ASSERT_EQ(scissors.size(), 1u);
        // The clip includes column and row 9, hence 10 by 10. OpenGL counts y from the bottom, and
        // here that is 10 - 10 = 0.
        EXPECT_EQ(scissors[0].args, (std::vector<double>{0, 0, 10, 10}));
        // An empty clip shows nothing rather than keeping the old scissor.
        recorder.Clear();
        // Right is left - 1, the empty rectangle in inclusive coordinates: its width is 4 - 5 + 1
        // = 0.
        d.SetClipRect({5, 5, 4, 4});
        d.FillRectangle({0, 0, 19, 9}, ZColor(0xFFFFFFFFu), kBlendCopy);
        scissors = recorder.Named("glScissor");
        ASSERT_EQ(scissors.size(), 1u);
        EXPECT_EQ(scissors[0].args[2], 0);
        EXPECT_EQ(scissors[0].args[3], 0);
    });
}

TEST_F(GLTest, SetPixelBlendsWhateverTheMode) {
    auto window = Open(6, 4);
    ASSERT_TRUE(window->attached);
    const ZBitmap black = [] {
        ZBitmap b(ZSize{6, 4});
        b.Fill(ZColor(0xFF000000u));
        return b;
    }();
    const ZBitmap shot = window->PaintAndShoot([&](ZDrawer& d) {
        d.BitBlt({0, 0, 5, 3}, black, {0, 0}, 255, kBlendCopy);
        // At alpha 255 blending yields the colour itself, so it reads back exactly. The black
        // pixel beside it shows that the point covers one pixel and no more.
        d.SetPixel({2, 1}, ZColor(0xFFFF8000u));
    });
    EXPECT_EQ(shot.At(2, 1).value, 0xFFFF8000u);
    EXPECT_EQ(shot.At(3, 1).value, 0xFF000000u);
}
