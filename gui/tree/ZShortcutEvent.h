#pragma once
// The keyboard shortcuts of a control: entries keyed by a key and modifiers,
// each with a handler and an optional payload object. A key event that
// matches an entry is queued once; when the queue drains, every entry that
// matches the queued record runs, in order.
//
// An entry owns its payload for as long as it lives; the record handed to
// the handlers only borrows it, so two matching entries or two drains never
// free a payload twice.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZCommand.h"
#include "base/ZEvent.h"
#include "base/ZGeometry.h"

// The record the handlers receive.
struct ZShortcutArgs : ZEventArgs {
    void* reserved = nullptr;
    int32_t key = 0;       // virtual-key code
    uint8_t modifiers = 0; // 0x10 Ctrl, 0x20 Alt, 0x40 Shift; mouse bits are dropped
    ZPoint point;
    uint8_t phase = 0; // 1 early (on the way down), 0 late (left unconsumed)
    // While queued, an object the key event brought along (owned); in a
    // handler, the matching entry's payload (borrowed).
    ZTaggedObject* payload = nullptr;
};

class ZShortcutEvent : public ZEventBase {
public:
    enum : uint8_t { kPhaseLate = 0, kPhaseEarly = 1 };

    ZShortcutEvent() noexcept = default;
    ~ZShortcutEvent() override;

    // Adds an entry; the event owns the payload (may be null) from now on.
    template <class R>
    void AddEntry(int32_t key, uint8_t modifiers, bool atLeast, uint8_t phase,
                  std::unique_ptr<ZTaggedObject> payload, R* receiver, void (R::*fn)(ZShortcutArgs&)) {
        AddEntryHandler(key, modifiers, atLeast, phase, std::move(payload),
                        ZEventHandler::Make(receiver, fn));
    }
    void AddEntryHandler(int32_t key, uint8_t modifiers, bool atLeast, uint8_t phase,
                         std::unique_ptr<ZTaggedObject> payload, const ZEventHandler& handler);

    // Queues the record when an entry matches it (true); the record's own
    // payload moves into the queue then, and is deleted otherwise.
    bool PostMatching(ZPendingEventQueue* queue, ZShortcutArgs record,
                      std::unique_ptr<ZTaggedObject> ownPayload = nullptr);

    // Whether an entry matches the record (nothing is queued).
    bool HasMatching(const ZShortcutArgs& record) const;

    // Runs the oldest queued record through every matching entry.
    void ExecutePendingEvent() override;
    void CancelPending() override;
    void Disconnect(ZEventReceiver* receiver) override;
    int32_t PendingCount() const override;
    int32_t EntryCount() const;
    // Removes the entry at the index ("Index out of range." outside).
    void RemoveEntryAt(int32_t index);

private:
    struct Entry {
        int32_t key = 0;
        uint8_t modifiers = 0;
        uint8_t atLeast = 0;
        uint8_t phase = 0;
        std::unique_ptr<ZTaggedObject> payload;
        ZEventHandler handler;
    };
    struct Pending {
        ZShortcutArgs record;
        std::unique_ptr<ZTaggedObject> payload;
    };
    static bool Matches(const Entry& e, const ZShortcutArgs& r);
    void ReleaseAll() noexcept;

    std::vector<Entry> entries_;   // guarded by the global lock
    std::vector<Pending> pending_; // oldest first; guarded by the global lock
};

// A control's shortcut event, made when its first entry is added: until then
// one pointer, and a key matches nothing.
class ZLazyShortcutEvent {
public:
    ZLazyShortcutEvent() noexcept = default;
    ZLazyShortcutEvent(const ZLazyShortcutEvent&) = delete;
    ZLazyShortcutEvent& operator=(const ZLazyShortcutEvent&) = delete;
    ~ZLazyShortcutEvent() { delete event_.load(std::memory_order_acquire); }

    template <class R>
    void AddEntry(int32_t key, uint8_t modifiers, bool atLeast, uint8_t phase,
                  std::unique_ptr<ZTaggedObject> payload, R* receiver, void (R::*fn)(ZShortcutArgs&)) {
        Get().AddEntry(key, modifiers, atLeast, phase, std::move(payload), receiver, fn);
    }
    void AddEntryHandler(int32_t key, uint8_t modifiers, bool atLeast, uint8_t phase,
                         std::unique_ptr<ZTaggedObject> payload, const ZEventHandler& handler) {
        Get().AddEntryHandler(key, modifiers, atLeast, phase, std::move(payload), handler);
    }
    // As ZShortcutEvent's; without entries nothing matches and the payload is deleted.
    bool PostMatching(ZPendingEventQueue* queue, ZShortcutArgs record,
                      std::unique_ptr<ZTaggedObject> ownPayload = nullptr) {
        ZShortcutEvent* e = Find();
        return e && e->PostMatching(queue, record, std::move(ownPayload));
    }
    bool HasMatching(const ZShortcutArgs& record) const {
        const ZShortcutEvent* e = Find();
        return e && e->HasMatching(record);
    }
    void CancelPending() {
        if (ZShortcutEvent* e = Find()) e->CancelPending();
    }
    void Disconnect(ZEventReceiver* receiver) {
        if (ZShortcutEvent* e = Find()) e->Disconnect(receiver);
    }
    int32_t PendingCount() const {
        const ZShortcutEvent* e = Find();
        return e ? e->PendingCount() : 0;
    }
    int32_t EntryCount() const {
        const ZShortcutEvent* e = Find();
        return e ? e->EntryCount() : 0;
    }
    // "Index out of range." without entries, as on an event without entries.
    void RemoveEntryAt(int32_t index) { Get().RemoveEntryAt(index); }

    // The event, made now when it does not exist yet.
    ZShortcutEvent& Get() {
        if (ZShortcutEvent* e = Find()) return *e;
        GlobalLockGuard lock;
        ZShortcutEvent* e = event_.load(std::memory_order_relaxed);
        if (!e) {
            e = new ZShortcutEvent;
            event_.store(e, std::memory_order_release);
        }
        return *e;
    }
    // The event, or none while it was never made.
    ZShortcutEvent* Find() const { return event_.load(std::memory_order_acquire); }

private:
    std::atomic<ZShortcutEvent*> event_{nullptr};
};
