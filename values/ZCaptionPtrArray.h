#pragma once
// ZCaptionPtrArray: caption holders kept by pointer, owned by the array
// unless a Clear only detaches them (their other owner keeps them then).

#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZCaption.h"

class ZCaptionPtrArray {
public:
    ZCaptionPtrArray() = default;
    ZCaptionPtrArray(const ZCaptionPtrArray&) = delete;
    ZCaptionPtrArray& operator=(const ZCaptionPtrArray&) = delete;
    ~ZCaptionPtrArray() { Clear(false, true); }

    void Add(std::unique_ptr<ZCaptionPtr> holder) { items.Add(holder.release()); }
    int32_t Count() const { return items.Count(); }
    ZCaptionPtr* operator[](int32_t i) const { return items[i]; }
    int32_t Capacity() const { return items.Capacity(); }

    // Every holder, unless only detaching, is destroyed (dropping its caption
    // reference); then the count is 0, and with freeStorage the storage goes.
    void Clear(bool onlyDetach, bool freeStorage);

private:
    ZPointerArray<ZCaptionPtr> items;
};
