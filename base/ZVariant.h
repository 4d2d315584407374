#pragma once
// ZVariant: the tagged value of the framework (XML values, settings,
// parameters). One of eight kinds; converts to every integer and floating
// type and to text, and compares numbers with a tolerance of 1e-10.

#include <cstdint>
#include <memory>

#include "base/ZBuffer.h"
#include "base/ZString.h"

class ZVariant {
public:
    enum Type : int32_t {
        kInt64 = 0,
        kInt32 = 1,
        kInt16 = 2,
        kInt8 = 3,
        kFloat = 4,
        kDouble = 5,
        kText = 6,
        kBuffer = 7,
    };

    // An empty text.
    ZVariant() = default;
    ZVariant(ZString text) : type(kText), text(std::move(text)) {}
    // Copies deeply: a buffer goes into a new pooled record that owns its memory.
    ZVariant(const ZVariant& other);
    ZVariant(ZVariant&& other) noexcept;
    ZVariant& operator=(const ZVariant& other);
    ZVariant& operator=(ZVariant&& other) noexcept;
    ~ZVariant() { ReleaseBuffer(); }

    static ZVariant FromInt64(int64_t v);
    static ZVariant FromInt32(int32_t v);
    static ZVariant FromInt16(int16_t v);
    static ZVariant FromInt8(int8_t v);
    static ZVariant FromFloat(float v);
    static ZVariant FromDouble(double v);

    void SetInt64(int64_t v) { SetNumber(kInt64, (uint64_t)v); }
    void SetInt32(int32_t v) { SetNumber(kInt32, (uint64_t)(uint32_t)v); }
    void SetInt16(int16_t v) { SetNumber(kInt16, (uint64_t)(uint16_t)v); }
    void SetInt8(int8_t v) { SetNumber(kInt8, (uint64_t)(uint8_t)v); }
    void SetFloat(float v);
    void SetDouble(double v);
    void SetText(const ZString& value);
    // Takes over a small string's storage, so readers that build texts in
    // the variant's own form copy them once.
    void SetText(ZSmallString&& value);
    // Appends to the text (a variant of another type becomes that text first).
    void AppendText(const ZTextRef& piece);
    // A buffer variant that takes over a pooled record (null: an empty text).
    void SetBufferRecord(std::unique_ptr<ZBuffer> record, bool compressed);

    // Frees the buffer's data unless borrowed and returns the record to the pool.
    void ReleaseBuffer();

    int32_t GetType() const { return type; }
    // A buffer holding zlib data.
    bool IsCompressed() const { return type == kBuffer && value != 0; }
    const ZBuffer* GetBuffer() const { return buffer; }
    const ZSmallString& GetText() const { return text; }
    // An empty buffer or an empty text; numbers are never empty.
    bool IsEmpty() const;

    bool ToBool() const;
    int16_t ToInt16() const;
    int32_t ToInt() const;
    int64_t ToInt64() const;
    float ToFloat() const;
    double ToDouble() const;
    // Integers in decimal, floats "%.6f", doubles "%.12g", texts as they are,
    // buffers "$" and Base64 of the stored bytes.
    ZString ToString() const;

    // Negative, 0 or positive.
    int Compare(const ZVariant& other) const;

private:
    void SetNumber(Type t, uint64_t bits);
    void CopyFrom(const ZVariant& other);
    int64_t IntegerValue() const;
    double FloatingValue() const;
    int64_t TextInteger() const;

    int32_t type = kText;
    // Types 0..5: the number in the low bytes; type 7: the compressed flag.
    uint64_t value = 0;
    ZSmallString text;
    ZBuffer* buffer = nullptr; // a pooled record, owned; type 7 only
};
