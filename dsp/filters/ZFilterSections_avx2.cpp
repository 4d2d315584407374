/*
 * Compiles the shared wide section bodies into kernels::avx2.
 */
#include <cassert>

#include "dsp/ZKernelAvx2.h"
#include "dsp/filters/ZFilterSections.h"

// Under NDEBUG the condition is never evaluated.
#define TZ_ASSERT_WORK_BUFFER(condition) assert(condition)

namespace kernels::avx2 {
#include "dsp/filters/ZFilterSectionsWide.inc"
} // namespace kernels::avx2
