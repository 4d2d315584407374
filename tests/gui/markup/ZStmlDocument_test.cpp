// The stml parse: runs and their styles, paragraphs, rows, cells and list
// items, tag sets, the default style sheet and the parse errors.

#include "gui/markup/ZStmlDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "gui/markup/ZNameTables.h"
#include "tests/support/CatchException.h"

namespace {

// A parse error leaves here as an exception and the document is lost with it, so tests of errors
// build their own. Block pointers taken from the result stay valid while the caller holds it.
std::unique_ptr<ZStmlDocument> Parsed(const std::string& markup, bool singleLine = false) {
    auto doc = std::make_unique<ZStmlDocument>(singleLine);
    doc->Parse(ZString::FromUTF8(markup));
    return doc;
}

// Null means either that the index is past the end or that the block there is of another kind.
ZStmlParagraph* ParagraphAt(ZStmlContainer& c, size_t i) {
    return i < c.children.size() ? dynamic_cast<ZStmlParagraph*>(c.children[i].get()) : nullptr;
}

// "text|font|colour index|explicit colour" of every run with text.
std::string Runs(const ZStmlParagraph& p) {
    std::string out;
    for (const ZStmlRun& r : p.runs) {
        // Runs without text are left out, so an empty paragraph gives an empty string.
        if (r.text.IsEmpty()) continue;
        char colour[16];
        // Eight hex digits with alpha first, so opaque red prints as FFFF0000.
        std::snprintf(colour, sizeof colour, "%08X", r.explicitColor.value);
        // The optional parts appear when they differ from the plain state, and a space ends each
        // run. Half-transparent plain text reads "half|-1|-1|a128 ", and two spaces in a row mean
        // that the next run's own text begins with one.
        out += r.text.ToStdString() + "|" + std::to_string(r.font) + "|" + std::to_string(r.colorIndex) +
               (r.explicitColor.A() ? std::string("|") + colour : "") + (r.inverse ? "|inv" : "") +
               (r.alpha != 255 ? "|a" + std::to_string(r.alpha) : "") + " ";
    }
    return out;
}

// Looks at the first block alone. The fixed text for a missing paragraph keeps that case apart
// from a paragraph without text, which gives an empty string.
std::string FirstRuns(const std::string& markup) {
    auto doc = Parsed(markup);
    ZStmlParagraph* p = ParagraphAt(*doc, 0);
    return p ? Runs(*p) : "(no paragraph)";
}

TEST(ZStmlDocument, RunsFollowTheStyleStacks) {
    // Eight-digit colours in markup put alpha last, while the stored value has it first: 11223344
    // becomes 44112233. An explicit colour also sets the colour index to 0. Nested "ci" tags do
    // not toggle: the text stays inverse until the outer one closes. An unknown tag does not split
    // the run around it, hence "xy".
    struct Case {
        const char* markup;
        const char* runs;
    } cases[] = {
        {"<b>bold</b> plain", "bold|1|-1  plain|-1|-1 "},
        // A closing tag pops whatever is on top: y stays bold.
        {"<b><i>x</b>y", "x|2|-1 y|1|-1 "},
        {"<c color=\"FF0000\">red</c>back", "red|-1|0|FFFF0000 back|-1|-1 "},
        {"<c color=11223344>x</c>", "x|-1|0|44112233 "},
        {"<cred>r<cgreen>g</cgreen>r2</cred>d", "r|-1|2 g|-1|3 r2|-1|2 d|-1|-1 "},
        {"<l1>a<normal>b</normal></l1><s>c", "a|4|-1 b|0|-1 c|3|-1 "},
        {"<alpha value=128>half</alpha><alpha>full", "half|-1|-1|a128 full|-1|-1 "},
        {"<ci>in<ci>more</ci>still</ci>out", "in|-1|-1|inv more|-1|-1|inv still|-1|-1|inv out|-1|-1 "},
        // Stray closing tags keep the last entry of each stack.
        {"</b></cred></alpha></ci>x<ci>y", "x|-1|-1 y|-1|-1|inv "},
        {"a<spacer/>b", "a  b|-1|-1 "},
        {"a<spacer>b", "a b|-1|-1 "},
        {"   x<b> y</b>", "x|-1|-1  y|1|-1 "},
        {"<zzz>x</zzz>y", "xy|-1|-1 "},
        {"<B>upper</B>", "upper|1|-1 "},
        {"a &amp; b", "a & b|-1|-1 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstRuns(c.markup), c.runs) << c.markup;
}

TEST(ZStmlDocument, ParagraphsTakeTheAlignmentAndAttributes) {
    // The last tag is left open on purpose: the end of the markup closes it without an error.
    auto doc =
        Parsed("<center>a</center><p>b</p><right singleline=1 invert=1 fillalpha=80 fill=102030>c</right>"
               "<justify>d");
    // Stops the test on a wrong count, because the lines below dereference ParagraphAt without a
    // null check.
    ASSERT_EQ(doc->children.size(), 4u);
    EXPECT_EQ(ParagraphAt(*doc, 0)->layoutFlags, 1);
    // Closing an alignment tag does not restore the alignment.
    EXPECT_EQ(ParagraphAt(*doc, 1)->layoutFlags, 1);
    ZStmlParagraph* c = ParagraphAt(*doc, 2);
    // The low bits hold the alignment (1 centre, 2 right, 3 justify) and 0x10 marks a single line,
    // so this paragraph has 0x12.
    EXPECT_EQ(c->layoutFlags, 2 | 0x10);
    EXPECT_TRUE(c->invert);
    // "fillalpha" is read as hexadecimal, so 80 means 128, unlike the decimal value of the "alpha"
    // tag.
    EXPECT_EQ(c->fillAlpha, 0x80);
    // Six digits carry no alpha and give an opaque colour.
    EXPECT_EQ(c->fillColor.value, 0xFF102030u);
    // The single-line bit came from the previous paragraph's own attribute and does not carry over
    // as the alignment does.
    EXPECT_EQ(ParagraphAt(*doc, 3)->layoutFlags, 3);

    // The document's single-line setting is the default for its paragraphs, and an explicit
    // singleline=0 overrides it.
    auto single = Parsed("<p>a</p><p singleline=0>b</p>", true);
    EXPECT_EQ(ParagraphAt(*single, 0)->layoutFlags, 0x10);
    EXPECT_EQ(ParagraphAt(*single, 1)->layoutFlags, 0);
}

TEST(ZStmlDocument, HeadersOpenTwoParagraphsEachWay) {
    auto doc = Parsed("intro<header1>Title</header1>after");
    // intro, the empty line, the heading; two more after it, the second
    // taking the text.
    ASSERT_EQ(doc->children.size(), 5u);
    EXPECT_EQ(Runs(*ParagraphAt(*doc, 0)), "intro|-1|-1 ");
    EXPECT_EQ(Runs(*ParagraphAt(*doc, 1)), "");
    EXPECT_EQ(Runs(*ParagraphAt(*doc, 2)), "Title|4|-1 ");
    EXPECT_EQ(Runs(*ParagraphAt(*doc, 4)), "after|-1|-1 ");
    // Without a paragraph before it the heading starts the first one.
    auto first = Parsed("<header2>Head</header2>");
    EXPECT_EQ(Runs(*ParagraphAt(*first, 0)), "Head|5|-1 ");
}

TEST(ZStmlDocument, DefaultStyleSheetNamesTheHelpTags) {
    // The style sheet is itself markup, parsed ahead of the text. It leaves no block behind, so
    // the text still starts at paragraph 0.
    auto doc = Parsed(std::string(kStmlDefaultStyleSheet) +
                      "<name>Title</name> text <reference>see</reference> <module>M</module>");
    ZStmlParagraph* p = ParagraphAt(*doc, 0);
    ASSERT_NE(p, nullptr);
    // One closing tag undoes both the font and the colour that its set applied. The spaces between
    // the tags form plain runs of their own.
    EXPECT_EQ(Runs(*p), "Title|4|2  text |-1|-1 see|2|2  |-1|-1 M|1|2 ");
    // "shortcut" opens a paragraph of its own.
    auto shortcut = Parsed(std::string(kStmlDefaultStyleSheet) + "a<shortcut>Ctrl+S</shortcut>");
    ASSERT_EQ(shortcut->children.size(), 2u);
    EXPECT_EQ(Runs(*ParagraphAt(*shortcut, 1)), "Ctrl+S|-1|3 ");
}

TEST(ZStmlDocument, TagSetsReplayEveryDefinitionAndNeverThemselves) {
    // Set names ignore case, and a second definition adds to the first: "t" applies font 1 and
    // then colour 2, and its closing tag takes both back.
    EXPECT_EQ(FirstRuns("<tagset name=t><b></tagset><tagset name=T><cred></tagset><t>x</t>y"),
              "x|1|2 y|-1|-1 ");
    // A set that names itself, directly or through another, is replayed once.
    EXPECT_EQ(FirstRuns("<tagset name=a><a><b></tagset><a>x"), "x|1|-1 ");
    // "a" applies font 2 and replays "z", which applies colour 2; the "a" inside "z" is skipped
    // because "a" is still being replayed. "a" also mentions "z" before it is defined, so names
    // are looked up at replay.
    EXPECT_EQ(FirstRuns("<tagset name=a><i><z></tagset><tagset name=z><cred><a></tagset><a>x</a>y"),
              "x|2|2 y|-1|-1 ");
    // Sets that replay each other ten times over, sixteen deep, stop at the
    // ceiling of replayed tags.
    std::string chain;
    // Sets s0 to s14 hold ten tags of the next set and s15 holds ten bold tags, so a full replay
    // would reach 10^16 bold tags.
    for (int i = 0; i < 16; ++i) {
        chain += "<tagset name=s" + std::to_string(i) + ">";
        for (int k = 0; k < 10; ++k)
            chain += i < 15 ? "<s" + std::to_string(i + 1) + ">" : std::string("<b>");
        chain += "</tagset>";
    }
    auto doc = Parsed(chain + "<s0>x");
    // The count stops exactly at the limit, and reaching it ends the replay without an exception.
    EXPECT_EQ(doc->ReplayedTags(), ZStmlDocument::kMaxReplayedTags);
    // Text inside a definition is not recorded; it goes to the document.
    EXPECT_EQ(FirstRuns("<tagset name=q>text<b></tagset><q>x"), "text|-1|-1 x|1|-1 ");
}

TEST(ZStmlDocument, RowsCellsAndListItems) {
    auto doc = Parsed("<tr padding=3 cellspaces=4 border=1 borderalpha=80 height=20>"
                      "<td width=30% valign=bottom padding=5 autosize=1 border=2 borderalpha=40>a</td>"
                      "<td valign=middle>b</td></tr>after");
    // The closing row tag makes the document current again, so "after" opens a second block beside
    // the row.
    ASSERT_EQ(doc->children.size(), 2u);
    auto* row = dynamic_cast<ZStmlRow*>(doc->children[0].get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->padding, 3);
    EXPECT_EQ(row->cellSpacing, 4);
    EXPECT_EQ(row->border, 1);
    // Hexadecimal, like the border alpha of the cell below; the other numbers in this markup are
    // decimal.
    EXPECT_EQ(row->borderAlpha, 0x80);
    EXPECT_EQ(row->rowHeight.value, 20);
    ASSERT_EQ(row->cells.size(), 2u);
    const ZStmlCell& a = *row->cells[0];
    EXPECT_EQ(a.width.kind, ZStmlSize::kPercent);
    EXPECT_EQ(a.width.value, 30);
    EXPECT_EQ(a.valign, ZStmlCell::kBottom);
    EXPECT_EQ(a.padding, 5);
    EXPECT_TRUE(a.autosize);
    EXPECT_EQ(a.border, 2);
    EXPECT_EQ(a.borderAlpha, 0x40);
    EXPECT_EQ(row->cells[1]->valign, ZStmlCell::kCenter); // unrecognised
    EXPECT_EQ(Runs(*ParagraphAt(*row->cells[0], 0)), "a|-1|-1 ");
    EXPECT_EQ(Runs(*ParagraphAt(*doc, 1)), "after|-1|-1 ");

    // An empty size stands for a tag without the attribute, which gets the same icon as size 2.
    struct Bullet {
        const char* size;
        int32_t icon;
    } bullets[] = {{"1", 89}, {"2", 90}, {"3", 91}, {"", 90}};
    for (auto [size, icon] : bullets) {
        auto list = Parsed(std::string("<li") + (*size ? std::string(" size=") + size : "") + ">item</li>x");
        // A list item is built as a row of two cells: an autosized one for the bullet and one for
        // the text.
        auto* item = dynamic_cast<ZStmlRow*>(list->children[0].get());
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->cells.size(), 2u);
        EXPECT_TRUE(item->cells[0]->autosize);
        EXPECT_EQ(item->cells[0]->valign, ZStmlCell::kCenter);
        // The bullet is a block of its cell, not an element inside a paragraph's run.
        auto* bullet = dynamic_cast<ZStmlImage*>(item->cells[0]->children[0].get());
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->kind, ZStmlImage::kStdIcon);
        EXPECT_EQ(bullet->id, icon) << size;
        EXPECT_EQ(Runs(*ParagraphAt(*item->cells[1], 0)), "item|-1|-1 ");
        EXPECT_EQ(Runs(*ParagraphAt(*list, 1)), "x|-1|-1 ");
    }
}

TEST(ZStmlDocument, RowsWithNowhereToGoAreIgnoredWithTheirClosingTags) {
    // After "</td>" no container is current: the inner row and its text go
    // nowhere, and its closing tag must not close the outer row.
    auto doc = Parsed("<tr><td>a</td><tr>b</tr>c<li>d</li></tr>e");
    // The row and the paragraph with "e". The texts b, c and d were dropped because no container
    // was open for them.
    ASSERT_EQ(doc->children.size(), 2u);
    auto* row = dynamic_cast<ZStmlRow*>(doc->children[0].get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cells.size(), 1u);
    EXPECT_EQ(Runs(*ParagraphAt(*doc, 1)), "e|-1|-1 ");
    // The inner row and the list item were each counted when ignored, and their closing tags
    // brought the count back to 0. That is how the last closing row tag reaches the outer row.
    EXPECT_EQ(doc->IgnoredRows(), 0);
    // Nested rows inside a cell go back to the outer cell when they close.
    auto nested = Parsed("<tr><td><li>x</li>y</td></tr>");
    auto* outer = dynamic_cast<ZStmlRow*>(nested->children[0].get());
    ASSERT_NE(outer, nullptr);
    // The list item's row and the paragraph opened by "y" after it.
    ASSERT_EQ(outer->cells[0]->children.size(), 2u);
    EXPECT_EQ(Runs(*ParagraphAt(*outer->cells[0], 1)), "y|-1|-1 ");
}

TEST(ZStmlDocument, BlocksAndInlineElementsReadTheirAttributes) {
    auto doc = Parsed("a<img icon=bullet2 align=right valign=top width=50% height=8>b"
                      "<img id=LOGO><img number=7 bitmap=notice>"
                      "<hline size=2 color=red alpha=100 hspace=3 vspace=4 width=40>"
                      "<rectangle color=00FF00 bordercolor=000000 width=10 height=5>"
                      "<indicator value=0,75 min=-1 max=2 middle=0.5 color=0000FF80>");
    ZStmlParagraph* p = ParagraphAt(*doc, 0);
    ASSERT_NE(p, nullptr);
    // The runs are "a", the icon, "b", the logo and the notice, which is why the images are read
    // at 1, 3 and 4.
    ASSERT_GE(p->runs.size(), 5u);
    auto* icon = p->runs[1].element.get();
    ASSERT_NE(icon, nullptr);
    // An inline element sits in a run whose text is a single space.
    EXPECT_EQ(p->runs[1].text, " ");
    auto* img = dynamic_cast<ZStmlImage*>(icon);
    EXPECT_EQ(img->kind, ZStmlImage::kStdIcon);
    EXPECT_EQ(img->id, 90);
    EXPECT_EQ(img->halign, 2);
    EXPECT_EQ(img->valign, 0);
    EXPECT_EQ(img->width.kind, ZStmlSize::kPercent);
    EXPECT_EQ(img->heightRequest.value, 8);
    auto* logo = dynamic_cast<ZStmlImage*>(p->runs[3].element.get());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->kind, ZStmlImage::kById);
    // The characters of the id are packed with the first in the lowest byte: L, O, G, O are 4C,
    // 4F, 47, 4F, read here from right to left.
    EXPECT_EQ((uint32_t)logo->id, 0x4F474F4Cu);
    // Of id, number, icon and bitmap the last one decides.
    auto* notice = dynamic_cast<ZStmlImage*>(p->runs[4].element.get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->kind, ZStmlImage::kStdBitmap);
    EXPECT_EQ(notice->id, 2);

