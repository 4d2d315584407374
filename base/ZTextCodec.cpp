/*
 * Converts between bytes and UTF-16 text for ASCII, UTF-8, UTF-16 and 28 code pages. For reading,
 * ReadLine pulls bytes from a ZTextByteSource, refilling its buffer as needed, and gathers
 * characters in a LineCollector until the line ends. For writing, Write puts bytes into a
 * ZTextSink, whose buffer goes to the target when it is nearly full; what is left stays pending
 * until WritePending is called. Codecs are static objects handed out by reference, and the only
 * state they change is a code page's reverse map, built on demand under its mutex.
 */
#include "base/ZTextCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/ZException.h"
#include "base/ZFormatter.h"

// --- Byte sides ---

bool ZTextByteSource::TryFillBuffer() {
    if (readPosition < fill) return true;
    int64_t got = ReadSource(buffer.Data(), buffer.Size());
    readPosition = 0;
    // A negative count is treated like the end of the source; fill and readPosition are then both
    // 0, so a later call asks the source again.
    fill = got > 0 ? got : 0;
    return fill > 0;
}

// Makes one read at most, so true can mean that fewer than n bytes are there; the UTF-16 ReadLine
// compares fill and readPosition itself for that reason. With fill 5, readPosition 4 and n 2, the
// last byte moves to offset 0 and the read goes in from offset 1.
bool ZTextByteSource::TryEnsureBytes(int64_t n) {
    int64_t rest = fill - readPosition;
    if (rest >= n) return true;
    if (rest > 0 && readPosition > 0) std::memmove(buffer.Data(), buffer.Data() + readPosition, (size_t)rest);
    readPosition = 0;
    fill = rest;
    int64_t got = ReadSource(buffer.Data() + rest, buffer.Size() - rest);
    if (got <= 0) return false;
    fill += got;
    return true;
}

namespace {
[[noreturn]] void ThrowNoMoreData() {
    throw ZException(ZString("No more data in source stream."), kZErrData);
}
} // namespace

void ZTextByteSource::FillBuffer() {
    if (!TryFillBuffer()) ThrowNoMoreData();
}

void ZTextByteSource::EnsureBytes(int64_t n) {
    if (!TryEnsureBytes(n)) ThrowNoMoreData();
}

void ZTextSink::WritePending() {
    if (pending <= 0) return;
    int64_t n = pending;
    // Reset before the write, so that bytes whose write throws are not sent a second time by a
    // later call.
    pending = 0;
    WriteTarget(buffer.Data(), n);
}

