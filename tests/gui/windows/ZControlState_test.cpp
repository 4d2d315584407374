// The control state and the state files: the keys a window and its controls
// write, both stored forms, the fit into the work area, the preset slots and
// names from layout data that must not lead out of the data folder.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "base/ZCommand.h"
#include "base/ZPath.h"
#include "gui/tree/ZGuiServices.h"
#include "io/ZBX.h"
#include "io/ZXMLItem.h"
#include "tests/gui/windows/WindowFixture.h"

namespace {

using windowtest::WindowTest;

// A control that counts the state it was told was missing.
class StateProbe : public ZGenericControl {
public:
    using ZGenericControl::ZGenericControl;
    // The base call still runs, so counting adds to the normal handling and does not replace it.
    void OnStateMissing() override {
        ++missing;
        ZGenericControl::OnStateMissing();
    }
    int32_t missing = 0;
};

// Reads in binary so the bytes arrive unchanged. A file that does not open gives an empty string
// and no error.
std::string ReadBytes(const ZString& path) {
    std::ifstream in(path.ToStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The default text makes an absent attribute distinguishable from one that is empty or "0".
std::string Attr(ZXMLItem& item, const char* key) {
    return item.GetAttributeText(ZHashedName::FromNarrow(key), ZString("<none>")).ToStdString();
}

class ControlState : public WindowTest {
protected:
    // A window "Editor" with a collapsable panel holding a value-like child,
    // a checkable command, and children that take no part.
    void Build(ZControl* w) {
        w->flags.saveWindowPosition = w->flags.saveWindowSize = true;
        // The fixture's pointers are overwritten on each call, so after a second Build they refer
        // to the parts of the newer window.
        panel = new ZGenericControl(w, ZString("Panel"));
        panel->flags.collapsable = true;
        inner = new StateProbe(panel, ZString("Inner"));
        inner->flags.collapsable = true;
        unnamed = new ZGenericControl(w, ZString());
        // Collapsable, so it would have state to write. Its empty name is all that keeps it out,
        // just as enableSaveState is for the excluded control below.
        unnamed->flags.collapsable = true;
        excluded = new ZGenericControl(w, ZString("Excluded"));
        excluded->flags.collapsable = true;
        excluded->flags.enableSaveState = false;
        // Takes part in saving but has nothing to write, which covers the case of a sub-element
        // that must not remain.
        silent = new ZGenericControl(w, ZString("Silent"));
        // The last argument makes the command checkable. Ownership moves into the window, and the
        // returned pointer is kept for the tests to use.
        grid = w->AddCommand(std::make_unique<ZCommand>(ZString("ShowGrid"), ZCaptionPtr("Grid"), true));
        w->AddCommand(std::make_unique<ZCommand>(ZString("Plain"), ZCaptionPtr("Plain")));
    }

    ZControl* panel = nullptr;
    StateProbe* inner = nullptr;
    ZControl* unnamed = nullptr;
    ZControl* excluded = nullptr;
    ZControl* silent = nullptr;
    ZCommand* grid = nullptr;
};

TEST_F(ControlState, WritesTheKeysOfWindowsCommandsAndNamedChildren) {
    Build(window.get());
    // With a scale of 2 the width 301 becomes 150.5 and is stored as 151, and 200 becomes 100. The
    // position is stored as it is, without dividing by the scale.
    style->scale = 2.0;
    window->Position = ZPoint{40, 30};
    window->Size = ZPoint{301, 200};
    inner->SetCollapsed(ZValueRef<bool>(true));
    grid->SetChecked(true);

    ZXMLItem state(ZString("ControlState"));
    ASSERT_TRUE(window->SaveState(state));
    EXPECT_EQ(Attr(state, "WindowPos"), "40,30");
    EXPECT_EQ(Attr(state, "WindowSize"), "151,100"); // unscaled, rounded to nearest
    // This key is written just for a maximized window, so its absence means a normal one.
    EXPECT_EQ(Attr(state, "maximized"), "<none>");
    EXPECT_EQ(Attr(state, "ShowGrid"), "1");
    EXPECT_EQ(Attr(state, "Plain"), "<none>"); // not checkable: not saved
    // The window itself is not collapsable, so it writes no such key, while its panel does.
    EXPECT_EQ(Attr(state, "collapsed"), "<none>");
    // Only the named children that take part, and only those that wrote something.
    ASSERT_EQ(state.GetSubItemCount(), 1);
    ZXMLItem* p = state.FindSubItem(ZString("Panel"));
    ASSERT_NE(p, nullptr);
    // An expanded panel still writes "0", so loading can expand one that was collapsed in the
    // meantime.
    EXPECT_EQ(Attr(*p, "collapsed"), "0");
    ZXMLItem* i = p->FindSubItem(ZString("Inner"));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(Attr(*i, "collapsed"), "1");
    EXPECT_EQ(state.FindSubItem(ZString("Silent")), nullptr);
    EXPECT_EQ(state.FindSubItem(ZString("Excluded")), nullptr);
}

TEST_F(ControlState, AControlWithNothingToSaveWritesNothing) {
    ZXMLItem state(ZString("ControlState"));
    // With placement off, the window has no state of its own, and the named child is asked but has
    // nothing to add.
    window->flags.saveWindowPosition = window->flags.saveWindowSize = false;
    new ZGenericControl(window.get(), ZString("Child"));
    // False tells the caller that nothing was written, and the checks after it make sure no empty
    // child element is left behind.
    EXPECT_FALSE(window->SaveState(state));
    EXPECT_EQ(state.GetSubItemCount(), 0);
    EXPECT_EQ(state.GetAttributeCount(), 0);
}

TEST_F(ControlState, ASubElementThatHeldStateBeforeIsKeptWhenTheChildWritesNothing) {
    // Two children of one name share a sub-element: the second must not take
    // away what the first wrote.
    auto* first = new ZGenericControl(window.get(), ZString("Twin"));
    // Just the first twin can write state. The second one then meets the shared element with
    // "collapsed" already in it.
    first->flags.collapsable = true;
    new ZGenericControl(window.get(), ZString("Twin"));
    window->flags.saveWindowPosition = window->flags.saveWindowSize = false;
    ZXMLItem state(ZString("ControlState"));
    EXPECT_TRUE(window->SaveState(state));
    ASSERT_NE(state.FindSubItem(ZString("Twin")), nullptr);
    EXPECT_EQ(Attr(*state.FindSubItem(ZString("Twin")), "collapsed"), "0");
}

TEST_F(ControlState, StateFilesRoundTripInBothForms) {
    // Resets the global switch in its destructor, because a failed ASSERT leaves the test early
    // and would otherwise carry the text form into later tests.
    struct TextSwitch {
        ~TextSwitch() { SetDisableZBX(false); }
    } restore;
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "XML text" : "ZBX");
        SetDisableZBX(text);
        auto saved = MakeWindow("Editor", ZPoint{320, 240});
        Build(saved.get());
        saved->Position = ZPoint{100, 50};
        panel->SetCollapsed(ZValueRef<bool>(true));
        grid->SetChecked(true);
        // Zero means success here, and the failing cases in the other tests return 1.
        ASSERT_EQ(saved->SaveStateFile(), 0);
        const std::string bytes = ReadBytes(saved->GetStateFileName());
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the file begins with the XML declaration. It must do so in the text form and must not in
        // the other.
        EXPECT_EQ(bytes.rfind("<?xml", 0) == 0, text);

        // The same name leads to the same state file. The size differs on purpose, so finding 320
        // by 240 afterwards proves that it came from the file.
        auto loaded = MakeWindow("Editor", ZPoint{200, 100});
        // From here on, panel and grid belong to the loaded window, and the checks below look at
        // its parts and not at the saved ones.
        Build(loaded.get());
        ASSERT_EQ(loaded->LoadStateFile(), 0);
        EXPECT_EQ(loaded->Position, (ZPoint{100, 50}));
        EXPECT_EQ(loaded->Size, (ZPoint{320, 240}));
        EXPECT_TRUE(panel->IsCollapsed());
        EXPECT_TRUE(grid->IsChecked());
        EXPECT_TRUE(loaded->flags.positionRestored);
    }
}

TEST_F(ControlState, AMissingOrUnreadableStateFileLeavesTheWindowAsItIs) {
    Build(window.get());
    window->Position = ZPoint{7, 8};
    EXPECT_EQ(window->LoadStateFile(), 1);
    // A directory takes the place of the file: the path exists, but reading fails, and so does the
    // save at the end of this test.
    CreatePath(window->GetStateFileName()); // there, but no file that reads
    EXPECT_EQ(window->LoadStateFile(), 1);
    EXPECT_EQ(window->Position, (ZPoint{7, 8}));
    // A failed load stops before the controls are told anything, unlike a file that loads but
    // lacks their element.
    EXPECT_EQ(inner->missing, 0);
    EXPECT_EQ(window->SaveStateFile(), 1);
}

struct PlacementCase {
    const char* pos;
    const char* size; // nullptr: no "WindowSize"
    ZPoint position, extent;
};

TEST_F(ControlState, PlacementIsReadBackInsideTheWorkArea) {
    // The right and bottom edges are inclusive, so the area is 1000 by 800. A 300 by 200 window at
    // 900,700 moves to 700,600. For 5000,5000 with size 2000 by 100, the width is cut to 1000
    // first, which leaves x at 0 and y at 700.
    headless->workArea = ZRect{0, 0, 999, 799};
    const PlacementCase cases[] = {
        {"10,20", "300,200", {10, 20}, {300, 200}},
        {"10;20", "300;200", {10, 20}, {300, 200}},       // semicolons read like commas
        {"15", "300,200", {15, 0}, {300, 200}},           // a missing number is 0
        {"900,700", "300,200", {700, 600}, {300, 200}},   // moved back to end at the edge
        {"-50,-60", "300,200", {0, 0}, {300, 200}},       // and to start at it
        {"5000,5000", "2000,100", {0, 700}, {1000, 100}}, // a gone monitor: cut to the area
        {"10,20", nullptr, {10, 20}, {250, 150}},         // no size: the current one exactly
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.pos);
        // A fresh window per case keeps one placement from leaking into the next. Its 250 by 150
        // is also the size expected when none is stored.
        auto w = MakeWindow("Placed", ZPoint{250, 150});
        w->flags.saveWindowPosition = w->flags.saveWindowSize = true;
        ZXMLItem state(ZString("ControlState"));
        state.SetAttribute(ZHashedName("WindowPos"), ZVariant(ZString::FromNarrow(c.pos)));
        if (c.size) state.SetAttribute(ZHashedName("WindowSize"), ZVariant(ZString::FromNarrow(c.size)));
        w->LoadState(state);
        EXPECT_EQ(w->Position, c.position);
        EXPECT_EQ(w->Size, c.extent);
    }
}

