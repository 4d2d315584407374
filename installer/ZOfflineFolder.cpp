/*
 * Fills the offline installation folder in a fixed order: addon files, packages, the package
 * database, then the program's setups. PrepareOfflineFolder bundles its arguments into one
 * Preparation, settles the target folder and turns a ZException that reaches it into an error box
 * and a false result. Prepare runs the steps and moves the progress on, to 0.8 before the packages
 * and 0.9 after the database's turn has come. The cancel flag in the shared offline state is
 * polled between files and steps; a cancelled run leaves what it has copied in place.
 */
#include "installer/ZOfflineFolder.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "installer/ZOfflineData.h"
#include "installer/ZWorkHost.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"

namespace {

// One preparation: where it reports, who fetches the setups, and the parts
// of the state it reads.
struct Preparation {
    // References only: the caller's objects must outlive the one PrepareOfflineFolder call that
    // uses them.
    ZWorkHost& host;
    ZOfflineHost& setups;
    ZCatalogueState& catalogue;
    const ZSettingsState& settings;
    ZOfflineState& offline;
};

// Polled between files, so a cancel waits until the copy in hand has ended.
bool Cancelled(const Preparation& p) {
    return p.offline.offlineCancelFlag.load();
}

// The file name at the end of a catalogue "url"; refused unless it is a
// plain name, since it is joined to the offline folder.
ZString CatalogueFileName(const ZString& url) {
    // Everything after the last slash: "a/b/x.zip" gives "x.zip". Without a slash the search
    // yields -1, the start becomes 0 and the whole url is the name.
    ZString name = url.Mid(url.FindLastChar('/') + 1, url.Length());
    if (!IsSafePathName(name))
        throw ZException(ZFormat(
            ZString(
                "The catalogue names the file \"{0}\", which is not a plain file name; nothing was copied."),
            url));
    return name;
}

// The addon files (and their updates) of the addons the offline folder
// takes, with their total size in the download folder.
int64_t CollectAddonFiles(Preparation& p, ZStringArray& files) {
    ZWorkHost& host = p.host;
    ZCatalogueState& catalogue = p.catalogue;
    ZOfflineState& offline = p.offline;
    int64_t total = 0;
    for (int32_t i = 0; i < catalogue.addonItems.Count(); i++) {
        ZDownloadItem* addon = catalogue.addonItems.At(i);
        ZString name = addon->GetName();
        // Names match without regard to case. The scan goes on after a match, so a name listed
        // twice adds its files twice, to the total and to the list alike.
        for (int32_t n = 0; n < offline.offlineAddonNames.Count(); n++) {
            if (offline.offlineAddonNames.At(n).CompareNoCase(name) != 0) continue;
            ZString file = CatalogueFileName(
                addon->catalogueElement->GetRequiredAttribute(ZHashedName("url")).ToString());
            ZString path = CombinePath(p.settings.downloadFolder, file);
            int64_t size = ZFile::GetSize(path);
            // A missing file adds nothing (its size is -1).
            if (size >= 0)
                total += size;
            else
                host.ShowErrorMessage(ZString("Cannot obtain size of file: ") + path);
            files.Add(file);
            // All updates of the addon go along, not just a chosen one. A missing update adds no
            // size and shows no error here, but stays in the list.
            for (ZXMLItem* update : addon->updates) {
                ZString updateFile =
                    CatalogueFileName(update->GetRequiredAttribute(ZHashedName("url")).ToString());
                int64_t updateSize = ZFile::GetSize(CombinePath(p.settings.downloadFolder, updateFile));
                if (updateSize > 0) total += updateSize;
                files.Add(updateFile);
            }
        }
    }
    return total;
}

// Copies the included addons' files from the download folder. False when
// there is nothing to copy or the user cancelled.
bool CopyAddonFiles(Preparation& p, const ZString& folder) {
    ZWorkHost& host = p.host;
    CreatePath(folder);
    ZStringArray files;
    int64_t total = CollectAddonFiles(p, files);
    // Stopping here also keeps the progress below from dividing by zero.
    if (total == 0) {
        host.ShowErrorMessage(ZString(
            "No downloded addon available, user deleted? Please download offline installation data again."));
        return false;
    }
    double start = host.GetProgress();
    int64_t copied = 0;
    // Declared outside the try so that the handler can name the file that failed, be it the addon
    // file or its .md5 list.
    ZString source;
    try {
        for (int32_t i = 0; i < files.Count(); i++) {
            if (Cancelled(p)) return false;
            source = CombinePath(p.settings.downloadFolder, files.At(i));
            host.Log(ZString("Copying file: ") + source + " to " + folder);
            ZFile::CopyFile(source, CombinePath(folder, files.At(i)));
            // Counted before source turns into the .md5 path, since the total holds no .md5 sizes.
            copied += ZFile::GetSize(source);
            // With start 0.5 and half the bytes copied this gives 0.5 + 0.8 * 0.5 * 0.5 = 0.7.
            // With all bytes copied it gives 0.9, which the cap lowers to 0.8, where the package
            // step begins.
            double progress = start + 0.8 * (1.0 - start) * (double)copied / (double)total;
            if (progress > 0.8) progress = 0.8;
            host.ReportStatus(ZString("Copying file : ") + source + " to " + folder, true, progress);
            host.Log(ZString("Success!"));
            source = source + ".md5";
            host.Log(ZString("Copying file: ") + source + " to " + folder);
            ZFile::CopyFile(source, CombinePath(folder, files.At(i) + ".md5"));
            host.Log(ZString("Success!"));
        }
    } catch (const ZException& e) {
        host.ShowErrorMessage(ZString("Error copying file: ") + source + " to folder " + folder + " " +
                              e.GetMessage());
    }
    return true;
}

// Clears the packages of an earlier preparation, so that none dropped from the catalogue stays
// behind. A failed deletion is shown and the copying goes on.
void DeletePackageFolder(ZWorkHost& host, const ZString& folder) {
    ZString packages = CombinePath(folder, ZString("PKG"));
    if (!FileExists(packages)) return;
    try {
        host.Log(ZString("Target folder: ") + packages + " exists, deleting it.");
        ZFile::DeleteFolder(packages);
        host.Log(ZString("Target folder: ") + packages + " successfully deleted.\n");
    } catch (const ZException& e) {
        host.ShowErrorMessage(ZString("Error deleting target folder: ") + packages + " " + e.GetMessage());
    }
}

// Copies every package and its block list. False when cancelled.
bool CopyPackages(Preparation& p, const ZString& folder) {
    ZWorkHost& host = p.host;
    ZCatalogueState& catalogue = p.catalogue;
    for (int32_t i = 0; i < catalogue.packageItems.Count(); i++) {
        if (Cancelled(p)) return false;
        ZPackageItem* package = catalogue.GetPackageItem(i);
        ZString subfolder = package->GetFolder(false);
        // Checked before a path is built from it; a refusal ends the whole preparation.
        if (CheckRelativePath(subfolder) != ZPathRefusal::None)
            throw ZException(
                ZFormat(ZString("The package {0} names the folder \"{1}\", which leaves the offline folder."),
                        package->GetName(), subfolder));
        ZString fileName = CatalogueFileName(package->GetURL());
        ZString target = CombinePath(folder, subfolder);
        CreatePath(target);
        // The download stores the path of a package's file in localFile. When that is empty, the
        // same place is rebuilt from the data folder, the package's folder and the file name.
        ZString local = package->localFile.IsEmpty()
                            ? CombinePath(CombinePath(p.settings.dataFolder, subfolder), fileName)
                            : package->localFile;
        ZString targetFile = CombinePath(target, fileName);
        ZFile::CopyFile(local, targetFile);
        host.Log(ZString("File: ") + local + " successfully copied to: " + targetFile);
        // The block list must travel along: the download code checks a local file against the .md5
        // beside it.
        ZFile::CopyFile(local + ".md5", targetFile + ".md5");
        host.Log(ZString("File: ") + local + ".md5 successfully copied to: " + targetFile + ".md5");
    }
    return true;
}

// Setups of the program whose names do not carry the version.
void DeleteOtherSetups(const ZString& folder, const ZString& version) {
    ZStringArray files;
    ZFile::GetFileList(false, true, folder, folder, false, files);
    for (int32_t i = 0; i < files.Count(); i++) {
        const ZString& name = files.At(i);
        // With version "2_7", "Tessaray_2_6_setup.exe" is deleted and "Tessaray_2_7_setup.exe" is
        // kept. A file without the prefix or without one of the three endings is left alone.
        if (name.Find(ZTextRef("Tessaray_")) < 0) continue;
        if (name.Find(ZTextRef("_setup.exe")) <= 0 && name.Find(ZTextRef("_setupmac.zip")) <= 0 &&
            name.Find(ZTextRef("_setupmac.pkg")) <= 0)
            continue;
        if (name.Find(version) >= 0) continue;
        ZFile::Delete(CombinePath(folder, name));
    }
}

void DownloadSetup(Preparation& p, const ZString& name, double progress, double share) {
    ZWorkHost& host = p.host;
    host.ReportStatus(ZString("Downloading setup: ") + name + " ...", true, progress);
    p.setups.DownloadSetup(name);
    // The progress is read again after the download, so the share is added to whatever value the
    // download left.
    host.ReportStatus(ZString("Setup: ") + name + " downloaded succesfully.", true,
                      host.GetProgress() + share);
}

bool Prepare(Preparation& p, const ZString& folder) {
    ZWorkHost& host = p.host;
    ZCatalogueState& catalogue = p.catalogue;
    ZOfflineState& offline = p.offline;
    ZString rule;
    for (int32_t i = 0; i < 289; i++)
        rule.AppendChar('=');
    host.Log(rule);
    host.Log(ZString("\nCopying packages to destination offline folder..."));

    // The addon files already lie in the download folder, so they are copied only when the target
    // is another one.
    if (folder.CompareNoCase(p.settings.downloadFolder) != 0 && offline.offlineAddonNames.Count() > 0 &&
        !CopyAddonFiles(p, folder))
        return false;

    DeletePackageFolder(host, folder);
    host.ReportStatus(ZString("Copying packages to ") + folder, true, 0.8);
    if (!CopyPackages(p, folder)) return false;
    host.Log(ZString("\nAll packages successfully copied to target offline folder."));
    host.ReportStatus(ZString("All packages successfully copied to target offline folder"), true, 0.9);

    // Needed when no earlier step has created the folder, as with no addons to copy and an empty
    // package list.
    CreatePath(folder);
    catalogue.packageDatabase.SaveZBXFile(CombinePath(folder, ZString::FromNarrow(kOfflineDatabaseFile)),
                                          true);
    host.Log(ZString("\nFile INSTALLERDATABASE.zbx successfully copied."));

    // The version the server offers, its first '.' as '_'; this program's
    // own when no check has found one.
    ZString version = p.setups.NewestVersion();
    if (version.IsEmpty()) version = ProgramVersion;
    int32_t dot = version.FindChar('.');
    // "2.7" becomes "2_7", as in "Tessaray_2_7_setup.exe".
    if (dot >= 0) version = version.Left(dot) + "_" + version.Mid(dot + 1, version.Length());
    // Checked before the deletion, so that a run cancelled by now keeps the older setups.
    if (Cancelled(p)) return false;
    DeleteOtherSetups(folder, version);

    bool pc = offline.offlinePcSetupWanted.load() != 0;
    bool mac = offline.offlineMacSetupWanted.load() != 0;
    // One setup adds 0.05 to the progress, two add 0.025 each, so the sum is the same.
    double share = pc && mac ? 0.025 : 0.05;
    if (pc) DownloadSetup(p, ZFormat(ZString("Tessaray_{0}_setup.exe"), version), 0.9, share);
    if (Cancelled(p)) return false;
    if (mac)
        DownloadSetup(p, ZFormat(ZString("Tessaray_{0}_setupmac.zip"), version), host.GetProgress(), share);
    return !Cancelled(p);
}

} // namespace

bool PrepareOfflineFolder(ZWorkHost& host, ZOfflineHost& setups, ZCatalogueState& catalogue,
                          const ZSettingsState& settings, ZOfflineState& offline) {
    Preparation p{host, setups, catalogue, settings, offline};
    try {
        // The setting's default is the download folder; the setup download
        // writes into the setting's folder.
        ZString& folder = offline.offlineFolder;
        // Written through the reference into the shared state, so the default stays set after this
        // call.
        if (folder.IsEmpty()) folder = settings.downloadFolder;
        if (folder.IsEmpty()) throw ZException(ZString("No offline installation folder has been chosen."));
        return Prepare(p, folder);
    } catch (const ZException& e) {
        host.ShowErrorMessage(
            ZFormat(ZString("  Exception when copying to offline folder {0} "), e.GetMessage()));
        // Sets the text alone; the progress value is not to change, hence the false.
        host.ReportStatus(e.GetMessage(), false, 0.0);
        return false;
    }
}
