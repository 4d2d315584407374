#include "installer/ZPackageInstall.h"

#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZQuantity.h"
#include "installer/ZPackageInstallParts.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"
#include "platform/kernel/Files.h"
#include "platform/shell/Spawn.h"

using namespace packageinstall;

namespace {

ZString Dashes() {
    ZString line;
    line.AppendChar('-', 57);
    return line;
}

// Splits at every blank, keeping empty parts.
void SplitAtBlanks(const ZString& text, ZStringArray& out) {
    if (text.Length() == 0) return;
    text.Split(' ', out);
}

// Starts a program with an argument vector in its own folder and waits.
// The path is absolute, so no search path is consulted.
void RunProgram(const ZString& program, const ZStringArray& arguments) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < arguments.Count(); ++i)
        texts.push_back(arguments[i].ToStdString());
    int unusedExitCode = 0;
    if (platform::SpawnProgram(program.ToStdString(), texts, GetFileDirectory(program).ToStdString(), true,
                               unusedExitCode) != 0)
        throw ZException(ZFormatter(ZString("Could not execute file \"{0}\".")).Arg(program));
}

ZString RegisterKey(const ZString& name) {
    ZString key;
    for (int32_t i = 0; i < name.Length(); ++i) {
        ZChar c = name[i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) key.AppendChar(c);
    }
    return key;
}

// Whether the folder is one the host installs into (a plug-in folder, the
// data root, the value of a path macro) or lies below one.
bool IsInInstallFolder(const ZPackageHost& host, const ZString& folder) {
    auto within = [&](ZString root) {
        if (root.IsEmpty() || root.CharAt(0) != '/') return false;
        while (root.Length() > 0 && root.CharAt(root.Length() - 1) == '/')
            root.Remove(root.Length() - 1, 1);
        int32_t n = root.Length();
        return folder == root || (folder.Length() > n && folder.Left(n) == root && folder.CharAt(n) == '/');
    };
    if (within(host.vstPath) || within(host.vst3CustomPath) || within(host.aaxCustomPath) ||
        within(host.userDataRoot))
        return true;
    for (int32_t i = 0; i < host.macroValues.Count(); ++i)
        if (within(host.macroValues[i])) return true;
    return false;
}

// The folder a package (or its record, on uninstall) puts files into: it
// must be one the host installs into, so that neither can name another.
ZString CheckedFolder(const ZPackageHost& host, ZXMLItem& item) {
    ZString folder = RequiredText(item, "currentpath");
    if (!IsSafeAbsoluteFolder(folder) || !IsInInstallFolder(host, folder))
        throw ZException(ZFormatter(ZString("Refusing destination folder \"{0}\".")).Arg(folder));
    return folder;
}

void LoadRegister(ZPackageInstaller& installer, ZXMLItem& registry) {
    try {
        registry.LoadFile(installer.host.registerFile);
    } catch (const ZException&) {
        registry.Clear();
    }
    registry.SetName(ZString("InstalledComponents"));
}

bool IsRegistered(ZPackageInstaller& installer, const ZString& packageName) {
    ZXMLItem registry;
    LoadRegister(installer, registry);
    ZString key = RegisterKey(packageName);
    return registry.HasAttribute(ZHashedName(key)) && registry.GetAttribute().ToInt() != 0;
}

// Noted once the package's files are in place: an install that failed
// half-way runs again.
void Register(ZPackageInstaller& installer, const ZString& packageName) {
    ZXMLItem registry;
    LoadRegister(installer, registry);
    registry.SetAttribute(ZHashedName(RegisterKey(packageName)), ZString("1"));
    try {
        CreatePath(GetFileDirectory(installer.host.registerFile));
        registry.SaveXMLFile(installer.host.registerFile, false);
    } catch (const ZException&) {
        // Unrecorded, the once-only part runs again on the next install.
    }
}

