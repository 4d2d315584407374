/*
 * Puts the framework's progress dialog behind the installer's progress interface, so that a worker
 * thread can drive it. Calls are packed into requests for the GUI thread, and that covers building
 * and destroying the dialog too. The factory at the end chooses between this dialog and one that
 * shows nothing.
 */
#include "app/ZInstallerProgressDialog.h"

#include "base/ZCaption.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/dialogs/ZProgressDialog.h"
#include "gui/system/ZGuiRequests.h"

namespace {

class InstallerProgressDialog : public ZUiProgressDialog {
public:
    InstallerProgressDialog(ZControl* parent, const ZUiProgressOptions& options) {
        // Capturing by reference is sound here and below because the caller waits until the
        // request has been carried out.
        ZGuiRequests::Run([&] {
            // The minimum is passed twice, as the lower end of the range and as the starting
            // value: a range of 0 to 100 starts at 0.
            dialog_ = std::make_unique<ZProgressDialog>(parent, ZCaptionPtr(), options.minimum,
                                                        options.maximum, options.minimum, options.cancellable,
                                                        options.levels, options.title.text);
            dialog_->name = options.name;
            if (!options.statistics) dialog_->statisticsContainer->SetVisible(false);
        });
    }
    ~InstallerProgressDialog() override {
        // Left to the member's own destructor, the dialog would be destroyed on whichever thread
        // drops this object.
        ZGuiRequests::Run([&] { dialog_.reset(); });
    }
    InstallerProgressDialog(const InstallerProgressDialog&) = delete;
    InstallerProgressDialog& operator=(const InstallerProgressDialog&) = delete;

    void SetLevelProgress(int32_t level, const ZString& caption, int32_t alignment, double minimum,
                          double maximum, double value) override {
        ZGuiRequests::Run(
            [&] { dialog_->SetLevel(ZCaptionPtr(caption, alignment), minimum, maximum, value, level); });
    }
    void SetProgress(int32_t level, double value) override {
        ZGuiRequests::Run([&] { dialog_->SetProgress(value, level); });
    }
    void SetText(int32_t level, const ZString& caption, int32_t alignment, bool force) override {
        ZGuiRequests::Run([&] { dialog_->SetText(ZCaptionPtr(caption, alignment), level, force); });
    }
    void AddProgress(int32_t level, double amount) override {
        ZGuiRequests::Run([&] { dialog_->AddProgress(amount, level); });
    }
    void Show() override {
        ZGuiRequests::Run([&] { dialog_->Show(); });
    }
    void Hide() override {
        ZGuiRequests::Run([&] { dialog_->Hide(); });
    }

private:
    std::unique_ptr<ZProgressDialog> dialog_;
};

} // namespace

std::unique_ptr<ZUiProgressDialog> CreateInstallerProgressDialog(ZControl* parent,
                                                                 const ZUiProgressOptions& options) {
    // Without a parent the display is not even asked about.
    if (!parent || !CanShowMessageBoxes()) return ZNullInstallerUi().CreateProgressDialog(options);
    return std::make_unique<InstallerProgressDialog>(parent, options);
}
