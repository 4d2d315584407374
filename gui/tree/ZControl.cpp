/*
 * Covers a control's life from its defaults to its teardown, and the base behaviour that derived
 * controls build on. Unless the control is flagged root, the destructor runs DestroyTree, which
 * raises OnDestroy while parent and children are still linked, then drops input state, caches,
 * children and at last the parent link. UpdateStyle refreshes the metrics, attaches the style's
 * cache and works out the visible part; ReleaseOwnCaches detaches again. The styleCache flag ties
 * the two together and lets ReleasePaintCache stop early.
 */
#include "gui/tree/ZControl.h"

#include <algorithm>
#include <iterator>

#include "base/ZCaption.h"
#include "base/ZCommand.h"
#include "base/ZException.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZXMLItem.h"

namespace {
// Disjoint rectangles give crossed edges: 0 to 99 against 150 to 199 yields left 150 and right 99.
// UpdateStyle therefore tests IsEmpty before it shifts the result.
ZRect Intersect(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}
} // namespace

void ThrowPlasticNotImplemented() {
    throw ZException(ZString("Service \"compute plastic control size\" is not implemented."),
                     kZErrNotImplemented);
}

// --- Construction ---

ZControl::ZControl() {
    SetDefaults();
}

ZControl::ZControl(ZControl* parent, const ZString& controlName) : flags(), name(controlName) {
    // The member initialisers are SetDefaults' values, and the name is
    // given: applying them again would only write every control twice.
    JoinParent(parent);
}

void ZControl::ThrowNoParent() {
    throw ZException(ZString("A control needs a parent."), kZErrInvalidArgument);
}

void ZControl::SetDefaults() {
    name = ZString("IDNotDefined");
    flags = ZControlFlags();
    MaximumSize = Pair{kNoMaximum, kNoMaximum};
    LayoutRatio = Pair{100, 100};
    LayoutPlacement = 1;
    PlasticRatio = 1.0f;
    CaptionType = 0;
    ControlType = 4;
    FontIndex = 0;
    HelpFlags = 0x1f;
    ColorizeTint = ZColor(0xFF808080);
    // Written only where the record exists, so that setting defaults does not allocate one for
    // every control.
    if (ZWindowFields* w = ExistingWindowFields()) w->ResizeBorderSize = 24;
    Position = Size = MinimumSize = MinClientSize = CollapsedSize = LayoutOffset = Origin = Pair();
    LayoutSpace = 0;
    LayoutBorder = EffectiveLayoutBorder = Pair();
    ModalResult = 0;
}

const ZWindowFields& ZControl::WindowFields() const {
    // Controls without a record share this default one, so reading never allocates;
    // EditWindowFields creates the record on first use.
    static const ZWindowFields none;
    return windowFields_ ? *windowFields_ : none;
}

ZWindowFields& ZControl::EditWindowFields() {
    if (!windowFields_) windowFields_ = std::make_unique<ZWindowFields>();
    return *windowFields_;
}

// --- Destruction ---

ZControl::~ZControl() {
    // Derived parts are already destroyed here, so virtual calls that DestroyTree makes on this
    // control reach ZControl's own bodies.
    if (!flags.root) DestroyTree();
}

ZPanelFields::ZPanelFields() = default;
ZPanelFields::~ZPanelFields() = default;
const ZPanelFields ZControl::noPanelFields_;

