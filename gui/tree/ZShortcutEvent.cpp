/*
 * Matches posted key records against registered entries and runs the handlers later, in
 * ExecutePendingEvent. PostMatching stores the record and adds this event to the queue; matching
 * is repeated at run time, so entries added or removed in between count. The global lock guards
 * both lists and is released by the run before it calls a handler. Entries and records taken out
 * are held in locals that outlive the lock guard, so their payloads are destroyed after it.
 */
#include "gui/tree/ZShortcutEvent.h"

#include <cstdlib>

#include "base/ZException.h"
#include "base/ZLock.h"

namespace {
constexpr uint8_t kMouseButtons = 0x07;
}

ZShortcutEvent::~ZShortcutEvent() {
    ReleaseAll();
}

void ZShortcutEvent::ReleaseAll() noexcept {
    std::vector<Entry> entries;
    std::vector<Pending> pending;
    try {
        GlobalLockGuard lock;
        LeaveQueue();
        queue_ = nullptr;
        for (const Entry& e : entries_)
            e.handler.receiver->RemoveEvent(this);
        entries.swap(entries_);
        pending.swap(pending_);
    } catch (...) {
        std::abort();
    }
    // Payloads go outside the lock: their destructors may do anything.
}

void ZShortcutEvent::AddEntryHandler(int32_t key, uint8_t modifiers, bool atLeast, uint8_t phase,
                                     std::unique_ptr<ZTaggedObject> payload, const ZEventHandler& handler) {
    GlobalLockGuard lock;
    Entry e;
    e.key = key;
    e.modifiers = modifiers;
    e.atLeast = atLeast ? 1 : 0;
    e.phase = phase;
    e.payload = std::move(payload);
    e.handler = handler;
    entries_.push_back(std::move(e));
    handler.receiver->AddEvent(this);
}

bool ZShortcutEvent::Matches(const Entry& e, const ZShortcutArgs& r) {
    if (e.phase != r.phase || e.key != r.key) return false;
    // Extra modifiers are allowed here: an entry with 0x08 accepts 0x18, while an exact entry
    // accepts only 0x08.
    if (e.atLeast) return (r.modifiers & e.modifiers) == e.modifiers;
    return r.modifiers == e.modifiers;
}

bool ZShortcutEvent::PostMatching(ZPendingEventQueue* queue, ZShortcutArgs record,
                                  std::unique_ptr<ZTaggedObject> ownPayload) {
    GlobalLockGuard lock;
    if (entries_.empty() || !queue) return false;
    queue_ = queue;
    record.queue = queue;
    // Exact entries would otherwise fail while one of these bits is set. HasMatching masks the
    // same way, and the two must agree.
    record.modifiers &= (uint8_t)~kMouseButtons;
    record.payload = nullptr;
    // One match is enough: the record is stored once however many entries match, as the run visits
    // them itself. The return after the first match is also why ownPayload can be moved inside the
    // loop.
    for (const Entry& e : entries_) {
        if (!Matches(e, record)) continue;
        pending_.push_back(Pending{record, std::move(ownPayload)});
        queue->Add(this);
        return true;
    }
    return false;
}

bool ZShortcutEvent::HasMatching(const ZShortcutArgs& record) const {
    ZShortcutArgs r = record;
    r.modifiers &= (uint8_t)~kMouseButtons;
    GlobalLockGuard lock;
    for (const Entry& e : entries_)
        if (Matches(e, r)) return true;
    return false;
}

void ZShortcutEvent::ExecutePendingEvent() {
    Pending p;
    size_t n;
    {
        GlobalLockGuard lock;
        // CancelPending may have emptied the list since the record was queued.
        if (pending_.empty()) return;
        p = std::move(pending_.front());
        pending_.erase(pending_.begin());
        // Limits the run to as many entries as there were at its start, so handlers that keep
        // adding entries cannot prolong it.
        n = entries_.size();
    }
    // The record's own payload lives until the run ends; the handlers see
    // the payload of the entry they belong to, which that entry keeps.
    for (size_t i = 0; i < n; ++i) {
        ZEventHandler handler;
        {
            GlobalLockGuard lock;
            // A handler may have removed entries while the lock was free.
            if (i >= entries_.size()) break;
            const Entry& e = entries_[i];
            if (!Matches(e, p.record)) continue;
            handler = e.handler;
            p.record.payload = e.payload.get();
        }
        CatchAll("ZEvent::ExecutePendingEvent", [&] { handler.thunk(handler.receiver, handler, &p.record); });
    }
}

void ZShortcutEvent::CancelPending() {
    std::vector<Pending> dropped;
    GlobalLockGuard lock;
    if (pending_.empty()) return;
    LeaveQueue();
    dropped.swap(pending_);
}

void ZShortcutEvent::Disconnect(ZEventReceiver* receiver) {
    std::vector<Entry> removed;
    GlobalLockGuard lock;
    for (size_t i = 0; i < entries_.size();) {
        if (entries_[i].handler.receiver == receiver) {
            removed.push_back(std::move(entries_[i]));
            entries_.erase(entries_.begin() + (ptrdiff_t)i);
        } else {
            ++i;
        }
    }
    if (!removed.empty()) receiver->RemoveEvent(this);
}

int32_t ZShortcutEvent::PendingCount() const {
    GlobalLockGuard lock;
    return (int32_t)pending_.size();
}

int32_t ZShortcutEvent::EntryCount() const {
    GlobalLockGuard lock;
    return (int32_t)entries_.size();
}

void ZShortcutEvent::RemoveEntryAt(int32_t index) {
    Entry removed;
    GlobalLockGuard lock;
    // Checked under the same lock as the erase, so the size cannot change in between.
    if (index < 0 || index >= (int32_t)entries_.size()) throw ZException("Index out of range.");
    removed = std::move(entries_[(size_t)index]);
    entries_.erase(entries_.begin() + index);
    // The receiver may have other entries here, so it drops this event only when the last of them
    // has gone.
    bool stillListens = false;
    for (const Entry& e : entries_)
        stillListens |= e.handler.receiver == removed.handler.receiver;
    if (!stillListens) removed.handler.receiver->RemoveEvent(this);
}
