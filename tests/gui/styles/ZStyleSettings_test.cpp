// The style settings as attributes of an item and of the definition root,
// colour schemes through a preset store kept in memory (the preset service
// stands above the styles), the scheme target and its picture.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ZVariant.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZStyleSettings.h"
#include "gui/styles/ZTexturedStyle.h"
#include "tests/gui/styles/StyleTestLibrary.h"

namespace {

using styletest::Definition;
using styletest::MakeLibrary;

// Schemes by preset class, as XML texts of the "preset" items.
std::map<std::string, std::vector<std::string>>& Schemes() {
    // Static because the factory makes a new store each time, while the schemes have to be the
    // same for all of them. TearDown empties the map.
    static std::map<std::string, std::vector<std::string>> schemes;
    return schemes;
}

// Serves presets from Schemes(). Setup has to come before GetPreset, since it chooses the class
// whose list is used.
class MemoryStore : public ZPresetStore {
public:
    void Setup(ZPresetTarget*, const ZString& presetClass) override {
        presetClass_ = presetClass.ToStdString();
    }
    void LoadPresets() override {}
    void GetPreset(int32_t index, ZXMLItem& out) override {
        // operator[] adds an empty list for an unknown class, so a style without schemes ends in
        // the exception below like an index that is too high.
        const auto& list = Schemes()[presetClass_];
        // The exception is how the style learns that a scheme does not exist; it answers by
        // dropping the colours.
        if (index < 0 || index >= (int32_t)list.size())
            throw ZException(ZString("Preset hasn't been found."));
        styletest::LoadXml(out, list[index]);
    }

private:
    std::string presetClass_;
};

std::unique_ptr<ZPresetStore> MakeMemoryStore() {
    return std::make_unique<MemoryStore>();
}

// Returns the item itself, so that loading can be written inside the call that uses it.
ZXMLItem& Load(ZXMLItem& item, const std::string& xml) {
    return styletest::LoadXml(item, xml);
}

class StyleSettings : public styletest::StyleHome {
protected:
    void SetUp() override {
        StyleHome::SetUp();
        // The style reaches its schemes through this factory, so it is set before a test makes a
        // style.
        SetPresetStoreFactory(&MakeMemoryStore);
        // The key is the prefix "StyleSettings_" and the style's name. The position in the list is
        // the ColorScheme number: 0 is Night, 1 is Day.
        Schemes()["StyleSettings_Lumeno"] = {
            "<preset name='Night' MainColor0='101010FF' MainColor2='E0E0E0FF' InvertColors='0'/>",
            "<preset name='Day' MainColor0='F0F0F0FF' MainColor2='202020FF' InvertColors='1'/>"};
    }
    void TearDown() override {
        // The factory is a global setting; left in place it would also serve tests outside this
        // fixture.
        SetPresetStoreFactory(nullptr);
        Schemes().clear();
        StyleHome::TearDown();
    }
    // A style handed a library, its settings loaded from the item and its
    // definition read, as the window manager makes one.
    std::unique_ptr<ZTexturedStyleBase> Make(ZXMLItem* settings, const std::string& attributes = "") {
        auto style = std::make_unique<ZTexturedStyle>();
        // The order matters: LoadSettings writes into the definition root, so the library must be
        // there first, and ReadDefinition must come last to pick up what was written.
        style->resources = MakeLibrary(Definition(attributes), {{"font", styletest::DejaVuBytes()}});
        // The qualified name calls the base class's LoadSettings directly. With a null item the
        // definition's own attributes stay in force.
        if (settings) style->ZTexturedStyleBase::LoadSettings(*settings);
        style->ReadDefinition(nullptr);
        return style;
    }
};

} // namespace

