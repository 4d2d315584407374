/*
 * Shows one parameter value, or a range of two, as centred text over an optional bar, and carries
 * out the changes that input handlers ask for. The raw pointers value and maxValue are what the
 * methods work on; the owned pointers beside them hold the same objects only when the control must
 * delete them. A change goes to the value object first, then Actualise repaints and rebuilds the
 * caption from it, and ExecuteOnChange tells the listeners. State is exchanged with XML elements
 * by the value objects themselves, and loading ends with the state-loaded event.
 */
#include "gui/controls/ZValueControl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/ZColor.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZGuiTypeRegistry.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"
#include "values/ZNameLists.h"

namespace {

// One line, centred both ways: how a value's text sits in its control.
constexpr int32_t kValueTextLayout = kTextSingleLine | kTextCenterV | kTextCenter;

// The start of a tap, for the whole process (0: none). Only input handlers
// on the GUI thread touch it.
int64_t valueTapStart = 0;

// SaveState and LoadState both take their element names from here, so a changed name no longer
// finds states saved before.
ZString ValueElementName(bool max) {
    return max ? ZString("MaxValue") : ZString("Value");
}

bool IsEmptyStateElement(const ZXMLItem& element) {
    return element.GetAttributeCount() == 0 && element.GetSubItemCount() == 0;
}

// The shape colour blended toward the bar colour by a' out of 255.
ZColor TintTowards(ZColor shape, ZColor bar, int32_t amount) {
    // Only channels 0 to 2 are blended; the rest of the result stays the shape's. The weights add
    // up to 255 but the shift divides by 256, so amount 255 is a case of its own that gives the
    // bar colour exactly. Shape 200, bar 100 and amount 128 give (200 * 127 + 100 * 128) >> 8 =
    // 149.
    if (amount <= 0) return shape;
    ZColor out = shape;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t s = shape.Channel(i), b = bar.Channel(i);
        out.SetChannel(i, (uint8_t)(amount >= 255 ? b : (s * (255 - amount) + b * amount) >> 8));
    }
    return out;
}

// Binds the value to the slot; a value owned before is deleted unless it is
// the one bound again.
void Rebind(std::unique_ptr<ZParameterValue>& owned, ZParameterValue*& slot, ZParameterValue* bound,
            bool owns) {
    // Without the release, the reset below would delete the very object being bound. With owns
    // false, this also hands an object owned so far back to the caller.
    if (owned.get() == bound) (void)owned.release();
    owned.reset(owns ? bound : nullptr);
    slot = bound;
}

} // namespace

void WriteValueControlTexts(ZXMLItem& element, const char* title, const char* description) {
    element.SetAttribute(ZHashedName::FromNarrow("controlname"), ZVariant(ZString::FromNarrow(title)));
    element.SetAttribute(ZHashedName::FromNarrow("control"), ZVariant(ZString::FromNarrow(description)));
}

void AddValueHelpItem(ZXMLItem& element, const char* text) {
    element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString::FromNarrow(text)));
}

// Whole multiples of 120 count, rounded toward zero, and a smaller movement still counts as one:
// 300 gives 2, -120 gives -1, 30 gives 1, 0 gives 0.
int32_t WheelNotches(int32_t wheel) {
    if (wheel >= 120 || wheel <= -120) return wheel / 120;
    return (wheel > 0) - (wheel < 0);
}

ZValueControl::ZValueControl(ZControl* parent, const ZString& name, ZParameterValue* boundValue,
                             bool ownsValue, ZParameterValue* boundMaxValue, bool ownsMaxValue)
    : ZCaptionControl(parent, name, ZCaptionPtr()), value(boundValue), maxValue(boundMaxValue) {
    // One object must not be passed as owned for both ends, since each owning pointer would delete
    // it.
    if (ownsValue) ownedValue_.reset(boundValue);
    if (ownsMaxValue) ownedMaxValue_.reset(boundMaxValue);
    if (value) {
        Invalidate();
        RefreshCaption();
    }
}

ZValueControl::~ZValueControl() {
    // The dialog and the menu go first: closing them must find the values alive.
    ReplaceEntryDialog(nullptr);
    ReplaceChoiceMenu(nullptr);
    // Cleared before the objects are deleted, so that no pointer to a deleted value remains.
    value = maxValue = nullptr;
    ownedValue_.reset();
    ownedMaxValue_.reset();
}

// --- Binding ---

