#pragma once
// The framework's one family of growable arrays.
//
// Every array is {data, int32 capacity, int32 count}, grows in powers of two
// and moves its elements as plain bytes (reallocation, block moves), never by
// copy construction. Storage is a plain heap block, a 32-byte-aligned heap
// block, or (ZSmallArray and its relatives) N elements inside the array object
// with a heap block only beyond N. Elements must therefore be relocatable by
// a byte copy: declare it for a type with
//     template <> struct ZRelocatable<MyType> : std::true_type {};
// An element type that keeps a pointer into itself (an inline array) provides
// ReaimAfterMove(), which the arrays call after every byte move.
//
// All sorts share one stable bottom-up merge sort (ZMergeSort).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/ZString.h"

template <class T> struct ZRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>> {};
// Inline text lives in the object and heap text behind a pointer; nothing
// points into the string object itself.
template <int N> struct ZRelocatable<ZStringT<N>> : std::true_type {};
template <> struct ZRelocatable<ZString> : std::true_type {};
// The owned pointer is all a unique_ptr with the plain deleter holds.
template <class T> struct ZRelocatable<std::unique_ptr<T>> : std::true_type {};

namespace zarray_detail {

// Sort buffers below this size live on the stack.
inline constexpr size_t kSortStackLimit = 204800;

// Smallest power of two that is at least n (n >= 1); values above 2^30 have
// no int32 power of two above them and stay as they are.
int32_t RoundUpPow2(int32_t n);
// The capacity FitCapacity aims at for a count and a threshold.
inline int32_t FitTarget(int32_t count, int32_t threshold) {
    return count <= threshold ? count : RoundUpPow2(count);
}

// Heap blocks; allocation failure throws std::bad_alloc.
void* Reallocate(void* block, size_t oldBytes, size_t newBytes, bool aligned);
void Free(void* block, bool aligned) noexcept;

[[noreturn]] void ThrowIndexOutOfRange();

// The merge sort over raw elements of `size` bytes. rightFirst(left, right)
// says whether the right element must come before the left one; it must not
// throw. Returns whether the buffer came from the heap (for tests).
using RightFirstFn = bool (*)(const void* left, const void* right, void* context);
bool MergeSort(void* data, int32_t n, size_t size, size_t align, RightFirstFn rightFirst, void* context);

template <class T>
concept NeedsReaim = requires(T& t) {
    t.ReaimAfterMove();
};

template <class T> inline void Reaim(T* p, int32_t n) noexcept {
    if constexpr (NeedsReaim<T>)
        for (int32_t i = 0; i < n; ++i)
            p[i].ReaimAfterMove();
}

template <class T, int N, size_t Align> struct InlineSlots {
    alignas(Align) unsigned char bytes[sizeof(T) * N];
    T* Get() noexcept { return reinterpret_cast<T*>(bytes); }
};
template <class T, size_t Align> struct InlineSlots<T, 0, Align> {
    T* Get() noexcept { return nullptr; }
};

// What releasing an element means, per array kind.
struct DestroyValues {
    template <class T> static void Release(T& v) noexcept {
        if constexpr (!std::is_trivially_destructible_v<T>) v.~T();
    }
};
struct DeleteObjects {
    template <class P> static void Release(P& p) noexcept {
        delete p;
        p = nullptr;
    }
};
struct HoldPointers {
    template <class P> static void Release(P&) noexcept {}
};

} // namespace zarray_detail

template <class T>
concept ZByteMovable = ZRelocatable<T>::value || zarray_detail::NeedsReaim<T>;

// The one stable bottom-up merge sort. rightFirst(left, right) returns true
// when the right element must come before the left one; ties keep order.
template <class T, class RightFirst> bool ZMergeSort(T* data, int32_t n, RightFirst rightFirst) {
    static_assert(ZByteMovable<T>, "sorted elements are moved as bytes");
    if (n < 2) return false;
    auto thunk = [](const void* l, const void* r, void* ctx) noexcept -> bool {
        return (*static_cast<RightFirst*>(ctx))(*static_cast<const T*>(l), *static_cast<const T*>(r));
    };
    bool heap = zarray_detail::MergeSort((void*)data, n, sizeof(T), alignof(T), thunk, &rightFirst);
    zarray_detail::Reaim(data, n);
    return heap;
}

