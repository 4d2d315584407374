/*
 * Keeps a folder tree and a file list in step. The tree's current item is the record of the
 * folder, and RefreshFileList fills the list from it through the filter, so code that moves the
 * tree refreshes the list afterwards. Clicks, double clicks and the step buttons are passed on as
 * posted events with the selector as sender. Paths, dropped files and a restored state take the
 * same route through tree and list.
 */
#include "gui/dialogs/ZFileSelector.h"

#include <string>

#include "base/ZArray.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZRandom.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZSplitter.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kSmallCaption = 1;
// The least number of visible rows for either side of the splitter, the tree as well as the list.
constexpr int32_t kHalfMinimumRows = 4;
constexpr int32_t kPreviousIcon = 9;
constexpr int32_t kRandomIcon = 112;
constexpr int32_t kNextIcon = 8;
constexpr int32_t kStepRowGap = 5;
constexpr int32_t kIconLeft = 1;

const char* const kHelpText =
    "File selector contains a directory tree that you use to move across the file system. Its range is "
    "often limited to a sub-tree that holds the files of one kind. The list next to the tree shows the "
    "files of the selected directory. The splitter between them changes the widths of both lists, so that "
    "long file names and deep directories fit.";

// A relative path that begins with a step out of its folder.
bool LeavesTheFolder(const ZString& relative) {
    // Compares a whole step, not two characters: ".." and "../music" leave the folder, while
    // "..notes" does not, as its first three characters are "..n".
    return relative.Equals(ZString("..")) ||
           (relative.Length() > 2 && relative.Left(3).Equals(ZString("../")));
}

} // namespace

ZFileSelector::ZFileSelector(ZControl* parent, const ZString& name, const ZString& rootPath,
                             const ZFileFilter* fileFilter, uint16_t selectorOptions)
    : ZPanel(parent, name, false), filter(fileFilter), options(selectorOptions),
      freeRoot(rootPath.IsEmpty()) {
    flags.acceptsDroppedFiles = true;
    if (Window) Window->flags.acceptsDroppedFiles = true;
    // With kListOnly both controls become children of the selector itself, otherwise of the
    // splitter.
    ZControl* container = this;
    if (!(options & kListOnly)) {
        splitter = new ZSplitter(this, ZString("splitter"), false);
        splitter->SetGridSize(2, 1);
        splitter->flags.useParentHelp = true;
        SetClientControl(splitter);
        container = splitter;
    }

    tree = new ZDirectoryTreeControl(container, ZString("DirectoryTree"), rootPath, false,
                                     (options & kTreeIcons) != 0);
    if (options & kCaptions) tree->SetCaption(ZString("Directory tree"), kSmallCaption);
    tree->SelectionChanged.Connect(this, &ZFileSelector::OnTreeSelection);
    tree->flags.useParentHelp = true;
    tree->minVisibleRows = kHalfMinimumRows;
    if (options & kTreeTools) tree->AddToolButtons(nullptr, false);

    // A one-extension filter shows bare names: icons would only repeat the kind.
    bool icons = (options & kListIcons) != 0;
    // The choice is made once, for the list's constructor, so a later SetFilter does not change
    // it. A null filter keeps the icons.
    if ((options & kNoIconsForOneExtension) && filter && filter->GetExtensionCount() == 1) icons = false;
    list = new ZFileList(container, ZString("FileList"), false, icons);
    if (options & kCaptions) list->SetCaption(ZString("Available files"), kSmallCaption);
    list->flags.useParentHelp = true;
    list->minVisibleRows = kHalfMinimumRows;
    list->OnDoubleClick().Connect(this, &ZFileSelector::OnListDoubleClicked);
    list->OnClick().Connect(this, &ZFileSelector::OnListClicked);
    list->SelectionChanged.Connect(this, &ZFileSelector::OnListSelection);
    if (options & kListTools) list->AddToolButtons(nullptr, false);
    if (options & kStepButtons) AddStepButtons();

    if (options & kListOnly) {
        // Hidden but still needed: GetFolderPath reads the folder from the tree at each refresh.
        tree->SetVisible(false);
        SetClientControl(list);
    } else {
        splitter->SetCell(0, 0, tree);
        splitter->SetCell(1, 0, list);
    }

    // CatchAll takes a C string, so the text is held in a named string that outlives the call. The
    // refresh comes after CreatePath, because a root that does not exist yet would leave the list
    // disabled.
    const std::string where = "ZFileSelector::ZFileSelector create root path " + rootPath.ToStdString();
    CatchAll(where.c_str(), [&] { CreatePath(rootPath); });
    RefreshFileList(ZString());
}

ZFileSelector::~ZFileSelector() = default;

