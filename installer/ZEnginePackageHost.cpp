/*
 * Runs the installation or removal of one package for the engine. The host copies paths, macros
 * and the installed version from the settings and the catalogue when it is built, and passes the
 * installer's log lines, status and questions on to the ZWorkHost. InstallEnginePackage fills a
 * request from the item, publishes the item as current while InstallPackage works, and then marks
 * it by the outcome in the request.
 */
#include "installer/ZPackageInstall.h"

#include "base/ZException.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "installer/ZWorkHost.h"
#include "io/ZLog.h"

ZEnginePackageHost::ZEnginePackageHost(ZWorkHost& work, const ZSettingsState& settings,
                                       const ZCatalogueState& catalogue)
    : work(work) {
    if (settings.dataFolder.Length()) recordFolder = CombinePath(settings.dataFolder, ZString("Uninstall"));
    // An empty setting leaves the host's own starting path in place, which CheckVst64Folder reads
    // from here.
    if (!settings.vst64PluginsPath.IsEmpty()) vstPath = settings.vst64PluginsPath;
    vst3CustomPath = settings.vst3CustomPath;
    aaxCustomPath = settings.aaxCustomPath;
    macroNames = catalogue.pathMacroNames;
    macroValues = catalogue.pathMacroValues;
    installedVersion = settings.installedVersion;
}

void ZEnginePackageHost::Log(const ZString& line) {
    work.Log(line);
}

void ZEnginePackageHost::ReportStatus(const ZString& text, float position) {
    work.ReportStatus(text, true, position);
}

int32_t ZEnginePackageHost::AskQuestionWithButtons(const ZString& title, const ZString& text,
                                                   const ZStringArray& buttons) {
    // The log says what led to the question before anyone answers it.
    FlushLogLines();
    ZString labels[3];
    // Missing buttons stay empty labels, and more than three are cut off.
    for (int32_t i = 0; i < 3 && i < buttons.Count(); i++)
        labels[i] = buttons.At(i);
    // A box nobody can answer (silent mode) gives up rather than retry for ever.
    return work.Ui().AskQuestionWithButtons(ZUiText::Markup(text), labels[0], labels[1], labels[2], 3, title);
}

bool ZEnginePackageHost::IsSilent() const {
    return work.IsSilent();
}

void ZEnginePackageHost::SavePackageSettings() {
    work.SaveSettingsFiles(kPackageSettings);
}

void InstallEnginePackage(ZWorkHost& work, ZWorkStatus& status, ZSettingsState& settings,
                          ZPackageInstaller& installer, ZPackageItem& item, const ZString& localFile,
                          bool uninstall, bool keepInstalled, float progressPosition) {
    ZPackageRequest request;
    request.name = item.GetName();
    request.localFile = localFile;
    request.components = item.components;
    request.version = item.currentVersion;
    if (item.catalogueElement)
        request.definitionName = item.catalogueElement->GetAttributeText(ZHashedName("name"));
    request.installed = item.installed.load() != 0;
    installer.installVST = status.interfaceSwitches[0].load();
    installer.installVST3 = status.interfaceSwitches[1].load();
    installer.installAAX = status.interfaceSwitches[2].load();
    status.currentDownload.store(&item);
    status.currentInstallItem.store(&item);
    // While this is 1, IsDownloadPending reports no package as due, so none is started beside this
    // one.
    status.installationRunning.store(1);
    item.RefreshStatus();
    auto done = [&] {
        status.installationRunning.store(0);
        status.currentInstallItem.store(nullptr);
        status.currentDownload.store(nullptr);
    };
    try {
        InstallPackage(installer, request, uninstall, keepInstalled, progressPosition);
    } catch (const ZException&) {
        // The shared status must be cleared on failure too, or no package would become due again.
        // The marks below are skipped, so the item keeps its installed state.
        done();
        throw;
    }
    done();
    if (request.definitionName.CompareNoCase("Kernel") == 0 && !uninstall) {
        settings.installedVersion = installer.host.installedVersion;
        ZUiCaption caption;
        caption.text = ZUiText(installer.host.versionCaption);
        work.Ui().SetCaption(ZInstallerControl::VersionCaption, caption);
    }
    {
        AcquireLock guard(settings.settingsLock);
        // The mark follows request.installed as it stands after the call, not the uninstall
        // argument, so a removal can leave the package marked as installed.
        if (request.installed)
            item.MarkInstalled();
        else
            item.MarkUninstalled();
    }
}
