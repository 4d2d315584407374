// The textured style painting each control type from its records: the
// element that stands for a control, the inverted-background flag set before
// painting, and the painter by type with the size grip, check boxes,
// trackers, progress bars, knobs and scroll bars.

#include <algorithm>

#include "graphics/ZDrawer.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZControlViews.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/styles/ZValueControlView.h"
#include "gui/tree/ZControl.h"

namespace {

// The knob or rotator record for the background the control sits on.
ZKnobStyle& KnobRecord(ZStyleRecords& records, ZControl* control) {
    // Background types 4, 5 and 6 pick the first, second and third link from the rotator's or the
    // knob's start index, so the three links of a kind must stay adjacent and in this order. Other
    // backgrounds, and a link that is null, use the plain record.
    const bool rotator = control->ControlType == 13;
    ZKnobStyle& plain = rotator ? records.rotator : records.knob;
    int32_t variant = rotator ? kRotatorInControl : kKnobInControl;
    switch (control->GetParentBackgroundType()) {
    case 4:
        break;
    case 5:
        variant += 1;
        break;
    case 6:
        variant += 2;
        break;
    default:
        return plain;
    }
    ZKnobStyle* link = records.knobLinks[variant];
    return link ? *link : plain;
}

ZStyleElement& ValueElement(ZTrackerStyle& tracker) {
    return tracker.hasValueButton ? tracker.valueButton : tracker.image;
}

// Turns a size into inclusive edges: left 10 and width 16 give 10..25. A width of 0 puts right
// before left.
ZRect Box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ZRect{left, top, left + width - 1, top + height - 1};
}

// A top-level window that can be resized shows a black triangle in its corner.
void PaintSizeGrip(ZStyleRecords& records, ZControl* window, ZDrawer& drawer, const ZRect& r) {
    const ZControlFlags& f = window->flags;
    if (!window->IsWindow() || f.embedded || !f.sizeGrip || !(f.resizableByWidth || f.resizableByHeight))
        return;
    // At least 1, so the grip keeps a distance from the window's edge even when the body has no
    // line.
    const int32_t line = std::max(1, records.window.body.states[kStateNormal].rect.lineWidth);
    const ZControlTypeEntry& entry = records.types[2];
    const int32_t g = std::max(std::min(entry.borderX, entry.borderY) * 15 / 10, line + 5);
    drawer.FillTriangle(ZPoint{r.right - g, r.bottom - line - 1},
                        ZPoint{r.right - line - 1, r.bottom - line - 1},
                        ZPoint{r.right - line - 1, r.bottom - g}, ZColor(0xFF000000), kBlendAlphaBlend);
}

void PaintCheckBox(ZStyleRecords& records, ZControl* box, ZDrawer& drawer, const ZRect& r, uint8_t state) {
    ZCheckBoxView* view = ZCheckBoxView::Of(box);
    // A control without a view is taken for a check box here and gets its background image alone.
    ZCheckBoxStyle& record = view && view->IsRadioButton() ? records.radioButton : records.checkBox;
    record.image.Paint(box, drawer, r, state, true);
    if (!view) return;
    const int32_t v = view->GetCheckState();
    // Radio boxes are centred in the width of the check box's, so both line up.
    const int32_t w = records.checkBox.on.states[kStateNormal].rect.width;
    const int32_t bx = record.image.borderX;
    // A caption set for the current state replaces the mark. It gets at least the width of the
    // check box's mark, and more when its text is wider.
    if (const ZCaptionPtr* own = view->GetStateCaption(v)) {
        int32_t cw = 0, ch = 0;
        ZCaptions::Measure(*own, drawer, cw, ch);
        ZCaptions::Paint(*own, drawer, ZRect{bx, r.top, bx + std::max(w, cw), r.bottom}, -1, 255);
        return;
    }
    // State 2 is grayed and 0 is off; any other value counts as on.
    ZStyleElement& mark = v == 2 ? record.grayed : v != 0 ? record.on : record.off;
    const ZSize size = GetDisplaySize(mark);
    // With w = 16 and border 4, a 16 wide check mark starts at 9 / 2 = 4 and covers 4..19, while a
    // 12 wide radio mark starts at 13 / 2 = 6 and covers 6..17, around the same centre. The + 1
    // rounds odd sums up.
    mark.Paint(
        box, drawer,
        Box((w - size.width + 2 * bx + 1) / 2, (r.Height() - size.height) / 2, size.width, size.height),
        state, false);
}