void ZValueControl::ReadProperties(ZXMLItem& element) {
    ZCaptionControl::ReadProperties(element);
    // The values bound before go even when the element names no new ones; an end without a
    // sub-element is then unbound, which the other methods accept as null.
    ownedValue_.reset();
    ownedMaxValue_.reset();
    value = maxValue = nullptr;
    if (ZXMLItem* sub = element.FindSubItem(ZString("value"))) {
        ownedValue_ = ZGuiTypeRegistry::Get().CreateValue(*sub);
        value = ownedValue_.get();
    }
    if (ZXMLItem* sub = element.FindSubItem(ZString("maxvalue"))) {
        ownedMaxValue_ = ZGuiTypeRegistry::Get().CreateValue(*sub);
        maxValue = ownedMaxValue_.get();
    }
    Actualise();
}

// Leaves the caption and the picture as they were; a caller that needs them to follow uses
// SetValueObject or calls Actualise.
void ZValueControl::BindValue(ZParameterValue* newValue, bool owns) {
    Rebind(ownedValue_, value, newValue, owns);
}

void ZValueControl::SetValueObject(ZParameterValue* newValue, bool owns) {
    BindValue(newValue, owns);
    Actualise();
}

void ZValueControl::SetMaxValueObject(ZParameterValue* newValue, bool owns) {
    Rebind(ownedMaxValue_, maxValue, newValue, owns);
    Actualise();
}

void ZValueControl::GetOwnName(ZCaptionPtr& out) {
    out = ZCaptionPtr();
}

// The companion's text wins if it is a caption control with a non-empty caption; otherwise the
// name from GetOwnName is used, which may be empty.
void ZValueControl::GetDisplayName(ZString& out) {
    if (auto* label = dynamic_cast<ZCaptionControl*>(Companion)) {
        out = ZCaptions::GetText(label->GetCaption());
        if (!out.IsEmpty()) return;
    }
    ZCaptionPtr own;
    GetOwnName(own);
    out = ZCaptions::GetText(own);
}

// Index 0 is the value and 1 the upper end; another index or an unbound end gives 0.
double ZValueControl::GetValuePosition(int32_t index) const {
    const ZParameterValue* v = index == 0 ? value : index == 1 ? maxValue : nullptr;
    return v ? v->GetDisplayPosition() : 0.0;
}

double ZValueControl::GetDefaultPosition(int32_t index) const {
    const ZParameterValue* v = index == 0 ? value : index == 1 ? maxValue : nullptr;
    return v ? v->GetOriginPosition() : 0.0;
}

int32_t ZValueControl::GetCurrentStep() const {
    if (!value) return 0;
    const int32_t n = value->GetItemCount();
    if (n < 2) return 0;
    // The clamp lets a NaN through, so it is caught below before rounding; an infinity has become
    // 0 or 1 by then. With 5 items, position 0.5 gives step 2.
    const double p = std::clamp(value->GetPosition(), 0.0, 1.0);
    return (int32_t)std::lround((n - 1) * (std::isfinite(p) ? p : 0.0));
}

// --- The caption ---

void ZValueControl::RefreshCaption() {
    if (!value) {
        AssignCaption(ZCaptionPtr(ZString(), kTextSingleLine | kTextCenterV));
        return;
    }
    ZCaptionPtr shown;
    if (maxValue) {
        const double low = value->GetPosition(), high = maxValue->GetPosition();
        // Ends that have crossed trade places: 0.7 and 0.4 become 0.4 and 0.7. Both are set before
        // the change handlers run. As Paint and MeasureContent also refresh the caption, those
        // handlers can run from there too.
        if (low > high) {
            value->SetPosition(high);
            maxValue->SetPosition(low);
            ExecuteOnChange();
        }
        ZString text = value->GetText();
        text.Append(ZString(" .. "));
        text.Append(maxValue->GetText());
        // A range has no caption object of its own, so the current caption is taken and its text
        // replaced; a single value brings its own.
        shown = GetCaption();
        ZCaptions::SetText(shown.Edit(), text);
    } else {
        shown = value->GetCaption();
    }
    ApplyCaptionStyle(shown);
    shown.Edit().textAlignment = kValueTextLayout;
    AssignCaption(shown);
}

