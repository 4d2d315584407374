#pragma once
// ZEnvelope: the editable curve behind every envelope, shape and transfer
// curve editor: typed points over an x range with a y range and a mode. It is
// not evaluated directly; a ZCompiledEnvelope is built from it and rebuilt
// whenever the change counter moves.
//
// Whoever changes the points or settings holds the optional lock
// exclusively, then advances the counter (or calls Update) and fires the
// change event; readers (painting, XML writing, compiling) hold it shared.
// The editing operations here never lock: their callers do.

#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZEvent.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "envelope/ZControlPointArray.h"
#include "envelope/ZEnvelopePoint.h"
#include "envelope/ZXMLSerializeContext.h"

// What the editors hand the change event: the editing layer as sender and
// the changed point's index (-1 for the whole envelope).
struct ZEnvelopeEventArgs : ZEventArgs {
    int64_t word0 = 0;
    int64_t word1 = 0;
    int32_t index = -1;
};

class ZEnvelope {
public:
    static constexpr int32_t kModeNormal = 0;
    static constexpr int32_t kModeDrawing = 1; // editors' business; evaluates as Normal
    static constexpr int32_t kModeBells = 2;
    // The two points of ResetToLine: fixed X besides the flags of a new point.
    static constexpr uint32_t kLineEndFlags = 0x8D;

    ZEnvelope();
    ZEnvelope(const ZEnvelope&) = delete;
    ZEnvelope& operator=(const ZEnvelope&) = delete;
    // The auxiliary event goes first, then the change event, then the points
    // (the reverse of the field order below).
    ~ZEnvelope() = default;

    // Deep copy of points, mode, ranges, fill baseline, unit overrides and
    // snap switches; Assignable becomes true and the counter is drawn anew.
    // Events, handlers and the lock stay.
    void CopyFrom(const ZEnvelope& source);

    // Deletes the points and puts (MinX, y0) and (MaxX, y1); two advances.
    void ResetToLine(double y0, double y1);
    // Stable by x; x within 1e-10 counts as equal, and then a point fixed on
    // both axes goes first.
    void SortPoints();
    // Clamps the points into the ranges and orders their x around the fixed
    // and locked points; does not advance the counter.
    void Normalize();
    // Normalize, then advance.
    void Update();

    // Index clamped to 0..count; returns the index used.
    int32_t InsertPoint(int32_t index, const ZEnvelopePoint& point);
    // "Index out of range." for a bad index, nothing changed.
    void RemovePoint(int32_t index, bool detachOnly = false, bool shrink = false);
    // Removes each point at the place of the one before it (within 1e-10 on
    // both axes, whatever the flags).
    void RemoveDuplicatePositions();
    // Index of the last point at or below x scanning from the first; -1
    // below the first, the count at or beyond the last (and without points).
    int32_t FindPointBefore(double x) const;
    int32_t CountSelected() const;
    void SelectAll();
    void DeselectAll();
    // Removes the selected points fixed in neither axis; the locked flag does
    // not protect a point here.
    void DeleteSelected();

    // 0 below -2 (and at -1 plus one); wraps at the int32 range to -2^31.
    void AdvanceChangeCounter();
    int32_t GetChangeCounter() const { return changeCounter; }
    void SetChangeCounter(int32_t value) { changeCounter = value; }
    ZLock* GetLock() const { return lock; }
    void SetLock(ZLock* newLock) { lock = newLock; }
    int32_t Count() const { return points.Count(); }
    ZEnvelopePoint& operator[](int32_t i) { return *points[i]; }
    const ZEnvelopePoint& operator[](int32_t i) const { return *points[i]; }

    // Reads or writes the envelope's attributes and points (envelope XML);
    // normalize asks for Update after reading. Takes the lock exclusively to
    // read, shared to write.
    void Serialize(ZXMLSerializeContext& context, bool normalize = true);
    // Reads or writes the point sub-items of that name.
    void SerializePoints(ZXMLSerializeContext& context, const ZString& itemName, bool clearFirst);
    // Whether the envelope writes as the single "ENVPRESET" code, and the code.
    bool GetCompactCode(int32_t& code) const;

    ZControlPointArray points;
    int32_t mode = kModeNormal;
    double MinX = 0, MaxX = 1;
    double MinY = 0, MaxY = 1;
    // Where the graph fills down to; copied, never stored in XML.
    double fillBaseline = 0;

private:
    int32_t changeCounter;
    ZLock* lock = nullptr; // not owned

public:
    ZEvent<ZEnvelopeEventArgs> changeEvent;
    ZEvent<ZEventArgs> auxiliaryEvent;
    int32_t OverrideUnitsX = 0, OverrideUnitsY = 0;
    bool SnapToGridX = false, SnapToGridY = false;
    bool Assignable = true;

private:
    void DrawChangeCounter();
    void ReadPresetRange(ZXMLItem& item);
    void RemoveFollowingDuplicates();
};

// Reads or writes one point's attributes.
void SerializeEnvelopePoint(ZXMLSerializeContext& context, ZEnvelopePoint& point);
// The short text of the point's shape parameter, for tooltips.
ZString GetShapeText(const ZEnvelopePoint& point);
