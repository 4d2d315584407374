#pragma once
// ZLargeResourceLibrary: a file of many files' contents, each stored or
// compressed, followed by an XML definition that lists them and a fixed
// trailer. Installation packages, addon files and preset backups are such
// libraries. A library is read through a memory mapping: entries are handed
// out as streams over the mapped bytes.
//
// Layout (little-endian), L the file's length, S the stored definition size:
//   0          the entries' contents, one after the other
//   L-28-S     the definition as stored: compressed ZBX, compressed once
//              more when flag 2 is set
//   L-28       MD5 of the definition bytes before that second compression
//   L-12       S, 64-bit, at most kMaxDefinitionSize
//   L-4        the flags, 32-bit
// Items of the definition with "filestart" (offset from the start of the
// library) and "filesize" (the size before compression) are file entries;
// "file" items carry a "path", "dir" items a "path" of a folder.
//
// Scrambling (flag 16) passes zlib-compressed bytes through the zlib
// transform hook; without a hook installed, writer and reader agree on none.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/ZDateTime.h"
#include "base/ZString.h"
#include "io/ZBZip2Stream.h"
#include "io/ZMappedFile.h"
#include "io/ZMemoryStream.h"
#include "io/ZSizeStream.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"

class ZFileStream;
class ZProgressReporter;
class ZProgressTarget;
class ZStringArray;

enum ZLargeLibraryFlags : uint32_t {
    kZLibraryEntriesCompressed = 1,
    kZLibraryDefinitionCompressed = 2,
    kZLibraryBZip2 = 4,
    kZLibrarySequential = 8, // writing only: no parallel tasks
    kZLibraryScrambled = 16,
};

// How an entry's bytes are stored.
enum ZLibraryEntryType : int32_t {
    kZEntryStored = 0,
    kZEntryZlib = 1,
    kZEntryBZip2 = 2,
};

// The stream over one entry: at most "filesize" bytes, decompressed on the
// fly. It points into the library's mapping and must be deleted first.
class ZResourceFileStream : public ZStream {
public:
    ZResourceFileStream() = default;
    ZResourceFileStream(const ZResourceFileStream&) = delete;
    ZResourceFileStream& operator=(const ZResourceFileStream&) = delete;
    ~ZResourceFileStream() override;

    // Over mapped bytes [base + start, base + end) when base is given, else
    // over the source stream from start on.
    void Attach(const uint8_t* base, ZStream* source, int64_t start, int64_t size, int64_t end, int32_t type,
                bool scrambled);
    void Detach();

    int64_t Read(void* buffer, int64_t count) override;
    int64_t GetPosition() override { return reader.GetPosition(); }
    int64_t GetSize() override { return size; }
    bool IsEnd() override { return reader.IsEnd(); }
    bool IsOpen() override { return reader.IsOpen(); }

    int64_t GetStart() const { return start; }
    // Whether the entry is stored as is in a mapped library, so that its
    // bytes can be read from the file at start without the stream.
    bool IsStoredInMapping() const { return stored; }
    // How many of the mapped bytes the entry has read so far.
    int64_t GetConsumed() { return memory.Size() > 0 ? memory.GetPosition() : 0; }

private:
    ZMemoryStream memory;
    ZBZip2Stream bzip2;
    ZZlibStream zlib;
    ZSizeStream reader;
    ZStream* source = nullptr;
    int64_t start = 0;
    int64_t size = 0;
    bool stored = false;
};

// Gives the content of a definition item to the writer: an owned readable
// stream, or null when the item has no file.
class ZLibraryFileSource {
public:
    virtual ~ZLibraryFileSource() = default;
    virtual std::unique_ptr<ZStream> OpenSource(ZXMLItem& item) = 0;
};

// The system's source: for an item named "file" that has a parent, the file
// named by its "srcpath", else by its required "path", below a base folder.
class ZFolderFileSource : public ZLibraryFileSource {
public:
    explicit ZFolderFileSource(const ZString& baseFolder) : base(baseFolder) {}
    std::unique_ptr<ZStream> OpenSource(ZXMLItem& item) override;

private:
    ZString base;
};

// Merges an installed "presets" file with the one of a package; the preset
// manager above this layer installs it at start-up.
class ZPresetMergeService {
public:
    virtual ~ZPresetMergeService() = default;
    virtual void MergeInstalledPresets(ZStream& presets, ZProgressTarget* target, const ZString& path,
                                       const ZDateTime& time, ZString& log) = 0;
};
// Not owned; null removes it.
void SetPresetMergeService(ZPresetMergeService* service);
ZPresetMergeService* GetPresetMergeService();

class ZLargeResourceLibrary {
public:
    static constexpr int64_t kMaxDefinitionSize = 0x200000;
    static constexpr int64_t kTrailerSize = 28;
    // Tasks the parallel writer keeps in memory at once.
    static constexpr int32_t kTaskBatch = 65;
    static constexpr int64_t kTransferSize = 1 << 20;

    ZLargeResourceLibrary() = default;
    ZLargeResourceLibrary(const ZLargeResourceLibrary&) = delete;
    ZLargeResourceLibrary& operator=(const ZLargeResourceLibrary&) = delete;

