#pragma once
// Runs of pixel bytes into a window surface with streaming stores. The
// surface is only read again by the display server, and an ordinary store
// first reads every line it writes. Each body writes whole vectors from the
// destination's first boundary of its width on and plain copies around them.
// The caller fences (_mm_sfence) after its last run, before the surface is
// handed on. All give the same bytes as memcpy.

#include <cstddef>
#include <cstdint>

class ZCPUIDSource;

using ZSurfaceRunCopy = void(uint8_t* to, const uint8_t* from, size_t bytes);

namespace surfacerows {
ZSurfaceRunCopy StreamSse2, StreamAvx512, StreamAvx512Pages;
} // namespace surfacerows

// The widest body the processor level allows (AVX-512 above 8), four pages
// at a time on the processors where that was measured faster (Intel's).
ZSurfaceRunCopy* StreamingRunCopyFor(int32_t level, const ZCPUIDSource& source);
// The same for this machine's processor.
ZSurfaceRunCopy* StreamingRunCopyForLevel(int32_t level);
