/*
 * Runs a dialog that picks a file to open or names one to save, around a selector of folder tree
 * and file list. Selector events keep the path and name fields in step with the tree and the list,
 * while typed paths and opened folders go back to the selector through NavigateTo. The file name
 * comes from the list when opening and from the edit field when saving. OK and a file chosen in
 * the list both end in Accept, which may ask before an existing file is overwritten. The filter
 * passed in is only pointed to, so it must outlive the window.
 */
#include "gui/dialogs/ZFileSelectionWindow.h"

#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"
#include "io/ZXMLText.h"

namespace {

// Window flags 1: a tool window owned by the parent's window.
constexpr int32_t kDialogWindowFlags = 1;
constexpr int32_t kFileWindowLine = kTextCenterV | kTextSingleLine;
constexpr int32_t kMinimumWidth = 600;
constexpr int32_t kFieldBorder = 4;
constexpr int32_t kLocateIcon = 121;
constexpr int32_t kLocateMinimum = 50;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kListRows = 16;

// Attribute names shared by SaveState and LoadState; after renaming one, the values already stored
// under the old name are no longer found.
const ZHashedName kKeyFilterIndex("filterindex");
const ZHashedName kKeyRootPath("RootPath");
const ZHashedName kKeyFolder("Path");
const ZHashedName kKeyFileName("FileName");
// Sub-elements that keep the selector's and the custom panel's own state apart from the window's
// attributes.
const char* const kSelectorKey = "Selector";
const char* const kCustomKey = "Custom";

const char* const kWindowHelp =
    "<name>File selection window</name> serves to select a file to save or load data. The file selector "
    "in the middle holds a directory tree, in many cases limited to the sub-tree where such files belong, "
    "and the list of the files of the selected directory beside it; drag the splitter between them to "
    "change their widths.";
const char* const kPathHelp =
    "<name>Path</name> contains the current path. Write a different one and press Enter to jump into it.";
const char* const kLocateHelp =
    "<name><img icon=search> Locate</name> button shows the selected folder in system explorer/finder.";
const char* const kFileNameHelp =
    "<name>Filename</name> contains the current filename into which to save data. It is modified "
    "automatically when you select an existing file or you can modify it manually.";
const char* const kFilterHelp =
    "<name>Filter</name> button changes the current filter, which modifies the set of files shown in the "
    "file list based on their extension.";

ZCaptionPtr Line(const ZString& text) {
    return ZCaptionPtr(text, kFileWindowLine);
}

// Whether the name ends with "." and the extension, without regard to case.
bool EndsWithExtension(const ZString& name, const ZString& extension) {
    // The dot counts too: for "wav" n is 4, so "take.wav" (8 long) must have its dot at index 4. A
    // name shorter than n is turned away before CharAt could get a negative index.
    const int32_t n = extension.Length() + 1;
    if (name.Length() < n || name.CharAt(name.Length() - n) != '.') return false;
    return name.Right(extension.Length()).CompareNoCase(extension) == 0;
}

} // namespace

