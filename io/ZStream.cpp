/*
 * Supplies the fallback behaviour of a byte stream and the text, hex, Base64, copy and compare
 * helpers built on it. Several base operations only throw kZErrNotImplemented, while line reading,
 * zero filling, string writing and forward seeking are put together from Read, Write, GetPosition
 * and GetSize, so a subclass that overrides those gets the others with them. The helpers keep no
 * state between calls: they pull fixed-size pieces from wherever the stream stands until a read
 * brings nothing or comes up short. Failures travel as ZException.
 */
#include "io/ZStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZProgressReporter.h"

namespace {

// Being noreturn lets the non-void operations below end in this call without a return statement.
[[noreturn]] void ThrowNotImplemented(const ZString& message) {
    throw ZException(message, kZErrNotImplemented);
}

const char kHexDigits[] = "0123456789ABCDEF";
// Copies up to limit bytes in pieces of 64 KiB, calling beforeRead ahead of
// each read; ends at the first short read. Returns the bytes written.
template <class BeforeRead>
int64_t CopyPieces(ZStream& source, ZStream& target, int64_t limit, BeforeRead&& beforeRead) {
    constexpr int64_t kPiece = 65536;
    // The block is left uninitialised because only the bytes that Read reports are passed on.
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kPiece);
    int64_t copied = 0;
    while (limit > 0) {
        beforeRead();
        int64_t got = source.Read(buffer.get(), std::min(limit, kPiece));
        if (got > 0) {
            target.Write(buffer.get(), got);
            copied += got;
            limit -= got;
        }
        // A full piece means more may follow. With a limit of 100000 the reads ask for 65536 and
        // then 34464, and the second one ends the loop here. A source must therefore fill the
        // buffer unless it is at its end, and a result of 0 or -1 ends the copy without a write.
        if (got != kPiece) break;
    }
    return copied;
}

// Tab (9) and line feed (10) stay. Carriage return (13) goes, so CR LF shrinks to a single LF.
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
        // A count of 2500 goes out as 1024, 1024 and 452 bytes.
        int64_t n = std::min<int64_t>(count, sizeof kZeros);
        Write(kZeros, n);
        count -= n;
    }
}

int64_t ZStream::Read(void*, int64_t) {
    ThrowNotImplemented(ZString("Service \"read from stream\" is not implemented."));
}

// Reads one byte at a time, so nothing behind the line end is taken from the stream and the next
// call or another reader can go on from there.
int32_t ZStream::ReadLine(char* buffer, int64_t size) {
    // One byte has room for the terminator only, so the stream is not touched.
    if (size < 2) {
        if (size > 0) buffer[0] = 0;
        return kZLineBufferFull;
    }
    // Stays kZLineEnd until a byte is stored, so a stream that holds nothing but CRs before its
    // end also counts as ended.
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
        // The last place is kept for the terminating zero: a buffer of 256 holds 255 characters.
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

// Turns each origin into a distance from the current position and reads that many bytes away. From
// position 100, a seek to 1500 from the start skips 1400 bytes, in reads of 1024 and 376. Only
// kZSeekCurrent works without GetPosition, and kZSeekEnd needs GetSize as well.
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
        // The stream ended before the wanted position; this is not reported as an error.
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
    // A line of exactly 255 characters fills the buffer, and the next call then finds either its
    // line feed or the end of the stream. In the latter case the result is kZLineEnd although text
    // was read, hence the test of out.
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
        // Zeros are replaced before the filter below runs, since IsDroppedControl does not cover
        // them.
        for (int64_t i = 0; i < n; ++i)
            if (piece[i] == 0) piece[i] = '\n';
        text.AppendNarrow(piece, (int32_t)n);
    }
    int32_t length = text.Length();
    // A first scan looks for something to drop, so that text without such characters is returned
    // without being rewritten.
    bool anyDropped = false;
    for (int32_t i = 0; i < length && !anyDropped; ++i)
        anyDropped = IsDroppedControl(text.CharAt(i));
    if (!anyDropped) return text;
    ZChar* units = text.WritableUnits();
    int32_t kept = 0;
    // Compacts in place: kept never passes i, so no unit is overwritten before it has been read.
    // "a", CR, LF, "b" goes from length 4 to 3.
    for (int32_t i = 0; i < length; ++i)
        if (!IsDroppedControl(units[i])) units[kept++] = units[i];
    text.SetLength(kept);
    return text;
}

