/*
 * Wraps the system's file calls for querying, changing and listing entries. Functions that return
 * int give 0 or the errno value of the failure, while GetEntryFacts, GetLinkFacts and GetFileStamp
 * return false and leave the reason in errno. Whether a symbolic link is followed differs between
 * functions and decides which entry is described or changed. FolderReader owns an open folder
 * handle and gives it up at the end of the listing or on destruction.
 */
#include "platform/kernel/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform {

namespace {

// Link can come out only when the caller used lstat, since stat reports what the link leads to.
void ToFacts(const struct stat& st, EntryFacts& facts) {
    if (S_ISREG(st.st_mode))
        facts.kind = EntryKind::File;
    else if (S_ISDIR(st.st_mode))
        facts.kind = EntryKind::Folder;
    else if (S_ISLNK(st.st_mode))
        facts.kind = EntryKind::Link;
    else
        facts.kind = EntryKind::Other;
    facts.size = (int64_t)st.st_size;
    // Drops the type bits and keeps the permissions with the set-user, set-group and sticky bits:
    // 0100644 becomes 0644.
    facts.permissions = st.st_mode & 07777;
    // Asked once: nothing in the program changes its user, and a call for
    // every entry looked at was a system call a file of an install.
    static const uid_t user = ::geteuid();
    facts.ownedByUs = st.st_uid == user;
    facts.ownedBySystem = st.st_uid == 0;
}

// errno is read straight after the wrapped call, before anything else can overwrite it.
int Result(int r) {
    return r == 0 ? 0 : errno;
}

} // namespace

bool GetEntryFacts(const std::string& path, EntryFacts& facts) {
    struct stat st;
    // Follows links, so a link whose target is missing counts as a failure here, while
    // GetLinkFacts still describes it.
    if (::stat(path.c_str(), &st) != 0) return false;
    ToFacts(st, facts);
    return true;
}

bool GetLinkFacts(const std::string& path, EntryFacts& facts) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    ToFacts(st, facts);
    return true;
}

bool CanListFolder(const std::string& path) {
    struct stat st;
    // Listing names takes read permission on a folder, and reaching the entries inside takes
    // execute permission; both are required.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), R_OK | X_OK) == 0;
}

// An empty file gives 0, so -1 is left for failure. Because the file is opened, one that exists
// but may not be read gives -1 as well.
int64_t GetRegularFileSize(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    int64_t size = (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ? (int64_t)st.st_size : -1;
    ::close(fd);
    return size;
}

int GetEntryTimes(const std::string& path, EntryTimes& times) {
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_ATIME, &sx) != 0) return errno;
    // Not every file system records a creation time; the mask tells whether this one did, and the
    // last write stands in if not.
    times.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    times.lastWrite = sx.stx_mtime.tv_sec;
    times.lastAccess = sx.stx_atime.tv_sec;
    return 0;
}

namespace {

// The seconds are widened before multiplying: 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& t) {
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// How long after its last change a file's stamp vouches for its bytes: a
// time in whole hundredths or coarser comes from a file system of such
// grains (seconds, FAT's two seconds); finer ones from the system's tick.
int64_t SettlingNanoseconds(int64_t changed) {
    // 10000000 ns is a hundredth of a second. A change at 12.34 s exactly waits 3 s, one at
    // 12.345678901 s waits 0.1 s. A fine-grained time that happens to fall on a whole hundredth
    // merely waits longer.
    return changed % 10000000 == 0 ? 3000000000 : 100000000;
}

} // namespace

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
    // Emptied first, so a failure never leaves the values of an earlier stamp behind.
    stamp = FileStamp{};
    // The clock first: a change after this reading gets a later time.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Not blocking: a pipe at the path is refused below instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0;
    // Saved because close may change errno before the caller reads it.
    const int error = errno;
    ::close(fd);
    if (!ok) {
        errno = error;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    stamp.device = (uint64_t)st.st_dev;
    stamp.inode = (uint64_t)st.st_ino;
    stamp.size = (int64_t)st.st_size;
    // The change time is the one to judge by, since the write time can be set at will, as
    // SetEntryTimes does.
    stamp.changed = Nanoseconds(st.st_ctim);
    stamp.written = Nanoseconds(st.st_mtim);
    // With a change at 100.345678901 s, a reading at 100.4 s gives a limit of 100.3 s and the
    // stamp is not settled; at 100.5 s the limit is 100.4 s and it is.
    stamp.settled = stamp.changed < Nanoseconds(now) - SettlingNanoseconds(stamp.changed);
    return true;
}

