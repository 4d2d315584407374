// The position marker layer in a graph editor of the headless system: the
// hit distance at two scales, the tag, coarse and fine drags (the pointer
// put back, read from the headless system), the clamps of both to the
// layer's range, Changed, the cursors, the value label, and the tag's box
// and text colour.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/ZQuantity.h"
#include "editors/graph/ZPositionMarkerLayer.h"
#include "tests/editors/graph/AudioViewFixture.h"

namespace {

using audioviewtest::StretchRecorder;

// Receiver for the marker's Changed event. It counts the calls, so a test can tell how many moves
// were reported, and keeps the last sender to check that it is the marker itself.
struct ChangeCount : ZEventReceiver {
    void On(ZNotifyEventArgs& args) {
        ++count;
        sender = args.sender;
    }
    int32_t count = 0;
    void* sender = nullptr;
};

// Fixture with a marker bound to a plain double, so tests set and read the position through value
// without going through the marker. Pixel positions are worked out from the editor's plot and the
// marker's column.
class Marker : public graphtest::GraphEditorTest {
protected:
    void SetUp() override {
        GraphEditorTest::SetUp();
        editor->viewFlags = 0;
        editor->axisFlags = 0x7E;
        ShowAt(ZPoint{420, 260});
        marker.Bind(&value);
        marker.Changed.Connect(&changes, &ChangeCount::On);
        editor->AddLayer(&marker, false);
    }
    void TearDown() override {
        // The marker is a member and still exists after TearDown, so it is taken out of the editor
        // before the base fixture clears up.
        editor->RemoveLayer(&marker, false);
        GraphEditorTest::TearDown();
    }
    // Converts a point of the editor to window coordinates, which TestInput expects. HitTest and
    // GetCursorAt are called with the editor's own coordinates, so their points are not passed
    // through here.
    ZPoint Win(ZPoint local) const { return ZPoint{local.x + editor->Origin.x, local.y + editor->Origin.y}; }
    // LineColumn is fractional. The nearest whole pixel serves as the pointer position and as the
    // origin of the expected tag boxes.
    int32_t Column() const { return (int32_t)std::lround(marker.LineColumn()); }
    int32_t MiddleY() const { return (editor->plot.top + editor->plot.bottom) / 2; }
    testsupport::TestInput In() { return testsupport::TestInput(*headless, window.get()); }
    // Paints the editor, which lays out the tag.
    void PaintOnce() {
        StretchRecorder d(editor);
        editor->Paint(&d);
    }