ZString ZStream::ReadAllHex(ZStream& stream, bool fromStart) {
    if (fromStart) stream.Seek(0, kZSeekStart);
    ZString text;
    uint8_t piece[128];
    // Two digits for each of the 128 bytes; 0x4A becomes "4A".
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
    // 192 is a multiple of 3, so a full piece encodes to exactly 256 characters without padding
    // and the pieces can be joined.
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
    // An odd last digit is ignored: "4A7" writes the single byte 0x4A.
    int32_t pairs = text.Length() / 2;
    uint8_t chunk[512];
    int32_t done = 0;
    while (done < pairs) {
        int32_t n = std::min<int32_t>(pairs - done, (int32_t)sizeof chunk);
        for (int32_t i = 0; i < n; ++i) {
            int32_t at = 2 * (done + i);
            chunk[i] = (uint8_t)(HexDigitValue(text.CharAt(at)) * 16 + HexDigitValue(text.CharAt(at + 1)));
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
    // Room for three bytes per group of four characters, with a started group counted as whole: 5
    // characters reserve 6 bytes.
    ZBuffer bytes((c + 3) / 4 * 3);
    int64_t n = text.IsNarrow() ? DecodeBase64(text.NarrowData() + start, c, bytes.Data())
                                : DecodeBase64(text.Units() + start, c, bytes.Data());
    if (n > 0) stream.Write(bytes.Data(), n);
    return n;
}

int64_t ZStream::CopyToWithProgress(ZStream& source, ZStream& target, ZProgressReporter* reporter,
                                    int64_t limit) {
    // The size is asked for even without a reporter, so the source has to support GetSize.
    int64_t size = source.GetSize();
    // An unknown or empty size (a reply without a length, an empty file) has
    // no meaningful fraction: copy without reporting.
    if (!reporter || size <= 0) return CopyStream(source, target, limit);
    float step = 65536.0f / (float)size;
    float fraction = 0.0f;
    // The step is added ahead of each read, so the report covers the piece about to be copied.
    return CopyPieces(source, target, limit, [&] {
        fraction += step;
        reporter->SetProgress((double)fraction, false);
    });
}

int ZStream::Compare(ZStream& a, ZStream& b) {
    uint8_t bufA[4096];
    uint8_t bufB[4096];
    int result = 0;
    for (;;) {
        int64_t na = a.Read(bufA, sizeof bufA);
        int64_t nb = b.Read(bufB, sizeof bufB);
        // Unequal counts decide before any content is compared: 10 bytes against 4 gives 6,
        // whatever they hold. The difference stays within 4096 either way, so the cast to int
        // loses nothing.
        if (na != nb) return (int)(na - nb);
        if (na > 0) result = std::memcmp(bufA, bufB, (size_t)na);
        // A short read on both sides at once means both streams have ended.
        if (result != 0 || na != (int64_t)sizeof bufA) break;
    }
    a.Seek(0, kZSeekStart);
    b.Seek(0, kZSeekStart);
    return result;
}

int64_t CopyStream(ZStream& source, ZStream& target, int64_t limit) {
    return CopyPieces(source, target, limit, [] {});
}

void ThrowStreamReadError() {
    throw ZException(ZString("Could not read the required data from stream."), kZErrData);
}

void WriteStringTo(const ZString& text, ZStream& stream, bool terminate) {
    // A borrowed literal comes back as its own bytes (with its terminator when asked).
    ZBuffer bytes = text.ToUTF8Buffer(terminate);
    stream.Write(bytes.Data(), bytes.Size());
}
