#include "installer/ZPackageInstall.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZPackageInstallParts.h"
#include "io/ZFile.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

using namespace packageinstall;

namespace {

// The item-name variants that share the files of another product; supplied
// with the product catalogue.
const char* const kItemNameVariants[][2] = {{nullptr, nullptr}};
// Data folders of the older layout moved into the data root.
const char* const kOlderLayoutFolders[] = {"Corvimont IR", "ZTexturedStyles"};

void MoveOlderLayout(ZPackageInstaller& installer, const ZString& root) {
    ZString parent = GetFileDirectory(root);
    ZStringArray names;
    ZFile::GetFileList(false, true, parent, parent, false, names);
    for (int32_t i = 0; i < names.Count(); ++i) {
        const ZString& name = names[i];
        try {
            bool zFile = name.Length() > 0 && (name[0] == 'Z' || name[0] == 'z');
            if (zFile && (name.FindNoCase(ZString("presets.xml"), 1) >= 1 ||
                          name.FindNoCase(ZString("presets.active"), 1) >= 1))
                ZFile::Move(CombinePath(parent, name), CombinePath(root, name));
            else if (name.EqualsNoCase("StepSequencepresets.xml"))
                ZFile::Move(CombinePath(parent, name), CombinePath(root, ZString("Z") + name));
        } catch (const ZException&) {
            // A preset file that cannot move stays where the older layout kept it.
        } catch (const std::exception&) {
            installer.host.Log(ZFormat(ZString("SYSTEM EXCEPTION! {0}"), ZString("Move preset files")));
        }
    }
    for (const char* folder : kOlderLayoutFolders) {
        ZString source = CombinePath(parent, ZString::FromNarrow(folder));
        if (!ZFile::IsDirectory(source)) continue;
        try {
            CopyPathRecursive(source, CombinePath(root, ZString::FromNarrow(folder)));
            ZFile::DeleteFolder(source);
        } catch (const ZException&) {
            // A folder that cannot move stays where the older layout kept it.
        } catch (const std::exception&) {
            installer.host.Log(ZFormat(ZString("SYSTEM EXCEPTION! {0}"), ZString("Move standard folder")));
        }
    }
}

bool MatchesEnabledItem(ZPackageInstaller& installer, const ZFileOperationOptions& options,
                        const ZString& path) {
    for (int32_t i = 0; i < installer.enabledItems.Count(); ++i) {
        ZString search = installer.enabledItems[i] + options.detectPostfix;
        if (!options.noMBPostfix) {
            if (path.Find(search) >= 0) return true;
            continue;
        }
        ZString before = search;
        if (search.Length() >= 2 && search.Right(2) == ZString("MB"))
            search = search.Left(search.Length() - 2);
        for (const auto& pair : kItemNameVariants)
            if (pair[0] && before.EqualsNoCase(ZString::FromNarrow(pair[0])))
                search = ZString::FromNarrow(pair[1]);
        if (path.Find(search, 1) >= 1) return true;
    }
    return false;
}

// The name the file gets in the copy: its extension mapped as the copy says.
ZString MappedFileName(const ZFileOperationOptions& options, const ZString& fileName) {
    ZString extension = GetFileExtension(fileName);
    for (int32_t i = 0; i < options.sourceExtensions.Count(); ++i)
        if (extension.CompareNoCase(options.sourceExtensions[i]) == 0)
            return ChangeFileExtension(fileName, options.targetExtensions[i]);
    return fileName;
}

// A "dir" element: the folder made (on install), its contents worked
// through, and the folder removed when it ends up empty (on uninstall or
// "delete").
void DirectoryOperation(ZPackageInstaller& installer, const ZString& folder, ZXMLItem& child,
                        const ZString& op, const ZString& fileName, const ZString& path, bool enabled,
                        bool rewritable, ZFileOperationOptions& options) {
    ZPackageHost& host = installer.host;
    host.Log(ZString("DIRECTORY \"") + path + ZString("\" operation ") + op);
    uint8_t remembered = options.ignoreSubDirs;
    if (options.ignoreSubDirs) {
        host.Log(ZString("    IgnoreSubDirs active"));
        if (fileName.FindChar('.') < 0) {
            PerformFileOperations(installer, folder, child, rewritable, options);
            return;
        }
        options.ignoreSubDirs = 0;
    }
    if (!options.uninstall && op.EqualsNoCase("create")) {
        host.Log(ZString("    Creating directory ") + path);
        if (enabled)
            CreateFolderWithRetries(path);
        else
            host.Log(ZString("    Omitting because disabled"));
    }
    host.Log(ZString("    processing subobjects of ") + path);
    PerformFileOperations(installer, path, child, rewritable, options);
    if (options.uninstall || op.EqualsNoCase("delete")) {
        if (options.uninstall) {
            if (host.IsSilent())
                host.Log(ZFormat(ZString("deleting directory {0} ({1} of {2})"), path, installer.doneFiles,
                                 installer.totalFiles));
            else
                installer.Status(ZString("Uninstalling ") + path);
        }
        host.Log(ZString("    Deleting directory ") + path);
        if (FileExists(path)) RemoveIfEmpty(path);
    }
    options.ignoreSubDirs = remembered;
}

// A "file" element: installed ("create", "update"), or deleted (on
// uninstall or "delete"); a disabled one only counts as done.
void FileOperation(ZPackageInstaller& installer, ZXMLItem& child, const ZString& op, const ZString& fileName,
                   const ZString& path, bool enabled, bool rewritable, ZFileOperationOptions& options,
                   bool folderSeen) {
    ZPackageHost& host = installer.host;
    host.Log(LogLine({"FILE \"", path, "\" operation ", op}));
    if (!options.uninstall && !op.EqualsNoCase("delete")) {
        if (op.EqualsNoCase("create") || op.EqualsNoCase("update")) {
            if (enabled) {
                InstallFileEntry(installer, options, child, fileName, path, rewritable, folderSeen);
            } else {
                host.Log(ZString("    Omitting file ") + path + ZString(" because disabled"));
                installer.doneBytes += installer.library->OpenFileStream(child)->GetSize();
                installer.doneFiles += 1;
            }
        }
        return;
    }
    host.Log(ZString("    Trying to delete ") + path);
    if (!enabled) {
        host.Log(ZString("    Omitting because disabled"));
    } else {
        if (!options.uninstall)
            host.Log(ZFormat(ZString("deleting file {0} ({1} of {2})"), path, installer.doneFiles,
                             installer.totalFiles));
        else if (!host.IsSilent())
            installer.Status(ZString("Uninstalling ") + path);
        if (rewritable && FileExists(path)) {
            host.Log(ZString("    Deleting file ") + path);
            if (GetFileExtension(path).EqualsNoCase("aaxplugin"))
                ZFile::DeleteFolder(path);
            else if (fileName.ContainsNoCase("presets"))
                host.Log(ZString("    Not deleting the file, since it is a presets file"));
            else
                ZFile::Delete(path);
        }
    }
    installer.doneFiles += 1;
}

} // namespace