    // Images stay inside the paragraph, while the line, the rectangle and the indicator become
    // blocks of their own.
    ASSERT_EQ(doc->children.size(), 4u);
    auto* line = dynamic_cast<ZStmlLine*>(doc->children[1].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->thickness, 2);
    // A colour name is stored as an index, the same 2 that the "cred" tag gives.
    EXPECT_EQ(line->colorIndex, 2);
    EXPECT_EQ(line->alpha, 100);
    EXPECT_EQ(line->hspace, 3);
    EXPECT_EQ(line->vspace, 4);
    EXPECT_EQ(line->width.kind, ZStmlSize::kPixels);
    auto* rect = dynamic_cast<ZStmlRectangle*>(doc->children[2].get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->color.value, 0xFF00FF00u);
    EXPECT_EQ(rect->borderColor.value, 0xFF000000u);
    auto* ind = dynamic_cast<ZStmlIndicator*>(doc->children[3].get());
    ASSERT_NE(ind, nullptr);
    // The markup writes 0,75: a comma works as the decimal separator too.
    EXPECT_DOUBLE_EQ(ind->value, 0.75);
    EXPECT_DOUBLE_EQ(ind->minimum, -1);
    EXPECT_DOUBLE_EQ(ind->maximum, 2);
    EXPECT_DOUBLE_EQ(ind->middle, 0.5);
    // Alpha comes last in the markup, so 0000FF80 is blue with alpha 0x80.
    EXPECT_EQ(ind->color.value, 0x800000FFu);
    EXPECT_EQ(ind->borderColor.value, 0xFF000000u);
    // The defaults.
    ZStmlLine plain;
    EXPECT_EQ(plain.width.kind, ZStmlSize::kPercent);
    EXPECT_EQ(plain.width.value, 100);
    EXPECT_EQ(plain.colorIndex, 1);
}

