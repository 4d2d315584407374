// The zoomer: its mapping onto 2^30 bar units, zoom steps at the centre and
// at a value, the owner's zoom, the lock, the buttons, shared and linked
// zoom states, scrolling by steps, the element, the state keys and help.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/controls/ZZoomer.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace zoomertest {

using controltest::ControlTest;
using testsupport::N;

// Drives a ZZoomer from outside and compares its page, position, scroll bar, buttons and change
// events with worked-out numbers. Most tests let Make put a new zoomer into the fixture's window,
// which also ties it to the fixture's change counter, then place it with SetView and act on it.
// The first flag of the zoom calls asks for a change event, and the second lets the zoom pass a
// lock. Setup calls pass false for the event, so the counter holds just what the tested action
// raised. One step in multiplies the page by 0.8 and one step out divides it by 0.8.
constexpr int32_t kAllButtons =
    ZZoomer::kZoomIn | ZZoomer::kZoomOut | ZZoomer::kZoomDefault | ZZoomer::kZoomLock;

// Counts the change events of a zoomer.
struct Changes : ZEventReceiver {
    int32_t count = 0;
    void On(ZNotifyEventArgs&) { ++count; }
};

class Zoomers : public ControlTest {
protected:
    // The counter is connected after the zoomer is built and inserted, so nothing raised during
    // construction is counted. Every zoomer made in one test reports to the same counter, and a
    // test that must tell two of them apart needs a receiver of its own.
    ZZoomer* Make(double low, double high, int32_t buttons = kAllButtons, double minPage = 0.1,
                  int32_t orientation = ZZoomer::kHorizontal) {
        auto* zoomer = new ZZoomer(window.get(), N("Zoomer"), orientation, low, high, buttons, minPage);
        window->Layouts.back()->InsertControl(zoomer);
        zoomer->OnChange().Connect(&changes, &Changes::On);
        return zoomer;
    }
    static bool Enabled(ZZoomer* z, int32_t which) { return z->GetButton(which)->flags.enabled; }
    // The test style draws no icons, so the buttons have no room to click
    // in: the click comes from the button itself.
    static void ClickButton(ZZoomer* z, int32_t which) {
        z->GetButton(which)->Click(ZPoint());
        // Runs what the click has queued, so that callers can check the zoomer directly after this
        // returns.
        ZPendingEventQueue::Global().ExecuteAll();
    }
    // GoogleTest builds a new fixture for each test, so the count starts at 0 there, but it runs
    // on through the passes of a loop inside one test.
    Changes changes;
};

TEST_F(Zoomers, ZoomingInFromTheWholeRangeDownToTheSmallestPage) {
    ZZoomer* z = Make(0, 1);
    EXPECT_TRUE(Enabled(z, ZZoomer::kZoomIn));
    EXPECT_FALSE(Enabled(z, ZZoomer::kZoomOut));
    EXPECT_FALSE(Enabled(z, ZZoomer::kZoomDefault));
    // A new zoomer shows the whole range, so its page starts at 1 and six steps give 0.8 to the
    // sixth, about 0.262.
    for (int32_t i = 0; i < 6; ++i)
        z->ZoomIn(true, false);
    EXPECT_NEAR(z->pageSize.Get(), std::pow(0.8, 6), 1e-12);
    EXPECT_NEAR(z->pageSize.Get(), 0.262, 1e-3);
    EXPECT_TRUE(Enabled(z, ZZoomer::kZoomOut));
    EXPECT_TRUE(Enabled(z, ZZoomer::kZoomDefault));
    EXPECT_EQ(changes.count, 6);
    // Four of these steps reach about 0.107. The fifth would give 0.086, below the smallest page,
    // and is held at 0.1, which also switches the zoom-in button off. They ask for no event, so
    // the count stays at 6.
    for (int32_t i = 0; i < 5; ++i)
        z->ZoomIn(false, false);
    EXPECT_DOUBLE_EQ(z->pageSize.Get(), 0.1);
    EXPECT_FALSE(Enabled(z, ZZoomer::kZoomIn));
    EXPECT_EQ(changes.count, 6);
}

