/*
 * Turns the outcome of a message box into a preset answer, starting from No so that both paths
 * without a box, which only write the question to the log, end with that answer.
 */
#include "presets/ZPresetQuestionBox.h"

#include "gui/controls/ZButton.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/system/ZGuiRequests.h"
#include "io/ZLog.h"

namespace {
constexpr int32_t kPresetQuestionDefaultNo = 1;
} // namespace

ZPresetAnswer ZPresetQuestionBox::AskCorruptFile(ZWindow* parent, const ZString& text) {
    // The merge knows no window of the program: the box goes over the one in front.
    (void)parent;
    int32_t answer = kModalNo;
    const auto unattended = [&text] { WriteLogLine(text); };
    if (!CanShowMessageBoxes()) {
        unattended();
    } else {
        // The lambda uses locals by reference, so this call must not return before it has run.
        ZGuiRequests::Run([&] {
            if (ZControl* owner = FindMessageBoxOwner())
                answer = RunQuestionWithIgnore(owner, MessageMarkup(text), kPresetQuestionDefaultNo);
            else
                unattended();
        });
    }
    switch (answer) {
    case kModalYes:
        return ZPresetAnswer::Yes;
    case kModalOk:
        return ZPresetAnswer::Ignore;
    default:
        return ZPresetAnswer::No;
    }
}
