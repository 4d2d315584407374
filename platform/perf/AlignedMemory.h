#pragma once
// Blocks aligned for the widest vectors (64 bytes), for arrays that kernels
// and transforms run over.

#include <cstdint>

namespace platform {

constexpr int32_t kVectorAlignment = 64;

// A block of at least `bytes` bytes, or null when bytes is 0 or below or
// memory is exhausted. Release it with AlignedFree.
void* AlignedMalloc(int64_t bytes);

// Resizes a block from AlignedMalloc (null allocates), keeping the smaller of
// the old and new sizes; a size of 0 or below frees it and gives null. On
// failure the old block stays valid and null is returned.
void* AlignedRealloc(void* block, int64_t bytes);

// Releases a block from AlignedMalloc or AlignedRealloc; null is ignored.
void AlignedFree(void* block);

// The size a block from AlignedMalloc or AlignedRealloc was made with; 0 for null.
int64_t AlignedSize(const void* block);

} // namespace platform
