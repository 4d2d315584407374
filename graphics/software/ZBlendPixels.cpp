#include "graphics/software/ZBlendPixels.h"

namespace {

// The word takes the new colour's B, G and R, as the callers of the word
// functions expect, and the pixel is mixed towards it by the word's alpha.
void BlendWord(ZColor* pixel, ZColor& word, uint8_t h, uint8_t s, uint8_t v) {
    HSVToRGB(word, h, s, v);
    zblend::MixToward(*pixel, word, word.A());
}

} // namespace

void BlendPixelCopyS(ZColor* pixel, ZColor& word) {
    const zblend::HSV src(word), dst(*pixel);
    BlendWord(pixel, word, dst.h, src.s, dst.v);
}

void BlendPixelCopyV(ZColor* pixel, ZColor& word) {
    const zblend::HSV src(word), dst(*pixel);
    BlendWord(pixel, word, dst.h, dst.s, src.v);
}
