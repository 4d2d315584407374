#pragma once
// Names of the envelope editor's enumerations as they appear in documents
// (the "Type" and "SmoothingType" attributes of a control point, the
// envelope's mode). Unknown and empty names give the default.

#include <cstdint>

#include "base/ZString.h"

// "Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Double 2", "Smooth 1",
// "Smooth 2", "Stairs", "Pulses", "Saw", "Triangles", "Sines": 0 to 12; default 1.
int32_t ParseControlPointType(const ZString& text);
// "Normal", "Drawing", "Bells": 0 to 2; default 0.
extern const char* const EnvelopeModeNames[3];
int32_t ParseEnvelopeMode(const ZString& text);
// "Mode 1", "Mode 2": 0 or 1; default 0.
int32_t ParseSmoothingType(const ZString& text);
