#pragma once
// The plug-ins page of a real main window on the headless system: the demo
// catalogue served on loopback with a definition of three categories (the
// last one hidden), postfix variants, a plug-in above the kernel version,
// and bundles whose ids overlap as text. Boxes are answered from a script,
// clicks and modifier keys go through the window system.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ZPluginsTab.h"
#include "app/ZTabsPanel.h"
#include "base/ZEvent.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/ZSystemFonts.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/controls/ZTabSet.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZWindows.h"
#include "installer/ZDownloadItem.h"
#include "io/ZLibraryState.h"
#include "platform/shell/Spawn.h"
#include "tests/app/AppTestEnv.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/ParseXml.h"
#include "tests/support/TestInput.h"

namespace apptest {

// The definition's categories and bundles; the demo's packages stay.
inline constexpr char kPluginList[] =
    "  <category name=\"Demo effects\" columns=\"2\">\n"
    "    <item name=\"DemoSynth\" minkernel=\"17.00.00\" bundles=\"1;5\" postfix=\"(NEW)\"/>\n"
    "    <item name=\"DemoDelay\" namevisual=\"Delay Deluxe\" postfix=\"(Alpha)\" bundles=\"12\"/>\n"
    "    <item name=\"FutureVerb\" minkernel=\"17.01.00\" bundles=\"1\"/>\n"
    "  </category>\n"
    "  <category name=\"Free effects\" columns=\"3\">\n"
    "    <item name=\"FreeGate\" bundles=\"2\"/>\n"
    "    <item name=\"FreeComp\" postfix=\"(new)\" bundles=\"2\">FreeComp;FreeCompStereo</item>\n"
    "  </category>\n"
    "  <category name=\"Hidden tools\" columns=\"1\" hidden=\"0\">\n"
    "    <item name=\"SecretTool\" bundles=\"1\"/>\n"
    "  </category>\n"
    "  <bundle name=\"Starter\" id=\"12\"/>\n"
    "  <bundle name=\"Everything\" id=\"1\" highlight=\"1\"/>\n"
    "  <bundle name=\"Free\" id=\"2\"/>\n";

// The plug-ins of that definition, in list order.
inline const std::vector<std::string> kAllPlugins = {"DemoSynth", "DemoDelay", "FutureVerb",
                                                     "FreeGate",  "FreeComp",  "SecretTool"};

// Records what the action row asks of the engine.
class RecordedRequests : public ZPluginRequests {
public:
    void RequestInstallChange(bool repair, bool redownload) override {
        calls.push_back(std::string("InstallChange repair=") + (repair ? "1" : "0") +
                        " redownload=" + (redownload ? "1" : "0"));
    }
    void RequestUninstall() override { calls.push_back("Uninstall"); }
    std::vector<std::string> calls;
};

// The desktop's handler of web addresses on the PATH: it keeps the address
// it is given, once it is all written.
class DesktopHandler {
public:
    explicit DesktopHandler(TempFolder& temp)
        : seen(temp.Sub("seen")), path("PATH", temp.Sub("bin") + ":/usr/bin:/bin") {
        const std::string script =
            temp.WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + seen + ".tmp\"\nmv \"" +
                                               seen + ".tmp\" \"" + seen + "\"\n");
        ::chmod(script.c_str(), 0700);
    }
    // What the handler was given ("" for nothing), waiting for it when asked.
    std::string Seen(bool wait) {
        for (int i = 0; wait && i < 2000 && !ZFile::IsFile(ZString::FromUTF8(seen)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testsupport::ReadFileBytes(seen);
    }
    // Forgets what it was given.
    void Clear() { std::remove(seen.c_str()); }

private:
    std::string seen;
    ScopedEnv path;
};

// The program's module in its default style (the built-in "zstyle" with its
// embedded fonts), so that the page is laid out as the user sees it.
class DefaultStyleModule : public TestModule {
public:
    using TestModule::TestModule;
    ZStyle* MakeReadyStyle() override { return nullptr; }
};

class PluginsTabTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // As in the program, this thread is the GUI thread before the window
        // and its worker exist: the worker's calls to the window wait for it
        // instead of running on the worker beside this thread's layout.
        ZGuiRequests::SetGuiThread(std::this_thread::get_id());
        ResetSystemFonts();
        InitFontLibrary();
        InstallBuiltInStyle();
        GetLibraryState().InitZLibrarySubSystems();
        InstallTexturedStyles();
        InstallStandardControls();
        module = std::make_unique<DefaultStyleModule>(&dialogs);
        module->InitializeGui(nullptr, nullptr, module->MakeWindowSystem(false));
        module->headless->SetTime(1000);
        CreatePath(DataFolder());
        OpenLogFile(DataFolder());
        ServeCatalogue();
        ServeDefinition(kPluginList);
        WritePackageSettings(server.HostAndPort());
    }
    void TearDown() override {
        window.reset();
        module.reset();
        ZWindows::SetStyleFactory(nullptr);
        ZWindowsModule::SetDefaultStyleMaker(nullptr);
        SetStyleImageTables(ZStyleImageTables());
        DoneFontLibrary();
        ResetSystemFonts();
        ZGuiRequests::ClearGuiThread();
        AppTest::TearDown();
    }

