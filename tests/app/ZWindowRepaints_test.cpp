// What the main window repaints when the status caption gets a new text and
// when it gains the focus: only what changes on screen, and afterwards the
// window shows what a whole repaint paints.

#include <gtest/gtest.h>

#include <string>

#include "app/ZAddonsTab.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZCheckBox.h"
#include "tests/app/PluginsTabEnv.h"

namespace apptest {
namespace {

class WindowRepaintTest : public PluginsTabTest {
protected:
    // Paints what is pending and reads the window back.
    ZBitmap Painted() {
        window->FlushInvalidRect();
        module->headless->ProcessPendingMessages();
        ZBitmap shot;
        EXPECT_TRUE(module->headless->GetScreenShot(window.get(), shot));
        return shot;
    }
    // Pixels of the window that differ from a whole repaint of it now.
    int32_t DifferentFromWholeRepaint(const ZBitmap& shown) {
        window->Invalidate();
        const ZBitmap whole = Painted();
        if (whole.GetSize() != shown.GetSize()) return -1;
        int32_t different = 0;
        for (int64_t i = 0; i < (int64_t)whole.GetWidth() * whole.GetHeight(); ++i)
            different += whole.GetPixels()[i].value != shown.GetPixels()[i].value;
        return different;
    }
    // The window itself is to be painted again (all of it, under its children).
    bool WindowIsDirty() const {
        AcquireLock lock(ZControl::PaintLock());
        return !window->DirtyRect.IsEmpty();
    }
    // A status text shown in the status caption, as the window's timer shows
    // it (the timer then repaints the whole window, as it does on every tick).
    void ReportStatus(const std::string& text) {
        ZUiCaption caption;
        caption.text = ZUiText(ZString::FromUTF8(text));
        window->state.Ui().SetCaption(ZInstallerControl::StatusCaption, caption);
    }
};

TEST_F(WindowRepaintTest, ANewStatusTextRepaintsItsCaptionWhileTheLayoutStays) {
    BuildStill();
    ZControl* status = window->addonsTab->statusText;
    ReportStatus("Status 1234");
    Painted();
    // Each row follows the one before it.
    struct Case {
        const char* name;
        std::string text;
        bool onlyCaption;
    };
    const Case cases[] = {
        {"same length", "Status 5678", true},
        {"longer", "Status 5678 and more words of a longer status", true},
        {"shorter", "Done", true},
        {"the same again", "Done", true},
        {"multi-line", "Line one\nLine two\nLine three", false},
        // The taller row stays: nothing moves.
        {"one line after several", "Back to one line", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZRect before = status->VisibleRect;
        ReportStatus(c.text);
        EXPECT_EQ(WindowIsDirty(), !c.onlyCaption);
        if (c.onlyCaption) {
            EXPECT_EQ(status->VisibleRect, before);
        }
        const ZBitmap shown = Painted();
        EXPECT_EQ(DifferentFromWholeRepaint(shown), 0);
        EXPECT_EQ(ZCaptions::GetText(window->addonsTab->statusText->GetCaption()).ToStdString(), c.text);
    }
}

TEST_F(WindowRepaintTest, TheFocusGainRepaintsNothing) {
    BuildStill();
    ZControl* focusable = nullptr;
    for (ZControl* c = window->NextInTabOrder; c && c != window.get(); c = c->NextInTabOrder)
        if (dynamic_cast<ZCheckBox*>(c) && c->IsDisplayed()) {
            focusable = c;
            break;
        }
    ASSERT_NE(focusable, nullptr);
    for (bool withFocusedControl : {false, true}) {
        SCOPED_TRACE(withFocusedControl ? "a focused control" : "no focused control");
        if (withFocusedControl) focusable->SetFocus();
        module->headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kFocusLost, .window = window.get()});
        Painted();
        module->headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kFocusGained, .window = window.get()});
        EXPECT_TRUE(window->flags.windowFocused);
        EXPECT_EQ(window->WindowFields().FocusedControl == focusable, withFocusedControl);
        EXPECT_EQ(window->PendingFlag, 0);
        const ZBitmap shown = Painted();
        EXPECT_EQ(DifferentFromWholeRepaint(shown), 0);
    }
}

} // namespace
} // namespace apptest
