/*
 * Backs the array templates with their non-template parts: heap blocks, a merge sort over raw
 * bytes, and several members of the string array and string table. ZArrayCore gets heap blocks
 * from Reallocate and returns them through Free. ZMergeSort hands its comparison to MergeSort as a
 * function pointer; that picks a stack or heap buffer, and MergePasses does the merging. Elements
 * travel as bytes with no constructor run, so the templates re-aim inner pointers afterwards.
 */
#include "base/ZArray.h"

#include <alloca.h>
#include <cstdlib>

#include "base/ZException.h"

namespace zarray_detail {

// Filling every bit below the top bit of n - 1 and adding one gives the power: 5 becomes 4, 7,
// then 8. The decrement lets an exact power such as 8 map to itself.
int32_t RoundUpPow2(int32_t n) {
    if (n <= 1) return n;
    if (n > 0x40000000) return n;
    uint32_t v = (uint32_t)n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return (int32_t)(v + 1);
}

namespace {
constexpr size_t kAlignment = 32;

void* AllocateAligned(size_t bytes) {
    void* p = nullptr;
    if (posix_memalign(&p, kAlignment, bytes) != 0 || !p) throw std::bad_alloc();
    return p;
}
} // namespace

// On failure either branch throws with the old block intact, so the caller's array stays usable.
// The aligned branch copies by hand because realloc does not promise 32-byte alignment.
void* Reallocate(void* block, size_t oldBytes, size_t newBytes, bool aligned) {
    if (!aligned) {
        void* p = std::realloc(block, newBytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* p = AllocateAligned(newBytes);
    if (block) {
        std::memcpy(p, block, oldBytes < newBytes ? oldBytes : newBytes);
        std::free(block);
    }
    return p;
}

// Blocks from realloc and posix_memalign both go back through free, so the flag changes nothing.
void Free(void* block, bool) noexcept {
    std::free(block);
}

void ThrowIndexOutOfRange() {
    throw ZException(ZString(), ZString("Index out of range."), 0);
}

namespace {
// kSize > 0 fixes the element size, so that moving one element is a few
// register moves instead of a call; 0 takes it from size.
template <size_t kSize>
void MergePassesOf(unsigned char* data, unsigned char* buffer, int32_t n, size_t elementSize,
                   RightFirstFn rightFirst, void* context) {
    const size_t size = kSize ? kSize : elementSize;
    unsigned char* src = data;
    unsigned char* dst = buffer;
    // Each pass merges runs of w into runs of 2w. With n = 5, w is 1, 2, then 4; at w = 1 element
    // 4 has no partner, so mid and end are both 5 and it moves as a leftover.
    for (int64_t w = 1; w < n; w *= 2) {
        for (int64_t i = 0; i < n; i += 2 * w) {
            int64_t mid = i + w < n ? i + w : n;
            int64_t end = i + 2 * w < n ? i + 2 * w : n;
            int64_t l = i, r = mid, o = i;
            while (l < mid && r < end) {
                // The right element goes first only when it must; a tie keeps the left one first.
                if (rightFirst(src + (size_t)l * size, src + (size_t)r * size, context)) {
                    std::memcpy(dst + (size_t)o * size, src + (size_t)r * size, size);
                    ++r;
                } else {
                    std::memcpy(dst + (size_t)o * size, src + (size_t)l * size, size);
                    ++l;
                }
                ++o;
            }
            // What is left of one run moves as one block, without comparisons.
            if (l < mid) {
                std::memcpy(dst + (size_t)o * size, src + (size_t)l * size, (size_t)(mid - l) * size);
                o += mid - l;
            }
            if (r < end)
                std::memcpy(dst + (size_t)o * size, src + (size_t)r * size, (size_t)(end - r) * size);
        }
        unsigned char* t = src;
        src = dst;
        dst = t;
    }
    // An odd number of passes, such as three for n = 5, leaves the result in the buffer.
    if (src != data) std::memcpy(data, src, (size_t)n * size);
}

void MergePasses(unsigned char* data, unsigned char* buffer, int32_t n, size_t size, RightFirstFn rightFirst,
                 void* context) {
    switch (size) {
    case 4:
        return MergePassesOf<4>(data, buffer, n, size, rightFirst, context);
    case 8:
        return MergePassesOf<8>(data, buffer, n, size, rightFirst, context);
    case 16:
        return MergePassesOf<16>(data, buffer, n, size, rightFirst, context);
    case 24:
        return MergePassesOf<24>(data, buffer, n, size, rightFirst, context);
    case 32:
        return MergePassesOf<32>(data, buffer, n, size, rightFirst, context);
    default:
        return MergePassesOf<0>(data, buffer, n, size, rightFirst, context);
    }
}
} // namespace

bool MergeSort(void* data, int32_t n, size_t size, size_t align, RightFirstFn rightFirst, void* context) {
    if (n < 2) return false;
    size_t bytes = (size_t)n * size;
    if (align < alignof(std::max_align_t)) align = alignof(std::max_align_t);
    // alloca memory lasts until this function returns, so the merge must run from here. The extra
    // align bytes leave room to round up: raw 0x1008 with align 16 gives 0x1010.
    if (bytes < kSortStackLimit) {
        // Elements are read in place from the buffer, so it keeps their alignment.
        uintptr_t raw = (uintptr_t)alloca(bytes + align);
        unsigned char* buffer = (unsigned char*)((raw + align - 1) & ~(uintptr_t)(align - 1));
        MergePasses((unsigned char*)data, buffer, n, size, rightFirst, context);
        return false;
    }
    void* buffer = nullptr;
    // Throws before any element has moved, so the data keeps its order.
    if (posix_memalign(&buffer, align, bytes) != 0 || !buffer) throw std::bad_alloc();
    MergePasses((unsigned char*)data, (unsigned char*)buffer, n, size, rightFirst, context);
    std::free(buffer);
    return true;
}

} // namespace zarray_detail

// ---------------------------------------------------------------------------
// ZStringArray

ZStringArray::ZStringArray(const ZStringArray& o) : Base() {
    AppendCopies(o);
}

ZStringArray& ZStringArray::operator=(const ZStringArray& o) {
    // On self-assignment Clear would empty the source before it is copied.
    if (this != &o) {
        Clear();
        AppendCopies(o);
    }
    return *this;
}

int32_t ZStringArray::FindNoCase(const ZTextRef& text) const {
    for (int32_t i = 0; i < count_; ++i)
        if (data_[i].CompareNoCase(0, text, 0, 2147483647) == 0) return i;
    return -1;
}

void ZStringArray::Sort() {
    ZMergeSort(data_, count_, [](const ZString& l, const ZString& r) { return l.CompareNoCase(r) > 0; });
}

ZString ZStringArray::Join(const ZTextRef& separator) const {
    if (count_ == 0) return ZString();
    if (count_ == 1) return data_[0];
    // Lengths 2, 3 and 4 with a separator of 2 total 2 * 2 + 9 = 13; 64 bits keep the sum from
    // overflowing.
    int64_t total = (int64_t)separator.length * (count_ - 1);
    for (int32_t i = 0; i < count_; ++i)
        total += data_[i].Length();
    ZString out;
    if (total < 0x3FFFFFF0) out.Reserve((int32_t)total);
    for (int32_t i = 0; i < count_; ++i) {
        // Empty elements still get their separators: "a", "" and "b" joined by "," give "a,,b".
        if (i) out.Append(separator);
        out.Append(data_[i].Ref());
    }
    return out;
}

// ---------------------------------------------------------------------------
// ZStringTable

int32_t ZStringTable::Add(const ZString& key) {
    ZStringTableEntry e;
    e.key = key;
    return ZArrayCore::Add(std::move(e));
}

int32_t ZStringTable::Add(const ZString& key, const ZString& first, const ZString& second) {
    auto record = std::make_unique<ZStringTableRecord>();
    record->first = first;
    record->second = second;
    ZStringTableEntry e;
    e.key = key;
    e.record = record.get();
    int32_t i = ZArrayCore::Add(std::move(e));
    // The array entry owns the record only once Add has succeeded; if Add throws, the unique_ptr
    // still deletes it.
    record.release();
    return i;
}
