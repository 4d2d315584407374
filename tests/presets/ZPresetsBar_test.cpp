// The presets bar: its commands with their order, gaps, icons, captions and
// help; the handlers run as a caption button runs them; the refreshing of
// the Presets button; the presets menu answered through the modal answerer;
// the preset window's seam; and the manager and its panel destroyed in
// either order.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "base/ZRandom.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZWindows.h"
#include "io/ZClipboard.h"
#include "presets/ZPresetManager.h"
#include "tests/gui/controls/ListBoxFixture.h"
#include "tests/presets/PresetTestEnv.h"
#include "tests/presets/RecordingOwner.h"
#include "tests/support/ModalAnswerer.h"
#include "values/ZNameLists.h"

namespace presettest {
namespace {

using testsupport::ModalAnswerer;
using testsupport::TestInput;
using testsupport::Z;

// The preset windows the seam made, and how many of them are gone.
struct MadeWindows : ZEventReceiver {
    // The raw pointers are kept after their windows are deleted, so only the number of entries may
    // be relied on, not what they point at.
    std::vector<ZControl*> made;
    int destroyed = 0;
    // Counts deletions, not closings: a window that is merely hidden leaves the number as it was.
    void OnDestroyed(ZNotifyEventArgs&) { ++destroyed; }
};
// The window maker is a plain function and can carry no state, so it reaches the running test's
// record through this pointer. It is set in SetUp and cleared in TearDown; MakeTestWindow must not
// run outside that span, as it uses the pointer unchecked.
MadeWindows* g_windows = nullptr;

// Stands in for the real preset window behind SetPresetWindowMaker. The window hangs under the
// root control of the parent's module, and release() gives up ownership: the manager that asked
// for it has to delete it, which the tests check through the destroyed count.
ZControl* MakeTestWindow(ZPresetManager&, ZControl* parent) {
    ZControl* window =
        CreateWindowControl(parent->Module->GetRootControl(), Z("PresetWindow"), Z("Presets"), 0).release();
    window->CaptionType = 0;
    window->Size = ZPoint{120, 80};
    window->flags.sizeFollowsMinimum = false;
    window->flags.autoSaveState = false;
    // Attached before the window is handed over, so its deletion is counted whoever deletes it:
    // the manager or the test itself.
    window->OnDestroy().Attach(g_windows, &MadeWindows::OnDestroyed);
    g_windows->made.push_back(window);
    return window;
}

// The index counts from zero: 1 gives the second item. When the items run out the loop stops on
// the null item, so an index past the end returns null, and callers use it only where they know
// the item exists.
ZXMLItem* Nth(ZXMLItem& parent, int32_t index) {
    ZXMLItem* item = parent.GetFirstSubItem();
    while (item && index-- > 0)
        item = item->GetNext();
    return item;
}

// Counts how often the manager raises PresetLoaded, apart from what the owner records about the
// same loads.
struct LoadCounter : ZEventReceiver {
    void On(ZEventArgs&) { ++count; }
    int count = 0;
};

// Each test gets a shown window, an owner that records what is loaded into it, and a manager that
// has no store until UseStore or Setup gives it one. Panels are made by the tests, since several
// of them check what happens when a panel or the manager goes first.
class PresetsBar : public listboxtest::ListBoxTest {
protected:
    void SetUp() override {
        ListBoxTest::SetUp();
        Show();
        g_windows = &windows;
        manager = std::make_unique<ZPresetManager>();
    }
    // The manager goes first, while the window, the owner and the windows record it may still
    // reach are alive; deleting an open preset window here still runs the counting handler.
    // Resetting is harmless where a test has already destroyed the manager. The window maker and
    // secretFeatures are global, so they are put back lest they change the next test.
    void TearDown() override {
        manager.reset();
        SetPresetWindowMaker(nullptr);
        g_windows = nullptr;
        ZWindows::Get()->secretFeatures = 0;
        ListBoxTest::TearDown();
    }

    // A store at a path of its own holding the XML's tree, read by the manager.
    void UseStore(const std::string& xml) {
        // A new file each time: the change cache may not see a rewrite within the second.
        path = presetHome.temp.Path() + "/store" + std::to_string(++stores) + ".presets";
        WriteAt(path, xml);
        // May be called again within a test: the same manager then moves to the new file, and path
        // names the latest one.
        manager->Setup(&owner, Z("zenvelope"), window.get(), Z(path));
        manager->LoadPresets();
    }
    // A store of the presets P0, P1, ... whose gains are their numbers.
    static std::string Presets(int count) {
        // Presets(2) holds P0 with gain 0 and P1 with gain 1. As name and gain carry the same
        // number, a recorded load such as "P1|1" shows that the name and the content came from the
        // same preset.
        std::string out = "<zenvelopepresets>";
        for (int i = 0; i < count; ++i)
            out += "<preset name=\"P" + std::to_string(i) + "\" gain=\"" + std::to_string(i) + "\"/>";
        return out + "</zenvelopepresets>";
    }
    // The panel is a child of the test window and is returned as a raw pointer; a test that needs
    // it gone earlier deletes it itself.
    ZControl* NewPanel() { return new ZGenericControl(window.get(), Z("Panel")); }

