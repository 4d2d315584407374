#pragma once
// ZAxisLabel: one tick of an axis scale and the label it may carry. A grid
// keeps its ticks as these records; arranging an axis copies the ticks that
// get a label into the result, each copy sharing the tick's caption.

#include <cstdint>

#include "base/ZCaption.h"
#include "base/ZGeometry.h"

struct ZAxisLabel {
    // Text captions of axis labels: one line, centred vertically.
    static constexpr int32_t kTextLayout = 24;

    // A caption of its own, empty and not yet shared, value and level 0 and
    // no marker: the axis code gives it its caption, value and level.
    ZAxisLabel() = default;

    ZCaptionPtr caption;     // shared with the copies
    double pixel = 0;        // set by arranging
    double value = 0;        // position as a fraction 0..1 of the full range
    double viewFraction = 0; // position as a fraction of the zoom window, set by arranging
    int32_t size = 0;        // label width (horizontal axis) or height (vertical), 0 without labels
    ZRect rect;              // where the label is drawn, set by arranging
    uint8_t level = 0;       // 0 the most important .. 3 the least
    int32_t marker = -1;     // free for the axis code

    void Set(double newValue, const ZCaptionPtr& newCaption, uint8_t newLevel) {
        value = newValue;
        caption = newCaption;
        level = newLevel;
    }
};
