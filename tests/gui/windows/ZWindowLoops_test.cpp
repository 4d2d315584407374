// The message loops of the window system on the headless system: timers on
// its clock, the bounds of ProcessPendingMessages, nested modal loops and
// requests of other threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

namespace {

class CountingTimer : public ZTimer {
public:
    std::vector<int64_t> ticks;
    void OnTimer() override { ticks.push_back(ZTimer::Now()); }
};

class Loops : public ::testing::Test {
protected:
    void SetUp() override {
        root.flags.root = true;
        system.Initialize(nullptr);
        system.SetTime(1000);
        for (auto* w : {&a, &b})
            system.CreateNativeWindow(w->get(), ZString("W"), true, ZPoint{10, 10}, ZSize{100, 50}, false);
    }
    void TearDown() override { ZControl::ClearGuiThread(); }
    ZControl root;
    ZHeadlessWindowSystem system;
    std::unique_ptr<ZGenericControl> a = std::make_unique<ZGenericControl>(&root, ZString("A"));
    std::unique_ptr<ZGenericControl> b = std::make_unique<ZGenericControl>(&root, ZString("B"));
};

TEST_F(Loops, TimersTickOnTheClockWithoutCatchingUp) {
    CountingTimer t;
    EXPECT_EQ(t.Start(25), 1);
    system.AdvanceTime(24);
    EXPECT_FALSE(ZTimer::FireDue());
    system.AdvanceTime(1);
    EXPECT_TRUE(ZTimer::FireDue());
    EXPECT_EQ(t.ticks, (std::vector<int64_t>{1025}));
    system.AdvanceTime(100); // four periods late: one tick, then a whole period
    EXPECT_TRUE(ZTimer::FireDue());
    EXPECT_FALSE(ZTimer::FireDue());
    EXPECT_EQ(ZTimer::NextDue(), 1150);
    t.Start(50); // rearmed from now
    EXPECT_EQ(ZTimer::NextDue(), 1175);
    t.Start(3);
    EXPECT_EQ(t.GetPeriod(), ZTimer::kMinimumPeriod);
    t.Stop();
    t.Stop();
    system.AdvanceTime(1000);
    EXPECT_FALSE(ZTimer::FireDue());
    EXPECT_EQ(ZTimer::NextDue(), INT64_MAX);
    // The base timer runs its event.
    struct Receiver : ZEventReceiver {
        int n = 0;
        void On(ZTimerEventArgs&) { ++n; }
    } receiver;
    ZTimer plain;
    plain.OnTimerEvent.Connect(&receiver, &Receiver::On);
    plain.Start(10);
    system.AdvanceTime(10);
    EXPECT_EQ(system.ProcessPendingMessages(), 1);
    EXPECT_EQ(receiver.n, 1);
}

TEST_F(Loops, PendingMessagesAreBounded) {
    for (int i = 0; i < 2000; ++i)
        system.Inject(ZNativeEvent{ZNativeEvent::kUser, a.get()});
    EXPECT_EQ(system.ProcessPendingMessages(), 1024);
    EXPECT_EQ(system.ProcessPendingMessages(), 976);
    EXPECT_EQ(system.ProcessPendingMessages(), 0);
    // A run of paints and ticks stops after eleven.
    std::vector<std::unique_ptr<CountingTimer>> timers;
    for (int i = 0; i < 20; ++i) {
        timers.push_back(std::make_unique<CountingTimer>());
        timers.back()->Start(10);
    }
    system.AdvanceTime(10);
    EXPECT_EQ(system.ProcessPendingMessages(), 11);
    EXPECT_EQ(system.ProcessPendingMessages(), 9);
    // Events come first and do not count in the run that follows.
    system.AdvanceTime(10);
    system.Inject(ZNativeEvent{ZNativeEvent::kUser, a.get()});
    EXPECT_EQ(system.ProcessPendingMessages(), 12);
    EXPECT_EQ(system.ProcessPendingMessages(), 9);
    // Nothing while the windows are restyled.
    system.Inject(ZNativeEvent{ZNativeEvent::kUser, a.get()});
    --ZPendingMessageSwitch;
    EXPECT_EQ(system.ProcessPendingMessages(), 0);
    ++ZPendingMessageSwitch;
    EXPECT_EQ(system.ProcessPendingMessages(), 1);
}

TEST_F(Loops, AnIdleHeadlessModalLoopEndsWithResultTwo) {
    system.RunModalLoop(a.get());
    EXPECT_EQ(a->ModalResult, 2);
    // With a hook the loop goes on: here the clock moves until a timer ends it.
    b->ModalResult = 0;
    struct Ender : ZTimer {
        ZHeadlessWindowSystem* system;
        ZControl* window;
        void OnTimer() override { system->EndModalLoop(window, 9); }
    } ender;
    ender.system = &system;
    ender.window = b.get();
    ender.Start(100);
    int idle = 0;
    system.onIdle = [&](ZHeadlessWindowSystem& s, ZControl* modal) {
        EXPECT_EQ(modal, b.get());
        ++idle;
        s.AdvanceTime(10);
        return true;
    };
    system.RunModalLoop(b.get());
    EXPECT_EQ(b->ModalResult, 9);
    EXPECT_EQ(idle, 10);
}

// The outer dialog is closed (its loop ends as cancelled, 2) while an
// inner loop runs: the request waits for the outer loop, in both orders.
TEST_F(Loops, NestedModalLoopsEndInEitherOrder) {
    for (const bool outerFirst : {true, false}) {
        SCOPED_TRACE(outerFirst ? "outer first" : "inner first");
        a->ModalResult = b->ModalResult = 0;
        a->flags.running = true; // shown as a dialog
        std::vector<std::string> log;
        ZGuiRequests::Post([&] {
            if (outerFirst) system.Inject(ZNativeEvent{ZNativeEvent::kClose, a.get()});
            ZGuiRequests::Post([&] { system.EndModalLoop(b.get(), 7); });
            system.RunModalLoop(b.get());
            log.push_back("inner ended");
            if (!outerFirst) system.Inject(ZNativeEvent{ZNativeEvent::kClose, a.get()});
        });
        system.onIdle = [&](ZHeadlessWindowSystem&, ZControl* modal) {
            log.push_back(modal == a.get() ? "outer idle" : "inner idle");
            return false;
        };
        system.RunModalLoop(a.get());
        EXPECT_EQ(log, (std::vector<std::string>{"inner ended"}));
        EXPECT_EQ(a->ModalResult, 2);
        EXPECT_EQ(b->ModalResult, 7);
        EXPECT_EQ(system.GetModalDepth(), 0);
    }
}

// Threads that end one waiting loop at once: the loop ends with the code of
// one of them, handed over whole, and a later end changes nothing.
TEST_F(Loops, ThreadsEndingOneModalLoopHandOverOneCode) {
    for (int round = 0; round < 20; ++round) {
        a->ModalResult = 0;
        std::atomic<bool> go{false};
        std::vector<std::thread> enders;
        for (const int32_t code : {3, 4, 5})
            enders.emplace_back([&, code] {
                while (!go)
                    std::this_thread::yield();
                system.EndModalLoop(a.get(), code);
            });
        system.onIdle = [&](ZHeadlessWindowSystem& s, ZControl*) {
            go = true;
            return s.WaitForPosted(10000);
        };
        system.RunModalLoop(a.get());
        for (std::thread& ender : enders)
            ender.join();
        const int32_t result = a->ModalResult;
        EXPECT_TRUE(result >= 3 && result <= 5) << result;
        system.EndModalLoop(a.get(), 9);
        EXPECT_EQ(a->ModalResult, result);
        EXPECT_EQ(system.GetModalDepth(), 0);
    }
}

TEST_F(Loops, AWorkersQuestionIsAnsweredOnTheGuiThread) {
    ZControl::SetGuiThread(std::this_thread::get_id());
    std::thread::id answeredOn;
    std::atomic<int> answer{0};
    std::thread worker([&] {
        ZGuiRequests::Run([&] {
            answeredOn = std::this_thread::get_id();
            answer = 42;
        });
        system.EndModalLoop(a.get(), 1); // also from the worker: a posted event wakes the loop
    });
    system.onIdle = [](ZHeadlessWindowSystem& s, ZControl*) { return s.WaitForPosted(10000); };
    system.RunModalLoop(a.get());
    worker.join();
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(a->ModalResult, 1);
    // A failing request fails in the thread that asked.
    std::thread asker([&] {
        bool failed = false;
        try {
            ZGuiRequests::Run([] { throw ZException(ZString("No.")); });
        } catch (const ZException&) {
            failed = true;
        }
        EXPECT_TRUE(failed);
        system.QuitMessageLoop();
    });
    system.RunMessageLoop();
    asker.join();
}

// A worker that holds a lock while it waits for its request, and the GUI
// thread that wants that lock: the GUI thread serves the request while it
// waits, where it would otherwise wait for ever.
TEST_F(Loops, TheGuiThreadServesRequestsWhileItWaitsForALockTheAskerHolds) {
    ZControl::SetGuiThread(std::this_thread::get_id());
    ZCriticalSection section;
    std::atomic<bool> holding{false};
    std::thread::id servedOn;
    std::thread worker([&] {
        AcquireLock guard(section);
        holding = true;
        ZGuiRequests::Run([&] { servedOn = std::this_thread::get_id(); });
    });
    while (!holding)
        std::this_thread::yield();
    // Bounded: a deadlock fails the test instead of hanging the run.
    std::atomic<bool> locked{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 2000 && !locked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!locked) {
            std::fprintf(stderr, "the GUI thread never got the lock\n");
            std::abort();
        }
    });
    {
        AcquireLock guard(section);
        locked = true;
    }
    watchdog.join();
    worker.join();
    EXPECT_EQ(servedOn, std::this_thread::get_id());
    EXPECT_EQ(ZGuiRequests::Pending(), 0);
}