void PaintScrollBar(ZStyleRecords& records, ZControl* bar, ZDrawer& drawer, const ZRect& r, uint8_t state) {
    const bool horizontal = bar->ControlType == 15;
    ZScrollBarStyle& record = horizontal ? records.hscrollBar : records.vscrollBar;
    // The dark images are for a parent whose three channels all lie below 128: 127, 127, 127 is
    // dark, 0, 0, 200 is not. A bar without a parent takes the light ones.
    bool dark = false;
    if (ZControl* parent = bar->GetParent()) {
        const ZColor shape = parent->GetStyleColor(1);
        dark = shape.R() < 128 && shape.G() < 128 && shape.B() < 128;
    }
    (dark ? record.imageDark : record.image).Paint(bar, drawer, r, state, true);
    ZScrollBarView* view = ZScrollBarView::Of(bar);
    if (!view) return;
    if (horizontal)
        view->UpdateThumb(record.arrowSize.width, record.minimumLocator.width);
    else
        view->UpdateThumb(record.arrowSize.height, record.minimumLocator.height);
    // Read after UpdateThumb was given the arrow size and least thumb length of this record, so
    // that the ends fit the images about to be painted. The thumb spans the bar's full thickness.
    const int32_t start = view->GetThumbStart(), end = view->GetThumbEnd();
    const ZRect locator = horizontal ? ZRect{start, 0, end, r.bottom} : ZRect{0, start, r.right, end};
    (dark ? record.locatorDark : record.locator).Paint(bar, drawer, locator, state, true);
}

bool PaintTracker(ZTrackerStyle& record, ZStyle& style, ZControl* tracker, ZDrawer& drawer, const ZRect& r,
                  uint8_t state) {
    constexpr double none = ZTrackerStyle::kNoValue;
    const ZValueControlView* view = ZValueControlView::Of(tracker);
    const int32_t count = view ? view->GetValueCount() : 0;
    // A single value goes into second and leaves first at kNoValue; two values fill both in order,
    // and further ones are ignored. Without a view both stay at kNoValue.
    double first = none, second = none;
    if (count >= 2)
        first = view->GetValuePosition(0), second = view->GetValuePosition(1);
    else if (count == 1)
        second = view->GetValuePosition(0);
    return record.Paint(style, tracker, drawer, first, second, r, state, view && view->ShowsValueButton());
}

} // namespace

// Captioned types are answered first, by their group's body. The result may be null, both for
// types without an element and for the linked records of types 18 to 20, so callers have to test
// it.
ZStyleElement* ZTexturedStyle::GetTypeElement(ZControl* control) {
    const int32_t type = control->ControlType;
    if (ZCaptionElementGroup* group = records.GetCaptionGroup(type)) return &group->body;
    switch (type) {
    case 8:
        return &records.button.element;
    case 9:
        return &records.captionButton.element;
    case 10:
        return &records.checkBox.image;
    case 11:
        return &ValueElement(records.tracker);
    case 12:
        return &ValueElement(records.vtracker);
    case 21:
        return &ValueElement(records.progressBar);
    case 13:
    case 14:
        return &KnobRecord(records, control).valueButton;
    case 15:
        return &records.hscrollBar.image;
    case 16:
        return &records.vscrollBar.image;
    case 18:
    case 19:
        return records.valueLink;
    case 20:
        return records.selectorLink;
    case 22:
        // The selected item stands for the whole control in UpdateInversion, while PaintControl
        // paints the tab set's image; the menu bar below is split the same way.
        return &records.tabSet.selectedItem;
    case 24:
        return &records.menuBar.selectedItem;
    default: // empty, nobackground, static and unknown types
        return nullptr;
    }
}

