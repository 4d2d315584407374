/*
 * Supplies the progress window of the silent interface: an object whose methods do nothing, so
 * callers can drive the returned dialog without a null check or a visible window.
 */
#include "installer/ZInstallerUi.h"

namespace {

class NullProgressDialog : public ZUiProgressDialog {
public:
    void SetLevelProgress(int32_t, const ZString&, int32_t, double, double, double) override {}
    void SetProgress(int32_t, double) override {}
    void SetText(int32_t, const ZString&, int32_t, bool) override {}
    void AddProgress(int32_t, double) override {}
    void Show() override {}
    void Hide() override {}
};

} // namespace

std::unique_ptr<ZUiProgressDialog> ZNullInstallerUi::CreateProgressDialog(const ZUiProgressOptions&) {
    return std::make_unique<NullProgressDialog>();
}
