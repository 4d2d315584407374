/*
 * Runs pthreads behind a gate: a new thread publishes its kernel id, then sleeps until
 * ResumeThread opens the gate or CloseThread abandons it. Handle and thread share one ThreadState,
 * and its single condition variable announces the start, the gate and the finish alike, so each
 * wait tests its own predicate. CloseThread deletes the handle and must be the last call on it.
 * The remaining functions read processor topology, sleep and read the monotonic clock.
 */
#include "platform/kernel/Threads.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// The gate leaves Suspended once, for Resumed or Abandoned, and never moves again.
enum class Gate { Suspended, Resumed, Abandoned };

// Shared by the handle and the thread, so either may go first.
struct ThreadState {
    ThreadEntry entry = nullptr;
    void* arg = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    // guarded by mutex
    Gate gate = Gate::Suspended;
    bool started = false;
    bool finished = false;
    int32_t exitCode = 0;
    pid_t tid = 0;
};

// Takes over the heap-allocated shared_ptr behind p and frees its box. The thread's own reference
// keeps the state alive after CloseThread has deleted the handle.
void* ThreadMain(void* p) {
    std::shared_ptr<ThreadState> state = std::move(*static_cast<std::shared_ptr<ThreadState>*>(p));
    delete static_cast<std::shared_ptr<ThreadState>*>(p);
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->tid = (pid_t)syscall(SYS_gettid);
        state->started = true;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->gate != Gate::Suspended; });
        if (state->gate == Gate::Abandoned) return nullptr;
    }
    // The entry runs without the lock, so other threads can query the handle or wait with a
    // time-out meanwhile.
    int32_t code = state->entry(state->arg);
    std::lock_guard<std::mutex> lock(state->mutex);
    // Set under the same lock as finished, so a waiter that sees the end also sees the code.
    state->exitCode = code;
    state->finished = true;
    state->changed.notify_all();
    return nullptr;
}

} // namespace

struct ThreadHandle {
    std::shared_ptr<ThreadState> state;
    pthread_t thread;
};

ThreadHandle* CreateSuspendedThread(ThreadEntry entry, void* arg) {
    auto state = std::make_shared<ThreadState>();
    state->entry = entry;
    state->arg = arg;
    // pthread_create passes a single pointer, so the reference travels in a heap box. ThreadMain
    // deletes it on success; when no thread was created, it is deleted here.
    auto* boot = new std::shared_ptr<ThreadState>(state);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &ThreadMain, boot) != 0) {
        delete boot;
        return nullptr;
    }
    // Wait until the thread knows its kernel id, so that a priority can be set
    // while it is still suspended.
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->changed.wait(lock, [&] { return state->started; });
    }
    return new ThreadHandle{std::move(state), thread};
}

void ResumeThread(ThreadHandle* handle) {
    if (!handle) return;
    std::lock_guard<std::mutex> lock(handle->state->mutex);
    if (handle->state->gate != Gate::Suspended) return;
    handle->state->gate = Gate::Resumed;
    handle->state->changed.notify_all();
}

bool IsThreadResumed(const ThreadHandle* handle) {
    if (!handle) return false;
    std::lock_guard<std::mutex> lock(handle->state->mutex);
    return handle->state->gate == Gate::Resumed;
}

bool WaitForThread(ThreadHandle* handle, int64_t timeoutMs) {
    if (!handle) return true;
    ThreadState& s = *handle->state;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (timeoutMs < 0) {
        s.changed.wait(lock, [&] { return s.finished; });
        return true;
    }
    return s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.finished; });
}

int32_t GetThreadExitCode(const ThreadHandle* handle) {
    if (!handle) return 0;
    std::lock_guard<std::mutex> lock(handle->state->mutex);
    return handle->state->exitCode;
}

// An abandoned thread is joined because it leaves as soon as it wakes, and a finished one has only
// to return. A running thread is detached instead, so closing does not wait for its entry.
void CloseThread(ThreadHandle* handle) {
    if (!handle) return;
    bool join;
    {
        std::lock_guard<std::mutex> lock(handle->state->mutex);
        ThreadState& s = *handle->state;
        if (s.gate == Gate::Suspended) {
            s.gate = Gate::Abandoned;
            s.changed.notify_all();
            join = true;
        } else {
            join = s.finished || s.gate == Gate::Abandoned;
        }
    }
    // The lock is released by now: an abandoned thread must take the mutex to leave its wait, and
    // joining with it held would deadlock.
    if (join)
        pthread_join(handle->thread, nullptr);
    else
        pthread_detach(handle->thread);
    delete handle;
}

