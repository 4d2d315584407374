// The style configuration window: its snapshot, changes applied through the
// style's settings, and Cancel restoring the settings it opened with. The
// panel's controls come later; a small panel here keeps their values.

#include "gui/styles/ZBaseStyleConfiguration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/ZVariant.h"
#include "gui/styles/ZTexturedStyle.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/gui/styles/TexturedWindowFixture.h"

namespace {

using styletest::AttributeText;

// The panel's choices, applied as the colour settings panel applies them.
class ChoicesPanel : public ZBaseStyleConfiguration {
public:
    using ZBaseStyleConfiguration::ZBaseStyleConfiguration;

    // Starts from the style's own saved settings and overwrites only the panel's choices, so other
    // saved attributes pass through unchanged. With fromPreset true none of the choices is
    // written: the saved settings are loaded back as they are, and only the style name goes to
    // styleSettings.
    void ApplySettings(bool setDefaultColors, bool fromPreset) override {
        // Indexed by sizeIndex, which must stay within 0 to 10. Resize is stored as a factor:
        // index 3 gives 100 / 100.0 = 1.0, index 5 gives 1.4.
        static const int32_t kPercent[11] = {60, 80, 90, 100, 120, 140, 160, 180, 200, 250, 300};
        ZXMLItem settings(ZString("Style"));
        GetStyle()->SaveSettings(settings);
        if (!fromPreset) {
            settings.SetAttribute("Style", ZVariant(styleName));
            // All five colours are written on each apply, even those the test left alone. When
            // default colours are asked for they are left out, and the SetDefaultColors attribute
            // is written below instead.
            if (!setDefaultColors)
                for (int32_t i = 0; i < 5; ++i)
                    settings.SetAttribute(ZHashedName(ZString("MainColor") + ZString::FromInteger(i)),
                                          ZVariant(ColorToHexText(colors[i])));
            settings.SetAttribute("Resize", ZVariant::FromDouble(kPercent[sizeIndex] / 100.0));
            settings.SetAttribute("InvertColors", ZVariant::FromInt8(invert ? 1 : 0));
            settings.SetAttribute("EnableUpperCase", ZVariant::FromInt8(upper ? 1 : 0));
            if (setDefaultColors) settings.SetAttribute("SetDefaultColors", ZVariant::FromInt32(1));
        }
        MakeStyleWritable();
        GetStyle()->LoadSettings(settings);
        ReapplyStyle(false);
        styleSettings.SetStyleName(styleName);
    }

    ZString styleName = ZString::FromNarrow("Lumeno");
    ZColor colors[5] = {ZColor(0xFF101010), ZColor(0xFF202020), ZColor(0xFFE0E0E0), ZColor(0xFF3060C0),
                        ZColor(0x80000000)};
    int32_t sizeIndex = 3;
    bool invert = false, upper = true;
};

// Keeps the style being configured apart from the test style of the window fixture: the panel sits
// in the fixture's window but edits the textured style read from a temporary folder.
class StyleConfiguration : public windowtest::TexturedWindowTest {
protected:
    void SetUp() override {
        windowtest::TexturedWindowTest::SetUp();
        InitFontLibrary();
        // Colour text puts alpha last, so 405060FF is the value 0xFF405060 that the Cancel test
        // expects back.
        styles.WriteFile("Lumeno.zstyle", styletest::Saved(*styletest::MakeLibrary(
                                              styletest::Definition("MainColor0='405060FF'"),
                                              {{"font", styletest::DejaVuBytes()}})));
        textured = std::make_unique<ZTexturedStyle>();
        textured->styleFolderOverride = ZString::FromUTF8(styles.Path());
        // The settings are left empty, so no style is named here; the snapshot is still expected
        // to name Lumeno, the one style in the folder.
        ZXMLItem settings;
        textured->LoadSettings(settings);
        textured->ReadDefinition(static_cast<ZModule*>(module.get()));
    }
    // The order matters: the panel holds a plain pointer to the style and sits under the module's
    // root control, so it goes before both. The font library closes last, after the style that
    // uses the embedded font.
    void TearDown() override {
        panel.reset();
        windowtest::TexturedWindowTest::TearDown();
        textured.reset();
        DoneFontLibrary();
    }

    testsupport::TempFolder styles;
    std::unique_ptr<ZTexturedStyle> textured;
    std::unique_ptr<ChoicesPanel> panel;
};

} // namespace

TEST_F(StyleConfiguration, OpensWithASnapshotOfTheStyle) {
    panel = std::make_unique<ChoicesPanel>(module->GetRootControl(), textured.get());
    EXPECT_EQ(panel->name.ToStdString(), "ZBaseStyleConfiguration");
    EXPECT_TRUE(panel->IsWindow());
    EXPECT_EQ(panel->GetStyle(), textured.get());
    EXPECT_FALSE(panel->flags.saveWindowSize);
    EXPECT_FALSE(panel->flags.saveSubControlState);
    EXPECT_TRUE(panel->flags.autoSaveState);
    EXPECT_EQ(panel->changed, 0);
    EXPECT_EQ(AttributeText(panel->snapshot, "MainColor0"), "405060FF");
    EXPECT_EQ(AttributeText(panel->snapshot, "Style"), "Lumeno");
    EXPECT_EQ(panel->styleSettings.target.style, textured.get());
}

// Applies twice before cancelling, so going back just one step would not pass: Cancel must return
// to the state at opening.
TEST_F(StyleConfiguration, CancelRestoresTheSettingsOfTheMomentItOpened) {
    panel = std::make_unique<ChoicesPanel>(module->GetRootControl(), textured.get());
    panel->colors[0] = ZColor(0xFFC00000);
    panel->ApplySettings(false, false);
    EXPECT_EQ(textured->mainColors[0].value, 0xFFC00000u);
    EXPECT_EQ(panel->changed, 1);
    panel->sizeIndex = 5;
    panel->invert = true;
    panel->ApplySettings(false, false);
    EXPECT_DOUBLE_EQ(textured->resize, 1.4);
    EXPECT_EQ(textured->invertColors, 1);

    panel->OnCancel();
    EXPECT_EQ(textured->mainColors[0].value, 0xFF405060u);
    EXPECT_DOUBLE_EQ(textured->resize, 1.0);
    EXPECT_EQ(textured->invertColors, 0);
    ZXMLItem now;
    textured->SaveSettings(now);
    // MainColor3 is checked because each apply wrote the panel's own value for it, although the
    // test changed only colour 0.
    for (const char* key : {"MainColor0", "MainColor3", "Resize", "InvertColors", "EnableUpperCase", "Style"})
        EXPECT_EQ(AttributeText(now, key), AttributeText(panel->snapshot, key)) << key;
}