namespace {

// --- Shared pieces ---

// Collects decoded characters 64 at a time before appending them to a text.
class LineCollector {
public:
    explicit LineCollector(ZString& line) : line(line) {}
    // Users give the collector a block of its own, so that this last flush happens before they
    // return the text or test it for being empty.
    ~LineCollector() { Flush(); }
    void Add(ZChar ch) {
        if (count == kBlock) Flush();
        block[count++] = ch;
    }
    void Flush() {
        if (count) line.AppendWide(block, count);
        count = 0;
    }

private:
    static constexpr int32_t kBlock = 64;
    ZString& line;
    ZChar block[kBlock];
    int32_t count = 0;
};

// Stores bytes in a sink, handing the buffer to the target once it is
// filled up to the given reserve (1 for single bytes, 2 for UTF-16 units).
inline void PutBytes(ZTextSink& sink, const uint8_t* bytes, int32_t n) {
    int64_t capacity = sink.buffer.Size();
    // Flushes before storing, and a little early: with a capacity of 8, single bytes are handed
    // over at 7 pending and 2-byte units at 6. The capacity must be at least n, since the copy
    // below is not split.
    if (sink.pending > 0 && sink.pending >= capacity - n) sink.WritePending();
    std::memcpy(sink.buffer.Data() + sink.pending, bytes, (size_t)n);
    sink.pending += n;
}

// Reads bytes from a source through the codec's one-byte decoder until the
// line ends. Decoder: bool(uint8_t byte, Emit emit) returning false when the
// byte must be fed again (it interrupted a sequence).
template <class Decoder> bool ReadByteLine(ZTextByteSource& source, ZString& line, Decoder decode) {
    line.Clear();
    bool ended = false;
    {
        LineCollector out(line);
        auto emit = [&](ZChar ch) {
            if (ch == 0 || ch == '\n') {
                ended = true;
                return;
            }
            if (ch != '\r') out.Add(ch);
        };
        while (!ended) {
            if (source.readPosition >= source.fill && !source.TryFillBuffer()) break;
            uint8_t byte = source.buffer.Data()[source.readPosition];
            // The position moves only when the byte was used. A byte that broke a sequence comes
            // round again, and a line end is consumed together with its line.
            if (decode(byte, emit)) ++source.readPosition;
        }
    }
    // For "a\r\nb" the first call gives "a", the second gives "b" because characters were
    // collected when the source ran out, and the third returns false.
    return ended || !line.IsEmpty();
}

// --- UTF-8 decoding ---

class Utf8Decoder {
public:
    // Feeds one byte. Returns false when the byte interrupted a sequence: the
    // sequence became U+0001 and the byte must be fed again, so a valid
    // character (or a line end) after a broken sequence is not lost.
    template <class Emit> bool Feed(uint8_t byte, Emit&& emit) {
        if (need > 0) {
            if ((byte & 0xC0) != 0x80) {
                // Cleared before returning, so the byte fed again is taken as the start of
                // something new and the caller's loop cannot get stuck on it.
                need = 0;
                emit((ZChar)1);
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, and
            // need reaches 0 with the last one.
            value = (value << 6) | (byte & 0x3F);
            if (--need == 0) Finish(emit);
            return true;
        }
        if (byte < 0x80) {
            emit((ZChar)byte);
        } else if (byte >= 0xC0 && byte <= 0xDF) {
            value = byte & 0x1F;
            need = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            value = byte & 0x0F;
            need = 2;
        } else if (byte >= 0xF0 && byte <= 0xF7) {
            value = byte & 0x07;
            need = 3;
        }
        // 0x80..0xBF and 0xF8..0xFF outside a sequence are skipped.
        return true;
    }

private:
    // U+FEFF is dropped wherever it stands, not only at the start of a text. Values from 0x10000
    // up become a surrogate pair: 0x1F600 gives 0xD83D and 0xDE00. The low half needs no
    // subtraction, because 0x10000 has no bits among the lower ten.
    template <class Emit> void Finish(Emit&& emit) {
        if (value < 0x10000) {
            if (value != 0xFEFF) emit((ZChar)value);
        } else {
            emit((ZChar)(0xD800 + ((value - 0x10000) >> 10)));
            emit((ZChar)(0xDC00 + (value & 0x3FF)));
        }
    }

    uint32_t value = 0;
    int need = 0;

public:
    bool InSequence() const { return need > 0; }
};

// --- The codecs ---

class ZAsciiCodec final : public ZTextCodec {
public:
    ZString GetName() const override { return ZString("ascii"); }

    ZString Decode(const void* bytes, int64_t count) const override {
        const char* b = (const char*)bytes;
        const void* zero = count > 0 ? std::memchr(b, 0, (size_t)count) : nullptr;
        int64_t n = zero ? (const char*)zero - b : std::max<int64_t>(count, 0);
        return ZString::FromNarrowCount(b, (int32_t)n);
    }

    ZBuffer Encode(const ZTextRef& text, bool terminate) const override {
        ZBuffer out((int64_t)text.length + (terminate ? 1 : 0));
        for (int32_t i = 0; i < text.length; ++i) {
            ZChar c = text.At(i);
            // Characters below 256 go out as their own byte; for the others RemoveDiacritic is
            // asked first, and the low byte of its answer is kept.
            if (c >= 256) c = RemoveDiacritic(c);
            out.Data()[i] = (uint8_t)c;
        }
        return out;
    }