TEST_F(ControlState, TheStoredSizeFollowsTheStyleScale) {
    style->scale = 1.5;
    window->flags.saveWindowPosition = window->flags.saveWindowSize = true;
    ZXMLItem state(ZString("ControlState"));
    state.SetAttribute(ZHashedName("WindowPos"), ZVariant(ZString("0,0")));
    state.SetAttribute(ZHashedName("WindowSize"), ZVariant(ZString("101,200")));
    window->LoadState(state);
    // The stored size is unscaled: 101 times 1.5 is 151.5, which rounds to 152, and 200 becomes
    // 300.
    EXPECT_EQ(window->Size, (ZPoint{152, 300}));
}

TEST_F(ControlState, AMaximizedWindowIsMaximizedAgainAndItsPositionIsNotUsed) {
    window->flags.saveWindowPosition = window->flags.saveWindowSize = true;
    window->HelpFlags |= 0x02;
    window->flags.resizableFromContent = false; // resizable both ways, with or without layouts
    window->ShowWindow();
    ZXMLItem state(ZString("ControlState"));
    state.SetAttribute(ZHashedName("WindowPos"), ZVariant(ZString("10,10")));
    // Stored as a small integer and not as text, while the check at the end reads the saved key
    // back as the text "1".
    state.SetAttribute(ZHashedName("maximized"), ZVariant::FromInt8(1));
    window->LoadState(state);
    EXPECT_TRUE(window->IsMaximized());
    // The flag is set although the stored position was not applied, so a restored maximized state
    // counts as a placement.
    EXPECT_TRUE(window->flags.positionRestored);
    EXPECT_NE(window->Position, (ZPoint{10, 10}));

    ZXMLItem again(ZString("ControlState"));
    window->SaveState(again);
    EXPECT_EQ(Attr(again, "maximized"), "1");
}

