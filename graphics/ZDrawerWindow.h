#pragma once
// What a window drawer asks of the window it paints: the window system
// implements it. The default records the full-repaint flag and asks for no
// overlay, which is how a window without a style behaves.

#include "base/ZColor.h"

class ZDrawerWindow {
public:
    virtual ~ZDrawerWindow() = default;
    // While set, the next paint pass repaints the whole control tree; while
    // clear, only the changed rectangles.
    virtual void SetFullRepaint(bool on) { fullRepaint = on; }
    virtual bool GetFullRepaint() const { return fullRepaint; }
    // Whether the end of a frame covers the window with the style's main
    // colour (the window can take the focus, or one of its displayed child
    // windows asks for it).
    virtual bool WantsOverlay() { return false; }
    // The main colour of the window's style at its scale; alpha 0 paints no
    // overlay.
    virtual ZColor GetOverlayColor() { return ZColor(0); }

protected:
    bool fullRepaint = false;
};
