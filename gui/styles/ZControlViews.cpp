#include "gui/styles/ZControlViews.h"

#include "gui/tree/ZControl.h"

ZCheckBoxView* ZCheckBoxView::Of(ZControl* control) {
    return dynamic_cast<ZCheckBoxView*>(control);
}

ZScrollBarView* ZScrollBarView::Of(ZControl* control) {
    return dynamic_cast<ZScrollBarView*>(control);
}

ZProgressView* ZProgressView::Of(ZControl* control) {
    return dynamic_cast<ZProgressView*>(control);
}

ZKnobTextView* ZKnobTextView::Of(ZControl* control) {
    return dynamic_cast<ZKnobTextView*>(control);
}
