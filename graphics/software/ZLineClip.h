#pragma once
// Cutting a segment to the part inside a rectangle, for the line painters
// and other line-drawing code: a fixed sequence of cuts (left, right, top,
// bottom) with two rejection tests. True when something is left; the points
// then lie inside the rectangle, the first with the smaller or equal x. False
// leaves the points exchanged or partly moved: callers hand in copies.

#include "base/ZGeometry.h"
#include "graphics/ZDrawer.h"

// Inclusive edges; the cuts divide once after forming the product (in 64
// bits), truncating toward zero.
bool ClipLineToRect(const ZRect& rect, ZPoint& first, ZPoint& second);

// Empty when left + 1e-10 >= right or top + 1e-10 >= bottom.
bool ClipLineToRectF(const ZRectD& rect, ZPointD& first, ZPointD& second);
