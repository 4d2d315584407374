// Markup layout and drawing with DejaVu Sans into small bitmaps: cell
// widths, sized elements, backgrounds, measuring, and whole scenes against
// golden PNGs.

#include <gtest/gtest.h>

#include <string>

#include "gui/markup/ZStmlDocument.h"
#include "tests/gui/markup/MarkupTestStyle.h"

namespace {

using markuptest::MarkupTest;

class ZStmlLayout : public MarkupTest {
protected:
    std::unique_ptr<ZStmlDocument> Parsed(const std::string& markup) {
        auto doc = std::make_unique<ZStmlDocument>();
        doc->Parse(ZString::FromUTF8(markup));
        return doc;
    }
    ZStmlRow& RowOf(ZStmlDocument& doc) { return dynamic_cast<ZStmlRow&>(*doc.children.at(0)); }
    std::vector<int32_t> CellWidths(const std::string& markup, int32_t width) {
        NewScene(4, 4);
        auto doc = Parsed(markup);
        ZStmlContext c(doc.get(), *drawer, 0, ZColor(0));
        doc->Layout(c, width, 100);
        std::vector<int32_t> widths;
        for (const auto& cell : RowOf(*doc).cells)
            widths.push_back(cell->computedWidth);
        return widths;
    }
    int32_t TextWidth(const char* text, int32_t font = 0) {
        return style->fonts[font]->GetTextWidth(ZString::FromUTF8(text));
    }
    int32_t LineHeight(int32_t font = 0) { return style->fonts[font]->GetFace()->GetLineHeight(); }
    ZColor Background() const { return ZColor(0xFF202830u); }
};

TEST_F(ZStmlLayout, CellsShareTheWidth) {
    using V = std::vector<int32_t>;
    EXPECT_EQ(CellWidths("<tr><td>a</td><td width=30%>b</td></tr>", 200), (V{140, 60}));
    EXPECT_EQ(CellWidths("<tr><td>a</td><td>b</td><td width=50%>c</td></tr>", 200), (V{50, 50, 100}));
    // Shares of what is left: the last ones take the remainder.
    EXPECT_EQ(CellWidths("<tr><td>a</td><td>b</td><td>c</td></tr>", 100), (V{33, 33, 34}));
    EXPECT_EQ(CellWidths("<tr><td width=40>a</td><td>b</td></tr>", 200), (V{44, 156}));
    // Autosize: the content's widest line plus the padding counted twice
    // (2 on each side, once inside the cell and once more by the row).
    const int32_t word = TextWidth("Word");
    EXPECT_EQ(CellWidths("<tr><td autosize=1>Word</td><td>rest</td></tr>", 200), (V{word + 8, 192 - word}));
    // Row padding, border and spacing come off before the cells share.
    EXPECT_EQ(CellWidths("<tr padding=3 border=1 cellspaces=4><td>a</td><td>b</td></tr>", 200), (V{94, 94}));
}

TEST_F(ZStmlLayout, RowWidthsForMeasuring) {
    NewScene(4, 4);
    auto two = Parsed("<tr><td width=60%>aaaa</td><td width=40%>b</td></tr>");
    auto three = Parsed("<tr><td width=60%>aaaa</td><td width=40%>b</td><td>wide words here</td></tr>");
    // The third cell's share is 0 %: it adds nothing to the width needed.
    EXPECT_EQ(three->GetMinimumWidth(*drawer, -1), two->GetMinimumWidth(*drawer, -1));
    const int32_t a4 = TextWidth("aaaa") + 4;
    EXPECT_EQ(two->GetMinimumWidth(*drawer, -1),
              std::max((a4 * 100 + 59) / 60, ((TextWidth("b") + 4) * 100 + 39) / 40));
    int32_t widest = 0;
    EXPECT_EQ(two->GetHeightForWidth(*drawer, 1000, &widest, -1), LineHeight() + 4);
    EXPECT_EQ(widest, (a4 * 100 + 59) / 60);
    // A fixed row height wins over the cells.
    auto fixed = Parsed("<tr height=30><td>a</td></tr>");
    EXPECT_EQ(fixed->GetHeightForWidth(*drawer, 100, nullptr, -1), 30);
    EXPECT_EQ(fixed->GetNaturalHeight(*drawer, -1), 30);
}

TEST_F(ZStmlLayout, ParagraphHeights) {
    NewScene(4, 4);
    auto empty = Parsed("<p></p>");
    EXPECT_EQ(empty->GetHeightForWidth(*drawer, 100, nullptr, -1), LineHeight());
    ZStmlContext c(empty.get(), *drawer, -1, ZColor(0));
    EXPECT_EQ(empty->Layout(c, 100, 100), LineHeight());
    // The natural height is the tallest font of the runs.
    auto mixed = Parsed("a <l4>big</l4> b");
    EXPECT_EQ(mixed->GetNaturalHeight(*drawer, -1), LineHeight(7));
    // The layout is cut to the height given; the blocks keep theirs.
    auto lines = Parsed("<p>one</p><p>two</p><p>three</p>");
    ZStmlContext c2(lines.get(), *drawer, -1, ZColor(0));
    EXPECT_EQ(lines->Layout(c2, 100, LineHeight() * 2), LineHeight() * 2);
    EXPECT_FALSE(Parsed("<p singleline=1>x</p>")->CanWrap());
    EXPECT_TRUE(Parsed("<tr><td>x</td></tr>")->CanWrap());
    EXPECT_FALSE(Parsed("<hline>")->CanWrap());
}

TEST_F(ZStmlLayout, WidthForHeightBisects) {
    NewScene(4, 4);
    auto doc = Parsed("<p>several short words that wrap onto a few lines</p>");
    const int32_t minimum = doc->GetMinimumWidth(*drawer, -1);
    EXPECT_EQ(minimum, TextWidth("several"));
    // A height larger than any wrapping needs gives the narrowest width.
    EXPECT_LE(std::abs(doc->GetWidthForHeight(*drawer, 1000, -1) - minimum), 1);
    // One line high: the whole text on one line.
    int32_t unwrapped = 0;
    doc->GetHeightForWidth(*drawer, 2147483647, &unwrapped, -1);
    const int32_t oneLine = doc->GetWidthForHeight(*drawer, LineHeight(), -1);
    EXPECT_LE(std::abs(oneLine - unwrapped), 1);
    EXPECT_EQ(doc->GetHeightForWidth(*drawer, oneLine, nullptr, -1), LineHeight());
    // Two lines: a width between, at which the text takes two lines.
    const int32_t twoLines = doc->GetWidthForHeight(*drawer, 2 * LineHeight(), -1);
    EXPECT_LT(twoLines, oneLine);
    EXPECT_EQ(doc->GetHeightForWidth(*drawer, twoLines, nullptr, -1), 2 * LineHeight());
    EXPECT_GT(doc->GetHeightForWidth(*drawer, twoLines - 1, nullptr, -1), 2 * LineHeight());
}

TEST_F(ZStmlLayout, FullWidthLineIsInsetAndCentred) {
    NewScene(100, 13);
    auto doc = Parsed("<hline>");
    EXPECT_EQ(doc->GetHeightForWidth(*drawer, 100, nullptr, -1), 13);
    doc->PaintInRect(*drawer, {0, 0, 99, 12}, false, -1, ZColor(0));
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 100; ++x)
            EXPECT_EQ(target->At(x, y) != Background(), y == 6 && x >= 6 && x <= 93) << x << "," << y;
}