TEST_F(ControlState, AMissingSubElementTellsTheChildItsStateIsMissing) {
    Build(window.get());
    ZXMLItem state(ZString("ControlState"));
    state.AddSubItem(ZString("Panel")); // without "Inner"
    window->LoadState(state);
    // The panel's element exists but is empty, so the message goes to the inner control alone.
    EXPECT_EQ(inner->missing, 1);
    ZXMLItem none(ZString("ControlState"));
    window->LoadState(none); // no "Panel" either: passed down through it
    EXPECT_EQ(inner->missing, 2);
}

TEST_F(ControlState, AnAbsentCommandCheckKeepsTheCheckState) {
    Build(window.get());
    grid->SetChecked(true);
    ZXMLItem state(ZString("ControlState"));
    window->LoadState(state);
    // An absent key is not read as unchecked. The explicit "0" set next is what clears the check.
    EXPECT_TRUE(grid->IsChecked());
    state.SetAttribute(ZHashedName("ShowGrid"), ZVariant(ZString("0")));
    window->LoadState(state);
    EXPECT_FALSE(grid->IsChecked());
}

TEST_F(ControlState, HidingAWindowWritesItsStateAndTheFirstLayoutReadsIt) {
    auto w = MakeWindow("Remembered", ZPoint{320, 240});
    // This flag covers both directions: the save when the window hides and the read when a new
    // window is first laid out.
    w->flags.autoSaveState = true;
    w->ShowWindow();
    // Moved after showing, so the file must hold this position and not the one the window was
    // opened at.
    w->Position = ZPoint{123, 45};
    w->Hide();
    ASSERT_TRUE(FileExists(w->GetStateFileName()));

    auto again = MakeWindow("Remembered", ZPoint{320, 240});
    again->flags.autoSaveState = true;
    again->ShowWindow(); // centred unless the state file placed it
    EXPECT_TRUE(again->flags.stateFileRead);
    EXPECT_EQ(again->Position, (ZPoint{123, 45}));
}

