/*
 * Scrolls a content panel by shifting its layout offset against the positions of two scroll bars.
 * A layout pass enters at UpdateStyle, which settles the bars that show, measures the content and
 * lets PlaceContent size it, set the bar ranges and apply the offset. User input takes the
 * opposite path: a bar moved directly, or by the wheel through OnEvent, runs OnChange, and
 * OnBarMoved has the container painted again. The bar positions are the shared state, and each
 * PlaceContent derives the offset from them afresh. The information viewer wraps the text form of
 * this container in a window with buttons.
 */
#include "gui/controls/ZScrollerContainer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/ZDrawer.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kScrollerCornerRight = 6;
constexpr int32_t kScrollerCornerBottom = 7;
constexpr int32_t kScrollerTextBorder = 10;
constexpr int32_t kScrollerTextMinimumWidth = 200;
constexpr int32_t kViewerTypeNoBackground = 1;
constexpr int32_t kViewerWindowFlags = 0;
constexpr uint8_t kScrollerWheelModifiers = kModifierCtrl | kModifierAlt | kModifierShift;

// Runs the work with the window's layout updates held back, so that a
// minimum-size pass inside a layout pass does not start another.
template <class F> void WithScrollerLayoutSuspended(ZControl* control, F&& work) {
    // A control without a window stands in for it here. The flag's former value is put back rather
    // than true, so nested calls and windows not yet laid out keep their state.
    ZControl* window = control->GetWindow() ? control->GetWindow() : control;
    const bool laidOut = window->flags.windowLaidOut;
    window->flags.windowLaidOut = false;
    work();
    window->flags.windowLaidOut = laidOut;
}

// The pixel work area of the monitor the control's window is on.
ZRect ScrollerWorkArea(ZControl* control, double& scale) {
    scale = 1.0;
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    if (!system) return ZRect();
    ZControl* window = control->GetWindow();
    if (!window) return system->GetMonitorWorkArea(nullptr);
    // SizeToText divides by this scale, so it is kept at 0.01 or more.
    scale = std::max(system->GetWindowScale(window), 0.01);
    return system->GetWindowWorkArea(window);
}

void ReadScrollerBarShown(ZXMLItem& element, const char* name, ZScrollBar* bar) {
    if (element.HasAttribute(ZHashedName::FromNarrow(name))) bar->SetVisible(element.GetAttribute().ToBool());
}

} // namespace

// --- ZScrollerContainer ---

ZScrollerContainer::ZScrollerContainer(ZControl* parent, const ZString& name, uint8_t scrollDirections,
                                       int32_t controlType)
    : ZControl(parent, name), directions(scrollDirections) {
    ControlType = controlType;
    flags.tabStop = false;
    flags.showsHotState = false;
    // The content is placed here, not measured from where it sits.
    flags.childrenPositionsCount = false;

    corners_ = ZLayout::Make<ZCornerLayout>(this);
    horizontalBar = new ZScrollBar(this, ZString("hscrollbar"), 1, 0, 100, 0, 10);
    verticalBar = new ZScrollBar(this, ZString("vscrollbar"), 2, 0, 100, 0, 10);
    corners_->FileControl(horizontalBar, kScrollerCornerBottom);
    corners_->FileControl(verticalBar, kScrollerCornerRight);
    // Both bars share one handler, which needs no arguments: the new position is read from the bar
    // itself at the next PlaceContent.
    horizontalBar->OnChange().Attach(this, &ZScrollerContainer::OnBarMoved);
    verticalBar->OnChange().Attach(this, &ZScrollerContainer::OnBarMoved);

    content = new ZPanel(this, ZString("ScrollerContainer"), false);
    ShowBars();
}

ZScrollerContainer::ZScrollerContainer(ZControl* parent, const ZString& name, const ZCaptionPtr& caption,
                                       bool sizeToText)
    : ZScrollerContainer(parent, name, kScrollVertically, 3) {
    ZLayout::Make<ZOccupyBorderLayout>(this, kScrollerTextBorder, kScrollerTextBorder, kScrollerTextBorder,
                                       kScrollerTextBorder);
    ZCaptionPtr wrapped = caption;
    // A single-line caption would not wrap, and this form scrolls only vertically. The caption is
    // edited only when the flag is set.
    if (wrapped->textAlignment & kTextSingleLine) wrapped.Edit().textAlignment &= ~kTextSingleLine;
    text = new ZStatic(content, ZString("static"), wrapped);
    text->LayoutRatio = Pair{100, 100};
    // This width stands whenever SizeToText is not asked for or gives up early.
    text->MinClientSize.x = kScrollerTextMinimumWidth;
    text->flags.plastic = true;
    text->flags.upperCaseText = false;
    content->SetClientControl(text);
    wheelWithoutModifier = true;
    if (sizeToText) SizeToText();
}

