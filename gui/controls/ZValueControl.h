#pragma once
// ZValueControl: the base of every control that shows and edits a typed
// value (knobs, value buttons, sliders, trackers, switchers, item lists).
// The caption is its display: the bound value's text, or both ends of an
// interval joined by " .. " when a second value is bound. It keeps the
// caption in step with the values, paints a value bar behind it on
// request, saves and loads the values with the control state, resets them
// and offers the small operations the input handlers share (step, set a
// position, tap a duration, reset or show the default menu), each change
// announced at once through OnChange.
//
// The value menus and typed entry (ZValueMenus.cpp) let the user pick a
// step from the list of all steps or type the value.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/controls/ZCaptionControl.h"
#include "gui/styles/ZValueControlView.h"
#include "values/ZValue.h"

class ZCaptionArray;
class ZEditDialog;
class ZPopupMenu;
struct ZTextAcceptedArgs;

class ZValueControl : public ZCaptionControl, public ZValueControlView {
public:
    // Owned values are deleted with the control or when replaced; a value
    // that is not owned must outlive the control.
    ZValueControl(ZControl* parent, const ZString& name, ZParameterValue* value, bool ownsValue,
                  ZParameterValue* maxValue = nullptr, bool ownsMaxValue = false);
    ~ZValueControl() override;

    // --- Overrides ---

    // The caption control's attributes, then the values of the "value" and
    // "maxvalue" sub-elements (an absent one leaves that binding empty).
    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    void Actualise() override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;
    // A control without stored state returns to the values' defaults.
    void OnStateMissing() override;

    // --- ZValueControlView ---
    bool ShowsValueButton() const override { return value != nullptr; }
    int32_t GetValueCount() const override { return value ? (maxValue ? 2 : 1) : 0; }
    double GetValuePosition(int32_t index) const override;
    double GetDefaultPosition(int32_t index) const override;

    // --- Values ---

    // Replaces value (maxValue stays) and actualises.
    virtual void SetValueObject(ZParameterValue* newValue, bool owns);
    // The control's own name for its value; none here.
    virtual void GetOwnName(ZCaptionPtr& out);
    // The attached label's text, else the own name's.
    virtual void GetDisplayName(ZString& out);
    ZParameterValue* GetValue() const { return value; }
    ZParameterValue* GetMaxValue() const { return maxValue; }
    void SetMaxValueObject(ZParameterValue* newValue, bool owns);

    // Makes the caption show the value(s); swaps an interval whose ends
    // crossed (running OnChange).
    void RefreshCaption();

    // --- What the input handlers share ---

    // Nudges value (maxValue with onMax) by count quarter steps; OnChange
    // runs when the value is bound and count is not 0.
    void StepValue(int32_t count, bool onMax);
    // Sets the normalised position, clamped to 0..1.
    void SetValuePosition(double position, bool onMax);
    // start: remembers the time; a later stop applies the elapsed time.
    void TapValue(bool start, bool onMax);
    // Records the tap start when the value is bound.
    void StartTap(bool onMax);
    // With an event: the default menu or the reset, by Ctrl and the global
    // "RightClickDefault"; without one the reset. True when something was
    // reset or the menu was shown.
    bool ResetOrShowDefaultMenu(const ZInputEvent* event);
    // "Default value" and, with help, "Help"; true when one was chosen.
    bool ShowDefaultMenu();
    // The current step index of the value (0 without steps or value).
    int32_t GetCurrentStep() const;

    // --- Menus and typed entry (ZValueMenus.cpp) ---

    // Opens the modeless typed-entry dialog for value or maxValue.
    void EnterValueByText(bool onMax);
    // Offers the value's steps: a popup menu, or a window of buttons in
    // titled columns when the step names carry group prefixes.
    void ShowParameterMenu();
    // Value step lists longer than this are offered in no menu or list.
    static constexpr int32_t kMaxListedSteps = 10000;
    void OnChoiceMenuSelect(ZNotifyEventArgs& args);
    // The window of buttons that ShowParameterMenu would run, built but not
    // shown; none when the steps make a popup menu.
    std::unique_ptr<ZControl> CreateChoiceWindow();

