// The preset window's handlers: loading and stepping, the drag reorder and
// the drop of a preset on a folder row, favourites, new presets, renaming,
// replacing, deleting, sorting, the information text, the authors report,
// the folder buttons and the tree's commands, and the common failure
// pattern. Questions and prompts are answered by the modal answerer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "io/ZClipboard.h"
#include "presets/ZPresetManagerWindow.h"
#include "tests/presets/PresetWindowFixture.h"

namespace presettest {
namespace {

using testsupport::ModalAnswerer;
using testsupport::Z;

using PresetWindowHandlers = PresetWindowTest;

// A step that puts texts into an edit dialog's fields (null leaves one).
ModalAnswerer::Step Fill(const char* text, const char* info = nullptr) {
    // Holds bare pointers until the dialog opens, so the texts should be literals. The step does
    // not close the dialog; a Click or an End has to follow.
    return [text, info](ZHeadlessWindowSystem&, ZControl* w) {
        auto* dialog = dynamic_cast<ZEditDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Null and empty differ: null leaves the suggested text, while "" clears the field.
        if (text) dialog->edit->SetText(ZString::FromUTF8(text));
        // Dialogs without an information field have no infoEdit, and the text is then skipped.
        if (info && dialog->infoEdit) dialog->infoEdit->SetText(ZString::FromUTF8(info));
    };
}

// --- Loading and stepping ---

TEST_F(PresetWindowHandlers, LoadNextPreviousAndRandomLoadAndMakeCurrent) {
    // The gains differ, so an entry such as "A|1" proves that the settings were loaded along with
    // the name.
    UseStore(R"(<r><preset name="A" gain="1"/><preset name="B" gain="2"/><preset name="C" gain="3"/></r>)");
    Open();
    SelectRow(2);
    // From the last row, 2, the next preset is row 0; the step back from row 0 leads to row 2
    // again.
    presetWindow->OnNextPreset();
    EXPECT_EQ(List()->GetCurrent(), 0);
    presetWindow->OnPreviousPreset();
    EXPECT_EQ(List()->GetCurrent(), 2);
    presetWindow->OnPreviousPreset();
    // Stepping loads at once: one entry for each of the three calls, in the order of the visited
    // rows.
    EXPECT_EQ(owner.loaded, (std::vector<std::string>{"A|1", "C|3", "B|2"}));
    EXPECT_EQ(presets->GetCurrentPreset().id.ToStdString(), "B");
    EXPECT_EQ(presets->GetCurrentPreset().name.ToStdString(), "B");
    presetWindow->OnRandomPreset();
    // Which preset comes is left to chance, so only the number of loads is checked.
    EXPECT_EQ(owner.loaded.size(), 4u);
    // Enter in the list and a double click load the current row too.
    Input(presetWindow.get()).PressKey(kKeyReturn);
    Run();
    EXPECT_EQ(owner.loaded.size(), 5u);
    Input(presetWindow.get()).DoubleClick(listboxtest::ListBoxTest::ItemPoint(List(), 0));
    Run();
    ASSERT_EQ(owner.loaded.size(), 6u);
    // The double click has to load the row under the mouse, whatever row was current after the
    // random choice.
    EXPECT_EQ(owner.loaded.back(), "A|1");
    EXPECT_EQ(List()->GetCurrent(), 0);
}

TEST_F(PresetWindowHandlers, SteppingAnEmptyListDoesNothing) {
    UseStore(R"(<r><Directory Name="Empty"/><preset name="A"/></r>)");
    Open();
    // The preset A lies outside the selected folder, so a handler that reached beyond the list
    // would load it and fail the test.
    SelectFolder("Empty");
    presetWindow->OnNextPreset();
    presetWindow->OnPreviousPreset();
    presetWindow->OnRandomPreset();
    presetWindow->OnLoad();
    EXPECT_TRUE(owner.loaded.empty());
}

// --- Moving presets ---

TEST_F(PresetWindowHandlers, ARowDraggedToAnotherPlaceMovesThePresetInItsFolder) {
    // Sub lies between the presets in the file but has no row in the list: row 1 is B although B
    // is the third element. A move has to translate rows into elements.
    UseStore(R"(<r><preset name="A"/><Directory Name="Sub"/><preset name="B"/><preset name="C"/></r>)");
    Open();
    presetWindow->OnPresetMoved(0, 2);
    // The folders come first; the presets keep their order around the move.
    EXPECT_EQ(Stored(), "Sub{} B C A");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"B", "C", "A"}));
    // The same with the mouse.
    ASSERT_TRUE(List()->HasFlag(ZListBox::kItemsMovable));
    // Dragging the last row onto the first undoes the move above, so the result must be the
    // original order, now with Sub in front.
    Input(presetWindow.get()).Drag(ItemPoint(List(), 2), ItemPoint(List(), 0), 6);
    Run();
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Stored(), "Sub{} A B C");
}

