// The preset window: the controls it is built with by the named-presets
// flag and "SecretFeatures", its help texts, the tree's auto-open from 20
// folders on, the manager's current preset selected at opening; the refresh
// (names made unique and saved, the search, favourites and sorted view, the
// folder captions with their counts, the enabling of the buttons); opening
// and closing through the manager; the saved state; deep stores.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gui/controls/ZEdit.h"
#include "presets/ZPresetManagerWindow.h"
#include "tests/presets/PresetWindowFixture.h"
#include "tests/support/CatchException.h"
#include "values/ZNameLists.h"

namespace presettest {
namespace {

using testsupport::FindControl;
using testsupport::Z;

using PresetWindow = PresetWindowTest;

// Drives the preset window through its commands, keys and rows and checks what the tree, the list,
// the captions and the store then hold. A typical test loads a store from XML text with UseStore,
// builds the window with Open, acts on it and compares the listed rows or the stored names. The
// order counts: the store, the secret flag and the manager's current preset are put in place
// before the window is built, because they decide how it comes up. Tests that open more than once
// reset the window in between.
std::string Caption(const ZCaptionPtr& caption) {
    return CaptionLogText(caption).ToStdString();
}

// --- Construction ---

TEST_F(PresetWindow, ControlsFollowNamedPresetsAndSecretFeatures) {
    // One store and flag setting with the controls expected for it. searchRows stands for the
    // search field, the information field and the Clear button, which are present or absent
    // together.
    struct Case {
        const char* store;
        bool secret;
        std::vector<std::string> treeButtons, listButtons, listCommands;
        bool searchRows;
    };
    // Whole vectors are compared, so the order in which the buttons are created is checked along
    // with their names.
    const std::vector<std::string> plainTree{"add", "rename", "delete", "export", "import"};
    const std::vector<std::string> extraTree{"add",    "rename",    "delete",   "export",
                                             "import", "importall", "importall"};
    // Named presets and the secret flag act separately. Names bring the rename button and the
    // Favourite, ShowFavourite and Sort commands; the flag brings a second add button;
    // randomrename and sort need both. A store with no presets counts as one without names.
    const Case cases[] = {
        {"<r><preset name=\"A\"/></r>",
         false,
         plainTree,
         {"OnlinePresetExchange", "OnlinePresetExchange", "load", "add", "rename", "replace", "delete"},
         {"Favourite", "ShowFavourite", "Sort", "RandomPreset", "Previous", "Next"},
         true},
        {"<r><preset name=\"A\"/></r>",
         true,
         extraTree,
         {"OnlinePresetExchange", "OnlinePresetExchange", "load", "add", "add", "randomrename", "rename",
          "replace", "delete", "sort"},
         {"Favourite", "ShowFavourite", "Sort", "RandomPreset", "Previous", "Next"},
         true},
        // The first preset met depth first decides: here it has no name.
        {"<r><Directory Name=\"F\"><preset gain=\"1\"/></Directory><preset name=\"A\"/></r>",
         true,
         extraTree,
         {"OnlinePresetExchange", "OnlinePresetExchange", "load", "add", "add", "replace", "delete"},
         {"RandomPreset", "Previous", "Next"},
         false},
        {"<r/>",
         false,
         plainTree,
         {"OnlinePresetExchange", "OnlinePresetExchange", "load", "add", "replace", "delete"},
         {"RandomPreset", "Previous", "Next"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.store << " secret " << c.secret);
        // The flag lives in the global ZWindows object, so each case writes it, also back to 0;
        // otherwise the last case would inherit the 1 of the one before.
        ZWindows::Get()->secretFeatures = c.secret ? 1 : 0;
        UseStore(c.store);
        Open();
        // Takes only direct children that are buttons, so edits and other controls in the tree or
        // list do not disturb the comparison.
        auto names = [](ZControl* root) {
            std::vector<std::string> out;
            for (ZControl* child : root->GetChildren())
                if (dynamic_cast<ZButton*>(child)) out.push_back(child->name.ToStdString());
            return out;
        };
        EXPECT_EQ(names(Tree()), c.treeButtons);
        EXPECT_EQ(names(List()), c.listButtons);
        std::vector<std::string> commands;
        for (const auto& command : List()->Commands())
            commands.push_back(command->name.ToStdString());
        EXPECT_EQ(commands, c.listCommands);
        EXPECT_EQ(presetWindow->GetSearchField() != nullptr, c.searchRows);
        EXPECT_EQ(presetWindow->GetInfoField() != nullptr, c.searchRows);
        EXPECT_EQ(FindControl(presetWindow.get(), "Clear") != nullptr, c.searchRows);
        // The Close row is always there.
        bool close = false;
        // The button is told by its caption, not by its name, among the direct children of the
        // window.
        for (ZControl* child : presetWindow->GetChildren())
            if (auto* button = dynamic_cast<ZButton*>(child))
                close = close || Caption(button->GetCaption()) == "Close";
        EXPECT_TRUE(close);
        EXPECT_NE(FindCommand(presetWindow.get(), "Backup"), nullptr);
        EXPECT_NE(FindCommand(presetWindow.get(), "Restore"), nullptr);
        for (const char* name : {"AutoOpen", "OpenAll", "CloseAll"})
            EXPECT_NE(FindCommand(Tree(), name), nullptr) << name;
        // The window goes before the next pass puts another store in place.
        presetWindow.reset();
    }
}

TEST_F(PresetWindow, TheWindowIsNamedAfterTheClassAndTitledWithTheButtonText) {
    UseStore("<r><preset name=\"A\"/></r>");
    Open();
    EXPECT_EQ(presetWindow->name.ToStdString(), "Presets_zenvelope");
    EXPECT_EQ(presetWindow->GetTitle().ToStdString(), "Presets");
    EXPECT_TRUE(presetWindow->IsWindow());
    EXPECT_TRUE(List()->IsFocused());
    EXPECT_EQ(List()->MinClientSize, (ZPoint{150, 300}));
    EXPECT_TRUE(presetWindow->GetInfoField()->IsCollapsed());
    EXPECT_TRUE(presetWindow->GetInfoField()->IsReadOnly());
}

TEST_F(PresetWindow, EveryHelpTextIsThere) {
    // With the flag on and a named preset the optional buttons exist too, so the walk below also
    // meets their help texts.
    ZWindows::Get()->secretFeatures = 1;
    UseStore("<r><preset name=\"A\"/></r>");
    Open();
    // A set, so a text shared by several controls counts once: 34 is the number of different
    // texts, not of controls. The count notices a text lost or added, the samples after it a
    // changed wording.
    std::set<std::string> texts;
    // An explicit stack replaces recursion. The order of the visit does not matter, since the set
    // is only counted and searched.
    std::vector<ZControl*> pending{presetWindow.get()};
    while (!pending.empty()) {
        ZControl* control = pending.back();
        pending.pop_back();
        if (!control->HelpText.IsEmpty()) texts.insert(control->HelpText.ToStdString());
        for (const auto& command : control->Commands())
            if (!command->helpText.IsEmpty()) texts.insert(command->helpText.ToStdString());
        for (ZControl* child : control->GetChildren())
            pending.push_back(child);
    }
    EXPECT_EQ(texts.size(), 34u);
    for (const char* text :
         {"<name>Preset management window</name> provides management for your presets.",
          "<name>Add</name> button creates a new folder in the tree",
          "<name><img icon=rotate> Sort</name> button sorts the presets by name. Please note that this "
          "change "
          "is permanent.",
          "<name><img icon=replace> Replace</name> button replaces the selected preset by one with current "
          "settings.",
          "<name>Clear</name> button deletes all text in the search field."})
        EXPECT_EQ(texts.count(text), 1u) << text;
}

TEST_F(PresetWindow, EveryIconTheWindowAndItsHelpNameIsAStandardIcon) {
    // Index 0 is also what an unknown name falls back to.
    for (const char* icon : {"heartfull", "randomize", "export", "import", "analyse", "rotate", "network",
                             "replace", "lefttriangle", "righttriangle", "add", "pencil"})
        EXPECT_GT(GetStdIconIndex(ZString::FromNarrow(icon)), 0) << icon;
    // Two names may stand for one icon; both must then give the same index.
    EXPECT_EQ(GetStdIconIndex(Z("rotate")), GetStdIconIndex(Z("rotate-right")));
    EXPECT_EQ(GetStdIconIndex(Z("Replace")), GetStdIconIndex(Z("swap")));
}

TEST_F(PresetWindow, AutoOpenStartsFromTwentyFolders) {
    // The two sides of the limit: 19 folders leave auto-open off, 20 turn it on.
    for (int folders : {19, 20}) {
        SCOPED_TRACE(folders);
        std::string store = "<r><Directory Name=\"Top\">";
        // Top is itself a folder, so the loop starts at 1 and adds one fewer: 18 inside Top for
        // 19, 19 inside it for 20.
        for (int i = 1; i < folders; ++i)
            store += "<Directory Name=\"F" + std::to_string(i) + "\"/>";
        UseStore(store + "</Directory><preset name=\"A\"/></r>");
        Open();
        const bool on = folders >= 20;
        // The window, the check mark of the command and the tree each report the setting, and the
        // three must agree.
        EXPECT_EQ(presetWindow->IsAutoOpen(), on);
        EXPECT_EQ(FindCommand(Tree(), "AutoOpen")->IsChecked(), on);
        EXPECT_EQ(Tree()->IsAutoOpen(), on);
        // Closed at the top level from 20 on; every folder open below that.
        EXPECT_EQ(Tree()->GetRowCount(), on ? 2 : folders + 1);
        presetWindow.reset();
    }
}

TEST_F(PresetWindow, TheManagersCurrentPresetIsSelectedAtOpening) {
    UseStore(R"(<r><preset name="A"/><Directory Name="Pads"><preset name="Soft"/><preset name="Warm"/>
        </Directory></r>)");
    presets->GetCurrentPreset().id = Z("Pads~Warm");
    Open();
    EXPECT_EQ(Tree()->GetCurrentItem(), Folder("Pads"));
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Soft", "Warm"}));
    // Rows count from 0, so Warm, the second preset of Pads, is row 1.
    EXPECT_EQ(List()->GetCurrent(), 1);
    presetWindow.reset();

    // An ID that names nothing: the root's own presets, nothing chosen.
    presets->GetCurrentPreset().id = Z("Pads~Gone");
    Open();
    EXPECT_EQ(Tree()->GetCurrentItem(), Folder(""));
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"A"}));
}