TEST(ZStmlDocument, ReadStmlSize) {
    // Kind 0 is pixels, 1 percent and 2 a style metric. The leading digits give the value and a
    // percent sign at the end sets the kind, so "7px%" is 7 percent. Text without a number counts
    // as a metric name, and an unknown one gets index 0.
    struct Case {
        const char* text;
        int32_t kind, value, metric;
    } cases[] = {
        {"", 0, 0, 0},    {"12", 0, 12, 0},  {"30%", 1, 30, 0},
        {"5 %", 1, 5, 0}, {"7px%", 1, 7, 0}, {"nosuchmetric", 2, 0, 0},
    };
    for (const Case& c : cases) {
        const ZStmlSize s = ReadStmlSize(ZString::FromUTF8(c.text));
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.value, c.value) << c.text;
        EXPECT_EQ(s.metric, c.metric) << c.text;
    }
    // The name comes from the table itself, so renaming the metric does not break the test.
    const ZString metric = ZString::FromNarrow(GetStyleMetricName(7));
    EXPECT_EQ(ReadStmlSize(metric).kind, 2);
    EXPECT_EQ(ReadStmlSize(metric).metric, 7);
}

TEST(ZStmlDocument, ErrorsKeepTheBlocksBuiltSoFar) {
    // Declared outside the call that throws, so that its blocks can be inspected afterwards.
    ZStmlDocument doc;
    const ZException bad =
        testsupport::CatchZException([&] { doc.Parse(ZString("<p>kept</p><b x=\"1\" </b>")); });
    // The fixed prefix is 23 characters long. The detail after it must be present, but its wording
    // is left open.
    EXPECT_EQ(bad.GetMessage().Left(23), "Invalid file contents. ");
    EXPECT_GT(bad.GetMessage().Length(), 23);
    ASSERT_EQ(doc.children.size(), 1u);

    ZStmlDocument list;
    // A closing list item with nothing to close is an error, unlike the stray row and cell tags
    // below.
    const ZException li = testsupport::CatchZException([&] { list.Parse(ZString("a</li>")); });
    EXPECT_EQ(li.GetMessage(), "Index out of range.");
    // A closing row or cell without a row is ignored.
    EXPECT_EQ(FirstRuns("</tr></td>x"), "x|-1|-1 ");
}

