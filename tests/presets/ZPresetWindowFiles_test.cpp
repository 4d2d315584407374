// The preset window's file handlers driven through their file and
// directory windows on the headless system: the backup of every product's
// preset files and its report, the restore with its question, its reports,
// presets without names and a damaged archive, and the export and import of
// folders (replace, add, the information text, a cancelled or closed
// question, a file of something else) and the import of every folder file
// below a directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZPanel.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "io/ZFile.h"
#include "io/ZLargeResourceLibrary.h"
#include "presets/ZPresetManagerWindow.h"
#include "tests/presets/PresetWindowFixture.h"

namespace presettest {
namespace {

using testsupport::ModalAnswerer;
using testsupport::Z;
namespace fs = std::filesystem;

// Reads the bytes unchanged, so two files can be compared exactly. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Holds the steps that answer the window's modal dialogs. A handler returns only after its dialogs
// have closed, so each test queues its answers first, in the order in which the dialogs will
// appear, and calls the handler afterwards.
class PresetWindowFiles : public PresetWindowTest {
protected:
    // Backup and restore name files relative to this folder: a store at
    // DataRoot()/Synth/zsynth.presets shows up in their reports as Synth/zsynth.presets.
    std::string DataRoot() { return GetSystemPath(1).ToStdString(); }
    // A store of the class below the data root, read by the manager.
    void UseDataRootStore(const std::string& relative, const std::string& xml) {
        // Tests read the store back through path, so it has to point at the new file. The file is
        // written before Setup and LoadPresets, which need its contents.
        path = DataRoot() + "/" + relative;
        WriteAt(path, xml);
        presets->Setup(&owner, Z("zsynth"), window.get(), Z(path));
        presets->LoadPresets();
    }
    // Kept apart from the data root, so that archives and exported files do not mix with the
    // stores being backed up. This only builds the path; an empty argument gives the folder
    // itself.
    std::string Outside(const std::string& relative) { return presetHome.temp.Path() + "/files/" + relative; }

    static ZFileSelectionWindow* AsFileWindow(ZControl* w) {
        // A window of another type gives null here and a failed expectation, but the test runs on.
        // The steps therefore assert on the result before they use it.
        auto* window = dynamic_cast<ZFileSelectionWindow*>(w);
        EXPECT_NE(window, nullptr);
        return window;
    }
    static void ClickOk(ZFileSelectionWindow* w) {
        ZControlEventArgs args;
        // Runs the button's handlers directly, without simulated mouse input, while the window's
        // modal run is still waiting.
        w->okButton->OnClick.ExecuteImmediately(args);
    }
    // Save mode: the folder and the typed name, then "Ok".
    static ModalAnswerer::Step SaveAs(const std::string& folder, const std::string& name,
                                      const std::string& expectTitle) {
        // The strings are captured by value because the step runs later, when the arguments of
        // SaveAs are gone.
        return [folder, name, expectTitle](ZHeadlessWindowSystem&, ZControl* w) {
            ZFileSelectionWindow* window = AsFileWindow(w);
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->IsSaveMode());
            EXPECT_EQ(window->GetTitle().ToStdString(), expectTitle);
            window->selector->SelectPath(Z(folder));
            // The name is typed without an extension. The tests then find "all" as
            // all.presetbackup and "src" as src.zpresets, so the code behind the window has to add
            // it.
            window->fileNameField->SetText(Z(name));
            ClickOk(window);
        };
    }
    // Open mode: the file, then "Ok"; with info, the import's field filled first.
    static ModalAnswerer::Step OpenFile(const std::string& file, const std::string& expectTitle,
                                        const char* info = nullptr) {
        // Here info is captured as a bare pointer, so the text must outlive the step; a string
        // literal does.
        return [file, expectTitle, info](ZHeadlessWindowSystem&, ZControl* w) {
            ZFileSelectionWindow* window = AsFileWindow(w);
            ASSERT_NE(window, nullptr);
            EXPECT_FALSE(window->IsSaveMode());
            EXPECT_EQ(window->GetTitle().ToStdString(), expectTitle);
            if (info) {
                // The information field is not part of the file window itself but sits in its
                // custom area. Steps for a restore pass no info and leave that area alone.
                auto* field = dynamic_cast<ZEdit*>(window->custom->ClientControl);
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->name.ToStdString(), "Info");
                field->SetText(ZString::FromUTF8(info));
            }
            window->selector->SelectPath(Z(file));
            ClickOk(window);
        };
    }
    // Keeps the title and text of the read-only text window, then closes it.
    static ModalAnswerer::Step ReadTextWindow(std::string& title, std::string& text) {
        // Captures references: the caller's strings must still exist when the dialog opens, so
        // they are declared before the handler is called.
        return [&title, &text](ZHeadlessWindowSystem&, ZControl* w) {
            auto* dialog = dynamic_cast<ZEditDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            title = w->GetTitle().ToStdString();
            text = dialog->edit->GetText().ToStdString();
            // The step closes the dialog itself, so no separate End may be queued after it, unlike
            // after ReadBox.
            w->EndModal(1);
        };
    }
    // A backup through the window into "all.presetbackup" outside the data root.
    void BackupToAll(ModalAnswerer& answerer) {
        // The folder must exist before the file window is told to select it.
        fs::create_directories(Outside(""));
        answerer.Then("File_BackupPresets",
                      SaveAs(Outside(""), "all", "Backup presets for all Corvimont software"));
        // The report opens after the file window and would keep OnBackup waiting if nobody closed
        // it.
        answerer.End("EditDialogMultiLine", 1);
        presetWindow->OnBackup();
    }
    // Keeps a box's text and closes it.
    static void Box(ModalAnswerer& answerer, const std::string& title, std::string& text,
                    int32_t ending = 1) {
        // Two steps for one box: ReadBox only copies the text and leaves the box open, and End
        // closes it with the given result. A question can be declined by passing kModalNo.
        answerer.Then(title, ReadBox(text)).End(title, ending);
    }
    // A folder file of the XML's tree at the path, as export writes them.
    static void WriteFolderFile(const std::string& file, const std::string& xml) {
        ZXMLItem tree;
        LoadText(tree, xml);
        // Files may lie in folders that do not exist yet, such as sub/b.zpresets in the import of
        // a whole directory.
        fs::create_directories(fs::path(file).parent_path());
        tree.SaveZBXFile(Z(file), true);
    }
};

