#include "graphics/software/ZShapeDevice.h"

#include <optional>

#include "base/ZException.h"

bool ShapeTakesDevicePath(int32_t mode, const ZColor& color, const ZBitmap& target) {
    const bool eligible = mode == kBlendCopy || (mode == kBlendAlphaBlend && color.A() >= 240);
    return eligible && IsDeviceSection(target.GetGdiBitmap());
}

namespace {

void DrawThroughContext(ZBitmap& target, const ZColor& color, ZShapeBrush brushKind,
                        const std::function<void(ZDeviceContext&)>& draw) {
    // Declared in the order of making, so they are released brush, pen,
    // context on every exit.
    ZGdiBitmap bitmap(*target.GetGdiBitmap());
    ZDeviceContext context;
    bitmap.CreateDC(context);
    std::optional<ZGdiPen> pen;
    std::optional<ZGdiBrush> brush;
    // What is still selected goes back out before anything is released: the
    // device refuses to free an object selected into a context.
    int32_t selected = 0;
    auto deselect = [&] {
        if (selected >= 2) context.DeselectObject(*brush);
        if (selected >= 1) context.DeselectObject(*pen);
        DeselectGdiObject(bitmap, context);
    };
    try {
        pen.emplace(1, color, platform::kGdiPenSolid);
        if (brushKind == ZShapeBrush::kSolid)
            brush.emplace(color);
        else
            brush.emplace();
        context.SelectObject(*pen);
        selected = 1;
        context.SelectObject(*brush);
        selected = 2;
        draw(context);
    } catch (...) {
        deselect();
        throw;
    }
    deselect();
    target.SetChanged();
}

} // namespace

bool DrawShapeThroughDevice(ZBitmap& target, const ZColor& color, ZShapeBrush brush,
                            const std::function<void(ZDeviceContext&)>& draw) {
    try {
        DrawThroughContext(target, color, brush, draw);
        return true;
    } catch (const ZException&) {
        return false;
    }
}
