/*
 * Holds the parts of the locks that are not inline: the waiting path of the critical section, the
 * two semaphores, the read-write lock, the optional guard and the global lock. The critical
 * section comes here only after its inline attempt failed, and sleeps on its own state word. The
 * read-write lock keeps its readers under a short mutex and waits by polling with that mutex
 * released, then checks again once it holds it. The global lock is one critical section behind a
 * flag that says whether to take it at all.
 */
#include "base/ZLock.h"

#include <chrono>
#include <thread>

#include "base/ZException.h"

// --- ZCriticalSection ---

namespace {
// One per thread, so setting a service changes only how the calling thread waits.
thread_local ZCriticalSection::WaitService waitService = nullptr;
}

void ZCriticalSection::SetWaitService(WaitService service) {
    waitService = service;
}

// Only the address matters; it differs for each running thread, and the value is not read.
thread_local constinit char ZCriticalSection::threadMark_ = 0;

// Lock calls this once the section was found held by another thread, and stores the owner mark
// itself after the return.
bool ZCriticalSection::WaitToEnter() {
    if (WaitService service = waitService) {
        // Never asleep on the state: the holder may be waiting for this
        // thread's service. A taker that does not sleep needs no wake.
        for (;;) {
            // Set anew on each pass, because a failed exchange writes the current state into it. A
            // leftover 1 would match a held section on the next try and let two threads in.
            int32_t free = 0;
            if (state_.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed))
                return true;
            if (!service()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    for (int i = 0; i < 100; ++i) {
        int32_t free = 0;
        // The plain load comes first so that waiting threads do not keep writing to the shared
        // cache line.
        if (state_.load(std::memory_order_relaxed) == 0 &&
            state_.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
        platform::CpuPause();
    }
    // Taken as 2 from here on: this thread may not be the only sleeper, so
    // its leave must wake the next one.
    while (state_.exchange(2, std::memory_order_acquire) != 0)
        state_.wait(2, std::memory_order_relaxed);
    // The state is now 2 even if nobody else sleeps; the cost is at most one needless wake when
    // the section is left.
    return true;
}

// Waking one is enough: the woken thread sets the state to 2 again, so its own leave wakes the
// next.
void ZCriticalSection::WakeWaiter() {
    state_.notify_one();
}

// --- ZSemaphore ---

ZSemaphore::ZSemaphore(int32_t initial, int32_t maximum) : semaphore_(initial, maximum) {}

bool ZSemaphore::Lock(bool wait, int32_t, bool) {
    return semaphore_.Wait(wait ? -1 : 0);
}

void ZSemaphore::Unlock(int32_t) {
    semaphore_.Release(1);
}

// --- ZCountingSemaphore ---

bool ZCountingSemaphore::Lock(bool wait, int32_t mode, bool spin) {
    // fetch_sub returns the count before the change. A count of 1 becomes 0 and the kernel object
    // is not touched; a count of 0 becomes -1 and the taker goes on to it.
    if (count_.fetch_sub(1, std::memory_order_acq_rel) - 1 >= 0) return true;
    return ZSemaphore::Lock(wait, mode, spin);
}

void ZCountingSemaphore::Unlock(int32_t mode) {
    // A negative count before means someone sleeps (or is about to) on the kernel object.
    if (count_.fetch_add(1, std::memory_order_acq_rel) < 0) ZSemaphore::Unlock(mode);
}

// --- ZReadWriteLock ---

int32_t ZReadWriteLock::FindReader(uint64_t thread) const {
    for (int32_t i = 0; i < readers_.Count(); ++i)
        if (readers_[i].thread == thread) return i;
    return -1;
}

// True without readers as well. A thread that reads alone passes, which lets it move up to
// exclusive access without giving up its shared hold.
bool ZReadWriteLock::OnlyReaderIs(uint64_t thread) const {
    return readers_.IsEmpty() || (readers_.Count() == 1 && readers_[0].thread == thread);
}

void ZReadWriteLock::AddHold(uint64_t thread) {
    int32_t i = FindReader(thread);
    if (i >= 0)
        ++readers_[i].count;
    else
        readers_.Add(ReaderHold{thread, 1});
}

int32_t ZReadWriteLock::ReaderCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return readers_.Count();
}

bool ZReadWriteLock::Lock(bool wait, int32_t mode, bool spin) {
    return mode != 0 ? LockExclusive(wait, spin) : LockShared(wait, spin);
}

bool ZReadWriteLock::LockExclusive(bool wait, bool spin) {
    const uint64_t self = platform::GetCurrentThreadId();
    // Needs no mutex: only this thread stores its own id, so a match cannot change underneath it.
    if (owner_.load(std::memory_order_acquire) == self) {
        exclusiveCount_.fetch_add(1);
        return true;
    }
    // Raised before the mutex is taken, so new readers start giving way at once. Each way out
    // below has to lower it again.
    waitingWriters_.fetch_add(1);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wait) {
        if (owner_.load() != 0 || !OnlyReaderIs(self)) {
            waitingWriters_.fetch_sub(1);
            return false;
        }
    } else {
        // Waits with the mutex released, since readers need it to leave. The condition is tested
        // again under the mutex because another thread may have got in after the poll succeeded.
        while (owner_.load() != 0 || !OnlyReaderIs(self)) {
            lock.unlock();
            BackOffWait(spin, [&] {
                if (owner_.load(std::memory_order_acquire) != 0) return false;
                std::lock_guard<std::mutex> check(mutex_);
                return OnlyReaderIs(self);
            });
            lock.lock();
        }
    }
    // Still under the mutex since the last check, so no reader or writer can slip in before the
    // owner is stored.
    waitingWriters_.fetch_sub(1);
    exclusiveCount_.store(1);
    owner_.store(self, std::memory_order_release);
    return true;
}

bool ZReadWriteLock::LockShared(bool wait, bool spin) {
    const uint64_t self = platform::GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(mutex_);
    // The exclusive owner may read too. That hold is counted separately and remains after the
    // exclusive one is released.
    if (owner_.load() == self) {
        AddHold(self);
        return true;
    }
    if (!wait) {
        if (owner_.load() != 0) return false;
        if (waitingWriters_.load() > 0 && FindReader(self) < 0) return false;
        AddHold(self);
        return true;
    }
    // Readers give way to waiting writers on half of their tries, and a
    // thread that already reads is never held up by a waiting writer.
    uint32_t tries = 0;
    // With a writer waiting and no owner, tries 0 to 7 are refused and 8 to 15 admitted, so the
    // eighth poll lets the reader in.
    auto admitted = [&] { return owner_.load() == 0 && (tries % 16 >= 8 || waitingWriters_.load() == 0); };
    for (;;) {
        // The search for an own hold needs the mutex, so it is done here and not in the poll.
        if (admitted() || (owner_.load() == 0 && FindReader(self) >= 0)) {
            AddHold(self);
            return true;
        }
        lock.unlock();
        BackOffWait(spin, [&] {
            ++tries;
            return admitted();
        });
        lock.lock();
    }
}

void ZReadWriteLock::Unlock(int32_t mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mode == 0) {
        int32_t i = FindReader(platform::GetCurrentThreadId());
        if (i < 0) return;
        // The entry goes with its last hold; an entry left at 0 would keep writers out.
        if (--readers_[i].count <= 0) readers_.RemoveAt(i);
    } else {
        // Only the last of the nested holds clears the owner: 2 to 1 keeps it, 1 to 0 frees the
        // lock. The calling thread is not compared, so only the owner may call this.
        if (exclusiveCount_.fetch_sub(1) - 1 == 0) owner_.store(0, std::memory_order_release);
    }
}