    // The panel's commands as its caption bar orders them; "+" marks a gap after one.
    static std::vector<std::string> Row(ZControl* panel) {
        // Sorts the panel's own list, not a copy. Code after a call to Row may therefore index
        // Commands() in bar order, while code before it sees the order of adding.
        panel->SortCommands();
        std::vector<std::string> names;
        for (const auto& command : panel->Commands())
            names.push_back(command->name.ToStdString() +
                            ((command->flags2 & ZCommand::kFlag2Spacer) ? "+" : ""));
        return names;
    }
    // Returns the first match in the list's present order. "Random" can stand for two commands,
    // the bar's and the settings randomiser, so it is looked up only on panels that hold the bar
    // alone.
    static ZCommand* Find(ZControl* panel, const char* name) {
        for (const auto& command : panel->Commands())
            if (command->name.ToStdString() == name) return command.get();
        return nullptr;
    }
    // Runs the command as its caption button does: the button is the sender.
    void Click(ZCommand* command, ZControl* sender = nullptr) {
        // A failed ASSERT leaves only this helper, not the calling test. A misspelt command name
        // is therefore reported without a null pointer being used, and the test runs on.
        ASSERT_NE(command, nullptr);
        ZCommandEventArgs args;
        args.sender = sender ? sender : window.get();
        args.command = command;
        // The handlers have run by the time this returns, so the tests check the results on the
        // next line without pumping events.
        command->OnExecute.ExecuteImmediately(args);
    }
    // Gives an empty string while no preset is current.
    std::string Current() { return manager->GetCurrentPreset().name.ToStdString(); }
    static std::string TextOf(const ZCaptionPtr& caption) {
        return ZCaptions::GetText(caption).ToStdString();
    }

    // A step that clicks the menu's item.
    static ModalAnswerer::Step ChooseItem(int32_t index) {
        // The index is captured by value because the step runs long after this function has
        // returned. It is the item's position in the menu, not its result value.
        return [index](ZHeadlessWindowSystem& s, ZControl* w) {
            auto* menu = dynamic_cast<ZPopupMenu*>(w);
            ASSERT_NE(menu, nullptr);
            s.AdvanceTime(ModalAnswerer::kReactionMs);
            TestInput(s, menu, TestInput::Queued).Click(ItemPoint(menu, index));
        };
    }
    // A step that keeps the result values of the menu's items.
    static ModalAnswerer::Step ReadResults(std::vector<int64_t>& results) {
        // Captures the vector by reference, so it must outlive the answerer's run. It is cleared
        // first, and so holds just the menu read last.
        return [&results](ZHeadlessWindowSystem&, ZControl* w) {
            auto* menu = dynamic_cast<ZPopupMenu*>(w);
            ASSERT_NE(menu, nullptr);
            results.clear();
            for (int32_t i = 0; i < menu->GetCount(); ++i)
                results.push_back(menu->GetMenuItem(i)->resultValue);
        };
    }

