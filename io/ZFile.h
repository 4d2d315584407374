#pragma once
// ZFile: static operations on files and folders named by paths, the special
// folders (GetSystemPath), and starting programs and documents.
//
// On this system: read-only is the owner's write bit, hidden is a leading dot,
// and there is no system attribute. Names on disk are compared exactly.
// Operations that walk a tree (DeleteFolder, Move, CopyPathRecursive and the
// recursive listings) never follow a symbolic link: the link itself is
// deleted, moved or copied, so nothing outside the tree is ever touched.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

class ZFileFilter;
class ZFileStream;
struct ZDateTime;

// Asked before each folder of a listing is read; false leaves it out.
class ZFileListCallback {
public:
    virtual ~ZFileListCallback() = default;
    virtual bool AcceptFolder(const ZString& folder, const ZString& prefix) = 0;
};

// What the file operations need of the system's key store (keys are
// '/'-separated paths). The store itself lives above this layer and is
// installed with SetRegistryReader at start-up; without one, lookups fail.
class ZRegistryReader {
public:
    virtual ~ZRegistryReader() = default;
    // The value's text; throws "Cannot open registry key <key>." or
    // "Cannot get registry value <name>.".
    virtual ZString ReadValue(const ZString& key, const ZString& valueName) = 0;
};
// Not owned; null removes it.
void SetRegistryReader(ZRegistryReader* reader);
ZRegistryReader* GetRegistryReader();
// The key under which installed products register ("<key>/<product>",
// value "UninstallString": the path of the product's uninstaller).
inline constexpr char kUninstallRegistryKey[] = "Uninstall";

class ZFile {
public:
    // --- Queries ---
    // An existing entry that is no folder; false for "" and for a bare drive ("C:").
    static bool IsFile(const ZString& path);
    // "", a bare drive, or an existing folder (a link to a folder counts).
    static bool IsDirectory(const ZString& path);
    // "", or an existing folder that can be listed.
    static bool IsAccessibleFolder(const ZString& path);
    // A name that is empty or starts with '.'; false at the computer level (the empty folder).
    static bool IsHiddenSystemEntry(const ZString& folder, const ZString& name);
    // The absolute path with links, "." and ".." resolved; the path itself
    // when it does not exist or cannot be resolved.
    static ZString GetRealPath(const ZString& path);
    // The size of a readable file; -1 when it cannot be opened as one.
    static int64_t GetSize(const ZString& path);
    // UTC calendar times in whole seconds; null arguments are skipped. The
    // creation time is the birth time where the file system keeps one, else
    // the last write. "Cannot retrieve file time of  \"{0}\"." (two blanks).
    static void GetFileTimes(const ZString& path, ZDateTime* creation, ZDateTime* lastWrite,
                             ZDateTime* lastAccess);
    // Sets the given times (UTC, whole seconds); the creation time cannot be
    // set here and is ignored. "Cannot change file time for \"{0}\"." when the
    // file is missing, "Could not set system times to {0}." when refused.
    static void SetFileTimes(const ZString& path, const ZDateTime* creation, const ZDateTime* lastWrite,
                             const ZDateTime* lastAccess);
    // Closes a file just written (as ZFileStream::Close, whose errors it
    // throws) and then gives it the times as SetFileTimes gives them to the
    // file at `path`, the stream's name: on the open file where the system
    // allows, by name otherwise, with SetFileTimes' errors.
    static void CloseWithFileTimes(ZFileStream& file, const ZString& path, const ZDateTime* lastWrite,
                                   const ZDateTime* lastAccess);

    // --- Changes ---
    // Deletes a file (or a link itself); "Could not delete file \"{0}\".".
    static void Delete(const ZString& path);
    // Creates one folder unless IsDirectory; "Could not create path \"{0}\".".
    static void CreateFolder(const ZString& path);
    // Renames or moves within the file system when the texts differ (exactly).
    // Never replaces an existing target. "Could not rename file \"{0}\" to \"{1}\".".
    static void Rename(const ZString& oldPath, const ZString& newPath);
    // Removes an empty folder; "Could not remove directory \"{0}\".".
    static void RemoveFolder(const ZString& path);
    // Deletes a folder with everything in it, or a file.
    static void DeleteFolder(const ZString& path);
    // Copies the bytes into a target made anew (an existing one is replaced).
    static void CopyFile(const ZString& source, const ZString& target);
    static void CopyFileToFolder(const ZString& source, const ZString& folder);
    // Moves a file or a folder tree, also across file systems.
    static void Move(const ZString& source, const ZString& target);
    // Failure is ignored.
    static void SetCurrentDirectory(const ZString& path);
    // '/' is this system's separator: the path comes back unchanged.
    static ZString ToSystemSeparators(const ZString& path);

