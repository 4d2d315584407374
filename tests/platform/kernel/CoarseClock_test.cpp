// The published coarse clock: it follows the coarse clock, never goes back,
// falls asleep when nobody reads it and answers a fresh value on the read
// that wakes it. Bounded waits, so a loaded machine slows the test but does
// not fail it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/kernel/CoarseClock.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);

TEST(PublishedClock, FollowsTheCoarseClockAndNeverGoesBack) {
    const int64_t before = GetCoarseMilliseconds64();
    int64_t last = GetPublishedCoarseMilliseconds64();
    // Whatever it published before this read, it was not taken later than now.
    EXPECT_LE(last, GetCoarseMilliseconds64());
    const auto started = Clock::now();
    // Read on every pass, as a throttle does, until it has moved 100 ms on.
    while (last < before + 100 && Clock::now() - started < kDeadline) {
        const int64_t now = GetPublishedCoarseMilliseconds64();
        ASSERT_GE(now, last);
        ASSERT_LE(now, GetCoarseMilliseconds64());
        last = now;
    }
    EXPECT_GE(last, before + 100);
    EXPECT_FALSE(IsPublishedClockAsleep());
}

TEST(PublishedClock, SleepsUnreadAndTheWakingReadIsFresh) {
    GetPublishedCoarseMilliseconds64();
    const auto started = Clock::now();
    while (!IsPublishedClockAsleep() && Clock::now() - started < kDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(IsPublishedClockAsleep());
    // Asleep, it goes on sleeping: looking does not count as a read.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kPublishedClockPeriodMs));
    EXPECT_TRUE(IsPublishedClockAsleep());
    const int64_t before = GetCoarseMilliseconds64();
    const int64_t woken = GetPublishedCoarseMilliseconds64();
    EXPECT_GE(woken, before);
    EXPECT_FALSE(IsPublishedClockAsleep());
    // Awake again, it goes on publishing.
    int64_t last = woken;
    while (last < woken + 50 && Clock::now() - started < kDeadline)
        last = GetPublishedCoarseMilliseconds64();
    EXPECT_GE(last, woken + 50);
}

TEST(PublishedClock, ReadFromManyThreadsStaysMonotonicInEach) {
    const int64_t before = GetCoarseMilliseconds64();
    auto reader = [before] {
        int64_t last = 0;
        const auto started = Clock::now();
        while (last < before + 30 && Clock::now() - started < kDeadline) {
            const int64_t now = GetPublishedCoarseMilliseconds64();
            if (now < last) return false;
            last = now;
        }
        return last >= before + 30;
    };
    bool ok[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&ok, i, reader] { ok[i] = reader(); });
    for (std::thread& t : threads)
        t.join();
    for (bool each : ok)
        EXPECT_TRUE(each);
}

TEST(PublishedClock, AChildOfForkReadsAClockThatMoves) {
    // Awake here: the child inherits the value but not the thread, so its
    // reads must go to the clock itself rather than see a frozen value.
    GetPublishedCoarseMilliseconds64();
    ASSERT_FALSE(IsPublishedClockAsleep());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int64_t before = GetCoarseMilliseconds64();
        int64_t last = GetPublishedCoarseMilliseconds64();
        const auto started = Clock::now();
        while (last < before + 50 && Clock::now() - started < kDeadline)
            last = GetPublishedCoarseMilliseconds64();
        ::_exit(last >= before + 50 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
