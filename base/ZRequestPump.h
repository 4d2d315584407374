#pragma once
// A thread that waits without running a message loop (the silent run waiting
// for its worker) may still owe the GUI thread's queued requests a turn: a
// worker's message box or question waits for them. The window manager
// installs the function that runs such queued work, and the waiting thread
// calls PumpRequests between its sleeps. Without one nothing is run.

#include <cstdint>

// Runs the queued requests; the number it ran.
using ZRequestPump = int32_t (*)();
// Returns the function installed before; null uninstalls.
ZRequestPump SetRequestPump(ZRequestPump pump);
// Runs the installed function once; the number of requests it ran.
int32_t PumpRequests();
