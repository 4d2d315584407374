/*
 * Builds a text from a format in two stages. The constructor copies the literal runs into text,
 * while ParsePlaceholder notes for each number where its value belongs and how to print it. Each
 * Append call then converts one value with the options of the slot at nextArgument and passes it
 * to Insert. AdvanceArgument afterwards moves the slots still to be filled, so their positions
 * stay right in the longer text; arguments must therefore come in the order of their numbers. The
 * hex digit helper and the exception constructors that take a formatter are here too.
 */
#include "base/ZFormatter.h"

namespace {

[[noreturn]] void ThrowUnterminated() {
    throw ZException(ZString(), ZString("Formatting string ends in an argument specification."), 0);
}

// A decimal integer (an optional '-', then digits) from at most `limit`
// characters at i, never past the end of the format. Returns the characters
// used.
int32_t ReadNumber(const ZTextRef& format, int32_t i, int32_t limit, int32_t& value) {
    // One unit longer than the largest limit passed, 3, so a zero still ends the digits.
    ZChar buf[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < limit && i + k < format.length; ++k)
        buf[k] = format.At(i + k);
    int32_t used = 0;
    value = ZString::ToInt(buf, &used);
    return used;
}

} // namespace

ZFormatter::ZFormatter(const ZString& format) {
    ZTextRef f = format.Ref();
    int32_t i = 0;
    int32_t runStart = 0;
    auto flushRun = [&](int32_t end) {
        if (end > runStart)
            text.Append(f.narrow ? ZTextRef(f.Bytes() + runStart, end - runStart)
                                 : ZTextRef(f.Units() + runStart, end - runStart));
    };
    while (i < f.length) {
        ZChar c = f.At(i);
        if (c == '{') {
            // The literal run has to be in the text first: ParsePlaceholder takes the text's
            // length as the insert position.
            flushRun(i);
            if (f.At(i + 1) == '{' && i + 1 < f.length) {
                text.AppendChar('{');
                i += 2;
            } else {
                ++i;
                ParsePlaceholder(f, i);
            }
            runStart = i;
        } else if (c == '}') {
            flushRun(i);
            // The next character is taken as it stands; a '}' at the very
            // end has nothing to escape and is dropped.
            if (i + 1 < f.length) text.AppendChar(f.At(i + 1));
            i += 2;
            runStart = i;
        } else {
            ++i;
        }
    }
    // After a '}' at the very end, runStart lies one past the length: "a}" has length 2 and leaves
    // 3.
    if (runStart < f.length) flushRun(f.length);
}

void ZFormatter::ParsePlaceholder(const ZTextRef& f, int32_t& i) {
    int32_t n = 0;
    i += ReadNumber(f, i, 3, n);
    // A number outside the slots still has its options read, but it marks no
    // place: its argument will leave nothing behind.
    Slot ignored;
    Slot* slot = &ignored;
    if (n >= 0 && n < kSlotCount) {
        // The highest number plus one, not the number of placeholders: "{5}" alone gives 6.
        if (n + 1 > argumentCount) argumentCount = n + 1;
        int32_t pos = text.Length();
        slot = &slots[n];
        slot->position = pos;
        // Adjacent placeholders share a position, so order keeps their sequence in the format. In
        // "{1}{0}" both stand at 0 and slot 0 gets order 1; filling argument 0 then leaves slot 1
        // at 0, and its value lands in front.
        for (int32_t k = 0; k < argumentCount; ++k)
            if (k != n && slots[k].position == pos) ++slot->order;
    }
    for (;;) {
        if (i >= f.length) ThrowUnterminated();
        ZChar c = f.At(i++);
        int32_t value = 0;
        switch (c) {
        case '}':
            return;
        case 'x':
            slot->flags |= kHex;
            break;
        case '+':
            slot->flags |= kPlus;
            break;
        case '.':
            i += ReadNumber(f, i, 2, value);
            slot->precision = (uint8_t)value;
            break;
        // The pad character also introduces the width: "{0:04}" pads with '0' to 4, while the 4 in
        // "{0:4}" is skipped as an unknown option.
        case '0':
        case ' ':
            slot->pad = (uint8_t)c;
            i += ReadNumber(f, i, 2, value);
            slot->width = (uint8_t)value;
            break;
        default:
            break; // ':' and ';' separate options for the reader's eye only
        }
    }
}

void ZFormatter::Insert(const ZString& s) {
    if (nextArgument >= kSlotCount) return; // more arguments than slots: nothing to fill
    int32_t pos = slots[nextArgument].position;
    // An argument without a placeholder is still used up, so the next value meets its own slot.
    if (pos < 0) {
        AdvanceArgument(0);
        return;
    }
    text.Insert(pos, s.Ref());
    AdvanceArgument(s.Length());
}

void ZFormatter::AdvanceArgument(int32_t length) {
    if (nextArgument >= kSlotCount) return;
    const Slot& filled = slots[nextArgument];
    // In "{0}-{1}" the slots start at 0 and 1; inserting "abc" for argument 0 moves slot 1 to 4,
    // behind the '-'.
    for (int32_t k = nextArgument + 1; k < argumentCount; ++k) {
        Slot& s = slots[k];
        if (s.position > filled.position || (s.position == filled.position && s.order > filled.order))
            s.position += length;
    }
    ++nextArgument;
}

ZFormatter& ZFormatter::Append(const ZString& value) {
    Insert(value);
    return *this;
}

ZFormatter& ZFormatter::AppendChar(ZChar ch) {
    ZChar unit = ch ? ch : (ZChar)' ';
    Insert(ZString::FromWideCount(&unit, 1));
    return *this;
}

ZFormatter& ZFormatter::AppendInteger(int64_t value) {
    // Insert has the same check, but the slot is read here before Insert runs.
    if (nextArgument >= kSlotCount) return *this;
    const Slot& s = slots[nextArgument];
    // The cast brings back a negative width: -5 is stored as 251 and becomes -5 again.
    ZString digits = ZString::FromSignedInteger(value, (s.flags & kHex) ? 16 : 10, (int8_t)s.width, s.pad);
    // The sign goes in front of digits that are already padded, so the width does not count it.
    // Zero gets none.
    if ((s.flags & kPlus) && value > 0)
        Insert(ZString("+") + digits);
    else
        Insert(digits);
    return *this;
}

ZFormatter& ZFormatter::AppendUnsigned(uint64_t value) {
    if (nextArgument >= kSlotCount) return *this;
    const Slot& s = slots[nextArgument];
    ZString digits = ZString::FromInteger(value, (s.flags & kHex) ? 16 : 10, (int8_t)s.width, s.pad);
    if ((s.flags & kPlus) && value != 0)
        Insert(ZString("+") + digits);
    else
        Insert(digits);
    return *this;
}

ZFormatter& ZFormatter::AppendDouble(double value) {
    if (nextArgument >= kSlotCount) return *this;
    const Slot& s = slots[nextArgument];
    ZString digits = ZString::FromDouble(value, (int8_t)s.precision);
    // Values up to 1e-10 count as zero here and get no sign.
    if ((s.flags & kPlus) && value > 1e-10)
        Insert(ZString("+") + digits);
    else
        Insert(digits);
    return *this;
}

int32_t HexDigitValue(ZChar ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    throw ZException(ZString(), ZString("Invalid character to be converted to a number."), 0);
}

// Reads the text as it stands now, so the arguments have to be appended before the exception is
// built.
ZException::ZException(const ZString& context, const ZFormatter& message, int32_t code)
    : context(context), message(message.Text()), code(code) {}

ZException::ZException(const ZFormatter& message, int32_t code) : message(message.Text()), code(code) {}
