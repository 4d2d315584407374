#include "io/ZStream.h"

#include <algorithm>
#include <cstring>

#include "base/ZException.h"
#include "base/ZProgressReporter.h"

namespace {

[[noreturn]] void ThrowNotImplemented(const ZString& message) {
    throw ZException(message, kZErrNotImplemented);
}

// Value of one hexadecimal digit.
// TODO(streams): use HexDigitValue from base/ZFormatter.h once it lands.
int HexDigit(ZChar ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    throw ZException(ZString("Invalid character to be converted to a number."), kZErrGeneral);
}

const char kHexDigits[] = "0123456789ABCDEF";
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

// Decoding table: alphabet values, kSkip for a line feed, kStop for anything else.
constexpr uint8_t kSkip = 0xFE;
constexpr uint8_t kStop = 0xFF;
struct Base64Table {
    uint8_t value[256];
    constexpr Base64Table() : value() {
        for (int i = 0; i < 256; ++i)
            value[i] = kStop;
        for (int i = 0; i < 64; ++i)
            value[(uint8_t)kBase64Alphabet[i]] = (uint8_t)i;
        value['\n'] = kSkip;
    }
};
constexpr Base64Table kBase64Table;

template <class Unit> int64_t DecodeBase64Units(const Unit* text, int64_t count, uint8_t* out) {
    int64_t written = 0;
    uint32_t bits = 0;
    int pending = 0;
    for (int64_t i = 0; i < count; ++i) {
        uint32_t ch = (uint32_t)text[i];
        if (ch > 0xFF) break; // outside the table
        uint8_t v = kBase64Table.value[ch];
        if (v == kSkip) continue;
        if (v == kStop) break; // '=' and every other invalid character
        bits = (bits << 6) | v;
        if (++pending == 4) {
            out[written++] = (uint8_t)(bits >> 16);
            out[written++] = (uint8_t)(bits >> 8);
            out[written++] = (uint8_t)bits;
            bits = 0;
            pending = 0;
        }
    }
    if (pending == 2) {
        out[written++] = (uint8_t)(bits >> 4);
    } else if (pending == 3) {
        out[written++] = (uint8_t)(bits >> 10);
        out[written++] = (uint8_t)(bits >> 2);
    }
    return written;
}

bool IsDroppedControl(ZChar ch) {
    return (ch >= 1 && ch <= 8) || (ch >= 11 && ch <= 31);
}

} // namespace

// --- Base operations ---

ZStream::~ZStream() = default;

ZStream* ZStream::GetSubstream() {
    ThrowNotImplemented(ZString("Service \"return substream\" is not implemented."));
}

void ZStream::Write(const void*, int64_t) {
    ThrowNotImplemented(ZString("Service \"write to stream\" is not implemented."));
}

void ZStream::WriteZeros(int64_t count) {
    static const uint8_t kZeros[1024] = {};
    while (count > 0) {
        int64_t n = std::min<int64_t>(count, sizeof kZeros);
        Write(kZeros, n);
        count -= n;
    }
}

int64_t ZStream::Read(void*, int64_t) {
    ThrowNotImplemented(ZString("Service \"read from stream\" is not implemented."));
}

int32_t ZStream::ReadLine(char* buffer, int64_t size) {
    if (size < 2) {
        if (size > 0) buffer[0] = 0;
        return kZLineBufferFull;
    }
    int32_t result = kZLineEnd;
    int64_t stored = 0;
    for (;;) {
        uint8_t byte = 0;
        if (Read(&byte, 1) <= 0) {
            buffer[stored] = 0;
            return result;
        }
        if (byte == '\r') continue;
        if (byte == '\n' || byte == 0) {
            buffer[stored] = 0;
            return kZLineRead;
        }
        buffer[stored++] = (char)byte;
        result = kZLineRead;
        if (stored == size - 1) {
            buffer[stored] = 0;
            return kZLineBufferFull;
        }
    }
}

void ZStream::WriteString(const ZString& text) {
    WriteStringTo(text, *this, false);
}

void ZStream::WriteLine(const ZString& text, bool lineFeedOnly) {
    WriteString(text);
    if (lineFeedOnly)
        Write("\n", 1);
    else
        Write("\r\n", 2);
}

int64_t ZStream::Seek(int64_t offset, int32_t origin) {
    int64_t distance;
    switch (origin) {
    case kZSeekStart:
        distance = offset - GetPosition();
        break;
    case kZSeekCurrent:
        distance = offset;
        break;
    case kZSeekEnd:
        distance = GetSize() + offset - GetPosition();
        break;
    default:
        throw ZException(ZString("Invalid seek origin."), kZErrInvalidArgument);
    }
    if (distance < 0)
        ThrowNotImplemented(ZString("Service \"backward seek in a stream\" is not implemented."));
    uint8_t scratch[1024];
    while (distance > 0) {
        int64_t want = std::min<int64_t>(distance, sizeof scratch);
        int64_t got = Read(scratch, want);
        distance -= want;
        if (got < want) break;
    }
    return 0;
}