bool SetThreadAffinity(ThreadHandle* handle, uint32_t mask) {
    if (!handle) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    // Bit n stands for processor n: mask 0x5 selects processors 0 and 2.
    for (int cpu = 0; cpu < 32; ++cpu)
        if (mask & (1u << cpu)) CPU_SET(cpu, &set);
    std::lock_guard<std::mutex> lock(handle->state->mutex);
    // Checked under the lock, which a thread needs to mark itself finished, so it cannot pass that
    // point during the call below.
    if (handle->state->finished) return false;
    return pthread_setaffinity_np(handle->thread, sizeof set, &set) == 0;
}

uint32_t GetCurrentThreadAffinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    uint32_t mask = 0;
    for (int cpu = 0; cpu < 32; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= 1u << cpu;
    return mask;
}

namespace {
// Niceness of each priority level, idle to time-critical.
constexpr int kNiceOfLevel[7] = {19, 10, 5, 0, -5, -10, -20};
} // namespace

bool SetThreadPriorityLevel(ThreadHandle* handle, int32_t level) {
    if (!handle || level < 0 || level > 6) return false;
    // The state lock keeps the thread from ending meanwhile, so its kernel id
    // cannot have passed to another thread.
    std::lock_guard<std::mutex> lock(handle->state->mutex);
    const ThreadState& s = *handle->state;
    if (s.finished || s.gate == Gate::Abandoned) return false;
    // On Linux each thread has its own niceness, addressed by its kernel id.
    return setpriority(PRIO_PROCESS, (id_t)s.tid, kNiceOfLevel[level]) == 0;
}

// Gives 0, which is also the normal niceness, for a null handle or an ended thread.
int32_t GetThreadNiceness(const ThreadHandle* handle) {
    if (!handle) return 0;
    std::lock_guard<std::mutex> lock(handle->state->mutex);
    const ThreadState& s = *handle->state;
    if (s.finished || s.gate == Gate::Abandoned) return 0;
    return getpriority(PRIO_PROCESS, (id_t)s.tid);
}

uint64_t GetCurrentThreadId() {
    // One system call per thread; later calls return the stored id.
    thread_local uint64_t id = (uint64_t)syscall(SYS_gettid);
    return id;
}

namespace {
// Number of processors in a list such as "0-3,8"; -1 when it cannot be parsed.
int CountListedProcessors(const char* text) {
    int count = 0;
    const char* p = text;
    while (*p && *p != '\n') {
        char* end;
        long first = std::strtol(p, &end, 10);
        // No digits were read, so the text is not a list.
        if (end == p) return -1;
        long last = first;
        p = end;
        if (*p == '-') {
            ++p;
            last = std::strtol(p, &end, 10);
            if (end == p) return -1;
            p = end;
        }
        // Both ends count: in "0-3,8" the range adds 4 and the single number 1, which makes 5.
        count += (int)(last - first + 1);
        if (*p == ',') ++p;
    }
    return count;
}

// Reads a small text file; 0 on success, else the error number.
int ReadSmallFile(const std::string& path, std::string& text) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return errno;
    char buf[512];
    // One byte is kept for the terminator, so at most 511 bytes are read.
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    int err = std::ferror(f) ? (errno ? errno : EIO) : 0;
    std::fclose(f);
    buf[n] = 0;
    text = buf;
    return err;
}
} // namespace

bool ReadSmtProcessorMask(const char* cpuRoot, uint32_t* mask, int* error) {
    *mask = 0;
    *error = 0;
    struct stat st;
    if (stat(cpuRoot, &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    for (int cpu = 0; cpu < 32; ++cpu) {
        std::string topology = std::string(cpuRoot) + "/cpu" + std::to_string(cpu) + "/topology/";
        std::string text;
        int err = ReadSmallFile(topology + "core_cpus_list", text);
        // The second name is tried only when the first file does not exist; another error is kept
        // and ends the scan below.
        if (err == ENOENT) err = ReadSmallFile(topology + "thread_siblings_list", text);
        if (err == ENOENT) continue;
        if (err != 0) {
            *error = err;
            return false;
        }
        // A processor's list includes itself, so sharing starts at two: "0,4" for processor 0 sets
        // bit 0, while "3" for processor 3 leaves bit 3 clear. A list that does not parse counts
        // as -1 and sets nothing.
        if (CountListedProcessors(text.c_str()) > 1) *mask |= 1u << cpu;
    }
    return true;
}

int32_t GetHardwareThreadCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : (int32_t)n;
}

void SleepMilliseconds(uint32_t milliseconds) {
    // 1500 ms becomes 1 s and 500000000 ns, since the nanosecond part must stay below one second.
    timespec left{(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000L};
    // nanosleep writes the unslept time back into left, so a signal makes the loop sleep only the
    // rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void YieldThread() {
    sched_yield();
}

int64_t GetMilliseconds64() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

uint32_t GetMilliseconds() {
    // Keeps the low 32 bits, which wrap after about 49.7 days. Unsigned subtraction of two
    // readings still gives the elapsed time across one wrap.
    return (uint32_t)GetMilliseconds64();
}

} // namespace platform
