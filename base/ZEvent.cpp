#include "base/ZEvent.h"

#include <cstdlib>

#include "base/ZException.h"

// --- ZEventReceiver ---

ZEventReceiver::~ZEventReceiver() {
    // Nothing may escape a destructor that unties lifetimes.
    try {
        DisconnectAll();
    } catch (...) {
        std::abort();
    }
}

void ZEventReceiver::AddEvent(ZEventBase* event) {
    GlobalLockGuard lock;
    for (ZEventBase* e : events_)
        if (e == event) return;
    events_.Add(event);
}

void ZEventReceiver::RemoveEvent(ZEventBase* event) {
    GlobalLockGuard lock;
    for (int32_t i = 0; i < events_.Count(); ++i) {
        if (events_[i] == event) {
            events_.RemoveAt(i, false, true);
            return;
        }
    }
}

void ZEventReceiver::DisconnectAll() {
    // Receivers die on the GUI thread, which is also where their events are
    // attached: an empty list here stays empty, and most receivers (every
    // event is one) never listened to anything.
    if (events_.IsEmpty() && events_.Capacity() <= decltype(events_)::kInlineCount) return;
    GlobalLockGuard lock;
    while (!events_.IsEmpty()) {
        ZEventBase* first = events_[0];
        first->Disconnect(this);
        // An event that held no handler of ours would otherwise stay first forever.
        if (!events_.IsEmpty() && events_[0] == first) events_.RemoveAt(0, false, true);
    }
    events_.FitCapacity();
}

int32_t ZEventReceiver::ConnectedEventCount() const {
    GlobalLockGuard lock;
    return events_.Count();
}

// --- ZEventBase ---

ZEventBase::~ZEventBase() {
    Detach();
}

void ZEventBase::Detach() noexcept {
    // An event that never had a handler, a post or a run is known to nobody:
    // it has nothing to leave and needs no lock (events are made and
    // destroyed on the GUI thread).
    if (!runs_ && !queue_ && handlers_.IsEmpty()) return;
    try {
        GlobalLockGuard lock;
        for (ZEventRun* run = runs_; run; run = run->next)
            run->eventGone = true;
        runs_ = nullptr;
        if (!queue_ && handlers_.IsEmpty()) return;
        if (queue_) queue_->Remove(this);
        queue_ = nullptr;
        for (int32_t i = 0; i < handlers_.Count(); ++i)
            handlers_[i].receiver->RemoveEvent(this);
        handlers_.Clear(false, true);
    } catch (...) {
        std::abort();
    }
}

void ZEventBase::LeaveQueue() {
    if (queue_) queue_->Remove(this);
}

void ZEventBase::AttachHandler(const ZEventHandler& handler) {
    GlobalLockGuard lock;
    handlers_.Add(handler);
    handler.receiver->AddEvent(this);
}

void ZEventBase::ConnectHandler(const ZEventHandler& handler) {
    GlobalLockGuard lock;
    for (const ZEventHandler& h : handlers_)
        if (h.SameFunction(handler)) return;
    handlers_.Add(handler);
    handler.receiver->AddEvent(this);
}

void ZEventBase::RemoveHandlerAt(int32_t index) {
    handlers_.RemoveAt(index, false, true);
    for (ZEventRun* run = runs_; run; run = run->next) {
        if (index < run->index) --run->index;
        if (index < run->end) --run->end;
    }
}

void ZEventBase::Disconnect(ZEventReceiver* receiver) {
    GlobalLockGuard lock;
    bool removed = false;
    for (int32_t i = 0; i < handlers_.Count();) {
        if (handlers_[i].receiver == receiver) {
            RemoveHandlerAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) receiver->RemoveEvent(this);
}

int32_t ZEventBase::HandlerCount() const {
    GlobalLockGuard lock;
    return handlers_.Count();
}

ZPendingEventQueue* ZEventBase::GetQueue() const {
    GlobalLockGuard lock;
    return queue_;
}

bool ZEventBase::RunHandlers(void* args, const char* where) {
    ZEventRun run;
    {
        GlobalLockGuard lock;
        run.end = handlers_.Count();
        run.next = runs_;
        runs_ = &run;
    }
    bool anyReturned = false;
    for (;;) {
        ZEventHandler handler;
        {
            GlobalLockGuard lock;
            if (run.eventGone) break;
            if (run.index >= run.end || run.index >= handlers_.Count()) {
                for (ZEventRun** p = &runs_; *p; p = &(*p)->next) {
                    if (*p == &run) {
                        *p = run.next;
                        break;
                    }
                }
                break;
            }
            handler = handlers_[run.index++];
        }
        // A handler that throws has failed alone; the handlers after it still run.
        if (CatchAll(where, [&] { handler.thunk(handler.receiver, handler, args); })) anyReturned = true;
    }
    return anyReturned;
}

// --- ZPendingEventQueue ---

void ZPendingEventQueue::Add(ZEventBase* event) {
    GlobalLockGuard lock;
    events_.Add(event);
}

void ZPendingEventQueue::Remove(ZEventBase* event) {
    GlobalLockGuard lock;
    for (int32_t i = events_.Count() - 1; i >= 0; --i)
        if (events_[i] == event) events_.RemoveAt(i);
}

int32_t ZPendingEventQueue::Count() const {
    GlobalLockGuard lock;
    return events_.Count();
}

void ZPendingEventQueue::ExecuteAll() {
    int32_t m = Count();
    for (int32_t i = 0; i < m; ++i) {
        ZEventBase* event;
        {
            GlobalLockGuard lock;
            if (events_.IsEmpty()) return;
            event = events_[0];
            events_.RemoveAt(0);
        }
        event->ExecutePendingEvent();
    }
}

ZPendingEventQueue& ZPendingEventQueue::Global() {
    static ZPendingEventQueue* queue = new ZPendingEventQueue;
    return *queue;
}