    PresetHome presetHome;
    int stores = 0;
    std::string path;
    RecordingOwner owner;
    MadeWindows windows;
    // Held by pointer so that a test can destroy the manager before its panel. It is declared
    // after the owner and the windows record, so it would also be destroyed before them.
    std::unique_ptr<ZPresetManager> manager;
};

// --- The commands ---

TEST_F(PresetsBar, TheBarsCommandsFollowShowNameArrowsRandomAndSecretFeatures) {
    struct Case {
        int32_t showName;
        bool secret, random, arrows;
        std::vector<std::string> row;
    };
    // The rows show which conditions combine. Create needs a positive showName and the arrows, and
    // Save needs secret features on top of both: with showName 1 and secret set but no arrows,
    // just Presets and Random remain. The gap falls after the last command of the bar, whichever
    // that is, even when Presets stands alone.
    const Case cases[] = {
        {0, false, true, true, {"Presets", "Previous", "Next", "Random+"}},
        {0, true, true, true, {"Presets", "Previous", "Next", "Random+"}},
        {-1, false, true, true, {"Presets", "Previous", "Next", "Random+"}},
        {1, false, true, true, {"Presets", "Previous", "Next", "Random", "Create+"}},
        {1, true, true, true, {"Presets", "Previous", "Next", "Random", "Save", "Create+"}},
        {1, false, false, true, {"Presets", "Previous", "Next", "Create+"}},
        {1, true, true, false, {"Presets", "Random+"}},
        {0, false, false, false, {"Presets+"}},
    };
    UseStore(Presets(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show name " << c.showName << ", secret " << c.secret
                                        << ", random " << c.random << ", arrows " << c.arrows);
        // Set before the bar is added, as it decides whether Save is among the commands.
        ZWindows::Get()->secretFeatures = c.secret ? 1 : 0;
        ZControl* panel = NewPanel();
        ZPresetsCommand* presets = manager->AddPresetsBar(panel, c.showName, false, c.random, c.arrows);
        EXPECT_EQ(manager->GetPresetsCommand(), presets);
        EXPECT_EQ(Row(panel), c.row);
        EXPECT_EQ(manager->GetCommandCount(), (int32_t)c.row.size());
        EXPECT_EQ(presets->owner, panel);
        // Only a bar that shows the name has the wide Presets button.
        const bool wide = c.showName > 0;
        // The -1 case makes clear that the name shows for values above zero, not for anything
        // nonzero. Without the wide button the maximum width is the largest 32-bit signed number,
        // which amounts to no limit.
        EXPECT_EQ((presets->flags2 & ZCommand::kFlag2LargeCaption) != 0, wide);
        EXPECT_EQ(presets->layoutRatio, wide ? 100 : 0);
        EXPECT_EQ(presets->maximumWidth, wide ? 320 : 2147483647);
        if (wide) {
            EXPECT_EQ(TextOf(presets->largeCaption), "Presets");
            EXPECT_EQ(presets->largeCaption->stdIcon, GetStdIconIndex(Z("presets")));
        }
        // Deleting the panel has to take its commands out of the manager. Otherwise the next pass
        // would find the counts of two bars added together.
        delete panel;
        EXPECT_EQ(manager->GetPresetsCommand(), nullptr);
        EXPECT_EQ(manager->GetCommandCount(), 0);
    }
}

TEST_F(PresetsBar, EachCommandHasItsIconOrderAndHelp) {
    ZWindows::Get()->secretFeatures = 1;
    UseStore(Presets(2));
    ZControl* panel = NewPanel();
    // The second argument keeps the icon when false, and the third attaches the handler when true;
    // the loop below expects one handler on each command.
    manager->AddRandomButton(panel, false, true);
    manager->AddPresetsBar(panel, 1, false, true, true);
    manager->AddCopyPasteButtons(panel);
    struct Expected {
        const char* name;
        const char* icon;
        int32_t order;
        // A prefix of the help text. The empty one for Create matches any text, so that command's
        // help is not checked.
        const char* helpStart;
    };
    // The randomiser comes last although it was added first.
    const Expected expected[] = {
        {"Presets", "presets", 156, "<name><img icon=presets /> Presets</name> button displays a window"},
        {"Previous", "lefttriangle", 157,
         "<name><img icon=lefttriangle> Left arrow</name> button loads the previous"},
        {"Next", "righttriangle", 158,
         "<name><img icon=righttriangle> Right arrow</name> button loads the next"},
        {"Random", "randomize", 159,
         "<name><img icon=randomize> Randomize</name> button loads a random preset."},
        {"Save", "save", 160, "<name><img icon=save> Save</name> button replaces the current preset."},
        {"Create", "add", 161, ""},
        {"Copy", "clipboardcopy", 165,
         "<name><img icon=clipboardcopy> Copy</name> button copies the settings"},
        {"Paste", "clipboardpaste", 165,
         "<name><img icon=clipboardpaste> Paste</name> button loads the settings"},
        {"Random", "randomize", 166,
         "<name><img icon=randomize> Random</name> button generates random settings"},
    };
    // Besides the comparison, this call sorts the panel's list, which the loop below needs to
    // match commands and expected entries by index. Copy and Paste share order 165, so the sort
    // must keep them as they were added.
    EXPECT_EQ(Row(panel), (std::vector<std::string>{"Presets", "Previous", "Next", "Random", "Save",
                                                    "Create+", "Copy", "Paste+", "Random+"}));
    ASSERT_EQ(panel->Commands().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ZCommand& command = *panel->Commands()[i];
        SCOPED_TRACE(command.name.ToStdString());
        EXPECT_EQ(command.name.ToStdString(), expected[i].name);
        EXPECT_EQ(command.caption->stdIcon, GetStdIconIndex(Z(expected[i].icon)));
        // The order is a signed byte, so 166 is stored as 166 - 256 = -90 and 156 as -100. The
        // cast brings back the unsigned number. Sorting is the same either way, because the whole
        // range from 156 to 166 shifts by 256.
        EXPECT_EQ((uint8_t)command.order, expected[i].order);
        // Searching backwards from position 0 can only match at the start, so a result of 0 means
        // "begins with".
        EXPECT_EQ(command.helpText.ToStdString().rfind(expected[i].helpStart, 0), 0u)
            << command.helpText.ToStdString();
        EXPECT_FALSE(command.IsCheckable());
        EXPECT_EQ(command.OnExecute.HandlerCount(), 1);
        EXPECT_TRUE(command.flags & ZCommand::kFlagEnabled);
    }
    EXPECT_EQ(manager->GetCommandCount(), 9);
}

TEST_F(PresetsBar, PresetControlsAddTheRandomiserTheBarAndTheClipboardButtons) {
    UseStore(Presets(2));
    ZControl* panel = NewPanel();
    manager->AddPresetControls(panel, 1, true);
    // In the order of adding: the randomiser first.
    EXPECT_EQ(panel->Commands().front()->order, (int8_t)(uint8_t)166);
    // This call also moves the randomiser from the front to the back of the list, where back()
    // picks it up below.
    EXPECT_EQ(Row(panel), (std::vector<std::string>{"Presets", "Previous", "Next", "Random", "Create+",
                                                    "Copy", "Paste+", "Random+"}));
    // The randomiser as a text: one line, no icon.
    const ZCommand& randomiser = *panel->Commands().back();
    EXPECT_EQ(TextOf(randomiser.caption), "Random");
    EXPECT_EQ(randomiser.caption->textAlignment, 24);
    EXPECT_EQ(randomiser.caption->stdIcon, -1);

    // A randomiser button without its handler.
    ZCommand* bare = manager->AddRandomButton(NewPanel(), false, false);
    EXPECT_EQ(bare->OnExecute.HandlerCount(), 0);
    EXPECT_EQ(bare->caption->stdIcon, GetStdIconIndex(Z("randomize")));
    // The count spans panels: eight commands on the first and the bare randomiser on the second.
    EXPECT_EQ(manager->GetCommandCount(), 9);
}

// --- Refreshing the Presets button ---

TEST_F(PresetsBar, RefreshShowsTheCurrentNameOnTheButtonAndEnablesByTheStore) {
    UseStore(Presets(3));
    ZControl* panel = NewPanel();
    manager->AddPresetControls(panel, 1, false);
    ZPresetsCommand* presets = manager->GetPresetsCommand();
    // The button as the caption bar makes it.
    ZStandardControls& controls = ZStandardControls::Get();
    ZControl* made = controls.MakeCaptionButton(window.get(), Z("Presets"), presets->caption);
    auto* button = dynamic_cast<ZButton*>(made);
    ASSERT_NE(button, nullptr);
    // From here a refresh has a real button to update as well as the command's own caption.
    presets->button = made;
    // The first caption carries no single-line mark.
    EXPECT_EQ(presets->largeCaption->textAlignment, 8);

    // With a store but no current preset, a refresh keeps the general caption.
    manager->RefreshPresetsButton();
    EXPECT_EQ(TextOf(presets->largeCaption), "Presets");
    EXPECT_EQ(presets->largeCaption->textAlignment, 8);

    // With no current preset, Next starts at the first one. The handler refreshes the button
    // itself; no explicit refresh is called here.
    Click(Find(panel, "Next"));
    EXPECT_EQ(Current(), "P0");
    EXPECT_EQ(TextOf(presets->largeCaption), "P0");
    // 24 is the earlier 8 plus 16, the single-line mark: a preset's name is kept on one line,
    // unlike the first caption.
    EXPECT_EQ(presets->largeCaption->textAlignment, 24);
    EXPECT_EQ(presets->largeCaption->stdIcon, GetStdIconIndex(Z("presets")));
    EXPECT_TRUE(button->largeCaptionEnabled);
    EXPECT_EQ(TextOf(button->ButtonFields().largeCaption), "P0");

    // Without a store every command is disabled; with one again enabled.
    manager->Setup(&owner, ZString(), window.get(), ZString());
    manager->RefreshPresetsButton();
    // The loop covers all the manager's commands, so the randomiser, Copy and Paste must follow
    // the store as well as the bar's own buttons.
    for (int32_t i = 0; i < manager->GetCommandCount(); ++i)
        EXPECT_FALSE(manager->GetCommand(i)->flags & ZCommand::kFlagEnabled) << i;
    // Setup alone is enough to enable the commands again; the presets are not loaded explicitly
    // here.
    manager->Setup(&owner, Z("zenvelope"), window.get(), Z(path));
    manager->RefreshPresetsButton();
    for (int32_t i = 0; i < manager->GetCommandCount(); ++i)
        EXPECT_TRUE(manager->GetCommand(i)->flags & ZCommand::kFlagEnabled) << i;
    // Drops the pointer before teardown, so the command cannot reach a button that may be deleted
    // before it.
    presets->button = nullptr;
}

TEST_F(PresetsBar, ABarWithoutTheNameIsNeverRefreshed) {
    UseStore(Presets(3));
    ZControl* panel = NewPanel();
    ZPresetsCommand* presets = manager->AddPresetsBar(panel, 0, false, true, true);
    // The step itself works as usual; just the large caption stays empty, as the bar was added
    // with showName 0.
    Click(Find(panel, "Next"));
    EXPECT_EQ(Current(), "P0");
    EXPECT_TRUE(ZCaptions::IsEmpty(presets->largeCaption));
}

TEST_F(PresetsBar, CommandsDeletedWithTheirPanelAreForgotten) {
    UseStore(Presets(3));
    ZControl* bar = NewPanel();
    ZControl* clipboard = NewPanel();
    manager->AddPresetsBar(bar, 1, false, true, true);
    manager->AddCopyPasteButtons(clipboard);
    // Five from the bar (Presets, Previous, Next, Random and Create) and two from the clipboard
    // buttons.
    EXPECT_EQ(manager->GetCommandCount(), 7);
    // Another panel's buttons go alone; the bar still refreshes.
    delete clipboard;
    EXPECT_EQ(manager->GetCommandCount(), 5);
    manager->RefreshPresetsButton();
    Click(Find(bar, "Next"));
    EXPECT_EQ(TextOf(manager->GetPresetsCommand()->largeCaption), "P0");
    // With the Presets command the list goes.
    delete bar;
    EXPECT_EQ(manager->GetPresetsCommand(), nullptr);
    EXPECT_EQ(manager->GetCommandCount(), 0);
    // Refreshing with no Presets command must do nothing, and stepping must not depend on a bar:
    // from P0, one step forward still reaches P1.
    manager->RefreshPresetsButton();
    EXPECT_TRUE(manager->StepPreset(window.get(), 1));
    EXPECT_EQ(Current(), "P1");
}

TEST_F(PresetsBar, AManagerGoneBeforeItsPanelLeavesWorkingCommands) {
    UseStore(Presets(2));
    ZControl* panel = NewPanel();
    ZPresetsCommand* presets = manager->AddPresetsBar(panel, 1, false, true, true);
    EXPECT_EQ(presets->manager, manager.get());
    // The commands belong to the panel and live on, so the manager has to clear their pointer to
    // it and detach its handlers. A click then runs nothing, and deleting the panel afterwards
    // must not reach back to the manager.
    manager.reset();
    EXPECT_EQ(presets->manager, nullptr);
    // Its handlers were taken off the commands.
    for (const auto& command : panel->Commands())
        EXPECT_EQ(command->OnExecute.HandlerCount(), 0) << command->name.ToStdString();
    Click(Find(panel, "Next"));
    EXPECT_TRUE(owner.loaded.empty());
    delete panel;
}

// --- The handlers ---

TEST_F(PresetsBar, ArrowsAndRandomLoadAndNameTheCurrentPreset) {
    UseStore(Presets(3));
    ZControl* panel = NewPanel();
    manager->AddPresetsBar(panel, 1, false, true, true);
    LoadCounter loaded;
    manager->PresetLoaded.Attach(&loaded, &LoadCounter::On);
    struct Step {
        const char* command;
        const char* current;
    };
    // Previous without a current preset gives the second to last.
    const Step steps[] = {{"Previous", "P1"}, {"Next", "P2"}, {"Next", "P0"}, {"Previous", "P2"}};
    for (const Step& s : steps) {
        Click(Find(panel, s.command));
        EXPECT_EQ(Current(), s.current) << s.command;
    }
    EXPECT_EQ(owner.loaded, (std::vector<std::string>{"P1|1", "P2|2", "P0|0", "P2|2"}));
    EXPECT_EQ(loaded.count, 4);

    // A fixed random state makes the pick repeatable. The test asks only that the preset differs
    // from P2 and that one more load took place, not which preset it is.
    RandomState = 7;
    Click(Find(panel, "Random"));
    EXPECT_NE(Current(), "P2");
    EXPECT_EQ(owner.loaded.size(), 5u);
}

TEST_F(PresetsBar, ClipboardButtonsCopyAndPasteTheOwnersSettings) {
    UseStore(Presets(1));
    ZControl* panel = NewPanel();
    manager->AddCopyPasteButtons(panel);
    owner.gain = Z("0.75");
    Click(Find(panel, "Copy"));
    // Changed between copying and pasting, so that getting 0.75 back proves that Paste loaded it
    // into the owner.
    owner.gain = Z("0.1");
    Click(Find(panel, "Paste"));
    EXPECT_EQ(owner.gain.ToStdString(), "0.75");
    EXPECT_EQ(GetClipboardText().Left(1).ToStdString(), "$") << "packed by default";
    // With Alt held the copy is XML text, which pastes the same.
    headless->inputState = kModifierAlt;
    Click(Find(panel, "Copy"));
    // Alt is let go before Paste, so it affects the copying alone.
    headless->inputState = 0;
    const std::string text = GetClipboardText().ToStdString();
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_NE(text.find("<zenvelope gain=\"0.75\"/>"), std::string::npos) << text;
    owner.gain = Z("0.2");
    Click(Find(panel, "Paste"));
    EXPECT_EQ(owner.gain.ToStdString(), "0.75");
    // What no stored form reads changes nothing.
    SetClipboardText(Z("no preset"));
    Click(Find(panel, "Paste"));
    EXPECT_EQ(owner.gain.ToStdString(), "0.75");
}

TEST_F(PresetsBar, SaveWritesOverTheCurrentPresetAndNeedsOne) {
    ZWindows::Get()->secretFeatures = 1;
    UseStore(Presets(2));
    ZControl* panel = NewPanel();
    manager->AddPresetsBar(panel, 1, false, true, true);
    // Without a current preset the store stays as it is (the failure ends in the event dispatch).
    owner.gain = Z("0.9");
    Click(Find(panel, "Save"));
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    EXPECT_EQ(stored.GetSubItemCount(), 2);

    // Two steps from no current preset: P0, then P1.
    Click(Find(panel, "Next"));
    Click(Find(panel, "Next"));
    ASSERT_EQ(Current(), "P1");
    // Set again after stepping, because loading a preset may replace the owner's gain.
    owner.gain = Z("0.9");
    Click(Find(panel, "Save"));
    ZXMLItem full;
    // Index 1 is P1. It is read through the manager rather than from the file, since the store may
    // hold presets in packed form.
    manager->GetPresetAt(1, full);
    EXPECT_EQ(full.GetAttributeText(ZHashedName("gain")).ToStdString(), "0.9");
    EXPECT_EQ(full.GetAttributeText(ZHashedName("name")).ToStdString(), "P1");
    EXPECT_EQ(Current(), "P1");
}

TEST_F(PresetsBar, CreateAddsARandomlyNamedPresetOrShowsWhyNot) {
    const std::string filler(400, 'x');
    WriteAt(presetHome.UserFile("WORDLIST1.txt"), filler + "\nwarm\n");
    WriteAt(presetHome.UserFile("WORDLIST2.txt"), filler + "\npad\n");
    UseStore(Presets(1));
    ZControl* panel = NewPanel();
    manager->AddPresetsBar(panel, 1, false, true, true);
    // Fixes the random state so that the name chosen is repeatable.
    RandomState = 3;
    Click(Find(panel, "Create"));
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    ASSERT_EQ(stored.GetSubItemCount(), 2);
    // The new preset is appended, so it is the second item. A name built from a filler line would
    // fail the check below: either both short words are used, or the name holds a colon.
    const std::string name = Nth(stored, 1)->GetAttributeText(ZHashedName("name")).ToStdString();
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(name == "Warm pad" || name.find(':') != std::string::npos) << name; // else the date and time
    EXPECT_EQ(Current(), ""); // creating leaves the current preset alone

    // An owner that fails: the message in an error box, nothing added.
    owner.throwOnSave = "The settings cannot be saved.";
    // The error box is modal, so its answers are queued before the click that raises it; Click
    // does not return until the box is closed.
    ModalAnswerer answerer(*headless);
    std::string shown;
    answerer.Then("Error", [&](ZHeadlessWindowSystem&, ZControl* w) {
        auto* box = dynamic_cast<ZMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // Copied out while the box exists, as it is gone when the text is compared.
        shown = TextOf(box->textStatic->GetCaption());
    });
    answerer.Click("Error", "Button0");
    Click(Find(panel, "Create"));
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(shown, "The settings cannot be saved.");
    stored.LoadFile(Z(path));
    EXPECT_EQ(stored.GetSubItemCount(), 2);
}

// --- The preset window's seam ---

TEST_F(PresetsBar, PresetsTogglesTheWindowAndCtrlLoadsARandomPresetInstead) {
    UseStore(Presets(3));
    ZControl* panel = NewPanel();
    manager->AddPresetsBar(panel, 1, false, true, true);
    ZCommand* presets = Find(panel, "Presets");
    // No window code installed: nothing opens.
    Click(presets);
    EXPECT_EQ(manager->GetPresetWindow(), nullptr);

    SetPresetWindowMaker(&MakeTestWindow);
    Click(presets);
    ZControl* first = manager->GetPresetWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsDisplayed());
    // A second click closes and deletes it.
    Click(presets);
    EXPECT_EQ(manager->GetPresetWindow(), nullptr);
    EXPECT_EQ(windows.destroyed, 1);

