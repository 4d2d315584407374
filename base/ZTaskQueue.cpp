/*
 * Runs caller-owned tasks on worker threads through five priority lists, one lock and one counting
 * semaphore. Add links a task under lock_ and then releases the semaphore once; the worker this
 * wakes gets a ready task from TakeNextTask and hands it to RunTask, which does the work outside
 * the lock and then settles follow-up and state under it. Every state change here is made under
 * lock_, while Wait polls the state without it.
 */
#include "base/ZTaskQueue.h"

#include "base/ZException.h"

// --- ZTask ---

ZString ZTask::GetName() const {
    return ZString::FromIntegerHex((uint64_t)(uintptr_t)this);
}

// A task that was never queued is kNew, which does not count as idle, so the wait lasts until a
// first run has ended.
void ZTask::Wait(bool spin) {
    if (state.load(std::memory_order_acquire) == kIdle) return;
    BackOffWait(spin, [&] { return state.load(std::memory_order_acquire) == kIdle; });
}

void ZTask::SetNextTask(ZTask* next) {
    if (followUp == next) return;
    if (followUp) throw ZException(ZString(), ZString("Next task already set."), 0);
    followUp = next;
    followUpPriority = 2;
}

// --- ZTaskWorker ---

int32_t ZTaskWorker::Run() {
    while (stopRequests.load() <= 0) {
        if (!queue->wakeUp_.Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep)) continue;
        // Stop requests and queued tasks wake the worker through the same semaphore, so the cause
        // has to be checked after waking.
        if (IsStopRequested()) break;
        try {
            if (ZTask* task = queue->TakeNextTask(this)) queue->RunTask(task, this);
        } catch (const ZException&) {
            // RunTask keeps a run's failures in the task's error text; what
            // reaches here is a readiness check that threw, and that task
            // stays queued for the next look.
        }
    }
    return 1;
}

// --- ZTaskQueue ---

ZTaskQueue::~ZTaskQueue() {
    // Shutdown returns early without workers, so the unlinking below is still needed for tasks
    // queued when there were none.
    Shutdown();
    // Tasks still queued belong to their callers; they are only let go.
    AcquireLock guard(lock_);
    UnlinkAll();
}

void ZTaskQueue::Append(int32_t priority, ZTask* task) {
    task->state.store(ZTask::kQueued);
    lists_[priority].PushBack(task);
}

void ZTaskQueue::UnlinkAll() {
    for (List& list : lists_) {
        while (list.first)
            list.Unlink(list.first);
    }
}

bool ZTaskQueue::AddLocked(ZTask* task, int32_t priority, bool allowFollowUp, bool* appended) {
    *appended = false;
    switch (task->state.load()) {
    case ZTask::kQueued:
        return false;
    case ZTask::kRunning:
        if (!allowFollowUp) return false;
        // The task becomes its own follow-up and RunTask queues it again, at followUpPriority
        // rather than the priority given here. SetNextTask accepts the same task twice, so several
        // Adds during one run fold into one extra run.
        task->SetNextTask(task);
        return true;
    default:
        Append(priority, task);
        *appended = true;
        return true;
    }
}

bool ZTaskQueue::Add(ZTask* task, int32_t priority, bool allowFollowUp) {
    bool appended;
    bool result;
    {
        AcquireLock guard(lock_);
        result = AddLocked(task, priority, allowFollowUp, &appended);
    }
    // Released after the lock is given up, so the woken worker does not run straight into it. For
    // a rerun appended is false, because RunTask signals once it has really queued the task.
    if (appended) wakeUp_.Unlock(ZLock::kExclusive);
    return result;
}

