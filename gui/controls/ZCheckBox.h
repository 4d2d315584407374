#pragma once
// ZCheckBox: a caption with a box that is unchecked, checked or, for
// three-state boxes, grayed. The state is one byte that belongs to the box
// or to another object (the main window's settings are bound this way), so
// the box shows and changes the owner's variable directly. A left click or
// Enter toggles it and runs its change event at once; a right click resets
// it to its default state or opens a small menu, as the global setting
// "RightClickDefault" decides. The style paints the box from ZCheckBoxView.
//
// ZCheckBoxGroup turns several boxes into a radio group: the one made
// current is checked, the others are not.

#include <cstdint>
#include <vector>

#include "gui/controls/ZCaptionControl.h"
#include "gui/styles/ZControlViews.h"
#include "values/ZValue.h"

class ZCheckBoxGroup;

// A byte of the box's own, a value handed over, or another object's byte.
using ZCheckStateBinding = ZValueRef<uint8_t>;

class ZCheckBox : public ZCaptionControl, public ZCheckBoxView {
public:
    ZCheckBox(ZControl* parent, const ZString& name, const ZCaptionPtr& caption,
              const ZCheckStateBinding& binding = ZCheckStateBinding());
    ~ZCheckBox() override;

    void ReadProperties(ZXMLItem& element) override;
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;
    void OnStateMissing() override;

    // --- ZCheckBoxView ---
    int32_t GetCheckState() const override { return *state; }
    bool IsRadioButton() const override { return radioButton || group != nullptr; }
    const ZCaptionPtr* GetStateCaption(int32_t which) const override { return GetStateImage(which); }

    // Shares another byte, writes a value into the byte in use, or returns
    // to the box's own byte; true when the target or the value changed
    // (then the box repaints and its group makes it current).
    bool BindCheckState(const ZCheckStateBinding& binding);
    // The next state; runs the change event at once.
    void Toggle();
    // Resets to the default or opens the menu (without an event: resets);
    // true when something was done.
    bool RightClick(const ZInputEvent* event);
    // The custom image of a state when it is used, else none. Throws for a
    // state other than 0, 1 and 2.
    const ZCaptionPtr* GetStateImage(int32_t which) const;
    // Sets a custom image of state 0, 1 or 2 and puts it to use.
    void SetStateImage(int32_t which, const ZCaptionPtr& image);
    uint8_t GetState() const { return *state; }

    uint8_t ownState = 0;
    uint8_t* state = &ownState;
    bool stateChanged = true;
    ZCheckBoxGroup* group = nullptr; // not owned
    ZCaptionPtr checkedImage;
    ZCaptionPtr uncheckedImage;
    ZCaptionPtr thirdStateImage;
    bool hasCheckedImage = false;
    bool hasUncheckedImage = false;
    bool hasThirdStateImage = false;
    bool radioButton : 1 = false;
    bool threeState : 1 = false;
    int32_t defaultState = 0;

private:
    bool ResetToDefault();
    // The saved value, or the default, as the constructor limits a byte.
    void TakeLoadedState(int32_t value);
};

class ZCheckBoxGroup {
public:
    ZCheckBoxGroup() = default;
    ZCheckBoxGroup(const ZCheckBoxGroup&) = delete;
    ZCheckBoxGroup& operator=(const ZCheckBoxGroup&) = delete;

    // A box added while another is current is unchecked; a checked box
    // added first becomes current.
    void Add(ZCheckBox* box);
    // Checks the box and unchecks every other member.
    void SetCurrent(ZCheckBox* box);
    // Forgets the members; the boxes are not touched.
    void Free();

    std::vector<ZCheckBox*> members; // not owned
    ZCheckBox* current = nullptr;
};

// A stored byte as a check state: 0 and 1 stay, 128 and above read as
// checked, anything between as the third state.
uint8_t LimitCheckState(uint8_t value);
