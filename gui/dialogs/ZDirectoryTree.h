#pragma once
// The folder tree of the file selection: ZDirectoryTreeDynamic, a node that
// reads its subfolders from disk the first time they are needed and forgets
// them when it closes, and ZDirectoryTreeControl, the tree control on it
// with the root caption, the path operations and the folder tool buttons.
// The empty root path is the whole computer: "/" and the home, desktop,
// documents and downloads folders.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/ZArray.h"
#include "base/ZCaption.h"
#include "base/ZString.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZTreeControlT.h"

struct ZDirectoryEntry;
class ZButton;
class ZDirectoryTreeDynamic;
class ZPopupMenu;

class ZDirectoryTreeDynamicArray : public ZObjectArray<ZDirectoryTreeDynamic> {
public:
    // Stable: unprioritised entries first, files before folders, then the
    // names in natural order.
    void Sort();
};

class ZDirectoryTreeDynamic {
public:
    static constexpr uint8_t kNewState = 0x24; // enabled, with a check box, closed, unchecked
    // Options, handed down to the children.
    static constexpr uint8_t kListFiles = 0x01;
    static constexpr uint8_t kLoadIcons = 0x02;
    // ".dirsettings" larger than this is not read, nor unpacked beyond it.
    static constexpr int64_t kMaxSettingsBytes = 64 * 1024;

    // An entry of the folder's listing.
    ZDirectoryTreeDynamic(const ZString& folder, uint8_t options, const ZDirectoryEntry& entry);
    // A root node for the path ("" for the whole computer).
    ZDirectoryTreeDynamic(const ZString& rootPath, uint8_t options, uint8_t priority = 0);
    ~ZDirectoryTreeDynamic() = default;
    ZDirectoryTreeDynamic(const ZDirectoryTreeDynamic&) = delete;
    ZDirectoryTreeDynamic& operator=(const ZDirectoryTreeDynamic&) = delete;

    // The children, read from disk the first time.
    ZDirectoryTreeDynamicArray& GetChildren();
    // Reads the children: folders (not hidden ones), then files when listed,
    // sorted and linked. An unreadable folder keeps what was read.
    void Scan();
    // Opening sets the bit; closing also forgets the children.
    void SetOpen(bool open);
    // Whether the node has no subfolders; a closed folder is looked into
    // once and the answer kept.
    bool IsLeaf();
    // Drops the children and the kept answer, so that the folder is read anew.
    void Forget();
    bool IsScanned() const { return (scanFlags & kScanned) != 0; }

    ZString GetFullPath() const;
    // The names below the root joined by '/'; empty for the root.
    ZString GetRelativePath() const;
    // A new caption of the display name, the icon and the font.
    ZCaptionPtr MakeCaption() const;
    // Order among siblings: below 0 when this one goes first.
    int32_t CompareForOrder(const ZDirectoryTreeDynamic& other) const;

    // --- What the tree template uses ---
    ZDirectoryTreeDynamic* GetParent() const { return parent; }
    bool HasNextSibling() const { return next != nullptr; }
    int32_t GetDepth() const { return depth; }
    uint32_t GetState() const { return state; }
    void SetState(uint32_t bits) { state = (uint8_t)bits; }
    int32_t GetChildCount() { return GetChildren().Count(); }
    ZDirectoryTreeDynamic* GetChild(int32_t index) { return GetChildren()[index]; }
    bool HasChildren() { return !IsLeaf(); }
    // The root's caption comes from the control (GetItemCaption).
    ZCaptionPtr GetCaption() const { return MakeCaption(); }
    ZString GetIdentifyingText() const { return name; }

    ZString name;        // in its folder; a whole path for the entries of the computer
    ZString displayName; // the name, or the last component of a whole path
    uint8_t isFolder = 1;
    uint8_t wholePath = 0;
    uint8_t priority = 0;
    uint8_t isLink = 0;
    uint8_t state = kNewState;
    ZDirectoryTreeDynamic* parent = nullptr;
    ZDirectoryTreeDynamic* next = nullptr;
    ZDirectoryTreeDynamic* previous = nullptr;
    int32_t depth = 0;
    uint8_t scanFlags = 0;
    ZDirectoryTreeDynamicArray children;
    uint8_t options = 0;
    int32_t font = -1;
    ZString rootPath; // the root node's only
    const ZBitmap* icon = nullptr;

private:
    static constexpr uint8_t kScanned = 0x01;
    static constexpr uint8_t kLeafKnown = 0x02;
    static constexpr uint8_t kLeaf = 0x04;

