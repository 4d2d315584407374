/*
 * Installs Brassle packs and product addons, both of them large resource libraries, and keeps the
 * folders they are extracted into. Each installer works on its own copy of the caller's progress
 * reporter, opens the library, extracts the parts its definition lists and collects a record of
 * them in an XML log. That log is saved as the last step, so an install that throws leaves none
 * behind. Packs go to the Brassle factory folder, which has a configurable path with a fallback,
 * while product addons need a sample root and a per-user data folder before extraction starts.
 */
#include "installer/ZSiblingAddons.h"

#include <memory>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZProgressReporter.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZHashStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZModule.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetNames.h"
#include "presets/ZPresetTreeMerger.h"

namespace {

constexpr char kBrassleConfigFile[] = "BrassleConfig.xml";
constexpr int64_t kPackReadSize = 1048576;

// Saves an install log; a failure to save never fails the install.
void SaveInstallLog(const ZXMLItem& log, const ZString& addonPath) {
    // The log takes its name from the addon's file name without the folder, so addons with the
    // same file name share one log file. Exceptions of other types are reported, but do not reach
    // the installer either.
    try {
        log.SaveXMLFile(CombinePath(GetInstallLogPath(), GetFileName(addonPath) + ".xml"), false);
    } catch (const ZException&) {
        // The addon is installed; only its removal later misses the log.
    } catch (...) {
        ReportUnknownException(ZFormat(ZString("SYSTEM EXCEPTION! {0}"), ZString("Save installation log")));
    }
}

void TestBrasslePack(ZProgressReporter& reporter, const ZString& packPath) {
    ZFileStream digestFile(packPath + ".md5", kZFileRead);
    ZString expectedDigest = ZStream::ReadRequiredLine(digestFile);
    // The order of the two reads matters: the digest is on the first line and the size on the
    // second.
    int64_t expectedSize = ZStream::ReadRequiredLine(digestFile).ToInt64();
    reporter.Update(ZFormat(ZString("Testing pack {0}"), GetFileName(packPath)), 0,
                    (double)(expectedSize - 1), 0, true);
    ZFileStream pack(packPath, kZFileRead);
    int64_t size = pack.GetSize();
    // The size is compared first because it costs nothing, while the digest needs the whole pack
    // to be read.
    if (size != expectedSize)
        throw ZException(
            ZString(),
            ZFormat(ZString("Brassle pack is corrupt, size should be {0} but is {1}."), expectedSize, size),
            0);
    ZMD5Stream md5;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPackReadSize]);
    for (;;) {
        int64_t n = pack.Read(buffer.get(), kPackReadSize);
        if (n > 0) md5.Write(buffer.get(), n);
        // A read that does not fill the buffer marks the end of the pack. With 2500000 bytes the
        // reads give 1048576, 1048576 and 402848, and the third ends the loop after it was hashed.
        // A pack that is an exact multiple of the buffer ends with a read of nothing.
        if (n < kPackReadSize) break;
        reporter.AddProgress((double)n, false);
    }
    // The digest is complete only after Finish, so it must come before GetDigestHex.
    md5.Finish();
    ZString digest = md5.GetDigestHex();
    // Hex digits count as equal in upper and lower case, so either spelling in the ".md5" file
    // will do.
    if (digest.CompareNoCase(expectedDigest) != 0)
        throw ZException(
            ZString(),
            ZFormat(ZString("Brassle pack is corrupt, MD5 does not match, should be {0} but is {1}."),
                    expectedDigest, digest),
            0);
}

} // namespace

ZString GetBrassleFactoryPath() {
    try {
        ZXMLItem config;
        config.LoadFile(ZModule::GetDataPath_File_User(ZString(kBrassleConfigFile), false));
        // A config that cannot be loaded and one without a "Path" attribute both end in the catch
        // below, which supplies the default folder.
        return MakeAbsolutePath(config.GetRequiredAttribute(ZHashedName("Path")).ToString());
    } catch (const ZException&) {
        return CombinePath(GetFileDirectory(GetSystemPath(kSystemPathProgramFiles)), ZString("Brassle"));
    }
}

