// Moving and resizing windows by mouse on the headless window system, the
// window rectangle within the work area, and the cursors over borders,
// controls and drags, bitmap cursors included.

#include <gtest/gtest.h>

#include "gui/system/ZGlobalSettings.h"
#include "tests/gui/windows/WindowFixture.h"

namespace {

using namespace windowtest;

class WindowMoves : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->flags.resizableFromContent = false;
        window->flags.resizableByWidth = window->flags.resizableByHeight = true;
        window->MinClientSize = ZPoint{100, 80};
        window->ShowWindow();
        // Read after ShowWindow, so this is the place of the window as shown; the expected
        // rectangles are offsets from it.
        at = window->Position;
    }
    // Asks the window system and not the window's Position and Size, so a change that stays in the
    // fields without reaching the system fails the test.
    ZRect Native() { return headless->GetWindowRect(window.get()); }
    // A press, a move and a release by mouse, points in the window as it was at the press.
    void Drag(ZPoint from, ZPoint to) {
        Mouse(EventLeftDown, from, kButtonLeft);
        Mouse(EventMouseMove, to, kButtonLeft);
        Mouse(EventLeftUp, to);
    }
    ZPoint at;
};

TEST_F(WindowMoves, BorderHitsHaveWideCornersAndNarrowEdges) {
    struct Case {
        ZPoint p;
        uint8_t edges;
        int32_t cursor;
    };
    // Edges are a bit mask: 1 left, 2 right, 4 top, 8 bottom. {20, 20} still counts as a corner,
    // while {150, 10} and {290, 100} are already too far in for a side. Corners share cursor 10,
    // top and bottom use 11, left and right 12.
    const Case cases[] = {
        {{2, 2}, 1 | 4, 10},   {{297, 2}, 2 | 4, 10}, {{2, 197}, 1 | 8, 10}, {{297, 197}, 2 | 8, 10},
        {{20, 20}, 1 | 4, 10}, {{150, 2}, 4, 11},     {{150, 10}, 0, 0},     {{2, 100}, 1, 12},
        {{297, 100}, 2, 12},   {{290, 100}, 0, 0},    {{150, 197}, 8, 11},   {{280, 180}, 2 | 8, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p.x << "," << k.p.y);
        EXPECT_EQ(window->HitTestBorder(k.p), k.edges);
        EXPECT_EQ(window->GetCursorAt(k.p, nullptr), k.cursor);
        Mouse(EventMouseMove, k.p);
        EXPECT_EQ(headless->cursorKind, k.cursor);
    }
    // A child under the point wins.
    new Probe(window.get(), "Corner", ZRect{0, 0, 29, 29});
    window->Repaint();
    // The child covers 0 to 29 both ways, so the point that gave 1 | 4 above now gives no grip.
    EXPECT_EQ(window->HitTestBorder(ZPoint{2, 2}), 0);
    // Fixed origin: no left or top grips.
    window->flags.fixedOrigin = true;
    // This corner was 2 | 4 and keeps its right edge; the next one was 1 | 8 and keeps its bottom
    // edge.
    EXPECT_EQ(window->HitTestBorder(ZPoint{297, 2}), 2);
    EXPECT_EQ(window->HitTestBorder(ZPoint{2, 197}), 8);
    // Maximized: none at all.
    window->flags.fixedOrigin = false;
    window->Maximize();
    EXPECT_EQ(window->HitTestBorder(ZPoint{297, 197}), 0);
}

TEST_F(WindowMoves, LiveResizesFollowTheMouseAndStopAtTheMinimum) {
    // The press takes the right and bottom edges, and the move adds 50 and 30: 300 x 200 becomes
    // 350 x 230.
    Drag(ZPoint{297, 197}, ZPoint{347, 227});
    EXPECT_EQ(window->Size, ZPoint(350, 230));
    EXPECT_EQ(Native(), (ZRect{at.x, at.y, at.x + 349, at.y + 229}));
    EXPECT_EQ(window->WindowFields().ResizeEdges, 0);
    EXPECT_FALSE(window->flags.movingOrResizing);
    EXPECT_EQ(headless->captured, nullptr);
    EXPECT_TRUE(headless->frames.empty()); // resized live: no outline
    // The left edge dragged past the minimum width stops at right - minimum.
    const int32_t right = Native().right;
    // A move of 298 would leave 350 - 298 = 52 pixels, under the minimum of 100. The right edge
    // must hold still, so the left one ends at right - 99, which is 100 pixels inclusive.
    Drag(ZPoint{2, 100}, ZPoint{300, 100});
    EXPECT_EQ(window->Size.x, 100);
    EXPECT_EQ(Native().right, right);
    EXPECT_EQ(Native().left, right - 99);
}

