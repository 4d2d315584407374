#pragma once
// The colour of a graph element (a layer's trace, a marker): a colour of the
// style by index, or a custom colour of the element, and an alpha factor.

#include <cstdint>

#include "base/ZColor.h"

class ZDrawer;

// For the style colour S: a custom colour (nonzero alpha) keeps its red,
// green and blue with alpha ((min(custom alpha x factor, 255) + 1) x S's
// alpha) >> 8; otherwise S with alpha min(S's alpha x factor, 255). Never
// fully transparent.
ZColor ResolveGraphColor(ZColor style, ZColor custom, float factor);
// The same with S the style colour of the index as the drawer paints it
// (opaque black without a drawer). The index comes from preset files: one
// outside the style's colours answers the neutral, transparent colour.
ZColor ResolveGraphColor(ZDrawer* drawer, int32_t colorIndex, ZColor custom, float factor);
