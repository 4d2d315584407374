#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZGdiSystemBitmaps.h"
#include "platform/gdi/Gdi.h"
#include "tests/graphics/software/DrawerTestUtil.h"

namespace {

using drawertest::PixelsOf;
using drawertest::RandomBitmap;

// Random coverage with 0 and 255 among it.
void RandomMask(ZAlphaMask& mask, ZSize size, uint32_t seed) {
    std::mt19937 random(seed);
    mask.SetSize(size);
    for (int32_t i = 0; i < size.width * size.height; ++i)
        mask.GetCoverage()[i] = i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : (uint8_t)random();
}

void BlendSource(int32_t mode, ZColor& p, ZColor s, int32_t k) {
    kBlendFunctions[mode](p, s, ((s.A() + 1) * k) >> 8);
}

// A canvas with a clip inset by one pixel, its twin for the expected pixels
// and a drawer on the canvas.
struct Canvas {
    Canvas(int32_t w, int32_t h, uint32_t seed) : target(RandomBitmap(w, h, seed)), expected(target) {
        target.SetClipRect({1, 1, w - 2, h - 2});
        drawer.SetTarget(&target);
    }
    bool InClip(int32_t x, int32_t y) const {
        const ZRect c = target.GetClipRect();
        return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
    }
    ZBitmap target, expected;
    ZDrawerToZBitmap drawer;
};

// A font without a file: glyphs of random coverage, 4 x 5, wider than their
// advance of 3 so that neighbours overlap and are painted in turn.
class RandomGlyphFont : public ZFont {
public:
    RandomGlyphFont() {
        auto face = std::make_unique<ZFontFace>();
        face->SetLineMetrics(6, 2, 8);
        for (int c = 33; c < 127; ++c) {
            ZGlyph& g = face->DefineGlyph((uint16_t)c);
            g.advance = 3 * 64;
            g.topBearing = 5;
            g.mask = std::make_unique<ZAlphaMask>();
            RandomMask(*g.mask, {4, 5}, (uint32_t)c);
        }
        face->DefineGlyph(' ').advance = 2 * 64;
        AttachPrivateFace(std::move(face));
    }
};

class BlitCrossPath : public ::testing::TestWithParam<int32_t> {};

TEST_P(BlitCrossPath, AlphaMaskMatchesThePixelFunction) {
    const int32_t mode = GetParam();
    ZAlphaMask mask;
    RandomMask(mask, {13, 6}, 11);
    for (ZColor color : {ZColor(0xFF20C080u), ZColor(0x80C04020u), ZColor(0x0033AA55u)}) {
        Canvas c(16, 9, 12);
        // Reaches past the clip's left and top; the mask's origin moves along.
        c.drawer.AlphaMask({-1, 0, 15, 8}, mask, {1, 0}, color, (ZBlendMode)mode);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const int32_t sx = x + 2, sy = y;
                if (!c.InClip(x, y) || sx >= 13 || sy >= 6) continue;
                kBlendFunctions[mode](c.expected.At(x, y), color, ((color.A() + 1) * mask.At(sx, sy)) >> 8);
            }
        EXPECT_EQ(PixelsOf(c.target), PixelsOf(c.expected)) << std::hex << color.value;
    }
}

// At 1:1 the stretched and one-axis blits sample whole pixels: each equals
// the plain pixel rule.
TEST_P(BlitCrossPath, StretchesAtOneToOneMatchThePixelFunction) {
    const int32_t mode = GetParam();
    const ZBitmap source = RandomBitmap(8, 7, 13);
    using Blt = void (ZDrawerToZBitmap::*)(ZRect, const ZBitmap&, ZRect, uint8_t, ZBlendMode);
    const Blt blts[] = {static_cast<Blt>(&ZDrawerToZBitmap::StretchBlt), &ZDrawerToZBitmap::StretchBltH,
                        &ZDrawerToZBitmap::StretchBltV};
    for (Blt blt : blts) {
        for (uint8_t k : {255, 170, 0}) {
            Canvas c(9, 8, 14);
            (c.drawer.*blt)({0, 0, 5, 5}, source, {2, 1, 7, 6}, k, (ZBlendMode)mode);
            for (int32_t y = 1; y <= 5; ++y)
                for (int32_t x = 1; x <= 5; ++x)
                    BlendSource(mode, c.expected.At(x, y), source.At(x + 2, y + 1), k);
            EXPECT_EQ(PixelsOf(c.target), PixelsOf(c.expected)) << "k " << (int)k;
        }
    }
}

