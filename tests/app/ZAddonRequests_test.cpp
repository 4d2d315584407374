// Addons through the window's loop with the real install worker against
// the loopback server: an addon requested by its button is downloaded and
// installed, a pending file of another type ends in the worker's error and
// the next file is still installed, and the install record the installer
// wrote is chosen in "Uninstall addons" and removed by the worker.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ZAddonSelectionWindow.h"
#include "app/ZAddonsTab.h"
#include "gui/controls/ZButton.h"
#include "gui/system/ZGlobalSettings.h"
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

    // Runs the window's loop until the condition holds; false when the
    // idle budget ran out first.
    // The step runs on the loop's first idle pass, as the user acts.
    bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step = nullptr) {
        bool reached = false;
        bool stepped = !step;
        dialogs.mainIdle = [&](ZHeadlessWindowSystem& system, ZControl* modal) {
            if (!stepped) {
                stepped = true;
                step();
                return true;
            }
            // A window the step opened is answered by the test's own script.
            if (modal != window.get()) return answer && answer(system, modal);
            if (done()) {
                reached = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            system.AdvanceTime(100);
            return true;
        };
        window->ShowModal();
        dialogs.mainIdle = nullptr;
        return reached;
    }

    std::string Record() const { return GetInstallLogPath().ToStdString() + "/Strings.zproduct.xml"; }
    std::string Sample() const { return samples + "/Strings/s.wav"; }

    std::string product, samples;
    std::function<bool(ZHeadlessWindowSystem&, ZControl*)> answer;
};

TEST_F(AddonRequests, AnAddonRequestedByItsButtonIsDownloadedAndInstalled) {
    BuildRunning();
    ZDownloadItem& addon = *Item("Strings").addon;
    const std::string finished = "Installation of Strings addon finished successfully.";
    ASSERT_TRUE(RunUntil([&] { return TextOf(Addons().statusText) == finished; },
                         [&] { Click(Item("Strings").button); }))
        << LogText();
    EXPECT_TRUE(addon.installed.load());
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

TEST_F(AddonRequests, AFileOfAnotherTypeEndsInAnErrorAndTheWorkerGoesOnToTheNextOne) {
    const std::string odd = temp.WriteFile("made/notes.txt", "not an addon");
    BuildRunning();
    {
        // What the file window leaves when a chosen file is of another type.
        AcquireLock guard(window->state.work.requestsLock);
        window->state.work.pendingAddonFiles.Add(ZString::FromUTF8(odd));
        window->state.work.pendingAddonFiles.Add(ZString::FromUTF8(product));
    }
    ASSERT_TRUE(RunUntil([&] { return Exists(Record()); })) << LogText();
    EXPECT_TRUE(dialogs.Saw("Unknown addon type " + odd)) << LogText();
    EXPECT_EQ(testsupport::ReadFileBytes(Sample()), "sample s");
    EXPECT_TRUE(window->engine.worker != nullptr);

    // The record the installer wrote is offered and removed by the worker.
    dialogs.boxes.clear();
    std::vector<std::string> shown;
    answer = [&](ZHeadlessWindowSystem&, ZControl* modal) {
        auto* selection = dynamic_cast<ZAddonSelectionWindow*>(modal);
        if (!selection) return false;
        for (int32_t i = 0; i < selection->ItemCount(); ++i)
            shown.push_back(selection->ItemAt(i).text.ToStdString());
        selection->list->SetItemCheck(0, 1, true);
        selection->EndModal(1);
        return true;
    };
    ASSERT_TRUE(
        RunUntil([&] { return !Exists(Sample()) && !window->state.work.addonUninstallRequested.load(); },
                 [&] { Click(Addons().uninstallButton); }))
        << LogText() << ::testing::PrintToString(dialogs.boxes);
    EXPECT_EQ(shown, std::vector<std::string>{"Strings"});
    EXPECT_FALSE(Exists(Record()));
}

} // namespace
} // namespace apptest
