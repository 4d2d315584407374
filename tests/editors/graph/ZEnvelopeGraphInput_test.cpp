// The envelope graph's input through the headless window system: presses
// and selection, drags of each mode with fine mode and snapping, strokes,
// double clicks, the wheel, keys, focus loss, the right-click targets, the
// cursor, help and the documentation pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/tree/ZWindows.h"
#include "gui/windows/ZWindowSystemBase.h"
#include "io/ZXMLItem.h"
#include "tests/editors/graph/EnvelopeGraphFixture.h"

namespace envgraphinputtest {

using envgraphtest::EnvelopeGraphTest;

// A press on a point decides what the drag moves: an unselected point goes alone and drops the
// selection, a selected one takes the whole selection along.
TEST_F(EnvelopeGraphTest, PressSelectsAndDragsTheRightPoints) {
    SetPoints({{100, 100}, {200, 100}, {300, 100}});
    // An unselected point: the selection goes, the point moves alone.
    envelope[0].flags |= ZEnvelopePoint::kSelected;
    envelope[2].flags |= ZEnvelopePoint::kSelected;
    auto in = In();
    // Point 1 is not selected while its neighbours are. They have to stay at 100 and lose their
    // selection.
    in.Drag(Win(At(1)), Win(ZPoint{200, 60}), 2);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(PixelY(1), 60);
    EXPECT_EQ(PixelY(0), 100);

    // One of three selected points: all three move.
    for (int32_t i = 0; i < 3; ++i)
        envelope[i].flags |= ZEnvelopePoint::kSelected;
    // The first drag left point 1 at 60, so going on to 40 shifts all by 20 pixels: point 0 goes
    // from 100 to 80. The tolerance of 1 covers the truncation to whole pixels.
    const int32_t y0 = PixelY(0), y2 = PixelY(2);
    in.Drag(Win(At(1)), Win(ZPoint{200, 40}), 2);
    EXPECT_EQ(Selected().size(), 3u);
    EXPECT_NEAR(PixelY(0), y0 - 20, 1);
    EXPECT_NEAR(PixelY(2), y2 - 20, 1);
}

TEST_F(EnvelopeGraphTest, RubberBandWithAndWithoutShift) {
    SetPoints({{100, 100}, {200, 100}, {300, 100}});
    envelope[0].flags |= ZEnvelopePoint::kSelected;
    auto in = In();
    // The band spans x 180 to 320 and takes points 1 and 2; Shift keeps point 0 selected as well.
    in.Drag(Win(ZPoint{180, 50}), Win(ZPoint{320, 150}), 3, kModifierShift);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2}));
    // Without Shift the band replaces the selection: only the point at 200 lies between 180 and
    // 220.
    in.Drag(Win(ZPoint{180, 50}), Win(ZPoint{220, 150}), 3);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    // A press on empty space without Shift clears the selection at once.
    in.Press(Win(ZPoint{20, 20}));
    // Looked at before the release, since the press itself has to clear the selection.
    EXPECT_TRUE(Selected().empty());
    in.Release(Win(ZPoint{20, 20}));
}

TEST_F(EnvelopeGraphTest, AltSnapsBothAxesWhateverTheSwitches) {
    SetPoints({{100, 100}, {300, 100}});
    // 0.5 is the only snap position on either axis, so the result can be compared exactly.
    editor->snapX.Clear();
    editor->snapX.Add(0.5);
    editor->snapY.Clear();
    editor->snapY.Add(0.5);
    editor->snapXPrepared = editor->snapYPrepared = false;
    // Grid snapping is off on the envelope, so only the Alt key can cause the snap.
    ASSERT_FALSE(envelope.SnapToGridX);
    auto in = In();
    in.Press(Win(At(0)));
    // Nine pixels left of the middle and eight below it: near enough to snap, yet clearly off 0.5
    // if nothing snaps.
    in.MoveTo(Win(ZPoint{Width() / 2 - 9, Height() / 2 + 8}), kButtonLeft | kModifierAlt);
    in.Release(Win(ZPoint{Width() / 2 - 9, Height() / 2 + 8}));
    EXPECT_DOUBLE_EQ(envelope[0].x, 0.5);
    EXPECT_DOUBLE_EQ(envelope[0].y, 0.5);
}

TEST_F(EnvelopeGraphTest, ShiftDragMovesOnePercentPerHundredPixelsAndPutsThePointerBack) {
    // Runs at two style scales, because the fine step counts pixels and must not change with the
    // scale.
    for (double scale : {1.0, 2.0}) {
        style->scale = scale;
        SetPoints({{100, 100}, {300, 100}});
        const double x0 = envelope[0].x;
        // The window system keeps its list of pointer moves, so those of the previous round have
        // to go.
        headless->warps.clear();
        auto in = In();
        const ZPoint start = Win(At(0));
        in.Press(start, kModifierShift);
        // 100 pixels in fine mode add 0.01 to x, far less than the same way in a normal drag.
        in.MoveTo(ZPoint{start.x + 100, start.y}, kButtonLeft | kModifierShift);
        EXPECT_NEAR(envelope[0].x - x0, 0.01, 1e-12) << scale;
        EXPECT_EQ(layer.GetCursorAt(editor, At(0), window.get()), 13); // hidden while fine
        ASSERT_EQ(headless->warps.size(), 1u) << scale;
        // The pointer is put back in screen coordinates, so the window's corner is added to the
        // start point.
        const ZRect r = headless->GetWindowRect(window.get());
        EXPECT_EQ(headless->warps[0], (ZPoint{r.left + start.x, r.top + start.y}));
        // The next move counts from where the pointer was put back.
        in.MoveTo(ZPoint{start.x + 100, start.y}, kButtonLeft | kModifierShift);
        EXPECT_NEAR(envelope[0].x - x0, 0.02, 1e-12) << scale;
        in.Release(start, kModifierShift);
    }
}