    // The demo definition with its one category replaced by these elements,
    // in both served forms.
    // The binary form is what the window reads; the edit may give it what
    // XML text cannot carry (control characters).
    void ServeDefinition(const std::string& elements, const std::function<void(ZXMLItem&)>& edit = nullptr) {
        std::string xml = catalogue.definitionXml;
        const size_t from = xml.find("  <category");
        const size_t to = xml.find("</category>\n") + std::string("</category>\n").size();
        xml.replace(from, to - from, elements);
        temp.WriteFile("served/ZInstallerDefinition.install", xml);
        std::unique_ptr<ZXMLItem> definition = testsupport::ParseXml(xml);
        if (edit) edit(*definition);
        definition->SaveZBXFile(ZString::FromUTF8(served + "/ZInstallerDefinition.zbx"), true);
    }
    // A picture of the server's picture folder, made by convert; cut to
    // half its bytes when it is to be corrupt.
    void ServePicture(const std::string& plugin, bool corrupt = false) {
        const std::string path = served + "/PluginPictures/" + plugin + "00.png";
        temp.MakeFolder("served/PluginPictures");
        ASSERT_TRUE(RunTool("convert",
                            {"-size", "120x64", "gradient:#3070C0-#C07030", "-depth", "8", "png:" + path}));
        if (corrupt) {
            std::string bytes = testsupport::ReadFileBytes(path);
            temp.WriteFile("served/PluginPictures/" + plugin + "00.png", bytes.substr(0, bytes.size() / 2));
        }
    }
    static bool RunTool(const std::string& program, const std::vector<std::string>& arguments) {
        int exitCode = -1;
        return platform::SpawnProgram(program, arguments, "", true, exitCode) == 0 && exitCode == 0;
    }

    // "SettingsPlugins.xml" with these items ("<item .../>" elements).
    void WritePluginSettings(const std::string& items) {
        temp.WriteFile("home/.config/Corvimont/Downloader/SettingsPlugins.xml",
                       "<TessarayPluginsSettings>" + items + "</TessarayPluginsSettings>");
    }

