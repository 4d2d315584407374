// The settings page of a real main window on the headless system: the six
// boxes from the settings document, the one-interface rule, the folders
// typed or chosen and stored at once, and "Delete installation packages".

#include <gtest/gtest.h>

#include <string>

#include "app/ZSettingsTab.h"
#include "base/ZPath.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZEdit.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "gui/system/ZGlobalSettings.h"
#include "installer/ZSiblingAddons.h"
#include "tests/app/PluginsTabEnv.h"
#include "tests/support/TestInput.h"

namespace apptest {
namespace {

// Drives the settings page of a built main window and checks each result in more than one place:
// the control, the window's state in memory, and the stored settings or the files on disk. A test
// builds the window and then changes a box, a folder or the package store through clicks, typed
// text, a selector's change event or a direct handler call. Folder changes travel as posted
// events, so the helpers run the pending queue before they return and a test can check right after
// them. Tests that click or type must show the page first, while those that only read controls or
// call a handler need not.
class SettingsTabTest : public PluginsTabTest {
protected:
    ZSettingsTab& Settings() { return *window->settingsTab; }
    void ShowSettingsPage() {
        // The index counts from zero, so 2 is the last of the three tabs. The layout has to follow
        // the switch, so that clicks find the controls where they now lie.
        window->tabsPanel->tabSet->BindSelected(ZValueRef<int32_t>(2), false);
        Layout();
    }
    // Types into a selector's field as the user does.
    void TypeInto(ZPathSelector* selector, const char* text) {
        module->headless->AdvanceTime(testsupport::ModalAnswerer::kReactionMs);
        // Typed keys go to the focused control, so the focus must be set before the input is sent.
        selector->pathField->SetFocus();
        testsupport::TestInput(*module->headless, window.get()).Type(text);
        // The field posts its change, which the selector posts on.
        ZPendingEventQueue::Global().ExecuteAll();
        ZPendingEventQueue::Global().ExecuteAll();
    }
    // A folder as the selection window hands it over.
    void Choose(ZPathSelector* selector, const std::string& folder) {
        // Setting the path is followed by an explicit post, which stands for the window's own
        // notice. The field's event is not involved, so one run of the queue is enough here, where
        // typing needs two.
        selector->SetPath(ZString::FromUTF8(folder));
        selector->PostOnChange();
        ZPendingEventQueue::Global().ExecuteAll();
    }
};

TEST_F(SettingsTabTest, TheBoxesShowTheirKeysAndCheckedWhenAbsent) {
    Build();
    for (ZCheckBox* box : {Settings().vstBox, Settings().vst3Box, Settings().aaxBox, Settings().factoryBox,
                           Settings().autoPackageBox, Settings().autoSelfBox})
        EXPECT_EQ(box->GetState(), 1) << box->name.ToStdString();
    EXPECT_EQ(Settings().page->name.ToStdString(), "Settings");
    EXPECT_EQ(window->tabsPanel->tabSet->GetTabCount(), 3);
    // The window must be gone before the next settings are written: its destructor stores the box
    // states and would overwrite them.
    Destroy();

    WritePackageSettings(server.HostAndPort(),
                         {{"CheckVST3", "0"}, {"CheckFWKInstr", "0"}, {"CheckAutoSelfUpdate", "0"}});
    Build();
    EXPECT_EQ(Settings().vstBox->GetState(), 1);
    EXPECT_EQ(Settings().vst3Box->GetState(), 0);
    EXPECT_EQ(Settings().factoryBox->GetState(), 0);
    EXPECT_EQ(Settings().autoSelfBox->GetState(), 0);
    // The engine installs what the boxes say and remembers it as the last choice.
    ZWorkStatus& work = window->state.work;
    // The switches are indexed 0 for VST, 1 for VST3 and 2 for AAX.
    EXPECT_TRUE(work.interfaceSwitches[0].load());
    EXPECT_FALSE(work.interfaceSwitches[1].load());
    EXPECT_EQ(work.lastInterfaceSwitches[1], 0);
    EXPECT_EQ(work.factoryInstrumentsBox, 0);
    EXPECT_FALSE(window->state.settings.checkAutoSelfUpdate);
    Destroy();
    // The destructor wrote the states back.
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "CheckVST3"), "0");
    // This key was not among those given above, yet it is stored: a box checked by default is
    // written out like the others.
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "CheckAAX"), "1");
}

