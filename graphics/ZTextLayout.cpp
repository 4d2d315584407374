// ZTextRun: line breaking, alignment and the walk over the laid-out items;
// the measuring functions of text sources; drawing a run into a mask.

#include "graphics/ZTextLayout.h"

#include <algorithm>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZFont.h"
#include "graphics/ZPixelMath.h"

namespace {

constexpr int32_t kHuge = 2147483645;

bool HasFace(const ZFont* font) {
    return font && font->GetFace();
}

bool IsBlank(uint16_t c) {
    return c == '\t' || c == ' ';
}

// (advance + spacing) / 64 for printing characters, tabs and spaces.
int32_t CharacterWidth(const ZFont& font, uint16_t c) {
    if (c < 32 && c != '\t') return 0;
    // The sum is cut to whole pixels for each character: an advance of 650 with a spacing of 40
    // gives 690 / 64 = 10. NextItem repeats this formula, and the two must agree or the pen would
    // leave the measured width.
    return (font.GetGlyph(c)->advance + font.letterSpacing) / 64;
}

} // namespace

// Lays out the whole text once for its line count, total height and widest line, then begins the
// first line, so the caller can go straight to Next. The run keeps a pointer to the source and
// moves its position, so the source must outlive it and serve no other reader meanwhile.
ZTextRun::ZTextRun(const ZRect& layoutRect, ZTextSource& textSource, uint8_t layoutFlags)
    : rect(layoutRect), flags(layoutFlags), source(&textSource) {
    // Both edges belong to the rectangle, hence the + 1; the 64-bit difference keeps far edges
    // from overflowing.
    width = zpixel::ClampToInt32((int64_t)rect.right - rect.left + 1);
    height = zpixel::ClampToInt32((int64_t)rect.bottom - rect.top + 1);
    if (flags & kTextSingleLine) {
        lineCount = 1;
        source->SetPosition(0);
        MeasureSingleLine();
        totalHeight = lineHeight;
        widestLine = lineWidth;
    } else {
        source->SetPosition(0);
        int64_t total = 0, position = 0;
        for (;;) {
            BreakLine(width);
            // No items means the end of the text or a first character too wide for the line.
            // Either way the position would not move and the loop would not end.
            if (lineItems == 0) break;
            ++lineCount;
            total += lineAdvance;
            widestLine = std::max(widestLine, lineWidth);
            position += lineItems;
            source->SetPosition(zpixel::ClampToInt32(position));
            // The last line counts by its height: no space after it.
            totalHeight = zpixel::ClampToInt32(total - lineAdvance + lineHeight);
        }
    }
    int32_t offset = 0;
    // The clamp at 0 makes text taller than the rectangle start at its top and run over the
    // bottom.
    if (flags & kTextCenterV)
        offset = std::max((height - totalHeight) / 2, 0);
    else if (flags & kTextBottom)
        offset = std::max(height - totalHeight, 0);
    lineTop = rect.top + offset;
    lineIndex = 0;
    lineStart = 0;
    StartLine();
}

void ZTextRun::ClearLine() {
    lineWidth = lineAscent = lineHeight = lineAdvance = glyphLines = 0;
    blanks = extraPerItem = 0;
    lineItems = itemsLeft = 0;
    endsParagraph = endsText = false;
}

// Each measure keeps its largest value, so fonts of different sizes on one line share a baseline.
// verticalSpace changes only the step to the next line, not the line's height.
void ZTextRun::AddFontMetrics(const ZFont& font) {
    const ZFontFace& face = *font.GetFace();
    lineHeight = std::max(lineHeight, face.GetLineHeight());
    lineAdvance = std::max(lineAdvance, face.GetLineHeight() + font.verticalSpace);
    lineAscent = std::max(lineAscent, face.GetAscent());
    glyphLines = std::max(glyphLines, face.GetLineHeight());
}

// These are the measures a word can raise before it turns out not to fit. Without going back to
// them, a large font in that word would stretch the line it leaves.
ZTextRun::LineMetrics ZTextRun::SaveMetrics() const {
    return {lineWidth, lineAscent, lineHeight, lineAdvance, glyphLines};
}

void ZTextRun::RestoreMetrics(const LineMetrics& m) {
    lineWidth = m.width;
    lineAscent = m.ascent;
    lineHeight = m.height;
    lineAdvance = m.advance;
    glyphLines = m.glyphLines;
}

