/*
 * Checks the software drawer on small seeded bitmaps, mostly by comparing pixels with a result
 * worked out another way. The parameterised suite sends one blend mode at a time through blits,
 * pattern fills, polygon fills and vertical runs, while a second bitmap from the same seed goes
 * through the mode's pixel function. The other tests cover undrawable targets, shared pixels,
 * preparation of the source, pattern phase, the device path for alpha blending and exceptions.
 * Rectangles include their right and bottom edges, so {0, 0, 3, 3} covers 4 by 4 pixels. Tests
 * that install a global service or hook undo that at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZGdiSystemBitmaps.h"
#include "graphics/software/ZScanFill.h"
#include "platform/gdi/Gdi.h"
#include "tests/graphics/software/DrawerTestUtil.h"

namespace {

using drawertest::PixelsOf;
using drawertest::RandomBitmap;

// Scales K by the pixel's alpha without dividing. The added 1 lets an opaque pixel pass K through:
// (256 * 200) >> 8 = 200. Alpha 0x80 under K 200 gives (129 * 200) >> 8 = 100, and alpha 0 gives 0
// for K up to 255.
int32_t Effective(ZColor source, int32_t k) {
    return ((source.A() + 1) * k) >> 8;
}

// The parameter is a blend mode's number, which is also its index in kBlendFunctions.
class CrossPath : public ::testing::TestWithParam<int32_t> {};

// Each path equals the mode's pixel function applied pixel by pixel, with
// the effective alpha formed as that path forms it.
TEST_P(CrossPath, BitBltMatchesThePixelFunction) {
    const int32_t mode = GetParam();
    const ZBitmap source = RandomBitmap(9, 7, 1);
    for (uint8_t k : {255, 200, 0}) {
        // Both bitmaps come from the same seed and so start out equal; comparing them whole at the
        // end also catches writes outside the clip.
        ZBitmap target = RandomBitmap(12, 10, 2), expected = RandomBitmap(12, 10, 2);
        target.SetClipRect({1, 1, 10, 8});
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        // Reaches past every edge of the clip and of the source.
        drawer.BitBlt({-2, 0, 11, 9}, source, {1, -1}, k, (ZBlendMode)mode);
        for (int32_t y = 1; y <= 8; ++y) {
            for (int32_t x = 1; x <= 10; ++x) {
                // The source point belongs to the unclipped corner (-2, 0), so column x reads 1 +
                // (x - -2). The first clipped column, 1, reads source column 4, and column 5 reads
                // the last one, 8; columns further right have no source pixel and must stay as
                // they were.
                const int32_t sx = 1 + x + 2, sy = -1 + y;
                if (sx >= 9 || sy < 0 || sy >= 7) continue;
                const ZColor s = source.At(sx, sy);
                // BitBlt in Copy mode stores the source word with its own alpha whatever K is, so
                // the pixel function is bypassed here. PatBlt differs: its Copy goes through the
                // function and K counts.
                if (mode == kBlendCopy)
                    expected.At(x, y) = s;
                else
                    kBlendFunctions[mode](expected.At(x, y), s, Effective(s, k));
            }
        }
        EXPECT_EQ(PixelsOf(target), PixelsOf(expected)) << "k " << (int)k;
    }
}

TEST_P(CrossPath, PatBltOfTheWholeSourceMatchesThePixelFunction) {
    const int32_t mode = GetParam();
    const ZBitmap source = RandomBitmap(3, 4, 3);
    ZBitmap target = RandomBitmap(11, 9, 4), expected = RandomBitmap(11, 9, 4);
    target.SetClipRect({2, 1, 9, 8});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    drawer.PatBlt({-1, -2, 8, 7}, source, {0, 0, 2, 3}, 230, (ZBlendMode)mode);
    for (int32_t y = 1; y <= 7; ++y)
        for (int32_t x = 2; x <= 8; ++x) {
            // The pattern counts from the destination corner (-1, -2), not from the clip. Target
            // pixel (2, 1) therefore takes source column 3 % 3 = 0 and row 3 % 4 = 3.
            const ZColor s = source.At((x + 1) % 3, (y + 2) % 4);
            kBlendFunctions[mode](expected.At(x, y), s, Effective(s, 230));
        }
    EXPECT_EQ(PixelsOf(target), PixelsOf(expected));
}

// Fills have no K, so the colour's own alpha is the effective alpha. The three colours cover a
// partial, a full and a zero alpha.
TEST_P(CrossPath, RectangleFillAndRunsMatchThePixelFunction) {
    const int32_t mode = GetParam();
    for (ZColor color : {ZColor(0x80C04020u), ZColor(0xFF10E080u), ZColor(0x0033AA55u)}) {
        ZBitmap target = RandomBitmap(10, 8, 5), expected = RandomBitmap(10, 8, 5);
        target.SetClipRect({1, 1, 8, 6});
        ZPolygonEdgeList edges;
        const ZPoint corners[] = {{-3, 2}, {6, 2}, {6, 12}, {-3, 12}};
        // The modulo closes the outline by joining the last corner to the first. The polygon
        // leaves the clip at the left and the bottom, which leaves columns 1 to 6 and rows 2 to 6
        // to paint, with column 6 included.
        for (int i = 0; i < 4; ++i)
            AddPolygonEdge(edges, corners[i], corners[(i + 1) % 4]);
        ScanFillPolygonOfMode(mode, target, edges, color);
        // The ends are given bottom first and lie outside the clip. The run must still cover rows
        // 1 to 6 of column 8, each pixel once, since a second blend would change the result.
        VerticalLineOfMode(mode, target, 8, 9, 0, color);
        for (int32_t y = 2; y <= 6; ++y)
            for (int32_t x = 1; x <= 6; ++x)
                kBlendFunctions[mode](expected.At(x, y), color, color.A());
        for (int32_t y = 1; y <= 6; ++y) {
            // The exception holds for the run alone: the polygon fill above is expected to follow
            // the pixel function even where the target is transparent.
            if (mode == kBlendOverlay && expected.At(8, y).A() == 0)
                expected.At(8, y) = color; // the bitmap's own Overlay run stores the word
            else
                kBlendFunctions[mode](expected.At(8, y), color, color.A());
        }
        EXPECT_EQ(PixelsOf(target), PixelsOf(expected)) << std::hex << color.value;
    }
}

// Range leaves out its upper end, so the last mode tested is kBlendModeCount - 1. Mode 0 is left
// to the test of modes that draw nothing. The mode names become test names, which gtest requires
// to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(AllModes, CrossPath, ::testing::Range(1, (int)kBlendModeCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return GetBlendModeName(info.param).ToStdString();
                         });

// The drawer must report a size of zero for such targets and let the later calls return without
// effect. The clip is set last to show that this call, too, copes with having nothing to clip.
TEST(ZDrawerToZBitmap, MissingEmptyOrPalettedTargetsDrawNothing) {
    const ZBitmap source = RandomBitmap(2, 2, 6);
    ZBitmap empty, paletted;
    paletted.SetSizePalettedBlock({4, 4});
    // The cast gives the list one element type; a bare nullptr beside ZBitmap pointers would stop
    // the type from being deduced.
    for (ZBitmap* target : {(ZBitmap*)nullptr, &empty, &paletted}) {
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(target);
        EXPECT_EQ(drawer.GetWidth(), 0);
        EXPECT_EQ(drawer.GetHeight(), 0);
        for (int32_t mode : {kBlendCopy, kBlendAlphaBlend, kBlendAdd}) {
            drawer.BitBlt({0, 0, 3, 3}, source, {0, 0}, 255, (ZBlendMode)mode);
            drawer.PatBlt({0, 0, 3, 3}, source, {0, 0, 1, 1}, 255, (ZBlendMode)mode);
        }
        drawer.SetClipRect({0, 0, 1, 1});
    }
}

// A target whose pixels another bitmap shares: the drawing lands in the
// target's own copy only.
TEST(ZDrawerToZBitmap, DrawingIntoSharedPixelsLeavesTheOtherHolderAlone) {
    const ZBitmap source = RandomBitmap(5, 5, 8);
    // One entry for each way of drawing, since each has to detach the shared pixels before its
    // first write.
    const std::function<void(ZDrawerToZBitmap&)> draws[] = {
        [](ZDrawerToZBitmap& d) {
            d.FillRectangle({1, 1, 6, 5}, ZColor(0x80FF00FF), kBlendAlphaBlend);
        },
        [&](ZDrawerToZBitmap& d) {
            d.BitBlt({0, 0, 4, 4}, source, {0, 0}, 255, kBlendCopy);
        },
        [&](ZDrawerToZBitmap& d) {
            d.BitBlt({2, 1, 6, 5}, source, {0, 0}, 200, kBlendAdd);
        },
        [&](ZDrawerToZBitmap& d) {
            d.PatBlt({0, 0, 7, 7}, source, {1, 1, 3, 3}, 255, kBlendAlphaBlend);
        },
        [&](ZDrawerToZBitmap& d) {
            d.StretchBlt(ZRect{0, 0, 7, 6}, source, ZRect{0, 0, 4, 4}, 255, kBlendCopy);
        },
    };
    for (size_t i = 0; i < std::size(draws); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint32_t> before = PixelsOf(RandomBitmap(8, 8, 9));
        // The same drawing is done on a bitmap that shares nothing, which gives the expected
        // pixels without repeating the blend arithmetic here.
        ZBitmap store = RandomBitmap(8, 8, 9), target, alone = RandomBitmap(8, 8, 9);
        target.ShareFrom(store);
        ZDrawerToZBitmap drawer, other;
        drawer.SetTarget(&target);
        other.SetTarget(&alone);
        draws[i](drawer);
        draws[i](other);
        // Guards the two checks below: a drawing that did nothing would leave all the bitmaps
        // equal and let them pass.
        ASSERT_NE(PixelsOf(alone), before);
        EXPECT_EQ(PixelsOf(target), PixelsOf(alone));
        EXPECT_EQ(PixelsOf(store), before);
    }
}

TEST(ZDrawerToZBitmap, FrameOrderAndPreparation) {
    ZBitmap target(ZSize{4, 4});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    EXPECT_EQ(drawer.GetWidth(), 4);
    // The drawer cuts the clip to the target, so a 4 by 4 bitmap ends up with {0, 0, 3, 3}.
    drawer.SetClipRect({-5, -5, 50, 50});
    EXPECT_EQ(drawer.GetClipRect(), (ZRect{0, 0, 3, 3}));
    ZBitmap source = RandomBitmap(2, 2, 7);
    // Modes 0 and 27 draw nothing, but the source is prepared first.
    for (int32_t mode : {0, 27}) {
        // Marking the source changed makes its premultiplied copy stale. A cleared flag after the
        // blit then proves that preparation ran, although the target was not touched.
        source.SetChanged();
        target.Fill(0xFFFFFFFFu);
        target.ClearChanged();
        drawer.BitBlt({0, 0, 1, 1}, source, {0, 0}, 255, (ZBlendMode)mode);
        EXPECT_FALSE(source.IsChanged());
        EXPECT_NE(source.GetGdiAlphaBitmap(), nullptr);
        EXPECT_FALSE(target.IsChanged());
        EXPECT_EQ(target.At(0, 0).value, 0xFFFFFFFFu);
    }
    // An unchanged source keeps its copy; a changed one gets a new one.
    const ZSystemBitmap* copy = source.GetGdiAlphaBitmap();
    drawer.BitBlt({0, 0, 1, 1}, source, {0, 0}, 255, kBlendAdd);
    EXPECT_EQ(source.GetGdiAlphaBitmap(), copy);
    EXPECT_TRUE(target.IsChanged());
    source.SetChanged();
    EXPECT_TRUE(drawer.PrepareBitmap(source));
    EXPECT_FALSE(source.IsChanged());
    // Copy skips the preparation and copies the whole word, K ignored.
    ZBitmap fresh = RandomBitmap(2, 2, 8);
    drawer.BitBlt({0, 0, 1, 1}, fresh, {0, 0}, 0, kBlendCopy);
    EXPECT_EQ(fresh.GetGdiAlphaBitmap(), nullptr);
    EXPECT_EQ(target.At(1, 1).value, fresh.At(1, 1).value);
    // An empty source draws nothing.
    ZBitmap none;
    EXPECT_FALSE(drawer.PrepareBitmap(none));
    drawer.BitBlt({0, 0, 3, 3}, none, {0, 0}, 255, kBlendCopy);
}

TEST(ZDrawerToZBitmap, PatBltPhaseStartsAtTheUnclippedCorner) {
    ZBitmap source(ZSize{4, 4});
    // Each source pixel carries its own position, column in the second lowest byte and row in the
    // lowest, so a target pixel shows which source pixel it came from.
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 4; ++y)
            source.At(x, y) = ZColor(0xFF000000u | (uint32_t)x << 8 | (uint32_t)y);
    ZBitmap target(ZSize{32, 22});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    drawer.SetClipRect({12, 0, 31, 21});
    drawer.PatBlt({10, 10, 29, 19}, source, {0, 0, 3, 3}, 255, kBlendCopy);
    // Column 12 is the first one inside the clip but the third of the pattern: (12 - 10) % 4 = 2.
    // At (29, 19) the phase is 19 % 4 = 3 across and 9 % 4 = 1 down.
    EXPECT_EQ(target.At(12, 10).value, 0xFF000200u);
    EXPECT_EQ(target.At(14, 10).value, 0xFF000000u);
    EXPECT_EQ(target.At(29, 19).value, 0xFF000301u);
    EXPECT_EQ(target.At(11, 10).value, 0xFFFFFFFFu);
    // Copy under K = 0 writes the colours with alpha 0.
    drawer.PatBlt({12, 0, 12, 0}, source, {1, 1, 1, 1}, 0, kBlendCopy);
    EXPECT_EQ(target.At(12, 0).value, 0x00000101u);
    // A source rectangle reaching past the bitmap is cut to it; an inverted
    // or outside one draws nothing.
    target.Fill(0xFFFFFFFFu);
    // Cut to the bitmap, {2, 3, 9, 9} becomes columns 2 to 3 of row 3, so the pattern repeats
    // every two pixels and columns 14 and 16 both show source column 2.
    drawer.PatBlt({12, 0, 17, 0}, source, {2, 3, 9, 9}, 255, kBlendCopy);
    EXPECT_EQ(target.At(14, 0).value, 0xFF000203u);
    EXPECT_EQ(target.At(16, 0).value, 0xFF000203u);
    target.Fill(0xFFFFFFFFu);
    drawer.PatBlt({12, 0, 17, 5}, source, {3, 3, 1, 1}, 255, kBlendCopy);
    drawer.PatBlt({12, 0, 17, 5}, source, {5, 5, 9, 9}, 255, kBlendCopy);
    drawer.PatBlt({12, 0, 17, 5}, source, {0, 0, -1, 3}, 255, kBlendCopy);
    EXPECT_EQ(target.At(12, 0).value, 0xFFFFFFFFu);
}

TEST(ZDrawerToZBitmap, AlphaBlendGoesThroughTheDeviceForATargetWithASystemBitmap) {
    InstallGdiSystemBitmapService();
    {
        ZBitmap target;
        target.CreateDirectGdiBitmap({4, 3});
        target.Fill(0xFF000000u);
        ZBitmap source(ZSize{2, 2});
        source.Fill(0x80FFFFFFu);
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        drawer.SetClipRect({1, 0, 3, 2});
        target.ClearChanged();
        platform::GdiSetCallLog(true);
        drawer.BitBlt({0, 0, 1, 1}, source, {0, 0}, 255, kBlendAlphaBlend);
        drawer.PatBlt({0, 2, 3, 2}, source, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
        int blends = 0;
        // Searching backwards from position 0 can match only at the start of the line, and the
        // space after the name keeps out calls whose names merely begin the same way.
        for (const std::string& line : platform::GdiTakeCallLog())
            blends += line.rfind("AlphaBlend ", 0) == 0;
        platform::GdiSetCallLog(false);
        EXPECT_EQ(blends, 3); // one for BitBlt, two tiles for PatBlt
        EXPECT_TRUE(target.IsChanged());
        // The premultiplied 0x80FFFFFF is 0x80808080, over black.
        EXPECT_EQ(target.At(0, 0).value, 0xFF000000u); // outside the clip
        EXPECT_EQ(target.At(1, 1).value, 0xFF808080u);
        EXPECT_EQ(target.At(3, 2).value, 0xFF808080u);
        // The loop's arithmetic differs: (0 * 127 + 255 * 128) >> 8 = 127.
        ZBitmap plain(ZSize{1, 1});
        plain.Fill(0xFF000000u);
        // This target has no system bitmap, so the same call now takes the pixel loop and gives
        // 0x7F where the device gave 0x80.
        drawer.SetTarget(&plain);
        drawer.BitBlt({0, 0, 0, 0}, source, {0, 0}, 255, kBlendAlphaBlend);
        EXPECT_EQ(plain.At(0, 0).value, 0xFF7F7F7Fu);
        // A source rectangle outside the source fails in the device and is dropped.
        drawer.SetTarget(&target);
        drawer.BitBlt({0, 0, 3, 2}, source, {0, 0}, 255, kBlendAlphaBlend);
    }
    SetSystemBitmapService(nullptr);
}

std::vector<std::string> reported;
void Record(const ZString& text) {
    reported.push_back(text.ToStdString());
}

// A source whose premultiplied copy fails with something other than a
// ZException.
class FailingSource : public ZBitmap {
public:
    using ZBitmap::ZBitmap;
    ZSystemBitmap* UpdateAlphaGdiBitmap() override { throw std::runtime_error("no copy"); }
};

TEST(ZDrawerToZBitmap, BoundaryReportsForeignExceptionsAndDropsOurs) {
    reported.clear();
    // The hook is global, so the previous one is kept and put back at the end of the test.
    ZUnknownExceptionHook old = SetUnknownExceptionHook(Record);
    ZBitmap target(ZSize{3, 3});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    FailingSource source(ZSize{2, 2});
    drawer.BitBlt({0, 0, 1, 1}, source, {0, 0}, 255, kBlendAdd);
    EXPECT_EQ(target.At(0, 0).value, 0xFFFFFFFFu);
    ASSERT_EQ(reported.size(), 1u);
    // The report names PrepareBitmap, where the exception was caught, and not the blit that called
    // it.
    EXPECT_EQ(reported[0], "SYSTEM EXCEPTION! ZDrawerToZBitmap::PrepareBitmap");
    // The next blit tries again: the flag stayed cleared, no copy was made.
    drawer.PatBlt({0, 0, 1, 1}, source, {0, 0, 1, 1}, 255, kBlendAdd);
    EXPECT_EQ(reported.size(), 2u);
    SetUnknownExceptionHook(old);
}

} // namespace