TEST_F(Loops, RecordsOfTheHeadlessSystem) {
    EXPECT_EQ(system.GetDescription().name.ToStdString(), "Headless window-system");
    EXPECT_EQ(system.GetWindowRect(a.get()), (ZRect{10, 10, 109, 59}));
    system.Maximize(a.get());
    system.Maximize(a.get()); // keeps the first remembered rectangle
    EXPECT_EQ(system.GetWindowRect(a.get()), system.workArea);
    system.Restore(a.get());
    EXPECT_EQ(system.GetWindowRect(a.get()), (ZRect{10, 10, 109, 59}));
    ZGenericControl embedded(&root, ZString("E"));
    system.CreateNativeWindow(&embedded, ZString("E"), false, ZPoint{300, 300}, ZSize{20, 20}, true);
    system.SetWindowRect(&embedded, ZRect{50, 50, 99, 89});
    EXPECT_EQ(system.GetWindowRect(&embedded), (ZRect{0, 0, 49, 39}));
    EXPECT_TRUE(system.SetCursorPosInWindow(a.get(), ZPoint{5, 6}));
    EXPECT_EQ(system.GetCursorPos(), (ZPoint{15, 16}));
    EXPECT_EQ(system.warps.size(), 1u);
    system.cursorMovingAllowed = false;
    EXPECT_FALSE(system.SetCursorPosInWindow(a.get(), ZPoint{0, 0}));
    system.cursorMovingAllowed = true;
    // A system that lets no program move the pointer refuses and counts it.
    system.refuseWarps = true;
    EXPECT_FALSE(system.SetCursorPosInWindow(a.get(), ZPoint{7, 8}));
    EXPECT_EQ(system.GetCursorPos(), (ZPoint{15, 16}));
    EXPECT_EQ(system.warps.size(), 1u);
    EXPECT_EQ(system.refusedWarps, 1);
    system.refuseWarps = false;
    // Without a record every operation is neutral.
    ZGenericControl bare(&root, ZString("N"));
    EXPECT_FALSE(system.IsWindowVisible(&bare));
    EXPECT_TRUE(system.GetWindowRect(&bare).IsEmpty());
    EXPECT_EQ(system.GetWindowDrawer(&bare), nullptr);
    ZBitmap shot;
    EXPECT_FALSE(system.GetScreenShot(&bare, shot));
    system.Show(&bare);
    EXPECT_FALSE(system.IsWindowVisible(&bare));
    system.DestroyNativeWindow(&embedded);
    EXPECT_EQ(ZWindowSystemBase::GetData(&embedded), nullptr);
}

