// Panels, help panels and splitters: the settings of each, the help panel's
// selectable look, frame colours and Help button; the splitter's grid from
// its layout element, the first layout's proportions, later layouts with
// minimums, bar drags that keep both neighbours' minimums, cursors, bar
// painting and the saved sizes, damaged ones included.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZSplitter.h"
#include "gui/markup/ZNameTables.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"

namespace paneltest {

using controltest::ControlTest;
using testsupport::N;

// --- Panels ---

class Panels : public ControlTest {};

TEST_F(Panels, WithAndWithoutBackground) {
    // The background argument decides more than the look: a panel with one answers for its own
    // help, while one without passes help on to its parent.
    ZPanel with(window.get(), N("With"), true);
    EXPECT_EQ(with.ControlType, 3);
    EXPECT_FALSE(with.flags.tabStop);
    EXPECT_TRUE(with.flags.noRepaintOnFocus);
    EXPECT_FALSE(with.flags.useParentHelp);
    ZPanel without(window.get(), N("Without"), false);
    EXPECT_EQ(without.ControlType, 0);
    EXPECT_TRUE(without.flags.useParentHelp);
    EXPECT_TRUE(without.flags.helpRoot);
    // The background can be switched later as well, and the control type follows it both ways
    // between 3 and 0.
    without.ShowBackground(true);
    EXPECT_EQ(without.ControlType, 3);
    with.ShowBackground(false);
    EXPECT_EQ(with.ControlType, 0);
    // Collapsing posts the change event.
    struct Seen : ZEventReceiver {
        int32_t changes = 0;
        void On(ZNotifyEventArgs&) { ++changes; }
    } seen;
    with.OnChange().Connect(&seen, &Seen::On);
    // The change is queued and not sent from inside SetCollapsed, so the count stays 0 until
    // RunPosted runs.
    with.SetCollapsed(ZValueRef<bool>(true));
    EXPECT_EQ(seen.changes, 0);
    RunPosted();
    EXPECT_EQ(seen.changes, 1);
}

// --- Help panels ---

// Keeps the colour of every fill and outline drawn.
class ColourDrawer : public ZRecordingDrawer {
public:
    using ZRecordingDrawer::ZRecordingDrawer;
    // Square and rounded shapes are kept under the same kind, so a check need not know which of
    // the two a frame is drawn with. These overrides do not call the base class, so its own record
    // does not get these shapes.
    void FillRectangle(ZRect r, ZColor c, ZBlendMode) override { Keep("fill", r, c); }
    void FillRoundRectangle(ZRect r, int32_t, ZColor c, ZBlendMode) override { Keep("fill", r, c); }
    void Rectangle(ZRect r, ZColor c, ZBlendMode) override { Keep("line", r, c); }
    void RoundRectangle(ZRect r, int32_t, ZColor c, ZBlendMode) override { Keep("line", r, c); }
    // The three lists grow together: one index gives the kind, rectangle and colour of the same
    // call. Adding to only one of them would break Has.
    void Keep(const char* what, ZRect r, ZColor c) {
        kinds.push_back(what);
        rects.push_back(r);
        colours.push_back(c.value);
    }
    // Kind and colour must belong to the same call, and the colour must match in full, alpha
    // included.
    bool Has(const char* what, uint32_t colour) const {
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == what && colours[i] == colour) return true;
        return false;
    }
    std::vector<std::string> kinds;
    std::vector<ZRect> rects;
    std::vector<uint32_t> colours;
};

class HelpPanels : public ControlTest {};

