#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/ZFontRunWidths.h"
#include "graphics/ZTextLayout.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "tests/graphics/FontTestUtil.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

namespace {

using fonttest::FontFolders;

ZFontDescriptor Describe(const char* name, double height, bool bold = false, bool italic = false,
                         double width = 0) {
    ZFontDescriptor d;
    d.name = ZString::FromUTF8(name);
    d.height = height;
    d.width = width;
    d.bold = bold;
    d.italic = italic;
    return d;
}

// The advances FreeType gives for the text at a size, summed as the
// measuring functions do: each (advance / 64) truncated.
int32_t FreeTypeWidth(const std::string& path, double points, const std::string& text) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    EXPECT_EQ(FT_Set_Char_Size(face, 0, (FT_F26Dot6)(points * 64), 0, 0), 0);
    int32_t width = 0;
    for (char c : text) {
        EXPECT_EQ(FT_Load_Char(face, (FT_ULong)(uint8_t)c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT), 0);
        width += (int32_t)(face->glyph->advance.x / 64);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return width;
}

TEST(ZFontDescriptor, EqualsComparesEveryField) {
    const ZFontDescriptor a = Describe("Liberation Sans", 12);
    ZFontDescriptor b = Describe("LIBERATION sans", 12 + 1e-11);
    EXPECT_TRUE(a.Equals(b));
    b.height = 12.001;
    EXPECT_FALSE(a.Equals(b));
    b = a;
    b.allowStyleFallback = false;
    EXPECT_FALSE(a.Equals(b));
    b = a;
    b.italic = true;
    EXPECT_FALSE(a.Equals(b));
}

TEST_F(FontFolders, MeasuresWithFreeTypesAdvances) {
    ZFont font;
    font.SetDescriptor(Describe("Liberation Sans", 13));
    ASSERT_NE(font.GetFace(), nullptr);
    const std::string text = "Hello, World! 0123 agj";
    const std::string path = SystemFont("liberation", "LiberationSans-Regular.ttf");
    EXPECT_EQ(font.GetTextWidth(ZString::FromUTF8(text)), FreeTypeWidth(path, 13, text));
    EXPECT_GT(font.GetFace()->GetLineHeight(), 0);
    EXPECT_GE(font.GetFace()->GetLineHeight(), font.GetFace()->GetAscent() + font.GetFace()->GetDescent());

    // Letter spacing adds to every advance before the division.
    const int32_t plain = font.GetTextWidth("ii");
    font.letterSpacing = 64 * 3;
    EXPECT_EQ(font.GetTextWidth("ii"), plain + 6);
}

TEST_F(FontFolders, GlyphsOfSpacesMissingCharactersAndTheMap) {
    ZFont font;
    font.SetDescriptor(Describe("Liberation Sans", 16));
    uint16_t space = ' ', missing = 0x4E00, macron = 256, zero = 0, a = 'A';
    const ZGlyph* s = font.GetGlyph(space);
    EXPECT_GT(s->advance, 0);
    EXPECT_EQ(s->mask, nullptr);
    const ZGlyph* m = font.GetGlyph(missing);
    EXPECT_EQ(m->glyphIndex, 0u);
    EXPECT_EQ(m->advance, 0);
    EXPECT_EQ(m->mask, nullptr);
    const ZGlyph* g256 = font.GetGlyph(macron);
    EXPECT_NE(g256, font.GetGlyph(zero));
    EXPECT_NE(g256->glyphIndex, 0u);
    EXPECT_NE(g256->mask, nullptr);
    EXPECT_EQ(font.GetGlyph(macron), g256); // found again in the map
    const ZGlyph* capital = font.GetGlyph(a);
    ASSERT_NE(capital->mask, nullptr);
    EXPECT_GT(capital->topBearing, 0);
    int maxCoverage = 0;
    const ZAlphaMask& mask = *capital->mask;
    for (int64_t i = 0; i < (int64_t)mask.GetWidth() * mask.GetHeight(); ++i)
        maxCoverage = std::max(maxCoverage, (int)mask.GetCoverage()[i]);
    EXPECT_EQ(maxCoverage, 255);
    // Many codes above 255 in one bucket keep their order.
    for (uint16_t code = 256 + 32; code < 256 + 32 * 20; code = (uint16_t)(code + 32)) {
        uint16_t c = code;
        const ZGlyph* g = font.GetGlyph(c);
        c = code;
        EXPECT_EQ(font.GetGlyph(c), g);
    }
    EXPECT_EQ(font.GetGlyph(macron), g256);
}

TEST_F(FontFolders, SharesFacesBetweenEqualRequests) {
    ZFont a, b, c, d;
    a.SetDescriptor(Describe("Liberation Sans", 12.0));
    b.SetDescriptor(Describe("liberation SANS", 12.00005));
    c.SetDescriptor(Describe("Liberation Sans", 12.001));
    d.SetDescriptor(Describe("Liberation Sans", 12.0, true));
    EXPECT_EQ(a.GetFace(), b.GetFace());
    EXPECT_EQ(a.GetFace()->GetReferences(), 2);
    EXPECT_NE(a.GetFace(), c.GetFace());
    EXPECT_NE(a.GetFace(), d.GetFace());
    EXPECT_EQ(ZFontFace::GetSharedFaceCount(), 3);
    b.Clear();
    EXPECT_EQ(a.GetFace()->GetReferences(), 1);
    a.Clear();
    EXPECT_EQ(ZFontFace::GetSharedFaceCount(), 2);

    // An equal descriptor changes nothing while the font has a face.
    ZFontFace* before = c.GetFace();
    c.SetDescriptor(Describe("Liberation Sans", 12.001 + 1e-11));
    EXPECT_EQ(c.GetFace(), before);
}

TEST_F(FontFolders, SyntheticBoldStretchesTheRegularFileAndIsFoundAgain) {
    // A family of one regular file.
    std::filesystem::remove(SystemFont("dejavu", "DejaVuSans-Bold.ttf"));
    std::filesystem::remove(SystemFont("dejavu", "DejaVuSans-Oblique.ttf"));
    ZFont regular, bold, again;
    regular.SetDescriptor(Describe("DejaVu Sans", 20));
    bold.SetDescriptor(Describe("DejaVu Sans", 20, true));
    EXPECT_TRUE(bold.GetFace()->bold);
    EXPECT_FALSE(regular.GetFace()->bold);
    EXPECT_EQ(bold.GetFace()->path, regular.GetFace()->path);
    uint16_t m = 'M', n = 'M';
    const int32_t plain = regular.GetGlyph(m)->advance, wide = bold.GetGlyph(n)->advance;
    EXPECT_NEAR((double)wide / plain, 1.25, 0.02);
    again.SetDescriptor(Describe("DejaVu Sans", 20, true));
    EXPECT_EQ(again.GetFace(), bold.GetFace());

    // Synthetic italic slants: a glyph's mask gets wider, its advance stays.
    ZFont italic;
    italic.SetDescriptor(Describe("DejaVu Sans", 20, false, true));
    uint16_t l1 = 'l', l2 = 'l';
    EXPECT_EQ(italic.GetGlyph(l1)->advance, regular.GetGlyph(l2)->advance);
    EXPECT_GT(italic.GetGlyph(l1)->mask->GetWidth(), regular.GetGlyph(l2)->mask->GetWidth());
}

TEST_F(FontFolders, SizesInPointsAndPixelsAndRefusedSizes) {
    ZFont points, pixels, square, narrow;
    points.SetDescriptor(Describe("Liberation Sans", 20));
    pixels.SetDescriptor(Describe("Liberation Sans", -20));
    EXPECT_EQ(points.GetFace()->GetLineHeight(), pixels.GetFace()->GetLineHeight()); // 72 dpi
    square.SetDescriptor(Describe("Liberation Sans", 20, false, false, 0));
    narrow.SetDescriptor(Describe("Liberation Sans", 20, false, false, 10));
    uint16_t c1 = 'W', c2 = 'W';
    EXPECT_EQ(square.GetGlyph(c1)->advance, points.GetGlyph(c2)->advance);
    EXPECT_LT(narrow.GetGlyph(c1)->advance, square.GetGlyph(c2)->advance);

    // Sizes the rasteriser refuses shrink by 0.9 until one is taken.
    ZFont huge;
    huge.SetDescriptor(Describe("Liberation Sans", 1e9));
    ASSERT_NE(huge.GetFace(), nullptr);
    EXPECT_LT(huge.GetFace()->GetHeight(), 1e9);
    // Reached by whole steps of the single-precision 0.9.
    const double steps = std::log(huge.GetFace()->GetHeight() / 1e9) / std::log((double)0.9f);
    EXPECT_NEAR(steps, std::round(steps), 1e-6);
    // Without any size taken, down to a height of 1, or at once from 1 or less.
    for (double height : {12.0, 1.0, 0.5}) {
        ZFontFace empty;
        try {
            empty.SetSize(height, 0);
            ADD_FAILURE() << "no exception";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), "Unable to accept required font size.");
        }
    }
}