// A negative metric index switches its effect off: the text stays opaque, or keeps its own colour.
// Without a style both are off.
void ZValueControl::ApplyCaptionStyle(ZCaptionPtr& shown) {
    ZStyle* style = GetScaledStyle();
    int32_t alpha = 255;
    if (style && captionAlphaMetric >= 0) alpha = std::clamp(style->GetMetric(captionAlphaMetric), 0, 255);
    ZCaptionFields& f = ZCaptions::Fields(shown.Edit());
    f.textAlpha = (uint8_t)alpha;
    f.imageAlpha = (uint8_t)alpha;
    if (!style || captionColorMetric < 0) return;
    const ZColor bar = style->GetValueColor(this, false);
    // The bar's alpha scales the metric: alpha 255 keeps a metric of 128 at 128, alpha 127 halves
    // it to 64, and alpha 0 gives 0 for metrics up to 255, which leaves the shape colour.
    const int32_t amount = std::clamp(((bar.A() + 1) * style->GetMetric(captionColorMetric)) >> 8, 0, 255);
    f.textColorIndex = -1;
    f.explicitColor = TintTowards(GetStyleColor(1), bar, amount);
}

void ZValueControl::Actualise() {
    Invalidate();
    RefreshCaption();
}

void ZValueControl::MeasureContent(int32_t& width, int32_t& height) {
    // The size must be that of the text for the present value, which may have changed since the
    // caption was last built.
    RefreshCaption();
    ZCaptionControl::MeasureContent(width, height);
}

void ZValueControl::UpdateStyle() {
    ZControl::UpdateStyle();
    Actualise();
}

void ZValueControl::Paint(ZDrawer* drawer) {
    RefreshCaption();
    if (value && showValueBar) {
        const ZRect& c = ClientRect;
        // Maps a position to a pixel column: with left 10 and right 110, 0.25 gives 35. The clamp
        // is done in double because converting an out-of-range double to an integer is undefined.
        auto at = [&](double position) {
            const double p = std::isfinite(position) ? position : 0.0;
            const double x = c.left + std::nearbyint(p * (c.right - c.left));
            return (int32_t)std::clamp(x, (double)c.left, (double)c.right);
        };
        // The bar runs from the origin to the shown position, and either may be the left one. An
        // origin of 0.5 and a position of 0.25 fill columns 35 to 60 in that example. The upper
        // end plays no part.
        const int32_t a = at(value->GetOriginPosition()), b = at(value->GetDisplayPosition());
        if (ZStyle* style = GetScaledStyle())
            drawer->FillRectangle(ZRect{std::min(a, b), c.top, std::max(a, b), c.bottom},
                                  style->GetValueColor(this, false), kBlendAlphaBlend);
    }
    // A value's text is never shown in capitals.
    const bool upperCase = flags.upperCaseText;
    flags.upperCaseText = false;
    ZCaptionControl::Paint(drawer);
    flags.upperCaseText = upperCase;
}

// --- Operations of the input handlers ---

void ZValueControl::StepValue(int32_t count, bool onMax) {
    ZParameterValue* v = Chosen(onMax);
    if (count == 0 || !v) return;
    // The repaint depends on a real change, but the change handlers run even when the value did
    // not move, for instance at its limit.
    if (v->Nudge(count)) Actualise();
    ExecuteOnChange();
}

void ZValueControl::SetValuePosition(double position, bool onMax) {
    ZParameterValue* v = Chosen(onMax);
    if (!v) return;
    // A position that is no number lands on the low end.
    const double p = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
    if (v->SetPosition(p)) Actualise();
    ExecuteOnChange();
}

void ZValueControl::StartTap(bool onMax) {
    if (Chosen(onMax)) valueTapStart = ZTimer::Now();
}

// A call with start true begins the interval, the next with start false ends it and sets the value
// from its length: 500 timer units make 0.5 seconds. The start time is shared by all controls, so
// a later start anywhere replaces it.
void ZValueControl::TapValue(bool start, bool onMax) {
    ZParameterValue* v = Chosen(onMax);
    if (!v) return;
    if (start) {
        valueTapStart = ZTimer::Now();
        return;
    }
    if (valueTapStart == 0) return;
    const double seconds = (double)(ZTimer::Now() - valueTapStart) * 0.001;
    // Cleared so that a second end without a new start is ignored.
    valueTapStart = 0;
    if (v->SetFromTapInterval(seconds)) Actualise();
    ExecuteOnChange();
}