TEST_F(WindowMoves, WithoutLiveResizingAnOutlineFollowsTheMouse) {
    headless->features = 1;
    Mouse(EventLeftDown, ZPoint{297, 197}, kButtonLeft);
    // The outline is up from the press on, at the window's current rectangle; the move replaces it
    // and does not add a second one.
    ASSERT_EQ(headless->frames.size(), 1u);
    EXPECT_EQ(headless->frames[0], (ZRect{at.x, at.y, at.x + 299, at.y + 199}));
    Mouse(EventMouseMove, ZPoint{317, 207}, kButtonLeft);
    ASSERT_EQ(headless->frames.size(), 1u);
    EXPECT_EQ(headless->frames[0], (ZRect{at.x, at.y, at.x + 319, at.y + 209}));
    EXPECT_EQ(window->Size, ZPoint(300, 200)); // nothing applied yet
    Mouse(EventLeftUp, ZPoint{317, 207});
    EXPECT_TRUE(headless->frames.empty());
    // The count fits one draw at the press, two at the move (old outline off, new one on) and one
    // at the release.
    EXPECT_EQ(headless->frameDraws, 4);
    EXPECT_EQ(window->Size, ZPoint(320, 210));
}

TEST_F(WindowMoves, MovesNeedTheCaptionAndAMovableWindow) {
    window->CaptionType = 3; // a caption 20 high in the test style
    window->Repaint();
    Drag(ZPoint{150, 10}, ZPoint{200, 30});
    EXPECT_EQ(Native().left, at.x + 50);
    EXPECT_EQ(Native().top, at.y + 20);
    EXPECT_FALSE(window->flags.moving);
    const ZRect before = Native();
    // At y = 100 the press is neither on the caption nor on a border, so the drag must leave the
    // window alone.
    Drag(ZPoint{150, 100}, ZPoint{180, 130}); // below the caption
    EXPECT_EQ(Native(), before);
    window->flags.fixedOrigin = true;
    Drag(ZPoint{150, 10}, ZPoint{200, 30});
    EXPECT_EQ(Native(), before);
    // Fixed origin: a resize changes only the size.
    Drag(ZPoint{297, 197}, ZPoint{317, 217});
    EXPECT_EQ(Native(), (ZRect{before.left, before.top, before.left + 319, before.top + 219}));
    // Kept so that Restore can be checked against the size from before Maximize.
    const ZRect resized = Native();
    // Maximized: neither moved nor resized.
    window->flags.fixedOrigin = false;
    window->Maximize();
    const ZRect maximized = Native();
    EXPECT_EQ(maximized, headless->workArea);
    Drag(ZPoint{150, 10}, ZPoint{300, 300});
    EXPECT_EQ(Native(), maximized);
    window->Restore();
    EXPECT_EQ(Native(), resized);
}

TEST_F(WindowMoves, TheWindowRectangleFitsTheWorkAreaWithTheSizeStep) {
    struct Case {
        const char* what;
        ZPoint position, size;
        int32_t step;
        ZRect expected;
    };
    // The work area is 1920 x 1080 from 0, 0. A window that fits may hang over its edge; one that
    // is too large moves to the edge and is cut. With step 4 a height of 101 goes up to 104, so
    // the bottom is 10 + 104 - 1 = 113.
    const Case cases[] = {
        {"partly outside stays", {1800, 1000}, {300, 200}, 1, {1800, 1000, 2099, 1199}},
        {"too wide: shifted and cut", {-100, 100}, {2500, 300}, 1, {0, 100, 1919, 399}},
        {"too tall: shifted up and cut", {10, 500}, {300, 1500}, 1, {10, 0, 309, 1079}},
        {"step 4 raises 101", {10, 10}, {200, 101}, 4, {10, 10, 209, 113}},
        {"step 4 keeps 100", {10, 10}, {200, 100}, 4, {10, 10, 209, 109}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The step belongs to the manager and not to the window, so it is put back to 1 before the
        // centring below.
        manager->sizeStep = k.step;
        window->Position = k.position;
        window->Size = k.size;
        window->ApplyWindowRect();
        EXPECT_EQ(Native(), k.expected);
    }
    manager->sizeStep = 1;
    window->Size = ZPoint{2500, 1500};
    window->CenterWindow();
    // Plain centring would give negative coordinates here (959 - 1250, 539 - 750); the origin
    // stops at the corner of the work area.
    EXPECT_EQ(window->Position, ZPoint(0, 0));
    window->Size = ZPoint{300, 200};
    window->CenterWindow();
    EXPECT_EQ(window->Position, ZPoint(959 - 150, 539 - 100));
}

TEST_F(WindowMoves, SizesAskedForRespectTheMinimum) {
    window->SetSizeRequest(ZPoint{50, 500});
    EXPECT_EQ(window->Size, ZPoint(100, 500));
    window->SetSizeRequest(ZPoint{0, 500});
    // A zero width asks for the minimum as a whole: the height of 500 is dropped too, unlike in
    // the request before.
    EXPECT_EQ(window->Size, window->MinimumSize);
    window->SetRect(ZRect{100, 100, 499, 399});
    EXPECT_EQ(Native(), (ZRect{100, 100, 499, 399}));
    // The window manager maximizes into the work area in the normal state.
    headless->Dispatch(ZNativeEvent{
        .kind = ZNativeEvent::kSize, .window = window.get(), .code = ZNativeEvent::kSizeMaximized});
    EXPECT_EQ(Native(), headless->workArea);
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->Size, ZPoint(1920, 1080));
    // A move of the system is the window's new position.
    headless->Dispatch(
        ZNativeEvent{.kind = ZNativeEvent::kMove, .window = window.get(), .point = ZPoint{40, 30}});
    EXPECT_EQ(window->Position, ZPoint(40, 30));
    EXPECT_EQ(Native().left, 40);
}

