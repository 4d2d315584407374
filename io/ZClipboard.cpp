/*
 * Moves bytes, text and XML items to and from whichever clipboard service is current. Text calls
 * go through the byte calls, which ask GetClipboardService for the service each time, so a newly
 * installed one takes effect at once. Items travel as text: plain XML, or Base64 that pasting
 * recognises by a leading dollar sign.
 */
#include "io/ZClipboard.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "base/ZBase64.h"
#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {
// Null stands for the in-memory clipboard. The pointer is not owned, so an installed service must
// outlive its use here.
std::atomic<ZClipboardService*> installed{nullptr};

[[noreturn]] void Fail(const char* prefix, const ZString& systemText) {
    throw ZException(ZString::FromNarrow(prefix) + systemText);
}
} // namespace

// --- The in-memory clipboard ---

void ZMemoryClipboard::SetBytes(int32_t format, const ZBuffer& bytes) {
    // Faults are raised before the old contents are cleared, so a failed copy leaves the clipboard
    // as it was.
    if (setFault == kMemoryFails) Fail("System memory error occurred. ", errorText);
    if (setFault == kOpenFails) Fail("Error opening system clipboard. ", errorText);
    if (setFault == kAccessFails) Fail("Error accessing system clipboard. ", errorText);
    formats.clear();
    formats[format] = bytes;
}

void ZMemoryClipboard::GetBytes(int32_t format, ZBuffer& out) {
    if (getFault == kOpenFails || getFault == kAccessFails)
        Fail("Error accessing system clipboard. ", errorText);
    if (getFault == kMemoryFails) Fail("System memory error occurred. ", errorText);
    auto it = formats.find(format);
    if (it == formats.end())
        Fail("No data present in clipboard. ", ZString("The format is not on the clipboard."));
    out = it->second;
}

ZMemoryClipboard& GetMemoryClipboard() {
    // Never deleted, so it can still be used while other static objects are being destroyed at
    // exit.
    static ZMemoryClipboard* memory = new ZMemoryClipboard;
    return *memory;
}

ZClipboardService* SetClipboardService(ZClipboardService* service) {
    // The result may be null, and passing it back in restores the earlier setting.
    return installed.exchange(service);
}

ZClipboardService* GetClipboardService() {
    ZClipboardService* service = installed.load();
    return service ? service : &GetMemoryClipboard();
}

// --- The four functions ---

void SetClipboardBytes(int32_t format, const ZBuffer& buffer) {
    if (buffer.Size() <= 0) return;
    GetClipboardService()->SetBytes(format, buffer);
}

void GetClipboardBytes(int32_t format, ZBuffer& buffer) {
    // Reading into a local keeps the caller's buffer unchanged when the service throws.
    ZBuffer bytes;
    GetClipboardService()->GetBytes(format, bytes);
    buffer = std::move(bytes);
}

void SetClipboardText(const ZString& text) {
    // The terminator makes even an empty text two bytes long, so SetClipboardBytes does not ignore
    // it.
    SetClipboardBytes(kClipboardUnicodeText, text.ToUTF16Buffer(true));
}

ZString NormalizeLineEnds(const ZString& text) {
    if (text.FindChar('\r') < 0) return text;
    ZString out;
    out.Reserve(text.Length());
    for (int32_t i = 0; i < text.Length(); ++i) {
        const ZChar c = text.CharAt(i);
        if (c != '\r') {
            out.AppendChar(c);
            continue;
        }
        // The LF is written for the CR, and an LF right after it is skipped: CR CR LF becomes two
        // line ends, not three.
        out.AppendChar('\n');
        if (text.CharAt(i + 1) == '\n') ++i;
    }
    return out;
}

ZString GetClipboardText() {
    ZString text;
    ZBuffer bytes;
    try {
        GetClipboardBytes(kClipboardUnicodeText, bytes);
        // Up to the first zero unit, never past the data.
        const int64_t units = bytes.Size() / 2;
        // Halving the size drops an odd last byte, so 7 bytes give 3 units. Copying into ZChar
        // storage avoids reading units from a byte buffer that may not be aligned for them.
        std::vector<ZChar> copy((size_t)units);
        if (units) std::memcpy(copy.data(), bytes.Data(), (size_t)units * 2);
        int64_t n = 0;
        while (n < units && copy[(size_t)n] != 0)
            ++n;
        text = ZString::FromWideCount(copy.data(), (int32_t)std::min<int64_t>(n, INT32_MAX));
    } catch (const ZException&) {
        // Any failure of the UTF-16 read leads here, not just a missing format. A failure of this
        // second read goes to the caller.
        GetClipboardBytes(kClipboardText, bytes);
        const char* data = reinterpret_cast<const char*>(bytes.Data());
        const int64_t n = data ? (int64_t)strnlen(data, (size_t)bytes.Size()) : 0;
        text = ZString::FromNarrowCount(data, (int32_t)std::min<int64_t>(n, INT32_MAX));
    }
    return NormalizeLineEnds(text);
}

// --- XML items ---

void ZXMLItem::CopyToClipboard(bool binary) const {
    ZMemoryStream memory;
    ZString text;
    if (binary) {
        SaveZBX(memory, true);
        text = ZStream::ReadAsBase64(memory, true, true);
    } else {
        SaveXML(memory, false, false);
        text = ZStream::ReadAllText(memory, true);
    }
    SetClipboardText(text);
}

void ZXMLItem::PasteFromClipboard() {
    const ZString text = GetClipboardText();
    if (text.IsEmpty()) {
        Clear();
        return;
    }
    // Base64 decodes to three bytes for every four characters.
    if (text.Length() > kMaxClipboardPaste / 3 * 4 + 4)
        throw ZException(ZString("The clipboard text is too large to paste."));
    // Loading into a separate item means that malformed text throws before this item is touched;
    // CopyFrom runs only after a complete load.
    ZXMLItem pasted;
    ZMemoryStream stream;
    if (text.CharAt(0) == '$') {
        // The binary form: its inflation is bounded by the loader.
        const ZBuffer ascii = text.ToUTF8Buffer(false);
        // Rounded up to whole groups of four: a dollar sign and 8 characters make 9 bytes, giving
        // room for 9 where at most 6 are decoded.
        std::vector<uint8_t> decoded((size_t)(ascii.Size() + 3) / 4 * 3);
        const int64_t n =
            DecodeBase64(reinterpret_cast<const char*>(ascii.Data()) + 1, ascii.Size() - 1, decoded.data());
        stream.Write(decoded.data(), n);
        // Writing left the position at the end, and the loader has to start from the first byte.
        stream.Seek(0, kZSeekStart);
        pasted.LoadZBX(stream);
    } else {
        const ZBuffer utf8 = text.ToUTF8Buffer(false);
        if (utf8.Size() > kMaxClipboardPaste)
            throw ZException(ZString("The clipboard text is too large to paste."));
        stream.Write(utf8.Data(), utf8.Size());
        stream.Seek(0, kZSeekStart);
        pasted.LoadXML(stream);
    }
    CopyFrom(pasted);
}
