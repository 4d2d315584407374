/*
 * Shows folders from disk as a tree, read level by level, and creates, renames and deletes folders
 * from it. A node builds its path by walking up to the root, so names alone are stored below it,
 * save for the whole paths under an empty root. Children belong to their parent: closing,
 * forgetting or removing a node destroys what lies below. The control's rows, current and pending
 * are bare pointers to nodes; SetRootPath and RemoveNode clear or move them before deleting.
 * Folder operations change the disk first and the tree after, and report a ZException in a message
 * box.
 */
#include "gui/dialogs/ZDirectoryTree.h"

#include <iterator>
#include <memory>
#include <utility>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "graphics/ZFileIcon.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/dialogs/ZToolButtons.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "gui/tree/ZLayoutKinds.h"
#include "io/ZDirectoryLister.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "io/ZXMLText.h"
#include "values/ZNameLists.h"

namespace {

constexpr int32_t kOneCentredLine = kTextCenterV | kTextSingleLine;
constexpr int32_t kItalicFont = 2;
// The special folders listed under the computer and kept from deletion.
constexpr int32_t kSpecialFolders[] = {kSystemPathProfile, kSystemPathDesktop, kSystemPathDocuments,
                                       kSystemPathDownloads};

ZCaptionPtr RootCaption(const ZString& text) {
    ZCaptionPtr caption(text, kOneCentredLine);
    ZCaptions::Fields(caption.Edit()).fontIndex = kItalicFont;
    return caption;
}

// A name equal to the text exactly, else in natural order; -1 for none.
template <class Name> int32_t FindName(int32_t count, Name name, const ZString& text, bool natural) {
    if (text.IsEmpty()) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (name(i).Equals(text)) return i;
    // The looser pass starts only when no name matches exactly. With "a" and "A" in the list, "A"
    // finds the second entry; a single mixed pass would stop at "a".
    for (int32_t i = 0; i < count; ++i) {
        const ZString other = name(i);
        if (natural ? other.CompareNatural(0, text, 0, 2147483647) == 0 : other.CompareNoCase(text) == 0)
            return i;
    }
    return -1;
}

// The quick-access buttons: their captions and folders (kSystemPathCount: the computer).
struct QuickPath {
    const char* caption;
    // Values below kSystemPathCount are looked up with GetSystemPath; the count itself stands for
    // the empty root path.
    int32_t systemPath;
};
// The position in this table is the index used throughout: it is the tag on the button and the
// place in quickPaths.
constexpr QuickPath kQuickPaths[] = {{"Root", kSystemPathCount},
                                     {"Home", kSystemPathProfile},
                                     {"Desktop", kSystemPathDesktop},
                                     {"Documents", kSystemPathDocuments},
                                     {"Downloads", kSystemPathDownloads}};
constexpr int32_t kQuickIndexTag = 0;
constexpr int32_t kDriveIcon = 44;       // "drive"
constexpr int32_t kFavouritesIcon = 109; // "heartfull"
constexpr int32_t kMenuButtonAlignment = 3;
constexpr uint32_t kDrivesTint = 0xFF007F1B;
constexpr uint32_t kFavouritesTint = 0xFF7F0000;

// Whether a ends with the folder b or lies inside it: a == b or a begins with b + '/'.
bool IsSameOrBelow(const ZString& a, const ZString& b) {
    // With an empty b the last test would accept every path that begins with '/'.
    if (b.IsEmpty()) return false;
    if (a.Equals(b)) return true;
    // "/" needs its own case: in "/home" the character at index 1 is 'h', so the separator test
    // below would fail.
    if (b.Equals(ZString("/"))) return true;
    // The separator test keeps "/home2" from counting as below "/home": the character at index 5
    // is '2'. For "/home/u" it is '/', and the first five characters equal b.
    return a.Length() > b.Length() && a.CharAt(b.Length()) == '/' && a.Left(b.Length()).Equals(b);
}

} // namespace

// ---------------------------------------------------------------------------
// Nodes

