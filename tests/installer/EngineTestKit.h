/*
 * Lets a test drive the real install engine while its slow operations only leave short texts
 * behind. TestEngine overrides the engine's virtual operations: with live off they note the call
 * and imitate the state changes the queue relies on, with live on they pass to ZInstallEngine.
 * Questions and messages go through the window state to RecordingUi, which notes them and takes
 * its replies from queues the test fills beforehand. The Add helpers put packages, addons and
 * plug-ins into the state before the engine works on them. Notes may come from the worker thread,
 * so they are written under a lock and read as copies.
 */
#pragma once
// An engine over a window state whose boxes and log are recorded, with
// scripted answers, and helpers that build the state's catalogue items the
// way the catalogue loader does.

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "installer/ZDownloadItem.h"
#include "installer/ZInstallEngine.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPluginEntry.h"
#include "io/ZXMLItem.h"
#include "tests/support/ScriptedInstallerUi.h"

namespace enginetest {

// Boxes and control changes as short texts; safe to call from the worker.
class RecordingUi : public ZNullInstallerUi {
public:
    // The three message kinds differ only in the prefix of their entry, so a test can tell which
    // box was shown; the second argument is not recorded.
    void ShowErrorMessage(const ZUiText& text, const ZString&) override {
        Add("error:" + text.text.ToStdString());
    }
    void ShowInformation(const ZUiText& text, const ZString&) override {
        Add("info:" + text.text.ToStdString());
    }
    void ShowInformationOk(const ZUiText& text, const ZString&) override {
        Add("ok:" + text.text.ToStdString());
    }
    bool AskQuestion(const ZUiText& text, bool, const ZString&) override {
        // Add takes the same mutex, which is not recursive, so the entry must be made before the
        // guard below; the other order would deadlock.
        Add("question:" + text.text.ToStdString());
        std::lock_guard<std::mutex> guard(mutex);
        // Without a scripted answer the question is answered with no.
        if (answers.empty()) return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int32_t AskQuestionWithButtons(const ZUiText& text, const ZString&, const ZString&, const ZString&,
                                   int32_t defaultResult, const ZString&) override {
        Add("buttons:" + text.text.ToStdString());
        std::lock_guard<std::mutex> guard(mutex);
        // Without a scripted answer the caller's own default is returned, as if the user had just
        // confirmed the box.
        if (buttonAnswers.empty()) return defaultResult;
        int32_t answer = buttonAnswers.front();
        buttonAnswers.pop_front();
        return answer;
    }
    void EnableControls(bool enable) override { Add(enable ? "enable-controls" : "disable-controls"); }
    // Only the progress bar and the offline download button are made.
    void SetControlEnabled(ZInstallerControl control, bool enable) override {
        // The progress bar keeps only its last state and adds no entry, so its changes do not
        // disturb comparisons of the whole box list.
        if (control == ZInstallerControl::ProgressBar)
            progressBar = enable ? 1 : 0;
        else if (control == ZInstallerControl::OfflineDownloadButton)
            Add(enable ? "offline-button-on" : "offline-button-off");
        else if (control == madeControl)
            Add(std::string(enable ? "enable:" : "disable:") + std::to_string((int32_t)control));
    }
    void SetCaption(ZInstallerControl control, const ZUiCaption& caption) override {
        // Only the fact of a new caption is noted for the offline button; for the extra control
        // the text is noted too.
        if (control == ZInstallerControl::OfflineDownloadButton)
            Add("offline-caption");
        else if (control == madeControl)
            Add("caption:" + caption.text.text.ToStdString());
    }
    void RepaintWindow() override { Add("repaint"); }

    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> guard(mutex);
        boxes.push_back(entry);
    }
    std::vector<std::string> Boxes() {
        // The copy is made under the lock, so a test can look through it while the worker adds
        // more.
        std::lock_guard<std::mutex> guard(mutex);
        return boxes;
    }