void PerformFileOperations(ZPackageInstaller& installer, const ZString& folder, ZXMLItem& element,
                           bool rewritable, ZFileOperationOptions& options) {
    ZPackageHost& host = installer.host;
    rewritable = rewritable && IntAttr(element, "rewritable", 1) != 0;
    if (options.uninstall && (!rewritable || IntAttr(element, "uninstall", 1) == 0)) return;
    bool dataRoot = folder.CompareNoCase(host.userDataRoot) == 0;
    // The lines of a folder's files go out a few kilobytes at a time; a
    // question to the user writes them first (ZEnginePackageHost), as does
    // a failure that ends the folder.
    ZLogLineBatch batch;

    for (ZXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        bool isDir = child->GetName().EqualsNoCase("dir");
        if (!isDir && !child->GetName().EqualsNoCase("file")) continue;
        ZString fileName = RequiredText(*child, "name");
        if (fileName.Length() == 0) fileName = GetFileName(RequiredText(element, "path"));
        // Names come from the package or its record (checked as a whole
        // before anything is done) and from the copy's extension map.
        fileName = MappedFileName(options, fileName);
        RefuseUnsafeEntryName(fileName, folder);
        ZString path = CombinePath(folder, fileName);
        // The link check has just seen whether the file's folder is there.
        const bool folderSeen =
            RefuseLinksBelow(installer.installRoot.IsEmpty() ? folder : installer.installRoot, path, isDir,
                             &installer.privateFolders);
        bool enabled = !options.detectItems || MatchesEnabledItem(installer, options, path);
        if (dataRoot) {
            MoveOlderLayout(installer, folder);
            installer.privateFolders.clear(); // the move copies what it finds, links too
        }
        ZString op = RequiredText(*child, "op");
        installer.fileBytes = 0;
        installer.fileDoneBytes = 0;
        if (isDir) {
            DirectoryOperation(installer, folder, *child, op, fileName, path, enabled, rewritable, options);
        } else {
            FileOperation(installer, *child, op, fileName, path, enabled, rewritable, options, folderSeen);
        }
    }
}