ZDirectoryTreeDynamic::ZDirectoryTreeDynamic(const ZString& folder, uint8_t nodeOptions,
                                             const ZDirectoryEntry& entry)
    : name(entry.name), isFolder(entry.folder ? 1 : 0), isLink(entry.link ? 1 : 0), options(nodeOptions) {
    // The computer lists whole paths: "/" and the special folders.
    if (folder.IsEmpty()) {
        // GetFullPath returns such a name as it stands instead of joining it to the parent, and
        // renaming and deleting refuse the entry.
        wholePath = 1;
        // Sorts the entry behind siblings of priority 0. ReadSettings runs later in this
        // constructor and may overwrite the value.
        priority = 1;
    }
    displayName = name;
    if (wholePath) {
        // "/home/u" is shown as "u"; a path without a last component keeps its whole text.
        const ZString last = GetFileName(name);
        if (!last.IsEmpty()) displayName = last;
    }
    // The icon option also decides whether settings are read, so without it the font and priority
    // from ".dirsettings" have no effect on caption or order.
    if (!(options & kLoadIcons)) return;
    const ZString path = wholePath ? name : CombinePath(folder, name);
    icon = GetFileIcon(path, isFolder);
    if (isFolder) ReadSettings(path);
}

// Makes a node without a parent. GetFullPath ends its climb at rootPath, and displayName stays
// empty because the control supplies the root's caption.
ZDirectoryTreeDynamic::ZDirectoryTreeDynamic(const ZString& path, uint8_t nodeOptions, uint8_t rootPriority)
    : name(path), priority(rootPriority), options(nodeOptions), rootPath(path) {}

void ZDirectoryTreeDynamic::ReadSettings(const ZString& folderPath) {
    const ZString file = CombinePath(folderPath, ZString(".dirsettings"));
    if (!ZFile::IsAccessibleFolder(folderPath) || !FileExists(file)) return;
    try {
        // Any folder may carry one: read only a small file, and unpack no more than that either.
        const int64_t size = ZFile::GetSize(file);
        // A negative size is refused together with one above the limit, before the file is opened.
        if (size < 0 || size > kMaxSettingsBytes) return;
        ZXMLItem settings;
        {
            ZFileStream in(file, kZFileRead);
            ZMemoryStream bytes;
            CopyStream(in, bytes);
            // Copying leaves the position at the end of the stream, so Load would find nothing
            // without the rewind.
            bytes.Seek(0, kZSeekStart);
            settings.Load(bytes, kMaxSettingsBytes);
        }
        if (const ZXMLAttribute* a = settings.FindAttribute(ZHashedName("font")))
            font = GetStdFontIndex(a->value.ToString());
        if (const ZXMLAttribute* a = settings.FindAttribute(ZHashedName("priority")))
            priority = a->value.ToBool() ? 1 : 0;
    } catch (const ZException&) {
        // A damaged file leaves the defaults.
    }
}

ZDirectoryTreeDynamicArray& ZDirectoryTreeDynamic::GetChildren() {
    if (!IsScanned()) {
        // The flag is set before the read, so a folder that cannot be read is not tried again at
        // each call; closing the node or Forget allows a new try.
        scanFlags |= kScanned;
        Scan();
    }
    return children;
}

// Takes ownership and sets the link upwards. The sibling links wait for SortAndLink, since the
// final order is not known yet.
void ZDirectoryTreeDynamic::Append(std::unique_ptr<ZDirectoryTreeDynamic> child) {
    child->parent = this;
    child->depth = depth + 1;
    children.Add(std::move(child));
}

// Adds to the children without clearing them, so a second run on a filled node would double the
// entries; the flag in GetChildren prevents that.
void ZDirectoryTreeDynamic::Scan() {
    if (!isFolder) return;
    // Taken once for the whole listing, as each call climbs to the root.
    const ZString folder = GetFullPath();
    try {
        {
            ZDirectoryLister lister(folder, true, false);
            ZDirectoryEntry entry;
            while (lister.Next(entry))
                if (!ZFile::IsHiddenSystemEntry(folder, entry.name))
                    Append(std::make_unique<ZDirectoryTreeDynamic>(folder, options, entry));
        }
        if (options & kListFiles) {
            ZDirectoryLister lister(folder, false, true);
            ZDirectoryEntry entry;
            while (lister.Next(entry))
                Append(std::make_unique<ZDirectoryTreeDynamic>(folder, options, entry));
        }
    } catch (const ZException&) {
        // An unreadable folder shows what could be read, in order.
    }
    // Stands after the catch, so that children read before a failure are sorted and linked too.
    SortAndLink();
}

