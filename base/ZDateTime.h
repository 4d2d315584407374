#pragma once
// ZDate and ZDateTime: calendar dates and times of day in the proleptic
// Gregorian calendar, with the text forms written to settings and records
// ("2024-03-09 09:05:07"). A value carries no time zone: it is local or
// universal time as its source was. Also the small duration formatters.

#include <cstdint>

#include "base/ZString.h"

struct ZDate {
    int16_t year = 1980; // 1 is the first year of the calendar
    uint8_t month = 1;   // 1 to 12
    uint8_t day = 1;     // 1 to 31

    static bool IsLeapYear(int32_t year);
    // Days from 0001-01-01 to the first of January of the year.
    static int64_t DaysBeforeYear(int32_t year);
    // 0 for the first of January; months outside 1..12 count as the nearer end.
    int32_t DayOfYear() const;

    // "2024-03-09"
    ZString ToText() const;
    // Reads that form; missing fields keep 1980-01-01, a field without digits
    // ends the reading.
    static ZDate FromText(const ZString& text);
};

struct ZDateTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    int32_t microseconds = 0; // 0 to 999999
    ZDate date;

    static ZDateTime Now();          // local time
    static ZDateTime NowUniversal(); // UTC

    // Since 0001-01-01 00:00:00; ToSeconds ignores the microseconds.
    int64_t ToSeconds() const;
    int64_t ToMicroseconds() const;

    // "09:05:07" or, with microseconds, "09:05:07.250000" (the microseconds as
    // a plain integer: 5000 gives ".5000").
    ZString TimeToText(bool withMicroseconds) const;
    // Sets the time of day from that form (microseconds optional); what
    // cannot be read stays 0.
    void TimeFromText(const ZString& text);
    // "2024-03-09 09:05:07", never with microseconds.
    ZString ToText() const;
    // Reads the date, a blank and the time (with or without microseconds).
    // Throws "Invalid datetime format." when the trimmed text has no blank.
    static ZDateTime FromText(const ZString& text);
};

// "1 days, 1 hours", "1 hours, 2 min" or "0 min, 59 sec".
ZString FormatDuration(int64_t seconds);
// Seconds as milliseconds: "0 ms", "0.010 ms", "1.3 ms", "12 ms".
ZString FormatMilliseconds(double seconds);
// A time-axis label: "0 s", "2 s", "1,5" (seconds with a comma, no unit) or,
// when preferred and the value is not whole seconds, "250ms".
ZString FormatTimeLabel(int32_t milliseconds, bool preferMilliseconds);