    // Ctrl-click: a random preset, no window.
    headless->inputState = kModifierCtrl;
    Click(presets);
    headless->inputState = 0;
    EXPECT_EQ(owner.loaded.size(), 1u);
    EXPECT_EQ(manager->GetPresetWindow(), nullptr);
    EXPECT_EQ(windows.made.size(), 1u);

    // Stepping closes an open window; so does a new store.
    Click(presets);
    ASSERT_NE(manager->GetPresetWindow(), nullptr);
    Click(Find(panel, "Next"));
    EXPECT_EQ(manager->GetPresetWindow(), nullptr);
    Click(presets);
    ASSERT_NE(manager->GetPresetWindow(), nullptr);
    UseStore(Presets(2));
    EXPECT_EQ(manager->GetPresetWindow(), nullptr);
    // One window was deleted by the second click, one by Next and one by the change of store; the
    // Ctrl-click made none.
    EXPECT_EQ(windows.destroyed, 3);

    // A window hidden by the user is replaced by a new one.
    Click(presets);
    ZControl* hidden = manager->GetPresetWindow();
    ASSERT_NE(hidden, nullptr);
    // Hides the window behind the manager's back. The next click must see that it is no longer
    // shown and open a new one instead of toggling it off; the count of 4 shows that the old
    // window was deleted.
    hidden->CloseIfOpen();
    Click(presets);
    EXPECT_NE(manager->GetPresetWindow(), nullptr);
    EXPECT_EQ(windows.destroyed, 4);

