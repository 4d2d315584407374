#pragma once
// ZTreeControlItem: the item of the general tree control ("treecontrol"):
// a shared caption, check, enabled, open and has-check-box states, an
// optional attached object and owned children. A new item is enabled, open
// and has an unchecked check box. ZTreeControlItemArray owns an item's
// children; deleting an item deletes its subtree.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZCaption.h"
#include "base/ZString.h"

class ZXMLItem;
class ZTreeControlItem;

// An object a program hangs on an item; deleted with the item when owned.
class ZTreeItemObject {
public:
    virtual ~ZTreeItemObject() = default;
};

class ZTreeControlItemArray : public ZObjectArray<ZTreeControlItem> {
public:
    ZTreeControlItemArray() noexcept = default;
    ZTreeControlItemArray(ZTreeControlItemArray&&) noexcept = default;
    ZTreeControlItemArray& operator=(ZTreeControlItemArray&&) noexcept = default;
    ~ZTreeControlItemArray();

    // Empties the array; unless detachOnly each item is deleted, and with it
    // its whole subtree. The count is read again after each slot, and a slot
    // is emptied before its item goes, so a destructor that looks at the
    // array never finds the item it is destroying. With freeStorage the
    // storage goes too.
    void Clear(bool detachOnly = false, bool freeStorage = false) noexcept;
};

class ZTreeControlItem {
public:
    static constexpr uint32_t kNewState = 0x34; // enabled, open, with a check box, unchecked
    static constexpr int32_t kObjectNone = 0;
    static constexpr int32_t kObjectOwned = 2;

    // A new item with an empty single-line caption aligned left and centred.
    ZTreeControlItem();
    ~ZTreeControlItem();
    ZTreeControlItem(const ZTreeControlItem&) = delete;
    ZTreeControlItem& operator=(const ZTreeControlItem&) = delete;

    // Appends a new item as the last child and returns it.
    ZTreeControlItem* AddChild();
    // Deletes every child with its subtree and frees their storage. Used on
    // clean-up paths, so it never throws: a failure here ends the program.
    void ClearChildren() noexcept;
    // Reads an "item" element into this item and creates its children from
    // the nested "item" elements; returns the item marked "selected" last in
    // document order, or null.
    ZTreeControlItem* ReadItem(ZXMLItem& element);
    // Hangs an object on the item (deleted with it when owned).
    void AttachObject(ZTreeItemObject* object, bool owned);

    // --- What the tree template uses ---
    ZTreeControlItem* GetParent() const { return parent; }
    bool HasNextSibling() const { return next != nullptr; }
    int32_t GetDepth() const { return depth; }
    uint32_t GetState() const { return state; }
    void SetState(uint32_t bits) { state = bits; }
    int32_t GetChildCount() const { return children.Count(); }
    ZTreeControlItem* GetChild(int32_t index) const { return children[index]; }
    bool HasChildren() const { return children.Count() > 0; }
    void SetOpen(bool open) { state = open ? state | 0x10u : state & ~0x10u; }
    ZCaptionPtr GetCaption() const { return caption; }
    ZString GetIdentifyingText() const;

    ZTreeControlItem* parent = nullptr;
    ZTreeControlItem* next = nullptr;
    ZTreeControlItem* previous = nullptr;
    int32_t depth = 0;
    ZTreeControlItemArray children;
    uint32_t state = kNewState;
    ZCaptionPtr caption;
    int32_t objectKind = kObjectNone;
    ZTreeItemObject* object = nullptr;
    bool ownsObject = false;
};
