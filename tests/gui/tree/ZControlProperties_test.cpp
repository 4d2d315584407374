// Controls and layouts from layout descriptions: the attributes a control
// reads, the element creators' settings and layouts, and the structure dump.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZElementCreators.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZSafeFileName.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/support/CatchException.h"
#include "tests/support/ParseXml.h"
#include "tests/support/TestText.h"
#include "values/ZNameLists.h"
#include "values/ZUnitValues.h"

namespace propertiestest {

using testsupport::N;

// The caller owns the returned tree. Where a test writes *Parse(...) as an argument, the tree
// lives only until that statement ends, so the called method has to take what it needs before it
// returns.
std::unique_ptr<ZXMLItem> Parse(const std::string& text) {
    return testsupport::ParseXml(text);
}

// One window under a root control serves a whole test. Each Build adds to what earlier ones left
// there, so names have to stay unique within a test for Named to find the intended control.
class Properties : public ::testing::Test {
protected:
    void SetUp() override {
        // The root flag has to be set before the window is made: a control made under a flagged
        // root counts as a window and stands in no child list.
        root.flags.root = true;
        window = std::make_unique<ZGenericControl>(&root, N("W"));
    }
    // Builds the children of the text's root element under the window.
    void Build(const std::string& text) {
        // Assigning frees the tree of the previous Build, while the controls built from it stay
        // under the window.
        document = Parse(text);
        ZControl::CreateChildren(window.get(), *document, false);
    }
    // A control of the element text read as the window's only new child.
    ZControl* One(const std::string& text) {
        // The window may hold children of earlier calls, so the check compares with the count
        // before the build instead of with 1.
        const size_t before = window->Children.size();
        Build("<w>" + text + "</w>");
        // A fatal ASSERT_EQ needs a function that returns void, so a helper that returns a pointer
        // has to use the non-fatal form.
        EXPECT_EQ(window->Children.size(), before + 1);
        // New children are appended, so the one just built is the last.
        return window->Children.back();
    }
    // The control of the name anywhere below the window.
    ZControl* Named(const char* name, ZControl* from = nullptr) {
        // A null start means the window, whose own name is not compared. The search goes depth
        // first: a child is tested, then its whole subtree, then its next sibling, and the first
        // match wins.
        from = from ? from : window.get();
        for (ZControl* c : from->Children) {
            if (c->name == N(name)) return c;
            if (ZControl* found = Named(name, c)) return found;
        }
        // Null is a regular answer here; tests use it to show that an element built no control.
        return nullptr;
    }