    bool ReadLine(ZTextByteSource& source, ZString& line) const override {
        return ReadByteLine(source, line, [](uint8_t byte, auto& emit) {
            emit((ZChar)byte);
            return true;
        });
    }

    void Write(ZTextSink& sink, const ZTextRef& text) const override {
        for (int32_t i = 0; i < text.length; ++i) {
            uint8_t b = (uint8_t)text.At(i);
            PutBytes(sink, &b, 1);
        }
    }
};

class ZUtf8TextCodec final : public ZTextCodec {
public:
    ZString GetName() const override { return ZString("utf8"); }

    ZString Decode(const void* bytes, int64_t count) const override {
        const uint8_t* b = (const uint8_t*)bytes;
        ZString text;
        {
            LineCollector out(text);
            Utf8Decoder decoder;
            auto emit = [&](ZChar ch) { out.Add(ch); };
            // A zero byte outside a sequence ends the text; a zero decoded
            // from a longer form is a character like any other.
            for (int64_t i = 0; i < count;) {
                if (b[i] == 0 && !decoder.InSequence()) break;
                // In C3 00 the zero breaks the sequence, yields U+0001 and is not consumed; the
                // next round finds it outside a sequence and stops. A sequence cut off by count
                // yields nothing.
                if (decoder.Feed(b[i], emit)) ++i;
            }
        }
        return text;
    }

    ZBuffer Encode(const ZTextRef& text, bool terminate) const override {
        return ZUtf8Codec::Encode(text, terminate);
    }

    bool ReadLine(ZTextByteSource& source, ZString& line) const override {
        Utf8Decoder decoder;
        return ReadByteLine(source, line,
                            [&decoder](uint8_t byte, auto& emit) { return decoder.Feed(byte, emit); });
    }

    void Write(ZTextSink& sink, const ZTextRef& text) const override {
        // Bytes go into the sink singly, so one character may be spread over two writes to the
        // target.
        ZBuffer bytes = ZUtf8Codec::Encode(text, false);
        for (int64_t i = 0; i < bytes.Size(); ++i)
            PutBytes(sink, bytes.Data() + i, 1);
    }
};

class ZUtf16Codec final : public ZTextCodec {
public:
    ZString GetName() const override { return ZString("utf16"); }

    ZString Decode(const void* bytes, int64_t count) const override {
        const uint8_t* b = (const uint8_t*)bytes;
        ZString text;
        {
            LineCollector out(text);
            // Testing i + 1 drops a lone last byte. Units are stored low byte first: AC 20 gives
            // 0x20AC.
            for (int64_t i = 0; i + 1 < count; i += 2) {
                ZChar unit = (ZChar)(b[i] | b[i + 1] << 8);
                if (unit == 0) break;
                out.Add(unit);
            }
        }
        return text;
    }

    ZBuffer Encode(const ZTextRef& text, bool terminate) const override {
        ZBuffer out(((int64_t)text.length + (terminate ? 1 : 0)) * 2);
        for (int32_t i = 0; i < text.length; ++i) {
            ZChar c = text.At(i);
            out.Data()[2 * i] = (uint8_t)c;
            out.Data()[2 * i + 1] = (uint8_t)(c >> 8);
        }
        return out;
    }

    void ReadHeader(ZTextByteSource& source) const override {
        uint8_t mark[2];
        // ReadExact bypasses the buffer, so the header must be read before the first ReadLine
        // fills it.
        source.ReadExact(mark, 2);
        // The message's wording is the one users have always seen.
        if (mark[0] != 0xFF || mark[1] != 0xFE)
            throw ZException(ZString("Invalid UTF8 header."), kZErrGeneral);
    }

    void WriteHeader(ZTextSink& sink) const override {
        static const uint8_t kMark[2] = {0xFF, 0xFE};
        // The mark bypasses the buffer too, so it must be written before any text has been handed
        // to the target.
        sink.WriteTarget(kMark, 2);
    }

