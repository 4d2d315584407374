/*
 * Holds the GUI lock, the global message switches and the native record's lifetime, which ends
 * with its system forgetting the window.
 */
#include "gui/system/ZWindowSystem.h"

#include "graphics/software/ZDrawerToZBitmap.h"

std::atomic<int32_t> ZPendingMessageSwitch{1};
ZControl* ZExclusiveWindow = nullptr;

ZCriticalSection& ZGuiLock() {
    static ZCriticalSection* lock = new ZCriticalSection;
    return *lock;
}

ZNativeWindowData::ZNativeWindowData() : windowDrawer(std::make_unique<ZDrawerToZBitmap>()) {
    // Set in the body because backing is declared after windowDrawer and is constructed later.
    windowDrawer->SetTarget(&backing);
}

ZNativeWindowData::~ZNativeWindowData() {
    if (system) system->ForgetWindow(window);
}

ZWindowSystem::~ZWindowSystem() = default;
