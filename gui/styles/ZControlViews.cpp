/*
 * Finds the view through which a style paints or drives a control; the result can be null, so
 * callers test it first.
 */
#include "gui/styles/ZControlViews.h"

#include "gui/styles/ZViewCast.h"

ZCheckBoxView* ZCheckBoxView::Of(ZControl* control) {
    return CastToView<ZCheckBoxView>(control);
}

ZScrollBarView* ZScrollBarView::Of(ZControl* control) {
    return CastToView<ZScrollBarView>(control);
}

ZProgressView* ZProgressView::Of(ZControl* control) {
    return CastToView<ZProgressView>(control);
}

ZKnobTextView* ZKnobTextView::Of(ZControl* control) {
    return CastToView<ZKnobTextView>(control);
}