TEST_F(WindowMoves, MousePositionsFollowTabletModeAndTheTouchHold) {
    auto* probe = new Probe(window.get(), "P", ZRect{50, 40, 99, 89});
    window->Repaint();
    EXPECT_EQ(probe->SetMousePosition(ZPoint{5, 6}, ZPoint{-1, -1}, false), ZPoint(5, 6));
    EXPECT_EQ(probe->GetMousePosition(), ZPoint(5, 6));
    EXPECT_EQ(probe->GetScreenOrigin(), (ZPoint{at.x + 50, at.y + 40}));
    EXPECT_EQ(headless->warps.back(), (ZPoint{at.x + 55, at.y + 46}));
    const size_t warps = headless->warps.size();
    // A refused call returns its second argument. Each refusal below passes a different point, so
    // the answer shows which call it came from.
    EXPECT_EQ(probe->SetMousePosition(ZPoint{7, 7}, ZPoint{-1, -1}, true), ZPoint(-1, -1));
    GlobalSettings().tabletMode = true;
    EXPECT_EQ(probe->SetMousePosition(ZPoint{7, 7}, ZPoint{-2, -2}, false), ZPoint(-2, -2));
    GlobalSettings().tabletMode = false;
    headless->cursorMovingAllowed = false;
    EXPECT_EQ(probe->SetMousePosition(ZPoint{7, 7}, ZPoint{-3, -3}, false), ZPoint(-3, -3));
    headless->cursorMovingAllowed = true;
    // None of the three refused calls may have moved the real cursor.
    EXPECT_EQ(headless->warps.size(), warps);
}

TEST_F(WindowMoves, CursorsOfControlsForcedKindsAndBitmapCursors) {
    auto* button = new Probe(window.get(), "Button", ZRect{50, 40, 99, 89});
    button->flags.postsPressEvent = true;
    auto* label = new Probe(button, "Label", ZRect{0, 0, 9, 9});
    label->flags.noRepaintOnFocus = true; // takes its parent's cursor
    window->Repaint();
    Mouse(EventMouseMove, ZPoint{55, 45});
    // The point lies on the label, which covers 50 to 59 by 40 to 49 in the window, so cursor 4
    // comes from the button beneath it.
    EXPECT_EQ(headless->cursorKind, 4);
    Mouse(EventMouseMove, ZPoint{150, 150});
    EXPECT_EQ(headless->cursorKind, 0);
    EXPECT_EQ(headless->cursorBitmap, nullptr);
    // A bitmap cursor is made once and reused.
    ZBitmap image;
    image.SetSize(ZSize{4, 4});
    ZCursorBitmap custom;
    custom.bitmap = &image;
    custom.hotSpot = ZPoint{1, 2};
    // The style holds plain pointers to locals of this test, which is why both entries are cleared
    // at the end.
    style->cursors[20] = &custom;
    manager->forcedCursor = 20;
    Mouse(EventMouseMove, ZPoint{150, 150});
    Mouse(EventMouseMove, ZPoint{151, 150});
    EXPECT_EQ(headless->cursorKind, 20);
    EXPECT_EQ(headless->cursorBitmap, &custom);
    EXPECT_EQ(headless->bitmapCursorsMade, 1);
    // Without system cursors every kind shows its bitmap.
    manager->forcedCursor = -1;
    ZCursorBitmap arrow;
    arrow.bitmap = &image;
    style->cursors[0] = &arrow;
    Mouse(EventMouseMove, ZPoint{150, 150});
    // The style has a bitmap for kind 0 now, but the system's own cursor is preferred while there
    // is one.
    EXPECT_EQ(headless->cursorBitmap, nullptr);
    headless->systemCursors = false;
    Mouse(EventMouseMove, ZPoint{150, 151});
    EXPECT_EQ(headless->cursorBitmap, &arrow);
    // One bitmap cursor for custom and one for arrow.
    EXPECT_EQ(headless->bitmapCursorsMade, 2);
    style->cursors[0] = style->cursors[20] = nullptr;
}

} // namespace
