/*
 * Keeps a caption strip in step with its control. Update places the panel inside the element's
 * borders and rebuilds its row: the title, the command buttons in sorted order, then the standard
 * buttons. A command's button is found through the link in its slots, a standard one through the
 * bar's own pointer, and both go through UpdateButton, which reuses a button or makes a missing
 * one. Clicks on standard buttons return to the bar, which forwards them to the control. Remove
 * must run while the control and its commands still exist, since the destructor itself deletes
 * nothing.
 */
#include "gui/styles/ZCaptionBar.h"

#include <algorithm>
#include <memory>

#include "base/ZException.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZCaptionElement.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"

namespace {

constexpr int32_t kTypeEmpty = 0;
constexpr int32_t kTypeNoBackground = 1;

// Command flag bits the bar reads.
constexpr uint8_t kCommandVisible = 0x01;
constexpr uint8_t kCommandEnabled = 0x02;
constexpr uint8_t kCommandNoBackground = 0x08;
constexpr uint8_t kCommandFollowsControl = 0x10;
// From here on the bits are tested against flags2, so 0x01 does not clash with kCommandVisible,
// which is tested against flags.
constexpr uint8_t kCommandMeasuredSize = 0x01; // second byte from here on
constexpr uint8_t kCommandUpperCase = 0x02;
constexpr uint8_t kCommandSpacer = 0x04;
constexpr uint8_t kCommandHasOnCaption = 0x10;
constexpr uint8_t kCommandHasLargeCaption = 0x20;
constexpr uint8_t kCommandFullAlpha = 0x40;

// The settings the panel and the title share: they paint nothing and take
// no focus of their own.
void MakeQuiet(ZControl* c) {
    c->ControlType = kTypeEmpty;
    c->flags.tabStop = false;
    c->flags.noRepaintOnFocus = true;
    c->flags.enableSaveState = false;
}

// A command's slots are searched from slot 1 on, wrapping around.
int32_t FindCommandSlot(const ZCommand& command, int32_t tag) {
    for (int32_t i = 0; i < 8; ++i) {
        // The order is 1, 2 and so on to 7, then 0, so slot 0 is taken only when the other seven
        // do not match.
        const int32_t k = (1 + i) % 8;
        if (command.slots[k].tag == tag) return k;
    }
    return -1;
}

ZCommandButtonLink* EnsureLink(ZCommand& command) {
    if (ZCommandButtonLink* link = ZCaptionBar::LinkOf(&command)) return link;
    // The tag -1 marks a free slot. A command whose eight slots are all in use cannot get a
    // button, and the update ends with the exception.
    const int32_t k = FindCommandSlot(command, -1);
    if (k < 0) throw ZException("No free attachment slot.", kZErrGeneral);
    // The slot owns the link, so clearing the slot deletes the link, and the link's destructor
    // deletes the button.
    command.slots[k] =
        ZTaggedSlot{kCommandButtonLinkTag, ZTaggedSlot::kOwned, new ZCommandButtonLink(&command), true};
    return static_cast<ZCommandButtonLink*>(command.slots[k].object);
}

// A drawer for measuring the control: its window's, else one of its own.
std::unique_ptr<ZDrawer> MeasuringDrawer(ZControl* control) {
    ZControl* window = control->GetWindow();
    if (window && window->PaintContext) return window->PaintContext->CreateDrawer(control);
    return std::make_unique<ZDrawerToZBitmap>(control, control->GetScaledStyle());
}

} // namespace

// --- Panel and title ---

ZCaptionPanel::ZCaptionPanel(ZControl* control, ZCaptionElement* element)
    : ZControl(control, ZString("CaptionPanel")), element(element) {
    MakeQuiet(this);
    flags.overlay = true; // placed by the bar, not by the control's layouts
    flags.permanentChild = true;
    flags.independentChild = true;
    flags.sizeFollowsMinimum = false;
    OnDoubleClick().Attach(this, &ZCaptionPanel::HandleDoubleClick);
}

void ZCaptionPanel::AdjustMinimumSize(ZSize* size) {
    // Update makes the panel narrower than the control by these two borders, so they are added
    // back to the width asked for.
    if (element) size->width += element->contentLeftBorder + element->contentRightBorder;
}