    // The manager deletes its window with itself.
    manager.reset();
    // The window deleted here is the replacement, the fifth made. The panel is deleted after the
    // manager, so its commands must cope with that order.
    EXPECT_EQ(windows.destroyed, 5);
    delete panel;
}

TEST_F(PresetsBar, AWindowDeletedElsewhereIsForgotten) {
    UseStore(Presets(2));
    SetPresetWindowMaker(&MakeTestWindow);
    manager->ToggleWindow(window.get(), true);
    ZControl* shown = manager->GetPresetWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->flags.modeless);
    // Deleted without the manager's help. If the manager kept its pointer, the next toggle would
    // act on a deleted window.
    delete shown;
    EXPECT_EQ(manager->GetPresetWindow(), nullptr);
    manager->ToggleWindow(window.get(), false);
    EXPECT_NE(manager->GetPresetWindow(), nullptr);
}

TEST_F(PresetsBar, WithoutAStoreTheButtonsDoNothing) {
    manager->Setup(&owner, ZString(), window.get(), ZString());
    SetPresetWindowMaker(&MakeTestWindow);
    ZControl* panel = NewPanel();
    manager->AddPresetControls(panel, 1, false);
    // The clicks must pass harmlessly although a window maker is installed. "Random" is not in the
    // list: on this panel Find would give the settings randomiser, which was added first.
    for (const char* name : {"Presets", "Previous", "Next", "Create", "Copy", "Paste"})
        Click(Find(panel, name), window.get());
    EXPECT_TRUE(owner.loaded.empty());
    EXPECT_TRUE(windows.made.empty());
    // No answerer is set up here, so the call has to return 0 without opening a menu.
    EXPECT_EQ(manager->ShowPresetsMenu(window.get(), true), 0);
}