TEST_F(HelpPanels, SettingsAndTheHelpButton) {
    // Without a Help button the panel leaves help to its parent and has no layout. The button of
    // the second panel brings a layout to hold it, and the help flags turn round.
    ZHelpPanel plain(window.get(), N("Plain"), false);
    EXPECT_EQ(plain.ControlType, 1);
    EXPECT_FALSE(plain.flags.tabStop);
    EXPECT_FALSE(plain.flags.showsPressedState);
    EXPECT_FALSE(plain.IsSelectable());
    EXPECT_EQ(plain.LayoutBorder, (ZPoint{4, 4}));
    EXPECT_TRUE(plain.flags.useParentHelp);
    EXPECT_TRUE(plain.flags.helpRoot);
    EXPECT_EQ(plain.GetHelpButton(), nullptr);
    EXPECT_TRUE(plain.Layouts.empty());

    ZHelpPanel helped(window.get(), N("Helped"), true);
    EXPECT_FALSE(helped.flags.useParentHelp);
    EXPECT_FALSE(helped.flags.helpRoot);
    auto* button = dynamic_cast<ZButton*>(helped.GetHelpButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name.ToStdString(), "Help");
    EXPECT_EQ(button->GetParent(), &helped);
    EXPECT_EQ(button->ControlType, 1);
    EXPECT_EQ(button->LayoutRatio.x, 0);
    ASSERT_EQ(helped.Layouts.size(), 1u);
}