void ZDirectoryTreeDynamic::SortAndLink() {
    children.Sort();
    const int32_t n = children.Count();
    // Every link is written anew, because sorting moved the pointers: of A, B, C, A gets no
    // previous, B gets A and C, and C gets no next.
    for (int32_t i = 0; i < n; ++i) {
        children[i]->previous = i > 0 ? children[i - 1] : nullptr;
        children[i]->next = i + 1 < n ? children[i + 1] : nullptr;
    }
}

void ZDirectoryTreeDynamicArray::Sort() {
    // The callback answers whether left belongs after right. Equal entries give false and so keep
    // their order.
    ZMergeSort(Data(), Count(), [](ZDirectoryTreeDynamic* left, ZDirectoryTreeDynamic* right) {
        return left->CompareForOrder(*right) > 0;
    });
}

int32_t ZDirectoryTreeDynamic::CompareForOrder(const ZDirectoryTreeDynamic& other) const {
    // Priority outweighs the kind: a file of priority 1 comes after a folder of priority 0.
    // Between equal priorities files come first.
    if (priority != other.priority) return priority < other.priority ? -1 : 1;
    if (isFolder != other.isFolder) return isFolder ? 1 : -1;
    const int32_t natural = name.CompareNatural(0, other.name, 0, 2147483647);
    // Names that differ in case alone ("a", "A") keep one order, not the listing's.
    return natural != 0 ? natural : name.Compare(0, other.name, 0, 2147483647);
}

void ZDirectoryTreeDynamic::SetOpen(bool open) {
    if (open) {
        state |= ztree::kOpen;
        return;
    }
    state &= (uint8_t)~ztree::kOpen;
    // Destroys the whole subtree, so pointers to nodes below this one are invalid afterwards. The
    // next opening reads the disk again.
    children.Clear();
    // Clears kScanned alone. The leaf answer survives, so a closed folder can be drawn without
    // another look at the disk.
    scanFlags &= (uint8_t)~kScanned;
}

void ZDirectoryTreeDynamic::Forget() {
    children.Clear();
    // Drops the leaf answer as well, which SetOpen keeps: a folder that was empty may have gained
    // its first subfolder. The open bit lives in state and stays.
    scanFlags = 0;
}

bool ZDirectoryTreeDynamic::IsLeaf() {
    // Once the children are read they decide, and the kept flags are no longer consulted.
    if (IsScanned()) return children.Count() == 0;
    if (scanFlags & kLeafKnown) return (scanFlags & kLeaf) != 0;
    if (!isFolder) return true;
    // Starts from "leaf" and takes it back at the first visible subfolder, so a large folder is
    // listed only up to that entry. Hidden entries are skipped just as in Scan, or a box would
    // open onto nothing.
    scanFlags |= kLeafKnown | kLeaf;
    const ZString folder = GetFullPath();
    try {
        ZDirectoryLister lister(folder, true, false);
        ZDirectoryEntry entry;
        while (lister.Next(entry))
            if (!ZFile::IsHiddenSystemEntry(folder, entry.name)) {
                scanFlags &= (uint8_t)~kLeaf;
                break;
            }
    } catch (const ZException&) {
        // Unreadable: keeps its box, opening it shows nothing.
        scanFlags &= (uint8_t)~kLeaf;
    }
    return (scanFlags & kLeaf) != 0;
}

// Nothing is cached, so a renamed node changes the paths of its whole subtree at once. With root
// "/data" and nodes a and b, the path of b joins "/data", "a" and "b".
ZString ZDirectoryTreeDynamic::GetFullPath() const {
    if (!parent) return rootPath;
    if (wholePath) return name;
    return CombinePath(parent->GetFullPath(), name);
}

ZString ZDirectoryTreeDynamic::GetRelativePath() const {
    if (!parent) return ZString();
    const ZString above = parent->GetRelativePath();
    // The first level has nothing above it and gets no leading '/': a gives "a", and b below it
    // gives "a/b".
    return above.IsEmpty() ? name : above + ZString("/") + name;
}

