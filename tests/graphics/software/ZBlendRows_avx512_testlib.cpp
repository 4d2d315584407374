// The AVX-512 body of the blend rows once more, on the emulation layer, so
// that tests run it on any processor.
#define TZ_KERNEL_AVX512_EMULATION 1
#include "graphics/software/ZBlendRows_avx512.cpp"
