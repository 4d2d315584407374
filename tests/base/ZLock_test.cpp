/*
 * Exercises the locks, the scope guards over them, the global lock, the back-off wait and the
 * block pool, often by letting a second thread compete with the test's own. HeldElsewhere keeps a
 * lock occupied from another thread, and Elsewhere runs a body asynchronously and hands back its
 * result; probes go through it because an owning thread would simply re-enter. Tests that need a
 * waiter in place first poll the lock's counters until it shows up there. The library-initialised
 * flag and the pool's free lists are shared by the whole process, so the tests that change them
 * restore or empty them.
 */
#include "base/ZBlockPool.h"
#include "base/ZException.h"
#include "base/ZLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Takes a lock on its own thread and keeps it until released.
class HeldElsewhere {
public:
    // Returns once the thread has reported through held_ that Lock came back, so the caller can
    // count on the lock being taken. Locking and unlocking happen on that same thread, as a lock
    // with an owner requires. The lock is captured by reference and must outlive this object.
    HeldElsewhere(ZLock& lock, int32_t mode) {
        thread_ = std::thread([this, &lock, mode] {
            lock.Lock(ZLock::kWait, mode, ZLock::kSleep);
            held_.set_value();
            release_.get_future().wait();
            lock.Unlock(mode);
        });
        held_.get_future().wait();
    }
    ~HeldElsewhere() { Release(); }
    void Release() {
        // Release can be called by hand and runs again from the destructor. After the join the
        // thread is no longer joinable, so the second call stops here; setting the promise twice
        // would throw.
        if (!thread_.joinable()) return;
        release_.set_value();
        // Joining guarantees that Unlock has finished before Release returns.
        thread_.join();
    }

private:
    std::promise<void> held_;
    std::promise<void> release_;
    std::thread thread_;
};

// Runs a body on another thread and reports whether it finished.
class Elsewhere {
public:
    // The async policy forces a real thread; a deferred body would run inside Get on the caller's
    // thread and prove nothing about other threads. The future of std::async also waits in its
    // destructor, so a body that stays blocked hangs the test at the end of the scope.
    template <class F>
    explicit Elsewhere(F body) : result_(std::async(std::launch::async, std::move(body))) {}
    // Ten seconds is a ceiling and not a delay: the wait ends as soon as the body is done.
    bool FinishesSoon() { return result_.wait_for(10s) == std::future_status::ready; }
    // Costs the full 50 ms when the body is blocked, and says only that it had not finished by
    // then.
    bool StillBlocked() { return result_.wait_for(50ms) == std::future_status::timeout; }
    // Consumes the future, so call it once, and after FinishesSoon or StillBlocked, not before.
    bool Get() { return result_.get(); }

private:
    std::future<bool> result_;
};

// Returns void because FAIL leaves the function with a plain return.
void ExpectCouldNotAcquire(const std::function<void()>& body) {
    try {
        body();
        FAIL() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Could not acquire lock.");
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}

// Whether another thread finds the section free (and leaves it again).
bool FreeElsewhere(ZCriticalSection& cs) {
    return Elsewhere([&] {
               // A successful try must be undone on this same thread, which is about to end and
               // would otherwise leave the section owned.
               bool ok = cs.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep);
               if (ok) cs.Unlock(ZLock::kExclusive);
               return ok;
           })
        .Get();
}

TEST(ZCriticalSection, IsReentrantForItsOwnerAndRefusesOthersUntilFullyLeft) {
    ZCriticalSection cs;
    ASSERT_TRUE(cs.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep));
    ASSERT_TRUE(cs.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    // Two holds are open, so the first Unlock leaves one and the section still refuses others; the
    // second frees it.
    EXPECT_FALSE(FreeElsewhere(cs));
    cs.Unlock(ZLock::kExclusive);
    EXPECT_FALSE(FreeElsewhere(cs));
    cs.Unlock(ZLock::kExclusive);
    EXPECT_TRUE(FreeElsewhere(cs));
}

// The holds past the first are the owner's alone: a section left after three
// holds is free to another thread, which leaves it in one, and to the first
// again.
TEST(ZCriticalSection, HoldsOfOneOwnerDoNotCarryToTheNext) {
    ZCriticalSection cs;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cs.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep));
    for (int i = 0; i < 3; ++i)
        cs.Unlock(ZLock::kExclusive);
    EXPECT_TRUE(FreeElsewhere(cs));
    ASSERT_TRUE(cs.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    EXPECT_FALSE(FreeElsewhere(cs));
    cs.Unlock(ZLock::kExclusive);
    EXPECT_TRUE(FreeElsewhere(cs));
}