int SetEntryTimes(const std::string& path, const int64_t* lastAccess, const int64_t* lastWrite) {
    // The call takes the access time first and the write time second. UTIME_OMIT leaves a time as
    // it is, so a null argument changes nothing.
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (lastAccess) times[0] = {(time_t)*lastAccess, 0};
    if (lastWrite) times[1] = {(time_t)*lastWrite, 0};
    return Result(::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

int DeleteEntry(const std::string& path) {
    return Result(::unlink(path.c_str()));
}

int MakeFolder(const std::string& path) {
    // The process's umask takes bits away from 0777. Missing parents are not made, and an existing
    // entry gives EEXIST.
    return Result(::mkdir(path.c_str(), 0777));
}

int RemoveEmptyFolder(const std::string& path) {
    return Result(::rmdir(path.c_str()));
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    int r = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace flag.
        struct stat st;
        // lstat, so that a link at the destination counts as taken even when its target is
        // missing.
        if (::lstat(to.c_str(), &st) == 0) return EEXIST;
        r = ::rename(from.c_str(), to.c_str());
    }
    return Result(r);
}

int SetPermissions(const std::string& path, uint32_t permissions) {
    return Result(::chmod(path.c_str(), permissions & 07777));
}

int ReadLink(const std::string& path, std::string& target) {
    std::vector<char> text(4096);
    ssize_t n = ::readlink(path.c_str(), text.data(), text.size() - 1);
    if (n < 0) return errno;
    // readlink writes no terminating zero, so the length has to come from its result.
    target.assign(text.data(), (size_t)n);
    return 0;
}

int ResolvePath(const std::string& path, std::string& resolved) {
    // Given no buffer, realpath allocates one that must be freed here. It fails when a part of the
    // path does not exist.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return errno;
    resolved.assign(real);
    std::free(real);
    return 0;
}

int ReplaceWithLink(const std::string& target, const std::string& path) {
    struct stat st;
    // A link is removed itself, not its target. A folder is left alone, and symlink then reports
    // EEXIST, as it does when the unlink fails. The target need not exist.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
    return Result(::symlink(target.c_str(), path.c_str()));
}

int MakeExecutable(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return errno;
    // lstat reports a link as a link, so it is refused here rather than having its target changed
    // by chmod.
    if (!S_ISREG(info.st_mode)) return EINVAL;
    if ((info.st_mode & S_IXUSR) != 0) return 0;
    // Adds execution for the owner only: 0644 becomes 0744.
    return Result(::chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR));
}

int ChangeWorkingFolder(const std::string& path) {
    // The working folder belongs to the process, so this changes what relative paths mean on all
    // threads.
    return Result(::chdir(path.c_str()));
}

// If the folder cannot be opened the handle is null and Next returns false at once, just as for an
// empty folder.
FolderReader::FolderReader(const std::string& path) : handle(::opendir(path.c_str())) {}

FolderReader::~FolderReader() {
    Close();
}

void FolderReader::Close() {
    if (handle) ::closedir(static_cast<DIR*>(handle));
    // Cleared so that the destructor does not close the folder again after Next has reached the
    // end.
    handle = nullptr;
}

// The outputs are written only when an entry is returned. For a link, folder tells about its
// target: a link to a folder sets both flags, one with a missing target only link.
bool FolderReader::Next(std::string& name, bool& folder, bool& link) {
    while (handle) {
        DIR* dir = static_cast<DIR*>(handle);
        errno = 0;
        dirent* d = ::readdir(dir);
        if (!d) {
            Close();
            return false;
        }
        if (!std::strcmp(d->d_name, ".") || !std::strcmp(d->d_name, "..")) continue;
        // The type the folder records spares a call per plain file and
        // folder; links, and file systems that record none, are asked.
        if (d->d_type == DT_DIR || d->d_type == DT_REG) {
            link = false;
            folder = d->d_type == DT_DIR;
            name = d->d_name;
            return true;
        }
        struct stat st;
        int fd = ::dirfd(dir);
        // Looks the name up relative to the open folder, so no path is built and a changed working
        // folder does not matter.
        if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue; // gone meanwhile
        link = S_ISLNK(st.st_mode);
        if (link) {
            struct stat target;
            folder = ::fstatat(fd, d->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        } else {
            folder = S_ISDIR(st.st_mode);
        }
        name = d->d_name;
        return true;
    }
    return false;
}

} // namespace platform