// --- The refresh ---

TEST_F(PresetWindow, ListedNamesAreMadeUniqueAndSavedAtOnce) {
    // Names that differ only in case clash, yet each keeps its spelling: Pad, Pad, pad become Pad,
    // Pad A, pad B. A single letter at the end is counted up instead, so the second Y becomes Z.
    // That takes the name of the next preset, and as no letter follows Z, this one gets a new
    // suffix and becomes Z A.
    const struct {
        const char* names;
        std::vector<std::string> rows;
    } cases[] = {
        {R"(<preset name="Pad"/><preset name="Pad"/><preset name="pad"/>)", {"Pad", "Pad A", "pad B"}},
        {R"(<preset name="Lead Z"/><preset name="Lead Z"/>)", {"Lead Z", "Lead Z A"}},
        {R"(<preset name=""/><preset name=""/>)", {"Unnamed preset", "X"}},
        {R"(<preset name="Y"/><preset name="Y"/><preset name="Z"/>)", {"Y", "Z", "Z A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        UseStore(std::string("<r>") + c.names + "</r>");
        Open();
        EXPECT_EQ(ListRows(), c.rows);
        // The file holds the new names.
        std::string stored;
        // Unnamed preset is only what the list shows for an empty name; the store keeps it empty,
        // so it is mapped back here. For the two empty names the expected text is X without a
        // leading blank, because stored is still empty when X is appended.
        for (const std::string& row : c.rows)
            stored += (stored.empty() ? "" : " ") + (row == "Unnamed preset" ? std::string() : row);
        EXPECT_EQ(Stored(), stored);
        presetWindow.reset();
    }
}

TEST_F(PresetWindow, NoNameChangesWithAutoOpenOrASearch) {
    UseStore(
        R"(<r><Directory Name="F"><preset name="Pad" info="soft"/><preset name="Pad"/></Directory></r>)");
    Open();
    // Auto-open is switched on before F is selected, because a plain listing of F would rename its
    // second Pad.
    RunCommand(Tree(), "AutoOpen");
    SelectFolder("F");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Pad", "Pad"}));
    RunCommand(Tree(), "AutoOpen");
    presetWindow->GetSearchField()->SetText(Z("pad"));
    // Text set from code is followed by an explicit change call, whereas keys typed into the field
    // need none.
    presetWindow->GetSearchField()->ExecuteOnChange();
    Run();
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Pad", "Pad"}));
    // Stored() writes a folder as its name with the presets in braces, so this shows both names
    // unchanged in the store as well.
    EXPECT_EQ(Stored(), "F{Pad Pad}");
}

TEST_F(PresetWindow, TheSearchFiltersNameAndInformationAndCountsInTheCaptions) {
    UseStore(R"(<r><preset name="Soft pad"/><preset name="Soft" info="a pad"/><preset name="Lead"/>
        <Directory Name="Keys"><preset name="Pad keys"/><preset name="Soft keys"/></Directory>
        <Directory Name="Randomizer"><preset name="Soft pad 2"/></Directory></r>)");
    Open();
    // The five are Soft pad, Soft, Lead, Pad keys and Soft keys: sub-folders count towards the
    // root, the preset in Randomizer does not.
    EXPECT_EQ(Caption(Folder("")->caption), "Root (5)");
    EXPECT_EQ(Caption(Folder("Keys")->caption), "Keys (2)");
    ZEdit* search = presetWindow->GetSearchField();
    search->SetFocus();
    // A blank asks for both words, in the name or the information. Soft qualifies because its
    // information holds pad; Pad keys and Soft keys each lack one of the words.
    Input(presetWindow.get()).Type("soft pad");
    Run();
    // The root lists the matches of every folder, the randomiser's too,
    // while its caption leaves the randomiser out.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Soft pad", "Soft", "Soft pad 2"}));
    EXPECT_EQ(Caption(Folder("")->caption), "Root (2 of 5)");
    EXPECT_EQ(Caption(Folder("Keys")->caption), "Keys (0 of 2)");
    // A bar asks for either word, so of all the presets in this store only Lead drops out.
    search->SetText(Z("soft|pad"));
    search->ExecuteOnChange();
    Run();
    EXPECT_EQ(ListRows(),
              (std::vector<std::string>{"Soft pad", "Soft", "Pad keys", "Soft keys", "Soft pad 2"}));
    EXPECT_EQ(Caption(Folder("Keys")->caption), "Keys (2 of 2)");
    // Clear empties the field and the list shows the folder again.
    ClickButton(dynamic_cast<ZButton*>(FindControl(presetWindow.get(), "Clear")));
    EXPECT_TRUE(search->GetText().IsEmpty());
    // Without a search the root lists just its own three presets again, not those of its
    // sub-folders.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Soft pad", "Soft", "Lead"}));
}

TEST_F(PresetWindow, FolderNamesAreShownAsTextInTheCaptions) {
    // The XML parser turns the entities into plain characters. The angle brackets must then reach
    // the caption as text and not be taken for markup.
    UseStore(R"(<r><Directory Name="Bass &amp; &lt;Leads&gt;"><preset name="A"/></Directory></r>)");
    Open();
    // Row 0 is the root, so the folder is row 1.
    EXPECT_EQ(Caption(Tree()->GetRowItem(1)->caption), "Bass & <Leads> (1)");
}

TEST_F(PresetWindow, FavouritesOnlyAndTheSortedViewChangeOnlyTheList) {
    UseStore(R"(<r><preset name="b" Favourite="1"/><preset name="C"/><preset name="a" Favourite="1"/></r>)");
    Open();
    EXPECT_EQ(List()->GetItem(0)->caption->stdIcon, GetStdIconIndex(Z("heartfull")));
    // No icon reads as -1, since 0 is an index that GetStdIconIndex can return.
    EXPECT_EQ(List()->GetItem(1)->caption->stdIcon, -1);
    RunCommand(List(), "ShowFavourite");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"b", "a"}));
    // Rows cannot be moved while some are left out, as a row's number no longer tells its place in
    // the store: a is row 1 here but the third preset stored.
    EXPECT_FALSE(List()->HasFlag(ZListBox::kItemsMovable));
    RunCommand(List(), "Sort");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"a", "b"}));
    RunCommand(List(), "ShowFavourite");
    // The sort ignores case; by character codes C would come before a and b. Each command is a
    // switch, so the second ShowFavourite brings C back while the sorting stays on.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"a", "b", "C"}));
    RunCommand(List(), "Sort");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"b", "C", "a"}));
    EXPECT_TRUE(List()->HasFlag(ZListBox::kItemsMovable));
    // After both views have been switched on and off, the store still has the order it was loaded
    // with.
    EXPECT_EQ(Stored(), "b C a");
    EXPECT_TRUE(List()->HasFlag(ZListBox::kComputeColumnCount));
}