int32_t ZCaptionPanel::OnEvent(ZInputEvent& event) {
    if (event.code != EventLeftDoubleClick) return ZControl::OnEvent(event);
    ZControlEventArgs args;
    args.sender = this;
    args.point = event.point;
    OnDoubleClick().ExecuteImmediately(args);
    return 1;
}

void ZCaptionPanel::HandleDoubleClick(ZControlEventArgs& args) {
    (void)args;
    ZControl* p = GetParent();
    if (!p) return;
    // Tested first, so a collapsable control folds on a double click even when it could also be
    // maximized.
    if (p->flags.collapsable) {
        p->ToggleCollapsed();
        return;
    }
    // When bit 0x10 of the input state is set, a window that can be maximized skips this branch
    // and is shrunk below instead.
    if (p->CanMaximize() && !(p->GetInputState() & 0x10)) {
        if (p->IsMaximized())
            p->Restore();
        else
            p->Maximize();
        return;
    }
    if (!p->IsWindow()) return;
    if (p->IsMaximized()) p->Restore();
    p->RefreshMinimumSize(false);
    p->Repaint();
}

ZCaptionTitle::ZCaptionTitle(ZControl* panel, ZCaptionElement* element)
    : ZControl(panel, ZString("Dummy")), element(element) {
    MakeQuiet(this);
    LayoutRatio.x = 0;
}

void ZCaptionTitle::MeasureContent(int32_t& width, int32_t& height) {
    ZControl::MeasureContent(width, height);
    // The title's parent is the panel, and the panel's parent is the captioned control whose
    // caption is measured.
    ZControl* q = GetParent() ? GetParent()->GetParent() : nullptr;
    if (!q || !element) return;
    const int32_t font = std::clamp(element->captionFont, 0, 7);
    const bool upperCase = flags.upperCaseText;
    // Measuring reads the title's own flag, so it borrows the control's setting for the time
    // being. Both the normal path and the exception path put the old value back.
    flags.upperCaseText = q->flags.upperCaseCaption;
    try {
        if (q->CaptionHolder) {
            // The strip's font index goes into a local copy, not into the caption the control
            // holds.
            ZCaptionPtr copy(*q->CaptionHolder);
            ZCaptions::Fields(copy.Edit()).fontIndex = font;
            std::unique_ptr<ZDrawer> drawer = MeasuringDrawer(this);
            // The caption's height is measured but dropped; the height from the base class stands,
            // and only the width is replaced.
            int32_t h = 0;
            ZCaptions::Measure(copy, *drawer, width, h);
        } else if (ZStyle* style = GetScaledStyle()) {
            if (ZFont* f = style->GetFont(font, this)) width = f->GetTextSize(q->GetTitle()).width;
        }
    } catch (...) {
        flags.upperCaseText = upperCase;
        throw;
    }
    flags.upperCaseText = upperCase;
    // A text 92 wide asks for 100. The early return above leaves the base class's width without
    // this margin.
    width += 8;
}

void ZCaptionTitle::UpdateStyle() {
    UpdateMinimumSize();
    ZControl::UpdateStyle();
}

// --- Command links ---

ZCommandButtonLink::~ZCommandButtonLink() {
    ZControl* shown = button;
    // Cleared before the delete, so that OnButtonDestroyed finds no match when the dying button
    // reports itself.
    button = nullptr;
    if (!shown) return;
    // The command must not keep pointing at the button deleted here.
    if (command && command->button == shown) command->button = nullptr;
    shown->CloseIfOpen();
    delete shown;
}

void ZCommandButtonLink::SetButton(ZControl* shown) {
    // Setting the same button again must not connect the destroy handler a second time.
    if (button == shown) return;
    button = shown;
    // A button deleted with its panel leaves the link empty, not dangling.
    if (shown) shown->OnDestroy().Connect(this, &ZCommandButtonLink::OnButtonDestroyed);
}

void ZCommandButtonLink::RelayInput(ZInputEventArgs& args) {
    ZCommandEventArgs run;
    run.sender = args.sender;
    run.command = command;
    run.value = (int64_t)(intptr_t)&args.event;
    // Run at once, because the value is the address of an event record that belongs to the caller.
    command->OnInput.ExecuteImmediately(run);
}

