// An addon requested by its button, downloaded from the loopback server and
// installed by the real install worker.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ZAddonSelectionWindow.h"
#include "app/ZAddonsTab.h"
#include "app/ZControlAcceptFiles.h"
#include "base/ZLock.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZListBox.h"
#include "gui/dialogs/ZFileList.h"
#include "gui/dialogs/ZFileSelectionWindow.h"
#include "gui/dialogs/ZFileSelector.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZGuiRequests.h"
#include "io/ZFileFilter.h"
#include "io/ZLargeResourceLibrary.h"
#include "tests/app/AddonsTabEnv.h"
#include "tests/support/ParseXml.h"

namespace apptest {
namespace {

constexpr char kProduct[] =
    "<product><Devices><dir path=\"Keys\"/><file path=\"Keys/a.device\" srcpath=\"dev/a.device\"/></Devices>"
    "<Samples><file path=\"Strings/s.wav\" srcpath=\"smp/s.wav\"/></Samples></product>";

class AddonRequests : public AddonsTabTest {
protected:
    void SetUp() override {
        AddonsTabTest::SetUp();
        ServeAddons("  <item name=\"Strings\" type=\"Fernwick\" url=\"/download/Addons/Strings.zproduct\" "
                    "www=\"strings\"/>\n");
        product = MakeProduct("Strings.zproduct");
        temp.MakeFolder("served/Addons");
        const std::string bytes = testsupport::ReadFileBytes(product);
        temp.WriteFile("served/Addons/Strings.zproduct", bytes);
        temp.WriteFile("served/Addons/Strings.zproduct.md5",
                       democatalogue::MakeBlockList("Strings.zproduct", bytes));
        samples = temp.MakeFolder("samples");
    }

    // A product addon of one device and one sample, as tzpack builds it.
    std::string MakeProduct(const std::string& name) {
        temp.WriteFile("src/dev/a.device", "device a");
        temp.WriteFile("src/smp/s.wav", "sample s");
        std::unique_ptr<ZXMLItem> definition = testsupport::ParseXml(kProduct);
        const std::string path = temp.Sub("made/" + name);
        temp.MakeFolder("made");
        ZFolderFileSource source(ZString::FromUTF8(temp.Sub("src")));
        ZLargeResourceLibrary::WriteFile(ZString::FromUTF8(path), *definition, source,
                                         kZLibraryEntriesCompressed);
        return path;
    }

    // The window with its worker, the page in front and both data folders set.
    void BuildRunning() {
        Build(ZRunOptions(), true);
        ShowAddonsPage();
        window->state.settings.brassleFactoryPath = ZString::FromUTF8(temp.MakeFolder("factory"));
        GlobalSettings().sampleRoot = ZString::FromUTF8(samples);
        dialogs.boxes.clear();
    }