// The rows show the owner's picture of each preset beside its name; a
// favourite shows the heart; a preset that cannot be drawn shows its name.
TEST_F(PresetWindow, RowsShowTheOwnersPicturesAndFavouritesTheHeart) {
    // The owner is told to paint pictures before the window opens, because the rows get their
    // captions during opening.
    owner.pictures = true;
    owner.fullPresetForCaption = true;
    UseStore(R"(<r><preset name="a" gain="17"/><preset name="b" gain="34" Favourite="1"/>)"
             R"(<preset name="c" gain="broken"/></r>)");
    Open();
    // A preset the owner cannot draw keeps its row, without a picture.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ZCaptions::Fields(List()->GetItem(2)->caption.Get()).bitmap, nullptr);
    const ZBitmap* picture = ZCaptions::Fields(List()->GetItem(0)->caption.Get()).bitmap;
    // An assertion that ends the test, because the next line reads through the pointer.
    ASSERT_NE(picture, nullptr);
    // The gain of preset a is 17, which is 11 in hexadecimal: the byte after the leading FF in the
    // expected pixel.
    EXPECT_EQ(picture->GetPixels()[0].value, 0xFF110000u);
    EXPECT_EQ(List()->GetItem(1)->caption->stdIcon, GetStdIconIndex(Z("heartfull")));
}

