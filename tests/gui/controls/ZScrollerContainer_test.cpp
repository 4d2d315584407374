// The scroller container: pixel ranges of its bars against the room the
// corner layout leaves, the content's offset, what it reports as its
// minimum, the wheel rule, the text form's proportion; and the
// information viewer's window and buttons.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/controls/ZScrollerContainer.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace scrollertest {

using controltest::ControlTest;
using testsupport::N;

// Checks scroller containers by building real controls in the fixture's window and reading back
// the bars, the content's size and its offset. Make puts a scroller with one block of known size
// into the window's last layout, ShowAt sizes and shows the window so that the numbers settle, and
// the tests then move a bar directly or send a wheel event. Make must come before ShowAt, and
// tests that loop over cases clear the window before the next Make. The text form and the
// information viewer are built directly and read without being shown, since their constructors
// already set what is checked.
class Scrollers : public ControlTest {
protected:
    // A container filling the window with a block of the size inside.
    ZScrollerContainer* Make(uint8_t directions, ZPoint blockSize) {
        auto* scroller = new ZScrollerContainer(window.get(), N("Scroller"), directions, 0);
        window->Layouts.back()->InsertControl(scroller);
        block = new ZGenericControl(scroller->GetContent(), N("Block"));
        // The block's least size is what gives the content its extent: a block 300 wide in a
        // window 200 wide leaves 100 pixels to scroll.
        block->MinClientSize = blockSize;
        scroller->GetContent()->SetClientControl(block);
        return scroller;
    }
    // Lays the window out at the size and paints it.
    void ShowAt(ZPoint size) {
        // The size is set before Show so that this layout uses it. Tests call this again on the
        // same window to see how existing bars react to a new size.
        window->Size = size;
        Show();
    }
    // The window takes the wheel's modifiers from the keyboard's state.
    int32_t Wheel(ZPoint at, int32_t amount, uint8_t modifiers) {
        CursorAt(window.get(), at);
        // Must be set before the dispatch, because the event itself carries no modifiers.
        headless->inputState = modifiers;
        const int32_t answer = headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                                               .window = window.get(),
                                                               .code = EventMouseWheel,
                                                               .point = at,
                                                               .wheel = amount});
        // Put back so that a later event in the same test does not inherit the modifiers.
        headless->inputState = 0;
        return answer;
    }

    // Belongs to the latest Make, which replaces it each time.
    ZControl* block = nullptr;
};

TEST_F(Scrollers, HorizontalRangeBringsTheLastPageIntoViewAndNoFurther) {
    ZScrollerContainer* scroller = Make(ZScrollerContainer::kScrollHorizontally, ZPoint{300, 40});
    ShowAt(ZPoint{200, 150});
    // The numbers below rest on the client area being the full 200 pixels wide, so the test stops
    // here if it is not.
    ASSERT_EQ(scroller->ClientRect.Width(), 200);
    ZScrollBar* bar = scroller->horizontalBar;
    EXPECT_TRUE(bar->flags.visible);
    EXPECT_FALSE(scroller->verticalBar->flags.visible);
    EXPECT_TRUE(bar->flags.enabled);
    EXPECT_EQ(bar->minimum, 0);
    // The maximum is inclusive: 300 pixels of content are numbered 0 to 299.
    EXPECT_EQ(bar->maximum, 299);
    EXPECT_EQ(bar->pageSize, 200);
    EXPECT_EQ(scroller->GetContent()->Size.x, 300);

    // Far past the end on purpose. The position stops at maximum - pageSize + 1, here 299 - 200 +
    // 1 = 100, where the last page is in view.
    bar->SetPosition(1000, true);
    EXPECT_EQ(bar->position, 100);
    // The content moves against the bar, so its offset is the position negated.
    EXPECT_EQ(scroller->GetContent()->LayoutOffset.x, -100);
    // The block's right edge meets the container's right edge.
    EXPECT_EQ(block->Origin.x + block->Size.x, scroller->Origin.x + scroller->ClientRect.right + 1);
}

