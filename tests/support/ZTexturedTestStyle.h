#pragma once
// ZTexturedTestStyle: ZTestStyle over the textured base, for tests that use
// what the textured base adds (resource library, style settings, main
// colours and their tints); scroll bars get their thumb placed and their
// mouse events and cursor questions back with the arrow and thumb lengths
// the test sets.

#include "gui/styles/ZControlViews.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "tests/support/ZTestStyle.h"

class ZTexturedTestStyle : public ZTestStyleOn<ZTexturedStyleBase> {
public:
    int32_t scrollArrowLength = 0;   // of both scroll-bar elements, pixels
    int32_t scrollMinimumThumb = 16; // likewise

    bool PaintControl(ZControl* control, ZDrawer* drawer) override {
        const bool answer = ZTestStyleOn::PaintControl(control, drawer);
        if (ZScrollBarView* bar = ZScrollBarView::Of(control))
            bar->UpdateThumb(scrollArrowLength, scrollMinimumThumb);
        return answer;
    }
    bool ScrollBarClick(ZControl* control, ZInputEvent& event) override {
        ZScrollBarView* bar = ZScrollBarView::Of(control);
        return bar && bar->HandleMouse(scrollArrowLength, event);
    }
    int32_t ScrollBarHitTest(ZControl* control, ZPoint point) override {
        ZScrollBarView* bar = ZScrollBarView::Of(control);
        return bar ? bar->GetCursorKind(scrollArrowLength, point) : 0;
    }
};