ZCaptionPtr ZDirectoryTreeDynamic::MakeCaption() const {
    ZCaptionPtr caption(displayName, kOneCentredLine);
    ZCaptionFields& fields = ZCaptions::Fields(caption.Edit());
    if (icon) ZCaptions::SetBitmap(caption.Edit(), icon);
    // -1 means that no font was set, and the caption keeps its own.
    if (font != -1) fields.fontIndex = font;
    return caption;
}

int32_t ZTreeItemTraits<ZDirectoryTreeDynamic>::FindChild(ZDirectoryTreeDynamic& parent,
                                                          const ZString& text) {
    // Reads the folder from disk when it was not read yet. The fallback here ignores case, whereas
    // FindNodeByPath falls back to natural order.
    ZDirectoryTreeDynamicArray& children = parent.GetChildren();
    return FindName(
        children.Count(), [&](int32_t i) { return children[i]->name; }, text, false);
}

// ---------------------------------------------------------------------------
// The control

ZDirectoryTreeControl::ZDirectoryTreeControl(ZControl* parent, const ZString& name, const ZString& rootPath,
                                             bool listFiles, bool loadIcons)
    : ZTreeControlT<ZDirectoryTreeDynamic>(parent, name), rootCaption(rootPath, kOneCentredLine) {
    options &= (uint8_t)~ztree::kSingleBranch;
    folderDeleter = [](const ZString& path) { ZFile::DeleteFolder(path); };
    // Rows with icons are at least 18 high: a height of 16 is raised, one of 20 stays.
    if (loadIcons && itemHeight < 18) itemHeight = 18;
    const uint8_t nodeOptions =
        (uint8_t)((listFiles ? Node::kListFiles : 0) | (loadIcons ? Node::kLoadIcons : 0));
    auto node = std::make_unique<Node>(rootPath, nodeOptions);
    // Only sets the open bit; the folder is read when the children are first asked for.
    node->SetOpen(true);
    // The control owns the root from here on; SetRootPath and RemoveNode delete it.
    SetRoot(node.release());
    rootCaption = RootCaption(ZString("Root"));
}

ZDirectoryTreeControl::~ZDirectoryTreeControl() {
    // The menu was created with this tree as its parent and reports its closing to it, so it is
    // closed while the tree still exists.
    if (openMenu) openMenu->CloseIfOpen();
}

bool ZDirectoryTreeControl::SaveState(ZXMLItem& element) {
    ZTreeControlT<ZDirectoryTreeDynamic>::SaveState(element);
    return true;
}

ZCaptionPtr ZDirectoryTreeControl::GetItemCaption(Node* item, uint32_t rowFlags) {
    (void)rowFlags;
    return item == root ? rootCaption : item->MakeCaption();
}

void ZDirectoryTreeControl::SetRootCaption(const ZCaptionPtr& caption) {
    rootCaption = caption;
    Invalidate();
}

void ZDirectoryTreeControl::SetRootPath(const ZString& path, bool notify, bool captionFromPath) {
    // Every child copies its options from the node that lists it, so the new root has to carry on
    // those of the old one. Without a root they are 0: neither files nor icons.
    const uint8_t nodeOptions = root ? root->options : 0;
    auto node = std::make_unique<Node>(path, nodeOptions);
    node->SetOpen(true);
    // The old tree goes with everything that points into it.
    rows.Clear();
    current = nullptr;
    pending = nullptr;
    delete root;
    root = nullptr;
    Invalidate();
    root = node.release();
    rootCaption = RootCaption(captionFromPath && !path.IsEmpty() ? path : ZString("Root"));
    Actualise();
    if (notify) {
        PostOnChange();
        PostTreeSelectionChanged();
    }
}

ZString ZDirectoryTreeControl::GetNodePath(Node* node) const {
    // An empty result can mean the computer root or no root at all.
    if (!node) node = root;
    return node ? node->GetFullPath() : ZString();
}

