// Help markup to HTML: the fixed replace steps, their case rule and search
// order, and the icon tags in running text.

#include <gtest/gtest.h>

#include <string>

#include "base/ZException.h"
#include "docgen/ZDocumentationGenerator.h"
#include "docgen/ZDocumentationScreenshots.h"
#include "docgen/ZHelpMarkup.h"
#include "tests/support/TestText.h"

namespace docgentest {

using testsupport::Z;

// Checks the text steps behind a documentation page: markup conversion, icon tags, image widths,
// name checks and escaping. The tests need no window or display, since each feeds short inputs to
// a function and compares the exact result. Html and WithoutIcons wrap two of these functions so
// that the tables can hold plain strings.
std::string Html(const std::string& markup) {
    return ConvertHelpMarkupToHtml(Z(markup)).ToStdString();
}

// ReplaceIconTags changes its argument in place, so the text is copied into a local string first.
std::string WithoutIcons(const std::string& text) {
    ZString t = Z(text);
    ReplaceIconTags(t);
    return t.ToStdString();
}

TEST(HelpMarkup, ConvertsTheFixedTagsAndNothingElse) {
    // Opening and closing tags are replaced independently, without pairing. That is why "<cred
    // a="1">x</cred>" keeps its opening tag while the closing one still becomes "</span>", and why
    // a closing "</p>" simply disappears.
    struct Case {
        const char* markup;
        const char* html;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"<name>Gain</name> sets it.", "<span class=\"name\">Gain</span> sets it."},
        {"<NAME>Gain</Name>", "<span class=\"name\">Gain</span>"},
        {"<shortcut>F1</shortcut> <shortcutnop>F2</shortcutnop>",
         "<span class=\"shortcut\">F1</span> <span class=\"shortcutnop\">F2</span>"},
        {"<control>a</control><value>b</value><range>c</range>",
         "<span class=\"control\">a</span><span class=\"value\">b</span><span class=\"range\">c</span>"},
        {"<reference>r</reference><symbol>s</symbol><example>e</example>",
         "<span class=\"reference\">r</span><span class=\"symbol\">s</span><span class=\"example\">e</span>"},
        {"<cred>r</cred><cblue>b</cblue><cgreen>g</cgreen><module>m</module>",
         "<span class=\"cred\">r</span><span class=\"cblue\">b</span><span class=\"cgreen\">g</span>"
         "<span class=\"module\">m</span>"},
        {"one<p>two</p>", "one<br />two"},
        {"<l1>a</l1><l2>b</l2><l3>c</l3>", "<h3>a</h3><h2>b</h2><h2>c</h2>"},
        {"<header1>a</header1><header2>b</header2>", "<h3>a</h3><h2>b</h2>"},
        // Tags with attributes or blanks, and tags off the list, pass unchanged.
        {"<b>bold</b> <cred a=\"1\">x</cred> < name>", "<b>bold</b> <cred a=\"1\">x</span> < name>"},
        {"<p><p>", "<br /><br />"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Html(c.markup), c.html) << c.markup;
}

TEST(HelpMarkup, ConvertingTwiceChangesNothing) {
    // The result contains span, h2 and br tags, none of which is on the list of replaced tags, so
    // a second pass finds nothing to do.
    const std::string once =
        Html("<l2>Gain</l2><name>Gain</name> sets the <value>level</value>.<p>Drag it.</p><cblue>x</cblue>");
    EXPECT_EQ(Html(once), once);
}

TEST(HelpMarkup, IconTagsGiveWayToThisWhereTheSentenceNeedsIt) {
    // What follows the tag decides. A lower-case word, a full stop or the end of the text needs a
    // subject and gets "This", while a capital letter or a digit does not, even after a line break
    // and blanks.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<img icon=\"3\"> opens the list.", "This opens the list."},
        {"<img icon=\"3\">\n  Opens the list.", "\n  Opens the list."},
        {"<img icon=\"3\">2 items", "2 items"},
        {"<img icon=\"3\">.", "This."},
        {"Press <img icon=\"3\">", "Press This"},
        {"<IMG ICON=\"3\"> opens", "This opens"},
        {"<img icon=\"1\"><img icon=\"2\"> opens", "ThisThis opens"},
        {"<img src=\"a\"> stays", "<img src=\"a\"> stays"},
        // A tag that nothing closes takes the rest of the text with it.
        {"Press <img icon=\"3\" and more", "Press "},
        {"<img icon", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutIcons(c.text), c.expected) << c.text;
}

TEST(DocumentationImages, ShowThreeQuartersOfTheirWidthHalvesToEven) {
    // Three quarters of 6 is 4.5 and becomes 4, while 10 gives 7.5 and becomes 8: halves go to the
    // even number. The result stops at 800, so 1200 shows as 800 and not 900.
    struct Case {
        int32_t pixels, shown;
    } cases[] = {{6, 4},      {10, 8},     {100, 75}, {1200, 800}, {2, 2}, {14, 10},
                 {1066, 800}, {1067, 800}, {0, 0},    {1, 1},      {3, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(DocumentationImageWidth(c.pixels), c.shown) << c.pixels;
}

TEST(DocumentationNames, RefusesNamesThatLeaveTheirFolder) {
    for (const char* bad : {"", ".", "..", "a/b", "/", "../x"}) {
        try {
            CheckDocumentationName(Z(bad));
            // Reached only if the check did not throw, so a bad name that is accepted fails the
            // test.
            ADD_FAILURE() << bad;
        } catch (const ZException& e) {
            // The message quotes the name exactly as it was passed in, even when it is empty.
            EXPECT_EQ(e.message.ToStdString(), std::string("Invalid documentation name \"") + bad + "\".");
        }
    }
    // Just "." and ".." are refused as whole names, so "..." and ".hidden" pass. A backslash
    // counts as an ordinary character, unlike the slash.
    for (const char* good : {"Tessaray", "...", "a b", "a\\b", ".hidden"})
        EXPECT_NO_THROW(CheckDocumentationName(Z(good))) << good;
}

TEST(DocumentationNames, EscapesTextAndDropsTheMakersName) {
    EXPECT_EQ(EscapeHtml(Z("a<b & \"c\">")).ToStdString(), "a&lt;b &amp; &quot;c&quot;&gt;");
    // The maker's name goes wherever it stands and in either case, together with the blank after
    // it. Alone, with no blank following, it stays, so the name does not become empty.
    EXPECT_EQ(WithoutMakerName(Z("corvimont Tessaray Corvimont X")).ToStdString(), "Tessaray X");
    EXPECT_EQ(WithoutMakerName(Z("Corvimont")).ToStdString(), "Corvimont");
}

} // namespace docgentest