    double value = 0.5;
    ZPositionMarkerLayer marker;
    ChangeCount changes;
};

TEST_F(Marker, APressWithinEightScaledPixelsTakesTheDrag) {
    EXPECT_FLOAT_EQ(marker.alphaFactor, 0.9f);
    for (double scale : {1.0, 2.0}) {
        style->scale = scale;
        // These are the last distance that hits and the first that misses. If Scale(8) is 8, a
        // press 7 pixels off takes the marker and one 8 pixels off does not. Column() is read
        // again for every press, and each release is at its press point, so no drag distance comes
        // in.
        const int32_t near = editor->Scale(8) - 1, far = editor->Scale(8);
        for (int32_t side : {-1, 1}) {
            auto in = In();
            in.Press(Win(ZPoint{Column() + side * near, MiddleY()}));
            EXPECT_TRUE(marker.IsDragging()) << scale << " " << side;
            in.Release(Win(ZPoint{Column() + side * near, MiddleY()}));
            EXPECT_FALSE(marker.IsDragging());
            in.Press(Win(ZPoint{Column() + side * far, MiddleY()}));
            EXPECT_FALSE(marker.IsDragging()) << scale << " " << side;
            in.Release(Win(ZPoint{Column() + side * far, MiddleY()}));
        }
    }
    // An unbound marker takes nothing and draws nothing.
    marker.Bind(nullptr);
    EXPECT_FALSE(marker.HitTest(editor, ZPoint{Column(), MiddleY()}));
    StretchRecorder d(editor);
    marker.Paint(editor, &d);
    EXPECT_TRUE(d.lines.empty());
}

TEST_F(Marker, ThePressOnTheTagTakesItWhereverItLies) {
    marker.name = ZString("Start");
    marker.LabelSide = ZPositionMarkerLayer::kLabelRight;
    PaintOnce();
    // A copy, because the paint without a name further down overwrites LabelBox, and the same spot
    // is pressed again then.
    const ZRect box = marker.LabelBox;
    ASSERT_LE(box.left, box.right);
    // The tag's far end lies beyond the hit distance of the line.
    ASSERT_GT(box.right - Column(), editor->Scale(8));
    auto in = In();
    // The box is inclusive, so its right edge still belongs to the tag. The assertion above puts
    // this point too far from the line for the line itself to be hit.
    in.Press(Win(ZPoint{box.right, box.top + 1}));
    EXPECT_TRUE(marker.IsDragging());
    in.Release(Win(ZPoint{box.right, box.top + 1}));
    // Without a name no tag is drawn and only the line is hit.
    marker.name = ZString();
    PaintOnce();
    // An empty box is marked by left being greater than right, so a stale box cannot go on taking
    // presses.
    EXPECT_GT(marker.LabelBox.left, marker.LabelBox.right);
    in.Press(Win(ZPoint{box.right, box.top + 1}));
    EXPECT_FALSE(marker.IsDragging());
    in.Release(Win(ZPoint{box.right, box.top + 1}));
}

TEST_F(Marker, ACoarseDragKeepsTheGrabOffsetAndClampsToTheRange) {
    const int32_t column = Column(), grab = column + 3;
    auto in = In();
    in.Press(Win(ZPoint{grab, MiddleY()}));
    // The offset is the line's column minus the pointer: column - (column + 3) = -3. Adding it to
    // each pointer position keeps the line from jumping to the pointer, so a move to grab + 30
    // puts it at column + 30.
    EXPECT_EQ(marker.GrabOffset, -3);
    in.MoveTo(Win(ZPoint{grab + 30, MiddleY()}), kButtonLeft);
    EXPECT_NEAR(value, marker.ToValueX(column + 30), 1e-12);
    // The same result worked out by hand: with the range 0..1, plot.left is 0 and plot.right is 1,
    // so the divisor is right - left and not the inclusive width.
    EXPECT_NEAR(value, (double)(column + 30 - editor->plot.left) / (editor->plot.right - editor->plot.left),
                1e-12);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.sender, &marker);
    EXPECT_EQ(marker.GetCursorAt(editor, ZPoint{grab, MiddleY()}, window.get()), 12);
    in.MoveTo(Win(ZPoint{editor->plot.right + 200, MiddleY()}), kButtonLeft);
    EXPECT_DOUBLE_EQ(value, 1.0);
    in.MoveTo(Win(ZPoint{editor->plot.left - 200, MiddleY()}), kButtonLeft);
    EXPECT_DOUBLE_EQ(value, 0.0);
    // One event for each of the three moves so far, the two clamped ones included.
    EXPECT_EQ(changes.count, 3);
    in.Release(Win(ZPoint{editor->plot.left - 200, MiddleY()}));
    EXPECT_FALSE(marker.IsDragging());
    // A move after the release changes nothing.
    in.MoveTo(Win(ZPoint{grab, MiddleY()}));
    EXPECT_EQ(changes.count, 3);
    // The marker now sits at the left end, so this point is out of its reach and the marker names
    // no cursor.
    EXPECT_EQ(marker.GetCursorAt(editor, ZPoint{editor->plot.right - 1, MiddleY()}, window.get()), -1);
}

TEST_F(Marker, AFineDragMovesPointOhTwoPerHundredPixelsAndPutsThePointerBack) {
    // Warps recorded before the drag would upset the count below.
    headless->warps.clear();
    const ZPoint start = Win(ZPoint{Column(), MiddleY()});
    auto in = In();
    in.Press(start);
    in.MoveTo(ZPoint{start.x + 100, start.y}, kButtonLeft | kModifierCtrl);
    // 100 pixels x 0.02 / 100 = 0.02, added to 0.5.
    EXPECT_NEAR(value, 0.52, 1e-12);
    ASSERT_EQ(headless->warps.size(), 1u);
    const ZRect r = headless->GetWindowRect(window.get());
    // The warp is in screen coordinates: the window's corner plus the press point in the window.
    EXPECT_EQ(headless->warps[0], (ZPoint{r.left + start.x, r.top + start.y}));
    // GetCursorAt is given no modifiers, so the Ctrl state has to come from the headless system.
    // The point passed is far from the line, as the cursor of a running drag does not depend on
    // it.
    headless->inputState = kModifierCtrl;
    EXPECT_EQ(marker.GetCursorAt(editor, ZPoint{}, window.get()), 13);
    headless->inputState = 0;
    // The next move counts from where the pointer was put back.
    in.MoveTo(ZPoint{start.x + 100, start.y}, kButtonLeft | kModifierCtrl);
    // The same target adds another 0.02. Had the drag measured from the previous pointer position
    // instead, the distance would be 0 and the value would stay at 0.52.
    EXPECT_NEAR(value, 0.54, 1e-12);
    // Fine steps stop at the range's ends too.
    for (int32_t i = 0; i < 30; ++i)
        in.MoveTo(ZPoint{start.x + 100, start.y}, kButtonLeft | kModifierCtrl);
    // Unclamped, the 30 moves would lead to 0.54 + 30 x 0.02 = 1.14.
    EXPECT_DOUBLE_EQ(value, 1.0);
    in.Release(start);
    // 2 + 30 moves. The value reaches 1.0 after about 23 of the 30, so moves that leave it at the
    // end of the range still raise Changed.
    EXPECT_EQ(changes.count, 32);
}