TEST_F(PresetWindowHandlers, APresetDroppedOnAFolderRowMovesToItsEnd) {
    UseStore(
        R"(<r><preset name="A"/><preset name="B"/><Directory Name="F"><preset name="X"/></Directory></r>)");
    Open();
    Item* root = Folder("");
    Item* f = Folder("F");
    const ZRect row = Tree()->GetItemRect(f);
    // A point in the tree's own coordinates: a little right of the row's left edge and halfway
    // down its height.
    const ZPoint onF{row.left + 5, (row.top + row.bottom) / 2};
    // Other kinds and points beside the rows are refused and change nothing.
    EXPECT_FALSE(Tree()->CanAcceptDrop(List(), Z("file"), onF));
    EXPECT_FALSE(Tree()->CanAcceptDrop(List(), Z("preset"), ZPoint{onF.x, row.bottom + 200}));
    // A refused drop must not move the highlight either.
    EXPECT_EQ(Tree()->GetCurrentItem(), root);
    // Over F: F shows as current, the list stays as it was.
    EXPECT_TRUE(Tree()->CanAcceptDrop(List(), Z("PRESET"), onF));
    // Asking whether a drop is possible already highlights the folder under the mouse. The list
    // must not follow, because it holds the dragged row.
    EXPECT_EQ(Tree()->GetCurrentItem(), f);
    Run();
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"A", "B"}));
    // The drop moves the list's current row, so A has to be selected first.
    SelectRow(0);
    EXPECT_TRUE(Tree()->AcceptDrop(List(), Z("preset"), onF));
    // A is added behind X, at the end of the folder.
    EXPECT_EQ(Stored(), "B F{X A}");
    presetWindow->OnListDragFinished();
    // The end of the drag takes the highlight back to the folder whose presets the list shows.
    EXPECT_EQ(Tree()->GetCurrentItem(), root);
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"B"}));

    // With the mouse: the row dragged from the list onto the root row.
    SelectFolder("F");
    SelectRow(0);
    const ZRect rootRow = Tree()->GetItemRect(root);
    // The mouse input goes to the window, while GetItemRect is relative to the tree, so the tree's
    // origin has to be added.
    const ZPoint onRoot{Tree()->Origin.x + rootRow.left + 20,
                        Tree()->Origin.y + (rootRow.top + rootRow.bottom) / 2};
    Input(presetWindow.get()).Drag(ItemPoint(List(), 0), onRoot, 6);
    Run();
    // The end of the root lies behind its folders too, so X comes after F and not directly after
    // B.
    EXPECT_EQ(Stored(), "B F{A} X");
    EXPECT_EQ(Tree()->GetCurrentItem(), f);
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"A"}));
}

// --- Changing single presets ---

TEST_F(PresetWindowHandlers, FavouriteAddsTheMarkAndASecondPressRemovesIt) {
    UseStore(R"(<r><preset name="A"/></r>)");
    Open();
    presetWindow->OnFavourite();
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    EXPECT_EQ(stored.GetFirstSubItem()->GetAttributeText(ZHashedName("Favourite")).ToStdString(), "1");
    presetWindow->OnFavourite();
    stored.LoadFile(Z(path));
    // The second press removes the attribute; a leftover value of 0 would fail here.
    EXPECT_EQ(stored.GetFirstSubItem()->FindAttribute(ZHashedName("Favourite")), nullptr);
}

