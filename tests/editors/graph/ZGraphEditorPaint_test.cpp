// Painting of the graph editor through a drawer that forwards to the
// software drawer and records text and filled rectangles: evenly spaced
// labels and lines, grid labels and lines with the snap positions they
// record, the fallback of an unusable grid, layer order, crosshair, readout
// and value label, a failing axis; and the marker layer's lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "tests/editors/graph/GraphEditorFixture.h"
#include "tests/support/ZRecordingDrawer.h"

namespace graphpainttest {

using graphtest::GraphEditorTest;
using graphtest::RecordingSoftwareDrawer;
using graphtest::TestLayer;

// Fixes the client rectangle so that the tests can state exact pixels, and gathers helpers that
// read the recorded fills and the editor's snap positions.
class GraphPaint : public GraphEditorTest {
protected:
    void SetUp() override {
        GraphEditorTest::SetUp();
        ShowAt(ZPoint{400, 300});
        // The default margins 41, 5, 5 and 17 give the plot: right edge 346 - 5 = 341, bottom edge
        // 150 - 17 = 133. Both edges belong to it, hence 341 - 41 + 1 = 301 pixels.
        UseClient(ZRect{0, 0, 346, 150}); // plot 41..341 (301 pixels) x 5..133
    }
    // Rectangles include their right and bottom edges, so a line one pixel wide has left equal to
    // right. A vertical crosshair would match too, so tests that count lines leave it off.
    std::vector<ZRect> VerticalLines(const RecordingSoftwareDrawer& d) const {
        std::vector<ZRect> out;
        for (const ZRect& r : d.fills)
            if (r.left == r.right && r.top == editor->plot.top && r.bottom == editor->plot.bottom)
                out.push_back(r);
        return out;
    }
    void MouseAt(ZPoint local) {
        CursorAt(window.get(), ZPoint{editor->Origin.x + local.x, editor->Origin.y + local.y});
    }
    // Returns a copy, so a test can sort it without disturbing the editor's own list.
    std::vector<double> Snaps(ZDoubleArray& a) const {
        return std::vector<double>(a.Data(), a.Data() + a.Count());
    }
};

// The label spacing of 60 fits five times into 301 pixels, which gives the 20% steps.
TEST_F(GraphPaint, EvenlySpacedLabelsAndLines) {
    RecordingSoftwareDrawer d(editor);
    editor->axisFlags &= (uint8_t)~ZGraphEditor::kGridY;
    editor->Paint(&d);
    // X: both ends, then four labels centred at 101, 161, 221, 281.
    ASSERT_GE(d.texts.size(), 6u);
    EXPECT_EQ(d.texts[0].text, "0.00%");
    EXPECT_EQ(d.texts[1].text, "100.0%");
    const char* inner[] = {"20.0%", "40.0%", "60.0%", "80.0%"};
    for (int32_t i = 0; i < 4; ++i) {
        // Integer division drops the remainder: for i = 1, 301 x 2 / 5 = 120, so the label is
        // centred at 161. Its box reaches 60 pixels to each side and starts one pixel below the
        // plot.
        const int32_t x = 41 + 301 * (i + 1) / 5;
        EXPECT_EQ(d.texts[2 + i].text, inner[i]);
        EXPECT_EQ(d.texts[2 + i].rect, (ZRect{x - 60, 134, x + 60, 150}));
    }
    // 5 x 4 x 2 = 40 line intervals: 39 lines, every fourth major.
    const std::vector<ZRect> lines = VerticalLines(d);
    ASSERT_EQ(lines.size(), 39u);
    // 301 / 40 is 7, so the first line is at 48. The fourth is at 41 + 1204 / 40 = 71, computed
    // from the whole width so that rounding does not add up.
    EXPECT_EQ(lines[0].left, 41 + 301 / 40);
    EXPECT_EQ(lines[3].left, 41 + 301 * 4 / 40);
    EXPECT_EQ(editor->SnapX(0.3), 0.3); // evenly spaced lines add no snap positions
    // The left axis: bottom, top, then labels between.
    const std::vector<std::string> texts = d.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "50.0%"), texts.end());
}