TEST_F(FontFolders, UpperCaseFlagMeasuresSmallLettersAsCapitals) {
    ZFont font;
    font.SetDescriptor(Describe("Liberation Sans", 14));
    const int32_t capitals = font.GetTextWidth("ABC");
    const int32_t accented = font.GetTextWidth(ZString::FromUTF8("\xC3\xA9"));
    font.upperCase = true;
    EXPECT_EQ(font.GetTextWidth("abc"), capitals);
    EXPECT_EQ(font.GetTextWidth(ZString::FromUTF8("\xC3\xA9")), accented);
    uint16_t code = 'q';
    font.GetGlyph(code);
    EXPECT_EQ(code, 'Q');
}

TEST_F(FontFolders, AFailedSelectionKeepsThePreviousFace) {
    ZFont font;
    font.SetDescriptor(Describe("Liberation Sans", 14));
    ZFontFace* face = font.GetFace();
    EXPECT_THROW(font.SetDescriptor(Describe("Nonexistent", 14)), ZException);
    EXPECT_EQ(font.GetFace(), face);
    EXPECT_NO_THROW(font.SetDescriptor(Describe("Nonexistent", 14))); // already stored
    EXPECT_GT(font.GetTextWidth("x"), 0);
}

TEST_F(FontFolders, FittingAndWordWrapLengths) {
    ZFont font;
    font.SetDescriptor(Describe("Liberation Sans", 14));
    int32_t used = -1;
    EXPECT_EQ(font.GetFittingLength("ab\ncd", 10000, &used), 2);
    EXPECT_EQ(used, font.GetTextWidth("ab"));
    const int32_t abc = font.GetTextWidth("abc");
    EXPECT_EQ(font.GetFittingLength("abcd", abc, &used), 3);
    EXPECT_EQ(used, abc);
    EXPECT_EQ(font.GetFittingLength(ZString("a\x01"
                                            "b"),
                                    10000, &used),
              3); // passed over, counted
    // Room for the first word, the space and two more letters.
    const int32_t room = font.GetTextWidth("hello wo");
    EXPECT_EQ(font.GetWordWrapLength("hello world", room, &used), 6);
    EXPECT_EQ(used, font.GetTextWidth("hello"));
    // No blank: cut where the width ends.
    EXPECT_EQ(font.GetWordWrapLength("helloworld", room, &used), font.GetFittingLength("helloworld", room));
    EXPECT_EQ(font.GetWordWrapLength("hi\nthere", 10000, &used), 3);
    EXPECT_EQ(used, font.GetTextWidth("hi"));
    EXPECT_EQ(font.GetWordWrapLength("hi there", 10000, &used), 8);

    ZFont empty;
    EXPECT_EQ(empty.GetTextWidth("abc"), 0);
    EXPECT_EQ(empty.GetFittingLength("abc", 0), 3);
}

