// The ".md5" block list reader over arbitrary bytes: whatever the text, a list
// it accepts has a positive size and a trimmed, non-empty digest for every block.

#include <cstddef>
#include <cstdint>

#include "installer/ZPackageDownload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZBlockList list;
    int32_t result = list.Parse((const char*)data, (int64_t)size);
    if (result == ZBlockList::kOk) {
        if (list.size <= 0) __builtin_trap();
        if (list.digests.Count() < ZBlockList::BlockCount(list.size)) __builtin_trap();
        for (int32_t i = 0; i < list.digests.Count(); ++i) {
            const ZString& digest = list.digests[i];
            if (digest.IsEmpty() || digest[0] <= 32 || digest[digest.Length() - 1] <= 32) __builtin_trap();
        }
    } else if (result != ZBlockList::kZeroSize && result != ZBlockList::kCorrupt) {
        __builtin_trap();
    }
    return 0;
}