TEST_F(HelpPanels, ASelectablePanelTogglesAndTakesItsLook) {
    auto* panel = new ZHelpPanel(window.get(), N("Tile"), false);
    panel->MinClientSize = ZPoint{80, 40};
    // The panel needs a place in the layout, because the clicks below aim at its centre.
    window->Layouts.back()->InsertControl(panel);
    panel->flags.showsPressedState = true; // the owner makes it selectable
    std::vector<std::pair<ZHelpPanel*, bool>> toggles;
    // Keeps the flag as the panel hands it over, which is the request and not the resulting state;
    // the two differ when a click selects.
    panel->onToggle = [&](ZHelpPanel* p, bool select) { toggles.push_back({p, select}); };
    Show();

    // The steps build on each other, so their order matters. True selects and stays selected when
    // repeated. False flips the present state: it selects in the first step and deselects in the
    // last. A click acts like false.
    struct Step {
        const char* name;
        bool select; // the flag handed to Activate; -1 is a click
        bool click;
        bool selected;
    };
    const Step steps[] = {
        {"a click selects", false, true, true}, {"a second click deselects", false, true, false},
        {"select", true, false, true},          {"select again keeps it", true, false, true},
        {"toggle", false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const size_t before = toggles.size();
        if (s.click)
            Input().Press(testsupport::CentreOf(panel));
        else
            panel->Activate(s.select);
        if (s.click) Input().Release(testsupport::CentreOf(panel));
        EXPECT_EQ(panel->selected, s.selected);
        // Press and release together make one call, and the call comes even when the state stays
        // the same, as in "select again keeps it".
        ASSERT_EQ(toggles.size(), before + 1);
        EXPECT_EQ(toggles.back().first, panel);
        EXPECT_EQ(toggles.back().second, s.select);
        // Selection shows only through these two fields: style colour 3 at alpha 55 when selected,
        // colour 1 at 16 when not.
        EXPECT_EQ(panel->fillAlpha, s.selected ? 55 : 16);
        EXPECT_EQ(panel->fillColorIndex, s.selected ? 3 : 1);
    }
}

// Without showsPressedState the panel is a plain button. Click and Activate both report panelName,
// "Reverb" here and not the control's name "Tile", while the toggle callback and the selected look
// stay untouched.
TEST_F(HelpPanels, APanelThatIsNotSelectableTellsItsName) {
    auto* panel = new ZHelpPanel(window.get(), N("Tile"), false);
    panel->MinClientSize = ZPoint{80, 40};
    window->Layouts.back()->InsertControl(panel);
    panel->panelName = N("Reverb");
    std::vector<std::string> names;
    panel->onActivate = [&](const ZString& name) { names.push_back(name.ToStdString()); };
    bool toggled = false;
    panel->onToggle = [&](ZHelpPanel*, bool) { toggled = true; };
    Show();
    Input().Click(testsupport::CentreOf(panel));
    panel->Activate(true);
    EXPECT_EQ(names, (std::vector<std::string>{"Reverb", "Reverb"}));
    EXPECT_FALSE(toggled);
    EXPECT_FALSE(panel->selected);
    // The fill stays at full alpha; the 55 and 16 belong to selectable panels.
    EXPECT_EQ(panel->fillAlpha, 255);
}

TEST_F(HelpPanels, FrameColours) {
    // Colour 1 is half transparent on purpose: its alpha of 128 enters the explicit colours too,
    // so a calculation that left it out would show.
    style->colors[1] = ZColor(0x80102030);
    style->colors[3] = ZColor(0xFF405060);
    // A fill or border of 0 means that no explicit colour is set and the style is used. The border
    // then takes style colour 1 whatever fillIndex says, as the second row shows.
    struct Case {
        const char* name;
        ZColor fill, border;
        int32_t fillIndex;
        uint8_t fillAlpha, borderAlpha;
        uint32_t fillColour, borderColour;
    };
    // Worked out for the second row: the fill is 256 x 55 >> 8 = 55 (0x37), the border 129 x 200
    // >> 8 = 100 (0x64). For the explicit border, 65 x 255 >> 8 = 64, then 65 x 128 >> 8 = 32
    // (0x20).
    const Case cases[] = {
        // Style colours: alpha ((A + 1) x panel alpha) >> 8.
        {"style colour 1", ZColor(0), ZColor(0), 1, 255, 0, 0x80102030, 0},
        {"style colour 3 at 55", ZColor(0), ZColor(0), 3, 55, 200, 0x37405060, 0x64102030},
        // Explicit: ((((A + 1) x panel alpha) >> 8) + 1) x A1 >> 8, A1 the alpha of colour 1 (128).
        {"explicit colours", ZColor(0xFFAABBCC), ZColor(0x40112233), 1, 255, 255, 0x80AABBCC, 0x20112233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZHelpPanel panel(window.get(), N("P"), false);
        // Lets the size set next stand, so that the panel fills the 50 by 30 drawer exactly.
        panel.flags.sizeFollowsMinimum = false;
        panel.Size = ZPoint{50, 30};
        panel.fillColor = c.fill;
        panel.borderColor = c.border;
        panel.fillColorIndex = c.fillIndex;
        panel.fillAlpha = c.fillAlpha;
        panel.borderAlpha = c.borderAlpha;
        panel.frameBorderWidth = 1;
        ColourDrawer drawer(50, 30, &panel, style);
        panel.Paint(&drawer);
        EXPECT_TRUE(drawer.Has("fill", c.fillColour));
        // A border with alpha 0 cannot be seen, so the test does not ask for it.
        if (c.borderColour >> 24) {
            // A border may be drawn as an outline or as filled strips; either will do.
            EXPECT_TRUE(drawer.Has("line", c.borderColour) || drawer.Has("fill", c.borderColour));
        }
        for (const ZRect& r : drawer.rects) {
            EXPECT_GE(r.left, 0);
            // Right edges are inclusive: a panel 50 wide ends at 49.
            EXPECT_LE(r.right, 49);
        }
    }
}

// --- Splitters ---

class Splitters : public ControlTest {
protected:
    // The margin of 2 lies on both sides of a bar, so a column bar takes 6 + 2 x 2 = 10 pixels and
    // a row bar 4 + 2 x 2 = 8. The pixel numbers in the tests below rest on these two values.
    static constexpr int32_t kColumnBar = 6 + 4; // "VSplitterSize" and the margins
    static constexpr int32_t kRowBar = 4 + 4;    // "HSplitterSize" and the margins

    void SetUp() override {
        ControlTest::SetUp();
        // Sets the bar sizes here, so that the expected numbers do not depend on what the style
        // holds otherwise.
        style->metrics[GetStyleMetricIndex(ZString("VSplitterSize"))] = 6;
        style->metrics[GetStyleMetricIndex(ZString("HSplitterSize"))] = 4;
    }
    // A splitter of the size at the window's origin, outside its layouts.
    ZSplitter* Make(ZSize size, int32_t columns, int32_t rows, ZControl* in = nullptr) {
        auto* s = new ZSplitter(in ? in : window.get(), N("Split"), false);
        // Keeps the splitter at the given size, whatever minimums its children have.
        s->flags.sizeFollowsMinimum = false;
        s->Size = ZPoint{size.width, size.height};
        s->SetGridSize(columns, rows);
        return s;
    }
    // A child with that minimum size and those layout ratios.
    ZControl* Child(ZSplitter* s, const char* name, ZPoint minimum, ZPoint ratio) {
        // The splitter becomes the parent at once, but the child has no cell until SetCell gives
        // it one.
        auto* c = new ZGenericControl(s, N(name));
        c->MinClientSize = minimum;
        c->LayoutRatio = ratio;
        return c;
    }
    // Cuts off fractions, as track sizes are not whole numbers. A sum of these can therefore fall
    // short of the real width by a few pixels.
    static std::vector<int32_t> Wholes(const std::vector<ZSplitter::Track>& tracks) {
        std::vector<int32_t> sizes;
        for (const auto& t : tracks)
            sizes.push_back((int32_t)t.size.Get());
        return sizes;
    }
};

TEST_F(Splitters, Settings) {
    ZSplitter s(window.get(), N("S"), false);
    EXPECT_EQ(s.ControlType, 1);
    EXPECT_TRUE(s.flags.showsHotState);
    EXPECT_TRUE(s.flags.helpRoot);
    EXPECT_TRUE(s.HasClassHelp());
    EXPECT_EQ(s.GetColumnCount(), 0);
    EXPECT_EQ(s.GetRowCount(), 0);
    // A drag index of -1 means that no bar is held.
    EXPECT_EQ(s.dragColumn, -1);
    EXPECT_EQ(s.barMargin, 2);
    ZSplitter b(window.get(), N("B"), true);
    EXPECT_EQ(b.ControlType, 3);
    EXPECT_EQ(s.GetColumnBarSize(), kColumnBar);
    EXPECT_EQ(s.GetRowBarSize(), kRowBar);
}

TEST_F(Splitters, TheLayoutElementFillsTheCellsRowByRow) {
    auto layout =
        testsupport::ParseXml("<w><vertical>"
                              "<splitter id=\"one\"><control id=\"a\"/><control id=\"b\"/></splitter>"
                              "<splitter id=\"grid\" columns=\"2\" rows=\"2\" background=\"1\">"
                              "<control id=\"c0\"/><control id=\"c1\"/><control id=\"c2\"/></splitter>"
                              "<splitter id=\"wide\" columns=\"5000\" rows=\"-3\" background=\"0\"/>"
                              "</vertical></w>");
    // Builds the controls from the element alone, with no SetCell in the test, so the cells
    // checked below are the ones the description filled.
    ZControl::CreateChildren(window.get(), *layout, false);
    auto* one = dynamic_cast<ZSplitter*>(testsupport::FindControl(window.get(), "one"));
    ASSERT_NE(one, nullptr);
    // Without columns and rows the grid is one by one, so only the first child finds a cell.
    EXPECT_EQ(one->GetColumnCount(), 1);
    EXPECT_EQ(one->GetRowCount(), 1);
    EXPECT_EQ(one->CellAt(0, 0).control, testsupport::FindControl(one, "a"));
    // The second child stays a child but takes no cell.
    EXPECT_EQ(testsupport::FindControl(one, "b")->GetParent(), one);
    auto* grid = dynamic_cast<ZSplitter*>(testsupport::FindControl(window.get(), "grid"));
    ASSERT_NE(grid, nullptr);
    // The background attribute leads to type 4, while the constructor's background argument gives
    // 3.
    EXPECT_EQ(grid->ControlType, 4);
    EXPECT_EQ(grid->CellAt(0, 0).control, testsupport::FindControl(grid, "c0"));
    EXPECT_EQ(grid->CellAt(1, 0).control, testsupport::FindControl(grid, "c1"));
    // CellAt takes the column first. The third child has index 2, which in a grid of two columns
    // is column 0 of row 1.
    EXPECT_EQ(grid->CellAt(0, 1).control, testsupport::FindControl(grid, "c2"));
    EXPECT_EQ(grid->CellAt(1, 1).control, nullptr);
    // Grids from a description are cut to a sane size.
    auto* wide = dynamic_cast<ZSplitter*>(testsupport::FindControl(window.get(), "wide"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->ControlType, 1);
    // Too many columns are cut to the limit, and a negative count becomes 0, so a description
    // cannot ask for a grid of any size.
    EXPECT_EQ(wide->GetColumnCount(), ZSplitter::kMaximumTracks);
    EXPECT_EQ(wide->GetRowCount(), 0);
}

TEST_F(Splitters, ResizingTheGridKeepsTheCellsThatRemain) {
    ZSplitter* s = Make(ZSize{300, 200}, 2, 2);
    ZControl* a = Child(s, "a", ZPoint{10, 10}, ZPoint{40, 100});
    ZControl* b = Child(s, "b", ZPoint{10, 10}, ZPoint{60, 100});
    s->SetCell(0, 0, a);
    s->SetCell(1, 1, b);
    // A track without a size takes the layout ratio of the first child put into it. Until a layout
    // runs, these sizes are shares and not pixels.
    EXPECT_EQ(s->columns[0].size.Get(), 40);
    EXPECT_EQ(s->columns[1].size.Get(), 60);
    // A sized track keeps its size.
    s->SetCell(0, 1, b);
    // The child b has a ratio of 60, but column 0 already has its 40 and keeps it.
    EXPECT_EQ(s->columns[0].size.Get(), 40);
    s->SetCell(5, 0, a); // outside: nothing
    // Drops the second row with both cells of b and adds a column that starts empty at size 0.
    s->SetGridSize(3, 1);
    EXPECT_EQ(s->GetColumnCount(), 3);
    EXPECT_EQ(s->CellAt(0, 0).control, a);
    EXPECT_EQ(s->CellAt(1, 0).control, nullptr);
    // Cells are kept by column and row. Carried over by their running index, the old cell at
    // column 0 of row 1 would turn up here with b in it.
    EXPECT_EQ(s->CellAt(2, 0).control, nullptr);
    EXPECT_EQ(s->columns[2].size.Get(), 0);
    EXPECT_EQ(s->rows.size(), 1u);
}

TEST_F(Splitters, TheFirstLayoutSplitsByTheLayoutRatios) {
    ZSplitter* s = Make(ZSize{300, 200}, 2, 1);
    ZControl* a = Child(s, "a", ZPoint{10, 10}, ZPoint{30, 100});
    ZControl* b = Child(s, "b", ZPoint{10, 10}, ZPoint{70, 100});
    s->SetCell(0, 0, a);
    s->SetCell(1, 0, b);
    Show();
    // 290 pixels beside the bar, 30 : 70.
    EXPECT_EQ(Wholes(s->columns), (std::vector<int32_t>{87, 203}));
    EXPECT_EQ(a->Position, (ZPoint{0, 0}));
    EXPECT_EQ(a->Size, (ZPoint{87, 200}));
    EXPECT_EQ(b->Position, (ZPoint{87 + kColumnBar, 0}));
    EXPECT_EQ(b->Size, (ZPoint{203, 200}));
    uint8_t bits = 0;
    EXPECT_EQ(s->GetResizable(&bits), 3);
    // A later layout scales the present sizes.
    s->Size = ZPoint{590, 200};
    s->Repaint();
    EXPECT_EQ(Wholes(s->columns), (std::vector<int32_t>{174, 406}));
}

TEST_F(Splitters, MinimumsInLayouts) {
    // A first size of -1 marks the row that is checked by relations instead of exact numbers.
    struct Case {
        const char* name;
        int32_t width;
        std::vector<int32_t> minimums; // of the children
        std::vector<int32_t> sizes;    // -1: see below
    };
    // Three columns, ratios 100 each; a column's minimum is 1 + its cell's.
    const Case cases[] = {
        {"room for all", 320, {10, 10, 10}, {100, 100, 100}},
        {"one wide minimum takes from the first with room", 300, {10, 100, 10}, {-1, -1, -1}},
        {"narrower than the minimums: each at least 1", 100, {60, 60, 60}, {26, 26, 26}},
        {"no room at all", 5, {10, 10, 10}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window of its own: the grid is complete before its first layout.
        windows.push_back(MakeWindow("Case", ZPoint{c.width, 100}));
        ZControl* w = windows.back().get();
        ZSplitter* s = Make(ZSize{c.width, 100}, 3, 1, w);
        for (int32_t i = 0; i < 3; ++i)
            s->SetCell(i, 0, Child(s, "c", ZPoint{c.minimums[(size_t)i], 10}, ZPoint{100, 100}));
        Show(w);
        const std::vector<int32_t> sizes = Wholes(s->columns);
        if (c.sizes[0] >= 0) {
            EXPECT_EQ(sizes, c.sizes);
        } else {
            // 280 pixels: 93 each, then the middle takes its minimum from the first.
            EXPECT_GE(sizes[1], 100);
            EXPECT_LT(sizes[0], sizes[2]);
            // The tolerance of 2 covers the fractions that Wholes cuts off three times.
            EXPECT_NEAR(sizes[0] + sizes[1] + sizes[2], 280, 2);
            EXPECT_GE(s->CellAt(1, 0).control->Size.x, 100);
        }
        for (const auto& t : s->columns)
            EXPECT_GE(t.size.Get(), 1);
        int32_t width = 0, height = 0;
        s->MeasureContent(width, height);
        // The measured width is the sum of the column minimums and the bars: for minimums of 10
        // this is 30 + 3 + 20 = 53. It does not depend on the width the splitter has.
        EXPECT_EQ(width, c.minimums[0] + c.minimums[1] + c.minimums[2] + 3 + 2 * kColumnBar);
        // One row has no bar, so the height is the child's 10 and the extra 1.
        EXPECT_EQ(height, 11);
    }
}

TEST_F(Splitters, DraggingABarKeepsBothMinimums) {
    // The sizes expected are those right after one move; the pointer position is that of the move
    // and not a distance.
    struct Case {
        const char* name;
        int32_t minimum; // of both children
        int32_t to;      // pointer x
        std::vector<int32_t> sizes;
    };
    // 290 pixels; the bar starts at 87 and is grabbed 3 pixels in.
    const Case cases[] = {
        {"inside", 10, 150, {147, 143}},
        {"the left keeps its minimum", 10, 5, {11, 279}},
        {"the right keeps its minimum", 10, 1000, {279, 11}},
        {"both cannot: the left keeps its own", 200, 150, {201, 89}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not shown: the drag's own arithmetic, before any layout rescales it.
        ZSplitter* s = Make(ZSize{300, 200}, 2, 1);
        for (int32_t i = 0; i < 2; ++i) {
            ZControl* child = Child(s, "c", ZPoint{c.minimum, 10}, ZPoint{50, 100});
            // The minimum is set directly as well, since the window is not shown in this test.
            child->MinimumSize = ZPoint{c.minimum, 10};
            s->SetCell(i, 0, child);
        }
        int32_t w, h;
        // Measuring and computing the client area are called by hand before the press, because
        // nothing here runs a layout.
        s->MeasureContent(w, h);
        s->ComputeClientRect();
        // Replaces the shares of 50 that SetCell put in with pixels: 87 + 203 = 290, and the bar
        // begins at 87.
        s->columns[0].size.Set(87);
        s->columns[1].size.Set(203);
        ZInputEvent press;
        press.code = EventLeftDown;
        press.point = ZPoint{90, 50};
        EXPECT_EQ(s->OnEvent(press), 1);
        EXPECT_EQ(s->dragColumn, 0);
        EXPECT_EQ(s->dragRow, -1);
        // The press at 90 is 3 pixels into the bar. Keeping that offset stops the bar from jumping
        // to the pointer when the drag begins.
        EXPECT_EQ(s->grabOffsetX, 3);
        // The press went straight to OnEvent, so the pressed flag is set by hand before the move.
        s->flags.leftPressed = true;
        ZInputEvent move;
        move.code = EventMouseMove;
        move.point = ZPoint{c.to, 60};
        EXPECT_EQ(s->OnEvent(move), 1);
        // The left column is the pointer less the grab offset, 150 - 3 = 147. At 5 that would be
        // 2, so it stops at its minimum of 11; at 1000 it stops at 290 - 11 = 279. With minimums
        // of 201 on both sides the left gets 201 and the right the remaining 89.
        EXPECT_EQ(Wholes(s->columns), c.sizes);
        // A drag only moves pixels between the two neighbours, so their sum stays the same even
        // when the minimums do not fit.
        EXPECT_EQ(s->columns[0].size.Get() + s->columns[1].size.Get(), 290);
        ZInputEvent release;
        release.code = EventLeftUp;
        EXPECT_EQ(s->OnEvent(release), 1);
        EXPECT_EQ(s->dragColumn, -1);
    }
}

TEST_F(Splitters, RowsDragAndBarsCross) {
    ZSplitter* s = Make(ZSize{300, 208}, 2, 2);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
            s->SetCell(c, r, Child(s, "c", ZPoint{10, 10}, ZPoint{50, 50}));
    Show();
    // 290 and 200 pixels remain beside the bars, so the column bar covers x 145 to 154 and the row
    // bar y 100 to 107. The cursor points and presses below are chosen from these ranges.
    EXPECT_EQ(Wholes(s->columns), (std::vector<int32_t>{145, 145}));
    EXPECT_EQ(Wholes(s->rows), (std::vector<int32_t>{100, 100}));
    struct Case {
        ZPoint at;
        int32_t cursor;
    };
    // Cursor 12 belongs to the column bar, 11 to the row bar, 10 to the crossing, and 0 to a point
    // on no bar.
    const Case cursors[] = {{{150, 20}, 12}, {{20, 104}, 11}, {{150, 104}, 10}, {{20, 20}, 0}};
    for (const Case& c : cursors)
        EXPECT_EQ(s->GetCursorAt(c.at, nullptr), c.cursor) << c.at.x << "," << c.at.y;
    // A press where the bars cross drags both.
    auto input = Input();
    input.Press(ZPoint{150, 104});
    EXPECT_EQ(s->dragColumn, 0);
    EXPECT_EQ(s->dragRow, 0);
    // During a drag the cursor follows the held bars and not the point asked about, so it stays
    // when the pointer leaves them.
    EXPECT_EQ(s->GetCursorAt(ZPoint{5, 5}, nullptr), 10);
    input.MoveTo(ZPoint{100, 60}, kButtonLeft);
    // The press was 5 pixels into the column bar and 4 into the row bar, so the move gives 100 - 5
    // = 95 and 60 - 4 = 56; the neighbours take up the rest.
    EXPECT_EQ(Wholes(s->columns), (std::vector<int32_t>{95, 195}));
    EXPECT_EQ(Wholes(s->rows), (std::vector<int32_t>{56, 144}));
    input.Release(ZPoint{100, 60});
    // A press beside the bars drags nothing.
    input.Press(ZPoint{20, 20});
    // The indexes are back at -1, so the move that follows with the button down leaves the sizes
    // alone.
    EXPECT_EQ(s->dragColumn, -1);
    EXPECT_EQ(s->dragRow, -1);
    input.MoveTo(ZPoint{60, 60}, kButtonLeft);
    EXPECT_EQ(Wholes(s->columns), (std::vector<int32_t>{95, 195}));
    input.Release(ZPoint{60, 60});
}

TEST_F(Splitters, BarsArePaintedThroughTheStyle) {
    // The cells stay empty: tracks without a child share the room equally, and the bars are
    // painted all the same.
    ZSplitter* s = Make(ZSize{300, 208}, 2, 2);
    Show();
    EXPECT_EQ(Wholes(s->columns), (std::vector<int32_t>{145, 145}));
    // Marks the column bar as held without any pointer input, so that one bar is highlighted and
    // the other is not.
    s->dragColumn = 0;
    // Showing the window may have painted bars already; only those of the Paint below should be
    // counted.
    style->splitterBars.clear();
    ZRecordingDrawer drawer(300, 208, s, style);
    s->Paint(&drawer);
    ASSERT_EQ(style->splitterBars.size(), 2u);
    // The column bar 145..154 less the margins, the whole height; the row bar likewise.
    EXPECT_EQ(style->splitterBars[0].rect, (ZRect{147, 0, 152, 207}));
    EXPECT_EQ(style->splitterBars[0].orientation, 2);
    EXPECT_TRUE(style->splitterBars[0].highlighted);
    EXPECT_EQ(style->splitterBars[1].rect, (ZRect{0, 102, 299, 105}));
    EXPECT_EQ(style->splitterBars[1].orientation, 1);
    EXPECT_FALSE(style->splitterBars[1].highlighted);
}

TEST_F(Splitters, SavedSizesComeBackAndDamagedOnesAreIgnored) {
    ZSplitter* s = Make(ZSize{300, 200}, 2, 1);
    // Sizes with a half show that fractions survive saving. A half is exact in binary, so the
    // values can be compared for equality.
    s->columns[0].size.Set(120.5);
    s->columns[1].size.Set(169.5);
    s->rows[0].size.Set(200);
    ZXMLItem saved(N("Split"));
    EXPECT_TRUE(s->SaveState(saved));
    ZSplitter* other = Make(ZSize{300, 200}, 2, 1);
    other->LoadState(saved);
    EXPECT_EQ(other->columns[0].size.Get(), 120.5);
    EXPECT_EQ(other->columns[1].size.Get(), 169.5);
    EXPECT_EQ(other->rows[0].size.Get(), 200);
    // The saved names are uneven, "row" for rows but "columns" for columns. States saved earlier
    // are found by these names, so changing either one would lose the sizes.
    EXPECT_TRUE(saved.HasAttribute(ZHashedName("row0")));
    EXPECT_TRUE(saved.HasAttribute(ZHashedName("columns1")));

    // The kept value is the size after loading: the number read if it is usable, otherwise the 50
    // set before. Zero counts as usable and is raised to the minimum only by the later layout.
    struct Case {
        const char* name;
        const char* text;
        double kept;
    };
    const Case cases[] = {
        {"not a number", "nan", 50},  {"infinite", "inf", 50}, {"negative infinite", "-inf", 50},
        {"too large", "1e999", 50},   {"negative", "-5", 50},  {"zero", "0", 0},
        {"ordinary", "77.25", 77.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZSplitter* t = Make(ZSize{300, 200}, 2, 1);
        t->columns[0].size.Set(50);
        t->columns[1].size.Set(60);
        // Cleared first, so that the check below can see LoadState set it. The flag is set even
        // when the text is refused and the old size stays.
        t->columns[0].changed = false;
        auto state = testsupport::ParseXml(std::string("<Split columns0=\"") + c.text + "\"/>");
        t->LoadState(*state);
        EXPECT_EQ(t->columns[0].size.Get(), c.kept);
        EXPECT_TRUE(t->columns[0].changed);
        // A missing key leaves the present size.
        EXPECT_EQ(t->columns[1].size.Get(), 60);
        // The layout afterwards gives every column at least its minimum.
        Show();
        for (const auto& track : t->columns)
            EXPECT_GE(track.size.Get(), 1);
        // Takes this pass's splitters away before the next one is made and shown.
        ClearWindow();
    }
}

} // namespace paneltest