TEST_F(FontFolders, TextSizeRotationAndDrawingIntoAMask) {
    ZFont font;
    font.SetDescriptor(Describe("Liberation Sans", 16));
    const ZSize size = font.GetTextSize("Tessaray");
    EXPECT_EQ(size.width, font.GetTextWidth("Tessaray"));
    EXPECT_EQ(size.height, font.GetFace()->GetLineHeight());
    EXPECT_EQ(font.GetTextSize("ab\nc").height, 2 * font.GetFace()->GetLineHeight());
    ZAlphaMask left, right;
    font.RenderRotatedText("Tessaray", left, true);
    font.RenderRotatedText("Tessaray", right, false);
    EXPECT_EQ(left.GetSize(), (ZSize{size.height, size.width}));
    EXPECT_EQ(right.GetSize(), (ZSize{size.height, size.width}));
    // The two turns are each other's half-turn.
    bool inked = false;
    for (int y = 0; y < left.GetHeight(); ++y)
        for (int x = 0; x < left.GetWidth(); ++x) {
            EXPECT_EQ(left.At(x, y), right.At(left.GetWidth() - 1 - x, left.GetHeight() - 1 - y));
            inked = inked || left.At(x, y) != 0;
        }
    EXPECT_TRUE(inked);

    ZAlphaMask target;
    target.SetSize({40, 20});
    target.Fill(0);
    ZFont noFace;
    DrawTextToAlphaMask(target, {0, 0, 39, 19}, "ab", noFace, 0, 255);
    EXPECT_EQ(std::count(target.GetCoverage(), target.GetCoverage() + 800, 0), 800);
    DrawTextToAlphaMask(target, {0, 0, 39, 19}, "ab", font, 0, 255);
    EXPECT_LT(std::count(target.GetCoverage(), target.GetCoverage() + 800, 0), 800);
}

// A text of one line is measured without laying it out; the answer must be
// the layout's for every kind of character, spacing and font.
TEST_F(FontFolders, TextSizeOfOneLineIsTheLayoutsSize) {
    const auto laidOut = [](const ZFont& font, const ZString& text) {
        ZPlainTextSource source(text, &font);
        const ZTextRun run(ZRect{0, 0, 2147483645, 2147483645}, source, 0);
        return ZSize{run.widestLine, run.totalHeight};
    };
    const ZString texts[] = {ZString(),
                             ZString("x"),
                             ZString("Tessaray"),
                             ZString(" leading and trailing "),
                             ZString("tab\there"),
                             ZString("bell\x07 and\x01 controls\x1f"),
                             ZString("Group 12 # Wave 240"),
                             ZString("two\nlines"),
                             ZString("\n"),
                             ZString("ends in a line feed\n"),
                             ZString::FromUTF8("\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac \xe4\xb8\xad"),
                             ZString("   "),
                             ZString("a line longer than the inline room of a string, so held on the heap")};
    ZFont regular, bold, capitals, noFace;
    regular.SetDescriptor(Describe("Liberation Sans", 16));
    bold.SetDescriptor(Describe("DejaVu Sans", 11, true));
    capitals.SetDescriptor(Describe("Liberation Sans", 14));
    capitals.upperCase = true;
    for (ZFont* font : {&regular, &bold, &capitals, &noFace})
        for (const int32_t spacing : {0, 64 * 3, -64 * 2, -64 * 40, 17})
            for (const int32_t lineSpace : {0, 5}) {
                font->letterSpacing = spacing;
                font->verticalSpace = lineSpace;
                for (const ZString& given : texts) {
                    // Each text borrowed in bytes and copied in wide units
                    // (inline or on the heap): both widths are read.
                    const ZString copied = ZString::FromUTF8(given.ToStdString().c_str());
                    ASSERT_TRUE(given.IsEmpty() || !copied.IsNarrow());
                    for (const ZString* text : {&given, &copied}) {
                        const ZSize want = laidOut(*font, *text), got = font->GetTextSize(*text);
                        EXPECT_EQ(got.width, want.width) << text->ToStdString() << " spacing " << spacing;
                        EXPECT_EQ(got.height, want.height) << text->ToStdString() << " spacing " << spacing;
                    }
                }
            }
}

