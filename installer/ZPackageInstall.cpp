/*
 * Drives the install or removal of one package. InstallPackage opens the package library, or on
 * uninstall the saved record, has UpdateSelectedComponentsAndPaths stamp "enabled" and
 * "currentpath" into that XML tree, refuses entry names that leave the destination, and then hands
 * the tree to InstallPackageFiles. The tree is the shared state: an install saves it as the
 * ".state" record that a later uninstall loads. Progress and log lines go through the host, whose
 * default hooks only record them. CheckPackageFile stands apart and reads a package through
 * without installing it.
 */
#include "installer/ZPackageInstall.h"

#include <cstdint>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZPackageInstallParts.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZXMLItem.h"

using namespace packageinstall;

void ZPresetMerger::MergeInstalledPresets(const ZString& path, ZStream& bytes, const ZDateTime& time,
                                          ZString& report) {
    // A registered service takes over the whole merge, including the report. Without one, only the
    // path and the stream's size are noted, and the report stays as the caller passed it.
    if (ZPresetMergeService* service = GetPresetMergeService()) {
        service->MergeInstalledPresets(bytes, nullptr, path, time, report);
        return;
    }
    calls.Add(path + ZString(":") + ZString::FromSignedInteger(bytes.GetSize()));
}

ZPackageHost::ZPackageHost() {
    // These are starting values. InstallPackage reads them on each run, so a host with other
    // folders must set them before that call.
    vstPath = CombinePath(GetSystemPath(kSystemPathProfile), ZString(".vst"));
    userDataRoot = GetSystemPath(kSystemPathUserData);
    // Folders are made when something is written into them, not here.
    recordFolder = CombinePath(userDataRoot, ZString("Uninstall"));
    registerFile = CombinePath(userDataRoot, ZString("InstallerComponents.xml"));
}

ZString ZPackageHost::DefaultVst3Folder() {
    return CombinePath(GetSystemPath(kSystemPathProfile), ZString(".vst3"));
}

ZString ZPackageHost::DefaultAaxFolder() {
    return CombinePath(GetSystemPath(kSystemPathUserData), ZString("AAX"));
}

void ZPackageHost::Log(const ZString& line) {
    recorded.Add(ZString("log:") + line);
}

void ZPackageHost::ReportStatus(const ZString& text, float) {
    recorded.Add(ZString("status:") + text);
}