// The grid puts lines every 10% and labels at 0, 50 and 100%. The two passes differ in the axis
// lines, which stand in for the grid's own lines at both ends.
TEST_F(GraphPaint, GridLabelsAndLinesRecordSnapPositions) {
    ZGraphGrid grid(0, 100, 50);
    editor->xGrid = &grid;
    editor->axisFlags &= (uint8_t)~ZGraphEditor::kGridY;
    {
        // Each pass has its own drawer, so lines recorded in the first are not counted again in
        // the second.
        RecordingSoftwareDrawer d(editor);
        editor->Paint(&d);
        // With axis lines, the first and last labels draw no line: the 50%
        // line and eight unlabelled ones.
        EXPECT_EQ(VerticalLines(d).size(), 9u);
        std::vector<double> snaps = Snaps(editor->snapX);
        ASSERT_EQ(snaps.size(), 9u);
        // The labelled line is recorded before the unlabelled ones, so the list is not in
        // ascending order.
        EXPECT_DOUBLE_EQ(snaps[0], 0.5);
        EXPECT_DOUBLE_EQ(editor->SnapX(0.33), 0.3);
        // 0.96 is nearer to 1 than to the line at 0.9. The end attracts although no line was
        // recorded there.
        EXPECT_DOUBLE_EQ(editor->SnapX(0.96), 1);
    }
    editor->axisFlags &= (uint8_t)~ZGraphEditor::kAxisLines;
    {
        RecordingSoftwareDrawer d(editor);
        editor->Paint(&d);
        // The nine lines from before plus those of the labels at 0 and 100%.
        EXPECT_EQ(VerticalLines(d).size(), 11u);
    }
    // The grid is a local that ends with this test, while the editor belongs to the fixture.
    editor->xGrid = nullptr;
}

// The ticks are half the range apart and the default of four subdivisions splits each gap into
// steps of 0.125.
TEST_F(GraphPaint, UnlabelledGridsAreSubdividedBetweenLabels) {
    ZGraphGrid grid(ZGraphGrid::kEmpty);
    for (double v : {0.0, 0.5, 1.0})
        grid.AddTick(v, ZCaptionPtr("x", ZAxisLabel::kTextLayout));
    editor->xGrid = &grid;
    // Without axis lines the labels at 0 and 1 draw their own lines and record their positions as
    // well.
    editor->axisFlags &= (uint8_t) ~(ZGraphEditor::kGridY | ZGraphEditor::kAxisLines);
    RecordingSoftwareDrawer d(editor);
    editor->Paint(&d);
    // Three label lines and three subdivisions in each of the two intervals.
    EXPECT_EQ(VerticalLines(d).size(), 9u);
    std::vector<double> snaps = Snaps(editor->snapX);
    // Positions are recorded in drawing order. Once sorted they can be compared exactly, because
    // multiples of 1/8 have no rounding error in binary.
    std::sort(snaps.begin(), snaps.end());
    EXPECT_EQ(snaps, (std::vector<double>{0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}));
    editor->xGrid = nullptr;
}

TEST_F(GraphPaint, AnUnusableGridFallsBackToEvenLabels) {
    ZGraphGrid grid(0, 100, 50);
    editor->xGrid = &grid;
    // This view lies between the grid's lines at 0.4 and 0.5, so the grid has nothing to show in
    // it. The first label is then the start of the view, 41.1%.
    editor->xStart.Set(0.411), editor->xEnd.Set(0.419);
    RecordingSoftwareDrawer d(editor);
    editor->Paint(&d);
    ASSERT_FALSE(d.texts.empty());
    EXPECT_EQ(d.texts[0].text, "41.1%");
    editor->xGrid = nullptr;
}

// The default axis flags leave the right labels off and the test does not switch them on; setting
// rightGrid is enough.
TEST_F(GraphPaint, RightGridLabelsShowWithoutTheirFlag) {
    ZGraphGrid grid(ZGraphGrid::kEmpty);
    grid.AddTick(0, ZCaptionPtr("low", ZAxisLabel::kTextLayout));
    grid.AddTick(1, ZCaptionPtr("high", ZAxisLabel::kTextLayout));
    editor->rightGrid = &grid;
    RecordingSoftwareDrawer d(editor);
    editor->Paint(&d);
    const std::vector<std::string> texts = d.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "high"), texts.end());
    editor->rightGrid = nullptr;
}