ZFileSelectionWindow::ZFileSelectionWindow(ZControl* parent, const ZString& name, bool save,
                                           const ZString& title, const ZFileFilter* fileFilter,
                                           const ZString& rootPath, uint16_t selectorOptions)
    : ZGenericControl(GetWindowRoot(parent), ZString("File_") + name), filter(fileFilter), saveMode(save) {
    // Owned by the parent's window, or by none when the parent is a root.
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), title, kDialogWindowFlags, ZPoint(),
                 ZPoint{1, 1}, 0);
    // The window keeps its own keys; a cancelled one keeps the state it had.
    flags.saveSubControlState = false;
    flags.saveStateOnlyWhenAccepted = true;
    MinClientSize.x = kMinimumWidth;
    SetHelp(ZString::FromNarrow(kWindowHelp));

    ZLayout* pathRow = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop);
    // Made before the selector, whose folder event writes to this field through UpdatePathField.
    pathField = new ZEdit(this, ZString("path"), ZString(), false);
    pathField->LayoutBorder.y = kFieldBorder;
    ZLabel* pathLabel = AddLabeledControl(this, Line(ZString("Path")), pathField);
    pathField->SetHelp(ZString::FromNarrow(kPathHelp));
    pathField->OnEnter.Connect(this, &ZFileSelectionWindow::OnPathEntered);
    // Without the path row the field is hidden rather than left out, because UpdatePathField and
    // LoadState use it without a null test. The locate button is simply not made.
    if (selectorOptions & kNoPathRow) {
        pathField->SetVisible(false);
        if (pathLabel) pathLabel->SetVisible(false);
    } else {
        locateButton = new ZButton(this, ZString(), ZCaptionPtr::FromStdIcon(kLocateIcon));
        locateButton->LayoutRatio.x = 0;
        locateButton->MinClientSize.x = kLocateMinimum;
        locateButton->SetHelp(ZString::FromNarrow(kLocateHelp));
        locateButton->OnClick.Connect(this, &ZFileSelectionWindow::OnLocateClicked);
        pathRow->AddControl(locateButton);
    }

    selector = new ZFileSelector(this, ZString("fileselector"), rootPath, filter, selectorOptions);
    selector->tree->minVisibleRows = kListRows;
    selector->list->minVisibleRows = kListRows;
    SetClientControl(selector);
    selector->OnFolderChanged.Connect(this, &ZFileSelectionWindow::OnDirectoryChanged);
    selector->OnFileClicked.Connect(this, &ZFileSelectionWindow::OnFileClicked);
    selector->OnFileChosen.Connect(this, &ZFileSelectionWindow::OnSelectorFileChosen);

    ZStatic* fileNameLabel = nullptr;
    if (saveMode) {
        fileNameLabel = new ZStatic(this, ZString("filenamelabel"), Line(ZString("Filename")), false);
        // Made in save mode only, so the field stays null when opening; code reached in both modes
        // has to test saveMode or the pointer first.
        fileNameField = new ZEdit(this, ZString("filename"), ZString(), false);
        fileNameField->LayoutBorder = Pair{kFieldBorder, kFieldBorder};
        fileNameField->SetHelp(ZString::FromNarrow(kFileNameHelp));
    }

    // A filter button appears only when there is a choice. ApplyFilter needs the selector and the
    // button to exist already, as it narrows the one and captions the other.
    if (filter && filter->GetEntryCount() > 1) {
        filterButton = new ZButton(this, ZString("filter"), Line(ZString("Filter")));
        filterButton->SetHelp(ZString::FromNarrow(kFilterHelp));
        filterButton->OnClick.Connect(this, &ZFileSelectionWindow::OnFilterClicked);
        ApplyFilter();
    } else {
        selector->RefreshFileList(ZString());
    }

    custom = new ZPanel(this, ZString("custom"), false);

    okButton = new ZButton(this, ZString("ok"), kStandardOk);
    // With no modal value the click does not end the dialog by itself: OnOkClicked checks the name
    // first and ends it through Accept. Cancel has nothing to check and carries its value
    // directly.
    okButton->modalValue = kModalNone;
    okButton->MinClientSize.y = kButtonHeight;
    okButton->SetDefault();
    okButton->OnClick.Connect(this, &ZFileSelectionWindow::OnOkClicked);
    cancelButton = new ZButton(this, ZString("cancel"), kStandardCancel);
    cancelButton->MinClientSize.y = kButtonHeight;
    cancelButton->modalValue = kModalCancel;

    // From the bottom up.
    ZLayout* buttons = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    buttons->AddControl(okButton);
    buttons->AddControl(cancelButton);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom)->AddControl(custom);
    if (filterButton) ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom)->AddControl(filterButton);
    if (saveMode) {
        ZLayout* nameRow = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
        nameRow->AddControl(fileNameLabel);
        nameRow->AddControl(fileNameField);
        fileNameField->SetFocus();
    } else {
        selector->SetFocus();
    }
}

ZFileSelectionWindow::~ZFileSelectionWindow() {
    // An open menu is closed before it is freed, and while the members that OnFilterChosen works
    // on still exist.
    if (filterMenu) filterMenu->CloseIfOpen();
    filterMenu.reset();
}

// --- Names and paths ---

ZString ZFileSelectionWindow::GetSingleExtension() const {
    // Empty unless the current filter entry leaves no doubt about the extension: an entry with
    // "wav" gives "wav", one with "wav" and "aif", or with none, gives an empty string. Callers
    // take empty as "leave the name as it is".
    if (!filter || filterIndex < 0 || filterIndex >= filter->GetEntryCount()) return ZString();
    const ZStringArray& extensions = filter->GetEntry(filterIndex).extensions;
    return extensions.Count() == 1 ? extensions[0] : ZString();
}

