/*
 * Keeps one value as a type tag plus a 64-bit word of raw bits, a string or an owned buffer
 * record, and converts between these forms. Setting a value releases any earlier buffer before the
 * new tag and payload are written, so only a buffer variant holds a record. The conversions switch
 * on the tag and decode the payload through IntegerValue, FloatingValue and TextInteger. Compare
 * works on the stored type when both sides share it, and otherwise on texts or doubles.
 */
#include "base/ZVariant.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "base/ZBase64.h"
#include "base/ZException.h"

namespace {

constexpr double kTolerance = 1e-10;

// The tolerance is absolute, so equality does not carry over: 0 equals 0.8e-10 and that equals
// 1.6e-10, yet 0 is less than 1.6e-10.
int CompareWithTolerance(double d) {
    return d < -kTolerance ? -1 : (d > kTolerance ? 1 : 0);
}

// An exact half moves up only from an odd floor: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3)
// gives -2.
double RoundTiesToEven(double v) {
    double r = std::floor(v);
    double diff = v - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return r;
}

// Rounds to the nearest integer (ties to even) as the processor's conversion
// does: a value outside the range (or not a number) gives the lowest value.
int32_t RoundToInt32(double v) {
    double r = RoundTiesToEven(v);
    // The range is tested after rounding, since 2147483647.5 becomes 2147483648 and no longer
    // fits. The negated form also catches NaN, for which both comparisons are false.
    if (!(r >= -2147483648.0 && r < 2147483648.0)) return INT32_MIN;
    return (int32_t)r;
}

int64_t RoundToInt64(double v) {
    double r = RoundTiesToEven(v);
    // The upper bound is an exclusive 2^63 because a double cannot hold INT64_MAX exactly.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return INT64_MIN;
    return (int64_t)r;
}

} // namespace

// --- Construction and assignment ---

ZVariant::ZVariant(const ZVariant& other) {
    CopyFrom(other);
}

ZVariant::ZVariant(ZVariant&& other) noexcept
    : type(other.type), value(other.value), text(std::move(other.text)), buffer(other.buffer) {
    // Ownership has moved, so the source must forget the record or both destructors would delete
    // it.
    other.buffer = nullptr;
    other.type = kText;
    other.value = 0;
}

ZVariant& ZVariant::operator=(const ZVariant& other) {
    // Without this check, self-assignment would clear the text and the buffer before copying them.
    if (this == &other) return *this;
    // CopyFrom assigns the text only from a text variant, so an old text has to be cleared here.
    text.Clear();
    ReleaseBuffer();
    CopyFrom(other);
    return *this;
}

ZVariant& ZVariant::operator=(ZVariant&& other) noexcept {
    if (this == &other) return *this;
    ReleaseBuffer();
    type = other.type;
    value = other.value;
    text = std::move(other.text);
    buffer = other.buffer;
    other.buffer = nullptr;
    other.type = kText;
    other.value = 0;
    return *this;
}

// Expects that this object holds no record: the pointer is overwritten without being deleted.
void ZVariant::CopyFrom(const ZVariant& other) {
    type = other.type;
    value = other.value;
    if (other.type == kText) text = other.text;
    if (other.buffer) buffer = std::make_unique<ZBuffer>(*other.buffer).release();
}

namespace {
// T is deduced from both the setter and the argument, which ties each factory to the setter of its
// exact type.
template <class T> ZVariant Made(void (ZVariant::*set)(T), T v) {
    ZVariant r;
    (r.*set)(v);
    return r;
}
} // namespace

ZVariant ZVariant::FromInt64(int64_t v) {
    return Made(&ZVariant::SetInt64, v);
}
ZVariant ZVariant::FromInt32(int32_t v) {
    return Made(&ZVariant::SetInt32, v);
}
ZVariant ZVariant::FromInt16(int16_t v) {
    return Made(&ZVariant::SetInt16, v);
}
ZVariant ZVariant::FromInt8(int8_t v) {
    return Made(&ZVariant::SetInt8, v);
}
ZVariant ZVariant::FromFloat(float v) {
    return Made(&ZVariant::SetFloat, v);
}
ZVariant ZVariant::FromDouble(double v) {
    return Made(&ZVariant::SetDouble, v);
}

