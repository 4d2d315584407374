#pragma once
// The paint contexts of windows. The software context gives every control
// that is not of the "empty" type a backing bitmap of its own (attachment
// "ZBCP"), kept between paints, paints a control's dirty rectangle into it
// over a copy of what lies beneath, and copies the rectangle into the
// window's drawer. The OpenGL context paints every control straight into
// the window's drawer through an offset proxy.

#include "gui/tree/ZControl.h"

class ZSoftwarePaintContext : public ZPaintContext {
public:
    static constexpr int32_t kBitmapTag = ZAttachmentTable<16>::Tag("ZBCP");

    bool AddDirtyRect(ZControl* control, const ZRect& rect) override;
    void PaintControl(ZControl* control, const ZRect& rect) override;
    // A hidden control gives its bitmap back; released caches keep the
    // memory for the next paint, without its pixels.
    void OnControlHidden(ZControl* control) override;
    void ReleaseControl(ZControl* control) override;

    bool clearWindowBackground = true;
};

class ZOpenGLPaintContext : public ZPaintContext {
public:
    bool AddDirtyRect(ZControl* control, const ZRect& rect) override;
    void PaintControl(ZControl* control, const ZRect& rect) override;

    bool repaintWindow = true;
};
