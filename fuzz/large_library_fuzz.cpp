// Fuzz target: a large resource library read from memory, every entry
// decompressed to its end.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/ZException.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZMemoryStream.h"

// Reads the definition tree from the input, then tries to open and drain each item the tree walk
// yields; a definition that throws ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    ZLargeResourceLibrary library;
    try {
        library.ReadDefinition(input);
    } catch (const ZException&) {
        return 0;
    }
    // Static storage keeps these 64 KiB off the stack; each read overwrites the last.
    static uint8_t buffer[65536];
    ZXMLTreeIterator walk(&library.GetDefinition());
    while (walk.Next()) {
        ZXMLItem* item = walk.GetCurrent();
        // Caught per item, so one failing entry does not stop the walk.
        try {
            std::unique_ptr<ZResourceFileStream> entry = library.OpenFileStream(*item);
            while (entry->Read(buffer, sizeof buffer) > 0) {
            }
        } catch (const ZException&) {
        }
    }
    return 0;
}