TEST_F(SettingsTabTest, UncheckingTheLastInterfaceIsUndone) {
    Build();
    ShowSettingsPage();
    // Emptied so that the check for no message counts only the clicks below.
    dialogs.boxes.clear();
    Click(Settings().vstBox);
    Click(Settings().vst3Box);
    EXPECT_FALSE(window->state.work.interfaceSwitches[1].load());
    EXPECT_TRUE(dialogs.boxes.empty());
    // With the first two boxes off this is the last interface. The click brings the message and
    // leaves both the box and its switch on, while the other two stay off.
    Click(Settings().aaxBox);
    EXPECT_TRUE(dialogs.Saw("At least one interface must be selected."));
    EXPECT_EQ(Settings().aaxBox->GetState(), 1);
    EXPECT_TRUE(window->state.work.interfaceSwitches[2].load());
    EXPECT_FALSE(window->state.work.interfaceSwitches[0].load());
    EXPECT_FALSE(window->state.settings.checkVst);
}

TEST_F(SettingsTabTest, TypedAndChosenFoldersAreStoredAtOnce) {
    Build();
    ShowSettingsPage();
    // A relative folder typed into the field is stored absolute.
    Settings().vstSelector->pathField->SetText(ZString());
    TypeInto(Settings().vstSelector, "rel/vst");
    // The selector keeps the text as typed; only the state and the stored setting hold the
    // absolute form.
    EXPECT_EQ(Settings().vstSelector->GetPath().ToStdString(), "rel/vst");
    const std::string absolute = MakeAbsolutePath(ZString("rel/vst")).ToStdString();
    EXPECT_EQ(window->state.settings.vst64PluginsPath.ToStdString(), absolute);
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "VST64PluginsPath"), absolute);

    // The download folder ends in the maker's folder, once.
    const struct {
        // The first folder gains the maker's folder, so ".../dl" is stored as ".../dl/Corvimont".
        // The second already ends in it and is stored unchanged.
        std::string chosen, stored;
    } downloads[] = {{temp.Sub("dl"), temp.Sub("dl") + "/Corvimont"},
                     {temp.Sub("dl2") + "/Corvimont", temp.Sub("dl2") + "/Corvimont"}};
    for (const auto& c : downloads) {
        Choose(Settings().downloadSelector, c.chosen);
        EXPECT_EQ(window->state.settings.downloadFolder.ToStdString(), c.stored);
        EXPECT_EQ(SettingOf("SettingsPackage.xml", "DownloadPath"), c.stored);
        // Unlike the typed folder above, the selector itself also takes on the stored path.
        EXPECT_EQ(Settings().downloadSelector->GetPath().ToStdString(), c.stored);
    }
    // The field accepts no typing, which is why this folder is changed through Choose.
    EXPECT_TRUE(Settings().downloadSelector->pathField->IsReadOnly());

    Choose(Settings().brassleSelector, temp.Sub("brassle"));
    EXPECT_EQ(GetBrassleFactoryPath().ToStdString(), temp.Sub("brassle"));
    Choose(Settings().sampleSelector, temp.Sub("samples"));
    EXPECT_EQ(GlobalSettings().sampleRoot.ToStdString(), temp.Sub("samples"));
}

TEST_F(SettingsTabTest, DeletingPackagesAsksOnlyWhenThereAreAny) {
    Build();
    ZControlEventArgs args;
    Settings().OnDeleteInstallationPackages(args);
    EXPECT_TRUE(dialogs.Saw("Nothing to delete, installation packages have already been cleared."));
    EXPECT_FALSE(dialogs.Saw("Are you sure"));

    dialogs.boxes.clear();
    // This is the same place the checks below reach through logFolder, so the handler now finds a
    // package and has to ask.
    temp.WriteFile("home/.config/Corvimont/Downloader/PKG/Kernel/Kernel.pkgz", "bytes");
    // The answer is set before the call because the question is asked and answered inside it. No
    // must leave the package in place.
    dialogs.answers = {kModalNo};
    Settings().OnDeleteInstallationPackages(args);
    EXPECT_TRUE(dialogs.Saw("Future plugin installations or updates will require re-downloading"));
    EXPECT_TRUE(Exists(logFolder + "/PKG/Kernel/Kernel.pkgz"));

    dialogs.boxes.clear();
    dialogs.answers = {kModalYes};
    Settings().OnDeleteInstallationPackages(args);
    // Yes removes the whole package folder, not just the file in it.
    EXPECT_FALSE(Exists(logFolder + "/PKG"));
    EXPECT_TRUE(dialogs.Saw("All packages have been successfully deleted."));
}

} // namespace
} // namespace apptest
