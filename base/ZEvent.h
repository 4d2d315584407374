#pragma once
// Events: an object that can receive calls derives from ZEventReceiver; a
// ZEvent<Args> keeps a list of handlers, each a member function of a
// receiver taking the event's argument record. Raising an event runs the
// handlers at once on the raising thread, or posts the call: the record is
// stored with the event and the event is appended to a pending-event queue
// that the GUI thread drains.
//
// Lifetimes are tied both ways: a destroyed receiver disconnects itself from
// every event it listens to, and a destroyed event leaves its queue and tells
// its receivers. All bookkeeping runs under the global lock; handlers always
// run outside it. A run of the handlers follows removals made meanwhile (by a
// handler or by a destructor it triggers): a removed handler is not called,
// the others are neither skipped nor called twice, handlers attached during
// the run wait for the next one, and a run whose event is destroyed stops.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "base/ZArray.h"
#include "base/ZLock.h"

class ZPendingEventQueue;
class ZEventBase;

// Every argument record begins with these two fields; records derive from it
// and add their own.
struct ZEventArgs {
    ZPendingEventQueue* queue = nullptr; // where a raise posts the call; null runs it at once
    void* sender = nullptr;              // the object that raises the event
};

inline void* GetEventSender(const ZEventArgs& args) {
    return args.sender;
}

class ZEventReceiver {
public:
    ZEventReceiver() noexcept = default;
    // A copy listens to nothing.
    ZEventReceiver(const ZEventReceiver&) noexcept {}
    ZEventReceiver& operator=(const ZEventReceiver&) noexcept { return *this; }
    virtual ~ZEventReceiver();

    // Registers an event that holds a handler of this receiver (once).
    void AddEvent(ZEventBase* event);
    // Forgets the first registration of the event.
    void RemoveEvent(ZEventBase* event);
    // Removes this receiver's handlers from every event it listens to.
    void DisconnectAll();
    int32_t ConnectedEventCount() const;

private:
    ZSmallArray<ZEventBase*, 5> events_; // guarded by the global lock
};

// How a handler entry is called: code (receiver + adjustment, record).
struct ZEventHandler;
using ZEventThunk = void (*)(ZEventReceiver* receiver, const ZEventHandler& handler, void* args);

struct ZEventHandler {
    ZEventReceiver* receiver = nullptr;
    void* code = nullptr;    // the member function, as the compiler represents it:
    intptr_t adjustment = 0; // code word and this-adjustment
    ZEventThunk thunk = nullptr;

    template <class R, class A> static ZEventHandler Make(R* receiver, void (R::*fn)(A&)) {
        static_assert(std::is_base_of_v<ZEventReceiver, R>, "handlers are members of event receivers");
        static_assert(sizeof(fn) == sizeof(void*) + sizeof(intptr_t), "member function layout");
        ZEventHandler h;
        h.receiver = receiver;
        std::memcpy(&h.code, &fn, sizeof fn);
        h.thunk = &Call<R, A>;
        return h;
    }
    bool SameFunction(const ZEventHandler& o) const {
        return receiver == o.receiver && code == o.code && (code == nullptr || adjustment == o.adjustment);
    }

private:
    template <class R, class A>
    static void Call(ZEventReceiver* receiver, const ZEventHandler& h, void* args) {
        void (R::*fn)(A&);
        std::memcpy(&fn, &h.code, sizeof fn);
        (static_cast<R*>(receiver)->*fn)(*static_cast<A*>(args));
    }
};

// One run of an event's handlers, linked into the event while it lasts so
// that removals can move its position.
struct ZEventRun {
    ZEventRun* next = nullptr;
    int32_t index = 0;      // next handler to call
    int32_t end = 0;        // handlers from here on were attached during the run
    bool eventGone = false; // the event was destroyed by a handler
};

// The part of every event that does not depend on the record type.
class ZEventBase : public ZEventReceiver {
public:
    ZEventBase() noexcept = default;
    ZEventBase(const ZEventBase&) = delete;
    ZEventBase& operator=(const ZEventBase&) = delete;
    ~ZEventBase() override;

    // Runs the oldest posted call.
    virtual void ExecutePendingEvent() = 0;
    // Drops every posted call and takes the event out of its queue.
    virtual void CancelPending() = 0;
    // Removes every handler of the receiver.
    virtual void Disconnect(ZEventReceiver* receiver);