// --- The presets menu ---

TEST_F(PresetsBar, MenuCaptionsComeFromTheRootPresetsOnly) {
    UseStore(
        "<zenvelopepresets><preset name=\"A\" gain=\"1\"/><preset name=\"\"/><preset gain=\"2\"/>"
        "<Directory Name=\"F\"><preset name=\"Deep\"/></Directory><preset name=\"B\"/></zenvelopepresets>");
    ZStringArray captions;
    manager->CollectMenuCaptions(window.get(), captions, 100);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < captions.Count(); ++i)
        texts.push_back(captions.At(i).ToStdString());
    // One caption for each of the four presets at the root, in the file's order. The directory F
    // and the preset Deep inside it give none.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "Unnamed preset", "", "B"}));
    // The store packs named presets up to the nameless one with content,
    // which stops the rebuild; the owner reads the captions as they are kept.
    EXPECT_EQ(owner.captionsFromPacked, (std::vector<bool>{true, true, false, false}));

    owner.captionsFromPacked.clear();
    owner.fullPresetForCaption = true;
    captions.Clear();
    // The limit of 2 cuts the four presets to the first two. With fullPresetForCaption set, both
    // are handed to the owner unpacked, including A, which came packed before.
    manager->CollectMenuCaptions(window.get(), captions, 2);
    EXPECT_EQ(captions.Count(), 2);
    EXPECT_EQ(owner.captionsFromPacked, (std::vector<bool>{false, false}));
}