// The ordinary layers paint from the last added to the first, 3 then 1, so the first added covers
// the others of its group. Layer 2 is on top and follows, and the hidden layer 4 is left out.
TEST_F(GraphPaint, LayersLastToFirstWithTheOnTopGroupAfter) {
    std::vector<int32_t> order;
    TestLayer a, b, c, hidden;
    a.tag = 1, b.tag = 2, c.tag = 3, hidden.tag = 4;
    b.flags |= kLayerOnTop;
    hidden.flags &= (uint8_t)~kLayerVisible;
    for (TestLayer* l : {&a, &b, &c, &hidden}) {
        l->order = &order;
        editor->AddLayer(l, false);
    }
    RecordingSoftwareDrawer d(editor);
    editor->Paint(&d);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(GraphPaint, CrosshairAndReadoutOnlyInsideThePlot) {
    editor->overlayFlags =
        ZGraphEditor::kCrossVertical | ZGraphEditor::kCrossHorizontal | ZGraphEditor::kReadout;
    // The evenly spaced line at 41 + 301 x 20 / 40 = 191 would have the same rectangle as the
    // vertical crosshair, so with grid lines on the search below could succeed without a
    // crosshair.
    editor->axisFlags &= (uint8_t) ~(ZGraphEditor::kGridX | ZGraphEditor::kGridY);
    // The middle of the plot: 150 of 300 pixels across and 64 of 128 up, hence 50% for both
    // values.
    MouseAt(ZPoint{191, 69});
    {
        RecordingSoftwareDrawer d(editor);
        editor->Paint(&d);
        EXPECT_NE(std::find(d.fills.begin(), d.fills.end(), ZRect{41, 69, 341, 69}), d.fills.end());
        EXPECT_NE(std::find(d.fills.begin(), d.fills.end(), ZRect{191, 5, 191, 133}), d.fills.end());
        ASSERT_FALSE(d.texts.empty());
        EXPECT_EQ(d.texts.back().text, "50.0%\n50.0%");
        // Below and right of the mouse by 20 pixels.
        EXPECT_EQ(d.texts.back().rect.left, 191 + 20 + 2);
        EXPECT_EQ(d.texts.back().rect.top, 69 + 20 + 2);
    }
    // Left of the plot's edge at 41, over the labels.
    MouseAt(ZPoint{20, 69});
    {
        RecordingSoftwareDrawer d(editor);
        editor->Paint(&d);
        EXPECT_EQ(std::find(d.fills.begin(), d.fills.end(), ZRect{41, 69, 341, 69}), d.fills.end());
        // The readout puts its two values on separate lines, so a text with a line break would be
        // the readout.
        for (const auto& t : d.texts)
            EXPECT_EQ(t.text.find('\n'), std::string::npos);
    }
}

TEST_F(GraphPaint, ALayersValueLabelReplacesTheReadout) {
    editor->overlayFlags = ZGraphEditor::kReadout;
    TestLayer layer;
    layer.labelText = "point 3";
    layer.editorToLabel = editor;
    editor->AddLayer(&layer, false);
    editor->valueLabelPosition = ZPoint{300, 120};
    // The mouse is inside the plot, so without the layer's label the readout would be drawn.
    MouseAt(ZPoint{191, 69});
    RecordingSoftwareDrawer d(editor);
    editor->Paint(&d);
    ASSERT_FALSE(d.texts.empty());
    EXPECT_EQ(d.texts.back().text, "point 3");
    // Flipped above and left of the anchor where it does not fit.
    const int32_t w = 7 * 7 + 4, h = 12 + 4;
    // Seven characters of 7 pixels plus 4 give a width of 53, and the height is 16. Right of 300
    // the box would reach 353 and below 120 it would reach 136, both past the plot, so it flips
    // both ways. The text is inset by 2 pixels.
    EXPECT_EQ(d.texts.back().rect, (ZRect{300 - w - 1 + 2, 120 - h - 1 + 2, 300 - 2 - 2, 120 - 2 - 2}));
}

// The failure is thrown while the left axis arranges its labels. Paint must report it through the
// hook, return normally and still paint the layer once.
TEST_F(GraphPaint, AFailingAxisIsContainedAndTheLayersStillPaint) {
    struct Failing : ZGraphGrid {
        Failing() : ZGraphGrid(kEmpty) {}
        bool Arrange(ZDrawer*, const ZRect&, int32_t, ZGraphLabels&, const ZGraphArrangeParameters&, double,
                     double, int32_t) override {
            throw std::runtime_error("broken");
        }
    } failing;
    // Static, so that the lambda can use it without a capture. It outlives the test body and is
    // therefore cleared first.
    static std::vector<std::string> reports;
    reports.clear();
    const ZUnknownExceptionHook before =
        SetUnknownExceptionHook([](const ZString& text) { reports.push_back(text.ToStdString()); });
    editor->leftGrid = &failing;
    TestLayer layer;
    editor->AddLayer(&layer, false);
    RecordingSoftwareDrawer d(editor);
    editor->Paint(&d);
    // The earlier hook is put back before the checks, so it is in place again whatever they find.
    SetUnknownExceptionHook(before);
    editor->leftGrid = nullptr;
    EXPECT_EQ(reports, (std::vector<std::string>{"SYSTEM EXCEPTION! ZGraphEditor::Paint axes"}));
    EXPECT_EQ(layer.paints, 1);
}

TEST_F(GraphPaint, ZoomRectangleWhileDragging) {
    editor->viewFlags |= ZGraphEditor::kZoomRectActive;
    // The drag runs left and upwards, so the end point supplies the left and top edges. The
    // painted rectangle must have its corners in order all the same.
    editor->gestureStartX = 0.5, editor->gestureStartY = 0.5;
    editor->gestureEndX = 0.25, editor->gestureEndY = 1;
    RecordingSoftwareDrawer d(editor);
    editor->Paint(&d);
    ASSERT_FALSE(d.fills.empty());
    const ZPointD a = editor->ValueToPixel(0.25, 1), b = editor->ValueToPixel(0.5, 0.5);
    EXPECT_EQ(d.fills.back(), (ZRect{(int32_t)std::lround(a.x), (int32_t)std::lround(a.y),
                                     (int32_t)std::lround(b.x), (int32_t)std::lround(b.y)}));
    const ZColor blue = d.GetColor(4);
    // The blue's alpha is scaled by 50 / 256 with rounding of its own: an alpha of 255 would give
    // 12800 / 256 = 50.
    EXPECT_EQ(d.fillColors.back().A(), (blue.A() * 50 + 50) / 256);
}

// --- The marker layer ---

TEST_F(GraphPaint, MarkerLinesFadeOutAndStayInsideTheView) {
    ZGraphMarkerLayer marker;
    editor->AddLayer(&marker, false);
    // The marker's position is in the editor's x units: 5 of 10 is half of 300 pixels, 41 + 150 =
    // 191.
    editor->xMin = 0, editor->xMax = 10;
    // Moves the marker from inside the event. The lines at 191 show that Paint reads the position
    // after OnBeforePaint has run.
    struct Counter : ZEventReceiver {
        int32_t n = 0;
        void On(ZNotifyEventArgs& args) {
            ++n;
            static_cast<ZGraphMarkerLayer*>(args.sender)->position = 5;
        }
    } counter;
    marker.OnBeforePaint.Connect(&counter, &Counter::On);
    // Both widths count the centre line: 3 to the left gives 191, 190 and 189, while 2 to the
    // right adds just 192.
    marker.leftWidth = 3, marker.rightWidth = 2;
    ZRecordingDrawer recorder(400, 300);
    marker.Paint(editor, &recorder);
    EXPECT_EQ(counter.n, 1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"LineF 191,133 191,5", "LineF 190,133 190,5",
                                                        "LineF 189,133 189,5", "LineF 192,133 192,5"}));
    recorder.calls.clear();
    marker.integerPosition = true;
    counter.n = 0;
    // Left connected, the handler would set the position back to 5 during the next paint.
    marker.OnBeforePaint.Disconnect(&counter);
    marker.position = 2.5;
    marker.leftWidth = marker.rightWidth = 1;
    marker.Paint(editor, &recorder);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Line 116,133 116,5"})); // 41 + 75 exactly
    recorder.calls.clear();
    // One position lies before the range 0 to 10 and one after it. Neither may draw a line, nor
    // may the marker with a count of 0 below.
    for (double outside : {-0.1, 10.5}) {
        marker.position = outside;
        marker.Paint(editor, &recorder);
    }
    marker.count = 0;
    marker.position = 5;
    marker.Paint(editor, &recorder);
    EXPECT_TRUE(recorder.calls.empty());
}

