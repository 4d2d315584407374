/*
 * Drives events, their pending queue and their receivers through attaching, posting, cancelling,
 * running and destruction, mostly judged by a shared log of strings. The fixture holds the queue
 * and the log; a test attaches recorders to events, runs them directly or through
 * queue.ExecuteAll(), then compares what was logged and in which order. Events, receivers and
 * queue are linked to one another, so many tests destroy one of them while the others still refer
 * to it. The plain tests further down cover captions that share a counted block, boolean bindings
 * and commands, and do without the fixture.
 */
#include "base/ZCaption.h"
#include "base/ZCommand.h"
#include "base/ZEvent.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The queue pointer that decides between running and posting is inherited; value only lets the log
// tell one call from another.
struct TestArgs : ZEventArgs {
    int value = 0;
};

// With the default null queue, Execute runs the handlers at once; with a queue, it posts the call
// instead.
TestArgs MakeArgs(int value, ZPendingEventQueue* queue = nullptr) {
    TestArgs a;
    a.queue = queue;
    a.value = value;
    return a;
}

using Log = std::vector<std::string>;

// Writes "a:1" from OnEvent and "a other:1" from Other, so an expected log names receiver, method
// and record at once. The log is held by reference and must outlive the recorder.
class Recorder : public ZEventReceiver {
public:
    Recorder(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnEvent(const TestArgs& a) {
        log_.push_back(name_ + ":" + std::to_string(a.value));
        // Runs after the entry is logged, so a handler that throws or destroys its event still
        // leaves its own line.
        if (action) action();
    }
    // Takes a non-const reference where OnEvent takes a const one, so both handler signatures pass
    // through Attach and Connect.
    void Other(TestArgs& a) { log_.push_back(name_ + " other:" + std::to_string(a.value)); }
    std::function<void()> action;

private:
    Log& log_;
    std::string name_;
};

// The event bookkeeping runs under the real global lock here.
class ZEventTest : public ::testing::Test {
protected:
    // The fixture's queue is built before this call and destroyed after TearDown has switched the
    // flag off; events local to a test body live entirely while it is on.
    void SetUp() override { SetLibraryInitialized(true); }
    void TearDown() override { SetLibraryInitialized(false); }