TEST_P(BlitCrossPath, AlignedTextMatchesAlphaMaskOfEachGlyph) {
    const int32_t mode = GetParam();
    RandomGlyphFont font;
    const ZString text("Abc de\nfgh");
    for (ZColor color : {ZColor(0xFF20C080u), ZColor(0x90C04020u)}) {
        Canvas c(24, 20, 15);
        c.drawer.AlignedTextOut(font, {2, 1, 14, 18}, text, kTextCenter, color, (ZBlendMode)mode);
        ZDrawerToZBitmap expected;
        expected.SetTarget(&c.expected);
        c.expected.SetClipRect(c.target.GetClipRect());
        ZPlainTextSource source(text, &font);
        ZTextRun run({2, 1, 14, 18}, source, kTextCenter);
        ZTextRunItem item;
        int glyphs = 0;
        while (run.Next(item)) {
            if (!item.glyphMask) continue;
            ++glyphs;
            const ZSize size = item.glyphMask->GetSize();
            expected.AlphaMask(
                {item.glyphX, item.glyphY, item.glyphX + size.width - 1, item.glyphY + size.height - 1},
                *item.glyphMask, {0, 0}, color, (ZBlendMode)mode);
        }
        EXPECT_EQ(glyphs, 8);
        EXPECT_EQ(PixelsOf(c.target), PixelsOf(c.expected)) << std::hex << color.value;
    }
}

// Angle 0 at 1:1 draws every interior pixel from the same offset; an edge
// pixel may drop, since the tests of the source rectangle allow no tolerance.
TEST_P(BlitCrossPath, UnturnedRotatedBltAndFullArcMatchThePixelFunction) {
    const int32_t mode = GetParam();
    const ZBitmap source = RandomBitmap(8, 7, 16);
    for (uint8_t k : {255, 170}) {
        Canvas c(9, 8, 17);
        const ZBitmap before = c.target;
        c.drawer.RotatedBlt({0, 0, 5, 5}, source, {2, 1, 7, 6}, 0.0f, k, (ZBlendMode)mode);
        for (int32_t y = 1; y <= 5; ++y)
            for (int32_t x = 1; x <= 5; ++x)
                BlendSource(mode, c.expected.At(x, y), source.At(x + 2, y + 1), k);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                const uint32_t got = c.target.At(x, y).value;
                if (x == 5 || y == 5)
                    EXPECT_TRUE(got == c.expected.At(x, y).value || got == before.At(x, y).value)
                        << x << "," << y;
                else
                    EXPECT_EQ(got, c.expected.At(x, y).value) << x << "," << y;
            }
        // The whole circle (0, 2 pi] draws every pixel.
        Canvas arc(9, 8, 17);
        arc.drawer.StretchBltArc({0, 0, 5, 5}, source, {2, 1, 7, 6}, 1e-9, 2 * M_PI, k, (ZBlendMode)mode);
        for (int32_t y = 1; y <= 5; ++y)
            for (int32_t x = 1; x <= 5; ++x)
                BlendSource(mode, arc.expected.At(x, y), source.At(x + 2, y + 1), k);
        EXPECT_EQ(PixelsOf(arc.target), PixelsOf(arc.expected)) << "k " << (int)k;
    }
}

INSTANTIATE_TEST_SUITE_P(AllModes, BlitCrossPath, ::testing::Range(1, (int)kBlendModeCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return GetBlendModeName(info.param).ToStdString();
                         });

// --- Coverage maps: Copy of opaque colours, one letter a source column ---

// A one-row source whose column i is the letter 'a' + i in its blue byte.
ZBitmap LetterRow(int32_t n, int32_t rows = 1) {
    ZBitmap b(ZSize{n, rows});
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < n; ++x)
            b.At(x, y) = ZColor(0xFF000000u | (uint32_t)('a' + x) | (uint32_t)y << 8);
    return b;
}

// Row y of the target as letters, '.' for the untouched white.
std::string RowLetters(const ZBitmap& b, int32_t y) {
    std::string s;
    for (int32_t x = 0; x < b.GetWidth(); ++x)
        s += b.At(x, y).value == 0xFFFFFFFFu ? '.' : (char)b.At(x, y).B();
    return s;
}