// --- Backup and restore ---

TEST_F(PresetWindowFiles, BackupWritesEveryPresetsFileAndReportsThem) {
    UseDataRootStore("Synth/zsynth.presets", R"(<zsynthpresets><preset name="A"/></zsynthpresets>)");
    // A store of a second product, which the window's own manager does not handle, has to be in
    // the backup too. The text file beside it must be left out.
    WriteAt(DataRoot() + "/Keys/zkeys.presets", "<zkeyspresets/>");
    WriteAt(DataRoot() + "/Keys/notes.txt", "no");
    Open();
    ModalAnswerer answerer(*headless);
    // Cancelled: nothing is written.
    answerer.End("File_BackupPresets", 2);
    // The first run ends at the file window, so no report is queued for it. A report that appeared
    // anyway would find no matching answer.
    RunCommand(presetWindow.get(), "Backup");
    EXPECT_FALSE(fs::exists(Outside("all.presetbackup")));

    fs::create_directories(Outside(""));
    std::string title, text;
    answerer.Then("File_BackupPresets",
                  SaveAs(Outside(""), "all", "Backup presets for all Corvimont software"));
    answerer.Then("EditDialogMultiLine", ReadTextWindow(title, text));
    RunCommand(presetWindow.get(), "Backup");
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(title, "Backup");
    // The names are relative to the data root and sorted, with Keys before Synth, although Synth
    // was written first.
    EXPECT_EQ(text, "Backup has been successful, processed 2 preset files:\n\nKeys/zkeys.presets, "
                    "Synth/zsynth.presets");
    ZLargeResourceLibrary library;
    library.Open(Z(Outside("all.presetbackup")));
    // One entry for each of the two stores; the notes file would have made it three.
    EXPECT_EQ(library.GetDefinition().GetSubItemCount(), 2);
    EXPECT_EQ(ZWindows::Get()->GetForcedCursor(), -1);
}