// Reads from the source's position up to a line feed, the end or an item that does not fit.
// lineItems tells how far on the next line starts, itemsLeft how many items NextItem may take.
// With characters of 10 pixels and a width of 40, "ab cd" overflows at 'd': the line goes back to
// the blank, with lineItems 3, itemsLeft 2 and lineWidth 20.
void ZTextRun::BreakLine(int32_t maxWidth) {
    ClearLine();
    if (source->AtEnd()) {
        endsParagraph = endsText = true;
    } else {
        int32_t n = 0, breakPosition = -1;
        LineMetrics atBreak{};
        for (;;) {
            int32_t w = 0;
            if (source->IsCharacter()) {
                uint16_t c = 0;
                const ZFont* font = source->NextCharacter(c);
                if (HasFace(font)) {
                    AddFontMetrics(*font);
                    if (c <= 32) {
                        // Saved before the blank's own width is added, so a line broken here does
                        // not count it.
                        atBreak = SaveMetrics();
                        breakPosition = n + 1;
                        if (c == '\n') {
                            endsParagraph = true;
                            lineItems = n + 1;
                            itemsLeft = n;
                            --blanks;
                            break;
                        }
                        if (IsBlank(c)) ++blanks;
                    }
                    w = CharacterWidth(*font, c);
                    if ((int64_t)lineWidth + w > maxWidth) {
                        if (breakPosition >= 0) {
                            lineItems = breakPosition;
                            itemsLeft = breakPosition - 1;
                            --blanks;
                            RestoreMetrics(atBreak);
                        } else {
                            // With no blank to go back to, the word is split before the character
                            // that does not fit, and no item is skipped.
                            lineItems = itemsLeft = n;
                        }
                        break;
                    }
                }
            } else {
                ZSize size;
                source->NextObject(size);
                w = size.width;
                if ((int64_t)lineWidth + w > maxWidth) {
                    // An object that does not fit moves to the next line. With no width before it,
                    // it is cut to the line's width instead, since a new line would give it no
                    // more room.
                    if (lineWidth > 0) {
                        lineItems = itemsLeft = n;
                        break;
                    }
                    w = maxWidth;
                }
                lineHeight = std::max(lineHeight, size.height);
            }
            lineWidth += w;
            ++n;
            if (source->AtEnd()) {
                endsParagraph = endsText = true;
                lineItems = itemsLeft = n;
                break;
            }
        }
    }
    // Without font metrics the baseline is the line's last pixel row: an object 20 high gives an
    // ascent of 19.
    if (glyphLines == 0) lineAscent = lineHeight - 1;
}

// Pays no heed to the width and stops at a line feed, which it does not count. StartLine keeps
// these results, because BreakLine would cut the line at the width.
void ZTextRun::MeasureSingleLine() {
    ClearLine();
    int32_t count = 0;
    bool lastIsControl = false;
    while (!source->AtEnd()) {
        lastIsControl = false;
        if (source->IsCharacter()) {
            uint16_t c = 0;
            const ZFont* font = source->NextCharacter(c);
            lastIsControl = c >= 1 && c <= 32;
            if (HasFace(font)) {
                AddFontMetrics(*font);
                if (c == '\n') {
                    endsParagraph = true;
                    lineItems = itemsLeft = count;
                    if (glyphLines == 0) lineAscent = lineHeight - 1;
                    return;
                }
                if (IsBlank(c)) ++blanks;
                lineWidth += CharacterWidth(*font, c);
            }
        } else {
            ZSize size;
            source->NextObject(size);
            lineWidth += size.width;
            lineHeight = std::max(lineHeight, size.height);
            lineAdvance = std::max(lineAdvance, size.height);
        }
        ++count;
    }
    endsParagraph = endsText = true;
    // A final blank or control character is not yielded.
    lineItems = itemsLeft = count - (lastIsControl ? 1 : 0);
    if (glyphLines == 0) lineAscent = lineHeight - 1;
}

void ZTextRun::StartLine() {
    source->SetPosition(lineStart);
    if (!(flags & kTextSingleLine)) BreakLine(width);
    if (lineItems == 0) return;
    lineStart += lineItems;
    // What the line before did not hand out stays with it.
    remainder = 0;
    if ((flags & kTextJustify) == kTextJustify) {
        penX = rect.left;
        penY = lineTop;
        if (!endsParagraph && !(flags & kTextSingleLine)) {
            // Shares the free width among the items before the last and leaves the rest of the
            // division to the blanks: 23 pixels with lineItems 6 give 23 / 5 = 4 for each item and
            // a remainder of 3.
            const int32_t freeWidth = width - lineWidth;
            extraPerItem = lineItems >= 2 ? freeWidth / (lineItems - 1) : 0;
            remainder = freeWidth - extraPerItem * (lineItems - 1);
        }
    } else {
        int32_t offset = 0;
        // A measuring run lays out in an unbounded width (INT32_MAX).
        if (flags & kTextCenter)
            offset = (int32_t)(((int64_t)width - lineWidth + 1) >> 1);
        else if (flags & kTextRight)
            offset = width - lineWidth;
        penX = rect.left + offset;
        penY = lineTop;
    }
    // BreakLine has read past the line, so the source goes back to its first item. lineTop then
    // moves on to the line after this one, which the test in Next relies on.
    source->SetPosition(lineStart - lineItems);
    lineTop += lineAdvance;
}

