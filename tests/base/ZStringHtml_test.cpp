/*
 * Checks the conversion of HTML to plain text, the decoding of entities and the copy reduced to
 * letters and digits. The HTML cases run on a borrowed literal and on a widened string, since both
 * storages must give the same text. Tags are removed before entities are decoded, so "&lt;b&gt;"
 * ends as a visible "<b>".
 */
#include <gtest/gtest.h>

#include "base/ZString.h"
#include "tests/base/ZTextTestHelpers.h"

namespace {

struct HtmlCase {
    const char* html;
    const char* text;
};

TEST(ZStringHtml, HtmlToPlainTextInBothStorages) {
    // A tag runs from its '<' to the next '>', even across another '<': in "x < y <b>bold</b>" the
    // piece "< y <b>" goes and "x bold" stays. "&amp;lt;" gives "&lt;" because decoded text is not
    // decoded again, yet "&amp;nbsp;" ends as a space, so that replacement also sees decoded text.
    const HtmlCase cases[] = {
        {"Line one<BR>Line two", "Line one\nLine two"},
        {"a<br />b<Br/>c<bR>d", "a\nb\nc\nd"},
        {"<p class=\"x\">Fat &amp; thin</p>", "Fat & thin"},
        {"a > b", "a  b"},
        {"a < b", "a < b"},
        {"x < y <b>bold</b>", "x bold"},
        {"A&nbsp;B", "A B"},
        {"A&NBSP;B", "A B"},
        {"&copy; 2026", "&copy; 2026"},
        {"&lt;b&gt;", "<b>"},
        {"&AMP;&Quot;&apos;&#10;", "&\"'\n"},
        // The character after an entity's name goes with it, as in the XML reader.
        {"Fat &amp thin", "Fat &thin"},
        {"&amp", "&"},
        {"&am", "&am"},
        {"&amp;lt;", "&lt;"},
        {"&amp;nbsp;", " "},
        // Unbalanced tags: an unclosed one keeps the rest, stray '>' go.
        {"<<b>>x", "x"},
        {"a<b", "a<b"},
        {">>a>", "a"},
        {"x<b>y<i", "xy<i"},
        {"<>", ""},
        {"", ""},
        {"<br", "<br"},
        {"plain text", "plain text"},
    };
    for (const HtmlCase& c : cases) {
        // s is a copy because the conversion changes the string in place.
        for (ZString s : {Literal(c.html), Widened(ZString::FromNarrow(c.html))}) {
            s.HtmlToPlainText();
            EXPECT_EQ(s.ToStdString(), c.text) << c.html;
        }
    }
}

TEST(ZStringHtml, HtmlToPlainTextKeepsOtherCharacters) {
    ZString s = W(u"<b>Grüße</b> – ☃");
    s.HtmlToPlainText();
    EXPECT_EQ(s, W(u"Grüße – ☃"));
}

TEST(ZStringHtml, DecodeEntityReferencesLeavesTextWithoutAmpersandShared) {
    ZString s = Widened(ZString("a long enough text to live on the heap, beyond sixty units of inline room"));
    ZString decoded = DecodeEntityReferences(s);
    EXPECT_EQ(decoded, s);
    // The two holders are s and decoded: without an ampersand the buffer is shared, not copied.
    EXPECT_EQ(decoded.RefCount(), 2);
}

TEST(ZStringHtml, AlphanumericCopyLeavesTheOriginal) {
    const HtmlCase cases[] = {{"Dark Blue (2)", "DarkBlue2"}, {"", ""}, {"a_b-c.9", "abc9"}};
    for (const HtmlCase& c : cases) {
        const ZString original = ZString::FromNarrow(c.html);
        EXPECT_EQ(original.AlphanumericCopy().ToStdString(), c.text);
        EXPECT_EQ(original.ToStdString(), c.html);
    }
    // Ä does not count as a letter here and is dropped.
    EXPECT_EQ(W(u"Ärger").AlphanumericCopy(), ZString("rger"));
}

} // namespace
