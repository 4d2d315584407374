// Scroll bars: the normalising operations, the thumb's place on the track
// (bars at and below their two arrow zones too), presses on arrows, pages
// and the thumb, drags, cursors, the wheel at 120 a notch, keys, layout
// attributes and the saved state; and the bars in the program's own style
// as golden pictures.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/ZScrollBar.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/BuiltInStyleFixture.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"

namespace scrollbartest {

using controltest::ControlTest;
using testsupport::N;

// Orientation as the constructor takes it. A test below also passes 7 and gets the vertical bar,
// so a value other than 1 does not have to be 0 to mean vertical.
constexpr int32_t kHorizontal = 1;
constexpr int32_t kVertical = 0;

// A bar that counts its repaint requests and its change events.
class CountingBar : public ZScrollBar {
public:
    // The handler is connected in the body, after the base constructor has run, so the count
    // starts with the finished bar and the position given here adds nothing to it.
    CountingBar(ZControl* parent, int32_t orientation, int32_t low, int32_t high, int32_t at, int32_t page)
        : ZScrollBar(parent, N("Bar"), orientation, low, high, at, page) {
        OnChange().Connect(this, &CountingBar::Changed);
    }
    // Counts first and then passes the request on, so the bar still goes through its ordinary
    // repaint path while being counted.
    void Invalidate() override {
        ++repaints;
        ZScrollBar::Invalidate();
    }
    void Changed(ZNotifyEventArgs&) { ++changes; }
    // A bar of that length along itself, not laid out.
    void SetLength(int32_t length) {
        flags.sizeFollowsMinimum = false;
        // The length goes on the axis the bar scrolls along and the other axis gets a fixed 12.
        // The thumb is not placed again here: a test that needs it at the new length calls
        // UpdateThumb or paints.
        Size = IsHorizontal() ? ZPoint{length, 12} : ZPoint{12, length};
    }
    int32_t repaints = 0;
    int32_t changes = 0;
};

// Builds a bare mouse event from a place along the bar. The other coordinate is always 3, inside
// the 12 pixels SetLength gives a bar across, so tests need to think about one axis only.
ZInputEvent At(int32_t code, int32_t along, bool horizontal = true) {
    ZInputEvent event;
    event.code = code;
    event.point = horizontal ? ZPoint{along, 3} : ZPoint{3, along};
    return event;
}

class ScrollBars : public ControlTest {
protected:
    // The caller owns the bar. It has the window as its parent but is not inserted into a layout,
    // so its size and thumb stay as the test sets them.
    std::unique_ptr<CountingBar> Bar(int32_t orientation, int32_t low, int32_t high, int32_t at,
                                     int32_t page) {
        return std::make_unique<CountingBar>(window.get(), orientation, low, high, at, page);
    }
};

// --- Normalising ---

TEST_F(ScrollBars, SetPositionClampsAndReportsOnlyChanges) {
    // The last position is maximum - page + 1, here 100 - 10 + 1 = 91, so that the page ends on
    // the maximum. SetPosition answers whether the stored value changed after clamping, not
    // whether the argument differed: from 91, a request for 1000 clamps back to 91 and counts as
    // no change. The INT32 extremes need arithmetic that does not overflow when the page is added.
    struct Case {
        const char* name;
        int32_t from, to;
        int32_t stored;
        bool changed;
    };
    const Case cases[] = {
        {"inside", 0, 50, 50, true},
        {"below the minimum", 50, -5, 0, true},
        {"page past the maximum: the last position is 91", 50, 95, 91, true},
        {"exactly the last", 0, 91, 91, true},
        {"the minimum again", 0, -1, 0, false},
        {"the last again", 91, 1000, 91, false},
        {"extreme", 50, INT32_MIN, 0, true},
        {"extreme high", 50, INT32_MAX, 91, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = Bar(kVertical, 0, 100, c.from, 10);
        ASSERT_EQ(bar->position, c.from);
        // Repaints are cleared so that the check below sees those of the one SetPosition call. The
        // change count needs no clearing, as nothing has been reported since construction.
        bar->repaints = 0;
        EXPECT_EQ(bar->SetPosition(c.to, true), c.changed);
        EXPECT_EQ(bar->position, c.stored);
        EXPECT_EQ(bar->changes, c.changed ? 1 : 0);
        EXPECT_EQ(bar->repaints, c.changed ? 1 : 0);
        // Without notify the change is silent.
        bar->SetPosition(c.from, false);
        EXPECT_EQ(bar->changes, c.changed ? 1 : 0);
    }
}

TEST_F(ScrollBars, TheConstructorClampsOnlyThePosition) {
    // A page of 20 on a range of five values, which the constructor accepts as it is. Clamping
    // against the end comes last and may push the position below the minimum.
    auto bar = Bar(kHorizontal, 0, 4, 9, 20);
    EXPECT_EQ(bar->ControlType, 15);
    EXPECT_EQ(bar->LayoutRatio, (ZPoint{100, 0}));
    EXPECT_EQ(bar->pageSize, 20);
    EXPECT_EQ(bar->maximum, 4);
    // 9 + 20 - 1 > 4 gives 4 - 20 + 1: the page is left for the owner to
    // normalise (SetRange does).
    EXPECT_EQ(bar->position, -15);
    EXPECT_EQ(bar->changes, 0);
    EXPECT_TRUE(bar->flags.enabled); // UpdateEnabled is the owner's
    // Orientation 7 is neither of the two constants and must still give the complete vertical set:
    // type 16 and a layout ratio along y.
    auto vertical = Bar(7, 0, 100, 0, 10);
    EXPECT_EQ(vertical->ControlType, 16);
    EXPECT_EQ(vertical->LayoutRatio, (ZPoint{0, 100}));
    EXPECT_FALSE(vertical->flags.tabStop);
    EXPECT_TRUE(vertical->flags.showsHotState);
    EXPECT_TRUE(vertical->flags.useParentHelp);
    EXPECT_EQ(vertical->LayoutPlacement, 0);
    EXPECT_EQ(vertical->dragOffset, -1);
    EXPECT_EQ(vertical->dragging, 0);
}

TEST_F(ScrollBars, SetRangeNormalisesAndEnablesWhenScrollingIsNeeded) {
    // SetRange brings the page into 1 to the number of values first and then clamps the position,
    // since the last position depends on the final page. With 10 to 19 and a page of 9, the last
    // position is 19 - 9 + 1 = 11, so 12 becomes 11. Scrolling is needed when the page is smaller
    // than the number of values. Over the whole int32 range that number is 2^32, which 32 bits
    // cannot hold.
    struct Case {
        const char* name;
        int32_t low, high, at, page;
        int32_t page2, at2;
        bool enabled;
    };
    const Case cases[] = {
        {"page wider than the range", 0, 4, 9, 20, 5, 0, false},
        {"ordinary", 0, 100, 95, 10, 10, 91, true},
        {"page 0 becomes 1", 0, 100, 50, 0, 1, 50, true},
        {"negative page becomes 1", 0, 100, 50, -7, 1, 50, true},
        {"page of exactly the range", 10, 19, 12, 10, 10, 10, false},
        {"one value less than the range", 10, 19, 12, 9, 9, 11, true},
        {"maximum below minimum", 10, 5, 7, 3, 1, 10, false},
        {"whole int32 range", INT32_MIN, INT32_MAX, 0, 100, 100, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes must normalise alike; they differ in which flag carries the result.
        for (bool autoHide : {false, true}) {
            auto bar = Bar(kVertical, 0, 100, 0, 10);
            bar->autoHide = autoHide;
            bar->SetRange(c.low, c.high, c.at, c.page, true);
            EXPECT_EQ(bar->minimum, c.low);
            EXPECT_EQ(bar->maximum, c.high);
            EXPECT_EQ(bar->pageSize, c.page2);
            EXPECT_EQ(bar->position, c.at2);
            // One event for the whole call, not one per field. It also comes when the position
            // stays as it was, as in the first case, where it is 0 before and after.
            EXPECT_EQ(bar->changes, 1);
            // autoHide shows and hides instead of enabling and disabling.
            EXPECT_EQ(bar->flags.enabled, autoHide || c.enabled);
            EXPECT_EQ(bar->flags.visible, !autoHide || c.enabled);
        }
    }
}

TEST_F(ScrollBars, ResetLeavesAnIdleBar) {
    for (bool autoHide : {false, true}) {
        // Starts from values that all differ from the idle ones, so each check below proves that
        // Reset wrote the field.
        auto bar = Bar(kVertical, 5, 500, 70, 30);
        bar->autoHide = autoHide;
        bar->Reset(true);
        EXPECT_EQ(bar->position, 0);
        EXPECT_EQ(bar->pageSize, 100);
        EXPECT_EQ(bar->minimum, 0);
        EXPECT_EQ(bar->maximum, 100);
        EXPECT_EQ(bar->changes, 1);
        // The idle state is not what SetRange would work out: 0 to 100 holds 101 values, so a page
        // of 100 would still leave one step to scroll. Reset turns the bar off, or hides it with
        // autoHide, all the same.
        EXPECT_EQ(bar->flags.enabled, autoHide);
        EXPECT_EQ(bar->flags.visible, !autoHide);
        // The window's reset leaves a bar alone.
        bar->SetRange(0, 100, 40, 10, false);
        bar->ResetToDefaultState();
        EXPECT_EQ(bar->position, 40);
    }
}

TEST_F(ScrollBars, TheStepIsASixteenthOfThePage) {
    // Pairs of page and expected step. The division truncates, 40 / 16 = 2 and 33 / 16 = 2, and
    // the result is at least 1, or arrows and keys would stand still on small pages. Pages of 0
    // and -40 do reach GetStep, because the constructor leaves the page as given.
    const int32_t pages[][2] = {{40, 2}, {20, 1}, {16, 1}, {15, 1}, {0, 1}, {-40, 1}, {160, 10}, {33, 2}};
    for (const auto& p : pages) {
        auto bar = Bar(kVertical, 0, 1000, 0, p[0]);
        EXPECT_EQ(bar->GetStep(), p[1]) << "page " << p[0];
    }
}

TEST_F(ScrollBars, EnsureVisibleScrollsTheLeastNeeded) {
    // With the end out of view the new position is end - page, as in 55 - 10 = 45. A stretch
    // longer than the page cannot fit, so its first value wins. The result is clamped like any
    // other position: 98 to 120 is longer than the page, asks for 98 and ends at 91.
    struct Case {
        const char* name;
        int32_t first, end;
        int32_t at;
    };
    // Page 10 at 40: values 40 to 50 count as in view.
    const Case cases[] = {
        {"in view", 42, 48, 40},
        {"the whole page", 40, 50, 40},
        {"past the end: the end comes to the page's end", 45, 55, 45},
        {"far past the end", 80, 85, 75},
        {"before the start", 30, 35, 30},
        {"longer than the page: the first comes to the start", 45, 60, 45},
        {"longer than the page, before", 20, 60, 20},
        {"past the maximum", 98, 120, 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = Bar(kVertical, 0, 100, 40, 10);
        bar->EnsureVisible(c.first, c.end, true);
        EXPECT_EQ(bar->position, c.at);
        // Scrolling to where the bar already stands must stay silent, although notify is passed as
        // true.
        EXPECT_EQ(bar->changes, c.at != 40 ? 1 : 0);
    }
}

// --- Thumb ---

TEST_F(ScrollBars, TheThumbCoversThePageAndKeepsItsMinimumInsideTheTrack) {
    // For length 200 and arrows of 16 the track figure is 200 - 32 - 1 = 167. At position 0 with
    // page 10 of 100 values the end is 16 + round(0.1 x 167) = 33. A page of 1 in 1000 at 500
    // rounds to a single pixel at 100 and grows to 16 pixels, 92 to 107; at either end it is moved
    // inwards to stay on the track. When the track figure is zero or negative the thumb collapses
    // to the arrow length.
    struct Case {
        const char* name;
        int32_t length, low, high, at, page, arrow, minimum;
        int32_t start, end;
    };
    // Track T = L - 2A - 1; the thumb is A + round(s x T) to A + round(e x T).
    const Case cases[] = {
        {"at the start", 200, 0, 99, 0, 10, 16, 16, 16, 33},
        {"at the end", 200, 0, 99, 90, 10, 16, 16, 166, 183},
        {"small page at the start starts at A", 200, 0, 999, 0, 1, 16, 16, 16, 31},
        {"small page at the end ends at the track's end", 200, 0, 999, 999, 1, 16, 16, 168, 183},
        {"small page in the middle grows around its centre", 200, 0, 999, 500, 1, 16, 16, 92, 107},
        {"no arrow zones", 100, 0, 9, 5, 5, 0, 10, 50, 99},
        {"maximum below minimum covers the track", 200, 10, 5, 10, 1, 16, 16, 16, 183},
        {"minimum longer than the track", 60, 0, 99, 50, 10, 16, 40, 16, 43},
        {"one pixel of track", 33, 0, 99, 0, 10, 16, 16, 16, 16},
        {"at two arrow zones", 32, 0, 99, 50, 10, 16, 16, 16, 16},
        {"below two arrow zones", 20, 0, 99, 90, 10, 16, 16, 16, 16},
        {"no length at all", 0, 0, 99, 90, 10, 16, 16, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The thumb is computed along the bar, so both orientations must give the same numbers.
        for (int32_t orientation : {kHorizontal, kVertical}) {
            auto bar = Bar(orientation, c.low, c.high, c.at, c.page);
            bar->SetLength(c.length);
            bar->UpdateThumb(c.arrow, c.minimum);
            EXPECT_EQ(bar->thumbStart, c.start);
            EXPECT_EQ(bar->thumbEnd, c.end);
            // Holds for degenerate lengths too: start never passes end, and the thumb never
            // reaches into the first arrow zone.
            EXPECT_LE(bar->thumbStart, bar->thumbEnd);
            EXPECT_GE(bar->thumbStart, c.arrow);
        }
    }
}

// --- Mouse ---

class ScrollBarMouse : public ScrollBars {
protected:
    // A horizontal bar of 300 pixels with arrow zones of 16: the track has
    // 268 pixels, the thumb of page 10 in 101 values is 26 or 27 long.
    // Other lengths and the vertical bar on request.
    std::unique_ptr<CountingBar> Long(int32_t at, int32_t length = 300, int32_t orientation = kHorizontal) {
        auto bar = Bar(orientation, 0, 100, at, 10);
        bar->SetLength(length);
        // An unpainted bar has no thumb placed yet, and presses are judged against thumbStart and
        // thumbEnd, so this has to follow SetLength.
        bar->UpdateThumb(16, 16);
        return bar;
    }
    // Goes straight to HandleMouse, past the style and the window, so the caller supplies the
    // arrow length. It must match the one given to UpdateThumb, or the zones and the thumb would
    // disagree.
    static bool Press(ZScrollBar& bar, int32_t along, int32_t arrow = 16) {
        ZInputEvent event = At(EventLeftDown, along);
        return bar.HandleMouse(arrow, event);
    }
    static void Move(ZScrollBar& bar, int32_t along, int32_t arrow = 16) {
        ZInputEvent event = At(EventMouseMove, along);
        bar.HandleMouse(arrow, event);
    }
    static void Release(ZScrollBar& bar, int32_t along, int32_t arrow = 16) {
        ZInputEvent event = At(EventLeftUp, along);
        bar.HandleMouse(arrow, event);
    }
};

TEST_F(ScrollBarMouse, PressesOnArrowsAndPagesMoveOnce) {
    // With length 300 and arrows of 16, the first arrow takes 0 to 15 and the second starts past
    // 300 - 16 = 284. An arrow moves by the step, 10 / 16 raised to 1, and a page zone by the page
    // of 10. At 85 the thumb ends at 267, so a press at 280 asks for 95 and is clamped to 91.
    struct Case {
        const char* name;
        int32_t at, along;
        int32_t moved;
    };
    // At 50 the thumb covers 148 to 175.
    const Case cases[] = {
        {"first arrow", 50, 5, 49},
        {"first arrow's last pixel", 50, 15, 49},
        {"second arrow", 50, 290, 51},
        {"second arrow's first pixel", 50, 285, 51},
        {"track's last pixel is a page zone", 50, 284, 60},
        {"page before the thumb", 50, 100, 40},
        {"page after the thumb", 50, 200, 60},
        {"page before at the end", 91, 200, 81},
        {"page after near the end clamps", 85, 290 - 10, 91},
        {"first arrow at the minimum", 0, 5, 0},
        {"beyond the bar counts as its last pixel", 50, 5000, 51},
        {"before the bar counts as its first pixel", 50, -40, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = Long(c.at);
        EXPECT_TRUE(Press(*bar, c.along));
        EXPECT_EQ(bar->position, c.moved);
        EXPECT_EQ(bar->changes, c.moved != c.at ? 1 : 0);
        // Moves and the release in a zone change nothing.
        Move(*bar, c.along);
        // The zones act on the press alone. Without an armed drag the move and the release find
        // nothing to do, so one click gives one move and no more than one event.
        Release(*bar, c.along);
        EXPECT_EQ(bar->position, c.moved);
        EXPECT_EQ(bar->dragging, 0);
    }
    // A press on the thumb arms a drag and moves nothing yet.
    auto bar = Long(50);
    // The thumb starts at 148, so a press at 160 keeps the distance 160 - 148 = 12 as the drag
    // offset.
    Press(*bar, 160);
    EXPECT_EQ(bar->position, 50);
    EXPECT_EQ(bar->dragging, 1);
    EXPECT_EQ(bar->dragOffset, 12);
    EXPECT_EQ(bar->changes, 0);
}

TEST_F(ScrollBarMouse, TheGrabbedPointStaysUnderThePointer) {
    auto bar = Long(0);
    ASSERT_EQ(bar->thumbStart, 16);
    Press(*bar, 20);
    EXPECT_EQ(bar->dragOffset, 4);
    EXPECT_EQ(bar->dragging, 1);
    EXPECT_EQ(bar->position, 0);
    // Each move works from the pointer's absolute place and the offset kept at the press, so
    // rounding does not add up over a drag.
    for (int32_t pointer : {60, 120, 180, 240}) {
        SCOPED_TRACE(pointer);
        Move(*bar, pointer);
        // Moving the position does not place the thumb for this unpainted bar, so it is recomputed
        // before comparing. One value is about 267 / 101 = 2.6 pixels and the position is
        // truncated, hence the tolerance of 3.
        bar->UpdateThumb(16, 16);
        EXPECT_NEAR(bar->thumbStart + bar->dragOffset, pointer, 3);
    }
    // (120 - 4 - 16) x 101 / 268 = 37.7, truncated.
    Move(*bar, 120);
    EXPECT_EQ(bar->position, 37);
    // Beyond either end of the track the position stops at its bounds.
    Move(*bar, 5000);
    EXPECT_EQ(bar->position, 91);
    // Leaving the bar does not end the drag: the same drag goes from one bound to the other, until
    // the button is released.
    Move(*bar, -300);
    EXPECT_EQ(bar->position, 0);
    Release(*bar, -300);
    EXPECT_EQ(bar->dragging, 0);
    // -1 marks that no point of the thumb is held. The next move, at 200, must therefore leave
    // both the position and the change count alone.
    EXPECT_EQ(bar->dragOffset, -1);
    const int32_t changes = bar->changes;
    Move(*bar, 200);
    EXPECT_EQ(bar->position, 0);
    EXPECT_EQ(bar->changes, changes);
}

TEST_F(ScrollBarMouse, BarsAtOrBelowTwoArrowZonesHaveNoThumbDrag) {
    // At length 32 the first arrow is 0 to 15 and the second starts past 32 - 16 = 16, which
    // leaves pixel 16 to neither. At length 20 the zones overlap, since the second would start
    // past 4; the first is tested first, so 10 moves back and 17 moves on.
    struct Case {
        const char* name;
        int32_t length, along;
        int32_t moved;
    };
    // A = 16, position 50, page 10, step 1.
    const Case cases[] = {
        {"at 2A: between the arrows", 32, 16, 50}, {"at 2A: first arrow", 32, 3, 49},
        {"at 2A: second arrow", 32, 30, 51},       {"below 2A: the first arrow wins", 20, 10, 49},
        {"below 2A: second arrow", 20, 17, 51},    {"no length", 0, 0, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = Long(50, c.length);
        Press(*bar, c.along);
        EXPECT_EQ(bar->dragging, 0);
        EXPECT_EQ(bar->position, c.moved);
        // The thumb is collapsed at 16 here, so these moves would show a drag armed by mistake,
        // among them one at that very pixel.
        for (int32_t pointer : {-100, 0, 16, 31, 400}) {
            Move(*bar, pointer);
            EXPECT_EQ(bar->position, c.moved);
        }
        Release(*bar, c.along);
    }
}

TEST_F(ScrollBarMouse, ADragOnABarThatShrinksBelowItsArrowsStops) {
    auto bar = Long(0);
    Press(*bar, 20);
    ASSERT_EQ(bar->dragging, 1);
    Move(*bar, 120);
    ASSERT_EQ(bar->position, 37);
    // The drag divides by length - 2 x arrow, which is now 30 - 32 = -2. The position has to stay
    // at 37 instead of being computed from a negative track, and the release must still end the
    // drag.
    bar->SetLength(30);
    for (int32_t pointer : {0, 10, 29, 300}) {
        Move(*bar, pointer);
        EXPECT_EQ(bar->position, 37);
    }
    Release(*bar, 10);
    EXPECT_EQ(bar->dragging, 0);
}

TEST_F(ScrollBarMouse, CursorKinds) {
    // Kind 4 belongs to the arrow zones, 9 to the thumb and 0 to the page zones. Both thumb ends
    // are inclusive. The tests pass 40 across the bar, beyond its 12 pixels, because the cursor is
    // decided along the bar alone.
    struct Case {
        const char* name;
        int32_t along;
        int32_t kind;
    };
    // At 50 the thumb covers 148 to 175; the second arrow zone starts after 284.
    const Case cases[] = {
        {"first arrow", 0, 4},          {"first arrow's end", 15, 4}, {"track", 16, 0},
        {"thumb start", 148, 9},        {"thumb end", 175, 9},        {"after the thumb", 176, 0},
        {"track's last pixel", 284, 0}, {"second arrow", 285, 4},     {"outside, not limited", -5, 4},
    };
    auto bar = Long(50);
    ASSERT_EQ(bar->thumbStart, 148);
    ASSERT_EQ(bar->thumbEnd, 175);
    for (const Case& c : cases)
        EXPECT_EQ(bar->GetCursorKind(16, ZPoint{c.along, 40}), c.kind) << c.name;
    // A vertical bar reads y.
    auto vertical = Long(50, 300, kVertical);
    EXPECT_EQ(vertical->GetCursorKind(16, ZPoint{1000, 160}), 9);
    EXPECT_EQ(vertical->GetCursorKind(16, ZPoint{160, 5}), 4);
    // While dragging, the move cursor everywhere.
    Press(*bar, 150);
    // Point 2 lies in the first arrow zone and would give 4 without the drag, so the armed drag is
    // asked before the zones.
    EXPECT_EQ(bar->GetCursorKind(16, ZPoint{2, 0}), 9);
}

TEST_F(ScrollBarMouse, InputReachesTheBarThroughTheStyle) {
    // Here the arrow length reaches the bar from the style, not from the test, so the whole path
    // from window input to HandleMouse is exercised.
    style->scrollArrowLength = 16;
    auto* bar = new CountingBar(window.get(), kHorizontal, 0, 100, 0, 10);
    bar->MinClientSize = ZPoint{300, 12};
    // The constructor gives a horizontal bar a ratio of 100 along x. Zeroing it keeps the bar at
    // its minimum of 300 pixels, on which the click places below rely.
    bar->LayoutRatio = ZPoint{0, 0};
    window->Layouts.back()->InsertControl(bar);
    Show();
    ASSERT_EQ(bar->GetLength(), 300);
    // The paint placed the thumb.
    EXPECT_EQ(bar->thumbStart, 16);
    const ZPoint o = bar->Origin;
    auto input = Input();
    input.Click(ZPoint{o.x + 290, o.y + 5});
    EXPECT_EQ(bar->position, 1);
    input.Click(ZPoint{o.x + 200, o.y + 5});
    EXPECT_EQ(bar->position, 11);
    // Position 11 has a new thumb place. Painting brings thumbStart up to date before the grab
    // point is measured from it.
    Paint();
    // Dragging the thumb by the pointer, with the button held.
    const ZPoint grab{o.x + bar->thumbStart + 3, o.y + 5};
    // 134 pixels are half of the 268 pixel track, so the position gains 134 x 101 / 268 = 50 and
    // ends at 61. The pointer also leaves the bar by 40 pixels downwards, which must not break the
    // drag.
    input.Drag(grab, ZPoint{grab.x + 134, grab.y + 40});
    EXPECT_EQ(bar->position, 11 + 134 * 101 / 268);
    EXPECT_EQ(bar->dragging, 0);
    // A move without the button is not the bar's.
    const int32_t at = bar->position;
    input.MoveTo(ZPoint{o.x + 20, o.y + 5});
    EXPECT_EQ(bar->position, at);
    // The cursor over the thumb and over an arrow.
    Paint();
    input.MoveTo(ZPoint{o.x + bar->thumbStart + 1, o.y + 5});
    EXPECT_EQ(headless->cursorKind, 9);
    input.MoveTo(ZPoint{o.x + 3, o.y + 5});
    EXPECT_EQ(headless->cursorKind, 4);
}

// --- Wheel and keys ---

TEST_F(ScrollBars, TheWheelMovesByStepsOf120) {
    // From one notch on, the move is wheel x step / 120: 180 gives 3 and 150 gives 2.5, which
    // becomes 3, away from zero in both directions. Smaller non-zero amounts count as a full step,
    // so 1 and 119 both give 2. An amount of 0 moves nothing, yet the event is still taken.
    struct Case {
        int32_t wheel;
        int32_t amount; // towards the maximum of a horizontal bar, with a step of 2
    };
    // Below a notch a message moves one step; above, notches and their fractions.
    const Case cases[] = {{120, 2},   {30, 2}, {1, 2},   {360, 6}, {240, 4},   {-120, -2}, {-30, -2},
                          {-480, -8}, {0, 0},  {180, 3}, {119, 2}, {-119, -2}, {150, 3},   {-150, -3}};
    for (const Case& c : cases) {
        for (int32_t orientation : {kHorizontal, kVertical}) {
            SCOPED_TRACE(std::to_string(c.wheel) +
                         (orientation == kHorizontal ? " horizontal" : " vertical"));
            // Page 32: a step of 2.
            auto bar = Bar(orientation, 0, 1000, 500, 32);
            ZInputEvent event;
            event.code = EventMouseWheel;
            event.wheel = c.wheel;
            EXPECT_EQ(bar->OnEvent(event), 1);
            // A positive wheel raises the position of a horizontal bar and lowers that of a
            // vertical one, hence the sign.
            const int32_t moved = c.amount * (orientation == kHorizontal ? 1 : -1);
            EXPECT_EQ(bar->position, 500 + moved);
            EXPECT_EQ(bar->changes, moved ? 1 : 0);
        }
    }
}

TEST_F(ScrollBars, TheWheelReachesTheBarUnderTheMouse) {
    auto* bar = new CountingBar(window.get(), kVertical, 0, 100, 50, 10);
    bar->MinClientSize = ZPoint{12, 150};
    bar->LayoutRatio = ZPoint{0, 0};
    window->Layouts.back()->InsertControl(bar);
    Show();
    const ZPoint at = testsupport::CentreOf(bar);
    // The headless cursor is put over the bar before the message goes out, so that the bar is the
    // control under the mouse.
    CursorAt(window.get(), at);
    headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                    .window = window.get(),
                                    .code = EventMouseWheel,
                                    .point = at,
                                    .wheel = 240});
    // Two notches with a step of 1 (10 / 16, raised to 1) move a vertical bar back by 2, from 50
    // to 48.
    EXPECT_EQ(bar->position, 48);
}

TEST_F(ScrollBars, KeysMoveByStepsAndPagesAndToTheEnds) {
    // Page 32 gives a step of 2, and End goes to 1000 - 32 + 1 = 969, not to the maximum. The
    // arrow keys of both axes work on either orientation.
    struct Case {
        const char* name;
        int32_t key;
        int32_t at;
    };
    const Case cases[] = {
        {"Page Up", kKeyPrior, 18}, {"Page Down", kKeyNext, 82}, {"End", kKeyEnd, 969},
        {"Home", kKeyHome, 0},      {"Left", kKeyLeft, 48},      {"Up", kKeyUp, 48},
        {"Right", kKeyRight, 52},   {"Down", kKeyDown, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t orientation : {kHorizontal, kVertical}) {
            auto bar = Bar(orientation, 0, 1000, 50, 32);
            ZInputEvent down;
            down.code = EventKeyDown;
            down.key = c.key;
            EXPECT_EQ(bar->OnEvent(down), 1);
            EXPECT_EQ(bar->position, c.at);
            EXPECT_EQ(bar->changes, 1);
            // The release of a handled key is taken too, so it does not travel on, but it must not
            // move the bar a second time.
            ZInputEvent up = down;
            up.code = EventKeyUp;
            EXPECT_EQ(bar->OnEvent(up), 1);
            EXPECT_EQ(bar->position, c.at);
        }
    }
    // Other keys are the control base's: a letter is not taken.
    auto bar = Bar(kVertical, 0, 1000, 50, 32);
    ZInputEvent letter;
    letter.code = EventKeyDown;
    letter.key = 'A';
    EXPECT_EQ(bar->OnEvent(letter), 0);
    letter.code = EventKeyUp;
    EXPECT_EQ(bar->OnEvent(letter), 0);
    EXPECT_EQ(bar->changes, 0);
}

// --- Layout and state ---

TEST_F(ScrollBars, LayoutAttributesAreStoredAsRead) {
    auto layout =
        testsupport::ParseXml("<w><vertical>"
                              "<scrollbar id=\"plain\"/>"
                              "<scrollbar id=\"h\" vertical=\"0\" mmin=\"5\" mmax=\"50\" pagesize=\"80\""
                              " position=\"70\"/>"
                              "<scrollbar id=\"v\" vertical=\"1\" position=\"95\"/>"
                              "</vertical></w>");
    // Attributes are kept without the clamping that the constructor and SetRange do. A page of 80
    // on 5 to 50 with position 70 survives, and so does 95, although the last position there is
    // 91. A bar with no attributes is vertical, 0 to 100 with a page of 10.
    ZControl::CreateChildren(window.get(), *layout, false);
    auto* plain = dynamic_cast<ZScrollBar*>(testsupport::FindControl(window.get(), "plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ControlType, 16);
    EXPECT_EQ(plain->LayoutRatio, (ZPoint{0, 100}));
    EXPECT_EQ(plain->minimum, 0);
    EXPECT_EQ(plain->maximum, 100);
    EXPECT_EQ(plain->position, 0);
    EXPECT_EQ(plain->pageSize, 10);
    auto* h = dynamic_cast<ZScrollBar*>(testsupport::FindControl(window.get(), "h"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ControlType, 15);
    EXPECT_EQ(h->LayoutRatio, (ZPoint{100, 0}));
    EXPECT_EQ(h->minimum, 5);
    EXPECT_EQ(h->maximum, 50);
    EXPECT_EQ(h->pageSize, 80);
    EXPECT_EQ(h->position, 70);
    auto* v = dynamic_cast<ZScrollBar*>(testsupport::FindControl(window.get(), "v"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ControlType, 16);
    EXPECT_EQ(v->position, 95);
}

TEST_F(ScrollBars, StateKeysRoundTripAndNormalise) {
    auto bar = Bar(kVertical, 0, 1000, 300, 50);
    ZXMLItem saved(N("Bar"));
    EXPECT_TRUE(bar->SaveState(saved));
    EXPECT_TRUE(saved.HasAttribute(ZHashedName("pos")));
    // Saved state and layout use different names for the position: "pos" here, "position" in a
    // layout.
    EXPECT_FALSE(saved.HasAttribute(ZHashedName("position")));
    // The target starts with a maximum of 100, so the saved 300 survives only if the range is in
    // place before the position is clamped.
    auto other = Bar(kVertical, 0, 100, 0, 10);
    other->LoadState(saved);
    EXPECT_EQ(other->minimum, 0);
    EXPECT_EQ(other->maximum, 1000);
    EXPECT_EQ(other->position, 300);
    EXPECT_EQ(other->pageSize, 50);
    EXPECT_EQ(other->changes, 0);

    // Loading normalises as SetRange does, but without an event. 0 to 20 holds 21 values, so a
    // page of 50 becomes 21, the position falls back to 0 and the bar is disabled. Text that is no
    // number reads as 0 and, unlike a missing key, replaces the present value.
    struct Case {
        const char* name;
        const char* attributes;
        int32_t low, high, at, page;
        bool enabled;
    };
    // The bar holds 0 to 100, page 10, position 40 before each load.
    const Case cases[] = {
        {"a page past the range shrinks to it", "mmin=\"0\" mmax=\"20\" pagesize=\"50\" pos=\"5\"", 0, 20, 0,
         21, false},
        {"page 0", "pagesize=\"0\"", 0, 100, 40, 1, true},
        {"negative page", "pagesize=\"-9\"", 0, 100, 40, 1, true},
        {"missing keys keep the present values", "", 0, 100, 40, 10, true},
        {"a position past the end", "pos=\"5000\"", 0, 100, 91, 10, true},
        {"text that is no number", "pos=\"abc\" mmax=\"200\"", 0, 200, 0, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = testsupport::ParseXml(std::string("<Bar ") + c.attributes + "/>");
        auto b = Bar(kVertical, 0, 100, 40, 10);
        b->LoadState(*state);
        EXPECT_EQ(b->minimum, c.low);
        EXPECT_EQ(b->maximum, c.high);
        EXPECT_EQ(b->position, c.at);
        EXPECT_EQ(b->pageSize, c.page);
        EXPECT_EQ(b->flags.enabled, c.enabled);
        EXPECT_EQ(b->changes, 0);
    }
}

// --- In the program's own style ---

class ScrollBarGolden : public controltest::BuiltInStylePaint {
protected:
    // The range is always 0 to 100. Style and size are set by hand because these bars are not laid
    // out.
    ZScrollBar* MakeBar(int32_t orientation, ZSize size, int32_t at, int32_t page) {
        auto* bar = new ZScrollBar(parent.get(), N("Bar"), orientation, 0, 100, at, page);
        bar->Style = style.get();
        bar->Size = ZPoint{size.width, size.height};
        return bar;
    }
    void Place(ZBitmap& sheet, ZControl* control, int32_t x, int32_t y) {
        // Painted on the same colour the sheet is filled with, so the tile leaves no visible edge.
        // The copy below does not clip: the tile has to fit on the sheet at the given place.
        const ZBitmap& picture = Paint(control, ZColor(0xFF2A2E35));
        for (int32_t py = 0; py < picture.GetHeight(); ++py)
            for (int32_t px = 0; px < picture.GetWidth(); ++px)
                sheet.At(x + px, y + py) = picture.At(px, py);
    }
};

TEST_F(ScrollBarGolden, TheDefaultStyleGivesBothBarsTheirLengths) {
    LoadBuiltIn();
    const ZStyleRecords& records = style->records;
    for (const ZScrollBarStyle* bar : {&records.hscrollBar, &records.vscrollBar}) {
        // The thumb rides the whole bar; its shortest length comes from its image.
        EXPECT_EQ(bar->arrowSize, (ZSize{0, 0}));
        EXPECT_EQ(bar->minimumLocator, (ZSize{16, 16}));
    }
}

TEST_F(ScrollBarGolden, BarsInTheDefaultStyle) {
    LoadBuiltIn();
    // Room for the largest tiles: a 180 wide bar at x 10 ends at 190 and a 120 high one at y 90
    // ends at 210.
    ZBitmap sheet(ZSize{200, 220});
    sheet.Fill(ZColor(0xFF2A2E35));
    Place(sheet, MakeBar(kHorizontal, ZSize{180, 12}, 0, 10), 10, 10);
    Place(sheet, MakeBar(kHorizontal, ZSize{180, 12}, 45, 30), 10, 30);
    // A page of one value: the thumb keeps its minimum length at the end.
    Place(sheet, MakeBar(kHorizontal, ZSize{180, 12}, 100, 1), 10, 50);
    auto* pressed = MakeBar(kHorizontal, ZSize{180, 12}, 60, 20);
    // The flag is set directly, without an input event, so the picture shows the pressed look
    // without a drag being armed.
    pressed->flags.leftPressed = true;
    Place(sheet, pressed, 10, 70);
    Place(sheet, MakeBar(kVertical, ZSize{12, 120}, 0, 50), 20, 90);
    Place(sheet, MakeBar(kVertical, ZSize{12, 50}, 80, 10), 40, 90);
    // One golden picture covers every bar above, so moving or adding a bar on the sheet means
    // renewing it.
    testsupport::ExpectGolden(sheet, "gui", "scrollbars");
}

} // namespace scrollbartest
