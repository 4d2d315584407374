/*
 * Draws rectangles, rounded rectangles and ellipses and compares them with text maps that show one
 * character per pixel. Each ShapeCase goes through Draw, which picks the call, while a PenAndBrush
 * keeps the tools selected for one scope, and kLegend turns the pixels into characters. Further
 * tests compare a cut shape with the same shape on a larger surface and check clip regions, huge
 * boxes and the focus frame. A PenAndBrush is declared after its surface, so it is destroyed
 * first, while the context still exists.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/GdiTestSurface.h"

namespace {

using Map = std::vector<std::string>;
using namespace platform;

// The legend matches whole words, alpha included, so a pixel drawn with any alpha but 255 shows up
// as '?' and not as 'P' or 'B'.
constexpr uint32_t kBack = 0x11223344u, kPen = 0xFF0000FFu, kBrush = 0xFF00FF00u;
const std::map<uint32_t, char> kLegend = {{kBack, '.'}, {kPen, 'P'}, {kBrush, 'B'}};

// Selects a pen and a brush for the life of the object.
class PenAndBrush {
public:
    PenAndBrush(GdiDC dc, int32_t penStyle, int32_t penWidth, bool hollow) : dc(dc) {
        // Colours given without alpha: the shapes write alpha 255 themselves.
        pen = CreatePen(penStyle, penWidth, ZColor(kPen & 0xFFFFFF));
        brush = hollow ? GetStockObject(kGdiHollowBrush) : CreateSolidBrush(ZColor(kBrush & 0xFFFFFF));
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, brush);
    }
    ~PenAndBrush() {
        // The old tools go back before the deletes, so the context is not left holding a deleted
        // pen or brush.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        EXPECT_TRUE(DeleteObject(pen));
        // In the hollow case this is a stock object, and DeleteObject is expected to return true
        // for it as well.
        EXPECT_TRUE(DeleteObject(brush));
    }
    // Borrowed from the caller; it has to outlive this object, because the destructor selects into
    // it.
    GdiDC dc;
    GdiObject pen, brush, oldPen, oldBrush;
};

enum Shape { kRect, kRound, kEllipse };

// The corner sizes are read for kRound only. w and h give the size of the surface, not of the
// shape, and expected holds h strings of w characters.
struct ShapeCase {
    const char* name;
    Shape shape;
    GdiRect box;
    int32_t cornerW, cornerH;
    int32_t penStyle, penWidth;
    bool hollow;
    int32_t w, h;
    Map expected;
};

bool Draw(GdiDC dc, const ShapeCase& c) {
    switch (c.shape) {
    case kRect:
        return Rectangle(dc, c.box.left, c.box.top, c.box.right, c.box.bottom);
    case kRound:
        return RoundRect(dc, c.box.left, c.box.top, c.box.right, c.box.bottom, c.cornerW, c.cornerH);
    case kEllipse:
        return Ellipse(dc, c.box.left, c.box.top, c.box.right, c.box.bottom);
    }
    // Reached only with a value outside the enum, and then the caller's check fails.
    return false;
}

// Right and bottom are exclusive, so {1, 1, 2, 2} is one pixel. A wide pen grows inward: pen 2 in
// a 6 by 5 box leaves 2 by 1 for the brush. Without a pen the brush takes the whole box. The
// clipped rectangle shows only its right and bottom lines, since the other two lie off the
// surface. A corner of 100 in a 7 by 5 box is limited to the box and gives the same map as the
// ellipse of that size.
const ShapeCase kShapes[] = {
    {"rect 1x1", kRect, {1, 1, 2, 2}, 0, 0, kGdiPenSolid, 1, false, 3, 3, {"...", ".P.", "..."}},
    {"rect 3x3", kRect, {0, 0, 3, 3}, 0, 0, kGdiPenSolid, 1, false, 4, 4, {"PPP.", "PBP.", "PPP.", "...."}},
    {"rect no pen", kRect, {0, 0, 3, 2}, 0, 0, kGdiPenNull, 1, false, 4, 3, {"BBB.", "BBB.", "...."}},
    {"rect hollow", kRect, {0, 0, 4, 3}, 0, 0, kGdiPenSolid, 1, true, 4, 3, {"PPPP", "P..P", "PPPP"}},
    {"rect pen 2",
     kRect,
     {0, 0, 6, 5},
     0,
     0,
     kGdiPenSolid,
     2,
     false,
     6,
     5,
     {"PPPPPP", "PPPPPP", "PPBBPP", "PPPPPP", "PPPPPP"}},
    {"rect clipped", kRect, {-2, -2, 3, 2}, 0, 0, kGdiPenSolid, 1, false, 4, 3, {"BBP.", "PPP.", "...."}},
    {"rect inverted",
     kRect,
     {3, 3, 1, 1},
     0,
     0,
     kGdiPenSolid,
     1,
     false,
     4,
     4,
     {"....", "....", "....", "...."}},
    {"rect huge",
     kRect,
     {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
     0,
     0,
     kGdiPenSolid,
     1,
     false,
     3,
     2,
     {"BBB", "BBB"}},
    {"ellipse 7x5",
     kEllipse,
     {0, 0, 7, 5},
     0,
     0,
     kGdiPenSolid,
     1,
     false,
     7,
     5,
     {".PPPPP.", "PBBBBBP", "PBBBBBP", "PBBBBBP", ".PPPPP."}},
    {"ellipse 8x8",
     kEllipse,
     {0, 0, 8, 8},
     0,
     0,
     kGdiPenSolid,
     1,
     false,
     8,
     8,
     {"..PPPP..", ".PBBBBP.", "PBBBBBBP", "PBBBBBBP", "PBBBBBBP", "PBBBBBBP", ".PBBBBP.", "..PPPP.."}},
    {"ellipse 1x1", kEllipse, {0, 0, 1, 1}, 0, 0, kGdiPenSolid, 1, false, 1, 1, {"P"}},
    {"ellipse thin",
     kEllipse,
     {0, 0, 2, 8},
     0,
     0,
     kGdiPenNull,
     1,
     false,
     2,
     8,
     {"..", "BB", "BB", "BB", "BB", "BB", "BB", ".."}},
    {"round 8x6 corner 4",
     kRound,
     {0, 0, 8, 6},
     4,
     4,
     kGdiPenSolid,
     1,
     false,
     8,
     6,
     {".PPPPPP.", "PBBBBBBP", "PBBBBBBP", "PBBBBBBP", "PBBBBBBP", ".PPPPPP."}},
    {"round corner past box",
     kRound,
     {0, 0, 7, 5},
     100,
     100,
     kGdiPenSolid,
     1,
     false,
     7,
     5,
     {".PPPPP.", "PBBBBBP", "PBBBBBP", "PBBBBBP", ".PPPPP."}},
};

TEST(GdiShapes, PixelTables) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        GdiTestSurface s(c.w, c.h, kBack);
        PenAndBrush tools(s.dc, c.penStyle, c.penWidth, c.hollow);
        EXPECT_TRUE(Draw(s.dc, c));
        EXPECT_EQ(s.Map(kLegend), c.expected);
    }
}

// A shape cut by the surface's edges shows exactly the part a larger
// surface shows at the same place.
TEST(GdiShapes, ClippingCutsWithoutChangingTheShape) {
    // The boxes pass different edges of the small surface: all four, right and bottom, left and
    // bottom, and all four from far away, so that only the interior shows.
    const GdiRect boxes[] = {{-5, -3, 9, 6}, {2, 1, 30, 17}, {-20, 3, 4, 40}, {-1000, -1000, 1003, 1002}};
    for (Shape shape : {kRect, kRound, kEllipse}) {
        for (const GdiRect& box : boxes) {
            // The surface size and the map stay empty because the two surfaces are compared with
            // each other.
            ShapeCase c{"", shape, box, 9, 7, kGdiPenSolid, 2, false, 0, 0, {}};
            GdiTestSurface small(6, 5, kBack), large(60, 50, kBack);
            {
                PenAndBrush a(small.dc, c.penStyle, c.penWidth, false);
                ASSERT_TRUE(Draw(small.dc, c));
            }
            // The same offset of 20 is applied when reading the large surface. It leaves room
            // around the compared window, so the pixels that the small surface cuts off can be
            // drawn there.
            c.box = {box.left + 20, box.top + 20, box.right + 20, box.bottom + 20};
            {
                PenAndBrush b(large.dc, c.penStyle, c.penWidth, false);
                ASSERT_TRUE(Draw(large.dc, c));
            }
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(small.At(x, y), large.At(x + 20, y + 20)) << shape << " " << x << "," << y;
        }
    }
}

TEST(GdiShapes, HugeEllipseOnlyWalksWhatIsVisible) {
    GdiTestSurface s(4, 3, kBack);
    PenAndBrush tools(s.dc, kGdiPenSolid, 1, false);
    // The surface lies at the middle of the left edge of an enormous ellipse.
    EXPECT_TRUE(Ellipse(s.dc, 0, INT_MIN / 2 - 1, INT_MAX, INT_MAX / 2 + 2));
    // The box is 2147483650 rows high, more than an int32_t can hold, and centred on row 0. Near
    // that row the left edge is almost vertical, so the pen stays in column 0 on all three rows.
    EXPECT_EQ(s.Map(kLegend), (Map{"PBBB", "PBBB", "PBBB"}));
    EXPECT_TRUE(RoundRect(s.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX));
}

TEST(GdiShapes, ClipRegionLimitsDrawing) {
    GdiTestSurface s(7, 5, kBack);
    GdiObject region = CreateEllipticRgn(0, 0, 7, 5);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(SelectClipRgn(s.dc, region), kGdiRegionComplex);
    EXPECT_TRUE(DeleteObject(region)); // the context keeps its own copy
    {
        PenAndBrush tools(s.dc, kGdiPenNull, 1, false);
        // The rectangle covers far more than the surface, so the clip region alone shapes the
        // result. The map has the same outline as the 7 by 5 ellipse in the table.
        EXPECT_TRUE(Rectangle(s.dc, -10, -10, 20, 20));
    }
    EXPECT_EQ(s.Map(kLegend), (Map{".BBBBB.", "BBBBBBB", "BBBBBBB", "BBBBBBB", ".BBBBB."}));
    GdiRect box;
    EXPECT_EQ(GetClipBox(s.dc, box), kGdiRegionComplex);
    EXPECT_EQ(box.right, 7);
    // nullptr removes the clip, and the whole surface can be drawn on again.
    EXPECT_EQ(SelectClipRgn(s.dc, nullptr), kGdiRegionSimple);
    // Left equals right, so the region holds no pixels. Selecting it is not the same as selecting
    // nullptr: the clip stays in force and is empty.
    GdiObject empty = CreateRectRgn(3, 3, 3, 9);
    EXPECT_EQ(SelectClipRgn(s.dc, empty), kGdiRegionNull);
    EXPECT_EQ(GetClipBox(s.dc, box), kGdiRegionNull);
    EXPECT_TRUE(DeleteObject(empty));
}

TEST(GdiShapes, EllipticRegionIsOneSpanPerRow) {
    GdiObject region = CreateEllipticRgn(10, 20, 17, 25);
    std::vector<GdiRect> rects;
    ASSERT_TRUE(GetRegionRects(region, rects));
    ASSERT_EQ(rects.size(), 5u);
    // This is the 7 by 5 ellipse moved by (10, 20). Its first row fills columns 1 to 5, which
    // gives 11 up to an exclusive 16, and row 2 spans the full width.
    EXPECT_EQ(rects[0].left, 11);
    EXPECT_EQ(rects[0].right, 16);
    EXPECT_EQ(rects[2].left, 10);
    EXPECT_EQ(rects[2].top, 22);
    EXPECT_EQ(rects[2].bottom, 23);
    EXPECT_TRUE(DeleteObject(region));
    // One row above the limit is refused as a whole; no shortened region comes back.
    EXPECT_EQ(CreateEllipticRgn(0, 0, 10, (int32_t)kGdiMaxRegionRows + 1), nullptr);
    EXPECT_EQ(GetGdiLastError(), kGdiErrorNotEnoughMemory);
}

TEST(GdiShapes, FocusRectInvertsEveryOtherFramePixelAndKeepsAlpha) {
    GdiTestSurface s(6, 5, 0x80000000u);
    const std::map<uint32_t, char> legend = {{0x80000000u, '.'}, {0x80FFFFFFu, 'X'}};
    EXPECT_TRUE(DrawFocusRect(s.dc, {0, 0, 5, 4}));
    // A frame pixel is inverted when its distances from the box's left and top add up to an even
    // number. On the bottom row, three down, that picks columns 1 and 3.
    EXPECT_EQ(s.Map(legend), (Map{"X.X.X.", "......", "X...X.", ".X.X..", "......"}));
    // Twice restores every pixel: no frame pixel is toggled twice.
    EXPECT_TRUE(DrawFocusRect(s.dc, {0, 0, 5, 4}));
    EXPECT_EQ(s.Pixels(), std::vector<uint32_t>(30, 0x80000000u));
    // A box one pixel wide, and an empty box.
    EXPECT_TRUE(DrawFocusRect(s.dc, {1, 0, 2, 5}));
    // The left and right edges are the same column here, and inverting it once for each would
    // cancel out. The pattern counts from the box's corner, so it starts at column 1, row 0.
    EXPECT_EQ(s.Map(legend), (Map{".X....", "......", ".X....", "......", ".X...."}));
    EXPECT_TRUE(DrawFocusRect(s.dc, {4, 4, 4, 9}));
}

} // namespace
