#pragma once
// The floating form of the segment clipper of graphics/ZLineClip.h: the same
// fixed sequence of cuts (left, right, top, bottom) with two rejection tests,
// in double precision. True when something is left; the points then lie
// inside the rectangle, the first with the smaller or equal x. False leaves
// the points exchanged or partly moved: callers hand in copies.

#include "base/ZGeometry.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZLineClip.h"

// Empty when left + 1e-10 >= right or top + 1e-10 >= bottom.
bool ClipLineToRectF(const ZRectD& rect, ZPointD& first, ZPointD& second);