void ZCommandButtonLink::OnButtonDestroyed(ZNotifyEventArgs& args) {
    // An earlier button may still be connected after SetButton has switched to another, so only
    // the present one empties the link.
    if (args.sender == button) button = nullptr;
}

// --- The bar ---

ZCaptionBar::ZCaptionBar(ZControl* control, ZCaptionElement* element)
    : control(control), panel(new ZCaptionPanel(control, element)) {
    panel->title = new ZCaptionTitle(panel, element);
    panel->title->OnRightClick().Attach(this, &ZCaptionBar::OnDocumentationShortcut);
}

// The panel is the control's child and goes with it; Remove deletes it earlier.
ZCaptionBar::~ZCaptionBar() = default;

ZCaptionBar* ZCaptionBar::Of(ZControl* control) {
    // The cast is unchecked: nothing but a ZCaptionBar may be stored under this tag.
    return control ? static_cast<ZCaptionBar*>(control->attachments.GetObject(kCaptionBarTag)) : nullptr;
}

ZCommandButtonLink* ZCaptionBar::LinkOf(ZCommand* command) {
    const int32_t k = command ? FindCommandSlot(*command, kCommandButtonLinkTag) : -1;
    return k < 0 ? nullptr : dynamic_cast<ZCommandButtonLink*>(command->slots[k].object);
}

void ZCaptionBar::Remove() {
    for (auto it = control->Commands().rbegin(); it != control->Commands().rend(); ++it) {
        ZCommand& command = **it;
        const int32_t k = FindCommandSlot(command, kCommandButtonLinkTag);
        // Deletes the link and its button while the panel still exists, so the panel's own delete
        // no longer meets them.
        if (k >= 0) command.ClearSlot(k);
        command.button = nullptr;
    }
    delete panel;
    panel = nullptr;
    // The standard buttons are children of the panel and went with it. Update must not be called
    // after this, as it uses the panel without a check.
    close = minimize = maximize = help = collapse = nullptr;
}

void ZCaptionBar::Update(ZCaptionElement* element) {
    if (!element || control->CaptionType == 0) {
        // Only the panel is hidden; buttons and links stay and are used again when the caption
        // returns.
        panel->SetVisible(false);
        return;
    }
    // The element may differ from the one the panel was made with, so both pointers are renewed
    // before anything is measured with them.
    panel->element = element;
    panel->title->element = element;
    int32_t width = control->Size.x;
    // A collapsed control may be narrower than its collapsed size: with Size.x 40 and
    // CollapsedSize.x 200, the strip is laid out for 200.
    if (control->IsCollapsed()) width = std::max(width, control->CollapsedSize.x);
    panel->Position = ZPoint{element->contentLeftBorder, element->contentTopBorder};
    // With width 200 and side borders of 4 and 6 the panel is 190 wide; an image height of 24 with
    // borders of 3 and 2 leaves it 19 high.
    panel->Size =
        ZPoint{width - element->contentLeftBorder - element->contentRightBorder,
               element->captionImageHeight - element->contentTopBorder - element->contentBottomBorder};
    panel->ColorizeTint = control->ColorizeTint;

    // The row is rebuilt from nothing on every update, so hidden buttons drop out of it and the
    // order follows the sorted commands.
    panel->ClearLayouts();
    ZLayout::Make<ZLinearLayout>(panel, ZLinearLayout::kHorizontal)->InsertControl(panel->title);
    buttonCount = 0;
    control->SortCommands();
    for (const auto& command : control->Commands())
        UpdateCommandButton(command.get());
    UpdateStandardButtons();
    panel->SetVisible(true);
}

void ZCaptionBar::UpdateCommandButton(ZCommand* command) {
    ZCommandButtonLink* link = EnsureLink(*command);
    // The count restarts with each update, so the first button in the row gets no spacer even if
    // its command asks for one.
    const bool spacer = buttonCount > 0 && (command->flags2 & kCommandSpacer);
    // A local copy: UpdateButton writes a new button here, and SetButton then stores it in the
    // link and watches for its destruction.
    ZControl* button = link->button;
    if (UpdateButton(button, true, command->name, command->caption, nullptr, nullptr, spacer, command)) {
        // The button itself receives its click: it knows its command.
        ZStandardControls::Get().AttachClickHandler(button,
                                                    MakeClickHandler(button, &ZControl::SyncSwitchButton));
        link->SetButton(button);
    }
    // Must follow UpdateButton, which shows the button unconditionally; the command's own visible
    // bit is applied here and has the last word.
    ApplyCommand(button, command);
}

