// What the user asks of the addons page: a row's status, "Download &
// Install" and web page, "Install all", addon files dropped on or chosen by
// "Install manually/3rd party addons", and "Uninstall addons". The handlers
// run on the GUI thread and hand files and removals to the install worker
// under the requests lock, which they never hold while a box is up.

#include <memory>

#include "app/ZAddonSelectionWindow.h"
#include "app/ZAddonsTab.h"
#include "app/ZControlAcceptFiles.h"
#include "app/ZInstallerWindow.h"
#include "app/ZWebPages.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZListBox.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "installer/ZDownloadItem.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

namespace {

// Filter text for the file window, with the extensions separated by a semicolon. IsAddonFile tests
// the same two for drops, so a new type has to be added in both places.
constexpr char kAddonExtensions[] = "zproduct;brasslepack";

// Only these reach the worker from a drop; anything else it would refuse.
bool IsAddonFile(const ZString& path) {
    // Case does not matter: "Pack.ZPRODUCT" passes, "Pack.zip" does not.
    const ZString extension = GetFileExtension(path);
    return extension.CompareNoCase(ZString("zproduct")) == 0 ||
           extension.CompareNoCase(ZString("brasslepack")) == 0;
}

// The install records of the folder, read while no lock is held: one entry
// of the window per name (without regard to case); a record without a name
// goes by its file's name; an unreadable one is skipped.
void LoadInstallRecords(const ZString& folder, ZAddonSelectionWindow& selection,
                        ZObjectArray<ZXMLItem>& records, ZStringArray& files) {
    // Fills three things: records and files grow together, so that records[i] was read from
    // files[i], while the window gets fewer entries when names repeat.
    ZStringArray names;
    ZFile::GetFileList(false, true, folder, folder, false, names);
    for (int32_t k = 0; k < names.Count(); ++k) {
        const ZString& file = names[k];
        auto record = std::make_unique<ZXMLItem>();
        try {
            record->LoadFile(CombinePath(folder, file));
        } catch (const ZException& e) {
            WriteLogLine(ZString("Install record skipped: ") + QuotedForLog(file) + ZString(" ") +
                         e.GetMessage());
            // Skips before either array is touched, which keeps the two in step. One bad record
            // does not stop the others from being listed.
            continue;
        }
        ZString name = record->GetAttributeText(ZHashedName("name"), ZString());
        if (name.IsEmpty()) {
            name = GetFileNameWithoutExtension(file);
            // The substitute name is written back into the record because FlagCheckedRecords later
            // finds records by this attribute. A nameless "Strings.xml" is listed as "Strings" and
            // can be matched as such.
            record->SetAttribute(ZHashedName("name"), ZVariant(name));
        }
        // Worked out before the record joins the array; afterwards it would match itself and no
        // entry would ever be added.
        bool duplicate = false;
        for (ZXMLItem* kept : records)
            duplicate |= kept->GetAttributeText(ZHashedName("name"), ZString()).CompareNoCase(name) == 0;
        // A duplicate is still kept as a record, although it gets no entry of its own in the
        // window.
        records.Add(std::move(record));
        files.Add(file);
        if (!duplicate) selection.AddItem(name);
    }
}

// Flags every record named exactly like a checked entry; how many were.
int32_t FlagCheckedRecords(const ZAddonSelectionWindow& selection, ZObjectArray<ZXMLItem>& records) {
    // Goes through all records for each checked text. Two records both named "Strings" share one
    // entry; checking it flags both and the result is 2.
    const ZStringArray checked = selection.CheckedTexts();
    int32_t count = 0;
    for (int32_t i = 0; i < checked.Count(); ++i)
        for (ZXMLItem* record : records)
            if (record->GetAttributeText(ZHashedName("name"), ZString()) == checked[i]) {
                record->SetAttribute(ZHashedName("uninstallflag"), ZVariant::FromInt32(1));
                ++count;
            }
    return count;
}

} // namespace

int32_t ZAddonsTab::AddonOfSender(const ZEventArgs& args) const {
    auto* control = static_cast<ZControl*>(args.sender);
    // Has is asked first so that a control without the tag is told apart from one that carries
    // index 0.
    if (!control || !control->attachments.Has(kAddonTag)) return -1;
    const intptr_t index = control->attachments.GetValue(kAddonTag, -1);
    // Guards the callers' use of the index in items: a value outside the vector becomes -1, which
    // they treat as nothing to do.
    return index >= 0 && index < (intptr_t)items.size() ? (int32_t)index : -1;
}

// The common end of a change to a single addon. The status is refreshed before the repaint so that
// the window draws the new one, and the settings are saved last.
void ZAddonsTab::FinishFlagChange(ZDownloadItem& addon) {
    window.state.settings.Refresh(addon);
    window.Repaint();
    window.SaveSettingsFiles(kAddonSettings);
}

