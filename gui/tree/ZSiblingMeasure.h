#pragma once
// What the children of one control, measured one after another, share: a
// column of thousands of buttons reads the same kept caption fields in the
// same style for each of them.

#include <atomic>
#include <cstdint>

#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZStyle.h"

struct ZSiblingMeasure {
    ZCaptions::PlainTextParts captions;
    // The last ScaleY asked: the least client height, scaled for the
    // control's measure and again for its caption's room.
    const ZStyle* yStyle = nullptr;
    int32_t yLength = 0, yScaled = 0;
    uint64_t change = 0; // scaledStylesChanged when what is kept was read

    // What is kept is forgotten once a style may have been given, dropped
    // or read again (a style freed and another made at its address).
    void Check() {
        const uint64_t now = scaledStylesChanged.load(std::memory_order_relaxed);
        if (change == now) return;
        captions = ZCaptions::PlainTextParts();
        yStyle = nullptr;
        change = now;
    }
    ZCaptions::PlainTextParts* Captions() {
        Check();
        return &captions;
    }
    int32_t ScaleY(ZStyle* style, int32_t length) {
        Check();
        if (style != yStyle || length != yLength) {
            yScaled = style->ScaleY(length);
            yStyle = style;
            yLength = length;
        }
        return yScaled;
    }

    // The innermost control's children being measured, none outside.
    static thread_local constinit ZSiblingMeasure* current;
};

// Kept while a control measures its children.
class ZSiblingMeasureScope {
public:
    ZSiblingMeasureScope() : outer_(ZSiblingMeasure::current) {
        run_.change = scaledStylesChanged.load(std::memory_order_relaxed);
        ZSiblingMeasure::current = &run_;
    }
    ~ZSiblingMeasureScope() { ZSiblingMeasure::current = outer_; }
    ZSiblingMeasureScope(const ZSiblingMeasureScope&) = delete;
    ZSiblingMeasureScope& operator=(const ZSiblingMeasureScope&) = delete;

private:
    ZSiblingMeasure run_;
    ZSiblingMeasure* outer_;
};