TEST_F(ZStmlLayout, IndicatorBars) {
    struct Case {
        double value, minimum, maximum, middle;
        int32_t middleAt, valueAt;
    } cases[] = {
        {0.75, 0, 1, 0, 0, 75},  {-0.5, -1, 1, 0, 50, 25}, {2, 0, 1, 0, 0, 100}, // clamped to the range
        {0.5, 1, 1, 0, 0, 0},    // an empty range: both at the left edge
        {0.5, 0, 1, 7, 100, 50}, // a middle outside the range stays in the box
        {0.5, 1, 0, 0, 100, 50}, // a reversed range
    };
    for (const Case& c : cases) {
        ZStmlIndicator ind;
        ind.value = c.value, ind.minimum = c.minimum, ind.maximum = c.maximum, ind.middle = c.middle;
        int32_t e = -1, u = -1;
        ind.BarOffsets(100, e, u);
        EXPECT_EQ(e, c.middleAt) << c.value << " " << c.minimum << " " << c.maximum;
        EXPECT_EQ(u, c.valueAt) << c.value << " " << c.minimum << " " << c.maximum;
    }
    // In pixels: the bar one pixel inside top and bottom, from the left edge
    // to three quarters; the marker at the left edge.
    NewScene(101, 10);
    auto doc = Parsed("<indicator value=0.75 width=100% height=10 color=FF0000>");
    doc->PaintInRect(*drawer, {0, 0, 100, 9}, false, -1, ZColor(0));
    EXPECT_NE(target->At(75, 4), Background());
    EXPECT_EQ(target->At(76, 4), Background());
    EXPECT_EQ(target->At(40, 4).R() > 200, true);
    // Border and marker in black.
    EXPECT_EQ(target->At(100, 5).RGB(), Background().RGB()); // the box shrinks by one for the border
    EXPECT_EQ(target->At(99, 5).RGB(), 0u);
    EXPECT_EQ(target->At(1, 4).RGB(), 0u);
    EXPECT_EQ(target->At(0, 4).RGB(), 0u); // the marker, one pixel either side of the left edge
    EXPECT_GT(target->At(2, 4).R(), 200);

    NewScene(101, 10);
    auto flat = Parsed("<indicator value=5 min=3 max=3 middle=3 width=100% height=10>");
    flat->PaintInRect(*drawer, {0, 0, 100, 9}, false, -1, ZColor(0));
    EXPECT_EQ(target->At(50, 4).RGB(), Background().RGB());
}

