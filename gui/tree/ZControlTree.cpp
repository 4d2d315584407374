/*
 * Keeps the links of the control tree consistent when controls are moved or deleted, and carries
 * style, scale and size changes through it. Moving or deleting a control touches its layout, the
 * parent's child list, the window pointer of the whole subtree, the tab order and the focus, and
 * the order of these steps matters. A style belongs to the window, so setting it through one
 * control restyles the window. Changes end in Repaint, which does nothing until the window has
 * been laid out. The size in use depends on whether a control is collapsed, which is why the code
 * asks GetEffectiveSize and does not read Size directly.
 */
#include <algorithm>
#include <atomic>

#include "base/ZCommand.h"
#include "base/ZException.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"

// --- Style ---

constinit std::atomic<uint64_t> scaledStylesChanged{0};
// Holds this thread's last lookup together with the value scaledStylesChanged had then. Being per
// thread, it needs no lock.
thread_local constinit ZScaledStyleMemo scaledStyleMemo;

void NoteScaledStylesChanged() {
    scaledStylesChanged.fetch_add(1, std::memory_order_relaxed);
}

ZStyle* ZControl::FindScaledStyle(ZStyle* style) const {
    if (!style) return nullptr;
    ZScaledStyleMemo& memo = scaledStyleMemo;
    // With no pass running the memo is left untouched and the style is asked directly.
    if (memo.passes == 0) return style->GetScaledStyle(Window);
    ZStyle* scaled = style->GetScaledStyle(Window);
    // Read after the lookup: making a scaled copy may itself say so.
    memo.change = scaledStylesChanged.load(std::memory_order_relaxed);
    memo.window = Window;
    memo.style = style;
    memo.scaled = scaled;
    memo.control = nullptr;
    return scaled;
}

void ZControl::SetStyle(ZStyle* style) {
    if (GetScaledStyle() == style) return;
    // Released while the old style is still in place, before the pointer is replaced below.
    ReleasePaintCache();
    (Window ? Window : this)->Style = style;
    NoteScaledStylesChanged();
    GetScaledStyle();
    Restyle();
}

void ZControl::UseStyleOf(ZControl* other) {
    if (!other || other->GetStyle() == GetStyle()) return;
    ReleasePaintCache();
    (Window ? Window : this)->Style = other->GetStyle();
    NoteScaledStylesChanged();
    Restyle();
}

void ZControl::Restyle() {
    // A size that merely follows the minimum is cleared, as the one measured with the old style
    // would otherwise stay in force.
    if (flags.sizeFollowsMinimum) Size = Pair();
    // Before the first layout it is enough to measure; afterwards the window's minimum is marked
    // stale and a repaint requested.
    if (!Window || !Window->flags.windowLaidOut) {
        UpdateMinimumSize();
    } else {
        Window->flags.minimumSizeValid = false;
        Repaint();
    }
}

// A window is laid out anew as a whole, while a visible control inside it is invalidated and
// restyled alone.
void ZControl::Repaint() {
    if (!Window || !Window->flags.windowLaidOut) return;
    if (IsWindow()) {
        RelayoutWindow();
    } else if (flags.visible) {
        Invalidate();
        ApplyStyle();
    }
}

void ZControl::RepaintIfShown() {
    if (!Window || !Window->flags.windowLaidOut) return;
    Invalidate();
}

// --- Tree ---

void ZControl::SetClientControl(ZControl* child) {
    // Keeps the pointer and the clientControl flags in step: the former client control loses its
    // flag before the new one gets it. Null leaves the parent without one.
    if (child == ClientControl) return;
    if (ClientControl) ClientControl->flags.clientControl = false;
    ClientControl = child;
    NoteLayoutMembersChanged();
    if (child) child->flags.clientControl = true;
}

// Joins the names from the root down to this control and leaves out nameless ones. With a cut
// length of 2, "Main", a nameless panel and "Ok" give "Ma_Ok".
ZString ZControl::GetPathName(int32_t cutLength) const {
    std::vector<const ZControl*> path;
    for (const ZControl* c = this; c; c = c->Parent)
        path.push_back(c);
    ZString result;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if ((*it)->name.IsEmpty()) continue;
        if (!result.IsEmpty()) result.Append(ZString("_"));
        result.Append((*it)->name.Left(cutLength));
    }
    return result;
}

int32_t ZControl::CountDescendants() const {
    int32_t n = 0;
    for (const ZControl* child : Children)
        n += 1 + child->CountDescendants();
    return n;
}

// Hands this control's Window to the whole subtree, so Window has to be set before the call.
void ZControl::PropagateWindow() {
    for (ZControl* child : Children) {
        child->Window = Window;
        child->PropagateWindow();
    }
}

