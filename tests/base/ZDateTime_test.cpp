/*
 * Checks calendar arithmetic, the text forms of dates and times, reading them back, the system
 * clock and the duration formatters. Seconds are counted from 0001-01-01, and the Unix epoch on
 * that scale links the class to the system clock. Most tests walk a table of inputs and expected
 * results, which also pins down how odd input is treated. The clock test changes the process-wide
 * time zone for a moment and puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

// Fields are narrowed without a range check, so tests can build dates such as month 13 or month 0.
ZDateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
    ZDateTime t;
    t.date.year = (int16_t)y;
    t.date.month = (uint8_t)mo;
    t.date.day = (uint8_t)d;
    t.hour = (uint8_t)h;
    t.minute = (uint8_t)mi;
    t.second = (uint8_t)s;
    t.microseconds = us;
    return t;
}

TEST(ZDateTime, CalendarCounting) {
    struct Case {
        int y, m, d;
        int dayOfYear;
    };
    // Days count from 0: 1 March 2000 follows 31 + 29 days and gives 60, while 1900 is not a leap
    // year and gives 59. Month 13 counts like December, 335 days into a leap year, and month 0
    // like January.
    const Case cases[] = {
        {2000, 3, 1, 60},    {1900, 3, 1, 59},   {2024, 1, 1, 0}, {2023, 12, 31, 364},
        {2024, 12, 31, 365}, {2024, 13, 1, 335}, {2024, 0, 5, 4}, {0, 3, 1, 59}, // year 0 is not a leap year
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make(c.y, c.m, c.d).date.DayOfYear(), c.dayOfYear) << c.y << "-" << c.m;
    EXPECT_EQ(Make(1, 1, 1).ToSeconds(), 0);
    EXPECT_EQ(Make(1, 1, 2).ToSeconds(), 86400);
    // 3600 + 120 + 3 seconds; the microseconds do not contribute.
    EXPECT_EQ(Make(1, 1, 1, 1, 2, 3, 999).ToSeconds(), 3723);
    EXPECT_EQ(Make(1, 1, 1, 0, 0, 1, 250).ToMicroseconds(), 1000250);
    // The Unix epoch, counted from both ends.
    EXPECT_EQ(Make(1970, 1, 1).ToSeconds(), 62135596800LL);
    EXPECT_EQ(Make(2024, 3, 9, 9, 5, 7).ToSeconds() - Make(1970, 1, 1).ToSeconds(), 1709975107LL);
}

TEST(ZDateTime, TextForms) {
    ZDateTime t = Make(2024, 3, 9, 9, 5, 7, 250000);
    EXPECT_EQ(t.date.ToText(), "2024-03-09");
    EXPECT_EQ(t.TimeToText(false), "09:05:07");
    EXPECT_EQ(t.TimeToText(true), "09:05:07.250000");
    EXPECT_EQ(t.ToText(), "2024-03-09 09:05:07"); // never microseconds
    // Microseconds are written as a plain number without leading zeros, so the digits after the
    // point are not a decimal fraction.
    EXPECT_EQ(Make(12, 1, 1, 12, 30, 0, 5000).TimeToText(true), "12:30:00.5000");
    EXPECT_EQ(Make(12, 1, 1).date.ToText(), "0012-01-01");
}

TEST(ZDateTime, ReadsTextsBack) {
    struct Case {
        const char* text;
        int y, mo, d, h, mi, s, us;
    };
    // Parsing is lenient: missing months and days become 1, missing time parts 0, and ranges are
    // not checked, so hour 25 is kept. The digits after the point are read as a whole number of
    // microseconds, so 5000 matches what TimeToText writes.
    const Case cases[] = {
        {"2024-03-09 09:05:07.250000", 2024, 3, 9, 9, 5, 7, 250000},
        {"2024-03-09 09:05:07", 2024, 3, 9, 9, 5, 7, 0},
        {"1987-11-23 04:56:18", 1987, 11, 23, 4, 56, 18, 0},
        {"0001-08-09 08:09:00", 1, 8, 9, 8, 9, 0, 0},
        {"9999-12-31 23:59:59", 9999, 12, 31, 23, 59, 59, 0},
        {"2024-03-09 09:05:0x", 2024, 3, 9, 9, 5, 0, 0},
        {"2024-03-09 09:05:7 ", 2024, 3, 9, 9, 5, 7, 0},
        {"  2024-03-09 09:05 ", 2024, 3, 9, 9, 5, 0, 0},
        {"x y", 0, 1, 1, 0, 0, 0, 0}, // a year without digits is read as 0 and ends the date
        {"2024 12:30:00.5000", 2024, 1, 1, 12, 30, 0, 5000},
        {"2024-7 25", 2024, 7, 1, 25, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZDateTime t = ZDateTime::FromText(N(c.text));
        EXPECT_EQ(t.date.year, c.y);
        EXPECT_EQ(t.date.month, c.mo);
        EXPECT_EQ(t.date.day, c.d);
        EXPECT_EQ(t.hour, c.h);
        EXPECT_EQ(t.minute, c.mi);
        EXPECT_EQ(t.second, c.s);
        EXPECT_EQ(t.microseconds, c.us);
    }
    ZDateTime round = Make(1999, 12, 31, 23, 59, 58);
    EXPECT_EQ(ZDateTime::FromText(round.ToText()).ToSeconds(), round.ToSeconds());
    ZDate d = ZDate::FromText(N("2024-03"));
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 1);
}

TEST(ZDateTime, TextWithoutBlankIsRefused) {
    // Blanks at the ends do not count as the separator between date and time, so the last text is
    // refused as well.
    for (const char* text : {"2024-03-09", "", "   ", " 2024-03-09\t"}) {
        try {
            ZDateTime::FromText(N(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage(), "Invalid datetime format.");
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
        }
    }
}

TEST(ZDateTime, NowFollowsTheSystemClock) {
    // The clock the class reads: time() may take a coarser one, which can
    // still show the second before.
    auto seconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    // Readings before and after bracket the tested call, so the check holds even when a second
    // passes in between.
    const std::time_t before = seconds();
    ZDateTime utc = ZDateTime::NowUniversal();
    const std::time_t after = seconds();
    int64_t epoch = Make(1970, 1, 1).ToSeconds();
    EXPECT_GE(utc.ToSeconds() - epoch, (int64_t)before);
    EXPECT_LE(utc.ToSeconds() - epoch, (int64_t)after);
    EXPECT_EQ(utc.microseconds % 1000, 0);
    EXPECT_LT(utc.microseconds, 1000000);

    // Local time with a fixed zone, set for this test only.
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    // POSIX zone strings count hours west of UTC, so this one lies two hours east and local time
    // runs 7200 seconds ahead.
    setenv("TZ", "UTC-2", 1);
    tzset();
    ZDateTime local = ZDateTime::Now();
    ZDateTime utc2 = ZDateTime::NowUniversal();
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    int64_t diff = local.ToSeconds() - utc2.ToSeconds();
    // The two clocks are read one after the other, so a second may tick over between them.
    EXPECT_GE(diff, 7200 - 2);
    EXPECT_LE(diff, 7200 + 2);
}

TEST(Durations, FormatDuration) {
    struct Case {
        int64_t s;
        const char* text;
    };
    // Only the two largest units are shown and the rest is cut off: 3725 seconds is 1 hour, 2
    // minutes and 5 seconds, and the 5 is dropped. Negative values divide toward zero, so both
    // parts carry the sign.
    const Case cases[] = {
        {90061, "1 days, 1 hours"}, {3725, "1 hours, 2 min"}, {59, "0 min, 59 sec"},
        {86400, "1 days, 0 hours"}, {3600, "1 hours, 0 min"}, {0, "0 min, 0 sec"},
        {-61, "-1 min, -1 sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDuration(c.s), N(c.text)) << c.s;
}

TEST(Durations, FormatMilliseconds) {
    struct Case {
        double x;
        const char* text;
    };
    // Input is in seconds. Small results keep two significant digits, and ties go to the even
    // digit: 12.5 becomes 12 and 13.5 becomes 14. Larger ones keep their whole digits, as 2500
    // does, and a vanishing value prints as plain 0.
    const Case cases[] = {
        {0.0124, "12 ms"}, {0.0013, "1.3 ms"}, {-0.5, "-500 ms"},       {0.00001, "0.010 ms"},
        {1e-11, "0 ms"},   {0, "0 ms"},        {0.0005, "0.50 ms"},     {0.0125, "12 ms"}, // tie to even
        {0.0135, "14 ms"}, {2.5, "2500 ms"},   {-0.00002, "-0.020 ms"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMilliseconds(c.x), N(c.text)) << c.x;
}

TEST(Durations, FormatTimeLabel) {
    struct Case {
        int32_t ms;
        bool preferMs;
        const char* text;
    };
    // Whole seconds ignore the flag. Otherwise the fraction follows a comma, with leading zeros
    // kept and trailing ones dropped: 1050 gives 1,05 and 1005 gives 1,005. For -500 the whole
    // part is 0, yet the sign must still appear.
    const Case cases[] = {
        {0, true, "0 s"},       {2000, true, "2 s"},   {250, true, "250ms"},   {1005, false, "1,005"},
        {1500, false, "1,5"},   {1050, false, "1,05"}, {250, false, "0,25"},   {2000, false, "2 s"},
        {-1500, false, "-1,5"}, {-500, false, "-0,5"}, {-2000, false, "-2 s"}, {-250, true, "-250ms"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimeLabel(c.ms, c.preferMs), N(c.text)) << c.ms;
}

} // namespace