TEST_F(PresetWindowHandlers, AddStoresTheSettingsAsANewPresetAndClosesTheWindow) {
    UseStore(R"(<r><preset name="A"/><Directory Name="F"><preset name="X"/></Directory></r>)");
    Open();
    SelectFolder("F");
    // Cancelled naming: nothing changes.
    owner.acceptSave = false;
    // The owner declines the save, as after a cancelled naming, and the window has to stay open.
    presetWindow->OnAdd();
    EXPECT_EQ(Stored(), "A F{X}");
    EXPECT_TRUE(presetWindow->IsDisplayed());
    owner.acceptSave = true;
    presetWindow->OnAdd();
    // Two entries, because the declined call reached the owner as well. Both say "asked", where
    // the random variant below says "silent".
    EXPECT_EQ(owner.saves, (std::vector<std::string>{"1|asked|X", "1|asked|X"}));
    // The new preset stands behind X with an empty name, hence the blank before the brace.
    EXPECT_EQ(Stored(), "A F{X }");
    // A preset without a name cannot be identified by it and gets an id made of a tilde and a
    // number.
    EXPECT_EQ(presets->GetCurrentPreset().id.ToStdString(), "~2");
    EXPECT_FALSE(presetWindow->IsDisplayed());
    EXPECT_EQ(presetWindow->ModalResult, 2);
}

TEST_F(PresetWindowHandlers, AddRandomNamesTheNewPresetAtRandom) {
    ZWindows::Get()->secretFeatures = 1;
    UseStore(R"(<r><preset name="A"/></r>)");
    Open();
    presetWindow->OnAddRandom();
    // The owner is told to save without asking, since the name is made by the window.
    EXPECT_EQ(owner.saves, (std::vector<std::string>{"1|silent|"}));
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    ASSERT_EQ(stored.GetSubItemCount(), 2);
    const ZString name = stored.GetLastSubItem()->GetAttributeText(ZHashedName("name"));
    EXPECT_FALSE(name.IsEmpty());
    // The name cannot be predicted, so the test asks only that it is not empty and that the file
    // and the current preset agree on it.
    EXPECT_EQ(presets->GetCurrentPreset().name, name);
    EXPECT_FALSE(presetWindow->IsDisplayed());
}

TEST_F(PresetWindowHandlers, RenameKeepsTheInformationWhenItsFieldIsEmptied) {
    UseStore(R"(<r><preset name="A" info="old"/></r>)");
    Open();
    ModalAnswerer answerer(*headless);
    // One dialog per rename: the first confirms an emptied information field, the second fills
    // both fields and the third is cancelled. The file is read once at the end and must hold the
    // values of the second.
    answerer.Then("EditDialogWithInfo", Fill("Bright", "")).Click("EditDialogWithInfo", "Ok");
    presetWindow->OnRename();
    answerer.Then("EditDialogWithInfo", Fill("Brighter", "new")).Click("EditDialogWithInfo", "Ok");
    presetWindow->OnRename();
    answerer.End("EditDialogWithInfo", 2);
    presetWindow->OnRename();
    EXPECT_TRUE(answerer.Done());
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    EXPECT_EQ(stored.GetFirstSubItem()->GetAttributeText(ZHashedName("name")).ToStdString(), "Brighter");
    EXPECT_EQ(stored.GetFirstSubItem()->GetAttributeText(ZHashedName("info")).ToStdString(), "new");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Brighter"}));
}

TEST_F(PresetWindowHandlers, EditInfoClearsTheInformationWhenItsFieldIsEmptied) {
    UseStore(R"(<r><preset name="A" info="old"/></r>)");
    Open();
    ModalAnswerer answerer(*headless);
    answerer.Then("EditDialogMultiLine", Fill("")).Click("EditDialogMultiLine", "Ok");
    presetWindow->OnEditInfo();
    EXPECT_TRUE(answerer.Done());
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    // The second argument stands in for a missing attribute, so an empty result means that the
    // attribute is still there with an empty text.
    EXPECT_EQ(stored.GetFirstSubItem()->GetAttributeText(ZHashedName("info"), Z("absent")).ToStdString(), "");
    EXPECT_EQ(presetWindow->GetInfoField()->GetText().ToStdString(), "");
}