void RunPrograms(ZPackageInstaller& installer, ZXMLItem& root, const ZString& folder) {
    for (ZXMLItem* child = root.GetFirstSubItem(); child; child = child->GetNext()) {
        if (!child->GetName().EqualsNoCase("execute")) continue;
        ZString relative = child->GetValue().ToString();
        ZString program = CombinePath(folder, relative);
        ZStringArray arguments;
        SplitAtBlanks(TextAttr(*child, "params"), arguments);
        installer.host.Log(ZString("Executing ") + program);
        // Only a file of this package may run, and only it is made executable.
        if (CheckRelativePath(relative) != ZPathRefusal::None || relative.Length() == 0 ||
            !installer.installedFiles.Contains(program.ToStdString()) || !ZFile::IsFile(program))
            throw ZException(ZFormatter(ZString("Could not execute file \"{0}\".")).Arg(program));
        // A program that cannot be made executable fails to start below.
        platform::MakeExecutable(program.ToStdString());
        RunProgram(program, arguments);
    }
}

// Counts the files of the definition and the bytes an install writes (an
// uninstall counts every file), logging each.
void CountEntries(ZPackageInstaller& installer, ZXMLItem& definition, bool uninstall, int64_t& bytes,
                  int32_t& count) {
    ZPackageHost& host = installer.host;
    ZXMLItemPointerArray files;
    definition.CollectItemsNamed(ZString("file"), files);
    bytes = 0;
    count = 0;
    // Two lines a file, nothing that waits: one write for them all.
    ZLogLineBatch batch;
    for (int32_t i = 0; i < files.Count(); ++i) {
        ZXMLItem& file = *files[i];
        if (uninstall) {
            count += 1;
            continue;
        }
        ZString op = RequiredText(file, "op");
        host.Log(LogLine({"  file ", TextAttr(file, "name"), " op ", op}));
        if (op.EqualsNoCase("leave")) continue;
        count += 1;
        if (op.EqualsNoCase("create") || op.EqualsNoCase("update")) {
            int64_t size = file.GetRequiredAttribute(ZHashedName("filesize")).ToInt64();
            host.Log(LogLine({"  size ", ZString::FromSignedInteger(size)}));
            bytes += size;
        }
    }
}

// The totals: the files once for the definition's own folder and once per
// enabled copy, whose folders an install checks and makes.
void AddToTotals(ZPackageInstaller& installer, ZXMLItem& definition, bool uninstall, int64_t bytes,
                 int32_t count) {
    ZPackageHost& host = installer.host;
    if (IntAttr(definition, "enabled", 0)) {
        if (!uninstall) {
            ZString folder = CheckedFolder(host, definition);
            if (IntAttr(definition, "createpath", 1)) CreatePath(folder);
        }
        installer.totalFiles += count;
        installer.totalBytes += bytes;
    }
    for (ZXMLItem* copy = definition.GetFirstSubItem(); copy; copy = copy->GetNext()) {
        if (!copy->GetName().EqualsNoCase("copy")) continue;
        host.Log(ZFormat(ZString("Checking copy {0}, path {1}"), TextAttr(*copy, "name"),
                         TextAttr(*copy, "path")));
        if (!IntAttr(*copy, "enabled", 0)) continue;
        if (!uninstall) {
            ZString folder = CheckedFolder(host, *copy);
            if (IntAttr(*copy, "createpath", 1)) CreatePath(folder);
        }
        host.Log(ZString("  copy enabled"));
        installer.totalFiles += count;
        installer.totalBytes += bytes;
    }
}

// The files into the definition's own folder, then its programs. False
// when a once-only package was installed before: then nothing is done.
bool InstallIntoOwnFolder(ZPackageInstaller& installer, ZXMLItem& definition, const ZString& name,
                          bool uninstall, ZFileOperationOptions& options) {
    ZPackageHost& host = installer.host;
    bool onlyOnce = IntAttr(definition, "onlyonce", 0) != 0;
    if (onlyOnce && IsRegistered(installer, name)) return false;
    ZString folder = CheckedFolder(host, definition);
    host.Log(ZString());
    host.Log(Dashes());
    host.Log(ZString("INITIATING INSTALL TO ") + folder);
    host.Log(Dashes());
    int64_t percent = installer.doneBytes * 100 / std::max<int64_t>(installer.totalBytes, 1);
    host.Log(ZFormat(ZString("  Currently done {0} of {1} ({2} of {3}), {4}%"), installer.doneBytes,
                     installer.totalBytes, FormatByteSize(installer.doneBytes),
                     FormatByteSize(installer.totalBytes), percent));
    host.Log(ZFormat(ZString("  Files done {0} of {1}"), installer.doneFiles, installer.totalFiles));
    if (options.detectItems) {
        host.Log(ZString("   Items enabled to : ") + installer.enabledItems.Join(ZString(";")));
        host.Log(ZString("   Detect items postfix : ") + options.detectPostfix);
    }
    options.uninstall = uninstall;
    options.ignoreSubDirs = IntAttr(definition, "ignoresubdirs", 0) != 0;
    options.mergePresets = IntAttr(definition, "mergepresets", 1) != 0;
    if (options.ignoreSubDirs && folder.FindChar('.') >= 0) options.ignoreSubDirs = 0;
    installer.installRoot = folder;
    installer.privateFolders.clear(); // remembered for one folder's operations only
    PerformFileOperations(installer, folder, definition, true, options);
    if (!uninstall) RunPrograms(installer, definition, folder);
    if (onlyOnce) Register(installer, name);
    if (uninstall && IntAttr(definition, "createpath", 1)) {
        host.Log(ZString("Deleting directory ") + folder);
        RemoveIfEmpty(folder);
    }
    return true;
}

