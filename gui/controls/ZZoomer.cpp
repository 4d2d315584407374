/*
 * Keeps a visible stretch of a continuous range as doubles and projects it onto a scroll bar that
 * counts in integers. The doubles lead: after a change Update clamps page and position, then
 * rewrites the bar and the enabled state of the buttons, while a bar moved by the user comes back
 * through OnBarMoved. Position, page and lock may live in variables shared with an owner or a
 * linked zoomer, so clamping writes to those variables too. The parts are built once the
 * orientation is known, and values that belong together are set as a group before Update runs.
 */
#include "gui/controls/ZZoomer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ZVariant.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kZoomerButtonType = 1;
constexpr int32_t kZoomerIconBorder = 4;
constexpr int32_t kZoomerIconIn = 82, kZoomerIconOut = 83, kZoomerIconDefault = 84, kZoomerIconLock = 61;
// One more than kBarUnits, because the bar's values 0 to kBarUnits are counted inclusively;
// position plus page may reach this number but not pass it.
constexpr int32_t kZoomerBarPages = 1073741824; // 2^30
// Below this width a range counts as empty and maps at one unit per value.
constexpr double kZoomerEmptyRange = 1e-10;
// The smallest double step that still tells a page from its limit.
constexpr double kZoomerPageEpsilon = 2.3e-308;

// The keys of the state file, shared by SaveState and LoadState. The start is "pos" here, while
// ReadProperties reads it from a layout as "position".
const ZHashedName kZoomerKeyMinimum("mmin");
const ZHashedName kZoomerKeyMaximum("mmax");
const ZHashedName kZoomerKeyPosition("pos");
const ZHashedName kZoomerKeyPageSize("pagesize");

// A double as the bar's 32-bit integer: what does not fit becomes the most
// negative integer, as the limits that follow expect.
int32_t ToZoomerBarInteger(double v) {
    // The test is written as a negated "inside" so that NaN, for which both comparisons are false,
    // is caught as well. Casting a double outside the integer's range is undefined in C++, so the
    // check has to come before the cast.
    if (!(v >= (double)std::numeric_limits<int32_t>::min() &&
          v <= (double)std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::min();
    return (int32_t)v;
}

// Layouts and state files come from outside: a number that is not finite
// leaves the value as it was.
bool ReadZoomerDouble(ZXMLItem& element, const ZHashedName& key, double& out) {
    // GetAttribute takes no key and reads what HasAttribute has just found, so the two calls
    // belong directly together.
    if (!element.HasAttribute(key)) return false;
    const double v = element.GetAttribute().ToDouble();
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

// The by-value parameter doubles as the output: it keeps the caller's current value when the key
// is absent or its number is not finite.
double ZoomerStateDouble(ZXMLItem& element, const ZHashedName& key, double fallback) {
    ReadZoomerDouble(element, key, fallback);
    return fallback;
}

} // namespace

void WriteClassHelp(ZXMLItem& element, const char* name, const char* description,
                    std::initializer_list<const char*> items) {
    element.SetAttribute(ZHashedName::FromNarrow("controlname"), ZVariant(ZString::FromNarrow(name)));
    element.SetAttribute(ZHashedName::FromNarrow("control"), ZVariant(ZString::FromNarrow(description)));
    for (const char* item : items)
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString::FromNarrow(item)));
}

// --- Construction ---

ZZoomer::ZZoomer(ZControl* parent, const ZString& name) : ZControl(parent, name) {
    ControlType = 0;
    flags.tabStop = false;
}

ZZoomer::ZZoomer(ZControl* parent, const ZString& name, int32_t newOrientation, double newMinimum,
                 double newMaximum, int32_t buttons, double newMinPageSize)
    : ZZoomer(parent, name) {
    // Any value other than kHorizontal ends up as vertical. This precedes CreateParts, which picks
    // the bar's direction and the docking side from it.
    orientation = newOrientation == kHorizontal ? kHorizontal : kVertical;
    minimum = newMinimum;
    maximum = newMaximum;
    minPageSize = newMinPageSize;
    position.Set(newMinimum);
    pageSize.Set(newMaximum - newMinimum);
    CreateParts(buttons);
    Update(false);
}

