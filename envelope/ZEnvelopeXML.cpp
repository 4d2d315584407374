// The envelope's XML form: its settings as attributes of the item its owner
// hands it, one "Point" sub-item per point, or the single "ENVPRESET" code
// for a plain two-point envelope. Attributes holding their default are not
// written; absent ones read as their default.

#include <cmath>

#include "base/ZFormatter.h"
#include "envelope/ZControlPoint.h"
#include "envelope/ZEnvelope.h"
#include "envelope/ZEnvelopeNames.h"
#include "io/ZXMLItem.h"

namespace {

// Indexed by mode. The order must match EnvelopeModeNames, whose positions ParseEnvelopeMode
// returns when the text is read back.
const char* const kModeNames[3] = {"Normal", "Drawing", "Bells"};
// Both tables are indexed by type - 8, for the types 8 to 12.
const char* const kRepeatingSingular[5] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
const char* const kRepeatingPlural[5] = {" stairs", " pulses", " teeth", " triangles", " waves"};

// A number that is not finite counts as absent: documents are outside data,
// and neither the ordering of points nor the kernels can take NaN or infinity.
bool TryReadDouble(ZXMLItem& item, const ZHashedName& name, double& value) {
    const ZXMLAttribute* attribute = item.FindAttribute(name);
    if (!attribute) return false;
    const double read = attribute->value.ToDouble();
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}

double ReadDouble(ZXMLItem& item, const ZHashedName& name, double fallback) {
    // TryReadDouble writes only on success, so the fallback survives an absent or non-finite
    // attribute.
    double value = fallback;
    TryReadDouble(item, name, value);
    return value;
}

// Doubles of at least 1e-10 in magnitude are written; the others read as 0.
void WriteDouble(ZXMLItem& item, const ZHashedName& name, double value) {
    // NaN fails this comparison as well and is therefore left out.
    if (std::fabs(value) >= 1e-10) item.SetAttribute(name, ZVariant::FromDouble(value));
}

const ZXMLAttribute* Find(ZXMLItem& item, const ZHashedName& name) {
    return item.FindAttribute(name);
}

double Clamp1(double value) {
    // NaN would pass both comparisons unchanged; ReadPoint hands in values that ReadDouble has
    // already checked.
    return value < -1 ? -1 : value > 1 ? 1 : value;
}

void ReadPointFlags(ZXMLItem& item, ZEnvelopePoint& point) {
    static const ZHashedName flagsB("FlagsB"), flags("Flags"), fixed("fixed");
    // The first attribute found wins. "FlagsB" is complete, "Flags" lacks the integral bit and
    // gets it added (5 becomes 0x85), and "fixed" gains lock sides and proportional (1 becomes
    // 0x0D). Without any of them the point gets 0x0C, which is not the 0x8C of a new point. The
    // mask keeps the upper 24 bits zero, also for a negative number.
    if (const ZXMLAttribute* a = Find(item, flagsB))
        point.flags = (uint32_t)a->value.ToInt() & 0xFF;
    else if (const ZXMLAttribute* older = Find(item, flags))
        point.flags = ((uint32_t)older->value.ToInt() | 0x80) & 0xFF;
    else if (const ZXMLAttribute* oldest = Find(item, fixed))
        point.flags = ((uint32_t)oldest->value.ToInt() | 0x0C) & 0xFF;
    else
        point.flags = 0x0C;
}

void ReadPoint(ZXMLItem& item, ZEnvelopePoint& point) {
    static const ZHashedName x("x"), y("y"), c("c"), cx("cx"), type("Type"), smoothingType("SmoothingType"),
        smoothX1("SmoothX1"), smoothX2("SmoothX2");
    point.x = ReadDouble(item, x, 0.0);
    point.y = ReadDouble(item, y, 0.0);
    point.c = Clamp1(ReadDouble(item, c, 0.0));
    point.cx = Clamp1(ReadDouble(item, cx, 0.0));
    // Without a type the curvature decides: a nonzero c means type 2, otherwise 1. WritePoint
    // relies on this rule when it omits the type.
    if (const ZXMLAttribute* a = Find(item, type))
        point.type = ParseControlPointType(a->value.ToString());
    else
        point.type = point.c != 0 ? 2 : 1;
    // Must come before the smoothing lengths, because the lock sides bit decides below whether
    // "SmoothX2" is read at all.
    ReadPointFlags(item, point);
    const ZXMLAttribute* smoothing = Find(item, smoothingType);
    point.smoothingType = smoothing ? ParseSmoothingType(smoothing->value.ToString()) : 0;
    point.SmoothX1 = ReadDouble(item, smoothX1, 0.0);
    if (point.flags & ZEnvelopePoint::kLockSides)
        point.SmoothX2 = point.SmoothX1;
    else
        point.SmoothX2 = ReadDouble(item, smoothX2, 0.0);
}

void WritePoint(ZXMLItem& item, ZEnvelopePoint& point) {
    static const ZHashedName x("x"), y("y"), c("c"), cx("cx"), type("Type"), flagsB("FlagsB"),
        smoothingType("SmoothingType"), smoothX1("SmoothX1"), smoothX2("SmoothX2");
    const bool lockSides = (point.flags & ZEnvelopePoint::kLockSides) != 0;
    if (lockSides) point.SmoothX2 = point.SmoothX1;
    WriteDouble(item, x, point.x);
    WriteDouble(item, y, point.y);
    WriteDouble(item, c, point.c);
    WriteDouble(item, cx, point.cx);
    // The reader's default follows whether "c" is there, so decide as the
    // writer of "c" does: a tiny curvature must not change the type.
    const int32_t readDefault = std::fabs(point.c) >= 1e-10 ? 2 : 1;
    // A type outside the table is not written either, so it reads back as the default for its
    // curvature. With c = 0.5, type 2 is omitted and type 1 is written.
    if (point.type != readDefault && point.type >= 0 && point.type < kControlPointTypeCount)
        item.SetAttribute(type, ZString::FromNarrow(ControlPointTypeTable[point.type].name));
    // Written even when the flags are 0, since an absent attribute would read as 0x0C. As a signed
    // byte 0x8C becomes -116, and the reader's 0xFF mask restores it.
    item.SetAttribute(flagsB, ZVariant::FromInt8((int8_t)(uint8_t)point.flags));
    // Nonzero values other than 1 are written as "Mode 1" and so come back as 0.
    if (point.smoothingType != 0)
        item.SetAttribute(smoothingType, point.smoothingType == 1 ? ZString("Mode 2") : ZString("Mode 1"));
    WriteDouble(item, smoothX1, point.SmoothX1);
    // With locked sides the reader takes SmoothX1 for both lengths, so the second one is not
    // stored.
    if (!lockSides) WriteDouble(item, smoothX2, point.SmoothX2);
}

// Where a y lies for the compact code: 0 at MinY, 1 in the middle, 2 at
// MaxY (tested in that order), -1 elsewhere.
int32_t CompactLevel(double y, double minY, double maxY) {
    // When MinY equals MaxY all three levels coincide, and testing the minimum first settles on 0.
    if (std::fabs(y - minY) <= 1e-8) return 0;
    if (std::fabs(y - (minY + maxY) / 2) <= 1e-8) return 1;
    if (std::fabs(y - maxY) <= 1e-8) return 2;
    return -1;
}

double CompactY(int32_t level, double minY, double maxY) {
    if (level == 0) return minY;
    if (level == 2) return maxY;
    // Level 3 fits into the two bits of a code though CompactLevel does not produce it; it reads
    // as the middle.
    return (minY + maxY) / 2;
}

// Looks for the mark on the topmost item only, however deep the envelope's own item lies.
bool IsPresetDocument(const ZXMLItem& item) {
    const ZXMLItem* root = &item;
    while (root->parent)
        root = root->parent;
    return (root->marks & ZXMLItem::kMark0) != 0;
}

// Maps a coordinate from the saved range to the envelope's. An empty or
// overflowing saved range leaves the axis as it is, and so does a result
// that is not finite (the clamp of Normalize then takes over).
void MapAxis(double& value, double savedMin, double savedMax, double min, double max) {
    const double span = savedMax - savedMin;
    if (span == 0 || !std::isfinite(span)) return;
    // Linear mapping: 25 in a saved range of 0 to 100 becomes 0.25 in a range of 0 to 1.
    const double mapped = (max - min) * (value - savedMin) / span + min;
    if (std::isfinite(mapped)) value = mapped;
}

} // namespace

