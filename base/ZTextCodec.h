#pragma once
// Text codecs: conversions between UTF-16 text and the byte forms found in
// files, streams and documents. Three built-in codecs ("ascii", "utf8",
// "utf16") and 28 single-byte code pages found by name.
//
// The codecs read and write text through two byte sides declared here: a
// text reader's buffer (ZTextByteSource) and a text writer's buffer (ZTextSink).
// The streams library implements them over a stream (ZTextReader,
// ZStreamWriteBuffer in io/).

#include <cstdint>

#include "base/ZBuffer.h"
#include "base/ZString.h"

// The byte side of a text reader: a read buffer over a source of bytes.
class ZTextByteSource {
public:
    virtual ~ZTextByteSource() = default;

    // Up to count bytes from the source; 0 or less when it has ended.
    virtual int64_t ReadSource(void* bytes, int64_t count) = 0;
    // Exactly count bytes straight from the source, ahead of the buffer (a
    // byte-order mark); throws the source's read error when fewer arrive.
    virtual void ReadExact(void* bytes, int64_t count) = 0;

    // When the read position has reached the fill level, refills the buffer
    // from the source; throws "No more data in source stream." (256) when
    // the source delivers nothing.
    void FillBuffer();
    // Makes n bytes available after the read position when the source has
    // them (moving the rest to the front and reading after it); throws as
    // FillBuffer when the source delivers nothing.
    void EnsureBytes(int64_t n);
    // The non-throwing forms: false when the source delivered nothing.
    bool TryFillBuffer();
    bool TryEnsureBytes(int64_t n);

    ZBuffer buffer;   // capacity = buffer.Size()
    int64_t fill = 0; // valid bytes in the buffer
    int64_t readPosition = 0;
};

// The byte side of a text writer: a write buffer in front of a target.
class ZTextSink {
public:
    virtual ~ZTextSink() = default;

    // One write of bytes to the target.
    virtual void WriteTarget(const void* bytes, int64_t count) = 0;
    // Writes the pending bytes to the target in one write; none pending afterwards.
    void WritePending();

    ZBuffer buffer;      // capacity = buffer.Size()
    int64_t pending = 0; // the fill position
};

class ZTextCodec {
public:
    virtual ~ZTextCodec() = default;

    virtual ZString GetName() const = 0;
    // Bytes to text; a zero byte (a zero unit for "utf16") ends the text.
    virtual ZString Decode(const void* bytes, int64_t count) const = 0;
    // Text to a new owned buffer; terminate adds a zero (two zero bytes for
    // "utf16") that counts in the size.
    virtual ZBuffer Encode(const ZTextRef& text, bool terminate) const = 0;
    // Byte-order mark; only "utf16" has one.
    virtual void ReadHeader(ZTextByteSource& source) const;
    virtual void WriteHeader(ZTextSink& sink) const;
    // One line: LF or a zero character ends it, CR is skipped. True when a
    // line ended that way (even empty) or the source ran out after some
    // characters; false when it ran out with nothing.
    virtual bool ReadLine(ZTextByteSource& source, ZString& line) const = 0;
    // Encodes text into the sink's buffer, handing full buffers to the target.
    virtual void Write(ZTextSink& sink, const ZTextRef& text) const = 0;
    // The text followed by a line feed.
    void WriteLine(ZTextSink& sink, const ZTextRef& text) const;

    ZString Decode(const ZBuffer& bytes) const { return Decode(bytes.Data(), bytes.Size()); }

    // "" gives "ascii"; "utf8"/"utf-8" and "utf16"/"utf-16" (any case) the
    // built-in ones; otherwise a code page by any of its names (A-Z case
    // ignored). Throws "No codec found for encoding {0}." (0).
    static const ZTextCodec& FindByName(const ZString& name);
    static const ZTextCodec& Ascii();
    static const ZTextCodec& Utf8();
    static const ZTextCodec& Utf16();
    // Frees the code pages' reverse maps (shutdown).
    static void ClearTables();
};