// An owner that draws its presets gives each menu entry its picture beside
// the name; without pictures the entries have none.
TEST_F(PresetsBar, MenuEntriesShowTheOwnersPictures) {
    UseStore("<zenvelopepresets><preset name=\"A\" gain=\"17\"/><preset name=\"B\" gain=\"34\"/>"
             "</zenvelopepresets>");
    owner.fullPresetForCaption = true; // the pictures read the unpacked presets
    for (bool pictures : {true, false}) {
        owner.pictures = pictures;
        std::vector<std::pair<std::string, uint32_t>> entries; // text, the picture's first pixel or 0
        ModalAnswerer answerer(*headless);
        answerer
            .Then("PresetsMenu",
                  [&entries](ZHeadlessWindowSystem&, ZControl* w) {
                      auto* menu = dynamic_cast<ZPopupMenu*>(w);
                      ASSERT_NE(menu, nullptr);
                      for (int32_t i = 0; i < 2; ++i) {
                          const ZCaptionPtr& caption = menu->GetMenuItem(i)->caption;
                          // A missing picture is recorded as 0. That cannot be mistaken for a
                          // pixel expected here, since those have 0xFF in the top byte.
                          const ZBitmap* picture = ZCaptions::Fields(caption.Get()).bitmap;
                          entries.emplace_back(TextOf(caption), picture ? picture->GetPixels()[0].value : 0u);
                      }
                  })
            .Then("PresetsMenu", [](ZHeadlessWindowSystem& s, ZControl* w) {
                s.AdvanceTime(ModalAnswerer::kReactionMs);
                TestInput(s, w, TestInput::Queued).PressKey(kKeyEscape);
            });
        EXPECT_EQ(manager->ShowPresetsMenu(window.get(), false), 0);
        ASSERT_EQ(entries.size(), 2u) << pictures;
        if (pictures) {
            // The gain is the picture's red value: 17 is 0x11, giving 0xFF110000, and 34 is 0x22,
            // giving 0xFF220000.
            EXPECT_EQ(entries[0], (std::pair<std::string, uint32_t>{"A", 0xFF110000u}));
            EXPECT_EQ(entries[1], (std::pair<std::string, uint32_t>{"B", 0xFF220000u}));
        } else {
            EXPECT_EQ(entries[0].second, 0u);
            EXPECT_EQ(entries[1].second, 0u);
        }
    }
}

