/*
 * Matches a text against a format string and cuts out the stretches of text that stand where the
 * format has numbered arguments in braces. The constructor runs the whole scan, storing each
 * stretch with its flags under its argument number. The Read methods then convert the stored
 * stretches one at a time, sharing a position that moves forward through the table. A text that
 * stops matching is no error: the scan ends there, and what was cut before stays readable.
 */
#include "base/ZFormatScanner.h"

#include "base/ZException.h"

// ---------------------------------------------------------------------------
// Scanning

ZFormatScanner::ZFormatScanner(ZString format, const ZString& text) : source(text) {
    Scan(format);
}

// Stops when either string runs out, so a malformed argument behind the end of the text is never
// reached and does not throw.
void ZFormatScanner::Scan(const ZString& format) {
    const int32_t flen = format.Length(), tlen = source.Length();
    auto F = [&](int32_t i) { return format.CharAt(i); };
    auto T = [&](int32_t i) { return source.CharAt(i); };
    auto isDigit = [](ZChar c) { return c >= '0' && c <= '9'; };
    int32_t f = 0, t = 0;
    while (f < flen && t < tlen) {
        ZChar c = F(f);
        if (c == '{' && F(f + 1) == '{') {
            if (T(t) != '{') return;
            f += 2;
            ++t;
            continue;
        }
        if (c == '{') {
            // The argument number: an optional '-' and digits, from at most three characters.
            int32_t p = f + 1, end = f + 4, n = 0;
            bool negative = false;
            // The sign takes one of the three characters: "{-12}" gives -12, while "{1234}" gives
            // 123 and the 4 is passed over as an unknown option.
            if (p < end && F(p) == '-') {
                negative = true;
                ++p;
            }
            int32_t digitsFrom = p;
            while (p < end && isDigit(F(p)))
                n = n * 10 + (F(p++) - '0');
            if (p == digitsFrom) p = f + 1; // no digit: argument 0, nothing consumed
            if (negative) n = -n;
            uint8_t flags = 0;
            for (;;) {
                if (p >= flen)
                    throw ZException(ZString("Formatting string ends in an argument specification."), 0);
                ZChar o = F(p);
                if (o == '}') break;
                ++p;
                if (o == 'x')
                    flags |= kHex;
                else if (o == '+')
                    flags |= kPlus;
                else if (o == '.' || o == '0' || o == ' ') {
                    // Up to two digits after the option are skipped; they do not limit how much
                    // text is cut.
                    for (int k = 0; k < 2 && p < flen && isDigit(F(p)); ++k)
                        ++p;
                }
            }
            f = p + 1;
            ZChar next = F(f); // 0 at the end of the format
            int32_t stop = t;
            // The character behind the argument delimits its text: "{0}:{1}" on "12:34" cuts "12"
            // at the colon, then "34" at the end. A delimiter that never occurs lets the field
            // take the rest.
            if (next > 32) {
                while (stop < tlen && T(stop) != next)
                    ++stop;
            } else {
                while (stop < tlen && T(stop) > 32)
                    ++stop;
            }
            // Numbers outside the field table cut their text but fill no field.
            if (n >= 0 && n < kMaxFields) {
                ++fieldsFound;
                if (n + 1 > fieldCount) fieldCount = n + 1;
                fields[n].text = source.Mid(t, stop - t);
                fields[n].flags |= flags;
            }
            t = stop;
            continue;
        }
        if (c == '}') {
            // Escapes the next format character; a '}' that ends the format ends the scan.
            if (++f >= flen) return;
            c = F(f);
        }
        // A run of blanks or control characters matches a run of any length, but at least one must
        // be there.
        if (c <= 32) {
            if (T(t) > 32) return;
            while (f < flen && F(f) <= 32)
                ++f;
            while (t < tlen && T(t) <= 32)
                ++t;
            continue;
        }
        if (T(t) != c) return;
        ++f;
        ++t;
    }
}

// ---------------------------------------------------------------------------
// Reading

bool ZFormatScanner::ReadInteger32(int32_t& value) {
    // False means no field was left. A field that is no number still returns true with value 0,
    // and the next read fails.
    if (nextField >= fieldsFound) return false;
    const Field& field = fields[nextField];
    int32_t used = 0;
    value = (field.flags & kHex) ? field.text.ToIntInBase(16, &used) : field.text.ToInt(&used);
    if (used == 0) {
        value = 0;
        fieldsFound = nextField; // this read and every later one count as missing
    } else {
        ++nextField;
    }
    return true;
}

// With no field left, out keeps the caller's value, so a default can be set beforehand.
ZFormatScanner& ZFormatScanner::ReadInt64(int64_t& out) {
    if (nextField >= fieldsFound) return *this;
    const Field& field = fields[nextField++];
    out = field.text.ToInt64((field.flags & kHex) ? 16 : 10);
    return *this;
}

ZFormatScanner& ZFormatScanner::ReadDouble(double& out) {
    if (nextField >= fieldsFound) return *this;
    out = fields[nextField++].text.ToDouble();
    return *this;
}

ZFormatScanner& ZFormatScanner::ReadFloat(float& out) {
    double d = 0;
    // Tested here as well, since otherwise a missing field would overwrite out with the 0 in d.
    if (nextField >= fieldsFound) return *this;
    ReadDouble(d);
    out = (float)d;
    return *this;
}
