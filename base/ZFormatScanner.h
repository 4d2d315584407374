#pragma once
// ZFormatScanner: reads values back from a text written by a format with
// numbered placeholders ("{0:04}-{1:02}-{2:02}", "{0},{1}"). The text is cut
// into fields at once; reads then take the fields in argument order. A read
// past the fields found leaves its output unchanged, so callers set defaults
// first.

#include <cstdint>

#include "base/ZString.h"

class ZFormatScanner {
public:
    static constexpr int32_t kMaxFields = 32;
    enum : uint8_t { kHex = 1, kPlus = 2 };

    // Throws the unclosed-placeholder ZException when the
    // scan reaches an unclosed placeholder while the text has characters left.
    ZFormatScanner(ZString format, const ZString& text);

    ZFormatScanner& ReadInt64(int64_t& out);
    // 32-bit reads, truncated to the output's width. A field without digits
    // writes 0 and makes this and every later read a no-op.
    ZFormatScanner& ReadInt(int32_t& out) { return ReadTruncated(out); }
    ZFormatScanner& ReadInt(uint32_t& out) { return ReadTruncated(out); }
    ZFormatScanner& ReadInt16(int16_t& out) { return ReadTruncated(out); }
    ZFormatScanner& ReadInt16(uint16_t& out) { return ReadTruncated(out); }
    ZFormatScanner& ReadInt8(int8_t& out) { return ReadTruncated(out); }
    ZFormatScanner& ReadInt8(uint8_t& out) { return ReadTruncated(out); }
    ZFormatScanner& ReadDouble(double& out);
    ZFormatScanner& ReadFloat(float& out);

    struct Field {
        ZString text;
        uint8_t flags = 0;
    };

    Field fields[kMaxFields];
    ZString source;
    // Placeholders reached while the text still had characters; reads stop here.
    int32_t fieldsFound = 0;
    // One more than the highest argument number reached.
    int32_t fieldCount = 0;
    // The field the next read takes.
    int32_t nextField = 0;

private:
    void Scan(const ZString& format);
    // Reads the next field as a 32-bit integer; false when the read is a no-op.
    bool ReadInteger32(int32_t& value);
    template <class T> ZFormatScanner& ReadTruncated(T& out) {
        int32_t v;
        if (ReadInteger32(v)) out = (T)v;
        return *this;
    }
};