TEST_F(EnvelopeGraphTest, CurvatureDragFollowsThePointerAndStaysFiniteForCoincidentPoints) {
    SetPoints({{100, 200}, {300, 100}});
    envelope[0].type = 3;
    auto in = In();
    // The layer is asked where the dot is, so the test does not repeat the curve's formula.
    const ZPointD dot = layer.GetCurvatureDot(0);
    const ZPoint at{TruncateToInt32(layer.PixelX(dot.x)), TruncateToInt32(layer.PixelY(dot.y))};
    in.Press(Win(at));
    EXPECT_EQ(layer.states[0].mode, ZEnvelopeGraph::Curvature);
    // The target lies (250 - 100) / 200 = 0.75 of the way across and halfway up the segment. On a
    // scale from -1 to 1 this gives 0.75 * 2 - 1 = 0.5 and 0.
    in.MoveTo(Win(ZPoint{250, 150}), kButtonLeft);
    EXPECT_NEAR(envelope[0].cx, 0.5, 0.02);
    EXPECT_NEAR(envelope[0].c, 0.0, 0.02);
    in.Release(Win(ZPoint{250, 150}));

    // Two points at the same place: the drag leaves cx and c as they were.
    SetPoints({{200, 150}, {200, 150}});
    envelope[0].type = 3;
    envelope[0].cx = 0.25, envelope[0].c = -0.5;
    // The drag state is filled in by hand, because with both points on one pixel a press could not
    // be aimed at the dot.
    layer.states[0].index = 0;
    layer.states[0].mode = ZEnvelopeGraph::Curvature;
    layer.states[0].lastX = 200, layer.states[0].lastY = 150;
    // Both spans are zero here. A division by them would give infinity or NaN, so the move has to
    // leave the values alone.
    Send(EventMouseMove, ZPoint{230, 120}, 0);
    EXPECT_DOUBLE_EQ(envelope[0].cx, 0.25);
    EXPECT_DOUBLE_EQ(envelope[0].c, -0.5);
    // Index -1 marks a pointer without a drag; this ends the drag that no press began and no
    // release will end.
    layer.states[0].index = -1;
}

TEST_F(EnvelopeGraphTest, SmoothingDragAndItsCoincidentPoints) {
    SetPoints({{100, 100}, {300, 100}});
    envelope[0].flags = 0;
    envelope[0].SmoothX2 = 0.5;
    auto in = In();
    // SmoothX2 counts in halves of the segment. The segment is 200 pixels wide, so 0.5 puts the
    // controller 50 pixels right of the point, at 150.
    in.Press(Win(ZPoint{150, 100}));
    ASSERT_EQ(layer.states[0].mode, ZEnvelopeGraph::SmoothRight);
    // 75 of the 100 pixels of half a segment give 0.75.
    in.MoveTo(Win(ZPoint{175, 100}), kButtonLeft);
    EXPECT_NEAR(envelope[0].SmoothX2, 0.75, 0.02);
    // A paint between two moves must not disturb the drag.
    layer.Paint(editor, nullptr);
    // Far beyond half the segment, and even beyond the next point, the value stops at 1.
    in.MoveTo(Win(ZPoint{400, 100}), kButtonLeft);
    EXPECT_DOUBLE_EQ(envelope[0].SmoothX2, 1.0);
    in.Release(Win(ZPoint{400, 100}));

    // A point on top of its neighbour has no span: nothing changes, no NaN.
    SetPoints({{200, 100}, {200, 100}});
    envelope[0].flags = 0;
    envelope[0].SmoothX1 = 0.3;
    layer.states[0].index = 0;
    layer.states[0].mode = ZEnvelopeGraph::SmoothRight;
    // The next point lies on the same pixel, so there is no width to divide by and SmoothX2 keeps
    // its 0.
    Send(EventMouseMove, ZPoint{230, 100}, 0);
    EXPECT_DOUBLE_EQ(envelope[0].SmoothX2, 0);
    layer.states[0].mode = ZEnvelopeGraph::SmoothLeft;
    // Point 0 has no neighbour on its left, so the check asks only that the result is still a
    // number.
    Send(EventMouseMove, ZPoint{170, 100}, 0);
    EXPECT_FALSE(std::isnan(envelope[0].SmoothX1));
    layer.states[0].index = -1;
}

// A press on the curve between two points, away from its dot, drags both ends together.
TEST_F(EnvelopeGraphTest, SegmentDragMovesBothEnds) {
    SetPoints({{100, 150}, {300, 150}});
    envelope[0].type = 8; // a dot off the segment's middle
    envelope[0].c = -1;
    envelope.Update();
    layer.Paint(editor, nullptr);
    // The editor is painted before the press, as in the other tests that aim at a segment.
    graphtest::RecordingSoftwareDrawer drawer(editor);
    editor->Paint(&drawer);
    auto in = In();
    in.Press(Win(ZPoint{150, 150}));
    ASSERT_EQ(layer.states[0].mode, ZEnvelopeGraph::Segment);
    // Straight up by 30 pixels, so both ends go from 150 to 120.
    in.MoveTo(Win(ZPoint{150, 120}), kButtonLeft);
    in.Release(Win(ZPoint{150, 120}));
    EXPECT_NEAR(PixelY(0), 120, 1);
    EXPECT_NEAR(PixelY(1), 120, 1);
}

