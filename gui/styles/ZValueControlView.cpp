#include "gui/styles/ZValueControlView.h"

#include "gui/styles/ZViewCast.h"

ZValueControlView* ZValueControlView::Of(ZControl* control) {
    return CastToView<ZValueControlView>(control);
}
