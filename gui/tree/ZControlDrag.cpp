// Dragging a named object between controls of the program, and files
// dropped on a window from outside.

#include "base/ZArray.h"
#include "base/ZException.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZWindows.h"

void ZControl::StartDragDrop(const ZString& dragged) {
    CatchAll("ZControl::StartDragDrop", [&] {
        ZWindows* manager = ZWindows::Get();
        if (!manager) return;
        manager->draggedName = dragged;
        manager->dragSource = this;
        // The following mouse events go to whatever control is under the mouse.
        ReleaseCaptureUpwards();
    });
}

void ZControl::FinishDragDrop(ZInputEvent& event) {
    CatchAll("ZControl::FinishDragDrop", [&] {
        ZWindows* manager = ZWindows::Get();
        if (!manager) return;
        // Cleared before any handler runs: a failing handler leaves no drag behind.
        ZControl* source = manager->dragSource;
        manager->dragSource = nullptr;
        if (source) {
            const ZString dragged = manager->draggedName;
            const ZPoint p{event.point.x - Origin.x, event.point.y - Origin.y};
            const bool taken = AcceptDrop(source, dragged, p);
            source->OnDragDropFinished(this, dragged, p, taken);
            source->flags.leftPressed = false;
            source->ReleaseCaptureUpwards();
            source->Invalidate();
        }
        flags.leftPressed = false;
        ReleaseCaptureUpwards();
    });
}

bool ZControl::DropFiles(const ZStringArray& files) {
    if (!AcceptsInput()) return false;
    const ZPoint p = GetWindowSystem() ? GetMousePositionInWindow() : ZPoint();
    for (ZControl* c = DeepestChildAt(p, true); c; c = c->Parent)
        if (c->flags.acceptsDroppedFiles) return c->AcceptFiles(files);
    return false;
}