// Texts measured one after another take the widths of the start they share
// with the text before: each must still measure as it does alone, whatever
// it shares, in whatever font. The fonts are fresh, so the run's first
// measures also render their glyphs.
TEST_F(FontFolders, ARunOfTextsMeasuresEachAsAlone) {
    const auto wide = [](const char* utf8) { return ZString::FromUTF8(utf8); };
    const auto onHeap = [](const char* text) {
        ZString s;
        s.Reserve(100);
        s.AppendNarrow(text, (int32_t)std::strlen(text));
        return s;
    };
    const std::string room(ZFontRunWidths::kRoom, 'W');
    std::vector<std::vector<ZString>> runs = {
        // Equal texts and shared starts of every length, the same length
        // or not.
        {wide("Wave 1233"), wide("Wave 1234"), wide("Wave 1234"), wide("Wave 1299"), wide("Wave 1300"),
         wide("Wave 999"), wide("Wave 10000"), wide("Wave"), wide("Wave 10000"), wide("Xave 10000")},
        // One the start of the other, both ways.
        {wide("Piano"), wide("Piano Soft"), wide("Piano Hard"), wide("Piano"), wide("Pian"), wide("P"),
         wide("Piano Soft and Hard"), wide("Piano Soft and Harder")},
        // Nothing shared, and a case apart.
        {wide("Saw"), wide("Organ"), wide("saw"), wide(" Saw"), wide("SAW")},
        // Around sixteen units and the kept room, and past it.
        {wide("Sixteen units ab"), wide("Sixteen units abc"), wide("Sixteen units ax"),
         wide((room.substr(1) + "x").c_str()), wide(room.c_str()), wide((room + "W").c_str()),
         wide(room.c_str()), wide((room.substr(2) + "Wx").c_str()), wide((room + " and more").c_str()),
         wide("a line longer than the inline room of a string, so held on the heap"), wide(room.c_str())},
        // Tabs and control characters, in the start shared and after it.
        {wide("Tab\tstop"), wide("Tab\tstops"), wide("Tab\tst"), wide("\tTab"), wide("Bell\x07 1"),
         wide("Bell\x07 2"), wide("Bell\x1f"), wide("\x01"), wide("\x01\x02"), wide("Bell\x07 2")},
        // Line feeds: the layout measures those.
        {wide("two"), wide("two\nlines"), wide("two\nlines too"), wide("two"), wide("two\n"), wide("two")},
        // Characters of 256 and up, and Latin-1.
        {wide("Wave \xe2\x82\xac 1"), wide("Wave \xe2\x82\xac 2"), wide("\xe4\xb8\xad 1"),
         wide("\xe4\xb8\xad 2"), wide("\xc3\xa4"), wide("\xc3\xa4\xc3\xb6"), wide("\xc3\xa4\xe2\x82\xac")},
    };
    // Texts borrowed in bytes and held on the heap between wide ones (moved
    // in: a copy of a short text is kept inline).
    std::vector<ZString>& mixed = runs.emplace_back();
    static const char* const kTexts[] = {"Wave 1", "Wave 2", "Wave 3", "Wave 4", "Wave 5",
                                         "Wave 6", "Wave 7", "Wave 8", "Wave 9"};
    for (int32_t i = 0; i < 9; ++i) {
        if (i % 4 == 0)
            mixed.emplace_back().AssignLiteral(kTexts[i]);
        else
            mixed.push_back(i % 4 == 2 ? onHeap(kTexts[i]) : wide(kTexts[i]));
    }
    ASSERT_TRUE(mixed[0].IsNarrow());
    ASSERT_EQ(mixed[2].Mode(), ZString::kHeap);
    ZFont regular, bold, capitals;
    regular.SetDescriptor(Describe("Liberation Sans", 17));
    bold.SetDescriptor(Describe("DejaVu Sans", 13, true));
    capitals.SetDescriptor(Describe("Liberation Sans", 15));
    capitals.upperCase = true;
    for (ZFont* font : {&regular, &bold, &capitals})
        for (const int32_t spacing : {0, 64 * 3, -64 * 2, -64 * 40, 17}) {
            font->letterSpacing = spacing;
            for (const std::vector<ZString>& run : runs) {
                ZFontRunWidths widths;
                for (const ZString& text : run)
                    EXPECT_EQ(widths.TextSize(*font, text), font->GetTextSize(text))
                        << text.ToStdString() << " spacing " << spacing;
            }
        }
}