// Threads that sleep for the section, one that serves requests while it
// waits, each entering twice: every leave that frees it wakes the next
// sleeper, and no two are ever inside at once.
TEST(ZCriticalSection, ExcludesContendingThreadsAndWakesEverySleeper) {
    ZCriticalSection cs;
    constexpr int kThreads = 4, kRounds = 20000;
    // Plain integers on purpose of the check: cs alone guards them, so a section that let two
    // threads in would show up as an overlap or as lost increments. The expected total is 4 *
    // 20000 = 80000.
    int64_t inside = 0, total = 0;
    std::atomic<bool> overlapped{false};
    static std::atomic<int64_t> served{0}; // the service is a plain function
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            if (t == 0)
                ZCriticalSection::SetWaitService([] {
                    ++served;
                    return false;
                });
            for (int i = 0; i < kRounds; ++i) {
                cs.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep);
                cs.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep);
                if (++inside != 1) overlapped = true;
                ++total;
                // Staying inside for a while in rounds 0, 512, 1024 and so on makes the other
                // threads find the section occupied.
                if (i % 512 == 0) std::this_thread::sleep_for(20us);
                --inside;
                cs.Unlock(ZLock::kExclusive);
                cs.Unlock(ZLock::kExclusive);
            }
            if (t == 0) ZCriticalSection::SetWaitService(nullptr);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(total, int64_t{kThreads} * kRounds);
    EXPECT_TRUE(Elsewhere([&] {
                    bool ok = cs.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep);
                    if (ok) cs.Unlock(ZLock::kExclusive);
                    return ok;
                }).Get());
}

TEST(AcquireLock, TryOnLockHeldElsewhereThrowsAndHoldsNothing) {
    ZCriticalSection cs;
    HeldElsewhere holder(cs, 1);
    // The constructor throws, so the guard's destructor does not run and nothing is unlocked on
    // its behalf.
    ExpectCouldNotAcquire([&] { AcquireLock guard(cs, ZLock::kTryOnly, ZLock::kExclusive); });
    holder.Release();
    AcquireLock guard(cs, ZLock::kTryOnly, ZLock::kExclusive);
    EXPECT_TRUE(guard.IsHeld());
}

TEST(AcquireLock, ReleasesAtEndOfScopeAndOnEarlyRelease) {
    ZCriticalSection cs;
    {
        AcquireLock guard(cs);
        EXPECT_FALSE(
            Elsewhere([&] { return cs.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep); }).Get());
        guard.Release();
        EXPECT_FALSE(guard.IsHeld());
        EXPECT_TRUE(Elsewhere([&] {
                        bool ok = cs.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep);
                        if (ok) cs.Unlock(ZLock::kExclusive);
                        return ok;
                    }).Get());
        // Takes the section again in the same scope. At the closing brace this guard must unlock,
        // while the first one, already released, must not unlock a second time.
        AcquireLock again(cs);
    }
    EXPECT_TRUE(Elsewhere([&] {
                    bool ok = cs.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep);
                    if (ok) cs.Unlock(ZLock::kExclusive);
                    return ok;
                }).Get());
}

TEST(AcquireOptionalLock, WithoutLockGuardsNothing) {
    AcquireOptionalLock guard(nullptr, ZLock::kTryOnly, ZLock::kExclusive);
    EXPECT_FALSE(guard.IsHeld());
}

TEST(AcquireOptionalLock, PassesModeAndThrowsWhenRefused) {
    ZReadWriteLock rw;
    // Mode 0 is the shared mode here, so this thread counts as one reader and the guard below
    // makes two.
    HeldElsewhere reader(rw, 0);
    {
        AcquireOptionalLock shared(&rw, ZLock::kTryOnly, ZLock::kShared);
        EXPECT_TRUE(shared.IsHeld());
        EXPECT_EQ(rw.ReaderCount(), 2);
    }
    EXPECT_EQ(rw.ReaderCount(), 1);
    ExpectCouldNotAcquire([&] { AcquireOptionalLock exclusive(&rw, ZLock::kTryOnly, ZLock::kExclusive); });
    // A refused try must not stay registered as a waiting writer, since that would turn away new
    // readers that only try.
    EXPECT_EQ(rw.WaitingWriters(), 0);
}