// The common body of every array: storage, growth, access, insertion,
// removal and sorting. N > 0 gives the inline form; AlignedHeap picks the
// 32-byte-aligned allocator; Ops says what releasing an element does.
template <class T, int N, bool AlignedHeap, class Ops> class ZArrayCore {
    static_assert(ZByteMovable<T>, "array elements are moved as bytes");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    static constexpr int32_t kInlineCount = N;
    // Up to this count capacities are exact; above it, powers of two.
    static constexpr int32_t kThreshold = N > 2 ? N : 2;

    ZArrayCore() noexcept = default;
    ZArrayCore(const ZArrayCore&) = delete;
    ZArrayCore& operator=(const ZArrayCore&) = delete;
    ZArrayCore(ZArrayCore&& o) noexcept { TakeFrom(o); }
    ZArrayCore& operator=(ZArrayCore&& o) noexcept {
        if (this != &o) {
            Clear(false, true);
            TakeFrom(o);
        }
        return *this;
    }
    ~ZArrayCore() { Clear(false, true); }

    int32_t Count() const noexcept { return count_; }
    int32_t Capacity() const noexcept { return capacity_; }
    bool IsEmpty() const noexcept { return count_ == 0; }
    T* Data() noexcept { return data_; }
    const T* Data() const noexcept { return data_; }
    bool UsesInlineStorage() const noexcept { return N > 0 && capacity_ >= 1 && capacity_ <= N; }

    T& operator[](int32_t i) noexcept { return data_[i]; }
    const T& operator[](int32_t i) const noexcept { return data_[i]; }
    // Checked access: "Index out of range." for a bad index.
    T& At(int32_t i) {
        if (i < 0 || i >= count_) zarray_detail::ThrowIndexOutOfRange();
        return data_[i];
    }
    const T& At(int32_t i) const {
        if (i < 0 || i >= count_) zarray_detail::ThrowIndexOutOfRange();
        return data_[i];
    }
    T& Last() noexcept { return data_[count_ - 1]; }
    const T& Last() const noexcept { return data_[count_ - 1]; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + count_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + count_; }

    // Room for at least n elements; above the threshold n is rounded up to a
    // power of two. Never shrinks.
    void Reserve(int32_t n) {
        if (n > kThreshold) n = zarray_detail::RoundUpPow2(n);
        if (capacity_ < n) SetCapacity(n);
    }

    // Exactly n elements of room. Elements beyond n are released first.
    void SetCapacity(int32_t n) {
        if (n < 0) n = 0;
        if (n < count_) {
            ReleaseRange(n, count_);
            count_ = n;
        }
        if (n == capacity_) return;
        if (n == 0) {
            if (OnHeap()) zarray_detail::Free(data_, AlignedHeap);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        if constexpr (N > 0) {
            if (n <= N) {
                if (OnHeap()) {
                    T* block = data_;
                    std::memcpy((void*)InlineData(), (const void*)block, sizeof(T) * (size_t)count_);
                    zarray_detail::Free(block, AlignedHeap);
                }
                data_ = InlineData();
                capacity_ = n;
                zarray_detail::Reaim(data_, count_);
                return;
            }
            if (UsesInlineStorage()) {
                T* block = static_cast<T*>(
                    zarray_detail::Reallocate(nullptr, 0, sizeof(T) * (size_t)n, AlignedHeap));
                std::memcpy((void*)block, (const void*)data_, sizeof(T) * (size_t)count_);
                data_ = block;
                capacity_ = n;
                zarray_detail::Reaim(data_, count_);
                return;
            }
        }
        void* old = OnHeap() ? (void*)data_ : nullptr;
        size_t oldBytes = old ? sizeof(T) * (size_t)capacity_ : 0;
        data_ = static_cast<T*>(zarray_detail::Reallocate(old, oldBytes, sizeof(T) * (size_t)n, AlignedHeap));
        capacity_ = n;
        zarray_detail::Reaim(data_, count_);
    }

    // The capacity the count needs: the count itself up to the threshold,
    // else the next power of two. An empty array gives up its storage.
    void FitCapacity() {
        int32_t target = zarray_detail::FitTarget(count_, kThreshold);
        if (target != capacity_) SetCapacity(target);
    }

    // Releases every element unless detaching; with freeStorage the storage
    // goes as by SetCapacity(0).
    void Clear(bool detach = false, bool freeStorage = false) noexcept {
        if (!detach) ReleaseRange(0, count_);
        if constexpr (std::is_pointer_v<T>)
            if (count_ > 0) std::memset((void*)data_, 0, sizeof(T) * (size_t)count_);
        count_ = 0;
        if (freeStorage && capacity_ != 0) {
            if (OnHeap()) zarray_detail::Free(data_, AlignedHeap);
            data_ = nullptr;
            capacity_ = 0;
        }
    }

    // Removes the element at index (released unless detaching); the later
    // elements move down; with shrink the capacity is fitted afterwards.
    void RemoveAt(int32_t index, bool detach = false, bool shrink = false) {
        if (index < 0 || index >= count_) zarray_detail::ThrowIndexOutOfRange();
        if (!detach) Ops::Release(data_[index]);
        int32_t after = count_ - index - 1;
        if (after > 0) {
            std::memmove((void*)(data_ + index), (const void*)(data_ + index + 1), sizeof(T) * (size_t)after);
            zarray_detail::Reaim(data_ + index, after);
        }
        --count_;
        if (shrink) FitCapacity();
    }

    // Appends a copy (or the moved value); returns its index. An array (a
    // literal) becomes a T where it is written, through the second form, so
    // that a T which borrows literals is made where it can tell them apart.
    template <class U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_array_v<std::remove_reference_t<U>>) int32_t
        Add(U&& value) {
        return Insert(count_, std::forward<U>(value));
    }
    int32_t Add(T&& value) { return Insert(count_, std::move(value)); }

    // Inserts before the element at index, clamped to 0..count; returns the
    // index used.
    int32_t Insert(int32_t index, T&& value) { return Insert<T>(index, std::move(value)); }
    template <class U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_array_v<std::remove_reference_t<U>>) int32_t
        Insert(int32_t index, U&& value) {
        // The new element is made before the storage moves, so a value taken
        // from this array stays valid.
        alignas(T) unsigned char raw[sizeof(T)];
        T* made = ::new ((void*)raw) T(std::forward<U>(value));
        if (index < 0) index = 0;
        if (index > count_) index = count_;
        T* slot;
        try {
            slot = OpenGap(index);
        } catch (...) {
            made->~T();
            throw;
        }
        std::memcpy((void*)slot, raw, sizeof(T));
        zarray_detail::Reaim(slot, 1);
        return index;
    }

    template <class... A> T& Emplace(A&&... args) {
        Add(T(std::forward<A>(args)...));
        return data_[count_ - 1];
    }

    // Stable sort; the right element goes first when less(right, left).
    template <class Less> void Sort(Less less) {
        ZMergeSort(data_, count_, [&](const T& l, const T& r) { return less(r, l); });
    }
    // Stable sort by a three-way comparator; the right element goes first
    // when cmp(left, right) is positive.
    template <class Cmp> void SortWith(Cmp cmp) {
        ZMergeSort(data_, count_, [&](const T& l, const T& r) { return cmp(l, r) > 0; });
    }

    // After this array object itself was moved as bytes: points data back at
    // the inline elements when they are in use.
    void ReaimAfterMove() noexcept {
        if constexpr (N > 0) {
            if (UsesInlineStorage()) {
                data_ = InlineData();
                zarray_detail::Reaim(data_, count_);
            }
        }
    }