void ZAddonsTab::MarkNotInstalled(int32_t index) {
    if (index < 0) return;
    // Checked before the question is asked, so the user is not asked about something that cannot
    // go on.
    if (!window.state.CheckAddonDataPaths(index)) return;
    ZDownloadItem& addon = *items[(size_t)index].addon;
    if (!addon.installed.load()) return;
    if (!window.AskQuestion(ZUiText("Do you want to mark this addon \"not installed\", so the engine can "
                                    "redownload and reinstall it?"),
                            true, ZString("Question")))
        return;
    // Changes only what is recorded about the addon; nothing on the disk is removed here. Both
    // fields are set before FinishFlagChange, which derives the status and saves.
    addon.installed.store(false);
    addon.version = 1;
    FinishFlagChange(addon);
}

void ZAddonsTab::ToggleDownload(int32_t index) {
    if (index < 0) return;
    ZDownloadItem& addon = *items[(size_t)index].addon;
    // This test comes before the toggle, so an unsupported addon keeps its download flag as it was
    // and the user is told the version it needs.
    if (!addon.IsSupportedByInstalledVersion()) {
        window.ShowInformation(ZUiText(ZFormat(ZString("To download and install this addon, you need to "
                                                       "install at least version {0} of Corvimont plugins."),
                                               addon.GetMinVersionText())),
                               ZString("Information"));
        return;
    }
    if (!window.state.CheckAddonDataPaths(index)) return;
    // The same click works both ways: false becomes true and queues the addon, true becomes false
    // and withdraws it.
    addon.download.store(!addon.download.load());
    FinishFlagChange(addon);
}

void ZAddonsTab::OpenWebPage(int32_t index) {
    if (index < 0) return;
    try {
        const ZString address = MakerPageAddress(items[(size_t)index].addon->GetWebPath(), "addon's page");
        // An empty address means there is no page to open, and the click does nothing. A failure
        // goes to the log without a message box.
        if (!address.IsEmpty()) ZFile::ExecuteWWW(address);
    } catch (const ZException& e) {
        WriteLogLine(ZString("Web page not opened: ") + e.GetMessage());
    }
}

void ZAddonsTab::InstallAllAddons() {
    if (!window.AskQuestion(ZUiText("Do you really want to download and install all available addons?"), true,
                            ZString("Question")))
        return;
    for (const ItemView& view : items) {
        ZDownloadItem& addon = *view.addon;
        // Skipped addons keep the flags they had, so a download requested earlier for a filtered
        // addon is not withdrawn.
        if (!view.panel || addon.IsBeta() || !IsAddonShownByFilter(addon) ||
            !addon.IsSupportedByInstalledVersion())
            continue;
        addon.download.store(true);
        // Sets the install flag as well, which ToggleDownload leaves alone.
        addon.install.store(true);
        window.state.settings.Refresh(addon);
    }
    window.Repaint();
    // Repaint and saving come once after the loop, which is why FinishFlagChange is not called for
    // each addon.
    window.SaveSettingsFiles(kAddonSettings);
}

void ZAddonsTab::TakeDroppedFiles(const ZStringArray& files) {
    ZWorkStatus& work = window.state.work;
    // The worker may be installing an addon under this lock: the drop waits for it.
    AcquireLock guard(work.requestsLock);
    // Cleared before the filter is applied, so a drop without a single addon file leaves the
    // pending list empty.
    work.pendingAddonFiles.Clear();
    for (int32_t i = 0; i < files.Count(); ++i)
        if (IsAddonFile(files[i])) work.pendingAddonFiles.Add(files[i]);
}

void ZAddonsTab::InstallAddonFiles() {
    // Declared outside the try block because it is filled while the file window exists and used
    // after that window is gone, when the lock can be taken.
    ZStringArray chosen;
    try {
        // The index -1 stands for no particular addon, as this choice is not tied to a row.
        if (!window.state.CheckAddonDataPaths(-1)) return;
        const ZFileFilter filter{ZString(kAddonExtensions)};
        ZFileSelectionWindow selection(&window, ZString("Install addons"), false, ZString("Install addon(s)"),
                                       &filter, ZString(), ZFileSelectionWindow::kStandardSelectorOptions);
        ZFileList& list = *selection.selector->list;
        list.SetFlag(ZListBox::kMultiSelect, true);
        if (selection.ShowModal() != 1) return;
        const ZString folder = selection.GetFolderPath();
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            ZFileListItem* item = list.GetFileItem(i);
            // Folders can be marked too in a multiple selection; they are left out, and nothing is
            // searched inside them.
            if ((list.GetItemState(i) & kItemSelected) && !item->IsFolder())
                chosen.Add(CombinePath(folder, item->GetName()));
        }
        // Nothing marked in the list: the file the window names.
        if (chosen.Count() == 0 && !selection.GetFileName().IsEmpty()) chosen.Add(selection.GetFilePath());
    } catch (const ZException& e) {
        window.ShowErrorMessage(ZUiText(e.GetMessage()), ZString("Error"));
        return;
    }
    // Files of other types go too: the worker reports them and goes on.
    ZWorkStatus& work = window.state.work;
    // Taken only now that the modal run and any error box are over, and held just for the copying.
    // The chosen files are appended, so earlier pending ones stay.
    AcquireLock guard(work.requestsLock);
    for (int32_t i = 0; i < chosen.Count(); ++i)
        work.pendingAddonFiles.Add(chosen[i]);
}