int64_t ZStream::GetPosition() {
    ThrowNotImplemented(ZString("Service \"get stream position\" is not implemented."));
}

void ZStream::Flush() {
    ThrowNotImplemented(ZString("Service \"flush stream\" is not implemented."));
}

bool ZStream::IsEnd() {
    ThrowNotImplemented(ZString("Service \"end of stream test\" is not implemented."));
}

void ZStream::Truncate() {
    ThrowNotImplemented(ZString("Service \"truncate stream\" is not implemented."));
}

int64_t ZStream::GetSize() {
    ThrowNotImplemented(ZString("Service \"stream size detection\" is not implemented."));
}

bool ZStream::IsOpen() {
    return true;
}

// --- Utilities ---

bool ZStream::ReadTextLine(ZStream& stream, ZString& out) {
    out.Clear();
    char buffer[256];
    int32_t result;
    do {
        result = stream.ReadLine(buffer, sizeof buffer);
        out.AppendNarrow(buffer, (int32_t)std::strlen(buffer));
    } while (result == kZLineBufferFull);
    return !out.IsEmpty() || result != kZLineEnd;
}

ZString ZStream::ReadRequiredLine(ZStream& stream) {
    ZString line;
    if (!ReadTextLine(stream, line))
        throw ZException(ZString("Could not load a line from stream."), kZErrData);
    return line;
}

ZString ZStream::ReadLines(ZStream& stream, int32_t n) {
    ZString text;
    try {
        for (int32_t i = 0; i < n; ++i) {
            ZString line = ReadRequiredLine(stream);
            text.AppendChar('\n');
            text.Append(line);
        }
    } catch (const ZException&) {
        // The end of the stream ends the list.
    }
    return text;
}

ZString ZStream::ReadAllText(ZStream& stream, bool fromStart) {
    if (fromStart) stream.Seek(0, kZSeekStart);
    ZString text;
    char piece[256];
    for (;;) {
        int64_t n = stream.Read(piece, sizeof piece);
        if (n <= 0) break;
        for (int64_t i = 0; i < n; ++i)
            if (piece[i] == 0) piece[i] = '\n';
        text.AppendNarrow(piece, (int32_t)n);
    }
    int32_t length = text.Length();
    bool anyDropped = false;
    for (int32_t i = 0; i < length && !anyDropped; ++i)
        anyDropped = IsDroppedControl(text.CharAt(i));
    if (!anyDropped) return text;
    ZChar* units = text.WritableUnits();
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i)
        if (!IsDroppedControl(units[i])) units[kept++] = units[i];
    text.SetLength(kept);
    return text;
}

ZString ZStream::ReadAllHex(ZStream& stream, bool fromStart) {
    if (fromStart) stream.Seek(0, kZSeekStart);
    ZString text;
    uint8_t piece[128];
    char digits[256];
    for (;;) {
        int64_t n = stream.Read(piece, sizeof piece);
        if (n <= 0) break;
        for (int64_t i = 0; i < n; ++i) {
            digits[2 * i] = kHexDigits[piece[i] >> 4];
            digits[2 * i + 1] = kHexDigits[piece[i] & 15];
        }
        text.AppendNarrow(digits, (int32_t)(2 * n));
    }
    return text;
}

ZString ZStream::ReadAsBase64(ZStream& stream, bool fromStart, bool dollarPrefix) {
    if (fromStart) stream.Seek(0, kZSeekStart);
    ZString text;
    if (dollarPrefix) text.AppendChar('$');
    uint8_t piece[192];
    char chars[256];
    for (;;) {
        int64_t n = stream.Read(piece, sizeof piece);
        if (n <= 0) break;
        int64_t c = EncodeBase64(piece, n, chars);
        text.AppendNarrow(chars, (int32_t)c);
    }
    return text;
}

int64_t ZStream::WriteHex(ZStream& stream, const ZString& text) {
    int32_t pairs = text.Length() / 2;
    uint8_t chunk[512];
    int32_t done = 0;
    while (done < pairs) {
        int32_t n = std::min<int32_t>(pairs - done, (int32_t)sizeof chunk);
        for (int32_t i = 0; i < n; ++i) {
            int32_t at = 2 * (done + i);
            chunk[i] = (uint8_t)(HexDigit(text.CharAt(at)) * 16 + HexDigit(text.CharAt(at + 1)));
        }
        stream.Write(chunk, n);
        done += n;
    }
    return pairs;
}