TEST_F(Marker, AFineDragInARangeOfSecondsStaysInThatRange) {
    // A marker over a file of 90 seconds: a Ctrl drag used to clamp to 0..1.
    marker.minX = 0, marker.maxX = 90;
    editor->xMin = 0, editor->xMax = 90;
    // The range fields are set directly, so the mapping has to be renewed before Column() can
    // place 45 s in the middle of the plot.
    marker.UpdateMapping(editor);
    value = 45;
    const ZPoint start = Win(ZPoint{Column(), MiddleY()});
    auto in = In();
    in.Press(start);
    in.MoveTo(ZPoint{start.x + 100, start.y}, kButtonLeft | kModifierCtrl);
    // The fine step is in units of the value and does not grow with the range: 100 pixels add 0.02
    // s, not 0.02 of the 90 s.
    EXPECT_NEAR(value, 45.02, 1e-9);
    in.MoveTo(ZPoint{start.x - 200, start.y}, kButtonLeft | kModifierCtrl);
    // 200 pixels to the left of the restored pointer take off 0.04: 45.02 - 0.04 = 44.98.
    EXPECT_NEAR(value, 44.98, 1e-9);
    in.Release(start);
    value = 89.999;
    const ZPoint end = Win(ZPoint{Column(), MiddleY()});
    in.Press(end);
    in.MoveTo(ZPoint{end.x + 100, end.y}, kButtonLeft | kModifierCtrl);
    // 89.999 + 0.02 = 90.019, cut to the end of the range.
    EXPECT_DOUBLE_EQ(value, 90.0);
    in.Release(end);
}

TEST_F(Marker, TheValueLabelShowsWhileDragging) {
    editor->xFormatter = FormatPercentLabel;
    PaintOnce();
    EXPECT_TRUE(editor->valueLabelText.IsEmpty());
    auto in = In();
    in.Press(Win(ZPoint{Column(), MiddleY()}));
    // The label's text is set while painting, so a press shows nothing until the next paint.
    PaintOnce();
    EXPECT_EQ(editor->valueLabelText.ToStdString(), FormatPercent(0.5).ToStdString());
    EXPECT_EQ(editor->valueLabelPosition.x, ZGraphEditor::kLabelNextToMouse);
    marker.ShowValueLabel = false;
    PaintOnce();
    // The drag is still running here, so it is the switch alone that removes the label.
    EXPECT_TRUE(editor->valueLabelText.IsEmpty());
    in.Release(Win(ZPoint{Column(), MiddleY()}));
}

TEST_F(Marker, TheLineIsOnePixelOrThreeScaledAcrossThePlot) {
    StretchRecorder d(editor);
    marker.Paint(editor, &d);
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(d.lines[0].from.x, marker.LineColumn());
    EXPECT_DOUBLE_EQ(d.lines[0].from.y, editor->plot.top);
    EXPECT_DOUBLE_EQ(d.lines[0].to.y, editor->plot.bottom);
    EXPECT_EQ(d.lines[0].pen.width, 1);
    EXPECT_EQ(d.lines[0].pen.color, marker.GetColor(editor, &d));
    style->scale = 2;
    marker.Thick = true;
    StretchRecorder thick(editor);
    marker.Paint(editor, &thick);
    ASSERT_EQ(thick.lines.size(), 1u);
    // Three pixels at scale 2 make a pen 6 wide.
    EXPECT_EQ(thick.lines[0].pen.width, thick.ScaleX(3));
    EXPECT_EQ(thick.lines[0].pen.width, 6);
}

