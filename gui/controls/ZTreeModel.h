#pragma once
// ZTreeModelT<T>: everything of a tree control that is not the control
// itself: the root and the current item, the rows (every item reachable
// from the root through open items, in display order), their geometry and
// hit tests, the opening, checking and selecting operations with their
// events, and the saved state of open, checked and selected items.
// ZTreeControlT (gui/controls/ZTreeControlT.h) puts it on a scrolled view
// and answers the hooks below; the item types are listed there.
//
// An item type T meets ZTreeItem:
//   T* GetParent() const            null for the root
//   bool HasNextSibling() const     only tested, to draw the tree lines
//   int32_t GetDepth() const        0 for the root, the parent's + 1 below
//   uint32_t GetState() const       bits 0-1 check (0, 1, 2 grayed), 0x04
//   void SetState(uint32_t)         enabled, 0x10 open, 0x20 has a check box
//   int32_t GetChildCount()         children in order; a type may read them
//   T* GetChild(int32_t)            on first access
//   bool HasChildren()              whether it has an open/close box
//   void SetOpen(bool)              the type's own opening (may drop children)
//   ZCaptionPtr GetCaption() const  what a row shows
//   ZString GetIdentifyingText() const  names it among its siblings in state
// Deleting an item deletes its subtree. ZTreeItemTraits<T> holds the two
// choices an instance may make differently (see there).

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/ZArray.h"
#include "base/ZCaption.h"
#include "base/ZEvent.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "base/ZVariant.h"
#include "io/ZXMLItem.h"

namespace ztree {
// Item state bits, also the row flags the style gets (with kSelected).
constexpr uint32_t kCheckMask = 0x03;
constexpr uint32_t kEnabled = 0x04;
constexpr uint32_t kSelected = 0x08;
constexpr uint32_t kOpen = 0x10;
constexpr uint32_t kHasCheckBox = 0x20;
// Options of a tree.
constexpr uint8_t kOwnsRoot = 0x01;     // the tree deletes its root
constexpr uint8_t kShowRoot = 0x02;     // the root has a row of its own
constexpr uint8_t kOpenOnClick = 0x04;  // a click opens the row's item and its ancestors
constexpr uint8_t kSingleBranch = 0x08; // with kOpenOnClick, other branches close first
constexpr uint8_t kDefaultOptions = kOwnsRoot | kShowRoot | kSingleBranch;

inline const ZHashedName kCheckName("check");
inline const ZHashedName kOpenName("open");
inline const ZHashedName kIdName("id");
} // namespace ztree

template <class T>
concept ZTreeItem = requires(T& item, const T& constant, uint32_t state, int32_t index, bool open) {
    { constant.GetParent() } -> std::convertible_to<T*>;
    { constant.HasNextSibling() } -> std::convertible_to<bool>;
    { constant.GetDepth() } -> std::convertible_to<int32_t>;
    { constant.GetState() } -> std::convertible_to<uint32_t>;
    item.SetState(state);
    { item.GetChildCount() } -> std::convertible_to<int32_t>;
    { item.GetChild(index) } -> std::convertible_to<T*>;
    { item.HasChildren() } -> std::convertible_to<bool>;
    item.SetOpen(open);
    { constant.GetCaption() } -> std::convertible_to<ZCaptionPtr>;
    { constant.GetIdentifyingText() } -> std::convertible_to<ZString>;
};

// What an instance may choose differently; specialise for an item type.
template <class T> struct ZTreeItemTraits {
    // The first child whose identifying text equals the saved text without
    // regard to case or accents; -1 for an empty text or none. A type whose
    // names differ by case alone (folders on Linux) looks for an exact
    // match first.
    static int32_t FindChild(T& parent, const ZString& text) {
        if (text.IsEmpty()) return -1;
        const int32_t n = parent.GetChildCount();
        for (int32_t i = 0; i < n; ++i)
            if (parent.GetChild(i)->GetIdentifyingText().CompareNoCase(text) == 0) return i;
        return -1;
    }
    // Whether saving the check states may read the children of a closed
    // item; a type that fills its children on demand may say no.
    static bool MaySaveClosedChildren(T& item) {
        (void)item;
        return true;
    }
};

