#pragma once
// The painting benchmarks' window content: labels and buttons by turns in a
// grid layout, each with its own numbered caption.

#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGridLayout.h"

inline std::vector<ZCaptionControl*> AddLabelsAndButtons(ZControl* window, int32_t columns, int32_t count) {
    ZLayout::Make<ZGridLayout>(window, columns);
    std::vector<ZCaptionControl*> controls;
    for (int32_t i = 0; i < count; ++i) {
        const ZString text =
            ZString::FromNarrow(((i % 2 ? "Button " : "Label ") + std::to_string(i)).c_str());
        ZCaptionControl* c = i % 2 ? static_cast<ZCaptionControl*>(new ZButton(window, ZString(), text))
                                   : new ZLabel(window, ZString(), ZCaptionPtr(text, 24));
        window->Layouts.back()->InsertControl(c);
        controls.push_back(c);
    }
    return controls;
}
