// Plain text from arbitrary HTML fragments (the names of presets, which come
// from other people's files): the text is read as UTF-8 and converted in
// both string storages. Every step only shortens the text, and both
// storages give the same result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ZString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZString text = ZString::FromUTF8(std::string_view((const char*)data, size));
    ZString wide = text;
    wide.MakeUnique();
    wide.HtmlToPlainText();
    if (wide.Length() > text.Length()) __builtin_trap();

    // The bytes as an 8-bit literal, where they are all below 0x80.
    bool ascii = true;
    for (size_t i = 0; i < size; ++i)
        ascii = ascii && data[i] != 0 && data[i] < 0x80;
    if (ascii) {
        const std::string copy((const char*)data, size);
        ZString narrow;
        narrow.AssignLiteral(copy.c_str());
        narrow.HtmlToPlainText();
        if (!narrow.Equals(wide)) __builtin_trap();
    }
    ZString copy = text.AlphanumericCopy();
    if (copy.Length() > text.Length()) __builtin_trap();
    return 0;
}