// Works in pixels up to the last step, with f and g as half the work area's width and height.
// Without a usable area or a measuring drawer it returns and leaves the minimum sizes as they
// were.
void ZScrollerContainer::SizeToText() {
    double scale = 1.0;
    const ZRect area = ScrollerWorkArea(this, scale);
    const int32_t f = area.IsEmpty() ? 0 : area.Width() / 2, g = area.IsEmpty() ? 0 : area.Height() / 2;
    if (f <= 0 || g <= 0) return;
    std::unique_ptr<ZDrawer> drawer = CreateMeasuringDrawer(text);
    if (!drawer) return;
    const ZCaptionPtr shown = text->GetCaption();
    int32_t e = 0, t = 0;
    ZCaptions::Measure(shown, *drawer, e, t);
    ZSize size;
    // Text that is too tall even when wrapped at the full half width gets the whole half area, and
    // the rest is reached by scrolling.
    if (e > f && ZCaptions::GetHeightForWidth(shown, *drawer, f) > g) {
        size = ZSize{f, g};
    } else {
        // Keeps the text's area e * t but gives it the ratio f : g, hence the root of f * t * e /
        // g. With f 960, g 540 and text of 400 by 90 this is the root of 64000, so w is 252. Text
        // wider than f is first wrapped at f so that the area is realistic.
        if (e > f) {
            t = ZCaptions::GetHeightForWidth(shown, *drawer, f);
            e = f;
        }
        // The block takes the proportion of half the work area.
        const int32_t w = std::min(f, (int32_t)std::sqrt((double)f * t * e / g));
        // Wrapping at the new width changes the line breaks, so the height is measured again
        // instead of being taken from the ratio.
        size = ZSize{w, ZCaptions::GetHeightForWidth(shown, *drawer, w)};
    }
    // Minimum client sizes are kept unscaled: 252 pixels at a scale of 1.5 become 168.
    const Pair units{(int32_t)std::lround(size.width / scale), (int32_t)std::lround(size.height / scale)};
    text->MinClientSize = units;
    MinClientSize = units;
}

void ZScrollerContainer::ShowBars() {
    // Set directly: the layout pass that asks is already running.
    horizontalBar->flags.visible = scrolling && (directions & kScrollHorizontally);
    verticalBar->flags.visible = scrolling && (directions & kScrollVertically);
}

void ZScrollerContainer::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    ReadScrollerBarShown(element, "hscrollbar", horizontalBar);
    ReadScrollerBarShown(element, "vscrollbar", verticalBar);
}

void ZScrollerContainer::MeasureContent(int32_t& width, int32_t& height) {
    // With scrolling off the content fills the container, so its full minimum counts in both
    // directions.
    width = scrolling && (directions & kScrollHorizontally) ? 0 : content->MinimumSize.x;
    height = scrolling && (directions & kScrollVertically) ? 0 : content->MinimumSize.y;
}

uint8_t ZScrollerContainer::GetResizable(uint8_t* bits) {
    return *bits = 3;
}

// The order matters: the bars' visibility is set before the base class lays out, and PlaceContent
// runs last because it reads the resulting ClientRect and the content's fresh minimum size.
void ZScrollerContainer::UpdateStyle() {
    ShowBars();
    // While scrolling, the content is not the client control, since PlaceContent gives it a size
    // that may exceed the client area.
    SetClientControl(scrolling ? nullptr : content);
    if (ZStyle* style = GetScaledStyle())
        corners_->layoutSpace = style->GetMetric(GetStyleMetricIndex(ZString("ScrollerLayoutSpace")));
    WithScrollerLayoutSuspended(this, [this] { content->UpdateMinimumSize(); });
    ZControl::UpdateStyle();
    if (!scrolling) {
        // Clears an offset left from a time when scrolling was on; otherwise the content would
        // stay shifted.
        content->LayoutOffset = Pair();
        return;
    }
    PlaceContent();
}