// The bits are stored as given: integers arrive zero-extended from their width, and IntegerValue
// restores the sign on reading.
void ZVariant::SetNumber(Type t, uint64_t bits) {
    text.Clear();
    ReleaseBuffer();
    type = t;
    value = bits;
}

void ZVariant::SetFloat(float v) {
    uint32_t bits;
    // Copies the bit pattern, not the numeric value: 1.0f is stored as 0x3F800000, and
    // FloatingValue reverses this.
    std::memcpy(&bits, &v, sizeof bits);
    SetNumber(kFloat, bits);
}

void ZVariant::SetDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    SetNumber(kDouble, bits);
}

void ZVariant::SetText(const ZString& newText) {
    ReleaseBuffer();
    type = kText;
    value = 0;
    text = newText;
}

void ZVariant::SetText(ZSmallString&& newText) {
    ReleaseBuffer();
    type = kText;
    value = 0;
    text = std::move(newText);
}

void ZVariant::AppendText(const ZTextRef& piece) {
    // ToString builds a separate string before SetText releases the old buffer. Appending "px" to
    // the integer 42 gives "42px".
    if (type != kText) SetText(ToString());
    text.Append(piece);
}

void ZVariant::SetBufferRecord(std::unique_ptr<ZBuffer> record, bool compressed) {
    text.Clear();
    ReleaseBuffer();
    if (!record) {
        type = kText;
        value = 0;
        return;
    }
    type = kBuffer;
    value = compressed ? 1 : 0;
    buffer = record.release();
}

void ZVariant::ReleaseBuffer() {
    // The record's destructor frees owned data; its delete returns it to the pool.
    delete buffer;
    // Setters and the destructor may call this again, so a stale pointer would be deleted twice.
    buffer = nullptr;
}

// --- Queries and conversions ---

bool ZVariant::IsEmpty() const {
    if (type == kBuffer) return !buffer || buffer->Size() == 0;
    if (type == kText) return text.IsEmpty();
    return false;
}

// The integer of types 0..3, sign-extended from its width.
int64_t ZVariant::IntegerValue() const {
    // Each case first cuts the word to its unsigned width, then reinterprets the sign: -2 as int16
    // is stored as 0xFFFE and read back as -2.
    switch (type) {
    case kInt64:
        return (int64_t)value;
    case kInt32:
        return (int32_t)(uint32_t)value;
    case kInt16:
        return (int16_t)(uint16_t)value;
    case kInt8:
        return (int8_t)(uint8_t)value;
    default:
        return 0;
    }
}

// Meaningful only for the two floating types; any tag other than kFloat is read as the bits of a
// double.
double ZVariant::FloatingValue() const {
    if (type == kFloat) {
        float f;
        uint32_t bits = (uint32_t)value;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, &value, sizeof d);
    return d;
}

// The decimal value of the text: an optional '-', then digits.
int64_t ZVariant::TextInteger() const {
    if (text.IsNarrow()) return ZString::ToInt64(text.NarrowData());
    if (text.IsEmpty()) return 0;
    return ZString::ToInt64(text.Units());
}

bool ZVariant::ToBool() const {
    switch (type) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8:
        return IntegerValue() != 0;
    case kFloat:
    case kDouble:
        // Values nearer to zero than the tolerance count as false, for example 1e-11.
        return std::fabs(FloatingValue()) >= kTolerance;
    case kText:
        return TextInteger() != 0;
    default:
        return false;
    }
}

int32_t ZVariant::ToInt() const {
    switch (type) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8:
        // A 64-bit integer keeps only its low 32 bits, so 4294967297 gives 1, whereas a floating
        // value out of range gives INT32_MIN.
        return (int32_t)IntegerValue();
    case kFloat:
    case kDouble:
        return RoundToInt32(FloatingValue());
    case kText:
        return (int32_t)TextInteger();
    default:
        return 0;
    }
}