protected:
    static constexpr size_t kSlotAlign = AlignedHeap ? (alignof(T) > 32 ? alignof(T) : 32) : alignof(T);

    T* InlineData() noexcept { return inline_.Get(); }
    bool OnHeap() const noexcept { return capacity_ > N; }

    void ReleaseRange(int32_t from, int32_t to) noexcept {
        for (int32_t i = from; i < to; ++i)
            Ops::Release(data_[i]);
    }

    // Makes room at index and shifts the later elements up; the slot is raw.
    T* OpenGap(int32_t index) {
        Reserve(count_ + 1);
        int32_t after = count_ - index;
        if (after > 0) {
            std::memmove((void*)(data_ + index + 1), (const void*)(data_ + index), sizeof(T) * (size_t)after);
            zarray_detail::Reaim(data_ + index + 1, after);
        }
        ++count_;
        return data_ + index;
    }

    void TakeFrom(ZArrayCore& o) noexcept {
        if (o.UsesInlineStorage()) {
            std::memcpy((void*)InlineData(), (const void*)o.data_, sizeof(T) * (size_t)o.count_);
            data_ = InlineData();
            zarray_detail::Reaim(data_, o.count_);
        } else {
            data_ = o.data_;
        }
        capacity_ = o.capacity_;
        count_ = o.count_;
        o.data_ = nullptr;
        o.capacity_ = 0;
        o.count_ = 0;
    }

    // Copies another array's elements (copy construction) after this one's.
    void AppendCopies(const ZArrayCore& o) {
        if (&o == this) {
            int32_t n = count_;
            Reserve(count_ + n);
            for (int32_t i = 0; i < n; ++i)
                Add(data_[i]);
            return;
        }
        Reserve(count_ + o.count_);
        for (int32_t i = 0; i < o.count_; ++i)
            Add(o.data_[i]);
    }

    T* data_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    [[no_unique_address]] zarray_detail::InlineSlots<T, N, kSlotAlign> inline_;
};