TEST(ZSemaphore, TryFailsWithoutUnitsAndWaiterWakesOnUnlock) {
    ZSemaphore sem(0, 10);
    EXPECT_FALSE(sem.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    // The waiter may or may not be asleep when the unit is released; both orders work, because the
    // unit stays available until it is taken.
    Elsewhere waiter([&] { return sem.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep); });
    sem.Unlock(ZLock::kExclusive);
    ASSERT_TRUE(waiter.FinishesSoon());
    EXPECT_TRUE(waiter.Get());
    // The waiter used up the single unit, so none is left for this try.
    EXPECT_FALSE(sem.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    sem.Unlock(ZLock::kExclusive);
    sem.Unlock(ZLock::kExclusive);
    EXPECT_TRUE(sem.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    EXPECT_TRUE(sem.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    EXPECT_FALSE(sem.Wait(0));
}

TEST(ZSemaphore, ReleaseBeyondMaximumIsRefused) {
    // One unit is already there and one is the maximum, so the release cannot raise the count to
    // 2.
    ZSemaphore sem(1, 1);
    sem.Unlock(ZLock::kExclusive);
    EXPECT_EQ(sem.KernelCount(), 1);
}

TEST(ZCountingSemaphore, UnitsWithoutSleepersNeverReachTheKernelObject) {
    ZCountingSemaphore sem;
    for (int i = 0; i < 3; ++i)
        sem.Unlock(ZLock::kExclusive);
    // Three unlocks with nobody asleep raise the count from 0 to 3, and the kernel object stays at
    // 0; the three tries below then draw on the count alone.
    EXPECT_EQ(sem.Count(), 3);
    EXPECT_EQ(sem.KernelCount(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sem.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    EXPECT_EQ(sem.Count(), 0);
    EXPECT_EQ(sem.KernelCount(), 0);
}

TEST(ZCountingSemaphore, SleepersAreWokenOnePerUnlock) {
    ZCountingSemaphore sem;
    Elsewhere first([&] { return sem.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep); });
    Elsewhere second([&] { return sem.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep); });
    // Both takers have gone below zero before they sleep.
    while (sem.Count() != -2)
        std::this_thread::yield();
    // Each unlock raises the count by one, from -2 to -1 to 0, and lets one sleeper go. A kernel
    // count of 0 at the end shows that no wake-up was left over for a later taker.
    sem.Unlock(ZLock::kExclusive);
    sem.Unlock(ZLock::kExclusive);
    ASSERT_TRUE(first.FinishesSoon());
    ASSERT_TRUE(second.FinishesSoon());
    EXPECT_TRUE(first.Get());
    EXPECT_TRUE(second.Get());
    EXPECT_EQ(sem.Count(), 0);
    EXPECT_EQ(sem.KernelCount(), 0);
}

TEST(ZReadWriteLock, ExclusiveOwnerReentersBothWaysAndFreesAfterMatchingUnlocks) {
    ZReadWriteLock rw;
    ASSERT_TRUE(rw.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep));
    ASSERT_TRUE(rw.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    ASSERT_TRUE(rw.Lock(ZLock::kTryOnly, ZLock::kShared, ZLock::kSleep));
    // The shared hold taken by the exclusive owner is not part of this count, which covers the two
    // exclusive ones.
    EXPECT_EQ(rw.ExclusiveCount(), 2);
    auto tryExclusiveElsewhere = [&] {
        return Elsewhere([&] {
                   bool ok = rw.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep);
                   if (ok) rw.Unlock(ZLock::kExclusive);
                   return ok;
               })
            .Get();
    };
    rw.Unlock(ZLock::kShared);
    rw.Unlock(ZLock::kExclusive);
    // One exclusive hold is still open here, so another thread must be refused until the second
    // Unlock.
    EXPECT_FALSE(tryExclusiveElsewhere());
    rw.Unlock(ZLock::kExclusive);
    EXPECT_EQ(rw.ExclusiveCount(), 0);
    EXPECT_TRUE(tryExclusiveElsewhere());
}

TEST(ZReadWriteLock, LoneReaderTakesExclusiveAccessWithoutWaiting) {
    ZReadWriteLock rw;
    ASSERT_TRUE(rw.Lock(ZLock::kWait, ZLock::kShared, ZLock::kSleep));
    // The only reader is the calling thread itself, so there is nobody to wait for. The shared
    // hold remains underneath and is given back separately.
    EXPECT_TRUE(rw.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    rw.Unlock(ZLock::kExclusive);
    rw.Unlock(ZLock::kShared);
    EXPECT_EQ(rw.ReaderCount(), 0);
}

TEST(ZReadWriteLock, ReaderCannotUpgradeWhileAnotherThreadReads) {
    ZReadWriteLock rw;
    HeldElsewhere other(rw, 0);
    ASSERT_TRUE(rw.Lock(ZLock::kTryOnly, ZLock::kShared, ZLock::kSleep));
    // The other thread's read hold blocks the upgrade. The refusal does not cost this thread its
    // own shared hold, which still needs its Unlock.
    EXPECT_FALSE(rw.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    rw.Unlock(ZLock::kShared);
}

TEST(ZReadWriteLock, WriterWaitsForAllReadersAndNewReadersAreAdmittedWhileItWaits) {
    ZReadWriteLock rw;
    auto reader1 = std::make_unique<HeldElsewhere>(rw, 0);
    auto reader2 = std::make_unique<HeldElsewhere>(rw, 0);
    std::atomic<bool> writerIn{false};
    Elsewhere writer([&] {
        bool ok = rw.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep);
        writerIn = true;
        rw.Unlock(ZLock::kExclusive);
        return ok;
    });
    // The count reaching 1 proves that the writer is queued; starting its thread alone would not.
    while (rw.WaitingWriters() != 1)
        std::this_thread::yield();

    // A new reader that only tries is turned away while a writer waits; one
    // that waits gets in on the tries that give way to readers.
    EXPECT_FALSE(Elsewhere([&] { return rw.Lock(ZLock::kTryOnly, ZLock::kShared, ZLock::kSleep); }).Get());
    Elsewhere fourth([&] {
        bool ok = rw.Lock(ZLock::kWait, ZLock::kShared, ZLock::kSleep);
        if (ok) rw.Unlock(ZLock::kShared);
        return ok;
    });
    ASSERT_TRUE(fourth.FinishesSoon());
    EXPECT_TRUE(fourth.Get());

    reader1->Release();
    // The second reader still holds the lock, so a true value could only mean that the writer got
    // in beside it. Slow scheduling cannot make this check fail.
    EXPECT_FALSE(writerIn.load());
    reader2->Release();
    ASSERT_TRUE(writer.FinishesSoon());
    EXPECT_TRUE(writer.Get());
    EXPECT_EQ(rw.WaitingWriters(), 0);
    EXPECT_EQ(rw.ReaderCount(), 0);
}

TEST(ZReadWriteLock, ThreadThatAlreadyReadsIsNotHeldUpByWaitingWriter) {
    ZReadWriteLock rw;
    ASSERT_TRUE(rw.Lock(ZLock::kWait, ZLock::kShared, ZLock::kSleep));
    Elsewhere writer([&] {
        bool ok = rw.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep);
        rw.Unlock(ZLock::kExclusive);
        return ok;
    });
    while (rw.WaitingWriters() != 1)
        std::this_thread::yield();
    // The writer waits for this thread's read hold. If a nested read had to wait for the writer in
    // turn, neither could go on.
    EXPECT_TRUE(rw.Lock(ZLock::kTryOnly, ZLock::kShared, ZLock::kSleep));
    rw.Unlock(ZLock::kShared);
    // Gives back the second of two shared holds; the writer cannot enter before this.
    rw.Unlock(ZLock::kShared);
    ASSERT_TRUE(writer.FinishesSoon());
    EXPECT_TRUE(writer.Get());
}

TEST(ZReadWriteLock, ShareAndExclusiveWaitersSpinningStillComplete) {
    ZReadWriteLock rw;
    std::atomic<int> inside{0};
    int64_t counter = 0; // guarded by rw (exclusive)
    auto work = [&](bool exclusive) {
        // The mode is copied into the body, because the parameter of work is gone by the time the
        // other thread runs it.
        return [&, exclusive] {
            for (int i = 0; i < 200; ++i) {
                rw.Lock(ZLock::kWait, exclusive ? ZLock::kExclusive : ZLock::kShared, ZLock::kSpin);
                if (exclusive) {
                    // Just the writers touch this counter, so a value other than 0 means two of
                    // them are inside together.
                    EXPECT_EQ(inside.fetch_add(1), 0);
                    ++counter;
                    inside.fetch_sub(1);
                }
                rw.Unlock(exclusive ? 1 : 0);
            }
            return true;
        };
    };
    Elsewhere w1(work(true)), w2(work(true)), r1(work(false)), r2(work(false));
    for (Elsewhere* e : {&w1, &w2, &r1, &r2})
        ASSERT_TRUE(e->FinishesSoon());
    // Two writers of 200 rounds each make 400; a lost increment would show that exclusion failed.
    EXPECT_EQ(counter, 400);
}

TEST(ZReadWriteLock, SharedUnlockWithoutHoldChangesNothing) {
    ZReadWriteLock rw;
    // An unlock without a hold must not push the reader count below zero, and the lock must still
    // be obtainable afterwards.
    rw.Unlock(ZLock::kShared);
    EXPECT_EQ(rw.ReaderCount(), 0);
    EXPECT_TRUE(rw.Lock(ZLock::kTryOnly, ZLock::kExclusive, ZLock::kSleep));
    rw.Unlock(ZLock::kExclusive);
}

TEST(GlobalLock, DoesNothingUntilTheLibraryIsInitialised) {
    // Relies on the tests that set the flag clearing it again before they end.
    ASSERT_FALSE(IsLibraryInitialized());
    GlobalLockGuard outer;
    // This body takes a guard while the outer one is alive; it can finish because neither excludes
    // anyone yet.
    Elsewhere other([] {
        GlobalLockGuard inner;
        return true;
    });
    EXPECT_TRUE(other.FinishesSoon());
}

TEST(GlobalLock, IsReentrantAndExcludesOtherThreadsWhileInitialised) {
    SetLibraryInitialized(true);
    // Kept on the heap so that the guard can be dropped in mid-test while the other thread waits.
    auto outer = std::make_unique<GlobalLockGuard>();
    EnterGlobalLock();
    // Undoes just the nested entry: the outer guard still holds the lock, so the other thread must
    // stay blocked.
    LeaveGlobalLock();
    Elsewhere other([] {
        GlobalLockGuard inner;
        return true;
    });
    EXPECT_TRUE(other.StillBlocked());
    outer.reset();
    EXPECT_TRUE(other.FinishesSoon());
    SetLibraryInitialized(false);
}

TEST(GlobalLock, GuardLeavesOnlyWhatItEntered) {
    // Built while the flag is off, this guard has entered nothing. Its destructor runs with the
    // flag on and must go by what the guard did, not by the flag, or it would leave a lock it does
    // not hold.
    auto early = std::make_unique<GlobalLockGuard>();
    SetLibraryInitialized(true);
    early.reset();
    EXPECT_TRUE(Elsewhere([] {
                    GlobalLockGuard inner;
                    return true;
                }).FinishesSoon());
    SetLibraryInitialized(false);
}

TEST(BackOffWait, ReturnsOnceThePollSucceedsWithAndWithoutSpin) {
    for (bool spin : {false, true}) {
        int polls = 0;
        // The poll first succeeds on call 2000, so a count of exactly 2000 shows that the wait
        // neither gave up early nor polled again after success.
        BackOffWait(spin, [&] { return ++polls == 2000; });
        EXPECT_EQ(polls, 2000);
    }
}

// The free lists outlive a test, and leftover blocks would change the free counts and which block
// an allocation returns, so both ends of a test empty them.
class ZBlockPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ZBlockPool::ReleaseAll(); }
    void TearDown() override { ZBlockPool::ReleaseAll(); }
};

