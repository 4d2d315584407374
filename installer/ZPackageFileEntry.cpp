#include "installer/ZPackageInstall.h"

#include <memory>
#include <string>
#include <utility>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZPackageInstallParts.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "platform/kernel/Files.h"

using namespace packageinstall;

namespace {

bool IsAlwaysReplaced(const ZString& extension) {
    return extension.EqualsNoCase("zActivePreset") || extension.EqualsNoCase("zDevice");
}

// 1 try again, 2 ignore; cancel throws.
int32_t AskRetry(ZPackageInstaller& installer, const ZString& path, const ZException& error) {
    ZStringArray buttons;
    buttons.Add(ZString("Try again"));
    buttons.Add(ZString("Ignore"));
    buttons.Add(ZString("Cancel"));
    int32_t answer = installer.host.AskQuestionWithButtons(
        ZString(), ZFormat(RewriteFailedMessage, path, error.GetMessage()), buttons);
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

// A link where the package's file goes is taken away, not followed. True
// when something other than a link is there (one look at the name serves
// both).
bool RemoveLinkAtAndExists(ZPackageHost& host, const ZString& path, const std::string& utf8Path) {
    platform::EntryFacts facts;
    if (!platform::GetLinkFacts(utf8Path, facts)) return false;
    if (facts.kind != platform::EntryKind::Link) return true;
    host.Log(ZString("    Removing the link ") + path);
    ZFile::Delete(path);
    return false;
}

// Whether the path's last name is the name's last name (the path is the
// name below a folder): then both have one extension.
bool EndsWithName(const ZString& path, const ZString& name) {
    const int32_t from = path.Length() - name.Length();
    if (name.IsEmpty() || from < 1 || path.CharAt(from - 1) != '/') return false;
    const ZTextRef ref = path.Ref();
    return name.Equals(ref.narrow ? ZTextRef(ref.Bytes() + from, name.Length())
                                  : ZTextRef(ref.Units() + from, name.Length()));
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
        installer.Status("Installing ", path);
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
    // The merge may ask the user.
    FlushLogLines();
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
    installer.Status("Installing ", path);
}

// Writes the entry's bytes into a new file at the path and gives it the
// entry's time; an existing file is deleted first. A file already made for
// the entry comes open.
void WriteEntryFile(ZPackageInstaller& installer, ZXMLItem& entry, const ZString& path, const ZDateTime& time,
                    bool existing, ZFileStream& file) {
    ZPackageHost& host = installer.host;
    if (existing) {
        host.Log(ZString("    Pre-deleting file ") + path);
        DeleteWithRetries(path);
    }
    host.Log(LogLine({"    Rewriting file ", path}));
    if (file.IsOpen()) host.Log(ZString("    File successfully created"));
    while (!file.IsOpen()) {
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
    ZResourceFileStream* entryStream = installer.entryStream.get();
    installer.library->AttachFileStream(*entryStream, entry);
    // Let go of the library on every way out: it may close before the next file.
    struct Detach {
        ZResourceFileStream& stream;
        ~Detach() { stream.Detach(); }
    } detach{*entryStream};
    installer.fileBytes = entryStream->GetSize();
    installer.fileDoneBytes = 0;
    host.Log(LogLine({"    Writing file ", ZString::FromSignedInteger(installer.fileBytes)}));
    try {
        installer.Status("Installing ", path);
        const int64_t copied =
            installer.library->CopyEntryInto(*entryStream, installer.copyBuffer.get(),
                                             ZPackageInstaller::kCopyBufferSize, file, [&](int64_t n) {
                                                 installer.doneBytes += n;
                                                 installer.fileDoneBytes += n;
                                                 installer.Status("Installing ", path);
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
    ZFile::CloseWithFileTimes(file, path, &time, nullptr);
}

} // namespace

void InstallFileEntry(ZPackageInstaller& installer, ZFileOperationOptions& options, ZXMLItem& entry,
                      const ZString& fileName, ZString path, bool rewritable, bool folderSeen) {
    ZPackageHost& host = installer.host;
    ZDateTime time = EntryTime(host, entry, path);
    // The caller has refused links on the way to the path it names, and has
    // since changed nothing but, in the data root, moved an older layout
    // in; a plug-in bundle adds folders below the path.
    const ZString& dataRoot = host.userDataRoot;
    bool recheck = !dataRoot.IsEmpty() && path.Length() > dataRoot.Length() &&
                   path.CompareNoCase(0, dataRoot.Ref(), 0, dataRoot.Length()) == 0;
    // A bundle's file keeps its name below the bundle, so the path's
    // extension stays what it is.
    const ZString extension = GetFileExtension(fileName);
    const ZString pathExtension = EndsWithName(path, fileName) ? extension : GetFileExtension(path);
    if (pathExtension.EqualsNoCase("aaxplugin")) {
        ZString arch = path.ContainsNoCase("(x86)") ? ZString("Win32") : ZString("x64");
        path = CombinePath(CombinePath(CombinePath(path, ZString("Contents")), arch), GetFileName(path));
        recheck = true;
        folderSeen = false;
    }
    if (recheck && !installer.installRoot.IsEmpty())
        folderSeen = RefuseLinksBelow(installer.installRoot, path, false);
    // In a folder just seen, a file that is not there yet is made at once:
    // the making tells that nothing was there. One that may be merged as a
    // preset file goes the long way.
    ZFileStream& file = *installer.fileStream;
    // Closed on every way out, as a stream of its own would be.
    struct CloseAtEnd {
        ZFileStream& file;
        ~CloseAtEnd() {
            try {
                file.Close();
            } catch (const ZException&) {
            }
        }
    } closeAtEnd{file};
    // Its UTF-8 made once, for the making, the look and the record.
    std::string utf8Path = PathBytes(path, path.Length());
    const bool made = folderSeen && !pathExtension.EqualsNoCase("presets") &&
                      !extension.EqualsNoCase("presets") && file.CreateNew(path, utf8Path);
    // A folder remembered from an earlier look may have gone since.
    if (!made) folderSeen = false;
    bool exists = !made && RemoveLinkAtAndExists(host, path, utf8Path);
    installer.installedFiles.Add(utf8Path);

    if (!exists || pathExtension.EqualsNoCase("presets")) {
        host.Log(LogLine({"    Creating directory ", GetFileDirectory(path)}));
        if (!folderSeen) CreateFolderWithRetries(GetFileDirectory(path));
    } else if (IsAlreadyInstalled(installer, entry, path, time)) {
        return;
    }

    bool existing = exists && !IsAlwaysReplaced(extension);
    bool merge = options.mergePresets &&
                 ((existing && fileName.ContainsNoCase("presets.xml")) || extension.EqualsNoCase("presets"));
    // A line every file: put together without the formatter.
    auto flag = [](bool on) { return ZTextRef(on ? "1" : "0", 1); };
    host.Log(LogLine({"    File exists=", flag(existing), " rewritable=", flag(rewritable),
                      " mergepresets=", flag(merge)}));
    if (merge) {
        MergePresetEntry(installer, entry, fileName, path, time);
        return;
    }
    if (existing && !rewritable) return;
    WriteEntryFile(installer, entry, path, time, existing, file);
}