TEST(StyleMainColors, MissingColoursAreGreyAndTheOverlayFollowsColourThree) {
    ZXMLItem item;
    // Colour texts are RRGGBBAA while the value holds alpha first: FF000080 becomes 0x80FF0000.
    Load(item, "<s MainColor3='FF000080'/>");
    ZColor colors[kStyleMainColorCount];
    ReadMainColors(item, colors);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(colors[i].value, 0xFF7F7F7Fu) << i;
    EXPECT_EQ(colors[3].value, 0x80FF0000u);
    // The missing fifth colour takes red, green and blue from colour three and gets alpha 0. It
    // does not become grey like the others.
    EXPECT_EQ(colors[4].value, 0x00FF0000u);
}

TEST_F(StyleSettings, LoadSettingsWritesTheDefinitionRoot) {
    ZXMLItem settings;
    Load(settings, "<s InvertColors='1' MainColor1='11223344'/>");
    auto style = Make(&settings);
    ZXMLItem& root = style->GetResources().definition;
    EXPECT_EQ(styletest::AttributeText(root, "Resize"), "1"); // no "Resize": the text "1"
    EXPECT_DOUBLE_EQ(style->resize, 1.0);
    // The settings gave InvertColors as text, but the definition root holds it as an integer, so
    // the type is checked as well as the value.
    EXPECT_EQ(root.FindAttribute(ZHashedName("InvertColors"))->value.GetType(), ZVariant::kInt32);
    // Not among the settings either; the default, on, is written out.
    EXPECT_EQ(styletest::AttributeText(root, "EnableUpperCase"), "1");
    EXPECT_EQ(style->invertColors, 1);
    // 11223344 is read as red 11, green 22, blue 33 and alpha 44.
    EXPECT_EQ(style->mainColors[1].value, 0x44112233u);
    EXPECT_EQ(style->colorScheme, 0); // read from an absent "ColorScheme"
}

TEST_F(StyleSettings, SaveSettingsWritesTheSchemeOnlyOnceOneWasRead) {
    ZXMLItem loaded;
    Load(loaded, "<s Resize='1.5'/>");
    ZXMLItem saved;
    Make(&loaded)->SaveSettings(saved);
    // The loaded settings had no ColorScheme. Loading alone sets the number to 0, and from then on
    // it is saved.
    EXPECT_EQ(styletest::AttributeText(saved, "ColorScheme"), "0");
    EXPECT_EQ(styletest::AttributeText(saved, "Resize"), "1.5");
    EXPECT_EQ(styletest::AttributeText(saved, "MainColor0"), "7F7F7FFF");
    // Saved as an 8-bit integer, unlike the 32-bit InvertColors that loading writes.
    EXPECT_EQ(saved.FindAttribute(ZHashedName("EnableUpperCase"))->value.GetType(), ZVariant::kInt8);
    ZXMLItem never;
    // This style never loaded settings, so it has no scheme number to save and the attribute is
    // left out.
    Make(nullptr)->SaveSettings(never);
    EXPECT_EQ(styletest::AttributeText(never, "ColorScheme"), "(absent)");
}

TEST_F(StyleSettings, SettingsEqualComparesWhatIsGiven) {
    // The other attributes are left to their defaults, so the cases compare with scale 1, no
    // inversion and upper case on.
    auto style = Make(nullptr, "MainColor2='202020FF'");
    struct Case {
        const char* settings;
        // The scale is compared with a tolerance: a difference of 0.0000000001 passes, 0.001 does
        // not. Colours must match exactly, so one step in blue is enough to differ.
        bool equal;
    } cases[] = {
        {"<s/>", true}, // nothing given: equal
        {"<s Resize='1.0000000001'/>", true},
        {"<s Resize='1.001'/>", false},
        {"<s InvertColors='1'/>", false},
        {"<s EnableUpperCase='0'/>", false},
        {"<s MainColor2='202020FF' ColorScheme='7'/>", true}, // the scheme is not compared
        {"<s MainColor2='202021FF'/>", false},
    };
    for (const Case& c : cases) {
        ZXMLItem item;
        EXPECT_EQ(style->SettingsEqual(Load(item, c.settings)), c.equal) << c.settings;
    }
}