TEST_F(Scrollers, GrowingToTheContentDisablesTheBarAndResetsTheOffset) {
    ZScrollerContainer* scroller = Make(ZScrollerContainer::kScrollHorizontally, ZPoint{300, 40});
    ShowAt(ZPoint{200, 150});
    scroller->horizontalBar->SetPosition(60, true);
    // Makes sure there is an offset to lose; otherwise the zeros expected below would prove
    // nothing.
    ASSERT_EQ(scroller->GetContent()->LayoutOffset.x, -60);

    // 300 is the exact fit, where nothing is left to scroll, and 420 leaves room to spare. Both go
    // through the same scroller without a new Make.
    for (int32_t width : {300, 420}) {
        ShowAt(ZPoint{width, 150});
        SCOPED_TRACE(width);
        EXPECT_FALSE(scroller->horizontalBar->flags.enabled);
        EXPECT_EQ(scroller->horizontalBar->position, 0);
        EXPECT_EQ(scroller->GetContent()->LayoutOffset.x, 0);
        // Once it fits, the content is stretched to the client width, so at 420 it is 420 wide and
        // not the block's 300.
        EXPECT_EQ(scroller->GetContent()->Size.x, scroller->ClientRect.Width());
    }
}

TEST_F(Scrollers, ShrinkingClampsAKeptPosition) {
    ZScrollerContainer* scroller = Make(ZScrollerContainer::kScrollVertically, ZPoint{50, 400});
    ShowAt(ZPoint{120, 100});
    scroller->verticalBar->SetPosition(300, true);
    const int32_t before = scroller->verticalBar->position;
    ShowAt(ZPoint{120, 200});
    const int32_t h = scroller->ClientRect.Height();
    EXPECT_EQ(scroller->verticalBar->pageSize, h);
    // The greatest position is the content's 400 less the page. With a client height of 200, a
    // position of 300 is pulled back to 200, while one already below the limit would stay.
    EXPECT_EQ(scroller->verticalBar->position, std::min(before, 400 - h));
    EXPECT_EQ(scroller->GetContent()->LayoutOffset.y, -scroller->verticalBar->position);
}

TEST_F(Scrollers, ScrolledDirectionsReportNoMinimum) {
    struct Case {
        uint8_t directions;
        bool widthCounts, heightCounts;
    };
    // A direction that scrolls can show its content in any room, so it asks for none; only the
    // other direction counts. The value 3 scrolls both ways and leaves neither.
    const Case cases[] = {{ZScrollerContainer::kScrollVertically, true, false},
                          {ZScrollerContainer::kScrollHorizontally, false, true},
                          {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.directions);
        ClearWindow();
        ZScrollerContainer* scroller = Make(c.directions, ZPoint{300, 250});
        ShowAt(ZPoint{100, 100});
        // Started at -1 so that a zero below must have been written by MeasureContent.
        int32_t w = -1, h = -1;
        scroller->MeasureContent(w, h);
        EXPECT_EQ(w, c.widthCounts ? scroller->GetContent()->MinimumSize.x : 0);
        EXPECT_EQ(h, c.heightCounts ? scroller->GetContent()->MinimumSize.y : 0);
        if (c.widthCounts) {
            // The window is only 100 wide, yet the least width still covers the block's 300, as
            // there is no bar to reach the rest.
            EXPECT_GE(scroller->MinimumSize.x, 300);
        }
        if (c.heightCounts) {
            EXPECT_GE(scroller->MinimumSize.y, 250);
        }
    }
}

TEST_F(Scrollers, WithoutScrollingTheContentFillsTheContainer) {
    ZScrollerContainer* scroller = Make(3, ZPoint{30, 20});
    // Switched off before the first layout, although both directions were asked for at
    // construction.
    scroller->scrolling = false;
    ShowAt(ZPoint{200, 150});
    EXPECT_FALSE(scroller->horizontalBar->flags.visible);
    EXPECT_FALSE(scroller->verticalBar->flags.visible);
    EXPECT_EQ(scroller->ClientControl, scroller->GetContent());
    // The content takes the whole client area and not the block's 30 x 20.
    EXPECT_EQ(scroller->GetContent()->Size,
              (ZPoint{scroller->ClientRect.Width(), scroller->ClientRect.Height()}));
}

