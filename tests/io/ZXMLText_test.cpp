/*
 * Checks how XML text becomes ZXMLItem trees and how trees become text again, by comparing short
 * strings. Input goes through a ZMemoryStream into LoadXML and the result is flattened by Dump;
 * for output, a tree is built by hand or loaded and the bytes from SaveXML are compared. Malformed
 * input is checked by the message and code of the thrown ZException. The last two tests go below
 * the item, to the entity conversion and to the parser's callbacks. Tests share constants and
 * helpers but no changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/ZXMLItem.h"
#include "io/ZXMLText.h"
#include "io/ZZlibStream.h"
#include "tests/io/StreamTestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::Z;

// Both layouts, and the compressed form, start with exactly this line. Its newline is included, so
// expected strings continue directly with the root element.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A compact picture of a tree: name[attr=value ...]{value}(children).
std::string Dump(const ZXMLItem& item) {
    // Values and attributes go through ToString, so a tree's variant types do not show: a version
    // set as the number 3 and one read back as text both print version=3. That is what lets built
    // and reloaded trees share one expected string.
    std::string out = item.GetName().ToStdString();
    if (item.GetAttributeCount()) {
        out += "[";
        for (ZXMLAttribute* a = item.GetFirstAttribute(); a; a = a->next) {
            // The separator goes before every entry but the first, found by comparing pointers
            // with the head of the list, so no trailing blank has to be removed.
            if (a != item.GetFirstAttribute()) out += " ";
            out += ZString(a->name.name).ToStdString() + "=" + a->value.ToString().ToStdString();
        }
        out += "]";
    }
    // An item holds one value however its text was split by children, so "<a>x<b/>y</a>" prints as
    // a{x y}(b). An empty value prints no braces, which makes an item with blank text look the
    // same as one with none.
    if (!item.GetValue().IsEmpty()) out += "{" + item.GetValue().ToString().ToStdString() + "}";
    if (item.GetSubItemCount()) {
        out += "(";
        for (ZXMLItem* c = item.GetFirstSubItem(); c; c = c->GetNext()) {
            if (c != item.GetFirstSubItem()) out += ",";
            out += Dump(*c);
        }
        out += ")";
    }
    return out;
}

std::string LoadDump(const std::string& text) {
    // The item starts fresh on every call, so nothing from an earlier document can show up in the
    // result. Exceptions from LoadXML pass through to the caller, which the error tests rely on.
    ZMemoryStream stream;
    Fill(stream, text);
    ZXMLItem item;
    item.LoadXML(stream);
    return Dump(item);
}

std::string SaveText(const ZXMLItem& item, bool compact) {
    ZMemoryStream stream;
    // The second argument asks for compression, which is off here so that the bytes can be
    // compared as plain text.
    item.SaveXML(stream, false, compact);
    return Contents(stream);
}

std::string Fixture(const std::string& name) {
    // The path is built from the source directory given at build time, so the fixtures are found
    // whatever directory the tests run in.
    return testsupport::ReadFileBytes(std::string(TESSARAY_SOURCE_DIR) + "/tests/fixtures/xml/" + name);
}

} // namespace

TEST(ZXMLText, ReadsDocumentsIntoTrees) {
    // Rows pair a document with its Dump. Line breaks typed inside an attribute value vanish
    // ("one\ntwo" gives onetwo), while a break written as &#10; survives, which is why saving has
    // to escape them. Closing names match regardless of case, as "<A>" with "</a>" shows, and the
    // tree keeps the spelling of the opening name.
    struct Case {
        const char* text;
        const char* tree;
    } cases[] = {
        // Whitespace runs and line ends collapse; pieces join with one blank.
        {"<a>  two   \n words  </a>", "a{two words}"},
        {"<a>x<b/>y</a>", "a{x y}(b)"},
        {"<a>\n  <b>\n  </b>\n</a>", "a(b)"},
        // CDATA is trimmed, keeps markup characters and is not unescaped.
        {"<a><![CDATA[  1 < 2 &amp; >  ]]></a>", "a{1 < 2 &amp; >}"},
        {"<a>t<![CDATA[c]]></a>", "a{t c}"},
        {"<a k=\"1\" k=\"2\"/>", "a[k=1]"}, // a repeated name keeps its first value
        {"<a v=\"one\ntwo\"/>", "a[v=onetwo]"},
        {"<a v=\"x&#10;y\"/>", "a[v=x\ny]"},
        {"<a v=bare w = \"q\"/>", "a[v=bare w=q]"},
        // References: the six names in any case; others stay; no double decoding.
        {"<a>&lt;&GT;&quot;&apos;&AMP;</a>", "a{<>\"'&}"},
        {"<a>&amp;lt; &#65; &unknown;</a>", "a{&lt; &#65; &unknown;}"},
        {"<?xml version=\"1.0\"?><!DOCTYPE a [x]><!-- a <comment> --><a/>", "a"},
        {"<a><?pi x=\"1\"?><b/></a>", "a(b)"},
        {"\xEF\xBB\xBF<a>\xC3\xA9\xE2\x82\xAC</a>", "a{\xC3\xA9\xE2\x82\xAC}"},
        {"<a>\r\n<b  c=\"d\" />\r\n</a>\r\n", "a(b[c=d])"},
        // The root's end stops the parse; the rest is not read.
        {"<a/><b>", "a"},
        {"<a></a> trailing & junk <", "a"},
        // A root that never closes keeps what was read.
        {"<a><b x=\"1\"><c/>", "a(b[x=1](c))"},
        {"<A><b></B></a>", "A(b)"},
        // A stray special after "<" is skipped, so what follows reads as text.
        {"<a>x<<b/>y</a>", "a{x b/>y}"},
    };
    for (const Case& c : cases) {
        // An exception is turned into a failure that names the document, so one bad row does not
        // keep the rows after it from running.
        try {
            EXPECT_EQ(LoadDump(c.text), c.tree) << c.text;
        } catch (const ZException& e) {
            ADD_FAILURE() << c.text << ": " << e.GetMessage();
        }
    }
}

TEST(ZXMLText, ReportsMalformedDocuments) {
    // Messages that begin with "Invalid file contents." carry code 256 and the others carry 0. The
    // quoted character is the special one that was met; ' ' appears when there was none, as at the
    // end of input in "<a x" or before a name in "<a/x>". In the t='x y' row the single quotes do
    // not delimit: the value ends at the blank, y' is taken as another name, and the "/" then
    // stands where its "=" was needed.
    struct Case {
        const char* text;
        const char* message;
        int32_t code;
    } cases[] = {
        {"   \n  ", "Error parsing a XML file.", 0},
        {"<?xml version=\"1.0\"?><!-- only -->", "The XML does not contain any elements.", 0},
        {"</a>", "Invalid file contents. Invalid closing element name.", 256},
        {"<a></b>", "Invalid file contents. Invalid closing element name.", 256},
        {"<a t='x y'/>", "Invalid file contents. Invalid character found where attribute was expected. '/'",
         256},
        {"<a x>", "Invalid file contents. Invalid character found where attribute was expected. '>'", 256},
        {"<a x", "Invalid file contents. Invalid character found where attribute was expected. ' '", 256},
        {"<a =>", "Invalid file contents. Special character found where attribute was expected. '='", 256},
        {"<a/x>", "Invalid file contents. Invalid element finishing sequence. ' '", 256},
        // "?" closes an element without opening it.
        {"<a ?>", "Invalid file contents. Invalid closing element name.", 256},
        {"<a ? b>", "Invalid file contents. Invalid special element sequence. ' '", 256},
        {"<a></a b>", "Invalid file contents. Invalid closing element syntax. 'a'", 256},
        {"<a>text<", "Invalid file contents. No element name found. ' '", 256},
        {"<a><!-- never closed", "Invalid file contents. No ending delimiter found.", 256},
        {"<a><![CDATA[ open", "Invalid file contents. No ending delimiter found.", 256},
        {"<a v=\"unterminated/>", "Invalid file contents. No ending delimiter found.", 256},
        {"<!DOCTYPE", "Invalid file contents. No ending delimiter found.", 256},
        {"stray<a/>", "Text outside of any element. 'stray'", 0},
        {"<?xml encoding=\"klingon\"?><a/>", "No codec found for encoding klingon.", 0},
    };
    for (const Case& c : cases)
        ExpectZException([&] { LoadDump(c.text); }, c.message, c.code);

    // The message quotes at most 32 characters of the offending text: 40 go in and 32 come back.
    std::string longText(40, 'x');
    ExpectZException([&] { LoadDump(longText + "<a/>"); },
                     "Text outside of any element. '" + std::string(32, 'x') + "'", 0);
}

TEST(ZXMLText, LoadKeepsThePreviousNameUntilAnElementNamesIt) {
    // Loading clears the item's old attributes at once, but the name is replaced only when an
    // element arrives. A declaration alone brings none, so "kept" stays while old=1 is gone. It
    // also loads without an exception, unlike the declaration followed by a comment in
    // ReportsMalformedDocuments.
    ZXMLItem item(Z("kept"));
    item.SetAttribute("old", ZVariant(Z("1")));
    ZMemoryStream stream;
    Fill(stream, "<?xml version=\"1.0\"?>");
    item.LoadXML(stream);
    EXPECT_EQ(Dump(item), "kept");
}

TEST(ZXMLText, DeclaredEncodingDecodesTheFollowingLines) {
    // Both the attribute and the text lie on the line after the declaration, so byte E9 becomes
    // U+00E9 and byte 80 becomes U+20AC. Dump shows them as UTF-8.
    EXPECT_EQ(LoadDump("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a v=\"\xE9\">\x80</a>"),
              "a[v=\xC3\xA9]{\xE2\x82\xAC}");
    // The line of the declaration itself was decoded before the switch.
    EXPECT_EQ(LoadDump("<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?><a>\xB0</a>"), "a");
    // The same byte B0 one line further down is read as ISO-8859-5 and gives U+0410, in UTF-8 the
    // bytes D0 90. Above, where it shared the declaration's line, it yielded no text at all.
    EXPECT_EQ(LoadDump("<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?>\n<a>\xB0</a>"), "a{\xD0\x90}");
}

TEST(ZXMLText, LongLinesAndLinesAcrossTheReadBufferReadTheSame) {
    // The words w0 to w699 with their blanks make 3390 characters, 3389 once the last blank is
    // gone. The value appears twice on the final line, as attribute and as text, so that line is
    // over 6700 characters long.
    std::string value;
    for (int i = 0; i < 700; ++i)
        value += "w" + std::to_string(i) + " ";
    // A trailing blank would be trimmed from the element's text on loading, and the comparison
    // with value at the end would fail.
    value.pop_back();
    std::string doc = "<root>";
    for (int i = 0; i < 300; ++i)
        doc += "<item id=\"" + std::to_string(i) + "\" name=\"n\xC3\xA9" + std::to_string(i) + "\"/>\n";
    doc += "<long v=\"" + value + "\">" + value + "</long></root>";
    ZMemoryStream stream;
    Fill(stream, doc);
    ZXMLItem item;
    item.LoadXML(stream);
    // 300 item elements plus the one named long. The two-byte character in every name attribute
    // gives many chances for a sequence to be split where one buffer ends and the next begins.
    ASSERT_EQ(item.GetSubItemCount(), 301);
    // The literal is split after \xA9 because a hex escape takes in all the hex digits that follow
    // it; joined, 299 would become part of the escape.
    EXPECT_EQ(item.FindSubItemWithAttribute(Z("item"), "id", ZVariant(Z("299")))->GetAttributeText("name"),
              Z("n\xC3\xA9"
                "299"));
    ZXMLItem* longItem = item.GetLastSubItem();
    EXPECT_EQ(longItem->GetAttributeText("v").ToStdString(), value);
    EXPECT_EQ(longItem->GetValue().ToString().ToStdString(), value);
}

TEST(ZXMLText, LoadingIntoASubItemStopsAtItsOwnEnd) {
    // Loading into an item that already has a parent replaces that item's own name and content and
    // leaves its sibling alone. The parse ends with </p>, so r is neither added beside the slot
    // nor reported as an error.
    ZXMLItem root(Z("root"));
    ZXMLItem* slot = root.AddSubItem(Z("slot"));
    root.AddSubItem(Z("after"));
    ZMemoryStream stream;
    Fill(stream, "<p><q/></p><r/>");
    slot->LoadXML(stream);
    EXPECT_EQ(Dump(root), "root(p(q),after)");
}

TEST(ZXMLText, RefusesNestingBeyondTheDepthLimit) {
    auto nested = [](int depth) {
        // The loop includes depth itself, so it writes depth + 1 opening tags: one for the root
        // and depth nested below it. None is closed, which the reader accepts at the end of input.
        std::string doc;
        for (int i = 0; i <= depth; ++i)
            doc += "<e>";
        return doc;
    };
    ZMemoryStream ok;
    Fill(ok, nested(ZXMLTreeBuilder::kMaxDepth));
    ZXMLItem item;
    item.LoadXML(ok);
    // CountItemsNamed does not count the item it is called on, so kMaxDepth + 1 elements give
    // kMaxDepth. The limit therefore applies to levels below the root, and one more level must
    // throw.
    EXPECT_EQ(item.CountItemsNamed(Z("e")), ZXMLTreeBuilder::kMaxDepth);
    ExpectZException([&] { LoadDump(nested(ZXMLTreeBuilder::kMaxDepth + 1)); },
                     "Invalid file contents. Elements are nested too deeply.", 256);
    // A depth far past the limit must end in the same exception.
    ExpectZException([&] { LoadDump(nested(100000)); },
                     "Invalid file contents. Elements are nested too deeply.", 256);
}

TEST(ZXMLText, IndentedFormEscapesAndIndents) {
    // A value gets a line of its own, one tab deeper than its element. In the attribute ">" is
    // escaped as well as "<" and "&".
    ZXMLItem a(Z("a"));
    a.SetValue(ZVariant(Z("x")));
    a.SetAttribute("t", ZVariant(Z("<&>")));
    EXPECT_EQ(SaveText(a, false), kDeclaration + "<a t=\"&lt;&amp;&gt;\">\n\tx\n</a>\n");
}

TEST(ZXMLText, IndentedFormWrapsLongValuesAtBlanks) {
    // With blanks at 61 and 125, the 130 characters split into lines of 61, 63 and 4. The blank at
    // each break is replaced by the newline and tab, so reading the text back, which joins lines
    // with one blank, restores the value.
    std::string value(130, 'v');
    value[61] = ' ';
    value[125] = ' ';
    ZXMLItem a(Z("a"));
    a.SetValue(ZVariant(Z(value.c_str())));
    std::string expected = kDeclaration + "<a>\n\t" + value.substr(0, 61) + "\n\t" + value.substr(62, 63) +
                           "\n\t" + value.substr(126) + "\n</a>\n";
    EXPECT_EQ(SaveText(a, false), expected);
}

TEST(ZXMLText, IndentedFormCapsIndentationAt32Tabs) {
    // The 40 nested items go deeper than the cap, so the innermost ones all sit behind 32 tabs.
    ZXMLItem root(Z("r"));
    ZXMLItem* item = &root;
    for (int i = 0; i < 40; ++i)
        item = item->AddSubItem(Z("e"));
    std::string text = SaveText(root, false);
    size_t most = 0, run = 0;
    for (char ch : text) {
        // The run restarts at any other character, so most ends up as the longest unbroken series
        // of tabs, which is the deepest indentation written.
        run = ch == '\t' ? run + 1 : 0;
        most = std::max(most, run);
    }
    EXPECT_EQ(most, 32u);
    EXPECT_NE(text.find(std::string(32, '\t') + "<e/>\n"), std::string::npos);
    ZMemoryStream again;
    Fill(again, text);
    ZXMLItem back;
    back.LoadXML(again);
    // Beyond the cap the tabs no longer show the depth, but the tags still do: all 40 descendants
    // come back.
    EXPECT_EQ(back.CountItemsNamed(Z("e")), 40);
}

TEST(ZXMLText, TextIsWrittenAsItsUtf8WhateverItsLengthAndMix) {
    // ASCII runs shorter and longer than the writer's pieces, narrow and
    // wide, with another character (Latin-1, two and three UTF-8 bytes, a
    // pair, a lone surrogate, which is dropped) at the start, inside and at
    // the end.
    for (size_t length :
         {size_t(1), size_t(15), size_t(63), size_t(64), size_t(65), size_t(130), size_t(200)}) {
        // The letters contain no blank, so even the 200-character value stays on one line and the
        // expected string needs no wrapping.
        std::string ascii;
        for (size_t i = 0; i < length; ++i)
            ascii.push_back((char)('a' + i % 26));
        std::vector<ZString> texts = {Z(ascii), testsupport::N(ascii)};
        // First, middle and last position. For length 1 all three are 0, so the other character
        // then stands alone.
        for (size_t at : {size_t(0), length / 2, length - 1}) {
            std::string latin1 = ascii;
            latin1[at] = '\xE9';
            texts.push_back(testsupport::N(latin1));
            for (const std::u16string& other :
                 {std::u16string(u"\u00E9"), std::u16string(u"\u20AC"), std::u16string(u"\U0001D11E"),
                  std::u16string(1, char16_t(0xD800))}) {
                // Replaces the character at this position: the part before it, the other
                // character, then the part after it.
                ZString wide = Z(ascii.substr(0, at));
                wide.Append(testsupport::Wide(other.c_str()));
                wide.Append(Z(ascii.substr(at + 1)));
                texts.push_back(wide);
            }
        }
        for (const ZString& text : texts) {
            ZXMLItem a(text);
            a.SetAttribute("v", ZVariant(text));
            a.SetValue(ZVariant(text));
            // The expectation comes from the string's own conversion, so whatever that drops, the
            // writer must drop too, in the name, the attribute and the value alike.
            const std::string utf8 = text.ToStdString();
            EXPECT_EQ(SaveText(a, false),
                      kDeclaration + "<" + utf8 + " v=\"" + utf8 + "\">\n\t" + utf8 + "\n</" + utf8 + ">\n")
                << utf8;
        }
    }
}

TEST(ZXMLText, NarrowTextOfTheProgramIsWrittenAsItsUtf8) {
    // Names and values the program spells out, Latin-1 bytes among them.
    for (const ZString& text :
         {ZString("plain"), ZString("\xE9t\xE9"),
          ZString("a-long-name-of-more-than-sixty-four-characters-0123456789-abcdefghij"),
          ZString("a-long-name-of-more-than-sixty-four-characters-0123456789-abcdefgh\xFF")}) {
        // Guards the purpose of the test: if a text were stored wide, the comparison below could
        // pass without touching narrow writing.
        ASSERT_TRUE(text.IsNarrow());
        ZXMLItem a(text);
        // The text is also used as an attribute name here, which the previous test does not cover.
        // With no value and no children, the element closes itself.
        a.SetAttribute(ZHashedName(text), ZVariant(text));
        const std::string utf8 = text.ToStdString();
        EXPECT_EQ(SaveText(a, false), kDeclaration + "<" + utf8 + " " + utf8 + "=\"" + utf8 + "\"/>\n")
            << utf8;
    }
}

TEST(ZXMLText, WritesTheStoredLayoutsByteForByte) {
    ZXMLItem root(Z("catalogue"));
    root.SetAttribute("version", ZVariant::FromInt32(3));
    // Has quotes of both kinds, a newline and a carriage return. The newline is written as &#10;
    // but the carriage return goes out as it is, since it is not among the six escaped characters.
    root.SetAttribute("title", ZVariant(Z("Tom's \"best\"\nline\r")));
    ZXMLItem* package = root.AddSubItem(Z("package"));
    package->SetAttribute("name", ZVariant(Z("Caf\xC3\xA9 \xE2\x82\xAC")));
    package->SetAttribute("size", ZVariant::FromDouble(0.25));
    package->AddSubItem(Z("empty"));
    ZXMLItem* text = package->AddSubItem(Z("text"));
    text->SetValue(ZVariant(Z("a & b")));
    text->AddSubItem(Z("deep"))->SetValue(ZVariant::FromInt8(-1));
    // Stores three raw bytes instead of text. They are written as "$" followed by their Base64
    // form, so abc appears as $YWJj.
    root.AddSubItem(Z("data"))->SetValueData("abc", 3, false);

    // One tree is saved in both layouts, so the two fixtures must describe the same content. A
    // change to this tree means changing both files.
    EXPECT_EQ(SaveText(root, false), Fixture("indented.xml"));
    EXPECT_EQ(SaveText(root, true), Fixture("compact.xml"));
}

TEST(ZXMLText, AttributesOfEveryKindAreWrittenAsTheirEscapedText) {
    // Numbers at their widths' ends, texts with and without the six
    // characters (narrow, wide, at either end), floating values and bytes.
    std::vector<ZVariant> values = {
        ZVariant::FromInt64(0),
        ZVariant::FromInt64(INT64_MIN),
        ZVariant::FromInt64(INT64_MAX),
        ZVariant::FromInt64(-1),
        ZVariant::FromInt32(INT32_MIN),
        ZVariant::FromInt32(2147483647),
        ZVariant::FromInt16(-32768),
        ZVariant::FromInt16(32767),
        ZVariant::FromInt8(-128),
        ZVariant::FromInt8(127),
        ZVariant::FromFloat(-1.5f),
        ZVariant::FromDouble(1e300),
        ZVariant(Z("")),
        ZVariant(Z("plain 2026-01-05 10:00:00")),
        ZVariant(Z("<a>")),
        ZVariant(Z("tail&")),
        ZVariant(Z("'quoted' \"too\"\nline")),
        ZVariant(testsupport::N("caf\xE9 & co")),
    };
    for (const char* wide : {"\xE2\x82\xAC<", "\xE2\x82\xAC plain"})
        values.push_back(ZVariant(Z(wide)));
    // The lookup is built once before the loop and the object is reused for all values. It
    // supplies the expected text, so this test checks that the writer agrees with Escape; the
    // exact escapes are pinned down in the ZXMLEntities test.
    ZXMLEntities entities;
    entities.BuildLookup();
    for (const ZVariant& value : values) {
        ZXMLItem a(Z("a"));
        a.SetAttribute("v", value);
        const std::string text = entities.Escape(value.ToString()).ToStdString();
        EXPECT_EQ(SaveText(a, false), kDeclaration + "<a v=\"" + text + "\"/>\n") << text;
        // An element without value or children looks the same in both layouts, hence the same
        // expected string twice.
        EXPECT_EQ(SaveText(a, true), kDeclaration + "<a v=\"" + text + "\"/>\n") << text;
    }
    ZXMLItem data(Z("a"));
    data.SetValueData("abc", 3, false);
    ZXMLItem holder(Z("a"));
    holder.SetAttribute("v", data.GetValue());
    EXPECT_EQ(SaveText(holder, false), kDeclaration + "<a v=\"$YWJj\"/>\n");
}

TEST(ZXMLText, WrittenDocumentsReadBackIntoTheSameTree) {
    ZMemoryStream stream;
    Fill(stream, Fixture("indented.xml"));
    ZXMLItem item;
    item.LoadXML(stream);
    std::string tree = Dump(item);
    // The title has lost the carriage return stored in the file, because raw line ends inside
    // attribute values are dropped on reading. The newline, written as &#10;, is still there. For
    // this reason the round trip is compared tree to tree and not byte for byte with the fixture.
    EXPECT_EQ(tree, "catalogue[version=3 title=Tom's \"best\"\nline](package[name=Caf\xC3\xA9 \xE2\x82\xAC "
                    "size=0.25](empty,text{a & b}(deep{-1})),data{$YWJj})");
    for (bool compact : {false, true}) {
        ZMemoryStream again;
        Fill(again, SaveText(item, compact));
        ZXMLItem back;
        back.LoadXML(again);
        EXPECT_EQ(Dump(back), tree);
    }
}

// A name given twice (also in another case of A-Z, or once more where only
// bytes that decode to nothing tell the two apart) is read once, with its
// first value: what a lookup finds is what a save keeps.
TEST(ZXMLText, RepeatedAttributeNamesKeepTheFirst) {
    const struct {
        std::string text, tree;
    } cases[] = {
        {"<GPU TabletMode=\"0\" TabletMode=\"1\"/>", "GPU[TabletMode=0]"},
        {"<GPU TabletMode=\"1\" FPS=\"9\" tabletmode=\"0\" FPS=\"8\"/>", "GPU[TabletMode=1 FPS=9]"},
        {"<GPU Tablet\xFFMode=\"1\" Tablet\xFEMode=\"0\" TabletMode=\"0\"/>", "GPU[TabletMode=1]"},
        {"<a x=\"1\"><b x=\"2\" x=\"3\"/></a>", "a[x=1](b[x=2])"},
    };
    for (const auto& c : cases) {
        // What remains keeps the order of first appearance. In the second row tabletmode matches
        // TabletMode despite its case, and the result is TabletMode=1 followed by FPS=9.
        EXPECT_EQ(LoadDump(c.text), c.tree) << c.text;
        ZMemoryStream stream;
        Fill(stream, c.text);
        ZXMLItem item;
        item.LoadXML(stream);
        // Saves the loaded tree and reads it again in both layouts, so the value that won on
        // loading must also be the one written.
        for (bool compact : {false, true})
            EXPECT_EQ(LoadDump(SaveText(item, compact)), c.tree) << c.text;
    }
}

TEST(ZXMLText, CompactFormRefusesEmptyNames) {
    ZXMLItem root(Z("r"));
    // The root has a name and its child has none, so the check has to reach nested items as well.
    root.AddSubItem(ZString());
    ZMemoryStream stream;
    ExpectZException([&] { root.SaveXML(stream, false, true); }, "XML entity cannot have empty name.", 0);
}

TEST(ZXMLText, CompressedDocumentsAreCompactAndLoadEitherWay) {
    ZXMLItem root(Z("r"));
    root.AddSubItem(Z("c"))->AddSubItem(Z("g"));
    ZMemoryStream packed;
    root.SaveXML(packed, true, false);
    // Saving leaves the position at the end; the inflating stream reads from the current position,
    // so it has to be moved back first.
    packed.Seek(0, kZSeekStart);
    ZZlibStream inflating(&packed, false);
    // SaveXML was called with compact set to false, yet the inflated text has no indentation:
    // compression implies the compact layout.
    EXPECT_EQ(Drain(inflating), kDeclaration + "<r><c><g/></c>\n</r>\n");

    // The null entry stands for the uncompressed case, whose document is made inside the loop.
    // plain is declared in the loop body, so the pointer set to it stays valid for the whole pass.
    for (ZMemoryStream* stream : {&packed, (ZMemoryStream*)nullptr}) {
        ZMemoryStream plain;
        if (!stream) {
            root.SaveXML(plain, false, false);
            stream = &plain;
        }
        // Not from position 0: the start is remembered.
        ZMemoryStream shifted;
        // Two foreign bytes precede the document. To tell the two forms apart the loader has to
        // look at the data and then return to offset 2; going back to 0 would put "xx" in front of
        // the document.
        shifted.Write("xx", 2);
        shifted.Write(stream->Data(), stream->Size());
        shifted.Seek(2, kZSeekStart);
        ZXMLItem back;
        back.LoadXMLCompressedOrPlain(shifted);
        EXPECT_EQ(Dump(back), "r(c(g))");
    }
}

TEST(ZXMLEntities, EscapesAndUnescapesTheSixCharacters) {
    EXPECT_EQ(EscapeXMLText(Z("<a href='x'>\"&\"\n\r</a>")).ToStdString(),
              "&lt;a href=&apos;x&apos;&gt;&quot;&amp;&quot;&#10;\r&lt;/a&gt;");
    // With the lookup built, Escape must still find characters on both sides of a wide one, and
    // must leave text without any of the six as it was.
    ZXMLEntities withLookup;
    withLookup.BuildLookup();
    EXPECT_EQ(withLookup.Escape(Z("x<\xE2\x82\xAC>&")).ToStdString(), "x&lt;\xE2\x82\xAC&gt;&amp;");
    EXPECT_EQ(withLookup.Escape(Z("plain")), "plain");

    // A known name is decoded even without its ";", and the character after the name is consumed
    // whatever it is, so "&ltx" gives "<". An "&" that starts no known name stays, as in "&&gt;",
    // and decoded text is not scanned again, so "&amp;lt;" ends as "&lt;".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"&amp;lt;", "&lt;"}, {"&lt", "<"},    {"&ltx", "<"},        {"&#10;", "\n"},
        {"& &;", "& &;"},     {"&&gt;", "&>"}, {"a&Quot;b", "a\"b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZXMLEntities::Unescape(Z(c.in)).ToStdString(), c.out) << c.in;
}

TEST(ZXMLParser, ReportsTextAndElementsToAnyReceiver) {
    // Logs elements as "<" or "/" plus name and attribute count, and texts in quotes. Returning
    // true from OnElement ends the parse; with stopAfter at -1 that does not happen, because
    // events counts up from 1.
    struct Recorder : ZXMLParserCallbacks {
        std::string log;
        int stopAfter = -1;
        int events = 0;
        bool OnElement(const ZString& name, ZXMLAttributeList& attributes, bool isEnd) override {
            log += (isEnd ? "/" : "<") + name.ToStdString() + "#" + std::to_string(attributes.Count()) + " ";
            return ++events == stopAfter;
        }
        bool OnText(const ZString& text) override {
            log += "'" + text.ToStdString() + "' ";
            return false;
        }
    };
    ZMemoryStream stream;
    Fill(stream, "<a x=\"1\">t <b/> u</a><c/>");
    // The reader takes the stream, the tokenizer takes the reader, and Parse pulls from the
    // tokenizer. All of them have to stay alive until Parse returns.
    ZTextReader reader(&stream, ZString("utf-8"), 1024);
    ZXMLTokenizer tokenizer(reader);
    Recorder recorder;
    EXPECT_TRUE(ZXMLParser::Parse(recorder, tokenizer));
    // Texts arrive with their edge blanks, "<b/>" is reported as a start and an end, and ends
    // carry no attributes. The parser also goes on to <c/> after the root has closed, so stopping
    // at the root's end is up to the receiver.
    EXPECT_EQ(recorder.log, "<a#1 't ' <b#0 /b#0 ' u' /a#0 <c#0 /c#0 ");

    ZMemoryStream stream2;
    Fill(stream2, "<a><b/></a>");
    ZTextReader again(&stream2, ZString("utf-8"), 1024);
    ZXMLTokenizer second(again);
    Recorder stopping;
    // The second event is the start of b, so the log ends there: even the matching end of the same
    // "<b/>" is not delivered. Parse returns true here as it does for a complete run, so its
    // result does not tell the two apart.
    stopping.stopAfter = 2;
    EXPECT_TRUE(ZXMLParser::Parse(stopping, second));
    EXPECT_EQ(stopping.log, "<a#0 <b#0 ");
}
