/*
 * Checks the drawer's compound painters by the primitive calls they make, not by pixels. A
 * recorder overrides the primitives and turns their calls into lines of text; a test runs a
 * painter, takes the lines and compares them with literals, so order counts as much as arguments.
 * Rectangles include their right and bottom edges: 0,0,9,9 is ten pixels wide. The recorder keeps
 * its clip between calls, so a test that narrows it sets it back before going on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "tests/support/ZRecordingDrawer.h"

namespace {

std::string Hex(ZColor c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", c.value);
    return buffer;
}

// Records the source rectangles, origins, colours and directions as well.
class PainterRecorder : public ZRecordingDrawer {
public:
    // The using declaration that follows keeps the base's other StretchBlt overloads visible; the
    // override further down would hide them.
    PainterRecorder() : ZRecordingDrawer(100, 100) {}
    using ZRecordingDrawer::StretchBlt;
    void PatBlt(ZRect r, const ZBitmap&, ZRect s, uint8_t, ZBlendMode) override {
        Add("PatBlt", Text(r) + " " + Text(s));
    }
    void BitBlt(ZRect r, const ZBitmap&, ZPoint o, uint8_t, ZBlendMode) override {
        Add("BitBlt", Text(r) + " " + Text(o));
    }
    void StretchBlt(ZRect r, const ZBitmap&, ZRect s, uint8_t, ZBlendMode) override {
        Add("StretchBlt", Text(r) + " " + Text(s));
    }
    void StretchBltH(ZRect r, const ZBitmap&, ZRect s, uint8_t, ZBlendMode) override {
        Add("StretchBltH", Text(r) + " " + Text(s));
    }
    void StretchBltV(ZRect r, const ZBitmap&, ZRect s, uint8_t, ZBlendMode) override {
        Add("StretchBltV", Text(r) + " " + Text(s));
    }
    // The mode is written as its number: 12 for kBlendCopy and 1 for kBlendAlphaBlend, which tells
    // border from fill in the frame tests.
    void Rectangle(ZRect r, ZColor c, ZBlendMode m) override {
        Add("Rectangle", Text(r) + " " + Hex(c) + " " + std::to_string(m));
    }
    void FillRectangle(ZRect r, ZColor c, ZBlendMode m) override {
        Add("FillRectangle", Text(r) + " " + Hex(c) + " " + std::to_string(m));
    }
    void FillRectangleGradient(ZRect r, ZColor a, ZColor b, int32_t direction, ZBlendMode) override {
        Add("FillRectangleGradient", Text(r) + " " + Hex(a) + " " + Hex(b) + " " + std::to_string(direction));
    }
    void RoundRectangle(ZRect r, int32_t radius, ZColor, ZBlendMode) override {
        Add("RoundRectangle", Text(r) + " " + std::to_string(radius));
    }
    void FillRoundRectangle(ZRect r, int32_t radius, ZColor, ZBlendMode) override {
        Add("FillRoundRectangle", Text(r) + " " + std::to_string(radius));
    }
    // The clip belongs in the line because a rounded corner is a whole disc cut down by the clip;
    // centre and radius alone would not show which quarter is visible.
    void FillCircle(ZPoint c, int32_t radius, ZColor, ZBlendMode) override {
        Add("FillCircle", Text(c) + " " + std::to_string(radius) + " clip " + Text(clip));
    }
    void FillPolygon(const ZPointArray& points, ZColor c, ZBlendMode, const ZPoint&) override {
        std::string text;
        for (const ZPoint& p : points)
            text += Text(p) + " ";
        Add("FillPolygon", text + Hex(c));
    }
    void PolyLine(const ZPointArray& points, const ZPen& pen, const ZPoint&) override {
        Add("PolyLine", std::to_string(points.Count()) + " points width " + std::to_string(pen.width));
    }
    // Hands over the recorded lines and leaves the list empty, so the next expectation in the same
    // test sees new calls alone.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// The two low bits choose the primitive: 0 gives StretchBlt, 1 StretchBltV, 2 StretchBltH, and
// both bits together PatBlt.
TEST(ZDrawerPainters, BitmapLayoutPicksTheSlot) {
    PainterRecorder d;
    const ZBitmap bitmap(ZSize{4, 4});
    const ZRect rect{0, 0, 9, 9}, source{0, 0, 3, 3};
    const char* slots[] = {"StretchBlt", "StretchBltV", "StretchBltH", "PatBlt"};
    for (uint32_t layout = 0; layout < 4; ++layout) {
        d.DrawBitmapLayout(rect, bitmap, source, layout, 255, kBlendAlphaBlend);
        EXPECT_EQ(d.Take(), std::vector<std::string>{std::string(slots[layout]) + " 0,0,9,9 0,0,3,3"});
    }
    // Bit 2 draws nothing, above it the low byte counts.
    for (uint32_t layout : {4u, 7u, 0x100u + 4})
        d.DrawBitmapLayout(rect, bitmap, source, layout, 255, kBlendAlphaBlend);
    // Layout 8 is invalid, yet an empty bitmap returns before the flags are examined, so nothing
    // is thrown here.
    d.DrawBitmapLayout(rect, ZBitmap(), source, 8, 255, kBlendAlphaBlend);
    EXPECT_TRUE(d.Take().empty());
    try {
        d.DrawBitmapLayout(rect, bitmap, source, 8, 255, kBlendAlphaBlend);
        FAIL() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), "Invalid bitmap layout flags specified for processing.");
    }
}

// The factor is the smaller of the scale and the extent divided by both borders, where the extent
// is right minus left. Results are truncated: 0.725 * 20 = 14.5 gives 14. At scale 1.5 the room is
// 99 / 20 = 4.95, so 1.5 stands and 10 becomes 15.
TEST(ZDrawerPainters, FitBorders) {
    struct Case {
        ZRect rect;
        ZSize borders;
        double scale;
        bool scaled;
        ZSize out;
    } cases[] = {
        {{0, 0, 29, 99}, {20, 5}, 1, true, {14, 3}}, // min(1, 29 / 40) = 0.725
        {{0, 0, 99, 99}, {10, 10}, 1, false, {10, 10}}, {{0, 0, 99, 99}, {10, 10}, 1.5, true, {15, 15}},
        {{0, 0, 99, 9}, {10, 10}, 1, true, {4, 4}}, // min(1, 9 / 20) = 0.45
        {{0, 0, 99, 99}, {0, 10}, 0.5, true, {0, 5}},
    };
    for (const Case& t : cases) {
        // Starts as the opposite of the expected value, so the test passes only if FitBorders
        // writes the flag.
        bool scaled = !t.scaled;
        ZSize borders = t.borders;
        ZDrawer::FitBorders(t.rect, scaled, borders, t.scale);
        EXPECT_EQ(scaled, t.scaled);
        EXPECT_EQ(borders, t.out) << t.rect.right << " " << t.scale;
    }
}

// A full paint makes nine calls: top and bottom edges, four corners, left and right edges, then
// the middle. The three layout arguments belong to the middle, the top and bottom edges, and the
// left and right edges, in that order.
TEST(ZDrawerPainters, NinePartBitmapInItsOrder) {
    PainterRecorder d;
    const ZBitmap bitmap(ZSize{9, 9});
    // Same size, scale 1: one BitBlt.
    d.DrawBitmapBorders({5, 5, 13, 13}, bitmap, {0, 0, 8, 8}, {3, 3}, 0, 0, 0, 255, kBlendAlphaBlend, 1);
    EXPECT_EQ(d.Take(), std::vector<std::string>{"BitBlt 5,5,13,13 0,0"});
    // The target is 20 by 30 and the source 9 by 9. The right corners start at 20 - 3 = 17 in the
    // target and 9 - 3 = 6 in the source, the lower ones at 30 - 2 = 28 and 9 - 2 = 7.
    d.DrawBitmapBorders({0, 0, 19, 29}, bitmap, {0, 0, 8, 8}, {3, 2}, kLayoutPattern, kLayoutStretch,
                        kLayoutHPattern, 255, kBlendAlphaBlend, 1);
    EXPECT_EQ(d.Take(), (std::vector<std::string>{
                            "StretchBlt 3,0,16,1 3,0,5,1",   // top edge
                            "StretchBlt 3,28,16,29 3,7,5,8", // bottom edge
                            "BitBlt 0,0,2,1 0,0",            // corners
                            "BitBlt 0,28,2,29 0,7", "BitBlt 17,0,19,1 6,0", "BitBlt 17,28,19,29 6,7",
                            "StretchBltV 0,2,2,27 0,2,2,6", // left and right edges
                            "StretchBltV 17,2,19,27 6,2,8,6",
                            "PatBlt 3,2,16,27 3,2,5,6", // middle
                        }));
    // Borders wider than half the bitmap are cut to (31 - 1) / 2 = 15; a
    // destination too small scales the corners.
    const ZBitmap wide(ZSize{31, 31});
    d.DrawBitmapBorders({0, 0, 19, 19}, wide, {0, 0, 30, 30}, {20, 20}, 0, 0, 0, 255, kBlendAlphaBlend, 1);
    const auto calls = d.Take();
    ASSERT_EQ(calls.size(), 9u);
    // f = min(1, 19 / 30): L = trunc(0.6333 * 15) = 9.
    EXPECT_EQ(calls[2], "StretchBlt 0,0,8,8 0,0,14,14");
    // Measured back from the far edges: 20 - 9 = 11 in the target, 31 - 15 = 16 in the source.
    EXPECT_EQ(calls[5], "StretchBlt 11,11,19,19 16,16,30,30");
    // No borders: the middle's layout over the whole.
    d.DrawBitmapBorders({0, 0, 19, 19}, bitmap, {0, 0, 8, 8}, {0, 0}, kLayoutPattern, 0, 0, 255,
                        kBlendAlphaBlend, 1);
    EXPECT_EQ(d.Take(), std::vector<std::string>{"PatBlt 0,0,19,19 0,0,8,8"});
}

TEST(ZDrawerPainters, GradientLinesAndKinds) {
    PainterRecorder d;
    const ZColor a(0xFF000000u), b(0x80FFFFFFu);
    // One column wide: c1.
    d.PaintGradientLine({3, 0, 3, 9}, a, b, 1, kBlendCopy);
    EXPECT_EQ(d.Take(), std::vector<std::string>{"FillRectangle 3,0,3,9 FF000000 12"});
    // Strips measured from the unclipped edge: rows 0..4 clipped to 2..3.
    d.clip = {0, 2, 99, 3};
    // The divisor is the unclipped height, 4. Row 3 has t = 3 * 255 / 4 = 191, colour 255 * 191 >>
    // 8 = 190 (BE) and alpha (255 * 64 + 128 * 191) >> 8 = 159 (9F).
    d.PaintGradientLine({0, 0, 9, 4}, a, b, 2, kBlendCopy);
    // t = 2 * 255 / 4 = 127: (0 * 128 + 255 * 127) >> 8 = 126, alpha (255 * 128 + 128 * 127) >> 8 = 191;
    // then t = 191.
    EXPECT_EQ(d.Take(), (std::vector<std::string>{"FillRectangle 0,2,9,2 BF7E7E7E 12",
                                                  "FillRectangle 0,3,9,3 9FBEBEBE 12"}));
    d.clip = {0, 0, 99, 99};
    const ZRect r{0, 0, 9, 9};
    // Kinds -1 and 8 draw nothing; the eight between make the twelve calls below. Kinds 0 to 3 run
    // down and 4 to 7 across: forward, reversed, then two that mirror at the middle, where ten
    // rows split into 0..4 and 5..9.
    for (int32_t kind = -1; kind <= 8; ++kind)
        d.FillGradient(r, a, b, kind, kBlendCopy);
    EXPECT_EQ(d.Take(), (std::vector<std::string>{
                            "FillRectangleGradient 0,0,9,9 FF000000 80FFFFFF 2",
                            "FillRectangleGradient 0,0,9,9 80FFFFFF FF000000 2",
                            "FillRectangleGradient 0,0,9,4 FF000000 80FFFFFF 2",
                            "FillRectangleGradient 0,5,9,9 80FFFFFF FF000000 2",
                            "FillRectangleGradient 0,0,9,4 80FFFFFF FF000000 2",
                            "FillRectangleGradient 0,5,9,9 FF000000 80FFFFFF 2",
                            "FillRectangleGradient 0,0,9,9 FF000000 80FFFFFF 1",
                            "FillRectangleGradient 0,0,9,9 80FFFFFF FF000000 1",
                            "FillRectangleGradient 0,0,4,9 FF000000 80FFFFFF 1",
                            "FillRectangleGradient 5,0,9,9 80FFFFFF FF000000 1",
                            "FillRectangleGradient 0,0,4,9 80FFFFFF FF000000 1",
                            "FillRectangleGradient 5,0,9,9 FF000000 80FFFFFF 1",
                        }));
    d.PaintGradientLine({5, 0, 4, 9}, a, b, 1, kBlendCopy);
    EXPECT_TRUE(d.Take().empty());
}

// The frame covers columns 10..29 and rows 20..39. Without fill both fill colours are zero, alpha
// included, and no fill call is expected. With fill the two are equal, and plain fills are
// expected instead of gradients.
ZFrameStyle Frame(int32_t shape, int32_t width, int32_t corner, bool fill = true) {
    ZFrameStyle f;
    f.rect = {10, 20, 29, 39};
    f.borderWidth = width;
    f.cornerSize = corner;
    f.borderColor = ZColor(0xFF112233u);
    f.fillColor = fill ? ZColor(0xFF445566u) : ZColor(0);
    f.fillColor2 = f.fillColor;
    f.borderMode = kBlendCopy;
    f.fillMode = kBlendAlphaBlend;
    f.shape = shape;
    return f;
}

// The fill comes before the border, and the bars do not overlap: at width 2 the side bars take the
// full height while the top and bottom ones run from 12 to 27 between them. Open corners shorten
// the side bars too: at width 3 they cover rows 23..36.
TEST(ZDrawerPainters, FrameShapes) {
    struct Case {
        const char* name;
        ZFrameStyle frame;
        std::vector<std::string> calls;
    } cases[] = {
        {"plain, width 0: still an outline",
         Frame(0, 0, 0),
         {"FillRectangle 10,20,29,39 FF445566 1", "Rectangle 10,20,29,39 FF112233 12"}},
        {"plain, width 2: bars",
         Frame(0, 2, 0, false),
         {"FillRectangle 10,20,11,39 FF112233 12", "FillRectangle 28,20,29,39 FF112233 12",
          "FillRectangle 12,20,27,21 FF112233 12", "FillRectangle 12,38,27,39 FF112233 12"}},
        {"rounded", Frame(1, 1, 4), {"FillRoundRectangle 10,20,29,39 4", "RoundRectangle 10,20,29,39 4"}},
        {"rounded without a radius is plain", Frame(1, 1, 0, false), {"Rectangle 10,20,29,39 FF112233 12"}},
        {"left and right bars, corners open",
         Frame(5, 3, 0, false),
         {"FillRectangle 10,23,12,36 FF112233 12", "FillRectangle 27,23,29,36 FF112233 12"}},
        {"top bar only", Frame(6, 3, 0, false), {"FillRectangle 13,20,26,22 FF112233 12"}},
        {"bottom bar, plain form", Frame(7, 1, 0, false), {"FillRectangle 11,39,28,39 FF112233 12"}},
        {"chamfer as wide as the border: fill only",
         Frame(9, 4, 4),
         {"FillRectangle 14,24,25,35 FF445566 1"}},
        {"stepped corners",
         Frame(10, 2, 0, false),
         {"FillRectangle 11,20,27,20 FF112233 12", "FillRectangle 11,39,27,39 FF112233 12",
          "FillRectangle 10,21,28,21 FF112233 12", "FillRectangle 10,38,28,38 FF112233 12",
          "FillRectangle 10,22,11,37 FF112233 12", "FillRectangle 28,22,29,37 FF112233 12"}},
        {"past 10 with a wide border: fill only", Frame(11, 2, 0), {"FillRectangle 12,22,27,37 FF445566 1"}},
        {"nothing to paint", Frame(0, 1, 0, false), {}},
    };
    // Index 10 is the last case. Its border colour gets alpha 0 and it has no fill, so neither
    // part draws. A case inserted before it shifts this index.
    cases[10].frame.borderColor = ZColor(0x00112233u);
    for (Case& t : cases) {
        PainterRecorder d;
        d.PaintFrame(t.frame);
        EXPECT_EQ(d.Take(), t.calls) << t.name;
    }
}

TEST(ZDrawerPainters, FrameCornersAndChamfers) {
    PainterRecorder d;
    // Quarter discs, each under a clip narrowed to its corner square.
    d.PaintFrame(Frame(2, 3, 0, false));
    auto calls = d.Take();
    ASSERT_EQ(calls.size(), 8u);
    // The centre is the corner moved in by the border width, 10 + 3 and 20 + 3; the clip is the 3
    // by 3 square at that corner.
    EXPECT_EQ(calls[0], "FillCircle 13,23 3 clip 10,20,12,22");
    EXPECT_EQ(calls[2], "FillCircle 26,36 3 clip 27,37,29,39");
    EXPECT_EQ(calls[4], "FillRectangle 10,23,12,36 FF112233 12");
    // A narrowed clip left behind would cut off whatever is painted next.
    EXPECT_EQ(d.clip, (ZRect{0, 0, 99, 99}));
    // A corner square outside the clip is skipped.
    d.clip = {0, 0, 20, 99};
    // The clip ends at column 20 and the right corner squares start at 27, so two of the four
    // discs drop out. The four bars are still issued.
    d.PaintFrame(Frame(2, 3, 0, false));
    calls = d.Take();
    EXPECT_EQ(calls.size(), 6u);
    d.clip = {0, 0, 99, 99};
    // Chamfers wider than the border: an inner polygon, four corner pieces
    // and the bars.
    d.PaintFrame(Frame(9, 2, 5));
    calls = d.Take();
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0], "FillPolygon 12,25 12,34 15,37 24,37 28,34 28,25 24,21 15,21 FF445566");
    EXPECT_EQ(calls[1], "FillPolygon 10,25 12,25 16,22 16,20 FF112233");
    EXPECT_EQ(calls[5], "FillRectangle 10,26,11,33 FF112233 12");
    // A one-pixel chamfered outline: the octagon filled and closed.
    d.PaintFrame(Frame(9, 1, 5));
    calls = d.Take();
    ASSERT_EQ(calls.size(), 2u);
    // Eight corners make nine points because the outline returns to its start.
    EXPECT_EQ(calls[1], "PolyLine 9 points width 1");
}

} // namespace

namespace {

// Tells the two ways of drawing a mask apart: at its own size through AlphaMask, otherwise through
// StretchBlt with a bitmap that carries the colour.
class FittedRecorder : public PainterRecorder {
public:
    void AlphaMask(ZRect r, const ZAlphaMask&, ZPoint o, ZColor, ZBlendMode) override {
        Add("AlphaMask", Text(r) + " " + Text(o));
    }
    // The test's mask is filled with 255, so pixel 0,0 must equal the requested colour, 80102030.
    // Its alpha sits in the pixels, which is why the alpha argument stays 255.
    void StretchBlt(ZRect r, const ZBitmap& b, ZRect s, uint8_t alpha, ZBlendMode) override {
        Add("StretchBlt", Text(r) + " " + Text(s) + " " + std::to_string(alpha) + " " + Hex(b.At(0, 0)));
    }
};

// The flags place a mask that fits: 0 centres, 1 is left, 2 right, 8 top, 0x10 bottom. Centring 10
// by 6 in 20 by 20 gives offsets (20 - 10) / 2 = 5 and (20 - 6) / 2 = 7.
TEST(ZDrawerPainters, AlphaMaskFitted) {
    ZAlphaMask mask;
    mask.SetSize({10, 6});
    mask.Fill(255);
    const ZColor color(0x80102030u);
    struct Case {
        ZRect rect, source;
        // With 4 the width fills the target and the height stays: six rows in ten start at (10 -
        // 6) / 2 = 2. Without it, a target 5 wide halves the mask to 5 by 3, starting at row (10 -
        // 3) / 2 = 3.
        uint32_t flags;
        ZRect drawn;
        std::string call;
    } cases[] = {
        {{0, 0, 19, 19}, {0, 0, 9, 5}, 0, {5, 7, 14, 12}, "AlphaMask 5,7,14,12 0,0"},
        {{0, 0, 19, 19}, {2, 1, 5, 4}, 1 | 0x10, {0, 16, 3, 19}, "AlphaMask 0,16,3,19 2,1"},
        {{0, 0, 19, 19}, {0, 0, 9, 5}, 2 | 8, {10, 0, 19, 5}, "AlphaMask 10,0,19,5 0,0"},
        // Larger: shrunk to 5 x 3, the aspect kept.
        {{0, 0, 4, 9}, {0, 0, 9, 5}, 0, {0, 3, 4, 5}, "StretchBlt 0,3,4,5 0,0,9,5 255 80102030"},
        // Full width stretches across.
        {{0, 0, 29, 9}, {0, 0, 9, 5}, 4, {0, 2, 29, 7}, "StretchBlt 0,2,29,7 0,0,9,5 255 80102030"},
    };
    for (const Case& t : cases) {
        FittedRecorder d;
        EXPECT_EQ(d.DrawAlphaMaskFitted(t.rect, mask, t.source, t.flags, color, kBlendAlphaBlend), t.drawn);
        EXPECT_EQ(d.Take(), std::vector<std::string>{t.call});
    }
    FittedRecorder d;
    // Returned when nothing is drawn, for a target without width as for an empty mask; with
    // inclusive edges, -1 means zero size.
    const ZRect none{0, 0, -1, -1};
    EXPECT_EQ(d.DrawAlphaMaskFitted({0, 0, -1, 9}, mask, {0, 0, 9, 5}, 0, color, kBlendAlphaBlend), none);
    EXPECT_EQ(d.DrawAlphaMaskFitted({0, 0, 9, 9}, ZAlphaMask(), {0, 0, 9, 5}, 0, color, kBlendAlphaBlend),
              none);
    EXPECT_TRUE(d.Take().empty());
}

} // namespace
