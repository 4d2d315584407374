#pragma once
// ZSwitcher: a value with few steps shown as text and changed one step at a
// time: two arrow buttons at its right end step it down and up (repeating
// while held), the Up and Down keys and the wheel step it, a left click
// opens the menu of all its steps and a right click resets it or opens the
// default menu.

#include "gui/controls/ZValueControl.h"

class ZRepeaterButton;

class ZSwitcher : public ZValueControl {
public:
    ZSwitcher(ZControl* parent, const ZString& name, ZParameterValue* value, bool ownsValue, bool withArrows);

    uint8_t GetResizable(uint8_t* bits) override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;

    void OnRightClick(ZControlEventArgs& args);
    void OnLeftClick(ZControlEventArgs& args);

    ZRepeaterButton* rightButton = nullptr; // a child; none without arrows
    ZRepeaterButton* leftButton = nullptr;

private:
    ZRepeaterButton* AddArrow(const char* name, const char* icon,
                              void (ZSwitcher::*handler)(ZControlEventArgs&));
    // Steps by whole steps; OnChange only when the value moved.
    void StepBy(int32_t count);
    bool ArrowsShown() const;
};
