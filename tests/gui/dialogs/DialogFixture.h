#pragma once
// The controls' window fixture with the dialogs installed and the window
// shown, so that boxes and dialogs have a window to go over.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/dialogs/ZDialogs.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZStmlDocument.h"
#include "gui/markup/ZStmlElements.h"
#include "gui/tree/ZGuiServices.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/ModalAnswerer.h"

namespace dialogtest {

class DialogTest : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        InstallDialogs();
        Show();
    }
    void TearDown() override {
        ZDialogService::Set(nullptr);
        ControlTest::TearDown();
    }
};

// An edit dialog answered with the text and "Ok".
inline void AnswerEditDialog(testsupport::ModalAnswerer& answerer, const std::string& text) {
    answerer.Then("EditDialog", [text](ZHeadlessWindowSystem&, ZControl* w) {
        auto* dialog = dynamic_cast<ZEditDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->edit->SetText(ZString::FromUTF8(text));
    });
    answerer.Click("EditDialog", "Ok");
}

// The text of a markup caption's paragraphs, as the user reads it.
inline void CollectText(const ZStmlElement& element, std::string& out) {
    if (const auto* paragraph = dynamic_cast<const ZStmlParagraph*>(&element))
        for (const ZStmlRun& run : paragraph->runs)
            out += run.text.ToStdString();
    if (const auto* container = dynamic_cast<const ZStmlContainer*>(&element))
        for (const auto& child : container->children)
            CollectText(*child, out);
}
inline std::string MarkupText(const ZCaptionPtr& caption) {
    std::string out;
    const ZCaptionFields& fields = ZCaptions::Fields(caption.Get());
    if (fields.document) CollectText(*fields.document, out);
    return out;
}

// For its scope the process is subject to file permissions even as root:
// the real user becomes "nobody" (access() checks as the real user) and the
// two capabilities that pass over permissions leave the effective set. Both
// come back at the end: the effective user stays root and the capabilities
// stay permitted. Active() is false where this cannot be done.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        if (::geteuid() != 0) {
            active_ = true; // an ordinary user already meets the permissions
            return;
        }
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        constexpr uint32_t kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        reduced[0].effective &= ~kOverrides;
        if (::syscall(SYS_capset, &header_, reduced) != 0) return;
        dropped_ = true;
        realUser_ = ::getuid();
        active_ = ::setresuid(kNobody, (uid_t)-1, (uid_t)-1) == 0;
    }
    ~WithoutPermissionOverride() {
        if (!dropped_) return;
        if (active_) (void)::setresuid(realUser_, (uid_t)-1, (uid_t)-1);
        ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    bool Active() const { return active_; }

private:
    static constexpr uid_t kNobody = 65534;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    uid_t realUser_ = 0;
    bool dropped_ = false;
    bool active_ = false;
};

} // namespace dialogtest