int64_t ZStream::WriteBase64(ZStream& stream, ZString text, bool dollarMode) {
    if (text.IsEmpty()) return 0;
    int32_t start = 0;
    if (dollarMode) {
        if (text.CharAt(0) != '$') return WriteHex(stream, text);
        start = 1;
    }
    int64_t c = text.Length() - start;
    ZBuffer bytes((c + 3) / 4 * 3);
    int64_t n = text.IsNarrow() ? DecodeBase64(text.NarrowData() + start, c, bytes.Data())
                                : DecodeBase64(text.Units() + start, c, bytes.Data());
    if (n > 0) stream.Write(bytes.Data(), n);
    return n;
}

int64_t ZStream::CopyToWithProgress(ZStream& source, ZStream& target, ZProgressReporter* reporter,
                                    int64_t limit) {
    int64_t size = source.GetSize();
    // An unknown or empty size (a reply without a length, an empty file) has
    // no meaningful fraction: copy without reporting.
    float step = size > 0 ? 65536.0f / (float)size : 0.0f;
    float fraction = 0.0f;
    static constexpr int64_t kPiece = 65536;
    ZBuffer buffer(kPiece);
    int64_t copied = 0;
    while (limit > 0) {
        if (reporter && size > 0) {
            fraction += step;
            reporter->SetProgress((double)fraction, false);
        }
        int64_t got = source.Read(buffer.Data(), std::min(limit, kPiece));
        if (got > 0) {
            target.Write(buffer.Data(), got);
            copied += got;
            limit -= got;
        }
        if (got != kPiece) break;
    }
    return copied;
}

int ZStream::Compare(ZStream& a, ZStream& b) {
    uint8_t bufA[4096];
    uint8_t bufB[4096];
    int result = 0;
    for (;;) {
        int64_t na = a.Read(bufA, sizeof bufA);
        int64_t nb = b.Read(bufB, sizeof bufB);
        if (na != nb) return (int)(na - nb);
        if (na > 0) result = std::memcmp(bufA, bufB, (size_t)na);
        if (result != 0 || na != (int64_t)sizeof bufA) break;
    }
    a.Seek(0, kZSeekStart);
    b.Seek(0, kZSeekStart);
    return result;
}

int64_t CopyStream(ZStream& source, ZStream& target, int64_t limit) {
    static constexpr int64_t kPiece = 65536;
    ZBuffer buffer(kPiece);
    int64_t copied = 0;
    while (limit > 0) {
        int64_t got = source.Read(buffer.Data(), std::min(limit, kPiece));
        if (got > 0) {
            target.Write(buffer.Data(), got);
            copied += got;
            limit -= got;
        }
        if (got != kPiece) break;
    }
    return copied;
}

void ThrowStreamReadError() {
    throw ZException(ZString("Could not read the required data from stream."), kZErrData);
}

void WriteStringTo(const ZString& text, ZStream& stream, bool terminate) {
    if (text.IsNarrow()) {
        if (!terminate) {
            stream.Write(text.NarrowData(), text.Length());
            return;
        }
        ZBuffer bytes(text.Length() + 1);
        std::memcpy(bytes.Data(), text.NarrowData(), (size_t)text.Length());
        stream.Write(bytes.Data(), bytes.Size());
        return;
    }
    ZBuffer bytes = text.ToUTF8Buffer(terminate);
    stream.Write(bytes.Data(), bytes.Size());
}

int64_t EncodeBase64(const void* bytes, int64_t count, char* out) {
    const uint8_t* in = (const uint8_t*)bytes;
    int64_t o = 0;
    int64_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t v = (uint32_t)in[i] << 16 | (uint32_t)in[i + 1] << 8 | in[i + 2];
        out[o++] = kBase64Alphabet[v >> 18];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = kBase64Alphabet[v & 63];
    }
    int64_t rest = count - i;
    if (rest == 1) {
        uint32_t v = (uint32_t)in[i] << 16;
        out[o++] = kBase64Alphabet[v >> 18];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (rest == 2) {
        uint32_t v = (uint32_t)in[i] << 16 | (uint32_t)in[i + 1] << 8;
        out[o++] = kBase64Alphabet[v >> 18];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = '=';
    }
    return o;
}

int64_t DecodeBase64(const char* text, int64_t count, uint8_t* out) {
    return DecodeBase64Units((const uint8_t*)text, count, out);
}

int64_t DecodeBase64(const ZChar* text, int64_t count, uint8_t* out) {
    return DecodeBase64Units(text, count, out);
}