ZZoomer::~ZZoomer() = default;

void ZZoomer::CreateParts(int32_t buttons) {
    // The range 0 to 100 and the page of 10 are placeholders; both callers run Update afterwards,
    // and SetBar replaces them.
    scrollBar = new ZScrollBar(this, ZString("ScrollBar"), orientation == kHorizontal ? 1 : 2, 0, 100, 0, 10);
    SetClientControl(scrollBar);
    scrollBar->flags.useParentHelp = true;
    scrollBar->OnChange().Attach(this, &ZZoomer::OnBarMoved);
    // Each later button docks inside the room the earlier ones leave.
    if (buttons & kZoomDefault) {
        zoomDefaultButton = AddButton("ZoomDefault", kZoomerIconDefault);
        zoomDefaultButton->OnClick.Connect(this, &ZZoomer::OnZoomDefaultClicked);
    }
    if (buttons & kZoomOut) {
        zoomOutButton = AddButton("ZoomOut", kZoomerIconOut);
        zoomOutButton->OnClick.Connect(this, &ZZoomer::OnZoomOutClicked);
    }
    if (buttons & kZoomIn) {
        zoomInButton = AddButton("ZoomIn", kZoomerIconIn);
        zoomInButton->OnClick.Connect(this, &ZZoomer::OnZoomInClicked);
    }
    if (buttons & kZoomLock) {
        lockButton = AddButton("ZoomLock", kZoomerIconLock);
        // The switch works on the lock variable itself, so a click changes the value an owner or a
        // linked zoomer sees. Whenever locked.target changes, the switch must be bound again, as
        // BindLock and LinkTo do.
        lockButton->BindSwitchState(ZBoolBinding(locked.target));
        ZCaptionPtr red = lockButton->GetCaption();
        ZCaptionFields& fields = ZCaptions::Fields(red.Edit());
        fields.textColorIndex = kColorRed;
        fields.iconColorIndex = kColorRed;
        lockButton->SetAlternateCaption(red);
        lockButton->OnClick.Connect(this, &ZZoomer::OnLockClicked);
    }
}

ZButton* ZZoomer::AddButton(const char* buttonName, int32_t icon) {
    ZCaptionPtr caption = CreateCaptionPtr(ZString(), icon, 0);
    ZCaptionFields& fields = ZCaptions::Fields(caption.Edit());
    // The icon's border is widened only along the zoomer's length, and the flag bit set beside it
    // belongs to that border.
    if (IsHorizontal()) {
        fields.borderX = kZoomerIconBorder;
        fields.flags |= kCaptionBorderX;
    } else {
        fields.borderY = kZoomerIconBorder;
        fields.flags |= kCaptionBorderY;
    }
    auto* button = new ZButton(this, ZString::FromNarrow(buttonName), caption);
    button->ControlType = kZoomerButtonType;
    button->flags.tabStop = false;
    button->flags.useParentHelp = true;
    button->LayoutPlacement = 0;
    auto* dock =
        ZLayout::Make<ZSideLayout>(this, IsHorizontal() ? ZSideLayout::kRight : ZSideLayout::kBottom);
    dock->layoutSpace = 0;
    dock->InsertControl(button);
    return button;
}

// Takes exactly one value of the set: a combination such as kZoomIn | kZoomOut gives null, as does
// a button that was not created.
ZButton* ZZoomer::GetButton(int32_t which) const {
    switch (which) {
    case kZoomIn:
        return zoomInButton;
    case kZoomOut:
        return zoomOutButton;
    case kZoomDefault:
        return zoomDefaultButton;
    case kZoomLock:
        return lockButton;
    default:
        return nullptr;
    }
}