bool ZTextRun::NextItem(ZTextRunItem& item) {
    int32_t w = 0, rise = 0;
    for (;;) {
        if (source->AtEnd() || itemsLeft <= 0) return false;
        --itemsLeft;
        item = ZTextRunItem{};
        if (!source->IsCharacter()) {
            ZSize size;
            source->NextObject(size);
            w = size.width;
            item.isObject = true;
            currentGlyph = nullptr;
            break;
        }
        uint16_t c = 0;
        const ZFont* font = source->NextCharacter(c);
        if (!HasFace(font)) break;
        if (c < 32 && c != '\t') {
            // Consumes an item of the line without being yielded.
            currentGlyph = nullptr;
            continue;
        }
        const ZGlyph* glyph = font->GetGlyph(c);
        currentGlyph = glyph;
        if (glyph->mask) {
            item.glyphX = penX + glyph->leftBearing;
            item.glyphY = penY + lineAscent - (glyph->topBearing + font->verticalShift);
            item.glyphMask = glyph->mask.get();
        }
        w = (glyph->advance + font->letterSpacing) / 64;
        rise = glyph->verticalAdvance;
        if (IsBlank(c) && blanks > 0) {
            // Dividing by the blanks still to come uses the remainder up: 3 over two blanks gives
            // 1, then 2.
            const int32_t share = remainder / blanks;
            w += share;
            remainder -= share;
            --blanks;
        }
        break;
    }
    // Edges are inclusive, so an item without width ends one pixel left of where it starts.
    // extraPerItem moves the pen but stays outside the cell, while a blank's share is already part
    // of w.
    item.cell = {penX, penY, penX + w - 1, penY + lineHeight - 1};
    penX += w + extraPerItem;
    penY += rise;
    return true;
}

bool ZTextRun::Next(ZTextRunItem& item) {
    while (lineIndex < lineCount) {
        if (NextItem(item)) return true;
        // lineTop is already the top of the line to come. With a top of 0, a bottom edge of 39 and
        // an advance of 16, lines start at 0, 16 and 32, and 48 ends the run.
        if (lineTop > rect.bottom) break;
        StartLine();
        ++lineIndex;
    }
    return false;
}

int32_t MeasureTextHeight(ZTextSource& source, int32_t width, int32_t* widest, uint8_t flags) {
    ZTextRun run(ZRect{0, 0, width - 1, 2147483646}, source, flags);
    if (widest) *widest = run.widestLine;
    return run.totalHeight;
}

// Returns false at the first line feed and leaves width as it was. Without a face it still looks
// for one, and gives 0 when there is none.
bool MeasureOneLineWidth(const ZString& text, const ZFont* font, int32_t& width) {
    const int32_t n = text.Length();
    int64_t sum = 0;
    const bool face = HasFace(font);
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t c = text[i];
        if (c == '\n') return false;
        if (face) sum += CharacterWidth(*font, c);
    }
    width = zpixel::ClampToInt32(sum);
    return true;
}

int32_t ZTextSource::MeasureWidth(uint8_t flags) {
    if (!(flags & kTextSingleLine)) return MeasureWidestWord();
    ZTextRun run(ZRect{0, 0, kHuge, kHuge}, *this, flags);
    return run.widestLine;
}

// A blank or control character ends a word. Objects count towards the word they touch, and
// characters without a face neither widen a word nor end it.
int32_t ZTextSource::MeasureWidestWord() {
    SetPosition(0);
    int32_t run = 0, best = 0;
    while (!AtEnd()) {
        if (!IsCharacter()) {
            ZSize size;
            NextObject(size);
            run += size.width;
            continue;
        }
        uint16_t c = 0;
        const ZFont* font = NextCharacter(c);
        if (!HasFace(font)) continue;
        if (c <= 32) {
            best = std::max(best, run);
            run = 0;
        } else {
            run += CharacterWidth(*font, c);
        }
    }
    return std::max(best, run);
}

int32_t ZTextSource::MeasureWidthForHeight(int32_t maxHeight, uint8_t flags) {
    if (flags & kTextSingleLine) {
        ZTextRun run(ZRect{0, 0, kHuge, kHuge}, *this, 0);
        return run.widestLine;
    }
    // Searches by halves between the widest word and the width that needs no wrapping. From 40 and
    // 200 it tries 120: text that fits the height with a widest line of 112 brings high down to
    // 112 at once, text that is too tall raises low to 120. Each width tried is above the widest
    // word, so no word is split.
    int32_t low = MeasureWidestWord();
    int32_t high = ZTextRun(ZRect{0, 0, kHuge, 2147483646}, *this, 0).widestLine;
    while (high - low > 1) {
        const int32_t mid = low + (high - low) / 2;
        ZTextRun run(ZRect{0, 0, mid - 1, 2147483646}, *this, 0);
        if (run.totalHeight > maxHeight)
            low = mid;
        else
            high = run.widestLine;
    }
    return high;
}