int16_t ZVariant::ToInt16() const {
    // Narrows the 32-bit result to its low 16 bits: 70000 gives 4464, and a double of 1e10 gives 0
    // by way of INT32_MIN.
    return (int16_t)ToInt();
}

int64_t ZVariant::ToInt64() const {
    switch (type) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8:
        return IntegerValue();
    case kFloat:
    case kDouble:
        return RoundToInt64(FloatingValue());
    case kText:
        return TextInteger();
    default:
        return 0;
    }
}

double ZVariant::ToDouble() const {
    switch (type) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8:
        return (double)IntegerValue();
    case kFloat:
    case kDouble:
        return FloatingValue();
    case kText:
        return text.ToDouble();
    default:
        return 0.0;
    }
}

float ZVariant::ToFloat() const {
    // Relies on the integer tags being 0 to 3. Converting directly rounds a large integer once,
    // not first to double and then to float.
    if (type <= kInt8 && type >= kInt64) return (float)IntegerValue();
    return (float)ToDouble();
}

ZString ZVariant::ToString() const {
    switch (type) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8:
        return ZString::FromSignedInteger(IntegerValue());
    case kFloat:
        return ZString::FromDouble(FloatingValue(), 6);
    case kDouble:
        return ZString::FromDouble(FloatingValue(), 12);
    case kText:
        return ZString(text);
    case kBuffer: {
        ZString out("$");
        if (!buffer || buffer->Size() == 0) return out;
        // Pieces of a multiple of 3 bytes: padding can only end the text.
        constexpr int64_t kPiece = 192;
        char chars[kPiece / 3 * 4];
        // One character for "$" and four per started group of three bytes: 200 bytes need 1 + 67 *
        // 4 = 269, written as pieces of 256 and 12 characters.
        out.Reserve((int32_t)(1 + (buffer->Size() + 2) / 3 * 4));
        for (int64_t at = 0; at < buffer->Size(); at += kPiece) {
            int64_t n = std::min(kPiece, buffer->Size() - at);
            out.AppendNarrow(chars, (int32_t)EncodeBase64(buffer->Data() + at, n, chars));
        }
        return out;
    }
    default:
        return ZString();
    }
}

int ZVariant::Compare(const ZVariant& other) const {
    if (type == other.type) {
        switch (type) {
        case kInt64: {
            // Compared directly because the difference of two 64-bit integers can overflow; the
            // 32-bit case below can subtract safely in 64 bits.
            int64_t a = IntegerValue(), b = other.IntegerValue();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case kInt32: {
            int64_t d = IntegerValue() - other.IntegerValue();
            return d < 0 ? -1 : (d > 0 ? 1 : 0);
        }
        case kInt16:
        case kInt8:
            // The difference is at most 65535 in size and fits an int; callers may rely only on
            // its sign.
            return (int)(IntegerValue() - other.IntegerValue());
        case kFloat:
            return CompareWithTolerance((float)FloatingValue() - (float)other.FloatingValue());
        case kDouble:
            return CompareWithTolerance(FloatingValue() - other.FloatingValue());
        case kText:
            return ZString(text).Compare(other.text);
        case kBuffer: {
            // Stands in for a missing record on either side. Only the buffers are compared, not
            // the compressed flags.
            ZBuffer empty;
            return (buffer ? *buffer : empty).Compare(other.buffer ? *other.buffer : empty);
        }
        default:
            return 0;
        }
    }
    // A text or buffer on either side makes this a comparison of texts: the integer 5 matches "5"
    // but not "05".
    if (type >= kText || other.type >= kText || type < 0 || other.type < 0)
        return ToString().Compare(other.ToString());
    // Mixed numeric types meet as doubles, so large integers lose precision: the int64
    // 9007199254740993 equals the double 9007199254740992.
    return CompareWithTolerance(ToDouble() - other.ToDouble());
}