void SetBrassleFactoryPath(const ZString& path) {
    ZString file = ZModule::GetDataPath_File_User(ZString(kBrassleConfigFile), false);
    ZXMLItem config;
    try {
        config.LoadFile(file);
    } catch (const ZException&) {
        // A config that is absent or unreadable is replaced by a fresh document. One that loads
        // keeps its other attributes, since only "Path" is set.
        config.Clear();
    }
    // Set after loading, so that a document that was just cleared gets its root name as well.
    config.SetName(ZString("BrassleConfig"));
    config.SetAttribute(ZHashedName("Path"), ZVariant(MakeAbsolutePath(path)));
    config.SaveXMLFile(file, false);
}

void EnsureSampleRoot(ZInstallerState& state) {
    ZInstallerUi& ui = state.Ui();
    // With a root already set the user is not asked, so the installers can call this each time.
    if (!ui.GetSampleRoot().IsEmpty()) return;
    ui.ShowInformation(
        ZUiText::Markup(ZString(
            "<l1><cgreen>Sample root folder hasn't been selected yet, please do that "
            "now.</cgreen></l1><p><p>Sample "
            "root defines the main path for samples and sample banks. By placing all factory content in a "
            "single "
            "folder the plugin always knows where the data is, since these may be referenced from various "
            "places. "
            "It is recommended to use a high-speed SSD drive for this data for optimal performance.")),
        ZString());
    ZString folder;
    if (ui.ChooseFolder(ZString("SampleRoot"), ZString("Select sample root path"), ZString(), 1, folder) &&
        !folder.IsEmpty()) {
        try {
            ui.SetSampleRoot(folder);
        } catch (const ZException& e) {
            ui.ShowErrorMessage(ZUiText(e.GetMessage()), ZString("Error"));
        }
        return;
    }
    // Reached when the user cancels the dialog or returns an empty folder. The exception ends the
    // install that asked for the root.
    throw ZException(ZString(), ZString("Sample root folder needs to be specified first."), 0);
}

ZString GetProductDataFolder(const ZString& id, bool create) {
    ZString name;
    // The two IDs with names of their own are matched without regard to case. Any other ID gets
    // the suffix: "Abc" becomes "AbcDevices".
    if (id.CompareNoCase("Fernwick") == 0)
        name = ZString("FernwickInstruments");
    else if (id.CompareNoCase("Quillmod") == 0)
        name = ZString("Corvimont Quillmod/ActivePresets");
    else
        name = id + "Devices";
    ZString user = ZModule::GetDataPath_User(name, false);
    if (ZFile::IsDirectory(user)) return user;
    ZString global = ZModule::GetDataPath_Global(name);
    if (ZFile::IsDirectory(global)) {
        // The machine-wide content is copied only while the user has no such folder; later calls
        // return the user's copy above. This happens whether or not create is set, which matters
        // only when neither folder exists.
        CopyPathRecursive(global, user);
        return user;
    }
    if (create) {
        CreatePath(user);
        return user;
    }
    return ZString();
}