void ZAddonsTab::UninstallAddons() {
    ZWorkStatus& work = window.state.work;
    const ZUiText inProgress(
        "Addon(s) uninstallation already in progress, please wait until it's finished and "
        "try again.");
    // An early answer without the lock, which spares the user the choice while a removal is under
    // way. It does not settle the matter: the flag is tested again before the handover.
    if (work.addonUninstallRequested.load()) {
        window.ShowInformation(inProgress, ZString("Information"));
        return;
    }
    // The records stay the window's until they are flagged: the worker
    // only ever sees a whole request.
    ZObjectArray<ZXMLItem> records;
    ZStringArray files;
    try {
        const ZString folder = GetInstallLogPath();
        ZAddonSelectionWindow selection(&window, ZString("Uninstall"), ZString("Uninstall addons"), true);
        // The choice starts empty at every opening.
        selection.flags.saveSubControlState = false;
        LoadInstallRecords(folder, selection, records, files);
        if (records.Count() == 0) {
            window.ShowInformation(
                ZUiText::Markup(ZString(
                    "<b>There are no addons, that could be uninstalled.</b><p><p>Note that addon installed "
                    "prior "
                    "to version 14.09 could not be uninstalled. Please remove these manually or install them "
                    "again to enable this option.")),
                ZString("Information"));
            return;
        }
        // Turns on the check boxes that CheckedTexts reads; this has to precede the modal run.
        selection.list->itemChecks = true;
        selection.list->SetFlag(ZListBox::kMultiSelect, true);
        if (selection.ShowModal() != 1) return;
        // Closing with "Ok" but nothing checked ends here, so the worker never gets a request
        // without a flagged record.
        if (FlagCheckedRecords(selection, records) == 0) return;
    } catch (const ZException& e) {
        window.ShowErrorMessage(ZUiText(e.GetMessage()), ZString("Error"));
        return;
    }
    bool busy;
    {
        AcquireLock guard(work.requestsLock);
        // The second test, now under the lock, because a request may have been made while the
        // window was open. If so, the choice just made is dropped and the running request stays
        // untouched.
        busy = work.addonUninstallRequested.load();
        if (!busy) {
            // All records are handed over, not just the chosen ones, which carry "uninstallflag".
            // The descriptor files go with them in the same order, so both arrays must be moved
            // together.
            work.pendingAddonUninstalls = std::move(records);
            work.addonDescriptorFiles = std::move(files);
            // Set last, after both arrays are in place, so that whoever sees the flag set finds
            // the complete request.
            work.addonUninstallRequested.exchange(true);
        }
    }
    // The result was copied to a local so that this box opens after the lock is released.
    if (busy) window.ShowInformation(inProgress, ZString("Information"));
}

// --- Events ---

void ZAddonsTab::OnStatusDoubleClick(ZControlEventArgs& args) {
    // An event from an unknown control gives -1, which MarkNotInstalled ignores; the two handlers
    // below rely on the same rule.
    MarkNotInstalled(AddonOfSender(args));
}

void ZAddonsTab::OnDownloadClicked(ZControlEventArgs& args) {
    ToggleDownload(AddonOfSender(args));
}

void ZAddonsTab::OnWebClicked(ZControlEventArgs& args) {
    OpenWebPage(AddonOfSender(args));
}

void ZAddonsTab::OnInstallAllClicked(ZControlEventArgs&) {
    InstallAllAddons();
}

void ZAddonsTab::OnFilesDropped(ZFilesDroppedEventArgs& args) {
    // An event without a file list leaves the pending files as they are, unlike an empty list,
    // which clears them.
    if (args.files) TakeDroppedFiles(*args.files);
}

void ZAddonsTab::OnInstallFilesClicked(ZControlEventArgs&) {
    InstallAddonFiles();
}

void ZAddonsTab::OnUninstallClicked(ZControlEventArgs&) {
    UninstallAddons();
}