TEST_F(StyleSettings, SchemesAppliedOrDroppedWithTheirColours) {
    struct Case {
        const char* settings;
        const char* mainColor0;
        // The expected texts after the call, "(absent)" for a removed attribute. A scheme is
        // applied only if SetDefaultColors is on and ColorScheme is given; otherwise the item
        // keeps its colours. The index -4294967297 equals -1 when cut to 32 bits and must be
        // refused just like -1.
        const char* invert;
    } cases[] = {
        {"<s SetDefaultColors='1' ColorScheme='1' MainColor0='123456FF'/>", "F0F0F0FF", "1"},
        {"<s SetDefaultColors='1' ColorScheme='0' Style='Lumeno'/>", "101010FF", "0"},
        {"<s SetDefaultColors='0' ColorScheme='1' MainColor0='123456FF'/>", "123456FF", "(absent)"},
        {"<s SetDefaultColors='1' MainColor0='123456FF'/>", "123456FF", "(absent)"}, // no scheme asked for
        // Not that many schemes, a negative index, another style without schemes: the colours go.
        {"<s SetDefaultColors='1' ColorScheme='2' MainColor0='123456FF' InvertColors='1'/>", "(absent)",
         "(absent)"},
        {"<s SetDefaultColors='1' ColorScheme='-1' MainColor0='123456FF' InvertColors='1'/>", "(absent)",
         "(absent)"},
        {"<s SetDefaultColors='1' ColorScheme='-4294967297' MainColor0='123456FF'/>", "(absent)", "(absent)"},
        {"<s SetDefaultColors='1' ColorScheme='0' Style='Other' MainColor0='123456FF'/>", "(absent)",
         "(absent)"},
    };
    // One style serves all cases, because the call changes the item passed to it. Each case
    // therefore gets a new item.
    auto style = Make(nullptr);
    for (const Case& c : cases) {
        ZXMLItem item;
        style->SetDefaultColors(Load(item, c.settings));
        // When the scheme is found its colours replace those in the item: 123456FF gives way to
        // the F0F0F0FF of Day.
        EXPECT_EQ(styletest::AttributeText(item, "MainColor0"), c.mainColor0) << c.settings;
        EXPECT_EQ(styletest::AttributeText(item, "InvertColors"), c.invert) << c.settings;
        EXPECT_NE(styletest::AttributeText(item, "SetDefaultColors"), "(absent)")
            << c.settings; // the request stays
    }
    // Without a preset store there are no schemes.
    SetPresetStoreFactory(nullptr);
    ZXMLItem item;
    style->SetDefaultColors(Load(item, "<s SetDefaultColors='1' ColorScheme='0' MainColor0='123456FF'/>"));
    EXPECT_EQ(styletest::AttributeText(item, "MainColor0"), "(absent)");
}

TEST_F(StyleSettings, LoadingASchemeThroughTheSettingsReachesTheStyle) {
    ZXMLItem settings;
    // Names no colours of its own, so what the style shows below can only come from the scheme
    // Day.
    Load(settings, "<s SetDefaultColors='1' ColorScheme='1'/>");
    auto style = Make(&settings);
    EXPECT_EQ(style->mainColors[0].value, 0xFFF0F0F0u);
    EXPECT_EQ(style->invertColors, 1);
    EXPECT_EQ(style->colorScheme, 1);
}

TEST_F(StyleSettings, SchemeClassFromTheStyleName) {
    ZStyleSettings schemes;
    // Without a style name the class is the bare prefix, with no underscore.
    EXPECT_EQ(schemes.GetPresetClass().ToStdString(), "StyleSettings");
    schemes.SetStyleName(ZString("Dark Lumeno 2"));
    // Spaces are dropped, not replaced, so "Dark Lumeno 2" and "DarkLumeno2" share one class and
    // its schemes.
    EXPECT_EQ(schemes.GetPresetClass().ToStdString(), "StyleSettings_DarkLumeno2");
    schemes.SetStyleName(ZString::FromUTF8("Bl\xC3\xA4u/../x"));
    // The letter outside ASCII, the slashes and the dots all disappear, which leaves no path
    // characters in the class name.
    EXPECT_EQ(schemes.GetPresetClass().ToStdString(), "StyleSettings_Blux");
}

