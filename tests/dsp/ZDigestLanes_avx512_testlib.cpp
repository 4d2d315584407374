// The AVX-512 bodies once more, on the emulation layer, so that tests run
// them on any processor.
#define TZ_KERNEL_AVX512_EMULATION 1
#include "dsp/ZDigestLanes_avx512.cpp"