// The context's item must be the point's own item, not the one of the envelope around it.
void SerializeEnvelopePoint(ZXMLSerializeContext& context, ZEnvelopePoint& point) {
    if (context.IsWriting())
        WritePoint(*context.item, point);
    else
        ReadPoint(*context.item, point);
}

bool ZEnvelope::GetCompactCode(int32_t& code) const {
    if (points.Count() != 2 || mode != kModeNormal || SnapToGridX || SnapToGridY || OverrideUnitsX != 0 ||
        OverrideUnitsY != 0)
        return false;
    const ZEnvelopePoint& first = *points[0];
    const ZEnvelopePoint& second = *points[1];
    // The code stores no x, and reading puts the two points at MinX and MaxX, so they must already
    // lie there.
    if (std::fabs(first.x - MinX) > 1e-8 || std::fabs(second.x - MaxX) > 1e-8 || !first.IsPlain())
        return false;
    // Of the second point only the y level, the smoothing and the proportional bit matter besides
    // x; its c, cx and type play no part in the decision.
    if (std::fabs(second.SmoothX1) >= 1e-10 || std::fabs(second.SmoothX2) >= 1e-10 ||
        second.smoothingType != 0 || !(second.flags & ZEnvelopePoint::kProportional))
        return false;
    const int32_t a = CompactLevel(first.y, MinY, MaxY), b = CompactLevel(second.y, MinY, MaxY);
    if (a < 0 || b < 0) return false;
    // Two bits per point, the first point lowest: a rise from MinY to MaxY gives 0 + 4 * 2 = 8, a
    // flat line in the middle 1 + 4 * 1 = 5.
    code = a + 4 * b;
    return true;
}