// The change counter and the change event are separate: the counter follows each move, while the
// event waits for the release when the flag is off.
TEST_F(EnvelopeGraphTest, TenMovesWithoutNotifyFlagFireOnceAtRelease) {
    SetPoints({{100, 100}, {300, 100}});
    layer.layerFlags &= (uint8_t)~ZEnvelopeGraph::kNotifyDuringDrags;
    int32_t counter = envelope.GetChangeCounter();
    int32_t advances = 0;
    auto in = In();
    in.Press(Win(At(0)));
    for (int32_t i = 1; i <= 10; ++i) {
        // Each move goes one pixel further, so each one really changes the point and has to
        // advance the counter.
        in.MoveTo(Win(ZPoint{100 + i, 100}), kButtonLeft);
        if (envelope.GetChangeCounter() != counter) ++advances;
        counter = envelope.GetChangeCounter();
    }
    EXPECT_EQ(advances, 10);
    // SetPoints fires no change event either, so the list is still empty without being cleared.
    EXPECT_TRUE(changes.indices.empty());
    in.Release(Win(ZPoint{110, 100}));
    // One event stands for the whole drag; its index -1 names no single point.
    EXPECT_EQ(changes.indices, (std::vector<int32_t>{-1}));

    // With the flag each move fires for its point.
    changes.indices.clear();
    layer.layerFlags |= ZEnvelopeGraph::kNotifyDuringDrags;
    in.Drag(Win(At(0)), Win(ZPoint{120, 100}), 3);
    // Three steps give three events for point 0, and the release adds no fourth.
    EXPECT_EQ(changes.indices, (std::vector<int32_t>{0, 0, 0}));
}

// Three ways to draw a stroke, which must all leave the same points.
TEST_F(EnvelopeGraphTest, StrokesWithCtrlMiddleAndDrawingMode) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t down, up;
        uint8_t button, modifiers;
    };
    const Case cases[] = {
        {"ctrl left", ZEnvelope::kModeNormal, EventLeftDown, EventLeftUp, kButtonLeft, kModifierCtrl},
        {"drawing left", ZEnvelope::kModeDrawing, EventLeftDown, EventLeftUp, kButtonLeft, 0},
        {"middle", ZEnvelope::kModeNormal, EventMiddleDown, EventMiddleUp, kButtonMiddle, 0},
    };
    for (const Case& c : cases) {
        // The two points lie outside the stroke from 100 to 200, so they survive it and anything
        // new stands between them.
        SetPoints({{10, 100}, {400, 100}});
        envelope.mode = c.mode;
        changes.indices.clear();
        // Sent as native events, so that one loop serves both buttons and each modifier.
        headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                        .window = window.get(),
                                        .code = c.down,
                                        .point = Win(ZPoint{100, 50}),
                                        .buttons = (uint8_t)(c.button | c.modifiers)});
        // Ten moves at one height. The points between the ends add nothing to a straight line and
        // have to be dropped.
        for (int32_t x = 110; x <= 200; x += 10)
            headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                            .window = window.get(),
                                            .code = EventMouseMove,
                                            .point = Win(ZPoint{x, 50}),
                                            .buttons = (uint8_t)(c.button | c.modifiers)});
        // On the release the button is already missing from the state and only the modifier is
        // left.
        headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                        .window = window.get(),
                                        .code = c.up,
                                        .point = Win(ZPoint{200, 50}),
                                        .buttons = c.modifiers});
        // A straight run leaves its ends only.
        EXPECT_EQ(envelope.Count(), 4) << c.what;
        // Two old points and the two stroke ends make four; the stroke's ends are therefore at
        // index 1 and 2.
        EXPECT_EQ(PixelX(1), 100) << c.what;
        EXPECT_EQ(PixelX(2), 200) << c.what;
        EXPECT_EQ(PixelY(2), 50) << c.what;
        EXPECT_FALSE(changes.indices.empty()) << c.what;
    }
}

TEST_F(EnvelopeGraphTest, CtrlRightDragErases) {
    SetPoints({{10, 100}, {100, 100}, {150, 100}, {400, 100}});
    // Keeps y at 100, the height of the points, so the eraser runs right along them.
    auto send = [&](int32_t code, int32_t x, uint8_t buttons) {
        headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                        .window = window.get(),
                                        .code = code,
                                        .point = Win(ZPoint{x, 100}),
                                        .buttons = buttons});
    };
    send(EventRightDown, 90, kButtonRight | kModifierCtrl);
    // A single move jumps from 90 to 160. The points at 100 and 150 have to go although the
    // pointer did not stop on them.
    send(EventMouseMove, 160, kButtonRight | kModifierCtrl);
    send(EventRightUp, 160, kModifierCtrl);
    EXPECT_EQ(envelope.Count(), 2);
    // This right release ends an erasing drag and must not open the menu as a right click would.
    EXPECT_EQ(layer.menuRequests, 0);
    // Two points went, but the gesture reports one change.
    EXPECT_EQ(changes.indices.size(), 1u);
}

