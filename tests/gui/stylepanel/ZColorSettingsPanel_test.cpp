// The colour settings panel: its controls in order, the style list and its
// columns, the size choice from the style's "Resize", changes applied at
// once (a colour, the switches, another style with its colour scheme),
// Cancel restoring the snapshot, an empty style folder, and the textured
// style's settings window reaching the panel through the factory.

#include "gui/stylepanel/ZColorSettingsPanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "editors/ZColorSelectButton.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZTexturedStyle.h"
#include "io/ZModule.h"
#include "presets/ZPresetManager.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/gui/styles/TexturedWindowFixture.h"
#include "tests/support/TestInput.h"

namespace {

using styletest::AttributeText;

// The root itself is tried before its children, then each subtree in children order, so the first
// match from the top wins and a name found nowhere gives null.
ZControl* FindNamed(ZControl* root, const std::string& name) {
    if (root->name.ToStdString() == name) return root;
    for (ZControl* child : root->GetChildren())
        if (ZControl* found = FindNamed(child, name)) return found;
    return nullptr;
}

// Looks at the control's own commands and not at those of its children. The pointer is borrowed
// from the control, so it must not outlive the command there.
ZCommand* FindCommand(ZControl* control, const char* name) {
    for (const auto& command : control->Commands())
        if (command->name.ToStdString() == name) return command.get();
    return nullptr;
}

// The colour is written as eight hex digits with the alpha last, while ZColor::value holds it
// first: 0x101820FF becomes the text "101820FF" and is read back as 0xFF101820. The buffer has
// room for the eight digits and the closing zero.
std::string StyleFile(uint32_t background) {
    char color[16];
    std::snprintf(color, sizeof color, "%08X", background);
    return styletest::Saved(*styletest::MakeLibrary(
        styletest::Definition(std::string("MainColor0='") + color + "' MainColor3='3060C0FF'"),
        {{"font", styletest::DejaVuBytes()}}));
}

// A test calls LoadStyle, then Open, and ShowPanel too when it needs the window laid out and
// shown. The panel works on the style through a plain pointer, so the style has to stay alive for
// as long as the panel does.
class ColorSettingsPanel : public windowtest::TexturedWindowTest {
protected:
    void SetUp() override {
        windowtest::TexturedWindowTest::SetUp();
        InitFontLibrary();
        InstallStandardControls();
        InstallStyleSchemeStore();
    }
    // The order matters: the panel goes before the style it points to, the style is released after
    // the base fixture has torn down its windows, and the font library closes last because the
    // style's fonts come from it. Clearing the preset store factory keeps it from reaching the
    // next test.
    void TearDown() override {
        panel.reset();
        windowtest::TexturedWindowTest::TearDown();
        textured.reset();
        SetPresetStoreFactory(nullptr);
        DoneFontLibrary();
    }
    // Style files of the names in the style folder, then the style loaded
    // with the settings.
    void LoadStyle(const std::vector<std::string>& names, const std::string& attributes = "",
                   const std::string& folder = "styles") {
        // Night gets a background of its own, so a test can tell from MainColor0 which file was
        // read; files of other names share 405060.
        for (const std::string& name : names)
            styles.WriteFile(folder + "/" + name + ".zstyle",
                             StyleFile(name == "Night" ? 0x101820FF : 0x405060FF));
        // This destroys the style of an earlier call, so a panel still open on that one must be
        // reset first.
        textured = std::make_unique<ZTexturedStyle>();
        textured->styleFolderOverride = ZString::FromUTF8(styles.Sub(folder));
        ZXMLItem settings;
        // Without attributes the settings item stays empty. With "Resize='1.1'" the text parsed is
        // <s Resize='1.1'/>.
        if (!attributes.empty()) styletest::LoadXml(settings, "<s " + attributes + "/>");
        textured->LoadSettings(settings);
        textured->ReadDefinition(static_cast<ZModule*>(module.get()));
    }
    ZColorSettingsPanel* Open() {
        // The new panel is built before the assignment destroys an old one, so a test that opens
        // twice resets the panel in between to avoid having two at once.
        panel = std::make_unique<ZColorSettingsPanel>(module->GetRootControl(), textured.get());
        return panel.get();
    }
    void ShowPanel() {
        panel->ShowWindow();
        panel->RelayoutWindow();
        panel->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }
    // The switches and the preset commands sit on the colour panel inside the window, not on the
    // window itself.
    ZCommand* Command(const char* name) { return FindCommand(panel->GetColorPanel(), name); }
    // The command toggled as its caption button would.
    void Toggle(const char* name) {
        ZCommand* command = Command(name);
        ASSERT_NE(command, nullptr) << name;
        // The check state is flipped by hand before the handlers run, since they are to see the
        // new state. ExecuteImmediately calls them on the spot, so the style can be checked after
        // Toggle without RunPosted.
        command->SetChecked(!command->IsChecked());
        ZCommandEventArgs args;
        args.command = command;
        command->OnExecute.ExecuteImmediately(args);
    }