void ZEnvelope::SerializePoints(ZXMLSerializeContext& context, const ZString& itemName, bool clearFirst) {
    ZXMLItem& item = *context.item;
    if (context.IsWriting()) {
        for (ZEnvelopePoint* point : points) {
            ZXMLSerializeContext nested = context.For(item.AddSubItem(itemName));
            SerializeEnvelopePoint(nested, *point);
        }
        return;
    }
    // Has an effect on reading only. Without it the points read are appended to those already
    // there, and nothing here sorts them.
    if (clearFirst) points.Clear(false, true);
    ZXMLSubItemIterator it(item, itemName);
    while (it.Next()) {
        auto point = std::make_unique<ZEnvelopePoint>();
        ZXMLSerializeContext nested = context.For(it.GetCurrent());
        SerializeEnvelopePoint(nested, *point);
        // The point joins the list only after it has been read completely; if reading throws, the
        // unique_ptr frees it.
        points.Add(std::move(point));
    }
}

void ZEnvelope::ReadPresetRange(ZXMLItem& item) {
    static const ZHashedName minX("MinX"), maxX("MaxX"), minY("MinY"), maxY("MaxY");
    // A bound missing from the item defaults to the envelope's own, so an axis with neither bound
    // stored maps onto itself.
    const double savedMinX = ReadDouble(item, minX, MinX), savedMaxX = ReadDouble(item, maxX, MaxX);
    const double savedMinY = ReadDouble(item, minY, MinY), savedMaxY = ReadDouble(item, maxY, MaxY);
    for (ZEnvelopePoint* p : points) {
        MapAxis(p->x, savedMinX, savedMaxX, MinX, MaxX);
        MapAxis(p->y, savedMinY, savedMaxY, MinY, MaxY);
    }
}