struct StretchCase {
    const char* name;
    int32_t sourceWidth;
    ZRect rect, sourceRect;
    int32_t clipLeft;
    const char* row; // the target's first row afterwards
};

TEST(ZDrawerToZBitmap, StretchBltGeometry) {
    const StretchCase cases[] = {
        // Under 2 rows: nearest, halves to even.
        {"enlarged", 10, {0, 0, 19, 0}, {0, 0, 9, 0}, 0, "aabbccddeeffgghhiijj"},
        {"shrunk", 10, {0, 0, 4, 0}, {0, 0, 9, 0}, 0, "acehj..............."},
        {"one source pixel", 10, {2, 0, 6, 0}, {3, 0, 3, 0}, 0, "..ddddd............."},
        {"one destination column", 10, {2, 0, 2, 0}, {3, 0, 9, 0}, 0, "..d................."},
        // The clipped start keeps the unclipped mapping: 5 * 9/19 = 2.37.
        {"clipped left", 10, {-5, 0, 14, 0}, {0, 0, 9, 0}, 0, "cddeeffgghhiijj....."},
        {"clip inside", 10, {0, 0, 19, 0}, {0, 0, 9, 0}, 4, "....ccddeeffgghhiijj"},
        // Source before column 0: the left edge moves by trunc(-1 * 2.5).
        {"source before 0", 4, {0, 0, 10, 0}, {-1, 0, 3, 0}, 0, "..aabbcccdd........."},
        // Past the last column: the destination is cut, not rescaled.
        {"source past the end", 4, {0, 0, 7, 0}, {0, 0, 7, 0}, 0, "abcd................"},
        {"inverted source", 4, {0, 0, 7, 0}, {3, 0, 0, 0}, 0, "...................."},
        {"inverted destination", 4, {7, 0, 0, 0}, {0, 0, 3, 0}, 0, "...................."},
        {"source beyond the last column", 4, {0, 0, 7, 0}, {4, 0, 9, 0}, 0, "...................."},
        {"source wholly before 0", 4, {0, 0, 7, 0}, {-9, 0, -2, 0}, 0, "...................."},
    };
    for (const StretchCase& t : cases) {
        const ZBitmap source = LetterRow(t.sourceWidth);
        ZBitmap target(ZSize{20, 1});
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        drawer.SetClipRect({t.clipLeft, 0, 19, 0});
        for (int32_t mode : {kBlendCopy, kBlendAlphaBlend}) {
            target.Fill(0xFFFFFFFFu);
            drawer.StretchBlt(t.rect, source, t.sourceRect, 255, (ZBlendMode)mode);
            EXPECT_EQ(RowLetters(target, 0), t.row) << t.name << " mode " << mode;
        }
    }
}