TEST_F(PresetWindowFiles, RestoreAsksMergesRereadsAndReports) {
    UseDataRootStore("Synth/zsynth.presets", R"(<zsynthpresets><preset name="A"/></zsynthpresets>)");
    Open();
    ModalAnswerer answerer(*headless);
    BackupToAll(answerer);
    // The store changes after the backup: "B" comes in, "A" goes.
    WriteAt(path, R"(<zsynthpresets><preset name="B"/></zsynthpresets>)");
    // Brings the manager and the window up to the changed file, so the restore starts from a
    // consistent "B" in all three places.
    presets->Reload();
    presetWindow->RefreshTree();
    // The bytes just before the restore, compared below with the safety copy.
    const std::string before = ReadAll(path);

    const std::string archive = Outside("all.presetbackup");
    const std::string restoreTitle = "Restore presets from backup for all Corvimont software";
    // "No" to the question changes nothing.
    std::string question;
    answerer.Then("File_BackupPresets", OpenFile(archive, restoreTitle));
    // The question comes after the file has been chosen, so declining it takes two answers and
    // leads to no report.
    Box(answerer, "Question", question, kModalNo);
    presetWindow->OnRestore();
    EXPECT_EQ(question, "Are you sure you want to replace all preset files for every Corvimont software with "
                        "the contents of the backup?");
    EXPECT_EQ(Stored(), "B");

    std::string title, text;
    answerer.Then("File_BackupPresets", OpenFile(archive, restoreTitle));
    answerer.End("Question", kModalYes);
    answerer.Then("EditDialogMultiLine", ReadTextWindow(title, text));
    presetWindow->OnRestore();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(title, "Restore from backup");
    EXPECT_EQ(text, "Restore has been successful, processed 1 preset files:\n\nSynth/zsynth.presets");
    // The restore merges by name: B, which the archive does not know, stays in front, and the
    // archived A is added after it.
    EXPECT_EQ(Stored(), "B A");
    // The store as it was before the merge is kept under PRESETBACKUP with the same relative path,
    // byte for byte.
    EXPECT_EQ(ReadAll(DataRoot() + "/PRESETBACKUP/Synth/zsynth.presets"), before);
    // The window shows the store as restored.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(PresetWindowFiles, PresetsWithoutNamesAreReplacedByTheArchivedFile) {
    // Used both as the store to back up and as the expected result, so the comparison at the end
    // covers the whole file.
    const std::string archived = R"(<zsynthpresets><preset><v x="archived"/></preset></zsynthpresets>)";
    UseDataRootStore("Synth/zsynth.presets", archived);
    Open();
    ModalAnswerer answerer(*headless);
    BackupToAll(answerer);
    WriteAt(path, R"(<zsynthpresets><preset><v x="current"/></preset></zsynthpresets>)");

    std::string title, text;
    answerer.Then("File_BackupPresets",
                  OpenFile(Outside("all.presetbackup"), "Restore presets from backup for "
                                                        "all Corvimont software"));
    answerer.End("Question", kModalYes);
    answerer.Then("EditDialogMultiLine", ReadTextWindow(title, text));
    presetWindow->OnRestore();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(text, "Restore has been successful, processed 1 preset files:\n\nSynth/zsynth.presets");
    // Presets without names offer nothing to merge by, so the archived file takes the place of the
    // current one as a whole. A merge would have left the "current" value in the file.
    EXPECT_EQ(ReadAll(path), archived);
}

TEST_F(PresetWindowFiles, ADamagedArchiveShowsItsErrorAndTheStoreIsStillReread) {
    UseDataRootStore("Synth/zsynth.presets", R"(<zsynthpresets><preset name="A"/></zsynthpresets>)");
    Open();
    WriteAt(Outside("bad.presetbackup"), std::string(64, 'x'));
    // Changed on disk behind the window's back: the reread shows it.
    WriteAt(path, R"(<zsynthpresets><preset name="Disk"/></zsynthpresets>)");
    ModalAnswerer answerer(*headless);
    std::string error;
    answerer.Then("File_BackupPresets", OpenFile(Outside("bad.presetbackup"), "Restore presets from backup "
                                                                              "for all Corvimont software"));
    // The archive is found to be damaged only after the question has been answered with yes, so
    // the error is the second box.
    answerer.End("Question", kModalYes);
    Box(answerer, "Error", error);
    presetWindow->OnRestore();
    EXPECT_TRUE(answerer.Done());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Disk"}));
}

// --- Export and import ---

