/*
 * Builds and tears down the installer state and offers a few shared steps on it. Both constructors
 * settle on a server and on a user interface that is never null; SetDownloadHostFromAddonList may
 * later replace the download host, while the catalogue host stays. Teardown drops the items before
 * the documents they point into.
 */
#include "installer/ZInstallerState.h"

#include "io/ZLog.h"

const char kDefaultServerHost[] = "download.corvimont.example";
const char kSupportEmailAddress[] = "support@corvimont.example";
const char kMakerWebSiteAddress[] = "https://www.corvimont.example";

namespace {

// Built on first use and shared by the states that were given no interface, so none of them owns
// it.
ZNullInstallerUi& NullUi() {
    static ZNullInstallerUi ui;
    return ui;
}

} // namespace

ZServerAddress ZInstallerState::DefaultServer() {
    return ZServerAddress{ZString::FromNarrow(kDefaultServerHost), 0};
}

ZInstallerState::ZInstallerState(const ZServerAddress& server, ZInstallerUi* ui)
    : architectureIndex(GetUsedCPULevel()), downloadHost(server), catalogueHost(server),
      ui(ui ? ui : &NullUi()) {}

ZInstallerState::ZInstallerState(const ZString& serverHost, ZInstallerUi* ui)
    : ZInstallerState(ZServerAddress::FromText(serverHost), ui) {}

void ZSettingsState::Refresh(ZDownloadItem& item) {
    AcquireLock guard(settingsLock);
    item.RefreshStatus();
}

void ZSettingsState::Refresh(ZPluginEntry& plugin) {
    AcquireLock guard(settingsLock);
    plugin.UpdateStatus();
}

ZCatalogueState::~ZCatalogueState() {
    packageItems.Clear();
    addonItems.Clear();
    pluginEntries.Clear();
}

ZInstallerState::~ZInstallerState() {
    // Items point into the settings documents too: they go first.
    catalogue.packageItems.Clear();
    catalogue.addonItems.Clear();
    catalogue.pluginEntries.Clear();
}

void ZInstallerState::SetUi(ZInstallerUi* newUi) {
    ui = newUi ? newUi : &NullUi();
}

bool ZInstallerState::SetDownloadHostFromAddonList(const ZString& server) {
    bool safe = !server.IsEmpty();
    for (int32_t i = 0; safe && i < server.Length(); ++i) {
        ZChar c = server.CharAt(i);
        safe = c > 32 && c != '/';
    }
    // Parsed into a local, so a text that fails halfway leaves downloadHost untouched.
    ZServerAddress address;
    std::string unusedError;
    safe = safe && ZServerAddress::Parse(server.ToStdString(), address, unusedError);
    if (safe)
        downloadHost = address;
    else
        WriteLogLine(ZString("Refused the download server \"") + server + "\" of the addon list.");
    WriteLogLine(ZString("Download server: ") + downloadHost.ToText());
    return safe;
}

// The by-value parameter is the working copy. With {a} = "/x" and {b} = "{a}/y", "{b}/z" becomes
// "{a}/y/z" and then "/x/y/z".
ZString ZInstallerState::ApplyPathSubstitution(ZString text) const {
    text.ReplaceAll(catalogue.pathMacroNames, catalogue.pathMacroValues);
    return text;
}
