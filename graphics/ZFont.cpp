// ZFont: selecting and loading faces, and measuring text with their glyphs.

#include "graphics/ZFont.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "base/ZException.h"
#include "graphics/ZFontRunWidths.h"
#include "graphics/ZTextLayout.h"

bool ZFontDescriptor::Equals(const ZFontDescriptor& other) const {
    return bold == other.bold && italic == other.italic && std::fabs(height - other.height) < 1e-10 &&
           std::fabs(width - other.width) < 1e-10 && name.CompareNoCase(other.name) == 0 &&
           allowStyleFallback == other.allowStyleFallback;
}

ZFont::~ZFont() {
    Clear();
}

void ZFont::SetDescriptor(const ZFontDescriptor& newDescriptor) {
    if (face && descriptor.Equals(newDescriptor)) return;
    descriptor = newDescriptor;
    ZSystemFontDescriptor system;
    GetSystemFontDescriptor(descriptor.name, descriptor.bold, descriptor.italic,
                            descriptor.allowStyleFallback, system);
    // The requested style, whatever the file has: the face adds what is missing.
    system.italic = descriptor.italic;
    system.bold = descriptor.bold;
    Clear();
    face = ZFontFace::Acquire(system, descriptor.height, descriptor.width);
}

void ZFont::LoadFromData(ZStream& stream, bool bold, bool italic, double height, double width,
                         const ZFontFace::BytesKey& key) {
    const ZFontFace::Request asked{bold, italic, height, width};
    if (auto* memory = dynamic_cast<ZMemoryStream*>(&stream); memory && face && !face->shared) {
        const int64_t at = std::clamp<int64_t>(memory->GetPosition(), 0, memory->Size());
        if (face->Answers(asked) &&
            (face->HoldsFileOfKey(key) || face->HoldsFile(memory->Data() + at, memory->Size() - at))) {
            face->SetSourceBytes(memory->Data() + at);
            face->SetBytesKey(key);
            memory->Seek(0, kZSeekEnd);
            return;
        }
    }
    Clear();
    face = new ZFontFace();
    face->shared = false;
    face->LoadStream(stream);
    face->SetSyntheticStyle(bold, italic);
    face->SetSize(height, width);
    face->SetAnswered(asked);
    face->SetBytesKey(key);
}

void ZFont::LoadSharingFile(const ZFont& other, bool bold, bool italic, double height, double width) {
    if (!other.face) throw ZException(ZString("The font has no file to share."));
    const ZFontFace::Request asked{bold, italic, height, width};
    if (face && !face->shared && face != other.face && face->Answers(asked) &&
        face->SharesFileOf(*other.face)) {
        face->SetSourceBytes(other.face->GetSourceBytes());
        return;
    }
    Clear();
    face = new ZFontFace();
    face->shared = false;
    face->ShareFileOf(*other.face);
    face->SetSyntheticStyle(bold, italic);
    face->SetSize(height, width);
    face->SetAnswered(asked);
}

void ZFont::AttachPrivateFace(std::unique_ptr<ZFontFace> privateFace) {
    Clear();
    privateFace->shared = false;
    face = privateFace.release();
}

void ZFont::Clear() {
    CatchAll("ZFont::Clear", [&] {
        if (face) {
            face->Release();
            face = nullptr;
        }
    });
}

void ZFont::ReScanSystemFonts() {
    ::ReScanSystemFonts();
}

int32_t ZFont::CharWidth(uint16_t code) const {
    if (!face) return 0;
    return (GetGlyph(code)->advance + letterSpacing) / 64;
}

// Its loop starts a cache line: where the linker happens to place it, the
// loop would otherwise span two lines or three, and run a tenth faster or
// slower from one build to the next (measures are compared against it).
#if defined(__clang__)
#define ZFONT_LOOP_AT_LINE
#else
#define ZFONT_LOOP_AT_LINE [[gnu::optimize("align-loops=64")]]
#endif
ZFONT_LOOP_AT_LINE int32_t ZFont::GetTextWidth(const ZString& text) const {
    int32_t width = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        width += CharWidth(text[i]);
    return width;
}