// Settles the width completely before the height. The bars are updated with notify off, because
// OnBarMoved would repaint in the middle of this layout.
void ZScrollerContainer::PlaceContent() {
    const int32_t w = std::max(ClientRect.Width(), 0), h = std::max(ClientRect.Height(), 0);
    content->Position = Pair();
    content->LayoutOffset = Pair();
    content->Size.x = w;
    if (horizontalBar->flags.visible) {
        // With a view of 300 and content 500 wide, the range is 0 to 499 with page 300, so the
        // last full page starts at 200. If the content fits, Reset puts the position back to 0.
        // The offset is taken afterwards, so it uses the corrected position.
        const int32_t cw = content->MinimumSize.x;
        content->Size.x = std::max(cw, w);
        if (w < cw)
            horizontalBar->SetRange(0, cw - 1, horizontalBar->position, w, false);
        else
            horizontalBar->Reset(false);
        content->LayoutOffset.x = -horizontalBar->position;
    }
    // Restyling happens once the final width is known and before MinimumSize.y is read below, so
    // that a height depending on the width is up to date.
    if (restyleContent) {
        content->ApplyStyle();
        content->UpdateMinimumSize();
    }
    content->Size.y = h;
    if (verticalBar->flags.visible) {
        const int32_t ch = content->MinimumSize.y;
        content->Size.y = std::max(ch, h);
        if (h < ch)
            verticalBar->SetRange(0, ch - 1, verticalBar->position, h, false);
        else
            verticalBar->Reset(false);
        content->LayoutOffset.y = -verticalBar->position;
    }
}

void ZScrollerContainer::Actualise() {
    // Only the measuring is held back; the repaint comes after the window's flag is restored.
    WithScrollerLayoutSuspended(this, [this] { content->UpdateMinimumSize(); });
    Repaint();
}

void ZScrollerContainer::OnBarMoved(ZNotifyEventArgs& args) {
    (void)args;
    Repaint();
    Invalidate();
    // Scrolling shows at once, not at the window's next frame.
    PaintNow();
}

int32_t ZScrollerContainer::OnEvent(ZInputEvent& event) {
    if (event.code != EventMouseWheel || !scrolling) return ZControl::OnEvent(event);
    const bool wanted = wheelWithoutModifier || GlobalSettings().enableScrollingWithoutCtrl ||
                        (event.buttons & kScrollerWheelModifiers) != 0;
    if (!wanted) return ZControl::OnEvent(event);
    // Where both directions scroll, the wheel goes to the vertical bar alone. A bar that returns 0
    // leaves the event to the base class.
    if (directions & kScrollVertically) {
        if (int32_t used = verticalBar->OnEvent(event)) return used;
    } else if (directions & kScrollHorizontally) {
        if (int32_t used = horizontalBar->OnEvent(event)) return used;
    }
    return ZControl::OnEvent(event);
}

// --- ZInformationViewer ---

ZInformationViewer::ZInformationViewer(ZControl* owner, const ZString& name, const ZCaptionPtr& text,
                                       const ZString& title, bool okAndCancel,
                                       const ZCaptionPtr& firstCaption, const ZCaptionPtr& secondCaption)
    : ZGenericControl(GetWindowRoot(owner), name) {
    CreateWindow(owner->flags.root ? nullptr : owner->GetWindow(),
                 title.IsEmpty() ? ZString("Information") : title, kViewerWindowFlags, ZPoint(), ZPoint{1, 1},
                 0);
    // The text is measured inside this constructor, against the work area and scale of its window,
    // so the window is created first.
    viewer = new ZScrollerContainer(this, ZString("viewer"), text, true);
    viewer->ControlType = kViewerTypeNoBackground;
    SetClientControl(viewer);

    ZStandardControls& controls = ZStandardControls::Get();
    // An empty caption leaves the button's standard text in place.
    const auto replace = [&controls](ZControl* button, const ZCaptionPtr& caption) {
        if (button && !ZCaptions::IsEmpty(caption)) controls.SetCaption(button, caption);
    };
    if (okAndCancel) {
        // The call returns the Cancel button and hands the Ok button back through its second
        // argument.
        cancelButton = AddCancelButton(0, &okButton);
        replace(okButton, firstCaption);
        replace(cancelButton, secondCaption);
    } else {
        okButton = AddCloseButton();
        replace(okButton, firstCaption);
    }
}
