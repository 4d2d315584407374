/*
 * Checks how preset names are cleaned in a tree and how marked-up text becomes plain text. The
 * first test puts the same raw name on several kinds of items and runs one walk over them, so it
 * shows both what is changed and what is left alone. The second also checks that the input
 * survives the conversion.
 */
#include <gtest/gtest.h>

#include "io/ZXMLItem.h"
#include "presets/ZPresetNames.h"

namespace {

// The root is itself a preset and must be cleaned like those below it.
TEST(PresetNames, BlanksAreTrimmedAndRunsCutToTheirLastCharacter) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Plain", "Plain"}, {"  lead ", "lead"},    {"a  b", "a b"}, {"a \t\tb", "a\tb"},
        {"a\t b", "a b"},   {"\x01\x02x\x1f", "x"}, {"   ", ""},     {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        ZXMLItem tree(ZString("preset"));
        tree.SetAttribute(ZHashedName("name"), ZVariant(ZString::FromUTF8(c.in)));
        // Written in capitals and placed in a folder: item names match without case, at any depth
        // tried here.
        ZXMLItem* inner = tree.AddSubItem(ZString("folder"))->AddSubItem(ZString("PRESET"));
        inner->SetAttribute(ZHashedName("name"), ZVariant(ZString::FromUTF8(c.in)));
        // Not a preset, so its name must keep its blanks.
        ZXMLItem* other = tree.AddSubItem(ZString("bank"));
        other->SetAttribute(ZHashedName("name"), ZVariant(ZString::FromUTF8(c.in)));
        ZXMLItem* nameless = tree.AddSubItem(ZString("preset"));
        NormalizePresetNames(tree);
        EXPECT_EQ(tree.GetAttributeText(ZHashedName("name")).ToStdString(), c.out);
        EXPECT_EQ(inner->GetAttributeText(ZHashedName("name")).ToStdString(), c.out);
        EXPECT_EQ(other->GetAttributeText(ZHashedName("name")).ToStdString(), c.in);
        EXPECT_EQ(nameless->FindAttribute(ZHashedName("name")), nullptr);
    }
}

TEST(PresetNames, PlainTextOfDropsTagsAndDecodesEntitiesOfACopy) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Warm pad", "Warm pad"},
        {"Two<br />lines<br/>and<br>more", "Two\nlines\nand\nmore"},
        {"<b>Bold</b> &amp; <i>thin</i>", "Bold & thin"},
        {"a&nbsp;b &lt;c&gt; &quot;d&quot;", "a b <c> \"d\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const ZString in = ZString::FromUTF8(c.in);
        // Converting in place without separating the text first would change this copy too.
        const ZString shared = in; // copies share their text until one changes
        EXPECT_EQ(PlainTextOf(in).ToStdString(), c.out);
        EXPECT_EQ(in.ToStdString(), c.in);
        EXPECT_EQ(shared.ToStdString(), c.in);
    }
}

} // namespace
