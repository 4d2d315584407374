#pragma once
// The device path of the solid shapes: a rectangle, rounded rectangle or
// ellipse drawn on the target's system bitmap with a one-pixel pen of the
// colour (its alpha unused) and a hollow or solid brush.

#include <functional>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZGdi.h"

// The shapes that may go to the device: Copy, or AlphaBlend with an alpha of
// 240 or more, on a target whose system bitmap is a device section.
bool ShapeTakesDevicePath(int32_t mode, const ZColor& color, const ZBitmap& target);

enum class ZShapeBrush { kHollow, kSolid };

// Makes a context on the target's system bitmap, the pen and the brush, selects
// them, calls draw, and undoes it all: deselects the brush, the pen and the
// bitmap, then releases the brush, the pen and the context, also when a step
// throws. Marks the target changed and returns true when draw returned; a
// device call that failed (ZException) returns false, having drawn nothing,
// and the caller draws the shape in software. Other exceptions go on.
bool DrawShapeThroughDevice(ZBitmap& target, const ZColor& color, ZShapeBrush brush,
                            const std::function<void(ZDeviceContext&)>& draw);