// The ranges are not written, and the compact levels, the preset mapping and Normalize all use the
// current ones, so the owner must set MinX to MaxY before reading.
void ZEnvelope::Serialize(ZXMLSerializeContext& context, bool normalize) {
    static const ZHashedName assignable("Assignable"), envPreset("ENVPRESET"), modeName("Mode"),
        drawingMode("DrawingMode"), snapX("SnapToGridX"), snapY("SnapToGridY"), unitsX("OverrideUnitsX"),
        unitsY("OverrideUnitsY");
    const bool writing = context.IsWriting();
    // Reading the XML is what changes the envelope, hence exclusive access for reading and shared
    // access for writing.
    AcquireOptionalLock guard(lock, true, writing ? 0 : 1);
    ZXMLItem& item = *context.item;
    if (writing) {
        // Comes before the compact form returns, so both forms carry it.
        if (!Assignable) item.SetAttribute(assignable, ZVariant::FromInt8(0));
        int32_t code;
        if (GetCompactCode(code)) {
            item.SetAttribute(envPreset, ZVariant::FromInt32(code));
            return;
        }
        // A mode outside 0 to 2 is written as "Normal" instead of indexing past the table.
        item.SetAttribute(modeName, ZString::FromNarrow(kModeNames[mode >= 0 && mode < 3 ? mode : 0]));
        if (SnapToGridX) item.SetAttribute(snapX, ZVariant::FromInt8(1));
        if (SnapToGridY) item.SetAttribute(snapY, ZVariant::FromInt8(1));
        if (OverrideUnitsX != 0) item.SetAttribute(unitsX, ZVariant::FromInt32(OverrideUnitsX));
        if (OverrideUnitsY != 0) item.SetAttribute(unitsY, ZVariant::FromInt32(OverrideUnitsY));
        SerializePoints(context, ZString("Point"), true);
        return;
    }
    const ZXMLAttribute* a = Find(item, assignable);
    Assignable = a ? a->value.ToBool() : true;
    if (const ZXMLAttribute* preset = Find(item, envPreset)) {
        const int32_t code = preset->value.ToInt();
        points.Clear(false, true);
        AdvanceChangeCounter();
        // Only the low four bits count. Code 8 splits into levels 0 and 2, a line from MinY to
        // MaxY.
        ResetToLine(CompactY(code & 3, MinY, MaxY), CompactY((code >> 2) & 3, MinY, MaxY));
        mode = kModeNormal;
        OverrideUnitsX = OverrideUnitsY = 0;
        SnapToGridX = SnapToGridY = false;
    } else {
        const ZXMLAttribute* m = Find(item, modeName);
        mode = m ? ParseEnvelopeMode(m->value.ToString()) : kModeNormal;
        // When present, "DrawingMode" overrides "Mode" altogether: even "Bells" becomes Drawing or
        // Normal.
        if (const ZXMLAttribute* drawing = Find(item, drawingMode))
            mode = drawing->value.ToInt() != 0 ? kModeDrawing : kModeNormal;
        const ZXMLAttribute* sx = Find(item, snapX);
        const ZXMLAttribute* sy = Find(item, snapY);
        SnapToGridX = sx && sx->value.ToBool();
        SnapToGridY = sy && sy->value.ToBool();
        const ZXMLAttribute* ux = Find(item, unitsX);
        const ZXMLAttribute* uy = Find(item, unitsY);
        OverrideUnitsX = ux ? ux->value.ToInt() : 0;
        OverrideUnitsY = uy ? uy->value.ToInt() : 0;
        SerializePoints(context, ZString("Point"), true);
        // Must run before Update. With a range of 0 to 1, the clamp would cut a saved 25 to 1
        // before it could be scaled.
        if (IsPresetDocument(item)) ReadPresetRange(item);
    }
    if (normalize) Update();
    // Follows Update because clamping can bring points together, such as two that both lay beyond
    // MaxX. Points that differ in a fixed bit are kept.
    RemoveFollowingDuplicates();
    // Covers the removal above, and the whole read when normalize is false.
    AdvanceChangeCounter();
}

ZString GetShapeText(const ZEnvelopePoint& point) {
    const int32_t type = point.type;
    if (type == 0 || type == 1 || type == 2 || type == 4 || type == 5)
        return ZString::FromDouble(point.c * 100, 0) + ZString("%");
    // Here both coordinates shape the curve: cx = 0.25 and c = 0.5 give "25% x 50%".
    if (type == 3)
        return ZFormatter(ZString("{0}% x {1}%"))
            .Append(ZString::FromDouble(point.cx * 100, 0))
            .Append(ZString::FromDouble(point.c * 100, 0))
            .ToString();
    if (type >= 8 && type <= 12) {
        const double n = ControlPointRepetitions(point.c, (point.flags & ZEnvelopePoint::kIntegral) != 0);
        const double k = std::nearbyint(n);
        // A count that rounds to 0 also shows as one, so 0.4 and 1.4 both give "1 stair" for type
        // 8.
        if (k < 2) return ZString::FromNarrow(kRepeatingSingular[type - 8]);
        return ZString::FromDouble(k, 0) + ZString::FromNarrow(kRepeatingPlural[type - 8]);
    }
    // Types 6 and 7, and numbers outside the table, have no text.
    return ZString();
}
