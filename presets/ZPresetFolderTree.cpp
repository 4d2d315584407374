/*
 * Mirrors a store's folder elements as linked items and shows them in a tree control. Items own
 * their children and keep parent, sibling and depth links in step with that ownership, while each
 * points at a store element it does not own, so the elements must outlive the items' use of them.
 * Nested levels are walked with explicit stacks in place of recursion. The control passes drops on
 * to its window and saves or restores check and open states by matching the items' names.
 */
#include "presets/ZPresetFolderTree.h"

#include <algorithm>
#include <utility>

#include "presets/ZPresetManagerWindow.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

namespace {

// The whole name has to match, so a folder called "Randomizer 2" is still shown.
bool IsRandomizerFolder(const ZString& name) {
    return name.EqualsNoCase(ZString("Randomizer")) || name.EqualsNoCase(ZString("Randomizer Multi"));
}

} // namespace

// ---------------------------------------------------------------------------
// Folder items

ZPresetManager::ZPresetTree::ZPresetTree(ZPresetTree* parentItem, const ZString& folderName,
                                         ZXMLItem* folderElement)
    : parent(parentItem), depth(parentItem ? parentItem->depth + 1 : 0), name(folderName),
      folder(folderElement) {}

// A chain of 10,000 nested folders is destroyed by this loop one item at a time, the call depth
// staying the same throughout.
ZPresetManager::ZPresetTree::~ZPresetTree() {
    // The children's children are taken over before each child goes, so
    // no destructor below this one has anything left to destroy.
    std::vector<std::unique_ptr<ZPresetTree>> doomed = std::move(children);
    while (!doomed.empty()) {
        std::unique_ptr<ZPresetTree> item = std::move(doomed.back());
        doomed.pop_back();
        for (auto& child : item->children)
            doomed.push_back(std::move(child));
        // The moved-from entries are null but still in the list. Once it is cleared, the item's
        // own destructor finds nothing to loop over.
        item->children.clear();
    }
}

// The links and the depth are set here whatever the constructor was given. AddFolderItems appends
// an item before filling it, so the parent's depth is already final: 0 for the root, 1 for its
// children, 2 for theirs.
ZPresetManager::ZPresetTree* ZPresetManager::ZPresetTree::AppendChild(std::unique_ptr<ZPresetTree> child) {
    ZPresetTree* added = child.get();
    added->parent = this;
    added->depth = depth + 1;
    added->next = nullptr;
    added->previous = children.empty() ? nullptr : children.back().get();
    if (added->previous) added->previous->next = added;
    children.push_back(std::move(child));
    return added;
}

std::unique_ptr<ZPresetManager::ZPresetTree> ZPresetManager::ZPresetTree::RemoveChild(ZPresetTree* child) {
    auto it = std::find_if(children.begin(), children.end(),
                           [child](const std::unique_ptr<ZPresetTree>& c) { return c.get() == child; });
    if (it == children.end()) return nullptr;
    // Ownership is taken out before the erase, which would otherwise destroy the item. With A, B,
    // C and B removed, A's next becomes C and C's previous becomes A; B keeps its own children and
    // is destroyed with them if the caller drops the result.
    std::unique_ptr<ZPresetTree> removed = std::move(*it);
    children.erase(it);
    if (removed->previous) removed->previous->next = removed->next;
    if (removed->next) removed->next->previous = removed->previous;
    removed->previous = removed->next = nullptr;
    removed->parent = nullptr;
    return removed;
}

// Sorting moves only the owning pointers, so the items keep their addresses but their sibling
// links are out of date until the loop below rebuilds them. "Bass" and "bass" compare equal and
// stay in the store's order.
void ZPresetManager::ZPresetTree::SortChildren() {
    std::stable_sort(children.begin(), children.end(),
                     [](const std::unique_ptr<ZPresetTree>& a, const std::unique_ptr<ZPresetTree>& b) {
                         return a->name.CompareNoCase(b->name) < 0;
                     });
    ZPresetTree* before = nullptr;
    for (auto& child : children) {
        child->previous = before;
        // Cleared here and filled in by the following pass, so the last child ends with no next.
        child->next = nullptr;
        if (before) before->next = child.get();
        before = child.get();
    }
}