int32_t ZFont::GetFittingLength(const ZString& text, int32_t maxWidth, int32_t* usedWidth) const {
    int32_t width = 0, i = 0;
    for (; i < text.Length(); ++i) {
        const ZChar c = text[i];
        if (c == '\n') break;
        if (c < 32 && c != '\t') continue;
        const int32_t w = width + CharWidth(c);
        if (w > maxWidth) break;
        width = w;
    }
    if (usedWidth) *usedWidth = width;
    return i;
}

int32_t ZFont::GetWordWrapLength(const ZString& text, int32_t maxWidth, int32_t* usedWidth) const {
    int32_t width = 0, i = 0;
    int32_t breakAfter = -1, widthAtBreak = 0;
    bool ended = false;
    for (; i < text.Length(); ++i) {
        const ZChar c = text[i];
        if (c <= 32) {
            breakAfter = i + 1;
            widthAtBreak = width;
            if (c == '\n') {
                ended = true;
                break;
            }
            if (c != '\t' && c != ' ') continue;
        }
        const int32_t w = width + CharWidth(c);
        if (w > maxWidth) {
            ended = true;
            break;
        }
        width = w;
    }
    if (!ended || breakAfter < 0) {
        if (usedWidth) *usedWidth = width;
        return i;
    }
    if (usedWidth) *usedWidth = widthAtBreak;
    return breakAfter;
}

namespace {

// The one-line width of GetTextSize: false when the text has a line feed or
// the width leaves the int32 range, which the layout then decides. The face,
// the spacing and the upper-case choice are read once, not per character.
// A character adds at most 2^25 either way, so a text of fewer than 64 of
// them cannot leave the range and is not checked.
template <bool Upper, bool Checked, class C>
bool OneLineWidth(ZFontFace& face, int32_t spacing, const C* s, int32_t n, int64_t& out) {
    int64_t width = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t c = (uint16_t)s[i];
        if (c < 32) {
            if (c == '\n') return false;
            if (c != '\t') continue;
        }
        if (Upper && c >= 'a' && c <= 'z') c = (uint16_t)(c - 32);
        width += (face.GetGlyph(c)->advance + spacing) / 64;
        if (Checked && (width > 2147483646 || width < -2147483647)) return false;
    }
    out = width;
    return true;
}

template <class C>
bool OneLineWidth(ZFontFace& face, int32_t spacing, bool upper, const C* s, int32_t n, int64_t& out) {
    if (n < 64)
        return upper ? OneLineWidth<true, false>(face, spacing, s, n, out)
                     : OneLineWidth<false, false>(face, spacing, s, n, out);
    return upper ? OneLineWidth<true, true>(face, spacing, s, n, out)
                 : OneLineWidth<false, true>(face, spacing, s, n, out);
}

// Out of line: its frame is large, and most texts never come here.
[[gnu::noinline]] ZSize LaidOutSize(const ZString& text, const ZFont* font) {
    ZPlainTextSource source(text, font);
    ZTextRun run(ZRect{0, 0, 2147483645, 2147483645}, source, 0);
    return {run.widestLine, run.totalHeight};
}

} // namespace

ZSize ZFont::GetTextSize(const ZString& text) const {
    // One line of text: what the layout below gives, without laying it out
    // (twice, as a run lays out its first line again to start drawing it):
    // the advances of the characters (control characters but tabs have
    // none) and the face's line height. Line feeds and widths the run would
    // break take the layout. The text is read in its own width, not
    // character by character through the string.
    if (face && !text.IsEmpty()) {
        const ZTextRef r = text.Ref();
        int64_t width = 0;
        const bool oneLine = r.narrow
                                 ? OneLineWidth(*face, letterSpacing, upperCase,
                                                reinterpret_cast<const uint8_t*>(r.Bytes()), r.length, width)
                                 : OneLineWidth(*face, letterSpacing, upperCase, r.Units(), r.length, width);
        if (oneLine) return {std::max((int32_t)width, 0), std::max(face->GetLineHeight(), 0)};
    }
    return LaidOutSize(text, this);
}

