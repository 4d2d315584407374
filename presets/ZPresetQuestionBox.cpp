#include "presets/ZPresetQuestionBox.h"

#include "gui/controls/ZButton.h"
#include "gui/controls/ZMessageBox.h"
#include "io/ZLog.h"

namespace {
constexpr int32_t kDefaultNo = 1;
} // namespace

ZPresetAnswer ZPresetQuestionBox::AskCorruptFile(ZWindow* parent, const ZString& text) {
    // The merge knows no window of the program: the box goes over the one in front.
    (void)parent;
    if (!CanShowMessageBoxes()) {
        WriteLogLine(text);
        return ZPresetAnswer::No;
    }
    switch (RunQuestionWithIgnore(nullptr, MessageMarkup(text), kDefaultNo)) {
    case kModalYes:
        return ZPresetAnswer::Yes;
    case kModalOk:
        return ZPresetAnswer::Ignore;
    default:
        return ZPresetAnswer::No;
    }
}