TEST_F(Scrollers, WheelScrollsOnlyWithAModifierOrWhereAllowed) {
    struct Case {
        const char* name;
        uint8_t modifiers;
        bool withoutModifier, globalSetting, scrolls;
    };
    const Case cases[] = {
        {"plain", 0, false, false, false},
        {"ctrl", kModifierCtrl, false, false, true},
        {"alt", kModifierAlt, false, false, true},
        {"shift", kModifierShift, false, false, true},
        {"allowed by the container", 0, true, false, true},
        {"allowed by the setting", 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZScrollerContainer* scroller = Make(3, ZPoint{400, 400});
        scroller->wheelWithoutModifier = c.withoutModifier;
        // Assigned in every case, also when false, so that no case runs with the setting of the
        // one before.
        GlobalSettings().enableScrollingWithoutCtrl = c.globalSetting;
        ShowAt(ZPoint{200, 150});
        ZScrollBar* bar = scroller->verticalBar;
        // Starts away from both ends, so that a step either way would show and not be lost to
        // clamping.
        bar->SetPosition(100, true);
        Wheel(ZPoint{20, 20}, -120, c.modifiers);
        EXPECT_EQ(bar->position != 100, c.scrolls);
        // With both bars present the wheel goes to the vertical one alone.
        EXPECT_EQ(scroller->horizontalBar->position, 0);
        if (c.scrolls) {
            // A wheel amount of -120 is one notch and moves the bar forward by one step.
            EXPECT_EQ(bar->position, 100 + bar->GetStep());
        }
        // Holds for the case that does not scroll too, where the offset stays at -100.
        EXPECT_EQ(scroller->GetContent()->LayoutOffset.y, -bar->position);
    }
}

TEST_F(Scrollers, WheelOfAHorizontalScrollerMovesItsBar) {
    ZScrollerContainer* scroller = Make(ZScrollerContainer::kScrollHorizontally, ZPoint{400, 40});
    ShowAt(ZPoint{200, 150});
    Wheel(ZPoint{20, 20}, -240, kModifierCtrl);
    EXPECT_EQ(scroller->horizontalBar->position, 0)
        << "a wheel turned toward the user moves a horizontal bar back";
    // The sign works opposite to the vertical bar, where a negative amount moves forward. 240 is
    // two notches of 120, hence two steps.
    Wheel(ZPoint{20, 20}, 240, kModifierCtrl);
    EXPECT_EQ(scroller->horizontalBar->position, 2 * scroller->horizontalBar->GetStep());
}

TEST_F(Scrollers, LayoutAttributesShowOrHideTheBars) {
    ZScrollerContainer* scroller = Make(3, ZPoint{10, 10});
    auto element = testsupport::ParseXml("<scroller hscrollbar=\"0\" vscrollbar=\"1\"/>");
    // Nothing is shown afterwards: reading the attributes alone sets the flags, and hscrollbar 0
    // hides a bar whose direction does scroll.
    scroller->ReadProperties(*element);
    EXPECT_FALSE(scroller->horizontalBar->flags.visible);
    EXPECT_TRUE(scroller->verticalBar->flags.visible);
}

// --- The text form ---

ZString Words(int32_t count) {
    // Every seventh word is longer, so seven words take 6 * 5 + 9 = 39 characters with their
    // spaces, and 600 words take 3340.
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += i % 7 == 6 ? "scrolled " : "word ";
    return N(text);
}

TEST_F(Scrollers, LongTextTakesHalfTheWorkAreasProportion) {
    auto* scroller = new ZScrollerContainer(window.get(), N("viewer"), ZCaptionPtr(Words(600)), true);
    ZStatic* text = scroller->GetText();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->GetCaption()->textAlignment & kTextSingleLine);
    EXPECT_TRUE(text->flags.plastic);
    // The text form allows the plain wheel by itself, while a container made from directions needs
    // a modifier unless told otherwise.
    EXPECT_TRUE(scroller->wheelWithoutModifier);
    EXPECT_EQ(scroller->directions, ZScrollerContainer::kScrollVertically);
    const ZPoint size = text->MinClientSize;
    EXPECT_EQ(scroller->MinClientSize, size);
    // Half of the 1920 x 1080 work area is 960 x 540.
    EXPECT_LE(size.x, 960);
    EXPECT_LE(size.y, 540);
    const double proportion = (double)size.x / size.y, screen = 960.0 / 540.0;
    // Wrapped text grows by whole lines, so the proportion is only near: 960 / 540 is about 1.78,
    // and 1.51 to 2.04 passes.
    EXPECT_NEAR(proportion, screen, screen * 0.15);
}

TEST_F(Scrollers, TextTooLongForHalfTheWorkAreaGetsAllOfIt) {
    auto* scroller = new ZScrollerContainer(window.get(), N("viewer"), ZCaptionPtr(Words(20000)), true);
    // Some 111,000 characters do not fit, so the size stops at exactly half the work area and the
    // rest is reached by scrolling.
    EXPECT_EQ(scroller->GetText()->MinClientSize, (ZPoint{960, 540}));
}

