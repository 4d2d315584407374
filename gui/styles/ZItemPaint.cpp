// The textured style's hooks for scroll bars and its painting of the parts
// that lists, trees, menus, tab sets, menu bars and splitters draw through
// it: item check marks and backgrounds, tree boxes and lines, tabs, menu bar
// items and splitter bars.

#include <algorithm>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZDrawer.h"
#include "gui/styles/ZControlViews.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZControl.h"

namespace {

// Applies the state's inversion to the control; "By the parent" sets the
// flag back to what it was when the control's painting began. True then.
bool ApplyItemInversion(const ZElementState& state, ZControl* control) {
    if (!state.ApplyInversion(control)) return false;
    control->flags.paintedState = control->flags.paintedStateCopy;
    return true;
}

int32_t Luminance(ZColor c) {
    return (19595 * c.R() + 38469 * c.G() + 7471 * c.B()) / 65536;
}

// White on a dark colour, black on a light one, with the colour's alpha.
ZColor ContrastGrey(ZColor c) {
    const uint32_t grey = Luminance(c) < 128 ? 0xFFFFFFu : 0u;
    return ZColor(((uint32_t)c.A() << 24) | grey);
}

// Tree lines in the shape colour, or in grey when the style asks for it.
ZColor TreeLineColor(const ZStyleRecords& records, ZControl* control) {
    const ZColor shape = control->GetStyleColor(1);
    return records.treeInvertLineColor ? ContrastGrey(shape) : shape;
}

int32_t ArrowLength(const ZStyleRecords& records, ZControl* scrollBar) {
    return scrollBar->ControlType == 15 ? records.hscrollBar.arrowSize.width
                                        : records.vscrollBar.arrowSize.height;
}

// One tab or menu bar item in the state for the flags, at that state's alpha.
bool PaintBarItem(ZTabBarStyle& bar, ZControl* control, ZDrawer& drawer, const ZRect& rect, bool selected,
                  uint8_t state) {
    ZStyleElement& element = selected ? bar.selectedItem : bar.item;
    ZElementState& chosen = element.states[element.ChooseState(state)];
    chosen.Paint(control, drawer, rect, element.ChooseAlpha(state), true);
    return ApplyItemInversion(chosen, control);
}

} // namespace

bool ZTexturedStyle::ScrollBarClick(ZControl* scrollBar, ZInputEvent& event) {
    ZScrollBarView* view = ZScrollBarView::Of(scrollBar);
    return view && view->HandleMouse(ArrowLength(records, scrollBar), event);
}

int32_t ZTexturedStyle::ScrollBarHitTest(ZControl* scrollBar, ZPoint point) {
    ZScrollBarView* view = ZScrollBarView::Of(scrollBar);
    return view ? view->GetCursorKind(ArrowLength(records, scrollBar), point) : 0;
}

void ZTexturedStyle::PaintItemCheck(ZControl* control, ZDrawer* drawer, uint32_t itemFlags,
                                    const ZRect& rect) {
    (void)control;
    const ZItemCheckIcons& icons = records.itemCheckIcons;
    const uint32_t check = itemFlags & 3;
    const ZAlphaMask& mask = check == 2 ? icons.grayed : check == 0 ? icons.off : icons.on;
    const uint8_t state = drawer->GetControlState();
    float a = icons.alpha;
    if (!(state & kControlEnabled)) a *= disabledAlpha;
    if (state & kControlFocused) a *= focusedAlpha;
    if (state & kControlHot) a *= highlightedAlpha;
    if (state & kControlPressed) a *= clickedAlpha;
    const int32_t alpha = (int32_t)std::clamp(a, 0.0f, 255.0f);
    ZColor color = drawer->GetColor(kColorShape);
    color.SetA((uint8_t)((alpha * (color.A() + 1)) / 256));
    const ZRect whole{0, 0, mask.GetWidth() - 1, mask.GetHeight() - 1};
    drawer->DrawAlphaMaskFitted(rect, mask, whole, 0, color, kBlendAlphaBlend);
}

bool ZTexturedStyle::PaintItemBackground(ZControl* control, ZDrawer* drawer, const ZRect& rect,
                                         uint32_t itemFlags, bool isCurrent) {
    uint8_t state = drawer->GetControlState();
    if (!(itemFlags & 4)) state &= (uint8_t)~kControlEnabled;
    const bool menu = control->ControlType == 23;
    ZStyleElement& selector = menu ? records.menuSelector : records.listSelector;
    ZStyleElement& selected = menu ? records.menuSelectedItem : records.listSelectedItem;
    if (itemFlags & 8) {
        selected.Paint(control, *drawer, rect, state, true);
        if (isCurrent) selector.Paint(control, *drawer, rect, state, true);
    } else if (!isCurrent) {
        control->flags.paintedState = control->flags.paintedStateCopy;
        return true;
    } else {
        selector.Paint(control, *drawer, rect, state, true);
    }
    return ApplyItemInversion(selected.states[selected.ChooseState(control->GetStateFlags())], control);
}

void ZTexturedStyle::PaintTreeBox(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t x, int32_t y,
                                  bool open) {
    const ZColor line = TreeLineColor(records, control);
    const ZColor cross = ContrastGrey(line);
    const ZPoint centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // A box of three pixels or less has no room for a circle.
    const int32_t radius = (rect.right - rect.left + 1) / 2 - 2;
    if (radius >= 0) {
        drawer->FillCircle(centre, radius, open ? cross : line, kBlendAlphaBlend);
        drawer->Circle(centre, radius, line, kBlendAlphaBlend);
    }
    if (open) return;
    const int32_t p = records.treeParentCrossOffset;
    const ZPen pen{cross, 1, kBlendAlphaBlend};
    drawer->Line(ZPoint{rect.left + p, y}, ZPoint{rect.right - p, y}, pen);
    drawer->Line(ZPoint{x, rect.top + p}, ZPoint{x, rect.bottom - p}, pen);
}

void ZTexturedStyle::PaintTreeLine(ZControl* control, ZDrawer* drawer, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2) {
    drawer->Line(ZPoint{x1, y1}, ZPoint{x2, y2}, ZPen{TreeLineColor(records, control), 1, kBlendAlphaBlend});
}

bool ZTexturedStyle::PaintTab(ZControl* control, ZDrawer* drawer, const ZRect& rect, bool flag) {
    return PaintBarItem(records.tabSet, control, *drawer, rect, flag, drawer->GetControlState());
}

bool ZTexturedStyle::PaintMenuBarItem(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t index,
                                      bool flag) {
    uint8_t state = drawer->GetControlState();
    if (!flag) state &= (uint8_t)~kControlEnabled;
    return PaintBarItem(records.menuBar, control, *drawer, rect, index != 0, state);
}

void ZTexturedStyle::PaintSplitter(ZControl* control, ZDrawer* drawer, const ZRect& rect, int32_t index,
                                   bool flag) {
    uint8_t state = drawer->GetControlState() & (uint8_t)~kControlPressed;
    if (flag) state |= kControlPressed;
    (index == 2 ? records.splitterV : records.splitterH).Paint(control, *drawer, rect, state, true);
}