TEST_F(ZStmlLayout, InvertInsideInvertPaintsPlain) {
    NewScene(4, 4);
    ZStmlParagraph p;
    ZStmlContext c(nullptr, *drawer, -1, ZColor(0));
    p.invert = true;
    EXPECT_TRUE(p.PaintBackground(c, {0, 0, 3, 3}, false, 0, 255));
    EXPECT_FALSE(p.PaintBackground(c, {0, 0, 3, 3}, true, 0, 255));
    // A fill colour paints the content plain whatever the state.
    p.invert = false;
    p.fillColor = ZColor(0xFF102030u);
    EXPECT_FALSE(p.PaintBackground(c, {0, 0, 3, 3}, true, 0, 255));
    p.fillColor = ZColor(0x00FFFFFFu);
    EXPECT_TRUE(p.PaintBackground(c, {0, 0, 3, 3}, true, 0, 255));

    // In pixels: the outer cell is filled with the text colour, the inner
    // one, inverted again, with its inversion.
    NewScene(120, 40);
    auto doc = Parsed("<tr><td invert=1 padding=4><tr><td invert=1 padding=2>x</td></tr></td></tr>");
    doc->PaintInRect(*drawer, {0, 0, 119, 39}, false, -1, ZColor(0));
    const ZColor outer = target->At(1, 1), inner = target->At(5, 5);
    EXPECT_GT(outer.G(), 200); // text colour 0 as the fill of the outer cell
    EXPECT_LT(inner.G(), 60);  // its inversion as the fill of the inner one
}

TEST_F(ZStmlLayout, ExplicitColoursFollowTheBaseBrightness) {
    // Colour 0 of the style has brightest channel 0xF0: pure blue becomes
    // (0, 0, 0xF0) and black a grey of that brightness.
    for (auto [markup, rgb] :
         std::vector<std::pair<std::string, uint32_t>>{{"<c color=0000FF><l4>HI</l4></c>", 0x0000F0u},
                                                       {"<c color=000000><l4>HI</l4></c>", 0xF0F0F0u}}) {
        NewScene(40, 30);
        auto doc = Parsed(markup);
        doc->PaintInRect(*drawer, {0, 0, 39, 29}, false, -1, ZColor(0));
        bool found = false;
        for (int32_t y = 0; y < 30 && !found; ++y)
            for (int32_t x = 0; x < 40 && !found; ++x)
                found = target->At(x, y).RGB() == rgb;
        EXPECT_TRUE(found) << markup;
    }
}

