// Fuzz target: ZBX and every other stored form of an item tree. The first
// byte picks the reader: odd runs the plain ZBX parser on the rest behind the
// magic, even runs the loader that tries every form. A tree that loaded
// writes ZBX that loads again into the same tree, which saves to the same
// bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/ZException.h"
#include "io/ZBX.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool plain = data[0] & 1;
    ZMemoryStream input;
    if (plain) {
        input.Write(kZBXMagic, 4);
        input.Write(data + 1, (int64_t)size - 1);
        input.Seek(0, kZSeekStart);
    } else {
        input.Attach(data + 1, (int64_t)size - 1);
    }
    ZXMLItem item;
    bool loaded = false;
    try {
        if (plain)
            item.LoadZBXPlain(input);
        else
            item.Load(input);
        loaded = true;
    } catch (const ZException&) {
    }
    ZMemoryStream written;
    item.SaveZBX(written, false);
    written.Seek(0, kZSeekStart);
    ZXMLItem back;
    try {
        back.LoadZBXPlain(written);
    } catch (const ZException&) {
        if (loaded) __builtin_trap();
        return 0;
    }
    if (!loaded) return 0;
    ZMemoryStream again;
    back.SaveZBX(again, false);
    if (again.Size() != written.Size() ||
        std::memcmp(again.Data(), written.Data(), (size_t)written.Size()) != 0)
        __builtin_trap();
    return 0;
}
