/*
 * Runs a callable or an overridden Run on a system thread and publishes its outcome in a result
 * word. Start creates the thread suspended and resumes it; ZThreadProc then calls Execute, which
 * raises the started event, does the work and stores the return value. Stopping is cooperative:
 * Wait only waits, while Terminate and the destructor raise the stop request first. lock_ has to
 * be reentrant, because Start holds it while calling CreateSystemThread.
 */
#include "base/ZThread.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"

namespace {
std::atomic<bool> g_pinMaskTaken{false};
std::atomic<uint32_t> g_pinMask{0xFFFFFFFFu};
} // namespace

uint32_t ZThread::ComputePinMask(const char* cpuRoot) {
    uint32_t mask = 0;
    int error = 0;
    if (!platform::ReadSmtProcessorMask(cpuRoot, &mask, &error)) {
        throw ZException(ZString(), ZFormatter("Failed to get processor information: {0}").Arg(error), 0);
    }
    // An empty mask would leave a pinned thread no processor, so it becomes all ones.
    return mask != 0 ? mask : 0xFFFFFFFFu;
}

uint32_t ZThread::GetPinMask() {
    return g_pinMask.load();
}

ZThread::~ZThread() {
    AcquireLock guard(lock_);
    if (!handle_) return;
    RequestStop();
    Wait(kInfinite);
    // Wait keeps the handle when result is not kRunning. That is also the case for a thread that
    // SetPriority created and Start never resumed; waiting for it would not end, hence the
    // IsThreadResumed test.
    if (handle_) {
        // The work has returned; let the thread leave before it is released.
        if (platform::IsThreadResumed(handle_)) platform::WaitForThread(handle_, kInfinite);
        ForgetSystemThread();
    }
}

void ZThread::ForgetSystemThread() {
    platform::CloseThread(handle_);
    handle_ = nullptr;
}

int32_t ZThread::Run() {
    if (!callable_) return -1;
    return callable_();
}

void ZThread::CreateSystemThread() {
    AcquireLock guard(lock_);
    if (handle_) return;
    // Only the first creation computes the mask; if that throws, later ones go on with the initial
    // all-ones value.
    if (!g_pinMaskTaken.exchange(true)) g_pinMask.store(ComputePinMask("/sys/devices/system/cpu"));
    // Suspended, so that affinity and priority can be set before the work begins.
    handle_ = platform::CreateSuspendedThread(&ZThreadProc, this);
    if (!handle_) throw ZException(ZString(), ZString("Could not create system thread."), 0);
    if (pin_) platform::SetThreadAffinity(handle_, g_pinMask.load());
}

void ZThread::Start() {
    AcquireLock guard(lock_);
    // A system thread that has run already gives no new run; leaving the
    // result word alone keeps pollers from waiting for a run that never comes.
    if (handle_ && platform::IsThreadResumed(handle_)) return;
    result.store(kRunning);
    stopRequests.store(0);
    try {
        CreateSystemThread();
    } catch (...) {
        result.store(kIdle);
        throw;
    }
    result.store(kRunning);
    platform::ResumeThread(handle_);
}

bool ZThread::Wait(int64_t milliseconds) {
    if (result.load() != kRunning || !handle_) return true;
    // A thread still running stays attached, so that the destructor can still
    // stop it and wait for it.
    if (!platform::WaitForThread(handle_, milliseconds)) return false;
    ForgetSystemThread();
    result.store(kIdle);
    stopRequests.store(0);
    return true;
}

// Ends nothing by force: a Run that ignores the stop request keeps the caller waiting without
// limit, with lock_ held.
void ZThread::Terminate() {
    AcquireLock guard(lock_);
    if (result.load() != kRunning || !handle_) return;
    RequestStop();
    platform::WaitForThread(handle_, kInfinite);
    ForgetSystemThread();
    result.store(kIdle);
    stopRequests.store(0);
}

void ZThread::SetPriority(int32_t level) {
    CreateSystemThread();
    platform::SetThreadPriorityLevel(handle_, level);
}

int32_t ZThread::Execute() {
    int32_t r;
    try {
        ZThreadEventArgs started;
        started.sender = this;
        StartedEvent.ExecuteImmediately(started);
        r = Run();
    } catch (const ZException&) {
        r = -1;
    }
    OnExit();
    if (ownerQueue_) {
        ZThreadEventArgs finished;
        finished.queue = ownerQueue_;
        finished.sender = this;
        FinishedEvent.Post(ownerQueue_, finished);
    }
    // Stored last, so whoever sees the result knows that OnExit has returned and any finished
    // event has been posted.
    result.store(r);
    return r;
}

int32_t ZThreadProc(void* p) {
    auto* thread = static_cast<ZThread*>(p);
    if (!thread) return 0;
    int32_t r;
    // A stop requested after Start but before the thread gets here skips the work and gives the
    // result 0.
    if (thread->stopRequests.load() > 0) {
        r = 0;
    } else {
        int32_t executed = 0;
        if (CatchAll("ZThreadProc", [&] { executed = thread->Execute(); })) return executed;
        r = -1;
    }
    // Whoever polls the result word must see the thread end.
    thread->result.store(r);
    return r;
}

void SleepMilliseconds(uint32_t milliseconds) {
    platform::SleepMilliseconds(milliseconds);
}