TEST(ZDrawerToZBitmap, OneAxisBltsRepeatFromTheUnclippedEdge) {
    // 4 columns, 10 rows: row y of column x is 'a' + x, green y.
    const ZBitmap source = LetterRow(4, 10);
    ZBitmap target(ZSize{3, 30});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    auto rowsDrawn = [&](int32_t column) {
        std::vector<int> rows;
        for (int32_t y = 0; y < 30; ++y)
            rows.push_back(target.At(column, y).value == 0xFFFFFFFFu ? -1 : target.At(column, y).G());
        return rows;
    };
    const std::vector<int> full = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0,  1,  2,  3,  4,
                                   5, 6, 7, 8, 9, 0, 1, 2, 3, 4, -1, -1, -1, -1, -1};
    target.Fill(0xFFFFFFFFu);
    drawer.StretchBltH({0, 0, 2, 24}, source, {0, 0, 3, 9}, 255, kBlendCopy);
    EXPECT_EQ(rowsDrawn(0), full);
    // The ends meet the ends: 0, 1.5 and 3, bilinear in the middle.
    EXPECT_EQ(target.At(0, 0).B(), 'a');
    EXPECT_EQ(target.At(2, 0).B(), 'd');
    // Three rows clipped away at the top: the pattern stays anchored.
    target.Fill(0xFFFFFFFFu);
    drawer.SetClipRect({0, 3, 2, 29});
    drawer.StretchBltH({0, 0, 2, 24}, source, {0, 0, 3, 9}, 255, kBlendCopy);
    std::vector<int> clipped = full;
    std::fill(clipped.begin(), clipped.begin() + 3, -1);
    EXPECT_EQ(rowsDrawn(0), clipped);
    // Rows above 0 shorten the period to the rows inside.
    target.Fill(0xFFFFFFFFu);
    drawer.SetClipRect({0, 0, 2, 29});
    drawer.StretchBltH({0, 0, 0, 9}, source, {0, -2, 3, 7}, 255, kBlendCopy);
    EXPECT_EQ(rowsDrawn(0), (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  0,  1,  -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    // No row of the bitmap on the repeated axis, or a scaled range that
    // starts past the last column: nothing, and no division by a period of 0.
    target.Fill(0xFFFFFFFFu);
    for (ZRect s : {ZRect{0, 10, 3, 14}, ZRect{0, -5, 3, -1}, ZRect{0, 3, 3, 2}, ZRect{4, 0, 6, 9}})
        drawer.StretchBltH({0, 0, 2, 9}, source, s, 255, kBlendCopy);
    for (ZRect s : {ZRect{4, 0, 6, 9}, ZRect{-5, 0, -1, 9}, ZRect{2, 0, 1, 9}, ZRect{0, 10, 3, 14}})
        drawer.StretchBltV({0, 0, 2, 9}, source, s, 255, kBlendCopy);
    EXPECT_EQ(rowsDrawn(0), std::vector<int>(30, -1));
    // StretchBltV: the columns repeat across from the left edge.
    ZBitmap wide(ZSize{9, 2});
    drawer.SetTarget(&wide);
    drawer.StretchBltV({0, 0, 8, 1}, source, {1, 0, 3, 9}, 255, kBlendCopy);
    EXPECT_EQ(RowLetters(wide, 0), "bcdbcdbcd");
    EXPECT_EQ(wide.At(0, 1).G(), 9);
}

TEST(ZDrawerToZBitmap, AlphaMaskEdgeCases) {
    ZAlphaMask full;
    full.SetSize({3, 2});
    full.Fill(255);
    struct Case {
        const char* name;
        ZRect rect;
        ZPoint origin;
        ZRect clip;
        const char* row10; // columns 8 to 14 of row 10
    } cases[] = {
        {"exact", {10, 10, 12, 11}, {0, 0}, {0, 0, 19, 19}, "..xxx.."},
        {"cut to the mask", {10, 10, 20, 20}, {0, 0}, {0, 0, 19, 19}, "..xxx.."},
        {"origin (1, 0)", {10, 10, 12, 11}, {1, 0}, {0, 0, 19, 19}, "..xx..."},
        {"origin (-2, 0)", {10, 10, 12, 11}, {-2, 0}, {0, 0, 19, 19}, "....x.."},
        {"left half clipped", {10, 10, 12, 11}, {0, 0}, {11, 0, 19, 19}, "...xx.."},
        {"origin past the mask", {10, 10, 12, 11}, {3, 0}, {0, 0, 19, 19}, "......."},
        {"inverted", {12, 10, 10, 11}, {0, 0}, {0, 0, 19, 19}, "......."},
    };
    for (const Case& t : cases) {
        ZBitmap target(ZSize{20, 20});
        target.Fill(0x80FFFFFFu);
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        drawer.SetClipRect(t.clip);
        drawer.AlphaMask(t.rect, full, t.origin, ZColor(0xFFFF0000u), kBlendAlphaBlend);
        std::string row;
        for (int32_t x = 8; x <= 14; ++x)
            row += target.At(x, 10).value == 0x80FF0000u   ? 'x'
                   : target.At(x, 10).value == 0x80FFFFFFu ? '.'
                                                           : '?';
        EXPECT_EQ(row, t.row10) << t.name;
    }
    // Coverage 128 at alpha 255 gives E = 128, (255 * 128) >> 8 over black;
    // Copy stores it, and stores
    // coverage 0 as the colour with alpha 0.
    ZAlphaMask half;
    half.SetSize({2, 1});
    half.At(0, 0) = 128;
    half.At(1, 0) = 0;
    ZBitmap target(ZSize{2, 1});
    target.Fill(0xFF000000u);
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    drawer.AlphaMask({0, 0, 1, 0}, half, {0, 0}, ZColor(0xFFFFFFFFu), kBlendAlphaBlend);
    EXPECT_EQ(target.At(0, 0).value, 0xFF7F7F7Fu);
    EXPECT_EQ(target.At(1, 0).value, 0xFF000000u);
    drawer.AlphaMask({0, 0, 1, 0}, half, {0, 0}, ZColor(0xFF123456u), kBlendCopy);
    EXPECT_EQ(target.At(0, 0).value, 0x80123456u);
    EXPECT_EQ(target.At(1, 0).value, 0x00123456u);
    // None and 27 draw nothing and leave the flag.
    target.ClearChanged();
    for (int32_t mode : {0, 27})
        drawer.AlphaMask({0, 0, 1, 0}, half, {0, 0}, ZColor(0xFFFFFFFFu), (ZBlendMode)mode);
    EXPECT_FALSE(target.IsChanged());
    EXPECT_EQ(target.At(0, 0).value, 0x80123456u);
}

TEST(ZDrawerToZBitmap, AlignedTextIsCutByTheClipNotTheRectangle) {
    RandomGlyphFont font;
    ZBitmap target(ZSize{30, 10});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    // A single line wider than its rectangle paints past the rectangle.
    target.Fill(0xFFFFFFFFu);
    drawer.AlignedTextOut(font, {0, 0, 5, 9}, ZString("AAAAAA"), kTextSingleLine, ZColor(0xFF000000u),
                          kBlendCopy);
    EXPECT_NE(target.At(17, 1).value, 0xFFFFFFFFu);
    EXPECT_EQ(target.At(21, 1).value, 0xFFFFFFFFu);
    // A clip narrower than the text cuts the glyph columns outside it.
    target.Fill(0xFFFFFFFFu);
    drawer.SetClipRect({0, 0, 4, 9});
    drawer.AlignedTextOut(font, {0, 0, 29, 9}, ZString("AAAAAA"), kTextSingleLine, ZColor(0xFF000000u),
                          kBlendCopy);
    EXPECT_NE(target.At(4, 1).value, 0xFFFFFFFFu);
    EXPECT_EQ(target.At(5, 1).value, 0xFFFFFFFFu);
    // No face, or mode None: nothing, and the flag stays down.
    ZFont empty;
    target.ClearChanged();
    drawer.SetClipRect({0, 0, 29, 9});
    drawer.AlignedTextOut(empty, {0, 0, 29, 9}, ZString("AAA"), 0, ZColor(0xFF000000u), kBlendCopy);
    drawer.AlignedTextOut(font, {0, 0, 29, 9}, ZString("AAA"), 0, ZColor(0xFF000000u), kBlendNone);
    drawer.AlignedTextOut(font, {0, 0, 29, 9}, ZString(""), 0, ZColor(0xFF000000u), kBlendCopy);
    EXPECT_FALSE(target.IsChanged());
}

TEST(ZDrawerToZBitmap, StretchesGoThroughTheDeviceForTargetsWithASystemBitmap) {
    InstallGdiSystemBitmapService();
    {
        ZBitmap target;
        target.CreateDirectGdiBitmap({4, 4});
        target.Fill(0xFF000000u);
        ZBitmap direct;
        direct.CreateDirectGdiBitmap({2, 2});
        direct.Fill(0xFF0000FFu);
        ZBitmap plain(ZSize{2, 2});
        plain.Fill(0xFF00FF00u);
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        platform::GdiSetCallLog(true);
        drawer.StretchBlt(ZRect{0, 0, 3, 3}, direct, {0, 0, 1, 1}, 255, kBlendCopy); // device StretchBlt
        drawer.StretchBlt(ZRect{0, 0, 1, 1}, plain, {0, 0, 1, 1}, 255, kBlendCopy);  // loop: no source bitmap
        drawer.StretchBlt(ZRect{2, 2, 3, 3}, plain, {0, 0, 1, 1}, 255, kBlendAlphaBlend); // device AlphaBlend
        drawer.StretchBltH({0, 0, 3, 0}, plain, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
        drawer.StretchBltV({0, 0, 0, 3}, plain, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
        drawer.StretchBlt(ZRect{0, 0, 0, 0}, plain, {0, 0, 1, 1}, 255, kBlendAdd); // loop
        std::vector<std::string> calls;
        for (const std::string& line : platform::GdiTakeCallLog())
            if (line.rfind("StretchBlt ", 0) == 0 || line.rfind("AlphaBlend ", 0) == 0)
                calls.push_back(line.substr(0, line.find(' ')));
        platform::GdiSetCallLog(false);
        EXPECT_EQ(calls, (std::vector<std::string>{"StretchBlt", "AlphaBlend", "AlphaBlend", "AlphaBlend"}));
        EXPECT_EQ(target.At(3, 1).value, 0xFF0000FFu);
        EXPECT_EQ(target.At(1, 1).value, 0xFF00FF00u);
        EXPECT_EQ(target.At(3, 3).value, 0xFF00FF00u);
    }
    SetSystemBitmapService(nullptr);
}

// Sections of plain memory (the default service), which no context can
// draw on, take the loops: the blits come out as on bitmaps without one.
TEST(ZDrawerToZBitmap, BlitsIntoMemorySectionsTakeTheLoops) {
    SetSystemBitmapService(nullptr);
    auto draw = [](bool sections) {
        ZBitmap target, source;
        if (sections) {
            target.CreateDirectGdiBitmap({8, 8});
            source.CreateDirectGdiBitmap({2, 2});
        } else {
            target.SetSize({8, 8});
            source.SetSize({2, 2});
        }
        target.Fill(0xFF000000u);
        source.Fill(0x80FF4020u);
        source.At(1, 1) = ZColor(0xFF00FF00u);
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        drawer.BitBlt({0, 0, 1, 1}, source, {0, 0}, 255, kBlendAlphaBlend);
        drawer.PatBlt({2, 0, 7, 1}, source, {0, 0, 1, 1}, 200, kBlendAlphaBlend);
        drawer.StretchBlt(ZRect{0, 2, 3, 5}, source, {0, 0, 1, 1}, 255, kBlendCopy);
        drawer.StretchBlt(ZRect{4, 2, 7, 5}, source, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
        drawer.StretchBltH({0, 6, 7, 6}, source, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
        drawer.StretchBltV({7, 0, 7, 7}, source, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
        return PixelsOf(target);
    };
    const std::vector<uint32_t> plain = draw(false);
    EXPECT_EQ(draw(true), plain);
    EXPECT_EQ(plain[1 * 8 + 1], 0xFF00FF00u);
}

// An 11 x 11 sector drawn in Copy of an opaque colour: '#' drawn, '.' kept.
std::vector<std::string> ArcMap(double a1, double a2, ZRect clip = {0, 0, 10, 10}) {
    ZBitmap source(ZSize{11, 11});
    source.Fill(0xFF000000u);
    ZBitmap target(ZSize{11, 11});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    drawer.SetClipRect(clip);
    drawer.StretchBltArc({0, 0, 10, 10}, source, {0, 0, 10, 10}, a1, a2, 255, kBlendCopy);
    std::vector<std::string> map;
    for (int32_t y = 0; y < 11; ++y) {
        std::string row;
        for (int32_t x = 0; x < 11; ++x)
            row += target.At(x, y).value == 0xFF000000u ? '#' : '.';
        map.push_back(row);
    }
    return map;
}

TEST(ZDrawerToZBitmap, ArcSectors) {
    const std::string all(11, '#'), none(11, '.');
    // pi / 2 to 3 pi / 2: the upper half and the centre row.
    std::vector<std::string> upper(11, none);
    std::fill(upper.begin(), upper.begin() + 6, all);
    EXPECT_EQ(ArcMap(M_PI / 2, 3 * M_PI / 2), upper);
    EXPECT_EQ(ArcMap(3 * M_PI / 2, M_PI / 2), upper);
    // 0 to pi: the left half and the centre column above the centre.
    std::vector<std::string> left(11, "#####......");
    for (int32_t y = 0; y < 5; ++y)
        left[y] = "######.....";
    EXPECT_EQ(ArcMap(0, M_PI), left);
    // 3 pi / 2 alone: the centre and the row right of it.
    std::vector<std::string> ray(11, none);
    ray[5] = ".....######";
    EXPECT_EQ(ArcMap(3 * M_PI / 2, 3 * M_PI / 2), ray);
    // Negative angles are not wrapped: only the wedge just left of down.
    const std::vector<std::string> wedge = ArcMap(-0.5, 0.5);
    EXPECT_EQ(wedge[10], "...##......");
    EXPECT_EQ(wedge[5], none);
    // A clip shows exactly the unclipped sector inside it.
    const std::vector<std::string> whole = ArcMap(0.5, 2 * M_PI - 0.5);
    const std::vector<std::string> clipped = ArcMap(0.5, 2 * M_PI - 0.5, {3, 2, 9, 10});
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 11; ++x)
            EXPECT_EQ(clipped[y][x], x >= 3 && x <= 9 && y >= 2 ? whole[y][x] : '.') << x << "," << y;
    EXPECT_EQ(whole[10][5], '.'); // the wedge at the bottom stays open
    EXPECT_EQ(whole[0][5], '#');
}

TEST(ZDrawerToZBitmap, ArcTruncatesItsSourcePositions) {
    const ZBitmap source = LetterRow(2);
    ZBitmap target(ZSize{5, 1});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    drawer.StretchBltArc({0, 0, 4, 0}, source, {0, 0, 1, 0}, 0, 7, 255, kBlendCopy);
    EXPECT_EQ(RowLetters(target, 0), "aaaab");
    // A source rectangle that starts past the last column draws nothing.
    target.Fill(0xFFFFFFFFu);
    drawer.StretchBltArc({0, 0, 4, 0}, source, {2, 0, 5, 0}, 0, 7, 255, kBlendCopy);
    EXPECT_EQ(RowLetters(target, 0), ".....");
}

// Copy of an opaque picture whose quarters are a, b (top) and c, d (bottom).
std::vector<std::string> TurnedQuarters(float angle, ZRect clip = {0, 0, 7, 7},
                                        ZRect sourceRect = {0, 0, 7, 7}) {
    ZBitmap source(ZSize{8, 8});
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            source.At(x, y) = ZColor(0xFF000000u | (uint32_t)('a' + (x >= 4) + 2 * (y >= 4)));
    ZBitmap target(ZSize{8, 8});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&target);
    drawer.SetClipRect(clip);
    drawer.RotatedBlt({0, 0, 7, 7}, source, sourceRect, angle, 255, kBlendCopy);
    std::vector<std::string> map;
    for (int32_t y = 0; y < 8; ++y)
        map.push_back(RowLetters(target, y));
    return map;
}

TEST(ZDrawerToZBitmap, RotatedBltTurnsAboutTheCentre) {
    // A quarter turn counter-clockwise: the top-right quarter comes to the
    // top left. Interior pixels of each quarter are checked; rims may drop.
    const auto quarter = TurnedQuarters((float)(M_PI / 2));
    EXPECT_EQ(quarter[2][2], 'b');
    EXPECT_EQ(quarter[5][2], 'a');
    EXPECT_EQ(quarter[2][5], 'd');
    EXPECT_EQ(quarter[5][5], 'c');
    const auto back = TurnedQuarters((float)(-M_PI / 2));
    EXPECT_EQ(back[2][5], 'a');
    EXPECT_EQ(back[2][2], 'c');
    // An eighth turn leaves the corners alone.
    const auto eighth = TurnedQuarters((float)(M_PI / 4));
    EXPECT_EQ(eighth[0][0], '.');
    EXPECT_EQ(eighth[7][7], '.');
    EXPECT_NE(eighth[3][3], '.');
    // A clip shows exactly the unclipped result inside it.
    const auto whole = TurnedQuarters(0.7f);
    const auto clipped = TurnedQuarters(0.7f, {2, 1, 6, 7});
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(clipped[y][x], x >= 2 && x <= 6 && y >= 1 ? whole[y][x] : '.') << x << "," << y;
    // A destination one pixel wide, an inverted source rectangle, or one
    // wholly outside the bitmap draw nothing; one reaching past the bitmap
    // draws only where its samples fall inside.
    const std::vector<std::string> blank(8, std::string(8, '.'));
    EXPECT_EQ(TurnedQuarters(0.3f, {0, 0, 7, 7}, {7, 0, 0, 7}), blank);
    EXPECT_EQ(TurnedQuarters(0.3f, {0, 0, 7, 7}, {8, 8, 15, 15}), blank);
    const auto past = TurnedQuarters(0.0f, {0, 0, 7, 7}, {4, 4, 11, 11});
    EXPECT_EQ(past[0], "dddd....");
    EXPECT_EQ(past[4], "........");
}

} // namespace
