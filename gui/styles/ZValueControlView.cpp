#include "gui/styles/ZValueControlView.h"

#include "gui/tree/ZControl.h"

ZValueControlView* ZValueControlView::Of(ZControl* control) {
    return dynamic_cast<ZValueControlView*>(control);
}
