#pragma once
// A font without a font file whose every printable character is a hollow
// box of one advance: text measures and draws the same on every machine, so
// sizes in tests are simple sums and pictures show where each glyph went.
// Blanks advance without a box.

#include <memory>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZFont.h"

namespace testsupport {

class ZBoxFont : public ZFont {
public:
    // Each character advances `advance` pixels; lines are `lineHeight` high
    // with a descent of 2. A box is advance - 1 wide and ascent high.
    explicit ZBoxFont(int32_t advance = 7, int32_t lineHeight = 12)
        : advance_(advance), lineHeight_(lineHeight) {
        auto face = std::make_unique<ZFontFace>();
        const int32_t ascent = lineHeight - 2;
        face->SetLineMetrics(ascent, 2, lineHeight);
        for (int32_t c = 33; c < 256; ++c) {
            if (c >= 127 && c < 161) continue;
            ZGlyph& g = face->DefineGlyph((uint16_t)c);
            g.advance = advance * 64;
            g.topBearing = ascent;
            g.mask = std::make_unique<ZAlphaMask>();
            const int32_t w = advance - 1, h = ascent;
            g.mask->SetSize({w, h});
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    g.mask->GetRow(y)[x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 255 : 0;
        }
        face->DefineGlyph(' ').advance = advance * 64;
        face->DefineGlyph('\t').advance = advance * 64;
        AttachPrivateFace(std::move(face));
    }
    int32_t Advance() const { return advance_; }
    int32_t LineHeight() const { return lineHeight_; }

private:
    int32_t advance_;
    int32_t lineHeight_;
};

} // namespace testsupport
