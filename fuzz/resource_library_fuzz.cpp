// Fuzz target: a small resource library. The first byte picks the loader:
// odd reads the stream, even borrows the memory in place. Every resource is
// then read to its end (at most 1 MiB of it).

#include <cstddef>
#include <cstdint>

#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ZMemoryStream input;
    input.Attach(data + 1, (int64_t)size - 1);
    ZResourceLibrary library;
    try {
        if (data[0] & 1)
            library.LoadSmall(input);
        else
            library.LoadFromMemory(input);
    } catch (const ZException&) {
    }
    static uint8_t buffer[4096];
    for (int32_t i = 0; i < library.GetResourceCount(); ++i) {
        ZResource& resource = library.GetResource(i);
        try {
            ZStream& stream = resource.GetStream();
            int64_t total = 0;
            for (int64_t n; total < (1 << 20) && (n = stream.Read(buffer, sizeof buffer)) > 0;)
                total += n;
            if (!resource.IsCompressed() && resource.GetMemoryStream().GetSize() != total) __builtin_trap();
        } catch (const ZException&) {
        }
    }
    return 0;
}
