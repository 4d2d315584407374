#pragma once
// ZAttachmentTable: a few tagged slots in which other services keep values or
// objects per owner (controls, commands, images) under four-letter tags.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/ZException.h"

namespace zattachment_detail {
template <class T> void DeleteAs(void* object) {
    delete static_cast<T*>(object);
}
} // namespace zattachment_detail

template <int N> class ZAttachmentTable {
public:
    enum : int32_t { kFree = -1 };
    enum : int32_t { kEmpty = 0, kValue = 1, kObject = 2 };

    struct Slot {
        int32_t tag = kFree;
        int32_t kind = kEmpty;
        union {
            intptr_t value = 0;
            void* object;
        };
        uint8_t owned = 0;
        // How an owned object is destroyed: through its own (virtual) destructor.
        void (*destroy)(void*) = nullptr;
    };

    ZAttachmentTable() = default;
    ZAttachmentTable(const ZAttachmentTable&) = delete;
    ZAttachmentTable& operator=(const ZAttachmentTable&) = delete;
    ~ZAttachmentTable() { ReleaseAll(); }

    // A four-letter tag as the little-endian value of its letters.
    static constexpr int32_t Tag(const char (&letters)[5]) {
        return (int32_t)((uint32_t)(uint8_t)letters[0] | (uint32_t)(uint8_t)letters[1] << 8 |
                         (uint32_t)(uint8_t)letters[2] << 16 | (uint32_t)(uint8_t)letters[3] << 24);
    }

    // The slot holding the tag, or -1. The search starts at the exclusive-or
    // of the tag's four bytes and probes onwards.
    int32_t Find(int32_t tag) const {
        const int32_t start = StartSlot(tag);
        if (tag == kFree) return FreeSlotFrom(start);
        // Only slots in use are read, in probe order: most tables hold
        // nothing or one object, and a miss would otherwise step through
        // every slot.
        for (uint32_t pending = InProbeOrder(start); pending != 0; pending &= pending - 1) {
            const int32_t k = (start + std::countr_zero(pending)) % N;
            if (slots_[k].tag == tag) return k;
        }
        return -1;
    }
    bool Has(int32_t tag) const { return Find(tag) >= 0; }
    bool Empty() const { return used_ == 0; }
    void* GetObject(int32_t tag) const {
        const int32_t k = Find(tag);
        return k >= 0 && slots_[k].kind == kObject ? slots_[k].object : nullptr;
    }
    intptr_t GetValue(int32_t tag, intptr_t fallback = 0) const {
        const int32_t k = Find(tag);
        return k >= 0 && slots_[k].kind == kValue ? slots_[k].value : fallback;
    }

    // Stores over the tag's slot (an owned object there is deleted) or takes
    // the first free slot from the tag's start on.
    template <class T> void SetObject(int32_t tag, T* object, bool owned) {
        Slot& s = Claim(tag);
        s.kind = kObject;
        s.object = object;
        s.owned = owned ? 1 : 0;
        s.destroy = owned ? &zattachment_detail::DeleteAs<T> : nullptr;
    }
    void SetValue(int32_t tag, intptr_t value) {
        Slot& s = Claim(tag);
        s.kind = kValue;
        s.value = value;
    }
    // Frees the tag's slot, deleting an owned object.
    void Remove(int32_t tag) {
        const int32_t k = Find(tag);
        if (k >= 0) ReleaseSlot(k);
    }
    // Frees every slot, deleting owned objects.
    void ReleaseAll() {
        for (int32_t k = 0; k < N && used_ != 0; ++k)
            if (used_ >> k & 1u) ReleaseSlot(k);
    }
    // A slot never used reads as free.
    const Slot& At(int32_t index) const {
        static const Slot free{};
        return slots_ ? slots_[index] : free;
    }

private:
    // The bits of the slots in use turned so that bit i is slot (start + i) % N.
    uint32_t InProbeOrder(int32_t start) const {
        if (start == 0) return used_;
        const uint32_t all = N == 32 ? ~0u : (1u << N % 32) - 1;
        return (used_ >> start | used_ << (N - start)) & all;
    }
    int32_t FreeSlotFrom(int32_t start) const {
        for (int32_t i = 0; i < N; ++i)
            if (!(used_ >> (start + i) % N & 1u)) return (start + i) % N;
        return -1;
    }
    static int32_t StartSlot(int32_t tag) {
        const uint32_t t = (uint32_t)tag;
        return (int32_t)(((t ^ t >> 8 ^ t >> 16 ^ t >> 24) & 0xFF) % N);
    }
    Slot& Claim(int32_t tag) {
        int32_t k = Find(tag);
        if (k >= 0) {
            ReleaseSlot(k);
        } else {
            k = FreeSlotFrom(StartSlot(tag));
            if (k < 0) throw ZException("No free attachment slot.", kZErrGeneral);
            if (!slots_) slots_.reset(new Slot[N]);
        }
        slots_[k].tag = tag;
        used_ |= 1u << k;
        return slots_[k];
    }
    void ReleaseSlot(int32_t k) {
        Slot& s = slots_[k];
        void* object = s.kind == kObject && s.owned ? s.object : nullptr;
        void (*destroy)(void*) = s.destroy;
        s = Slot();
        used_ &= ~(1u << k);
        // The slot is free before the object goes, so a destructor that looks
        // at the table finds nothing half-released.
        if (object && destroy) destroy(object);
    }

    // Made by the first tag stored: most owners never hold one, and a table
    // of sixteen slots is eight cache lines to write for each of them.
    std::unique_ptr<Slot[]> slots_;
    uint32_t used_ = 0; // bit k: slot k holds a tag
    static_assert(N <= 32, "one bit per slot");
};