// --- Guards ---

AcquireOptionalLock::AcquireOptionalLock(ZLock* lock, bool wait, int32_t mode) {
    if (!lock) return;
    if (!lock->Lock(wait, mode, ZLock::kSleep))
        throw ZException(ZString(), ZString("Could not acquire lock."), 0);
    // Stored only after the lock was taken, so Release has nothing to undo for a null lock.
    lock_ = lock;
    mode_ = mode;
}

void AcquireOptionalLock::Release() {
    if (!lock_) return;
    ZLock* lock = lock_;
    // Cleared before unlocking, so a second Release or the destructor does nothing.
    lock_ = nullptr;
    lock->Unlock(mode_);
}

// --- The global lock ---

namespace {
std::atomic<bool> g_libraryInitialized{false};

// Never destroyed: events may still be torn down by static destructors at exit.
ZCriticalSection& GlobalCriticalSection() {
    static ZCriticalSection* section = new ZCriticalSection;
    return *section;
}

// Tells whether the lock was really entered, which the guard remembers for its end.
bool EnterGlobalLockIfActive() {
    if (!g_libraryInitialized.load(std::memory_order_acquire)) return false;
    GlobalCriticalSection().Lock(ZLock::kWait, ZLock::kExclusive, ZLock::kSleep);
    return true;
}
} // namespace

void EnterGlobalLock() {
    EnterGlobalLockIfActive();
}

// Asks the flag afresh, so the flag must be the same here as at the matching EnterGlobalLock.
void LeaveGlobalLock() {
    if (g_libraryInitialized.load(std::memory_order_acquire))
        GlobalCriticalSection().Unlock(ZLock::kExclusive);
}

void SetLibraryInitialized(bool initialized) {
    g_libraryInitialized.store(initialized, std::memory_order_release);
}

bool IsLibraryInitialized() {
    return g_libraryInitialized.load(std::memory_order_acquire);
}

GlobalLockGuard::GlobalLockGuard() : entered_(EnterGlobalLockIfActive()) {}

GlobalLockGuard::~GlobalLockGuard() {
    // Unlocks directly, because LeaveGlobalLock would go by the flag's present value.
    if (entered_) GlobalCriticalSection().Unlock(ZLock::kExclusive);
}