template <class T> struct ZTreeItemEventArgs : ZEventArgs { T* item = nullptr; };

// The geometry inputs the control supplies, all in its own coordinates.
struct ZTreeViewport {
    ZRect client;           // inclusive
    int32_t scrollPosition; // of the vertical scroll bar, in pixels
    int32_t rowHeight;      // pixels
    int32_t checkBoxSize;   // pixels
    bool itemChecks;        // item check boxes shown
};

template <ZTreeItem T> class ZTreeModelT {
public:
    using Item = T;
    using Traits = ZTreeItemTraits<T>;
    using EventArgs = ZTreeItemEventArgs<T>;

    ZTreeModelT() = default;
    ZTreeModelT(const ZTreeModelT&) = delete;
    ZTreeModelT& operator=(const ZTreeModelT&) = delete;
    virtual ~ZTreeModelT() {
        if (options & ztree::kOwnsRoot) delete root;
    }

    // --- Hooks the control answers ---

    virtual ZTreeViewport GetTreeViewport() = 0;
    // Recomputes the row height and the check box size from the style.
    virtual void UpdateRowMetrics() = 0;
    // Rebuilds the rows and repaints (the control's Actualise).
    virtual void ActualiseTree() = 0;
    virtual void InvalidateTree() = 0;
    virtual void InvalidateTreeRect(ZRect rect) = 0;
    // The scroll bar's range (0 .. maximum) and page, without notification.
    virtual void SetTreeScrollRange(int32_t maximum, int32_t page) = 0;
    // Scrolls the least that shows top .. bottom (scroll-bar pixels), notifying.
    virtual void EnsureTreeRangeVisible(int32_t top, int32_t bottom) = 0;
    // Whether the style has been applied to the control.
    virtual bool IsTreeStyled() = 0;
    // Whether the control's window has been laid out.
    virtual bool IsTreeLaidOut() = 0;
    // Posts the scrolled view's selection event.
    virtual void PostTreeSelectionChanged() = 0;
    // The sender of the item events: the control.
    virtual void* GetTreeEventSender() { return this; }

    // The state of one item and its children into or from an element.
    virtual bool SaveItemState(T* item, ZXMLItem& element);
    virtual void LoadItemState(T* item, ZXMLItem& element);

    // --- Rows ---

    int32_t GetRowCount() const { return rows.Count(); }
    T* GetRowItem(int32_t row) const { return row >= 0 && row < rows.Count() ? rows[row] : nullptr; }
    // The row of an item, -1 when it has none.
    int32_t GetItemRow(const T* item) const { return item ? rows.IndexOf(item) : -1; }
    T* GetRoot() const { return root; }
    T* GetCurrentItem() const { return current; }
    bool IsShowingRoot() const { return (options & ztree::kShowRoot) != 0; }

    // Rebuilds the rows, keeps or moves the current item, brings a pending
    // or a new current item into view and sets the scroll range. Posts
    // nothing.
    void ActualiseState();

    // --- Geometry ---

    // The indentation level: the depth, one less when the root is hidden.
    int32_t GetLevel(const T* item) const { return item->GetDepth() - (IsShowingRoot() ? 0 : 1); }
    int32_t GetContentLeft(const ZTreeViewport& view, const T* item) const {
        return view.client.left + leftMargin + (GetLevel(item) + 1) * indent;
    }
    ZRect GetRowRect(int32_t row);
    ZRect GetItemRect(const T* item) { return GetRowRect(GetItemRow(item)); }
    // The row under a point, -1 when none.
    int32_t GetRowAt(ZPoint point);
    int32_t HitExpander(ZPoint point);
    int32_t HitCheckBox(ZPoint point);

    // --- Operations ---

    void SetRoot(T* item);
    void SelectItem(T* item, bool notify);
    // Makes the item current again without an event (a list that ended a
    // drag puts back the folder its window keeps selected): brought into
    // view and repainted when it was not current.
    void RestoreCurrentItem(T* item) {
        if (!item || item == current) return;
        current = item;
        EnsureItemVisible(item);
        InvalidateTree();
    }
    void EnsureItemVisible(T* item);
    void ScrollToRow(int32_t row);
    void OpenParents(T* item, bool open, bool actualise);
    void SetSubtreeOpen(T* item, bool open);
    void SetSubtreeAndParentsOpen(T* item, bool open, bool actualise) {
        SetSubtreeOpen(item, open);
        OpenParents(item, open, actualise);
    }
    void ToggleOpen(T* item);
    void ToggleCheck(T* item);

    // --- Saved state ---

    // The selection, then the items' open and check states; the control's
    // own keys come first. True when anything was written.
    bool SaveTreeState(ZXMLItem& element);
    // Replaces every open and check state below the root and selects the
    // saved item.
    void LoadTreeState(ZXMLItem& element);
    bool SaveItemCheck(T* item, ZXMLItem& element);
    bool SaveSelection(T* item, ZXMLItem& element, const ZString& name);
    T* FindSavedSelection(ZXMLItem& element, const ZString& name);
    int32_t FindChildByName(T* item, const ZString& text) {
        return item ? Traits::FindChild(*item, text) : -1;
    }
    // Clears the check and open states of the item and everything below it.
    void ResetSubtree(T* item);

    // --- Fields ---

    T* root = nullptr;
    T* current = nullptr;
    ZPointerArray<T> rows; // borrowed
    int32_t showLines = 1; // 0: neither lines nor open/close boxes
    int32_t leftMargin = 2;
    int32_t indent = 14;
    int32_t lineOffset = 5; // of an item's vertical line from the left of its level
    int32_t lineGap = 2;    // free between the horizontal line and the content
    int32_t boxSize = 9;
    T* pending = nullptr; // brought into view once the row height is known
    ZEvent<EventArgs> ItemCheckChanged;
    ZEvent<EventArgs> ItemOpenChanged;
    uint8_t options = ztree::kDefaultOptions;
    // Set while ActualiseState brings the current item into view, against
    // the re-entry through EnsureItemVisible, OpenParents and Actualise.
    std::atomic<int32_t> busy{0};

protected:
    void PostItemEvent(ZEvent<EventArgs>& event, T* item);
    static bool IsOpen(const T* item) { return (item->GetState() & ztree::kOpen) != 0; }
    static void SetOpenBit(T* item, bool open) {
        const uint32_t state = item->GetState();
        item->SetState(open ? state | ztree::kOpen : state & ~ztree::kOpen);
    }
    static bool IsBelow(const T* item, const T* ancestor) {
        for (const T* p = item ? item->GetParent() : nullptr; p; p = p->GetParent())
            if (p == ancestor) return true;
        return false;
    }
    // Calls visit(item) for the item and every item below it, depth first in
    // child order, without recursion; visit answers whether to go below.
    template <class Visit> void Walk(T* start, Visit visit);

private:
    std::vector<std::pair<T*, int32_t>> walkStack_; // reused by Walk
};