TEST_F(PresetWindowHandlers, ReplaceKeepsNameInformationAndFavouriteAndClosesTheWindow) {
    // Name, info and Favourite have to survive the replacement; gain and ExchangeIndex belong to
    // the old contents and must not.
    UseStore(R"(<r><preset name="Pad" info="soft" Favourite="1" gain="1" ExchangeIndex="3"/></r>)");
    Open();
    // The value the owner writes when it is asked for its settings; it differs from the stored 1.
    owner.gain = Z("0.25");
    ModalAnswerer answerer(*headless);
    std::string question;
    answerer.Then("Question", ReadBox(question)).End("Question", kModalNo);
    presetWindow->OnReplace();
    EXPECT_EQ(question, "Are you sure you want to replace the selected preset Pad ?");
    // After a no the owner has not even been asked for its settings.
    EXPECT_TRUE(owner.saves.empty());
    answerer.End("Question", kModalYes);
    presetWindow->OnReplace();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(owner.saves, (std::vector<std::string>{"1|silent|"}));
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    ZXMLItem full;
    // The stored element is expanded first, so the check covers the full preset and not the form
    // in which the file keeps it.
    ZPresetManager::ExpandPreset(*stored.GetFirstSubItem(), full);
    // The new settings come first and the kept attributes after them. ExchangeIndex is gone.
    EXPECT_EQ(Picture(full), "preset[gain=0.25 name=Pad info=soft Favourite:8=1]");
    EXPECT_EQ(presets->GetCurrentPreset().name.ToStdString(), "Pad");
    EXPECT_FALSE(presetWindow->IsDisplayed());
}

TEST_F(PresetWindowHandlers, DeleteAsksWithTheNameAsPlainText) {
    UseStore(R"(<r><preset name="&lt;b&gt;Bold&lt;/b&gt; &amp;amp; more"/><preset name="B"/></r>)");
    Open();
    ModalAnswerer answerer(*headless);
    std::string question;
    answerer.Then("Question", ReadBox(question)).End("Question", kModalNo);
    presetWindow->OnDelete();
    // Once the XML is read, the name is "<b>Bold</b> &amp; more". The question drops the tags and
    // turns the entity into a plain character.
    EXPECT_EQ(question, "Are you sure you want to delete the selected preset Bold & more ?");
    EXPECT_EQ(ListRows().size(), 2u);
    answerer.End("Question", kModalYes);
    presetWindow->OnDelete();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(Stored(), "B");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"B"}));
}

TEST_F(PresetWindowHandlers, WithoutNamedPresetsTheQuestionNamesNoPreset) {
    // The first preset has no name, so the store counts as one of nameless
    // presets; only those with a caption are listed.
    UseStore(R"(<r><preset gain="1"/><preset name="B" gain="2"/></r>)");
    Open();
    EXPECT_FALSE(presetWindow->HasNamedPresets());
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"B"}));
    ModalAnswerer answerer(*headless);
    std::string question;
    answerer.Then("Question", ReadBox(question)).End("Question", kModalYes);
    presetWindow->OnDelete();
    // The deleted row does have the caption B, but in a store that counts as nameless the question
    // leaves it out.
    EXPECT_EQ(question, "Are you sure you want to delete the selected preset?");
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    // Row 0 of the list is the second element of the store. The unnamed preset is left, so the row
    // was matched to the right element.
    EXPECT_EQ(Picture(stored), "r{preset[gain=1]}");
}

