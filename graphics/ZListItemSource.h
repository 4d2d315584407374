#pragma once
// ZListItemSource: how a list box reaches its items: the count, the item at
// an index, the index of an item, whether an item may be moved or dragged,
// and moving one. ZListItemArray is the source over an array of item
// pointers that a list box makes for itself when it keeps its own items.

#include <cstdint>
#include <memory>

#include "base/ZArray.h"

// What a source asks of an item; the list items implement it. A plain item
// may be moved and dragged.
class ZListItemInterface {
public:
    virtual ~ZListItemInterface() = default;
    virtual bool CanMove() { return true; }
    virtual bool CanDrag() { return true; }
};

using ZListItemPointers = ZObjectArray<ZListItemInterface>;

class ZListItemSource {
public:
    virtual ~ZListItemSource() = default;
    // Lets a source refresh itself before the list measures or paints.
    virtual void Update() {}
    virtual int32_t GetCount() = 0;
    // The index is not tested: callers keep it within 0 .. GetCount() - 1.
    virtual ZListItemInterface* GetAt(int32_t index) = 0;
    // The first index holding the item; -1 when absent.
    virtual int32_t IndexOf(const ZListItemInterface* item) = 0;
    virtual bool CanMoveItem(int32_t index) = 0;
    virtual bool CanDragItem(int32_t index) = 0;
    // Both indices limited to the items; the items between shift by one.
    // Returns to.
    virtual int32_t Move(int32_t from, int32_t to) = 0;
};

class ZListItemArray : public ZListItemSource {
public:
    // A new empty array of its own, whose items it deletes.
    ZListItemArray();
    // Over the caller's array (may be null), which stays the caller's.
    explicit ZListItemArray(ZListItemPointers* borrowed);
    ~ZListItemArray() override { Release(); }
    ZListItemArray(const ZListItemArray&) = delete;
    ZListItemArray& operator=(const ZListItemArray&) = delete;

    // An own array goes with its items; a borrowed one is only dropped.
    void Release();
    ZListItemPointers* GetArray() const { return array; }
    bool IsOwned() const { return owned != nullptr; }

    int32_t GetCount() override { return array ? array->Count() : 0; }
    ZListItemInterface* GetAt(int32_t index) override { return (*array)[index]; }
    int32_t IndexOf(const ZListItemInterface* item) override { return array ? array->IndexOf(item) : -1; }
    bool CanMoveItem(int32_t index) override { return GetAt(index)->CanMove(); }
    bool CanDragItem(int32_t index) override { return GetAt(index)->CanDrag(); }
    int32_t Move(int32_t from, int32_t to) override;

private:
    std::unique_ptr<ZListItemPointers> owned;
    ZListItemPointers* array = nullptr; // owned's, or borrowed
};
