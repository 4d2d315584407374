#include "platform/gdi/GdiBlend.h"

namespace platform {

namespace {

void OverOpaqueConstant(uint32_t* d, const uint32_t* s, int64_t n, uint32_t) {
    for (int64_t i = 0; i < n; ++i)
        d[i] = GdiOverPremultiplied(d[i], s[i]);
}

void OverScaled(uint32_t* d, const uint32_t* s, int64_t n, uint32_t k) {
    for (int64_t i = 0; i < n; ++i)
        d[i] = GdiOverPremultiplied(d[i], GdiScaleBytes(s[i], k));
}

void MixConstant(uint32_t* d, const uint32_t* s, int64_t n, uint32_t k) {
    for (int64_t i = 0; i < n; ++i)
        d[i] = GdiMixConstant(d[i], s[i], k);
}

} // namespace

GdiBlendRun ChooseGdiBlendRun(uint8_t constantAlpha, bool perPixelAlpha) {
    if (!perPixelAlpha) return MixConstant;
    return constantAlpha == 255 ? OverOpaqueConstant : OverScaled;
}

} // namespace platform