// Chains the subtree depth first and returns its last control, from which the caller goes on. For
// A with children B and C, and D inside B, the order is A, B, D, C. The last control's next link
// stays null.
ZControl* ZControl::LinkTabOrder(ZControl* previous) {
    PreviousInTabOrder = previous;
    NextInTabOrder = nullptr;
    if (previous) previous->NextInTabOrder = this;
    ZControl* last = this;
    for (ZControl* child : Children)
        last = child->LinkTabOrder(last);
    return last;
}

// A control contains itself; null is contained nowhere.
bool ZControl::Contains(const ZControl* control) const {
    for (const ZControl* c = control; c; c = c->Parent)
        if (c == this) return true;
    return false;
}

void ZControl::AttachToParent(ZControl* newParent) {
    if (newParent == Parent) return;
    // A control under its own subtree would own itself.
    if (newParent && Contains(newParent))
        throw ZException(ZString("A control cannot be moved into its own subtree."), kZErrInvalidArgument);
    // Has to come while Parent is still the old one, because the client control case looks there.
    RemoveFromLayout(false);
    ReleasePaintCache();
    ZControl* oldWindow = Window;
    RemoveFromParentList();
    // The old window may have its focus on the control that leaves, and that pointer must not stay
    // behind.
    if (oldWindow && oldWindow != this) oldWindow->ResetInputState(true);
    if (newParent) {
        Parent = newParent;
        Window = newParent->Window;
        newParent->Children.push_back(this);
    } else {
        // Without a parent the control is its own window.
        Window = this;
    }
    PropagateWindow();
    if (Window) {
        Window->ResetInputState(true);
        Window->UpdateDropAcceptance();
    }
}

void ZControl::RemoveFromLayout(bool deleteEmpty) {
    if (ZLayout* layout = OwnerLayout) {
        layout->RemoveControl(this);
        OwnerLayout = nullptr;
        // Read before the layout is erased below, since erasing destroys it.
        ZControl* owner = layout->GetOwner();
        if (deleteEmpty && layout->Count() == 0 && owner)
            std::erase_if(owner->Layouts,
                          [layout](const std::unique_ptr<ZLayout>& l) { return l.get() == layout; });
    } else if (Parent && Parent->ClientControl == this) {
        // A client control belongs to no layout, so its place in the parent is given up instead.
        Parent->SetClientControl(nullptr);
    }
}

void ZControl::DeleteChildAt(size_t index) {
    ZControl* child = Children[index];
    if (CaptureChild == child) child->ReleaseCaptureUpwards();
    // The grandchildren go first, while their parent still exists. Index 0 includes the permanent
    // ones.
    child->DeleteChildren(0);
    delete child;
}

// Index 0 deletes every child; any other index spares the permanent ones. The client control and
// the layouts are dropped whatever the index, before the children they refer to disappear. Bit 1
// of the result says that the focus was inside a deleted child.
uint32_t ZControl::DeleteChildren(int32_t firstIndex) {
    if (CaptureChild && !IsWindow()) ReleaseCaptureUpwards();
    SetClientControl(nullptr);
    Layouts.clear();
    if (firstIndex <= 0) ReleaseOwnCaches();
    uint32_t result = 0;
    size_t i = (size_t)std::max(firstIndex, 0);
    while (i < Children.size()) {
        ZControl* child = Children[i];
        if (firstIndex != 0 && child->flags.permanentChild) {
            ++i;
            continue;
        }
        if (Window && Window->WindowFields().FocusedControl &&
            child->Contains(Window->WindowFields().FocusedControl))
            result |= 1;
        // The index does not advance: the loop relies on the deletion taking the child out of
        // Children, which moves the next one to this place.
        DeleteChildAt(i);
    }
    ResetInputState(true);
    return result;
}

void ZControl::ResetInputState(bool alsoWindow) {
    // Keep the tab ring whole around the control that leaves it.
    if (PreviousInTabOrder && PreviousInTabOrder->NextInTabOrder == this)
        PreviousInTabOrder->NextInTabOrder = NextInTabOrder;
    if (NextInTabOrder && NextInTabOrder->PreviousInTabOrder == this)
        NextInTabOrder->PreviousInTabOrder = PreviousInTabOrder;
    LayoutOffset = Pair();
    // Cleared after the neighbours were joined above, which needed both links.
    NextInTabOrder = PreviousInTabOrder = nullptr;
    FocusChild = HotChild = CaptureChild = nullptr;
    // Asks just for fields that exist already, so a reset does not create them.
    if (ZWindowFields* w = ExistingWindowFields()) {
        w->FocusedControl = nullptr;
        w->DefaultButtons.clear();
    }
    if (ZWindowFields* w = alsoWindow && Window ? Window->ExistingWindowFields() : nullptr)
        w->FocusedControl = nullptr;
}

