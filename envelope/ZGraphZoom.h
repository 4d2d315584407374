#pragma once
// ZGraphZoom: a zoom window saved with a document, as fractions 0..1 of both
// axes with a lock per axis. The graph editor converts it to and from its
// own view; the signal generator keeps one under "Zoom".

#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "envelope/ZXMLSerializeContext.h"

class ZEnvelope;

struct ZGraphZoom {
    double MinX = 0, MaxX = 1, MinY = 0, MaxY = 1;
    bool LockX = false, LockY = false;

    // Reads or writes the record in the sub-item `name` of the context's
    // item: "MinX", "MaxX", "MinY", "MaxY" where they differ from the
    // defaults, "LX" and "LY" when set. Both directions keep each minimum
    // below 1 and each maximum within (minimum, 1]. A sub-item left without
    // attributes or sub-items is deleted, so a default zoom leaves no trace.
    void Serialize(ZXMLSerializeContext& context, const ZString& name);
};

// How an envelope graph maps envelope values to the pixels of its plot: x
// grows to the right from the plot's left edge, y upwards from its bottom
// edge. An axis that follows the zoom shows only the zoom's share of the
// envelope's range. A range, zoom span or plot side of no length gives 0
// for the scales that would divide by it, so the graph draws nothing
// instead of points at infinity.
struct ZEnvelopeViewTransform {
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1; // the envelope's range
    double xOffset = 0, xPixelsPerUnit = 0, xUnitsPerPixel = 0, xOrigin = 0;
    double yOffset = 0, yPixelsPerUnit = 0, yUnitsPerPixel = 0, yOrigin = 0;
    double xRangeReciprocal = 0, yRangeReciprocal = 0;

    static ZEnvelopeViewTransform Compute(const ZEnvelope& envelope, const ZRect& plot,
                                          const ZGraphZoom& zoom, bool zoomX, bool zoomY);

    double ScreenX(double x) const { return xOrigin + (x + xOffset) * xPixelsPerUnit; }
    double ScreenY(double y) const { return yOrigin + (y + yOffset) * yPixelsPerUnit; }
};