TEST_F(ZBlockPoolTest, SizeClassesAndLargeBlocks) {
    struct Case {
        int32_t request;
        int32_t sizeClass;
        int32_t size;
    };
    // A request is rounded up to the smallest class that holds it: 257 is too big for the 256
    // bytes of class 0 and gets the 1024 of class 1. Above 65536 the class is -1 and the size is
    // the one requested. Zero and negative requests get the smallest block. The row for 100000
    // runs after the block of 65537 bytes was freed, and must report its full size even if that
    // block is grown for it.
    const Case cases[] = {{-5, 0, 256},       {0, 0, 256},         {256, 0, 256},     {257, 1, 1024},
                          {300, 1, 1024},     {4096, 2, 4096},     {16385, 4, 65536}, {65536, 4, 65536},
                          {65537, -1, 65537}, {100000, -1, 100000}};
    for (const Case& c : cases) {
        ZPoolBlock* block = ZBlockPool::Allocate(c.request);
        EXPECT_EQ(block->sizeClass, c.sizeClass) << c.request;
        EXPECT_EQ(block->size, c.size) << c.request;
        EXPECT_EQ((uintptr_t)block->data % 32, 0u) << c.request;
        // Fills the size reported, not the size asked for: all 1024 bytes for a request of 300.
        std::memset(block->data, 0xAB, (size_t)block->size);
        ZBlockPool::Free(block);
    }
}

