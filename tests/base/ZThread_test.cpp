/*
 * Runs ZThread objects on real system threads and checks how the result word, the attached system
 * thread and the events change over a thread's life. The result word links the cases: it is kIdle
 * before a start, kRunning during the work and then the work's value, and Ends polls it from the
 * test's thread. Stop requests, waits, Terminate and destruction are tried against running, ended
 * and idle objects. The pin mask cases start no thread and feed ComputePinMask a made-up processor
 * folder.
 */
#include "base/ZException.h"
#include "base/ZThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Polls until the condition holds; false after a generous bound.
template <class F> bool Eventually(F condition) {
    // The steady clock ignores changes of the system time, so the ten seconds hold.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        SleepMilliseconds(1);
    }
    return true;
}

// Polls the result word instead of calling Wait, because a Wait that sees the thread end sets the
// word to kIdle and the work's value would be lost. An object that was never started passes as
// well, so Start comes first.
bool Ends(ZThread& t) {
    return Eventually([&] { return t.result.load() != ZThread::kRunning; });
}

TEST(ZThread, WaitOnThreadNeverStartedReturnsAtOnce) {
    ZThread t([] { return 1; });
    EXPECT_EQ(t.result.load(), ZThread::kIdle);
    EXPECT_TRUE(t.Wait(0));
    EXPECT_TRUE(t.Wait());
    EXPECT_FALSE(t.HasSystemThread());
}

TEST(ZThread, ResultWordHoldsWhatTheWorkGaveAndWaitLeavesItAlone) {
    // Static, so that the hook's lambda can reach it without a capture; cleared because it
    // outlives one run of the test.
    static std::vector<std::string> reports;
    reports.clear();
    ZUnknownExceptionHook previous =
        SetUnknownExceptionHook([](const ZString& t) { reports.push_back(t.ToStdString()); });
    struct Case {
        const char* what;
        std::function<int32_t()> work;
        int32_t expected;
    };
    // The last three cases all end as -1, so the result word alone cannot tell a missing callable
    // from an exception.
    const Case cases[] = {
        {"returns 7", [] { return 7; }, 7},
        {"returns 0", [] { return 0; }, 0},
        {"no callable", nullptr, -1},
        {"throws ZException", []() -> int32_t { throw ZException(ZString("no"), 0); }, -1},
        {"throws something else", []() -> int32_t { throw std::runtime_error("no"); }, -1},
    };
    for (const Case& c : cases) {
        ZThread t(c.work);
        t.Start();
        ASSERT_TRUE(Ends(t)) << c.what;
        EXPECT_EQ(t.result.load(), c.expected) << c.what;
        EXPECT_TRUE(t.Wait());
        EXPECT_EQ(t.result.load(), c.expected) << c.what;
        EXPECT_TRUE(t.HasSystemThread());
    }
    // Five cases give a single report: a ZException or a missing callable also yields -1, but
    // without reaching the hook.
    EXPECT_EQ(reports, std::vector<std::string>{"SYSTEM EXCEPTION! ZThreadProc"});
    SetUnknownExceptionHook(previous);
}

class Recording : public ZThread {
public:
    // Stops the thread while this class is still whole. In the base destructor the overrides of
    // Run and OnExit would no longer be reached, and the flags would be gone.
    ~Recording() override { StopAndWait(); }
    int32_t Run() override {
        ran = true;
        return 5;
    }
    void OnExit() override { exited = true; }
    std::atomic<bool> ran{false}, exited{false};
};

// Calls ZThreadProc directly on the test's thread, so the stop request surely precedes the work;
// with Start that order would be left to chance.
TEST(ZThread, StopRequestedBeforeTheThreadBeginsSkipsTheWorkButEndsTheResultWord) {
    Recording t;
    struct Watch : ZEventReceiver {
        bool fired = false;
        void OnStarted(const ZThreadEventArgs&) { fired = true; }
    } watch;
    t.StartedEvent.Attach(&watch, &Watch::OnStarted);
    t.result = ZThread::kRunning; // as Start leaves it before the thread runs
    t.RequestStop();
    EXPECT_EQ(ZThreadProc(&t), 0);
    // The word has to leave kRunning even though nothing ran, or pollers such as Ends would wait
    // until their bound.
    EXPECT_EQ(t.result.load(), 0);
    EXPECT_FALSE(t.ran.load());
    EXPECT_FALSE(t.exited.load());
    EXPECT_FALSE(watch.fired);
    EXPECT_EQ(ZThreadProc(nullptr), 0);
}

