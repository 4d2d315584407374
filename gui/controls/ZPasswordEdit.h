#pragma once
// ZPasswordEdit: a single-line edit that paints every character as '#'
// until its "Show" switch is on. The password never goes into the window's
// state file: the state carries no text, and a text found there is ignored.

#include "gui/controls/ZEdit.h"

class ZPasswordEdit : public ZEdit {
public:
    static constexpr ZChar kMask = '#';

    ZPasswordEdit(ZControl* parent, const ZString& name, const ZString& text, bool withKeyboard);

    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    bool revealed = false;
    ZButton* showButton = nullptr;

private:
    void OnShowToggled(ZControlEventArgs& args);
};