TEST_F(ZBlockPoolTest, FreedBlocksComeBackLastInFirstOut) {
    ZPoolBlock* a = ZBlockPool::Allocate(1000);
    ZPoolBlock* b = ZBlockPool::Allocate(1000);
    ZBlockPool::Free(a);
    ZBlockPool::Free(b);
    EXPECT_EQ(ZBlockPool::FreeCount(1), 2);
    // The requests for 1000, 600 and 1024 bytes all fall into class 1, so they share one list, and
    // b, freed last, comes out first.
    EXPECT_EQ(ZBlockPool::Allocate(600), b);
    EXPECT_EQ(ZBlockPool::Allocate(1024), a);
    EXPECT_EQ(ZBlockPool::FreeCount(1), 0);
    ZBlockPool::Free(a);
    ZBlockPool::Free(b);
    ZBlockPool::Free(nullptr);
}

TEST_F(ZBlockPoolTest, LargeBlockIsReusedWhenBigEnoughAndGrownWhenTooSmall) {
    ZPoolBlock* big = ZBlockPool::Allocate(100000);
    ZBlockPool::Free(big);
    ZPoolBlock* again = ZBlockPool::Allocate(70000);
    EXPECT_EQ(again, big);
    // A reused block keeps its full size although just 70000 bytes were asked for.
    EXPECT_EQ(again->size, 100000);
    ZBlockPool::Free(again);
    // Without this the free block of 100000 bytes would serve the next request, and nothing would
    // have to grow.
    ZBlockPool::ReleaseAll();

    ZPoolBlock* small = ZBlockPool::Allocate(70000);
    static_cast<unsigned char*>(small->data)[69999] = 7;
    ZBlockPool::Free(small);
    ZPoolBlock* grown = ZBlockPool::Allocate(100000);
    // Growing keeps the block's descriptor and its contents: byte 69999, the last of the old size,
    // must survive, and the data must again be aligned to 32 bytes.
    EXPECT_EQ(grown, small);
    EXPECT_EQ(grown->size, 100000);
    EXPECT_EQ((uintptr_t)grown->data % 32, 0u);
    EXPECT_EQ(static_cast<unsigned char*>(grown->data)[69999], 7);
    EXPECT_EQ(ZBlockPool::FreeCount(-1), 0);
    ZBlockPool::Free(grown);
}