// ---------------------------------------------------------------------------

template <ZTreeItem T> template <class Visit> void ZTreeModelT<T>::Walk(T* start, Visit visit) {
    if (!start) return;
    // A nested walk (a visit that walks again) gets a stack of its own.
    std::vector<std::pair<T*, int32_t>> own;
    std::vector<std::pair<T*, int32_t>>& stack = walkStack_.empty() ? walkStack_ : own;
    if (!visit(start)) return;
    stack.emplace_back(start, 0);
    while (!stack.empty()) {
        auto& [item, next] = stack.back();
        if (next >= item->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        T* child = item->GetChild(next++);
        if (child && visit(child)) stack.emplace_back(child, 0);
    }
}

template <ZTreeItem T> void ZTreeModelT<T>::ActualiseState() {
    UpdateRowMetrics();
    rows.Clear();
    T* const before = current;
    bool currentSeen = false;
    Walk(root, [&](T* item) {
        if (item == current) currentSeen = true;
        if (item != root || IsShowingRoot()) rows.Add(item);
        return IsOpen(item);
    });
    if (!currentSeen) current = nullptr;
    if (!current && rows.Count() > 0) current = rows[0];
    // The range first: scrolling to the pending item must not be clamped to
    // the range of the rows before.
    const ZTreeViewport view = GetTreeViewport();
    SetTreeScrollRange(rows.Count() * view.rowHeight - 1, view.client.bottom - view.client.top + 1);
    if (pending) {
        // Taken first: with no row height yet it becomes pending again.
        T* item = pending;
        pending = nullptr;
        EnsureItemVisible(item);
    }
    if (current == before && IsTreeStyled()) return;
    int32_t idle = 0;
    if (busy.compare_exchange_strong(idle, 1)) {
        EnsureItemVisible(current);
        busy.store(0);
    }
}

template <ZTreeItem T> ZRect ZTreeModelT<T>::GetRowRect(int32_t row) {
    if (row < 0 || row >= rows.Count()) return ZRect{0, 0, -1, -1};
    const ZTreeViewport view = GetTreeViewport();
    const int32_t top = view.client.top + row * view.rowHeight - view.scrollPosition;
    return ZRect{view.client.left, top, view.client.right, top + view.rowHeight - 1};
}

template <ZTreeItem T> int32_t ZTreeModelT<T>::GetRowAt(ZPoint point) {
    const ZTreeViewport view = GetTreeViewport();
    if (rows.Count() == 0 || view.rowHeight < 1) return -1;
    const int32_t offset = point.y + view.scrollPosition - view.client.top;
    // Rounded down: a point just above the first row is in none.
    if (offset < 0) return -1;
    const int32_t row = offset / view.rowHeight;
    return row < rows.Count() ? row : -1;
}

template <ZTreeItem T> int32_t ZTreeModelT<T>::HitExpander(ZPoint point) {
    const int32_t row = GetRowAt(point);
    if (row < 0) return -1;
    T* item = rows[row];
    if (!item->HasChildren()) return -1;
    const ZTreeViewport view = GetTreeViewport();
    const int32_t left = view.client.left + leftMargin + GetLevel(item) * indent;
    return point.x >= left && point.x <= left + indent ? row : -1;
}

template <ZTreeItem T> int32_t ZTreeModelT<T>::HitCheckBox(ZPoint point) {
    if (!root) return -1;
    const ZTreeViewport view = GetTreeViewport();
    if (!view.itemChecks) return -1;
    const int32_t row = GetRowAt(point);
    if (row < 0) return -1;
    T* item = rows[row];
    if (!(item->GetState() & ztree::kHasCheckBox)) return -1;
    const int32_t left = GetContentLeft(view, item);
    return point.x >= left && point.x <= left + view.checkBoxSize ? row : -1;
}

template <ZTreeItem T> void ZTreeModelT<T>::SetRoot(T* item) {
    if (item == root) return;
    if (options & ztree::kOwnsRoot) {
        // The rows and the current item point into the tree that goes.
        rows.Clear();
        current = nullptr;
        pending = nullptr;
        delete root;
    }
    root = item;
    if (IsTreeLaidOut()) {
        current = nullptr;
        ActualiseTree();
        InvalidateTree();
    }
}

template <ZTreeItem T> void ZTreeModelT<T>::SelectItem(T* item, bool notify) {
    if (item == current) return;
    current = item;
    EnsureItemVisible(item);
    InvalidateTree();
    if (notify) PostTreeSelectionChanged();
}

template <ZTreeItem T> void ZTreeModelT<T>::EnsureItemVisible(T* item) {
    if (!item) return;
    if (rows.Count() > 0) {
        if (GetTreeViewport().rowHeight <= 0) {
            pending = item;
            return;
        }
        const int32_t row = GetItemRow(item);
        if (row >= 0) {
            ScrollToRow(row);
            return;
        }
    }
    OpenParents(item, true, true);
}

template <ZTreeItem T> void ZTreeModelT<T>::ScrollToRow(int32_t row) {
    if (rows.Count() == 0) return;
    if (row < 0) row = 0;
    if (row >= rows.Count()) row = rows.Count() - 1;
    const int32_t height = GetTreeViewport().rowHeight;
    if (height > 0) {
        EnsureTreeRangeVisible(row * height, row * height + height - 1);
        InvalidateTree();
    } else {
        pending = rows[row];
    }
}

template <ZTreeItem T> void ZTreeModelT<T>::OpenParents(T* item, bool open, bool actualise) {
    if (!item || item == root) return;
    bool changed = false;
    for (T* p = item->GetParent(); p; p = p->GetParent()) {
        if (IsOpen(p) != open) {
            SetOpenBit(p, open);
            changed = true;
        }
        if (p == root) break;
    }
    if (changed && actualise) ActualiseTree();
}

template <ZTreeItem T> void ZTreeModelT<T>::SetSubtreeOpen(T* item, bool open) {
    if (!item) item = root;
    if (!item) return;
    if (!open) {
        const int32_t n = item->GetChildCount();
        for (int32_t i = 0; i < n; ++i)
            if (T* child = item->GetChild(i)) SetOpenBit(child, false);
        return;
    }
    Walk(item, [&](T* each) {
        if (each != item) SetOpenBit(each, true);
        return true;
    });
}

template <ZTreeItem T> void ZTreeModelT<T>::ToggleOpen(T* item) {
    if (!item || !item->HasChildren()) return;
    if (IsOpen(item)) {
        if (IsBelow(current, item)) current = item;
        item->SetOpen(false);
    } else {
        item->SetOpen(true);
        ActualiseState();
        // The last child first, then the item: as much of the branch as fits, the item itself in view.
        const int32_t n = item->GetChildCount();
        if (n > 0) EnsureItemVisible(item->GetChild(n - 1));
        EnsureItemVisible(item);
    }
    ActualiseTree();
    PostItemEvent(ItemOpenChanged, item);
    PostTreeSelectionChanged();
}

template <ZTreeItem T> void ZTreeModelT<T>::ToggleCheck(T* item) {
    if (!item || !(item->GetState() & ztree::kEnabled)) return;
    const uint32_t state = item->GetState();
    const uint32_t check = (state & ztree::kCheckMask) == 0 ? 1 : 0;
    item->SetState((state & ~ztree::kCheckMask) | check);
    InvalidateTreeRect(GetItemRect(item));
    PostItemEvent(ItemCheckChanged, item);
}

template <ZTreeItem T> void ZTreeModelT<T>::PostItemEvent(ZEvent<EventArgs>& event, T* item) {
    EventArgs args;
    args.sender = GetTreeEventSender();
    args.item = item;
    event.Post(&ZPendingEventQueue::Global(), args);
}

// --- Saved state ---

template <ZTreeItem T> bool ZTreeModelT<T>::SaveTreeState(ZXMLItem& element) {
    bool wrote = SaveSelection(current, element, ZString("selected"));
    if (root) {
        // A hidden root is saved open, so that its first level always is.
        if (!IsShowingRoot()) SetOpenBit(root, true);
        wrote = SaveItemState(root, element) || wrote;
    }
    return wrote;
}

template <ZTreeItem T> bool ZTreeModelT<T>::SaveItemCheck(T* item, ZXMLItem& element) {
    if (!GetTreeViewport().itemChecks || (item->GetState() & ztree::kCheckMask) == 0) return false;
    element.SetAttribute(ztree::kCheckName, ZVariant::FromInt8(1));
    return true;
}

template <ZTreeItem T> bool ZTreeModelT<T>::SaveItemState(T* item, ZXMLItem& element) {
    bool result = SaveItemCheck(item, element);
    if (IsOpen(item)) {
        element.SetAttribute(ztree::kOpenName, ZVariant::FromInt8(1));
        result = true;
    } else if (!GetTreeViewport().itemChecks || !Traits::MaySaveClosedChildren(*item)) {
        return result;
    }
    const int32_t n = item->GetChildCount();
    for (int32_t i = 0; i < n; ++i) {
        T* child = item->GetChild(i);
        if (!child) continue;
        const ZString text = child->GetIdentifyingText();
        if (text.IsEmpty()) continue;
        auto sub = std::make_unique<ZXMLItem>(ZString("item"));
        if (!SaveItemState(child, *sub)) continue;
        sub->SetAttribute(ztree::kIdName, ZVariant(text));
        element.AppendSubItem(sub.release());
        result = true;
    }
    return result;
}

template <ZTreeItem T> bool ZTreeModelT<T>::SaveSelection(T* item, ZXMLItem& element, const ZString& name) {
    if (!item) return false;
    ZStringArray path;
    for (T* p = item; p && p != root; p = p->GetParent()) {
        ZString text = p->GetIdentifyingText();
        if (!text.IsEmpty()) path.Add(std::move(text));
    }
    ZXMLItem* selection = element.AddSubItem(name);
    for (int32_t i = path.Count() - 1; i >= 0; --i)
        selection->AddSubItem(ZString("item"))->SetAttribute(ztree::kIdName, ZVariant(path[i]));
    return path.Count() > 0;
}

template <ZTreeItem T> void ZTreeModelT<T>::LoadTreeState(ZXMLItem& element) {
    if (!root) return;
    current = nullptr;
    ResetSubtree(root);
    LoadItemState(root, element);
    // A hidden root has no row to open it by: closed, the tree would stay empty.
    if (!IsShowingRoot()) SetOpenBit(root, true);
    ActualiseTree();
    if (T* saved = FindSavedSelection(element, ZString("selected"))) SelectItem(saved, true);
}

template <ZTreeItem T> void ZTreeModelT<T>::LoadItemState(T* item, ZXMLItem& element) {
    if (GetTreeViewport().itemChecks) {
        const ZXMLAttribute* check = element.FindAttribute(ztree::kCheckName);
        const uint32_t bits = check ? (uint32_t)check->value.ToInt() & ztree::kCheckMask : 0;
        item->SetState((item->GetState() & ~ztree::kCheckMask) | bits);
    }
    const ZXMLAttribute* open = element.FindAttribute(ztree::kOpenName);
    item->SetOpen(open && (open->value.ToInt() & 0xFF) != 0);
    for (ZXMLItem* sub = element.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(ZTextRef("item")) != 0) continue;
        const int32_t i = FindChildByName(item, sub->GetAttributeText(ztree::kIdName));
        if (i >= 0) LoadItemState(item->GetChild(i), *sub);
    }
    // A tree that opens on click starts with its first level closed; the
    // selection opens its own branch again.
    if (item == root && (options & ztree::kOpenOnClick)) {
        const int32_t n = root->GetChildCount();
        for (int32_t i = 0; i < n; ++i)
            if (T* child = root->GetChild(i)) SetOpenBit(child, false);
    }
}

template <ZTreeItem T> T* ZTreeModelT<T>::FindSavedSelection(ZXMLItem& element, const ZString& name) {
    if (!root) return nullptr;
    ZXMLItem* path = element.GetOrAddSubItem(name);
    T* item = root;
    for (ZXMLItem* sub = path->GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (sub->GetName().CompareNoCase(ZTextRef("item")) != 0) continue;
        const int32_t i = FindChildByName(item, sub->GetAttributeText(ztree::kIdName));
        if (i < 0) break;
        item = item->GetChild(i);
    }
    return item;
}

template <ZTreeItem T> void ZTreeModelT<T>::ResetSubtree(T* item) {
    Walk(item, [](T* each) {
        each->SetState(each->GetState() & ~(ztree::kCheckMask | ztree::kOpen));
        return true;
    });
}