TEST(ZThread, StopRequestedRightAfterStartNeverLeavesPollersWaiting) {
    // Repeated because the request races with the new thread. The work returns 0, the same value
    // as skipped work leaves, so both orders pass.
    for (int i = 0; i < 20; ++i) {
        ZThread t([] { return 0; });
        t.Start();
        t.RequestStop();
        ASSERT_TRUE(Ends(t));
        EXPECT_EQ(t.result.load(), 0);
    }
}

TEST(ZThread, StartedEventRunsOnTheThreadAndFinishedEventIsPostedToTheOwnerQueue) {
    SetLibraryInitialized(true);
    ZPendingEventQueue queue;
    // The queue and the watcher are declared outside the inner blocks, so they outlive the threads
    // that refer to them.
    struct Watch : ZEventReceiver {
        std::thread::id startedOn;
        void* startedSender = nullptr;
        std::vector<ZThreadEventArgs> finished;
        void OnStarted(const ZThreadEventArgs& a) {
            // Plain fields are enough here: the thread writes them before it changes the result
            // word, and the test reads them after Ends has seen that change.
            startedOn = std::this_thread::get_id();
            startedSender = a.sender;
        }
        void OnFinished(const ZThreadEventArgs& a) { finished.push_back(a); }
    } watch;
    {
        std::thread::id workOn;
        ZThread t([&] {
            workOn = std::this_thread::get_id();
            return 3;
        });
        t.SetOwnerQueue(&queue);
        t.StartedEvent.Attach(&watch, &Watch::OnStarted);
        t.FinishedEvent.Attach(&watch, &Watch::OnFinished);
        t.Start();
        ASSERT_TRUE(Ends(t));
        EXPECT_EQ(watch.startedOn, workOn);
        EXPECT_NE(watch.startedOn, std::this_thread::get_id());
        EXPECT_EQ(watch.startedSender, &t);
        // The work has ended, yet the finished handler has not run: the event stays in the queue
        // until the owner calls ExecuteAll.
        EXPECT_TRUE(watch.finished.empty());
        queue.ExecuteAll();
        ASSERT_EQ(watch.finished.size(), 1u);
        EXPECT_EQ(watch.finished[0].sender, &t);
        EXPECT_EQ(watch.finished[0].queue, &queue);
    }
    {
        ZThread quiet([] { return 1; }); // no handler: nothing is posted
        quiet.SetOwnerQueue(&queue);
        quiet.Start();
        ASSERT_TRUE(Ends(quiet));
        EXPECT_EQ(queue.Count(), 0);
    }
    SetLibraryInitialized(false);
}

TEST(ZThread, DestroyingRunningThreadRequestsStopAndWaitsForTheWork) {
    std::atomic<bool> started{false}, returned{false};
    {
        auto t = std::make_unique<ZThread>();
        // The work needs the object's address to poll for the stop request, so the callable is set
        // after construction.
        ZThread* self = t.get();
        t->SetCallable([&, self] {
            started = true;
            while (!self->IsStopRequested())
                SleepMilliseconds(1);
            returned = true;
            return 0;
        });
        t->Start();
        // Without this wait the stop request could come before the work begins; the work would be
        // skipped and returned would stay false.
        ASSERT_TRUE(Eventually([&] { return started.load(); }));
        t.reset();
        EXPECT_TRUE(returned.load());
    }
}