void ZCaptionBar::ApplyCommand(ZControl* button, ZCommand* command) {
    ZStandardControls& controls = ZStandardControls::Get();
    button->attachments.SetObject(kCaptionButtonCommandTag, command, false);
    command->button = button;
    button->SetHelp(command->helpText);

    button->SetVisible((command->flags & kCommandVisible) != 0);
    bool enabled = (command->flags & kCommandEnabled) != 0;
    // Such a command is enabled only while the control's sub-controls are enabled too; its own
    // enabled bit is still required.
    if (command->flags & kCommandFollowsControl) enabled = enabled && control->flags.enabledSubControls;
    button->SetEnabled(enabled);
    // Flags 0x45 with flags2 0x0A give 0x44 from the first byte and 0x800 from the second,
    // together 0x844.
    button->attachments.SetValue(kCaptionButtonBitsTag,
                                 (intptr_t)((command->flags & 0xC4) | (command->flags2 & 0x08) << 8));
    button->ColorizeTint = command->color;

    if (ZCommandButtonLink* link = LinkOf(command))
        button->OnInput().Connect(link, &ZCommandButtonLink::RelayInput);

    if (command->IsCheckable()) {
        if (command->flags2 & kCommandHasOnCaption)
            controls.SetSwitchedCaption(button, command->onCaption);
        else
            controls.ClearSwitchedCaption(button);
        controls.BindSwitchState(button, command->checkState);
    }
    controls.SetAlternateCaption(button, command->alternateCaption);
    controls.BindAlternateState(button, command->secondState);

    // Only the first object found under tag 0 is passed on, and the button does not own it.
    for (const ZTaggedSlot& slot : command->slots)
        if (slot.tag == 0 && slot.object) {
            button->attachments.SetObject(0, slot.object, false);
            break;
        }
}

void ZCaptionBar::UpdateStandardButtons() {
    ZControl* c = control;
    const uint8_t bits = c->HelpFlags;
    const ZEventHandler shortcut = MakeClickHandler(this, &ZCaptionBar::OnDocumentationShortcut);
    struct Standard {
        // Refers to the bar's own pointer, so a button made by UpdateButton is remembered for the
        // next update.
        ZControl*& button;
        const char* name;
        int32_t icon;
        bool wanted;
        void (ZCaptionBar::*click)(ZControlEventArgs&);
    } standards[] = {
        {help, "Help", 30, !c->flags.useParentHelp && (bits & 8), &ZCaptionBar::OnHelp},
        {collapse, "Collapse", 31, c->HasCollapseButton(), &ZCaptionBar::OnCollapse},
        {minimize, "Minimize", 29, (bits & 4) && c->IsWindow() && c->IsChainMovable(),
         &ZCaptionBar::OnMinimize},
        {maximize, "Maximize", 33, c->CanMaximize(), &ZCaptionBar::OnMaximize},
        {close, "Close", 26, (bits & 1) && c->IsWindow(), &ZCaptionBar::OnClose},
    };
    // The table's order is the order in the row, which puts Close last. A button that has not been
    // wanted so far is not made at all.
    for (Standard& s : standards) {
        const ZEventHandler click = MakeClickHandler(this, s.click);
        UpdateButton(s.button, s.wanted, ZString::FromNarrow(s.name), ZCaptionPtr::FromStdIcon(s.icon, 0),
                     &click, &shortcut, false, nullptr);
    }
    // Still null if the control could not be maximized at any update up to now.
    if (maximize) {
        const bool maximized = c->IsMaximized();
        ZStandardControls::Get().BindSwitchState(maximize, ZBoolBinding(maximized));
        ZStandardControls::Get().SetSwitched(maximize, maximized);
    }
}

// The buttons take the strip's own font: the normal font is taller than a
// small strip.
void ZCaptionBar::SetStripFont(ZControl* button) const {
    if (panel->element) button->FontIndex = std::clamp(panel->element->captionFont, 0, 7);
}

