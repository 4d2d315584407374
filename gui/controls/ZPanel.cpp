/*
 * Implements two container controls. ZPanel only switches its ControlType between a background and
 * none, while ZHelpPanel paints its own frame and reacts to left presses. A press goes through
 * OnEvent to Activate, which either reports to onActivate or changes the selection and the fill
 * values that Paint later reads.
 */
#include "gui/controls/ZPanel.h"

#include "graphics/ZDrawer.h"
#include "gui/controls/ZButton.h"
#include "gui/tree/ZLayoutKinds.h"

namespace {

constexpr int32_t kHelpPanelType = 1; // "nobackground"
constexpr int32_t kHelpIcon = 30;

// The frame colour of a help panel: an explicit colour keeps its RGB, its
// alpha scaled by the panel's and by the style's shape colour; else the
// style colour of the index at the panel's alpha.
ZColor FrameColor(ZDrawer& drawer, ZColor explicitColor, int32_t index, uint8_t alpha) {
    if (explicitColor.A() != 0) {
        const int32_t a1 = drawer.GetColor(kColorShape).A();
        // Adding 1 before the multiplication makes 255 neutral. With an explicit alpha of 255, a
        // panel alpha of 16 and a shape alpha of 255: 256 * 16 >> 8 = 16, then 17 * 255 >> 8 = 16.
        const int32_t a = ((((explicitColor.A() + 1) * alpha) >> 8) + 1) * a1 >> 8;
        ZColor c = explicitColor;
        c.SetA((uint8_t)a);
        return c;
    }
    // The style colour is scaled by the panel's alpha alone; the shape colour's alpha is not
    // applied again.
    ZColor c = drawer.GetColor(index);
    c.SetA((uint8_t)(((c.A() + 1) * alpha) >> 8));
    return c;
}

} // namespace

// --- ZPanel ---

ZPanel::ZPanel(ZControl* parent, const ZString& panelName, bool withBackground)
    : ZControl(parent, panelName) {
    flags.tabStop = false;
    flags.noRepaintOnFocus = true;
    ShowBackground(withBackground);
    if (!withBackground) {
        flags.useParentHelp = true;
        flags.helpRoot = true;
    }
}

void ZPanel::ShowBackground(bool show) {
    ControlType = show ? kTypePanel : kTypeEmpty;
}

// --- ZHelpPanel ---

ZHelpPanel::ZHelpPanel(ZControl* parent, const ZString& panelName, bool withHelpButton)
    : ZControl(parent, panelName) {
    ControlType = kHelpPanelType;
    flags.tabStop = false;
    flags.noRepaintOnFocus = true;
    // Turns selection off at the start, since IsSelectable reads this flag.
    flags.showsPressedState = false;
    LayoutBorder = ZPoint{4, 4};
    if (!withHelpButton) {
        flags.useParentHelp = true;
        flags.helpRoot = true;
        // Without the button helpButton_ stays null, and GetHelpButton returns null.
        return;
    }
    auto* button = new ZButton(this, ZString("Help"), CreateCaptionPtr(ZString(), kHelpIcon, 0));
    button->LayoutRatio.x = 0;
    button->ShowBackground(false);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop)->InsertControl(button);
    button->OnClick.Connect(this, &ZHelpPanel::OnHelpClicked);
    helpButton_ = button;
}

ZHelpPanel::~ZHelpPanel() = default;

void ZHelpPanel::OnHelpClicked(ZControlEventArgs&) {
    HelpCommand();
}

void ZHelpPanel::Activate(bool select) {
    if (!IsSelectable()) {
        if (onActivate) onActivate(ZString(panelName));
        return;
    }
    // Activate(true) selects whatever the state was; Activate(false), which a mouse press sends,
    // flips it.
    selected = select || !selected;
    // The handler receives the request, not the result, but selected already holds the new state.
    // The fill values are set after the call, so a handler's own changes to them are overwritten.
    if (onToggle) onToggle(this, select);
    fillAlpha = selected ? 55 : 16;
    fillColorIndex = selected ? 3 : 1;
}

int32_t ZHelpPanel::OnEvent(ZInputEvent& event) {
    if (event.code != EventLeftDown) return ZControl::OnEvent(event);
    Activate(false);
    return 1;
}

void ZHelpPanel::Paint(ZDrawer* drawer) {
    const ZSize size = GetEffectiveSize();
    ZFrameStyle frame;
    // Right and bottom are the last pixels inside: a width of 100 gives 0 to 99.
    frame.rect = ZRect{0, 0, size.width - 1, size.height - 1};
    frame.shape = kFrameRound;
    frame.borderWidth = frameBorderWidth;
    frame.cornerSize = frameRadius;
    frame.fillColor = frame.fillColor2 = FrameColor(*drawer, fillColor, fillColorIndex, fillAlpha);
    // With the default borderAlpha of 0 this comes out fully transparent.
    frame.borderColor = FrameColor(*drawer, borderColor, borderColorIndex, borderAlpha);
    drawer->PaintFrame(frame);
}