// The line at distance n from the centre has the centre's alpha divided by n + 1, with the
// fraction dropped. The drawer keeps just the pens, because positions are covered by the test
// above.
TEST_F(GraphPaint, MarkerAlphaDividesBySideDistance) {
    struct AlphaDrawer : ZRecordingDrawer {
        using ZRecordingDrawer::ZRecordingDrawer;
        void LineF(ZPointD, ZPointD, const ZPen& pen) override {
            alphas.push_back(pen.color.A());
            widths.push_back(pen.width);
        }
        std::vector<int32_t> alphas, widths;
    } drawer(400, 300);
    ZGraphMarkerLayer marker;
    editor->AddLayer(&marker, false);
    marker.position = 0.5;
    marker.leftWidth = 3;
    marker.thick = true;
    marker.Paint(editor, &drawer);
    // The expected alpha comes from the same resolver with factor 0.5, so the test does not depend
    // on the style's actual colour.
    const int32_t a = ResolveGraphColor(drawer.GetColor(1), marker.customColor, 0.5f).A();
    EXPECT_EQ(drawer.alphas, (std::vector<int32_t>{a, a / 2, a / 3}));
    EXPECT_EQ(drawer.widths, (std::vector<int32_t>{3, 3, 3}));
}

} // namespace graphpainttest
