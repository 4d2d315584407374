/*
 * Reads the system clock into calendar fields, counts those fields as seconds or microseconds, and
 * writes and parses their text forms. Dates and times are handled by separate methods, which the
 * combined forms join with a blank. Parsing a combined text first tries a fixed layout of 19
 * characters and leaves other texts to the format scanner. The duration formatters at the end work
 * on plain numbers and use none of the date types.
 */
#include "base/ZDateTime.h"

#include <time.h>

#include <cmath>
#include <cstdlib>

#include "base/ZException.h"
#include "base/ZFormatScanner.h"
#include "base/ZFormatter.h"

namespace {

// Days before each month, with the leap year row second; DayOfYear picks the row by IsLeapYear.
const int16_t kCumulativeDays[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// The clock is read once, so the date and the time of day belong to the same instant even at
// midnight.
ZDateTime FromClock(bool universal) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    if (universal)
        gmtime_r(&ts.tv_sec, &parts);
    else
        localtime_r(&ts.tv_sec, &parts);
    ZDateTime t;
    t.hour = (uint8_t)parts.tm_hour;
    t.minute = (uint8_t)parts.tm_min;
    t.second = (uint8_t)(parts.tm_sec > 59 ? 59 : parts.tm_sec); // a leap second stays in its minute
    // The division drops the part below a millisecond: 123456789 ns becomes 123000 microseconds.
    t.microseconds = (int32_t)(ts.tv_nsec / 1000000) * 1000;     // millisecond resolution
    t.date.year = (int16_t)(parts.tm_year + 1900);
    t.date.month = (uint8_t)(parts.tm_mon + 1);
    t.date.day = (uint8_t)parts.tm_mday;
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Counting

bool ZDate::IsLeapYear(int32_t year) {
    return year >= 1 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Counts the leap days of the completed years only. For 2024, y is 2023: 738395 + 505 - 20 + 5 =
// 738885 days.
int64_t ZDate::DaysBeforeYear(int32_t year) {
    int64_t y = (int64_t)year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

int32_t ZDate::DayOfYear() const {
    int32_t m = month < 1 ? 1 : (month > 12 ? 12 : month);
    // The day counts from 1, hence the - 1: 2024-03-09 gives 60 + 9 - 1 = 68. The day itself is
    // not clamped.
    return kCumulativeDays[IsLeapYear(year) ? 1 : 0][m - 1] + day - 1;
}

int64_t ZDateTime::ToSeconds() const {
    // Both parts count from 0, so 0001-01-01 is day 0 and 2024-03-09 is 738885 + 68 = 738953. The
    // sum is 64 bits wide, as the seconds exceed the int32 range.
    int64_t days = ZDate::DaysBeforeYear(date.year) + date.DayOfYear();
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

int64_t ZDateTime::ToMicroseconds() const {
    return ToSeconds() * 1000000 + microseconds;
}

ZDateTime ZDateTime::Now() {
    return FromClock(false);
}
ZDateTime ZDateTime::NowUniversal() {
    return FromClock(true);
}

// ---------------------------------------------------------------------------
// Texts

ZString ZDate::ToText() const {
    return ZFormat("{0:04}-{1:02}-{2:02}", year, month, day);
}

ZDate ZDate::FromText(const ZString& text) {
    ZDate d;
    ZFormatScanner("{0:04}-{1:02}-{2:02}", text).ReadInt16(d.year).ReadInt8(d.month).ReadInt8(d.day);
    return d;
}

ZString ZDateTime::TimeToText(bool withMicroseconds) const {
    if (withMicroseconds) return ZFormat("{0:02}:{1:02}:{2:02}.{3}", hour, minute, second, microseconds);
    return ZFormat("{0:02}:{1:02}:{2:02}", hour, minute, second);
}

void ZDateTime::TimeFromText(const ZString& text) {
    // Cleared first, so that a text that ends early leaves zeros and not parts of the former time.
    hour = minute = second = 0;
    microseconds = 0;
    ZFormatScanner("{0:02}:{1:02}:{2:02}.{3}", text)
        .ReadInt8(hour)
        .ReadInt8(minute)
        .ReadInt8(second)
        .ReadInt(microseconds);
}

ZString ZDateTime::ToText() const {
    ZString s = date.ToText();
    s.AppendChar(' ');
    s.Append(TimeToText(false));
    return s;
}

namespace {

// The number the n digits from at spell, or -1 when one is not a digit.
int32_t DigitsAt(const ZString& text, int32_t at, int32_t n) {
    int32_t value = 0;
    for (int32_t i = at; i < at + n; ++i) {
        const ZChar c = text.CharAt(i);
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

ZDateTime ZDateTime::FromText(const ZString& text) {
    // "YYYY-MM-DD HH:MM:SS", what every file entry of a package carries, read
    // where the digits stand: the same fields the scanner finds in it.
    if (text.Length() == 19 && text.CharAt(4) == '-' && text.CharAt(7) == '-' && text.CharAt(10) == ' ' &&
        text.CharAt(13) == ':' && text.CharAt(16) == ':') {
        const int32_t year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2), day = DigitsAt(text, 8, 2);
        const int32_t hour = DigitsAt(text, 11, 2), minute = DigitsAt(text, 14, 2),
                      second = DigitsAt(text, 17, 2);
        // A failed field is -1, and its sign bit survives the OR, so one test covers all six. A
        // text with a non-digit then falls through to the scanner below.
        if ((year | month | day | hour | minute | second) >= 0) {
            ZDateTime t;
            t.date.year = (int16_t)year;
            t.date.month = (uint8_t)month;
            t.date.day = (uint8_t)day;
            t.hour = (uint8_t)hour;
            t.minute = (uint8_t)minute;
            t.second = (uint8_t)second;
            return t;
        }
    }
    // Texts with microseconds or outer blanks arrive here. Trimming comes first, so that the blank
    // found is the one after the date and not a leading one.
    ZString s = text.Trimmed();
    int32_t blank = s.FindChar(' ');
    if (blank < 0) throw ZException(ZString("Invalid datetime format."), 0);
    ZDateTime t;
    t.date = ZDate::FromText(s.Left(blank));
    t.TimeFromText(s.Mid(blank + 1, s.Length()));
    return t;
}

// ---------------------------------------------------------------------------
// Durations

ZString FormatDuration(int64_t s) {
    // Only the two largest units are shown and the rest is cut off, not rounded: 3725 gives "1
    // hours, 2 min" and loses 5 seconds.
    if (s >= 86400) return ZFormat("{0} days, {1} hours", s / 86400, (s % 86400) / 3600);
    if (s >= 3600) return ZFormat("{0} hours, {1} min", s / 3600, (s % 3600) / 60);
    return ZFormat("{0} min, {1} sec", s / 60, s % 60);
}

ZString FormatMilliseconds(double x) {
    double magnitude = std::fabs(x);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also
    // gives "0 ms".
    if (!(magnitude >= 1e-10)) return ZString("0 ms");
    // The limits are in seconds although the output is in milliseconds: three decimals below 0.1
    // ms, two below 1 ms, one below 10 ms. So 0.0013 takes "{0.1} ms" and shows "1.3 ms".
    const char* format = magnitude < 1e-4    ? "{0.3} ms"
                         : magnitude < 0.001 ? "{0.2} ms"
                         : magnitude < 0.01  ? "{0.1} ms"
                                             : nullptr;
    if (format) return ZFormat(ZString::FromNarrow(format), x * 1000);
    return ZString::FromDouble(x * 1000, 0) + " ms"; // to the nearest, ties to even
}

ZString FormatTimeLabel(int32_t ms, bool preferMilliseconds) {
    if (ms == 0) return ZString("0 s");
    if (preferMilliseconds && ms % 1000 != 0) return ZFormat("{0}ms", ms);
    // The magnitude is formatted and the sign put in front, so that labels
    // between -1 and 0 seconds keep their sign.
    int64_t magnitude = std::llabs((int64_t)ms);
    ZString s = ms < 0 ? ZString("-") : ZString();
    s.Append(ZString::FromInteger((uint64_t)(magnitude / 1000)));
    int32_t r = (int32_t)(magnitude % 1000);
    if (r == 0) return s + " s";
    // The padding keeps the place value: 50 ms becomes "050", then "05", and the label reads
    // "0,05" instead of "0,5". As r is not 0 here, a non-zero digit stops the loop.
    ZString digits = ZString::FromInteger((uint64_t)r, 10, 3, '0');
    while (digits.CharAt(digits.Length() - 1) == '0')
        digits.Remove(digits.Length() - 1, 1);
    s.AppendChar(',');
    s.Append(digits);
    return s;
}
