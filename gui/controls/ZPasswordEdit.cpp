/*
 * Wires a switch to maskChar and keeps the edit's text out of state handling by calling ZControl,
 * not ZEdit, in SaveState and LoadState.
 */
#include "gui/controls/ZPasswordEdit.h"

#include "gui/controls/ZButton.h"
#include "gui/tree/ZLayout.h"

ZPasswordEdit::ZPasswordEdit(ZControl* parent, const ZString& name, const ZString& text, bool withKeyboard)
    : ZEdit(parent, name, text, withKeyboard) {
    maskChar = kMask;
    // The button is bound to revealed, which OnShowToggled reads.
    showButton = new ZButton(this, ZString("Show"), ZCaptionPtr(ZString("Show")), ZBoolBinding(&revealed));
    showButton->switchable = true;
    showButton->OnClick.Connect(this, &ZPasswordEdit::OnShowToggled);
    auto* side = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kRight);
    side->layoutSpace = 0;
    side->InsertControl(showButton);
}

void ZPasswordEdit::OnShowToggled(ZControlEventArgs& args) {
    (void)args;
    maskChar = revealed ? 0 : kMask;
    Invalidate();
}

bool ZPasswordEdit::SaveState(ZXMLItem& element) {
    return ZControl::SaveState(element);
}

void ZPasswordEdit::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    // ZEdit::LoadState is bypassed, so the loaded notification is raised here.
    ZNotifyEventArgs args;
    args.sender = this;
    OnStateLoaded().ExecuteImmediately(args);
}
