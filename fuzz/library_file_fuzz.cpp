// Fuzz target: a large resource library opened from its file (mapped) and
// extracted into a temporary folder. The first byte picks the form: odd
// takes the rest as the whole file; even takes text XML for the definition,
// a zero byte and the entries' bytes, and writes a sound trailer around them,
// so that the definition (paths, offsets, sizes) can be fuzzed past its
// digest. The byte shifted right once gives the library flags (entries and
// definition compressed, bzip2, scrambled) and, with 8, merging of presets. Every entry is read, then
// everything is extracted with a record; the file guard stops the run when anything outside the destination
// folder would be created, changed or removed.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/ZException.h"
#include "fuzz/FileGuard.h"
#include "io/ZFileStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

// The bytes of the library file, false when the definition text is no tree.
bool BuildLibrary(const uint8_t* data, size_t size, uint32_t flags, ZMemoryStream& out) {
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    ZMemoryStream text;
    text.Attach(data, (int64_t)split);
    ZXMLItem definition;
    try {
        definition.LoadXML(text);
    } catch (const ZException&) {
        return false;
    }
    if (split < size) out.Write(data + split + 1, (int64_t)(size - split - 1));
    ZLargeResourceLibrary::WriteDefinitionAndTrailer(definition, out, flags);
    return true;
}

// Files extracted are written whole: a definition that declares more than
// this is a large package, not a fault, and would only fill the disk.
constexpr int64_t kMostExtracted = 64 << 20;

bool DeclaresLittle(ZXMLItem& definition) {
    int64_t total = 0;
    for (ZXMLItem* item = definition.GetFirstSubItem(); item; item = item->GetNext()) {
        if (item->GetName().CompareNoCase("file") != 0) continue;
        int64_t size = item->GetAttributeText(ZHashedName("filesize")).ToInt64();
        if (size > kMostExtracted) return false;
        if (size > 0) total += size;
    }
    return total <= kMostExtracted;
}

void ReadEntries(ZLargeResourceLibrary& library) {
    static uint8_t buffer[65536];
    ZXMLTreeIterator walk(&library.GetDefinition());
    while (walk.Next()) {
        ZXMLItem* item = walk.GetCurrent();
        if (!item->HasAttribute(ZHashedName("filestart"))) continue;
        try {
            std::unique_ptr<ZResourceFileStream> entry = library.OpenFileStream(*item);
            int64_t total = 0;
            for (int64_t n; total < (1 << 20) && (n = entry->Read(buffer, sizeof buffer)) > 0;)
                total += n;
        } catch (const ZException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder() = fileguard::MakeTemporaryFolder("library_file_fuzz");
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t mode = data[0];
    uint32_t flags = (mode >> 1) & (kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed |
                                    kZLibraryBZip2 | kZLibraryScrambled);
    bool mergePresets = (mode >> 1) & 8;
    ZMemoryStream bytes;
    if (mode & 1) {
        bytes.Write(data + 1, (int64_t)size - 1);
    } else if (!BuildLibrary(data + 1, size - 1, flags, bytes)) {
        return 0;
    }
    std::string path = Folder() + "/library.pkgz";
    std::string destination = Folder() + "/out";
    std::error_code ignored;
    std::filesystem::remove_all(destination, ignored);
    std::filesystem::create_directories(destination);
    {
        ZFileStream file(ZString::FromUTF8(path), kZFileCreate | kZFileWrite);
        file.Write(bytes.Data(), bytes.GetSize());
    }

    ZLargeResourceLibrary library;
    try {
        library.Open(ZString::FromUTF8(path));
    } catch (const ZException&) {
        return 0;
    }
    ReadEntries(library);
    if (!DeclaresLittle(library.GetDefinition())) return 0;
    ZXMLItem record(ZString("record"));
    fileguard::Scope guard(destination);
    try {
        library.ExtractFiles(ZString::FromUTF8(destination), nullptr, nullptr, &record, mergePresets);
    } catch (const ZException&) {
    }
    return 0;
}
