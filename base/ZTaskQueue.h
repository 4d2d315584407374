#pragma once
// ZTaskQueue runs ZTask objects on a set of worker threads. Tasks are queued
// at one of five priorities (4 is served first); workers sleep on a counting
// semaphore and take the ready task of the highest priority. Tasks belong to
// their callers: a queue never deletes one.

#include <atomic>
#include <cstdint>

#include "base/ZArray.h"
#include "base/ZIntrusiveList.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "base/ZThread.h"

class ZTaskQueue;
class ZTaskWorker;

class ZTask {
public:
    enum State : int32_t { kIdle = 0, kQueued = 1, kRunning = 2, kNew = 3 };

    ZTask() = default;
    ZTask(const ZTask&) = delete;
    ZTask& operator=(const ZTask&) = delete;
    virtual ~ZTask() = default;

    // The work.
    virtual void Run(ZTaskQueue* queue, ZTaskWorker* worker) = 0;
    // Whether the task may run now; workers poll tasks that are not ready.
    virtual bool IsReady() { return true; }
    // The task's identity: its address as 16 hexadecimal digits.
    virtual ZString GetName() const;

    // Returns once the task is idle, backing off between polls.
    void Wait(bool spin = false);
    // Makes another task (or this one) run after this one, at priority 2.
    // Throws "Next task already set." when a different follow-up is set.
    void SetNextTask(ZTask* next);

    int32_t GetState() const { return state.load(); }
    // The messages of the failures of its runs, one per line.
    const ZString& GetErrorText() const { return errorText; }

    ZTask* previous = nullptr; // queue list; guarded by the queue lock
    ZTask* next = nullptr;     // queue list; guarded by the queue lock
    std::atomic<int32_t> state{kNew};
    ZTask* followUp = nullptr; // guarded by the queue lock once queued
    int32_t followUpPriority = 2;
    ZString errorText; // written by the worker that runs the task
};

// A worker thread of a queue.
class ZTaskWorker : public ZThread {
public:
    explicit ZTaskWorker(ZTaskQueue* queue) : queue(queue) {}
    // The worker loop: sleep on the queue's semaphore, take a task, run it.
    int32_t Run() override;

    ZTaskQueue* queue;
    ZTask* current = nullptr; // guarded by the queue lock
};

class ZTaskQueue {
public:
    static constexpr int32_t kPriorityCount = 5;

    ZTaskQueue() = default;
    ZTaskQueue(const ZTaskQueue&) = delete;
    ZTaskQueue& operator=(const ZTaskQueue&) = delete;
    ~ZTaskQueue();

    // Queues a new or idle task; a queued one is refused; a running one is
    // run once more after its run when a follow-up is allowed.
    bool Add(ZTask* task, int32_t priority, bool allowFollowUp);
    // (Re)creates count workers (below 0: the hardware threads, at least 8);
    // the same count as now changes nothing.
    void StartWorkers(bool pin, int32_t count);
    // Stops, waits for and deletes the workers.
    void StopWorkers();
    // Gives every worker the queue's priority level.
    void ApplyThreadPriority();
    void SetPriorityLevel(int32_t level) { priorityLevel_ = level; }
    int32_t GetPriorityLevel() const { return priorityLevel_; }
    // The worker's two steps.
    ZTask* TakeNextTask(ZTaskWorker* worker);
    void RunTask(ZTask* task, ZTaskWorker* worker);
    // Stops the workers and unlinks every queued task (used at library shutdown).
    void Shutdown();

    int32_t WorkerCount() const { return workers_.Count(); }
    int32_t QueuedCount(int32_t priority);

    // The library's three queues; the first carries the program's parallel work.
    static ZTaskQueue& Global(int32_t index);

private:
    friend class ZTaskWorker;
    using List = ZIntrusiveList<ZTask>;
    // These run under lock_.
    bool AddLocked(ZTask* task, int32_t priority, bool allowFollowUp, bool* appended);
    void Append(int32_t priority, ZTask* task);
    void UnlinkAll();

    List lists_[kPriorityCount]; // guarded by lock_
    ZCriticalSection lock_;
    ZCountingSemaphore wakeUp_{0, 65535};
    ZObjectArray<ZTaskWorker> workers_; // changed by the owner only
    int32_t priorityLevel_ = 3;
};
