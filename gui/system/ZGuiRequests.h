#pragma once
// Work that other threads hand to the GUI thread: a worker's message box or
// question runs there and the worker waits for its answer. The GUI thread
// services the requests from its message loop, or, where no loop runs, from
// the silent wait loop between its sleeps (ZWindows::ServiceRequests).

#include <cstdint>
#include <functional>
#include <thread>

namespace ZGuiRequests {

// The GUI thread; until one is recorded every thread counts as it.
void SetGuiThread(std::thread::id id);
void ClearGuiThread();
bool IsGuiThread();

// Runs the request on the GUI thread and waits until it has run; on the
// GUI thread it runs at once. An exception of the request reaches the caller.
void Run(std::function<void()> request);
// Queues the request without waiting.
void Post(std::function<void()> request);
// Runs the oldest queued request; false when none was queued. GUI thread only.
bool ServiceOne();
int32_t Pending();
// Called whenever a request is queued, so that a waiting loop wakes up.
void SetWakeHook(void (*hook)(void* context), void* context);

} // namespace ZGuiRequests