TEST_F(PresetWindowHandlers, SortOrdersPresetsAndFoldersByNameForGood) {
    ZWindows::Get()->secretFeatures = 1;
    UseStore(R"(<r><preset name="b"/><preset name="D"/><Directory Name="B2"/><preset name="a"/>
        <preset name="Ca"/><preset name="cb"/></r>)");
    Open();
    presetWindow->OnSort();
    // Upper and lower case sort alike, which puts Ca before cb and D last. The folder B2 takes its
    // place among the presets instead of coming first.
    EXPECT_EQ(Stored(), "a b B2{} Ca cb D");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"a", "b", "Ca", "cb", "D"}));
}

TEST_F(PresetWindowHandlers, TheAuthorsReportCountsWithoutCaseAndGoesToTheClipboard) {
    ZWindows::Get()->secretFeatures = 1;
    UseStore(R"(<r><preset name="A" info="Author: Jo Smith&#10;more"/><Directory Name="F">
        <preset name="B" info="by AUTHOR: jo smith"/></Directory><preset name="C"/>
        <preset name="D" info="author: Ann"/></r>)");
    Open();
    // The name starts after "author:", wherever that stands and in any case, and ends with the
    // line, so "more" is not part of it. Both spellings of Jo Smith count together under the first
    // one. Ann 1, Jo Smith 2 and one undefined make the total of 4.
    EXPECT_EQ(ZPresetManagerWindow::MakeAuthorsReport(presets->GetPresets()).ToStdString(),
              "Total: 4\nUndefined: 1\n\nAnn: 1\nJo Smith: 2");
    ModalAnswerer answerer(*headless);
    std::string shown;
    answerer.Then("Information", ReadBox(shown)).End("Information", 1);
    presetWindow->OnAuthors();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(GetClipboardText().ToStdString(), "Total: 4\nUndefined: 1\n\nAnn: 1\nJo Smith: 2");
    // The clipboard must match exactly, but the box is only searched for one line, which leaves
    // its layout free.
    EXPECT_NE(shown.find("Jo Smith: 2"), std::string::npos);
}

TEST_F(PresetWindowHandlers, AFailedChangeShowsItsMessageAndRereadsTheStore) {
    UseStore(R"(<r><preset name="A" gain="1"/><preset name="B"/></r>)");
    Open();
    owner.throwOnSave = "The settings cannot be saved.";
    ModalAnswerer answerer(*headless);
    std::string error;
    // The question is confirmed first; the failure then comes from the owner while the preset is
    // being replaced.
    answerer.End("Question", kModalYes).Then("Error", ReadBox(error)).End("Error", 1);
    presetWindow->OnReplace();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(error, "The settings cannot be saved.");
    // The half-emptied preset is gone with the reread; the window shows the file.
    ZXMLItem full;
    // Looks at the manager's store in memory, not at the file, since that is where the failed
    // change had begun.
    ZPresetManager::ExpandPreset(*presets->GetPresets().GetFirstSubItem(), full);
    EXPECT_EQ(full.GetAttributeText(ZHashedName("gain")).ToStdString(), "1");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"A", "B"}));
    // A successful replacement closes the window; a failed one has to leave it open.
    EXPECT_TRUE(presetWindow->IsDisplayed());
}

// --- Folders ---

TEST_F(PresetWindowHandlers, AddFolderTakesTheTextAsEnteredAndSelectsTheNewFolder) {
    UseStore(R"(<r><Directory Name="F"/></r>)");
    Open();
    ModalAnswerer answerer(*headless);
    // Confirms the dialog without typing, so the suggested text is used, including the blank at
    // its end.
    answerer.Click("EditDialog", "Ok");
    presetWindow->OnAddFolder();
    EXPECT_EQ(Stored(), "F{} New folder {}");
    EXPECT_EQ(Tree()->GetCurrentItem()->name.ToStdString(), "New folder ");
    SelectFolder("F");
    // An empty name is accepted too. F is selected now, so the nameless folder is created inside
    // it.
    answerer.Then("EditDialog", Fill("")).Click("EditDialog", "Ok");
    presetWindow->OnAddFolder();
    answerer.End("EditDialog", 2);
    presetWindow->OnAddFolder();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(Stored(), "F{{}} New folder {}");
    // The nameless folder is the row of four blanks: the indentation of the second level and no
    // text. The cancelled third dialog added no row.
    EXPECT_EQ(TreeRows(), (std::vector<std::string>{"Root", "  F", "    ", "  New folder "}));
}

