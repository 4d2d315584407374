/*
 * Stores a zoom window as fractions of both axes, and combines it with an envelope's ranges and a
 * plot rectangle into the numbers that place values on screen. Serialize handles each axis with
 * its minimum first, because the maximum read afterwards is bounded by it. Compute works one axis
 * at a time; ScreenX and ScreenY then add the offset, multiply by the scale and add the origin.
 */
#include "envelope/ZGraphZoom.h"

#include <cmath>

#include "envelope/ZEnvelope.h"
#include "io/ZXMLItem.h"

namespace {

// A number that is not finite counts as absent: documents are outside data.
double ReadFraction(ZXMLItem& item, const ZHashedName& name, double fallback) {
    const ZXMLAttribute* attribute = item.FindAttribute(name);
    if (!attribute) return fallback;
    const double value = attribute->value.ToDouble();
    return std::isfinite(value) ? value : fallback;
}

// One axis: the minimum stays below 1, the maximum within (minimum, 1].
void SerializeAxis(ZXMLItem& item, bool writing, const ZHashedName& minName, const ZHashedName& maxName,
                   double& low, double& high) {
    if (writing) {
        if (std::fabs(low) >= 1e-10) item.SetAttribute(minName, ZVariant::FromDouble(low));
    } else {
        low = ReadFraction(item, minName, 0.0);
    }
    // Leaves room for a maximum above it: a stored minimum of 2 becomes 0.9999999999, and the
    // maximum is then raised to about 1.
    low = std::fmin(low, 0.9999999999);
    if (writing) {
        if (std::fabs(high - 1) >= 1e-10) item.SetAttribute(maxName, ZVariant::FromDouble(high));
    } else {
        high = std::fmax(std::fmin(ReadFraction(item, maxName, 1.0), 1.0), low + 1e-10);
    }
}

void SerializeLock(ZXMLItem& item, bool writing, const ZHashedName& name, bool& lock) {
    if (writing) {
        if (lock) item.SetAttribute(name, ZVariant::FromInt8(1));
    } else {
        const ZXMLAttribute* attribute = item.FindAttribute(name);
        // An absent attribute clears the lock, which is why only a set lock is written.
        lock = attribute && attribute->value.ToBool();
    }
}

} // namespace

void ZGraphZoom::Serialize(ZXMLSerializeContext& context, const ZString& name) {
    static const ZHashedName minX("MinX"), maxX("MaxX"), minY("MinY"), maxY("MaxY"), lx("LX"), ly("LY");
    // Reading also creates the item when it is absent, so the steps below need no null test; the
    // last line removes it if it stayed empty.
    ZXMLItem* item = context.item->GetOrAddSubItem(name);
    const bool writing = context.IsWriting();
    SerializeAxis(*item, writing, minX, maxX, MinX, MaxX);
    SerializeAxis(*item, writing, minY, maxY, MinY, MaxY);
    SerializeLock(*item, writing, lx, LockX);
    SerializeLock(*item, writing, ly, LockY);
    if (item->GetAttributeCount() == 0 && item->GetSubItemCount() == 0) item->Delete();
}

namespace {

double Ratio(double numerator, double denominator) {
    return denominator != 0 ? numerator / denominator : 0.0;
}

// One axis: its offset and both scales from the range, the zoom share and
// the pixel length (negative for y, which grows upwards).
void ComputeAxis(double low, double high, bool follows, double zoomStart, double zoomEnd, double pixels,
                 double& offset, double& pixelsPerUnit, double& unitsPerPixel) {
    double start = low, span = high - low;
    if (follows) {
        // For a range of 0 to 200 and a zoom of 0.25 to 0.75, start is 50 and span 100; over 400
        // pixels that gives 4 pixels per unit.
        start = low + zoomStart * (high - low);
        span = low + zoomEnd * (high - low) - start;
    }
    // Negated so that adding it to a value gives the distance from the visible start.
    offset = -start;
    pixelsPerUnit = Ratio(pixels, span);
    unitsPerPixel = Ratio(span, pixels);
}

} // namespace

ZEnvelopeViewTransform ZEnvelopeViewTransform::Compute(const ZEnvelope& envelope, const ZRect& plot,
                                                       const ZGraphZoom& zoom, bool zoomX, bool zoomY) {
    ZEnvelopeViewTransform t;
    t.x0 = envelope.MinX;
    t.x1 = envelope.MaxX;
    t.y0 = envelope.MinY;
    t.y1 = envelope.MaxY;
    ComputeAxis(t.x0, t.x1, zoomX, zoom.MinX, zoom.MaxX, (double)plot.right - plot.left, t.xOffset,
                t.xPixelsPerUnit, t.xUnitsPerPixel);
    t.xOrigin = plot.left;
    // Top minus bottom makes the scale negative: with top 0, bottom 100 and a range of 0 to 1, y =
    // 1 lands at 100 - 100 = 0.
    ComputeAxis(t.y0, t.y1, zoomY, zoom.MinY, zoom.MaxY, (double)plot.top - plot.bottom, t.yOffset,
                t.yPixelsPerUnit, t.yUnitsPerPixel);
    t.yOrigin = plot.bottom;
    // Both reciprocals use the full range, whether or not the axis follows the zoom.
    t.xRangeReciprocal = Ratio(1.0, t.x1 - t.x0);
    t.yRangeReciprocal = Ratio(1.0, t.y1 - t.y0);
    return t;
}