    // Members are destroyed in reverse order: the document, then the window with its controls,
    // then the root. The root has to outlive the window made under it.
    ZControl root;
    std::unique_ptr<ZGenericControl> window;
    std::unique_ptr<ZXMLItem> document;
};

// --- Name tables ---

TEST(ControlNameTables, TypesCaptionTypesAndPlacements) {
    // The position in the list is the expected index, so the order matters: "empty" is 0, "panel"
    // 3, "knob" 14 and "menubar" 24. The same numbers appear as ControlType in the tests below.
    const char* types[] = {"empty",      "nobackground", "window",   "panel",    "control",
                           "display",    "editor",       "static",   "button",   "captionbutton",
                           "checkbox",   "tracker",      "vtracker", "rotator",  "knob",
                           "hscrollbar", "vscrollbar",   "edit",     "switcher", "value",
                           "selector",   "progressbar",  "tabset",   "menu",     "menubar"};
    for (int32_t i = 0; i < (int32_t)std::size(types); ++i)
        EXPECT_EQ(GetControlTypeIndex(N(types[i])), i) << types[i];
    // Case is ignored, so "MenuBar" finds entry 24 like "menubar".
    EXPECT_EQ(GetControlTypeIndex(N("MenuBar")), 24);
    // An empty or unknown name is no error: it yields 2, the index of "window".
    EXPECT_EQ(GetControlTypeIndex(N("")), 2);
    EXPECT_EQ(GetControlTypeIndex(N("slider")), 2);

    // An unknown or empty caption type falls back to 0, "none", where the control type falls back
    // to 2.
    const char* captions[] = {"none", "small", "normal", "large"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GetCaptionTypeIndex(N(captions[i])), i) << captions[i];
    EXPECT_EQ(GetCaptionTypeIndex(N("LARGE")), 3);
    EXPECT_EQ(GetCaptionTypeIndex(N("huge")), 0);
    EXPECT_EQ(GetCaptionTypeIndex(N("")), 0);

    // Placement: bits 0-1 horizontal (0 centre, 1 left, 2 right), bits 2-3 vertical.
    const char* placements[] = {"center,center", "left,center", "right,center", "yyy",
                                "center,top",    "left,top",    "right,top",    "xxx",
                                "center,bottom", "left,bottom", "right,bottom"};
    // An index is horizontal + 4 * vertical, with vertical 0 centre, 1 top and 2 bottom:
    // "right,top" is 2 + 4 = 6 and "right,bottom" is 2 + 8 = 10. Horizontal value 3 has no
    // meaning, so entries 3 and 7 are fillers that keep the later names at their places.
    for (int32_t i = 0; i < (int32_t)std::size(placements); ++i)
        EXPECT_EQ(GetCaptionAlignmentIndex(N(placements[i])), i) << placements[i];
    EXPECT_EQ(GetCaptionAlignmentIndex(N("Right,Bottom")), 10);
    // The name has to match whole. The blank after the comma makes it unknown, which gives 0, the
    // same as "center,center".
    EXPECT_EQ(GetCaptionAlignmentIndex(N("right, bottom")), 0);
    EXPECT_EQ(GetCaptionAlignmentIndex(N("")), 0);
}

// --- Attributes ---

struct AttributeCase {
    // The XML text of one element; it is printed as the failure message too, so a failing row
    // names itself.
    const char* element;
    // Tells whether the control built from the element holds the expected values. It sees the
    // control after creation, thus with the defaults for whatever the element leaves out.
    std::function<bool(const ZControl&)> holds;
};

// Each row builds a fresh control, so no row depends on the attributes of another.
TEST_F(Properties, EachAttributeSetsItsMember) {
    // Some rows show a conversion. A colour is written red, green, blue and then an optional
    // alpha, while ZColor keeps alpha on top: "FF800040" becomes 0x40FF8000, and "FF8000" gets
    // full alpha, 0xFFFF8000. A caption without a caption type gets type 2, "normal". Attribute
    // names are matched without regard to case, as CONTROLTYPE shows, and an unknown font or
    // placement name gives 0.
    const AttributeCase cases[] = {
        {R"(<control id="Gain"/>)", [](const ZControl& c) { return c.name == N("Gain"); }},
        {R"(<control/>)", [](const ZControl& c) { return c.name.IsEmpty(); }},
        {R"(<control visible="0"/>)", [](const ZControl& c) { return !c.flags.visible; }},
        {R"(<control controltype="knob"/>)", [](const ZControl& c) { return c.ControlType == 14; }},
        {R"(<control CONTROLTYPE="Panel"/>)", [](const ZControl& c) { return c.ControlType == 3; }},
        {R"(<control controltype="slider"/>)", [](const ZControl& c) { return c.ControlType == 2; }},
        {R"(<control enabled="0"/>)", [](const ZControl& c) { return !c.flags.enabled; }},
        {R"(<control tabstop="0"/>)", [](const ZControl& c) { return !c.flags.tabStop; }},
        {R"(<control font="large2"/>)", [](const ZControl& c) { return c.FontIndex == 5; }},
        {R"(<control font="wide"/>)", [](const ZControl& c) { return c.FontIndex == 0; }},
        {R"(<control colorize="FF8000"/>)",
         [](const ZControl& c) { return c.ColorizeTint == ZColor(0xFFFF8000); }},
        {R"(<control colorize="FF800040"/>)",
         [](const ZControl& c) { return c.ColorizeTint == ZColor(0x40FF8000); }},
        {R"(<control posx="12" posy="-7"/>)",
         [](const ZControl& c) {
             // Positions may be negative; they are not cut at 0.
             return c.Position == ZPoint{12, -7};
         }},
        {R"(<control sizex="40.6" sizey="30"/>)",
         [](const ZControl& c) {
             // A fractional size is truncated, not rounded: 40.6 gives 40.
             return c.Size == ZPoint{40, 30};
         }},
        {R"(<control minclientsizex="5" minclientsizey="6"/>)",
         [](const ZControl& c) {
             return c.MinClientSize == ZPoint{5, 6};
         }},
        {R"(<control autodetectminimalsize="0"/>)",
         [](const ZControl& c) { return !c.flags.autoMinimumWidth && !c.flags.autoMinimumHeight; }},
        {R"(<control overlaycontrol="1"/>)", [](const ZControl& c) { return c.flags.overlay; }},
        {R"(<control plastic="1" plasticadaptsize="1"/>)",
         [](const ZControl& c) { return c.flags.plastic && c.flags.plasticAdaptsSize; }},
        {R"(<control collapsable="1" collapsed="1"/>)",
         [](const ZControl& c) {
             // HoldsOwn means that the collapsed state is a value of the control itself and not
             // bound to a bool elsewhere, as ValueRef sharing would make it.
             return c.flags.collapsable && c.IsCollapsed() && c.PanelFields().Collapsed.HoldsOwn();
         }},
        {R"(<control layoutratiox="0" layoutratioy="250"/>)",
         [](const ZControl& c) {
             // A ratio is taken as written: 0 stays 0 and 250 is not cut to 100.
             return c.LayoutRatio == ZPoint{0, 250};
         }},
        {R"(<control layoutborderx="3" layoutbordery="4"/>)",
         [](const ZControl& c) {
             return c.LayoutBorder == ZPoint{3, 4};
         }},
        {R"(<control layoutplacement="right,top"/>)",
         [](const ZControl& c) { return c.LayoutPlacement == 6; }},
        {R"(<control layoutplacement="upper left"/>)",
         [](const ZControl& c) { return c.LayoutPlacement == 0; }},
        {R"(<control layoutsaveratiox="1" layoutsaveratioy="1"/>)",
         [](const ZControl& c) { return c.flags.saveLayoutRatioX && c.flags.saveLayoutRatioY; }},
        {R"(<control caption="Gain"/>)",
         [](const ZControl& c) { return c.CaptionText == N("Gain") && c.CaptionType == 2; }},
        {R"(<control caption="Gain" captiontype="small"/>)",
         [](const ZControl& c) { return c.CaptionType == 1; }},
        {R"(<control captiontype="huge"/>)", [](const ZControl& c) { return c.CaptionType == 0; }},
        {R"(<control help="Turns it."/>)",
         [](const ZControl& c) { return c.HelpText == N("Turns it.") && (c.HelpFlags & 8); }},
        {R"(<control closeonescape="0" movetoscreencenter="0"/>)",
         [](const ZControl& c) { return !c.flags.closeOnEscape && !c.flags.moveToScreenCentre; }},
        {R"(<control autosavestate="0" savewindowpos="0" savewindowsize="0"/>)",
         [](const ZControl& c) {
             return !c.flags.autoSaveState && !c.flags.saveWindowPosition && !c.flags.saveWindowSize;
         }},
        {R"(<control enablesavestate="0" savesubcontrolstate="0"/>)",
         [](const ZControl& c) { return !c.flags.enableSaveState && !c.flags.saveSubControlState; }},
    };
    // EXPECT_TRUE lets the loop go on after a failure, so one run reports every row that does not
    // hold.
    for (const AttributeCase& test : cases)
        EXPECT_TRUE(test.holds(*One(test.element))) << test.element;
}

TEST_F(Properties, HelpAttributesAndTheirOrder) {
    // "showhelp" absent counts as 1; 0 leaves the bit alone.
    ZGenericControl c(window.get(), N("C"));
    // A new control starts with the help flags 0x1f, which include bit 8. They are cleared first,
    // or the test could not tell a bit that was set from one that was there already.
    c.HelpFlags = 0;
    c.ReadProperties(*Parse(R"(<control showhelp="0"/>)"));
    EXPECT_EQ(c.HelpFlags, 0);
    c.ReadProperties(*Parse(R"(<control/>)"));
    EXPECT_EQ(c.HelpFlags, 8);
    c.HelpFlags = 0;
    // The number counts as yes or no: 2 sets the same bit 8 as 1 does and no other bit.
    c.ReadProperties(*Parse(R"(<control showhelp="2"/>)"));
    EXPECT_EQ(c.HelpFlags, 8);

    // A help text clears "use parent help"; "useparenthelp" is read after it.
    c.flags.useParentHelp = true;
    c.ReadProperties(*Parse(R"(<control help="Own"/>)"));
    EXPECT_FALSE(c.flags.useParentHelp);
    // The order of reading is fixed in the code and does not follow the text: "useparenthelp"
    // stands first in the element, yet it is applied last and so wins over the help text.
    c.ReadProperties(*Parse(R"(<control useparenthelp="1" help="Own"/>)"));
    EXPECT_TRUE(c.flags.useParentHelp);
    // An empty help text clears nothing.
    c.ReadProperties(*Parse(R"(<control help=""/>)"));
    // The flag is still true from the step before. The empty text does replace "Own", so only the
    // clearing of the flag depends on the text having content.
    EXPECT_TRUE(c.flags.useParentHelp);
    EXPECT_TRUE(c.HelpText.IsEmpty());
}

TEST_F(Properties, ClientLayoutPassesTheRoleOn) {
    Build(
        R"(<w><panel id="a" clientlayout="1"/><panel id="b" clientlayout="1"/><panel id="c" clientlayout="0"/></w>)");
    ZControl *a = Named("a"), *b = Named("b");
    // Both "a" and "b" ask for the role. The later one takes it and the earlier one loses its
    // flag, so a parent has at most one client control. "c" asks with 0 and changes nothing.
    EXPECT_EQ(window->ClientControl, b);
    EXPECT_FALSE(a->flags.clientControl);
    EXPECT_TRUE(b->flags.clientControl);
    // A window has no parent to be the client control of.
    window->ReadProperties(*Parse(R"(<w clientlayout="1"/>)"));
    EXPECT_EQ(root.ClientControl, nullptr);
}

// --- Children ---

TEST_F(Properties, UnknownElementsAreSkippedWithTheirSubtrees) {
    // Four kinds of content build nothing in a panel: plain text, a comment, an unknown element
    // and a value element, which only has a meaning inside a value control. The label in the
    // unknown element is lost along with it, since the skipped element is not descended into.
    Build(R"(<w><panel id="p">text<comment/><label id="a"/><bogus><label id="inner"/></bogus>
             <value type="volume"/><label id="b"/></panel></w>)");
    ZControl* p = Named("p");
    ASSERT_NE(p, nullptr);
    // The two labels keep their document order although skipped content stands between them. The
    // size is asserted because the next lines index the list.
    ASSERT_EQ(p->Children.size(), 2u);
    EXPECT_EQ(p->Children[0]->name, N("a"));
    EXPECT_EQ(p->Children[1]->name, N("b"));
    EXPECT_EQ(Named("inner"), nullptr);
}

TEST_F(Properties, AControlJoinsItsParentsLastLayout) {
    // Layout elements add a layout to the enclosing control and no control of their own. "a", "b"
    // and "loose" thus all become children of the window; only their OwnerLayout differs.
    Build(R"(<w><vertical><panel id="a"/></vertical><horizontal layoutspace="3"/>
             <top><panel id="b" space="5"/></top><panel id="loose" posx="7" posy="9"/></w>)");
    ASSERT_EQ(window->Layouts.size(), 3u);
    auto* vertical = dynamic_cast<ZLinearLayout*>(window->Layouts[0].get());
    auto* horizontal = dynamic_cast<ZLinearLayout*>(window->Layouts[1].get());
    auto* top = dynamic_cast<ZSideLayout*>(window->Layouts[2].get());
    // Each cast gives null for another layout class, so all three are asserted before they are
    // used.
    ASSERT_TRUE(vertical && horizontal && top);
    EXPECT_EQ(vertical->direction, ZLinearLayout::kVertical);
    EXPECT_EQ(horizontal->direction, ZLinearLayout::kHorizontal);
    // The horizontal element holds no control, yet its layout is made and keeps its attributes.
    EXPECT_EQ(horizontal->layoutSpace, 3);
    EXPECT_EQ(top->direction, ZSideLayout::kTop);
    EXPECT_EQ(Named("a")->OwnerLayout, vertical);
    EXPECT_EQ(Named("b")->OwnerLayout, top);
    EXPECT_EQ(Named("b")->LayoutSpace, 5);
    // Directly inside a control element: a child, but of no layout.
    ZControl* loose = Named("loose");
    EXPECT_EQ(loose->OwnerLayout, nullptr);
    EXPECT_EQ(loose->Position, (ZPoint{7, 9}));

    // In a vertical, then a horizontal element, a later control joins the horizontal.
    Build(R"(<w><panel id="q"><vertical><panel id="x"/></vertical><horizontal/><label id="y"/></panel></w>)");
    // The layouts belong to the panel "q" around them, not to the window.
    ZControl* q = Named("q");
    ASSERT_EQ(q->Layouts.size(), 2u);
    EXPECT_EQ(Named("x")->OwnerLayout, q->Layouts[0].get());
    EXPECT_EQ(Named("y")->OwnerLayout, nullptr); // "y" stands in the panel element, not in a layout
    Build(
        R"(<w><panel id="r"><vertical><panel id="x2"/><horizontal><label id="y2"/></horizontal></vertical></panel></w>)");
    // Nested layout elements end up side by side in the list of their control, outer first: 0 is
    // the vertical, 1 the horizontal. "y2" joins the innermost one. The new names avoid "x" and
    // "y", which still stand below the window.
    ZControl* r = Named("r");
    ASSERT_EQ(r->Layouts.size(), 2u);
    EXPECT_EQ(Named("y2")->OwnerLayout, r->Layouts[1].get());
}

TEST_F(Properties, TheClientControlJoinsNoLayout) {
    Build(
        R"(<w><vertical><panel id="a" space="4"/><panel id="c" clientlayout="1" space="9"/></vertical></w>)");
    ZLayout* vertical = window->Layouts[0].get();
    // The vertical element encloses "c", but the client role takes precedence over joining the
    // layout.
    EXPECT_EQ(window->ClientControl, Named("c"));
    EXPECT_EQ(vertical->Count(), 1);
    EXPECT_EQ(Named("c")->OwnerLayout, nullptr);
    // The "space" attribute is applied on joining a layout. "c" joins none, so its 9 has no
    // effect, while the 4 of "a" is kept.
    EXPECT_EQ(Named("c")->LayoutSpace, 0);
    EXPECT_EQ(Named("a")->LayoutSpace, 4);
}

TEST_F(Properties, LayoutKindsAndTheirAttributes) {
    Build(
        R"(<w><grid columns="2" verticalfill="1" deflayoutborderx="2"><panel id="g1" hspan="2"/><panel id="g2"/></grid>
             <left/><right/><bottom/><overlay><panel id="o"/></overlay>
             <occupyborder x1="1" y1="2" x2="3" y2="4"><panel id="free" posx="5"/></occupyborder>
             <corner><panel id="k0" target="corner0"/><panel id="kl" target="left" space="6"/></corner></w>)");
    // The indices below follow the document order: 0 grid, 1 left, 2 right, 3 bottom, 4 overlay, 5
    // occupied border, 6 corner.
    ASSERT_EQ(window->Layouts.size(), 7u);
    auto* grid = dynamic_cast<ZGridLayout*>(window->Layouts[0].get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 2);
    EXPECT_TRUE(grid->verticalFill);
    // GetCell takes the column first, then the row. "g1" spans both columns of row 0, so "g2" goes
    // to column 0 of row 1.
    EXPECT_EQ(grid->GetCell(0, 0), Named("g1"));
    EXPECT_EQ(grid->GetCell(0, 1), Named("g2")); // the span moved the cursor past the row
    // "g1" gives no border of its own, so it takes the default of its grid element.
    EXPECT_EQ(Named("g1")->LayoutBorder.x, 2);
    const int32_t sides[] = {ZSideLayout::kLeft, ZSideLayout::kRight, ZSideLayout::kBottom};
    for (int32_t i = 0; i < 3; ++i) {
        // The side layouts follow the grid, hence the offset of 1.
        auto* side = dynamic_cast<ZSideLayout*>(window->Layouts[1 + i].get());
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->direction, sides[i]);
        EXPECT_FALSE(side->reverse);
    }
    auto* overlay = dynamic_cast<ZOverlayLayout*>(window->Layouts[4].get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->countHidden);
    EXPECT_EQ(Named("o")->OwnerLayout, overlay);
    auto* border = dynamic_cast<ZOccupyBorderLayout*>(window->Layouts[5].get());
    ASSERT_NE(border, nullptr);
    // x1, y1, x2 and y2 become left, top, right and bottom. Comparing them as vectors prints all
    // four values when one differs.
    EXPECT_EQ((std::vector<int32_t>{border->left, border->top, border->right, border->bottom}),
              (std::vector<int32_t>{1, 2, 3, 4}));
    // Its children stay children placed by their positions.
    EXPECT_EQ(border->Count(), 0);
    EXPECT_EQ(Named("free")->OwnerLayout, nullptr);
    EXPECT_EQ(Named("free")->Parent, window.get());
    auto* corner = dynamic_cast<ZCornerLayout*>(window->Layouts[6].get());
    ASSERT_NE(corner, nullptr);
    // A "cornerN" target names one of the corner places by number, here 0.
    EXPECT_EQ(corner->GetCorner(0), Named("k0"));
    // An edge of the corner layout is a layout of its own, and "kl" belongs to it and not to the
    // corner layout. The edges do not appear in the window's list, which is why the count above is
    // 7.
    EXPECT_EQ(Named("kl")->OwnerLayout, corner->GetEdge(4));
}