// What a width depends on changed between two texts of a run: the font,
// its face, its spacing or its case; or the run forgotten.
TEST_F(FontFolders, ARunFollowsItsFontBetweenTexts) {
    ZFont font, same, other;
    font.SetDescriptor(Describe("Liberation Sans", 16));
    same.SetDescriptor(Describe("Liberation Sans", 16));
    other.SetDescriptor(Describe("DejaVu Sans", 16));
    ASSERT_EQ(font.GetFace(), same.GetFace());
    struct Step {
        const char* what;
        std::function<void(ZFontRunWidths&)> change;
        ZFont* measured;
    };
    const Step steps[] = {
        {"the font", nullptr, &font},
        {"another font of the same face and spacing", nullptr, &same},
        {"another spacing", [&](ZFontRunWidths&) { same.letterSpacing = 64 * 5; }, &same},
        {"back to the first font", nullptr, &font},
        {"upper case", [&](ZFontRunWidths&) { font.upperCase = true; }, &font},
        {"lower case again", [&](ZFontRunWidths&) { font.upperCase = false; }, &font},
        {"another face", [&](ZFontRunWidths&) { font.SetDescriptor(Describe("DejaVu Sans", 12)); }, &font},
        {"the first face again",
         [&](ZFontRunWidths&) { font.SetDescriptor(Describe("Liberation Sans", 16)); }, &font},
        {"a font of another face", nullptr, &other},
        {"forgotten", [](ZFontRunWidths& w) { w.Forget(); }, &other},
        {"a font without a face", [&](ZFontRunWidths&) { other.Clear(); }, &other},
    };
    for (const char* first : {"wave 1233", "Wave 1233", "wave"}) {
        ZFontRunWidths widths;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            EXPECT_EQ(widths.TextSize(*step.measured, ZString::FromNarrow(first)),
                      step.measured->GetTextSize(ZString::FromNarrow(first)));
            if (step.change) step.change(widths);
            for (const char* next : {"wave 1234", "Wave 1234", "wave 1233", "Wave", ""}) {
                const ZString text = ZString::FromNarrow(next);
                EXPECT_EQ(widths.TextSize(*step.measured, text), step.measured->GetTextSize(text)) << next;
            }
        }
    }
}

// A run read once (BeginRun): each width it answers is GetTextSize's, with
// the run's line height; what it does not answer (-1) TextSize does. Texts
// the run cannot keep, a line feed, a glyph first rendered, the widths keyed
// on another font between, forgotten, or a font without a face.
TEST_F(FontFolders, ARunReadOnceMeasuresEachAsAlone) {
    ZFont font, other, faceless;
    font.SetDescriptor(Describe("Liberation Sans", 14));
    other.SetDescriptor(Describe("DejaVu Sans", 11));
    const std::string room(ZFontRunWidths::kRoom, 'W');
    const std::vector<std::string> texts = {"Wave 1",  "Wave 2",           "Wave 3",  "",
                                            "Wave 10", "Wave\n11",         "Wave 12", (room + "x"),
                                            "Wave 13", "Wave \xc3\x9e 14", "Wave 15", "Wave \xe2\x82\xac",
                                            "Tab\t16", "wave 17",          "Wave 17"};
    struct Between {
        const char* what;
        std::function<void(ZFontRunWidths&)> change;
    };
    const Between betweens[] = {
        {"nothing", nullptr},
        {"another font measured", [&](ZFontRunWidths& w) { w.TextSize(other, ZString::FromUTF8("Other")); }},
        {"the same font measured",
         [&](ZFontRunWidths& w) { w.TextSize(font, ZString::FromUTF8("Wave 99")); }},
        {"forgotten", [](ZFontRunWidths& w) { w.Forget(); }},
        {"a run begun in a font without a face", [&](ZFontRunWidths& w) { w.BeginRun(faceless); }},
    };
    for (const bool upper : {false, true})
        for (const int32_t spacing : {0, 64 * 2, -64 * 3, 9})
            for (const Between& between : betweens) {
                SCOPED_TRACE(std::string(between.what) + (upper ? " upper" : "") + " spacing " +
                             std::to_string(spacing));
                font.upperCase = upper;
                font.letterSpacing = spacing;
                ZFontRunWidths widths;
                widths.BeginRun(font);
                EXPECT_EQ(widths.RunLineHeight(), font.GetTextSize(ZString("x")).height);
                for (size_t i = 0; i < texts.size(); ++i) {
                    const ZString text = ZString::FromUTF8(texts[i]);
                    const ZSize alone = font.GetTextSize(text);
                    if (i == 1 && between.change) between.change(widths);
                    const int32_t width = widths.RunWidth(text);
                    if (width >= 0)
                        EXPECT_EQ((ZSize{width, widths.RunLineHeight()}), alone) << texts[i];
                    else
                        EXPECT_EQ(widths.TextSize(font, text), alone) << texts[i];
                }
                // Begun again, the run answers the short texts once more.
                const ZString again = ZString::FromUTF8("Wave 20");
                widths.BeginRun(font);
                EXPECT_EQ(widths.RunWidth(again), font.GetTextSize(again).width);
                widths.BeginRun(faceless);
                EXPECT_EQ(widths.RunWidth(again), -1);
            }
}