void ZAlphaMask::DrawTextRun(ZTextRun& run, const uint8_t& alpha) {
    ZTextRunItem item;
    while (run.Next(item)) {
        if (!item.glyphMask) continue;
        const ZAlphaMask& mask = *item.glyphMask;
        ZRect r{item.glyphX, item.glyphY, item.glyphX + mask.GetWidth() - 1,
                item.glyphY + mask.GetHeight() - 1};
        DrawMask(r, mask, ZPoint{0, 0}, alpha, false);
    }
}

// --- ZKeptTextLayout ---

bool ZKeptTextLayout::Holds(const ZFont& font, const ZRect& rect, const ZString& text, uint8_t flags) const {
    return valid_ && faceSerial_ == font.GetFace()->GetSerial() && letterSpacing_ == font.letterSpacing &&
           verticalShift_ == font.verticalShift && verticalSpace_ == font.verticalSpace &&
           upperCase_ == font.upperCase && flags_ == flags && rect_ == rect && text_ == text;
}

const std::vector<ZKeptTextLayout::Glyph>& ZKeptTextLayout::Get(const ZFont& font, const ZRect& rect,
                                                                const ZString& text, uint8_t flags) {
    if (Holds(font, rect, text, flags)) return glyphs_;
    // Stays false until the last compared field is set, so an exception on the way cannot leave a
    // half-made list that Holds would accept.
    valid_ = false;
    joined_.reset();
    glyphs_.clear();
    ZPlainTextSource source(text, &font);
    ZTextRun run(rect, source, flags);
    ZTextRunItem item;
    while (run.Next(item))
        if (item.glyphMask) glyphs_.push_back(Glyph{item.glyphX, item.glyphY, item.glyphMask});
    faceSerial_ = font.GetFace()->GetSerial();
    letterSpacing_ = font.letterSpacing;
    verticalShift_ = font.verticalShift;
    verticalSpace_ = font.verticalSpace;
    upperCase_ = font.upperCase;
    flags_ = flags;
    rect_ = rect;
    text_ = text;
    valid_ = true;
    Join();
    return glyphs_;
}

// Folds the glyph masks into one mask when there are at least two, their common box is small and
// no pixel is covered twice. On each early return joined_ stays null and glyphs_ still holds the
// complete layout.
void ZKeptTextLayout::Join() {
    joined_.reset();
    if (glyphs_.size() < 2) return;
    ZRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const Glyph& g : glyphs_) {
        if (g.mask->GetWidth() <= 0 || g.mask->GetHeight() <= 0) continue;
        box.left = std::min(box.left, g.x), box.top = std::min(box.top, g.y);
        box.right = std::max(box.right, g.x + g.mask->GetWidth() - 1);
        box.bottom = std::max(box.bottom, g.y + g.mask->GetHeight() - 1);
    }
    // A few lines of a caption; a larger box is mostly empty rows.
    constexpr int64_t kLargestJoined = 1 << 16;
    // The side limits come first and keep the product from overflowing. A box of 300 by 200 has
    // 60000 pixels and may be joined; 300 by 220 has 66000, more than 65536, and is not.
    if (box.IsEmpty() || (int64_t)box.right - box.left >= 4096 || (int64_t)box.bottom - box.top >= 4096 ||
        ((int64_t)box.right - box.left + 1) * ((int64_t)box.bottom - box.top + 1) > kLargestJoined)
        return;
    auto joined = std::make_shared<ZAlphaMask>();
    joined->SetSize(ZSize{box.right - box.left + 1, box.bottom - box.top + 1});
    joined->Fill(0);
    for (const Glyph& g : glyphs_) {
        const ZAlphaMask& mask = *g.mask;
        for (int32_t y = 0; y < mask.GetHeight(); ++y) {
            const uint8_t* in = mask.GetRow(y);
            uint8_t* out = joined->GetRow(g.y - box.top + y) + (g.x - box.left);
            for (int32_t x = 0; x < mask.GetWidth(); ++x) {
                if (in[x] == 0) continue;
                if (out[x] != 0) return; // two glyphs' blends of one pixel do not fold into one
                out[x] = in[x];
            }
        }
    }
    joined_ = std::move(joined);
    joinedAt_ = ZPoint{box.left, box.top};
}

// The other remembered values can stay, as Holds does not look at them while valid_ is false.
void ZKeptTextLayout::Clear() {
    valid_ = false;
    joined_.reset();
    glyphs_.clear();
    text_ = ZString();
}