TEST_F(Zoomers, StepsKeepTheCentreOrTheValue) {
    struct Case {
        const char* name;
        double position, page, x;
        bool in, atValue;
        double wantPosition, wantPage;
    };
    // At the centre, page 0.4 at 0.4 has its middle at 0.6; one step out makes the page 0.5 and
    // the position 0.6 - 0.25 = 0.35. At a value, 0.3 lies a fifth into the page 0.5 that starts
    // at 0.2; one step in makes the page 0.4 and the position 0.3 - 0.08 = 0.22.
    const Case cases[] = {
        {"in at the centre", 0, 1, 0, true, false, 0.1, 0.8},
        {"out at the centre", 0.4, 0.4, 0, false, false, 0.35, 0.5},
        {"in at a value", 0.2, 0.5, 0.3, true, true, 0.22, 0.4},
        {"out at a value", 0.22, 0.4, 0.3, false, true, 0.2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZZoomer* z = Make(0, 1);
        z->SetView(0, 1, c.position, c.page, false);
        if (c.atValue)
            c.in ? z->ZoomInAt(c.x, true, false) : z->ZoomOutAt(c.x, true, false);
        else
            c.in ? z->ZoomIn(true, false) : z->ZoomOut(true, false);
        EXPECT_NEAR(z->position.Get(), c.wantPosition, 1e-12);
        EXPECT_NEAR(z->pageSize.Get(), c.wantPage, 1e-12);
        if (c.atValue) {
            // The value must keep its relative place in the page, which is what holds it still on
            // the screen while everything around it is scaled.
            EXPECT_NEAR((c.x - z->position.Get()) / z->pageSize.Get(), (c.x - c.position) / c.page, 1e-12);
        }
    }
}

TEST_F(Zoomers, BarMapsTheRangeOnto2To30Units) {
    struct Case {
        const char* name;
        double low, high, position, page, minPage;
        int32_t barPosition, barPage;
        double wantPosition, wantPage;
    };
    // The whole range is 1073741823 units. Half of that is 536870911.5, expected as 536870911 for
    // the position and 536870912 for the page, so the two together still end exactly at the
    // range's end. In the range of width 1e-12 the page is a tenth of the width, yet the bar gets
    // position 0 and page 1: so narrow a range counts as empty. The last two cases pass a smallest
    // page of 0, as 0.1 would not let their tiny pages through.
    const Case cases[] = {
        {"half of ten", 10, 20, 15, 5, 0.1, 536870911, 536870912, 15, 5},
        {"the whole range", 0, 1, 0, 1, 0.1, 0, 1073741823, 0, 1},
        {"page cut to the range", 0, 1, 0, 3, 0.1, 0, 1073741823, 0, 1},
        {"position pulled back", 0, 1, 0.9, 0.5, 0.1, 536870911, 536870912, 0.5, 0.5},
        {"below the range", 0, 1, -4, 0.5, 0.1, 0, 536870912, 0, 0.5},
        {"an empty range", 3, 3 + 1e-12, 3, 1e-13, 0, 0, 1, 3, 1e-13},
        {"one unit at least", 0, 1, 0.5, 1e-12, 0, 536870911, 1, 0.5, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZZoomer* z = Make(c.low, c.high, kAllButtons, c.minPage);
        z->SetView(c.low, c.high, c.position, c.page, false);
        ZScrollBar* bar = z->GetScrollBar();
        EXPECT_EQ(bar->minimum, 0);
        EXPECT_EQ(bar->maximum, ZZoomer::kBarUnits);
        EXPECT_EQ(bar->position, c.barPosition);
        EXPECT_EQ(bar->pageSize, c.barPage);
        // The bar rounds to whole units but the zoomer's own values must not: a page of 1e-12 is
        // about a thousandth of a unit, shown as 1 on the bar and still kept as it is. The
        // tolerance is small enough to notice a change to such a page.
        EXPECT_NEAR(z->position.Get(), c.wantPosition, 1e-15);
        EXPECT_NEAR(z->pageSize.Get(), c.wantPage, 1e-15);
    }
}

TEST_F(Zoomers, NonFiniteViewsLeaveTheBarInItsRange) {
    ZZoomer* z = Make(0, 1, kAllButtons, 0);
    // The product overflows a double to infinity, so the range has no usable width and the page is
    // not a number. Only the bar's limits are checked, since no exact place can be expected from
    // such input.
    z->SetView(0, 1e300 * 1e10, 0, NAN, false);
    ZScrollBar* bar = z->GetScrollBar();
    EXPECT_GE(bar->pageSize, 1);
    EXPECT_LE(bar->pageSize, 1073741824);
    EXPECT_GE(bar->position, 0);
}

TEST_F(Zoomers, MovingTheBarMovesThePositionAndNotifies) {
    ZZoomer* z = Make(10, 20);
    z->SetView(10, 20, 10, 2, false);
    ZGenericControl view(window.get(), N("View"));
    z->view = &view;
    Show();
    // Half of the bar's units is half of the range, 10 + 10 / 2 = 15. One unit is worth 10 / 2^30,
    // about 9.3e-9, hence the tolerance of 1e-8.
    z->GetScrollBar()->SetPosition(ZZoomer::kBarUnits / 2, true);
    EXPECT_NEAR(z->position.Get(), 15, 1e-8);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(Zoomers, LockedZoomerZoomsOnlyWhenForced) {
    ZZoomer* z = Make(0, 1);
    z->SetView(0, 1, 0.25, 0.5, false);
    bool lock = true;
    // The zoomer shares the local variable instead of copying it, which lets the test release the
    // lock further down by writing to the variable.
    z->BindLock(ZValueRef<bool>::Share(&lock), false);
    EXPECT_TRUE(z->IsLocked());
    for (int32_t b : {ZZoomer::kZoomIn, ZZoomer::kZoomOut, ZZoomer::kZoomDefault})
        EXPECT_FALSE(Enabled(z, b)) << b;
    EXPECT_TRUE(z->GetButton(ZZoomer::kZoomLock)->IsSwitched());
    // Neither kind of zoom may change the page or raise an event while the lock is on, even though
    // an event is asked for.
    z->ZoomIn(true, false);
    z->ZoomOutAt(0.5, true, false);
    EXPECT_DOUBLE_EQ(z->pageSize.Get(), 0.5);
    EXPECT_EQ(changes.count, 0);
    // The second flag forces the step through the lock: 0.5 * 0.8 = 0.4.
    z->ZoomIn(true, true);
    EXPECT_DOUBLE_EQ(z->pageSize.Get(), 0.4);

    lock = false;
    // The variable was written without any call on the zoomer, so Update is what brings the
    // buttons and the lock's switch back in line with it.
    z->Update(false);
    EXPECT_TRUE(Enabled(z, ZZoomer::kZoomIn));
    EXPECT_FALSE(z->GetButton(ZZoomer::kZoomLock)->IsSwitched());
}

TEST_F(Zoomers, ButtonsZoomResetAndLock) {
    ZZoomer* z = Make(0, 1);
    ClickButton(z, ZZoomer::kZoomIn);
    EXPECT_DOUBLE_EQ(z->pageSize.Get(), 0.8);
    ClickButton(z, ZZoomer::kZoomOut);
    // Dividing by 0.8 undoes the step only up to rounding, so this is compared with a tolerance,
    // while the default button must give exactly 0 and 1.
    EXPECT_NEAR(z->pageSize.Get(), 1, 1e-12);
    z->SetView(0, 1, 0.3, 0.2, false);
    ClickButton(z, ZZoomer::kZoomDefault);
    EXPECT_EQ(z->position.Get(), 0);
    EXPECT_EQ(z->pageSize.Get(), 1);
    // One event for each of the three clicks; the SetView between them asked for none.
    EXPECT_EQ(changes.count, 3);

    z->SetView(0, 1, 0.3, 0.2, false);
    ClickButton(z, ZZoomer::kZoomLock);
    EXPECT_TRUE(z->IsLocked());
    EXPECT_FALSE(Enabled(z, ZZoomer::kZoomIn));
    EXPECT_FALSE(Enabled(z, ZZoomer::kZoomDefault));
    // The lock button has to work with no listener connected as well.
    z->OnChange().Disconnect(&changes);
    ClickButton(z, ZZoomer::kZoomLock);
    EXPECT_FALSE(z->IsLocked());
    EXPECT_TRUE(Enabled(z, ZZoomer::kZoomIn));
}

TEST_F(Zoomers, ExternalZoomLetsTheOwnerChooseThePageAroundTheCentre) {
    struct Owner : ZEventReceiver {
        ZZoomer* zoomer = nullptr;
        int32_t ins = 0, outs = 0;
        // The owner only sets the page. Moving the position so that the centre stays is left to
        // the zoomer, after the request has returned.
        void In(ZNotifyEventArgs&) { ++ins, zoomer->pageSize.Set(zoomer->pageSize.Get() / 2); }
        void Out(ZNotifyEventArgs&) { ++outs, zoomer->pageSize.Set(zoomer->pageSize.Get() * 2); }
    } owner;
    ZZoomer* z = Make(0, 100, ZZoomer::kZoomIn | ZZoomer::kZoomOut, 1e-8);
    owner.zoomer = z;
    z->externalZoom = true;
    z->zoomInRequested.Connect(&owner, &Owner::In);
    z->zoomOutRequested.Connect(&owner, &Owner::Out);
    z->SetView(0, 100, 20, 40, false);
    z->ZoomIn(true, false);
    EXPECT_EQ(owner.ins, 1);
    EXPECT_DOUBLE_EQ(z->pageSize.Get(), 20);
    // The page 40 at 20 has its centre at 40, so the halved page 20 must start at 30. Zooming out
    // again leads back to 20.
    EXPECT_DOUBLE_EQ(z->position.Get(), 30);
    z->ZoomOut(true, false);
    EXPECT_DOUBLE_EQ(z->pageSize.Get(), 40);
    EXPECT_DOUBLE_EQ(z->position.Get(), 20);
    // At a value only the request runs.
    z->ZoomInAt(90, true, false);
    EXPECT_EQ(owner.ins, 2);
    // Keeping 90 in its place would have moved the position to 55, so 20 shows that the zoomer
    // left it alone.
    EXPECT_DOUBLE_EQ(z->position.Get(), 20);
    // The two centred zooms raised one event each, and the zoom at a value raised none although it
    // asked for one.
    EXPECT_EQ(changes.count, 2);
}

TEST_F(Zoomers, ScrollStepsMoveByTheBarsArrowStep) {
    for (bool notify : {true, false}) {
        SCOPED_TRACE(notify);
        ClearWindow();
        // The counter belongs to the fixture and would carry the first pass's events into the
        // second.
        changes.count = 0;
        ZZoomer* z = Make(0, 1);
        z->SetView(0, 1, 0.5, 0.16, false);
        // The range is 1 wide, so the step in bar units divided by the bar's units is the step in
        // the zoomer's own values.
        const double step = (double)z->GetScrollBar()->GetStep() / ZZoomer::kBarUnits;
        z->ScrollSteps(-2, notify);
        // Negative steps raise the position and positive ones lower it: two up and three down end
        // one step below the start.
        EXPECT_NEAR(z->position.Get(), 0.5 + 2 * step, 1e-8);
        z->ScrollSteps(3, notify);
        EXPECT_NEAR(z->position.Get(), 0.5 - step, 1e-8);
        // Each single step raises its own event, 2 + 3 = 5, rather than one for each call.
        EXPECT_EQ(changes.count, notify ? 5 : 0);
        // The bar stays where the position puts it.
        z->Update(false);
        EXPECT_NEAR(z->position.Get(), 0.5 - step, 1e-8);
        // Far more steps than there is room for must stop exactly at the low end.
        z->ScrollSteps(100, notify);
        EXPECT_EQ(z->position.Get(), 0);
    }
}

TEST_F(Zoomers, SharedValuesAndLinkedZoomers) {
    double start = 0.25, size = 0.5;
    ZZoomer* a = Make(0, 1);
    // The page first: a position is kept inside the range less the page.
    a->SetSize(ZValueRef<double>::Share(&size), false);
    a->SetPosition(ZValueRef<double>::Share(&start), false);
    a->ZoomIn(true, false);
    // The zoom writes through to the local variables: the page 0.5 becomes 0.4, and around the
    // centre 0.5 it starts at 0.3.
    EXPECT_DOUBLE_EQ(size, 0.4);
    EXPECT_DOUBLE_EQ(start, 0.3);
    // A value of its own is written into the shared variable.
    a->SetSize(ZValueRef<double>(0.2), false);
    EXPECT_DOUBLE_EQ(size, 0.2);

    ZZoomer* b = Make(0, 1);
    // Both zoomers feed the fixture's counter, so b gets a second one that hears b alone.
    Changes bChanges;
    b->OnChange().Connect(&bChanges, &Changes::On);
    b->LinkTo(a);
    EXPECT_DOUBLE_EQ(b->pageSize.Get(), 0.2);
    EXPECT_EQ(b->GetScrollBar()->pageSize, a->GetScrollBar()->pageSize);
    b->ZoomOut(true, false);
    EXPECT_DOUBLE_EQ(size, 0.25);
    // The other's bar follows the shared values.
    EXPECT_EQ(a->GetScrollBar()->pageSize, b->GetScrollBar()->pageSize);
    EXPECT_EQ(a->GetScrollBar()->position, b->GetScrollBar()->position);
    a->ZoomIn(true, false);
    EXPECT_EQ(b->GetScrollBar()->pageSize, a->GetScrollBar()->pageSize);
    // Only b's own zoom counts. Linking and the zoom of a change what b shows without an event
    // from b.
    EXPECT_EQ(bChanges.count, 1);
    // The lock is shared as well.
    a->BindLock(ZValueRef<bool>(true), false);
    EXPECT_TRUE(b->IsLocked());
}

TEST_F(Zoomers, ElementWithoutVerticalIsVerticalWithFourButtonsAtTheBottom) {
    auto layout = testsupport::ParseXml("<w><zoomer id=\"v\" mmin=\"2\" mmax=\"4\" pagesize=\"1\" "
                                        "position=\"2.5\"/><zoomer id=\"h\" vertical=\"0\"/></w>");
    ZControl::CreateChildren(window.get(), *layout, true);
    auto* z = dynamic_cast<ZZoomer*>(testsupport::FindControl(window.get(), "v"));
    ASSERT_NE(z, nullptr);
    EXPECT_FALSE(z->IsHorizontal());
    EXPECT_DOUBLE_EQ(z->position.Get(), 2.5);
    EXPECT_DOUBLE_EQ(z->pageSize.Get(), 1);
    for (int32_t b : {ZZoomer::kZoomIn, ZZoomer::kZoomOut, ZZoomer::kZoomDefault, ZZoomer::kZoomLock})
        ASSERT_NE(z->GetButton(b), nullptr) << b;
    EXPECT_EQ(z->GetScrollBar()->ControlType, ZScrollBar::kTypeVertical);
    // The window has to be shown before the places of the buttons and the bar can be compared.
    Show();
    // The default button is docked first, so it sits lowest.
    const ZZoomer& zz = *z;
    EXPECT_GT(zz.GetButton(ZZoomer::kZoomDefault)->Origin.y, zz.GetButton(ZZoomer::kZoomLock)->Origin.y);
    // A larger y is lower on the screen, so from the top the order is bar, lock, default.
    EXPECT_GT(zz.GetButton(ZZoomer::kZoomLock)->Origin.y, zz.GetScrollBar()->Origin.y);

    auto* h = dynamic_cast<ZZoomer*>(testsupport::FindControl(window.get(), "h"));
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->IsHorizontal());
}

TEST_F(Zoomers, StateKeepsRangePosAndPage) {
    ZZoomer* z = Make(0, 10, kAllButtons, 0.1);
    z->SetView(0, 10, 3, 2, false);
    ZXMLItem state(N("state"));
    z->SaveState(state);
    for (const char* key : {"mmin", "mmax", "pos", "pagesize"})
        EXPECT_TRUE(state.HasAttribute(ZHashedName::FromNarrow(key))) << key;
    ZZoomer* other = Make(0, 1);
    // The saved position 3 and page 2 do not fit the new zoomer's range of 0 to 1, so they survive
    // only if the saved range is in force when they are applied.
    other->LoadState(state);
    EXPECT_DOUBLE_EQ(other->maximum, 10);
    EXPECT_DOUBLE_EQ(other->position.Get(), 3);
    EXPECT_DOUBLE_EQ(other->pageSize.Get(), 2);

    // What a state file leaves out, or cannot hold as a number, stays.
    auto partial = testsupport::ParseXml("<state pos=\"nan\" pagesize=\"4\"/>");
    other->LoadState(*partial);
    EXPECT_DOUBLE_EQ(other->position.Get(), 3);
    // The page 4 is taken although the position beside it was refused; from 3 it ends at 7, inside
    // the range, so the position need not move.
    EXPECT_DOUBLE_EQ(other->pageSize.Get(), 4);
}

TEST_F(Zoomers, HelpNamesTheZoomerAndItsButtons) {
    ZZoomer* z = Make(0, 1);
    ZXMLItem help(N("help"));
    z->WriteHelp(help);
    EXPECT_TRUE(z->HasClassHelp());
    // The text is compared whole, so the space at the end of the description belongs to it.
    EXPECT_EQ(help.GetAttributeText(ZHashedName::FromNarrow("controlname")).ToStdString(), "Zoomer");
    EXPECT_EQ(help.GetAttributeText(ZHashedName::FromNarrow("control")).ToStdString(),
              "Zoomer provides a simple way to zoom and move in an enlargeable view. ");
    int32_t items = 0;
    ZXMLSubItemIterator it(help, N("controlitem"));
    while (it.Next())
        ++items;
    // One item for each of the four buttons the zoomer was made with.
    EXPECT_EQ(items, 4);
}

} // namespace zoomertest