ZTask* ZTaskQueue::TakeNextTask(ZTaskWorker* worker) {
    bool seen = false;
    {
        AcquireLock guard(lock_);
        for (int32_t p = kPriorityCount - 1; p >= 0; --p) {
            for (ZTask* task = lists_[p].first; task; task = task->next) {
                seen = true;
                // A task that is not ready is passed over, so a ready one of lower priority can
                // overtake it.
                if (!task->IsReady()) continue;
                lists_[p].Unlink(task);
                worker->current = task;
                task->state.store(ZTask::kRunning);
                return task;
            }
        }
    }
    // Tasks that are not ready yet are looked at again by the next worker.
    if (seen) wakeUp_.Unlock(ZLock::kExclusive);
    return nullptr;
}

void ZTaskQueue::RunTask(ZTask* task, ZTaskWorker* worker) {
    try {
        task->Run(this, worker);
    } catch (const ZException& e) {
        if (!task->errorText.IsEmpty()) task->errorText.AppendChar('\n');
        task->errorText.Append(e.GetMessage());
    } catch (...) {
        // A failure of another kind must neither end the worker nor leave
        // the task's waiters hanging.
        ReportSystemException("ZTaskQueue::RunTask");
        if (!task->errorText.IsEmpty()) task->errorText.AppendChar('\n');
        task->errorText.Append(ZString("SYSTEM EXCEPTION! ZTaskQueue::RunTask"));
    }
    bool signal = false;
    {
        AcquireLock guard(lock_);
        worker->current = nullptr;
        ZTask* follow = task->followUp;
        // Cleared here, so a follow-up holds for one run only.
        task->followUp = nullptr;
        if (follow == task) {
            // Straight from running to queued, so waiters see one run after the other.
            Append(task->followUpPriority, task);
            signal = true;
        } else {
            if (follow) {
                try {
                    AddLocked(follow, task->followUpPriority, true, &signal);
                } catch (...) {
                    // AddLocked throws when the follow-up is running and already has a different
                    // follow-up of its own. This task must still become idle, or its waiters would
                    // keep polling.
                    task->state.store(ZTask::kIdle);
                    throw;
                }
            }
            // Under the lock, so that an Add in between cannot lose its second run.
            task->state.store(ZTask::kIdle);
        }
    }
    if (signal) wakeUp_.Unlock(ZLock::kExclusive);
}

void ZTaskQueue::StartWorkers(bool pin, int32_t count) {
    if (count < 0) {
        count = platform::GetHardwareThreadCount();
        // With -1, 4 hardware threads give 8 workers and 12 give 12.
        if (count < 8) count = 8;
    }
    if (count == workers_.Count()) return;
    StopWorkers();
    for (int32_t i = 0; i < count; ++i) {
        auto worker = std::make_unique<ZTaskWorker>(this);
        worker->SetPinned(pin);
        worker->Start();
        workers_.Add(std::move(worker));
    }
    ApplyThreadPriority();
}

void ZTaskQueue::StopWorkers() {
    if (workers_.IsEmpty()) return;
    // All requests are raised before the first release; a worker woken earlier would see no
    // request and go back to sleep. One release per worker is enough, since each takes at most one
    // before it leaves.
    for (ZTaskWorker* w : workers_)
        w->RequestStop();
    for (int32_t i = 0; i < workers_.Count(); ++i)
        wakeUp_.Unlock(ZLock::kExclusive);
    for (ZTaskWorker* w : workers_)
        w->Wait();
    workers_.Clear(false, true);
}

void ZTaskQueue::ApplyThreadPriority() {
    for (ZTaskWorker* w : workers_)
        w->SetPriority(priorityLevel_);
}

void ZTaskQueue::Shutdown() {
    if (workers_.IsEmpty()) return;
    StopWorkers();
    AcquireLock guard(lock_);
    UnlinkAll();
}

int32_t ZTaskQueue::QueuedCount(int32_t priority) {
    AcquireLock guard(lock_);
    return lists_[priority].count;
}

ZTaskQueue& ZTaskQueue::Global(int32_t index) {
    static ZTaskQueue queues[3];
    return queues[index];
}
