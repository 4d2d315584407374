#pragma once
// ZComboEdit: an edit with a "Menu" button on its right that drops down a
// menu of predefined texts; choosing one replaces the edit's text. Up and
// Down open the menu too.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/controls/ZEdit.h"

class ZDropDownList;

class ZComboEdit : public ZEdit {
public:
    ZComboEdit(ZControl* parent, const ZString& name, const ZString& text);
    ~ZComboEdit() override;

    // The edit's attributes, then the texts of the "item" children of
    // "items" (each with the required "text"); a missing text throws and
    // leaves the entries as they were.
    void ReadProperties(ZXMLItem& element) override;
    void WriteHelp(ZXMLItem& element) override;
    int32_t OnEvent(ZInputEvent& event) override;

    // Replaces the menu's entries, in list order.
    void SetItems(const std::vector<ZString>& texts);
    // Drops the menu down at the mouse, without a modal loop.
    void ShowMenu();

    std::unique_ptr<ZDropDownList> menu;
    ZButton* menuButton = nullptr;

private:
    void OnMenuButton(ZControlEventArgs& args);
    void OnMenuClosed(ZNotifyEventArgs& args);
};
