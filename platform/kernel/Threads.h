#pragma once
// Threads, processor topology, sleeping and the monotonic millisecond clock.
//
// A system thread here is created suspended: it exists, has its kernel thread
// id and can take an affinity mask and a priority before it is resumed and
// runs its entry. The framework's thread object builds on that.

#include <cstdint>

namespace platform {

struct ThreadHandle;
using ThreadEntry = int32_t (*)(void* arg);

// Creates a thread that waits until ResumeThread before it calls entry(arg).
// Null when the system refuses a new thread.
ThreadHandle* CreateSuspendedThread(ThreadEntry entry, void* arg);
// Lets a suspended thread run its entry; does nothing for a resumed one.
void ResumeThread(ThreadHandle* thread);
// Whether ResumeThread was called.
bool IsThreadResumed(const ThreadHandle* thread);
// Waits until the entry has returned; timeoutMs < 0 waits without limit.
// True when the thread has ended (a never-resumed thread never ends).
bool WaitForThread(ThreadHandle* thread, int64_t timeoutMs);
// The entry's return value once the thread has ended.
int32_t GetThreadExitCode(const ThreadHandle* thread);
// Releases the handle. A thread that was never resumed leaves without running
// its entry; an ended one is reaped; a running one goes on detached.
void CloseThread(ThreadHandle* thread);

// Restricts the thread to the processors of the mask (bits 0 to 31). False
// when the system refuses (no processor of the mask is available).
bool SetThreadAffinity(ThreadHandle* thread, uint32_t mask);
// The processors (0 to 31) the calling thread may run on.
uint32_t GetCurrentThreadAffinity();

// Priority levels 0 (idle) to 6 (time-critical), 3 being normal. Returns false
// when the level is out of range or the system refuses it (raising a priority
// usually needs a privilege).
bool SetThreadPriorityLevel(ThreadHandle* thread, int32_t level);
// The scheduling niceness of a thread, for tests and diagnostics.
int32_t GetThreadNiceness(const ThreadHandle* thread);

// The calling thread's kernel id (never 0).
uint64_t GetCurrentThreadId();

// The set of logical processors 0 to 31 that share their core with another
// one, read from the topology under cpuRoot (normally /sys/devices/system/cpu).
// Processors without topology files count as single; a missing root gives an
// empty mask. Returns false with the error number when a file exists but
// cannot be read.
bool ReadSmtProcessorMask(const char* cpuRoot, uint32_t* mask, int* error);

// The number of logical processors the system has online (at least 1).
int32_t GetHardwareThreadCount();

void SleepMilliseconds(uint32_t milliseconds);
// Gives up the rest of the time slice.
void YieldThread();
inline void CpuPause() {
    __builtin_ia32_pause();
}

// Milliseconds of the monotonic clock; the 32-bit form wraps like a tick
// counter, the 64-bit form does not.
uint32_t GetMilliseconds();
int64_t GetMilliseconds64();

} // namespace platform