// GetTextSize's one-line width from unit i on, with the width before it,
// each unit's sum stored: where Rest's loop leaves (a control, a code from
// 256 on, a glyph not yet rendered); -1 for a line feed, which takes the
// layout. Fewer than 64 units: no sum can leave the int32 range. A glyph
// rendered here may wait on its face's lock, which runs other work: a run
// of the same face and spacing is no longer vouched for.
[[gnu::noinline]] int32_t ZFontRunWidths::SlowRest(int32_t i, int32_t width) {
    ZFontFace& face = *font_->GetFace();
    const ZString& text = *text_;
    const ZChar* s = text.Units();
    const int32_t n = text.Length();
    for (; i < n; ++i) {
        uint16_t c = s[i];
        if (c < 32) {
            if (c == '\n') {
                font_ = nullptr;
                run_ = false;
                return -1;
            }
            if (c != '\t') {
                sums_[i + 1] = width;
                continue;
            }
        }
        if (upper_ && c >= 'a' && c <= 'z') c = (uint16_t)(c - 32);
        if (c >= 256 || !face.DirectGlyph((uint8_t)c).loaded.load(std::memory_order_acquire)) run_ = false;
        width += (face.GetGlyph(c)->advance + spacing_) / 64;
        sums_[i + 1] = width;
    }
    return std::max(width, 0);
}

[[gnu::noinline]] ZSize ZFontRunWidths::Plain(const ZFont& font, const ZString& text) {
    font_ = nullptr;
    run_ = false;
    return font.GetTextSize(text);
}

void ZFontRunWidths::Key(const ZFont& font, const ZFontFace& face, int32_t spacing, bool upper) {
    font_ = &font;
    serial_ = face.GetSerial();
    spacing_ = spacing;
    upper_ = upper;
    sums_[0] = 0;
    length_ = 0;
    run_ = false;
}

// The common units are summed here without a call (none is kept live across
// one, so the measure needs no frame of its own); SlowRest takes the rest.
template <bool Upper>
[[gnu::always_inline]] inline int32_t ZFontRunWidths::Rest(const ZFontFace& face, int32_t spacing,
                                                           const ZChar* s, int32_t i, int32_t n) {
    const char* const direct = reinterpret_cast<const char*>(&face.DirectGlyph(0));
    int32_t width = sums_[i];
    // Counted up to the end, so that one register steps through the text
    // and its sums.
    const ZChar* const end = s + n;
    int32_t* const sumEnd = sums_ + n + 1;
    intptr_t k = (intptr_t)i - n;
    for (; k != 0; ++k) {
        uint32_t c = end[k];
        if (c - 32 >= 224) break;
        if (Upper && c - 'a' < 26) c -= 32;
        const ZGlyph& glyph = *reinterpret_cast<const ZGlyph*>(direct + (size_t)c * sizeof(ZGlyph));
        if (!glyph.loaded.load(std::memory_order_acquire)) break;
        width += (glyph.advance + spacing) / 64;
        sumEnd[k] = width;
    }
    if (k != 0) [[unlikely]]
        return SlowRest((int32_t)(n + k), width);
    return std::max(width, 0);
}

// The shared start, sixteen bytes at a time: the inline room is read whole
// (kRoom units), past the text's end, and what lies past either end is cut.
// The kept units are replaced by the text's as they are read; found gets a
// bit a unit (two a unit past sixteen) equal to apart, past the end too.
template <bool kApart>
[[gnu::always_inline]] inline int32_t ZFontRunWidths::SharedStart(const ZString& text, const ZChar* s,
                                                                  int32_t n, int32_t kept, __m128i apart,
                                                                  uint64_t& found) {
    const auto* from = reinterpret_cast<const __m128i*>(s);
    auto* to = reinterpret_cast<__m128i*>(units_);
    const __m128i a0 = _mm_loadu_si128(from), a1 = _mm_loadu_si128(from + 1);
    uint32_t same = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(a0, _mm_load_si128(to))) |
                    (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(a1, _mm_load_si128(to + 1))) << 16;
    found = 0;
    if (kApart)
        found = (uint32_t)_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmpeq_epi16(a0, apart), _mm_cmpeq_epi16(a1, apart)));
    _mm_store_si128(to, a0);
    _mm_store_si128(to + 1, a1);
    int32_t p = __builtin_ctzll(~(uint64_t)same) / 2;
    if (n > 16) [[unlikely]] {
        const __m128i a2 = _mm_loadu_si128(from + 2), a3 = _mm_loadu_si128(from + 3);
        same = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(a2, _mm_load_si128(to + 2))) |
               (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(a3, _mm_load_si128(to + 3))) << 16;
        if (kApart)
            found |= (uint64_t)(uint32_t)(_mm_movemask_epi8(_mm_cmpeq_epi16(a2, apart)) |
                                          _mm_movemask_epi8(_mm_cmpeq_epi16(a3, apart)) << 16)
                     << 16;
        _mm_store_si128(to + 2, a2);
        _mm_store_si128(to + 3, a3);
        if (p == 16) p += __builtin_ctzll(~(uint64_t)same) / 2;
    }
    length_ = n;
    text_ = &text;
    return std::min(p, std::min(n, kept));
}