// Puts the buttons inside the list, which must therefore exist already. Each table entry joins a
// name, used for both control and caption, with an icon and a member function, so a further button
// needs an entry and a handler.
void ZFileSelector::AddStepButtons() {
    ZLayout* row = ZLayout::Make<ZSideLayout>(list, ZSideLayout::kTop);
    ZLayout::Make<ZOccupyBorderLayout>(list, 0, kStepRowGap, 0, 0);
    struct Step {
        const char* name;
        int32_t icon;
        void (ZFileSelector::*run)(ZControlEventArgs&);
    } const steps[] = {
        {"Previous", kPreviousIcon, &ZFileSelector::OnPreviousClicked},
        {"Random", kRandomIcon, &ZFileSelector::OnRandomClicked},
        {"Next", kNextIcon, &ZFileSelector::OnNextClicked},
    };
    for (const Step& step : steps) {
        auto* button = new ZButton(list, ZString::FromNarrow(step.name),
                                   CreateCaptionPtr(ZString::FromNarrow(step.name), step.icon, kIconLeft));
        button->OnClick.Connect(this, step.run);
        row->AddControl(button);
    }
}

// Queues the event instead of calling its handlers from the middle of a click, so a handler sees
// the selector as it is by then.
void ZFileSelector::Post(ZEvent<ZNotifyEventArgs>& event) {
    ZNotifyEventArgs args;
    args.sender = this;
    event.Post(&ZPendingEventQueue::Global(), args);
}

ZString ZFileSelector::GetFolderPath() const {
    return tree->GetNodePath(tree->GetCurrentItem());
}

// With the root "/data" and "/data/a/b" selected this gives "a/b"; under the whole computer it
// gives "/data/a/b".
ZString ZFileSelector::GetRelativeFolder() const {
    const auto* node = tree->GetCurrentItem();
    if (!node) return ZString();
    // Below the whole computer a folder is named by its full path: the
    // names of the "/" entry and of the home entries are whole paths.
    return tree->GetNodePath(nullptr).IsEmpty() ? node->GetFullPath() : node->GetRelativePath();
}

void ZFileSelector::RefreshFileList(const ZString& fileName) {
    const ZString folder = GetFolderPath();
    if (ZFile::IsAccessibleFolder(folder)) {
        // Undoes the disabling by an earlier refresh that met an inaccessible folder.
        list->SetEnabled(true);
        list->SetPath(folder, filter);
        if (!fileName.IsEmpty()) list->SelectItemByName(fileName, false);
        return;
    }
    list->SetEnabled(false);
    list->NewItemList();
    list->Actualise();
}

void ZFileSelector::SetRootPath(const ZString& path, bool captionFromPath) {
    // "Music" and "music" are two folders here.
    if (path.Equals(tree->GetNodePath(nullptr))) return;
    tree->SetRootPath(path, false, captionFromPath);
    RefreshFileList(ZString());
}

// The folder must have the form GetRelativeFolder returns, or the comparison fails and the list is
// filled anew. The tree moves before the refresh, which reads the folder from it.
void ZFileSelector::SelectRelative(const ZString& folder, const ZString& fileName) {
    if (!folder.Equals(GetRelativeFolder())) {
        tree->SelectRelativePath(folder, false);
        RefreshFileList(fileName);
        return;
    }
    list->SelectItemByName(fileName, false);
}

// Whatever is not a directory is handled as a file in its parent folder. With the root "/data",
// "/data/a/b.txt" selects the folder "a" and the file "b.txt".
void ZFileSelector::SelectPath(const ZString& path) {
    const bool folder = ZFile::IsDirectory(path);
    const ZString folderPath = folder ? path : GetFileDirectory(path);
    SelectRelative(ZFile::GetRelativePath(folderPath, tree->GetNodePath(nullptr)),
                   folder ? ZString() : GetFileName(path));
}

void ZFileSelector::SetFilter(const ZFileFilter* newFilter) {
    // Read before the refresh replaces the list's content. The filter is held by pointer, so it
    // has to live as long as the selector uses it.
    const ZString kept = list->GetSelectedFileName();
    filter = newFilter;
    RefreshFileList(kept);
}

// Does not clear the array first. The current file counts only when no item is marked as selected,
// so the two sources are not mixed.
void ZFileSelector::GetSelectedPaths(ZStringArray& out) const {
    const ZString folder = GetFolderPath();
    bool any = false;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetItemState(i) & kItemSelected) {
            out.Add(CombinePath(folder, list->GetFileItem(i)->GetName()));
            any = true;
        }
    if (any) return;
    const ZString name = list->GetSelectedFileName();
    if (!name.IsEmpty()) out.Add(CombinePath(folder, name));
}