TEST_F(Marker, TheTagsBoxFollowsSideAndPosition) {
    marker.name = ZString("End"); // 21 x 12 in the box font
    const int32_t w = 21, h = 12;
    const ZRect& p = editor->plot;
    struct Case {
        uint8_t side;
        double position;
        int32_t left, right, top, bottom; // relative to the column and the plot
    };
    // The tag is centred on its position along the plot's inclusive height, and it is h + 8 = 20
    // pixels high, hence the 10 taken off. At positions 0 and 1 half of it would stick out, so the
    // other cases expect it pushed back inside the plot.
    const int32_t mid = (int32_t)std::lround(0.4 * (p.bottom - p.top + 1)) - (h + 8) / 2;
    const Case cases[] = {
        {0, 0, -(w + 2) / 2, -(w + 2) / 2 + w + 1, 0, h + 7},
        {255, 1, -(w + 2), 0, (p.bottom - p.top) - h - 7, p.bottom - p.top},
        {1, 0.4, 0, w + 2, mid, mid + h + 7},
        {7, 0, 0, w + 2, 0, h + 7},
    };
    // Side 0 centres the tag on the line, 255 puts it to the left and 1 to the right. Side 7 is
    // expected to act like 1, so other positive values do not break the layout. For side 0 the box
    // runs from -11 to 11, which is 23 = w + 2 pixels inclusive.
    for (const Case& c : cases) {
        marker.LabelSide = c.side;
        marker.LabelPosition = c.position;
        StretchRecorder d(editor);
        marker.Paint(editor, &d);
        const int32_t x = Column();
        EXPECT_EQ(marker.LabelBox, (ZRect{x + c.left, p.top + c.top, x + c.right, p.top + c.bottom}))
            << (int)c.side << " " << c.position;
        ASSERT_EQ(d.fills.size(), 1u);
        const ZRect& b = marker.LabelBox;
        // The filled area reaches beyond the box by 2 pixels at the sides and 1 above and below,
        // while the text is drawn in the box itself.
        EXPECT_EQ(d.fills[0], (ZRect{b.left - 2, b.top - 1, b.right + 2, b.bottom + 1}));
        ASSERT_EQ(d.texts.size(), 1u);
        EXPECT_EQ(d.texts[0].rect, b);
        EXPECT_EQ(d.texts[0].layout, 25);
    }
    // The show-name bit off: no tag.
    marker.flags &= (uint8_t)~kLayerShowsName;
    StretchRecorder d(editor);
    marker.Paint(editor, &d);
    EXPECT_TRUE(d.texts.empty());
    EXPECT_GT(marker.LabelBox.left, marker.LabelBox.right);
}

// Records the text colour of the tag.
class TextColourRecorder : public StretchRecorder {
public:
    using StretchRecorder::StretchRecorder;
    // Keeps the colour and passes the call on, so the base class goes on recording.
    void AlignedTextOut(const ZFont& font, ZRect rect, const ZString& text, uint8_t layout, ZColor color,
                        ZBlendMode mode) override {
        colour = color;
        StretchRecorder::AlignedTextOut(font, rect, text, layout, color, mode);
    }
    // Neither black nor white, so a tag that is never drawn fails the comparison.
    ZColor colour{0x12345678};
};

TEST_F(Marker, TheTagsTextIsBlackOrWhiteByTheFillsBrightness) {
    marker.name = ZString("Start");
    marker.alphaFactor = 1;
    // The switch lies between the greys 0x80 and 0x81. Pure green counts as bright and pure blue
    // as dark though both have one full channel, so a plain average or the largest channel would
    // not pass.
    const struct {
        uint32_t fill, text;
    } cases[] = {{0xFF808080, 0xFFFFFFFF}, {0xFF818181, 0xFF000000}, {0xFF000000, 0xFFFFFFFF},
                 {0xFFFFFFFF, 0xFF000000}, {0xFF00FF00, 0xFF000000}, {0xFF0000FF, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        marker.customColor = ZColor(c.fill);
        TextColourRecorder d(editor);
        marker.Paint(editor, &d);
        EXPECT_EQ(d.colour.RGB(), ZColor(c.text).RGB()) << std::hex << c.fill;
        // The text fades with the marker: its alpha is that of the layer's colour, while black or
        // white replaces the RGB part alone.
        EXPECT_EQ(d.colour.A(), marker.GetColor(editor, &d).A());
        ASSERT_EQ(d.fillColors.size(), 1u);
        EXPECT_EQ(d.fillColors[0].RGB(), ZColor(c.fill).RGB());
    }
}

} // namespace