    // Maps the file and reads its definition. Only finished files may be
    // opened: a file shortened while mapped makes reads fault.
    void Open(const ZString& path);
    // Unmaps the file and forgets the definition. Entry streams must be gone.
    void Close();
    // Reads the trailer and the definition from the end of the stream and
    // checks its digest; entries are then read from that stream, which must
    // outlive the library's use. Throws "Invalid large resource library format (incorrect
    // definition size {0}).", "Resource library file is corrupt." (0) or a
    // short read (256).
    void ReadDefinition(ZStream& stream);

    // A stream over the entry of the item ("filestart", "filesize" required).
    // An entry that lies outside the library's data is refused.
    std::unique_ptr<ZResourceFileStream> OpenFileStream(ZXMLItem& item);
    // The same into an existing stream, which is detached first.
    void AttachFileStream(ZResourceFileStream& entry, ZXMLItem& item);

    // Hands the entry's bytes to write in pieces of at most bufferSize, read
    // into buffer; returns how many there were. Stored entries of a mapped
    // library are read from the file; compressed ones through the mapping,
    // whose pages are released behind the reads every kReleaseInterval
    // bytes, so that extracting a package never makes all of it resident.
    int64_t CopyEntry(ZResourceFileStream& entry, uint8_t* buffer, int64_t bufferSize,
                      const std::function<void(const uint8_t*, int64_t)>& write);
    static constexpr int64_t kReleaseInterval = 32 << 20;
    // The same into file, after what it holds, with counted(n) for each
    // piece written. A large stored entry of a mapped library is copied by
    // the system from file to file, its bytes never read into this process;
    // what the system does not copy goes through buffer as above.
    int64_t CopyEntryInto(ZResourceFileStream& entry, uint8_t* buffer, int64_t bufferSize, ZFileStream& file,
                          const std::function<void(int64_t)>& counted);

    // Extracts the "dir" and "file" items directly below root (the
    // definition when null) into the destination folder. Entry paths must be
    // relative and stay inside the destination. With a record item, appends
    // what was made and adds the bytes and files to "size" and "count" of the
    // record and its ancestors. With mergePresets, an existing "presets"
    // file is merged instead of replaced.
    void ExtractFiles(const ZString& destination, ZProgressReporter* reporter, ZXMLItem* root,
                      ZXMLItem* record, bool mergePresets);

    // Writes the entries the source gives for the items of root (depth-first,
    // root included) and then the definition and trailer. "filestart" values
    // are relative to the output's position at the call. Entries are
    // compressed in parallel on the first global task queue unless flag 8.
    static void Write(ZXMLItem& root, ZStream& output, ZLibraryFileSource& source, uint32_t flags);
    // Write into a file: the library is written under a temporary name
    // beside it and renamed into place when complete, so a reader that has
    // the old file mapped keeps its bytes and nobody maps a half-written one.
    static void WriteFile(const ZString& path, ZXMLItem& root, ZLibraryFileSource& source, uint32_t flags);
    static void WriteDefinitionAndTrailer(const ZXMLItem& root, ZStream& output, uint32_t flags);

    // Appends a "dir" (an existing folder) or "file" item with "path" for
    // each path.
    static void AddFileItems(const ZStringArray& paths, ZXMLItem& item);
    static void AddFileItem(const ZString& path, ZXMLItem& item);

    ZXMLItem& GetDefinition() { return definition; }
    uint32_t GetFlags() const { return flags; }
    ZMappedFile& GetMappedFile() { return mapped; }
    // Where the entries end and the stored definition begins.
    int64_t GetDataEnd() const { return dataEnd; }

private:
    ZXMLItem definition;
    ZMappedFile mapped;
    ZStream* stream = nullptr; // the mapped file, or the stream the definition came from
    uint32_t flags = 0;
    int64_t dataEnd = 0;
    int64_t readSinceRelease = 0; // mapped bytes read since their pages were last released
    // Stored bytes read ahead of small stored entries: a package of many
    // small files is read a window at a time rather than a read a file.
    static constexpr int64_t kWindowSize = 256 << 10;
    static constexpr int64_t kWindowEntryMax = 64 << 10;
    std::unique_ptr<uint8_t[]> window;
    int64_t windowStart = 0;
    int64_t windowBytes = 0; // 0: nothing read ahead
    // The stored bytes [start, start + size) in the window, read ahead as
    // needed; null where the read came up short.
    const uint8_t* Windowed(int64_t start, int64_t size);
};

// Copies a whole entry into memory (a presets file to merge). An entry larger
// than kZMaxExpandedSize is refused with "The library entry \"{0}\" is larger
// than {1} bytes." (kZErrExpansion) before anything is read.
void ReadEntryIntoMemory(ZResourceFileStream& entry, const ZString& name, ZMemoryStream& into);

// The destination joined with a relative path that must stay below it:
// empty and absolute paths, "." and ".." steps and zero characters are
// refused with a ZException (kZErrData).
ZString ConfinedTargetPath(const ZString& destination, const ZString& path);

// The per-user folder "InstalledProducts" where install records are kept,
// created when missing.
ZString GetInstallLogPath();