TEST_F(ZBlockPoolTest, LargestSmallerBlockIsGrownWhenNoneFits) {
    ZPoolBlock* a = ZBlockPool::Allocate(70000);
    ZPoolBlock* b = ZBlockPool::Allocate(90000);
    ZPoolBlock* c = ZBlockPool::Allocate(80000);
    ZBlockPool::Free(a);
    ZBlockPool::Free(b);
    ZBlockPool::Free(c);
    // None of the free blocks of 70000, 90000 and 80000 bytes holds 120000, so the largest, b, is
    // grown and the other two stay in the list.
    EXPECT_EQ(ZBlockPool::Allocate(120000), b);
    EXPECT_EQ(ZBlockPool::FreeCount(-1), 2);
    ZBlockPool::Free(b);
}

TEST_F(ZBlockPoolTest, ReleaseAllEmptiesEveryList) {
    ZBlockPool::Free(ZBlockPool::Allocate(10));
    ZBlockPool::Free(ZBlockPool::Allocate(70000));
    ZBlockPool::ReleaseAll();
    // Index -1 stands for the list of large blocks, the others for the size classes.
    for (int32_t c = -1; c < ZBlockPool::kClassCount; ++c)
        EXPECT_EQ(ZBlockPool::FreeCount(c), 0);
}

TEST_F(ZBlockPoolTest, ThreadsSharingClassesGetDistinctBlocks) {
    auto churn = [] {
        for (int i = 0; i < 500; ++i) {
            // Sizes run from 100 to 599 and pass from class 0 to class 1 at i = 157, so the
            // threads compete for two lists. Both blocks are held at once, so equal pointers would
            // mean one block handed out twice.
            ZPoolBlock* x = ZBlockPool::Allocate(100 + i);
            ZPoolBlock* y = ZBlockPool::Allocate(100 + i);
            if (x == y) return false;
            ZBlockPool::Free(x);
            ZBlockPool::Free(y);
        }
        return true;
    };
    Elsewhere t1(churn), t2(churn), t3(churn);
    EXPECT_TRUE(t1.Get());
    EXPECT_TRUE(t2.Get());
    EXPECT_TRUE(t3.Get());
}

} // namespace