void ZControl::DestroyTree() {
    // Every control taken down asks for its scaled style to let go of its
    // caches: the tree's controls share the answer of the first.
    const ZScaledStylePass pass;
    ZControl* window = Window;
    // The flag stays down during the teardown and gets its old value back at the end. Children in
    // the same window read false and put false back, so only the outermost call can raise it
    // again.
    const bool wasLaidOut = window && window->flags.windowLaidOut;
    if (window) window->flags.windowLaidOut = false;

    ZNotifyEventArgs args;
    args.sender = this;
    EventsToRaise().OnDestroy.ExecuteImmediately(args);
    // Nothing of the input side may keep pointing at a control that is gone.
    if (ZWindows* manager = ZWindows::Get(); manager && manager->dragSource == this)
        manager->dragSource = nullptr;
    if (ZNativeWindowData* data = window ? window->GetNativeData() : nullptr)
        for (ZControl*& target : data->touchTargets)
            if (target == this) target = nullptr;
    if (flags.tickRegistered)
        if (ZWindows* manager = ZWindows::Get()) manager->RemoveTickControl(this);
    flags.tickRegistered = false;

    // Walks a copy, so a child that changes Children while it closes does not invalidate the
    // iteration.
    for (ZControl* child : std::vector<ZControl*>(Children))
        child->CloseIfOpen();
    ResetInputState(true);
    CaptionHolder.reset();
    if (flags.native && IsWindowVisible()) CloseWindow();

    RemoveFromLayout(false);
    Layouts.clear();
    ReleaseOwnCaches();

    if (ZPanelFields* panel = ExistingPanelFields()) panel->Commands.clear();
    // First to last, as they were made. The list is turned round so that each
    // child takes itself out at its end and moves no other entry: taken from
    // the front, thousands of children shifted the rest once each.
    std::reverse(Children.begin(), Children.end());
    // The loop ends because each child's teardown erases its own entry through
    // RemoveFromParentList. Children A, B, C are reversed to C, B, A, so A is deleted first, from
    // the back.
    while (!Children.empty())
        delete Children.back();
    // Has to follow the children: their own removal climbs through this control's Parent to clear
    // focus, hot and capture links further up.
    RemoveFromParentList();

    if (IsWindow()) {
        UnregisterWindow();
        flags.autoSaveState = false;
        if (ZWindowFields* w = ExistingWindowFields()) {
            for (ZControl* owned : std::vector<ZControl*>(w->OwnedWindows)) {
                // The link is cut before Close, so the owned window no longer refers to an owner
                // that is going away. The copy keeps the walk valid if closing changes
                // OwnedWindows.
                owned->EditWindowFields().OwnerWindow = nullptr;
                owned->Close();
            }
            w->OwnedWindows.clear();
            if (w->OwnerWindow) std::erase(w->OwnerWindow->EditWindowFields().OwnedWindows, this);
        }
    }
    if (window && window != this) window->flags.windowLaidOut = wasLaidOut;
}

void ZControl::RemoveFromParentList() {
    if (!Parent) return;
    // From the end, where a parent taking its children down keeps the next one.
    std::vector<ZControl*>& siblings = Parent->Children;
    if (const auto at = std::find(siblings.rbegin(), siblings.rend(), this); at != siblings.rend())
        siblings.erase(std::next(at).base());
    // Nothing may keep pointing at a control that is gone.
    if (Parent->ClientControl == this) Parent->ClientControl = nullptr;
    // Climbs up to and including the window, as each level may hold its own pointer to this
    // control. A control that is its own Window is followed to the topmost parent.
    for (ZControl* c = Parent; c; c = c->Parent) {
        if (c->FocusChild == this) c->FocusChild = nullptr;
        if (c->HotChild == this) c->HotChild = nullptr;
        if (c->CaptureChild == this) c->CaptureChild = nullptr;
        if (c->Companion == this) c->Companion = nullptr;
        if (c == Window) break;
    }
    if (ZWindowFields* w = Window && Window != this ? Window->ExistingWindowFields() : nullptr) {
        if (w->FocusedControl == this) w->FocusedControl = nullptr;
        std::erase(w->DefaultButtons, this);
    }
    if (PreviousInTabOrder) PreviousInTabOrder->NextInTabOrder = NextInTabOrder;
    if (NextInTabOrder) NextInTabOrder->PreviousInTabOrder = PreviousInTabOrder;
    NextInTabOrder = PreviousInTabOrder = nullptr;
    // With Parent null, a second call returns at once.
    Parent = nullptr;
}

void ZControl::ReleaseOwnCaches() {
    flags.styleCache = false;
    if (Window && Window->PaintContext) Window->PaintContext->ReleaseControl(this);
    if (ZStyle* style = GetScaledStyle()) style->DetachControlCache(this);
}

// --- Base bodies of the virtual operations ---

bool ZControl::ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl*) {
    return ReadPresetNameAttribute(presetElement, caption);
}

void ZControl::CloseIfOpen() {
    if (flags.native) Hide();
}

void ZControl::ReleasePaintCache() {
    // A cleared flag also ends the descent: the children of such a control are not visited.
    if (!flags.styleCache) return;
    ReleaseOwnCaches();
    for (ZControl* child : Children)
        child->ReleasePaintCache();
}