TEST_F(ControlState, APresetRestoresNoPlacementAndNoCollapsedState) {
    Build(window.get());
    window->flags.collapsable = true;
    window->Position = ZPoint{10, 10};
    panel->SetCollapsed(ZValueRef<bool>(true));
    grid->SetChecked(true);
    window->flags.saveSubControlState = false; // forced on for the preset
    ZXMLItem preset(ZString("preset"));
    ASSERT_TRUE(window->SavePreset(preset, 0, nullptr, true, ZString("One")));
    // Saving turns the flag on for its own duration and puts back the value it found. Loading must
    // do the same, as the last check shows.
    EXPECT_FALSE(window->flags.saveSubControlState);
    ZXMLItem* state = preset.FindSubItem(ZString("state"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(Attr(*state, "ShowGrid"), "1");
    // Planted by hand, because a preset from elsewhere might carry these keys. Loading must ignore
    // both for the window itself.
    state->SetAttribute(ZHashedName("WindowPos"), ZVariant(ZString("500,500")));
    state->SetAttribute(ZHashedName("collapsed"), ZVariant(ZString("1")));

    panel->SetCollapsed(ZValueRef<bool>(false));
    grid->SetChecked(false);
    ASSERT_TRUE(window->LoadPreset(preset));
    // The collapsed state is ignored just for the window. A child panel gets its own back from the
    // preset.
    EXPECT_TRUE(panel->IsCollapsed());
    EXPECT_TRUE(grid->IsChecked());
    EXPECT_EQ(window->Position, (ZPoint{10, 10}));
    EXPECT_FALSE(window->IsCollapsed());
    // The placement flags must still be on after loading, or the window would stop saving its
    // position and size from then on.
    EXPECT_TRUE(window->flags.saveWindowPosition && window->flags.saveWindowSize);
    EXPECT_FALSE(window->flags.saveSubControlState);
}

TEST_F(ControlState, ANameFromLayoutDataKeepsTheStateFileInItsFolder) {
    const ZChar units[] = {'.', '.', '/', '.', '.', '/', 'x', 0, 'y'};
    auto w = MakeWindow("tmp", ZPoint{100, 100});
    // Nine units are passed by count because of the zero among them. Both slashes and the zero
    // turn into underscores, which gives ".._.._x_y".
    w->name = ZString::FromWideCount(units, 9);
    const ZString path = w->GetStateFileName();
    // The path for a harmless name yields the folder to compare with, so the test does not depend
    // on where user data lives.
    const ZString folder = GetFileDirectory(module->GetModuleDataPath_File_User(ZString("probe"), false));
    EXPECT_EQ(GetFileDirectory(path).ToStdString(), folder.ToStdString());
    EXPECT_EQ(GetFileName(path).ToStdString(), "Window_.._.._x_y.winstate");
    // Beyond the spelling of the path, the changed name has to work: the file can be written there
    // and read back.
    ASSERT_EQ(w->SaveStateFile(), 0);
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(w->LoadStateFile(), 0);
}

} // namespace

namespace {

// Uses no fixture, so there is no module that could supply a data folder.
TEST(ControlStateFile, ATreeOfNoWindowModuleKeepsNoStateFile) {
    ZControl root;
    root.flags.root = true;
    // Declared after the root, so it is destroyed before its parent.
    ZGenericControl window(&root, ZString("Loose"));
    // The empty path is how the absence of a module shows, and both file calls answer it with
    // their failure code 1.
    EXPECT_TRUE(window.GetStateFileName().IsEmpty());
    EXPECT_EQ(window.SaveStateFile(), 1);
    EXPECT_EQ(window.LoadStateFile(), 1);
}

} // namespace
