#include "installer/ZPackageInstall.h"

#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "installer/ZWorkHost.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZQuantity.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "platform/shell/Spawn.h"

namespace {

int32_t IntAttr(ZXMLItem& item, const char* name, int32_t fallback) {
    if (!item.HasAttribute(ZHashedName::FromNarrow(name))) return fallback;
    return item.GetAttribute().ToInt();
}

ZString TextAttr(ZXMLItem& item, const char* name) {
    return item.GetAttributeText(ZHashedName::FromNarrow(name));
}

ZString RequiredText(ZXMLItem& item, const char* name) {
    return item.GetRequiredAttribute(ZHashedName::FromNarrow(name)).ToString();
}

// The pause between tries of a folder creation or deletion (tests set 0).
std::atomic<int32_t> g_retryPause{100};

void PauseBeforeRetry() {
    std::this_thread::sleep_for(std::chrono::milliseconds(g_retryPause.load()));
}

// Ten tries with a pause after each failure; the last failure shows up later
// as a file that cannot be opened.
void CreateFolderWithRetries(const ZString& folder) {
    for (int i = 0; i < 10; ++i) {
        try {
            CreatePath(folder);
            return;
        } catch (const ZException&) {
            PauseBeforeRetry();
        }
    }
}

void DeleteWithRetries(const ZString& path) {
    for (int i = 0; i < 10; ++i) {
        try {
            ZFile::Delete(path);
            return;
        } catch (const ZException&) {
            PauseBeforeRetry();
        }
    }
}

void RemoveIfEmpty(const ZString& folder) {
    try {
        if (ZFile::IsDirectory(folder)) ZFile::RemoveFolder(folder);
    } catch (const ZException&) {
        // A folder that still holds files stays, untouched.
    }
}

bool IsAlwaysReplaced(const ZString& extension) {
    return extension.EqualsNoCase("zActivePreset") || extension.EqualsNoCase("zDevice");
}

const ZString kRetryMessage(
    "<b>Could not rewrite file</b><p><p singleline=1>{0}<p><p>Make sure all applications have been closed. "
    "Try "
    "switching off your DAW or restarting your computer and trying again.<p><p>Click <cred>Try again</cred> "
    "to retry "
    "installing the file.<p>Click <cred>Ignore</cred> to continue without installing the file.<p>Click "
    "<cred>Cancel</cred> to abort the installation.<p><p>Consider cancelling the installation and running "
    "the "
    "installer and installation again. You can also try to use the repair installaton function. If it won't "
    "help, "
    "please contact our support.<p><p><i>Error: {1}");

// 1 try again, 2 ignore; cancel throws.
int32_t AskRetry(ZPackageInstaller& installer, const ZString& path, const ZException& error) {
    ZStringArray buttons;
    buttons.Add(ZString("Try again"));
    buttons.Add(ZString("Ignore"));
    buttons.Add(ZString("Cancel"));
    int32_t answer = installer.host.AskQuestionWithButtons(
        ZString(), ZFormat(kRetryMessage, path, error.GetMessage()), buttons);
    if (answer == 2) {
        installer.host.Log(ZString("    File could NOT been created. Ignoring."));
        return 2;
    }
    if (answer == 3) {
        installer.host.Log(ZString("    File could NOT been created. Terminating."));
        throw ZException(ZString("Installation has been cancelled"));
    }
    return 1;
}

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

ZString RegisterKey(const ZString& name) {
    ZString key;
    for (int32_t i = 0; i < name.Length(); ++i) {
        ZChar c = name[i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) key.AppendChar(c);
    }
    return key;
}

} // namespace

// ---------------------------------------------------------------------------

void ZPresetMerger::MergeInstalledPresets(const ZString& path, ZStream& bytes, const ZDateTime& time,
                                          ZString& report) {
    if (ZPresetMergeService* service = GetPresetMergeService()) {
        service->MergeInstalledPresets(bytes, nullptr, path, time, report);
        return;
    }
    calls.Add(path + ZString(":") + ZString::FromSignedInteger(bytes.GetSize()));
}