    // --- Settings ---

    bool clickEntersText = true;
    bool showValueBar = false;
    int32_t captionAlphaMetric = -1; // -1: alpha 255
    int32_t captionColorMetric = -1; // -1: the caption keeps its colour

    // The last modeless menu of steps and typed-entry dialog, while they exist.
    ZPopupMenu* GetChoiceMenu() const { return choiceMenu_.get(); }
    ZEditDialog* GetEntryDialog() const { return entryDialog_.get(); }

protected:
    // The value the operation works on: maxValue with onMax, else value.
    ZParameterValue* Chosen(bool onMax) const { return onMax ? maxValue : value; }
    // Home, End and the arrows move the value (maxValue with onMax): the
    // arrows by 1 quarter step with Ctrl, else 10. False for other keys.
    bool MoveByKey(const ZInputEvent& event, bool onMax);
    // Escape or Backspace during a drag: the value goes back to the position
    // and the change is announced.
    void RestoreDragStart(ZParameterValue* target, double position);
    // The releases the value controls keep: Home, End and the arrows, and
    // Escape and Backspace while dragging.
    static bool KeepsKeyRelease(int32_t key, bool dragging);
    // Binds value, deleting one owned before (unless it is bound again).
    void BindValue(ZParameterValue* newValue, bool owns);
    // Replaces the modeless menu of steps, closing the old one first.
    void ReplaceChoiceMenu(std::unique_ptr<ZPopupMenu> menu);
    void ReplaceEntryDialog(std::unique_ptr<ZEditDialog> dialog);

    ZParameterValue* value = nullptr;
    ZParameterValue* maxValue = nullptr;

private:
    void ApplyCaptionStyle(ZCaptionPtr& shown);
    void OnValueEntered(ZTextAcceptedArgs& args);
    void OnMaxValueEntered(ZTextAcceptedArgs& args);
    void ApplyEnteredText(ZParameterValue* target, const ZString& text);
    // Collects the steps to offer (the current one marked); true when they
    // make a choice window, grouped by " # " or by prefixes.
    bool CollectSteps(ZCaptionArray& entries, std::vector<int32_t>& steps, bool& grouped);
    std::unique_ptr<ZControl> BuildChoiceWindow(const ZCaptionArray& entries,
                                                const std::vector<int32_t>& steps, bool grouped);

    std::unique_ptr<ZParameterValue> ownedValue_;
    std::unique_ptr<ZParameterValue> ownedMaxValue_;
    std::unique_ptr<ZPopupMenu> choiceMenu_;
    std::unique_ptr<ZEditDialog> entryDialog_;
};

// Whole notches of a wheel value (120 a notch, truncated); less than a notch
// still counts as one.
int32_t WheelNotches(int32_t wheel);
// Whether the point lies in the rectangle, edges included.
inline bool RectContainsPoint(const ZRect& r, ZPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
// Help texts: the title ("controlname") and description ("control"), and
// one "controlitem" line.
void WriteValueControlTexts(ZXMLItem& element, const char* title, const char* description);
void AddValueHelpItem(ZXMLItem& element, const char* text);

// What a binding handed in asks of the held one: share its variable, take its
// number (when valid), or go back to an own number. False when neither the
// target nor the number changed.
template <class T> bool TakeBinding(ZValueRef<T>& held, const ZValueRef<T>& reference) {
    if (!reference.HoldsOwn()) {
        if (held.target == reference.target) return false;
        held.BindTo(reference);
        return true;
    }
    if (reference.valid) {
        if (held.Get() == reference.value) return false;
        held.Set(reference.value);
        return true;
    }
    if (held.HoldsOwn()) return false;
    held.target = &held.value;
    return true;
}
