/*
 * Answers questions about a control's size and rectangles from the style's records, with the
 * control type number choosing the record or table entry. Types that the records do not treat
 * specially go to the ZStyleRules base. The functions keep no state of their own, so their answers
 * rest on the type table and links that ZStyleRecords fills when it reads a definition.
 * GetClientRect takes a tracker's rectangle from GetTrackerRect, and the minimum size combines the
 * caption element with the type's border.
 */
#include "gui/styles/ZStyleGeometry.h"

#include <algorithm>

#include "gui/styles/ZCaptionBar.h"
#include "gui/styles/ZStyleRecords.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/styles/ZValueControlView.h"
#include "gui/tree/ZControl.h"

namespace zstylegeometry {

namespace {

// A control without a value view counts as showing no value button.
bool ShowsValueButton(ZControl* control) {
    const ZValueControlView* view = ZValueControlView::Of(control);
    return view && view->ShowsValueButton();
}

ZRect MoveBy(ZRect r, int32_t dx, int32_t dy) {
    return ZRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

// Null both for a type without a caption group and for a group that has no such caption, so
// callers need just one check.
ZCaptionElement* GetCaptionElement(ZStyleRecords& records, int32_t controlType, int32_t captionType) {
    ZCaptionElementGroup* group = records.GetCaptionGroup(controlType);
    return group ? group->GetCaption(captionType) : nullptr;
}

// With a caption height of 20 and a top border of 4, a panel gets 24 and a window 20; without a
// caption the metric is 0.
int32_t GetCaptionMetric(ZStyleRecords& records, int32_t controlType, int32_t captionType, bool isWindow) {
    const ZCaptionElement* caption = GetCaptionElement(records, controlType, captionType);
    if (!caption) return 0;
    return caption->captionHeight + (isWindow ? 0 : caption->topBorder);
}

// The range check keeps a type number outside the table from indexing past the array.
ZPoint GetTypeBorder(ZStyleRecords& records, int32_t controlType) {
    if (controlType < 0 || controlType >= kControlTypeCount) return ZPoint();
    return ZPoint{records.types[controlType].borderX, records.types[controlType].borderY};
}

// Fills both rectangles and returns the client's top after the move. A tracker with no button to
// show, or with an empty button rectangle, still falls through to the base rule.
int32_t GetClientRect(ZTexturedStyleBase& style, ZStyleRecords& records, ZControl* control, ZRect& frame,
                      ZRect& client) {
    const int32_t type = control->ControlType;
    const bool known = type >= 0 && type < kControlTypeCount;
    int32_t cx = known ? records.types[type].contentOffsetX : 0;
    int32_t cy = known ? records.types[type].contentOffsetY : 0;
    bool done = false;
    if ((type == 11 && records.tracker.hasValueButton) || (type == 12 && records.vtracker.hasValueButton)) {
        if (ShowsValueButton(control)) {
            const ZRect button = GetTrackerRect(style, records, control, type == 12);
            if (!button.IsEmpty()) {
                frame = client = button;
                done = true;
            }
        }
    } else if (type == 13 || type == 14) {
        frame = client = (type == 13 ? records.rotator : records.knob).GetValueButtonRect(style, control);
        done = true;
    }
    if (!done) {
        // The qualified call runs the base class's rule itself, even where the style overrides it,
        // so it cannot lead back here.
        style.ZStyleRules::GetClientRect(control, frame, client);
        // The pressed move adds to the type's offset: an offset of 2 and a move of 1 shift the
        // content by 3. It applies to types 8 and 9 alone.
        if ((type == 8 || type == 9) && (control->GetStateFlags() & kControlPressed)) {
            const ZButtonStyle& button = type == 8 ? records.button : records.captionButton;
            cx += button.contentMoveX;
            cy += button.contentMoveY;
        }
    }
    frame = MoveBy(frame, cx, cy);
    client = MoveBy(client, cx, cy);
    return client.top;
}

ZSize GetMinimumSize(ZStyleRecords& records, ZControl* control) {
    const ZPoint border = GetTypeBorder(records, control->ControlType);
    const ZCaptionElement* caption = GetCaptionElement(records, control->ControlType, control->CaptionType);
    // Without a caption just the vertical border counts, once above and once below: a border of 3
    // gives a height of 6.
    if (!caption) return ZSize{0, 2 * border.y};
    int32_t width = 0;
    // The caption bar's row sets the least width of a captioned control.
    if (ZCaptionBar* bar = ZCaptionBar::Of(control); bar && bar->panel) {
        // The panel has to work out its minimum before the next line reads it.
        bar->panel->UpdateMinimumSize();
        width = bar->panel->MinimumSize.x;
    }
    // A caption of 20 with a border of 4 gives 24, or 20 when the background also runs under the
    // caption.
    return ZSize{width, caption->captionHeight + (caption->backgroundUnderCaption ? 0 : border.y)};
}

// The types listed here are the ones with their own case in GetSizeForClient, so a change to one
// switch needs the same change in the other.
bool SizedByBorder(int32_t controlType) {
    switch (controlType) {
    case 13:
    case 14:
    case 15:
    case 16:
    case 21:
        return false;
    default:
        return true;
    }
}

ZSize GetSizeForClient(ZTexturedStyleBase& style, ZStyleRecords& records, ZControl* control, ZSize client,
                       int32_t variant) {
    switch (control->ControlType) {
    case 13:
        return records.rotator.GetSizeForClient(style, control, client);
    case 14:
        return records.knob.GetSizeForClient(style, control, client);
    case 15:
    case 16: {
        const ZScrollBarStyle& bar = control->ControlType == 15 ? records.hscrollBar : records.vscrollBar;
        const ZSize image = GetDisplaySize(bar.image);
        const int32_t s = bar.scrollBarSize;
        // Each side takes the largest of client, image and bar size: a client of 0 by 100, an
        // image of 16 by 16 and a bar size of 20 give 20 by 100.
        return ZSize{std::max(client.width, std::max(image.width, s)),
                     std::max(client.height, std::max(s, image.height))};
    }
    case 21: {
        // The base size comes first and the image then acts as a lower bound, so the bar is never
        // smaller than its picture.
        const ZSize base = style.ZStyleRules::GetSizeForClient(control, client, variant);
        const ZSize image = GetDisplaySize(records.progressBar.image);
        return ZSize{std::max(base.width, image.width), std::max(base.height, image.height)};
    }
    default:
        return style.ZStyleRules::GetSizeForClient(control, client, variant);
    }
}

double GetTrackerValue(ZTexturedStyleBase& style, ZStyleRecords& records, ZControl* control,
                       int32_t coordinate) {
    return records.tracker.GetValueAt(style, control->GetEffectiveSize(), ShowsValueButton(control),
                                      coordinate);
}

ZRect GetTrackerRect(ZTexturedStyleBase& style, ZStyleRecords& records, ZControl* control, bool vertical) {
    const ZSize size = control->GetEffectiveSize();
    const ZTrackerStyle& tracker = vertical ? records.vtracker : records.tracker;
    // The layout area ends one short of the size: a control of 100 by 20 is laid out from 0, 0 to
    // 99, 19.
    return tracker.GetLayout(style, ZRect{0, 0, size.width - 1, size.height - 1}, ShowsValueButton(control))
        .valueButton;
}

} // namespace zstylegeometry