ZPackageHost::ZPackageHost() {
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
    if (boxAnswers.empty()) return 3;
    int32_t answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

ZString ZPackageHost::ApplyPathSubstitution(const ZString& path) const {
    ZString result = path;
    result.ReplaceAll(macroNames, macroValues); // bounded passes: a self-naming value cannot loop
    return result;
}

ZPackageInstaller::ZPackageInstaller(ZPackageHost& host)
    : host(host), copyBuffer(std::make_unique<uint8_t[]>(kCopyBufferSize)) {}

void ZPackageInstaller::Status(const ZString& text) {
    if (!host.IsSilent()) host.ReportStatus(text, progressPosition);
}

void SetFileRetryPause(int32_t milliseconds) {
    g_retryPause.store(milliseconds);
}

bool IsSafeRelativeName(const ZString& name) {
    return CheckRelativePath(name) == ZPathRefusal::None;
}

bool IsSafeAbsoluteFolder(const ZString& path) {
    return CheckAbsolutePath(path, ZStepRule::SystemSteps) == ZPathRefusal::None;
}

// ---------------------------------------------------------------------------

void UpdateSelectedComponentsAndPaths(ZPackageInstaller& installer, ZXMLItem& root) {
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
    if (installer.installVST) root.SetAttribute(ZHashedName("currentpath"), host.vstPath);
    for (ZXMLItem* copy = root.GetFirstSubItem(); copy; copy = copy->GetNext()) {
        if (!copy->GetName().EqualsNoCase("copy")) continue;
        ZString copyName = RequiredText(*copy, "name");
        ZString folder = host.ApplyPathSubstitution(RequiredText(*copy, "destination"));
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

namespace {

// Below an install folder nothing is made, written or removed through a
// link: a folder of the package swapped for a link to a folder elsewhere
// would carry the install, or the uninstall, out of the destination. The
// install folder itself may be a link (a user's choice); so may the file
// itself, which is replaced or unlinked, never written through.
void RefuseLinksBelow(const ZString& root, const ZString& path, bool includingLast) {
    ZString prefix = root;
    if (prefix.IsEmpty() || prefix.CharAt(prefix.Length() - 1) != '/') prefix.AppendChar('/');
    if (path.Length() <= prefix.Length() || path.Left(prefix.Length()) != prefix) return;
    int32_t end = includingLast ? path.Length() : path.FindLastChar('/');
    for (int32_t i = prefix.Length(); i <= end; ++i) {
        if (i < end && path.CharAt(i) != '/') continue;
        ZString step = path.Left(i);
        struct stat info;
        if (::lstat(step.ToStdString().c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            throw ZException(
                ZFormat(ZString("The folder {0} below the install folder {1} is a link; nothing is "
                                "installed or removed through it."),
                        step, root),
                kZErrData);
    }
}

// A link where the package's file goes is taken away, not followed. True
// when something other than a link is there (one look at the name serves
// both).
bool RemoveLinkAtAndExists(ZPackageHost& host, const ZString& path) {
    struct stat info;
    if (::lstat(path.ToStdString().c_str(), &info) != 0) return false;
    if (!S_ISLNK(info.st_mode)) return true;
    host.Log(ZString("    Removing the link ") + path);
    ZFile::Delete(path);
    return false;
}

// The time the entry's file is given; the log says when the entry has none.
ZDateTime EntryTime(ZPackageHost& host, ZXMLItem& entry, const ZString& path) {
    if (entry.HasAttribute(ZHashedName("time"))) return ZDateTime::FromText(entry.GetAttribute().ToString());
    host.Log(ZString("    File ") + path + ZString(" does NOT include time!"));
    return ZDateTime::FromText(ZString("1980-01-01 00:00:00"));
}

// True when the file on disk has the entry's time and size: it counts as
// installed and is left as it is.
bool IsAlreadyInstalled(ZPackageInstaller& installer, ZXMLItem& entry, const ZString& path,
                        const ZDateTime& time) {
    ZPackageHost& host = installer.host;
    ZDateTime current;
    ZFile::GetFileTimes(path, nullptr, &current, nullptr);
    current.microseconds = 0;
    if (current.ToMicroseconds() != time.ToMicroseconds()) return false;
    ZString sizeText = TextAttr(entry, "filesize");
    int64_t wanted = sizeText.Length() ? sizeText.ToInt64() : 0;
    int64_t size = ZFile::GetSize(path);
    host.Log(ZString("    File ") + path + ZString(" has identical timestamp (") + time.ToText() +
             ZString("). Ignoring."));
    if (wanted == size) {
        installer.doneFiles += 1;
        installer.doneBytes += size;
        installer.Status(ZString("Installing ") + path);
        return true;
    }
    host.Log(ZString("        Note: file size is not matching, installed ") +
             ZString::FromSignedInteger(wanted) + ZString(", current ") + ZString::FromSignedInteger(size) +
             ZString(". Proceeding with installation."));
    return false;
}

// Hands a shipped preset file to the preset merger, with the retry box on
// failure.
void MergePresetEntry(ZPackageInstaller& installer, ZXMLItem& entry, const ZString& fileName,
                      const ZString& path, const ZDateTime& time) {
    ZPackageHost& host = installer.host;
    ZMemoryStream bytes;
    {
        auto entryStream = installer.library->OpenFileStream(entry);
        ReadEntryIntoMemory(*entryStream, fileName, bytes);
    }
    int64_t count = bytes.GetSize();
    for (;;) {
        try {
            bytes.Seek(0, 0);
            ZString report;
            host.Merger().MergeInstalledPresets(path, bytes, time, report);
            if (report.Length()) {
                report.Replace(ZString("\n"), ZString("\n    "));
                host.Log(ZString("    ") + report);
            }
            break;
        } catch (const ZException& e) {
            host.Log(ZString("ERROR: ") + e.GetMessage());
            if (AskRetry(installer, path, e) == 2) return;
        }
    }
    installer.doneFiles += 1;
    installer.doneBytes += count;
    installer.Status(ZString("Installing ") + path);
}

// Writes the entry's bytes into a new file at the path and gives it the
// entry's time; an existing file is deleted first.
void WriteEntryFile(ZPackageInstaller& installer, ZXMLItem& entry, const ZString& path, const ZDateTime& time,
                    bool existing) {
    ZPackageHost& host = installer.host;
    if (existing) {
        host.Log(ZString("    Pre-deleting file ") + path);
        DeleteWithRetries(path);
    }
    host.Log(ZString("    Rewriting file ") + path);
    ZFileStream file;
    for (;;) {
        try {
            file.Open(path, kZFileWrite | kZFileCreate); // a new empty file
            host.Log(ZString("    File successfully created"));
            break;
        } catch (const ZException& e) {
            if (existing && GetFileExtension(path).EqualsNoCase("ttf")) break;
            if (AskRetry(installer, path, e) == 2) break;
        }
    }
    if (!file.IsOpen()) {
        host.Log(ZString("ERROR: File not open!"));
        return;
    }
    auto entryStream = installer.library->OpenFileStream(entry);
    installer.fileBytes = entryStream->GetSize();
    installer.fileDoneBytes = 0;
    host.Log(ZString("    Writing file ") + ZString::FromSignedInteger(installer.fileBytes));
    try {
        installer.Status(ZString("Installing ") + path);
        const int64_t copied = installer.library->CopyEntry(
            *entryStream, installer.copyBuffer.get(), ZPackageInstaller::kCopyBufferSize,
            [&](const uint8_t* bytes, int64_t n) {
                file.Write(bytes, n);
                installer.doneBytes += n;
                installer.fileDoneBytes += n;
                installer.Status(ZString("Installing ") + path);
            });
        // A damaged entry that ends early must not pass for a whole file.
        if (copied != installer.fileBytes)
            throw ZException(ZFormat(ZString("Resource library entry \"{0}\" is incomplete."), path),
                             kZErrData);
    } catch (const ZException& e) {
        host.Log(ZString("ERROR: ") + e.GetMessage());
        file.Close();
        throw;
    }
    installer.doneFiles += 1;
    host.Log(ZString("    Success, closing the file"));
    file.Close();
    ZFile::SetFileTimes(path, nullptr, &time, nullptr);
}

} // namespace

void InstallFileEntry(ZPackageInstaller& installer, ZFileOperationOptions& options, ZXMLItem& entry,
                      const ZString& fileName, ZString path, bool rewritable) {
    ZPackageHost& host = installer.host;
    ZDateTime time = EntryTime(host, entry, path);
    // The caller has refused links on the way to the path it names; a
    // plug-in bundle adds folders below it.
    if (GetFileExtension(path).EqualsNoCase("aaxplugin")) {
        ZString arch = path.ContainsNoCase("(x86)") ? ZString("Win32") : ZString("x64");
        path = CombinePath(CombinePath(CombinePath(path, ZString("Contents")), arch), GetFileName(path));
        if (!installer.installRoot.IsEmpty()) RefuseLinksBelow(installer.installRoot, path, false);
    }
    bool exists = RemoveLinkAtAndExists(host, path);
    installer.installedFiles.insert(path.ToStdString());

    if (!exists || GetFileExtension(path).EqualsNoCase("presets")) {
        host.Log(ZString("    Creating directory ") + GetFileDirectory(path));
        CreateFolderWithRetries(GetFileDirectory(path));
    } else if (IsAlreadyInstalled(installer, entry, path, time)) {
        return;
    }

    ZString extension = GetFileExtension(fileName);
    bool existing = exists && !IsAlwaysReplaced(extension);
    bool merge = options.mergePresets &&
                 ((existing && fileName.ContainsNoCase("presets.xml")) || extension.EqualsNoCase("presets"));
    host.Log(ZFormat(ZString("    File exists={0} rewritable={1} mergepresets={2}"), (int32_t)existing,
                     (int32_t)rewritable, (int32_t)merge));
    if (merge) {
        MergePresetEntry(installer, entry, fileName, path, time);
        return;
    }
    if (existing && !rewritable) return;
    WriteEntryFile(installer, entry, path, time, existing);
}

// ---------------------------------------------------------------------------

namespace {

// A package or record naming a place outside its destination is no package
// to install: it fails as a whole, before anything is written or removed.
void RefuseUnsafeEntryName(const ZString& name, const ZString& destination) {
    ZPathRefusal why = CheckRelativePath(name);
    if (why == ZPathRefusal::None) return;
    throw ZException(ZFormat(ZString("The package names the entry \"{0}\", which lies outside its "
                                     "destination: {1}"),
                             name, ZFormat(PathRefusalText(why), name, destination)),
                     kZErrRefused);
}

// Every "file" and "dir" name below the element, as PerformFileOperations
// will take it.
void RefuseEntriesOutside(ZXMLItem& element, const ZString& destination) {
    for (ZXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        bool isDir = child->GetName().EqualsNoCase("dir");
        if (!isDir && !child->GetName().EqualsNoCase("file")) continue;
        ZString fileName = RequiredText(*child, "name");
        if (fileName.Length() == 0) fileName = GetFileName(RequiredText(element, "path"));
        RefuseUnsafeEntryName(fileName, destination);
        if (isDir) RefuseEntriesOutside(*child, destination);
    }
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
                   const ZString& path, bool enabled, bool rewritable, ZFileOperationOptions& options) {
    ZPackageHost& host = installer.host;
    host.Log(ZString("FILE \"") + path + ZString("\" operation ") + op);
    if (!options.uninstall && !op.EqualsNoCase("delete")) {
        if (op.EqualsNoCase("create") || op.EqualsNoCase("update")) {
            if (enabled) {
                InstallFileEntry(installer, options, child, fileName, path, rewritable);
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
        RefuseLinksBelow(installer.installRoot.IsEmpty() ? folder : installer.installRoot, path, isDir);
        bool enabled = !options.detectItems || MatchesEnabledItem(installer, options, path);
        if (dataRoot) MoveOlderLayout(installer, folder);
        ZString op = RequiredText(*child, "op");
        installer.fileBytes = 0;
        installer.fileDoneBytes = 0;
        if (isDir) {
            DirectoryOperation(installer, folder, *child, op, fileName, path, enabled, rewritable, options);
        } else {
            // The lines a file logs go out with one write.
            ZLogLineBatch batch;
            FileOperation(installer, *child, op, fileName, path, enabled, rewritable, options);
        }
    }
}

// ---------------------------------------------------------------------------

namespace {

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
        if (!IsSafeRelativeName(relative) || relative.Length() == 0 ||
            !installer.installedFiles.count(program.ToStdString()) || !ZFile::IsFile(program))
            throw ZException(ZFormatter(ZString("Could not execute file \"{0}\".")).Arg(program));
        struct stat info;
        if (stat(program.ToStdString().c_str(), &info) == 0)
            chmod(program.ToStdString().c_str(), (info.st_mode & 07777) | S_IXUSR);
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
        host.Log(ZFormat(ZString("  file {0} op {1}"), TextAttr(file, "name"), op));
        if (op.EqualsNoCase("leave")) continue;
        count += 1;
        if (op.EqualsNoCase("create") || op.EqualsNoCase("update")) {
            int64_t size = file.GetRequiredAttribute(ZHashedName("filesize")).ToInt64();
            host.Log(ZString("  size ") + ZString::FromSignedInteger(size));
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
    installer.installedFiles.clear();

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
        ZString recordPath = CombinePath(host.recordFolder, request.name + ZString(".state"));
        ZLargeResourceLibrary library;
        ZXMLItem record;
        ZXMLItem* definition = nullptr;
        if (!uninstall) {
            library.Open(request.localFile);
            definition = &library.GetDefinition();
            UpdateSelectedComponentsAndPaths(installer, *definition);
            RefuseEntriesOutside(*definition, TextAttr(*definition, "currentpath"));
            if (request.name.EqualsNoCase("USER_PRESETS_BYPLUGIN") && request.components.Count() > 0) {
                definition->SetAttribute(ZHashedName("detectitems"), ZString("1"));
                definition->SetAttribute(ZHashedName("detectitemsnoMBpostfix"), ZString("1"));
            }
            CreatePath(host.recordFolder);
            definition->SaveXMLFile(recordPath, false);
        } else {
            record.LoadFile(recordPath);
            definition = &record;
            UpdateSelectedComponentsAndPaths(installer, *definition);
        }
        if (uninstall) RefuseEntriesOutside(*definition, TextAttr(*definition, "currentpath"));
        InstallPackageFiles(installer, *definition, uninstall ? nullptr : &library, uninstall);
        installer.library = nullptr;
        installer.Status(ZFormat(ZString::FromNarrow(uninstall ? "Package {0} uninstalled sucessfully."
                                                               : "Package {0} installed sucessfully."),
                                 request.name));
        host.Log(ZString("  success"));
        if (uninstall) {
            request.installed = keepInstalled;
        } else {
            request.installed = true;
            if (request.definitionName.EqualsNoCase("Kernel")) {
                host.installedVersion = request.version.Left(5);
                host.versionCaption = ZString("Plugin v") + host.installedVersion;
            }
        }
    } catch (const ZException& e) {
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
        if (item->HasAttribute(kStart) && item->HasAttribute(kSize)) {
            int64_t expected = item->GetAttributeText(kSize).ToInt64();
            auto entry = library.OpenFileStream(*item);
            int64_t total = 0;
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
        failure = e.GetMessage();
        return false;
    }
}

// ---------------------------------------------------------------------------

ZEnginePackageHost::ZEnginePackageHost(ZWorkHost& work) : work(work) {
    const ZSettingsState& settings = work.Settings();
    if (LogFolder.Length()) recordFolder = CombinePath(LogFolder, ZString("Uninstall"));
    if (!settings.vst64PluginsPath.IsEmpty()) vstPath = settings.vst64PluginsPath;
    vst3CustomPath = settings.vst3CustomPath;
    aaxCustomPath = settings.aaxCustomPath;
    macroNames = work.Catalogue().pathMacroNames;
    macroValues = work.Catalogue().pathMacroValues;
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
    ZString labels[3];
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

void InstallEnginePackage(ZWorkHost& work, ZPackageInstaller& installer, ZPackageItem& item,
                          const ZString& localFile, bool uninstall, bool keepInstalled,
                          float progressPosition) {
    ZWorkStatus& status = work.Work();
    ZSettingsState& settings = work.Settings();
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
        if (request.installed)
            item.MarkInstalled();
        else
            item.MarkUninstalled();
    }
}
