// The textured style's scroll-bar hooks and its painting of the parts that
// lists, trees, tab sets, menu bars and splitters draw through it.

#include <gtest/gtest.h>

#include <string>

#include "tests/gui/styles/StylePaintFixture.h"

namespace itempaint {

using namespace stylepaint;

constexpr ZColor kBlack(0xFF000000), kWhite(0xFFFFFFFF), kGrey(0xFF808080), kRed(0xFFFF0000),
    kGreen(0xFF00FF00), kBlue(0xFF0000FF);

class ItemPaint : public StylePaint {};

TEST_F(ItemPaint, ScrollBarHooksHandTheArrowLengthOfTheOrientation) {
    // The two lengths differ, so a length taken from the other orientation's record shows up.
    Load("<hscrollbar arrowsize='10'/><vscrollbar arrowsize='20'/>");
    auto* h = Make<TestScrollBar>(15, ZSize{100, 12});
    auto* v = Make<TestScrollBar>(16, ZSize{12, 100});
    ZInputEvent event;
    EXPECT_TRUE(style->ScrollBarClick(h, event));
    EXPECT_EQ(style->ScrollBarHitTest(v, ZPoint{5, 50}), 9);
    EXPECT_EQ(h->arrows, std::vector<int32_t>{10});
    EXPECT_EQ(v->arrows, std::vector<int32_t>{20});
    // A control without the scroll bar's view takes nothing.
    auto* plain = Make(15, ZSize{100, 12});
    // The control type is 15 here as well, so it is the missing view that decides.
    EXPECT_FALSE(style->ScrollBarClick(plain, event));
    EXPECT_EQ(style->ScrollBarHitTest(plain, ZPoint{5, 5}), 0);
}

TEST_F(ItemPaint, ItemCheckMaskByStateAndAlphaByTheDrawersFlags) {
    Load("", {}, "");
    // With white as the shape colour over black, the pixel reads directly as the mask's value
    // times the alphas.
    style->colors[1] = kWhite;
    auto* list = Make(4, ZSize{8, 8});
    const struct {
        // The low two bits choose the mask: 0 is off, 1 and 3 are on, 2 is half strength. 5 & 3 is
        // 1, so 5 is on.
        uint32_t check;
        uint8_t state;
        // Counts where the state lacks kControlEnabled, and twice there, on the mask and on the
        // shape colour: 255 x 0.5 x 0.5 = 63.75.
        float disabledAlpha;
        int32_t grey; // the middle pixel over black, within 2
    } cases[] = {
        {1, kControlEnabled, 1, 255},
        {3, kControlEnabled, 1, 255}, // only the low two bits count
        {0, kControlEnabled, 1, 0},
        {2, kControlEnabled, 1, 128},
        {5, kControlEnabled, 1, 255},
        {1, 0, 0.5f, 63},
        {1, 0, 1, 255}, // the shape colour is faded by it too
    };
    for (const auto& c : cases) {
        style->disabledAlpha = c.disabledAlpha;
        auto drawer = DrawerFor(list, ZSize{8, 8});
        drawer->SetControlState(c.state);
        style->PaintItemCheck(list, drawer.get(), c.check, ZRect{0, 0, 7, 7});
        EXPECT_NEAR(target.At(4, 4).G(), c.grey, 2) << c.check << " " << (int)c.state;
    }
}

// The list's selector is half transparent, so a selected item shows through it. The menu's pair
// has other colours, so the pixel tells which pair was painted. The argument sets the inversion of
// the list's selected item alone.
std::string ListItems(const std::string& selectedInversion) {
    return "<listcontrol>" + Plain("selector", "0000FF80") +
           Plain("selecteditem", "00FF00", "inversion='" + selectedInversion + "'") + "</listcontrol><menu>" +
           Plain("selector", "FF0000") + Plain("selecteditem", "FFFFFF", "inversion='Inverted'") + "</menu>";
}

TEST_F(ItemPaint, ItemBackgroundsAndTheInvertedFlag) {
    Load(ListItems("Inverted"));
    auto* list = Make(4, ZSize{10, 10});
    const struct {
        // Bit 8 marks the item as selected; 4 alone leaves it unselected.
        uint32_t itemFlags;
        bool current;
        // For the selected and current item, green goes down first and blue at alpha 0x80 over it:
        // green falls from 255 to 127 (7F), blue rises to 128 (80).
        uint32_t pixel;
        // flag is the control's paintedState afterwards, answer the return value: false where the
        // inversion applied, true where the state went back to paintedStateCopy.
        bool flag, answer;
    } cases[] = {
        {4 | 8, false, 0xFF00FF00, true, false}, // selected
        {4 | 8, true, 0xFF007F80, true, false},  // selected, the selector over it
        {4, true, 0xFF00007F, true, false},      // current only: the selector, the inversion still
        {4, false, 0xFF000000, false, true},     // neither: nothing, the flag as painting began
    };
    for (const auto& c : cases) {
        list->flags.paintedStateCopy = false;
        // Starts as the opposite of the expected value, so a call that left the flag alone would
        // fail.
        list->flags.paintedState = !c.flag;
        auto drawer = DrawerFor(list, ZSize{10, 10});
        EXPECT_EQ(style->PaintItemBackground(list, drawer.get(), ZRect{0, 0, 9, 9}, c.itemFlags, c.current),
                  c.answer);
        const ZColor got = target.At(5, 5);
        // Red is not compared, as the list's colours have none. The tolerance covers rounding in
        // the blend, such as 7F against 80.
        EXPECT_NEAR(got.G(), ZColor(c.pixel).G(), 2) << c.itemFlags << c.current;
        EXPECT_NEAR(got.B(), ZColor(c.pixel).B(), 2) << c.itemFlags << c.current;
        EXPECT_EQ(list->flags.paintedState, c.flag) << c.itemFlags << c.current;
    }
    // Menus take the menu's pair.
    auto* menu = Make(23, ZSize{10, 10});
    auto drawer = DrawerFor(menu, ZSize{10, 10});
    style->PaintItemBackground(menu, drawer.get(), ZRect{0, 0, 9, 9}, 4, true);
    EXPECT_EQ(target.At(5, 5), kRed);
    // "By the parent" sets the flag back to its value when painting began.
    Load(ListItems("By the parent"));
    // Copy and flag start out different, so the flag has to be written to end up true. "Inverted"
    // would make it true as well, which is why the answer is checked too: it was false there and
    // is true here.
    list->flags.paintedStateCopy = true;
    list->flags.paintedState = false;
    drawer = DrawerFor(list, ZSize{10, 10});
    EXPECT_TRUE(style->PaintItemBackground(list, drawer.get(), ZRect{0, 0, 9, 9}, 4 | 8, false));
    EXPECT_TRUE(list->flags.paintedState);
}

// --- Trees ---

class TreePaint : public ItemPaint {
protected:
    // A light shape colour: lines in it, the cross and the open box's inside black.
    void SetUp() override {
        ItemPaint::SetUp();
        Load("");
        style->colors[1] = kLine;
        tree = Make(4, ZSize{16, 16});
    }
    void Box(const ZRect& box, ZPoint cross, bool open) {
        // Each call paints on a fresh grey target, so nothing of an earlier box is left in the
        // pixel counts.
        auto drawer = DrawerFor(tree, ZSize{16, 16}, kGrey);
        style->PaintTreeBox(tree, drawer.get(), box, cross.x, cross.y, open);
    }
    static constexpr ZColor kLine{0xFFE0E0E0};
    TestControl* tree = nullptr;
};

TEST_F(TreePaint, ClosedBoxIsADiscWithACrossOpenOneARing) {
    // Centre (5, 5), radius 11 / 2 - 2 = 3, cross 3 in from the edges.
    Box(ZRect{0, 0, 10, 10}, ZPoint{5, 5}, false);
    // The disc covers 2 to 8 both ways, the cross 3 to 7 on row 5 and on column 5. (4, 4) lies in
    // the disc but off the cross.
    EXPECT_EQ(target.At(4, 4), kLine);
    EXPECT_EQ(target.At(5, 5), kBlack);
    EXPECT_EQ(target.At(3, 5), kBlack);
    EXPECT_EQ(target.At(5, 7), kBlack);
    EXPECT_EQ(target.At(2, 5), kLine); // the cross stops 3 short of the edge
    EXPECT_EQ(target.At(0, 0), kGrey);
    Box(ZRect{0, 0, 10, 10}, ZPoint{5, 5}, true);
    EXPECT_EQ(target.At(5, 5), kBlack);
    // Black away from the cross's row and column too, which tells the filled inside of the open
    // box from a cross.
    EXPECT_EQ(target.At(4, 4), kBlack);
    EXPECT_EQ(target.At(2, 5), kLine);
    EXPECT_EQ(target.At(5, 8), kLine);
    EXPECT_EQ(target.At(0, 0), kGrey);
}

TEST_F(TreePaint, BoxTooSmallForACircleKeepsItsCross) {
    // At 0 the cross runs to the box's edges; 3 in from each edge would leave no room for it in
    // boxes this small.
    style->records.treeParentCrossOffset = 0;
    // side / 2 - 2 gives -2, -1 and -1 for these sides, so there is no radius to draw a circle
    // with.
    for (const int32_t side : {1, 2, 3}) {
        const ZRect box{4, 4, 4 + side - 1, 4 + side - 1};
        Box(box, ZPoint{4, 4}, false);
        EXPECT_EQ(Count(ZRect{0, 0, 15, 15}, kLine), 0) << side;
        // The cross: a row and a column of the box through (4, 4).
        EXPECT_EQ(Count(ZRect{0, 0, 15, 15}, kBlack), 2 * side - 1) << side;
        Box(box, ZPoint{4, 4}, true);
        // The open box has no cross, so without a ring all 16 x 16 pixels keep the background.
        EXPECT_EQ(Count(ZRect{0, 0, 15, 15}, kGrey), 256) << side;
    }
    Box(ZRect{4, 4, 9, 9}, ZPoint{6, 6}, true); // six pixels: a ring of radius 1
    EXPECT_GT(Count(ZRect{0, 0, 15, 15}, kLine), 0);
}

TEST_F(TreePaint, LinesInTheShapeColourOrInContrastingGrey) {
    const struct {
        uint8_t invert;
        // With invert at 0 the line is the shape colour itself, at 1 black or white, whichever
        // contrasts with it. Blue has a channel at 255 and still counts as dark, so the highest
        // channel does not decide.
        uint32_t shape, line;
    } cases[] = {
        {0, 0xFFE0E0E0, 0xFFE0E0E0},
        {1, 0xFFE0E0E0, 0xFF000000},
        {1, 0xFF202020, 0xFFFFFFFF},
        {1, 0xFF0000FF, 0xFFFFFFFF}, // blue is dark
    };
    for (const auto& c : cases) {
        style->records.treeInvertLineColor = c.invert;
        style->colors[1] = ZColor(c.shape);
        auto drawer = DrawerFor(tree, ZSize{16, 16}, kGrey);
        style->PaintTreeLine(tree, drawer.get(), 0, 5, 15, 5);
        EXPECT_EQ(Count(ZRect{0, 5, 15, 5}, ZColor(c.line)), 16) << std::hex << c.shape;
    }
}

// --- Tabs, menu bar items, splitters ---

TEST_F(ItemPaint, DisabledMenuBarItemUsesItsDisabledAlpha) {
    // White without a gradient over black shows the alpha as the grey value. The alphas all
    // differ, so the pixel tells which one was used.
    Load("<menubar><item color='FFFFFF' gradient='0' Disabledalpha='64' HLalpha='200' ClickedHLalpha='150' "
         "Clickedalpha='100'/>" +
         Plain("selecteditem", "00FF00") + "</menubar>");
    auto* bar = Make(24, ZSize{10, 10});
    const uint8_t on = kControlEnabled;
    const struct {
        uint8_t state;
        // Either this argument or a drawer state without kControlEnabled disables the item, and
        // the disabled alpha then wins over hot and pressed.
        bool enabled;
        int32_t grey;
    } cases[] = {
        {on, true, 255},
        {on | kControlHot, true, 200},
        {on | kControlHot | kControlPressed, true, 150},
        {on | kControlPressed, true, 100},
        {on, false, 64},
        {on | kControlHot, false, 64},
        {on | kControlHot | kControlPressed, false, 64},
        {0, true, 64},
    };
    for (const auto& c : cases) {
        auto drawer = DrawerFor(bar, ZSize{10, 10});
        drawer->SetControlState(c.state);
        style->PaintMenuBarItem(bar, drawer.get(), ZRect{0, 0, 9, 9}, 0, c.enabled);
        EXPECT_NEAR(target.At(5, 5).R(), c.grey, 1) << (int)c.state << c.enabled;
    }
    auto drawer = DrawerFor(bar, ZSize{10, 10});
    style->PaintMenuBarItem(bar, drawer.get(), ZRect{0, 0, 9, 9}, 1, true);
    EXPECT_EQ(target.At(5, 5), kGreen);
}

TEST_F(ItemPaint, TabsByTheirSelectionWithTheStatesInversion) {
    Load("<tabset>" + Plain("item", "FF0000", "inversion='Inverted'") +
         Plain("selecteditem", "00FF00", "inversion='By the parent'") + "</tabset>");
    auto* tabs = Make(22, ZSize{10, 10});
    tabs->flags.paintedStateCopy = false;
    auto drawer = DrawerFor(tabs, ZSize{10, 10});
    EXPECT_FALSE(style->PaintTab(tabs, drawer.get(), ZRect{0, 0, 9, 9}, false));
    EXPECT_EQ(target.At(5, 5), kRed);
    EXPECT_TRUE(tabs->flags.paintedState);
    // Painted over the first tab with the same drawer. The flag is still true from the inverted
    // tab, so false afterwards shows that it was set back to the copy.
    EXPECT_TRUE(style->PaintTab(tabs, drawer.get(), ZRect{0, 0, 9, 9}, true));
    EXPECT_EQ(target.At(5, 5), kGreen);
    EXPECT_FALSE(tabs->flags.paintedState);
}

TEST_F(ItemPaint, SplitterBarByKindAndPressedArgument) {
    // The clicked colour sits inside himage, so a blue pixel proves both the element and its
    // pressed state.
    Load("<splitter>" + Plain("vimage", "FF0000") + "<himage color='00FF00' gradient='0'>" +
         Plain("clicked", "0000FF") + "</himage></splitter>");
    auto* splitter = Make(4, ZSize{10, 10});
    const struct {
        // 2 takes vimage, 0 and 1 take himage.
        int32_t kind;
        bool pressed;
        uint8_t state;
        ZColor colour;
    } cases[] = {
        {2, false, kControlEnabled, kRed},
        {1, false, kControlEnabled, kGreen},
        {0, true, kControlEnabled, kBlue},
        {1, false, kControlEnabled | kControlPressed, kGreen}, // the argument replaces the drawer's bit
    };
    for (const auto& c : cases) {
        auto drawer = DrawerFor(splitter, ZSize{10, 10});
        drawer->SetControlState(c.state);
        style->PaintSplitter(splitter, drawer.get(), ZRect{0, 0, 9, 9}, c.kind, c.pressed);
        EXPECT_EQ(target.At(5, 5), c.colour) << c.kind << c.pressed;
    }
}

} // namespace itempaint
