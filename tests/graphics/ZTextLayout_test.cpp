#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"

namespace {

// A font of fixed advances without a font file: letters and digits 10 pixels
// wide, blanks 5; ascent 8, descent 2, line height 10. Every letter's mask is
// one full pixel at the pen position's top row.
class FixedFont : public ZFont {
public:
    explicit FixedFont(int32_t lineHeight = 10, int32_t letter = 10) {
        auto face = std::make_unique<ZFontFace>();
        face->SetLineMetrics(lineHeight - 2, 2, lineHeight);
        for (int c = 33; c < 127; ++c) {
            ZGlyph& g = face->DefineGlyph((uint16_t)c);
            g.advance = letter * 64;
            g.topBearing = lineHeight - 2;
            g.mask = std::make_unique<ZAlphaMask>();
            g.mask->SetSize({1, 1});
            g.mask->Fill(255);
        }
        face->DefineGlyph(' ').advance = 5 * 64;
        face->DefineGlyph('\t').advance = 5 * 64;
        AttachPrivateFace(std::move(face));
    }
};

// Characters of one font and inline objects; '#' stands for an object of
// the given size.
class FakeSource : public ZTextSource {
public:
    FakeSource(const std::string& text, const ZFont* font, ZSize object = {12, 20})
        : text(text), font(font), object(object) {}
    bool AtEnd() override { return position >= (int32_t)text.size(); }
    bool IsCharacter() override { return text[position] != '#'; }
    const ZFont* NextCharacter(uint16_t& c) override {
        c = (uint8_t)text[position++];
        return font;
    }
    void NextObject(ZSize& size) override {
        ++position;
        size = object;
    }
    void SetPosition(int32_t p) override { position = p; }

private:
    std::string text;
    const ZFont* font;
    ZSize object;
    int32_t position = 0;
};

std::vector<ZRect> Cells(ZTextSource& source, ZRect rect, uint8_t flags, ZTextRun* out = nullptr) {
    ZTextRun run(rect, source, flags);
    std::vector<ZRect> cells;
    ZTextRunItem item;
    while (run.Next(item))
        cells.push_back(item.cell);
    if (out) *out = run;
    return cells;
}

std::vector<int32_t> Lefts(const std::vector<ZRect>& cells) {
    std::vector<int32_t> v;
    for (const ZRect& r : cells)
        v.push_back(r.left);
    return v;
}
std::vector<int32_t> Tops(const std::vector<ZRect>& cells) {
    std::vector<int32_t> v;
    for (const ZRect& r : cells)
        v.push_back(r.top);
    return v;
}

TEST(ZTextRun, BreaksAfterTheBlankThatFits) {
    FixedFont font;
    // Room for "hello", the space and two more letters.
    FakeSource source("hello world", &font);
    ZTextRun run({0, 0, 74, 99}, source, 0);
    EXPECT_EQ(run.lineCount, 2);
    EXPECT_EQ(run.totalHeight, 20);
    EXPECT_EQ(run.widestLine, 50);
    const auto cells = Cells(source, {0, 0, 74, 99}, 0);
    ASSERT_EQ(cells.size(), 10u); // the breaking space is consumed, not yielded
    EXPECT_EQ(Lefts(cells), (std::vector<int32_t>{0, 10, 20, 30, 40, 0, 10, 20, 30, 40}));
    EXPECT_EQ(Tops(cells), (std::vector<int32_t>{0, 0, 0, 0, 0, 10, 10, 10, 10, 10}));
    EXPECT_EQ(cells[0], (ZRect{0, 0, 9, 9}));
}

TEST(ZTextRun, BreaksInsideAWordAndStopsAtAnOverwideCharacter) {
    FixedFont font;
    FakeSource word("abcdefgh", &font);
    const auto cells = Cells(word, {0, 0, 34, 99}, 0);
    EXPECT_EQ(Lefts(cells), (std::vector<int32_t>{0, 10, 20, 0, 10, 20, 0, 10}));
    EXPECT_EQ(Tops(cells), (std::vector<int32_t>{0, 0, 0, 10, 10, 10, 20, 20}));
    FakeSource narrow("ab", &font);
    ZTextRun run({0, 0, 8, 99}, narrow, 0);
    EXPECT_EQ(run.lineCount, 0);
    EXPECT_TRUE(Cells(narrow, {0, 0, 8, 99}, 0).empty());
    // An object wider than the rectangle takes exactly the width.
    FakeSource object("a\n#", &font, {30, 4});
    ZTextRun cut({0, 0, 14, 99}, object, 0);
    EXPECT_EQ(cut.lineCount, 2);
    EXPECT_EQ(cut.widestLine, 15);
    FakeSource empty("", &font);
    EXPECT_EQ(MeasureTextHeight(empty, 100, nullptr, 0), 0);
}

TEST(ZTextRun, LineFeedsEndLinesAndTwoGiveAnEmptyLine) {
    FixedFont font;
    FakeSource source("a\n\nb", &font);
    ZTextRun run({0, 0, 99, 99}, source, 0);
    EXPECT_EQ(run.lineCount, 3);
    EXPECT_EQ(run.totalHeight, 30);
    const auto cells = Cells(source, {0, 0, 99, 99}, 0);
    EXPECT_EQ(Tops(cells), (std::vector<int32_t>{0, 20}));
}

TEST(ZTextRun, AlignsLines) {
    FixedFont font;
    struct Case {
        const char* what;
        uint8_t flags;
        int32_t right;
        std::vector<int32_t> lefts;
    } cases[] = {
        {"left", 0, 30, {0, 10, 20}},
        {"centre, one pixel to spare", kTextCenter, 30, {1, 11, 21}},
        {"centre, two to spare", kTextCenter, 31, {1, 11, 21}},
        {"right", kTextRight, 31, {2, 12, 22}},
        {"justify, last line stays left", kTextJustify, 39, {0, 10, 20}},
    };
    for (const auto& c : cases) {
        FakeSource source("abc", &font);
        EXPECT_EQ(Lefts(Cells(source, {0, 0, c.right, 99}, c.flags)), c.lefts) << c.what;
    }
}

TEST(ZTextRun, JustifiesABrokenLine) {
    FixedFont font;
    // Width 62: "ab cd e" would fit up to 60, "f" not, so the line breaks
    // after the second space: 6 items consumed (the space included), 45
    // pixels wide. Free 17 over 5 gaps: 3 after every item, 2 left for the
    // one blank that is yielded.
    FakeSource source("ab cd ef", &font);
    const auto cells = Cells(source, {0, 0, 61, 99}, kTextJustify);
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(Lefts(cells), (std::vector<int32_t>{0, 13, 26, 36, 49, 0, 10}));
    EXPECT_EQ(cells[2].right - cells[2].left + 1, 7); // the blank took the remainder
    EXPECT_EQ(cells[4].right, 61 - 3);                // ends short by the extra per item
}

TEST(ZTextRun, PlacesTheBlockVertically) {
    FixedFont font;
    struct Case {
        const char* text;
        uint8_t flags;
        int32_t firstTop;
    } cases[] = {
        {"a", kTextCenterV, 10 + 45},
        {"a", kTextBottom, 10 + 90},
        {"a", kTextBottom | kTextCenterV, 10 + 45},
        {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk", kTextCenterV, 10}, // taller than the rectangle: clamped
        {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk", kTextBottom, 10},
    };
    for (const auto& c : cases) {
        FakeSource source(c.text, &font);
        const auto cells = Cells(source, {0, 10, 99, 109}, c.flags);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells[0].top, c.firstTop) << c.text << " " << (int)c.flags;
    }
}

TEST(ZTextRun, LinesBelowTheRectangleAreNotYielded) {
    FixedFont font;
    FakeSource source("a\nb\nc\nd", &font);
    // The second line starts on the last row, the third below it.
    EXPECT_EQ(Tops(Cells(source, {0, 0, 99, 10}, 0)), (std::vector<int32_t>{0, 10}));
    EXPECT_EQ(Tops(Cells(source, {0, 0, 99, 9}, 0)), (std::vector<int32_t>{0}));
}

TEST(ZTextRun, SingleLineEndsAtTheLineFeedAndDropsAFinalBlank) {
    FixedFont font;
    FakeSource feed("ab c\nde", &font);
    ZTextRun run({0, 0, 5, 5}, feed, kTextSingleLine);
    EXPECT_EQ(run.lineCount, 1);
    EXPECT_EQ(run.widestLine, 35);
    EXPECT_EQ(Lefts(Cells(feed, {0, 0, 5, 5}, kTextSingleLine)), (std::vector<int32_t>{0, 10, 20, 25}));
    FakeSource blank("ab ", &font);
    EXPECT_EQ(Cells(blank, {0, 0, 5, 5}, kTextSingleLine).size(), 2u);
}

TEST(ZTextRun, ObjectsTakeTheirSizeAndAnObjectLineSitsOnItsBottomRow) {
    FixedFont font;
    FakeSource objects("##", &font, {12, 20});
    ZTextRun run({0, 0, 99, 99}, objects, 0);
    EXPECT_EQ(run.lineHeight, 20);
    EXPECT_EQ(run.lineAscent, 19);
    EXPECT_EQ(run.lineAdvance, 0);  // objects give no line advance
    EXPECT_EQ(run.totalHeight, 20); // the last line counts by its height
    FakeSource mixed("a#b", &font, {12, 20});
    const auto cells = Cells(mixed, {0, 0, 99, 99}, 0);
    EXPECT_EQ(Lefts(cells), (std::vector<int32_t>{0, 10, 22}));
    EXPECT_EQ(cells[1], (ZRect{10, 0, 21, 19}));
}

TEST(ZTextRun, GlyphsSitOnTheBaselineRaisedByTheShift) {
    FixedFont font;
    font.verticalShift = 3;
    FakeSource source("ab", &font);
    ZTextRun run({5, 7, 99, 99}, source, 0);
    ZTextRunItem item;
    ASSERT_TRUE(run.Next(item));
    EXPECT_EQ(item.glyphX, 5);
    EXPECT_EQ(item.glyphY, 7 + 8 - (8 + 3));
    ASSERT_NE(item.glyphMask, nullptr);
    FakeSource space(" ", &font);
    ZTextRun blank({0, 0, 99, 99}, space, 0);
    ASSERT_TRUE(blank.Next(item));
    EXPECT_EQ(item.glyphMask, nullptr);
}

TEST(ZTextSource, Measures) {
    FixedFont font;
    FakeSource words("a bb ccc", &font);
    EXPECT_EQ(words.MeasureWidestWord(), 30);
    EXPECT_EQ(words.MeasureWidth(0), 30);
    EXPECT_EQ(words.MeasureWidth(kTextSingleLine), 70);
    int32_t widest = 0;
    EXPECT_EQ(MeasureTextHeight(words, 45, &widest, 0), 20); // "a bb " / "ccc"
    EXPECT_EQ(widest, 35);
    // Two lines fit a height of 20 from a width of 35 ("a bb" / "ccc") on.
    EXPECT_EQ(words.MeasureWidthForHeight(20, 0), 35);
    EXPECT_EQ(words.MeasureWidthForHeight(10, 0), 70);
    EXPECT_EQ(words.MeasureWidthForHeight(1000, 0), 30);
}

TEST(ZTextRun, DrawsGlyphsIntoAMask) {
    FixedFont font;
    FakeSource source("ab", &font);
    ZTextRun run({1, 0, 99, 99}, source, 0);
    ZAlphaMask mask;
    mask.SetSize({16, 2});
    mask.Fill(100);
    mask.DrawTextRun(run, 127);
    EXPECT_EQ(mask.At(1, 0), 227);
    EXPECT_EQ(mask.At(11, 0), 227);
    EXPECT_EQ(mask.At(2, 0), 100);
    EXPECT_EQ(mask.At(1, 1), 100);
}

} // namespace