    bool ReadLine(ZTextByteSource& source, ZString& line) const override {
        line.Clear();
        bool ended = false;
        {
            LineCollector out(line);
            // A stream that ends inside a unit drops the odd byte.
            while (!ended && source.TryEnsureBytes(2) && source.fill - source.readPosition >= 2) {
                // Taken anew for each unit, because TryEnsureBytes may move the unread bytes to
                // the front of the buffer.
                const uint8_t* b = source.buffer.Data() + source.readPosition;
                ZChar unit = (ZChar)(b[0] | b[1] << 8);
                source.readPosition += 2;
                if (unit == 0 || unit == '\n')
                    ended = true;
                else if (unit != '\r')
                    out.Add(unit);
            }
        }
        return ended || !line.IsEmpty();
    }

    void Write(ZTextSink& sink, const ZTextRef& text) const override {
        for (int32_t i = 0; i < text.length; ++i) {
            ZChar c = text.At(i);
            uint8_t unit[2] = {(uint8_t)c, (uint8_t)(c >> 8)};
            // Put as a pair, so a unit is never split between two writes to the target.
            PutBytes(sink, unit, 2);
        }
    }
};

// --- Code pages ---

struct ZCodePageRecord {
    // Room for six names at most, as HasName stops at the null entry after the last one; GetName
    // reports the first.
    const char* names[7];
    // Characters for bytes 0x80 to 0xFF, so byte 0xA0 is at index 0x20; lower bytes stand for
    // themselves.
    ZChar table[128];
};

const ZCodePageRecord kCodePages[] = {
#include "base/ZCodePageTables.inc"
};
constexpr int kCodePageCount = (int)(sizeof kCodePages / sizeof kCodePages[0]);
static_assert(kCodePageCount == 28);

class ZCodePageCodec final : public ZTextCodec {
public:
    explicit ZCodePageCodec(const ZCodePageRecord* record) : record(record) {}

    ZString GetName() const override { return ZString::FromNarrow(record->names[0]); }

    ZString Decode(const void* bytes, int64_t count) const override {
        const uint8_t* b = (const uint8_t*)bytes;
        ZString text;
        {
            LineCollector out(text);
            for (int64_t i = 0; i < count && b[i] != 0; ++i)
                out.Add(Char(b[i]));
        }
        return text;
    }

    ZBuffer Encode(const ZTextRef& text, bool terminate) const override {
        ZBuffer out((int64_t)text.length + (terminate ? 1 : 0));
        // Held for the whole text, since ByteOf may build the map and ClearReverse may free it
        // from another thread.
        std::lock_guard<std::mutex> guard(mutex);
        int64_t n = 0;
        for (int32_t i = 0; i < text.length; ++i) {
            int byte = ByteOf(text.At(i));
            if (byte >= 0) out.Data()[n++] = (uint8_t)byte;
        }
        // Characters the page lacks were skipped, so n may be less than text.length; the zero goes
        // right after the last byte written, and Resize cuts off the rest.
        if (terminate) out.Data()[n++] = 0;
        out.Resize(n);
        return out;
    }

    bool ReadLine(ZTextByteSource& source, ZString& line) const override {
        return ReadByteLine(source, line, [this](uint8_t byte, auto& emit) {
            emit(Char(byte));
            return true;
        });
    }

    void Write(ZTextSink& sink, const ZTextRef& text) const override {
        // Stays locked while PutBytes hands buffers to the target, so WriteTarget must not encode
        // with this same codec.
        std::lock_guard<std::mutex> guard(mutex);
        for (int32_t i = 0; i < text.length; ++i) {
            int byte = ByteOf(text.At(i));
            if (byte < 0) continue;
            uint8_t b = (uint8_t)byte;
            PutBytes(sink, &b, 1);
        }
    }

    bool HasName(const ZString& name) const {
        for (const char* const* n = record->names; *n; ++n)
            if (EqualsFoldingAZ(name, *n)) return true;
        return false;
    }

    void ClearReverse() const {
        std::lock_guard<std::mutex> guard(mutex);
        // The next encoding builds the map again, so the codec stays usable afterwards.
        reverse.reset();
    }

private:
    struct Entry {
        ZChar ch;
        uint8_t byte;
    };

