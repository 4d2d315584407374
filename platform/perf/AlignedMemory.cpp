#include "platform/perf/AlignedMemory.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Each block is preceded by a header that remembers the size asked for, so
// that a resize knows how much to keep.
struct alignas(kVectorAlignment) BlockHeader {
    int64_t bytes;
};
static_assert(sizeof(BlockHeader) == kVectorAlignment);

BlockHeader* HeaderOf(void* block) {
    return static_cast<BlockHeader*>(block) - 1;
}

} // namespace

void* AlignedMalloc(int64_t bytes) {
    if (bytes <= 0 || (uint64_t)bytes > SIZE_MAX - 2 * sizeof(BlockHeader)) return nullptr;
    // aligned_alloc wants a multiple of the alignment.
    const size_t total =
        ((size_t)bytes + 2 * sizeof(BlockHeader) - 1) / sizeof(BlockHeader) * sizeof(BlockHeader);
    auto* header = static_cast<BlockHeader*>(std::aligned_alloc(kVectorAlignment, total));
    if (!header) return nullptr;
    header->bytes = bytes;
    return header + 1;
}

void* AlignedRealloc(void* block, int64_t bytes) {
    if (!block) return AlignedMalloc(bytes);
    if (bytes <= 0) {
        AlignedFree(block);
        return nullptr;
    }
    void* fresh = AlignedMalloc(bytes);
    if (!fresh) return nullptr;
    const int64_t old = HeaderOf(block)->bytes;
    std::memcpy(fresh, block, (size_t)(old < bytes ? old : bytes));
    AlignedFree(block);
    return fresh;
}

void AlignedFree(void* block) {
    if (block) std::free(HeaderOf(block));
}

int64_t AlignedSize(const void* block) {
    return block ? (static_cast<const BlockHeader*>(block) - 1)->bytes : 0;
}

} // namespace platform
