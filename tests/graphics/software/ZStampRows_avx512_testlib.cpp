// The AVX-512 body of the small shapes' groups once more, on the emulation
// layer, so that tests run it on any processor.
#define TZ_KERNEL_AVX512_EMULATION 1
#include "graphics/software/ZStampRows_avx512.cpp"
