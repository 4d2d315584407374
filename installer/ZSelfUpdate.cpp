#include "installer/ZSelfUpdate.h"

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPackageDownload.h"
#include "installer/ZServerClient.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZHashStream.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "platform/kernel/Files.h"
#include "platform/shell/Spawn.h"

namespace {

constexpr char kCorruptVersionList[] =
    "No corresponding Tessaray version found in TESSARAYDATABASE! XML is corrupted.";

bool IsSilent(const ZInstallerState& state) {
    return state.run.SilentMode != 0;
}

// Writes the stream's bytes from its start into a file made anew. An entry
// already at the path (a file or a link planted there) is removed first, so
// the bytes land in a new file of this run and never through a link.
void WriteSetupFile(const ZString& path, ZMemoryStream& bytes) {
    if (FileExists(path)) ZFile::Delete(path);
    bytes.Seek(0, kZSeekStart);
    ZFileStream file(path, kZFileCreate | kZFileWrite);
    CopyStream(bytes, file);
    file.Close();
}

ZString CannotUpdateText(const ZString& message) {
    return ZString("Cannot perform Tessaray self update, error: ") + message +
           "\nPlease download and install Tessaray manually from:" +
           ZString::FromNarrow(kMakerWebSiteAddress) + "/downloads";
}

// Whether the setup matches the block digest list beside it: the size on
// its second line and one MD5 per 1 MiB block from its fourth. A setup
// without a list gives missingList.
bool MatchesDigestList(const ZString& path, bool missingList) {
    ZString listPath = path + ".md5";
    if (!ZFile::IsFile(listPath)) return missingList;
    ZFileStream listFile(listPath, kZFileRead);
    ZMemoryStream listBytes;
    CopyStream(listFile, listBytes);
    ZBlockList list;
    bool ok = list.Parse((const char*)listBytes.Data(), listBytes.Size()) == ZBlockList::kOk;
    ZFileStream setup(path, kZFileRead);
    ok = ok && setup.GetSize() == list.size;
    std::unique_ptr<uint8_t[]> block(new uint8_t[ZBlockList::kBlockSize]);
    for (int32_t i = 0; ok && i < ZBlockList::BlockCount(list.size); ++i) {
        int64_t n = setup.Read(block.get(), ZBlockList::kBlockSize);
        ZMD5Stream md5;
        md5.Write(block.get(), n);
        md5.Finish();
        ok = n > 0 && md5.GetDigestHex().CompareNoCase(list.digests[i]) == 0;
    }
    return ok;
}

// A setup with a digest list beside it is started only when it matches.
void VerifySetupDigestList(const ZString& path) {
    if (!MatchesDigestList(path, true))
        throw ZException(
            ZFormat(ZString("The setup \"{0}\" does not match its digest list; it is not started."), path));
}

// An existing setup is kept only when its digest list proves it whole:
// a cut or damaged one of the same name would otherwise stay for good.
bool IsVerifiedSetup(const ZString& path) {
    try {
        return FileExists(path) && MatchesDigestList(path, false);
    } catch (const ZException&) {
        return false;
    }
}

} // namespace

bool IsPlainSetupName(const ZString& name) {
    return IsPlainPathName(name, ZDotRule::NoDoubleDot);
}

void FindSelfUpdateVersion(ZInstallerState& state, ZString& version, ZString& setupName) {
    version.Clear();
    for (ZXMLItem* group = state.catalogue.versionList.GetFirstSubItem(); group; group = group->GetNext()) {
        if (group->GetName().CompareNoCase("tessaray_installers") != 0) continue;
        ZString name = group->GetRequiredAttribute(ZHashedName("name")).ToString();
        if (name.CompareNoCase("AVAILABLE_VERSIONS_PC") != 0) continue;
        ZXMLItem* last = group->GetLastSubItem();
        if (last && last->GetName().CompareNoCase("tessaray") == 0) {
            version = last->GetRequiredAttribute(ZHashedName("version")).ToString();
            setupName = last->GetRequiredAttribute(ZHashedName("setupname")).ToString();
            return;
        }
    }
    WriteLogLine(ZString(kCorruptVersionList) + " ");
    throw ZException(ZString(), ZString(kCorruptVersionList), 0);
}

