/*
 * Passes the engine's boxes and control changes to the window, asking the state for its
 * ZInstallerUi on each call rather than keeping it.
 */
#include "installer/ZEngineUiBridge.h"

#include "installer/ZInstallerState.h"

void ZEngineUiBridge::ShowErrorMessage(const ZString& text) {
    state.Ui().ShowErrorMessage(ZUiText(text), ZString());
}

void ZEngineUiBridge::ShowInformation(const ZString& text) {
    state.Ui().ShowInformation(ZUiText(text), ZString());
}

bool ZEngineUiBridge::AskQuestion(const ZString& text) {
    return state.Ui().AskQuestion(ZUiText(text), false, ZString());
}

void ZEngineUiBridge::EnableControls(bool enable) {
    state.Ui().EnableControls(enable);
}

void ZEngineUiBridge::SetProgressBarEnabled(bool enable) {
    if (state.progressBar) state.Ui().SetControlEnabled(state.progressBar, enable);
}

void ZEngineUiBridge::RestoreOfflineButtonCaption() {
    // The button pointer starts as null and has to be set from outside; until then there is no
    // caption to restore.
    if (!offlineDownloadButton) return;
    ZUiCaption caption;
    caption.text = ZUiText(offlineDownloadCaption);
    state.Ui().SetCaption(offlineDownloadButton, caption);
}

void ZEngineUiBridge::RepaintWindow() {
    state.Ui().RepaintWindow();
}