// Children the item already has would stay beside the new ones, so it should come in empty.
void ZPresetManager::ZPresetTree::AddFolderItems(ZPresetTree& item, ZXMLItem& folderElement) {
    const bool hideRandomizers = !SecretFeaturesOn();
    // Set before the loop, which reads each item's element through this pointer.
    item.folder = &folderElement;
    // Each item is filled from its element, then its new children are
    // filled in turn; sorting waits until an item's children are all there.
    std::vector<ZPresetTree*> pending{&item};
    while (!pending.empty()) {
        ZPresetTree* filling = pending.back();
        pending.pop_back();
        for (ZXMLItem* sub = filling->folder->GetFirstSubItem(); sub; sub = sub->GetNext()) {
            if (!IsFolder(*sub)) continue;
            const ZString subName = sub->GetRequiredAttribute(kFolderName).ToString();
            // A hidden folder gets no item and is never queued, so everything below it is left out
            // too.
            if (hideRandomizers && IsRandomizerFolder(subName)) continue;
            ZPresetTree* child = filling->AppendChild(std::make_unique<ZPresetTree>(filling, subName, sub));
            pending.push_back(child);
        }
        filling->SortChildren();
    }
}

// Compares element addresses, not names. An element without an item, such as one in a hidden
// folder, gives null.
ZPresetManager::ZPresetTree* ZPresetManager::ZPresetTree::FindItem(const ZXMLItem* element) {
    std::vector<ZPresetTree*> pending{this};
    while (!pending.empty()) {
        ZPresetTree* item = pending.back();
        pending.pop_back();
        if (item->folder == element) return item;
        // Reversed, so the first child is looked at first.
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The tree control

ZPresetFolderTree::ZPresetFolderTree(ZControl* parent, const ZString& name, ZPresetManagerWindow* owner)
    : ZTreeControlT<ZPresetManager::ZPresetTree>(parent, name), window(owner) {}

ZPresetFolderTree::~ZPresetFolderTree() = default;

void ZPresetFolderTree::SetAutoOpen(bool on) {
    if (on)
        options |= ztree::kOpenOnClick;
    else
        options &= (uint8_t)~ztree::kOpenOnClick;
}

void ZPresetFolderTree::DeleteAllItems() {
    // The rows and the item pointers are dropped before the root is deleted, so none of them
    // refers to a destroyed item. A root the tree does not own is only let go.
    rows.Clear();
    current = nullptr;
    pending = nullptr;
    Item* old = root;
    root = nullptr;
    if (options & ztree::kOwnsRoot) delete old;
    Invalidate();
}

bool ZPresetFolderTree::CanAcceptDrop(ZControl* source, const ZString& kind, ZPoint point) {
    (void)source;
    if (!kind.EqualsNoCase(ZString("preset"))) return false;
    Item* item = GetRowItem(GetRowAt(point));
    if (!item) return false;
    // A row that is already current is left alone.
    if (item != current) RestoreCurrentItem(item);
    return true;
}

// The kind is not looked at here; CanAcceptDrop is where other kinds are turned down. A drop on a
// row counts as accepted even without a window.
bool ZPresetFolderTree::AcceptDrop(ZControl* source, const ZString& kind, ZPoint point) {
    (void)source, (void)kind;
    Item* item = GetRowItem(GetRowAt(point));
    if (!item) return false;
    if (window) window->MovePresetToFolder(item);
    return true;
}

// --- Saved state, without recursion ---

bool ZPresetFolderTree::SaveItemState(Item* start, ZXMLItem& startElement) {
    const bool checks = GetTreeViewport().itemChecks;
    // One level of the walk: nextChild is the child to visit next, and wrote tells whether the
    // item or anything below it stored something.
    struct Frame {
        Item* item;
        ZXMLItem* element;
        int32_t nextChild;
        bool wrote;
    };
    // Each item's own keys first; its children only when it is open (or
    // checks are shown); an item that wrote nothing leaves no element.
    auto begin = [&](Item* item, ZXMLItem* element) {
        Frame frame{item, element, 0, SaveItemCheck(item, *element)};
        if (IsOpen(item)) {
            element->SetAttribute(ztree::kOpenName, ZVariant::FromInt8(1));
            frame.wrote = true;
        } else if (!checks) {
            // Starting past the last child makes the main loop finish this item without visiting
            // its children.
            frame.nextChild = item->GetChildCount();
        }
        return frame;
    };
    std::vector<Frame> stack{begin(start, &startElement)};
    bool result = false;
    while (!stack.empty()) {
        // This reference is invalid after a push, which may move the stack's storage, so the loop
        // continues right after pushing.
        Frame& top = stack.back();
        if (top.nextChild < top.item->GetChildCount()) {
            Item* child = top.item->GetChild(top.nextChild++);
            const ZString text = child->GetIdentifyingText();
            // The text is the key by which LoadItemState finds the child again, so a child without
            // one cannot be saved.
            if (text.IsEmpty()) continue;
            ZXMLItem* sub = top.element->AddSubItem(ZString("item"));
            sub->SetAttribute(ztree::kIdName, ZVariant(text));
            stack.push_back(begin(child, sub));
            continue;
        }
        const Frame done = top;
        stack.pop_back();
        if (stack.empty()) {
            result = done.wrote;
        } else if (done.wrote) {
            // Keeps the elements above a written item: with checks shown, a closed folder that
            // stored nothing itself still keeps its element when a child below it did.
            stack.back().wrote = true;
        } else {
            // Only elements added by this walk are deleted; for the start element the caller gets
            // the result instead.
            done.element->Delete();
        }
    }
    return result;
}

void ZPresetFolderTree::LoadItemState(Item* start, ZXMLItem& startElement) {
    const bool checks = GetTreeViewport().itemChecks;
    std::vector<std::pair<Item*, ZXMLItem*>> pending{{start, &startElement}};
    while (!pending.empty()) {
        auto [item, element] = pending.back();
        pending.pop_back();
        if (checks) {
            const ZXMLAttribute* check = element->FindAttribute(ztree::kCheckName);
            // A missing attribute gives 0 and so resets the check state; the other state bits stay
            // as they are.
            const uint32_t bits = check ? (uint32_t)check->value.ToInt() & ztree::kCheckMask : 0;
            item->SetState((item->GetState() & ~ztree::kCheckMask) | bits);
        }
        const ZXMLAttribute* open = element->FindAttribute(ztree::kOpenName);
        // Only the low byte counts: 1 opens the item, while 0, 256 or a missing attribute closes
        // it.
        item->SetOpen(open && (open->value.ToInt() & 0xFF) != 0);
        // Runs from last to first because the stack hands items back in reverse. Children with no
        // saved element are not visited and keep their state.
        for (ZXMLItem* sub = element->GetLastSubItem(); sub; sub = sub->GetPrev()) {
            if (sub->GetName().CompareNoCase(ZTextRef("item")) != 0) continue;
            const int32_t i = FindChildByName(item, sub->GetAttributeText(ztree::kIdName));
            // A saved name that no longer matches a child is passed over with everything below it.
            if (i >= 0) pending.emplace_back(item->GetChild(i), sub);
        }
    }
    // A tree that opens on click starts with its first level closed.
    if (start == root && (options & ztree::kOpenOnClick))
        for (const auto& child : root->children)
            SetOpenBit(child.get(), false);
}