void ZZoomer::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    const ZHashedName vertical("vertical");
    // A missing attribute means vertical; only one that is present and false makes the zoomer
    // horizontal.
    orientation =
        element.HasAttribute(vertical) && !element.GetAttribute().ToBool() ? kHorizontal : kVertical;
    ReadZoomerDouble(element, ZHashedName("mmin"), minimum);
    ReadZoomerDouble(element, ZHashedName("mmax"), maximum);
    ReadZoomerDouble(element, ZHashedName("minpagesize"), minPageSize);
    double value = 0;
    // Page and position are read into a local first because they must be written through Set,
    // which reaches a bound variable.
    if (ReadZoomerDouble(element, ZHashedName("pagesize"), value)) pageSize.Set(value);
    if (ReadZoomerDouble(element, ZHashedName("position"), value)) position.Set(value);
    // Repeated reading keeps the existing bar and buttons instead of adding a second set.
    if (!scrollBar) CreateParts(kZoomIn | kZoomOut | kZoomDefault | kZoomLock);
    scrollBar->LayoutPlacement = 0;
    Update(false);
}

// --- The mapping onto the bar ---

void ZZoomer::Update(bool notify) {
    // The page is settled first because the position's upper limit depends on it. With a range of
    // 0 to 10, a page of 4 and a position of 8, the position becomes 6. The outer max decides
    // conflicts: minPageSize wins over a smaller range, and minimum wins over an upper limit that
    // falls below it.
    pageSize.Set(std::max(std::min(maximum - minimum, pageSize.Get()), minPageSize));
    position.Set(std::max(std::min(maximum - pageSize.Get(), position.Get()), minimum));
    SetBar();
    const bool free = !locked.Get();
    if (zoomInButton) zoomInButton->SetEnabled(pageSize.Get() > minPageSize + kZoomerPageEpsilon && free);
    // Zooming out and returning to the default both widen the page, so they share one condition:
    // the page is smaller than the range and the lock is open.
    const bool widens = pageSize.Get() < (maximum - kZoomerPageEpsilon) - minimum && free;
    if (zoomOutButton) zoomOutButton->SetEnabled(widens);
    if (zoomDefaultButton) zoomDefaultButton->SetEnabled(widens);
    if (!notify) return;
    ExecuteOnChange();
    if (view) view->Invalidate();
}

void ZZoomer::SetBar() {
    if (!scrollBar) return;
    const double width = maximum - minimum;
    // Units per value. The fixed scale for a nearly empty range avoids a division by zero.
    const double u = std::abs(width) >= kZoomerEmptyRange ? kBarUnits / width : kBarUnits;
    // The page is rounded and the position truncated. For a range of 0 to 10, a page of 2.5
    // becomes 268435456 units and a position of 5 becomes 536870911. A value that did not fit
    // arrives as the most negative integer and is lifted below to a page of 1 or a position of 0.
    int32_t page = ToZoomerBarInteger(std::floor(std::max(pageSize.Get() * u, 1.0) + 0.5));
    page = std::min(page, kZoomerBarPages);
    if (page < 2) page = 1;
    int32_t at = ToZoomerBarInteger(std::trunc((position.Get() - minimum) * u));
    at = std::min(at, kZoomerBarPages - page);
    if (at < 1) at = 0;
    // The fields are assigned directly instead of through SetPosition, so the assignment itself
    // does not report a move back to OnBarMoved.
    scrollBar->minimum = 0;
    scrollBar->maximum = kBarUnits;
    scrollBar->pageSize = page;
    scrollBar->position = at;
    scrollBar->UpdateEnabled();
}

void ZZoomer::OnBarMoved(ZNotifyEventArgs& args) {
    (void)args;
    // The inverse of SetBar's mapping: on a range of 0 to 10, bar position 536870912 gives about
    // 5. Update then clamps the result and writes the bar again.
    position.Set(scrollBar->position * (1.0 / kBarUnits) * (maximum - minimum) + minimum);
    Update(true);
}

void ZZoomer::SetView(double newMinimum, double newMaximum, double newPosition, double newPageSize,
                      bool notify) {
    // All four values are stored before the one Update; clamping in between would cut the new page
    // and position to the old range.
    minimum = newMinimum;
    maximum = newMaximum;
    position.Set(newPosition);
    pageSize.Set(newPageSize);
    Update(notify);
}

// --- Zoom steps ---

