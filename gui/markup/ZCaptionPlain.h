#pragma once
// The plain-text measure of a caption, inline where thousands of captions
// are measured one after another (a run of kept fields).

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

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
// in two loads of its room, a bit a unit, the units past its length masked
// off.
[[gnu::always_inline]] inline bool HasGroupMark(const ZString& text) {
    static_assert(ZString::kInlineCapacity >= 16 && sizeof(ZChar) == 2);
    const int32_t n = text.Length();
    if (text.Mode() != ZString::kInline || n > 16) return ZCaptions::FindGroupMark(text) >= 0;
    const ZChar* units = text.Units();
    __m128i low, high;
    std::memcpy(&low, units, sizeof low);
    std::memcpy(&high, units + 8, sizeof high);
    const __m128i hash = _mm_set1_epi16('#');
    // Each unit's compare is 0 or -1, which packs to a byte of the same.
    const __m128i marks = _mm_packs_epi16(_mm_cmpeq_epi16(low, hash), _mm_cmpeq_epi16(high, hash));
    const uint32_t within = (uint32_t)((uint64_t{1} << n) - 1); // n <= 16
    return ((uint32_t)_mm_movemask_epi8(marks) & within) != 0 && ZCaptions::FindGroupMark(text) >= 0;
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

// MeasureKept for a run of captions in one font (ZFontRunWidths::BeginRun):
// what the whole run shares is decided once, the borders doubled and the
// height, the run's line height with its borders.
struct KeptRun {
    ZFont* font = nullptr;
    bool upperCase = false;
    int32_t twiceX = 0;
    int32_t height = 0;
};
[[gnu::always_inline]] inline KeptRun BeginKeptRun(const ZCaptions::PlainTextParts& parts, ZFont* font,
                                                   bool upperCase, ZFontRunWidths& widths) {
    font->upperCase = upperCase;
    widths.BeginRun(*font);
    return KeptRun{font, upperCase, 2 * parts.borderX,
                   PlusBorders(widths.RunLineHeight(), 2 * parts.borderY)};
}
// MeasureKept's size of a caption of the kept plain-text fields in the run's
// font, its group mark looked for in the loads of its widths; false when
// the widths cannot tell or the text holds a '#' (MeasureKept then tells).
[[gnu::always_inline]] inline bool RunSize(const ZCaption& caption, const KeptRun& kept,
                                           ZFontRunWidths& widths, int32_t& width, int32_t& height) {
    if (caption.text.IsEmpty() || caption.stdIcon >= 0) return false;
    const int32_t w = widths.RunWidthUnless<u'#'>(caption.text);
    if (w < 0) [[unlikely]]
        return false;
    width = w > 0 ? PlusBorders(w, kept.twiceX) : w;
    height = kept.height;
    return true;
}

} // namespace zcaptionplain