TEST(ZThread, TimedOutWaitKeepsTheThreadAttached) {
    std::promise<void> release;
    // A shared future can be copied, which std::function demands of its callable; a plain future
    // can only be moved.
    std::shared_future<void> gate = release.get_future().share();
    ZThread t([gate] {
        gate.wait();
        return 9;
    });
    t.Start();
    EXPECT_FALSE(t.Wait(1));
    EXPECT_EQ(t.result.load(), ZThread::kRunning);
    EXPECT_TRUE(t.HasSystemThread());
    release.set_value();
    EXPECT_TRUE(t.Wait());
    // Either Wait saw the thread end (idle again) or the work had ended first.
    int32_t r = t.result.load();
    EXPECT_TRUE(r == ZThread::kIdle || r == 9) << r;
    // If the work had already set 9, Wait returned without detaching the thread; if Wait saw the
    // thread end, it detached it and set kIdle.
    EXPECT_EQ(t.HasSystemThread(), r == 9);
}

TEST(ZThread, EndedObjectIsNotRunAgainButAnIdleOneIs) {
    std::atomic<int> runs{0};
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    ZThread t([&, gate] {
        gate.wait();
        return ++runs;
    });
    t.Start();
    release.set_value();
    ASSERT_TRUE(Ends(t));
    EXPECT_EQ(t.result.load(), 1);
    // The word holds 1 and not kIdle, so this Start does nothing, and there is no new run to poll
    // for.
    t.Start();
    EXPECT_EQ(t.result.load(), 1);
    EXPECT_EQ(runs.load(), 1);

    // Forgetting the ended thread makes the object idle; then it runs again.
    ZThread again([&] { return ++runs; });
    again.Start();
    ASSERT_TRUE(Ends(again));
    again.result = ZThread::kRunning; // as if still running: Wait reaps the thread
    EXPECT_TRUE(again.Wait());
    EXPECT_EQ(again.result.load(), ZThread::kIdle);
    again.Start();
    ASSERT_TRUE(Ends(again));
    // One run came from the first object and two from the second.
    EXPECT_EQ(runs.load(), 3);
}

TEST(ZThread, TerminateStopsARunningThreadAndLeavesItIdle) {
    auto t = std::make_unique<ZThread>();
    ZThread* self = t.get();
    t->SetCallable([self] {
        while (!self->IsStopRequested())
            SleepMilliseconds(1);
        return 4;
    });
    t->Start();
    // The thread may not have reached its loop yet; the object must end up idle in either case.
    t->Terminate();
    EXPECT_EQ(t->result.load(), ZThread::kIdle);
    EXPECT_FALSE(t->HasSystemThread());
    // A pending request makes a run skip its work, so none may be left over.
    EXPECT_EQ(t->stopRequests.load(), 0);
    t->Terminate(); // idle: nothing
}

TEST(ZThread, PriorityBeforeStartCreatesTheSuspendedThreadThatStartResumes) {
    // Neither start value can pass for a real reading: Linux niceness goes from -20 to 19, and the
    // thread number is expected to be nonzero.
    std::atomic<int32_t> niceness{-100};
    std::atomic<uint64_t> ranOn{0};
    ZThread t;
    t.SetCallable([&] {
        ranOn = platform::GetCurrentThreadId();
        return 0;
    });
    // A priority needs a system thread to apply to, so one is created suspended while the result
    // word stays kIdle. Level 2 shows as niceness 5, read before Start.
    t.SetPriority(2);
    ASSERT_TRUE(t.HasSystemThread());
    EXPECT_EQ(t.result.load(), ZThread::kIdle);
    niceness = t.GetSystemNiceness();
    t.Start();
    ASSERT_TRUE(Ends(t));
    EXPECT_EQ(niceness.load(), 5);
    EXPECT_NE(ranOn.load(), 0u);
}

TEST(ZThread, RefusedOrUnknownPrioritiesAreIgnored) {
    // Raising a priority takes rights the test may lack, so the test asks merely that nothing is
    // thrown and the work still runs.
    for (int32_t level : {-1, 0, 1, 3, 4, 5, 6, 7}) {
        ZThread t([] { return 2; });
        EXPECT_NO_THROW(t.SetPriority(level)) << level;
        t.Start();
        ASSERT_TRUE(Ends(t));
        EXPECT_EQ(t.result.load(), 2);
    }
}

