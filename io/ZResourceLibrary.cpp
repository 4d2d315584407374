/*
 * Reads and writes a container of binary resources and hands out streams over its parts. Both
 * loaders clear the library, read three header words, load the definition, obtain the data block
 * and finish with BuildIndex, which attaches an entry to each listed range. Entries point into the
 * definition and the data block, so neither may be replaced while entries exist. Lookups go
 * through Find, and a resource's streams are shared by everyone who asks for them.
 */
#include "io/ZResourceLibrary.h"

#include <cstring>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "io/ZFileStream.h"

// --- Resource ---

ZStream& ZResource::GetStream() {
    // Rewound first because the inflating stream reads from here. Both streams are members, so a
    // second call also restarts the stream an earlier caller may still hold.
    memory.Seek(0, kZSeekStart);
    if (!compressed) return memory;
    zlib.Open(&memory, false, 100);
    return zlib;
}

ZMemoryStream& ZResource::GetMemoryStream() {
    // In-place access would show the caller the packed bytes, so it is an error here; GetStream
    // serves both kinds.
    if (compressed) throw ZException(ZString("Attempt to attach compressed resource using memory-stream."));
    memory.Seek(0, kZSeekStart);
    return memory;
}

// --- Library ---

namespace {

// A stream may deliver fewer bytes than asked, hence the loop; an end before the fourth byte
// throws. Shifting makes the result independent of the machine's byte order: the bytes 16, 1, 0, 0
// give 16 + 256 = 272.
uint32_t ReadWord(ZStream& stream) {
    uint8_t bytes[4];
    int64_t got = 0;
    while (got < 4) {
        int64_t n = stream.Read(bytes + got, 4 - got);
        if (n <= 0) ThrowStreamReadError();
        got += n;
    }
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

void WriteWord(ZStream& stream, uint32_t v) {
    uint8_t bytes[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    stream.Write(bytes, 4);
}

// Reads exactly count bytes into memory that grows as they arrive, so a
// size in a damaged header costs nothing before the data is there.
void ReadExactlyInto(ZStream& stream, ZMemoryStream& into, int64_t count) {
    if (CopyStream(stream, into, count) != count) ThrowStreamReadError();
    into.Seek(0, kZSeekStart);
}

} // namespace

ZResourceLibrary::~ZResourceLibrary() {
    Clear();
}

void ZResourceLibrary::Clear() {
    // The entries go first, since they point into the definition and the data block released after
    // them.
    resources.Clear(false, true);
    definition.Clear();
    data.Clear();
    sourceSize = sourceKey = 0;
}

// The first header word is read only to get past it. The old content is dropped before anything is
// read, so a load that throws does not bring it back.
void ZResourceLibrary::LoadSmall(ZStream& stream) {
    Clear();
    ReadWord(stream);
    uint32_t definitionSize = ReadWord(stream);
    uint32_t dataSize = ReadWord(stream);
    {
        ZMemoryStream definitionBytes;
        ReadExactlyInto(stream, definitionBytes, definitionSize);
        definition.Load(definitionBytes);
    }
    ZMemoryStream dataBytes;
    ReadExactlyInto(stream, dataBytes, dataSize);
    std::unique_ptr<ZBuffer> block = dataBytes.DetachAsBuffer();
    // Without a block the data stays empty, as Clear left it. The block must be in place before
    // BuildIndex, which stores addresses inside it.
    if (block) data.TakeFrom(*block);
    BuildIndex();
}

void ZResourceLibrary::LoadFile(const ZString& path) {
    ZFileStream file(path, kZFileRead);
    LoadSmall(file);
}

void ZResourceLibrary::LoadFromMemory(ZMemoryStream& source) {
    Clear();
    ReadWord(source);
    int64_t definitionSize = ReadWord(source);
    int64_t dataSize = ReadWord(source);
    int64_t at = source.GetPosition();
    // Compared with what is left after the header: in a source of 100 bytes with the position at
    // 12, a definition size of 90 exceeds the remaining 88 and throws.
    if (definitionSize > source.Size() - at) ThrowStreamReadError();
    {
        ZMemoryStream definitionBytes;
        definitionBytes.Attach(source.Data() + at, definitionSize);
        definition.Load(definitionBytes);
    }
    // The definition was read through its own stream, so the source still stands at its start and
    // has to be moved past it.
    source.Seek(definitionSize, kZSeekCurrent);
    at = source.GetPosition();
    if (dataSize > source.Size() - at) ThrowStreamReadError();
    data.Borrow(source.Data() + at, dataSize);
    BuildIndex();
}

void ZResourceLibrary::SaveSmall(ZStream& stream) const {
    // Packed into memory first, because its size stands in the header ahead of it. With 40 packed
    // bytes the data begins at 12 + 40 = 52. Resource offsets count from the start of the data
    // block, so they hold however large the definition becomes.
    ZMemoryStream packed;
    definition.SaveZBX(packed, true);
    WriteWord(stream, 0);
    WriteWord(stream, (uint32_t)packed.Size());
    WriteWord(stream, (uint32_t)data.Size());
    stream.Write(packed.Data(), packed.Size());
    if (data.Size() > 0) stream.Write(data.Data(), data.Size());
}

// Adds to the entries already there, so the loaders clear first. A definition without a
// "resources" element gets an empty one and yields no entries.
void ZResourceLibrary::BuildIndex() {
    ZXMLItem* list = definition.GetOrAddSubItem(ZString("resources"));
    ZXMLSubItemIterator it(*list, ZString("resource"));
    while (it.NextWithPrefix()) {
        ZXMLItem* element = it.GetCurrent();
        auto resource = std::make_unique<ZResource>();
        resource->element = element;
        resource->id = element->GetRequiredAttribute("id").ToString();
        // GetAttribute() is given no name and depends on the HasAttribute call just before it, so
        // keep the two together. Only the low byte counts: 1 means compressed, 256 does not.
        if (element->HasAttribute("compressed"))
            resource->compressed = (element->GetAttribute().ToInt() & 0xFF) != 0;
        // The test below subtracts instead of adding offset and size, which could overflow. In a
        // block of 100 bytes, offset 90 with size 20 fails because only 10 bytes remain.
        int64_t size = element->GetRequiredAttribute("size").ToInt();
        int64_t offset = element->GetRequiredAttribute("offset").ToInt();
        // The index comes from the file: a range outside the block is never read.
        if (offset < 0 || size < 0 || offset > data.Size() || size > data.Size() - offset)
            throw ZException(ZString("Data range not available."));
        resource->memory.Attach(data.Data() + offset, size);
        resources.Add(std::move(resource));
    }
}

// A linear search in index order, so the first of several entries with the same id wins.
ZResource* ZResourceLibrary::Find(const ZString& id) const {
    for (ZResource* resource : resources)
        if (resource->id.Length() == id.Length() && resource->id.CompareNoCase(id) == 0) return resource;
    return nullptr;
}

ZResource& ZResourceLibrary::FindResource(const ZString& id) {
    ZResource* resource = Find(id);
    if (!resource) throw ZException(ZFormatter(ZString("Cannot find requested resource ({0}).")).Arg(id));
    resource->memory.Seek(0, kZSeekStart);
    return *resource;
}

bool ZResourceLibrary::HasResource(const ZString& id) const {
    return Find(id) != nullptr;
}

ZResourceLibrary& GetGlobalResourceStore() {
    static ZResourceLibrary store;
    return store;
}