    ZChar Char(uint8_t byte) const { return byte < 0x80 ? (ZChar)byte : record->table[byte - 0x80]; }

    // Under mutex. -1 for a character the page cannot represent.
    int ByteOf(ZChar ch) const {
        if (ch < 0x80) return ch;
        if (!reverse) BuildReverse();
        const Entry* begin = reverse.get();
        const Entry* end = begin + 128;
        // Lands on the first of equal characters, so where several bytes share a character, the
        // order left by BuildReverse picks the byte.
        const Entry* at = std::lower_bound(begin, end, ch, [](const Entry& e, ZChar c) { return e.ch < c; });
        return at != end && at->ch == ch ? at->byte : -1;
    }

    void BuildReverse() const {
        reverse = std::make_unique<Entry[]>(128);
        for (int i = 0; i < 128; ++i)
            reverse[i] = Entry{record->table[i], (uint8_t)(0x80 + i)};
        // Stable, so U+FFFD encodes to the lowest unassigned byte.
        std::stable_sort(reverse.get(), reverse.get() + 128,
                         [](const Entry& a, const Entry& b) { return a.ch < b.ch; });
    }

    // Only A to Z are folded, so the match does not depend on the locale.
    static bool EqualsFoldingAZ(const ZString& name, const char* candidate) {
        int32_t n = (int32_t)std::strlen(candidate);
        if (name.Length() != n) return false;
        auto fold = [](ZChar c) { return (ZChar)(c >= 'A' && c <= 'Z' ? c + 32 : c); };
        for (int32_t i = 0; i < n; ++i)
            if (fold(name.CharAt(i)) != fold((ZChar)(uint8_t)candidate[i])) return false;
        return true;
    }

    const ZCodePageRecord* record;
    // Character -> byte, sorted by character; built on the first encoding.
    mutable std::unique_ptr<Entry[]> reverse; // guarded by mutex
    mutable std::mutex mutex;
};

struct CodePageCodecs {
    CodePageCodecs() {
        for (int i = 0; i < kCodePageCount; ++i)
            codecs[i] = std::make_unique<ZCodePageCodec>(&kCodePages[i]);
    }
    std::unique_ptr<ZCodePageCodec> codecs[kCodePageCount];
};

const CodePageCodecs& CodePages() {
    static const CodePageCodecs pages;
    return pages;
}

} // namespace

// --- ZTextCodec ---

void ZTextCodec::ReadHeader(ZTextByteSource&) const {}

void ZTextCodec::WriteHeader(ZTextSink&) const {}

void ZTextCodec::WriteLine(ZTextSink& sink, const ZTextRef& text) const {
    Write(sink, text);
    // The line feed goes through the codec as well, so UTF-16 writes 0A 00.
    Write(sink, ZTextRef("\n"));
}

const ZTextCodec& ZTextCodec::Ascii() {
    static const ZAsciiCodec codec;
    return codec;
}

const ZTextCodec& ZTextCodec::Utf8() {
    static const ZUtf8TextCodec codec;
    return codec;
}

const ZTextCodec& ZTextCodec::Utf16() {
    static const ZUtf16Codec codec;
    return codec;
}

// Built-in names are tried before the code pages, so a page's name cannot hide them. The result
// refers to a static codec that the caller must not delete.
const ZTextCodec& ZTextCodec::FindByName(const ZString& name) {
    if (name.IsEmpty()) return Ascii();
    if (name.CompareNoCase("utf8") == 0 || name.CompareNoCase("utf-8") == 0) return Utf8();
    if (name.CompareNoCase("utf16") == 0 || name.CompareNoCase("utf-16") == 0) return Utf16();
    for (const auto& codec : CodePages().codecs)
        if (codec->HasName(name)) return *codec;
    throw ZException(ZFormat(ZString("No codec found for encoding {0}."), name), kZErrGeneral);
}

void ZTextCodec::ClearTables() {
    for (const auto& codec : CodePages().codecs)
        codec->ClearReverse();
}
