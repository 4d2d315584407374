#include <cassert>

#include "dsp/ZKernelAvx512.h"
#include "dsp/filters/ZFilterSections.h"

#define TZ_ASSERT_WORK_BUFFER(condition) assert(condition)

// The AVX2 bodies' operations in the same order, four doubles a vector: the
// same bits. The kernels without an AVX-512 body of their own are built here
// too but bound nowhere.
namespace kernels::TZ_AVX512_NAMESPACE {
#include "dsp/filters/ZFilterSectionsWide.inc"
} // namespace kernels::TZ_AVX512_NAMESPACE