TEST_F(PresetsBar, TheMenuListsAtMostAHundredPresets) {
    UseStore(Presets(130));
    std::vector<int64_t> results;
    ModalAnswerer answerer(*headless);
    answerer.Then("PresetsMenu", ReadResults(results))
        .Then("PresetsMenu", [](ZHeadlessWindowSystem& s, ZControl* w) {
            s.AdvanceTime(ModalAnswerer::kReactionMs);
            TestInput(s, w, TestInput::Queued).PressKey(kKeyEscape);
        });
    EXPECT_EQ(manager->ShowPresetsMenu(window.get(), false), 0);
    EXPECT_TRUE(answerer.Done());
    // 100 of the 130 presets, then Add and Presets. A preset's result value is its index, at most
    // 99, so values from 100000 up cannot clash with one.
    ASSERT_EQ(results.size(), 102u);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[99], 99);
    EXPECT_EQ(results[100], 100000);
    EXPECT_EQ(results[101], 100001);
    // Escape and a loaded preset both return 0, so the empty list of loads is what shows that
    // nothing was chosen.
    EXPECT_TRUE(owner.loaded.empty());
}

TEST_F(PresetsBar, MenuChoicesLoadAddOrAskForTheWindowOrTheEditor) {
    struct Case {
        const char* name;
        bool offerEdit;
        // With three presets, positions 0 to 2 are the presets, 3 is Add, 4 is Presets and 5 is
        // Edit, which exists only when offerEdit is set.
        int32_t item; // -1: Escape
        // Zero when the menu has done the work itself or nothing was chosen; otherwise a constant
        // telling the caller what to open.
        int32_t result;
        std::vector<std::string> loaded;
        int32_t presetsAfter;
    };
    const Case cases[] = {
        {"a preset", false, 1, 0, {"P1|1"}, 3},
        {"Add", false, 3, 0, {}, 4},
        {"Presets", false, 4, ZPresetManager::kMenuShowWindow, {}, 3},
        {"Edit", true, 5, ZPresetManager::kMenuEdit, {}, 3},
        {"nothing", true, -1, 0, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case, as Add leaves one preset more behind.
        UseStore(Presets(3));
        owner.loaded.clear();
        std::vector<int64_t> results;
        ModalAnswerer answerer(*headless);
        answerer.Then("PresetsMenu", ReadResults(results));
        if (c.item >= 0)
            answerer.Then("PresetsMenu", ChooseItem(c.item));
        else
            answerer.Then("PresetsMenu", [](ZHeadlessWindowSystem& s, ZControl* w) {
                s.AdvanceTime(ModalAnswerer::kReactionMs);
                TestInput(s, w, TestInput::Queued).PressKey(kKeyEscape);
            });
        EXPECT_EQ(manager->ShowPresetsMenu(window.get(), c.offerEdit), c.result);
        EXPECT_TRUE(answerer.Done());
        std::vector<int64_t> expected = {0, 1, 2, 100000, 100001};
        if (c.offerEdit) expected.push_back(100002);
        EXPECT_EQ(results, expected);
        EXPECT_EQ(owner.loaded, c.loaded);
        EXPECT_EQ(Current(), ""); // the menu leaves the current preset alone
        ZXMLItem stored;
        // Read from the file, so an added preset must have been written by the time the menu
        // returns.
        stored.LoadFile(Z(path));
        EXPECT_EQ(stored.GetSubItemCount(), c.presetsAfter);
    }
}

TEST_F(PresetsBar, AMenuChoiceWhosePresetVanishedThrows) {
    UseStore(Presets(3));
    ModalAnswerer answerer(*headless);
    // The first step deletes the third preset from the manager's live tree while the menu is open,
    // and the second picks the entry still listed for it. The lookup after the menu closes must
    // fail with a message rather than use a deleted item.
    answerer.Then("PresetsMenu",
                  [this](ZHeadlessWindowSystem&, ZControl*) { Nth(manager->GetPresets(), 2)->Delete(); });
    answerer.Then("PresetsMenu", ChooseItem(2));
    try {
        // Called directly and not through a command, so that the exception reaches this test
        // instead of ending in the event dispatch.
        manager->ShowPresetsMenu(window.get(), false);
        ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), "Preset hasn't been found.");
    }
    EXPECT_TRUE(answerer.Done());
}

TEST_F(PresetsBar, TheMenuModeBarOpensTheWindowOnlyWhenAsked) {
    UseStore(Presets(2));
    SetPresetWindowMaker(&MakeTestWindow);
    ZControl* panel = NewPanel();
    manager->AddPresetsBar(panel, 1, true, true, true);
    ZCommand* presets = Find(panel, "Presets");
    ModalAnswerer answerer(*headless);
    // One answer for each of the two clicks below. With two presets, item 0 is P0, item 2 is Add
    // and item 3 is Presets, the one that asks for the window.
    answerer.Then("PresetsMenu", ChooseItem(0)).Then("PresetsMenu", ChooseItem(3));
    Click(presets);
    EXPECT_EQ(owner.loaded, (std::vector<std::string>{"P0|0"}));
    EXPECT_EQ(manager->GetPresetWindow(), nullptr);
    Click(presets);
    EXPECT_NE(manager->GetPresetWindow(), nullptr);
    EXPECT_TRUE(answerer.Done());
}

} // namespace
} // namespace presettest