void ZZoomer::RunRequest(ZEvent<ZNotifyEventArgs>& request) {
    // ZoomIn and ZoomOut read the page right after this returns, so a handler has to set its new
    // page during the call, not later.
    ZNotifyEventArgs args;
    args.sender = this;
    request.ExecuteImmediately(args);
}

void ZZoomer::ZoomIn(bool notify, bool force) {
    if (!force && locked.Get()) return;
    const double f = zoomFactor;
    if (externalZoom) {
        // The old position and page are kept because the handler may change both; the new position
        // is computed from the old one, which replaces a position set by the handler.
        const double p = position.Get(), s = pageSize.Get();
        RunRequest(zoomInRequested);
        // The owner's new page stays centred on the old centre.
        position.Set(p + (s - pageSize.Get()) * 0.5);
    } else {
        // The position moves by half of what the page loses, so it must be computed from the old
        // page. With a factor of 0.8, position 0 and page 1 become 0.1 and 0.8, and the centre
        // stays at 0.5 unless Update has to clamp.
        position.Set(position.Get() + (0.5 - f * 0.5) * pageSize.Get());
        pageSize.Set(pageSize.Get() * f);
    }
    Update(notify);
}

void ZZoomer::ZoomOut(bool notify, bool force) {
    if (!force && locked.Get()) return;
    const double f = zoomFactor;
    if (externalZoom) {
        const double p = position.Get(), s = pageSize.Get();
        RunRequest(zoomOutRequested);
        position.Set(p + (s - pageSize.Get()) * 0.5);
    } else {
        // The reverse order of ZoomIn: the page grows first and the shift is taken from the new
        // page. Position 0.1 and page 0.8 return to 0 and 1.
        pageSize.Set(pageSize.Get() / f);
        position.Set(position.Get() + (f * 0.5 - 0.5) * pageSize.Get());
    }
    Update(notify);
}

void ZZoomer::ZoomInAt(double x, bool notify, bool force) {
    if (!force && locked.Get()) return;
    if (externalZoom) {
        // The request carries only the sender. Neither x nor notify is passed on and no Update
        // follows here, so the handler decides the whole step.
        RunRequest(zoomInRequested);
        return;
    }
    // The distance from x to the start shrinks by the same factor as the page. With x at 0.25,
    // position 0 and page 1 become 0.05 and 0.8, and x is still a quarter of the way into the
    // view.
    position.Set((position.Get() - x) * zoomFactor + x);
    pageSize.Set(pageSize.Get() * zoomFactor);
    Update(notify);
}

void ZZoomer::ZoomOutAt(double x, bool notify, bool force) {
    if (!force && locked.Get()) return;
    if (externalZoom) {
        RunRequest(zoomOutRequested);
        return;
    }
    pageSize.Set(pageSize.Get() / zoomFactor);
    position.Set((position.Get() - x) / zoomFactor + x);
    Update(notify);
}

void ZZoomer::ScrollSteps(int32_t n, bool notify) {
    if (!scrollBar || n == 0) return;
    const int32_t direction = n > 0 ? -1 : 1;
    // The count and the target are 64-bit, so negating the most negative n or adding a step near
    // the bar's end cannot overflow. The loop ends as soon as SetPosition returns false.
    const int64_t count = n > 0 ? (int64_t)n : -(int64_t)n;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t target = (int64_t)scrollBar->position + direction * (int64_t)scrollBar->GetStep();
        if (!scrollBar->SetPosition((int32_t)std::clamp<int64_t>(target, 0, kBarUnits), notify)) break;
    }
    // Unnotified steps moved only the bar: the position follows it, or the
    // next update would put the bar back.
    if (!notify) {
        position.Set(scrollBar->position * (1.0 / kBarUnits) * (maximum - minimum) + minimum);
        Update(false);
    }
}

// --- Bindings ---

void ZZoomer::BindLock(const ZValueRef<bool>& lock, bool notify) {
    // The switch below is bound again whether or not the value changed, because a new target can
    // hold the same value as the old one.
    if (RebindValue(locked, lock)) Update(notify);
    if (lockButton) lockButton->BindSwitchState(ZBoolBinding(locked.target));
}