    ZPendingEventQueue queue; // outlives the events of each test
    Log log;
};

// Attaching the same receiver and method twice makes two entries, hence a:1 twice. Connect skips a
// pair that is present already, but b with another method is a new pair and gets its own entry.
TEST_F(ZEventTest, AttachCallsEveryEntryConnectOnlyOnce) {
    ZEvent<TestArgs> event;
    Recorder a(log, "a"), b(log, "b");
    event.Attach(&a, &Recorder::OnEvent);
    event.Attach(&a, &Recorder::OnEvent);
    event.Connect(&b, &Recorder::OnEvent);
    event.Connect(&b, &Recorder::OnEvent);
    event.Connect(&b, &Recorder::Other);
    EXPECT_TRUE(event.ExecuteImmediately(MakeArgs(1)));
    EXPECT_EQ(log, (Log{"a:1", "a:1", "b:1", "b other:1"}));
    // Counts events, not entries: a has two entries in one event and the count is 1.
    EXPECT_EQ(a.ConnectedEventCount(), 1);
}

TEST_F(ZEventTest, ExecuteRunsAtOnceWithoutQueueAndPostsWithOne) {
    ZEvent<TestArgs> event;
    Recorder a(log, "a");
    event.Attach(&a, &Recorder::OnEvent);
    EXPECT_TRUE(event.Execute(MakeArgs(1)));
    // This record carries a queue, so true means posted, not run: the log still holds a:1 alone
    // until ExecuteAll.
    EXPECT_TRUE(event.Execute(MakeArgs(2, &queue)));
    EXPECT_EQ(log, (Log{"a:1"}));
    EXPECT_EQ(event.GetQueue(), &queue);
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:1", "a:2"}));
}

TEST_F(ZEventTest, PostedCallsRunInPostingOrderWithTheirOwnRecords) {
    ZEvent<TestArgs> event;
    Recorder a(log, "a");
    event.Attach(&a, &Recorder::OnEvent);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(event.Post(&queue, MakeArgs(i)));
    // Each Post adds one call to the event and one entry to the queue, and the two counts must
    // fall together when the queue runs.
    EXPECT_EQ(event.PendingCount(), 3);
    EXPECT_EQ(queue.Count(), 3);
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:1", "a:2", "a:3"}));
    EXPECT_EQ(event.PendingCount(), 0);
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(ZEventTest, PostWithoutHandlersOrQueueQueuesNothing) {
    ZEvent<TestArgs> event;
    // Without a handler nothing may be queued, even though the queue is valid; the Post further
    // down has a handler but no queue and is refused as well.
    EXPECT_FALSE(event.Post(&queue, MakeArgs(1)));
    EXPECT_FALSE(event.PostOnce(&queue, MakeArgs(1)));
    Recorder a(log, "a");
    event.Attach(&a, &Recorder::OnEvent);
    EXPECT_FALSE(event.Post(nullptr, MakeArgs(1)));
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(event.PendingCount(), 0);
    EXPECT_FALSE(ZEvent<TestArgs>().ExecuteImmediately(MakeArgs(1)));
}

TEST_F(ZEventTest, PostOnceKeepsASinglePendingCall) {
    ZEvent<TestArgs> event;
    Recorder a(log, "a");
    event.Attach(&a, &Recorder::OnEvent);
    EXPECT_TRUE(event.PostOnce(&queue, MakeArgs(1)));
    // True although nothing is added: one call is pending already and keeps its own record, so
    // value 2 never reaches the handler.
    EXPECT_TRUE(event.PostOnce(&queue, MakeArgs(2)));
    EXPECT_EQ(event.PendingCount(), 1);
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST_F(ZEventTest, CancelPendingDropsCallsAndQueueEntries) {
    ZEvent<TestArgs> event, other;
    Recorder a(log, "a");
    event.Attach(&a, &Recorder::OnEvent);
    other.Attach(&a, &Recorder::OnEvent);
    event.Post(&queue, MakeArgs(1));
    other.Post(&queue, MakeArgs(2));
    event.Post(&queue, MakeArgs(3));
    // Takes out entries 1 and 3, which lie on both sides of the other event's entry. That one must
    // stay, which is why the queue count is 1 and a:2 still runs.
    event.CancelPending();
    EXPECT_EQ(event.PendingCount(), 0);
    EXPECT_EQ(queue.Count(), 1);
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:2"}));
}

TEST_F(ZEventTest, DestroyedReceiverIsLeftOutOfPendingCalls) {
    ZEvent<TestArgs> event;
    Recorder a(log, "a");
    auto b = std::make_unique<Recorder>(log, "b");
    event.Attach(b.get(), &Recorder::OnEvent);
    event.Attach(&a, &Recorder::OnEvent);
    event.Attach(b.get(), &Recorder::Other);
    event.Post(&queue, MakeArgs(1));
    // b has an entry before and one after that of a, with a call already posted. Its destructor
    // removes both, bringing the handler count from 3 to 1, and the pending run reaches a alone.
    b.reset();
    EXPECT_EQ(event.HandlerCount(), 1);
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST_F(ZEventTest, DestroyedEventLeavesQueueAndReceivers) {
    Recorder a(log, "a");
    ZEvent<TestArgs> kept;
    kept.Attach(&a, &Recorder::OnEvent);
    {
        ZEvent<TestArgs> dropped;
        dropped.Attach(&a, &Recorder::Other);
        dropped.Post(&queue, MakeArgs(1));
        // Posted between the two calls of the other event, so that event's destructor has to pick
        // its entries out of the queue instead of cutting off one end.
        kept.Post(&queue, MakeArgs(2));
        dropped.Post(&queue, MakeArgs(3));
        EXPECT_EQ(a.ConnectedEventCount(), 2);
    }
    // The closing brace destroyed one of the two events, which took its link to the receiver and
    // two of the three queue entries with it.
    EXPECT_EQ(a.ConnectedEventCount(), 1);
    EXPECT_EQ(queue.Count(), 1);
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:2"}));
}

TEST_F(ZEventTest, HandlerExceptionsDoNotStopTheRun) {
    // Static, so the hook's lambda can reach it without a capture; it outlives a run of the test
    // and is therefore cleared first.
    static std::vector<std::string> reports;
    reports.clear();
    // The hook is shared by the whole process, so the earlier one is kept here and put back at the
    // end.
    ZUnknownExceptionHook previous =
        SetUnknownExceptionHook([](const ZString& t) { reports.push_back(t.ToStdString()); });
    ZEvent<TestArgs> event;
    Recorder thrower(log, "t"), other(log, "o"), alien(log, "x");
    // Two kinds of exception are told apart: a ZException is swallowed silently, while anything
    // else is reported through the hook.
    thrower.action = [] { throw ZException(ZString("boom"), 0); };
    alien.action = [] { throw std::runtime_error("alien"); };
    event.Attach(&thrower, &Recorder::OnEvent);
    // The only handler threw, so the result is false. The next run returns true, since a handler
    // after the two throwing ones completes.
    EXPECT_FALSE(event.ExecuteImmediately(MakeArgs(1)));
    event.Attach(&alien, &Recorder::OnEvent);
    event.Attach(&other, &Recorder::OnEvent);
    EXPECT_TRUE(event.ExecuteImmediately(MakeArgs(2)));
    event.Post(&queue, MakeArgs(3));
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"t:1", "t:2", "x:2", "o:2", "t:3", "x:3", "o:3"}));
    // One report for each of the two runs in which alien took part, naming the direct and the
    // pending path. The three throws of thrower left none.
    EXPECT_EQ(reports, (std::vector<std::string>{"SYSTEM EXCEPTION! ZEvent::ExecuteImmediately",
                                                 "SYSTEM EXCEPTION! ZEvent::ExecutePendingEvent"}));
    SetUnknownExceptionHook(previous);
}

TEST_F(ZEventTest, HandlerAttachedDuringRunWaitsForTheNextRun) {
    ZEvent<TestArgs> event;
    Recorder a(log, "a"), late(log, "late");
    // Adds an entry to the list that is being run; the run in progress must not reach it, so no
    // late:1 appears.
    a.action = [&] { event.Attach(&late, &Recorder::OnEvent); };
    event.Attach(&a, &Recorder::OnEvent);
    event.ExecuteImmediately(MakeArgs(1));
    EXPECT_EQ(log, (Log{"a:1"}));
    // Otherwise the second run would attach late once more, as Attach does not filter duplicates.
    a.action = nullptr;
    event.ExecuteImmediately(MakeArgs(2));
    EXPECT_EQ(log, (Log{"a:1", "a:2", "late:2"}));
}

// Handlers that remove handlers mid-run: the removed ones are not called, the
// others are neither skipped nor repeated.
TEST_F(ZEventTest, RunFollowsRemovalsMadeByItsHandlers) {
    // The action gets the event, the recorders in attach order a, b, c, d, and the owner of c, so
    // that it can destroy c as well as disconnect it.
    struct Case {
        const char* what;
        std::function<void(ZEvent<TestArgs>&, Recorder* [4], std::unique_ptr<Recorder>&)> action; // run by b
        Log expected;
    };
    // b stands second of four, so the cases remove entries behind, at and ahead of the current
    // position. When a is removed, c moves from index 2 to index 1; a run that simply went on with
    // index 2 would skip c and log only a, b and d.
    const Case cases[] = {
        {"b disconnects itself",
         [](auto& e, Recorder* r[4], auto&) { e.Disconnect(r[1]); },
         {"a:1", "b:1", "c:1", "d:1"}},
        {"b disconnects a",
         [](auto& e, Recorder* r[4], auto&) { e.Disconnect(r[0]); },
         {"a:1", "b:1", "c:1", "d:1"}},
        {"b disconnects c",
         [](auto& e, Recorder* r[4], auto&) { e.Disconnect(r[2]); },
         {"a:1", "b:1", "d:1"}},
        {"b destroys c", [](auto&, Recorder* [4], auto& owned) { owned.reset(); }, {"a:1", "b:1", "d:1"}},
        {"b disconnects everyone",
         [](auto& e, Recorder* r[4], auto&) {
             // Empties the list under the running call, which then has to end after b:1.
             for (int i = 0; i < 4; ++i)
                 e.Disconnect(r[i]);
         },
         {"a:1", "b:1"}},
    };
    for (const Case& c : cases) {
        log.clear();
        ZEvent<TestArgs> event;
        Recorder a(log, "a"), b(log, "b"), d(log, "d");
        auto owned = std::make_unique<Recorder>(log, "c");
        // Plain pointers in attach order. Entry 2 dangles once the owner is reset, so an action
        // that destroys c must not use it afterwards.
        Recorder* all[4] = {&a, &b, owned.get(), &d};
        for (Recorder* r : all)
            event.Attach(r, &Recorder::OnEvent);
        // The name c means the table row here, not the recorder that logs as "c".
        b.action = [&] { c.action(event, all, owned); };
        event.ExecuteImmediately(MakeArgs(1));
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(ZEventTest, HandlerThatDestroysItsEventEndsTheRun) {
    auto event = std::make_unique<ZEvent<TestArgs>>();
    Recorder a(log, "a"), b(log, "b");
    // Destroys the event from inside its own handler, while the queue is still executing one of
    // its calls. Nothing after this may touch the event, so b is not called.
    a.action = [&] { event.reset(); };
    event->Attach(&a, &Recorder::OnEvent);
    event->Attach(&b, &Recorder::OnEvent);
    event->Post(&queue, MakeArgs(1));
    // Still waiting when the event dies. Its entry has to leave the queue too, so neither receiver
    // sees value 2 and the count ends at 0.
    event->Post(&queue, MakeArgs(2));
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:1"}));
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(a.ConnectedEventCount(), 0);
    EXPECT_EQ(b.ConnectedEventCount(), 0);
}

TEST_F(ZEventTest, ExecuteAllRunsOnlyTheEntriesItFound) {
    ZEvent<TestArgs> first, second;
    Recorder a(log, "a"), b(log, "b");
    bool reposted = false;
    a.action = [&] {
        // Posts into the queue that is being drained. The flag limits this to one call; without it
        // every run of a would post another.
        if (!reposted) first.Post(&queue, MakeArgs(9));
        reposted = true;
    };
    first.Attach(&a, &Recorder::OnEvent);
    second.Attach(&b, &Recorder::OnEvent);
    first.Post(&queue, MakeArgs(1));
    second.Post(&queue, MakeArgs(2));
    // Two entries were there at the start, 1 and 2, and only these run; 9 waits for the next
    // ExecuteAll.
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:1", "b:2"}));
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:1", "b:2", "a:9"}));
}

TEST_F(ZEventTest, ExecuteAllReachesLaterEntriesWhenEntriesAheadWereRemoved) {
    ZEvent<TestArgs> first, cancelled, third;
    Recorder a(log, "a");
    a.action = [&] {
        // True in the first handler run only, because the recorder logs before it calls its
        // action.
        if (log.size() == 1) {
            cancelled.CancelPending();
            third.Post(&queue, MakeArgs(4));
        }
    };
    for (auto* e : {&first, &cancelled, &third})
        e->Attach(&a, &Recorder::OnEvent);
    first.Post(&queue, MakeArgs(1));
    cancelled.Post(&queue, MakeArgs(2));
    third.Post(&queue, MakeArgs(3));
    // Three entries at the start; the first handler cancels 2 and posts 4. Three calls still run
    // in this one pass, so 4 is reached here, unlike the reposted 9 in the test above.
    queue.ExecuteAll();
    EXPECT_EQ(log, (Log{"a:1", "a:3", "a:4"}));
}

TEST_F(ZEventTest, ReceiverDisconnectAllEmptiesEveryEvent) {
    ZEvent<TestArgs> e1, e2;
    Recorder a(log, "a"), b(log, "b");
    e1.Attach(&a, &Recorder::OnEvent);
    e2.Attach(&a, &Recorder::OnEvent);
    e2.Attach(&b, &Recorder::OnEvent);
    // Works from the receiver's side: a leaves both events in one call, while the entry of b in
    // the second event stays.
    a.DisconnectAll();
    EXPECT_EQ(a.ConnectedEventCount(), 0);
    EXPECT_EQ(e1.HandlerCount(), 0);
    EXPECT_EQ(e2.HandlerCount(), 1);
}

TEST_F(ZEventTest, WorkersPostWhileTheGuiThreadDrains) {
    ZEvent<TestArgs> event;
    std::atomic<int> sum{0};
    // A local class cannot use the automatic variables of its function, so the counter is reached
    // through a pointer set below.
    struct Summer : ZEventReceiver {
        std::atomic<int>* sum;
        void OnEvent(const TestArgs& a) { *sum += a.value; }
    } summer;
    summer.sum = &sum;
    event.Attach(&summer, &Summer::OnEvent);
    // Four workers post 250 calls of value 1 each, so the sum equals the number of calls
    // delivered, 1000 in the end.
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                event.Post(&queue, MakeArgs(1));
        });
    // Drains while the workers are still posting. A lost call would show as a loop that never
    // ends, not as a failed check.
    while (sum.load() < 1000)
        queue.ExecuteAll();
    for (auto& w : workers)
        w.join();
    // The loop also stops above 1000, so this equality is what catches a call delivered twice.
    EXPECT_EQ(sum.load(), 1000);
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(ZEventTest, LazyEventNeverMadeActsAsAnEventWithoutHandlers) {
    ZLazyEvent<TestArgs> event;
    Recorder a(log, "a");
    // A named record, so ExecuteImmediately is tried with an lvalue here and with a temporary
    // further down.
    TestArgs args = MakeArgs(1);
    EXPECT_FALSE(event.Execute(MakeArgs(1)));
    EXPECT_FALSE(event.Execute(MakeArgs(2, &queue)));
    EXPECT_FALSE(event.Post(&queue, MakeArgs(3)));
    EXPECT_FALSE(event.PostOnce(&queue, MakeArgs(4)));
    EXPECT_FALSE(event.ExecuteImmediately(args));
    EXPECT_FALSE(event.ExecuteImmediately(MakeArgs(5)));
    // With no event behind it there is nothing to cancel or disconnect, and neither call may
    // create one just to find that out.
    event.CancelPending();
    event.Disconnect(&a);
    EXPECT_EQ(event.HandlerCount(), 0);
    EXPECT_FALSE(event.HasHandlers());
    EXPECT_EQ(event.PendingCount(), 0);
    EXPECT_EQ(event.GetQueue(), nullptr);
    // None of that made the event.
    EXPECT_EQ(event.Find(), nullptr);
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(a.ConnectedEventCount(), 0);
}

TEST_F(ZEventTest, LazyEventBehavesAsItsEventOnceAHandlerIsAttached) {
    Recorder a(log, "a");
    auto b = std::make_unique<Recorder>(log, "b");
    {
        ZLazyEvent<TestArgs> event;
        event.Attach(&a, &Recorder::OnEvent);
        ASSERT_NE(event.Find(), nullptr);
        // Remembers the address: later calls to Connect, Attach and Get must keep using this event
        // and not replace it.
        ZEvent<TestArgs>* made = event.Find();
        event.Connect(&a, &Recorder::OnEvent); // already there
        event.Attach(b.get(), &Recorder::Other);
        EXPECT_EQ(event.Find(), made);
        EXPECT_EQ(&event.Get(), made);
        // The entries are a with OnEvent and b with Other; the Connect in between found its pair
        // present and added nothing.
        EXPECT_EQ(event.HandlerCount(), 2);
        EXPECT_TRUE(event.Execute(MakeArgs(1)));
        EXPECT_TRUE(event.Post(&queue, MakeArgs(2)));
        EXPECT_TRUE(event.PostOnce(&queue, MakeArgs(3))); // one is pending already
        EXPECT_EQ(event.PendingCount(), 1);
        EXPECT_EQ(event.GetQueue(), &queue);
        // Destroyed while call 2 is pending, so the log later shows a:2 but no "b other:2".
        b.reset();
        queue.ExecuteAll();
        EXPECT_TRUE(event.Post(&queue, MakeArgs(4)));
        event.CancelPending();
        EXPECT_EQ(queue.Count(), 0);
        // Left pending when the scope closes. The empty queue below and the missing a:5 show that
        // the destructor dropped it.
        EXPECT_TRUE(event.Post(&queue, MakeArgs(5)));
        EXPECT_EQ(a.ConnectedEventCount(), 1);
    }
    // The destroyed event left the queue and its receiver.
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(a.ConnectedEventCount(), 0);
    EXPECT_EQ(log, (Log{"a:1", "b other:1", "a:2"}));

    // A handler that destroys the lazy event ends the run.
    auto event = std::make_unique<ZLazyEvent<TestArgs>>();
    Recorder c(log, "c"), d(log, "d");
    c.action = [&] { event.reset(); };
    event->Attach(&c, &Recorder::OnEvent);
    event->Attach(&d, &Recorder::OnEvent);
    log.clear();
    // True although the event no longer exists on return: c ran before it destroyed the event, and
    // d was not reached.
    EXPECT_TRUE(event->Execute(MakeArgs(6)));
    EXPECT_EQ(log, (Log{"c:6"}));
    EXPECT_EQ(c.ConnectedEventCount(), 0);
    EXPECT_EQ(d.ConnectedEventCount(), 0);
    // Disconnecting a receiver that was never attached leaves the others.
    ZLazyEvent<TestArgs> other;
    other.Attach(&d, &Recorder::OnEvent);
    other.Disconnect(&c);
    EXPECT_EQ(other.HandlerCount(), 1);
    // Removing the one entry left also clears the receiver's own link, hence the event count of 0.
    other.Disconnect(&d);
    EXPECT_EQ(other.HandlerCount(), 0);
    EXPECT_EQ(d.ConnectedEventCount(), 0);
}

TEST_F(ZEventTest, ThreadsAttachingToOneLazyEventMakeItOnce) {
    ZLazyEvent<TestArgs> event;
    std::vector<std::unique_ptr<Recorder>> receivers;
    // All receivers exist before the first thread starts, so the threads only read the vector and
    // it cannot reallocate under them.
    for (int i = 0; i < 8; ++i)
        receivers.push_back(std::make_unique<Recorder>(log, "r"));
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it; the references stay
    // valid since the threads are joined below.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { event.Attach(receivers[(size_t)i].get(), &Recorder::Other); });
    for (std::thread& t : threads)
        t.join();
    // All eight entries must sit in a single event. If two threads had each made one, the handlers
    // attached to the event that lost would be missing here.
    EXPECT_EQ(event.HandlerCount(), 8);
}

// Copying shares one block and raises its count to 2. The first change through copy gives it a
// block of its own, so first keeps "Install" with alignment 3 and both counts become 1.
TEST(ZCaptionPtr, CopiesShareUntilOneChanges) {
    ZCaptionPtr first("Install", 3);
    ZCaptionPtr copy(first);
    EXPECT_TRUE(copy.SharesWith(first));
    EXPECT_EQ(first.ShareCount(), 2);
    copy.SetText(ZString("Remove"), 4);
    EXPECT_FALSE(copy.SharesWith(first));
    EXPECT_EQ(first->text, "Install");
    EXPECT_EQ(first->textAlignment, 3);
    EXPECT_EQ(copy->text, "Remove");
    EXPECT_EQ(first.ShareCount(), 1);
    EXPECT_EQ(copy.ShareCount(), 1);
}

TEST(ZCaptionPtr, ContentIsClonedWithTheCaption) {
    struct Content : ZCaptionContent {
        int v = 0;
        // Copies the whole derived object, v included. The casts below rely on the clone having
        // the same type as the original.
        std::unique_ptr<ZCaptionContent> Clone() const override { return std::make_unique<Content>(*this); }
    };
    ZCaptionPtr first;
    auto c = std::make_unique<Content>();
    c->v = 7;
    first.Edit().SetContent(std::move(c));
    ZCaptionPtr copy = first;
    // Edit makes the shared caption private and clones its content, so writing 8 here must leave
    // the 7 in first.
    static_cast<Content&>(*copy.Edit().content).v = 8;
    EXPECT_EQ(static_cast<const Content&>(*first->content).v, 7);
    ZCaptionPtr moved(std::move(copy));
    // After the move no block is held, which counts as 0 sharers, yet reading through the pointer
    // still gives an empty text.
    EXPECT_EQ(copy.ShareCount(), 0);
    EXPECT_TRUE(copy->text.IsEmpty());
    // A moved-from caption can be edited again: the icon set here is read back on the next line.
    copy.SetStdIcon(2, 1);
    EXPECT_EQ(copy->stdIcon, 2);
    EXPECT_EQ(ZCaptionPtr::FromStdIcon(4)->stdIcon, 4);
    // A finished formatter converts directly to a caption, which takes the filled-in text.
    EXPECT_EQ(ZCaptionPtr(ZFormatter("Installed version {0}").Arg(ZString("17"))).Get().text,
              "Installed version 17");
}

// A block in a caller's memory goes back there once, when the last holder
// lets go, on whatever thread; a private copy made by Edit is the heap's.
// Alike whether the memory's calls make it or the caller writes the caption
// in place; a caption whose writing fails gives its block back at once.
TEST(ZCaptionPtr, ABlockInGivenMemoryGoesBackWithItsLastHolder) {
    // Static, so the lambdas can count without captures; atomic, because one block is given back
    // on another thread.
    static std::atomic<int> taken{0}, given{0};
    static std::atomic<size_t> givenBytes{0};
    static const ZCaptionPtr::BlockMemory memory{[](size_t bytes) -> void* {
                                                     ++taken;
                                                     return ::operator new(bytes);
                                                 },
                                                 [](void* p, size_t bytes) {
                                                     ++given;
                                                     givenBytes = bytes;
                                                     ::operator delete(p);
                                                 }};
    using Make = ZCaptionPtr (*)(const char* text, int32_t alignment);
    const Make byCalls = [](const char* text, int32_t alignment) {
        return ZCaptionPtr(ZString::FromNarrow(text), alignment, memory);
    };
    const Make inPlace = [](const char* text, int32_t alignment) {
        // The writer receives a caption already built with its defaults, which the checks confirm
        // before text and alignment are filled in.
        return ZCaptionPtr(ZCaptionPtr::InBlock{}, memory.take, memory.give, [&](ZCaption& caption) {
            EXPECT_TRUE(caption.text.IsEmpty());
            EXPECT_EQ(caption.textAlignment, ZCaption::kDefaultTextLayout);
            EXPECT_EQ(caption.content, nullptr);
            caption.text = ZString::FromNarrow(text);
            caption.textAlignment = alignment;
        });
    };
    for (const Make make : {byCalls, inPlace}) {
        SCOPED_TRACE(make == byCalls ? "by the memory's calls" : "written in place");
        // The counters are static and shared by both ways of making a block, so each pass has to
        // start from zero.
        taken = given = 0;
        givenBytes = 0;
        {
            ZCaptionPtr first = make("Take 1", 3);
            EXPECT_EQ(first->text, "Take 1");
            EXPECT_EQ(first->textAlignment, 3);
            ZCaptionPtr copy(first);
            copy.SetText(ZString("Take 2"), 4); // private now, from the heap
            EXPECT_EQ(first->text, "Take 1");
            EXPECT_EQ(copy->text, "Take 2");
            ZCaptionPtr shared = first;
            // The block has two holders here, first and shared, as copy left it with its SetText.
            // One letting go must not give it back.
            first = ZCaptionPtr();
            EXPECT_EQ(given, 0) << "a holder still shares the block";
            // The move makes the thread's held the last holder, and the assignment inside the
            // thread gives the block back there. The lambda is mutable because a moved-in capture
            // is const otherwise.
            std::thread([held = std::move(shared)]() mutable { held = ZCaptionPtr(); }).join();
            EXPECT_EQ(given, 1);
            EXPECT_EQ(givenBytes, ZCaptionPtr::kBlockBytes);
            ZCaptionPtr alone = make("Take 3", 0);
            alone.Edit().text = ZString("Take 4"); // not shared: changed where it lies
            EXPECT_EQ(alone->text, "Take 4");
        }
        // Only "Take 1" and "Take 3" came from the given memory. The private block of copy is not
        // counted, and the unshared edit to "Take 4" took no new one.
        EXPECT_EQ(taken, 2);
        EXPECT_EQ(given, 2);
    }
    given = 0;
    // The writer throws after its block was taken: the block goes back exactly once and the
    // exception still reaches the caller.
    EXPECT_THROW(ZCaptionPtr(ZCaptionPtr::InBlock{}, memory.take, memory.give,
                             [](ZCaption&) { throw std::runtime_error("no caption"); }),
                 std::runtime_error);
    EXPECT_EQ(given, 1);
}

TEST(ZBoolBinding, CopyOfOwnValueStaysPrivateAndSharedFlagStaysShared) {
    ZBoolBinding own(true);
    // A binding with its own value is copied by value, so setting the copy to false leaves the
    // original true.
    ZBoolBinding ownCopy(own);
    EXPECT_TRUE(ownCopy.UsesOwnValue());
    EXPECT_TRUE(ownCopy.Get());
    ownCopy.Set(false);
    EXPECT_TRUE(own.Get());

    ZBoolBinding unset;
    unset.value = true; // not marked as set: not carried over
    EXPECT_FALSE(ZBoolBinding(unset).Get());

    bool flag = false;
    ZBoolBinding shared(&flag);
    // Here the copy carries the address of flag, so a write through it is seen by flag and by the
    // first binding alike.
    ZBoolBinding sharedCopy = shared;
    sharedCopy.Set(true);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(shared.Get());
}

TEST(ZCommand, CheckStateReadsAndWritesTheBoundFlag) {
    bool flag = true;
    ZCommand bound(ZString("CheckVST"), ZCaptionPtr("VST"), true, ZBoolBinding(&flag));
    EXPECT_TRUE(bound.IsChecked());
    bound.SetChecked(false); // as loading a saved state does
    EXPECT_FALSE(flag);

    // The command copies this binding's own value, so unchecking the command cannot reach back
    // into it.
    ZBoolBinding initial(true);
    ZCommand own(ZString("Own"), ZCaptionPtr("Own"), false, initial);
    own.SetChecked(false);
    EXPECT_TRUE(initial.Get());
    EXPECT_FALSE(own.IsChecked());
}

TEST(ZCommand, StartsWithItsDefaults) {
    ZCaptionPtr caption("Go");
    ZCommand checkable(ZString("go"), caption, true);
    ZCommand plain(ZString("stop"), caption, false);
    EXPECT_TRUE(checkable.caption.SharesWith(caption));
    // 0xF3 and 0xD3 differ only in bit 0x20, the one that follows the checkable argument.
    EXPECT_EQ(checkable.flags, 0xF3);
    EXPECT_EQ(plain.flags, 0xD3);
    EXPECT_TRUE(checkable.IsCheckable());
    EXPECT_FALSE(plain.IsCheckable());
    EXPECT_EQ(plain.flags2, 1);
    EXPECT_EQ(plain.color.value, 0x00808080u);
    EXPECT_EQ(plain.maximumWidth, 2147483647);
    EXPECT_TRUE(plain.secondState.valueSet);
    EXPECT_FALSE(plain.secondState.Get());
    EXPECT_FALSE(plain.onCaption.SharesWith(caption));
    for (const ZTaggedSlot& s : plain.slots)
        EXPECT_EQ(s.tag, -1);
}

TEST(ZCommand, ClearsOwnedSlotsAndFiresItsAction) {
    static int deleted = 0;
    struct Tagged : ZTaggedObject {
        ~Tagged() override { ++deleted; }
    };
    Log log;
    {
        ZCommand cmd(ZString("go"), ZCaptionPtr("Go"));
        // The last field decides who deletes: true hands the object to the command, false in the
        // next slot leaves it to its own scope, although both slots carry the same kOwned tag
        // kind.
        cmd.slots[0] = {0x44574433, ZTaggedSlot::kOwned, new Tagged, true};
        Tagged kept;
        cmd.slots[1] = {0x45444343, ZTaggedSlot::kOwned, &kept, false};
        struct Action : ZEventReceiver {
            Log* log;
            void Run(ZCommandEventArgs& a) { log->push_back(a.command->name.ToStdString()); }
        } action;
        action.log = &log;
        cmd.OnExecute.Attach(&action, &Action::Run);
        // No queue is set, so Execute runs the handler at once and the log is filled before the
        // scope ends.
        ZCommandEventArgs args;
        args.command = &cmd;
        EXPECT_TRUE(cmd.OnExecute.Execute(args));
        // Reset last, so only destructions at the brace are counted. Locals go in reverse order:
        // kept dies before cmd, whose second slot still points to it and must not be followed.
        deleted = 0;
    }
    EXPECT_EQ(log, (Log{"go"}));
    EXPECT_EQ(deleted, 2); // the owned one by the command, the other at its own scope's end
}

} // namespace
