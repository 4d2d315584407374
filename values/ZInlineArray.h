#pragma once
// ZInlineArray<T, L>: a growable array that keeps up to L entries inside the
// object and moves to a 32-byte aligned heap block, sized to a power of two,
// beyond that; shrinking to L or fewer moves the entries back inside.
// Entries move through RelocateEntry: a plain copy, except that a ZValueRef
// holding its own number keeps it and stays bound to itself.

#include <cstdint>
#include <new>
#include <type_traits>

#include "base/ZException.h"
#include "platform/perf/AlignedMemory.h"
#include "values/ZValue.h"

template <class T> void RelocateEntry(T& to, const T& from) {
    to = from;
}
template <class T> void RelocateEntry(ZValueRef<T>& to, const ZValueRef<T>& from) {
    to.value = from.value;
    to.valid = from.valid;
    to.target = from.HoldsOwn() ? &to.value : from.target;
}

template <class T, int L> class ZInlineArray {
    static_assert(std::is_trivially_destructible_v<T>, "entries are dropped without destruction");

public:
    static constexpr int32_t kInner = L;

    ZInlineArray() = default;
    ZInlineArray(const ZInlineArray&) = delete;
    ZInlineArray& operator=(const ZInlineArray&) = delete;
    ~ZInlineArray() { FreeHeap(); }

    T* Data() { return data; }
    const T* Data() const { return data; }
    int32_t Count() const { return count; }
    int32_t Capacity() const { return capacity; }
    bool IsInner() const { return data == inner; }
    T& operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }

    // Room for at least n entries: n itself up to L, else the next power of two.
    void Reserve(int32_t n) {
        if (n > capacity) SetCapacity(n <= L ? n : RoundUpToPowerOfTwo(n));
    }
    // The capacity to the count rounded up to a power of two, when it differs.
    void Compact() {
        const int32_t fit = count == 0 ? 0 : RoundUpToPowerOfTwo(count);
        if (fit != capacity) SetCapacity(fit);
    }
    // n entries (at least 0); new ones are default-constructed.
    void Resize(int32_t n) {
        if (n < 0) n = 0;
        Reserve(n);
        for (int32_t i = count; i < n; ++i)
            data[i] = T();
        count = n;
    }
    T& Add(const T& entry) {
        Reserve(count + 1);
        data[count] = entry;
        return data[count++];
    }
    void Clear() { count = 0; }

    // Moves the entries to storage of exactly n entries (the heap above L).
    void SetCapacity(int32_t n) {
        if (n < 0) n = 0;
        const int32_t keep = count < n ? count : n;
        if (n == 0) {
            FreeHeap();
            data = nullptr;
        } else if (n <= L) {
            if (data != inner) {
                MoveEntries(inner, data, keep);
                FreeHeap();
            }
            data = inner;
        } else {
            T* block = static_cast<T*>(platform::AlignedMalloc((int64_t)n * (int64_t)sizeof(T)));
            if (!block) throw ZException(ZString("Out of memory."), 0);
            for (int32_t i = 0; i < n; ++i)
                new (block + i) T();
            MoveEntries(block, data, keep);
            FreeHeap();
            data = block;
        }
        capacity = n;
        count = keep;
    }

    static int32_t RoundUpToPowerOfTwo(int32_t n) {
        int32_t p = 1;
        while (p < n && p < (1 << 30))
            p <<= 1;
        return p;
    }

private:
    static void MoveEntries(T* to, const T* from, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            RelocateEntry(to[i], from[i]);
    }
    void FreeHeap() {
        if (data && data != inner) platform::AlignedFree(data);
    }

    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    T inner[L] = {};
};