    // Guards the boxes and both answer queues. A test that touches these members directly must do
    // so while no worker is running, or hold the lock.
    std::mutex mutex;
    std::vector<std::string> boxes;
    std::deque<bool> answers;
    std::deque<int32_t> buttonAnswers;
    // -1 means that the bar was never switched, 0 disabled and 1 enabled. It is atomic because it
    // is written without the mutex.
    std::atomic<int> progressBar{-1};
    // One more control the window made, whose changes are recorded.
    ZInstallerControl madeControl = ZInstallerControl::Count;
};

// The window's state comes before the engine that works on it.
struct EngineWindow {
    // The state is given the address of ui, so ui must be declared before it: members are built in
    // the order of declaration and destroyed in reverse. The host is a loopback address, so a
    // stray request stays on this machine.
    EngineWindow() : windowState(ZString("127.0.0.1:1"), &ui) {}
    RecordingUi ui;
    ZInstallerState windowState;
    ZXMLItem products{ZString("products")}; // the addon list the addon items point into
};

// The order of the base classes matters. EngineWindow is built first, so windowState exists when
// the engine's constructor receives it, and it is destroyed last, after the engine has gone.
class TestEngine : public EngineWindow, public ZInstallEngine {
public:
    TestEngine() : ZInstallEngine(windowState) {}
    // The worker must end here, while the overrides and logMutex still exist. After this body the
    // members are destroyed and virtual calls reach ZInstallEngine's own versions.
    ~TestEngine() override { StopWorker(); }

    void Log(const ZString& line) override {
        // The base version is not called, so the lines are kept in memory only.
        std::lock_guard<std::mutex> guard(logMutex);
        logs.push_back(line.ToStdString());
    }
    std::vector<std::string> Logs() {
        std::lock_guard<std::mutex> guard(logMutex);
        return logs;
    }
    bool Logged(const std::string& line) {
        // Compares whole lines, including a prefix such as "  info : "; a part of a line does not
        // match.
        for (const std::string& l : Logs())
            if (l == line) return true;
        return false;
    }
    // The recorded operation calls, e.g. "download:Name", in order.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> guard(logMutex);
        return calls;
    }
    void Record(const ZString& call) {
        std::lock_guard<std::mutex> guard(logMutex);
        calls.push_back(call.ToStdString());
    }

