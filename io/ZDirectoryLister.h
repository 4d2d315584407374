#pragma once
// ZDirectoryLister: the entries of one folder, one per call, with switches
// for folders and files and an optional file filter. The empty path lists the
// root and then the home, desktop, documents and downloads folders, which is
// the top level of the file selector.

#include <cstdint>
#include <memory>

#include "base/ZString.h"
#include "platform/kernel/Files.h"

class ZFileFilter;

// What the system tells of one entry.
struct ZFindData {
    ZString name;
    bool folder = false; // a folder, or a link to one
    bool link = false;   // a symbolic link (never followed by the tree walks)
};

struct ZDirectoryEntry {
    virtual ~ZDirectoryEntry() = default;
    virtual void SetFromFindData(const ZFindData& data);

    ZString name;         // the entry's name; "/" for the root; a special folder's full path
    uint8_t folder = 0;   // a folder, the root or a special folder
    uint8_t special = 0;  // a special folder of the top level
    uint8_t special2 = 0; // set with special
    uint8_t link = 0;     // a symbolic link
};

class ZDirectoryLister {
public:
    // A non-empty path must be a folder that can be listed, else throws
    // "Could not access path \"{0}\" to get file list." with the system's text.
    ZDirectoryLister(const ZString& path, bool folders, bool files, const ZFileFilter* filter = nullptr);
    ~ZDirectoryLister();
    ZDirectoryLister(const ZDirectoryLister&) = delete;
    ZDirectoryLister& operator=(const ZDirectoryLister&) = delete;

    // The next accepted entry; false at the end.
    bool Next(ZDirectoryEntry& entry);

private:
    bool NextInFolder(ZDirectoryEntry& entry);

    ZString path;
    bool folders;
    bool files;
    const ZFileFilter* filter;
    int32_t specialIndex = -1;                      // the next top-level special folder, -1 when none is left
    bool rootPending = false;                       // the root is still to come (top level)
    std::unique_ptr<platform::FolderReader> reader; // null at the top level
};
