#pragma once
// The folder tree of the preset window: ZPresetManager::ZPresetTree, one
// item per shown "Directory" folder of a store (the root item stands for the
// store's root), and ZPresetFolderTree, the tree control over them that
// takes presets dragged from the window's list onto a folder row.
//
// Stores from elsewhere may nest folders thousands deep, so building,
// searching and destroying items never recurse.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZCaption.h"
#include "base/ZString.h"
#include "gui/controls/ZTreeControlT.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"

class ZPresetManagerWindow;

class ZPresetManager::ZPresetTree {
public:
    // Enabled, open, with a check box allowed; check state 0.
    static constexpr uint32_t kNewState = ztree::kEnabled | ztree::kOpen | ztree::kHasCheckBox;

    // A root item (no parent) or a child that the caller appends.
    ZPresetTree(ZPresetTree* parent, const ZString& name, ZXMLItem* folder);
    // Destroys the children and everything below them.
    ~ZPresetTree();
    ZPresetTree(const ZPresetTree&) = delete;
    ZPresetTree& operator=(const ZPresetTree&) = delete;

    // Items for the "Directory" elements below the folder, each level
    // sorted by name without case (stably); the randomiser folders are
    // left out, at any depth, unless "SecretFeatures" is on. A folder
    // without "Name" throws the element's error.
    static void AddFolderItems(ZPresetTree& item, ZXMLItem& folder);
    // The item of the element in this item's sub-tree (this item first),
    // or none.
    ZPresetTree* FindItem(const ZXMLItem* element);

    // Takes the child as the last one, linking it after the former last.
    ZPresetTree* AppendChild(std::unique_ptr<ZPresetTree> child);
    // Unlinks the child and hands it over; none when it is not a child.
    std::unique_ptr<ZPresetTree> RemoveChild(ZPresetTree* child);

    // --- What the tree template uses ---
    ZPresetTree* GetParent() const { return parent; }
    bool HasNextSibling() const { return next != nullptr; }
    int32_t GetDepth() const { return depth; }
    uint32_t GetState() const { return state; }
    void SetState(uint32_t bits) { state = bits; }
    int32_t GetChildCount() const { return (int32_t)children.size(); }
    ZPresetTree* GetChild(int32_t index) const { return children[(size_t)index].get(); }
    bool HasChildren() const { return !children.empty(); }
    void SetOpen(bool open) { state = open ? state | ztree::kOpen : state & ~ztree::kOpen; }
    ZCaptionPtr GetCaption() const { return caption; }
    ZString GetIdentifyingText() const { return name; }

    uint32_t state = kNewState;
    ZPresetTree* parent = nullptr;
    ZPresetTree* next = nullptr;
    ZPresetTree* previous = nullptr;
    int32_t depth = 0;
    std::vector<std::unique_ptr<ZPresetTree>> children;
    ZString name;        // the folder's "Name"; empty for the root item
    ZXMLItem* folder;    // the store's element, not owned
    ZCaptionPtr caption; // shared; the window's refresh fills it

private:
    // Sorts the children by name and links them in that order.
    void SortChildren();
};

class ZPresetFolderTree : public ZTreeControlT<ZPresetManager::ZPresetTree> {
public:
    using Item = ZPresetManager::ZPresetTree;

    // The window may be null (a tree on its own moves nothing).
    ZPresetFolderTree(ZControl* parent, const ZString& name, ZPresetManagerWindow* window);
    ~ZPresetFolderTree() override;

    // A "preset" dragged over a row makes that row's folder current,
    // without a selection event, so the user sees where it would land.
    bool CanAcceptDrop(ZControl* source, const ZString& kind, ZPoint point) override;
    // The dragged preset moves to the end of the row's folder.
    bool AcceptDrop(ZControl* source, const ZString& kind, ZPoint point) override;
    // Walks without recursion: stores nest folders deeper than a stack.
    bool SaveItemState(Item* item, ZXMLItem& element) override;
    void LoadItemState(Item* item, ZXMLItem& element) override;

    // Destroys the root item with everything below it; the tree is left
    // without root and current item, and repaints.
    void DeleteAllItems();
    // The auto-open option: a click opens the row's branch and closes the others.
    void SetAutoOpen(bool on);
    bool IsAutoOpen() const { return (options & ztree::kOpenOnClick) != 0; }

    ZPresetManagerWindow* window; // not owned; may be null
};
