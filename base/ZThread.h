#pragma once
// ZThread: the framework's thread object. Its system thread is created
// suspended, optionally pinned to the processors of multi-threaded cores, then
// resumed; the work ends cooperatively by polling the stop-request counter.
// Subclasses override Run (or hand in a callable) and may override OnExit.
//
// A subclass whose Run uses the subclass's own members must stop and wait for
// the thread in its own destructor (StopAndWait), since the base destructor
// runs only after those members are gone.

#include <atomic>
#include <cstdint>
#include <functional>

#include "base/ZEvent.h"
#include "base/ZLock.h"
#include "platform/kernel/Threads.h"

class ZThread;

// The record of the started and finished events; the sender is the thread.
struct ZThreadEventArgs : ZEventArgs {};

class ZThread {
public:
    static constexpr int32_t kIdle = (int32_t)0x80000001; // never started, or the system thread was forgotten
    static constexpr int32_t kRunning = (int32_t)0x80000000; // from Start until the work ends
    static constexpr int64_t kInfinite = -1;

    ZThread() = default;
    explicit ZThread(std::function<int32_t()> work) : callable_(std::move(work)) {}
    ZThread(const ZThread&) = delete;
    ZThread& operator=(const ZThread&) = delete;
    // Requests a stop, waits for the work to return and releases the system thread.
    virtual ~ZThread();

    // The work: the base calls the stored callable, or returns -1 without one.
    virtual int32_t Run();
    // Called on the thread after Run.
    virtual void OnExit() {}

    // Starts the work on a system thread. An object whose system thread has
    // already run (or still runs) is left as it is.
    void Start();
    void RequestStop() { stopRequests.fetch_add(1); }
    bool IsStopRequested() const { return stopRequests.load() > 0; }
    // Waits for a running thread to end; true when it ended within the time
    // (or was not running), after which the object is idle again. When the
    // time runs out the thread stays attached and false is returned.
    bool Wait(int64_t milliseconds = kInfinite);
    // Ends a running thread: there is no safe way to kill a thread here, so it
    // is asked to stop and waited for; the object is idle afterwards.
    void Terminate();
    // Priority level 0 (idle) to 6 (time-critical), 3 being normal. Creates
    // the system thread (suspended) when there is none. A level the system
    // refuses (raising usually needs a privilege) is ignored.
    void SetPriority(int32_t level);
    // Creates the suspended system thread when the object has none.
    void CreateSystemThread();
    // The body run on the system thread: started event, Run, OnExit, the
    // finished event, and the result word.
    int32_t Execute();

    void SetCallable(std::function<int32_t()> work) { callable_ = std::move(work); }
    // Restricts the system thread to the pin mask; set before it is created.
    void SetPinned(bool pinned) { pin_ = pinned; }
    bool IsPinned() const { return pin_; }
    // The queue the finished event is posted to; null (the default) posts nothing.
    void SetOwnerQueue(ZPendingEventQueue* queue) { ownerQueue_ = queue; }
    bool HasSystemThread() const { return handle_ != nullptr; }
    int32_t GetResult() const { return result.load(); }
    // Niceness of the system thread, for tests and diagnostics.
    int32_t GetSystemNiceness() const { return platform::GetThreadNiceness(handle_); }

    // The processors pinned threads may use: those of cores running more than
    // one logical processor, or all when there are none. Computed once, at the
    // first creation of a system thread.
    static uint32_t GetPinMask();
    // The same rule over a topology folder laid out as /sys/devices/system/cpu.
    static uint32_t ComputePinMask(const char* cpuRoot);

    // kIdle, kRunning, or what Run returned (-1 after an exception). Others
    // read it directly to learn whether the thread still runs.
    std::atomic<int32_t> result{kIdle};
    // Above 0 once a stop was requested; the work polls it.
    std::atomic<int32_t> stopRequests{0};
    ZEvent<ZThreadEventArgs> FinishedEvent;
    ZEvent<ZThreadEventArgs> StartedEvent;

protected:
    void StopAndWait() {
        RequestStop();
        Wait(kInfinite);
    }

private:
    void ForgetSystemThread();

    platform::ThreadHandle* handle_ = nullptr; // changed under lock_ (Wait: by the owner)
    std::function<int32_t()> callable_;
    ZCriticalSection lock_; // serialises start, creation, termination and destruction
    ZPendingEventQueue* ownerQueue_ = nullptr;
    bool pin_ = false;
};

// The system thread's entry: runs the thread object's Execute unless a stop
// was requested before it began; the value returned always ends up in the
// result word.
int32_t ZThreadProc(void* thread);

// Suspends the calling thread for that many milliseconds.
void SleepMilliseconds(uint32_t milliseconds);