TEST(ZStmlDocument, ParseAddsToTheBlocksAndCopiesShareImages) {
    ZStmlDocument doc(true);
    doc.Parse(ZString("<p>one</p>"));
    doc.Parse(ZString("<p>two</p>"));
    EXPECT_EQ(doc.children.size(), 2u);
    auto mask = std::make_shared<ZAlphaMask>();
    // Registered before the copy is made, so that the copy has it too.
    EXPECT_TRUE(doc.RegisterImage(7, std::shared_ptr<const ZAlphaMask>(mask)));
    ZStmlDocument copy(doc);
    EXPECT_TRUE(copy.IsSingleLine());
    EXPECT_EQ(copy.children.size(), 2u);
    EXPECT_EQ(Runs(*ParagraphAt(copy, 1)), "two|-1|-1 ");
    // The lookup answers through two pointers, one for each kind of image.
    const ZBitmap* b = nullptr;
    const ZAlphaMask* m = nullptr;
    copy.FindStmlImage(7, b, m);
    EXPECT_EQ(m, mask.get());
    // The three owners are this variable, the document and its copy: copying a document shares the
    // image and does not duplicate it.
    EXPECT_EQ(mask.use_count(), 3);
    // Clone of a document is a plain container of its blocks.
    auto clone = doc.Clone();
    EXPECT_EQ(dynamic_cast<ZStmlDocument*>(clone.get()), nullptr);
    EXPECT_EQ(static_cast<ZStmlContainer&>(*clone).children.size(), 2u);
}