// RunWidthUnless answers RunWidth's width, or -2 for a text holding the unit
// within its length: in the first sixteen units, past them, at either end;
// a '#' left in the room past a shortened text's end is not its own.
TEST_F(FontFolders, ARunsWidthUnlessAUnitIsInTheText) {
    ZFont font;
    font.SetDescriptor(Describe("Liberation Sans", 14));
    const std::string room(ZFontRunWidths::kRoom - 1, 'W');
    struct Case {
        std::string text;
        bool holds;
    };
    const Case cases[] = {
        {"Wave 1", false},
        {"#Wave", true},
        {"Wave #", true},
        {"Group 1 # Wave 2", true},
        {std::string(15, 'a') + "#", true},
        {std::string(16, 'a') + "#", true},
        {std::string(17, 'a') + "#", true},
        {std::string(16, 'a') + "#b", true},
        {room + "#", true},
        {room + "x", false},
        {std::string(20, 'a'), false},
        {"Wave 3", false},
    };
    for (const bool upper : {false, true}) {
        font.upperCase = upper;
        // Every glyph rendered first: a glyph drawn in the run ends it.
        for (const Case& c : cases)
            font.GetTextSize(ZString::FromUTF8(c.text));
        ZFontRunWidths widths;
        widths.BeginRun(font);
        for (const Case& c : cases) {
            const ZString text = ZString::FromUTF8(c.text);
            EXPECT_EQ(widths.RunWidthUnless<u'#'>(text), c.holds ? -2 : font.GetTextSize(text).width)
                << c.text;
        }
        // Shortened: the '#' past the end stays in the room.
        for (const int32_t keep : {5, 15, 16, 17, 30}) {
            ZString text = ZString::FromUTF8(std::string(keep, 'a') + "###");
            text.SetLength(keep);
            ASSERT_EQ(text.Mode(), ZString::kInline);
            EXPECT_EQ(widths.RunWidthUnless<u'#'>(text), font.GetTextSize(text).width) << keep;
        }
    }
}

TEST_F(FontFolders, PrivateFacesFromBytes) {
    ZFont font;
    {
        ZFileStream file(ZString::FromUTF8(SystemFont("dejavu", "DejaVuSans.ttf")), kZFileRead);
        font.LoadFromData(file, true, false, 18, 0);
    }
    ASSERT_NE(font.GetFace(), nullptr);
    EXPECT_FALSE(font.GetFace()->IsShared());
    EXPECT_TRUE(font.GetFace()->bold);
    EXPECT_EQ(ZFontFace::GetSharedFaceCount(), 0);
    EXPECT_GT(font.GetTextWidth("abc"), 0);
    EXPECT_TRUE(font.GetDescriptor().name.IsEmpty());

    // FreeType tells a format it knows nothing of from a damaged one.
    const std::string zeros(256, '\0'), text = "this is not a font file, only some text";
    const struct {
        const std::string* bytes;
        const char* message;
    } cases[] = {{&zeros, "Invalid file contents. Unknown font file format."},
                 {&text, "Invalid file contents. Invalid font file format."}};
    for (const auto& c : cases) {
        ZMemoryStream bytes;
        bytes.Attach(c.bytes->data(), (int64_t)c.bytes->size());
        try {
            font.LoadFromData(bytes, false, false, 12, 0);
            ADD_FAILURE() << "no exception";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
            EXPECT_EQ(e.GetCode(), 256);
        }
    }
    ASSERT_NE(font.GetFace(), nullptr); // half-loaded: measures nothing
    EXPECT_EQ(font.GetTextWidth("abc"), 0);
    font.Clear();
    EXPECT_EQ(font.GetFace(), nullptr);
}