TEST_F(Properties, AFailureLeavesWhatWasBuiltInTheTree) {
    // A corner member without its target.
    document =
        Parse(R"(<w><corner><panel id="a" target="top"/><panel id="lost"/><panel id="never"/></corner></w>)");
    // CreateChildren is called directly and not through Build, so that the exception can be caught
    // and its text compared.
    const ZException e =
        testsupport::CatchZException([&] { ZControl::CreateChildren(window.get(), *document, false); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Could not find required attribute (target).");
    ASSERT_EQ(window->Layouts.size(), 1u);
    EXPECT_NE(Named("a"), nullptr);
    ASSERT_NE(Named("lost"), nullptr);
    // The control is created and added to the tree before its layout place is read. "lost"
    // therefore exists without a layout, and "never" is not reached at all.
    EXPECT_EQ(Named("lost")->OwnerLayout, nullptr);
    EXPECT_EQ(Named("never"), nullptr);
    // A value element without a type, inside a value control.
    document = Parse(R"(<w><tracker id="t"><value min="0"/></tracker></w>)");
    // The window still holds what the first failure left, and building goes on from there. Here
    // too the outer control "t" is in the tree before its value element fails.
    const ZException v =
        testsupport::CatchZException([&] { ZControl::CreateChildren(window.get(), *document, false); });
    EXPECT_EQ(v.GetMessage().ToStdString(), "Could not find required attribute (type).");
    EXPECT_NE(Named("t"), nullptr);
}

// --- What each control element builds ---

struct ControlCase {
    // The tag alone; the loop adds the angle brackets and passes no attributes, so the row shows
    // the settings of the creator only.
    const char* element;
    int32_t controlType;
    bool tabStop, noFocusRepaint, parentHelp, showsHot;
    // The layout ratio: {0, 100} sets the horizontal part to 0, and {0, 0} sets both.
    ZPoint ratio;
    int32_t minClientHeight, font;
    // Whether the class built is a ZGenericValueControl, that is, whether it can take value
    // elements.
    bool holdsValue;
};

TEST_F(Properties, EveryControlElementTakesItsSettings) {
    const ZPoint all{100, 100};
    // The control type does not tell the elements apart: "control", "button", "knob" and
    // "switcher" all have type 4. The columns therefore check the settings, and only the last one
    // checks the class.
    const ControlCase cases[] = {
        {"control", 4, true, false, false, false, all, 0, 0, false},
        {"panel", 3, false, true, false, false, all, 0, 0, false},
        {"display", 5, true, false, false, false, all, 0, 0, false},
        {"editor", 6, true, false, false, false, all, 0, 0, false},
        {"container", 0, false, true, true, false, all, 0, 0, false},
        {"static", 7, false, true, false, false, {0, 100}, 0, 0, false},
        {"label", 7, false, true, false, false, {0, 0}, 0, 0, false},
        {"multilinestatic", 4, true, false, false, false, all, 0, 0, false},
        {"button", 4, true, false, false, false, all, 0, 0, false},
        {"multilineedit", 4, true, false, false, false, all, 0, 0, false},
        {"menubar", 24, true, false, false, true, {100, 0}, 0, 0, false},
        {"scrollbar", 16, true, false, false, false, all, 0, 0, false},
        {"tracker", 11, true, false, false, true, {100, 0}, 0, 0, true},
        {"vtracker", 12, true, false, false, true, {0, 100}, 80, 0, true},
        {"rotator", 13, true, false, false, false, all, 0, 4, true},
        {"knob", 4, true, false, false, false, all, 0, 0, true},
        {"valuebutton", 19, true, false, false, true, {100, 0}, 0, 0, true},
        {"switcher", 4, true, false, false, false, all, 0, 0, true},
        {"selector", 4, true, false, false, false, all, 0, 0, true},
        {"vector2deditor", 4, true, false, false, false, all, 0, 0, false},
    };
    for (const ControlCase& test : cases) {
        ZControl* c = One(std::string("<") + test.element + "/>");
        SCOPED_TRACE(test.element);
        // Without an id the name is empty; the "IDNotDefined" of a control made without a name
        // does not remain.
        EXPECT_TRUE(c->name.IsEmpty());
        EXPECT_EQ(c->ControlType, test.controlType);
        EXPECT_EQ(c->flags.tabStop, test.tabStop);
        EXPECT_EQ(c->flags.noRepaintOnFocus, test.noFocusRepaint);
        EXPECT_EQ(c->flags.useParentHelp, test.parentHelp);
        EXPECT_EQ(c->flags.showsHotState, test.showsHot);
        EXPECT_EQ(c->LayoutRatio, test.ratio);
        // Placement 1 is "left,center", the same for all the elements in the table.
        EXPECT_EQ(c->LayoutPlacement, 1);
        EXPECT_EQ(c->MinClientSize.y, test.minClientHeight);
        EXPECT_EQ(c->FontIndex, test.font);
        EXPECT_EQ(dynamic_cast<ZGenericValueControl*>(c) != nullptr, test.holdsValue);
    }
    // Every control element builds a control; the settings come before the
    // element's own attributes.
    for (int32_t i = 10; i < ZGuiTypeRegistry::kElementNames; ++i)
        EXPECT_NE(One(std::string("<") + GetElementName(i) + "/>"), nullptr);
    // A label starts with the ratio {0, 0} and placement 1. The attributes change only what they
    // name: x becomes 50, y stays 0, and the placement becomes 0.
    ZControl* label = One(R"(<label layoutratiox="50" layoutplacement="center,center"/>)");
    EXPECT_EQ(label->LayoutRatio, (ZPoint{50, 0}));
    EXPECT_EQ(label->LayoutPlacement, 0);
    // A rotator and a knob are one class.
    EXPECT_EQ(typeid(*One("<rotator/>")), typeid(*One("<knob/>")));
}

TEST_F(Properties, ValueControlsHoldTheirValues) {
    Build(
        R"(<w><tracker id="t"><value type="volume" value="0.25"/><maxvalue type="percents" max="2"/></tracker>
             <knob id="k"><value type="nonsense"/></knob><switcher id="s"/></w>)");
    auto* tracker = dynamic_cast<ZGenericValueControl*>(Named("t"));
    ASSERT_NE(tracker, nullptr);
    // The type attribute selects the class of the value object, so the cast checks the choice and
    // Get the number read.
    auto* volume = dynamic_cast<ZVolumeValue*>(tracker->value.get());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->Get(), 0.25);
    // The maxvalue element has a type of its own and fills a second slot; it need not match the
    // type of the main value.
    auto* percents = dynamic_cast<ZPercentValue*>(tracker->maxValue.get());
    ASSERT_NE(percents, nullptr);
    EXPECT_EQ(percents->max, 2.0);
    auto* knob = dynamic_cast<ZGenericValueControl*>(Named("k"));
    ASSERT_NE(knob, nullptr);
    // An unknown type leaves the control without a value and raises nothing, unlike a missing
    // type. The switcher, which has no value element, ends the same way.
    EXPECT_EQ(knob->value, nullptr);
    EXPECT_EQ(dynamic_cast<ZGenericValueControl*>(Named("s"))->value, nullptr);
}

// --- Structure dump ---

TEST_F(Properties, WriteStructureMatchesItsFixture) {
    Build(R"(<w><vertical><panel id="Panel" posx="3" posy="4" sizex="120" sizey="60" layoutratioy="30">
               <top><label id="Title" caption="Level" minclientsizex="40" minclientsizey="12"/></top>
               <tracker id="Level" posx="2" posy="30" sizex="60" sizey="10" enabled="0" plastic="1" help="Its level."
                        useparenthelp="1"/>
               <control id="Hidden" visible="0" collapsable="1" collapsed="1"/>
               <display id="Client" clientlayout="1" minclientsizex="50" minclientsizey="20"/>
             </panel></vertical><horizontal/></w>)");
    // The layout runs before the dump, so the dump describes the tree after layout and not just
    // the attributes as they were read.
    window->RelayoutWindow();
    ZXMLItem dump(N("ControlStructure"));
    window->WriteStructure(dump);
    ZMemoryStream written;
    dump.SaveXML(written, false, false);
    // The text is taken by length, since the bytes in the stream need no closing zero.
    const std::string text((const char*)written.Data(), (size_t)written.GetSize());
    const std::string path = std::string(TESSARAY_SOURCE_DIR) + "/tests/fixtures/gui/control-structure.xml";
    // A variable that starts with "1" rewrites the fixture from the present output. The comparison
    // below then reads that same text back, so such a run says nothing about a change; the
    // difference in the fixture has to be looked at.
    if (const char* update = std::getenv("TESSARAY_UPDATE_GOLDENS"); update && *update == '1') {
        // The writer ends with this block, before the reader below opens the same path.
        ZFileStream out(ZString::FromUTF8(path), kZFileWrite | kZFileCreate);
        out.Write(text.data(), (int64_t)text.size());
    }
    ZFileStream in(ZString::FromUTF8(path), kZFileRead);
    std::string expected((size_t)in.GetSize(), '\0');
    in.Read(expected.data(), (int64_t)expected.size());
    // The comparison is exact, so indentation and attribute order count as well.
    EXPECT_EQ(text, expected);
}

TEST(SafeFileNamePart, SlashesAndZerosBecomeUnderscores) {
    // Only "/" and the zero character are replaced, one for one, so the length stays the same:
    // "../../etc/passwd" becomes ".._.._etc_passwd". Dots, backslashes and letters outside ASCII
    // stay. The entry with a zero gives its length of 3, or the string would end after "a".
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Main", u"Main"}, {u"", u""},
        {u"a/b", u"a_b"},   {u"../../etc/passwd", u".._.._etc_passwd"},
        {u"/", u"_"},       {std::u16string(u"a\0b", 3), u"a_b"},
        {u"a\\b", u"a\\b"}, {u"Fl\u00fcgel/1", u"Fl\u00fcgel_1"},
    };
    for (const auto& [name, safe] : cases) {
        // The count is passed along so that a zero inside the name reaches the function.
        const ZString in = ZString::FromWideCount(name.c_str(), (int32_t)name.size());
        EXPECT_EQ(SafeFileNamePart(in), ZString::FromWideCount(safe.c_str(), (int32_t)safe.size()))
            << in.ToStdString();
    }
}

} // namespace propertiestest
