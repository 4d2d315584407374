// Painting a captioned control (body, caption element and caption text) and
// the textured style's slots that keep its caption bars.

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZCaptionBar.h"
#include "gui/styles/ZCaptionElement.h"
#include "gui/styles/ZStyleGeometry.h"
#include "gui/styles/ZTexturedStyle.h"

namespace {

constexpr uint8_t kTextLayoutOneLineCentred = 0x18;

ZRect Shifted(const ZRect& r, int32_t dx, int32_t dy) {
    return ZRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The text area narrowed on both sides so text of width w stands centred;
// text as wide as the area or wider keeps it whole.
void CentreText(ZRect& area, const ZRect& original, int32_t w) {
    // Edges are inclusive, hence the + 1. An area of 0..99 and w = 40 give width 100 and inset 30,
    // so the text gets 30..69; an odd difference rounds down and leaves the area one pixel wider
    // than the text.
    const int32_t width = original.right - original.left + 1;
    if (w >= width) return;
    const int32_t inset = (width - w) / 2;
    area = ZRect{original.left + inset, original.top, original.right - inset, original.bottom};
}

// The control's flags and font that painting its caption changes for a
// while, put back however the painting ends.
class CaptionScope {
public:
    // Both values are taken here, so the scope has to be opened before the painting touches either
    // of them. It keeps the bare pointer, and the control must outlive it.
    explicit CaptionScope(ZControl* c) : c_(c), upperCase_(c->flags.upperCaseText), font_(c->FontIndex) {}
    ~CaptionScope() {
        c_->flags.upperCaseText = upperCase_;
        c_->FontIndex = font_;
    }
    CaptionScope(const CaptionScope&) = delete;
    CaptionScope& operator=(const CaptionScope&) = delete;

private:
    ZControl* c_;
    bool upperCase_;
    int32_t font_;
};

} // namespace

// --- The textured style's caption-bar slots ---

void ZTexturedStyle::AttachControlCache(ZControl* control) {
    // A null element creates no bar, but a bar that exists already is still updated, then with
    // null, so that it learns that its caption type has no element any more.
    ZCaptionElement* element =
        zstylegeometry::GetCaptionElement(records, control->ControlType, control->CaptionType);
    ZCaptionBar* bar = ZCaptionBar::Of(control);
    if (!bar) {
        if (!element) return;
        bar = new ZCaptionBar(control, element);
        control->attachments.SetObject(kCaptionBarTag, bar, true);
    }
    bar->Update(element);
}

// Asks the same lookup as AttachControlCache, so it is true for just those controls that would get
// no new bar there; the two must keep using the same key.
bool ZTexturedStyle::GivesNoControlCache(ZControl* control) {
    return !zstylegeometry::GetCaptionElement(records, control->ControlType, control->CaptionType);
}

bool ZTexturedStyle::HoldsControlCache(ZControl* control) {
    return ZCaptionBar::Of(control) != nullptr;
}

int32_t ZTexturedStyle::ControlCacheTag() {
    return kCaptionBarTag;
}

// The bar is told to remove itself while it is still attached. Once the attachment is dropped the
// pointer is not used again, so the two calls must keep this order.
void ZTexturedStyle::DetachControlCache(ZControl* control) {
    ZCaptionBar* bar = ZCaptionBar::Of(control);
    if (!bar) return;
    bar->Remove();
    control->attachments.Remove(kCaptionBarTag);
}

// Moves the bar's panel to the end of the children and keeps the order of the others: A, P, B, C
// with panel P become A, B, C, P. A panel that is last already, or not among the children, changes
// nothing.
void ZTexturedStyle::KeepControlCache(ZControl* control) {
    ZCaptionBar* bar = ZCaptionBar::Of(control);
    if (!bar || !bar->panel) return;
    std::vector<ZControl*>& children = control->Children;
    const auto at = std::find(children.begin(), children.end(), bar->panel);
    if (at != children.end()) std::rotate(at, std::next(at), children.end());
}

ZControl* ZTexturedStyle::GetCommandButton(ZCommand* command) {
    ZCommandButtonLink* link = ZCaptionBar::LinkOf(command);
    return link ? link->button : nullptr;
}

// Starts from the base's answer and flips it for a pressed control whose type has invertClicked
// set. A null control gets the base's answer unflipped.
bool ZTexturedStyle::IsTextDark(ZControl* control, uint8_t state) {
    bool dark = ZTexturedStyleBase::IsTextDark(control, state);
    if (control && (state & kControlPressed)) dark ^= InvertsClicked(control->ControlType);
    return dark;
}

// The range is tested before the table is indexed, so a type outside it counts as not inverting.
bool ZTexturedStyle::InvertsClicked(int32_t controlType) const {
    return controlType >= 0 && controlType < kControlTypeCount &&
           records.types[controlType].invertClicked != 0;
}

// --- Painting ---

void ZCaptionElementGroup::PaintControl(ZControl* control, ZDrawer& drawer, ZTexturedStyle& style, ZRect rect,
                                        uint8_t state) {
    // Without a caption element the body takes the whole rectangle, and the caption text is not
    // painted either.
    ZCaptionElement* caption = GetCaption(control->CaptionType);
    if (!caption) {
        body.Paint(control, drawer, rect, state, true);
        return;
    }
    // The strip ends at row h - 1 counted from 0, not from rect.top. ZTexturedStyle::PaintControl
    // passes a rectangle that starts at 0, so h = 24 gives the strip rows 0..23 and the body below
    // it starts at row 24.
    const int32_t h = caption->captionImageHeight;
    if (caption->backgroundUnderCaption) {
        caption->Paint(control, drawer, ZRect{rect.left, rect.top, rect.right, h - 1}, state, true);
        // In this branch the body begins under the strip, so a collapsed control shows its strip
        // alone. rect is a copy, and moving its top does not reach the caller.
        if (!control->IsCollapsed()) {
            rect.top = h;
            body.Paint(control, drawer, rect, state, true);
        }
    } else {
        // The body fills the whole rectangle first because the caption is laid over it; the other
        // order would cover the caption.
        body.Paint(control, drawer, rect, state, true);
        // A high caption image is cut to the strip rather than squeezed into it.
        ZDrawerClip clip(&drawer, ZRect{rect.left, rect.top, rect.right, h - 1}, true);
        if (!clip.IsNothingVisible()) {
            // With paintHighCaption the image is laid out down to rect.top + 256 and the clip
            // shows its rows up to h - 1. Without it the image is fitted to the strip itself.
            const int32_t bottom = caption->paintHighCaption ? rect.top + 256 : h - 1;
            caption->Paint(control, drawer, ZRect{rect.left, rect.top, rect.right, bottom}, state, true);
        }
    }
    // Comes last so that the text lies above both the body and the caption image.
    style.PaintCaption(control, drawer);
}

void ZTexturedStyle::PaintCaption(ZControl* control, ZDrawer& drawer) {
    ZCaptionElement* e =
        zstylegeometry::GetCaptionElement(records, control->ControlType, control->CaptionType);
    ZCaptionBar* bar = ZCaptionBar::Of(control);
    // The text needs both the element, for font and colours, and the panel's title, for the place.
    // If either is absent the caption stays without text.
    if (!e || !bar || !bar->panel || !bar->panel->title) return;
    ZCaptionPanel* panel = bar->panel;
    // The title's rectangle is relative to the panel, so the panel's position is added to reach
    // the control's coordinates: 4..103 in a panel at x = 10 becomes 14..113. The element's text
    // offset moves it vertically only.
    const ZRect titleRect = panel->title->GetRectInParent();
    if (titleRect.right < titleRect.left || titleRect.bottom < titleRect.top) return;
    const ZPoint at = panel->GetPositionInParent();
    const ZRect area0 = Shifted(titleRect, at.x, at.y + e->textOffset);

    ZDrawerClip clip(&drawer, area0, true);
    if (clip.IsNothingVisible()) return;
    // Opened outside the lambda and before the first change, so its destructor also runs after an
    // early return from the lambda.
    CaptionScope scope(control);
    CatchAll("PaintCaption", [&] {
        control->flags.upperCaseText = control->flags.upperCaseCaption;
        const uint8_t s = control->GetStateFlags();
        // The panel gets the inversion of the element state chosen for s before either branch
        // below asks it for the text colour.
        e->states[e->ChooseState(s)].ApplyInversion(panel);

        ZColor color;
        if (e->textColorBW) {
            // The panel's type paints nothing and inverts nothing: whether
            // pressed text turns is the captioned control's type's say.
            bool dark = IsTextDark(panel, (uint8_t)(s & ~kControlPressed));
            // A base answer of dark turns to light here, and the text to white, when the control
            // is pressed and its type has invertClicked set.
            if (s & kControlPressed) dark ^= InvertsClicked(control->ControlType);
            color = dark ? ZColor(0xFF000000u) : ZColor(0xFFFFFFFFu);
        } else {
            color = panel->GetStyleColor(0);
        }
        color = ApplyStateAlpha(color, s);

        const int32_t font = e->captionFont;
        control->FontIndex = font;
        ZRect area = area0;
        if (control->CaptionHolder) {
            ZCaptionPtr copy(*control->CaptionHolder);
            ZCaptionFields& fields = ZCaptions::Fields(copy.Edit());
            fields.fontIndex = font;
            fields.textColorIndex = -1;
            fields.explicitColor = color;
            fields.alignment = 1;
            // Measured after the font was written into the fields, so w and h belong to the
            // caption font and not to the caption's own.
            int32_t w = 0, h = 0;
            ZCaptions::Measure(copy, drawer, w, h);
            const int32_t height = area.bottom - area.top + 1;
            if (h > height) {
                area.top -= (h - height) / 2;
                area.bottom = area.top + h - 1;
            }
            if (e->centerText) CentreText(area, area0, w);
            ZCaptions::Paint(copy, drawer, area, -1, 255);
        } else {
            const ZString text = control->GetTitle();
            ZFont* f = GetFont(font, control);
            // Leaves the lambda without drawing; the scope still puts the flag and the font back.
            if (!f) return;
            if (e->centerText) CentreText(area, area0, f->GetTextWidth(text));
            drawer.AlignedTextOut(*f, area, text, kTextLayoutOneLineCentred, color, kBlendAlphaBlend);
        }
    });
}