    // Waits until the condition holds, after the step; false when the
    // time ran out first. No loop runs meanwhile: nothing is painted while
    // the worker changes the window.
    bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step = nullptr) {
        if (step) step();
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            while (ZGuiRequests::ServiceOne()) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    std::string Record() const { return GetInstallLogPath().ToStdString() + "/Strings.zproduct.xml"; }
    std::string Sample() const { return samples + "/Strings/s.wav"; }

    std::string product, samples;
};

TEST_F(AddonRequests, AnAddonRequestedByItsButtonIsDownloadedAndInstalled) {
    BuildRunning();
    ZDownloadItem& addon = *Item("Strings").addon;
    const std::string finished = "Installation of Strings addon finished successfully.";
    ASSERT_TRUE(RunUntil([&] { return addon.installed.load(); }, [&] { Click(Item("Strings").button); }))
        << LogText();
    // What the window's timer puts into the status row.
    EXPECT_EQ(window->engine.GetStatusText().ToStdString(), finished);
    EXPECT_EQ(testsupport::ReadFileBytes(Sample()), "sample s");
    EXPECT_TRUE(Exists(Record()));
    EXPECT_FALSE(addon.download.load());
    EXPECT_EQ(RequestsFor("/download/Addons/Strings.zproduct"), 1);
    Destroy();
    ZXMLItem settings;
    settings.LoadFile(ZString::FromUTF8(logFolder + "/Settings.xml"));
    ZXMLItem* item =
        settings.FindSubItemWithAttribute(ZString("item"), ZHashedName("name"), ZVariant(ZString("Strings")));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetAttributeText(ZHashedName("Installed")).ToStdString(), "1");
    EXPECT_EQ(item->GetAttributeText(ZHashedName("Download")).ToStdString(), "0");
}

// The file window does not sort the chosen files by type: one of another
// type reaches the worker, which reports it and goes on with the next file.
TEST_F(AddonRequests, AFileOfAnotherTypeChosenInTheFileWindowIsReportedAndTheWorkerGoesOn) {
    const std::string folder = temp.MakeFolder("chosen");
    temp.WriteFile("chosen/notes.txt", "not an addon");
    temp.WriteFile("chosen/Strings.zproduct", testsupport::ReadFileBytes(product));
    BuildRunning();
    // The worker's error box comes to this thread, which serves it below.
    const ZFileFilter withText{ZString("zproduct;brasslepack;txt")};
    int opened = 0;
    dialogs.mainIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
        auto* files = dynamic_cast<ZFileSelectionWindow*>(modal);
        if (!files) return false;
        ++opened;
        files->NavigateTo(ZString::FromUTF8(folder));
        // As a filter that takes text files too would offer them.
        files->selector->SetFilter(&withText);
        ZFileList& list = *files->selector->list;
        for (const char* name : {"notes.txt", "Strings.zproduct"})
            list.SetItemSelected(list.FindItem(ZString::FromNarrow(name)), true, false);
        files->Accept(1);
        return true;
    };
    Click(Addons().installFilesButton);
    dialogs.mainIdle = nullptr;
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(RunUntil([&] { return Exists(Record()); })) << LogText();
    EXPECT_TRUE(LogHas("Unknown addon type " + folder + "/notes.txt")) << LogText();
    EXPECT_TRUE(dialogs.Saw("Unknown addon type " + folder + "/notes.txt"));
    EXPECT_EQ(testsupport::ReadFileBytes(Sample()), "sample s");
    EXPECT_TRUE(window->IsWorkerRunning());
    {
        AcquireLock guard(window->state.work.requestsLock);
        EXPECT_EQ(window->state.work.pendingAddonFiles.Count(), 0);
    }
    // Nothing was fetched: both files came from the folder.
    EXPECT_EQ(RequestsFor("/download/Addons/Strings.zproduct"), 0);
}

// Installed by the worker, then chosen in "Uninstall addons": the worker
// removes what the addon's install record names, and the record.
TEST_F(AddonRequests, AnInstalledAddonChosenForUninstallIsRemovedByTheWorker) {
    BuildRunning();
    ZDownloadItem& addon = *Item("Strings").addon;
    ASSERT_TRUE(RunUntil([&] { return addon.installed.load() && Exists(Record()); },
                         [&] { Click(Item("Strings").button); }))
        << LogText();
    ASSERT_EQ(testsupport::ReadFileBytes(Sample()), "sample s");

    std::vector<std::string> shown;
    dialogs.mainIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
        auto* selection = dynamic_cast<ZAddonSelectionWindow*>(modal);
        if (!selection) return false;
        for (int32_t i = 0; i < selection->ItemCount(); ++i)
            shown.push_back(selection->ItemAt(i).text.ToStdString());
        selection->list->SetItemCheck(selection->list->FindItemByText(ZString("Strings")), 1, true);
        selection->EndModal(1);
        return true;
    };
    Click(Addons().uninstallButton);
    dialogs.mainIdle = nullptr;
    EXPECT_EQ(shown, std::vector<std::string>{"Strings"});
    EXPECT_TRUE(window->state.work.addonUninstallRequested.load() || !Exists(Record()));
    // The worker clears the request when it takes the records, then removes.
    ASSERT_TRUE(RunUntil([&] {
        return !window->state.work.addonUninstallRequested.load() && !Exists(Record());
    })) << LogText();
    EXPECT_FALSE(Exists(Sample())) << LogText();
    EXPECT_TRUE(window->IsWorkerRunning());
    AcquireLock guard(window->state.work.requestsLock);
    EXPECT_EQ(window->state.work.pendingAddonUninstalls.Count(), 0);
}

} // namespace
} // namespace apptest
