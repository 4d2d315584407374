// The switcher: its arrow buttons repeating on the manual clock, the wheel,
// Up and Down (Left and Right left to focus moving), the menu of steps on a
// left click and on Enter, the right-button reset, a switcher without a
// value, cursors and help.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZSwitcher.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/RecordingMenus.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/TestText.h"

namespace switchertest {

using controltest::ValueControlTest;
using testsupport::N;

// Drives a switcher through a window on the manual clock and reads back its caption, its count of
// changes and the answers of its event handler. Make builds and shows the control. Input then
// arrives either as mouse events at window positions or, through Send, as one event handed
// straight to the control. The tests run the posted work before they check results that arrive by
// way of an arrow or the menu. The counter starts with Make, so the totals in a test cover that
// one switcher.
class Switchers : public ValueControlTest {
protected:
    // Arrow sizes are set before Show, so the layout already has room for them when tests aim at
    // their centres. With arrows false the button pointers can be null, hence the check in the
    // loop.
    ZSwitcher* Make(ZParameterValue* value, bool arrows = true) {
        auto* s = Place(new ZSwitcher(window.get(), N("S"), value, true, arrows));
        s->MinClientSize = ZControl::Pair{120, 20};
        counter.Watch(s);
        // The test style has no icons: the arrows get a size of their own.
        for (ZControl* arrow : {(ZControl*)s->leftButton, (ZControl*)s->rightButton})
            if (arrow) arrow->MinClientSize = ZControl::Pair{12, 12};
        Show();
        return s;
    }
    std::string Shown(ZValueControl* c) { return ZCaptions::GetText(c->GetCaption()).ToStdString(); }
    // Calls the control's own OnEvent, so the result is that control's answer, with 0 for an event
    // it leaves unhandled. The point is the control's centre, while the target stays the window.
    int32_t Send(ZControl* c, int32_t code, int32_t key, int32_t wheel = 0, uint8_t buttons = 0) {
        ZInputEvent e;
        e.target = window.get();
        e.code = code;
        e.key = key;
        e.wheel = wheel;
        e.buttons = buttons;
        e.point = testsupport::CentreOf(c);
        return c->OnEvent(e);
    }
    // Runs the timers that are due as the clock moves on in small steps.
    void Hold(int64_t ms) {
        // Each round moves the clock, handles messages and then runs posted work, so one repeat is
        // finished before the next can fall due. Hold(450) makes 45 rounds; a time that is no
        // multiple of 10 is rounded up.
        for (int64_t t = 0; t < ms; t += 10) {
            headless->AdvanceTime(10);
            headless->ProcessPendingMessages();
            RunPosted();
        }
    }
};

TEST_F(Switchers, TheArrowsSitAtTheRightEndLeftBeforeRight) {
    ZSwitcher* s = Make(FiveSteps(1).release());
    ASSERT_NE(s->rightButton, nullptr);
    ASSERT_NE(s->leftButton, nullptr);
    EXPECT_LT(s->leftButton->Origin.x, s->rightButton->Origin.x);
    // The 40 pixels are a loose bound within a minimum width of 120: enough to show that the
    // arrows leave the left part free.
    EXPECT_GT(s->leftButton->Origin.x, s->Origin.x + 40);
    EXPECT_TRUE(s->rightButton->flags.useParentHelp);
    EXPECT_EQ(s->rightButton->ControlType, 1);
    EXPECT_EQ(s->ControlType, 18);
    EXPECT_TRUE(s->flags.tabStop);
}

TEST_F(Switchers, HoldingAnArrowRepeatsAndStopsAtTheEnd) {
    ZSwitcher* s = Make(FiveSteps(1).release());
    const ZPoint right = testsupport::CentreOf(s->rightButton);
    Mouse(EventLeftDown, right, kButtonLeft);
    RunPosted();
    EXPECT_EQ(Shown(s), "2");
    // The press itself steps from 1 to 2. The first repeat must come after 450 ms but within 550,
    // which the next Hold completes.
    Hold(450);
    EXPECT_EQ(Shown(s), "2");
    Hold(100);
    EXPECT_EQ(Shown(s), "3");
    Hold(2000);
    EXPECT_EQ(Shown(s), "4");
    const int32_t changes = counter.changes;
    Hold(500);
    EXPECT_EQ(counter.changes, changes); // at the top nothing moves and nothing is announced
    Mouse(EventLeftUp, right);
    RunPosted();
    Click(testsupport::CentreOf(s->leftButton));
    RunPosted();
    EXPECT_EQ(Shown(s), "3");
}

TEST_F(Switchers, WheelAndUpDownStepWithChangesOnlyWhenMoved) {
    ZSwitcher* s = Make(FiveSteps(3).release());
    struct Case {
        int32_t code, key, wheel;
        uint8_t buttons;
        const char* shown;
        int32_t changes;
        int32_t handled;
    } cases[] = {
        {EventMouseWheel, 0, 120, 0, "4", 1, 1},
        {EventMouseWheel, 0, 120, 0, "4", 1, 1},              // at the top: no change
        {EventMouseWheel, 0, -60, 0, "3", 2, 1},              // less than a notch still steps
        {EventMouseWheel, 0, -120, kModifierCtrl, "3", 2, 0}, // Ctrl: the base's
        {EventKeyDown, kKeyDown, 0, 0, "2", 3, 1},
        {EventKeyDown, kKeyUp, 0, 0, "3", 4, 1},
        {EventKeyUp, kKeyUp, 0, 0, "3", 4, 1},
    };
    // The rows run in order on one switcher, so each starts from the value the last one left, and
    // changes is a running total: 3 to 4 counts 1, back to 3 counts 2.
    for (const Case& k : cases) {
        const int32_t handled = Send(s, k.code, k.key, k.wheel, k.buttons);
        EXPECT_EQ(Shown(s), k.shown);
        EXPECT_EQ(counter.changes, k.changes);
        // A zero in the table means that the answer is not compared, as in the Ctrl row.
        if (k.handled) {
            EXPECT_EQ(handled, k.handled);
        }
    }
    // Left and Right move the focus; the value stays.
    Send(s, EventKeyDown, kKeyRight);
    Send(s, EventKeyDown, kKeyLeft);
    EXPECT_EQ(Shown(s), "3");
}

TEST_F(Switchers, ALeftClickOrEnterOpensTheMenuOfSteps) {
    ZSwitcher* s = Make(Waves(2).release());
    // Ten pixels from the left edge lies on the caption, clear of the arrows at the right end.
    Click(At(s, 10, s->GetEffectiveSize().height / 2));
    ASSERT_NE(s->GetChoiceMenu(), nullptr);
    EXPECT_EQ(s->GetChoiceMenu()->GetCount(), 5);
    s->GetChoiceMenu()->SetCurrentItem(0, false);
    s->GetChoiceMenu()->ChooseCurrent();
    RunPosted();
    EXPECT_EQ(Shown(s), "Sine");
    EXPECT_EQ(Send(s, EventKeyDown, kKeyReturn), 1);
    ASSERT_NE(s->GetChoiceMenu(), nullptr);
    EXPECT_TRUE(s->GetChoiceMenu()->flags.visible);
    s->GetChoiceMenu()->CloseMenu(2);
    RunPosted();
    ZCursorBitmap* custom = nullptr;
    EXPECT_EQ(s->GetCursorAt(ZPoint{5, 5}, &custom), 4);
}

TEST_F(Switchers, TheRightButtonResetsWithCtrl) {
    controltest::RecordingMenus menus;
    // The recorder is a local object set as the global service, so the last line must put the
    // standard one back before it goes out of scope.
    ZStandardControls::Set(&menus);
    GlobalSettings().rightClickDefault = false;
    ZSwitcher* s = Make(Waves(0).release());
    // The value is changed behind the control's back, so Actualise has to bring the caption up to
    // date. Starting at item 3 makes the reset to "Sine" visible.
    s->GetValue()->SetItem(3);
    s->Actualise();
    const ZPoint p = At(s, 10, s->GetEffectiveSize().height / 2);
    Mouse(EventRightDown, p, kButtonRight | kModifierCtrl);
    Mouse(EventRightUp, p, kModifierCtrl);
    EXPECT_EQ(Shown(s), "Sine");
    EXPECT_TRUE(menus.listed.empty());
    Mouse(EventRightDown, p, kButtonRight);
    Mouse(EventRightUp, p);
    // Exactly one list also proves that the Ctrl click before it opened none.
    EXPECT_EQ(menus.listed.size(), 1u);
    ZStandardControls::Set(&GetStandardControlsService());
}

TEST_F(Switchers, WithoutAValueItIgnoresWheelKeysAndArrows) {
    auto layout = testsupport::ParseXml("<w><switcher/></w>");
    ZControl::CreateChildren(window.get(), *layout, true);
    Show();
    auto* s = dynamic_cast<ZSwitcher*>(window->GetChildren().back());
    ASSERT_NE(s, nullptr);
    s->leftButton->MinClientSize = s->rightButton->MinClientSize = ZControl::Pair{12, 12};
    // The second Show lays the window out again with the new arrow sizes, before a click is aimed
    // at the right one.
    Show();
    counter.Watch(s);
    EXPECT_EQ(Shown(s), "");
    Send(s, EventMouseWheel, 0, 120);
    // The key is still answered as used, though there is no value to step.
    EXPECT_EQ(Send(s, EventKeyDown, kKeyUp), 1);
    Click(testsupport::CentreOf(s->rightButton));
    RunPosted();
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(Send(s, EventLeftUp, 0), 0); // with arrows and no value: the base's
    ZCursorBitmap* custom = nullptr;
    EXPECT_NE(s->GetCursorAt(ZPoint{5, 5}, &custom), 4);
}

TEST_F(Switchers, HelpDescribesTheThreeWays) {
    ZSwitcher* s = Make(FiveSteps().release(), false);
    EXPECT_EQ(s->rightButton, nullptr);
    ZXMLItem help(N("help"));
    s->WriteHelp(help);
    // GetAttribute below takes no name and reads the attribute found here, so this check must come
    // first.
    ASSERT_TRUE(help.HasAttribute(ZHashedName("controlname")));
    EXPECT_EQ(help.GetAttribute().ToString().ToStdString(), "Switcher");
    EXPECT_EQ(help.GetSubItemCount(), 3);
}

} // namespace switchertest