namespace {

// Reads the version list from the server into the state: the newest
// version and its setup's name; a version other than this program's makes
// the program not up to date. A list that cannot be read is reported and
// changes nothing.
void ReadNewestVersion(ZInstallerState& state, ZString& setupName) {
    ZInstallerUi& ui = state.Ui();
    ZMemoryStream stream;
    ZString error = DownloadFile(state, ZString("/download/TESSARAYDATABASE.xml"), stream, false, nullptr, -1,
                                 -1, kCatalogueDocumentCeiling);
    if (!error.IsEmpty()) {
        ZString text("Could not download Tessaray version list - TESSARAYDATABASE.xml.\nPlease check your "
                     "internet connection.\n\n");
        if (!IsSilent(state)) ui.ShowErrorMessage(ZUiText(text + error), ZString());
        WriteLogLine(text);
        return;
    }
    try {
        stream.Seek(0, kZSeekStart);
        state.catalogue.versionList.Clear();
        state.catalogue.versionList.LoadXML(stream);
        ZString version;
        FindSelfUpdateVersion(state, version, setupName);
        // The name is joined to a folder and then started.
        if (!IsPlainSetupName(setupName))
            throw ZException(ZFormat(ZString("The setup name \"{0}\" is not a plain file name."), setupName));
        state.selfUpdate.newestVersion = version;
        if (version.CompareNoCase(ProgramVersion) != 0) state.selfUpdate.upToDate = 0;
    } catch (const ZException& e) {
        WriteLogLine(
            ZString("Downloaded list of available Tessaray versions is corrupt, self update will not work. "
                    "Error: ") +
            e.GetMessage());
        if (!IsSilent(state))
            ui.ShowErrorMessage(
                ZUiText(ZString("Downloaded list of available Tessaray versions is corrupt, self update will "
                                "not work. It is recommended to reinstall this app and send this message to "
                                "our support. Error: ") +
                        e.GetMessage()),
                ZString());
        state.selfUpdate.upToDate = 1;
    }
}

// Whether the update goes ahead: at once with automatic updates, else
// when the user says so.
bool UpdateWanted(ZInstallerState& state) {
    bool automatic =
        state.settings.packageSettings.GetAttributeText(ZHashedName("CheckAutoSelfUpdate"), ZString("1"))
            .ToInt() != 0;
    if (automatic) return true;
    ZString question = ZFormat(ZString("A new version {0} of ") + ProgramName +
                                   " is available.Would you like to update now ? ",
                               state.selfUpdate.newestVersion);
    return state.Ui().AskQuestion(ZUiText(question), false, ZString());
}

// Saves the downloaded setup at the setup path, or, when that fails, in
// the fallback folder below the home folder; when both fail the program
// stays as it is.
void SaveUpdateSetup(ZInstallerState& state, const ZString& setupName, ZMemoryStream& stream) {
    try {
        WriteSetupFile(state.selfUpdate.setupPath, stream);
        WriteLogLine(ZString("Tessaray  installer sucesfully copied to: ") + state.selfUpdate.setupPath);
    } catch (const ZException& e) {
        WriteLogLine(CannotUpdateText(e.GetMessage()));
        try {
            ZString folder =
                CombinePath(GetSystemPath(kSystemPathProfile), ZString("AppData/Local/Temp/") + ProgramName);
            CreatePath(folder);
            state.selfUpdate.setupPath = CombinePath(folder, setupName);
            WriteSetupFile(state.selfUpdate.setupPath, stream);
            WriteLogLine(ZString("Tessaray  installer sucesfully copied to: ") + state.selfUpdate.setupPath);
        } catch (const ZException& e2) {
            state.selfUpdate.upToDate = 1;
            state.Ui().ShowErrorMessage(ZUiText(CannotUpdateText(e2.GetMessage())), ZString());
        }
    }
}

// Downloads the new setup into the downloads folder under a progress window.
void DownloadUpdateSetup(ZInstallerState& state, const ZString& setupName) {
    state.selfUpdate.setupPath = CombinePath(GetSystemPath(kSystemPathDownloads), setupName);
    WriteLogLine(ZString("Performing Tessaray self update..."));
    // A file of that name that this run did not write is not started: it is
    // downloaded anew over it.
    if (FileExists(state.selfUpdate.setupPath))
        WriteLogLine(ZFormat(ZString("\nSetup: {0} for self update already exists; it is downloaded again."),
                             setupName));

    ZUiProgressOptions options;
    options.title = ZUiText(ZString("A new version ") + state.selfUpdate.newestVersion + " of " +
                            ProgramName + " is available. Updating now...");
    options.minimum = 0;
    options.maximum = 1;
    options.levels = 0;
    options.cancellable = false;
    options.statistics = true;
    std::unique_ptr<ZUiProgressDialog> dialog = state.Ui().CreateProgressDialog(options);
    dialog->Show();

    ZMemoryStream stream;
    ZString error = DownloadFile(state, ZString(kSetupServerFolder) + setupName, stream, true, dialog.get(),
                                 -1, -1, kSetupCeiling, false);
    stream.Seek(0, kZSeekStart);
    if (!error.IsEmpty()) {
        WriteLogLine(ZString("Download error: ") + error);
        state.selfUpdate.upToDate = 1;
    } else {
        SaveUpdateSetup(state, setupName, stream);
    }
    dialog->SetProgress(0, 1.0);
    dialog->Hide();
}

} // namespace

