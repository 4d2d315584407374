#pragma once
// Files and folders: what a path names, the changes the framework makes to
// entries besides reading and writing them, and the entries of a folder.
//
// Failures return an error number (0 on success) or false with the reason in
// errno, so callers can build their own messages with the system's text.

#include <cstdint>
#include <string>

namespace platform {

// --- What a path names ---

enum class EntryKind { File, Folder, Link, Other };

struct EntryFacts {
    EntryKind kind = EntryKind::Other;
    int64_t size = 0;
    uint32_t permissions = 0;   // the mode's low twelve bits
    bool ownedByUs = false;     // the owner is the effective user
    bool ownedBySystem = false; // the owner is the superuser
};

// Follows a link to what it names; false (errno set) when nothing is there.
bool GetEntryFacts(const std::string& path, EntryFacts& facts);
// Tells of a link itself.
bool GetLinkFacts(const std::string& path, EntryFacts& facts);
// A folder (or a link to one) whose entries may be read and entered.
bool CanListFolder(const std::string& path);
// The size of a regular file that opens for reading; -1 otherwise.
int64_t GetRegularFileSize(const std::string& path);

// Seconds since 1970-01-01 UTC. A file system that keeps no birth time gives
// the last write as the creation.
struct EntryTimes {
    int64_t created = 0;
    int64_t lastWrite = 0;
    int64_t lastAccess = 0;
};
int GetEntryTimes(const std::string& path, EntryTimes& times);
// Sets the times given (null: that time stays); a birth time cannot be set.
int SetEntryTimes(const std::string& path, const int64_t* lastAccess, const int64_t* lastWrite);

// --- Whether a file changed ---

// Which file a path names, its size and its last change and write
// (nanoseconds since 1970). Every change gives a file a new change time
// unless it falls within the same grain of the file system's clock as the
// change before (whose time no program can set): equal stamps vouch for
// the same bytes only when the stamp was taken a few grains after the last
// change (settled). A writer through a shared mapping may change pages it
// holds written without a new time, which no reader of a finished file meets.
struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, changed = 0, written = 0;
    bool settled = false;
    // The same file, size and times (settled or not).
    bool Same(const FileStamp& o) const {
        return size >= 0 && device == o.device && inode == o.inode && size == o.size &&
               changed == o.changed && written == o.written;
    }
};
// Opens the file to take its stamp (so a network file system asks its server
// again); false (errno set) when it does not open or is not a regular file.
bool GetFileStamp(const std::string& path, FileStamp& stamp);

// --- Changes ---

// Removes a file or link name (the folder's permission is all it needs).
int DeleteEntry(const std::string& path);
int MakeFolder(const std::string& path);
int RemoveEmptyFolder(const std::string& path);
// Renames, never replacing what is at the target (EEXIST).
int RenameNoReplace(const std::string& from, const std::string& to);
int SetPermissions(const std::string& path, uint32_t permissions);
// The text a link holds.
int ReadLink(const std::string& path, std::string& target);
// The absolute path with every link, "." and ".." resolved; the entry must exist.
int ResolvePath(const std::string& path, std::string& resolved);
// Makes a link at path holding target; replaces anything there but a folder.
int ReplaceWithLink(const std::string& target, const std::string& path);
// Lets the owner run a regular file (adds the owner's execute permission,
// keeping the others). A link is not followed and, like a folder or any
// other kind of entry, refused with EINVAL; a missing file gives ENOENT.
int MakeExecutable(const std::string& path);
int ChangeWorkingFolder(const std::string& path);

// --- The entries of a folder ---

// One folder open for listing; "." and ".." are skipped.
class FolderReader {
public:
    // A folder that cannot be opened lists nothing (IsOpen false, errno set).
    explicit FolderReader(const std::string& path);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    bool IsOpen() const { return handle != nullptr; }
    // The next entry; false at the end (and the folder is closed). An entry
    // that went away between the listing and its look-up is skipped. folder
    // is true for a folder and for a link to one.
    bool Next(std::string& name, bool& folder, bool& link);
    void Close();

private:
    void* handle = nullptr;
};

} // namespace platform
