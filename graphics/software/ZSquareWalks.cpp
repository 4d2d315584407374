// The generic body of the floating line's walks inside the clip: the
// samples as LineFLoop paints them.

#include "graphics/software/ZLineLoops.h"
#include "graphics/software/ZSquareWalkKernels.h"

void kernels::generic::AlphaBlendSquareWalks(uint32_t* pixels, int64_t width, const ZSquareWalks& walks,
                                             int32_t n, uint32_t color) {
    using Loop = LineFLoop<kBlendAlphaBlend>;
    const ZColor ink{color};
    const zline::SquareInk lanes(ink);
    ZColor* const first = reinterpret_cast<ZColor*>(pixels);
    for (int32_t k = 0; k < n; ++k)
        Loop::WalkSamples(
            ZPointD{walks.ax[k], walks.ay[k]}, ZPointD{walks.bx[k], walks.by[k]}, walks.sx[k],
            walks.sy[k], [&](double x, double y) __attribute__((always_inline)) {
                Loop::PaintInside(first, width, x, y, ink, lanes);
            });
}

TZ_KERNEL_GENERIC_AVX2_AVX512(AlphaBlendSquareWalks);
