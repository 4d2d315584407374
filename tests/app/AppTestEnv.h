#pragma once
// The ground of the application tests: a temporary home with the XDG
// folders (the runtime folder among them) below it, the demo catalogue
// served on a loopback port, boxes that record what they were asked, and
// the program's module on the headless window system with the test style.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ZInstallerModule.h"
#include "app/ZInstallerWindow.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "installer/ZApplicationGlobals.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestText.h"
#include "tests/support/ZTexturedTestStyle.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace apptest {

using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::TestHttpServer;

// Answers the modal loops of a run on the headless system: every message
// box is recorded as "title: text" and ended with the next prepared modal
// value (kModalYes, kModalNo, ...), else with its first button's; the main
// window's loop runs the step the test gives it on each idle pass, and ends
// without one. A budget of idle passes keeps any test from hanging.
class BoxAnswers {
public:
    void Attach(ZHeadlessWindowSystem& system) {
        system.onIdle = [this](ZHeadlessWindowSystem& s, ZControl* modal) { return OnIdle(s, modal); };
    }
    bool Saw(const std::string& part) const {
        for (const std::string& box : boxes)
            if (box.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> boxes;
    std::deque<int32_t> answers;
    // The main window's idle step: true to go on, false to end its loop.
    std::function<bool(ZHeadlessWindowSystem& system, ZControl* window)> mainIdle;
    int32_t budget = 3000;

private:
    bool OnIdle(ZHeadlessWindowSystem& system, ZControl* modal) {
        if (!modal || --budget < 0) return false;
        if (auto* box = dynamic_cast<ZMessageBox*>(modal)) {
            ZString text = box->textStatic ? ZCaptions::GetText(box->textStatic->GetCaption()) : ZString();
            boxes.push_back(box->GetTitle().ToStdString() + ": " + text.ToStdString());
            int32_t value = kModalOk;
            if (!answers.empty()) {
                value = answers.front();
                answers.pop_front();
            } else if (ZButton* first = box->GetButton(0)) {
                value = first->modalValue;
            }
            box->EndModal(value);
            return true;
        }
        if (mainIdle && mainIdle(system, modal)) return true;
        modal->EndModal(0);
        return true;
    }
};

// The program's module with the headless window system and the test style;
// a silent run's system stands in for a display nobody sees, as the
// program's does.
class TestModule : public ZInstallerModule {
public:
    explicit TestModule(BoxAnswers* answers = nullptr) : answers(answers) {}
    std::unique_ptr<ZWindowSystem> MakeWindowSystem(bool silent) override {
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        system->standsInForDisplay = silent;
        headless = system.get();
        if (answers) answers->Attach(*system);
        return system;
    }
    ZStyle* MakeReadyStyle() override { return new ZTexturedTestStyle; }

    BoxAnswers* answers;
    ZHeadlessWindowSystem* headless = nullptr;
};

// A file that stands in for stderr.
class CapturedFile {
public:
    CapturedFile() : file(std::tmpfile()) {}
    ~CapturedFile() {
        if (file) std::fclose(file);
    }
    std::string Text() const {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        return text;
    }
    FILE* file;
};

class AppTest : public ::testing::Test {
protected:
    AppTest()
        : home_("HOME", temp.MakeFolder("home")), config_("XDG_CONFIG_HOME", nullptr),
          data_("XDG_DATA_HOME", nullptr), dataDirs_("XDG_DATA_DIRS", temp.Sub("home/share")),
          documents_("XDG_DOCUMENTS_DIR", nullptr), downloads_("XDG_DOWNLOAD_DIR", nullptr),
          runtime_("XDG_RUNTIME_DIR", temp.MakeFolder("run")), tmpdir_("TMPDIR", temp.MakeFolder("tmp")) {}

    void SetUp() override {
        ::chmod(temp.Sub("run").c_str(), 0700);
        ResetSystemPathTable();
        saved = GlobalSettings();
        home = temp.Sub("home");
        logFolder = home + "/.config/Corvimont/Downloader";
        vst = temp.Sub("plugins/vst");
        served = temp.Sub("served");
    }

    void TearDown() override {
        if (IsLogOpen()) CloseLogFile();
        InstalledKernelVersion.Set(ZString());
        GlobalSettings() = saved;
        ResetSystemPathTable();
    }

    // The demo catalogue under "/download/" of the server.
    void ServeCatalogue(bool shipPresets = false) {
        democatalogue::DemoCatalogueOptions options;
        options.shipPresets = shipPresets;
        options.server = server.HostAndPort();
        catalogue = democatalogue::WriteDemoCatalogue(served, options);
        server.ServeFolder(served, "/download/");
    }

    // "SettingsPackage.xml" with the server, the VST folder and the extra
    // attributes (name, value).
    void WritePackageSettings(const std::string& serverHost,
                              const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        std::string xml =
            "<TessarayPackagesSettings ServerHost=\"" + serverHost + "\" VST64PluginsPath=\"" + vst + "\"";
        for (const auto& [name, value] : extra)
            xml += " " + name + "=\"" + value + "\"";
        xml += "/>";
        temp.WriteFile("home/.config/Corvimont/Downloader/SettingsPackage.xml", xml);
    }

    // Changes one attribute of the saved "SettingsPackage.xml" and keeps the rest.
    void ChangePackageSetting(const std::string& key, const std::string& value) {
        const ZString path = ZString::FromUTF8(logFolder + "/SettingsPackage.xml");
        ZXMLItem root;
        root.LoadFile(path);
        root.SetAttribute(ZHashedName::FromNarrow(key.c_str()), ZVariant(ZString::FromUTF8(value)));
        root.SaveXMLFile(path, false);
    }

    // A loopback address where nothing listens any more.
    static std::string DeadHost() {
        auto gone = std::make_unique<TestHttpServer>();
        std::string host = gone->HostAndPort();
        gone.reset();
        return host;
    }

    // Runs the program's module with the arguments; the exit code.
    int Run(const std::vector<std::string>& arguments) {
        TestModule module(&dialogs);
        for (const std::string& argument : arguments)
            module.GetArguments().Add(ZString::FromUTF8(argument));
        module.reasonOutput = reason.file;
        lastRun = module.run;
        int code = module.Run();
        lastRun = module.run;
        return code;
    }

    // The data folder as the program names it.
    ZString DataFolder() const { return ZString::FromUTF8(logFolder); }
    std::string LogText() const { return testsupport::ReadFileBytes(logFolder + "/log.txt"); }
    bool LogHas(const std::string& part) const { return LogText().find(part) != std::string::npos; }
    std::string DataFile(const std::string& name) const {
        return testsupport::ReadFileBytes(logFolder + "/" + name);
    }
    bool Exists(const std::string& path) const {
        return ZFile::IsFile(ZString::FromUTF8(path)) || ZFile::IsDirectory(ZString::FromUTF8(path));
    }
    // A root attribute of a settings file in the data folder; "(none)" when absent.
    std::string SettingOf(const std::string& file, const std::string& key) const {
        ZXMLItem root;
        root.LoadFile(ZString::FromUTF8(logFolder + "/" + file));
        return root.GetAttributeText(ZHashedName::FromNarrow(key.c_str()), ZString("(none)")).ToStdString();
    }

    TempFolder temp;
    std::string home, logFolder, vst, served;
    BoxAnswers dialogs;
    TestHttpServer server;
    democatalogue::DemoCatalogue catalogue;
    CapturedFile reason;
    ZRunOptions lastRun;

private:
    ScopedEnv home_, config_, data_, dataDirs_, documents_, downloads_, runtime_, tmpdir_;
    ZGlobalSettingValues saved;
};

} // namespace apptest