TEST_F(ZStmlLayout, RegisteredImagesShowByIdOrNumber) {
    auto doc = Parsed("<img id=LOGO><img number=5><img id=NONE>");
    auto bitmap = std::make_shared<ZBitmap>(ZSize{6, 4});
    bitmap->Fill(ZColor(0xFFFF0000u));
    auto mask = std::make_shared<ZAlphaMask>();
    mask->SetSize(ZSize{3, 3});
    mask->Fill(255);
    ASSERT_TRUE(doc->RegisterImage(0x4F474F4C, std::shared_ptr<const ZBitmap>(bitmap)));
    ASSERT_TRUE(doc->RegisterImage(5, std::shared_ptr<const ZAlphaMask>(mask)));
    NewScene(4, 4);
    int32_t widest = 0;
    // A line of images alone is as high as the tallest.
    EXPECT_EQ(doc->GetHeightForWidth(*drawer, 100, &widest, -1), 4);
    NewScene(40, 4);
    doc->PaintInRect(*drawer, {0, 0, 39, 3}, false, -1, ZColor(0));
    // The bitmap, then the mask in the text colour; the unknown id shows
    // nothing, so nothing is drawn right of them.
    int32_t red = 0, light = 0, rightmost = -1;
    for (int32_t y = 0; y < target->GetHeight(); ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const ZColor c = target->At(x, y);
            red += c == ZColor(0xFFFF0000u);
            light += c == ZColor(0xFFE8ECF0u);
            if (c != Background()) rightmost = std::max(rightmost, x);
        }
    EXPECT_EQ(red, 24);
    EXPECT_EQ(light, 9);
    EXPECT_EQ(widest, 9);
    EXPECT_EQ(rightmost, 8);
}

TEST_F(ZStmlLayout, HelpTextScene) {
    const std::string markup =
        std::string(kStmlDefaultStyleSheet) +
        "<header2>Installing</header2>"
        "<p>Plain, <b>bold</b>, <i>italic</i>, <cred>red</cred> and <c color=40C0FF>blue</c> text that "
        "wraps.</p>"
        "<tr border=1 padding=2 cellspaces=2><td width=30%>Left</td><td fill=305070 valign=center>Right "
        "<b>cell</b> with more words</td></tr>"
        "<li size=1>First item</li><li>Second <value>item</value></li><li size=3>Third</li>"
        "<hline>"
        "<p>Module <module>Reverb</module>, <shortcutnop>Ctrl+R</shortcutnop></p>"
        "<indicator value=0.6 middle=0.2 width=100% height=8 color=40A0F0>"
        "<center invert=1>Inverted <ci>back</ci> line</center>"
        "<right fillalpha=40>Icons <img icon=bullet3> <img bitmap=notice> <alpha "
        "value=120>faint</alpha></right>"
        "<rectangle width=20 height=6 align=center color=C08020 bordercolor=FFFFFF>";
    auto doc = Parsed(markup);
    NewScene(4, 4);
    const int32_t height = doc->GetHeightForWidth(*drawer, 220, nullptr, -1);
    NewScene(220, height);
    doc->PaintInRect(*drawer, {0, 0, 219, height - 1}, false, -1, ZColor(0));
    markuptest::ExpectGolden(*target, "help-text");
}

TEST_F(ZStmlLayout, CloneCopiesTheWholeTree) {
    auto doc =
        Parsed("<p>a <img icon=bullet1> b</p><tr><td width=20%>x</td><td>y</td></tr><indicator value=1>");
    auto copy = doc->Clone();
    auto& c = static_cast<ZStmlContainer&>(*copy);
    ASSERT_EQ(c.children.size(), 3u);
    auto& p = dynamic_cast<ZStmlParagraph&>(*c.children[0]);
    ASSERT_EQ(p.runs.size(), 3u);
    EXPECT_NE(p.runs[1].element.get(),
              dynamic_cast<ZStmlParagraph&>(*doc->children[0]).runs[1].element.get());
    EXPECT_NE(p.runs[1].element, nullptr);
    EXPECT_EQ(dynamic_cast<ZStmlRow&>(*c.children[1]).cells[0]->width.value, 20);
    EXPECT_DOUBLE_EQ(dynamic_cast<ZStmlIndicator&>(*c.children[2]).value, 1);
    // Painting the copy and the document gives the same pixels.
    NewScene(100, 60);
    doc->PaintInRect(*drawer, {0, 0, 99, 59}, false, -1, ZColor(0));
    ZBitmap first(*target);
    NewScene(100, 60);
    ZStmlContext ctx(doc.get(), *drawer, -1, ZColor(0));
    copy->Layout(ctx, 100, 60);
    copy->Paint(ctx, {0, 0, 99, 59}, false);
    EXPECT_TRUE(std::equal(first.GetPixels(), first.GetPixels() + 100 * 60, target->GetPixels()));
}

} // namespace
