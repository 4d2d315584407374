/*
 * Keeps the member list and each control's OwnerLayout in step.
 */
#include "gui/ZLayout.h"

#include <algorithm>

#include "gui/ZControl.h"

ZLayout::~ZLayout() {
    while (!controls_.empty())
        ZLayout::RemoveControl(controls_.back());
}

void ZLayout::AddControl(ZControl* control) {
    // Leaving comes first, because RemoveControl clears the owner and flag set below; adding a
    // member again moves it to the end.
    if (control->OwnerLayout) control->RemoveFromLayout(false);
    controls_.push_back(control);
    control->OwnerLayout = this;
    control->LayoutSpace = 0;
    control->flags.clientControl = true;
}

void ZLayout::RemoveControl(ZControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    controls_.erase(it);
    control->OwnerLayout = nullptr;
    control->flags.clientControl = false;
}