// ---------------------------------------------------------------------------
// Value arrays

// A value array with N elements inline; heap block plain or 32-byte aligned.
template <class T, int N, bool AlignedHeap = false>
class ZSmallArray : public ZArrayCore<T, N, AlignedHeap, zarray_detail::DestroyValues> {
    static_assert(N > 0, "the small array keeps at least one element inline");
    using Base = ZArrayCore<T, N, AlignedHeap, zarray_detail::DestroyValues>;

public:
    ZSmallArray() noexcept = default;
    ZSmallArray(const ZSmallArray& o) : Base() { this->AppendCopies(o); }
    ZSmallArray(ZSmallArray&&) noexcept = default;
    ZSmallArray& operator=(const ZSmallArray& o) {
        if (this != &o) {
            this->Clear();
            this->AppendCopies(o);
        }
        return *this;
    }
    ZSmallArray& operator=(ZSmallArray&&) noexcept = default;
};

// Plain values in 32-byte-aligned storage, for data that vector kernels read.
// Callers may reserve, set the count and write the elements in place.
template <class T> class ZAlignedArray : public ZArrayCore<T, 0, true, zarray_detail::DestroyValues> {
    static_assert(std::is_trivially_copyable_v<T>, "aligned arrays hold plain values");
    using Base = ZArrayCore<T, 0, true, zarray_detail::DestroyValues>;

public:
    ZAlignedArray() noexcept = default;
    ZAlignedArray(const ZAlignedArray& o) : Base() { CopyFrom(o); }
    ZAlignedArray(ZAlignedArray&&) noexcept = default;
    ZAlignedArray& operator=(const ZAlignedArray& o) {
        if (this != &o) {
            this->count_ = 0;
            CopyFrom(o);
        }
        return *this;
    }
    ZAlignedArray& operator=(ZAlignedArray&&) noexcept = default;

    // Reserves when needed; new elements are left as they are in memory.
    void SetCount(int32_t n) {
        if (n < 0) n = 0;
        this->Reserve(n);
        this->count_ = n;
    }
    // Plain values have nothing to release: the flag asks only for shrinking.
    void RemoveAt(int32_t index, bool shrink = false) { Base::RemoveAt(index, false, shrink); }

private:
    void CopyFrom(const ZAlignedArray& o) {
        this->Reserve(o.count_);
        if (o.count_) std::memcpy(this->data_, o.data_, sizeof(T) * (size_t)o.count_);
        this->count_ = o.count_;
    }
};