    // The window, shown and laid out, with the requests of its action row
    // recorded unless the engine is to take them.
    void Build(const ZRunOptions& run = ZRunOptions(), bool realEngine = false) {
        window = std::make_unique<ZInstallerWindow>(module->GetRootControl(), run, DataFolder());
        if (!realEngine && window->pluginsTab) window->pluginsTab->requests = &requests;
        Layout();
    }
    // The window without its worker.
    void BuildStill() {
        Build();
        ZInstallEngine& engine = window->engine;
        if (engine.worker) {
            engine.RequestWorkerStop();
            while (!engine.worker->Wait(20))
                while (ZGuiRequests::ServiceOne()) {
                }
            engine.StopWorker();
        }
        dialogs.boxes.clear();
    }
    // The window at the size of the golden pictures, painted and read back.
    ZBitmap Shot() {
        window->Size = ZPoint{1000, 720};
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
        window->FlushInvalidRect();
        module->headless->ProcessPendingMessages();
        ZBitmap shot;
        EXPECT_TRUE(module->headless->GetScreenShot(window.get(), shot));
        return shot;
    }
    void Layout() {
        window->Size = ZPoint{1400, 1200};
        window->flags.sizeFollowsMinimum = false;
        window->ShowWindow();
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
    }
    void Destroy() {
        window.reset();
        if (!IsLogOpen()) OpenLogFile(DataFolder());
    }
    // With the real worker: serves its calls to the GUI thread (this one)
    // and runs the window's 100 ms timer until the condition holds; false
    // when a minute went by first.
    bool RunWorkerUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 6000; ++i) {
            if (done()) return true;
            while (ZGuiRequests::ServiceOne()) {
            }
            if (i % 10 == 0) window->OnTimer();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    ZPluginsTab& Tab() { return *window->pluginsTab; }
    int32_t Index(const char* name) {
        for (int32_t i = 0; i < (int32_t)Tab().entries.size(); ++i)
            if (Tab().entries[(size_t)i].plugin->name == ZString::FromUTF8(name)) return i;
        throw std::runtime_error(std::string("no entry ") + name);
    }
    ZPluginEntry& Plugin(const char* name) { return *Tab().entries[(size_t)Index(name)].plugin; }
    ZHelpPanel* Panel(const char* name) { return window->PluginPanel(Plugin(name)); }
    // The entry's picture, title and status text, top to bottom.
    ZControl* Part(const char* name, int32_t which) { return Panel(name)->GetChildren()[(size_t)which]; }
    ZControl* WebButton(const char* name) { return testsupport::FindControl(Panel(name), "www"); }
    std::string StatusText(const char* name) {
        return ZCaptions::GetText(window->PluginStatus(Plugin(name))->GetCaption()).ToStdString();
    }
    bool Selected(const char* name) { return Panel(name)->selected; }
    bool Shown(const char* name) { return Panel(name)->IsDisplayed(); }
    // The entries the user sees, in list order.
    std::vector<std::string> ShownEntries() {
        std::vector<std::string> shown;
        for (const std::string& name : kAllPlugins)
            if (Panel(name.c_str())->IsDisplayed()) shown.push_back(name);
        return shown;
    }
    std::string CountText() {
        return ZCaptions::GetText(Tab().selectedCountLabel->GetCaption()).ToStdString();
    }

    // A click as the user gives it, then the handlers it posted.
    void Click(ZControl* control, uint8_t modifiers = 0) {
        ASSERT_NE(control, nullptr);
        ClickAt(testsupport::CentreOf(control), modifiers);
    }
    void ClickAt(ZPoint point, uint8_t modifiers = 0) {
        // Input right after a box was hidden is dropped: the user reacts later.
        module->headless->AdvanceTime(testsupport::ModalAnswerer::kReactionMs);
        module->headless->inputState = modifiers;
        testsupport::TestInput(*module->headless, window.get()).Click(point, modifiers);
        ZPendingEventQueue::Global().ExecuteAll();
        module->headless->inputState = 0;
    }
    // A press on the entry's frame, beside its picture, title and status.
    void ClickFrame(const char* name) {
        ZHelpPanel* panel = Panel(name);
        ClickAt(ZPoint{panel->Origin.x + 3, panel->Origin.y + 3});
    }
    // Types into the search field as the user does.
    void Type(const char* text) {
        module->headless->AdvanceTime(testsupport::ModalAnswerer::kReactionMs);
        Tab().searchEdit->SetFocus();
        testsupport::TestInput(*module->headless, window.get()).Type(text);
        ZPendingEventQueue::Global().ExecuteAll();
    }
    ZControl* Named(const char* name) { return testsupport::FindControl(window.get(), name); }
    int RequestsFor(const std::string& path) const {
        int count = 0;
        for (const testsupport::HttpRequestLog& request : server.Requests())
            count += request.Path() == path;
        return count;
    }

    std::unique_ptr<TestModule> module;
    std::unique_ptr<ZInstallerWindow> window;
    RecordedRequests requests;
};

} // namespace apptest