// A style's fonts of one embedded file share its bytes; each keeps them as
// long as it lives, whichever font goes first.
TEST_F(FontFolders, PrivateFacesShareTheFileTheyWereReadFrom) {
    const std::string bytes = testsupport::ReadFileBytes(SystemFont("dejavu", "DejaVuSans.ttf"));
    ZMemoryStream embedded;
    embedded.Attach(bytes.data(), (int64_t)bytes.size());
    auto first = std::make_unique<ZFont>();
    first->LoadFromData(embedded, false, false, 12, 0);
    ASSERT_EQ(first->GetFace()->GetSourceBytes(), (const uint8_t*)bytes.data());
    const int32_t width12 = first->GetTextWidth("abc");

    ZFont larger, italic;
    larger.LoadSharingFile(*first, false, false, 24, 0);
    italic.LoadSharingFile(*first, false, true, 12, 0);
    EXPECT_EQ(larger.GetFace()->GetSourceBytes(), first->GetFace()->GetSourceBytes());
    EXPECT_FALSE(larger.GetFace()->IsShared());
    EXPECT_TRUE(italic.GetFace()->italic);
    first.reset();
    EXPECT_GT(larger.GetTextWidth("abc"), width12); // renders from the bytes the first font read
    EXPECT_EQ(italic.GetTextWidth("abc"), width12);

    // A file from a stream that is not memory has no source to match, and a
    // font without a private file has nothing to share.
    ZFont fromFile, none;
    {
        ZFileStream file(ZString::FromUTF8(SystemFont("dejavu", "DejaVuSans.ttf")), kZFileRead);
        fromFile.LoadFromData(file, false, false, 12, 0);
    }
    EXPECT_EQ(fromFile.GetFace()->GetSourceBytes(), nullptr);
    ZFont sharing;
    sharing.LoadSharingFile(fromFile, true, false, 14, 0);
    EXPECT_GT(sharing.GetTextWidth("abc"), 0);
    const ZException e =
        testsupport::CatchZException([&] { sharing.LoadSharingFile(none, false, false, 12, 0); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "The font has no file to share.");
}

// A style reading its definition again asks its fonts for the same bytes,
// style and sizes: the face and the glyphs it rendered stay. A glyph given by
// hand marks the face: a face loaded anew renders that code from the file.
TEST_F(FontFolders, LoadingTheSameBytesAgainKeepsTheFaceAndItsGlyphs) {
    const std::string bytes = testsupport::ReadFileBytes(SystemFont("dejavu", "DejaVuSans.ttf"));
    const std::string copy = bytes; // equal bytes elsewhere in memory
    std::string changed = bytes;
    changed.back() = (char)(changed.back() ^ 1); // same size, other bytes
    const std::string other = testsupport::ReadFileBytes(SystemFont("dejavu", "DejaVuSans-Bold.ttf"));
    constexpr uint16_t kMark = 0x2603;
    constexpr int32_t kMarkAdvance = 12345 * 64;
    const struct Case {
        const char* what;
        const std::string* bytes;
        bool bold, italic;
        double height, width;
        bool kept;
    } cases[] = {
        {"the same request", &bytes, false, false, 12, 0, true},
        {"equal bytes elsewhere", &copy, false, false, 12, 0, true},
        {"another height", &bytes, false, false, 13, 0, false},
        {"another width", &bytes, false, false, 12, 10, false},
        {"bold", &bytes, true, false, 12, 0, false},
        {"italic", &bytes, false, true, 12, 0, false},
        {"a byte changed", &changed, false, false, 12, 0, false},
        {"another file", &other, false, false, 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZFont font;
        ZMemoryStream first;
        first.Attach(bytes.data(), (int64_t)bytes.size());
        font.LoadFromData(first, false, false, 12, 0);
        const int32_t width = font.GetTextWidth("Sample");
        font.GetFace()->DefineGlyph(kMark).advance = kMarkAdvance;

        ZMemoryStream again;
        again.Attach(c.bytes->data(), (int64_t)c.bytes->size());
        font.LoadFromData(again, c.bold, c.italic, c.height, c.width);
        EXPECT_EQ(again.GetPosition(), again.Size()); // read to its end either way
        ASSERT_NE(font.GetFace(), nullptr);
        EXPECT_EQ(font.GetFace()->GetSourceBytes(), (const uint8_t*)c.bytes->data());
        uint16_t mark = kMark;
        EXPECT_EQ(font.GetGlyph(mark)->advance == kMarkAdvance, c.kept);
        if (c.kept) {
            EXPECT_EQ(font.GetTextWidth("Sample"), width);
        }
    }

    // Not kept either: a file that is not in memory, and after a load failed.
    ZFont font;
    ZMemoryStream first;
    first.Attach(bytes.data(), (int64_t)bytes.size());
    font.LoadFromData(first, false, false, 12, 0);
    font.GetFace()->DefineGlyph(kMark).advance = kMarkAdvance;
    {
        ZFileStream file(ZString::FromUTF8(SystemFont("dejavu", "DejaVuSans.ttf")), kZFileRead);
        font.LoadFromData(file, false, false, 12, 0);
    }
    uint16_t mark = kMark;
    EXPECT_NE(font.GetGlyph(mark)->advance, kMarkAdvance);
    const std::string text = "this is not a font file";
    ZMemoryStream damaged;
    damaged.Attach(text.data(), (int64_t)text.size());
    EXPECT_THROW(font.LoadFromData(damaged, false, false, 12, 0), ZException);
    damaged.Seek(0, kZSeekStart);
    EXPECT_THROW(font.LoadFromData(damaged, false, false, 12, 0), ZException);
    EXPECT_EQ(font.GetTextWidth("abc"), 0); // still the half-loaded face
}

// A font sharing another's file keeps its face while that font keeps its
// file; once the other reads another file, the sharer opens that one.
TEST_F(FontFolders, ASharingFontKeepsItsFaceWhileTheFileStays) {
    const std::string bytes = testsupport::ReadFileBytes(SystemFont("dejavu", "DejaVuSans.ttf"));
    const std::string other = testsupport::ReadFileBytes(SystemFont("dejavu", "DejaVuSans-Bold.ttf"));
    constexpr uint16_t kMark = 0x2603;
    ZFont base, sharing;
    ZMemoryStream stream;
    stream.Attach(bytes.data(), (int64_t)bytes.size());
    base.LoadFromData(stream, false, false, 12, 0);
    sharing.LoadSharingFile(base, false, false, 24, 0);
    sharing.GetFace()->DefineGlyph(kMark).advance = 1;
    const auto marked = [&] {
        uint16_t mark = kMark;
        return sharing.GetGlyph(mark)->advance == 1;
    };

    stream.Seek(0, kZSeekStart);
    base.LoadFromData(stream, false, false, 12, 0); // kept
    sharing.LoadSharingFile(base, false, false, 24, 0);
    EXPECT_TRUE(marked());
    sharing.LoadSharingFile(base, false, true, 24, 0);
    EXPECT_FALSE(marked());
    EXPECT_TRUE(sharing.GetFace()->italic);

    sharing.GetFace()->DefineGlyph(kMark).advance = 1;
    ZMemoryStream otherStream;
    otherStream.Attach(other.data(), (int64_t)other.size());
    base.LoadFromData(otherStream, false, false, 12, 0);
    sharing.LoadSharingFile(base, false, true, 24, 0);
    EXPECT_FALSE(marked());
    EXPECT_EQ(sharing.GetFace()->GetSourceBytes(), (const uint8_t*)other.data());
    EXPECT_EQ(sharing.GetTextWidth("abc"), [&] {
        ZFont fresh;
        otherStream.Seek(0, kZSeekStart);
        fresh.LoadFromData(otherStream, false, true, 24, 0);
        return fresh.GetTextWidth("abc");
    }());
}

TEST_F(FontFolders, WhatADamagedFontClaimsIsCutAtSixteenEm) {
    // Damaged fonts found by fuzzing: one whose outlines span thousands of em
    // (each glyph would take a bitmap of hundreds of megabytes), one whose
    // line metrics do (a rotated text would take a mask as large).
    for (const char* name : {"huge-glyph-bitmap", "huge-line-metrics"}) {
        std::string bytes =
            testsupport::ReadFileBytes(std::string(TESSARAY_SOURCE_DIR "/fuzz/corpus/font_fuzz/") + name);
        ASSERT_GT(bytes.size(), 1u) << name;
        bytes.erase(0, 1);
        ZMemoryStream stream;
        stream.Attach(bytes.data(), (int64_t)bytes.size());
        ZFont font;
        try {
            font.LoadFromData(stream, false, false, 12, 0);
        } catch (const ZException&) {
        }
        ASSERT_NE(font.GetFace(), nullptr) << name;
        EXPECT_LE(font.GetFace()->GetLineHeight(), 512) << name;
        for (uint16_t code = 0; code < 512; ++code) {
            uint16_t c = code;
            const ZGlyph* g = font.GetGlyph(c);
            EXPECT_LE(std::abs(g->advance), 256 * 64) << name << " " << code;
            if (g->mask) {
                EXPECT_LE(g->mask->GetWidth(), 256) << name << " " << code;
                EXPECT_LE(g->mask->GetHeight(), 256) << name << " " << code;
            }
        }
    }
}

TEST_F(FontFolders, TwoThreadsMeasureThroughOneSharedFace) {
    ZFont a, b;
    a.SetDescriptor(Describe("Liberation Sans", 11));
    b.SetDescriptor(Describe("Liberation Sans", 11));
    ASSERT_EQ(a.GetFace(), b.GetFace());
    ZString text;
    for (int i = 0; i < 600; ++i)
        text.AppendChar((ZChar)(32 + i));
    int32_t wa = 0, wb = 0;
    std::thread first([&] { wa = a.GetTextWidth(text); });
    std::thread second([&] { wb = b.GetTextWidth(text); });
    first.join();
    second.join();
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(wa, a.GetTextWidth(text));
}

TEST(ZFontLibrary, LivesFromTheFirstModuleToTheLast) {
    ASSERT_FALSE(IsFontLibraryOpen());
    SetFontLibraryService(&GetFontLibraryService());
    {
        auto first = std::make_unique<ZModule>();
        EXPECT_TRUE(IsFontLibraryOpen());
        {
            ZModule second;
            EXPECT_TRUE(IsFontLibraryOpen());
        }
        EXPECT_TRUE(IsFontLibraryOpen());
    }
    EXPECT_FALSE(IsFontLibraryOpen());
    SetFontLibraryService(nullptr);
}

struct BitmapCase {
    const char* what;
    unsigned char mode;
    int pitch;
    std::vector<uint8_t> buffer;
    std::vector<int> coverage; // 3 wide, 2 high
};

TEST(ZGlyphBitmap, ConvertsEveryPixelModeToCoverage) {
    const BitmapCase cases[] = {
        {"grey", FT_PIXEL_MODE_GRAY, 4, {1, 2, 3, 0, 4, 5, 6, 0}, {1, 2, 3, 4, 5, 6}},
        {"grey bottom-up", FT_PIXEL_MODE_GRAY, -4, {4, 5, 6, 0, 1, 2, 3, 0}, {1, 2, 3, 4, 5, 6}},
        {"mono", FT_PIXEL_MODE_MONO, 1, {0xA0, 0x60}, {255, 0, 255, 0, 255, 255}},
        {"2-bit", FT_PIXEL_MODE_GRAY2, 1, {0x1B, 0xE4}, {0, 85, 170, 255, 170, 85}},
        {"4-bit", FT_PIXEL_MODE_GRAY4, 2, {0x0F, 0x80, 0xF0, 0x10}, {0, 255, 136, 255, 0, 17}},
        {"colour",
         FT_PIXEL_MODE_BGRA,
         12,
         {9, 9, 9, 10, 9, 9, 9, 20, 9, 9, 9, 30, 9, 9, 9, 40, 9, 9, 9, 50, 9, 9, 9, 60},
         {10, 20, 30, 40, 50, 60}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> buffer = c.buffer;
        FT_Bitmap bitmap{};
        bitmap.rows = 2;
        bitmap.width = 3;
        bitmap.pitch = c.pitch;
        bitmap.pixel_mode = c.mode;
        bitmap.num_grays = c.mode == FT_PIXEL_MODE_GRAY ? 256 : 0;
        bitmap.buffer = buffer.data();
        ZAlphaMask mask;
        ASSERT_TRUE(CopyGlyphBitmap(bitmap, mask)) << c.what;
        std::vector<int> got(mask.GetCoverage(), mask.GetCoverage() + 6);
        EXPECT_EQ(got, c.coverage) << c.what;
    }
    FT_Bitmap lcd{};
    uint8_t byte = 0;
    lcd.rows = lcd.width = 1;
    lcd.pitch = 3;
    lcd.pixel_mode = FT_PIXEL_MODE_LCD;
    lcd.buffer = &byte;
    ZAlphaMask untouched;
    EXPECT_FALSE(CopyGlyphBitmap(lcd, untouched));
    EXPECT_TRUE(untouched.IsEmpty());
}

} // namespace
