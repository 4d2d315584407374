#pragma once
// The clipboard: bytes of a format in and out, and text in and out (UTF-16,
// falling back to 8-bit text when reading). The clipboard itself is a
// service: the window system installs the system's; without one an
// in-memory clipboard serves, so that copying and pasting work, and can be
// made to fail, without a display. Every failure throws a ZException whose
// message is a fixed text followed by the service's own error text.

#include <cstdint>
#include <map>

#include "base/ZBuffer.h"
#include "base/ZString.h"

// The formats: 8-bit text and UTF-16 text, each zero-terminated.
inline constexpr int32_t kClipboardText = 1;
inline constexpr int32_t kClipboardUnicodeText = 13;

// Clipboard text larger than this (and a Base64 text decoding past it) is
// refused when pasted.
inline constexpr int64_t kMaxClipboardPaste = 64 << 20;

class ZClipboardService {
public:
    virtual ~ZClipboardService() = default;
    // Replaces every content of the clipboard with the bytes in the format.
    virtual void SetBytes(int32_t format, const ZBuffer& bytes) = 0;
    // The clipboard's bytes of the format.
    virtual void GetBytes(int32_t format, ZBuffer& out) = 0;
};

// The in-memory clipboard, with faults a test can set.
class ZMemoryClipboard : public ZClipboardService {
public:
    enum Fault : int32_t {
        kNoFault,
        kOpenFails,   // another program holds the clipboard open
        kAccessFails, // the clipboard refuses the data
        kMemoryFails, // no memory for the data
    };
    void SetBytes(int32_t format, const ZBuffer& bytes) override;
    void GetBytes(int32_t format, ZBuffer& out) override;
    void Clear() { formats.clear(); }

    Fault setFault = kNoFault, getFault = kNoFault;
    ZString errorText{"The clipboard is in use."}; // the "system's" text of a fault
    std::map<int32_t, ZBuffer> formats;
};

// Installs the service (null: the in-memory clipboard); returns the one
// installed before.
ZClipboardService* SetClipboardService(ZClipboardService* service);
ZClipboardService* GetClipboardService();
ZMemoryClipboard& GetMemoryClipboard();

// An empty buffer changes nothing.
void SetClipboardBytes(int32_t format, const ZBuffer& buffer);
void GetClipboardBytes(int32_t format, ZBuffer& buffer);
// Puts the text as zero-terminated UTF-16.
void SetClipboardText(const ZString& text);
// The UTF-16 text, else the 8-bit text widened byte by byte; each read
// within the data's length. CR LF and a lone CR become LF.
ZString GetClipboardText();
// Every CR LF pair and every lone CR as one LF.
ZString NormalizeLineEnds(const ZString& text);