    // Declared first and so destroyed last, after the style and the panel that use the files in
    // it.
    testsupport::TempFolder styles;
    std::unique_ptr<ZTexturedStyle> textured;
    std::unique_ptr<ZColorSettingsPanel> panel;
};

TEST_F(ColorSettingsPanel, BuildsItsControlsInOrder) {
    LoadStyle({"Lumeno", "Night"});
    Open();
    EXPECT_TRUE(panel->IsWindow());
    EXPECT_EQ(panel->GetTitle().ToStdString(), "Style configuration");
    std::vector<std::string> names;
    for (ZControl* child : panel->GetChildren())
        if (child->name.ToStdString() != "CaptionPanel")
            names.push_back(child->name.ToStdString()); // the style's
    EXPECT_EQ(names, (std::vector<std::string>{"Styles", "size", "colors", "ok", "cancel"}));
    ZControl* size = FindNamed(panel.get(), "size");
    EXPECT_EQ(size->GetTitle().ToStdString(), "Size");
    EXPECT_EQ(size->CaptionType, 2);
    EXPECT_NE(FindNamed(size, "ResizeLabel"), nullptr);
    ZPanel* colors = panel->GetColorPanel();
    EXPECT_EQ(colors->GetTitle().ToStdString(), "Color settings");
    // Compares just the first 44 characters, exactly the length of the expected text, so the rest
    // of the help can be reworded freely.
    EXPECT_EQ(colors->HelpText.Left(44).ToStdString(), "<name>Color settings panel</name> contains a");
    const char* labels[] = {"Background", "Title & border", "Text & shapes", "Highlights",
                            "Inactive window overlay"};
    // The index ties three things together: the editor's name, the label named after it
    // (maincoloreditor0 and maincoloreditor0Label) and the entry of the style's mainColors that
    // the button shows.
    for (int32_t i = 0; i < 5; ++i) {
        const std::string name = "maincoloreditor" + std::to_string(i);
        auto* button = dynamic_cast<ZColorSelectButton*>(FindNamed(colors, name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->MinClientSize.y, 32);
        EXPECT_EQ(button->GetColor(), textured->mainColors[i]) << name;
        auto* label = dynamic_cast<ZCaptionControl*>(FindNamed(colors, name + "Label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(ZCaptions::GetText(label->GetCaption()).ToStdString(), labels[i]);
    }
    ASSERT_NE(Command("InvertColors"), nullptr);
    ASSERT_NE(Command("EnableUpperCase"), nullptr);
    EXPECT_TRUE(Command("InvertColors")->IsCheckable());
    // Compared with the style rather than with a fixed value, because the panel takes the switch's
    // first state from the style.
    EXPECT_EQ(Command("EnableUpperCase")->IsChecked(), textured->upperCase != 0);
    EXPECT_EQ(panel->GetOkButton()->modalValue, 1);
    EXPECT_EQ(panel->GetOkButton()->MinClientSize.y, 24);
    EXPECT_EQ(panel->GetCancelButton()->MinClientSize.y, 24);
    // The preset class is "StyleSettings_" followed by the style's name, which gives each style
    // its own set of colour schemes.
    EXPECT_EQ(panel->styleSettings.GetPresetClass().ToStdString(), "StyleSettings_Lumeno");
    ShowPanel();
}

// The expected columns are the square root of the count, rounded down: 15 files give 3.87 and so 3
// columns, 16 give 4, and 20 give 4.47 and still 4.
TEST_F(ColorSettingsPanel, StyleColumnsGrowWithTheRootOfTheCount) {
    struct Case {
        int32_t count, columns;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {9, 3}, {15, 3}, {16, 4}, {20, 4}};
    for (const Case& c : cases) {
        std::vector<std::string> names{"Lumeno"};
        for (int32_t i = 1; i < c.count; ++i)
            names.push_back("Style" + std::to_string(i));
        // Each case has a folder of its own, such as "count3"; in a shared one the files of
        // earlier cases would be listed and counted too.
        LoadStyle(names, "", "count" + std::to_string(c.count));
        Open();
        EXPECT_EQ(panel->GetStyleList()->GetCount(), c.count);
        EXPECT_EQ(panel->GetStyleList()->columns, c.columns) << c.count;
        panel.reset();
    }
}

TEST_F(ColorSettingsPanel, TheStylesNameSelectsItsEntryInAnyCase) {
    LoadStyle({"Aurora", "Lumeno", "Night"});
    // Set after loading and before Open, because the panel looks up its entry while it is built.
    // The selection is index 1, and the name reported is spelled as the file's, not as the
    // style's.
    textured->styleName = ZString("lumeno");
    Open();
    EXPECT_EQ(panel->GetStyleList()->GetSelected(), 1);
    EXPECT_EQ(panel->GetSelectedStyleName().ToStdString(), "Lumeno");
    panel.reset();
    // A style that is not among the files keeps its own name.
    textured->styleName = ZString("Elsewhere");
    Open();
    EXPECT_EQ(panel->GetSelectedStyleName().ToStdString(), "Elsewhere");
}

TEST_F(ColorSettingsPanel, SizeChoiceFromTheStylesResize) {
    struct Case {
        double resize;
        const char* shown;
    } cases[] = {{1.1, "120%"}, {1.0, "100%"},  {0.5, "60%"},   {3.5, "90%"},
                 {3.0, "300%"}, {0.849, "90%"}, {1.194, "120%"}};
    // A size between two choices goes up, not to the nearest: 1.1 shows 120% and 0.849 shows 90%.
    // 3.0 still finds 300%, but 3.5 is beyond that and falls back to 90%.
    for (const Case& c : cases)
        EXPECT_STREQ(ZColorSettingsPanel::kSizeNames[ZColorSettingsPanel::SizeIndexOf(c.resize)], c.shown)
            << c.resize;
    LoadStyle({"Lumeno"}, "Resize='1.1'");
    Open();
    EXPECT_EQ(panel->GetSizeList()->GetSelected(), 4);
    EXPECT_EQ(panel->sizeIndex, 4);
}

TEST_F(ColorSettingsPanel, ChangesApplyAtOnceAndCancelRestoresTheSnapshot) {
    LoadStyle({"Lumeno", "Night"});
    Open();
    ShowPanel();
    Toggle("InvertColors");
    EXPECT_EQ(textured->invertColors, 1);
    EXPECT_EQ(panel->changed, 1);
    panel->colors[2] = ZColor(0xFF20C040u);
    // The colour written above is just the panel's copy. The change event is queued, so the style
    // has the new colour only once RunPosted has delivered it.
    FindNamed(panel.get(), "maincoloreditor2")->PostOnChange();
    RunPosted();
    EXPECT_EQ(textured->mainColors[2].value, 0xFF20C040u);
    // Entry 5 of the size list stands for a factor of 1.4, one step above the 120% at entry 4.
    panel->GetSizeList()->BindSelected(ZValueRef<int32_t>(5), true);
    RunPosted();
    EXPECT_DOUBLE_EQ(textured->resize, 1.4);
    Toggle("EnableUpperCase");
    EXPECT_EQ(textured->upperCase, 0);

    headless->AdvanceTime(200);
    testsupport::TestInput(*headless, panel.get()).ClickControl(panel->GetCancelButton());
    RunPosted();
    EXPECT_EQ(panel->ModalResult, 2);
    EXPECT_EQ(textured->invertColors, 0);
    EXPECT_EQ(textured->upperCase, 1);
    EXPECT_DOUBLE_EQ(textured->resize, 1.0);
    ZXMLItem now;
    textured->SaveSettings(now);
    // The style is saved again and compared as text with the snapshot, key by key. The keys
    // include some this test never changed, so Cancel must not disturb those either.
    for (const char* key : {"MainColor0", "MainColor2", "Resize", "InvertColors", "EnableUpperCase", "Style"})
        EXPECT_EQ(AttributeText(now, key), AttributeText(panel->snapshot, key)) << key;
}

TEST_F(ColorSettingsPanel, AnotherStyleComesWithItsOwnColours) {
    LoadStyle({"Lumeno", "Night"});
    Open();
    ShowPanel();
    // Entry 1 is Night, the second file. Its background must replace Lumeno's 405060 in both the
    // style and the panel, rather than the panel's old colours being applied to the new style.
    panel->GetStyleList()->BindSelected(ZValueRef<int32_t>(1), true);
    RunPosted();
    EXPECT_EQ(textured->styleName.ToStdString(), "Night");
    EXPECT_EQ(textured->mainColors[0].value, 0xFF101820u);
    EXPECT_EQ(panel->colors[0].value, 0xFF101820u); // the panel shows the style's colours
    EXPECT_EQ(panel->styleSettings.GetPresetClass().ToStdString(), "StyleSettings_Night");
    headless->AdvanceTime(200);
    testsupport::TestInput(*headless, panel.get()).ClickControl(panel->GetOkButton());
    RunPosted();
    EXPECT_EQ(panel->ModalResult, 1);
    EXPECT_EQ(textured->styleName.ToStdString(), "Night"); // Ok keeps it
}

TEST_F(ColorSettingsPanel, ASchemeFromThePresetsBarIsAppliedAndShown) {
    LoadStyle({"Lumeno"});
    const std::filesystem::path store =
        ZModule::GetDataPath_File_User(ZString("StyleSettings_Lumeno.presets"), false).ToStdString();
    std::filesystem::create_directories(store.parent_path());
    // Written before Open, so the scheme is there when the panel is built. The directories come
    // first because a file stream doesn't create them, and the temporary stream closes at the end
    // of the statement, which puts the whole text on disk.
    std::ofstream(store, std::ios::binary) << "<StyleSettings_Lumenopresets><preset name=\"Ember\" "
                                              "MainColor0=\"301010FF\" MainColor3=\"E04020FF\" "
                                              "InvertColors=\"1\"/></StyleSettings_Lumenopresets>";
    Open();
    ShowPanel();
    struct : ZEventReceiver {
        int32_t count = 0;
        void On(ZNotifyEventArgs&) { ++count; }
    } changes;
    panel->OnChange().Connect(&changes, &decltype(changes)::On);
    ZCommand* next = Command("Next");
    ASSERT_NE(next, nullptr);
    ZCommandEventArgs args;
    args.command = next;
    // With a single preset in the store, stepping to the next one lands on Ember. The style and
    // the panel are checked before RunPosted, so the scheme has to be applied within this call.
    next->OnExecute.ExecuteImmediately(args);
    EXPECT_EQ(textured->mainColors[0].value, 0xFF301010u);
    EXPECT_EQ(textured->invertColors, 1);
    EXPECT_EQ(panel->colors[3].value, 0xFFE04020u); // the panel shows the scheme
    EXPECT_TRUE(panel->invert);
    EXPECT_TRUE(Command("InvertColors")->IsChecked());
    RunPosted();
    // Counted after the posted events have run: a scheme that sets several values at once must
    // still be reported as one change.
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ColorSettingsPanel, AnEmptyStyleFolderListsNothingAndKeepsTheStyle) {
    // The built-in way: a library handed in, no style files at all.
    textured = std::make_unique<ZTexturedStyle>();
    textured->styleFolderOverride = ZString::FromUTF8(styles.Sub("empty"));
    // The style is put together by hand here because LoadStyle would load settings as well.
    // release() gives the library up to the style, so the test keeps no ownership of it.
    textured->SetResources(styletest::MakeLibrary(styletest::Definition("MainColor0='405060FF'"),
                                                  {{"font", styletest::DejaVuBytes()}})
                               .release());
    textured->ReadDefinition(static_cast<ZModule*>(module.get()));
    const ZResourceLibrary* library = &textured->GetResources();
    Open();
    EXPECT_EQ(panel->GetStyleList()->GetCount(), 0);
    EXPECT_EQ(panel->GetSelectedStyleName().ToStdString(), "");
    panel->sizeIndex = 6;
    panel->ApplySettings(false, false);
    // Comparing addresses shows that the style still holds the very library handed in, not an
    // equal one read again.
    EXPECT_EQ(&textured->GetResources(), library);
    EXPECT_EQ(textured->mainColors[0].value, 0xFF405060u);
}

TEST_F(ColorSettingsPanel, TheTexturedStylesSettingsWindowIsThePanel) {
    LoadStyle({"Lumeno"});
    SetStylePanelFactory(nullptr);
    EXPECT_EQ(textured->CreateSettingsPanel(module->GetRootControl()), nullptr);
    InstallColorSettingsPanel();
    // The caller owns the panel returned, hence the unique_ptr. It is a local, so it is destroyed
    // before TearDown releases the style it points to.
    std::unique_ptr<ZControl> made(textured->CreateSettingsPanel(module->GetRootControl()));
    auto* madePanel = dynamic_cast<ZColorSettingsPanel*>(made.get());
    ASSERT_NE(madePanel, nullptr);
    EXPECT_EQ(madePanel->style, textured.get());
    // The factory is shared by the whole program, so it is cleared again to keep this test from
    // affecting later ones.
    SetStylePanelFactory(nullptr);
}

} // namespace
