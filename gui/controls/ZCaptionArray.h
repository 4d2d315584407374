#pragma once
// ZCaptionArray: shared captions collected in order, each element holding
// one reference; the value menus gather their entries in one.

#include <cstdint>
#include <vector>

#include "base/ZCaption.h"

class ZCaptionArray {
public:
    ZCaptionArray() = default;
    ZCaptionArray(const ZCaptionArray&) = delete;
    ZCaptionArray& operator=(const ZCaptionArray&) = delete;
    ~ZCaptionArray() { Clear(true); }

    // One more reference to the caption.
    void Add(const ZCaptionPtr& caption) { items_.push_back(caption); }
    int32_t Count() const { return (int32_t)items_.size(); }
    ZCaptionPtr& operator[](int32_t index) { return items_[(size_t)index]; }
    const ZCaptionPtr& operator[](int32_t index) const { return items_[(size_t)index]; }

    // Drops every reference; with freeStorage the storage goes too.
    void Clear(bool freeStorage) {
        items_.clear();
        if (freeStorage) items_.shrink_to_fit();
    }
    // Hands every reference over to the caller and leaves the array empty.
    std::vector<ZCaptionPtr> Detach() {
        std::vector<ZCaptionPtr> out;
        out.swap(items_);
        return out;
    }

private:
    std::vector<ZCaptionPtr> items_;
};