bool ZControl::UpdateDropAcceptance() {
    bool accepts = false;
    // The result is accumulated without an early exit. A child that accepts files itself does not
    // have its own subtree searched, as the answer is known by then.
    for (ZControl* child : Children)
        accepts |= child->flags.acceptsDroppedFiles || child->UpdateDropAcceptance();
    if (accepts && Window) Window->flags.acceptsDroppedFiles = true;
    return accepts;
}

void ZControl::ResetToDefaultState() {
    SetCollapsed(ZValueRef<bool>(false));
    SetEnabled(true);
    flags.enabledSubControls = true;
    flags.popup = false;
    flags.autoSaveState = false;
    for (ZControl* child : Children)
        child->ResetToDefaultState();
}

bool ZControl::IsWindowVisible() const {
    return Window && Window->flags.native && Window->flags.visible;
}

bool ZControl::IsDisplayed() const {
    for (const ZControl* c = this; c; c = c->Parent)
        if (!c->flags.visible) return false;
    return true;
}

// The opposite of ApplyWindowRect: takes over what the native window has. When collapsed, the
// native size goes to CollapsedSize and the expanded size stays; otherwise it is raised to the
// minimum before it is stored.
void ZControl::ReadNativePlacement(bool withSize) {
    if (!IsWindow() || !flags.native) return;
    ZWindowSystem* system = GetWindowSystem();
    if (!system) return;
    const ZRect rect = system->GetWindowRect(this);
    Position = Pair{rect.left, rect.top};
    if (withSize) {
        const Pair native{rect.Width(), rect.Height()};
        if (IsCollapsed()) {
            if (CollapsedSize != native) CollapsedSize = native;
        } else {
            Size = Pair{std::max(native.x, MinimumSize.x), std::max(native.y, MinimumSize.y)};
        }
    }
    Repaint();
}

// A collapsed control uses its collapsed height but the larger of the two widths: 300x200 with a
// collapsed size of 120x24 gives 300x24.
ZSize ZControl::GetEffectiveSize() const {
    if (!IsCollapsed()) return ZSize{Size.x, Size.y};
    return ZSize{std::max(Size.x, CollapsedSize.x), CollapsedSize.y};
}

void ZControl::Rescale(double oldScale, double newScale) {
    ResetMouseTracking();
    ReleasePaintCache();
    const ZSize before = GetEffectiveSize();
    const double factor = newScale / oldScale;
    // Fractions are cut off: going from scale 1.0 to 1.5 turns 401x300 into 601x450.
    const ZSize after{(int32_t)(before.width * factor), (int32_t)(before.height * factor)};
    // Takes just the position from the native window, as the size is calculated here.
    ReadNativePlacement(false);
    if (IsCollapsed())
        CollapsedSize = Pair{after.width, after.height};
    else
        Size = Pair{after.width, after.height};
    flags.minimumSizeValid = false;
    Repaint();
    OnResized(before, after);
}

void ZControl::RescaleAll(bool keepStyleCaches) {
    ResetMouseTracking();
    if (keepStyleCaches)
        ReleaseCachedPixels();
    else
        ReleasePaintCache();
    ResetAutoSizes();
    flags.minimumSizeValid = false;
}

void ZControl::ReleaseCachedPixels() {
    // Ends the walk at a control without a cache, leaving its children unvisited.
    if (!flags.styleCache) return;
    flags.styleCache = false;
    if (Window && Window->PaintContext) Window->PaintContext->ReleaseControl(this);
    for (ZControl* child : Children)
        child->ReleaseCachedPixels();
    if (ZStyle* style = GetScaledStyle()) style->KeepControlCache(this);
}

void ZControl::ReleaseKeptStyleCaches() {
    // A child's release changes only its own children; this control's
    // release, last, deletes its caption bar with the children visited.
    for (ZControl* child : Children)
        child->ReleaseKeptStyleCaches();
    // ReleaseCachedPixels cleared this flag while the style kept its cache; it is raised again for
    // the full release that follows.
    flags.styleCache = true;
    ReleasePaintCache();
}

void ZControl::ResetAutoSizes() {
    // Clears the size of a client control that follows its minimum, so a value from the old scale
    // does not persist.
    if (flags.clientControl && flags.sizeFollowsMinimum) Size = Pair();
    for (ZControl* child : Children)
        child->ResetAutoSizes();
}
