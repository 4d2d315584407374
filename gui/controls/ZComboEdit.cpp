/*
 * Adds a drop-down list of fixed texts to an edit. The button and the Up and Down keys open the
 * list without waiting for it, and the choice arrives later through the list's closed event, which
 * puts the chosen text into the edit. The list is owned here and its entries are replaced as a
 * whole by SetItems, so a pending choice has to be dropped with them.
 */
#include "gui/controls/ZComboEdit.h"

#include "base/ZVariant.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kMenuIcon = 11;

} // namespace

ZComboEdit::ZComboEdit(ZControl* parent, const ZString& name, const ZString& text)
    : ZEdit(parent, name, text, true) {
    menu = std::make_unique<ZDropDownList>(parent, ZString());
    menu->OnClosedEvent().Connect(this, &ZComboEdit::OnMenuClosed);
    menuButton = new ZButton(this, ZString("Menu"), CreateCaptionPtr(ZString(), kMenuIcon, 0));
    menuButton->flags.useParentHelp = true;
    menuButton->OnClick.Connect(this, &ZComboEdit::OnMenuButton);
    // After the edit's own side layouts, so it sits left of the "Key" button.
    auto* side = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kRight);
    side->layoutSpace = 0;
    side->InsertControl(menuButton);
}

ZComboEdit::~ZComboEdit() {
    // An open list is closed before it is destroyed, and both happen while the edit it reports to
    // still exists.
    if (menu) menu->CloseIfOpen();
    menu.reset();
}

void ZComboEdit::SetItems(const std::vector<ZString>& texts) {
    // A choice whose closed event is still pending names an entry deleted here.
    menu->chosenItem = nullptr;
    // A negative result is what OnMenuClosed takes as no choice.
    menu->resultValue = -1;
    menu->GetItems()->GetArray()->Clear();
    for (const ZString& t : texts)
        menu->AddItem(std::make_unique<ZComboEditItem>(t));
}

void ZComboEdit::ShowMenu() {
    menu->ShowModeless();
}

void ZComboEdit::OnMenuButton(ZControlEventArgs& args) {
    (void)args;
    ShowMenu();
}

void ZComboEdit::OnMenuClosed(ZNotifyEventArgs& args) {
    (void)args;
    if (menu->resultValue < 0) return;
    // An entry of another type, or none, fails the cast and leaves the text as it is.
    if (auto* chosen = dynamic_cast<ZComboEditItem*>(menu->chosenItem)) SetText(chosen->text);
}

int32_t ZComboEdit::OnEvent(ZInputEvent& event) {
    // Modifiers are not looked at, so Shift+Down opens the list as well and the base edit does not
    // see either key.
    const bool upOrDown = event.key == kKeyUp || event.key == kKeyDown;
    if (event.code == EventKeyDown && upOrDown) {
        ShowMenu();
        return 1;
    }
    // The release belongs to the press that opened the list and must not travel on to other
    // handlers.
    if (event.code == EventKeyUp && upOrDown) return 1;
    return ZEdit::OnEvent(event);
}

void ZComboEdit::ReadProperties(ZXMLItem& element) {
    ZEdit::ReadProperties(element);
    static const ZHashedName kText = ZHashedName::FromNarrow("text");
    // A missing "items" element is created empty, so reading attributes without one empties the
    // list.
    ZXMLItem* items = element.GetOrAddSubItem(ZString("items"));
    std::vector<ZString> texts;
    for (ZXMLItem* item = items->GetFirstSubItem(); item; item = item->GetNext()) {
        if (!item->GetName().Equals(ZString("item"))) continue;
        // The texts are gathered first and handed over in one go, so an exception here comes
        // before the old entries are cleared.
        texts.push_back(item->GetRequiredAttribute(kText).ToString());
    }
    SetItems(texts);
}

void ZComboEdit::WriteHelp(ZXMLItem& element) {
    ZEdit::WriteHelp(element);
    // Replaces the name and description the base edit has just written; the base edit's key hints
    // stay and one more is added.
    element.SetAttribute(ZHashedName::FromNarrow("controlname"), ZVariant(ZString("Combo-edit")));
    element.SetAttribute(
        ZHashedName::FromNarrow("control"),
        ZVariant(ZString("Combo-edit control is editable like a normal editor, however you can use "
                         "button located on the right-hand side to show a menu containing the "
                         "predefined values.")));
    element.AddSubItem(ZString("controlitem"))
        ->SetValue(ZVariant(
            ZString("<control>Up, Down or Space key</control> or a click on the button shows the menu.")));
}