TEST_F(PresetWindow, ButtonsAreEnabledByTheListedFolderAndTheRows) {
    // The sort button exists only with the flag and named presets, and the kPermanentSort slot
    // below is asked for it.
    ZWindows::Get()->secretFeatures = 1;
    UseStore(R"(<r><preset name="A" info="first"/><Directory Name="Online exchange"><preset name="D"/>
        </Directory><Directory Name="Empty"/><Directory Name="Parent"><Directory Name="Child">
        <preset name="C"/></Directory><preset name="P"/></Directory></r>)");
    Open();
    using W = ZPresetManagerWindow;
    auto enabled = [&](W::ButtonSlot slot) { return presetWindow->GetButton(slot)->IsEnabled(); };
    // The positions here match those in the enabled vector of each case, so a slot added or moved
    // has to be moved there too.
    const W::ButtonSlot slots[] = {W::kFolderAdd, W::kImport,       W::kFolderRename, W::kFolderDelete,
                                   W::kLoad,      W::kPresetRename, W::kReplace,      W::kPresetDelete,
                                   W::kSubmit,    W::kPermanentSort};
    // The root can be neither renamed nor deleted. Online exchange takes no new folder and no
    // import. An empty folder switches off the six buttons that act on presets, from kLoad to
    // kPermanentSort, and leaves the four folder buttons on.
    const struct {
        const char* folder;
        bool autoOpen;
        std::vector<bool> enabled;
    } cases[] = {
        {"", false, {true, true, false, false, true, true, true, true, true, true}},
        {"Online exchange", false, {false, false, true, true, true, true, true, true, true, true}},
        {"Empty", false, {true, true, true, true, false, false, false, false, false, false}},
        {"Parent", false, {true, true, true, true, true, true, true, true, true, true}},
        // Presets of the sub-folders listed too: no permanent sort, no dragging.
        {"Parent", true, {true, true, true, true, true, true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " auto-open " << c.autoOpen);
        // AutoOpen flips the state, so it is run only when the state differs from the one the case
        // asks for.
        if (presetWindow->IsAutoOpen() != c.autoOpen) RunCommand(Tree(), "AutoOpen");
        SelectFolder(c.folder);
        std::vector<bool> got;
        for (W::ButtonSlot slot : slots)
            got.push_back(enabled(slot));
        EXPECT_EQ(got, c.enabled);
    }
    // The last case, Parent with auto-open, is still in force after the loop. C comes from the
    // sub-folder Child, which is stored ahead of P.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"C", "P"}));
    EXPECT_FALSE(List()->HasFlag(ZListBox::kItemsMovable));
}

TEST_F(PresetWindow, TheInformationFieldShowsTheCurrentRowAndKeepsItsTextForAnEmptyList) {
    UseStore(R"(<r><preset name="A" info="first"/><preset name="B"/><Directory Name="Empty"/></r>)");
    Open();
    ZEdit* info = presetWindow->GetInfoField();
    EXPECT_EQ(info->GetText().ToStdString(), "first");
    SelectRow(1);
    EXPECT_EQ(info->GetText().ToStdString(), "");
    // Back to the row that has information: with B still current the field would be empty, and the
    // check after the folder change could not tell kept text from cleared text.
    SelectRow(0);
    SelectFolder("Empty");
    // The empty folder has no current row to take a text from, so the field keeps what it showed
    // last.
    EXPECT_EQ(info->GetText().ToStdString(), "first");
}

// --- Opening, closing and the saved state ---

TEST_F(PresetWindow, TheManagerOpensTheWindowAndASecondRequestClosesIt) {
    InstallPresetWindow();
    UseStore("<r><preset name=\"A\"/></r>");
    // The second argument ends up in the modeless flag of the window, as the checks after each
    // opening show.
    presets->ToggleWindow(window.get(), false);
    auto* shown = dynamic_cast<ZPresetManagerWindow*>(presets->GetPresetWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsDisplayed());
    EXPECT_FALSE(shown->flags.modeless);
    // The same call closes a window that is open. From here on the manager is asked for its window
    // anew, because shown points to the one just closed.
    presets->ToggleWindow(window.get(), false);
    EXPECT_EQ(presets->GetPresetWindow(), nullptr);
    presets->ToggleWindow(window.get(), true);
    ASSERT_NE(presets->GetPresetWindow(), nullptr);
    EXPECT_TRUE(presets->GetPresetWindow()->flags.modeless);
    presets->ClosePresetWindow();
    // The maker is set through a free function and outlasts this test, so it is cleared for the
    // tests that follow.
    SetPresetWindowMaker(nullptr);
}

TEST_F(PresetWindow, AStoreThatCannotBeShownOpensNoWindow) {
    InstallPresetWindow();
    // The folder has no Name attribute, which comes to light only while the window is being built.
    // The exception must reach the caller of ToggleWindow, and the manager must not be left
    // holding a window.
    UseStore("<r><Directory><preset name=\"A\"/></Directory></r>");
    EXPECT_EQ(testsupport::CatchZException([&] { presets->ToggleWindow(window.get(), false); })
                  .GetMessage()
                  .ToStdString(),
              "Could not find required attribute (Name).");
    EXPECT_EQ(presets->GetPresetWindow(), nullptr);
    SetPresetWindowMaker(nullptr);
}

TEST_F(PresetWindow, TheFolderAndTheRowComeBackWithTheSavedState) {
    UseStore(R"(<r><preset name="A"/><Directory Name="Pads"><preset name="Soft"/><preset name="Warm"/>
        <preset name="Wide"/></Directory><Directory Name="Keys"><preset name="K"/></Directory></r>)");
    Open(true);
    SelectFolder("Pads");
    SelectRow(2);
    // The window is closed properly before it is destroyed, and the next Open(true) has to find
    // Pads and row 2, which is Wide.
    presetWindow->CloseWindow();
    presetWindow.reset();

    Open(true);
    EXPECT_EQ(Tree()->GetCurrentItem(), Folder("Pads"));
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Soft", "Warm", "Wide"}));
    EXPECT_EQ(List()->GetCurrent(), 2);
    presetWindow->CloseWindow();
    presetWindow.reset();

    // The manager's current preset wins over the saved row.
    presets->GetCurrentPreset().id = Z("Keys~K");
    Open(true);
    EXPECT_EQ(Tree()->GetCurrentItem(), Folder("Keys"));
    // K is the only preset of Keys, so its row is 0 although row 2 was current when the window was
    // last closed.
    EXPECT_EQ(List()->GetCurrent(), 0);
}

// --- Deep stores ---

TEST_F(PresetWindow, AStoreNestedThousandsDeepOpensShowsAndClosesTheWindow) {
    // Files hold at most a thousand levels; merges build deeper trees in memory.
    constexpr int32_t kDepth = 20000;
    UseStore("<r/>");
    ZXMLItem* folder = &presets->GetPresets();
    // Each pass goes one level down: folder i is named i and holds the preset Pi, followed by
    // folder i + 1 from the next pass. Code that recursed once per level would use 20000 nested
    // calls here.
    for (int32_t i = 0; i < kDepth; ++i) {
        folder = folder->AddSubItem(Z("Directory"));
        folder->SetAttribute(ZHashedName("Name"), ZVariant(ZString::FromInteger((uint64_t)i)));
        folder->AddSubItem(Z("preset"))
            ->SetAttribute(ZHashedName("name"), ZVariant(Z("P" + std::to_string(i))));
    }
    // The path leads through folders 0, 1 and 2 to the preset P2, three levels down in the chain.
    presets->GetCurrentPreset().id = Z("0~1~2~P2");
    Open(true);
    // The 20000 folders are far beyond the 20 from which auto-open starts by itself.
    EXPECT_TRUE(presetWindow->IsAutoOpen());
    EXPECT_EQ(Tree()->GetCurrentItem(), Folder("2"));
    EXPECT_EQ(Caption(Folder("")->caption), "Root (20000)");
    // Folder 2 counts its own preset and those below it, P2 to P19999, which makes 20000 - 2 =
    // 19998.
    EXPECT_EQ(Caption(Folder("2")->caption), "2 (19998)");
    // Open all shows every level; the listing walks the whole chain.
    RunCommand(Tree(), "OpenAll");
    // One row for each folder and one for the root.
    EXPECT_EQ(Tree()->GetRowCount(), kDepth + 1);
    EXPECT_EQ(List()->GetCount(), kDepth - 2);
    presetWindow->CloseWindow();
    presetWindow.reset();
    // This time the position comes back on a tree this deep after a close, so saving and restoring
    // are covered too.
    Open(true);
    EXPECT_EQ(Tree()->GetCurrentItem(), Folder("2"));
}

} // namespace
} // namespace presettest