TEST_F(PresetWindowFiles, ExportWritesTheFolderAndReplaceBringsItBackWithTheInformation) {
    // Src has a nested folder, a preset with a text that starts with a blank and one without any
    // text. Dst has a folder and a preset of its own, which must disappear when it is replaced.
    UseStore(R"(<r><Directory Name="Src"><Directory Name="Deep"><preset name="D" info=" old"/></Directory>
        <preset name="S"/></Directory><Directory Name="Dst"><Directory Name="Gone"/><preset name="X"/>
        </Directory></r>)");
    Open();
    fs::create_directories(Outside(""));
    SelectFolder("Src");
    ModalAnswerer answerer(*headless);
    answerer.Then("File_ExportPresets", SaveAs(Outside(""), "src", "Export a preset directory"));
    ClickButton(presetWindow->GetButton(ZPresetManagerWindow::kExport));
    EXPECT_TRUE(answerer.Done());
    const std::string file = Outside("src.zpresets");
    ZXMLItem exported;
    exported.LoadFile(Z(file));
    // The exported root element carries the folder's own name. The import does not apply it, as
    // Dst keeps its name below.
    EXPECT_EQ(exported.GetAttributeText(ZHashedName("Name")).ToStdString(), "Src");
    EXPECT_EQ(Names(exported), "Deep{D} S");

    SelectFolder("Dst");
    std::string question, shown;
    // The blanks around "new" are there on purpose, to show that the entered text is trimmed.
    answerer.Then("File_ExportPresets", OpenFile(file, "Import a preset directory", " new "));
    // Not done with Box, because the question must be answered by its "Replace" button and not by
    // a plain result code.
    answerer.Then("Question", ReadBox(question)).Click("Question", "Button1"); // "Replace"
    Box(answerer, "Information", shown);
    // Moves the headless clock on, so the clicks on the export and import buttons lie apart in
    // time.
    headless->AdvanceTime(1000);
    ClickButton(presetWindow->GetButton(ZPresetManagerWindow::kImport));
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(question,
              "Do you want to replace the contents of the selected folder or add the imported presets "
              "next to existing presets?");
    // Only presets count: D and S make 2, and the folder Deep is not included.
    EXPECT_EQ(shown, "The contents have been replaced with 2 new presets.");
    EXPECT_EQ(Stored(), "Src{Deep{D} S} Dst{Deep{D} S}");
    ZXMLItem stored;
    stored.LoadFile(Z(path));
    ZXMLItemPointerArray found;
    // The presets come in document order, D and S of Src and then D and S of Dst. For the imported
    // D, "new" plus a separating blank plus " old" gives two blanks; S had no text and gets "new"
    // alone.
    stored.CollectItemsNamed(Z("preset"), found);
    std::vector<std::string> infos;
    for (ZXMLItem* preset : found)
        infos.push_back(preset->GetAttributeText(ZHashedName("info")).ToStdString());
    // The source folder keeps its texts; the imported copies have the
    // entered text in front, trimmed (on the stored elements, which the list
    // shows).
    EXPECT_EQ(infos, (std::vector<std::string>{" old", "", "new  old", "new"}));
}

TEST_F(PresetWindowFiles, AddAppendsSameNamedPresetsAndAClosedQuestionChangesNothing) {
    UseStore(R"(<r><Directory Name="F"><preset name="A"/></Directory></r>)");
    const std::string file = Outside("in.zpresets");
    WriteFolderFile(file, R"(<x Name="ignored"><preset name="A"/><preset name="B"/>
        <Directory Name="Sub"><preset name="C"/></Directory></x>)");
    Open();
    SelectFolder("F");
    ModalAnswerer answerer(*headless);
    // Cancel, Escape (a closing of the box) and a closed file window change nothing.
    answerer.Then("File_ExportPresets", OpenFile(file, "Import a preset directory"));
    answerer.Click("Question", "Button2"); // "Cancel"
    answerer.Then("File_ExportPresets", OpenFile(file, "Import a preset directory"));
    answerer.PressKey("Question", kKeyEscape);
    // Closed at the file window, so no question follows. The three calls below use up five steps:
    // two, two and one.
    answerer.End("File_ExportPresets", 2);
    for (int i = 0; i < 3; ++i)
        presetWindow->OnImport();
    EXPECT_EQ(Stored(), "F{A}");

    std::string shown;
    answerer.Then("File_ExportPresets", OpenFile(file, "Import a preset directory"));
    answerer.Click("Question", "Button0"); // "Add"
    Box(answerer, "Information", shown);
    presetWindow->OnImport();
    EXPECT_TRUE(answerer.Done());
    // A, B and the C inside Sub are counted, the folder is not.
    EXPECT_EQ(shown, "3 new presets have been added.");
    // Adding does not match names, so A is there twice. The file's root gives only its contents;
    // its name "ignored" appears nowhere.
    EXPECT_EQ(Stored(), "F{A A B Sub{C}}");
}