    // Appends a handler entry (twice attached, twice called).
    void AttachHandler(const ZEventHandler& handler);
    // Appends it unless the same receiver's same function is attached.
    void ConnectHandler(const ZEventHandler& handler);

    int32_t HandlerCount() const;
    bool HasHandlers() const { return HandlerCount() > 0; }
    virtual int32_t PendingCount() const = 0;
    ZPendingEventQueue* GetQueue() const;

protected:
    // Calls the handlers with the record; true when one returned normally.
    bool RunHandlers(void* args, const char* where);
    // The locked part of destruction: leave the queue, tell the receivers,
    // stop the runs. Idempotent.
    void Detach() noexcept;
    // Takes the event out of its queue; under the global lock.
    void LeaveQueue();

    ZPendingEventQueue* queue_ = nullptr; // the queue of the last post; guarded by the global lock

private:
    void RemoveHandlerAt(int32_t index);

    ZSmallArray<ZEventHandler, 2> handlers_; // guarded by the global lock
    ZEventRun* runs_ = nullptr;              // guarded by the global lock
};

template <class Args> class ZEvent : public ZEventBase {
    static_assert(std::is_base_of_v<ZEventArgs, Args>, "argument records begin with queue and sender");

public:
    ZEvent() noexcept = default;
    ~ZEvent() override { Detach(); }

    // Appends the receiver's member function; no check for an equal entry.
    template <class R, class A> void Attach(R* receiver, void (R::*fn)(A&)) {
        static_assert(std::is_same_v<std::remove_const_t<A>, Args>, "the handler takes this event's record");
        AttachHandler(ZEventHandler::Make(receiver, fn));
    }
    // As Attach, but nothing when the same function of the receiver is attached.
    template <class R, class A> void Connect(R* receiver, void (R::*fn)(A&)) {
        static_assert(std::is_same_v<std::remove_const_t<A>, Args>, "the handler takes this event's record");
        ConnectHandler(ZEventHandler::Make(receiver, fn));
    }

    // Posts when the record names a queue, else runs the handlers on a copy.
    bool Execute(const Args& args) {
        if (args.queue) return Post(args.queue, args);
        Args copy(args);
        return ExecuteImmediately(copy);
    }

    // Stores a copy of the record and queues the event; false (and nothing
    // queued) without handlers or without a queue.
    bool Post(ZPendingEventQueue* queue, const Args& args) {
        GlobalLockGuard lock;
        return PostLocked(queue, args, false);
    }
    // As Post, but a call already pending is enough.
    bool PostOnce(ZPendingEventQueue* queue, const Args& args) {
        GlobalLockGuard lock;
        return PostLocked(queue, args, true);
    }

    // Calls every handler at once; true when at least one returned normally.
    bool ExecuteImmediately(Args& args) { return RunHandlers(&args, "ZEvent::ExecuteImmediately"); }
    bool ExecuteImmediately(const Args& args) {
        Args copy(args);
        return RunHandlers(&copy, "ZEvent::ExecuteImmediately");
    }

    void ExecutePendingEvent() override {
        std::optional<Args> args;
        {
            GlobalLockGuard lock;
            if (pending_.IsEmpty()) return;
            args.emplace(std::move(pending_[0]));
            pending_.RemoveAt(0);
        }
        RunHandlers(&*args, "ZEvent::ExecutePendingEvent");
    }

    void CancelPending() override {
        GlobalLockGuard lock;
        if (pending_.IsEmpty()) return;
        LeaveQueue();
        pending_.Clear(false, false);
    }

    int32_t PendingCount() const override {
        GlobalLockGuard lock;
        return pending_.Count();
    }

private:
    bool PostLocked(ZPendingEventQueue* queue, const Args& args, bool once);

    ZSmallArray<Args, 1> pending_; // posted calls not yet run, oldest first; guarded by the global lock
};

