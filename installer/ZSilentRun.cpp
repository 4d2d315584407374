#include "installer/ZSilentRun.h"

#include <chrono>
#include <thread>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZInstallEngine.h"
#include "installer/ZInstallerDefinition.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPackageDefinitions.h"
#include "installer/ZPluginEntry.h"
#include "installer/ZServerClient.h"
#include "io/ZFile.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "io/ZXMLItem.h"

namespace {

bool ReadServerDocument(ZInstallerState& state, const char* path, ZXMLItem& document) {
    ZMemoryStream bytes;
    ZString failure = DownloadFile(state, ZString::FromNarrow(path), bytes, false);
    if (!failure.IsEmpty()) {
        WriteLogLine(ZString("Cannot download ") + ZString::FromNarrow(path) + ZString(": ") + failure);
        return false;
    }
    bytes.Seek(0, kZSeekStart);
    document.LoadXML(bytes);
    return true;
}

void LoadSettingsDocument(ZXMLItem& document, ZString& path, const char* name) {
    path = CombinePath(LogFolder, ZString::FromNarrow(name));
    if (!ZFile::IsFile(path)) return;
    try {
        document.LoadFile(path);
    } catch (const ZException& e) {
        WriteLogLine(ZString("Cannot read ") + path + ZString(": ") + e.GetMessage());
    }
}

uint8_t ReadMark(ZXMLItem* settings, const char* name) {
    ZHashedName key = ZHashedName::FromNarrow(name);
    return settings && settings->HasAttribute(key) && settings->GetAttribute().ToInt() != 0 ? 1 : 0;
}

// The window's progress bar exists in a silent run too, only nobody sees
// it; the addon installers need one to report to.
class UnseenProgressBar : public ZProgressBarService {
public:
    void SetRange(double, double, double value, bool) override { this->value = value; }
    void SetValue(double value, bool) override { this->value = value; }
    void AddValue(double amount) override { value += amount; }
    double value = 0.0;
};

} // namespace

void CreatePluginEntries(ZInstallerState& state) {
    state.pluginEntries.Clear();
    for (ZXMLItem* category = state.installerDefinition.GetFirstSubItem(); category;
         category = category->GetNext()) {
        if (category->GetName().CompareNoCase("category") != 0) continue;
        for (ZXMLItem* element = category->GetFirstSubItem(); element; element = element->GetNext()) {
            if (element->GetName().CompareNoCase("item") != 0) continue;
            ZString name = element->GetRequiredAttribute(ZHashedName("name")).ToString();
            auto entry = std::make_unique<ZPluginEntry>(&state);
            entry->name = name;
            entry->definition = element;
            entry->flags = element->GetAttributeText(ZHashedName("flags"), ZString());
            entry->all = element->GetAttributeText(ZHashedName("all"), ZString()).ToInt() != 0 ? 1 : 0;
            ZString components = element->GetValue().ToString();
            if (!components.IsEmpty()) components.Split(';', entry->components);
            entry->settingsElement = state.pluginSettings.GetOrAddSubItemWithAttribute(
                ZString("item"), ZHashedName("name"), ZVariant(name));
            entry->installed = ReadMark(entry->settingsElement, "Installed");
            // Without a window, the silent list decides; the entry needs a
            // control for requests to be built for it.
            static char placeholder;
            entry->button = reinterpret_cast<ZControl*>(&placeholder);
            state.pluginEntries.Add(std::move(entry));
        }
    }
}

bool LoadCatalogueForRun(ZInstallerState& state) {
    if (TestConnection(state)) return false;
    LoadInstallerDefinition(state);
    ZXMLItem products;
    if (ReadServerDocument(state, "/download/PRODUCTSX.xml", products)) {
        ZString server = products.GetAttributeText(ZHashedName("server"), ZString());
        if (!server.IsEmpty()) state.SetDownloadHostFromAddonList(server);
    }
    CreatePathMacros(state);
    if (!ReadServerDocument(state, "/download/ZINSTALLERDATABASE.xml", state.packageDatabase))
        throw ZException(ZString("Cannot read the package database."), 0);
    LoadPackageDefinitions(state);
    for (int32_t i = 0; i < state.packageItems.Count(); i++) {
        ZPackageItem& package = *state.GetPackageItem(i);
        ReadPackageVersions(package, state.checkBeta);
        if (package.installed.load() == 0 || package.currentVersion.IsEmpty())
            package.SetCurrentPackageVersion(true);
    }
    CreatePluginEntries(state);
    return true;
}

int32_t RunSilentInstall(const ZSilentRunOptions& options, ZInstallerUi* ui) {
    if (LogFolder.IsEmpty()) LogFolder = ZModule::GetDataPath_User(ZString("Downloader"), false);
    CreatePath(LogFolder);
    bool ownLog = !IsLogOpen();
    if (ownLog) OpenLogFile(LogFolder);

    SilentMode = 1;
    UninstallSwitch = options.uninstall ? 1 : 0;
    SilentPluginList = options.plugins;
    WriteLogLine(ZString("\nCreating Tessaray instance ..."));

    int32_t result = kSilentRunDone;
    {
        ZInstallerState state(options.serverHost, ui);
        UnseenProgressBar progressBar;
        if (!state.progressReporter.progressBar && !state.progressReporter.progressWindow)
            state.progressReporter.progressBar = &progressBar;
        state.vst64PluginsPath = options.vstFolder;
        state.vst3CustomPath = options.vst3Folder;
        LoadSettingsDocument(state.addonSettings, state.addonSettingsPath, "Settings.xml");
        LoadSettingsDocument(state.packageSettings, state.packageSettingsPath, "SettingsPackage.xml");
        LoadSettingsDocument(state.pluginSettings, state.pluginSettingsPath, "SettingsPlugins.xml");
        ZInstallEngine engine(state);
        try {
            if (!LoadCatalogueForRun(state) && !options.uninstall) {
                WriteLogLine(ZString("The server cannot be reached."));
                result = kSilentRunOffline;
            }
        } catch (const ZException& e) {
            WriteLogLine(e.GetMessage());
            result = kSilentRunError;
        }
        if (result == kSilentRunDone) {
            engine.CompleteSilentPluginList();
            engine.StartWorker();
            if (options.uninstall)
                engine.RequestUninstall();
            else
                engine.RequestInstallChange(false, false);
            auto start = std::chrono::steady_clock::now();
            while (!engine.worker->Wait(100)) {
                auto waited = std::chrono::steady_clock::now() - start;
                if (std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() >
                    options.timeoutMs) {
                    WriteLogLine(ZString("The silent run timed out."));
                    result = kSilentRunTimedOut;
                    break;
                }
                // "/uninstall" with nothing installed ends without a queue.
                if (state.quitFlag.load() != 0) break;
            }
            engine.StopWorker();
            if (result == kSilentRunDone && state.operationFailed.load() != 0) result = kSilentRunFailed;
        }
        engine.SaveSettingsFiles(kAllSettings);
    }
    WriteLogLine(ZString("\nClosing the Tessaray, error code: ") + ZString::FromInteger((uint64_t)result));
    if (ownLog) CloseLogFile();
    return result;
}
