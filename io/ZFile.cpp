#include "io/ZFile.h"

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "io/ZDirectoryLister.h"
#include "io/ZFileStream.h"
#include "platform/kernel/Files.h"
#include "platform/shell/Spawn.h"
#include "platform/shell/SpecialFolders.h"

namespace {

std::string Sys(const ZString& path) {
    return path.ToStdString();
}

bool IsBareDrive(const ZString& path) {
    return path.Length() == 2 && path.CharAt(1) == ':';
}

// "<before><subject><after>"
ZString Quoted(const char* before, const ZString& subject, const char* after) {
    ZString m = ZString::FromNarrow(before);
    m.Append(subject);
    m.Append(ZTextRef(after, (int32_t)std::strlen(after)));
    return m;
}

// The message, one blank and the system's text for the error.
[[noreturn]] void ThrowSystem(ZString message, int err) {
    ZString text = GetErrorText(err);
    if (!text.IsEmpty()) {
        message.AppendChar(' ');
        message.Append(text);
    }
    throw ZException(ZString(), message, kZErrGeneral);
}

// What the path itself names (a link is not followed); false when nothing.
bool LinkFacts(const ZString& path, platform::EntryFacts& facts) {
    return platform::GetLinkFacts(Sys(path), facts);
}

// A folder itself, not a link to one.
bool IsRealFolder(const ZString& path) {
    platform::EntryFacts facts;
    return LinkFacts(path, facts) && facts.kind == platform::EntryKind::Folder;
}

bool IsLink(const ZString& path) {
    platform::EntryFacts facts;
    return LinkFacts(path, facts) && facts.kind == platform::EntryKind::Link;
}

// Recreates the link at the target (replacing anything there but a folder).
void CopyLink(const ZString& source, const ZString& target) {
    std::string text;
    int err = platform::ReadLink(Sys(source), text);
    if (err == 0) err = platform::ReplaceWithLink(text, Sys(target));
    if (err == 0) return;
    ZString m = Quoted("Could not copy link \"", source, "\" to \"");
    m.Append(target);
    m.Append("\".");
    ThrowSystem(m, err);
}

// The names directly in a folder, relative to it.
ZStringArray DirectEntries(const ZString& folder) {
    ZStringArray names;
    ZFile::GetFileList(true, true, folder, folder, false, names);
    return names;
}

// A product name must be one plain folder name: a catalogue must not steer
// the lookup (and the deletion that may follow it) outside the maker's folder.
bool IsPlainName(const ZString& name) {
    return IsPlainPathName(name);
}

std::vector<std::string> ToArgv(const ZStringArray* arguments) {
    std::vector<std::string> argv;
    if (arguments)
        for (int32_t i = 0; i < arguments->Count(); ++i)
            argv.push_back(arguments->At(i).ToStdString());
    return argv;
}

ZRegistryReader* gRegistryReader = nullptr;

} // namespace

void SetRegistryReader(ZRegistryReader* reader) {
    gRegistryReader = reader;
}
ZRegistryReader* GetRegistryReader() {
    return gRegistryReader;
}

// ---------------------------------------------------------------------------
// Queries

bool ZFile::IsFile(const ZString& path) {
    if (path.IsEmpty() || IsBareDrive(path)) return false;
    platform::EntryFacts facts;
    return platform::GetEntryFacts(Sys(path), facts) && facts.kind != platform::EntryKind::Folder;
}

bool ZFile::IsDirectory(const ZString& path) {
    if (path.IsEmpty() || IsBareDrive(path)) return true;
    platform::EntryFacts facts;
    return platform::GetEntryFacts(Sys(path), facts) && facts.kind == platform::EntryKind::Folder;
}

bool ZFile::IsAccessibleFolder(const ZString& path) {
    if (path.IsEmpty()) return true;
    return platform::CanListFolder(Sys(path));
}

ZString ZFile::GetRealPath(const ZString& path) {
    std::string resolved;
    if (path.IsEmpty() || platform::ResolvePath(Sys(path), resolved) != 0) return path;
    return ZString::FromUTF8(resolved.c_str());
}