// Answers whether the key is one of the value keys, not whether anything changed; it is true even
// with no value bound. Arrow keys nudge by 10, or by 1 with Ctrl.
bool ZValueControl::MoveByKey(const ZInputEvent& event, bool onMax) {
    const int32_t fine = (event.buttons & kModifierCtrl) ? 1 : 10;
    switch (event.key) {
    case kKeyEnd:
        SetValuePosition(1, onMax);
        return true;
    case kKeyHome:
        SetValuePosition(0, onMax);
        return true;
    case kKeyLeft:
    case kKeyDown:
        StepValue(-fine, onMax);
        return true;
    case kKeyUp:
    case kKeyRight:
        StepValue(fine, onMax);
        return true;
    default:
        return false;
    }
}

void ZValueControl::RestoreDragStart(ZParameterValue* target, double position) {
    if (target) target->SetPosition(position);
    ExecuteOnChange();
    Actualise();
}

// Covers the keys MoveByKey handles at any time, and Escape and Back only during a drag.
bool ZValueControl::KeepsKeyRelease(int32_t key, bool dragging) {
    switch (key) {
    case kKeyHome:
    case kKeyEnd:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
        return true;
    case kKeyEscape:
    case kKeyBack:
        return dragging;
    default:
        return false;
    }
}

bool ZValueControl::ResetOrShowDefaultMenu(const ZInputEvent* event) {
    if (event && value) {
        const uint8_t held = event->buttons & (kModifierCtrl | kModifierAlt | kModifierShift);
        // Ctrl counts only when held without Alt and Shift. With rightClickDefault on, Ctrl brings
        // the menu and a plain click resets; with it off, the two are exchanged. The result is
        // true once the menu was shown, whatever was chosen there.
        if ((held == kModifierCtrl) == GlobalSettings().rightClickDefault) {
            ShowDefaultMenu();
            return true;
        }
    }
    bool changed = false;
    if (value) changed |= value->ResetToDefault();
    if (maxValue) changed |= maxValue->ResetToDefault();
    ExecuteOnChange();
    if (changed) Actualise();
    return changed;
}

bool ZValueControl::ShowDefaultMenu() {
    std::vector<ZMenuEntry> entries{ZMenuEntry{ZString("Default value"),
                                               ZString("Resets the parameter to its default value."),
                                               GetStdIconIndex(ZString("reset")), 1}};
    if (!HelpText.IsEmpty())
        entries.push_back(ZMenuEntry{ZString("Help"), ZString("Displays information about the parameter."),
                                     GetStdIconIndex(ZString("help")), 2});
    switch (ZStandardControls::Get().RunPopupMenu(this, entries)) {
    case 1:
        // The null event skips the modifier test, which could otherwise open this menu again
        // instead of resetting.
        ResetOrShowDefaultMenu(nullptr);
        return true;
    case 2:
        ShowControlHelp(this);
        return true;
    default:
        return false;
    }
}

// --- State ---

bool ZValueControl::SaveState(ZXMLItem& element) {
    const bool base = ZControl::SaveState(element);
    for (bool max : {false, true}) {
        ZParameterValue* v = Chosen(max);
        if (!v) continue;
        ZXMLItem* sub = element.GetOrAddSubItem(ValueElementName(max));
        v->Exchange(ZValueExchange{ZValueExchange::kSave, sub});
        // A value at its default writes nothing.
        if (IsEmptyStateElement(*sub)) sub->Delete();
    }
    // A bound value reports true even if its element was just deleted for being empty.
    return value ? true : base;
}

void ZValueControl::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    if (element.HasAttribute(ZHashedName("selected"))) {
        if (value) value->SetItem(element.GetAttribute().ToInt());
    } else {
        if (value) {
            // Without a sub-element of its own, the value reads from the control's element
            // directly.
            ZXMLItem* sub = element.FindSubItem(ValueElementName(false));
            value->Exchange(ZValueExchange{0, sub ? sub : &element});
        }
        // An empty element brings the upper end back to its default.
        if (maxValue) maxValue->Exchange(ZValueExchange{0, element.GetOrAddSubItem(ValueElementName(true))});
    }
    // Comes before the event, so listeners find the caption up to date and the two ends in order;
    // a swap of the ends here runs the change handlers first.
    Actualise();
    ZNotifyEventArgs args;
    args.sender = this;
    OnStateLoaded().ExecuteImmediately(args);
}

// Listeners get the same event as after a load, with both ends at their defaults.
void ZValueControl::OnStateMissing() {
    ZControl::OnStateMissing();
    if (value) value->ResetToDefault();
    if (maxValue) maxValue->ResetToDefault();
    Actualise();
    ZNotifyEventArgs args;
    args.sender = this;
    OnStateLoaded().ExecuteImmediately(args);
}