// Bytes in a 32-byte-aligned block: Reserve rounds requests above 2 up to a
// power of two and keeps the bytes held; a capacity of 0 frees the block.
using ZByteArray = ZAlignedArray<uint8_t>;

// ---------------------------------------------------------------------------
// Texts

class ZStringArray : public ZArrayCore<ZString, 0, false, zarray_detail::DestroyValues> {
    using Base = ZArrayCore<ZString, 0, false, zarray_detail::DestroyValues>;

public:
    ZStringArray() noexcept = default;
    // Copies share long texts with the source.
    ZStringArray(const ZStringArray& o);
    ZStringArray(ZStringArray&&) noexcept = default;
    ZStringArray& operator=(const ZStringArray& o);
    ZStringArray& operator=(ZStringArray&&) noexcept = default;

    // Appends copies of the other array's elements, reserving once.
    void AddAll(const ZStringArray& other) { AppendCopies(other); }
    // First element equal to the text without regard to the case of A-Z
    // (and to accents); -1 when none.
    int32_t FindNoCase(const ZTextRef& text) const;
    // Ascending by CompareNoCase, stable.
    using Base::Sort;
    void Sort();
    // The elements with the separator between each two.
    ZString Join(const ZTextRef& separator) const;

    void CopyFrom(const ZStringArray& other) { *this = other; }
    // Binary search in [first, last] of a range sorted by CompareNoCase; -1 when absent.
    int32_t FindSorted(int32_t first, int32_t last, const ZTextRef& text) const;
    // Inserts a copy at its place in an array sorted by CompareNoCase; returns its index.
    int32_t InsertSorted(const ZString& text);
};

// A key with an optional owned record of two texts, held inline four at a time.
struct ZStringTableRecord {
    ZString first;
    ZString second;
};
struct ZStringTableEntry {
    ZString key;
    ZStringTableRecord* record = nullptr;
};
template <> struct ZRelocatable<ZStringTableEntry> : std::true_type {};

namespace zarray_detail {
struct ReleaseTableEntry {
    static void Release(ZStringTableEntry& e) noexcept {
        delete e.record;
        e.record = nullptr;
        e.key.~ZString();
    }
};
} // namespace zarray_detail

class ZStringTable : public ZArrayCore<ZStringTableEntry, 4, false, zarray_detail::ReleaseTableEntry> {
public:
    ZStringTable() noexcept = default;
    ZStringTable(ZStringTable&&) noexcept = default;
    ZStringTable& operator=(ZStringTable&&) noexcept = default;

    // Appends a key without a record, or with a record of two texts.
    int32_t Add(const ZString& key);
    int32_t Add(const ZString& key, const ZString& first, const ZString& second);
};

// Tables held by value; clearing (unless detaching) clears every table with
// its storage.
class ZStringTableArray : public ZArrayCore<ZStringTable, 0, false, zarray_detail::DestroyValues> {
public:
    ZStringTableArray() noexcept = default;
    ZStringTableArray(ZStringTableArray&&) noexcept = default;
    ZStringTableArray& operator=(ZStringTableArray&&) noexcept = default;
    // Appends an empty table.
    ZStringTable& AddTable() { return Emplace(); }
};

// ---------------------------------------------------------------------------
// Pointer arrays