TEST(ZThread, IdleObjectWithSuspendedThreadIsReleasedWithoutRunning) {
    std::atomic<bool> ran{false};
    {
        ZThread t([&] {
            ran = true;
            return 0;
        });
        // Creates the suspended thread; the end of the block then destroys the object without
        // resuming it.
        t.SetPriority(3);
    }
    EXPECT_FALSE(ran.load());
}

TEST(ZThread, PinnedThreadRunsWithinThePinMask) {
    std::atomic<uint32_t> affinity{0};
    ZThread t([&] {
        affinity = platform::GetCurrentThreadAffinity();
        return 0;
    });
    t.SetPinned(true);
    t.Start();
    ASSERT_TRUE(Ends(t));
    EXPECT_NE(affinity.load(), 0u);
    // No processor outside the mask may appear. With a mask of all ones this holds for any
    // affinity.
    EXPECT_EQ(affinity.load() & ~ZThread::GetPinMask(), 0u);
}

// Imitates the processor folders of Linux sysfs, cpuN/topology with a list of sibling processors,
// and removes them at the end.
class TopologyFolder {
public:
    TopologyFolder() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/zthread-topo-XXXXXX";
        root_ = mkdtemp(tmpl);
    }
    ~TopologyFolder() { fs::remove_all(root_); }
    void Cpu(int n, const char* siblings, const char* file = "core_cpus_list") {
        fs::path dir = root_ / ("cpu" + std::to_string(n)) / "topology";
        fs::create_directories(dir);
        std::ofstream(dir / file) << siblings << "\n";
    }
    // Puts a folder where the list file belongs, so the name exists but reading it fails, unlike a
    // missing file.
    void Unreadable(int n) {
        fs::create_directories(root_ / ("cpu" + std::to_string(n)) / "topology" / "core_cpus_list");
    }
    std::string Root() const { return root_.string(); }

private:
    fs::path root_;
};

TEST(ZThread, PinMaskHoldsTheProcessorsOfMultiThreadedCores) {
    {
        TopologyFolder single;
        // Each processor is alone on its core, so none qualifies and the mask falls back to all
        // ones, which restricts nothing.
        for (int i = 0; i < 4; ++i)
            single.Cpu(i, std::to_string(i).c_str());
        EXPECT_EQ(ZThread::ComputePinMask(single.Root().c_str()), 0xFFFFFFFFu);
    }
    {
        TopologyFolder smt;
        // Processors 0 and 1 share a core and give bits 0 and 1; 2 is alone; 3 shares with 35 and
        // gives bit 3, found through the other file name. Processor 35 does not fit in 32 bits. 1
        // + 2 + 8 = 0xB.
        smt.Cpu(0, "0-1");
        smt.Cpu(1, "0-1");
        smt.Cpu(2, "2");
        smt.Cpu(3, "3,35", "thread_siblings_list");
        smt.Cpu(35, "3,35");
        EXPECT_EQ(ZThread::ComputePinMask(smt.Root().c_str()), 0xBu);
    }
    EXPECT_EQ(ZThread::ComputePinMask("/nonexistent/cpu"), 0xFFFFFFFFu);
}

TEST(ZThread, UnreadableTopologyIsReportedWithTheErrorNumber) {
    TopologyFolder broken;
    broken.Cpu(0, "0");
    broken.Unreadable(1);
    try {
        ZThread::ComputePinMask(broken.Root().c_str());
        FAIL() << "no exception";
    } catch (const ZException& e) {
        std::string m = e.GetMessage().ToStdString();
        EXPECT_EQ(m.rfind("Failed to get processor information: ", 0), 0u) << m;
        // Something must follow the prefix; the number itself is left open.
        EXPECT_GT(m.size(), std::string("Failed to get processor information: ").size());
        EXPECT_EQ(e.GetCode(), 0);
    }
}

} // namespace
