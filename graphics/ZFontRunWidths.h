#pragma once
// One-line text sizes of texts measured one after another in one font, as
// the captions of a column of siblings are, which mostly start as the one
// before ("Saw 9", "Saw 10"; "Piano Soft", "Piano Hard"): the widths summed
// over the text before are kept, and a text that shares its first units
// with it measures only its rest. A width is a plain sum over the
// characters (no kerning), so the sum of a shared start is exactly that
// start's width.

#include <emmintrin.h>

#include <cstdint>

#include "base/ZString.h"
#include "graphics/ZFont.h"

struct ZFontRunWidths {
    // Units kept of the text before; longer texts are measured plainly.
    static constexpr int32_t kRoom = 32;
    static_assert(kRoom % 8 == 0 && ZString::kInlineCapacity >= kRoom && sizeof(ZChar) == 2);

    // font.GetTextSize(text). The text before is kept for a short text of
    // one line held inline, with the font, its face, spacing and case it
    // was measured in; any of them changed, nothing is shared.
    ZSize TextSize(const ZFont& font, const ZString& text);

    // Nothing kept (a style given, dropped or read again).
    void Forget() {
        font_ = nullptr;
        run_ = false;
    }

    // A run of texts in one font whose face, spacing and case stay as they
    // are while it lasts (a style's font changes only as the style is read
    // again): they and the line height are read here once, for RunWidth.
    void BeginRun(const ZFont& font);
    // TextSize(font, text).width in the run's font, whose height is
    // RunLineHeight(); -1 when TextSize must tell (a text not kept, a line
    // feed, or the run ended: the widths keyed anew, a glyph rendered).
    int32_t RunWidth(const ZString& text);
    // RunWidth, or -2 when the text holds the unit kApart, for which the
    // caller reads the text itself (a caption's group mark): the same loads
    // look for it. Given for '#'.
    template <ZChar kApart> int32_t RunWidthUnless(const ZString& text);
    int32_t RunLineHeight() const { return lineHeight_; }

private:
    // The width from unit i on, -1 for a line feed.
    template <bool Upper>
    int32_t Rest(const ZFontFace& face, int32_t spacing, const ZChar* s, int32_t i, int32_t n);
    // The rest of text_ from unit i on, in font_.
    int32_t SlowRest(int32_t i, int32_t width);
    ZSize Plain(const ZFont& font, const ZString& text);
    // The shared start of text (n units, inline) with the kept one, whose
    // units it replaces.
    template <bool kApart>
    int32_t SharedStart(const ZString& text, const ZChar* s, int32_t n, int32_t kept, __m128i apart,
                        uint64_t& found);
    template <bool kApart> int32_t MeasureRun(const ZString& text, __m128i apart);
    void Key(const ZFont& font, const ZFontFace& face, int32_t spacing, bool upper);
    // Whether the kept widths were summed in this font, face, spacing and case.
    bool KeyedOn(const ZFont& font, const ZFontFace& face, int32_t spacing, bool upper) const {
        return &font == font_ && face.GetSerial() == serial_ && spacing == spacing_ && upper == upper_;
    }

    const ZFont* font_ = nullptr; // none kept
    const ZFontFace* face_ = nullptr;
    bool run_ = false;              // BeginRun's face, spacing and case hold
    int32_t lineHeight_ = 0;        // the run's, at least 0
    const ZString* text_ = nullptr; // the text being measured
    uint64_t serial_ = 0;
    int32_t spacing_ = 0;
    bool upper_ = false;
    int32_t length_ = 0;
    alignas(16) ZChar units_[kRoom] = {}; // read whole before the first text is kept
    int32_t sums_[kRoom + 1];             // sums_[i]: the width of the first i units
};
