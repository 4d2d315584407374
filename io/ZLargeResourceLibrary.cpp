/*
 * Reads, unpacks and writes a library made of entry data, a definition tree and a trailer, in that
 * order. Reading starts at the trailer, checks the definition against its MD5 digest and then sets
 * the flags, data end and stream that attaching an entry depends on. Extraction creates the
 * folders, then attaches one entry after another to a single entry stream and copies it to its
 * file. Writing appends the entries first, since each one's start and size go into the definition
 * that follows them.
 */
#include "io/ZLargeResourceLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ZArray.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "base/ZProgressReporter.h"
#include "base/ZTaskQueue.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZHashStream.h"
#include "io/ZModule.h"

namespace {

const ZHashedName kFileStart("filestart");
const ZHashedName kFileSize("filesize");
const ZHashedName kPath("path");
const ZHashedName kSourcePath("srcpath");
const ZHashedName kSize("size");
const ZHashedName kCount("count");

ZPresetMergeService* g_presetMerge = nullptr; // set at start-up

[[noreturn]] void ThrowCorrupt() {
    throw ZException(ZString("Resource library file is corrupt."), kZErrGeneral);
}

// Low byte first: the bytes 34 12 (hex) with n = 2 give 0x1234. n may be at most 8.
uint64_t LoadLE(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void StoreLE(uint8_t* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

void ReadExactly(ZStream& stream, void* buffer, int64_t count) {
    if (stream.Read(buffer, count) != count) ThrowStreamReadError();
}

// The entry's name in messages: its path, else its element name.
ZString EntryName(const ZXMLItem& item) {
    ZString path = item.GetAttributeText(kPath);
    return path.IsEmpty() ? item.GetName() : path;
}

// A compressor into target: bzip2, or zlib with the library's scrambling.
class Compressor {
public:
    Compressor(ZStream& target, uint32_t flags) {
        if (flags & kZLibraryBZip2) {
            bzip2.Open(&target, true, 100);
            stream = &bzip2;
        } else {
            zlib.Open(&target, true, 100);
            zlib.SetTransform((flags & kZLibraryScrambled) != 0);
            stream = &zlib;
        }
    }
    ZStream& Stream() { return *stream; }
    // Must run before the target's size or position is taken as the end of the entry, because the
    // compressor may still hold output until then.
    void Finish() {
        if (stream == &bzip2) {
            bzip2.Finish();
            bzip2.Close();
        } else {
            zlib.Finish();
            zlib.Close();
        }
    }

private:
    ZBZip2Stream bzip2;
    ZZlibStream zlib;
    // Points at a member of this same object, so a copied Compressor would write through the
    // original's member.
    ZStream* stream = nullptr;
};

// The start counts from the beginning of the library, and the size is that of the expanded
// content; the compressed length is not recorded.
void SetEntryAttributes(ZXMLItem& item, int64_t start, int64_t size) {
    item.SetAttribute(kFileStart, ZVariant::FromInt64(start));
    item.SetAttribute(kFileSize, ZVariant::FromInt64(size));
}

// Compresses one entry into memory of its own, then appends it to the output
// under the writer's lock.
class ZCompressFileTask : public ZTask {
public:
    ZCompressFileTask(ZXMLItem* item, std::unique_ptr<ZStream> source, uint32_t flags, ZStream* output,
                      ZCriticalSection* lock, int64_t base)
        : item(item), source(std::move(source)), flags(flags), output(output), lock(lock), base(base) {}

    // Compression runs outside the lock, so tasks work side by side; only the append and the
    // attributes are guarded. Entries therefore land in the order they finish, not in tree order,
    // and the recorded start is what finds them again.
    void Run(ZTaskQueue*, ZTaskWorker*) override {
        ZMemoryStream packed;
        int64_t size;
        {
            Compressor compressor(packed, flags);
            size = CopyStream(*source, compressor.Stream());
            compressor.Finish();
        }
        {
            AcquireLock guard(*lock);
            int64_t at = output->GetPosition();
            output->Write(packed.Data(), packed.Size());
            SetEntryAttributes(*item, at - base, size);
        }
        // Lets go of the source as soon as its entry is written, not when the batch is cleared.
        source.reset();
    }

private:
    ZXMLItem* item;
    std::unique_ptr<ZStream> source;
    uint32_t flags;
    ZStream* output;
    ZCriticalSection* lock; // guards output and the definition's items
    int64_t base;
};

// Queues the batch, waits for every task and throws the first failure.
void RunBatch(ZObjectArray<ZCompressFileTask>& tasks) {
    ZTaskQueue& queue = ZTaskQueue::Global(0);
    for (ZCompressFileTask* task : tasks)
        queue.Add(task, 2, false);
    for (ZCompressFileTask* task : tasks)
        task->Wait();
    ZString errors;
    for (ZCompressFileTask* task : tasks)
        if (!task->GetErrorText().IsEmpty()) {
            errors = task->GetErrorText();
            break;
        }
    tasks.Clear(false, false);
    if (!errors.IsEmpty()) throw ZException(errors, kZErrGeneral);
}

// Undoes the definition's second compression. The expanded definition obeys
// the stored one's size limit: one that would grow past it is corrupt, and no
// memory is taken for bytes beyond it.
void ExpandDefinition(ZMemoryStream& stored, ZMemoryStream& expanded, uint32_t flags) {
    ZBZip2Stream bzip2;
    ZZlibStream zlib;
    ZCompressionStream* from = &zlib;
    if (flags & kZLibraryBZip2) {
        bzip2.Open(&stored, false, 100);
        from = &bzip2;
    } else {
        zlib.Open(&stored, false, 100);
        zlib.SetTransform((flags & kZLibraryScrambled) != 0);
    }
    from->SetExpansionLimit(ZLargeResourceLibrary::kMaxDefinitionSize);
    try {
        CopyStream(*from, expanded);
    } catch (const ZException& e) {
        // Only growth past the limit is reported as corruption; other errors keep their own text
        // and code.
        if (e.GetCode() == kZErrExpansion) ThrowCorrupt();
        throw;
    }
    expanded.Seek(0, kZSeekStart);
}

// A missing attribute counts as 0. wide selects a 64-bit value, used for byte totals, over a
// 32-bit one, used for file counts.
void AddToAttribute(ZXMLItem& item, const ZHashedName& name, int64_t amount, bool wide) {
    int64_t value = item.HasAttribute(name) ? item.FindAttribute(name)->value.ToInt64() : 0;
    item.SetAttribute(name, wide ? ZVariant::FromInt64(value + amount)
                                 : ZVariant::FromInt32((int32_t)(value + amount)));
}

} // namespace

// The target of an entry path below the destination. Paths come from the
// library: absolute paths, "." and ".." steps and zero characters are
// refused, so nothing is written outside the destination.
ZString ConfinedTargetPath(const ZString& destination, const ZString& path) {
    ZString target;
    if (TryConfinedJoin(destination, path, target) != ZPathRefusal::None)
        throw ZException(
            ZFormat(ZString("Resource library entry \"{0}\" names a path outside the destination folder."),
                    path),
            kZErrData);
    return target;
}

// The size given by the definition is tested before any memory is filled; an entry of exactly
// kZMaxExpandedSize still passes.
void ReadEntryIntoMemory(ZResourceFileStream& entry, const ZString& name, ZMemoryStream& into) {
    if (entry.GetSize() > kZMaxExpandedSize)
        throw ZException(ZFormatter(ZString("The library entry \"{0}\" is larger than {1} bytes."))
                             .Arg(name)
                             .Arg(kZMaxExpandedSize),
                         kZErrExpansion);
    CopyStream(entry, into);
}

ZPresetMergeService* GetPresetMergeService() {
    return g_presetMerge;
}

// Keeps only the pointer, so the service must live as long as it is set. With null, extraction
// leaves existing presets files as they are.
void SetPresetMergeService(ZPresetMergeService* service) {
    g_presetMerge = service;
}

// --- ZResourceFileStream ---

ZResourceFileStream::~ZResourceFileStream() {
    Detach();
}

// The reader lets go first because it reads from the layers reset after it. start and size keep
// their last values.
void ZResourceFileStream::Detach() {
    reader.ReleaseTarget();
    // Decompressors hold no output; dropping their state cannot fail.
    zlib.Open(nullptr, false);
    bzip2.Open(nullptr, false);
    memory.Clear();
    source = nullptr;
    stored = false;
}

// Builds a chain of raw bytes, a decompressor if the type needs one, and the reader on top.
// Without a base the raw bytes come from the shared stream itself, so attaching a second entry
// moves the position under the first.
void ZResourceFileStream::Attach(const uint8_t* base, ZStream* from, int64_t entryStart, int64_t entrySize,
                                 int64_t end, int32_t type, bool scrambled) {
    Detach();
    source = from;
    start = entryStart;
    size = entrySize;
    ZStream* raw;
    if (base) {
        // The view runs to the end of the data, not to entrySize, which is an expanded size and
        // says nothing of the compressed length. With start 100 and end 1000 the decompressor can
        // see 900 bytes.
        memory.Attach(base + entryStart, end - entryStart);
        raw = &memory;
    } else {
        source->Seek(entryStart, kZSeekStart);
        raw = source;
    }
    ZStream* content = raw;
    stored = type == kZEntryStored && base;
    if (type == kZEntryZlib) {
        zlib.Open(raw, false, 100);
        zlib.SetTransform(scrambled);
        content = &zlib;
    } else if (type == kZEntryBZip2) {
        bzip2.Open(raw, false, 100);
        content = &bzip2;
    }
    reader.Attach(content, entrySize, false, false);
}

int64_t ZResourceFileStream::Read(void* buffer, int64_t count) {
    return reader.Read(buffer, count);
}

// --- ZFolderFileSource ---

std::unique_ptr<ZStream> ZFolderFileSource::OpenSource(ZXMLItem& item) {
    // Null makes Write skip the item: this covers the root, which has no parent, and everything
    // but "file" items. "srcpath" wins over "path", so a file can be stored under another path
    // than the one it is read from.
    if (!item.GetParent() || item.GetName().CompareNoCase("file") != 0) return nullptr;
    ZString relative = item.HasAttribute(kSourcePath) ? item.GetAttributeText(kSourcePath)
                                                      : item.GetRequiredAttribute(kPath).ToString();
    return std::make_unique<ZFileStream>(CombinePath(base, relative), kZFileRead);
}

// --- Reading ---

void ZLargeResourceLibrary::Open(const ZString& path) {
    Close();
    mapped.Open(path);
    stream = &mapped;
    ReadDefinition(mapped);
}

void ZLargeResourceLibrary::Close() {
    definition.Clear();
    mapped.Close();
    stream = nullptr;
    flags = 0;
    dataEnd = 0;
    // Empties the read-ahead, whose bytes belong to the library being closed; its memory is kept
    // for the next one.
    windowBytes = 0;
}

// Clears the state first and sets flags, dataEnd and stream only once the definition has loaded,
// so after a failure stream is null and dataEnd 0.
void ZLargeResourceLibrary::ReadDefinition(ZStream& from) {
    definition.Clear();
    windowBytes = 0;
    stream = nullptr;
    flags = 0;
    dataEnd = 0;
    int64_t length = from.GetSize();
    if (length < kTrailerSize) ThrowStreamReadError();
    uint8_t trailer[kTrailerSize];
    from.Seek(length - kTrailerSize, kZSeekStart);
    ReadExactly(from, trailer, kTrailerSize);
    // The trailer holds the 16 digest bytes, then the stored size of the definition in 8 bytes and
    // the flags in 4, as WriteDefinitionAndTrailer lays them out.
    uint64_t storedSize = LoadLE(trailer + 16, 8);
    uint32_t trailerFlags = (uint32_t)LoadLE(trailer + 24, 4);
    // Compared while still unsigned: a size with the top bit set would turn negative in the cast
    // and slip under the limit.
    if (storedSize > (uint64_t)kMaxDefinitionSize)
        throw ZException(
            ZFormatter(ZString("Invalid large resource library format (incorrect definition size {0})."))
                .Arg(storedSize)
                .ToString(),
            kZErrGeneral);
    int64_t size = (int64_t)storedSize;
    // Tested before SetSize, so no memory is taken for a definition longer than what precedes the
    // trailer.
    if (size > length - kTrailerSize) ThrowCorrupt();

    ZMemoryStream stored;
    stored.SetSize(size);
    from.Seek(length - kTrailerSize - size, kZSeekStart);
    ReadExactly(from, stored.Data(), size);

    ZMemoryStream expanded;
    ZMemoryStream* bytes = &stored;
    if (trailerFlags & kZLibraryDefinitionCompressed) {
        ExpandDefinition(stored, expanded, trailerFlags);
        bytes = &expanded;
    }
    ZMD5Stream md5;
    // The digest covers the expanded definition, so it checks the decompression as well, and
    // nothing is parsed until it matches.
    md5.Write(bytes->Data(), bytes->Size());
    md5.Finish();
    uint8_t digest[ZMD5Stream::kDigestSize];
    md5.GetDigest(digest);
    if (std::memcmp(digest, trailer, sizeof digest) != 0) ThrowCorrupt();

    bytes->Seek(0, kZSeekStart);
    definition.Load(*bytes);
    flags = trailerFlags;
    dataEnd = length - kTrailerSize - size;
    stream = &from;
}

std::unique_ptr<ZResourceFileStream> ZLargeResourceLibrary::OpenFileStream(ZXMLItem& item) {
    auto entry = std::make_unique<ZResourceFileStream>();
    AttachFileStream(*entry, item);
    return entry;
}

// Bounds the entry by the data area. With dataEnd 1000 and start 900, a stored size of 100 passes
// and 101 is refused, while a compressed entry may state 5000, its expanded size. The room is
// computed by subtraction after start was checked, so a huge size cannot overflow.
void ZLargeResourceLibrary::AttachFileStream(ZResourceFileStream& entry, ZXMLItem& item) {
    int64_t start = item.GetRequiredAttribute(kFileStart).ToInt64();
    int64_t size = item.GetRequiredAttribute(kFileSize).ToInt64();
    bool compressed = (flags & kZLibraryEntriesCompressed) != 0;
    // Stored bytes must lie wholly in the data; compressed ones at least start there.
    if (start < 0 || size < 0 || start > dataEnd || (!compressed && size > dataEnd - start))
        throw ZException(ZFormat(ZString("Resource library entry \"{0}\" lies outside the library's data."),
                                 EntryName(item)),
                         kZErrData);
    int32_t type = !compressed ? kZEntryStored : (flags & kZLibraryBZip2) ? kZEntryBZip2 : kZEntryZlib;
    const uint8_t* base = stream == &mapped ? mapped.Data() : nullptr;
    entry.Attach(base, stream, start, size, dataEnd, type, (flags & kZLibraryScrambled) != 0);
}

// Returns the bytes handed to write. For a compressed entry that ends early this is less than the
// entry's size, and no error is raised here; the caller has to compare the two.
int64_t ZLargeResourceLibrary::CopyEntry(ZResourceFileStream& entry, uint8_t* buffer, int64_t bufferSize,
                                         const std::function<void(const uint8_t*, int64_t)>& write) {
    int64_t copied = 0;
    if (entry.IsStoredInMapping()) {
        // Read from the file rather than through the mapping: touching
        // mapped pages one by one costs far more than plain reads, and
        // they would stay resident.
        const int64_t start = entry.GetStart(), size = entry.GetSize();
        if (size > 0 && size <= kWindowEntryMax && size <= bufferSize) {
            // A short read falls through to the entry's own read and its error.
            if (const uint8_t* bytes = Windowed(start, size)) {
                std::memcpy(buffer, bytes, (size_t)size);
                write(buffer, size);
                return size;
            }
        }
        // With a buffer of 1000 and an entry of 2500 bytes the pieces are 1000, 1000 and 500; an
        // empty entry writes nothing.
        for (int64_t at = 0; at < entry.GetSize(); at += bufferSize) {
            const int64_t n = std::min(bufferSize, entry.GetSize() - at);
            if (mapped.ReadAt(entry.GetStart() + at, buffer, n) != n) ThrowStreamReadError();
            write(buffer, n);
            copied += n;
        }
        return copied;
    }
    // Each release costs the system far more than its size: now and then,
    // not after every piece.
    const int64_t consumedBefore = entry.GetConsumed();
    for (;;) {
        const int64_t n = entry.Read(buffer, bufferSize);
        if (n > 0) {
            write(buffer, n);
            copied += n;
        }
        if (stream == &mapped &&
            readSinceRelease + entry.GetConsumed() - consumedBefore >= kReleaseInterval) {
            mapped.ReleasePages(0, dataEnd);
            // Set negative so that the sum tested above starts again from 0 here, while the line
            // after the loop still adds the whole entry. If 120 bytes were consumed at the release
            // and 150 at the end, -120 + 150 leaves 30.
            readSinceRelease = consumedBefore - entry.GetConsumed();
        }
        // A short read marks the end, so content that fills the last buffer exactly takes one more
        // read that returns 0.
        if (n < bufferSize) break;
    }
    readSinceRelease += entry.GetConsumed() - consumedBefore;
    return copied;
}

// Gives a pointer into the read-ahead, valid until the next refill, or null when the file yields
// too few bytes or size exceeds the window. A refill begins at start, so small entries that follow
// each other share one read. With 500 bytes held from 1000, an entry at 1200 of 300 bytes is
// served, and one of 301 causes a refill from 1200.
const uint8_t* ZLargeResourceLibrary::Windowed(int64_t start, int64_t size) {
    if (start < windowStart || start + size > windowStart + windowBytes) {
        if (!window) window.reset(new uint8_t[kWindowSize]);
        windowStart = start;
        windowBytes = mapped.ReadAt(start, window.get(), std::min(kWindowSize, dataEnd - start));
    }
    return start + size <= windowStart + windowBytes ? window.get() + (start - windowStart) : nullptr;
}

// Picks the cheapest way: small stored entries go from the read-ahead, large stored ones from file
// to file, and the rest, including compressed and empty ones, through CopyEntry. counted gets the
// size of each piece written, and the result is the total.
int64_t ZLargeResourceLibrary::CopyEntryInto(ZResourceFileStream& entry, uint8_t* buffer, int64_t bufferSize,
                                             ZFileStream& file, const std::function<void(int64_t)>& counted) {
    const int64_t start = entry.GetStart(), size = entry.GetSize();
    // A small stored file is written from the read-ahead itself: it goes into
    // the file's own buffer anyway.
    if (entry.IsStoredInMapping() && size > 0 && size <= kWindowEntryMax && size <= bufferSize) {
        if (const uint8_t* bytes = Windowed(start, size)) {
            file.Write(bytes, size);
            counted(size);
            return size;
        }
    }
    if (!entry.IsStoredInMapping() || size <= kWindowEntryMax)
        return CopyEntry(entry, buffer, bufferSize, [&](const uint8_t* bytes, int64_t n) {
            file.Write(bytes, n);
            counted(n);
        });
    // In pieces of the buffer's size, as the reads below would be.
    int64_t at = 0;
    while (at < size) {
        const int64_t n = std::min(bufferSize, size - at);
        const int64_t copied = file.CopyFromFile(mapped.GetDescriptor(), start + at, n);
        if (copied > 0) {
            at += copied;
            counted(copied);
        }
        // A failed or partial copy is no error: the loop below carries on from at with plain
        // reads. For 3000 bytes in pieces of 1000, a second copy that stops after 400 leaves at =
        // 1400, and reads of 1000 and 600 follow.
        if (copied < n) break;
    }
    for (; at < size;) {
        const int64_t n = std::min(bufferSize, size - at);
        if (mapped.ReadAt(start + at, buffer, n) != n) ThrowStreamReadError();
        file.Write(buffer, n);
        counted(n);
        at += n;
    }
    return size;
}

// Handles only the direct children of root, in two passes, so the listed folders exist before any
// file is written. An exception ends the run and leaves what was extracted so far in place; the
// totals in record are then not updated.
void ZLargeResourceLibrary::ExtractFiles(const ZString& destination, ZProgressReporter* reporter,
                                         ZXMLItem* root, ZXMLItem* record, bool mergePresets) {
    if (!root) root = &definition;
    bool shows = reporter && (reporter->progressWindow || reporter->statusControl || reporter->progressBar);
    if (shows) {
        int64_t total = 0;
        for (ZXMLItem* item = root->GetFirstSubItem(); item; item = item->GetNext())
            if (item->GetName().CompareNoCase("file") == 0)
                total += item->GetAttributeText(kFileSize).ToInt64();
        // A total below 1 is raised to 1, so the progress range is never empty.
        reporter->Update(ZString(), 0, (double)(total < 1 ? 1 : total), 0, true);
    }
    for (ZXMLItem* item = root->GetFirstSubItem(); item; item = item->GetNext()) {
        if (item->GetName().CompareNoCase("dir") != 0) continue;
        ZString path = item->GetRequiredAttribute(kPath).ToString();
        CreatePath(ConfinedTargetPath(destination, path));
        if (record) record->AddSubItem(ZString("dir"))->SetValue(ZVariant(path));
    }

    // aligned_alloc wants a size that is a multiple of the alignment, so kTransferSize must stay a
    // multiple of 32. The memory has to go back through free, not delete.
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer((uint8_t*)std::aligned_alloc(32, kTransferSize),
                                                          &std::free);
    if (!buffer) throw ZException(ZString("Out of memory."), kZErrGeneral);
    int64_t bytesWritten = 0;
    int32_t files = 0;
    ZResourceFileStream entry;
    for (ZXMLItem* item = root->GetFirstSubItem(); item; item = item->GetNext()) {
        if (item->GetName().CompareNoCase("file") != 0) continue;
        ZString path = item->GetRequiredAttribute(kPath).ToString();
        if (reporter) reporter->SetLevelText(ZFormat(ZString("Extracting {0}"), path), false);
        ZString target = ConfinedTargetPath(destination, path);
        ZString folder = GetFileDirectory(target);
        // The folder must be looked up before CreatePath makes it, or it would never count as new.
        // The next file in the same folder finds it there, so it is recorded once.
        if (record) {
            record->AddSubItem(ZString("file"))->SetValue(ZVariant(path));
            ZString folderPart = GetFileDirectory(path);
            // The destination itself is never recorded as made by the package.
            if (!FileExists(folder) && !folderPart.IsEmpty())
                record->AddSubItem(ZString("dir"))->SetValue(ZVariant(folderPart));
        }
        CreatePath(folder);
        AttachFileStream(entry, *item);
        // An existing presets file is merged into, not overwritten. This path adds to the file
        // count but not to bytesWritten or the progress.
        if (mergePresets && FileExists(target) && GetFileExtension(target).CompareNoCase("presets") == 0) {
            if (g_presetMerge) {
                ZMemoryStream presets;
                ReadEntryIntoMemory(entry, path, presets);
                presets.Seek(0, kZSeekStart);
                ZString log;
                g_presetMerge->MergeInstalledPresets(presets,
                                                     reporter ? reporter->GetProgressTarget() : nullptr,
                                                     target, ZDateTime::Now(), log);
            }
        } else {
            ZFileStream out(target, kZFileCreate | kZFileWrite);
            const int64_t copied = CopyEntryInto(entry, buffer.get(), kTransferSize, out, [&](int64_t n) {
                bytesWritten += n;
                if (reporter) reporter->AddProgress((double)n, false);
            });
            // A damaged entry that ends early must not pass for a whole file.
            if (copied != entry.GetSize())
                throw ZException(ZFormat(ZString("Resource library entry \"{0}\" is incomplete."), path),
                                 kZErrData);
        }
        entry.Detach();
        ++files;
    }
    if (record)
        for (ZXMLItem* at = record; at; at = at->GetParent()) {
            AddToAttribute(*at, kSize, bytesWritten, true);
            AddToAttribute(*at, kCount, files, false);
        }
}

// --- Writing ---

void ZLargeResourceLibrary::Write(ZXMLItem& root, ZStream& output, ZLibraryFileSource& source,
                                  uint32_t flags) {
    // Entry starts are relative to this position, while reading takes them from the start of its
    // stream, so a library has to begin at offset 0 there.
    const int64_t base = output.GetPosition();
    // Stored entries also take the sequential branch, which keeps tree order; there is no
    // compression to spread over workers.
    if ((flags & kZLibraryEntriesCompressed) && !(flags & kZLibrarySequential)) {
        ZTaskQueue& queue = ZTaskQueue::Global(0);
        if (queue.WorkerCount() == 0) queue.StartWorkers(false, -1);
        ZCriticalSection lock;
        ZObjectArray<ZCompressFileTask> tasks;
        ZXMLTreeIterator walk(&root);
        while (walk.Next()) {
            ZXMLItem* item = walk.GetCurrent();
            std::unique_ptr<ZStream> content = source.OpenSource(*item);
            if (!content) continue;
            // The task is only collected here. It reaches the queue in RunBatch, which waits for
            // it, so an exception from OpenSource leaves no running task behind that uses output
            // or lock.
            tasks.Add(new ZCompressFileTask(item, std::move(content), flags, &output, &lock, base));
            // Batches keep the number of sources open at once to kTaskBatch at most.
            if (tasks.Count() == kTaskBatch) RunBatch(tasks);
        }
        RunBatch(tasks);
    } else {
        ZXMLTreeIterator walk(&root);
        while (walk.Next()) {
            ZXMLItem* item = walk.GetCurrent();
            std::unique_ptr<ZStream> content = source.OpenSource(*item);
            if (!content) continue;
            int64_t at = output.GetPosition();
            int64_t size;
            if (flags & kZLibraryEntriesCompressed) {
                // Each entry gets a compressor of its own, so it can later be expanded from its
                // start without the entries before it.
                Compressor compressor(output, flags);
                size = CopyStream(*content, compressor.Stream());
                compressor.Finish();
            } else {
                size = CopyStream(*content, output);
            }
            SetEntryAttributes(*item, at - base, size);
        }
    }
    // Has to come last: the start and size attributes set above are part of the definition it
    // saves.
    WriteDefinitionAndTrailer(root, output, flags);
}

void ZLargeResourceLibrary::WriteDefinitionAndTrailer(const ZXMLItem& root, ZStream& output, uint32_t flags) {
    ZMemoryStream bytes;
    root.SaveZBX(bytes, true);
    int64_t start = output.GetPosition();
    if (flags & kZLibraryDefinitionCompressed) {
        Compressor compressor(output, flags);
        compressor.Stream().Write(bytes.Data(), bytes.Size());
        compressor.Finish();
    } else {
        output.Write(bytes.Data(), bytes.Size());
    }
    int64_t end = output.GetPosition();
    // The digest is taken over the uncompressed bytes, while the size stored beside it is the
    // length written, compressed or not; ReadDefinition relies on both.
    ZMD5Stream md5;
    md5.Write(bytes.Data(), bytes.Size());
    md5.Finish();
    uint8_t trailer[kTrailerSize];
    md5.GetDigest(trailer);
    StoreLE(trailer + 16, (uint64_t)(end - start), 8);
    StoreLE(trailer + 24, flags, 4);
    output.Write(trailer, kTrailerSize);
}

// Writes beside the target and renames at the end, so a failed write leaves an existing library at
// path untouched, and the part file is removed before the error goes on. root may already hold new
// start and size attributes by then.
void ZLargeResourceLibrary::WriteFile(const ZString& path, ZXMLItem& root, ZLibraryFileSource& source,
                                      uint32_t flags) {
    ZString partial = path;
    partial.Append(ZTextRef(".part"));
    try {
        {
            // This scope closes the part file before it is renamed.
            ZFileStream out(partial, kZFileCreate | kZFileWrite);
            Write(root, out, source, flags);
            out.Flush();
        }
        if (std::rename(partial.ToStdString().c_str(), path.ToStdString().c_str()) != 0)
            throw ZException(ZString(),
                             ZFormat(ZString("Could not rename file \"{0}\" to \"{1}\". {2}"), partial, path,
                                     GetLastErrorText()),
                             kZErrGeneral);
    } catch (...) {
        std::remove(partial.ToStdString().c_str());
        throw;
    }
}

// The path is looked up on disk as given to choose "dir" or "file", whereas ZFolderFileSource
// later joins it to its base; both must lead to the same place.
void ZLargeResourceLibrary::AddFileItem(const ZString& path, ZXMLItem& item) {
    ZXMLItem* sub = item.AddSubItem(ZString::FromNarrow(ZFile::IsDirectory(path) ? "dir" : "file"));
    sub->SetAttribute(kPath, ZVariant(path));
}

void ZLargeResourceLibrary::AddFileItems(const ZStringArray& paths, ZXMLItem& item) {
    for (const ZString& path : paths)
        AddFileItem(path, item);
}

// Makes the folder on first use, inside CatchAll, and returns the path without checking that it
// exists afterwards.
ZString GetInstallLogPath() {
    ZString path = ZModule::GetDataPath_User(ZString("InstalledProducts"), false);
    CatchAll("Create install log path", [&] {
        if (!FileExists(path)) CreatePath(path);
    });
    return path;
}
