/*
 * Checks how key presses become handler calls: an event holds entries of key, modifiers, phase and
 * receiver, PostMatching queues one record when an entry fits, and the handlers run later, when
 * the queue or the event is drained. Payloads that count their own deletion show who owns what: an
 * entry keeps its payload for life, a record gives up its own after one run. Later tests take away
 * controls, receivers and entries and check that queue, counts and connections follow.
 */
#include "gui/tree/ZShortcutEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/tree/ZControl.h"
#include "tests/support/CatchException.h"

namespace {

constexpr int32_t kKeyS = 'S';

// The count lives outside the object so that a test can read it after the deletion; the int must
// outlive the payload.
struct Payload : ZTaggedObject {
    explicit Payload(int id, int* deaths) : id(id), deaths(deaths) {}
    ~Payload() override { ++*deaths; }
    int id;
    int* deaths;
};

struct Handlers : ZEventReceiver {
    std::vector<int> calls; // payload id, or 0 without one
    void First(ZShortcutArgs& a) { calls.push_back(a.payload ? static_cast<Payload*>(a.payload)->id : 0); }
    // The added 100 tells the two handlers apart in one list: payload 2 gives 2 from First and 102
    // from Second.
    void Second(ZShortcutArgs& a) {
        calls.push_back(100 + (a.payload ? static_cast<Payload*>(a.payload)->id : 0));
    }
};

// The modifiers byte also carries held mouse buttons, so a case can mix both kinds of bits; the
// phase is late unless a test names another.
ZShortcutArgs Key(int32_t key, uint8_t buttons, uint8_t phase = ZShortcutEvent::kPhaseLate) {
    ZShortcutArgs r;
    r.key = key;
    r.modifiers = buttons;
    r.phase = phase;
    return r;
}

TEST(ShortcutEvent, ExactAndAtLeastModifiers) {
    struct Case {
        uint8_t entry;
        bool atLeast;
        uint8_t held;
        bool matches;
    } cases[] = {
        {kModifierCtrl, true, kModifierCtrl | kModifierShift, true},
        {kModifierCtrl, false, kModifierCtrl | kModifierShift, false},
        {kModifierCtrl, false, kModifierCtrl, true},
        {kModifierCtrl, false, kModifierCtrl | kButtonLeft, true}, // a held mouse button does not count
        {kModifierCtrl | kModifierAlt, true, kModifierCtrl, false},
        {0, false, 0, true},
    };
    for (const Case& c : cases) {
        ZPendingEventQueue queue;
        Handlers h;
        ZShortcutEvent event;
        event.AddEntry(kKeyS, c.entry, c.atLeast, ZShortcutEvent::kPhaseLate, nullptr, &h, &Handlers::First);
        EXPECT_EQ(event.PostMatching(&queue, Key(kKeyS, c.held)), c.matches)
            << (int)c.entry << " " << (int)c.held;
        // PostMatching only queues; the handler runs in this drain.
        queue.ExecuteAll();
        EXPECT_EQ(h.calls.size(), c.matches ? 1u : 0u);
    }
}

TEST(ShortcutEvent, PhaseAndKeyMustMatch) {
    ZPendingEventQueue queue;
    Handlers h;
    ZShortcutEvent event;
    EXPECT_FALSE(event.PostMatching(&queue, Key(kKeyS, 0))); // no entries
    event.AddEntry(kKeyS, 0, false, ZShortcutEvent::kPhaseEarly, nullptr, &h, &Handlers::First);
    EXPECT_FALSE(event.PostMatching(&queue, Key(kKeyS, 0, ZShortcutEvent::kPhaseLate)));
    EXPECT_FALSE(event.PostMatching(&queue, Key('T', 0, ZShortcutEvent::kPhaseEarly)));
    // Key and phase both fit only here, and the count of 1 below shows that the three refused
    // presses left no record.
    EXPECT_TRUE(event.PostMatching(&queue, Key(kKeyS, 0, ZShortcutEvent::kPhaseEarly)));
    EXPECT_EQ(queue.Count(), 1);
}

// Two entries on one key: queued once, both run, each with its own payload,
// which the entries keep through any number of drains.
TEST(ShortcutEvent, TwoEntriesOnOneKeyShareOneRecordAndKeepTheirPayloads) {
    int deaths = 0;
    {
        ZPendingEventQueue queue;
        Handlers h;
        ZShortcutEvent event;
        event.AddEntry(kKeyS, kModifierCtrl, false, 0, std::make_unique<Payload>(1, &deaths), &h,
                       &Handlers::First);
        event.AddEntry(kKeyS, kModifierCtrl, false, 0, std::make_unique<Payload>(2, &deaths), &h,
                       &Handlers::Second);
        ASSERT_TRUE(event.PostMatching(&queue, Key(kKeyS, kModifierCtrl)));
        ASSERT_TRUE(event.PostMatching(&queue, Key(kKeyS, kModifierCtrl)));
        // Two presses make two records although four calls follow: a record stands for the press,
        // and its run goes through both entries.
        EXPECT_EQ(queue.Count(), 2);
        EXPECT_EQ(event.PendingCount(), 2);
        queue.ExecuteAll();
        // Each record runs the entries in the order of adding: First notes 1, Second notes 100 +
        // 2.
        EXPECT_EQ(h.calls, (std::vector<int>{1, 102, 1, 102}));
        EXPECT_EQ(deaths, 0);
        queue.ExecuteAll(); // nothing left
        EXPECT_EQ(h.calls.size(), 4u);
    }
    EXPECT_EQ(deaths, 2); // freed once each, with their entries
}

TEST(ShortcutEvent, OneRecordPerDrainStepAndTheRecordsOwnPayloadIsFreed) {
    int deaths = 0;
    ZPendingEventQueue queue;
    Handlers h;
    ZShortcutEvent event;
    event.AddEntry(kKeyS, 0, false, 0, nullptr, &h, &Handlers::First);
    EXPECT_TRUE(event.PostMatching(&queue, Key(kKeyS, 0), std::make_unique<Payload>(7, &deaths)));
    EXPECT_FALSE(event.PostMatching(&queue, Key('X', 0), std::make_unique<Payload>(8, &deaths)));
    EXPECT_EQ(deaths, 1); // not queued: freed at once
    // Drains through the event itself, without the queue: this one step runs the record and then
    // deletes payload 7.
    event.ExecutePendingEvent();
    // 0 and not 7: the handler gets the payload of its entry, which has none, and not that of the
    // record.
    EXPECT_EQ(h.calls, (std::vector<int>{0}));
    EXPECT_EQ(deaths, 2);
}

TEST(ShortcutEvent, DestroyedControlLeavesNothingQueued) {
    ZControl root;
    root.flags.root = true;
    Handlers h;
    auto window = std::make_unique<ZGenericControl>(&root, ZString("W"));
    auto* control = new ZGenericControl(window.get(), ZString("C"));
    control->OnShortcut().AddEntry(kKeyS, 0, false, 0, nullptr, &h, &Handlers::First);
    ASSERT_TRUE(control->OnShortcut().PostMatching(&ZPendingEventQueue::Global(), Key(kKeyS, 0)));
    // The global queue is shared by the whole program, so the test compares with the count before
    // the deletion and not with zero.
    const int32_t queued = ZPendingEventQueue::Global().Count();
    // The control goes before its window, while its record is still waiting; if the record stayed,
    // the drain below would reach a deleted event.
    delete control;
    EXPECT_EQ(ZPendingEventQueue::Global().Count(), queued - 1);
    ZPendingEventQueue::Global().ExecuteAll();
    EXPECT_TRUE(h.calls.empty());
    EXPECT_EQ(h.ConnectedEventCount(), 0);
}

TEST(ShortcutEvent, AControlsShortcutsExistOnceAnEntryIsAdded) {
    ZPendingEventQueue queue; // outlives the control's event
    ZControl root;
    root.flags.root = true;
    ZGenericControl control(&root, ZString("C"));
    int deaths = 0;
    // No entry has been added yet, and the calls down to Find must answer like an empty event
    // without creating one.
    EXPECT_FALSE(
        control.OnShortcut().PostMatching(&queue, Key(kKeyS, 0), std::make_unique<Payload>(1, &deaths)));
    EXPECT_EQ(deaths, 1); // the key's own payload is deleted when nothing matches
    EXPECT_FALSE(control.OnShortcut().HasMatching(Key(kKeyS, 0)));
    EXPECT_EQ(control.OnShortcut().EntryCount(), 0);
    EXPECT_EQ(control.OnShortcut().PendingCount(), 0);
    control.OnShortcut().CancelPending();
    EXPECT_EQ(control.OnShortcut().Find(), nullptr);
    EXPECT_EQ(queue.Count(), 0);
    const ZException error = testsupport::CatchZException([&] { control.OnShortcut().RemoveEntryAt(0); });
    EXPECT_EQ(error.GetMessage().ToStdString(), "Index out of range.");
    // Declared after the control and so destroyed before it: the receiver leaves while the event
    // still exists.
    Handlers h;
    control.OnShortcut().AddEntry(kKeyS, 0, false, 0, nullptr, &h, &Handlers::First);
    EXPECT_EQ(control.OnShortcut().EntryCount(), 1);
    EXPECT_TRUE(control.OnShortcut().PostMatching(&queue, Key(kKeyS, 0)));
    queue.ExecuteAll();
    EXPECT_EQ(h.calls, (std::vector<int>{0}));
}

TEST(ShortcutEvent, ReceiversLeaveAndEntriesGoByIndex) {
    int deaths = 0;
    ZPendingEventQueue queue;
    ZShortcutEvent event;
    auto gone = std::make_unique<Handlers>();
    Handlers stays;
    event.AddEntry(kKeyS, 0, false, 0, std::make_unique<Payload>(1, &deaths), gone.get(), &Handlers::First);
    event.AddEntry(kKeyS, 0, false, 0, nullptr, &stays, &Handlers::First);
    event.AddEntry('T', 0, false, 0, nullptr, &stays, &Handlers::Second);
    gone.reset(); // its entry and payload go with it
    EXPECT_EQ(event.EntryCount(), 2);
    EXPECT_EQ(deaths, 1);
    // The remaining entries have moved up to 0 and 1, so 2 is the first index out of range.
    ZException e = testsupport::CatchZException([&] { event.RemoveEntryAt(2); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Index out of range.");
    event.RemoveEntryAt(1);
    EXPECT_EQ(stays.ConnectedEventCount(), 1); // still has the entry at 0
    // Posted to give CancelPending a record, which must leave both the queue and the event's own
    // count.
    event.PostMatching(&queue, Key(kKeyS, 0));
    event.CancelPending();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(event.PendingCount(), 0);
}

} // namespace