ZString ZFileSelectionWindow::GetFileName() const {
    // When opening, only a file selected in the list counts; with a folder or nothing selected the
    // name is empty.
    if (!saveMode) return selector->list->GetSelectedFileName();
    ZString name = fileNameField->GetText();
    // An empty field names no file, not a hidden ".wav".
    if (name.IsEmpty()) return name;
    // With the single extension "wav", "take" becomes "take.wav", "take.WAV" stays as typed, and
    // "take.mp3" becomes "take.mp3.wav", since only the filter's own extension counts as present.
    const ZString extension = GetSingleExtension();
    if (!extension.IsEmpty() && !EndsWithExtension(name, extension)) {
        name.AppendChar('.');
        name.Append(extension);
    }
    return name;
}

ZString ZFileSelectionWindow::GetFolderPath() const {
    return selector->GetFolderPath();
}

ZString ZFileSelectionWindow::GetFilePath() const {
    // In save mode this is the completed name, so the overwrite check and the caller see the same
    // path that will be written.
    return CombinePath(GetFolderPath(), GetFileName());
}

// The counterpart of GetFileName: it hides the extension that GetFileName puts back. With "wav",
// "take.wav" is cut to 8 - 3 - 1 = 4 characters, "take"; a name with another extension is shown
// whole.
void ZFileSelectionWindow::ShowNameInField(const ZString& name) {
    if (!fileNameField) return;
    ZString shown = name;
    const ZString extension = GetSingleExtension();
    if (!extension.IsEmpty() && GetFileExtension(shown).CompareNoCase(extension) == 0)
        shown = shown.Left(shown.Length() - extension.Length() - 1);
    fileNameField->SetText(shown);
    // The whole name is selected, so typing replaces it.
    fileNameField->SetSelection(0, ZEdit::kToTheEnd);
}

void ZFileSelectionWindow::UpdateFileNameFromList() {
    if (saveMode) ShowNameInField(selector->list->GetSelectedFileName());
}

// Selects the name in the list without notifying, then fills the field directly. In save mode a
// name that is not in the list still shows, as a new file may be meant; when opening, such a name
// has no effect on the field, there being none.
void ZFileSelectionWindow::SetFileName(const ZString& name) {
    selector->list->SelectItemByName(name, false);
    if (saveMode) ShowNameInField(name);
}

void ZFileSelectionWindow::UpdatePathField() {
    pathField->SetText(selector->GetRelativeFolder());
}

void ZFileSelectionWindow::NavigateTo(const ZString& path) {
    // The path is relative to the tree's root: under "/music", "drums" is tested as "/music/drums"
    // but selected as "drums". With an empty root the path must already be absolute. If the folder
    // can't be reached, nothing changes and the field keeps its text.
    if (!ZFile::IsAccessibleFolder(CombinePath(selector->tree->GetNodePath(nullptr), path))) return;
    selector->SelectRelative(path, ZString());
    UpdatePathField();
}

// --- Ending ---

void ZFileSelectionWindow::Accept(int32_t modalValue) {
    // Only an OK in save mode with confirmOverwrite set can be held up here; any other value ends
    // the dialog at once.
    if (modalValue == kModalOk && saveMode && confirmOverwrite) {
        const ZString path = GetFilePath();
        if (FileExists(path)) {
            // A Linux name may hold '<', '>' and '&': the path goes in as text.
            const ZString question =
                selector->list->IsMultiSelect()
                    ? ZString("Are you sure you want to rewrite selected files?")
                    : ZFormatter(
                          "Are you sure you want to rewrite the file?<p><p singleline=1><cred>{0}</cred>")
                          .Arg(EscapeXMLText(path))
                          .ToString();
            // Declining returns before EndModal, so the dialog stays open for another name.
            if (!AskQuestion(this, ZCaptions::FromStml(question), false)) return;
        }
    }
    EndModal(modalValue);
}

void ZFileSelectionWindow::OnOkClicked(ZControlEventArgs& args) {
    (void)args;
    const ZString name = GetFileName();
    const ZString path = GetFilePath();
    // Saving accepts a name that doesn't exist yet, opening needs an existing file. The name is
    // tested apart from the path because a path made from an empty name still holds the folder. A
    // typed name that belongs to a folder is refused in both modes.
    if (!name.IsEmpty() && (saveMode || FileExists(path)) && !ZFile::IsDirectory(path)) {
        ExecuteOnChange();
        Accept(kModalOk);
        return;
    }
    ShowInformation(this, Line(ZString("You have to select a file.")));
}