ZDirectoryTreeDynamic* ZDirectoryTreeControl::FindNodeByPath(const ZString& relativePath, bool allowPartial) {
    Node* node = root;
    if (!node || relativePath.IsEmpty()) return node;
    ZStringArray parts;
    relativePath.Split('/', parts);
    // Goes down one level per part and reads each folder on the way, without opening it. Under the
    // computer "/home/u" splits into "", "home" and "u" and passes through the entries "/", "home"
    // and "u".
    for (int32_t p = 0; p < parts.Count(); ++p) {
        ZDirectoryTreeDynamicArray& children = node->GetChildren();
        // An absolute path under the computer begins with an empty part: the "/" entry.
        const ZString part =
            p == 0 && parts[0].IsEmpty() && root->rootPath.IsEmpty() ? ZString("/") : parts[p];
        const int32_t i = FindName(
            children.Count(), [&](int32_t k) { return children[k]->name; }, part, true);
        // For "a/b/c" where c is missing, this gives b with allowPartial and null without.
        // FindName refuses an empty part, so that ends the walk the same way.
        if (i < 0) return allowPartial ? node : nullptr;
        node = children[i];
    }
    return node;
}

void ZDirectoryTreeControl::SelectRelativePath(const ZString& relativePath, bool notify) {
    // A path that exists only in part selects its deepest folder found; with nothing found, that
    // is the root.
    Node* node = FindNodeByPath(relativePath, true);
    if (!node) return;
    // The parents come first, since a node inside a closed folder has no row to bring into view.
    OpenParents(node, true, true);
    EnsureItemVisible(node);
    SelectItem(node, notify);
}

void ZDirectoryTreeControl::SelectPath(const ZString& path, bool notify) {
    if (!root) return;
    // Under the computer a full path is taken from "/" down.
    const ZString relative = root->rootPath.IsEmpty() ? path : ZFile::GetRelativePath(path, root->rootPath);
    SelectRelativePath(relative, notify);
}

void ZDirectoryTreeControl::RemoveNode(Node* node, bool notify) {
    if (!node) return;
    if (node == root) {
        // The selection is dropped while the root is still alive. Afterwards the control has no
        // root, which the other methods test for.
        SelectItem(nullptr, notify);
        rows.Clear();
        pending = nullptr;
        delete root;
        root = nullptr;
        Actualise();
        return;
    }
    // A selection anywhere in the removed subtree would point to a deleted node.
    if (current == node || IsBelow(current, node)) {
        // The row above it: the previous sibling's last shown descendant, or the parent.
        Node* above = node->parent;
        // Looked up before rows is cleared below. A node in row 5 passes the selection to row 4;
        // one in row 0 passes it to the parent.
        const int32_t row = GetItemRow(node);
        if (row > 0) above = rows[row - 1];
        // A negative row means the node is not shown, so the links between siblings serve instead.
        if (row < 0 && node->previous) above = node->previous;
        SelectItem(above, notify);
    }
    if (IsBelow(pending, node) || pending == node) pending = nullptr;
    rows.Clear();
    Node* parent = node->parent;
    // The neighbours are joined before the node goes: of A, B, C without B, A's next becomes C and
    // C's previous becomes A.
    if (node->previous) node->previous->next = node->next;
    if (node->next) node->next->previous = node->previous;
    // The array owns the node, so it is destroyed here and must not be used after this line.
    parent->children.RemoveAt(parent->children.IndexOf(node));
    Actualise();
}

// ---------------------------------------------------------------------------
// Folder operations