TEST_F(EnvelopeGraphTest, DoubleClicks) {
    auto in = In();
    // On a free point: deleted.
    SetPoints({{100, 100}, {200, 100}, {300, 100}});
    // The middle point is free in x, so the double click removes it.
    in.DoubleClick(Win(At(1)));
    EXPECT_EQ(envelope.Count(), 2);
    // On a fixed-X point: its smoothing controller is under the click.
    SetPoints({{100, 100}, {300, 100}});
    // A point fixed in x cannot be deleted this way. The click falls through to the smoothing, and
    // both sides go from 0.4 to 0.
    envelope[0].flags |= ZEnvelopePoint::kFixedX;
    envelope[0].SmoothX1 = envelope[0].SmoothX2 = 0.4;
    changes.indices.clear();
    in.DoubleClick(Win(At(0)));
    EXPECT_EQ(envelope.Count(), 2);
    EXPECT_DOUBLE_EQ(envelope[0].SmoothX1, 0);
    EXPECT_DOUBLE_EQ(envelope[0].SmoothX2, 0);
    EXPECT_EQ(changes.indices.back(), 0);
    // On a curvature dot: zero curvature.
    SetPoints({{100, 200}, {300, 100}});
    envelope[0].type = 3;
    envelope[0].c = 0.5;
    const ZPointD dot = layer.GetCurvatureDot(0);
    // Aimed at the spot the layer reports, since the dot does not lie on the straight line between
    // the points.
    in.DoubleClick(Win(ZPoint{TruncateToInt32(layer.PixelX(dot.x)), TruncateToInt32(layer.PixelY(dot.y))}));
    EXPECT_DOUBLE_EQ(envelope[0].c, 0);
    // On empty space: a new point there, the selection cleared.
    SetPoints({{100, 200}, {300, 200}});
    envelope[0].flags |= ZEnvelopePoint::kSelected;
    // The new point is sorted in by x between 100 and 300, so it is found at index 1.
    in.DoubleClick(Win(ZPoint{200, 40}));
    ASSERT_EQ(envelope.Count(), 3);
    EXPECT_EQ(PixelX(1), 200);
    EXPECT_EQ(PixelY(1), 40);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(EnvelopeGraphTest, WheelOverASmoothingController) {
    struct Case {
        int32_t wheel;
        double expected;
    };
    // One notch is 120 and worth 0.05. A part of a notch counts as a full one in its direction, so
    // 60 acts like 120. 360 gives 0.1 + 3 * 0.05 = 0.25. 2400 would give 1.1 and is held at 1.
    const Case cases[] = {{120, 0.15}, {60, 0.15}, {360, 0.25}, {-120, 0.05},
                          {-60, 0.05}, {0, 0.1},   {2400, 1}};
    for (const Case& c : cases) {
        SetPoints({{100, 100}, {300, 100}});
        envelope[0].SmoothX1 = 0.1;
        // The answer 1 says that the layer has used the event, so the editor does nothing with it.
        EXPECT_EQ(Send(EventMouseWheel, At(0), 0, 0, c.wheel), 1);
        EXPECT_NEAR(envelope[0].SmoothX1, c.expected, 1e-12) << c.wheel;
        EXPECT_NEAR(envelope[0].SmoothX2, c.expected, 1e-12) << c.wheel; // lock sides
    }
    // Through the window: 120 is one notch.
    SetPoints({{100, 100}, {300, 100}});
    auto in = In();
    // The new points start with smoothing 0, so one notch leads to 0.05.
    in.Wheel(Win(At(0)), 120);
    EXPECT_NEAR(envelope[0].SmoothX1, 0.05, 1e-12);
    // Over a point outside a two-point selection only that point changes.
    SetPoints({{100, 100}, {200, 100}, {300, 100}});
    envelope[1].flags |= ZEnvelopePoint::kSelected;
    envelope[2].flags |= ZEnvelopePoint::kSelected;
    changes.indices.clear();
    // Point 0 is outside the selection, so the selection must neither change nor widen the step.
    Send(EventMouseWheel, At(0), 0, 0, 120);
    EXPECT_NEAR(envelope[0].SmoothX1, 0.05, 1e-12);
    EXPECT_DOUBLE_EQ(envelope[1].SmoothX1, 0);
    // Over a selected one both selected points change; the event says -1.
    changes.indices.clear();
    Send(EventMouseWheel, At(1), 0, 0, 120);
    EXPECT_NEAR(envelope[1].SmoothX1, 0.05, 1e-12);
    EXPECT_NEAR(envelope[2].SmoothX1, 0.05, 1e-12);
    // Both points changed, but there is one event, with -1 because no single index fits.
    EXPECT_EQ(changes.indices, (std::vector<int32_t>{-1}));
    // With a modifier or in drawing mode the editor gets it.
    EXPECT_EQ(Send(EventMouseWheel, At(0), 0, kModifierCtrl, 120), 0);
    envelope.mode = ZEnvelope::kModeDrawing;
    EXPECT_EQ(Send(EventMouseWheel, At(0), 0, 0, 120), 0);
}

TEST_F(EnvelopeGraphTest, KeysOnRelease) {
    SetPoints({{100, 100}, {200, 100}, {300, 100}});
    // Key presses are passed on; the layer acts when a key is released.
    EXPECT_EQ(Send(EventKeyDown, ZPoint{}, 0, kModifierCtrl) /* key 0 */, 0);
    // One event object is changed step by step below, so each field keeps its value until it is
    // set again.
    ZInputEvent key;
    key.code = EventKeyUp;
    key.key = 0x41;
    EXPECT_EQ(layer.OnEvent(editor, key), 0); // A alone is passed on
    EXPECT_TRUE(Selected().empty());
    key.buttons = kModifierCtrl;
    EXPECT_EQ(layer.OnEvent(editor, key), 1);
    EXPECT_EQ(Selected().size(), 3u);
    key.key = kKeyDelete;
    // Takes the Ctrl of the step before away, so that Delete comes alone.
    key.buttons = 0;
    // Points 1 and 2 stay selected, and 2 becomes fixed in x. Delete therefore removes only point
    // 1, and two points are left.
    envelope[0].flags &= ~ZEnvelopePoint::kSelected;
    envelope[2].flags |= ZEnvelopePoint::kFixedX;
    EXPECT_EQ(layer.OnEvent(editor, key), 1);
    EXPECT_EQ(envelope.Count(), 2); // the fixed one stays
    for (int32_t i = 0; i < envelope.Count(); ++i)
        envelope[i].flags &= ~ZEnvelopePoint::kSelected;
    // Without a selection Delete has nothing to do and is passed on rather than swallowed.
    EXPECT_EQ(layer.OnEvent(editor, key), 0); // nothing selected: passed on
    // Through the window: Ctrl+A on key up.
    auto in = In();
    in.PressKey(0x41, kModifierCtrl);
    EXPECT_EQ(Selected().size(), 2u);
}

// Each pointer has a state of its own, so two drags can run at once and losing the focus has to
// end both.
TEST_F(EnvelopeGraphTest, FocusLossEndsEveryDrag) {
    SetPoints({{100, 100}, {300, 100}});
    auto in = In();
    in.Press(Win(At(0)));
    // Touch contact 3 takes point 1 while the mouse still holds point 0.
    Send(EventLeftDown, At(1), 3);
    EXPECT_EQ(layer.states[3].index, 1);
    // The answer 0 lets others see the focus loss as well.
    EXPECT_EQ(Send(EventFocusLost, ZPoint{}, 0), 0);
    for (const ZEnvelopeGraph::PointerState& s : layer.states)
        EXPECT_EQ(s.index, -1);
    // The mouse button is still down for this move, but the drag is gone, so point 0 must stay
    // where it was.
    in.MoveTo(Win(ZPoint{150, 60}), kButtonLeft);
    EXPECT_EQ(PixelX(0), 100);
    EXPECT_EQ(PixelY(0), 100);
    in.Release(Win(ZPoint{150, 60}));
}

TEST_F(EnvelopeGraphTest, TouchPointersDoubleTheTolerance) {
    SetPoints({{100, 100}, {300, 100}});
    // Ten pixels off: the touch contact 3 takes the point, the mouse does not.
    EXPECT_EQ(Send(EventLeftDown, ZPoint{110, 100}, 3), 1);
    EXPECT_EQ(layer.states[3].mode, ZEnvelopeGraph::MovePoint);
    EXPECT_EQ(layer.states[3].index, 0);
    // The touch press must not touch the mouse's state.
    EXPECT_EQ(layer.states[0].index, -1);
    Send(EventLeftUp, ZPoint{110, 100}, 3);
    EXPECT_EQ(Send(EventLeftDown, ZPoint{110, 100}, 0), 1);
    // For the mouse the same place is empty, so the press is still taken but starts a rubber band.
    EXPECT_EQ(layer.states[0].mode, ZEnvelopeGraph::Select);
    Send(EventLeftUp, ZPoint{110, 100}, 0);
    // Outside the client area a press is not taken.
    EXPECT_EQ(Send(EventLeftDown, ZPoint{-5, 100}, 0), 0);
}

// What lies under a right click decides which points the menu gets; a hit point gives flag 0, the
// other places flag 1.
TEST_F(EnvelopeGraphTest, RightClickCollectsTheMenuTargets) {
    SetPoints({{100, 200}, {200, 150}, {300, 100}});
    envelope[0].type = 3;
    envelope.Update();
    // Painted once before the clicks, since the list below also aims at a segment.
    graphtest::RecordingSoftwareDrawer drawer(editor);
    editor->Paint(&drawer);
    auto in = In();
    struct Case {
        const char* what;
        ZPoint at;
        std::vector<int32_t> targets;
        int32_t flag;
    };
    const ZPointD dot = layer.GetCurvatureDot(0);
    // The controller is hit 7 pixels left of its point, just out of the point's own reach. (230,
    // 135) lies on the line from (200, 150) to (300, 100): 30 pixels on, 15 up. A click on nothing
    // means all points.
    const Case cases[] = {
        {"point", At(1), {1}, 0},
        {"dot", {TruncateToInt32(layer.PixelX(dot.x)), TruncateToInt32(layer.PixelY(dot.y))}, {0}, 1},
        {"controller", {At(2).x - 7, At(2).y}, {2}, 1},
        {"segment", {230, 135}, {1, 2}, 1},
        {"nothing", {300, 230}, {0, 1, 2}, 1},
    };
    for (const Case& c : cases) {
        // The request count is compared with its value before the click, so each round needs
        // exactly one new menu.
        const int32_t before = layer.menuRequests;
        in.RightClick(Win(c.at));
        // Input right after the menu closed is dropped: a user clicks later.
        headless->AdvanceTime(200);
        ASSERT_EQ(layer.menuRequests, before + 1) << c.what;
        // Copied into a vector so that the order of the indices is compared along with the
        // indices.
        std::vector<int32_t> got(layer.menuTargets.begin(), layer.menuTargets.end());
        EXPECT_EQ(got, c.targets) << c.what;
        EXPECT_EQ(layer.menuFlag, c.flag) << c.what;
    }
    // A selected point of a larger selection brings the whole selection.
    envelope[1].flags |= ZEnvelopePoint::kSelected;
    envelope[2].flags |= ZEnvelopePoint::kSelected;
    in.RightClick(Win(At(1)));
    headless->AdvanceTime(200);
    EXPECT_EQ(layer.menuTargets.Count(), 2);
    EXPECT_EQ(layer.menuFlag, 0);
    // Drawing mode: the selection or all, flag 1.
    envelope.mode = ZEnvelope::kModeDrawing;
    // In drawing mode the point under the click does not matter: point 0 is not selected, and the
    // menu still gets the two selected points.
    in.RightClick(Win(At(0)));
    EXPECT_EQ(layer.menuTargets.Count(), 2);
    EXPECT_EQ(layer.menuFlag, 1);
    // Shift passes the click on.
    const int32_t before = layer.menuRequests;
    // No new request may be counted, and the answer 0 leaves the click to the editor.
    EXPECT_EQ(Send(EventRightUp, At(1), 0, kModifierShift), 0);
    EXPECT_EQ(layer.menuRequests, before);
}

TEST_F(EnvelopeGraphTest, CursorKinds) {
    SetPoints({{100, 200}, {200, 150}, {300, 100}});
    envelope[0].type = 3;
    envelope.Update();
    graphtest::RecordingSoftwareDrawer drawer(editor);
    editor->Paint(&drawer);
    const ZPointD dot = layer.GetCurvatureDot(0);
    const ZPoint dotAt{TruncateToInt32(layer.PixelX(dot.x)), TruncateToInt32(layer.PixelY(dot.y))};
    struct Case {
        const char* what;
        ZPoint at;
        int32_t kind;
    };
    // The places are those of the right-click test, so the cursor announces the same object that a
    // click there would hit.
    const Case cases[] = {
        {"point", At(1), 9},         {"dot", dotAt, 4},          {"controller", {At(2).x - 7, At(2).y}, 12},
        {"segment", {230, 135}, 11}, {"nothing", {300, 230}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer.GetCursorAt(editor, c.at, window.get()), c.kind) << c.what;
    // A locked point shows the arrow, its controller and segments too.
    envelope[1].flags |= ZEnvelopePoint::kLocked;
    EXPECT_EQ(layer.GetCursorAt(editor, At(1), window.get()), 0);
    // GetCursorAt gets no event, so it has to take the modifiers from the window system, where the
    // test sets them.
    headless->inputState = kModifierCtrl;
    EXPECT_EQ(layer.GetCursorAt(editor, ZPoint{300, 230}, window.get()), 6);
    headless->inputState = kModifierAlt;
    // With Alt the layer names no cursor of its own and returns -1, even over a point.
    EXPECT_EQ(layer.GetCursorAt(editor, At(2), window.get()), -1);
    headless->inputState = 0;
    envelope.mode = ZEnvelope::kModeDrawing;
    // Drawing mode shows the same cursor as Ctrl in normal mode, without a key held.
    EXPECT_EQ(layer.GetCursorAt(editor, ZPoint{300, 230}, window.get()), 6);
    // During drags, by mode.
    const int32_t byMode[] = {0, 9, 9, 4, 11, 12, 12};
    layer.states[0].index = 0;
    for (int32_t m = 0; m < 7; ++m) {
        layer.states[0].mode = m;
        // An empty point is passed because during a drag the place under the pointer plays no
        // part.
        EXPECT_EQ(layer.GetCursorAt(editor, ZPoint{}, window.get()), byMode[m]) << m;
    }
    // Ends the made-up drag before the fixture is torn down.
    layer.states[0].index = -1;
}

// The editor painted into a fresh picture, and the texts it drew.
void PaintWhole(ZGraphEditor* editor, ZBitmap& out, std::vector<std::string>* texts = nullptr) {
    // Each call makes a new drawer with a picture of the editor's size, so nothing from an earlier
    // paint can show through.
    graphtest::RecordingSoftwareDrawer drawer(editor);
    editor->Paint(&drawer);
    // Copied out, because the picture goes with the drawer at the end of the function.
    out = drawer.picture;
    if (texts) *texts = drawer.Texts();
}

// What the window system does with what a move invalidated: only the dirty
// rectangle of the screen cleared and painted again under a clip.
void RepaintDirty(ZGraphEditor* editor, ZBitmap& screen) {
    // Taken and reset before the paint, so that anything the paint itself invalidates is kept for
    // the next round.
    ZRect dirty = editor->DirtyRect;
    editor->DirtyFlag = 0;
    editor->DirtyRect = ZRect();
    // Nothing invalidated means that the screen stays as it is, even if it is out of date; the
    // comparison in the tests then shows it.
    if (dirty.IsEmpty()) return;
    graphtest::RecordingSoftwareDrawer drawer(editor);
    // Taken before anything is drawn, this is the empty background used to clear the dirty
    // rectangle.
    const ZBitmap fresh = drawer.picture;
    // The pixels are copied into the existing picture, because the software drawer was given that
    // picture's address.
    drawer.picture = screen;
    // Right and bottom belong to the rectangle, hence the <=. Without the clearing, blended parts
    // would be drawn over their own old pixels and come out different.
    for (int32_t y = dirty.top; y <= dirty.bottom; ++y)
        for (int32_t x = dirty.left; x <= dirty.right; ++x)
            drawer.picture.At(x, y) = fresh.At(x, y);
    // Replaces the full clip from the drawer's constructor, so pixels outside the rectangle must
    // stay those of the old screen.
    drawer.SetClipRect(dirty);
    editor->Paint(&drawer);

    screen = drawer.picture;
}

// The first pixel where two pictures differ, or (-1, -1).
ZPoint FirstDifference(const ZBitmap& a, const ZBitmap& b) {
    // Different sizes give (-2, -2), so they are not taken for equal pictures, which give (-1,
    // -1).
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return ZPoint{-2, -2};
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (a.At(x, y).value != b.At(x, y).value) return ZPoint{x, y};
    return ZPoint{-1, -1};
}

// A move without a drag repaints only when the point's value label comes,
// follows the mouse or goes, and then only the label's old and new boxes:
// the picture on screen stays what a whole repaint would give after every
// move.
TEST_F(EnvelopeGraphTest, HoverRepaintsOnlyWhenTheValueLabelChanges) {
    SetPoints({{100, 200}, {200, 150}, {300, 100}});
    envelope.Update();
    auto in = In();
    // Starts away from the points, so the first picture and its texts are without a value label.
    in.MoveTo(Win(ZPoint{150, 230}));
    ZBitmap screen, now;
    std::vector<std::string> offTexts;
    // The number of texts drawn here is the measure below: more texts than this means that a label
    // is shown.
    PaintWhole(editor, screen, &offTexts);
    const ZPoint point = At(1);
    struct Case {
        const char* what;
        ZPoint at;
        bool repaints, label;
    };
    // The order matters, because each case starts from the pointer place and the screen the one
    // before left. The last two mark the limit of reach: 6 pixels off in both directions still
    // finds the point, 7 to the side does not.
    const Case cases[] = {
        {"off the points", {151, 230}, false, false},
        {"along, still off", {160, 231}, false, false},
        {"onto a point", point, true, true},
        {"beside it: the label follows", {point.x + 1, point.y}, true, true},
        {"off: the label goes", {250, 230}, true, false},
        {"off again", {251, 230}, false, false},
        {"within reach of a point", {point.x + 6, point.y - 6}, true, true},
        {"just out of reach", {point.x + 7, point.y}, true, false},
    };
    // The whole editor as an inclusive rectangle, to tell a small repaint from a full one.
    const ZRect whole{0, 0, editor->Size.x - 1, editor->Size.y - 1};
    auto clean = [&] {
        editor->DirtyFlag = 0;
        editor->DirtyRect = ZRect();
    };
    for (const Case& c : cases) {
        clean();
        in.MoveTo(Win(c.at));
        EXPECT_EQ(editor->DirtyFlag != 0, c.repaints) << c.what;
        if (c.repaints) {
            // A repaint of the whole editor would pass the picture check as well, so it is ruled
            // out here.
            EXPECT_NE(editor->DirtyRect, whole) << c.what;
        }
        // Called in the quiet cases too: the screen is carried along unchanged and must still
        // match a full paint.
        RepaintDirty(editor, screen);
        std::vector<std::string> texts;
        PaintWhole(editor, now, &texts);
        EXPECT_EQ(FirstDifference(screen, now), (ZPoint{-1, -1})) << c.what;
        EXPECT_EQ(texts.size() > offTexts.size(), c.label) << c.what;
    }
    // Drags and touch pointers repaint on every move.
    in.Press(Win(point));
    clean();
    // One pixel is enough during a drag, since the point itself moves.
    in.MoveTo(Win(ZPoint{point.x, point.y + 1}), kButtonLeft);
    EXPECT_NE(editor->DirtyFlag, 0);
    in.Release(Win(ZPoint{point.x, point.y + 1}));
    // Leads the mouse back off the points, so no label change can explain the next repaint.
    in.MoveTo(Win(ZPoint{150, 230}));
    clean();
    // The same kind of move that left the editor clean for the mouse; from touch contact 3 it has
    // to mark it dirty.
    Send(EventMouseMove, ZPoint{151, 230}, 3);
    EXPECT_NE(editor->DirtyFlag, 0);
}

// Over a dense curve the label's boxes cut the curve, its fill, the handles
// and the curvature dots; what is painted again under the clip still gives
// the whole repaint's pixels, at the plot's edges too, where the label is
// pushed back inside.
TEST_F(EnvelopeGraphTest, LabelRepaintUnderAClipGivesTheWholeRepaint) {
    envelope.points.Clear();
    const int32_t n = 60;
    for (int32_t i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the first point at 0 and the last at exactly 1, at the two edges
        // of the plot.
        const double x = (double)i / (n - 1);
        // The sine keeps y between 0.1 and 0.9, and every third point gets the type that has a
        // curvature dot.
        ZEnvelopePoint p(x, 0.5 + 0.4 * std::sin(x * 23), 0);
        p.type = i % 3 == 0 ? 3 : 1;
        p.SmoothX1 = 0.3;
        envelope.InsertPoint(i, p);
    }
    envelope.Update();
    auto in = In();
    in.MoveTo(Win(ZPoint{editor->plot.left + 5, editor->plot.top + 5}));
    ZBitmap screen, now;
    PaintWhole(editor, screen);
    const ZRect& plot = editor->plot;
    const ZRect whole{0, 0, editor->Size.x - 1, editor->Size.y - 1};
    struct Case {
        const char* what;
        int32_t index, dx, dy;
    };
    // The cases build on one another: the old label's box comes from the case before, near in some
    // steps and far off in others.
    const Case cases[] = {
        {"onto a point", 20, 0, 0},      {"beside it", 20, 1, 0},           {"below it", 20, 1, 3},
        {"to the next point", 21, 0, 0}, {"away from it", 21, -2, -4},      {"the first point", 0, 0, 0},
        {"the last point", n - 1, 0, 0}, {"beside the last", n - 1, -1, 2}, {"a middle point", 30, 2, 2},
        {"to a point far off", 5, 0, 0}, {"off the points", 5, 0, 40},
    };
    for (const Case& c : cases) {
        // Held inside the plot, because an offset from a point near the edge could otherwise lead
        // out of it.
        const ZPoint target{std::clamp(At(c.index).x + c.dx, plot.left, plot.right),
                            std::clamp(At(c.index).y + c.dy, plot.top, plot.bottom)};
        in.MoveTo(Win(target));
        // Does not demand a repaint in each case, only that a repaint is smaller than the editor.
        // A missing one shows up in the picture check.
        if (editor->DirtyFlag) {
            EXPECT_NE(editor->DirtyRect, whole) << c.what;
        }
        RepaintDirty(editor, screen);
        PaintWhole(editor, now);
        EXPECT_EQ(FirstDifference(screen, now), (ZPoint{-1, -1})) << c.what;
    }
    // A paint elsewhere, after the mouse went on but before its move came,
    // labels the new place while the old label stays on screen: the move
    // still repaints the old one.
    in.MoveTo(Win(At(40)));
    RepaintDirty(editor, screen);
    const ZRect shown = headless->GetWindowRect(window.get());
    const ZPoint next{At(41).x + shown.left + editor->Origin.x, At(41).y + shown.top + editor->Origin.y};
    // Moves the pointer without delivering a mouse move, so the layer has not yet heard of the new
    // place.
    headless->MoveCursor(next);
    // A small corner is marked by hand to force a paint that has nothing to do with the label. Its
    // clip keeps the new label off the screen unless it reaches the corner.
    editor->DirtyFlag = 1;
    editor->DirtyRect = ZRect{0, 0, 3, 3};
    RepaintDirty(editor, screen);
    // Only now does the move arrive. The box to clear is that of the label still on screen at
    // point 40, not that of the last paint at point 41.
    in.MoveTo(Win(At(41)));
    RepaintDirty(editor, screen);
    PaintWhole(editor, now);
    EXPECT_EQ(FirstDifference(screen, now), (ZPoint{-1, -1}));
}

// The same through the window's own paint pass: what a hover move leaves in
// the window's picture equals what a repaint of the whole editor gives.
TEST_F(EnvelopeGraphTest, TheWindowAfterAHoverShowsTheWholeRepaint) {
    envelope.points.Clear();
    const int32_t n = 45;
    for (int32_t i = 0; i < n; ++i) {
        // The cosine keeps y between 0.05 and 0.95, so some labels come close to the top and
        // bottom edges.
        ZEnvelopePoint p((double)i / (n - 1), 0.5 + 0.45 * std::cos(i * 0.7), 0);
        p.SmoothX1 = 0.25;
        envelope.InsertPoint(i, p);
    }
    envelope.Update();
    auto in = In();
    // The native data holds the picture that the window's own paint pass draws into.
    ZNativeWindowData* data = ZWindowSystemBase::GetData(window.get());
    ASSERT_NE(data, nullptr);
    auto wholeRepaint = [&] {
        editor->Invalidate();
        editor->PaintNow();
        // The lambda returns a copy, so a later paint does not change a result already taken.
        return data->backing;
    };
    in.MoveTo(Win(ZPoint{editor->plot.left + 3, editor->plot.top + 3}));
    wholeRepaint();
    // Neighbours first, where the old and new label boxes may overlap, then long jumps and both
    // ends of the curve.
    for (int32_t i : {10, 11, 12, 30, 0, n - 1}) {
        for (const ZPoint d : {ZPoint{0, 0}, ZPoint{2, 1}, ZPoint{-3, 4}}) {
            const ZPoint at{std::clamp(At(i).x + d.x, editor->plot.left, editor->plot.right),
                            std::clamp(At(i).y + d.y, editor->plot.top, editor->plot.bottom)};
            in.MoveTo(Win(at));
            editor->PaintNow();
            // Copied before the comparison, because wholeRepaint draws into the same backing
            // picture.
            const ZBitmap shown = data->backing;
            EXPECT_EQ(FirstDifference(shown, wholeRepaint()), (ZPoint{-1, -1}))
                << i << " " << d.x << " " << d.y;
        }
    }
}

TEST_F(EnvelopeGraphTest, LockedObjectsAreSkippedByThePress) {
    SetPoints({{100, 150}, {300, 150}});
    envelope[0].flags |= ZEnvelopePoint::kLocked;
    auto in = In();
    in.Press(Win(At(0)));
    // The locked point counts as empty space, so the press starts a rubber band on top of it.
    EXPECT_EQ(layer.states[0].mode, ZEnvelopeGraph::Select);
    in.Release(Win(At(0)));
    // Assigned rather than added, so the lock from above is gone and only the two fixed axes keep
    // the point from moving.
    envelope[0].flags = ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY;
    in.Press(Win(At(0)));
    // Asks only that the point is not dragged, since something else at the same place may take the
    // press.
    EXPECT_NE(layer.states[0].mode, ZEnvelopeGraph::MovePoint);
    in.Release(Win(At(0)));
}

TEST_F(EnvelopeGraphTest, HelpAndDocumentation) {
    ZXMLItem help;
    layer.WriteHelp(help, 0);
    EXPECT_EQ(help.GetAttributeText(ZHashedName("controlname")).ToStdString(), "Envelope graph");
    // Compares only the beginning: rfind with position 0 gives 0 exactly when the text starts with
    // these words.
    EXPECT_EQ(
        help.GetAttributeText(ZHashedName("control"))
            .ToStdString()
            .rfind("Envelope graph provides an extremely advanced way to edit any kind of shape that you can "
                   "imagine.",
                   0),
        0u);
    const char* starts[] = {
        "<control>Left mouse button</control> can be used to select points.",
        "<control>Left mouse button double click</control> can be used to create a new point.",
        "<control>Right mouse button</control> shows a context menu relevant to the object under the cursor "
        "or "
        "to the entire selection.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or "
        "below.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller.",
        "<control>Ctrl+A</control> selects all points.",
    };
    int32_t i = 0;
    for (ZXMLItem* item = help.GetFirstSubItem(); item; item = item->GetNext(), ++i) {
        // Stops before a seventh item would read past the end of the list of six texts.
        ASSERT_LT(i, 6);
        EXPECT_EQ(item->GetValue().ToString().ToStdString().rfind(starts[i], 0), 0u) << i;
    }
    // The loop alone would also pass with too few items, so the count is checked after it.
    EXPECT_EQ(i, 6);
    // A layer that is switched off must leave the element without a single attribute.
    layer.flags &= (uint8_t)~kLayerEnabled;
    ZXMLItem none;
    layer.WriteHelp(none, 0);
    EXPECT_EQ(none.GetAttributeCount(), 0);
    layer.flags |= kLayerEnabled;

    SetPoints({{100, 100}, {300, 100}});
    ZWindows* manager = ZWindows::Get();
    ASSERT_NE(manager, nullptr);
    // In this mode the pass must not open a menu; with the mode at 0 the same call opens one for
    // both points.
    manager->documentationMode = 2;
    layer.Document(editor, nullptr);
    EXPECT_EQ(layer.menuRequests, 0);
    // Also puts the shared window manager back, so the setting does not reach later tests.
    manager->documentationMode = 0;
    layer.Document(editor, nullptr);
    EXPECT_EQ(layer.menuRequests, 1);
    EXPECT_EQ(layer.menuFlag, 1);
    EXPECT_EQ(layer.menuTargets.Count(), 2);
}

} // namespace envgraphinputtest