// --- Selector events ---

void ZFileSelectionWindow::OnDirectoryChanged(ZNotifyEventArgs& args) {
    (void)args;
    UpdatePathField();
}

void ZFileSelectionWindow::OnFileClicked(ZNotifyEventArgs& args) {
    (void)args;
    ZFileList* list = selector->list;
    const int32_t index = list->GetCurrent();
    if (index < 0 || index >= list->GetCount()) return;
    // A folder has no selected file name, so without this test a click on one would empty the name
    // field and lose what was typed.
    if (!static_cast<ZFileListItem*>(list->GetItem(index))->IsFolder()) UpdateFileNameFromList();
}

void ZFileSelectionWindow::OnSelectorFileChosen(ZNotifyEventArgs& args) {
    (void)args;
    ZFileList* list = selector->list;
    const int32_t index = list->GetCurrent();
    if (index < 0 || index >= list->GetCount()) return;
    auto* item = static_cast<ZFileListItem*>(list->GetItem(index));
    if (item->IsFolder()) {
        // The folder's name is joined to the current relative folder, because NavigateTo counts
        // from the root: "loops" opened inside "drums" goes to "drums/loops".
        NavigateTo(CombinePath(selector->GetRelativeFolder(), item->GetName()));
        return;
    }
    // Must come before Accept, which in save mode builds the path from the field; otherwise the
    // question would be about the name that stood there before.
    UpdateFileNameFromList();
    PostOnChange();
    // Listeners get the event through the global queue, with this window as sender, rather than
    // being called from inside the selector's event.
    ZNotifyEventArgs chosen;
    chosen.sender = this;
    OnFileChosen.Post(&ZPendingEventQueue::Global(), chosen);
    Accept(kModalOk);
}

void ZFileSelectionWindow::OnPathEntered(ZNotifyEventArgs& args) {
    (void)args;
    const ZString text = pathField->GetText();
    // Under a root the text names a folder below it; else a path of the system.
    if (selector->tree->GetNodePath(nullptr).IsEmpty())
        NavigateTo(MakeAbsolutePath(text));
    else
        NavigateTo(text);
}

void ZFileSelectionWindow::OnLocateClicked(ZControlEventArgs& args) {
    (void)args;
    const ZString folder = GetFolderPath();
    // The computer itself is no folder to show.
    if (!folder.IsEmpty()) ZFile::ExecuteWWW(folder);
}

// --- Filter ---

void ZFileSelectionWindow::SetFilterIndex(int32_t index) {
    // Stored unchecked, since the value may come from a saved state; ApplyFilter turns one out of
    // range into 0.
    filterIndex = index;
    ApplyFilter();
}

void ZFileSelectionWindow::ApplyFilter() {
    if (!filter || filter->GetEntryCount() == 0) {
        selector->SetFilter(nullptr);
        if (filterButton) filterButton->SetVisible(false);
        return;
    }
    // A remembered index may name an entry the filter no longer has.
    if (filterIndex < 0 || filterIndex >= filter->GetEntryCount()) filterIndex = 0;
    // The selector gets a filter holding the chosen entry alone, so that the list sees one
    // extension when the entry has one and can show names without it. It is handed the address of
    // this member, so the entry has to be in place before SetFilter.
    currentFilter.Clear();
    currentFilter.Add(filter->GetEntry(filterIndex));
    selector->SetFilter(&currentFilter);
    // A filter with a single entry has no button but still narrows the list.
    if (!filterButton) return;
    filterButton->SetVisible(true);
    filterButton->SetCaption(ZCaptionPtr(GetFilterCaption(filterIndex), kFileWindowLine));
}

ZString ZFileSelectionWindow::GetFilterCaption(int32_t index) const {
    if (!filter || index < 0 || index >= filter->GetEntryCount()) return ZString();
    const ZFileFilterEntry& entry = filter->GetEntry(index);
    // "Sounds" with "wav" and "aif" reads "Sounds (wav;aif)"; an entry without extensions shows
    // its description alone, with no empty brackets.
    if (entry.extensions.Count() == 0) return entry.description;
    return ZFormatter("{0} ({1})").Arg(entry.description).Arg(entry.extensions.Join(ZString(";"))).ToString();
}