bool ZFile::IsHiddenSystemEntry(const ZString& folder, const ZString& name) {
    // Only the computer level (the empty path) shows everything; "/" hides its dot folders too.
    if (folder.IsEmpty()) return false;
    // This system has no hidden or system attributes: a leading dot is all.
    return name.IsEmpty() || name.CharAt(0) == '.';
}

int64_t ZFile::GetSize(const ZString& path) {
    return platform::GetRegularFileSize(Sys(path));
}

// ---------------------------------------------------------------------------
// File times

namespace {

constexpr int64_t kSecondsPerDay = 86400;

int64_t UnixEpochDays() {
    return ZDate::DaysBeforeYear(1970);
}

ZDateTime FromUnixSeconds(int64_t seconds) {
    int64_t days = seconds / kSecondsPerDay, rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    // Civil date of a day count since 1970-01-01 (eras of 400 years).
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    ZDateTime t;
    t.date.year = (int16_t)year;
    t.date.month = (uint8_t)month;
    t.date.day = (uint8_t)day;
    t.hour = (uint8_t)(rest / 3600);
    t.minute = (uint8_t)(rest / 60 % 60);
    t.second = (uint8_t)(rest % 60);
    t.microseconds = 0;
    return t;
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && ZDate::IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Seconds since 1970 of a UTC calendar time; an invalid day is lowered by
// one up to three times (31 April becomes 30 April). False when the date
// stays invalid.
bool ToUnixSeconds(ZDateTime t, int64_t& seconds) {
    if (t.date.year < 1 || t.date.month < 1 || t.date.month > 12 || t.hour > 23 || t.minute > 59 ||
        t.second > 59)
        return false;
    for (int i = 0; i < 3 && t.date.day > DaysInMonth(t.date.year, t.date.month); ++i)
        --t.date.day;
    if (t.date.day < 1 || t.date.day > DaysInMonth(t.date.year, t.date.month)) return false;
    t.microseconds = 0;
    seconds = t.ToSeconds() - UnixEpochDays() * kSecondsPerDay;
    return true;
}

} // namespace

void ZFile::GetFileTimes(const ZString& path, ZDateTime* creation, ZDateTime* lastWrite,
                         ZDateTime* lastAccess) {
    platform::EntryTimes times;
    if (int err = platform::GetEntryTimes(Sys(path), times))
        ThrowSystem(Quoted("Cannot retrieve file time of  \"", path, "\"."), err);
    if (creation) *creation = FromUnixSeconds(times.created);
    if (lastWrite) *lastWrite = FromUnixSeconds(times.lastWrite);
    if (lastAccess) *lastAccess = FromUnixSeconds(times.lastAccess);
}

void ZFile::SetFileTimes(const ZString& path, const ZDateTime* creation, const ZDateTime* lastWrite,
                         const ZDateTime* lastAccess) {
    (void)creation; // this system cannot set a birth time
    std::string p = Sys(path);
    // A time that is no calendar time stays as it is.
    int64_t access = 0, write = 0;
    bool setAccess = lastAccess && ToUnixSeconds(*lastAccess, access);
    bool setWrite = lastWrite && ToUnixSeconds(*lastWrite, write);
    if (int err = platform::SetEntryTimes(p, setAccess ? &access : nullptr, setWrite ? &write : nullptr)) {
        // A file that cannot be reached is told apart from one whose times
        // cannot be changed only when the change fails.
        platform::EntryFacts facts;
        if (!platform::GetEntryFacts(p, facts))
            ThrowSystem(Quoted("Cannot change file time for \"", path, "\"."), errno);
        ThrowSystem(Quoted("Could not set system times to ", path, "."), err);
    }
}

void ZFile::CloseWithFileTimes(ZFileStream& file, const ZString& path, const ZDateTime* lastWrite,
                               const ZDateTime* lastAccess) {
    int64_t access = 0, write = 0;
    const bool setAccess = lastAccess && ToUnixSeconds(*lastAccess, access);
    const bool setWrite = lastWrite && ToUnixSeconds(*lastWrite, write);
    // On the open file the name is not looked up again (one path walk fewer).
    if (!file.CloseSettingTimes(setAccess ? &access : nullptr, setWrite ? &write : nullptr))
        SetFileTimes(path, nullptr, lastWrite, lastAccess);
}

// ---------------------------------------------------------------------------
// Changes

void ZFile::Delete(const ZString& path) {
    // Read-only is no obstacle: removing a name needs only the folder's permission.
    if (int err = platform::DeleteEntry(Sys(path)))
        ThrowSystem(Quoted("Could not delete file \"", path, "\"."), err);
}

void ZFile::CreateFolder(const ZString& path) {
    if (IsDirectory(path)) return;
    if (int err = platform::MakeFolder(Sys(path)))
        ThrowSystem(Quoted("Could not create path \"", path, "\"."), err);
}

void ZFile::Rename(const ZString& oldPath, const ZString& newPath) {
    // Exact comparison: "Cafe.txt" and "Café.txt" are two names on disk.
    if (oldPath.Equals(newPath)) return;
    // Like the system's move elsewhere, never replace what is there.
    if (int err = platform::RenameNoReplace(Sys(oldPath), Sys(newPath))) {
        ZString m = Quoted("Could not rename file \"", oldPath, "\" to \"");
        m.Append(newPath);
        m.Append("\".");
        ThrowSystem(m, err);
    }
}

void ZFile::RemoveFolder(const ZString& path) {
    if (int err = platform::RemoveEmptyFolder(Sys(path)))
        ThrowSystem(Quoted("Could not remove directory \"", path, "\"."), err);
}

void ZFile::DeleteFolder(const ZString& path) {
    if (path.IsEmpty()) return;
    platform::EntryFacts facts;
    if (!LinkFacts(path, facts) || facts.kind != platform::EntryKind::Folder) {
        // A file, or a link (to a folder or not): only the name goes.
        Delete(path);
        return;
    }
    // A read-only folder is no obstacle either, as long as it is ours.
    constexpr uint32_t kOwnerAll = 0700;
    if ((facts.permissions & kOwnerAll) != kOwnerAll && facts.ownedByUs)
        platform::SetPermissions(Sys(path), facts.permissions | kOwnerAll);
    std::vector<ZDirectoryEntry> entries;
    {
        ZDirectoryLister lister(path, true, true);
        ZDirectoryEntry entry;
        while (lister.Next(entry))
            entries.push_back(entry);
    }
    for (const auto& e : entries) {
        ZString full = CombinePath(path, e.name);
        if (e.folder && !e.link)
            DeleteFolder(full);
        else
            Delete(full);
    }
    RemoveFolder(path);
}

void ZFile::CopyFile(const ZString& source, const ZString& target) {
    ZFileStream in(source, kZFileRead);
    ZFileStream out(target, kZFileRead | kZFileWrite | kZFileCreate);
    CopyStream(in, out);
    out.Flush(); // a full disk shows here, not silently at close
    out.Close();
}

void ZFile::CopyFileToFolder(const ZString& source, const ZString& folder) {
    CopyFile(source, CombinePath(folder, GetFileName(source)));
}

void ZFile::Move(const ZString& source, const ZString& target) {
    if (IsRealFolder(source)) {
        CreatePath(target);
        ZStringArray names = DirectEntries(source);
        for (int32_t i = 0; i < names.Count(); ++i)
            Move(CombinePath(source, names.At(i)), CombinePath(target, names.At(i)));
        CatchAll("ZFile::Move", [&] { RemoveFolder(source); });
        return;
    }
    try {
        Rename(source, target);
    } catch (const ZException&) {
        if (IsLink(source))
            CopyLink(source, target);
        else
            CopyFile(source, target);
        CatchAll("ZFile::Move", [&] { Delete(source); });
    }
}

void ZFile::SetCurrentDirectory(const ZString& path) {
    // A folder that cannot be entered leaves the working folder as it was.
    platform::ChangeWorkingFolder(Sys(path));
}

ZString ZFile::ToSystemSeparators(const ZString& path) {
    return path;
}

// ---------------------------------------------------------------------------
// Programs and addresses

int32_t ZFile::Execute(const ZString& program, const ZStringArray* arguments, const ZString& folder,
                       bool wait, bool shell) {
    std::string prog = Sys(program), dir = Sys(folder);
    int exitCode = 0;
    if (!shell) {
        int pid = 0;
        if (platform::SpawnProgram(prog, ToArgv(arguments), dir, wait, exitCode, &pid) == 0)
            return wait ? exitCode : pid;
    }
    int err = platform::OpenWithDefaultHandler(prog, dir, wait, exitCode);
    if (err) ThrowSystem(Quoted("Could not execute file \"", program, "\"."), err);
    return wait ? exitCode : 0;
}

void ZFile::ExecuteWWW(const ZString& address) {
    if (address.IsEmpty()) return;
    // Straight to the default handler: an address from a catalogue must never
    // start a program of its choosing.
    CatchAll("ZFile::ExecuteWWW", [&] {
        int exitCode = 0;
        platform::OpenWithDefaultHandler(Sys(address), std::string(), false, exitCode);
    });
}

// ---------------------------------------------------------------------------
// Installed products

bool ZFile::IsSoftwareInstallationFolder(const ZString& folder) {
    return FileExists(CombinePath(folder, "setup.state"));
}

ZString ZFile::GetSoftwareInstallationPath(const ZString& productKey) {
    if (!IsPlainName(productKey))
        throw ZException(Quoted("The product name \"", productKey, "\" is not a plain folder name."));
    {
        ZString found;
        CatchAll("ZFile::GetSoftwareInstallationPath", [&] {
            ZRegistryReader* reader = GetRegistryReader();
            if (!reader) throw ZException(ZString("Cannot open registry key Uninstall."));
            ZString key = CombinePath(ZString(kUninstallRegistryKey), productKey);
            ZString folder = GetFileDirectory(MakeAbsolutePath(reader->ReadValue(key, "UninstallString")));
            if (IsSoftwareInstallationFolder(folder)) found = folder;
        });
        if (!found.IsEmpty()) return found;

        ZString candidate =
            CombinePath(CombinePath(GetSystemPath(kSystemPathProgramFiles), "Corvimont"), productKey);
        if (IsSoftwareInstallationFolder(candidate)) return candidate;
        candidate.Replace("Corvimont ", "", false);
        if (IsSoftwareInstallationFolder(candidate)) return candidate;
    }
    throw ZException(ZString("Software installation has not been found. Please use the newest installer."));
}

// ---------------------------------------------------------------------------
// Special folders and paths

namespace {

struct SystemPathTable {
    ZCriticalSection lock;
    bool filled = false;               // guarded by lock
    ZString entries[kSystemPathCount]; // guarded by lock
};

SystemPathTable& Table() {
    static SystemPathTable table;
    return table;
}

ZString Folder(int id) {
    return MakeAbsolutePath(ZString::FromUTF8(platform::GetSpecialFolderPath(id)));
}

// The table on this system (defaults; each follows HOME and XDG_*, see
// platform/shell/SpecialFolders.cpp):
//
// | index | role                                  | folder                               |
// |-------|---------------------------------------|--------------------------------------|
// | 0     | machine-wide data root (per user)     | ~/.local/share/Corvimont             |
// | 1     | the user's data root                  | ~/.config/Corvimont                  |
// | 2     | the user's profile                    | ~                                    |
// | 3, 4  | common and user documents             | ~/Documents                          |
// | 5, 6  | program files, common files           | ~/.local/opt, ~/.local/opt/common    |
// | 7-10  | start menus and program menus         | ~/.local/share/applications          |
// | 11,12 | common and user desktop               | ~/Desktop                            |
// | 13    | the system folder                     | ~/.local                             |
// | 14    | shared libraries of the maker         | ~/.local/share/Corvimont/LIB         |
// | 15    | fonts                                 | /usr/local/share/fonts or /usr/share/fonts |
// | 16    | downloads                             | ~/Downloads                          |
// | 17-19 | music, videos, pictures               | ~/Music, ~/Videos, ~/Pictures        |
// | 20    | temporary folder                      | $TMPDIR or /tmp                      |
// | 21    | private temporary folder (created)    | ~/.config/Corvimont/!temp            |
void FillTable(ZString* e) {
    using namespace platform;
    e[kSystemPathCommonData] = CombinePath(Folder(kFolderCommonAppData), "Corvimont");
    e[kSystemPathUserData] = CombinePath(Folder(kFolderAppData), "Corvimont");
    e[kSystemPathProfile] = Folder(kFolderProfile);
    e[kSystemPathCommonDocuments] = Folder(kFolderCommonDocuments);
    e[kSystemPathDocuments] = Folder(kFolderPersonal);
    e[kSystemPathProgramFiles] = Folder(kFolderProgramFiles);
    e[kSystemPathCommonFiles] = Folder(kFolderProgramFilesCommon);
    e[kSystemPathCommonStartMenu] = Folder(kFolderCommonStartMenu);
    e[kSystemPathStartMenu] = Folder(kFolderStartMenu);
    e[kSystemPathCommonPrograms] = Folder(kFolderCommonPrograms);
    e[kSystemPathPrograms] = Folder(kFolderPrograms);
    e[kSystemPathCommonDesktop] = Folder(kFolderCommonDesktopDirectory);
    e[kSystemPathDesktop] = Folder(kFolderDesktopDirectory);
    e[kSystemPathSystem] = Folder(kFolderWindows);
    e[kSystemPathLibraries] = CombinePath(Folder(kFolderCommonAppData), "Corvimont/LIB");
    e[kSystemPathFonts] = Folder(kFolderFonts);
    e[kSystemPathDownloads] = Folder(kFolderDownloads);
    e[kSystemPathMusic] = Folder(kFolderMyMusic);
    e[kSystemPathVideos] = Folder(kFolderMyVideo);
    e[kSystemPathPictures] = Folder(kFolderMyPictures);
    e[kSystemPathTemp] = MakeAbsolutePath(ZString::FromUTF8(GetTempFolderPath()));
    if (e[kSystemPathTemp].IsEmpty()) e[kSystemPathTemp] = CombinePath(e[kSystemPathSystem], "temp");
    if (e[kSystemPathCommonDocuments].IsEmpty()) e[kSystemPathCommonDocuments] = e[kSystemPathDocuments];
    e[kSystemPathPrivateTemp] = CombinePath(e[kSystemPathUserData], "!temp");
}

} // namespace

ZString GetSystemPath(int32_t index) {
    if (index < 0 || index >= kSystemPathCount) return ZString();
    ZString path;
    {
        SystemPathTable& table = Table();
        AcquireLock guard(table.lock);
        if (!table.filled) {
            FillTable(table.entries);
            table.filled = true;
        }
        path = table.entries[index];
    }
    if (index == kSystemPathPrivateTemp) CreatePath(path);
    return path;
}

void ResetSystemPathTable() {
    SystemPathTable& table = Table();
    AcquireLock guard(table.lock);
    table.filled = false;
}

void CreatePath(const ZString& path) {
    if (ZFile::IsDirectory(path)) return;
    for (int32_t slash = path.FindChar('/'); slash >= 0; slash = path.FindChar('/', slash + 1))
        ZFile::CreateFolder(path.Left(slash));
    ZFile::CreateFolder(path);
    if (!ZFile::IsDirectory(path)) ThrowSystem(Quoted("Could not create path \"", path, "\"."), errno);
}

bool FileExists(const ZString& path) {
    if (path.IsEmpty()) return true;
    platform::EntryFacts facts;
    return LinkFacts(path, facts);
}

void CopyPathRecursive(const ZString& source, const ZString& destination) {
    if (IsLink(source)) {
        CopyLink(source, destination);
        return;
    }
    if (!ZFile::IsDirectory(source)) {
        ZFile::CopyFile(source, destination);
        return;
    }
    CreatePath(destination);
    ZStringArray names = DirectEntries(source);
    for (int32_t i = 0; i < names.Count(); ++i)
        CopyPathRecursive(CombinePath(source, names.At(i)), CombinePath(destination, names.At(i)));
}
