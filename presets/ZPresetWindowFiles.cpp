// The preset window's handlers that move presets between the store and
// files: the backup and restore of every product's preset files, and the
// export and import of preset folders.

#include "base/ZFormatter.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/tree/ZWindows.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "presets/ZPresetBackup.h"
#include "presets/ZPresetFolderFile.h"
#include "presets/ZPresetManagerWindow.h"

namespace {

// Backup and restore remember one location, export and import another.
const char kBackupWindow[] = "BackupPresets";
const char kExportWindow[] = "ExportPresets";
constexpr int32_t kCaptionSmall = 1;
// The data root every product of the maker keeps its folder below.
constexpr int32_t kDataRoot = 1;
// The import's question: "Replace" answers a value no closing of the box gives.
constexpr int32_t kImportAdd = kModalOk;
constexpr int32_t kImportReplace = kModalNo;
constexpr int32_t kImportCancel = kModalYes;

ZString Text(const char* text) {
    return ZString::FromNarrow(text);
}

// Runs the file window; true with the chosen path after "Ok".
bool ChooseFile(ZFileSelectionWindow& window, ZString& path) {
    if (window.ShowModal() != kModalOk) return false;
    path = window.GetFilePath();
    return true;
}

// "Add" or "Replace", else kImportCancel. Escape and a close request end a
// box with Cancel's value, which must not stand for "Replace" here: it
// empties the folder. Where nobody can answer, nothing is imported.
int32_t AskAddOrReplace(ZControl* parent) {
    const ZCaptionPtr question =
        MessageText(Text("Do you want to replace the contents of the selected folder "
                         "or add the imported presets next to existing presets?"));
    if (!CanShowMessageBoxes()) return kImportCancel;
    ZMessageBox box(parent, Text("Question"), question, CreateMessageIcon(kMessageIconQuestion, 0), 3, 2);
    ZWaitCursorSuspender suspender(&box);
    const struct {
        const char* caption;
        int32_t value;
    } buttons[] = {{"Add", kImportAdd}, {"Replace", kImportReplace}, {"Cancel", kImportCancel}};
    for (int32_t i = 0; i < 3; ++i) {
        box.GetButton(i)->SetCaption(MessageText(Text(buttons[i].caption)));
        box.GetButton(i)->modalValue = buttons[i].value;
    }
    const int32_t answer = box.ShowModal();
    return answer == kImportAdd || answer == kImportReplace ? answer : kImportCancel;
}

} // namespace

void ZPresetManagerWindow::OnBackup() {
    const ZFileFilter filter(Text("Preset backup files"), Text("presetbackup"));
    ZString archive;
    {
        ZFileSelectionWindow window(this, Text(kBackupWindow), true,
                                    Text("Backup presets for all Corvimont software"), &filter, ZString());
        if (!ChooseFile(window, archive)) return;
    }
    Showing([&] {
        ZPresetBackupReport report;
        {
            ZWaitCursorGuard busy;
            report = BackupPresetFiles(GetSystemPath(kDataRoot), archive);
        }
        ShowTextDialog(this, Text("Backup"), report.Text());
    });
}

void ZPresetManagerWindow::OnRestore() {
    const ZFileFilter filter(Text("Preset backup files"), Text("presetbackup"));
    ZString archive;
    {
        ZFileSelectionWindow window(this, Text(kBackupWindow), false,
                                    Text("Restore presets from backup for all Corvimont software"), &filter,
                                    ZString());
        if (!ChooseFile(window, archive)) return;
    }
    if (!AskQuestion(this, MessageText(Text("Are you sure you want to replace all preset files for every "
                                            "Corvimont software with the contents of the backup?"))))
        return;
    // A failure part way still rereads the store: files before it were written.
    Changing([&] {
        ZPresetRestoreReport report;
        {
            ZWaitCursorGuard busy;
            report = RestorePresetFiles(GetSystemPath(kDataRoot), archive);
        }
        ShowTextDialog(this, Text("Restore from backup"), report.Text());
        manager->Reload();
        RefreshTree();
    });
}

void ZPresetManagerWindow::OnExport() {
    Item* folder = GetSelectedFolder();
    if (!folder) return;
    const ZFileFilter filter(Text("Preset files"), Text("zpresets"));
    ZString path;
    {
        ZFileSelectionWindow window(this, Text(kExportWindow), true, Text("Export a preset directory"),
                                    &filter, ZString());
        if (!ChooseFile(window, path)) return;
    }
    Showing([&] { ExportPresetFolder(*folder->folder, path); });
}

void ZPresetManagerWindow::OnImport() {
    Item* folder = GetSelectedFolder();
    if (!folder) return;
    const ZFileFilter filter(Text("Preset files"), Text("zpresets"));
    ZString path, info;
    {
        ZFileSelectionWindow window(this, Text(kExportWindow), false, Text("Import a preset directory"),
                                    &filter, ZString());
        auto* infoField = new ZEdit(window.custom, Text("Info"), ZString(), false);
        infoField->SetCaption(Text("Add text to information"), kCaptionSmall);
        infoField->SetMultiLine(true);
        infoField->LayoutRatio.y = 100;
        infoField->MinClientSize.y = 100;
        window.custom->SetClientControl(infoField);
        if (!ChooseFile(window, path)) return;
        info = infoField->GetText();
    }
    Changing([&] {
        ZXMLItem loaded;
        LoadPresetFolderFile(loaded, path);
        const int32_t answer = AskAddOrReplace(this);
        if (answer == kImportCancel) return;
        AddPresetInfoText(loaded, info);
        ZString message;
        if (answer == kImportReplace)
            message = ZFormatter(Text("The contents have been replaced with {0} new presets."))
                          .Arg(ReplacePresetFolder(*folder->folder, loaded))
                          .Text();
        else
            message = ZFormatter(Text("{0} new presets have been added."))
                          .Arg(AddToPresetFolder(*folder->folder, loaded))
                          .Text();
        // The tree and the list may still point into what a replace removed:
        // they are rebuilt before a box lets them paint.
        manager->Save();
        RefreshTree();
        ShowInformation(this, MessageText(message));
    });
}

void ZPresetManagerWindow::OnImportAll() {
    Item* folder = GetSelectedFolder();
    if (!folder) return;
    ZString directory;
    {
        ZDirectorySelectionWindow window(this, Text("ImportAllFiles"),
                                         Text("Import all files from a directory"), ZString(), true);
        if (window.ShowModal() != kModalOk) return;
        directory = window.GetSelectedPath();
    }
    Changing([&] {
        const int32_t added =
            ImportPresetFolderFiles(*folder->folder, directory, [this](const ZString& message) {
                ShowErrorMessage(this, MessageText(message));
            });
        ShowInformation(this,
                        MessageText(ZFormatter(Text("{0} new presets have been added.")).Arg(added).Text()));
        manager->Save();
        RefreshTree();
    });
}