// An event made when its first handler is attached (or it is first asked
// for): until then it is one pointer. Objects with many events of which few
// ever get a handler, such as controls, stay small and are made and taken
// down without touching them. An event never made behaves as one without
// handlers: raising it runs nothing and returns false, nothing is pending.
template <class Args> class ZLazyEvent {
public:
    ZLazyEvent() noexcept = default;
    ZLazyEvent(const ZLazyEvent&) = delete;
    ZLazyEvent& operator=(const ZLazyEvent&) = delete;
    ~ZLazyEvent() { delete event_.load(std::memory_order_acquire); }

    template <class R, class A> void Attach(R* receiver, void (R::*fn)(A&)) { Get().Attach(receiver, fn); }
    template <class R, class A> void Connect(R* receiver, void (R::*fn)(A&)) { Get().Connect(receiver, fn); }
    void AttachHandler(const ZEventHandler& handler) { Get().AttachHandler(handler); }
    void ConnectHandler(const ZEventHandler& handler) { Get().ConnectHandler(handler); }

    bool Execute(const Args& args) {
        ZEvent<Args>* e = Find();
        return e && e->Execute(args);
    }
    bool Post(ZPendingEventQueue* queue, const Args& args) {
        ZEvent<Args>* e = Find();
        return e && e->Post(queue, args);
    }
    bool PostOnce(ZPendingEventQueue* queue, const Args& args) {
        ZEvent<Args>* e = Find();
        return e && e->PostOnce(queue, args);
    }
    bool ExecuteImmediately(Args& args) {
        ZEvent<Args>* e = Find();
        return e && e->ExecuteImmediately(args);
    }
    bool ExecuteImmediately(const Args& args) {
        ZEvent<Args>* e = Find();
        return e && e->ExecuteImmediately(args);
    }
    void CancelPending() {
        if (ZEvent<Args>* e = Find()) e->CancelPending();
    }
    void Disconnect(ZEventReceiver* receiver) {
        if (ZEvent<Args>* e = Find()) e->Disconnect(receiver);
    }
    int32_t HandlerCount() const {
        const ZEvent<Args>* e = Find();
        return e ? e->HandlerCount() : 0;
    }
    bool HasHandlers() const { return HandlerCount() > 0; }
    int32_t PendingCount() const {
        const ZEvent<Args>* e = Find();
        return e ? e->PendingCount() : 0;
    }
    ZPendingEventQueue* GetQueue() const {
        const ZEvent<Args>* e = Find();
        return e ? e->GetQueue() : nullptr;
    }

    // The event, made now when it does not exist yet.
    ZEvent<Args>& Get() {
        if (ZEvent<Args>* e = Find()) return *e;
        // Two threads attaching at once make it once.
        GlobalLockGuard lock;
        ZEvent<Args>* e = event_.load(std::memory_order_relaxed);
        if (!e) {
            e = new ZEvent<Args>;
            event_.store(e, std::memory_order_release);
        }
        return *e;
    }
    operator ZEvent<Args>&() { return Get(); }
    // The event, or none while it was never made.
    ZEvent<Args>* Find() const { return event_.load(std::memory_order_acquire); }

private:
    std::atomic<ZEvent<Args>*> event_{nullptr};
};

// The queue of posted calls; an event is in it once per pending call.
class ZPendingEventQueue {
public:
    ZPendingEventQueue() noexcept = default;
    ZPendingEventQueue(const ZPendingEventQueue&) = delete;
    ZPendingEventQueue& operator=(const ZPendingEventQueue&) = delete;
    virtual ~ZPendingEventQueue() = default;

    void Add(ZEventBase* event);
    // Removes every entry of the event.
    void Remove(ZEventBase* event);
    // Runs as many calls as were queued when it began, oldest first; calls
    // posted meanwhile wait for the next run unless entries ahead of them
    // were removed.
    void ExecuteAll();
    int32_t Count() const;

    // The program's queue, drained by the window manager on the GUI thread;
    // it lives until the process ends.
    static ZPendingEventQueue& Global();

private:
    ZSmallArray<ZEventBase*, 32> events_; // guarded by the global lock
};

template <class Args> bool ZEvent<Args>::PostLocked(ZPendingEventQueue* queue, const Args& args, bool once) {
    if (!queue || !HasHandlers()) return false;
    if (once && !pending_.IsEmpty()) return true;
    queue_ = queue;
    Args copy(args);
    copy.queue = queue;
    pending_.Add(std::move(copy));
    queue->Add(this);
    return true;
}