ZSize ZFontRunWidths::TextSize(const ZFont& font, const ZString& text) {
    const ZFontFace* const face = font.GetFace();
    const int32_t n = text.Length();
    if ((uint32_t)(n - 1) >= (uint32_t)kRoom || text.Mode() != ZString::kInline || !face) [[unlikely]]
        return Plain(font, text);
    // Read before the stores below, which may alias them.
    const int32_t spacing = font.letterSpacing;
    const bool upper = font.upperCase;
    const ZChar* const s = text.Units();
    int32_t kept = length_;
    if (!KeyedOn(font, *face, spacing, upper)) [[unlikely]] {
        Key(font, *face, spacing, upper);
        kept = 0;
    }
    uint64_t found;
    const int32_t p = SharedStart<false>(text, s, n, kept, _mm_setzero_si128(), found);
    const int32_t width = upper ? Rest<true>(*face, spacing, s, p, n) : Rest<false>(*face, spacing, s, p, n);
    if (width < 0) [[unlikely]]
        return Plain(font, text);
    return {width, std::max(face->GetLineHeight(), 0)};
}

void ZFontRunWidths::BeginRun(const ZFont& font) {
    const ZFontFace* const face = font.GetFace();
    run_ = false;
    if (!face) return;
    const int32_t spacing = font.letterSpacing;
    const bool upper = font.upperCase;
    if (!KeyedOn(font, *face, spacing, upper)) Key(font, *face, spacing, upper);
    face_ = face;
    lineHeight_ = std::max(face->GetLineHeight(), 0);
    run_ = true;
}

template <bool kApart>
[[gnu::always_inline]] inline int32_t ZFontRunWidths::MeasureRun(const ZString& text, __m128i apart) {
    const int32_t n = text.Length();
    if (!run_ || (uint32_t)(n - 1) >= (uint32_t)kRoom || text.Mode() != ZString::kInline) [[unlikely]]
        return -1;
    const ZChar* const s = text.Units(); // read before the stores, which may alias the text
    uint64_t found;
    const int32_t p = SharedStart<kApart>(text, s, n, length_, apart, found);
    // Within the text: the first sixteen units a bit each, the rest two.
    // Its rest's sums are not stored: the shared start's alone are kept.
    if (kApart && (found & ((uint64_t{1} << (n > 16 ? 2 * n - 16 : n)) - 1)) != 0) [[unlikely]] {
        length_ = p;
        return -2;
    }
    return upper_ ? Rest<true>(*face_, spacing_, s, p, n) : Rest<false>(*face_, spacing_, s, p, n);
}

int32_t ZFontRunWidths::RunWidth(const ZString& text) {
    return MeasureRun<false>(text, _mm_setzero_si128());
}

template <ZChar kApart> int32_t ZFontRunWidths::RunWidthUnless(const ZString& text) {
    return MeasureRun<true>(text, _mm_set1_epi16((short)kApart));
}
template int32_t ZFontRunWidths::RunWidthUnless<u'#'>(const ZString&);

void ZFont::RenderRotatedText(const ZString& text, ZAlphaMask& out, bool counterClockwise) const {
    const ZSize size = GetTextSize(text);
    ZAlphaMask temp;
    temp.SetSize(size);
    temp.Fill(0);
    DrawTextToAlphaMask(temp, ZRect{0, 0, size.width - 1, size.height - 1}, text, *this, 0x19, 255);
    if (counterClockwise)
        temp.RotateLeft(out);
    else
        temp.RotateRight(out);
}

void DrawTextToAlphaMask(ZAlphaMask& target, const ZRect& rect, const ZString& text, const ZFont& font,
                         uint8_t flags, uint8_t value) {
    if (!font.GetFace()) return;
    ZPlainTextSource source(text, &font);
    ZTextRun run(rect, source, flags);
    target.DrawTextRun(run, value);
}