void ZDirectoryTreeControl::AddToolButtons(ZControl* container, bool withoutBackground) {
    // With a container the three folder buttons go there and no layout is made; the column of
    // quick paths is placed on the tree in either case.
    ZLayout* row = container ? nullptr : ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    ZControl* owner = container ? container : this;
    AddToolButton(owner, row, ZString("create"), ToolButtonCaption("Create"), withoutBackground)
        ->OnClick.Attach(this, &ZDirectoryTreeControl::OnCreateClicked);
    AddToolButton(owner, row, ZString("rename"), ToolButtonCaption("Rename"), withoutBackground)
        ->OnClick.Attach(this, &ZDirectoryTreeControl::OnRenameClicked);
    AddToolButton(owner, row, ZString("delete"), ToolButtonCaption("Delete"), withoutBackground)
        ->OnClick.Attach(this, &ZDirectoryTreeControl::OnDeleteClicked);
    // The ways to other roots belong to the computer root only.
    if (!GetNodePath(nullptr).IsEmpty()) return;
    // Starts again at index 0, so that a repeated call keeps the paths in step with the button
    // tags.
    quickPaths.Clear();
    ZLayout* column = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kLeft);
    for (int32_t index = 0; index < (int32_t)std::size(kQuickPaths); ++index) {
        const QuickPath& quick = kQuickPaths[index];
        // The computer is added as an empty string rather than left out, or the later indexes
        // would shift: 0 is the computer, 1 the home folder.
        quickPaths.Add(quick.systemPath < kSystemPathCount ? GetSystemPath(quick.systemPath) : ZString());
        ZString buttonName = ZString::FromNarrow(quick.caption);
        buttonName.RemoveWhitespace();
        ZButton* button =
            AddToolButton(this, column, buttonName, ToolButtonCaption(quick.caption), withoutBackground);
        button->attachments.SetValue(kQuickIndexTag, index);
        button->OnClick.Attach(this, &ZDirectoryTreeControl::OnQuickClicked);
    }
    ZButton* drives = AddToolButton(this, column, ZString("Drives"),
                                    CreateCaptionPtr(ZString("Drives"), kDriveIcon, kMenuButtonAlignment),
                                    withoutBackground);
    drives->ColorizeTint = ZColor(kDrivesTint);
    drives->OnClick.Attach(this, &ZDirectoryTreeControl::OnDrivesClicked);
    ZButton* favourites = AddToolButton(
        this, column, ZString("Favourites"),
        CreateCaptionPtr(ZString("Favourites"), kFavouritesIcon, kMenuButtonAlignment), withoutBackground);
    favourites->ColorizeTint = ZColor(kFavouritesTint);
    favourites->OnClick.Attach(this, &ZDirectoryTreeControl::OnFavouritesClicked);
}

void ZDirectoryTreeControl::OnQuickClicked(ZControlEventArgs& args) {
    OnQuickPath(static_cast<ZButton*>(static_cast<ZControl*>(args.sender)));
}

void ZDirectoryTreeControl::OnQuickPath(ZButton* button) {
    if (!button) return;
    // A button without the tag yields -1 and is turned away by the range check.
    const intptr_t index = button->attachments.GetValue(kQuickIndexTag, -1);
    if (index >= 0 && index < quickPaths.Count()) ChangeRoot(quickPaths[(int32_t)index]);
}

void ZDirectoryTreeControl::ShowDrivesMenu() {
    menuPaths.Clear();
    ZFile::GetDrives(menuPaths);
    if (menuPaths.Count() == 0) return;
    ZPopupMenu* menu = OpenMenu();
    for (int32_t i = 0; i < menuPaths.Count(); ++i)
        menu->AddItem(std::make_unique<ZPopupMenuItem>(menuPaths[i], kDriveIcon, i));
    // The menu does not block: the choice arrives through this event, and its result value indexes
    // menuPaths, which must stay unchanged until then.
    menu->OnClosedEvent().Connect(this, &ZDirectoryTreeControl::OnDriveMenuClosed);
    menu->ShowModeless();
}

void ZDirectoryTreeControl::OnDriveMenuClosed(ZNotifyEventArgs& args) {
    // A closing posted by a menu replaced meanwhile says nothing.
    const ZControl* menu = openMenu.get();
    if (menu && args.sender == menu) OnDriveChosen();
}

void ZDirectoryTreeControl::OnDriveChosen() {
    // A menu closed without a choice has no chosen item.
    if (!openMenu || !openMenu->chosenItem) return;
    const int64_t chosen = openMenu->resultValue;
    if (chosen >= 0 && chosen < menuPaths.Count()) ChangeRoot(menuPaths[(int32_t)chosen]);
}