int32_t ZPackageHost::AskQuestionWithButtons(const ZString&, const ZString& text, const ZStringArray&) {
    recorded.Add(ZString("box:") + text);
    // Tested first because front() on an empty deque is undefined behaviour.
    if (boxAnswers.empty()) return 3;
    int32_t answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

ZString ZPackageHost::ApplyPathSubstitution(const ZString& path) const {
    // Works on a copy, so UpdateSelectedComponentsAndPaths can store the result in "currentpath"
    // while "destination" keeps its macros for the next run.
    ZString result = path;
    result.ReplaceAll(macroNames, macroValues); // bounded passes: a self-naming value cannot loop
    return result;
}

// The 1 MiB copy buffer and both streams are made once here and live as long as the installer, so
// they carry over from package to package.
ZPackageInstaller::ZPackageInstaller(ZPackageHost& host)
    : host(host), copyBuffer(std::make_unique<uint8_t[]>(kCopyBufferSize)),
      entryStream(std::make_unique<ZResourceFileStream>()), fileStream(std::make_unique<ZFileStream>()) {}

// Defaulted here and not in the header, where the two stream classes are only declared: unique_ptr
// needs the complete type to delete its object.
ZPackageInstaller::~ZPackageInstaller() = default;

// Duplicates are simply appended again; Contains gives the same answer either way.
void ZPackageInstaller::InstalledFiles::Add(const std::string& utf8Path) {
    // A NUL would split the name in two (the system sees only its first part).
    if (utf8Path.find('\0') != std::string::npos) return;
    names.append(utf8Path);
    names.push_back('\0');
}

// Finds whole names only. The appended NUL pins the end of the match, and the test of the
// character before it pins the start. With "/a/bc" stored, a search for "c" hits at index 4, but
// index 3 holds 'b', so the search goes on and ends in false.
bool ZPackageInstaller::InstalledFiles::Contains(const std::string& utf8Path) const {
    if (utf8Path.find('\0') != std::string::npos) return false;
    std::string closed = utf8Path;
    closed.push_back('\0');
    for (size_t at = names.find(closed); at != std::string::npos; at = names.find(closed, at + 1))
        if (at == 0 || names[at - 1] == '\0') return true;
    return false;
}

void ZPackageInstaller::Status(const ZString& text) {
    if (!host.IsSilent()) host.ReportStatus(text, progressPosition);
}

void ZPackageInstaller::Status(const char* what, const ZString& path) {
    if (!host.IsSilent()) host.ReportStatus(ZString::FromNarrow(what) + path, progressPosition);
}

bool IsSafeAbsoluteFolder(const ZString& path) {
    return CheckAbsolutePath(path, ZStepRule::SystemSteps) == ZPathRefusal::None;
}

// ---------------------------------------------------------------------------

void UpdateSelectedComponentsAndPaths(ZPackageInstaller& installer, ZXMLItem& root) {
    // Two kinds of package are told apart by the root's name. One without "Plugins" in it is
    // enabled whole, each "copy" included, with folders taken from "destination". For the others
    // the three install switches decide part by part.
    ZPackageHost& host = installer.host;
    host.Log(ZString("UpdateSelectedComponentsAndPaths"));
    host.Log(ZString(" VST Enabled: ") + ZString::FromInteger(installer.installVST));
    host.Log(ZString(" VST3 Enabled: ") + ZString::FromInteger(installer.installVST3));
    host.Log(ZString(" AAX Enabled: ") + ZString::FromInteger(installer.installAAX));
    ZString name = TextAttr(root, "name");
    if (!name.ContainsNoCase("Plugins")) {
        root.SetAttribute(ZHashedName("currentpath"),
                          host.ApplyPathSubstitution(RequiredText(root, "destination")));
        root.SetAttribute(ZHashedName("enabled"), ZString("1"));
        for (ZXMLItem* copy = root.GetFirstSubItem(); copy; copy = copy->GetNext()) {
            if (!copy->GetName().EqualsNoCase("copy")) continue;
            copy->SetAttribute(ZHashedName("enabled"), ZString("1"));
            copy->SetAttribute(ZHashedName("currentpath"),
                               host.ApplyPathSubstitution(RequiredText(*copy, "destination")));
        }
        return;
    }
    root.SetAttribute(ZHashedName("enabled"), ZString::FromNarrow(installer.installVST ? "1" : "0"));
    // With VST off only "enabled" changes; "currentpath" keeps whatever the tree already held.
    if (installer.installVST) root.SetAttribute(ZHashedName("currentpath"), host.vstPath);
    for (ZXMLItem* copy = root.GetFirstSubItem(); copy; copy = copy->GetNext()) {
        if (!copy->GetName().EqualsNoCase("copy")) continue;
        ZString copyName = RequiredText(*copy, "name");
        ZString folder = host.ApplyPathSubstitution(RequiredText(*copy, "destination"));
        // The VST3 tag is tested first, so a name carrying both tags counts as VST3. A copy with
        // neither tag is left as it is. A custom folder is used as given, without macro
        // substitution.
        if (copyName.ContainsNoCase("(VST3)")) {
            copy->SetAttribute(ZHashedName("enabled"),
                               ZString::FromNarrow(installer.installVST3 ? "1" : "0"));
            if (installer.installVST3)
                copy->SetAttribute(ZHashedName("currentpath"),
                                   host.vst3CustomPath.Length() ? host.vst3CustomPath : folder);
        } else if (copyName.ContainsNoCase("(AAX)")) {
            copy->SetAttribute(ZHashedName("enabled"), ZString::FromNarrow(installer.installAAX ? "1" : "0"));
            if (installer.installAAX)
                copy->SetAttribute(ZHashedName("currentpath"),
                                   host.aaxCustomPath.Length() ? host.aaxCustomPath : folder);
        }
    }
}

// ---------------------------------------------------------------------------

void InstallPackage(ZPackageInstaller& installer, ZPackageRequest& request, bool uninstall,
                    bool keepInstalled, float progressPosition) {
    ZPackageHost& host = installer.host;
    host.Log(ZString::FromNarrow(uninstall ? "\nUNINSTALLING package" : "\nINSTALLING package") +
             request.localFile);
    installer.Status(
        ZFormat(ZString::FromNarrow(uninstall ? "Uninstalling package {0}..." : "Installing package {0}..."),
                request.localFile));
    installer.enabledItems = request.components;
    installer.progressPosition = progressPosition;
    try {
        // The name becomes a file name in the record folder.
        if (!IsPlainPathName(request.name, ZDotRule::NoDoubleDot))
            throw ZException(ZFormatter(ZString("Invalid package name \"{0}\".")).Arg(request.name));
        // A package named "Kernel" gets the record "Kernel.state". Install and uninstall must
        // build the same path, or the record would not be found again.
        ZString recordPath = CombinePath(host.recordFolder, request.name + ZString(".state"));
        ZLargeResourceLibrary library;
        ZXMLItem record;
        ZXMLItem* definition = nullptr;
        if (!uninstall) {
            library.Open(request.localFile);
            definition = &library.GetDefinition();
            UpdateSelectedComponentsAndPaths(installer, *definition);
            // Checked before the record is written, so a refused package leaves neither files nor
            // a new record behind.
            RefuseEntriesOutside(*definition, TextAttr(*definition, "currentpath"));
            // Set before the save below, so the record carries both attributes and an uninstall
            // sees them too.
            if (request.name.EqualsNoCase("USER_PRESETS_BYPLUGIN") && request.components.Count() > 0) {
                definition->SetAttribute(ZHashedName("detectitems"), ZString("1"));
                definition->SetAttribute(ZHashedName("detectitemsnoMBpostfix"), ZString("1"));
            }
            CreatePath(host.recordFolder);
            // Saved before any file is installed: if the install stops halfway, there is already a
            // record from which an uninstall can work.
            definition->SaveXMLFile(recordPath, false);
        } else {
            record.LoadFile(recordPath);
            definition = &record;
            UpdateSelectedComponentsAndPaths(installer, *definition);
        }
        // The record is read back from disk, so its names are checked again before anything is
        // removed.
        if (uninstall) RefuseEntriesOutside(*definition, TextAttr(*definition, "currentpath"));
        InstallPackageFiles(installer, *definition, uninstall ? nullptr : &library, uninstall);
        // The library is local to this block, so the installer must not keep a pointer to it. The
        // handler below clears it for the same reason.
        installer.library = nullptr;
        installer.Status(ZFormat(ZString::FromNarrow(uninstall ? "Package {0} uninstalled sucessfully."
                                                               : "Package {0} installed sucessfully."),
                                 request.name));
        host.Log(ZString("  success"));
        if (uninstall) {
            // The caller decides whether the package still counts as installed once its files are
            // removed.
            request.installed = keepInstalled;
        } else {
            request.installed = true;
            if (request.definitionName.EqualsNoCase("Kernel")) {
                host.installedVersion = request.version.Left(5);
                host.versionCaption = ZString("Plugin v") + host.installedVersion;
            }
        }
    } catch (const ZException& e) {
        // The exception goes on to the caller with request.installed unchanged; the settings save
        // and the closing status are skipped.
        installer.library = nullptr;
        host.Log(ZString("  Exception ") + e.GetMessage());
        throw;
    }
    try {
        host.SavePackageSettings();
    } catch (const ZException&) {
        // The host logs a failed save; the package is installed either way.
    }
    installer.Status(
        ZFormat(ZString::FromNarrow(uninstall ? "Unistallation of {0} package finished successfully."
                                              : "Installation of {0} package finished successfully."),
                request.localFile));
}

namespace {

// Reads every file entry below the item to its end.
void ReadEntriesWhole(ZLargeResourceLibrary& library, ZXMLItem& parent, std::vector<uint8_t>& buffer) {
    static const ZHashedName kStart("filestart");
    static const ZHashedName kSize("filesize");
    for (ZXMLItem* item = parent.GetFirstSubItem(); item; item = item->GetNext()) {
        // An item lacking either attribute has no data of its own, but its children are still
        // visited below.
        if (item->HasAttribute(kStart) && item->HasAttribute(kSize)) {
            int64_t expected = item->GetAttributeText(kSize).ToInt64();
            auto entry = library.OpenFileStream(*item);
            int64_t total = 0;
            // The bytes are only counted, so one buffer serves the whole recursion. An entry with
            // "filesize" 100 whose stream ends after 60 bytes leaves total at 60 and is reported
            // as incomplete.
            for (int64_t got; (got = entry->Read(buffer.data(), (int64_t)buffer.size())) > 0;)
                total += got;
            if (total != expected)
                throw ZException(ZFormat(ZString("Resource library entry \"{0}\" is incomplete."),
                                         item->GetAttributeText(ZHashedName("path"))),
                                 kZErrData);
        }
        ReadEntriesWhole(library, *item, buffer);
    }
}

} // namespace

bool CheckPackageFile(const ZString& path, ZString& failure) {
    try {
        ZLargeResourceLibrary library;
        library.Open(path);
        std::vector<uint8_t> buffer(ZLargeResourceLibrary::kTransferSize);
        ReadEntriesWhole(library, library.GetDefinition(), buffer);
        return true;
    } catch (const ZException& e) {
        // Only here is failure written; on success it keeps its old value. Exceptions of other
        // types pass through to the caller.
        failure = e.GetMessage();
        return false;
    }
}
