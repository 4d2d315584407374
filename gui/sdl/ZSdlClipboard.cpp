// The system clipboard through SDL, which holds UTF-8 text only: the two
// text formats are converted on the way in and out; no other format is
// kept.

#include <SDL2/SDL.h>

#include <cstring>

#include "base/ZException.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "io/ZClipboard.h"

namespace {
[[noreturn]] void Fail(const char* prefix) {
    throw ZException(ZString::FromNarrow(prefix) + ZString::FromUTF8(SDL_GetError()));
}

// The zero-terminated text of a buffer in a text format, read within its length.
ZString TextOf(int32_t format, const ZBuffer& bytes) {
    if (format == kClipboardUnicodeText) {
        const int64_t units = bytes.Size() / 2;
        std::vector<ZChar> copy((size_t)units);
        if (units) std::memcpy(copy.data(), bytes.Data(), (size_t)units * 2);
        int64_t n = 0;
        while (n < units && copy[(size_t)n] != 0)
            ++n;
        return ZString::FromWideCount(copy.data(), (int32_t)std::min<int64_t>(n, INT32_MAX));
    }
    const char* data = reinterpret_cast<const char*>(bytes.Data());
    const size_t n = data ? strnlen(data, (size_t)bytes.Size()) : 0;
    return ZString::FromNarrowCount(data, (int32_t)std::min<size_t>(n, INT32_MAX));
}

class SdlClipboard : public ZClipboardService {
public:
    void SetBytes(int32_t format, const ZBuffer& bytes) override {
        if (format != kClipboardUnicodeText && format != kClipboardText) {
            SDL_SetError("only text formats are kept");
            Fail("Error accessing system clipboard. ");
        }
        const std::string utf8 = TextOf(format, bytes).ToStdString();
        if (SDL_SetClipboardText(utf8.c_str()) != 0) Fail("Error opening system clipboard. ");
    }

    void GetBytes(int32_t format, ZBuffer& out) override {
        if (format != kClipboardUnicodeText && format != kClipboardText) {
            SDL_SetError("only text formats are kept");
            Fail("No data present in clipboard. ");
        }
        if (!SDL_HasClipboardText()) {
            SDL_SetError("no text on the clipboard");
            Fail("No data present in clipboard. ");
        }
        char* text = SDL_GetClipboardText();
        if (!text) Fail("Error accessing system clipboard. ");
        // SDL ends the text with a zero; nothing past it is read.
        const ZString decoded = ZString::FromUTF8(std::string_view(text, std::strlen(text)));
        SDL_free(text);
        if (format == kClipboardUnicodeText) {
            // An owned copy: the string's buffer may only lend its units.
            const ZBuffer units = decoded.ToUTF16Buffer(true);
            out = ZBuffer(units.Data(), units.Size());
            return;
        }
        // 8-bit text: characters beyond one byte become '?'.
        ZBuffer narrow(decoded.Length() + 1);
        for (int32_t i = 0; i < decoded.Length(); ++i) {
            const ZChar c = decoded.CharAt(i);
            narrow.Data()[i] = c < 256 ? (uint8_t)c : (uint8_t)'?';
        }
        out = std::move(narrow);
    }
};
} // namespace

std::unique_ptr<ZClipboardService> MakeSdlClipboard() {
    return std::make_unique<SdlClipboard>();
}
