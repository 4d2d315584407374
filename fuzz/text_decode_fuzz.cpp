// Text decoders over arbitrary bytes: the first byte picks the codec and the
// reader's buffer size; the rest is the text. Decodes whole and line by line.

#include <cstddef>
#include <cstdint>

#include "base/ZException.h"
#include "base/ZTextCodec.h"
#include "io/ZMemoryStream.h"
#include "io/ZTextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const kCodecs[] = {"utf8", "utf16", "", "windows-1252", "KOI8-R", "roman8"};
    uint8_t mode = data[0];
    ZString name = ZString::FromNarrow(kCodecs[mode % 6]);
    int64_t bufferSize = 1 + (mode >> 3);
    const uint8_t* text = data + 1;
    int64_t count = (int64_t)size - 1;
    try {
        const ZTextCodec& codec = ZTextCodec::FindByName(name);
        ZString decoded = codec.Decode(text, count);
        // UTF-16 holds every unit whole: encoding gives the bytes back up to
        // the first zero unit.
        if (mode % 6 == 1) {
            ZBuffer again = codec.Encode(decoded, false);
            if (again.Size() > count) __builtin_trap();
            for (int64_t i = 0; i < again.Size(); ++i)
                if (again.Data()[i] != text[i]) __builtin_trap();
        }
        ZMemoryStream source;
        source.Attach(text, count);
        ZTextReader reader(&source, name, bufferSize);
        ZString line;
        int64_t lines = 0;
        while (reader.ReadLine(line))
            if (++lines > count + 1) __builtin_trap(); // every line takes at least one byte
    } catch (const ZException&) {
        // A UTF-16 text without its mark is refused.
    }
    return 0;
}