bool ZCaptionBar::UpdateButton(ZControl*& button, bool wanted, const ZString& name,
                               const ZCaptionPtr& caption, const ZEventHandler* click,
                               const ZEventHandler* rightClick, bool spacer, ZCommand* command) {
    ZStandardControls& controls = ZStandardControls::Get();
    if (!wanted) {
        // The button is kept for later but not inserted into the row, so it takes no space and is
        // not counted.
        if (button) button->SetVisible(false);
        return false;
    }
    bool made = false;
    if (button) {
        // A reused button takes only its caption, font and visibility here. Alpha, layout ratio,
        // width limits and the large caption are read from the command once, when the button is
        // made.
        controls.SetCaption(button, caption);
        SetStripFont(button);
        button->SetVisible(true);
    } else {
        button = controls.MakeCaptionButton(panel, name, caption);
        const bool noBackground = command && (command->flags & kCommandNoBackground);
        if (noBackground) button->ControlType = kTypeNoBackground;
        button->flags.tabStop = false;
        button->LayoutRatio.x = 0;
        if (command) {
            // Without the full-alpha bit the caption is drawn at 180 of 255, about 71 percent.
            controls.SetCaptionAlpha(button, (command->flags2 & kCommandFullAlpha) ? 255 : 180);
            button->LayoutRatio.x = command->layoutRatio;
            button->MinClientSize.x = command->minimumWidth;
            button->MaximumSize.x = command->maximumWidth;
            button->flags.upperCaseText = (command->flags2 & kCommandUpperCase) != 0;
            // A command without this bit has the automatic minimum sizes turned off, and that must
            // happen before the minimum size is updated below.
            if (!(command->flags2 & kCommandMeasuredSize)) {
                button->flags.autoMinimumWidth = false;
                button->flags.autoMinimumHeight = false;
                button->flags.sizeFollowsMinimum = false;
            }
            if (command->flags2 & kCommandHasLargeCaption)
                controls.SetLargeCaption(button, command->largeCaption);
        }
        // The font is set before the minimum size is updated, so the first measure already uses
        // the strip's font.
        SetStripFont(button);
        button->UpdateMinimumSize();
        // Handlers are attached only when the button is made; doing it on reuse would add them
        // again at each update.
        if (click) controls.AttachClickHandler(button, *click);
        if (rightClick) controls.AttachRightClickHandler(button, *rightClick);
        made = true;
    }

    // Update has just made this row. Without a layout in the panel, back() would have nothing to
    // return.
    ZLayout* row = panel->Layouts.back().get();
    row->InsertControl(button);
    button->ColorizeTint = panel->ColorizeTint;
    ++buttonCount;
    if (spacer) {
        auto* gap = static_cast<ZControl*>(button->attachments.GetObject(kCaptionButtonSpacerTag));
        // The gap is made once and remembered by its button, but it has to be inserted on each
        // update because the row is new.
        if (!gap) {
            gap = new ZGenericControl(panel, ZString());
            gap->ControlType = kTypeEmpty;
            gap->MinClientSize = ZPoint{8, 1};
            gap->LayoutRatio = ZPoint{0, 0};
            gap->UpdateMinimumSize();
            // Not owned by the button: the gap is a child of the panel and goes with it.
            button->attachments.SetObject(kCaptionButtonSpacerTag, gap, false);
        }
        row->InsertControl(gap);
    }
    return made;
}

// --- The standard buttons' commands ---

void ZCaptionBar::OnHelp(ZControlEventArgs&) {
    control->HelpCommand();
}

void ZCaptionBar::OnCollapse(ZControlEventArgs&) {
    control->ToggleCollapsed();
}

void ZCaptionBar::OnMinimize(ZControlEventArgs&) {
    control->MinimizeWindow();
}

void ZCaptionBar::OnMaximize(ZControlEventArgs&) {
    control->ToggleMaximize();
}

void ZCaptionBar::OnClose(ZControlEventArgs&) {
    control->CloseCommand();
}

// Serves right clicks on the title as well as on the standard buttons; command buttons are made
// without a right-click handler.
void ZCaptionBar::OnDocumentationShortcut(ZControlEventArgs&) {
    control->DocumentationShortcut();
}
