#pragma once
// The control geometry that the textured style derives from its records:
// caption heights, type borders, client rectangles, minimum sizes, sizes
// for a client size, and the value ranges and value buttons of trackers.
// The style's slots answer through these.

#include <cstdint>

#include "base/ZGeometry.h"

class ZCaptionElement;
class ZControl;
class ZStyleRecords;
class ZTexturedStyleBase;

namespace zstylegeometry {

// The caption element of a captioned type (2 to 6, 17, 23) for caption
// type 1 to 3, or none.
ZCaptionElement* GetCaptionElement(ZStyleRecords& records, int32_t controlType, int32_t captionType);
// The caption height, plus the caption's top border unless for a window.
int32_t GetCaptionMetric(ZStyleRecords& records, int32_t controlType, int32_t captionType, bool isWindow);
// The borders of the type's entry; (0, 0) outside the table.
ZPoint GetTypeBorder(ZStyleRecords& records, int32_t controlType);
// Frame and client rectangle: a tracker's or knob's value button, else the
// base rule; moved by the type's content offset (and a pressed button's
// content move).
int32_t GetClientRect(ZTexturedStyleBase& style, ZStyleRecords& records, ZControl* control, ZRect& frame,
                      ZRect& client);
ZSize GetMinimumSize(ZStyleRecords& records, ZControl* control);
ZSize GetSizeForClient(ZTexturedStyleBase& style, ZStyleRecords& records, ZControl* control, ZSize client,
                       int32_t variant);
// Whether GetSizeForClient leaves the type to the base rule (its border alone).
bool SizedByBorder(int32_t controlType);
// The position 0..1 (not clamped) under a coordinate of a tracker.
double GetTrackerValue(ZTexturedStyleBase& style, ZStyleRecords& records, ZControl* control,
                       int32_t coordinate);
// The value button of a tracker (vertical: of a vertical tracker), empty
// when none is shown.
ZRect GetTrackerRect(ZTexturedStyleBase& style, ZStyleRecords& records, ZControl* control, bool vertical);

} // namespace zstylegeometry