bool ZFileSelector::AcceptFiles(const ZStringArray& files) {
    if (files.Count() == 0 || !IsEnabled()) return false;
    // Becomes true only once SelectPath has returned, so both a rejected path and an exception
    // give false. The return in the lambda leaves the lambda, not this method.
    bool taken = false;
    CatchAll("ZFileSelector::AcceptFiles", [&] {
        // A path the tree cannot reach leaves the selection as it was.
        const ZString& path = files[0];
        const ZString root = tree->GetNodePath(nullptr);
        if (!FileExists(path) || (!root.IsEmpty() && LeavesTheFolder(ZFile::GetRelativePath(path, root))))
            return;
        SelectPath(path);
        taken = true;
    });
    return taken;
}

void ZFileSelector::LoadState(ZXMLItem& element) {
    // The tree's folder first, so that the list's saved selection finds its items.
    list->flags.enableSaveState = false;
    // The same element is read twice: this pass leaves the list out, the second leaves the tree
    // out. The refresh between them fills the list from the restored folder.
    ZPanel::LoadState(element);
    list->flags.enableSaveState = true;
    RefreshFileList(ZString());
    tree->flags.enableSaveState = false;
    ZPanel::LoadState(element);
    tree->flags.enableSaveState = true;
}

void ZFileSelector::UpdateStyle() {
    ZPanel::UpdateStyle();
    // Also while the panel is made, before the halves are.
    if (tree) tree->ColorizeTint = ColorizeTint;
    if (list) list->ColorizeTint = ColorizeTint;
}

void ZFileSelector::WriteHelp(ZXMLItem& element) {
    ZPanel::WriteHelp(element);
    element.SetAttribute(ZHashedName("controlname"), ZVariant(ZString("File selector")));
    element.SetAttribute(ZHashedName("control"), ZVariant(ZString::FromNarrow(kHelpText)));
}

// --- Events ---

void ZFileSelector::OnTreeSelection(ZNotifyEventArgs& args) {
    (void)args;
    // The list is refilled before the events are posted, so their handlers find the new folder's
    // files.
    RefreshFileList(ZString());
    Post(OnFolderChanged);
    PostOnChange();
}

void ZFileSelector::OnListSelection(ZNotifyEventArgs& args) {
    (void)args;
    PostOnChange();
}

void ZFileSelector::OnListClicked(ZControlEventArgs& args) {
    (void)args;
    Post(OnFileClicked);
}

void ZFileSelector::OnListDoubleClicked(ZControlEventArgs& args) {
    (void)args;
    const int32_t index = list->GetCurrent();
    if (index < 0 || index >= list->GetCount()) return;
    auto* item = static_cast<ZFileListItem*>(list->GetItem(index));
    if (item->IsFolder()) {
        // In the folder "a", activating "b" selects "a/b". Such a move is not reported as a chosen
        // file.
        SelectRelative(CombinePath(GetRelativeFolder(), item->GetName()), ZString());
        return;
    }
    Post(OnFileChosen);
}

// Binds the item before posting, so that handlers of OnFileChosen find the new file selected.
void ZFileSelector::ChooseIndex(int32_t index, bool withSelectionEvent) {
    list->BindSelected(index, withSelectionEvent);
    PostOnChange();
    Post(OnFileChosen);
}

// With five items, Next at index 4 gives 5, which is cut back to 4, and the same file is reported
// as chosen again. A current index of -1 leads to item 0 with either step. Lists of fewer than two
// items post nothing.
void ZFileSelector::Step(int32_t step) {
    const int32_t count = list->GetCount();
    if (count < 2) return;
    int32_t index = list->GetCurrent() + step;
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    ChooseIndex(index, false);
}

void ZFileSelector::PickRandom() {
    const int32_t count = list->GetCount();
    if (count < 2) return;
    // The unsigned remainder lies within 0 to count - 1, and the test above excludes a division by
    // zero. The current item may be drawn again.
    ChooseIndex((int32_t)(NextRandom() % (uint32_t)count), true);
}

void ZFileSelector::OnPreviousClicked(ZControlEventArgs& args) {
    (void)args;
    Step(-1);
}

void ZFileSelector::OnNextClicked(ZControlEventArgs& args) {
    (void)args;
    Step(1);
}

void ZFileSelector::OnRandomClicked(ZControlEventArgs& args) {
    (void)args;
    PickRandom();
}

void InstallFileSelector() {
    // The empty root makes HasFreeRoot true for a selector created from the element.
    ZGuiTypeRegistry::BindElementCreator(ZString("fileselector"), [](ZControl* parent) -> ZControl* {
        return new ZFileSelector(parent, ZString(), ZString(), nullptr, ZFileSelector::kElementOptions);
    });
}