void ZZoomer::SetSize(const ZValueRef<double>& size, bool notify) {
    if (RebindValue(pageSize, size)) Update(notify);
}

void ZZoomer::SetPosition(const ZValueRef<double>& start, bool notify) {
    if (RebindValue(position, start)) Update(notify);
}

// Range and minPageSize stay each zoomer's own, so every Update clamps the shared values to the
// limits of the zoomer that runs it. The adopted targets may lie inside the other zoomer, which
// must then live as long as they are used.
void ZZoomer::LinkTo(ZZoomer* other) {
    if (!other || other == this) return;
    position.target = other->position.target;
    pageSize.target = other->pageSize.target;
    locked.target = other->locked.target;
    if (lockButton) lockButton->BindSwitchState(ZBoolBinding(locked.target));
    OnChange().Connect(other, &ZZoomer::OnLinkedChange);
    other->OnChange().Connect(this, &ZZoomer::OnLinkedChange);
    Update(false);
}

// Updating without notification is what stops two linked zoomers from answering each other's
// OnChange forever.
void ZZoomer::OnLinkedChange(ZNotifyEventArgs& args) {
    (void)args;
    // The shared values moved under this zoomer: its bar and buttons follow.
    Update(false);
    Invalidate();
    if (view) view->Invalidate();
}

// --- Buttons ---

void ZZoomer::OnZoomInClicked(ZControlEventArgs& args) {
    (void)args;
    ZoomIn(true, false);
}

void ZZoomer::OnZoomOutClicked(ZControlEventArgs& args) {
    (void)args;
    ZoomOut(true, false);
}

void ZZoomer::OnZoomDefaultClicked(ZControlEventArgs& args) {
    (void)args;
    // The button's enabled state dates from the last Update, and a bound lock can have changed
    // since then, so the lock is asked again.
    if (locked.Get()) return;
    pageSize.Set(maximum - minimum);
    position.Set(minimum);
    Update(true);
}

void ZZoomer::OnLockClicked(ZControlEventArgs& args) {
    (void)args;
    // The switch has toggled the lock already; the other buttons follow it.
    Update(false);
}

// --- Help and state ---

void ZZoomer::WriteHelp(ZXMLItem& element) {
    ZControl::WriteHelp(element);
    WriteClassHelp(
        element, "Zoomer", "Zoomer provides a simple way to zoom and move in an enlargeable view. ",
        {"<control><img icon=zoomin> Plus button</control> zooms-in.",
         "<control><img icon=zoomout> Minus button</control> zooms-out.",
         "<control><img icon=zoomdefault> Zoom default button</control> zooms to the default ratio, "
         "which typically means full zoom-out.",
         "<control><img icon=lock> Lock button</control> locks the zoom ratio."});
}

// The lock, the orientation and minPageSize are not written here. The base's result is dropped
// because this class has values of its own to store.
bool ZZoomer::SaveState(ZXMLItem& element) {
    ZControl::SaveState(element);
    element.SetAttribute(kZoomerKeyMinimum, ZVariant::FromDouble(minimum));
    element.SetAttribute(kZoomerKeyMaximum, ZVariant::FromDouble(maximum));
    element.SetAttribute(kZoomerKeyPosition, ZVariant::FromDouble(position.Get()));
    element.SetAttribute(kZoomerKeyPageSize, ZVariant::FromDouble(pageSize.Get()));
    return true;
}

void ZZoomer::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    // As in SetView, nothing is clamped until all four are in place: a stored page of 20 from a
    // range of 0 to 100 would otherwise shrink to 1 against a current range of 0 to 1. No OnChange
    // follows.
    minimum = ZoomerStateDouble(element, kZoomerKeyMinimum, minimum);
    maximum = ZoomerStateDouble(element, kZoomerKeyMaximum, maximum);
    position.Set(ZoomerStateDouble(element, kZoomerKeyPosition, position.Get()));
    pageSize.Set(ZoomerStateDouble(element, kZoomerKeyPageSize, pageSize.Get()));
    Update(false);
}