void ZControl::UpdateMetrics() {
    // The bit is only cleared here, taking the default 0x1f to 0x17; help that is added later does
    // not bring it back in this method.
    if (CaptionType != 0 && (HelpFlags & 0x08) && !flags.useParentHelp && !HasHelp(true))
        HelpFlags &= (uint8_t)~0x08;
    EffectiveLayoutBorder = LayoutBorder;
    if (ZStyle* style = GetScaledStyle()) {
        const ZPoint least = style->GetLayoutBorder(this);
        // The style can raise the border on each axis but not lower it: 2 by 10 against a least
        // border of 5 by 5 gives 5 by 10.
        EffectiveLayoutBorder.x = std::max(LayoutBorder.x, least.x);
        EffectiveLayoutBorder.y = std::max(LayoutBorder.y, least.y);
    }
}

void ZControl::MeasureContent(int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
}

int32_t ZControl::ComputePlasticSize(int32_t axis, int32_t proposed) {
    (void)axis, (void)proposed;
    // The base has no size to offer and throws, so a control that is asked for a plastic size must
    // override this.
    ThrowPlasticNotImplemented();
}

// Update a parent before its children, because VisibleRect is cut from the parent's ClientRect or
// ContentRect and its VisibleRect as they stand now.
void ZControl::UpdateStyle() {
    UpdateMetrics();
    for (const auto& command : Commands())
        command->Update();
    if (ZStyle* style = GetScaledStyle()) style->AttachControlCache(this);
    if (Window && Window->PaintContext) Window->PaintContext->OnStyleApplied(this);
    flags.styleCache = true;
    Arrange();
    if (!Parent) {
        const ZSize size = GetEffectiveSize();
        // Right and bottom are inclusive: a size of 200 by 100 gives 0 to 199 and 0 to 99.
        VisibleRect = ZRect{0, 0, size.width - 1, size.height - 1};
        return;
    }
    const ZControl& p = *Parent;
    ZRect r = GetRectInParent();
    // An overlay may leave the parent's client area but not its visible part. Clipping is done in
    // parent coordinates and shifted at the end: 150 to 249 at position 150, cut at 199, becomes 0
    // to 49.
    if (!flags.overlay) r = Intersect(r, flags.clientControl ? p.ContentRect : p.ClientRect);
    r = Intersect(r, p.VisibleRect);
    const ZPoint at = GetPositionInParent();
    VisibleRect = r.IsEmpty() ? ZRect() : ZRect{r.left - at.x, r.top - at.y, r.right - at.x, r.bottom - at.y};
}

uint8_t ZControl::GetStateFlags(uint8_t* out) {
    uint8_t state = 0;
    bool enabled = flags.enabled;
    // Stops at the first level that disables the control. An independent child ignores its direct
    // parent, yet the levels above that parent still count. A parent with enabledSubControls off
    // stays enabled itself while its children do not.
    for (const ZControl* c = this; enabled && c->Parent && c != Window; c = c->Parent)
        if (!c->flags.independentChild)
            enabled = c->Parent->flags.enabled && c->Parent->flags.enabledSubControls;
    if (enabled) state |= kControlEnabled;
    if (IsFocused()) state |= kControlFocused;
    if (flags.hot) state |= kControlHot;
    if (flags.leftPressed && flags.showsPressedState) state |= kControlPressed;
    *out = state;
    return state;
}

uint8_t ZControl::GetStateFlags() const {
    uint8_t state;
    return const_cast<ZControl*>(this)->GetStateFlags(&state);
}

bool ZControl::PaintStyleParts(ZDrawer* drawer) {
    ZStyle* style = GetScaledStyle();
    return style ? style->PaintControl(this, drawer) : true;
}

void ZControl::WriteHelp(ZXMLItem& element) {
    if (!HelpText.IsEmpty()) element.SetAttribute(ZHashedName::FromNarrow("info"), ZVariant(HelpText.Get()));
}

bool ZControl::CanAcceptDrop(ZControl* source, const ZString& dragged, ZPoint point) {
    // Climbs until an override answers; without one the topmost control refuses. The point is
    // handed up unchanged, and AcceptDrop takes the same path.
    return Parent ? Parent->CanAcceptDrop(source, dragged, point) : false;
}

bool ZControl::AcceptDrop(ZControl* source, const ZString& dragged, ZPoint point) {
    return Parent ? Parent->AcceptDrop(source, dragged, point) : false;
}

bool ZControl::AcceptFiles(const ZStringArray& files) {
    return Parent ? Parent->AcceptFiles(files) : false;
}

void ZControl::OnClosed() {
    ZNotifyEventArgs args;
    args.sender = this;
    // Queued rather than raised at once as OnDestroy is, so handlers do not run inside this call.
    EventsToRaise().OnClosedEvent.Post(&ZPendingEventQueue::Global(), args);
}
