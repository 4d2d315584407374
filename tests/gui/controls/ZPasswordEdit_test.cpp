// The password edit: the '#' mask until "Show" is switched on, and a state
// that never carries the password.

#include <gtest/gtest.h>

#include <string>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZPasswordEdit.h"
#include "io/ZClipboard.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace passwordtest {

using controltest::ControlTest;
using testsupport::N;

class PasswordEdits : public ControlTest {
protected:
    ZPasswordEdit* Add(const char* text) {
        auto* e = new ZPasswordEdit(window.get(), N("Password"), N(text), false);
        e->MinClientSize = ZPoint{200, 20};
        window->Layouts.back()->InsertControl(e);
        return e;
    }
};

TEST_F(PasswordEdits, ShowsHashesUntilShowIsSwitchedOn) {
    ZPasswordEdit* e = Add("pw");
    Show();
    EXPECT_EQ(e->GetDisplayText().ToStdString(), "##");
    e->SetText(ZString());
    EXPECT_EQ(e->GetDisplayText().ToStdString(), "");
    e->SetText(N("pw"));
    ASSERT_NE(e->showButton, nullptr);
    // The click takes effect through a posted message, so RunPosted has to come before revealed is
    // checked.
    Input().ClickControl(e->showButton);
    RunPosted();
    EXPECT_TRUE(e->revealed);
    EXPECT_EQ(e->GetDisplayText().ToStdString(), "pw");
    Input().ClickControl(e->showButton);
    RunPosted();
    EXPECT_FALSE(e->revealed);
    EXPECT_EQ(e->GetDisplayText().ToStdString(), "##");
    // Multi-line edits are never masked.
    e->SetMultiLine(true);
    // revealed is false again here, so the plain text can only come from the multi-line setting.
    EXPECT_EQ(e->GetDisplayText().ToStdString(), "pw");
}

TEST_F(PasswordEdits, CopyingTakesTheRealText) {
    // The previous service is kept to be put back at the end, as the setting reaches beyond this
    // test. Show is never switched on, so the copy must take the text itself and not the hashes on
    // display.
    ZClipboardService* previous = SetClipboardService(nullptr);
    ZPasswordEdit* e = Add("secret");
    e->SetSelection(0, ZEdit::kToTheEnd);
    e->CopyToClipboard();
    EXPECT_EQ(GetClipboardText().ToStdString(), "secret");
    SetClipboardService(previous);
}

TEST_F(PasswordEdits, TheStateNeverHoldsThePassword) {
    ZPasswordEdit* e = Add("secret");
    Show();
    ZXMLItem state(N("Password"));
    e->SaveState(state);
    EXPECT_FALSE(state.HasAttribute(ZHashedName::FromNarrow("text")));
    // A text in an old state file is ignored.
    state.SetAttribute(ZHashedName::FromNarrow("text"), ZVariant(N("stale")));
    // Were the attribute read, the text would turn into "stale".
    e->LoadState(state);
    EXPECT_EQ(e->GetText().ToStdString(), "secret");
}

TEST_F(PasswordEdits, TheWindowStateFileHoldsNoPassword) {
    Add("secret");
    Show();
    ASSERT_EQ(window->SaveStateFile(), 0);
    ZXMLItem root;
    root.LoadFile(window->GetStateFileName());
    ZMemoryStream out;
    root.SaveXML(out, false, false);
    // The size is passed along because the stream's bytes need not end with a zero.
    const std::string dump((const char*)out.Data(), (size_t)out.GetSize());
    // The control's name must be in the dump: without this proof that its state was written, the
    // missing "secret" would show nothing.
    EXPECT_NE(dump.find("Password"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("secret"), std::string::npos) << dump;
}

} // namespace passwordtest