TEST_F(StyleSettings, TargetSavesAndLoadsTheSchemeFields) {
    auto style = Make(nullptr, "MainColor0='102030FF' InvertColors='1'");
    ZStyleSettingsTarget target;
    // The target holds a plain pointer. The style is declared before it and so outlives it.
    target.style = style.get();
    ZXMLItem preset;
    ASSERT_TRUE(target.SavePreset(preset, 0, nullptr, true, ZString()));
    EXPECT_EQ(styletest::AttributeText(preset, "MainColor0"), "102030FF");
    EXPECT_EQ(styletest::AttributeText(preset, "InvertColors"), "1");
    ZXMLItem other;
    // Holds one colour only, to show what loading does to the fields a preset leaves out.
    Load(other, "<preset MainColor0='A0B0C0FF'/>");
    ASSERT_TRUE(target.LoadPreset(other));
    EXPECT_EQ(style->mainColors[0].value, 0xFFA0B0C0u);
    // The colours in effect must follow at once, without reading the definition again.
    EXPECT_EQ(style->effectiveMainColors[0].value, 0xFFA0B0C0u);
    // Was 1 before: a missing InvertColors resets it to 0. Upper case is not part of a scheme and
    // keeps its value.
    EXPECT_EQ(style->invertColors, 0);
    EXPECT_EQ(style->upperCase, 1);
    ZString caption;
    EXPECT_FALSE(target.ReadPresetName(other, caption, nullptr)); // no name
}

TEST_F(StyleSettings, SchemePictureIsFiveStripes) {
    // No style is set; the picture is made from the preset alone.
    ZStyleSettingsTarget target;
    ZXMLItem preset;
    Load(preset, "<preset MainColor0='FF0000FF' MainColor1='00FF00FF' MainColor2='0000FFFF' "
                 "MainColor3='FFFFFF80' MainColor4='00000000'/>");
    ZCaptionPtr caption;
    // A second reference to the same caption. If the picture were written without separating the
    // two first, it would appear in this one as well.
    ZCaptionPtr shared = caption;
    ASSERT_TRUE(target.MakePresetCaption(preset, caption));
    EXPECT_FALSE(caption.SharesWith(shared)); // made unique first
    const ZBitmap* picture = ZCaptions::Fields(caption.Get()).ownedBitmap.get();
    ASSERT_NE(picture, nullptr);
    // Five stripes of 24 x 24 side by side: 5 x 24 = 120.
    ASSERT_EQ(picture->GetSize(), (ZSize{120, 24}));
    const uint32_t expected[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0x00000000};
    for (int i = 0; i < 5; ++i) {
        // Checks opposite corners of each stripe. Stripe 1, for example, covers columns 24 to 47,
        // so a border that is off by one shows up. The alpha values are kept, not blended.
        EXPECT_EQ(picture->At(i * 24, 0).value, expected[i]) << i;
        EXPECT_EQ(picture->At(i * 24 + 23, 23).value, expected[i]) << i;
    }
    // The preset lists ask for it through the preset interface.
    ZPresetTarget& asTarget = target;
    ZCaptionPtr listed;
    EXPECT_TRUE(asTarget.AddPresetPicture(preset, listed, nullptr));
    ASSERT_NE(ZCaptions::Fields(listed.Get()).bitmap, nullptr);
    EXPECT_EQ(ZCaptions::Fields(listed.Get()).bitmap->At(0, 0).value, 0xFFFF0000u);
}