void CheckSelfUpdate(ZInstallerState& state) {
    if (state.offlineMode) {
        state.selfUpdate.upToDate = 1;
        return;
    }
    ZString setupName;
    ReadNewestVersion(state, setupName);
    WriteLogLine(ZString("\nTessaray update check, is this version up to date? : ") +
                 ZString::FromInteger(state.selfUpdate.upToDate) +
                 "\nTessaray currently installed version: " + ProgramVersion +
                 " Tessaray newest available version: " + state.selfUpdate.newestVersion);
    if (state.selfUpdate.upToDate) return;
    if (!UpdateWanted(state)) {
        state.selfUpdate.upToDate = 1;
        return;
    }
    DownloadUpdateSetup(state, setupName);
}

void DownloadSelfUpdateSetup(ZInstallerState& state, const ZString& setupName) {
    if (!IsPlainSetupName(setupName)) {
        WriteLogLine(ZFormat(ZString("Refused the setup name \"{0}\": not a plain file name."), setupName));
        return;
    }
    ZString path = CombinePath(state.offline.offlineFolder, setupName);
    if (IsVerifiedSetup(path)) return;
    ZMemoryStream stream;
    ZString error = DownloadFile(state, ZString(kSetupServerFolder) + setupName, stream, true, nullptr, -1,
                                 -1, kSetupCeiling, false);
    stream.Seek(0, kZSeekStart);
    if (!error.IsEmpty()) {
        WriteLogLine(ZString("Download error: ") + error + " \nsetup file: " + setupName);
        return;
    }
    try {
        WriteSetupFile(path, stream);
        WriteLogLine(ZString("Tessaray  installer sucesfully copied to: ") + path);
    } catch (const ZException& e) {
        state.Ui().ShowErrorMessage(ZUiText(ZString("Cannot save setup: ") + path + e.GetMessage()),
                                    ZString());
    }
}

int32_t LaunchSelfUpdateSetup(const ZString& path) {
    WriteLogLine(ZString("Launching new Tessaray setup for update."));
    std::string file = path.ToStdString();
    platform::EntryFacts facts;
    if (CheckAbsolutePath(path) != ZPathRefusal::None || !IsPlainSetupName(GetFileName(path)) ||
        !platform::GetLinkFacts(file, facts) || facts.kind != platform::EntryKind::File)
        throw ZException(ZFormat(ZString("The setup \"{0}\" is not a setup file; it is not started."), path));
    VerifySetupDigestList(path);
    if (int err = platform::MakeExecutable(file))
        throw ZException(ZFormat(ZString("Could not execute file \"{0}\". {1}"), path, GetErrorText(err)));

    // The path is absolute, so no search path is consulted. Nothing reaps
    // the setup: the application ends right after the launch.
    int child = 0;
    int err = platform::SpawnOwnedProgram(file, {"/silent", "/run"}, std::string(), child);
    if (err)
        throw ZException(ZFormat(ZString("Could not execute file \"{0}\". {1}"), path, GetErrorText(err)));
    WriteLogLine(ZString("Launched new Tessaray setup for update."));
    return (int32_t)child;
}

void EnableOfflineControls(ZInstallerState& state, bool enable) {
    for (ZInstallerControl control :
         {ZInstallerControl::OfflinePcInstallerCheck, ZInstallerControl::OfflineMacInstallerCheck,
          ZInstallerControl::OfflineAddonsButton, ZInstallerControl::OfflineFolderSelector,
          ZInstallerControl::InstallAllAddonsButton, ZInstallerControl::UninstallAddonsButton,
          ZInstallerControl::ManualAddonsButton})
        state.Ui().SetControlEnabled(control, enable);
}
