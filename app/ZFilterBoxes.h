#pragma once
// The filter rows of the plug-ins and addons pages: one check box per entry
// of a name -> shown map, in the map's own order (bucket by bucket, each
// bucket sorted), each box sharing its entry's byte. Every start shows
// every entry, so the boxes keep no saved state.

#include <cstdint>
#include <vector>

#include "base/ZEvent.h"
#include "base/ZStringMap.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/tree/ZLayout.h"

template <class Receiver>
std::vector<ZCheckBox*> AddFilterBoxes(ZControl* parent, ZLayout& row, ZStringMap<uint8_t>& filter,
                                       int32_t font, Receiver* receiver,
                                       void (Receiver::*changed)(ZNotifyEventArgs&)) {
    std::vector<ZCheckBox*> boxes;
    for (int32_t b = 0; b < filter.BucketCount(); ++b) {
        const auto& bucket = filter.GetBucket(b);
        for (int32_t i = 0; i < bucket.Count(); ++i) {
            const ZString& name = bucket[i].key;
            auto* box =
                new ZCheckBox(parent, name, ZCaptionPtr(name), ZCheckStateBinding::Share(filter.Find(name)));
            box->SetFont(font);
            box->LayoutRatio.x = 0;
            box->flags.enableSaveState = false;
            box->OnChange().Connect(receiver, changed);
            row.InsertControl(box);
            boxes.push_back(box);
        }
    }
    return boxes;
}

// The boxes outlive the map they show: each takes its byte back.
inline void ReleaseFilterBoxes(const std::vector<ZCheckBox*>& boxes) {
    for (ZCheckBox* box : boxes) {
        const uint8_t shown = box->GetState();
        box->BindCheckState(ZCheckStateBinding());
        box->BindCheckState(ZCheckStateBinding(shown));
    }
}
