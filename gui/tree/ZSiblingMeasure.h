#pragma once
// What the children of one control, measured one after another, share: a
// column of thousands of buttons reads the same kept caption fields in the
// same style for each of them.

#include <atomic>
#include <cstdint>

#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZControl.h"

struct ZSiblingMeasure {
    ZCaptions::PlainTextParts captions;
    uint64_t change = 0; // scaledStylesChanged when the captions' parts were read

    // The parts, forgotten once a style may have been given, dropped or
    // read again (a style freed and another made at its address).
    ZCaptions::PlainTextParts* Captions() {
        const uint64_t now = scaledStylesChanged.load(std::memory_order_relaxed);
        if (change != now) {
            captions = ZCaptions::PlainTextParts();
            change = now;
        }
        return &captions;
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
