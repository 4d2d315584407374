#pragma once
// ZFormatter: builds a text from a format with numbered placeholders.
//
//   ZFormatter("Could not open \"{0}\".").Arg(path).ToString()
//   ZFormat("{0:02}:{1:02}:{2:02}", h, m, s)
//   throw ZException(ZString(), ZFormatter("Error reading from file \"{0}\", error \"{1}\".")
//                                   .Arg(path).Arg(GetLastErrorText()), kZErrData);
//
// Placeholders: "{n}" with n from 0 to 31 and options 'x' (hexadecimal), '+'
// (sign), '.' with a precision, '0' or ' ' with a width ("{0x;02}", "{0:04}",
// "{+0.2}", "{2+}"); other characters inside are ignored. "{{" stands for '{'
// and '}' takes the next character literally ("}}" for '}').
//
// The format is parsed once. Arguments are appended in the order of their
// numbers (0 first) and inserted where their placeholders stood; the text is
// the result at every moment. A placeholder number outside 0..31 leaves
// nothing behind, as does one whose argument never comes.

#include <cstdint>
#include <string>
#include <type_traits>

#include "base/ZException.h"
#include "base/ZString.h"

class ZFormatter {
public:
    static constexpr int32_t kSlotCount = 32;
    // Slot flag bits.
    static constexpr uint8_t kHex = 1;
    static constexpr uint8_t kPlus = 2;

    struct Slot {
        int32_t position = -1; // insert position in the text; -1 while no placeholder was seen
        uint8_t flags = 0;
        uint8_t width = 0;
        uint8_t pad = ' ';
        uint8_t precision = 4;
        uint8_t order = 0; // placeholders seen earlier at the same position
    };

    // Throws the unclosed-placeholder ZException when the
    // format ends inside a placeholder.
    explicit ZFormatter(const ZString& format);

    // Operation names of the framework. Each appends the next argument.
    ZFormatter& Append(const ZString& text);
    ZFormatter& AppendChar(ZChar ch); // 0 is appended as a blank
    ZFormatter& AppendInteger(int64_t value);
    ZFormatter& AppendUnsigned(uint64_t value);
    ZFormatter& AppendDouble(double value);
    // For code that inserted `length` characters into the text itself at the
    // next argument's position: shifts the later placeholders and moves on.
    void AdvanceArgument(int32_t length);

    // The same by argument type.
    ZFormatter& Arg(const ZString& text) { return Append(text); }
    template <int N> ZFormatter& Arg(const ZStringT<N>& text) { return Append(ZString(text)); }
    ZFormatter& Arg(const char* text) { return Append(ZString::FromNarrow(text)); } // 8-bit text
    ZFormatter& Arg(const std::string& utf8) { return Append(ZString::FromUTF8(utf8)); }
    ZFormatter& Arg(ZChar ch) { return AppendChar(ch); }
    ZFormatter& Arg(char ch) { return AppendChar((ZChar)(uint8_t)ch); }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, ZChar>) ZFormatter& Arg(T value) {
        if constexpr (std::is_signed_v<T>)
            return AppendInteger((int64_t)value);
        else
            return AppendUnsigned((uint64_t)value);
    }
    template <class T>
    requires std::is_enum_v<T> ZFormatter& Arg(T value) { return Arg((std::underlying_type_t<T>)value); }
    template <class T>
    requires std::is_floating_point_v<T> ZFormatter& Arg(T value) { return AppendDouble((double)value); }

    const ZString& Text() const { return text; }
    // For code that inserts an argument itself (then AdvanceArgument).
    ZString& MutableText() { return text; }
    ZString ToString() const { return text; }
    int32_t ArgumentCount() const { return argumentCount; }
    int32_t NextArgument() const { return nextArgument; }
    const Slot& GetSlot(int32_t n) const { return slots[n]; }

private:
    void Insert(const ZString& s);
    void ParsePlaceholder(const ZTextRef& format, int32_t& i);

    Slot slots[kSlotCount];
    ZString text;
    int32_t argumentCount = 0;
    int32_t nextArgument = 0;
};

// Formats in one call: ZFormat("{0} of {1}", done, total).
template <class... A> ZString ZFormat(const ZString& format, const A&... args) {
    ZFormatter f(format);
    (f.Arg(args), ...);
    return f.ToString();
}

// 0-9 for '0'-'9', 10-15 for 'A'-'F' and 'a'-'f'; any other character throws
// "Invalid character to be converted to a number.".
int32_t HexDigitValue(ZChar ch);
