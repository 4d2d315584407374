#include <gtest/gtest.h>

#include "io/ZXMLItem.h"
#include "presets/ZPresetNames.h"

namespace {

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
        ZXMLItem* inner = tree.AddSubItem(ZString("folder"))->AddSubItem(ZString("PRESET"));
        inner->SetAttribute(ZHashedName("name"), ZVariant(ZString::FromUTF8(c.in)));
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

} // namespace