ZPopupMenu* ZFileSelectionWindow::GetFilterMenu() const {
    // Null until the filter button is first clicked. A closed menu stays here until the next click
    // replaces it or the window ends.
    return filterMenu.get();
}

void ZFileSelectionWindow::OnFilterClicked(ZControlEventArgs& args) {
    (void)args;
    if (!filter || filter->GetEntryCount() <= 1) return;
    // Each click builds a new menu, and the old one is closed before it is freed.
    if (filterMenu) filterMenu->CloseIfOpen();
    filterMenu.reset();
    filterMenu = std::make_unique<ZPopupMenu>(this, ZString("FilterMenu"));
    // The item's value is the entry's index, which comes back as resultValue: choosing the third
    // entry gives 2.
    for (int32_t i = 0; i < filter->GetEntryCount(); ++i)
        filterMenu->AddItem(std::make_unique<ZPopupMenuItem>(GetFilterCaption(i), -1, i, false));
    filterMenu->OnClosedEvent().Connect(this, &ZFileSelectionWindow::OnFilterChosen);
    filterMenu->ShowModeless();
}

void ZFileSelectionWindow::OnFilterChosen(ZNotifyEventArgs& args) {
    ZPopupMenu* menu = filterMenu.get();
    const ZControl* sender = menu;
    // Events from a menu that has since been replaced are ignored, and closing the menu without a
    // choice keeps the current filter. The menu is not freed here, as it is the one raising the
    // event.
    if (!menu || args.sender != sender || !menu->chosenItem || menu->resultValue < 0) return;
    SetFilterIndex((int32_t)menu->resultValue);
}

// --- State ---

bool ZFileSelectionWindow::SaveState(ZXMLItem& element) {
    ZGenericControl::SaveState(element);
    selector->SaveState(*element.GetOrAddSubItem(ZString::FromNarrow(kSelectorKey)));
    custom->SaveState(*element.GetOrAddSubItem(ZString::FromNarrow(kCustomKey)));
    // The index is written only when there is a choice of filters, the same condition under which
    // LoadState reads it.
    if (filter && filter->GetEntryCount() > 1)
        element.SetAttribute(kKeyFilterIndex, ZVariant::FromInt32(filterIndex));
    // A fixed root belongs to the caller and isn't stored; the folder is stored relative to
    // whichever root applies.
    if (selector->HasFreeRoot())
        element.SetAttribute(kKeyRootPath, ZVariant(selector->tree->GetNodePath(nullptr)));
    element.SetAttribute(kKeyFolder, ZVariant(selector->GetRelativeFolder()));
    element.SetAttribute(kKeyFileName, ZVariant(GetFileName()));
    return true;
}

// The order matters. The filter comes first, as it decides which files are listed and which
// extension is hidden; the root comes before the folder, which is relative to it; the file name
// comes last, when the list shows the folder it is looked up in.
void ZFileSelectionWindow::LoadState(ZXMLItem& element) {
    ZGenericControl::LoadState(element);
    const bool selectorState = selector->flags.enableSaveState;
    if (selectorState)
        if (ZXMLItem* sub = element.FindSubItem(ZString::FromNarrow(kSelectorKey))) selector->LoadState(*sub);
    if (ZXMLItem* sub = element.FindSubItem(ZString::FromNarrow(kCustomKey))) custom->LoadState(*sub);
    if (filter && filter->GetEntryCount() > 1 && element.HasAttribute(kKeyFilterIndex))
        SetFilterIndex(element.GetAttribute().ToInt());
    // Selects the field's name again in the list that the restored filter may have changed.
    if (saveMode) selector->list->SelectItemByName(GetFileName(), false);
    if (pathField->flags.enableSaveState) {
        // The root is restored only if the selector lets it vary; otherwise a stored one is
        // ignored and the folder is taken under the current root.
        if (selector->HasFreeRoot() && element.HasAttribute(kKeyRootPath))
            selector->SetRootPath(element.GetAttribute().ToString(), true);
        if (element.HasAttribute(kKeyFolder)) NavigateTo(element.GetAttribute().ToString());
    }
    if (selectorState && element.HasAttribute(kKeyFileName)) SetFileName(element.GetAttribute().ToString());
}