TEST_F(PresetWindowFiles, AFileOfSomethingElseIsRefusedBeforeTheQuestion) {
    UseStore(R"(<r><Directory Name="F"><preset name="A"/></Directory></r>)");
    // One text is no XML at all, the other is XML that breaks off inside an attribute.
    for (const std::string& bytes :
         {std::string("plain words, no presets"), std::string("<r><preset name=")}) {
        SCOPED_TRACE(bytes);
        WriteAt(Outside("other.zpresets"), bytes);
        Open();
        SelectFolder("F");
        ModalAnswerer answerer(*headless);
        std::string error;
        answerer.Then("File_ExportPresets", OpenFile(Outside("other.zpresets"), "Import a preset directory"));
        // No answer for a question is queued: the error has to follow the file window directly.
        Box(answerer, "Error", error);
        presetWindow->OnImport();
        EXPECT_TRUE(answerer.Done());
        // The message must name the file; the rest of its wording is left open.
        EXPECT_NE(error.find("other.zpresets"), std::string::npos) << error;
        EXPECT_EQ(Stored(), "F{A}");
    }
}

TEST_F(PresetWindowFiles, ImportAllMergesEveryFolderFileByKeywordAndSkipsOneThatFails) {
    UseStore(R"(<r><Directory Name="F"/></r>)");
    const std::string directory = Outside("all");
    WriteFolderFile(directory + "/a.zpresets",
                    R"(<x><Directory Name="Deep Bass"><preset name="B1"/></Directory>
        </x>)");
    WriteFolderFile(directory + "/sub/b.zpresets", R"(<x><preset name="P"/><Directory Name="Sub bass">
        <preset name="B2"/></Directory></x>)");
    WriteAt(directory + "/sub/broken.zpresets", "broken");
    // This holds a well-formed preset T, so only its extension can keep it out of the result.
    WriteAt(directory + "/sub/skip.txt", "<x><preset name=\"T\"/></x>");
    // Set before the window is opened; the test then looks for an import-all button in it.
    ZWindows::Get()->secretFeatures = 1;
    Open();
    SelectFolder("F");
    ModalAnswerer answerer(*headless);
    std::string error, shown;
    // This step only selects the directory. The End queued next closes the window with the result
    // 1.
    answerer.Then("Directory_ImportAllFiles", [directory](ZHeadlessWindowSystem&, ZControl* w) {
        auto* window = dynamic_cast<ZDirectorySelectionWindow*>(w);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTitle().ToStdString(), "Import all files from a directory");
        window->tree->SelectPath(Z(directory), false);
    });
    answerer.End("Directory_ImportAllFiles", 1);
    Box(answerer, "Error", error);
    Box(answerer, "Information", shown);
    // Throws if the button is not there, so the test fails instead of clicking on nothing.
    ClickButton(Buttons(presetWindow.get(), "importall").at(0));
    EXPECT_TRUE(answerer.Done());
    EXPECT_NE(error.find("broken.zpresets"), std::string::npos) << error;
    // B1, B2 and P are counted. The broken file costs one error box and does not stop the others.
    EXPECT_EQ(shown, "3 new presets have been added.");
    // "Deep Bass" and "Sub bass" both end up in one folder Bass, whatever their case, while P,
    // which lay in no folder, goes directly into F.
    EXPECT_EQ(Stored(), "F{Bass{B1 B2} P}");

    // A directory without folder files adds nothing.
    answerer.Then("Directory_ImportAllFiles", [this](ZHeadlessWindowSystem&, ZControl* w) {
        dynamic_cast<ZDirectorySelectionWindow*>(w)->tree->SelectPath(Z(Outside("")), false);
    });
    answerer.End("Directory_ImportAllFiles", 1);
    Box(answerer, "Information", shown);
    // The step above is only queued, so the folder files are gone before OnImportAll starts to
    // search.
    fs::remove_all(directory);
    presetWindow->OnImportAll();
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(shown, "0 new presets have been added.");
}

TEST_F(PresetWindowFiles, WithoutASelectedFolderNothingOpens) {
    UseStore(R"(<r><Directory Name="F"/></r>)");
    Open();
    Tree()->SelectItem(nullptr, false);
    Run();
    // Checks the precondition; with a folder still selected the three handlers would open their
    // windows.
    ASSERT_EQ(presetWindow->GetSelectedFolder(), nullptr);
    ModalAnswerer answerer(*headless);
    presetWindow->OnExport();
    presetWindow->OnImport();
    presetWindow->OnImportAll();
    // The answerer lists the windows it was asked about. An empty list shows that each handler
    // returned before opening one.
    EXPECT_TRUE(answerer.asked.empty());
}

} // namespace
} // namespace presettest
