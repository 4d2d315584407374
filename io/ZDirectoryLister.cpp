/*
 * Reads a folder one entry at a time and builds the file lists of ZFile on top of that. The
 * constructor settles the source: a folder reader for a real path, or a small state machine (root
 * first, then special folders) for the empty path. Next serves whichever source is active and
 * overwrites the caller's entry each time. The recursive listing opens one lister per folder and
 * collects prefixed names, while GetFileList computes the first prefix and sorts at the end.
 */
#include "io/ZDirectoryLister.h"

#include <cerrno>
#include <string>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZFileFilter.h"

namespace {

// The top-level special folders, in the order the file selector shows them:
// home, desktop, documents, downloads.
const int32_t kSpecialFolders[] = {kSystemPathProfile, kSystemPathDesktop, kSystemPathDocuments,
                                   kSystemPathDownloads};

} // namespace

// Clears both special flags because callers reuse one entry across calls; Next sets them again
// after this call for a special folder.
void ZDirectoryEntry::SetFromFindData(const ZFindData& data) {
    name = data.name;
    folder = data.folder ? 1 : 0;
    link = data.link ? 1 : 0;
    special = 0;
    special2 = 0;
}

ZDirectoryLister::ZDirectoryLister(const ZString& p, bool withFolders, bool withFiles, const ZFileFilter* f)
    : path(p), folders(withFolders), files(withFiles), filter(f) {
    if (path.IsEmpty()) {
        if (folders) {
            // Set only when folders are wanted, so an empty path with files alone yields nothing
            // at all.
            rootPending = true;
            specialIndex = 0;
        }
        return;
    }
    if (!ZFile::IsAccessibleFolder(path)) {
        // Saved before the message is built, since the string work could overwrite errno.
        int err = errno;
        ZString m("Could not access path \"");
        m.Append(path);
        m.Append("\" to get file list.");
        ZString text = GetErrorText(err);
        if (!text.IsEmpty()) {
            m.AppendChar(' ');
            m.Append(text);
        }
        throw ZException(m);
    }
    // A folder that cannot be opened lists nothing.
    reader = std::make_unique<platform::FolderReader>(path.ToStdString());
}

ZDirectoryLister::~ZDirectoryLister() = default;

bool ZDirectoryLister::NextInFolder(ZDirectoryEntry& entry) {
    std::string name;
    ZFindData data;
    while (reader->Next(name, data.folder, data.link)) {
        data.name = ZString::FromUTF8(name.c_str());
        // The switches follow data.folder, so a link to a folder counts as a folder here. The name
        // filter below is asked about files only.
        if (data.folder ? !folders : !files) continue;
        if (!data.folder && filter && !filter->Accepts(data.name)) continue;
        entry.SetFromFindData(data);
        return true;
    }
    return false;
}

bool ZDirectoryLister::Next(ZDirectoryEntry& entry) {
    // For a non-empty path whose reader did not open, the top-level state was never set, so
    // control falls through to the final false.
    if (reader && reader->IsOpen()) return NextInFolder(entry);
    if (rootPending) {
        rootPending = false;
        ZFindData root;
        root.name = "/";
        root.folder = true;
        entry.SetFromFindData(root);
        return true;
    }
    if (specialIndex >= 0) {
        ZFindData data;
        data.name = GetSystemPath(kSpecialFolders[specialIndex]);
        data.folder = true;
        entry.SetFromFindData(data);
        entry.special = 1;
        entry.special2 = 1;
        // Runs 0 to 3; after the fourth folder it becomes -1, which ends the listing. The 4 must
        // match the size of kSpecialFolders.
        if (++specialIndex >= 4) specialIndex = -1;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// File lists

void ZFile::GetFileListRecursed(bool addFolders, bool addFiles, const ZString& folder, const ZString& prefix,
                                bool recurse, ZStringArray& list, const ZFileFilter* filter,
                                ZFileListCallback* callback) {
    // Each level of the recursion has its own guard, so a subfolder that cannot be read does not
    // stop its siblings.
    CatchAll("ZFile::GetFileListRecursed", [&] {
        if (callback && !callback->AcceptFolder(folder, prefix)) return;
        // Recursion needs to see folders even when they are not to be listed; addFolders is
        // checked again before a name is added.
        ZDirectoryLister lister(folder, addFolders || recurse, addFiles, filter);
        ZDirectoryEntry entry;
        while (lister.Next(entry)) {
            ZString name = CombinePath(prefix, entry.name);
            if (entry.folder) {
                if (addFolders) list.Add(name);
                // A link may lead anywhere, even back up the tree: never descend through one.
                if (recurse && !entry.link)
                    GetFileListRecursed(addFolders, addFiles, CombinePath(folder, entry.name), name, recurse,
                                        list, filter, callback);
            } else {
                list.Add(name);
            }
        }
    });
}

void ZFile::GetFileList(bool addFolders, bool addFiles, const ZString& base, const ZString& path,
                        bool recurse, ZStringArray& list, const ZFileFilter* filter,
                        ZFileListCallback* callback) {
    ZString absolute = MakeAbsolutePath(path);
    // With base "/a" and path "/a/b", the prefix is "b" and a file x in it is listed as "b/x".
    ZString prefix = base.IsEmpty() ? absolute : GetRelativePath(absolute, MakeAbsolutePath(base));
    if (IsDirectory(absolute)) {
        GetFileListRecursed(addFolders, addFiles, absolute, prefix, recurse, list, filter, callback);
        list.SortWith([](const ZString& a, const ZString& b) { return CompareStringsNatural(a, b); });
    } else if (addFiles && FileExists(absolute) && (!filter || filter->Accepts(absolute))) {
        list.Add(prefix);
    }
}

ZString ZFile::GetRelativePath(const ZString& path, const ZString& base) {
    // Exact comparison: on this file system "Music" and "music" are two folders.
    if (path.Equals(base)) return ZString();
    if (base.IsEmpty()) return path;
    ZStringArray p, b;
    path.Split('/', p);
    base.Split('/', b);
    int32_t n = p.Count() < b.Count() ? p.Count() : b.Count();
    int32_t i = 0;
    // Counts the leading components in common. For path "a/b/c" and base "a/d" that is 1: one ".."
    // leaves d, then b and c follow, giving "../b/c".
    while (i < n && p.At(i).Equals(b.At(i)))
        ++i;
    if (i == 0) return path;
    ZString result;
    for (int32_t k = i; k < b.Count(); ++k)
        result = CombinePath(result, "..");
    for (int32_t k = i; k < p.Count(); ++k)
        result = CombinePath(result, p.At(k));
    return result;
}

void ZFile::GetDrives(ZStringArray& list) {
    list.Add(ZString("/"));
}
