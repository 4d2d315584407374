#pragma once
// The plain-text measure of a caption, inline where thousands of captions
// are measured one after another (a run of kept fields).

#include <emmintrin.h>

#include <cstdint>

#include "base/ZCaption.h"
#include "base/ZString.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontRunWidths.h"
#include "gui/markup/ZCaptions.h"

namespace zcaptionplain {

// ClampToInt32((int64_t)length + twice): an int32 sum that overflows does
// so in the direction of both terms' sign.
[[gnu::always_inline]] inline int32_t PlusBorders(int32_t length, int32_t twice) {
    int32_t sum;
    if (__builtin_add_overflow(length, twice, &sum)) [[unlikely]]
        return twice < 0 ? INT32_MIN : INT32_MAX;
    return sum;
}

// A plain text's size in its font and the borders; textSize(font, text) is
// the font's GetTextSize.
template <class TextSize>
[[gnu::always_inline]] inline void PlainTextSizeBy(const ZCaption& caption, const ZFont* font, int32_t bx,
                                                   int32_t by, int32_t& width, int32_t& height,
                                                   TextSize textSize) {
    const ZSize t = caption.text.IsEmpty() || !font
                        ? ZSize{0, font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0}
                        : textSize(*font, caption.text);
    width = t.width > 0 ? PlusBorders(t.width, 2 * bx) : t.width;
    height = PlusBorders(t.height, 2 * by);
}
[[gnu::always_inline]] inline void PlainTextSizeIn(const ZCaption& caption, const ZFont* font, int32_t bx,
                                                   int32_t by, int32_t& width, int32_t& height) {
    PlainTextSizeBy(
        caption, font, bx, by, width, height,
        [](const ZFont& f, const ZString& text)
            __attribute__((always_inline)) { return f.GetTextSize(text); });
}

// FindGroupMark(text) >= 0. A short text kept inline is looked at for a '#'
// in two loads of its room, the units past its length masked off.
[[gnu::always_inline]] inline bool HasGroupMark(const ZString& text) {
    static_assert(ZString::kInlineCapacity >= 16 && sizeof(ZChar) == 2);
    const int32_t n = text.Length();
    if (text.Mode() != ZString::kInline || n > 16) return ZCaptions::FindGroupMark(text) >= 0;
    const auto* units = reinterpret_cast<const __m128i*>(text.Units());
    const __m128i hash = _mm_set1_epi16('#');
    const uint32_t low = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(units), hash));
    const uint32_t high = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(units + 1), hash));
    const uint32_t within = (uint32_t)((uint64_t{1} << (2 * n)) - 1); // n <= 16
    return ((low | high << 16) & within) != 0 && ZCaptions::FindGroupMark(text) >= 0;
}

// Whether a caption of kept plain-text fields is plain text itself
// (PlainTextFields' test less the fields' part).
[[gnu::always_inline]] inline bool HoldsPlainText(const ZCaption& caption, const ZCaptionFields& f) {
    return !(caption.text.IsEmpty() && !(f.flags & kCaptionText)) && caption.stdIcon < 0 &&
           !HasGroupMark(caption.text);
}

// A caption of the parts' kept plain-text fields measured with the font
// their style gives it (the caller vouches) and the upper-case choice that
// giving it sets on the font; its text is measured from the start it shares
// with the text measured before in the run.
[[gnu::always_inline]] inline bool MeasureKept(const ZCaption& caption,
                                               const ZCaptions::PlainTextParts& parts, ZFont* font,
                                               bool upperCase, ZFontRunWidths& widths, int32_t& width,
                                               int32_t& height) {
    if (!HoldsPlainText(caption, static_cast<const ZCaptionFields&>(*caption.content))) return false;
    font->upperCase = upperCase;
    PlainTextSizeBy(
        caption, font, parts.borderX, parts.borderY, width,
        height, [&](const ZFont& f, const ZString& text) __attribute__((always_inline)) {
            return widths.TextSize(f, text);
        });
    return true;
}

} // namespace zcaptionplain