void ZDirectoryTreeControl::CreateFolder() {
    ZString name;
    if (!RunEditDialog(this, ZString("Enter new directory name"), name)) return;
    name.TrimLeft();
    name.TrimRight();
    // Without a selection the new folder goes into the root.
    Node* base = current ? current : root;
    if (!base) return;
    ZString path = CombinePath(base->GetFullPath(), name);
    try {
        // "A/B" makes both; a step out of the folder is refused.
        if (!name.IsEmpty() && CheckRelativePath(name) != ZPathRefusal::None) {
            const ZString refused = path;
            // Going back to the base path lets the selection below land on the folder itself and
            // not on the refused path. The throw shares the error message with CreatePath.
            path = base->GetFullPath();
            throw ZException(ZFormatter("Could not create path \"{0}\".").Arg(refused).ToString());
        }
        if (!name.IsEmpty()) CreatePath(path);
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage(), kOneCentredLine));
    }
    // Happens after a failure as well, since "A/B" may have made A before B failed. The old child
    // nodes are gone after this, while base itself stays.
    base->Forget();
    // An empty name creates nothing but still reads the folder anew and selects it.
    SelectPath(name.IsEmpty() ? base->GetFullPath() : path, true);
    Actualise();
}

void ZDirectoryTreeControl::RenameFolder() {
    Node* node = current;
    if (!node) return;
    ZString name = node->name;
    if (!RunEditDialog(this, ZFormatter("Rename directory \"{0}\" to").Arg(node->name).ToString(), name))
        return;
    name.TrimLeft();
    name.TrimRight();
    // Has to be taken before the name changes, as the path is built from it.
    const ZString old = node->GetFullPath();
    const ZString renamed = CombinePath(GetFileDirectory(old), name);
    try {
        // One plain name: no step elsewhere, no hidden or empty name.
        if (node->wholePath || !IsPlainPathName(name))
            throw ZException(
                ZFormatter("Could not rename file \"{0}\" to \"{1}\".").Arg(old).Arg(renamed).ToString());
        // The disk goes first: when this throws, the node keeps its old name.
        ZFile::Rename(old, renamed);
        node->name = name;
        node->displayName = name;
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage(), kOneCentredLine));
    }
    Actualise();
    PostTreeSelectionChanged();
}

ZString ZDirectoryTreeControl::WhyNotDeletable(Node* node) const {
    if (!node) return ZString();
    const ZString path = node->GetFullPath();
    const ZString refused = ZFormatter("Directory '{0}' cannot be deleted.").Arg(path).ToString();
    if (path.IsEmpty() || node->wholePath) return refused;
    // A link goes alone, but one that names such a folder is refused all the same.
    const ZString real = ZFile::GetRealPath(path);
    if (real.Equals(ZString("/"))) return refused;
    for (int32_t index : kSpecialFolders) {
        const ZString special = GetSystemPath(index);
        if (special.IsEmpty()) continue;
        // Asks whether the special folder lies in the one to be deleted, not the reverse. With
        // "/home/u/Desktop" as special, deleting "/home/u" is refused, while "/home/u/Desktop/x"
        // passes this test. The special folder is tried both as written and with its links
        // resolved.
        if (IsSameOrBelow(special, real) || IsSameOrBelow(ZFile::GetRealPath(special), real)) return refused;
    }
    return ZString();
}

void ZDirectoryTreeControl::DeleteFolder() {
    Node* node = current;
    if (!node) return;
    const ZString refusal = WhyNotDeletable(node);
    if (!refusal.IsEmpty()) {
        ShowErrorMessage(this, ZCaptionPtr(refusal, kOneCentredLine));
        return;
    }
    // The question is parsed as markup, so the name is escaped; a '<' or '&' in it would otherwise
    // be read as part of a tag or entity.
    const ZString question =
        ZFormatter("Are you sure you want to delete directory<p><p singleline=1><cred>{0}</cred>"
                   "<p><p>and all subdirectories?")
            .Arg(EscapeXMLText(node->name))
            .ToString();
    if (!AskQuestion(this, ZCaptions::FromStml(question))) return;
    try {
        // The node is removed only once this returns; an exception leaves it in the tree beside
        // the error message.
        folderDeleter(node->GetFullPath());
        // Moves the selection without notifying, because the selection event is posted once below,
        // after the rows are rebuilt.
        RemoveNode(node, false);
        Actualise();
        PostTreeSelectionChanged();
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage(), kOneCentredLine));
    }
}

void InstallDirectoryTree() {
    ZGuiTypeRegistry::BindElementCreator(ZString("directorytree"), [](ZControl* parent) -> ZControl* {
        // The two flags are listFiles and loadIcons, in that order; the empty path before them
        // selects the computer.
        return new ZDirectoryTreeControl(parent, ZString(), ZString(), false, true);
    });
}