    // --- Programs and addresses ---
    // Starts a program with its arguments (each one argument, never through a
    // shell), in the working folder (for the child only). Without the shell
    // flag a failed start falls back to the desktop's default handler, which
    // opens documents; with it the handler is used at once (arguments cannot
    // be passed to it). Returns the exit code when waiting, else the process
    // id of a started program or 0 for the handler.
    // "Could not execute file \"{0}\"." when nothing could be started.
    static int32_t Execute(const ZString& program, const ZStringArray* arguments, const ZString& folder,
                           bool wait, bool shell);
    // Hands a web address or document to the default handler; never throws.
    static void ExecuteWWW(const ZString& address);

    // The folder of an installed product: its registered uninstaller's folder,
    // else the maker's folder under the program files; either must hold
    // "setup.state". "Software installation has not been found. Please use the
    // newest installer." when none does.
    static ZString GetSoftwareInstallationPath(const ZString& productKey);
    static bool IsSoftwareInstallationFolder(const ZString& folder);

    // --- Listings (ZDirectoryLister.cpp) ---
    // Appends the entries of one folder with names prefixed, descending into
    // sub-folders (never through links) with recurse. Failures end the
    // listing of a folder silently.
    static void GetFileListRecursed(bool addFolders, bool addFiles, const ZString& folder,
                                    const ZString& prefix, bool recurse, ZStringArray& list,
                                    const ZFileFilter* filter = nullptr,
                                    ZFileListCallback* callback = nullptr);
    // The entries under path, named relative to base (full paths when base is
    // empty), appended and then the whole list sorted in natural order. A path
    // that is a file adds its own name when files are asked for.
    static void GetFileList(bool addFolders, bool addFiles, const ZString& base, const ZString& path,
                            bool recurse, ZStringArray& list, const ZFileFilter* filter = nullptr,
                            ZFileListCallback* callback = nullptr);
    // The path relative to the base folder ("../b/c"); components compare exactly.
    static ZString GetRelativePath(const ZString& path, const ZString& base);
    // "/": this system has one root.
    static void GetDrives(ZStringArray& list);
};

// The entries of the special-folder table (see ZFile.cpp for where each is
// on this system).
enum ZSystemPath : int32_t {
    kSystemPathCommonData = 0, // the machine-wide data root (maker's folder)
    kSystemPathUserData = 1,   // the user's data root (maker's folder)
    kSystemPathProfile = 2,
    kSystemPathCommonDocuments = 3,
    kSystemPathDocuments = 4,
    kSystemPathProgramFiles = 5,
    kSystemPathCommonFiles = 6,
    kSystemPathCommonStartMenu = 7,
    kSystemPathStartMenu = 8,
    kSystemPathCommonPrograms = 9,
    kSystemPathPrograms = 10,
    kSystemPathCommonDesktop = 11,
    kSystemPathDesktop = 12,
    kSystemPathSystem = 13,
    kSystemPathLibraries = 14, // the maker's shared libraries
    kSystemPathFonts = 15,
    kSystemPathDownloads = 16,
    kSystemPathMusic = 17,
    kSystemPathVideos = 18,
    kSystemPathPictures = 19,
    kSystemPathTemp = 20,
    kSystemPathPrivateTemp = 21, // created on each call
    kSystemPathCount = 22
};

// The special folder of the index (a ZSystemPath; others give ""). Filled
// once on the first call; the private temporary folder is created on each
// call.
ZString GetSystemPath(int32_t index);
// Forgets the table so that the next call fills it again from the
// environment (tests, and a process that changed HOME or XDG_*).
void ResetSystemPathTable();
// Creates the folder and its missing parents.
void CreatePath(const ZString& path);
// An existing file or folder (a dangling link counts); true for "".
bool FileExists(const ZString& path);
// Copies a file, or a folder with everything in it (links as links).
void CopyPathRecursive(const ZString& source, const ZString& destination);