    void ReadSettings(const ZString& folderPath);
    void Append(std::unique_ptr<ZDirectoryTreeDynamic> child);
    void SortAndLink();
};

// Folders on disk: "a" and "A" are two, so a saved name is matched exactly
// first; saving reads no folder that was not read already.
template <> struct ZTreeItemTraits<ZDirectoryTreeDynamic> {
    static constexpr bool kChildrenOnDemand = true;
    static int32_t FindChild(ZDirectoryTreeDynamic& parent, const ZString& text);
    static bool MaySaveClosedChildren(ZDirectoryTreeDynamic& item) { return item.IsScanned(); }
};

class ZDirectoryTreeControl : public ZTreeControlT<ZDirectoryTreeDynamic> {
public:
    using Node = ZDirectoryTreeDynamic;

    ZDirectoryTreeControl(ZControl* parent, const ZString& name, const ZString& rootPath, bool listFiles,
                          bool loadIcons);
    ~ZDirectoryTreeControl() override;

    // The template's state; a directory tree always counts as having written.
    bool SaveState(ZXMLItem& element) override;
    ZCaptionPtr GetItemCaption(Node* item, uint32_t rowFlags) override;

    // A new root for the path, opened; its caption is the path when asked
    // and the path is not empty, else "Root". With notify OnChange and the
    // selection event are posted.
    void SetRootPath(const ZString& path, bool notify, bool captionFromPath);
    void ChangeRoot(const ZString& path) { SetRootPath(path, true, true); }
    void SetRootCaption(const ZCaptionPtr& caption);
    const ZCaptionPtr& GetRootCaption() const { return rootCaption; }
    // The full path of the node, of the root for null.
    ZString GetNodePath(Node* node) const;
    // The node of a '/'-separated path below the root: names matched exactly
    // first, then in natural order; the deepest found with allowPartial.
    Node* FindNodeByPath(const ZString& relativePath, bool allowPartial);
    void SelectRelativePath(const ZString& relativePath, bool notify);
    void SelectPath(const ZString& path, bool notify);
    // Takes the node out of the tree and deletes it (not the folder); a
    // selection inside it moves to the row above it.
    void RemoveNode(Node* node, bool notify);

    // --- Folder tool buttons ---

    // "create", "rename" and "delete", below the tree without a container;
    // on the computer root also, left of it, the quick paths (the computer,
    // home, desktop, documents, downloads), "Drives" and "Favourites".
    void AddToolButtons(ZControl* container, bool withoutBackground);
    void CreateFolder();
    void RenameFolder();
    void DeleteFolder();
    // Why the node's folder must not be deleted, or empty: the computer, a
    // whole-path entry, or a folder that is (links resolved) "/", a special
    // folder or one of their ancestors.
    ZString WhyNotDeletable(Node* node) const;

    // Deletes a folder with its contents; ZFile::DeleteFolder (tests record).
    std::function<void(const ZString&)> folderDeleter;

    // --- Quick paths and the popup menus of the folder buttons ---

    // The root moves to the button's quick path.
    void OnQuickPath(ZButton* button);
    // A menu of the drives; choosing one makes it the root.
    void ShowDrivesMenu();
    void OnDriveChosen();
    // Closes and deletes the menu still held, then holds a new empty one
    // over the tree until the next menu or the tree's end.
    ZPopupMenu* OpenMenu();
    ZPopupMenu* GetOpenMenu() const { return openMenu.get(); }
    // The favourite folders of "FavouritePaths.xml" in the user's data
    // folder (read anew each time), sorted, then Add and Remove.
    void ShowFavouritesMenu();
    // The file of the favourites.
    static ZString GetFavouritesFile();

    ZStringArray quickPaths; // by quick button index
    // The entries of the open menu, by result value.
    ZStringArray menuPaths;

private:
    void OnCreateClicked(ZControlEventArgs&) { CreateFolder(); }
    void OnRenameClicked(ZControlEventArgs&) { RenameFolder(); }
    void OnDeleteClicked(ZControlEventArgs&) { DeleteFolder(); }
    void OnQuickClicked(ZControlEventArgs& args);
    void OnDrivesClicked(ZControlEventArgs&) { ShowDrivesMenu(); }
    void OnFavouritesClicked(ZControlEventArgs&) { ShowFavouritesMenu(); }
    void OnDriveMenuClosed(ZNotifyEventArgs& args);
    void OnFavouriteChosen(ZNotifyEventArgs& args);
    void RunFavouriteChoice(int64_t value);

    ZCaptionPtr rootCaption;
    std::unique_ptr<ZPopupMenu> openMenu;
};

// Binds "directorytree" (the whole computer, icons, no files).
void InstallDirectoryTree();