TEST_F(Scrollers, ShortTextsKeepTheirNaturalLineOrWrapToTheProportion) {
    // The block's width is the square root of half the work area's
    // proportion times the text's area: wider than a word of two letters.
    auto* word = new ZScrollerContainer(window.get(), N("viewer"), ZCaptionPtr("Ok"), true);
    EXPECT_GE(word->GetText()->MinClientSize.x, Width("Ok"));
    // One line is 12 high, which makes the 24 expected below two lines.
    EXPECT_EQ(word->GetText()->MinClientSize.y, 12);
    // Two words are wrapped into a block of the proportion.
    auto* note = new ZScrollerContainer(window.get(), N("viewer"), ZCaptionPtr("Short note"), true);
    EXPECT_LT(note->GetText()->MinClientSize.x, Width("Short note"));
    EXPECT_EQ(note->GetText()->MinClientSize.y, 24);
}

TEST_F(Scrollers, TextFormFollowsTheWindowScale) {
    // Set before the window is made, so that the window has this scale when the scroller sizes its
    // text.
    headless->SetSystemScale(2.0);
    auto w = MakeWindow("Scaled", ZPoint{100, 100});
    auto* scroller = new ZScrollerContainer(w.get(), N("viewer"), ZCaptionPtr(Words(20000)), true);
    // Control sizes are in unscaled units: at scale 2 the limit of 960 x 540 becomes 480 x 270.
    EXPECT_EQ(scroller->GetText()->MinClientSize, (ZPoint{480, 270}));
}

TEST_F(Scrollers, TextFormWithoutSizingKeepsTheSmallestWidth) {
    auto* scroller = new ZScrollerContainer(window.get(), N("viewer"), ZCaptionPtr(Words(600)), false);
    // No height is worked out here, and unlike the sized form the scroller gets no least size from
    // its text.
    EXPECT_EQ(scroller->GetText()->MinClientSize, (ZPoint{200, 0}));
    EXPECT_EQ(scroller->MinClientSize, ZPoint());
}

// --- The information viewer ---

TEST_F(Scrollers, ViewerTitlesAndButtonRows) {
    struct Case {
        const char* title;
        bool okAndCancel;
        const char *first, *second;
        const char* expectedTitle;
        const char *okText, *cancelText;
    };
    // An empty title or button text selects a default. The lone button then reads Close, but Ok
    // when there is a Cancel beside it.
    const Case cases[] = {
        {"", false, "", "", "Information", "Close", nullptr},
        {"Errors", false, "Done", "", "Errors", "Done", nullptr},
        {"", true, "", "", "Information", "Ok", "Cancel"},
        {"Go on?", true, "Continue", "Stop", "Go on?", "Continue", "Stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedTitle);
        ZInformationViewer viewer(window.get(), N("help"), ZCaptionPtr("Some text"), N(c.title),
                                  c.okAndCancel, *c.first ? ZCaptionPtr(N(c.first)) : ZCaptionPtr(),
                                  *c.second ? ZCaptionPtr(N(c.second)) : ZCaptionPtr());
        EXPECT_EQ(viewer.GetTitle().ToStdString(), c.expectedTitle);
        EXPECT_EQ(viewer.WindowFields().OwnerWindow, window.get());
        ASSERT_NE(viewer.viewer, nullptr);
        EXPECT_EQ(viewer.ClientControl, viewer.viewer);
        EXPECT_EQ(viewer.viewer->ControlType, 1);
        auto* ok = dynamic_cast<ZButton*>(viewer.okButton);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ZCaptions::GetText(ok->caption).ToStdString(), c.okText);
        // The confirming button gives 1 whatever its text, also as a lone Close, and the
        // cancelling one gives 2.
        EXPECT_EQ(ok->modalValue, 1);
        EXPECT_TRUE(ok->isDefault);
        if (c.cancelText) {
            auto* cancel = dynamic_cast<ZButton*>(viewer.cancelButton);
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(ZCaptions::GetText(cancel->caption).ToStdString(), c.cancelText);
            EXPECT_EQ(cancel->modalValue, 2);
        } else {
            // Without okAndCancel there is no second button at all, not a hidden one, so code
            // using cancelButton must check for null.
            EXPECT_EQ(viewer.cancelButton, nullptr);
        }
    }
}

} // namespace scrollertest
