#pragma once
// ZStream: the one byte-stream interface of the framework.
//
// Fifteen virtual operations; the ones a class does not support keep the
// base behaviour, which throws a ZException (code 1) naming the missing
// service. Counts, sizes, offsets and positions are signed 64-bit. Streams
// that wrap another hold a plain pointer to it; GetSubstream hands that
// pointer out without moving ownership.

#include <cstdint>

#include "base/ZBase64.h"
#include "base/ZString.h"

class ZProgressReporter;

// Seek origins.
enum ZSeekOrigin : int32_t {
    kZSeekStart = 0,
    kZSeekCurrent = 1,
    kZSeekEnd = 2,
};

// Results of ReadLine.
enum ZReadLineResult : int32_t {
    kZLineRead = 0,       // a line (possibly empty) was read
    kZLineBufferFull = 1, // the buffer filled up first; the rest stays in the stream
    kZLineEnd = 2,        // the stream ended before any byte was stored
};

class ZStream {
public:
    // The largest count: "copy to the end".
    static constexpr int64_t kNoLimit = INT64_MAX;

    virtual ~ZStream();
    // The wrapped stream (not owned by the caller).
    virtual ZStream* GetSubstream();
    virtual void Write(const void* bytes, int64_t count);
    // Writes count zero bytes in pieces of at most 1024; nothing for count <= 0.
    virtual void WriteZeros(int64_t count);
    // Returns the number of bytes read; 0 at the end.
    virtual int64_t Read(void* buffer, int64_t count);
    // Reads one line into buffer (size bytes including the terminating zero).
    // CR is skipped; LF or a zero byte ends the line. Returns a ZReadLineResult.
    virtual int32_t ReadLine(char* buffer, int64_t size);
    // The text's 8-bit form without terminator: a borrowed literal as stored,
    // anything else as UTF-8.
    virtual void WriteString(const ZString& text);
    // WriteString, then LF (lineFeedOnly) or CR LF.
    virtual void WriteLine(const ZString& text, bool lineFeedOnly = false);
    // origin: ZSeekOrigin. The base seeks forward only, by reading; each class
    // states what it returns (the base returns 0).
    virtual int64_t Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    // --- Utilities working on any stream through the operations above ---

    // One text line (bytes widened); false only when the stream was at its
    // end and nothing was read.
    static bool ReadTextLine(ZStream& stream, ZString& out);
    // ReadTextLine, or "Could not load a line from stream." (256).
    static ZString ReadRequiredLine(ZStream& stream);
    // Up to n lines, each preceded by a line feed; the end of the stream ends quietly.
    static ZString ReadLines(ZStream& stream, int32_t n);
    // The rest of the stream as text: zero bytes become line feeds, control
    // characters except tab and line feed are dropped.
    static ZString ReadAllText(ZStream& stream, bool fromStart);
    // The rest of the stream as uppercase hexadecimal.
    static ZString ReadAllHex(ZStream& stream, bool fromStart);
    // The rest of the stream as Base64, optionally after a "$".
    static ZString ReadAsBase64(ZStream& stream, bool fromStart, bool dollarPrefix);
    // Writes pairs of hexadecimal digits as bytes; returns length / 2.
    static int64_t WriteHex(ZStream& stream, const ZString& text);
    // Writes Base64 text as bytes. In dollar mode a text without a leading
    // "$" is hexadecimal. Returns the number of bytes written.
    static int64_t WriteBase64(ZStream& stream, ZString text, bool dollarMode);
    // Copies like CopyStream and reports the fraction copied to the reporter.
    static int64_t CopyToWithProgress(ZStream& source, ZStream& target, ZProgressReporter* reporter,
                                      int64_t limit = kNoLimit);
    // Content order of two streams (memcmp order); a length difference is
    // returned as count(a) - count(b) of the first differing read.
    static int Compare(ZStream& a, ZStream& b);
};

// Copies up to limit bytes in pieces of 64 KiB; ends at the first short read.
// Returns the number of bytes written.
int64_t CopyStream(ZStream& source, ZStream& target, int64_t limit = ZStream::kNoLimit);

// "Could not read the required data from stream." (256).
[[noreturn]] void ThrowStreamReadError();

// Writes a ZString with one Write (a borrowed literal as its bytes, otherwise
// UTF-8), followed by one zero byte when terminate is set.
void WriteStringTo(const ZString& text, ZStream& stream, bool terminate);