void InstallBrasslePack(ZProgressReporter* reporter, const ZString& packPath, const ZString& name) {
    // Works on a copy, so a null reporter needs no further checks and the caller's own object is
    // not changed here.
    ZProgressReporter progress = reporter ? *reporter : ZProgressReporter();
    ZXMLItem log(ZString("Installation"));
    try {
        // The test comes before the library is opened, so a corrupt pack is refused before
        // anything is extracted. A pack without an ".md5" file beside it is installed untested.
        if (FileExists(packPath + ".md5")) TestBrasslePack(progress, packPath);
        progress.Update(ZFormat(ZString("Installing pack {0}"), GetFileName(packPath)), 0, 1, 0, true);
        ZString factory = GetBrassleFactoryPath();
        ZLargeResourceLibrary library;
        library.Open(packPath);
        log.SetAttribute(ZHashedName("type"), ZVariant(ZString("Brassle")));
        log.SetAttribute(ZHashedName("name"), ZVariant(name));
        ZXMLItem* record = log.GetOrAddSubItem(ZString("Brassle"));
        ZProgressReporter extraction = progress;
        library.ExtractFiles(factory, &extraction, &library.GetDefinition(), record, false);
    } catch (const ZException& e) {
        // The wrapper puts the pack's path in front of the reason, so failures of the test, the
        // opening and the extraction all name the pack.
        throw ZException(
            ZString(), ZFormat(ZString("Error installing pack '{0}'.\n\n{1}"), packPath, e.GetMessage()), 0);
    }
    SaveInstallLog(log, packPath);
}

void InstallFernwickAddon(ZInstallerState& state, const ZString& addonPath, ZProgressReporter* reporter,
                          const ZString& name) {
    ZProgressReporter progress = reporter ? *reporter : ZProgressReporter();
    // Asked for before the addon is opened, so a user who declines stops the install before
    // presets or files have changed.
    EnsureSampleRoot(state);
    ZLargeResourceLibrary library;
    library.Open(addonPath);
    ZXMLItem& definition = library.GetDefinition();
    ZString pluginId = definition.GetAttributeText(ZHashedName("PluginID"), ZString("Fernwick"));
    // The ID names a folder and a file of the user's data root.
    if (!IsPlainPathName(pluginId, ZDotRule::NoDoubleDot))
        throw ZException(
            ZString(),
            ZFormat(ZString("The addon '{0}' names the plug-in \"{1}\", which is not a plain name."),
                    addonPath, pluginId),
            0);
    ZString presetStore = ZModule::GetDataPath_File_User(pluginId + ".presets", false);
    // With create set the result is a folder rather than the empty text, so the extraction below
    // has a destination.
    ZString devices = GetProductDataFolder(pluginId, true);

    // Each of the three sections is optional, and an addon without one skips that step. Merged
    // presets are not entered in the install log, which lists devices and samples only.
    if (ZXMLItem* presets = definition.FindSubItem(ZString("Presets"))) {
        ZXMLItem existing;
        existing.LoadFile(presetStore);
        // Both trees are normalized before the merge, so that their names are in the same form
        // when they are matched.
        NormalizePresetNames(existing);
        NormalizePresetNames(*presets);
        // Presets the user already has stay as they are.
        GetPresetTreeMerger().MergePresets(existing, *presets, 0, 0, false, false);
        existing.SaveZBXFile(presetStore, true);
    }

    ZXMLItem log(ZString("Installation"));
    // The type is the plug-in's ID here, whereas a pack's log carries the fixed type "Brassle".
    log.SetAttribute(ZHashedName("type"), ZVariant(pluginId));
    log.SetAttribute(ZHashedName("name"), ZVariant(name));
    if (ZXMLItem* deviceRoot = definition.FindSubItem(ZString("Devices"))) {
        progress.SetLevelText(ZString("Installing devices"), false);
        ZProgressReporter extraction = progress;
        // The log's "Devices" element is created only when the addon has that section, and the
        // extraction gets it to fill in. Samples are handled the same way.
        library.ExtractFiles(devices, &extraction, deviceRoot, log.GetOrAddSubItem(ZString("Devices")), true);
    }
    if (ZXMLItem* sampleRoot = definition.FindSubItem(ZString("Samples"))) {
        progress.SetLevelText(ZString("Installing samples"), false);
        ZProgressReporter extraction = progress;
        library.ExtractFiles(state.Ui().GetSampleRoot(), &extraction, sampleRoot,
                             log.GetOrAddSubItem(ZString("Samples")), false);
    }
    SaveInstallLog(log, addonPath);
}
