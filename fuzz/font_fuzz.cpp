// Font loading from arbitrary bytes, then rendering and measuring the codes 0
// to 511: the first byte picks the size and the synthetic styles, the rest is
// the font file.

#include <cstddef>
#include <cstdint>

#include "base/ZException.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "io/ZMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = (InitFontLibrary(), true);
    (void)opened;
    if (size < 1 || size > (1u << 22)) return 0;
    const uint8_t control = data[0];
    const double height = (control & 0x40) ? -(double)(4 + (control & 15)) : 6.0 + (control & 31);
    ZMemoryStream bytes;
    bytes.Attach(data + 1, (int64_t)(size - 1));
    ZFont font;
    try {
        font.LoadFromData(bytes, control & 0x80, control & 0x20, height, 0);
    } catch (const ZException&) {
        // A damaged file is reported; the half-loaded face still measures.
    }
    ZString text;
    for (int code = 0; code < 512; ++code)
        text.AppendChar((ZChar)code);
    font.GetTextWidth(text);
    font.GetWordWrapLength(text, 200);
    if (font.GetFace() && font.GetFace()->HasFace()) {
        ZAlphaMask mask;
        font.RenderRotatedText(ZString("Ab\x01 W"), mask, true);
    }
    return 0;
}