std::vector<std::string> warnings;
void RecordWarning(const ZString& text) {
    warnings.push_back(text.ToStdString());
}

// A system whose graphics driver fails: windows fall back to software, for good.
TEST_F(Loops, AFailingOpenGLDriverSwitchesToSoftwareOnce) {
    struct Failing : ZHeadlessWindowSystem {
        int attempts = 0;
        bool AttachOpenGL(ZControl*, ZNativeWindowData&) override {
            ++attempts;
            throw ZException(ZString("No driver."));
        }
    } failing;
    const ZGlobalSettingValues saved = GlobalSettings();
    warnings.clear();
    const ZWarningHook old = SetWarningMessageHook(&RecordWarning);
    ZGenericControl c(&root, ZString("C")), d(&root, ZString("D"));
    failing.CreateNativeWindow(&c, ZString("C"), true, ZPoint(), ZSize{10, 10}, false);
    failing.CreateNativeWindow(&d, ZString("D"), true, ZPoint(), ZSize{10, 10}, false);
    SetWarningMessageHook(old);
    const int32_t enable = GlobalSettings().enableOpenGL;
    GlobalSettings() = saved;
    EXPECT_EQ(failing.attempts, 1);
    EXPECT_EQ(enable, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Sorry, your system is out of GPU resources.", 0), 0u);
    EXPECT_NE(warnings[0].find("\n\nInformation: No driver."), std::string::npos);
    EXPECT_NE(dynamic_cast<ZPaintContext*>(c.PaintContext.get()), nullptr);
    EXPECT_EQ(ZWindowSystemBase::GetData(&c)->openGLDrawer, nullptr);
}

TEST_F(Loops, OtherThreadsShowThroughTheLoopAndCountedCallsRefuseMessages) {
    ZControl::SetGuiThread(std::this_thread::get_id());
    std::thread([&] { system.Show(a.get()); }).join();
    EXPECT_FALSE(system.IsWindowVisible(a.get())); // until the GUI thread handles its messages
    EXPECT_EQ(system.ProcessPendingMessages(), 1);
    EXPECT_TRUE(system.IsWindowVisible(a.get()));

    // While another thread is inside a counted call, messages here are refused.
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, leave = false;
    std::thread holder([&] {
        ZMessageLoopCounter counted(system, true);
        std::unique_lock<std::mutex> lock(m);
        inside = true;
        cv.notify_all();
        cv.wait(lock, [&] { return leave; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return inside; });
    }
    std::string message;
    try {
        ZMessageLoopCounter check(system, false);
    } catch (const ZException& e) {
        message = e.GetMessage().ToStdString();
    }
    EXPECT_EQ(message, "MessageLoopCounter not available.");
    {
        std::lock_guard<std::mutex> lock(m);
        leave = true;
    }
    cv.notify_all();
    holder.join();
    ZMessageLoopCounter again(system, false); // nobody inside: allowed
}

} // namespace

// Ticks and requests are handled like messages: while another thread is
// inside a counted call of the window system they wait, then run.
TEST_F(Loops, TicksAndRequestsWaitWhileAnotherThreadIsInsideACountedCall) {
    CountingTimer t;
    t.Start(10);
    system.AdvanceTime(10);
    bool requestRan = false;
    std::mutex lock;
    std::condition_variable signal;
    bool inside = false, release = false;
    std::thread other([&] {
        ZMessageLoopCounter counted(system, true);
        std::unique_lock<std::mutex> guard(lock);
        inside = true;
        signal.notify_all();
        signal.wait(guard, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        signal.wait(guard, [&] { return inside; });
    }
    EXPECT_FALSE(system.ProcessOneItem());
    EXPECT_TRUE(t.ticks.empty());
    t.Stop();
    ZGuiRequests::Post([&] { requestRan = true; });
    EXPECT_FALSE(system.ProcessOneItem());
    EXPECT_FALSE(requestRan);
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    signal.notify_all();
    other.join();
    t.Start(10);
    system.AdvanceTime(10);
    EXPECT_TRUE(system.ProcessOneItem());
    EXPECT_EQ(t.ticks.size(), 1u);
    EXPECT_TRUE(system.ProcessOneItem());
    EXPECT_TRUE(requestRan);
}
