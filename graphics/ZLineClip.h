#pragma once
// Cutting a line segment to the part inside a rectangle (Cohen-Sutherland
// outcodes: 1 left, 2 right, 4 above, 8 below, at most four cuts, no loop).
// Every line painter clips its segments with it before drawing.

#include "base/ZGeometry.h"

// The rectangle's edges are inclusive. True: both points now lie inside,
// the first with the smaller or equal x. False: the rectangle is empty or
// the segment misses it; the points may have been exchanged or partly moved.
// Each cut truncates its quotient toward zero; differences and products are
// formed wide enough that far-away points cannot overflow.
bool ClipLineToRect(const ZRect& rect, ZPoint& a, ZPoint& b);
