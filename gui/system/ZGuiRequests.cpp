/*
 * Passes closures from other threads to the GUI thread through one locked queue. Run and Post
 * append a shared Request and call the wake hook; ServiceOne takes the front one, runs it with the
 * queue unlocked and publishes the outcome, which a caller blocked in Run then picks up. Run
 * returns only once some thread has served its request, so the GUI thread has to keep calling
 * ServiceOne.
 */
#include "gui/system/ZGuiRequests.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "base/ZLock.h"

namespace {

std::atomic<std::thread::id> guiThread{std::thread::id()};

struct Request {
    std::function<void()> work;
    bool done = false;
    std::exception_ptr failure;
};

struct Queue {
    std::mutex lock; // guards everything below
    std::condition_variable finished;
    std::deque<std::shared_ptr<Request>> requests;
    void (*wake)(void*) = nullptr;
    void* context = nullptr;
};

Queue& TheQueue() {
    // Allocated once and not deleted, so the queue stays usable for threads that still run during
    // static destruction.
    static Queue* queue = new Queue;
    return *queue;
}

void Enqueue(const std::shared_ptr<Request>& request) {
    Queue& q = TheQueue();
    void (*wake)(void*);
    void* context;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.requests.push_back(request);
        wake = q.wake;
        context = q.context;
    }
    // Called after the lock is released: a hook that called Pending or ServiceOne would otherwise
    // deadlock on the non-recursive mutex.
    if (wake) wake(context);
}

} // namespace

void ZGuiRequests::SetGuiThread(std::thread::id id) {
    guiThread = id;
    // A worker may hold a lock while it waits for one of its requests: the
    // GUI thread serves them while it waits for such a lock.
    if (id == std::this_thread::get_id()) ZCriticalSection::SetWaitService(&ServiceOne);
}

void ZGuiRequests::ClearGuiThread() {
    guiThread = std::thread::id();
    ZCriticalSection::SetWaitService(nullptr);
}

bool ZGuiRequests::IsGuiThread() {
    const std::thread::id id = guiThread;
    return id == std::thread::id() || id == std::this_thread::get_id();
}

void ZGuiRequests::Run(std::function<void()> work) {
    if (IsGuiThread()) {
        work();
        return;
    }
    auto request = std::make_shared<Request>();
    request->work = std::move(work);
    Enqueue(request);
    Queue& q = TheQueue();
    std::unique_lock<std::mutex> lock(q.lock);
    // The predicate covers a request that finished before the wait began, and the wake-ups that
    // notify_all sends for other callers' requests.
    q.finished.wait(lock, [&] { return request->done; });
    if (request->failure) std::rethrow_exception(request->failure);
}

void ZGuiRequests::Post(std::function<void()> work) {
    auto request = std::make_shared<Request>();
    request->work = std::move(work);
    Enqueue(request);
}

bool ZGuiRequests::ServiceOne() {
    Queue& q = TheQueue();
    std::shared_ptr<Request> request;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.requests.empty()) return false;
        request = q.requests.front();
        q.requests.pop_front();
    }
    std::exception_ptr failure;
    // The work runs without the lock, so it may queue further requests. Everything it throws is
    // caught, because a request that never became done would leave its caller in Run waiting
    // forever.
    try {
        request->work();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> guard(q.lock);
        request->failure = failure;
        request->done = true;
    }
    q.finished.notify_all();
    return true;
}

int32_t ZGuiRequests::Pending() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return (int32_t)q.requests.size();
}

void ZGuiRequests::SetWakeHook(void (*hook)(void*), void* context) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.wake = hook;
    q.context = context;
}