// The files into each enabled copy's folder, with its extension mapping.
void InstallIntoCopies(ZPackageInstaller& installer, ZXMLItem& definition, bool uninstall,
                       ZFileOperationOptions& options) {
    for (ZXMLItem* copy = definition.GetFirstSubItem(); copy; copy = copy->GetNext()) {
        if (!copy->GetName().EqualsNoCase("copy")) continue;
        if (!IntAttr(*copy, "enabled", 0) || !IntAttr(*copy, "windows", 1)) continue;
        ZString folder = CheckedFolder(installer.host, *copy);
        options.uninstall = uninstall;
        options.ignoreSubDirs = IntAttr(*copy, "ignoresubdirs", 0) != 0;
        options.mergePresets = IntAttr(*copy, "mergepresets", 1) != 0;
        options.sourceExtensions = ZStringArray();
        options.targetExtensions = ZStringArray();
        if (options.ignoreSubDirs && folder.FindChar('.') >= 0) options.ignoreSubDirs = 0;
        for (ZXMLItem* ext = copy->GetFirstSubItem(); ext; ext = ext->GetNext()) {
            if (!ext->GetName().EqualsNoCase("extension")) continue;
            options.sourceExtensions.Add(RequiredText(*ext, "src"));
            options.targetExtensions.Add(RequiredText(*ext, "dst"));
        }
        installer.installRoot = folder;
        installer.privateFolders.clear();
        PerformFileOperations(installer, folder, definition, true, options);
        if (uninstall && IntAttr(definition, "createpath", 1)) RemoveIfEmpty(folder);
    }
}

} // namespace

void InstallPackageFiles(ZPackageInstaller& installer, ZXMLItem& definition, ZLargeResourceLibrary* library,
                         bool uninstall) {
    ZPackageHost& host = installer.host;
    installer.library = library;
    installer.installRoot.Clear();
    installer.totalBytes = installer.doneBytes = installer.fileBytes = installer.fileDoneBytes = 0;
    installer.totalFiles = installer.doneFiles = 0;
    installer.installedFiles.Clear();

    ZString name = TextAttr(definition, "name");
    int64_t bytes = 0;
    int32_t count = 0;
    CountEntries(installer, definition, uninstall, bytes, count);
    host.Log(ZFormat(ZString("Checking file item {0} done, size {1} ({2}), files {3}"), name, bytes,
                     FormatByteSize(bytes), count));
    AddToTotals(installer, definition, uninstall, bytes, count);
    host.Log(ZFormat(ZString("Current total size {0} ({1}), files {2}"), installer.totalBytes,
                     FormatByteSize(installer.totalBytes), installer.totalFiles));
    host.Log(ZString("Performing installation"));

    if (uninstall && definition.HasAttribute(ZHashedName("uninstall")) &&
        definition.GetAttribute().ToInt() == 0)
        return;
    ZFileOperationOptions options;
    if (IntAttr(definition, "detectitems", 0) && IntAttr(definition, "allowall", 0) == 0) {
        options.detectItems = 1;
        options.detectPostfix = TextAttr(definition, "detectitemspostfix");
        options.noMBPostfix = IntAttr(definition, "detectitemsnoMBpostfix", 0) != 0;
    }
    if (IntAttr(definition, "enabled", 0) &&
        !InstallIntoOwnFolder(installer, definition, name, uninstall, options))
        return;
    InstallIntoCopies(installer, definition, uninstall, options);
}