namespace zarray_detail {
// Moves the pointer at from to position to (both clamped), shifting those
// between; returns the position used.
template <class P> int32_t MovePointer(P* data, int32_t count, int32_t from, int32_t to) {
    if (count <= 0) return 0;
    if (from < 0) from = 0;
    if (from >= count) from = count - 1;
    if (to < 0) to = 0;
    if (to >= count) to = count - 1;
    P moved = data[from];
    if (from < to)
        std::memmove((void*)(data + from), (const void*)(data + from + 1), sizeof(P) * (size_t)(to - from));
    else if (to < from)
        std::memmove((void*)(data + to + 1), (const void*)(data + to), sizeof(P) * (size_t)(from - to));
    data[to] = moved;
    return to;
}
template <class P> int32_t IndexOfPointer(P const* data, int32_t count, const void* p) {
    for (int32_t i = 0; i < count; ++i)
        if ((const void*)data[i] == p) return i;
    return -1;
}
} // namespace zarray_detail

// Owns its objects: removing or clearing deletes them (unless detaching),
// through T's destructor (virtual where T is a base).
template <class T> class ZObjectArray : public ZArrayCore<T*, 0, false, zarray_detail::DeleteObjects> {
    using Base = ZArrayCore<T*, 0, false, zarray_detail::DeleteObjects>;

public:
    ZObjectArray() noexcept = default;
    ZObjectArray(ZObjectArray&&) noexcept = default;
    ZObjectArray& operator=(ZObjectArray&&) noexcept = default;

    using Base::Add;
    using Base::Insert;
    int32_t Add(std::unique_ptr<T> object) {
        int32_t i = Base::Add(object.get());
        object.release();
        return i;
    }
    int32_t Insert(int32_t index, std::unique_ptr<T> object) {
        int32_t i = Base::Insert(index, object.get());
        object.release();
        return i;
    }
    int32_t IndexOf(const T* object) const {
        return zarray_detail::IndexOfPointer(this->data_, this->count_, object);
    }
    int32_t Move(int32_t from, int32_t to) {
        return zarray_detail::MovePointer(this->data_, this->count_, from, to);
    }

    // Stable, ascending by the int32 key each object begins with.
    void SortByKey() {
        static_assert(std::is_standard_layout_v<T>, "the key is the first field of a standard-layout record");
        SortByKey([](const T& o) { return *reinterpret_cast<const int32_t*>(&o); });
    }
    // Stable, ascending by an int32 key read from each object.
    template <class Key> void SortByKey(Key key) {
        ZMergeSort(this->data_, this->count_,
                   [&](T* l, T* r) { return (int32_t)key(*r) < (int32_t)key(*l); });
    }
};

// Owned texts held by pointer.
using ZStringPtrArray = ZObjectArray<ZString>;

// Holds pointers only; never deletes (detach flags change nothing).
template <class T> class ZPointerArray : public ZArrayCore<T*, 0, false, zarray_detail::HoldPointers> {
    using Base = ZArrayCore<T*, 0, false, zarray_detail::HoldPointers>;

public:
    ZPointerArray() noexcept = default;
    ZPointerArray(const ZPointerArray& o) : Base() { this->AppendCopies(o); }
    ZPointerArray(ZPointerArray&&) noexcept = default;
    ZPointerArray& operator=(const ZPointerArray& o) {
        if (this != &o) {
            this->Clear();
            this->AppendCopies(o);
        }
        return *this;
    }
    ZPointerArray& operator=(ZPointerArray&&) noexcept = default;

    int32_t IndexOf(const T* p) const { return zarray_detail::IndexOfPointer(this->data_, this->count_, p); }
    int32_t Move(int32_t from, int32_t to) {
        return zarray_detail::MovePointer(this->data_, this->count_, from, to);
    }
    // Nothing is deleted: the flag asks only for refitting the storage.
    void RemoveAt(int32_t index, bool shrink = false) { Base::RemoveAt(index, true, shrink); }
};