    // Unless live, the slow operations only record what they were asked.
    void InstallAddon(const ZString& path) override {
        if (live) return ZInstallEngine::InstallAddon(path);
        Record(ZString("addon:") + path);
    }
    void UninstallAddons(ZObjectArray<ZXMLItem>& descriptors, ZStringArray& files) override {
        if (live) return ZInstallEngine::UninstallAddons(descriptors, files);
        // Only the number of descriptors is noted, so two queued addons give "uninstall-addons:2".
        Record(ZString("uninstall-addons:") + ZString::FromInteger((uint64_t)descriptors.Count()));
    }
    bool UninstallPlugins(ZPackageItem& package) override {
        if (live) return ZInstallEngine::UninstallPlugins(package);
        // Besides the note, the interval is set to busy and the package's uninstall flag is
        // cleared. If the flag stayed set, the package would still be marked for removal on the
        // next pass of the queue.
        sleepInterval.store(kBusySleep);
        Record(ZString("uninstall:") + package.GetName());
        package.SetUninstallFlag(false);
        return true;
    }
    bool DownloadQueueItem(ZDownloadItem& item) override {
        if (live) return ZInstallEngine::DownloadQueueItem(item);
        // A package sets the busy interval and an addon the idle one, so tests can check the
        // worker's pace without a real download.
        sleepInterval.store(item.IsPackage() ? kBusySleep : kIdleSleep);
        Record(ZString("download:") + item.GetName());
        // Takes the item out of the marked downloads, as it would otherwise still be waiting after
        // a call that reported success.
        item.download.store(0);
        return true;
    }
    bool PrepareOfflineFolder() override {
        if (live) return ZInstallEngine::PrepareOfflineFolder();
        Record(ZString("offline-folder"));
        return true;
    }
    void QueueFinished() override {
        if (live) return ZInstallEngine::QueueFinished();
        Record(ZString("queue-finished"));
    }
    void InstallDownloadedPackages(ZPackageItem& package) override {
        if (live) return ZInstallEngine::InstallDownloadedPackages(package);
        Record(ZString("install-downloaded:") + package.GetName());
    }
    void AdvanceOfflineAddonDownloads(ZDownloadItem& addon) override {
        if (live) return ZInstallEngine::AdvanceOfflineAddonDownloads(addon);
        Record(ZString("advance-offline"));
    }
    void InstallBrasslePack(const ZString& path, const ZString& name) override {
        if (live) return ZInstallEngine::InstallBrasslePack(path, name);
        Record(ZString("brassle:") + path + ZString(":") + name);
    }
    void InstallFernwickAddon(const ZString& path, const ZString& name) override {
        if (live) return ZInstallEngine::InstallFernwickAddon(path, name);
        Record(ZString("fernwick:") + path + ZString(":") + name);
    }
    void SaveSettingsFiles(ZSettingsFile which) override {
        if (live) return ZInstallEngine::SaveSettingsFiles(which);
        // The position in this list is compared with the ZSettingsFile value, so the names must
        // stay in the order of its values 0 to 2. kAllSettings gives three entries, in this order.
        static const char* const names[] = {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"};
        for (int32_t i = 0; i < 3; i++)
            if (which == i || which == kAllSettings) Record(ZString("save:") + ZString::FromNarrow(names[i]));
    }
    // Unless live, the folder checks pass, so a test needs no plug-in folders.
    bool CheckVst64Folder() override { return live ? ZInstallEngine::CheckVst64Folder() : true; }
    bool CheckAddonDataPaths(int32_t index) override {
        return live ? ZInstallEngine::CheckAddonDataPaths(index) : true;
    }

    // The real operations run (downloads, installs, saves).
    bool live = false;

    // A package of the installer definition: a "files" element in folder
    // "pk", at version "1.0" unless changed.
    ZPackageItem& AddPackage(const char* name, const char* flags = "") {
        ZString packageName = ZString::FromNarrow(name);
        ZXMLItem* files = state.catalogue.installerDefinition.AddSubItem(ZString("files"));
        files->SetAttribute(ZHashedName("flags"), ZVariant(ZString::FromNarrow(flags)));
        // Settings are found by name or added, so settings a test stored under this name
        // beforehand are picked up, and a second package of the same name shares them.
        ZXMLItem* settings = state.settings.packageSettings.GetOrAddSubItemWithAttribute(
            ZString("item"), ZHashedName("name"), ZVariant(packageName));
        auto item = std::make_unique<ZPackageItem>(&state, files, settings, nullptr, packageName,
                                                   ZString("pk"), ZString::FromNarrow(flags));
        item->currentVersion = ZString("1.0");
        // The reference is taken before the item moves into the list. Only the pointer moves, so
        // the reference stays good for as long as the list keeps the item.
        ZPackageItem& ref = *item;
        state.catalogue.packageItems.Add(std::move(item));
        return ref;
    }
    // An addon of the addon list, downloaded from "/download/addons/<name>.zproduct".
    ZDownloadItem& AddAddon(const char* name) {
        // The element belongs to products and the item only points to it; products is part of
        // EngineWindow and so outlives the engine.
        ZXMLItem* element = products.AddSubItem(ZString("item"));
        element->SetAttribute(ZHashedName("name"), ZVariant(ZString::FromNarrow(name)));
        element->SetAttribute(ZHashedName("url"), ZVariant(ZString("/download/addons/") +
                                                           ZString::FromNarrow(name) + ".zproduct"));
        ZXMLItem* settings = state.settings.addonSettings.GetOrAddSubItemWithAttribute(
            ZString("item"), ZHashedName("name"), ZVariant(ZString::FromNarrow(name)));
        auto item = std::make_unique<ZDownloadItem>(&state, element, settings);
        ZDownloadItem& ref = *item;
        state.catalogue.addonItems.Add(std::move(item));
        return ref;
    }
    // A plug-in with its button.
    ZPluginEntry& AddPlugin(const char* name) {
        auto item = std::make_unique<ZPluginEntry>(&state);
        item->name = ZString::FromNarrow(name);
        item->hasButton = true;
        ZPluginEntry& ref = *item;
        state.catalogue.pluginEntries.Add(std::move(item));
        return ref;
    }

    // Guards logs and calls. It is separate from the mutex of the user interface, so logging and
    // showing a box never wait for each other.
    std::mutex logMutex;
    std::vector<std::string> logs;
    std::vector<std::string> calls;
};

} // namespace enginetest
