#pragma once
// Hands the install engine's boxes and control changes to the main window's
// user interface (ZInstallerUi) and its controls in the installer state.

#include "base/ZString.h"
#include "installer/ZInstallEngine.h"

class ZControl;
class ZInstallerState;

class ZEngineUiBridge : public ZEngineUi {
public:
    explicit ZEngineUiBridge(ZInstallerState& state) : state(state) {}

    void ShowErrorMessage(const ZString& text) override;
    void ShowInformation(const ZString& text) override;
    bool AskQuestion(const ZString& text) override;
    void EnableControls(bool enable) override;
    void SetProgressBarEnabled(bool enable) override;
    void RestoreOfflineButtonCaption() override;
    void RepaintWindow() override;

    ZInstallerState& state;
    // The "Download offline installation data" button and its normal caption.
    ZControl* offlineDownloadButton = nullptr;
    ZString offlineDownloadCaption{"Download offline installation data"};
};