TEST_F(PresetWindowHandlers, RenameFolderRenamesTheRootToo) {
    UseStore(R"(<r><Directory Name="F"/></r>)");
    Open();
    ModalAnswerer answerer(*headless);
    // No folder has been selected yet, so the first rename applies to the root.
    answerer.Then("EditDialog", Fill("Top")).Click("EditDialog", "Ok");
    presetWindow->OnRenameFolder();
    answerer.Then("EditDialog", Fill("G")).Click("EditDialog", "Ok");
    // The answer is queued before the selection changes, which is fine because it is used only
    // when OnRenameFolder opens the dialog.
    SelectFolder("F");
    presetWindow->OnRenameFolder();
    EXPECT_TRUE(answerer.Done());
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    EXPECT_EQ(stored.GetAttributeText(ZHashedName("Name")).ToStdString(), "Top");
    EXPECT_EQ(Names(stored), "G{}");
    // The new name of the root is in the file, but the tree goes on showing the root as "Root".
    EXPECT_EQ(TreeRows(), (std::vector<std::string>{"Root", "  G"}));
}

TEST_F(PresetWindowHandlers, DeleteFolderRemovesEverythingBelowAfterOneQuestion) {
    UseStore(R"(<r><Directory Name="Keep"/><Directory Name="Go"><Directory Name="Deep">
        <preset name="X"/></Directory><preset name="Y"/></Directory></r>)");
    Open();
    // The root is never deleted, and nobody is asked.
    ModalAnswerer answerer(*headless);
    // No answers are queued at this point, so a question about the root would find none.
    presetWindow->OnDeleteFolder();
    EXPECT_EQ(Stored(), "Keep{} Go{Deep{X} Y}");
    SelectFolder("Deep");
    std::string question;
    // Deep lies two levels down; the question must name the selected folder and not the one above
    // it.
    answerer.Then("Question", ReadBox(question)).End("Question", kModalNo);
    presetWindow->OnDeleteFolder();
    EXPECT_EQ(question, "Are you sure you want to delete the selected folder Deep including all its presets "
                        "and sub-folders?");
    SelectFolder("Go");
    answerer.End("Question", kModalYes);
    presetWindow->OnDeleteFolder();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(Stored(), "Keep{}");
    // The deleted folder was the selected one, so the selection moves to the root, which held it.
    EXPECT_EQ(Tree()->GetCurrentItem(), Folder(""));
    EXPECT_EQ(TreeRows(), (std::vector<std::string>{"Root", "  Keep"}));
}

TEST_F(PresetWindowHandlers, OpenAllAndCloseAllChangeOnlyWhatTheTreeShows) {
    UseStore(R"(<r><Directory Name="A"><Directory Name="A1"><Directory Name="A11"/></Directory></Directory>
        <Directory Name="B"/></r>)");
    Open();
    RunCommand(Tree(), "CloseAll");
    // The root itself stays open; otherwise only its own row would be left.
    EXPECT_EQ(TreeRows(), (std::vector<std::string>{"Root", "  A", "  B"}));
    // Deeper folders kept their state: A opens onto A1 open.
    Tree()->ToggleOpen(Folder("A"));
    EXPECT_EQ(TreeRows(), (std::vector<std::string>{"Root", "  A", "    A1", "      A11", "  B"}));
    // Closes an inner folder by hand, so that OpenAll has to open every level and cannot rely on
    // A1 having stayed open.
    Folder("A1")->SetOpen(false);
    RunCommand(Tree(), "CloseAll");
    RunCommand(Tree(), "OpenAll");
    EXPECT_EQ(TreeRows(), (std::vector<std::string>{"Root", "  A", "    A1", "      A11", "  B"}));
    const std::string before = Stored();
    // Opening and closing must leave the stored folders as they were.
    EXPECT_EQ(before, "A{A1{A11{}}} B{}");
}

} // namespace
} // namespace presettest
