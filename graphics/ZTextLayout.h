#pragma once
// The layout engine all text goes through. A ZTextSource hands out items:
// characters, each with its own font, and inline objects of a given size.
// ZTextRun breaks them into lines that fit a rectangle (after blanks), aligns
// each line and the block, and yields the items with their positions.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZGeometry.h"
#include "base/ZString.h"

class ZAlphaMask;
class ZFont;
struct ZGlyph;

// Layout flags.
enum ZTextLayoutFlags : uint8_t {
    kTextCenter = 1,       // centre each line
    kTextRight = 2,        // align each line to the right
    kTextJustify = 3,      // both: justify each line
    kTextBottom = 4,       // align the block to the bottom
    kTextCenterV = 8,      // centre the block vertically (wins over bottom)
    kTextSingleLine = 0x10 // no breaking; the text ends at its first line feed
};

class ZTextSource {
public:
    virtual ~ZTextSource() = default;
    // No item is left.
    virtual bool AtEnd() = 0;
    // The next item is a character (else an inline object).
    virtual bool IsCharacter() = 0;
    // Takes the next item, a character; returns its font.
    virtual const ZFont* NextCharacter(uint16_t& character) = 0;
    // Takes the next item, an object of that size.
    virtual void NextObject(ZSize& size) = 0;
    // The next item is the one at this position (items count from 0).
    virtual void SetPosition(int32_t position) = 0;

    // With kTextSingleLine the width of the line up to the first line feed;
    // otherwise the widest word.
    int32_t MeasureWidth(uint8_t flags);
    // The narrowest width the text can be wrapped to.
    int32_t MeasureWidestWord();
    // The narrowest width at which the wrapped text fits the height.
    int32_t MeasureWidthForHeight(int32_t maxHeight, uint8_t flags);
};

// One text in one font.
class ZPlainTextSource : public ZTextSource {
public:
    ZPlainTextSource(const ZString& text, const ZFont* font) : text(text), font(font) {}

    bool AtEnd() override { return position >= text.Length(); }
    bool IsCharacter() override { return true; }
    const ZFont* NextCharacter(uint16_t& character) override {
        character = text[position++];
        return font;
    }
    void NextObject(ZSize& size) override { size = ZSize{}; }
    void SetPosition(int32_t newPosition) override { position = newPosition; }

private:
    ZString text;
    const ZFont* font;
    int32_t position = 0;
};

// What ZTextRun::Next yields.
struct ZTextRunItem {
    bool isObject = false;
    int32_t glyphX = 0; // top-left pixel of the glyph mask
    int32_t glyphY = 0;
    const ZAlphaMask* glyphMask = nullptr; // none for objects, blanks and empty glyphs
    ZRect cell;                            // from the pen position, the item's advance wide, the line high
};

class ZTextRun {
public:
    // Lays the whole text out (the totals below), then prepares the first line.
    ZTextRun(const ZRect& rect, ZTextSource& source, uint8_t flags);

    // The next item; false when the text or the rectangle is exhausted.
    bool Next(ZTextRunItem& item);

    // Steps of the layout.
    void BreakLine(int32_t maxWidth);
    void MeasureSingleLine();
    void StartLine();
    bool NextItem(ZTextRunItem& item);

    ZRect rect;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t flags = 0;
    ZTextSource* source = nullptr; // not owned

    int32_t lineCount = 0;
    int32_t totalHeight = 0;
    int32_t widestLine = 0;

    int32_t lineIndex = 0; // the line being yielded
    int32_t lineStart = 0; // first item of the next line to start
    int32_t lineTop = 0;   // top of the next line to start
    int32_t penX = 0;
    int32_t penY = 0;
    int32_t lineAscent = -1; // line top to baseline
    int32_t lineWidth = 0;
    int32_t lineHeight = 0;
    int32_t lineAdvance = 0; // this line's top to the next one's
    int32_t glyphLines = 0;  // largest line height of the line's fonts; 0 without any
    int32_t itemsLeft = -1;  // still to be yielded from this line
    int32_t lineItems = 0;   // consumed by this line, a breaking blank included
    bool endsParagraph = false;
    bool endsText = false;
    int32_t blanks = 0;       // tabs and spaces that share the remainder
    int32_t remainder = 0;    // justification pixels still to hand out
    int32_t extraPerItem = 0; // justification pixels after every item
    const ZGlyph* currentGlyph = nullptr;

private:
    struct LineMetrics {
        int32_t width, ascent, height, advance, glyphLines;
    };
    void ClearLine();
    void AddFontMetrics(const ZFont& font);
    LineMetrics SaveMetrics() const;
    void RestoreMetrics(const LineMetrics& m);
};

// Total height of the text wrapped to the width; widest gets the widest line.
int32_t MeasureTextHeight(ZTextSource& source, int32_t width, int32_t* widest, uint8_t flags);
// The width of a text without a line feed laid out in one font on one line,
// as a run of unbounded width measures it (its widest line), summed from the
// glyph advances without laying it out; false (width untouched) for a text
// holding a line feed.
bool MeasureOneLineWidth(const ZString& text, const ZFont* font, int32_t& width);

// One text in one font laid out in a rectangle and kept: the glyph masks
// ZTextRun yields, at the places it yields them. A control that paints the
// same caption again draws from it instead of laying the text out anew. It
// holds what the layout read (the font's face by its serial, the font's
// spacing fields, the text, the flags and the rectangle), so a change of
// any of them lays the text out again. The masks live as long as the face,
// which the font holds while its serial matches.
class ZKeptTextLayout {
public:
    struct Glyph {
        int32_t x, y;
        const ZAlphaMask* mask;
    };

    // Lays the text out unless it holds the layout of these already.
    // The font has a face.
    const std::vector<Glyph>& Get(const ZFont& font, const ZRect& rect, const ZString& text, uint8_t flags);
    void Clear();
    // The glyphs of the last Get in one mask, its corner at the place: none
    // where two glyphs cover a pixel (or for one glyph, or a large box).
    // Painted where uncovered pixels stay as they are (AlphaBlend), it gives
    // each pixel what painting every glyph over the one before gives it, in
    // a row a line instead of a row a glyph.
    const ZAlphaMask* GetJoined(ZPoint& at) const {
        at = joinedAt_;
        return joined_.get();
    }
    // Asks the processor for the kept glyphs ahead of a paint that may use them.
    void Prefetch() const {
        const char* at = reinterpret_cast<const char*>(glyphs_.data());
        for (size_t i = 0; i < glyphs_.size() * sizeof(Glyph); i += 64)
            __builtin_prefetch(at + i);
    }

private:
    bool Holds(const ZFont& font, const ZRect& rect, const ZString& text, uint8_t flags) const;
    void Join();

    std::vector<Glyph> glyphs_;
    // Shared by copies, which lay out into a mask of their own.
    std::shared_ptr<const ZAlphaMask> joined_;
    ZPoint joinedAt_;
    bool valid_ = false;
    uint64_t faceSerial_ = 0;
    int32_t letterSpacing_ = 0, verticalShift_ = 0, verticalSpace_ = 0;
    bool upperCase_ = false;
    uint8_t flags_ = 0;
    ZRect rect_;
    ZString text_;
};
