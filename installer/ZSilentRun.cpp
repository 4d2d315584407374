#include "installer/ZSilentRun.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZRequestPump.h"
#include "installer/ZInstallEngine.h"
#include "installer/ZInstallerDefinition.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPackageDefinitions.h"
#include "installer/ZPluginEntry.h"
#include "installer/ZServerClient.h"
#include "installer/ZSingleInstance.h"
#include "installer/ZUpdateCheck.h"
#include "io/ZFile.h"
#include "io/ZHTTPStream.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "io/ZSocketStream.h"
#include "io/ZXMLItem.h"
#include "platform/kernel/Files.h"
#include "platform/net/Sockets.h"

namespace {

// The address of a catalogue file as the download asks for it.
ZString ServerUrl(const ZInstallerState& state, const ZString& path) {
    return ZString("http://") + state.catalogueHost.ToText() + path;
}

// Reads a catalogue document. A file that cannot be downloaded is logged
// and, when required, thrown; one that cannot be parsed is always thrown.
// Both name the file.
bool ReadServerDocument(ZInstallerState& state, const char* path, ZXMLItem& document, bool required) {
    ZString name = ZString::FromNarrow(path);
    ZMemoryStream bytes;
    ZString failure = DownloadFile(state, name, bytes, false, nullptr, -1, -1, kCatalogueDocumentCeiling);
    if (!failure.IsEmpty()) {
        ZString text = ZString("Cannot download ") + ServerUrl(state, name) + ZString(": ") + failure;
        WriteLogLine(text);
        if (required) throw ZException(text, kZErrNetwork);
        return false;
    }
    bytes.Seek(0, kZSeekStart);
    try {
        document.LoadXML(bytes);
    } catch (const ZException& e) {
        throw ZException(ZString("Cannot read ") + ServerUrl(state, name) + ZString(": ") + e.GetMessage(),
                         e.GetCode());
    }
    return true;
}

// The installer definition, or a ZException that says why there is none:
// without it no plug-in can be named, and a run that installs nothing must
// not pass for one that succeeded.
void LoadDefinitionForRun(ZInstallerState& state) {
    static constexpr char kText[] = "/download/ZInstallerDefinition.install";
    ZString failure;
    try {
        LoadInstallerDefinition(state, &failure);
    } catch (const ZException& e) {
        // Only the text form's reader lets its failure through.
        throw ZException(ZString("Cannot read ") + ServerUrl(state, ZString(kText)) + ZString(": ") +
                             e.GetMessage(),
                         e.GetCode());
    }
    if (state.catalogue.installerDefinition.GetFirstSubItem()) return;
    throw ZException(ZString("No installer definition: ") + failure, kZErrData);
}

void LoadSettingsDocument(const ZString& folder, ZXMLItem& document, ZString& path, const char* name) {
    ZString root = document.GetName();
    path = CombinePath(folder, ZString::FromNarrow(name));
    if (ZFile::IsFile(path)) {
        try {
            document.LoadFile(path);
        } catch (const ZException& e) {
            document.Clear();
            WriteLogLine(ZString("Cannot read ") + path + ZString(": ") + e.GetMessage());
        }
    }
    document.SetName(root);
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

// An HTML page or any other document in place of the database lists no
// package; the run would then look for files that are not there.
void CheckPackageDatabase(const ZInstallerState& state) {
    for (ZXMLItem* item = state.catalogue.packageDatabase.GetFirstSubItem(); item; item = item->GetNext())
        if (item->GetName().CompareNoCase("packages") == 0) return;
    throw ZException(ZString("The package database ") +
                         ServerUrl(state, ZString("/download/ZINSTALLERDATABASE.xml")) +
                         ZString(" lists no package (its root element is <") +
                         state.catalogue.packageDatabase.GetName() + ZString(">)."),
                     kZErrData);
}

std::unique_ptr<ZPluginEntry> MakePluginEntry(ZInstallerState& state, ZXMLItem& element) {
    ZString name = element.GetRequiredAttribute(ZHashedName("name")).ToString();
    auto entry = std::make_unique<ZPluginEntry>(&state);
    entry->name = name;
    entry->definition = &element;
    entry->flags = element.GetAttributeText(ZHashedName("flags"), ZString());
    entry->all = element.GetAttributeText(ZHashedName("all"), ZString()).ToInt() != 0 ? 1 : 0;
    ZString components = element.GetValue().ToString();
    if (!components.IsEmpty()) components.Split(';', entry->components);
    entry->settingsElement = state.settings.pluginSettings.GetOrAddSubItemWithAttribute(
        ZString("item"), ZHashedName("name"), ZVariant(name));
    entry->installed = ReadMark(entry->settingsElement, "Installed");
    return entry;
}

void CreatePluginEntries(ZInstallerState& state) {
    state.catalogue.pluginEntries.Clear();
    for (ZXMLItem* category = state.catalogue.installerDefinition.GetFirstSubItem(); category;
         category = category->GetNext()) {
        if (category->GetName().CompareNoCase("category") != 0) continue;
        for (ZXMLItem* element = category->GetFirstSubItem(); element; element = element->GetNext()) {
            if (element->GetName().CompareNoCase("item") != 0) continue;
            auto entry = MakePluginEntry(state, *element);
            // Without a window, the silent list decides; the entry needs a
            // button for requests to be built for it.
            entry->hasButton = true;
            state.catalogue.pluginEntries.Add(std::move(entry));
        }
    }
}

void ReadPackageItemVersions(ZInstallerState& state) {
    for (int32_t i = 0; i < state.catalogue.packageItems.Count(); i++) {
        ZPackageItem& package = *state.catalogue.GetPackageItem(i);
        ReadPackageVersions(package, state.settings.checkBeta);
        if (package.installed.load() == 0 || package.currentVersion.IsEmpty())
            package.SetCurrentPackageVersion(true);
    }
}

bool LoadCatalogueForRun(ZInstallerState& state, ZString* offlineReason) {
    if (TestConnection(state, offlineReason)) return false;
    LoadDefinitionForRun(state);
    ZXMLItem products;
    if (ReadServerDocument(state, "/download/PRODUCTSX.xml", products, false)) {
        ZString server = products.GetAttributeText(ZHashedName("server"), ZString());
        if (!server.IsEmpty()) state.SetDownloadHostFromAddonList(server);
    }
    CreatePathMacros(state);
    ReadServerDocument(state, "/download/ZINSTALLERDATABASE.xml", state.catalogue.packageDatabase, true);
    CheckPackageDatabase(state);
    LoadPackageDefinitions(state);
    ReadPackageItemVersions(state);
    CreatePluginEntries(state);
    if (state.catalogue.pluginEntries.Count() == 0)
        throw ZException(ZString("The installer definition lists no plug-in."), kZErrData);
    return true;
}

namespace {

// The names of the list that no plug-in entry carries.
ZStringArray UnknownPlugins(const ZInstallerState& state, const ZStringArray& names) {
    ZStringArray unknown;
    for (const ZString& name : names) {
        bool found = false;
        for (const ZPluginEntry* plugin : state.catalogue.pluginEntries)
            found |= plugin->name.CompareNoCase(name) == 0;
        if (!found) unknown.Add(name);
    }
    return unknown;
}

ZString PluginNames(const ZInstallerState& state) {
    ZStringArray names;
    for (const ZPluginEntry* plugin : state.catalogue.pluginEntries)
        names.Add(plugin->name);
    return names.Join(ZString(", "));
}

// The system's reason why a connection to the server fails ("Connection
// refused"), which the connection test's text leaves out; empty when a
// second try connects or the name does not resolve.
ZString ConnectFailureText(const ZServerAddress& server) {
    const ZString& name = server.host;
    uint16_t port = server.PortOrDefault();
    ZString text;
    int64_t timeout = platform::GetSocketTimeoutMs();
    if (ZNetworkLimit* limit = ZNetworkLimit::OfThisThread()) timeout = limit->TimeLeft(timeout);
    if (timeout <= 0) return text;
    CatchAll("ConnectFailureText", [&] {
        ZHostAddress host;
        ResolveHostAddress(host, name);
        int fd = platform::CreateTcpSocket();
        if (fd == platform::kInvalidSocket) return;
        int error = platform::ConnectSocket(fd, host.address, port, (int)timeout);
        platform::CloseSocket(fd);
        if (error != 0) text = GetErrorText(error);
    });
    return text;
}

// Loads the catalogue and checks the named plug-ins; the result code, with
// the reason in the report when it is not kSilentRunDone.
int32_t PrepareRun(ZInstallerState& state, const ZSilentRunOptions& options, ZSilentRunReport& report) {
    try {
        ZString offline;
        if (!LoadCatalogueForRun(state, &offline)) {
            // Offline, nothing of the catalogue is read here: an uninstall
            // could not find what to remove either.
            report.reason = ZString("The server ") + options.serverHost.ToText() +
                            ZString(" cannot be reached: ") + offline;
            if (offline.Find(ZString("Could not connect")) >= 0) {
                ZString why = ConnectFailureText(state.downloadHost);
                if (!why.IsEmpty()) report.reason = report.reason + ZString(" ") + why + ZString(".");
            }
            return kSilentRunOffline;
        }
    } catch (const ZException& e) {
        report.reason = e.GetMessage();
        return kSilentRunError;
    }
    ZStringArray unknown = UnknownPlugins(state, options.plugins);
    if (unknown.Count() == 0) return kSilentRunDone;
    report.reason =
        ZString::FromNarrow(unknown.Count() == 1 ? "Unknown plug-in name: " : "Unknown plug-in names: ") +
        unknown.Join(ZString(", ")) + ZString(". The catalogue has: ") + PluginNames(state) + ZString(".");
    return kSilentRunUsage;
}

// What a run changed: the installed marks of plug-ins and packages, and
// the packages' versions.
struct Marks {
    std::vector<uint8_t> plugins, packages;
    std::vector<ZString> versions;

    static Marks Take(const ZInstallerState& state) {
        Marks marks;
        for (const ZPluginEntry* plugin : state.catalogue.pluginEntries)
            marks.plugins.push_back(plugin->installed.load());
        for (int32_t i = 0; i < state.catalogue.packageItems.Count(); i++) {
            const ZPackageItem* package = state.catalogue.GetPackageItem(i);
            marks.packages.push_back(package->installed.load());
            marks.versions.push_back(package->currentVersion);
        }
        return marks;
    }
};

void FillSummary(const ZInstallerState& state, const Marks& before, const Marks& after,
                 ZSilentRunReport& report) {
    // An installed package that now has another version updated the
    // plug-ins on it; one installed again as it was changed nothing.
    bool updated = false;
    for (size_t i = 0; i < before.packages.size(); i++) {
        const ZPackageItem* package = state.catalogue.GetPackageItem((int32_t)i);
        if (!before.packages[i] && after.packages[i]) report.packagesInstalled.Add(package->GetName());
        if (before.packages[i] && !after.packages[i]) report.packagesRemoved.Add(package->GetName());
        updated |= before.packages[i] && after.packages[i] && before.versions[i] != after.versions[i];
    }
    for (size_t i = 0; i < before.plugins.size(); i++) {
        const ZPluginEntry* plugin = state.catalogue.pluginEntries.At((int32_t)i);
        if (state.run.SilentPluginList.FindNoCase(plugin->name) < 0) continue;
        bool was = before.plugins[i] != 0, is = plugin->installed.load() != 0;
        if (!was && is)
            report.installed.Add(plugin->name);
        else if (was && !is)
            report.removed.Add(plugin->name);
        else if (was && updated)
            report.updated.Add(plugin->name);
        else
            report.unchanged.Add(plugin->name);
    }
}

// The packages whose download an observer may watch: their names and
// cache files, taken before the worker starts so that the waiting thread
// never reads what the worker writes.
struct WatchedPackage {
    const ZDownloadItem* item;
    ZString name;
    ZString file;
};

void Observe(ZInstallEngine& engine, const std::vector<WatchedPackage>& watched,
             ZSilentRunObserver& observer) {
    ZSilentRunProgress progress;
    progress.status = engine.GetStatusText();
    progress.progress = engine.GetProgress();
    const ZDownloadItem* current = engine.state.work.currentDownload.load();
    for (const WatchedPackage& package : watched) {
        if (package.item != current) continue;
        progress.package = package.name;
        CatchAll("Observe", [&] {
            if (ZFile::IsFile(package.file)) progress.bytes = ZFile::GetSize(package.file);
        });
    }
    observer.Progress(progress);
}

ZString TimedOutReason(const ZSilentRunOptions& options, const ZString& where) {
    WriteLogLine(ZString("The silent run timed out."));
    return ZFormat(ZString("The run did not end within {0} seconds; it was at: {1}"),
                   (options.timeoutMs + 999) / 1000, where);
}

// Taken before the worker starts: the worker sets the items' local files.
std::vector<WatchedPackage> WatchList(ZInstallEngine& engine) {
    std::vector<WatchedPackage> watched;
    for (int32_t i = 0; i < engine.state.catalogue.packageItems.Count(); i++) {
        const ZPackageItem* package = engine.state.catalogue.GetPackageItem(i);
        watched.push_back({package, package->GetName(), engine.CachedPackageFile(*package)});
    }
    return watched;
}

// Waits for the worker's end or the deadline.
int32_t WaitForWorker(ZInstallEngine& engine, const std::vector<WatchedPackage>& watched,
                      const ZSilentRunOptions& options, std::chrono::steady_clock::time_point start,
                      ZSilentRunReport& report) {
    int32_t turns = 0;
    // The status as the deadline found it: once it has passed, the worker's
    // waits end and their failures take the status over.
    ZString lastStatus = engine.GetStatusText();
    bool ended = WaitForInstallWorker(engine, start + std::chrono::milliseconds(options.timeoutMs), [&] {
        if (options.observer && ++turns % 2 == 0) Observe(engine, watched, *options.observer);
        lastStatus = engine.GetStatusText();
    });
    if (!ended) {
        report.reason = TimedOutReason(options, lastStatus);
        return kSilentRunTimedOut;
    }
    if (options.observer) Observe(engine, watched, *options.observer);
    return kSilentRunDone;
}

// Makes the request of the command line and works it off; the result code.
int32_t RunRequest(ZInstallEngine& engine, const ZSilentRunOptions& options,
                   std::chrono::steady_clock::time_point start, ZSilentRunReport& report) {
    ZInstallerState& state = engine.state;
    engine.CompleteSilentPluginList();
    Marks before = Marks::Take(state);
    if (options.uninstall) {
        engine.RequestUninstall();
    } else {
        // The installed packages come up to the catalogue's versions first;
        // the end of that queue makes the install request of the list.
        bool updating = CheckForUpdates(state, false);
        RemoveStalePackageFiles(state);
        if (!updating) engine.RequestInstallChange(false, false);
    }

    int32_t result = kSilentRunDone;
    if (!engine.HasQueuedWork()) {
        // Nothing was queued: the request said why in the log, and no worker
        // would ever end a queue that does not exist.
        report.note = options.uninstall
                          ? ZString("Nothing to uninstall: the plug-ins are not installed.")
                          : ZString("Nothing to install or change: the plug-ins are installed.");
        WriteLogLine(report.note);
    } else {
        std::vector<WatchedPackage> watched = WatchList(engine);
        engine.StartWorker();
        result = WaitForWorker(engine, watched, options, start, report);
        engine.StopWorker();
    }
    if (result == kSilentRunDone) result = SilentOperationResult(engine, report.reason);
    FillSummary(state, before, Marks::Take(state), report);
    return result;
}

// The network waits of a run end with it: no single one may outlast the
// run's own time-out.
class SocketTimeoutForRun {
public:
    explicit SocketTimeoutForRun(int64_t timeoutMs) : previous(platform::GetSocketTimeoutMs()) {
        platform::SetSocketTimeoutMs((int)std::clamp<int64_t>(timeoutMs, 1, previous));
    }
    ~SocketTimeoutForRun() { platform::SetSocketTimeoutMs(previous); }

private:
    int previous;
};

// The run over a state of its own: settings, catalogue, request, worker.
int32_t RunOverState(const ZSilentRunOptions& options, ZInstallerUi* ui,
                     std::chrono::steady_clock::time_point start, ZSilentRunReport& out) {
    ZInstallerState state(options.serverHost, ui);
    state.settings.dataFolder = out.dataFolder;
    state.run.SilentMode = 1;
    state.run.UninstallSwitch = options.uninstall ? 1 : 0;
    state.run.SilentPluginList = options.plugins;
    UnseenProgressBar progressBar;
    if (!state.work.progressReporter.progressBar && !state.work.progressReporter.progressWindow)
        state.work.progressReporter.progressBar = &progressBar;
    state.settings.vst64PluginsPath = options.vstFolder;
    state.settings.vst3CustomPath = options.vst3Folder;
    state.settings.aaxCustomPath = options.aaxFolder;
    LoadSettingsDocuments(state.settings);
    ZInstallEngine engine(state);
    LimitSilentEngine(engine, options.attempts, options.retryPauseMs,
                      start + std::chrono::milliseconds(options.timeoutMs), options.timeoutMs);
    ZNetworkLimit::Join network(engine.network);
    int32_t result = PrepareRun(state, options, out);
    if ((result == kSilentRunOffline || result == kSilentRunError) && engine.network.IsPastDeadline()) {
        result = kSilentRunTimedOut;
        out.reason = TimedOutReason(options, ZString("reading the catalogue: ") + out.reason);
    }
    if (result == kSilentRunDone) result = RunRequest(engine, options, start, out);
    if (!out.reason.IsEmpty()) WriteLogLine(ZString("Error: ") + out.reason);
    engine.SaveSettingsFiles(kAllSettings);
    return result;
}

// Nobody is at a window to see what escaped the run: its reason goes to
// the report and the log, with the exit code of a run that broke.
int32_t RunOverStateCaught(const ZSilentRunOptions& options, ZInstallerUi* ui,
                           std::chrono::steady_clock::time_point start, ZSilentRunReport& out) {
    try {
        return RunOverState(options, ui, start, out);
    } catch (const ZException& e) {
        out.reason = e.GetMessage();
    } catch (const std::bad_alloc&) {
        out.reason = ZString("Out of memory.");
    } catch (const std::exception& e) {
        out.reason = ZString::FromUTF8(e.what());
    }
    WriteLogLine(ZString("Error: ") + out.reason);
    return kSilentRunError;
}

// Why a folder to install into cannot be one: empty when it is a folder we
// may write into, or when the nearest folder that exists above it is.
ZString FolderFault(const char* kind, const ZString& folder) {
    if (folder.IsEmpty()) return ZString();
    std::string path = folder.ToStdString();
    while (!path.empty()) {
        platform::EntryFacts facts;
        if (platform::GetEntryFacts(path, facts)) {
            ZString existing = ZString::FromUTF8(path);
            if (facts.kind != platform::EntryKind::Folder)
                return ZFormat(ZString("The {0} folder {1} cannot be a folder: {2} is a file."),
                               ZString::FromNarrow(kind), folder, existing);
            if (::access(path.c_str(), W_OK | X_OK) != 0)
                return ZFormat(ZString("The {0} folder {1} cannot be written: {2}: {3}"),
                               ZString::FromNarrow(kind), folder, existing, GetLastErrorText());
            return ZString();
        }
        if (errno != ENOENT && errno != ENOTDIR)
            return ZFormat(ZString("The {0} folder {1} cannot be reached: {2}"), ZString::FromNarrow(kind),
                           folder, GetLastErrorText());
        size_t slash = path.find_last_of('/');
        path = slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
        if (path == "/") break;
    }
    return ZString();
}

// The install folders the run was given, checked before anything is
// fetched: a file where a folder must be would otherwise fail the run only
// after other packages were installed.
int32_t CheckInstallFolders(const ZSilentRunOptions& options, ZSilentRunReport& out) {
    const std::pair<const char*, const ZString*> folders[] = {
        {"VST", &options.vstFolder}, {"VST3", &options.vst3Folder}, {"AAX", &options.aaxFolder}};
    for (const auto& folder : folders) {
        out.reason = FolderFault(folder.first, *folder.second);
        if (!out.reason.IsEmpty()) {
            WriteLogLine(ZString("Error: ") + out.reason);
            return kSilentRunUsage;
        }
    }
    return kSilentRunDone;
}

} // namespace

void LoadSettingsDocuments(ZSettingsState& settings) {
    const ZString& folder = settings.dataFolder;
    LoadSettingsDocument(folder, settings.addonSettings, settings.addonSettingsPath, "Settings.xml");
    LoadSettingsDocument(folder, settings.packageSettings, settings.packageSettingsPath,
                         "SettingsPackage.xml");
    LoadSettingsDocument(folder, settings.pluginSettings, settings.pluginSettingsPath, "SettingsPlugins.xml");
}

void LimitSilentEngine(ZInstallEngine& engine, int32_t attempts, uint32_t retryPauseMs,
                       std::chrono::steady_clock::time_point deadline, int64_t timeoutMs) {
    engine.attempts.limit = attempts;
    engine.attempts.firstPauseMs = retryPauseMs;
    engine.attempts.maxPauseMs = std::max<uint32_t>(retryPauseMs, 8000);
    engine.network.SetDeadline(
        deadline, ZFormat(ZString("The run's time of {0} seconds is up."), (timeoutMs + 999) / 1000));
}

bool WaitForInstallWorker(ZInstallEngine& engine, std::chrono::steady_clock::time_point deadline,
                          const std::function<void()>& eachTurn) {
    while (engine.worker && !engine.worker->Wait(100)) {
        // Nobody runs a loop meanwhile: the worker's questions are served here.
        PumpRequests();
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (eachTurn) eachTurn();
        // "/uninstall" with nothing installed ends without a queue.
        if (engine.state.work.quitFlag.load() != 0) break;
    }
    return true;
}

int32_t SilentOperationResult(ZInstallEngine& engine, ZString& reason) {
    ZWorkStatus& work = engine.state.work;
    if (work.operationFailed.load() == 0) return kSilentRunDone;
    AcquireLock guard(work.statusLock);
    reason = work.failureReason.IsEmpty() ? work.statusText : work.failureReason;
    return kSilentRunFailed;
}

int32_t RunSilentInstall(const ZSilentRunOptions& options, ZInstallerUi* ui, ZSilentRunReport* report) {
    ZSilentRunReport ownReport;
    ZSilentRunReport& out = report ? *report : ownReport;
    out = ZSilentRunReport();
    auto start = std::chrono::steady_clock::now();
    out.dataFolder = options.dataFolder.IsEmpty() ? ZModule::GetDataPath_User(ZString("Downloader"), false)
                                                  : options.dataFolder;
    CreatePath(out.dataFolder);
    // Before the log: a second run must not rewrite the first one's.
    ZInstanceLock instance;
    if (!AcquireSingleInstance(instance, out.dataFolder, out.reason)) {
        out.result = kSilentRunBusy;
        return kSilentRunBusy;
    }
    bool ownLog = !IsLogOpen();
    if (ownLog) OpenLogFile(out.dataFolder);

    WriteLogLine(ZString("\nCreating Tessaray instance ..."));
    SocketTimeoutForRun socketTimeout(options.timeoutMs);
    int32_t result = CheckInstallFolders(options, out);
    if (result == kSilentRunDone) result = RunOverStateCaught(options, ui, start, out);
    out.result = result;
    WriteLogLine(ZString("\nClosing the Tessaray, error code: ") + ZString::FromInteger((uint64_t)result));
    if (ownLog) CloseLogFile();
    return result;
}
