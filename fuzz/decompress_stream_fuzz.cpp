// Decompressing streams over arbitrary bytes: the first byte picks the
// library and the read size; the rest is the compressed input.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ZException.h"
#include "io/ZBZip2Stream.h"
#include "io/ZMemoryStream.h"
#include "io/ZZlibStream.h"

namespace {
template <class S> void Drain(const uint8_t* data, size_t size, int64_t piece, bool rewind) {
    ZMemoryStream source;
    source.Attach(data, (int64_t)size);
    std::vector<uint8_t> buffer((size_t)piece);
    try {
        S stream(&source, false);
        for (int pass = 0; pass < (rewind ? 2 : 1); ++pass) {
            int64_t total = 0;
            for (;;) {
                int64_t n = stream.Read(buffer.data(), piece);
                if (n < 0 || n > piece) __builtin_trap();
                total += n;
                if (n < piece) break;
            }
            if (stream.GetPosition() != total || !stream.IsEnd()) __builtin_trap();
            if (rewind) stream.Seek(0, kZSeekStart);
        }
    } catch (const ZException&) {
        // Damaged input is reported, never read on.
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t mode = data[0];
    static const int64_t kPieces[] = {1, 7, 512, 4096, 65536, 1 << 20};
    int64_t piece = kPieces[(mode >> 1) % 6];
    if (mode & 1)
        Drain<ZBZip2Stream>(data + 1, size - 1, piece, false);
    else
        Drain<ZZlibStream>(data + 1, size - 1, piece, (mode & 0x80) != 0);
    return 0;
}