TEST(ZStmlDocument, ImageTableProbesAndFills) {
    ZStmlDocument doc;
    auto bitmap = std::make_shared<const ZBitmap>();
    // Ids that start at the same slot probe onwards; 64 fit, the 65th not.
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_TRUE(doc.RegisterImage(i * 64, bitmap)) << i;
    // Id 5 is new and the table is full, so it is refused; id 64 below is already present and
    // needs no free slot.
    EXPECT_FALSE(doc.RegisterImage(5, bitmap));
    // Registering an id again replaces its image.
    EXPECT_TRUE(doc.RegisterImage(64, std::make_shared<const ZAlphaMask>()));
    const ZBitmap* b = nullptr;
    const ZAlphaMask* m = nullptr;
    // Id 4032 was the last one added, so finding it means following the probes past the ids that
    // share its starting slot.
    doc.FindStmlImage(63 * 64, b, m);
    EXPECT_EQ(b, bitmap.get());
    doc.FindStmlImage(64, b, m);
    // The pointer still held the bitmap from the previous call, so this shows that a lookup also
    // resets the kind it did not find.
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(m, nullptr);
    // With no empty slot left to stop at, the search for an unknown id still has to end, and it
    // clears both pointers.
    doc.FindStmlImage(1, b, m);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(m, nullptr);
    EXPECT_FALSE(doc.RegisterImage(-1, bitmap));
}

} // namespace