void ZTexturedStyle::UpdateInversion(ZControl* control) {
    // Returns before anything is written, so such a control keeps the flag it had.
    if (control->flags.mouseTransparent) return;
    if (ZStyleElement* element = GetTypeElement(control)) {
        element->states[element->ChooseState(control->GetStateFlags())].ApplyInversion(control);
        return;
    }
    const ZControl* parent = control->GetParent();
    // A control without an element takes over its parent's flag, or false without a parent. The
    // parent therefore has to be updated before its children, or they copy an old value.
    control->flags.paintedState = parent && parent->flags.paintedState;
}

void ZTexturedStyle::PaintCaptionedControl(ZCaptionElementGroup& group, ZControl* control, ZDrawer& drawer,
                                           const ZRect& rect, uint8_t state) {
    group.PaintControl(control, drawer, *this, rect, state);
}

bool ZTexturedStyle::PaintControl(ZControl* control, ZDrawer* drawer) {
    const uint8_t s = control->GetStateFlags();
    const ZSize size = control->GetEffectiveSize();
    // Inclusive edges in the control's own coordinates: a size of 100 by 30 gives 0..99 and 0..29.
    const ZRect r{0, 0, size.width - 1, size.height - 1};
    ZDrawer& d = *drawer;
    const int32_t type = control->ControlType;
    if (ZCaptionElementGroup* group = records.GetCaptionGroup(type)) {
        PaintCaptionedControl(*group, control, d, r, s);
        // Painted after the group, since the body would otherwise cover the grip.
        if (type == 2) PaintSizeGrip(records, control, d, r);
        return true;
    }
    switch (type) {
    case 8:
    case 9:
    case 18:
    case 19:
    case 20:
        // A null element paints nothing, and the control still counts as painted because the
        // method returns true.
        if (ZStyleElement* element = GetTypeElement(control)) element->Paint(control, d, r, s, true);
        break;
    case 22:
        records.tabSet.image.Paint(control, d, r, s, true);
        break;
    case 24:
        records.menuBar.image.Paint(control, d, r, s, true);
        break;
    case 10:
        PaintCheckBox(records, control, d, r, s);
        break;
    case 11:
    case 12:
        // Trackers, and progress bars with a view, pass on their record's own result; the
        // remaining types end in true.
        return PaintTracker(type == 11 ? records.tracker : records.vtracker, *this, control, d, r, s);
    case 21: {
        // Without its fraction a progress bar shows its track alone.
        const ZProgressView* view = ZProgressView::Of(control);
        if (!view) {
            records.progressBar.image.Paint(control, d, r, s, true);
            break;
        }
        // The bar uses the tracker's painting with 0.0 and the fraction as its two positions, so a
        // fraction of 0.25 is passed as the pair 0.0 and 0.25, and without a value button.
        return records.progressBar.Paint(*this, control, d, 0.0, view->GetFraction(), r, s, false);
    }
    case 13:
    case 14:
        KnobRecord(records, control).Paint(*this, d, control, s);
        break;
    case 15:
    case 16:
        PaintScrollBar(records, control, d, r, s);
        break;
    default: // empty, nobackground, static
        break;
    }
    return true;
}

// Measures with the plain rotator or knob record whatever background the control sits on, whereas
// painting goes through KnobRecord and may use a linked one.
void ZTexturedStyle::MeasureKnobTexts(ZControl* control, int32_t& extraWidth, int32_t& extraHeight) {
    (control->ControlType == 13 ? records.rotator : records.knob)
        .MeasureTexts(control, extraWidth, extraHeight);
}
