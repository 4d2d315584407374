#pragma once
// ZFileFilter: which files a listing shows, by the extension of the name.
// One or more entries, each a description and an extension list; an entry
// without extensions accepts every file. The first matching entry wins.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

struct ZFileFilterEntry {
    // Splits the ';'-separated list; every ';' separates, so empty fields
    // (also a trailing one) stay as empty extensions. Nothing is trimmed.
    ZFileFilterEntry(const ZString& description, const ZString& extensions);

    ZString description;
    // Without dots, sorted by CompareNoCase; never changed after construction.
    ZStringArray extensions;
};

// The entries of a filter, owned, in the order they were added.
class ZFileFilterEntryArray : public ZObjectArray<ZFileFilterEntry> {
public:
    // Deletes every entry.
    void Clear() { ZObjectArray<ZFileFilterEntry>::Clear(); }
};

class ZFileFilter {
public:
    // No entry: accepts nothing until one is added.
    ZFileFilter() = default;
    explicit ZFileFilter(const ZString& extensions);
    ZFileFilter(const ZString& description, const ZString& extensions);
    virtual ~ZFileFilter() = default;
    ZFileFilter(const ZFileFilter&) = delete;
    ZFileFilter& operator=(const ZFileFilter&) = delete;

    void Add(const ZString& description, const ZString& extensions);
    // A copy of another filter's entry, its extensions as they are.
    void Add(const ZFileFilterEntry& entry);
    // Deletes every entry.
    void Clear() { entries.Clear(); }

    // Whether an entry takes the extension of the path's file name.
    virtual bool Accepts(const ZString& path) const;
    // The first entry that takes the extension (given without its dot).
    const ZFileFilterEntry* FindEntry(const ZString& extension) const;
    // The first extension, in sorted order, of the first entry that lists any.
    ZString GetDefaultExtension() const;
    // Extensions summed over all entries.
    int32_t GetExtensionCount() const;

    int32_t GetEntryCount() const { return entries.Count(); }
    const ZFileFilterEntry& GetEntry(int32_t i) const { return *entries.At(i); }

private:
    ZFileFilterEntryArray entries;
};

// The filters the file lists and icons share, made once on first use.
const ZFileFilter& GetAudioFileFilter(); // "Audio files"
const ZFileFilter& GetImageFileFilter(); // "Image files"
const ZFileFilter& GetTextFileFilter();  // "Text files"
const ZFileFilter& GetModelFileFilter(); // "Model files"
