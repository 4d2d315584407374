// The styles' colour schemes kept by the preset manager: the n-th top-level
// preset of the style's class, unpacked, and what the style settings make
// of it.

#include <gtest/gtest.h>

#include <string>

#include "gui/styles/ZStyleSettings.h"
#include "presets/ZPresetManager.h"
#include "tests/presets/PresetTestEnv.h"
#include "tests/support/CatchException.h"
#include "tests/support/ZTexturedTestStyle.h"

namespace {

using presettest::LoadText;
using presettest::Picture;
using testsupport::Z;

// Each test gets a store file with two top-level presets, Night and Day, and a folder between
// them. That order lets an index tell the two ways of counting apart: 1 is Day when folders are
// skipped, but would be Deep if their contents counted.
class SchemeStore : public ::testing::Test {
protected:
    void SetUp() override {
        InstallStyleSchemeStore();
        presettest::WriteAt(store, "<StyleSettings_Lumenopresets>"
                                   "<preset name=\"Night\" MainColor0=\"101010FF\" InvertColors=\"0\"/>"
                                   "<Directory Name=\"More\"><preset name=\"Deep\" MainColor0=\"000000FF\"/>"
                                   "</Directory>"
                                   "<preset name=\"Day\" MainColor0=\"F0F0F0FF\" InvertColors=\"1\"/>"
                                   "</StyleSettings_Lumenopresets>");
    }
    // The factory is set outside the fixture object, so it is taken out here to keep it from
    // reaching tests of other fixtures.
    void TearDown() override { SetPresetStoreFactory(nullptr); }

    presettest::PresetHome home;
    // Built from home, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string store = home.UserFile("StyleSettings_Lumeno.presets");
};

} // namespace

TEST_F(SchemeStore, TopLevelPresetsByIndexUnpacked) {
    ZStyleSettings schemes;
    ASSERT_NE(schemes.GetStore(), nullptr);
    schemes.SetStyleName(Z("Lumeno"));
    schemes.LoadPresets();
    ZXMLItem day;
    schemes.GetPreset(1, day); // the folder's preset does not count
    EXPECT_EQ(Picture(day), "preset[name=Day MainColor0=F0F0F0FF InvertColors=1]");
    // With two top-level presets the valid indexes are 0 and 1, so 2 is the first past the end.
    for (int32_t index : {2, -1}) {
        ZXMLItem none;
        EXPECT_EQ(
            testsupport::CatchZException([&] { schemes.GetPreset(index, none); }).GetMessage().ToStdString(),
            "Preset hasn't been found.")
            << index;
    }
}

TEST_F(SchemeStore, SettingsTakeTheSchemeOfTheirStyle) {
    ZTexturedTestStyle style;
    ZXMLItem settings;
    // Index 1 is Day, which has no MainColor1: the item's own value must survive while Day's two
    // attributes are added.
    LoadText(settings,
             "<s SetDefaultColors=\"1\" ColorScheme=\"1\" Style=\"Lumeno\" MainColor1=\"123456FF\"/>");
    style.SetDefaultColors(settings);
    EXPECT_EQ(settings.GetAttributeText(ZHashedName("MainColor0")).ToStdString(), "F0F0F0FF");
    EXPECT_EQ(settings.GetAttributeText(ZHashedName("InvertColors")).ToStdString(), "1");
    EXPECT_EQ(settings.GetAttributeText(ZHashedName("MainColor1")).ToStdString(), "123456FF");

    ZXMLItem missing;
    // No preset has index 5. The colour attributes are then expected to go, and the two that made
    // the choice to stay.
    LoadText(missing,
             "<s SetDefaultColors=\"1\" ColorScheme=\"5\" MainColor1=\"123456FF\" InvertColors=\"1\"/>");
    style.SetDefaultColors(missing);
    EXPECT_EQ(Picture(missing), "s[SetDefaultColors=1 ColorScheme=5]");
}
