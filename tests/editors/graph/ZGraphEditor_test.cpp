// The graph editor control: defaults, margins and plot, layers and their
// lifetimes, the mapping of value layers, zoom gestures, wheel and keys
// through the window system, cursors, help, state, snapping and the texts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ZException.h"
#include "envelope/ZGraphZoom.h"
#include "envelope/ZXMLSerializeContext.h"
#include "gui/tree/ZGuiServices.h"
#include "tests/editors/graph/GraphEditorFixture.h"
#include "tests/support/TestInput.h"

namespace grapheditortest {

using graphtest::GraphEditorTest;
using graphtest::TestLayer;

// These values are what the other tests build on, such as the label spacings and the flags behind
// the default margins.
TEST_F(GraphEditorTest, Defaults) {
    EXPECT_EQ(editor->viewFlags, 0xFC);
    EXPECT_EQ(editor->axisFlags, 0xFE);
    EXPECT_EQ(editor->overlayFlags, 0);
    EXPECT_EQ(editor->xLabelSpacing, 60);
    EXPECT_EQ(editor->yLabelSpacing, 30);
    EXPECT_EQ(editor->xSubdivisions, 4);
    EXPECT_EQ(editor->ySubdivisions, 4);
    // Edges are inclusive, so right and bottom at -1 mean an empty plot, the state before the
    // first layout.
    EXPECT_EQ(editor->plot, (ZRect{0, 0, -1, -1}));
    ASSERT_NE(editor->GetZoomerX(), nullptr);
    EXPECT_TRUE(editor->GetZoomerX()->name.Equals(ZString("ZoomerX")));
    EXPECT_TRUE(editor->GetZoomerY()->name.Equals(ZString("ZoomerY")));
    EXPECT_TRUE(editor->GetZoomerX()->IsHorizontal());
    EXPECT_FALSE(editor->GetZoomerY()->IsHorizontal());
    EXPECT_DOUBLE_EQ(editor->GetZoomerX()->minPageSize, 1e-8);
    uint8_t bits = 0;
    EXPECT_EQ(editor->GetResizable(&bits), 3);
    EXPECT_TRUE(editor->HasClassHelp());
}

// Axis lines or any labels give all four sides 5 pixels. Labels then widen their own side: 41 at
// the left or right, 17 at the bottom. With neither, the plot takes the whole client rectangle.
TEST_F(GraphEditorTest, MarginsByFlags) {
    struct Case {
        uint8_t view, axis;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {0xFC, 0xFE, 41, 5, 5, 17},       // the defaults
        {0x3C, 0x7E, 0, 0, 0, 0},         // no labels, no axis lines
        {0x3C, 0xFE, 5, 5, 5, 5},         // axis lines only
        {0x3C | 0x40, 0x7E, 5, 5, 5, 17}, // X labels only
        {0x3C, 0x7F, 5, 5, 41, 5},        // right labels only
        {0xFC, 0xFF, 41, 5, 41, 17},      // all labels
    };
    for (const Case& c : cases) {
        editor->viewFlags = c.view;
        editor->axisFlags = c.axis;
        int32_t l, t, r, b;
        editor->GetPlotMargins(l, t, r, b);
        EXPECT_EQ((std::vector<int32_t>{l, t, r, b}),
                  (std::vector<int32_t>{c.left, c.top, c.right, c.bottom}))
            << (int)c.view << " " << (int)c.axis;
    }
}

// The client edges less the margins give the plot: 199 - 5 = 194 and 99 - 17 = 82. The frame lies
// 2 pixels outside it. The layer area shares the frame's left and bottom edges but runs to the
// client's top and right edges.
TEST_F(GraphEditorTest, PlotFollowsTheClientRectangle) {
    ShowAt(ZPoint{300, 200});
    UseClient(ZRect{0, 0, 199, 99});
    EXPECT_EQ(editor->plot, (ZRect{41, 5, 194, 82}));
    EXPECT_EQ(editor->frame, (ZRect{39, 3, 196, 84}));
    EXPECT_EQ(editor->layerArea, (ZRect{39, 0, 199, 84}));
    editor->viewFlags = 0x3C;
    editor->axisFlags = 0x7E;
    // The plot is worked out when the client rectangle is set, so the changed flags need a second
    // call to take effect.
    UseClient(ZRect{0, 0, 199, 99});
    EXPECT_EQ(editor->plot, (ZRect{0, 0, 199, 99}));
}

// The size is the margins plus a content size. That is 60 x 30 without layers, and the minimum of
// the larger layer, 150 x 80, once it is added.
TEST_F(GraphEditorTest, MeasuredContent) {
    TestLayer layer;
    struct Sized : TestLayer {
        void GetMinimumSize(ZSize& size, ZGraphEditor*) override { size = ZSize{150, 80}; }
    } big;
    int32_t w = 0, h = 0;
    editor->MeasureContent(w, h);
    EXPECT_EQ(w, 41 + 5 + 60);
    EXPECT_EQ(h, 5 + 17 + 30);
    editor->AddLayer(&layer, false);
    editor->AddLayer(&big, false);
    editor->MeasureContent(w, h);
    EXPECT_EQ(w, 41 + 5 + 150);
    EXPECT_EQ(h, 5 + 17 + 80);
}

// --- Layers ---

TEST(GraphLayerColor, Table) {
    // style is the drawing style's colour, custom the layer's own, and factor scales the alpha.
    struct Case {
        uint32_t style, custom;
        float factor;
        uint32_t expected;
    };
    // A custom colour with alpha 0 selects the style colour. Otherwise the custom red, green and
    // blue are kept, and the alpha is (custom alpha x factor + 1) x style alpha / 256. In the
    // fourth row this is 129 x 192 / 256 = 96. The result is held between 1 and 255: 0x80 x 8 is
    // capped, and a factor of 0 still gives 1.
    const Case cases[] = {
        {0xC0102030, 0x00FFFFFF, 1.0f, 0xC0102030}, // the style colour
        {0xC0102030, 0x00FFFFFF, 0.5f, 0x60102030}, // its alpha scaled
        {0xFF102030, 0x80FF0000, 1.0f, 0x80FF0000}, // (128 + 1) x 255 / 256 = 128
        {0xC0102030, 0x80FF0000, 1.0f, ((129u * 0xC0 / 256) << 24) | 0xFF0000},
        {0xC0102030, 0x00FFFFFF, 0.0f, 0x01102030}, // never transparent
        {0xFF102030, 0x40FF0000, 0.0f, 0x01FF0000}, // (0 + 1) x 255 / 256 = 0 -> 1
        {0xFF102030, 0xFF00FF00, 4.0f, 0xFF00FF00}, // capped at 255
        {0x80102030, 0x00FFFFFF, 8.0f, 0xFF102030},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveGraphColor(ZColor(c.style), ZColor(c.custom), c.factor).value, c.expected)
            << std::hex << c.style << " " << c.custom << " " << c.factor;
}

// A value layer has its own range, which it maps onto the plot, and takes in the editor's zoom per
// axis as its flags say.
TEST_F(GraphEditorTest, ValueLayerMappingFollowsZoomOnlyWhereFlagged) {
    ShowAt(ZPoint{300, 200});
    UseClient(ZRect{0, 0, 240, 125}); // plot 41..235 x 5..108
    TestLayer layer;
    layer.minX = 10, layer.maxX = 20, layer.minY = -1, layer.maxY = 1;
    // The mapping is ready right after this call, so range and plot have to be set before it.
    editor->AddLayer(&layer, false);
    EXPECT_DOUBLE_EQ(layer.ToPixelX(10), 41);
    EXPECT_DOUBLE_EQ(layer.ToPixelX(20), 235);
    EXPECT_DOUBLE_EQ(layer.ToPixelY(-1), 108);
    EXPECT_DOUBLE_EQ(layer.ToPixelY(1), 5);
    // The plot is 194 pixels wide, so 97 pixels from its left edge is the middle of 10 to 20.
    EXPECT_DOUBLE_EQ(layer.ToValueX(41 + 97), 15);
    EXPECT_DOUBLE_EQ(layer.xRangeReciprocal, 0.1);
    EXPECT_DOUBLE_EQ(layer.yRangeReciprocal, 0.5);

    // Shows the right half in x and the lower half in y, so the left edge becomes 15 and the top
    // edge 0. The layer keeps its mapping until UpdateMapping is called.
    editor->xStart.Set(0.5), editor->xEnd.Set(1), editor->yStart.Set(0), editor->yEnd.Set(0.5);
    layer.UpdateMapping(editor);
    EXPECT_DOUBLE_EQ(layer.ToPixelX(15), 41);
    EXPECT_DOUBLE_EQ(layer.ToPixelY(0), 5);

    // Without the zoom flags the layer spans its full range again, although the editor is still
    // zoomed in.
    layer.flags &= (uint8_t) ~(kLayerZoomX | kLayerZoomY);
    layer.UpdateMapping(editor);
    EXPECT_DOUBLE_EQ(layer.ToPixelX(10), 41);
    EXPECT_DOUBLE_EQ(layer.ToPixelY(1), 5);
}

// The second argument of AddLayer asks for the layer's default range to be adopted, which the
// editor does for the first layer and not for the second.
TEST_F(GraphEditorTest, DefaultRangeIsAdoptedByTheFirstLayerOnly) {
    struct Ranged : TestLayer {
        void GetDefaultRange(double& a, double& b, double& c, double& d) override {
            a = 2, b = 4, c = -3, d = 3;
        }
    } first, second;
    TestLayer plain;
    double a, b, c, d;
    plain.GetDefaultRange(a, b, c, d);
    EXPECT_EQ((std::vector<double>{a, b, c, d}), (std::vector<double>{0, 1, 0, 1}));
    editor->AddLayer(&first, true);
    EXPECT_EQ((std::vector<double>{editor->xMin, editor->xMax, editor->leftMin, editor->leftMax}),
              (std::vector<double>{2, 4, -3, 3}));
    // Both layers offer 2 as the lower end, so the value is changed first; a second adoption would
    // bring the 2 back.
    editor->xMin = 0;
    editor->AddLayer(&second, true);
    EXPECT_EQ(editor->xMin, 0);
}

// Layer and editor point at each other, so whichever is destroyed first has to clear the other's
// reference. Both orders are tested, with an overlay control involved.
TEST_F(GraphEditorTest, LayersDetachWhicheverGoesFirst) {
    auto early = std::make_unique<TestLayer>();
    auto late = std::make_unique<TestLayer>();
    late->flags |= kLayerOverlay;
    editor->AddLayer(early.get(), false);
    editor->AddLayer(late.get(), false);
    ASSERT_NE(late->overlay, nullptr);
    EXPECT_EQ(late->overlay->GetParent(), editor);
    // Counted while the late layer's overlay is among the children, so that its removal shows up
    // as one less.
    const size_t children = editor->GetChildren().size();
    early.reset();
    ASSERT_EQ(editor->GetLayers().size(), 1u);
    late.reset(); // destroys its overlay control with it
    EXPECT_TRUE(editor->GetLayers().empty());
    EXPECT_EQ(editor->GetChildren().size(), children - 1);

    // Lives on the stack and outlasts the second editor, which must therefore reset the layer's
    // pointers to itself and to the overlay.
    TestLayer survivor;
    survivor.flags |= kLayerOverlay;
    auto* other = new ZGraphEditor(window.get(), testsupport::N("Other"));
    other->AddLayer(&survivor, false);
    delete other; // the overlay goes with the editor's children
    EXPECT_EQ(survivor.editor, nullptr);
    EXPECT_EQ(survivor.overlay, nullptr);
}

// The overlay is created or left out at the moment a layer is added, so the setting is switched
// between the two calls.
TEST_F(GraphEditorTest, OverlayControlsOnlyInSoftwareDrawing) {
    TestLayer gpu, software;
    gpu.flags |= kLayerOverlay;
    software.flags |= kLayerOverlay;
    GlobalSettings().enableOpenGL = 1;
    editor->AddLayer(&gpu, false);
    EXPECT_EQ(gpu.overlay, nullptr);
    GlobalSettings().enableOpenGL = 0;
    editor->AddLayer(&software, false);
    EXPECT_NE(software.overlay, nullptr);
    // Removal destroys the overlay and clears both of the layer's pointers.
    editor->RemoveLayer(&software, true);
    EXPECT_EQ(software.overlay, nullptr);
    EXPECT_EQ(software.editor, nullptr);
    editor->RemoveLayer(&software, true); // not in the list: nothing
    // The layer added under OpenGL is still in the list.
    EXPECT_EQ(editor->GetLayers().size(), 1u);
}

// The second argument of Attach says whether the layer owns the object. Owned, it is destroyed
// with the layer; otherwise it stays with the caller.
TEST(GraphLayerAttachment, OwnedObjectGoesWithTheLayer) {
    // Adds one to the caller's counter on destruction, so the counter has to outlive the object.
    struct Counted {
        explicit Counted(int32_t& n) : n(n) {}
        ~Counted() { ++n; }
        int32_t& n;
    };
    int32_t destroyed = 0;
    {
        TestLayer layer;
        layer.Attach(new Counted(destroyed), true);
    }
    EXPECT_EQ(destroyed, 1);
    Counted kept(destroyed);
    {
        TestLayer layer;
        layer.Attach(&kept, false);
    }
    // Still 1: the second layer is gone and kept is still alive.
    EXPECT_EQ(destroyed, 1);
}

// --- Zoom gestures and input ---

class GraphInput : public GraphEditorTest {
protected:
    // The width check makes sure that the fractions used by the tests fall on clearly different
    // pixels.
    void SetUp() override {
        GraphEditorTest::SetUp();
        ShowAt(ZPoint{400, 300});
        ASSERT_GT(editor->plot.right - editor->plot.left, 100);
    }
    testsupport::TestInput Input() { return testsupport::TestInput(*headless, window.get()); }
};

// The drag's two corners become the new view on both axes, and the Y zoomer has to agree with it.
TEST_F(GraphInput, AltDragZoomsIntoTheRectangle) {
    const ZPoint from = At(0.2, 0.3), to = At(0.6, 0.9);
    // The mouse stands on whole pixels, so the exact fractions are read back from the points
    // instead of taking 0.2 or 0.9. They are taken before the drag, as the zoom changes what a
    // pixel stands for.
    const double x1 = editor->FractionX(Local(from)), x2 = editor->FractionX(Local(to));
    const double y1 = editor->FractionY(Local(from)), y2 = editor->FractionY(Local(to));
    Input().Drag(from, to, 4, kModifierAlt);
    EXPECT_DOUBLE_EQ(editor->xStart.Get(), x1);
    EXPECT_DOUBLE_EQ(editor->xEnd.Get(), x2);
    EXPECT_NEAR(editor->yStart.Get(), y1, 1e-12);
    EXPECT_NEAR(editor->yEnd.Get(), y2, 1e-12);
    // The Y zoomer counts from the top, so its position is 1 minus the upper end of the view:
    // about 0.1 for an end near 0.9.
    EXPECT_NEAR(editor->GetZoomerY()->position.Get(), 1 - y2, 1e-12);
    EXPECT_NEAR(editor->GetZoomerY()->pageSize.Get(), y2 - y1, 1e-12);
    EXPECT_NEAR(x1, 0.2, 0.01);
    EXPECT_NEAR(y2, 0.9, 0.01);
    // The release has to end the gesture as well as apply it.
    EXPECT_EQ(editor->viewFlags & (ZGraphEditor::kZoomRectActive | ZGraphEditor::kPanActive), 0);
}

// The rectangle grows and shrinks back to a point. Releasing it then must not zoom to a view of no
// size.
TEST_F(GraphInput, ADragBackToItsStartChangesNothing) {
    const ZPoint p = At(0.5, 0.5);
    auto input = Input();
    input.Press(p, kModifierAlt);
    // The gesture is active from the press on, before any movement.
    EXPECT_TRUE(editor->viewFlags & ZGraphEditor::kZoomRectActive);
    input.MoveTo(At(0.7, 0.7), kButtonLeft | kModifierAlt);
    input.MoveTo(p, kButtonLeft | kModifierAlt);
    input.Release(p, kModifierAlt);
    EXPECT_DOUBLE_EQ(XSize(), 1);
    EXPECT_DOUBLE_EQ(YSize(), 1);
    // Outside the plot no gesture starts.
    input.Press(ZPoint{editor->Origin.x + 2, editor->Origin.y + 2}, kModifierAlt);
    EXPECT_EQ(editor->viewFlags & ZGraphEditor::kZoomRectActive, 0);
}

// The view moves against the drag, so the graph follows the mouse: dragging left makes dx negative
// and raises the start of x.
TEST_F(GraphInput, AltCtrlDragPans) {
    // Two steps shrink the view to 0.64 of the range. At full size there would be no room to pan.
    Wheel(At(0.5, 0.5), 120);
    Wheel(At(0.5, 0.5), 120);
    const double x0 = editor->xStart.Get(), y0 = editor->yStart.Get();
    const ZPoint from = At(0.5, 0.5), to = At(0.45, 0.55);
    // Measured before the pan, because FractionX and FractionY depend on the view that the drag
    // moves.
    const double dx = editor->FractionX(Local(to)) - editor->FractionX(Local(from));
    const double dy = editor->FractionY(Local(to)) - editor->FractionY(Local(from));
    auto input = Input();
    input.Press(from, kModifierAlt | kModifierCtrl);
    EXPECT_TRUE(editor->viewFlags & ZGraphEditor::kPanActive);
    EXPECT_EQ(editor->GetCursorAt(Local(from), nullptr), 9);
    input.MoveTo(to, kButtonLeft | kModifierAlt | kModifierCtrl);
    input.Release(to, kModifierAlt | kModifierCtrl);
    EXPECT_NEAR(editor->xStart.Get(), x0 - dx, 1e-9);
    EXPECT_NEAR(editor->yStart.Get(), y0 - dy, 1e-9);
    EXPECT_EQ(editor->viewFlags & ZGraphEditor::kPanActive, 0);
}

// A right double click zooms in by 0.8 and a left one undoes it: 0.8 / 0.8 = 1.
TEST_F(GraphInput, AltDoubleClicksZoom) {
    const ZPoint p = At(0.5, 0.5);
    Mouse(EventRightDoubleClick, p, kButtonRight | kModifierAlt);
    EXPECT_NEAR(XSize(), 0.8, 1e-12);
    EXPECT_NEAR(YSize(), 0.8, 1e-12);
    Mouse(EventLeftDoubleClick, p, kButtonLeft | kModifierAlt);
    EXPECT_NEAR(XSize(), 1, 1e-12);
    // With another modifier too, nothing.
    Mouse(EventRightDoubleClick, p, kButtonRight | kModifierAlt | kModifierShift);
    EXPECT_NEAR(XSize(), 1, 1e-12);
}

// One event is one step whatever its delta; just the sign counts. The cases build on each other: 1
// to 0.8, to 0.64, back to 0.8 and back to 1, where it ends although the delta is -360.
TEST_F(GraphInput, WheelDeltas) {
    struct Case {
        int32_t delta;
        uint8_t modifiers;
        double xSize, ySize;
    };
    const Case cases[] = {{240, 0, 0.8, 0.8}, {1, 0, 0.64, 0.64}, {-1, 0, 0.8, 0.8}, {-360, 0, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Wheel(At(0.5, 0.5), c.delta, c.modifiers), 1) << c.delta;
        EXPECT_NEAR(XSize(), c.xSize, 1e-12) << c.delta;
        EXPECT_NEAR(YSize(), c.ySize, 1e-12) << c.delta;
    }
}

// Shift scrolls x and Ctrl scrolls y; with both held, Shift wins. The size must stay the same
// throughout.
TEST_F(GraphInput, WheelWithModifiersScrolls) {
    // Four steps give 0.8 to the fourth power, 0.4096. Zooming at the middle leaves room on both
    // sides, so each scroll can move the view.
    for (int32_t i = 0; i < 4; ++i)
        Wheel(At(0.5, 0.5), 120);
    struct Case {
        int32_t delta;
        uint8_t modifiers;
        bool xMoves, yMoves;
    };
    const Case cases[] = {{120, kModifierShift, true, false},
                          {-240, kModifierShift | kModifierCtrl, true, false},
                          {120, kModifierCtrl, false, true},
                          {-1, kModifierCtrl, false, true}};
    for (const Case& c : cases) {
        const double x = editor->xStart.Get(), y = editor->yStart.Get();
        Wheel(At(0.5, 0.5), c.delta, c.modifiers);
        EXPECT_EQ(editor->xStart.Get() != x, c.xMoves) << c.delta << " " << (int)c.modifiers;
        EXPECT_EQ(editor->yStart.Get() != y, c.yMoves) << c.delta << " " << (int)c.modifiers;
        EXPECT_NEAR(XSize(), 0.4096, 1e-9);
    }
    // Towards the start for positive steps.
    const double x = editor->xStart.Get();
    Wheel(At(0.5, 0.5), 120, kModifierShift);
    EXPECT_LT(editor->xStart.Get(), x);
}

// A lock holds back a zoom over the plot, which is meant for both axes, but not one made over the
// labels of the locked axis itself.
TEST_F(GraphInput, ZoomOverTheLabelsTakesOneAxisEvenWhenLocked) {
    editor->GetZoomerY()->locked.Set(true);
    // Ten pixels left of the plot, over the left axis labels.
    const ZPoint overLeftLabels{editor->Origin.x + editor->plot.left - 10, At(0.5, 0.5).y};
    Wheel(overLeftLabels, 120);
    EXPECT_NEAR(YSize(), 0.8, 1e-12);
    EXPECT_NEAR(XSize(), 1, 1e-12);
    // Locked, the Y zoomer ignores a zoom over the plot.
    Wheel(At(0.5, 0.5), 120);
    // Y keeps the 0.8 it got over its labels, while x takes this step alone.
    EXPECT_NEAR(YSize(), 0.8, 1e-12);
    EXPECT_NEAR(XSize(), 0.8, 1e-12);
    const ZPoint belowPlot{At(0.5, 0.5).x, editor->Origin.y + editor->plot.bottom + 6};
    editor->GetZoomerX()->locked.Set(true);
    Wheel(belowPlot, 120);
    // The second x step, 0.8 x 0.8, in spite of the lock just set.
    EXPECT_NEAR(XSize(), 0.64, 1e-12);
    EXPECT_NEAR(YSize(), 0.8, 1e-12);
}

// Up raises the start of the y view, although the Y zoomer's own position, counted from the top,
// goes down. The release of a key must be reported as handled too.
TEST_F(GraphInput, ArrowKeysScrollTheZoomers) {
    // Three steps leave a view of 0.512 of the range, so there is room to scroll in all four
    // directions.
    for (int32_t i = 0; i < 3; ++i)
        Wheel(At(0.5, 0.5), 120);
    // The keys are sent through the window system, so the editor needs the focus to receive them.
    editor->SetFocus();
    struct Case {
        int32_t key;
        int32_t xDirection, yDirection; // sign of the start's change
    };
    const Case cases[] = {{kKeyLeft, -1, 0}, {kKeyRight, 1, 0}, {kKeyUp, 0, 1}, {kKeyDown, 0, -1}};
    for (const Case& c : cases) {
        const double x = editor->xStart.Get(), y = editor->yStart.Get();
        EXPECT_EQ(Key(EventKeyDown, c.key), 1) << c.key;
        // Gives 1, 0 or -1 for a start that rose, stayed or fell.
        EXPECT_EQ((editor->xStart.Get() > x) - (editor->xStart.Get() < x), c.xDirection) << c.key;
        EXPECT_EQ((editor->yStart.Get() > y) - (editor->yStart.Get() < y), c.yDirection) << c.key;
        EXPECT_EQ(Key(EventKeyUp, c.key), 1) << c.key;
    }
}

// Events go to the layers in the order they were added. Hidden and disabled ones are passed over,
// and the first that answers 1 ends the round, so neither the later layer nor the editor acts.
TEST_F(GraphInput, LayersTakeEventsFirst) {
    TestLayer hidden, disabled, taker, after;
    hidden.flags &= (uint8_t)~kLayerVisible;
    disabled.flags &= (uint8_t)~kLayerEnabled;
    taker.answer = 1;
    for (TestLayer* l : {&hidden, &disabled, &taker, &after})
        editor->AddLayer(l, false);
    EXPECT_EQ(Wheel(At(0.5, 0.5), 120), 1);
    EXPECT_NEAR(XSize(), 1, 1e-12); // the layer kept the editor from zooming
    EXPECT_TRUE(hidden.events.empty());
    EXPECT_TRUE(disabled.events.empty());
    ASSERT_FALSE(taker.events.empty());
    // Other events may have come before the wheel, so just the last one is compared.
    EXPECT_EQ(taker.events.back(), EventMouseWheel);
    EXPECT_TRUE(after.events.empty());
    // An Alt press is the editor's before any layer sees it.
    Input().Press(At(0.5, 0.5), kModifierAlt);
    // The last event is still the wheel, so the press did not reach the layer.
    EXPECT_EQ(taker.events.back(), EventMouseWheel);
}

TEST_F(GraphInput, APlotUnderTwoPixelsTakesNoInputAndPaintsNothing) {
    TestLayer layer;
    layer.answer = 1;
    editor->AddLayer(&layer, false);
    // With the default margins the first client leaves a plot from 41 to 46 - 5 = 41, one pixel
    // wide. The second leaves one from 5 to 22 - 17 = 5, one pixel high.
    for (ZRect client : {ZRect{0, 0, 46, 100}, ZRect{0, 0, 100, 22}}) {
        UseClient(client);
        ASSERT_TRUE(editor->IsPlotEmpty());
        ZInputEvent event;
        event.code = EventLeftDown;
        // The single pixel column and row that is left, so the event is refused for the plot's
        // size and not for its place.
        event.point = ZPoint{editor->Origin.x + 41, editor->Origin.y + 5};
        editor->OnEvent(event);
        EXPECT_TRUE(layer.events.empty());
        graphtest::RecordingSoftwareDrawer drawer(editor);
        editor->Paint(&drawer);
        EXPECT_EQ(layer.paints, 0);
        EXPECT_TRUE(drawer.fills.empty());
        // The distance between the plot's edges is 0 in one direction, so the mapping must not
        // divide by it.
        EXPECT_TRUE(std::isfinite(layer.xPixelsPerUnit) && std::isfinite(layer.xUnitsPerPixel));
    }
}

// Outside a gesture the cursor follows from the modifiers held, the place and the layer's wish.
TEST_F(GraphInput, Cursors) {
    TestLayer layer;
    editor->AddLayer(&layer, false);
    const ZPoint inside = Local(At(0.5, 0.5));
    struct Case {
        uint8_t modifiers;
        int32_t layerCursor;
        ZPoint point;
        int32_t expected;
    };
    const ZPoint left{editor->plot.left - 5, inside.y}, below{inside.x, editor->plot.bottom + 5};
    // A layer cursor of -1 means that the layer has no wish, while 14 is passed through. Over the
    // labels the cursor is 11 or 12 for the axis below the mouse, and holding Alt and Shift does
    // not change that.
    const Case cases[] = {{0, 14, inside, 14},
                          {kModifierAlt, -1, inside, 2},
                          {kModifierAlt | kModifierCtrl, -1, inside, 9},
                          {kModifierAlt | kModifierShift, -1, left, 11},
                          {0, -1, left, 11},
                          {0, -1, below, 12}};
    for (const Case& c : cases) {
        layer.cursor = c.layerCursor;
        headless->inputState = c.modifiers;
        EXPECT_EQ(editor->GetCursorAt(c.point, nullptr), c.expected)
            << (int)c.modifiers << " " << c.layerCursor;
    }
    headless->inputState = kModifierAlt | kModifierCtrl;
    // With zooming in x switched off, panning keeps its cursor but Alt no longer offers the zoom
    // rectangle.
    editor->viewFlags &= (uint8_t)~ZGraphEditor::kZoomX;
    EXPECT_EQ(editor->GetCursorAt(inside, nullptr), 9);
    headless->inputState = kModifierAlt;
    EXPECT_NE(editor->GetCursorAt(inside, nullptr), 2);
    headless->inputState = 0;
    // Once a rectangle is being dragged its cursor stays, even with no modifier held and x zooming
    // off.
    editor->viewFlags |= ZGraphEditor::kZoomRectActive;
    EXPECT_EQ(editor->GetCursorAt(inside, nullptr), 2);
}

// --- Help, reset, state ---

TEST_F(GraphEditorTest, HelpWithTheLayersHelp) {
    // One layer with help, one without and one hidden; just the first may add to the text.
    TestLayer named, silent, hidden;
    named.helpName = "Curve";
    hidden.helpName = "Hidden";
    hidden.flags &= (uint8_t)~kLayerVisible;
    for (TestLayer* l : {&named, &silent, &hidden})
        editor->AddLayer(l, false);
    ZXMLItem help;
    editor->WriteHelp(help);
    EXPECT_EQ(help.GetAttributeText(ZHashedName("controlname")).ToStdString(), "Graph editor");
    EXPECT_EQ(help.GetAttributeText(ZHashedName("control")).ToStdString(),
              "Graph editor will show and edit one or more graphs.");
    // With both zoom directions on there are four items. Switching off kZoomY below leaves one.
    EXPECT_EQ(help.CountItemsNamed(ZString("controlitem")), 4);
    EXPECT_EQ(help.GetAttributeText(ZHashedName("info")).ToStdString(),
              "<header1>Curve</header1>Shows a curve. <li>Click to add a point.</li>");

    editor->viewFlags &= (uint8_t)~ZGraphEditor::kZoomY;
    ZXMLItem one;
    editor->WriteHelp(one);
    EXPECT_EQ(one.CountItemsNamed(ZString("controlitem")), 1);
}

// The event fires once per reset, however many layers there are, and each of the two layers is
// reset.
TEST_F(GraphEditorTest, ResetRunsTheEventThenTheLayers) {
    struct Counter : ZEventReceiver {
        int32_t n = 0;
        void On(ZNotifyEventArgs&) { ++n; }
    } counter;
    editor->OnReset.Connect(&counter, &Counter::On);
    TestLayer a, b;
    editor->AddLayer(&a, false);
    editor->AddLayer(&b, false);
    editor->ResetToDefaultState();
    EXPECT_EQ(counter.n, 1);
    EXPECT_EQ(a.resets + b.resets, 2);
}

// Document raises the OnExecute event in both modes, but in mode 2 it leaves the layers out. So
// the counter sees two runs and the layer one.
TEST_F(GraphEditorTest, DocumentationRunsTheLayersUnlessInTheIntroduction) {
    // The run's page count as the documentation service keeps it.
    struct Depths : ZDocumentationService {
        std::vector<std::pair<ZDocumentationGenerator*, int32_t>> steps;
        int32_t depth = 0;
        // Keeps each step in order and the running depth, which a layer reads while it documents.
        void StepDepth(ZDocumentationGenerator* run, int32_t step) override {
            steps.emplace_back(run, step);
            depth += step;
        }
    } depths;
    ZDocumentationService::Set(&depths);
    struct Documented : TestLayer {
        explicit Documented(const Depths& d) : depths(d) {}
        void Document(ZGraphEditor*, ZDocumentationGenerator* run) override {
            runs.push_back(run);
            // Remembers the depth at the time of the call; afterwards it is back at 0 and would
            // show nothing.
            seen.push_back(depths.depth);
            if (fail) throw ZException(ZString("layer failed"));
        }
        const Depths& depths;
        std::vector<ZDocumentationGenerator*> runs;
        std::vector<int32_t> seen;
        bool fail = false;
    } layer(depths);
    struct Counter : ZEventReceiver {
        std::vector<intptr_t> runs;
        void On(ZControlEventArgs& args) { runs.push_back(args.argument); }
    } counter;
    editor->OnExecute.Connect(&counter, &Counter::On);
    editor->AddLayer(&layer, false);
    // The run is only handed on: any address serves.
    int32_t marker = 0;
    auto* run = reinterpret_cast<ZDocumentationGenerator*>(&marker);
    for (int32_t mode : {1, 2}) {
        manager->documentationMode = mode;
        editor->Document(run);
    }
    EXPECT_EQ(layer.runs, (std::vector<ZDocumentationGenerator*>{run}));
    EXPECT_EQ(layer.seen, (std::vector<int32_t>{1})); // one page deeper while the layers document
    EXPECT_EQ(counter.runs, (std::vector<intptr_t>{(intptr_t)run, (intptr_t)run}));
    using Step = std::pair<ZDocumentationGenerator*, int32_t>;
    // Just mode 1 steps the depth: down one before the layers and back after them.
    EXPECT_EQ(depths.steps, (std::vector<Step>{{run, 1}, {run, -1}}));
    // A layer that fails still gives the run its depth back.
    layer.fail = true;
    manager->documentationMode = 1;
    EXPECT_THROW(editor->Document(run), ZException);
    // The exception leaves Document, yet the step back has been made on the way out.
    EXPECT_EQ(depths.depth, 0);
    manager->documentationMode = 0;
    // The service is a local of this test, so the global pointer to it is cleared before it goes.
    ZDocumentationService::Set(nullptr);
}

// Layers are saved by their index, the first as graph0, next to the zoomers' own elements. Loading
// skips a layer whose element is not there.
TEST_F(GraphEditorTest, StateKeepsLayersInNumberedElements) {
    ShowAt(ZPoint{300, 200});
    TestLayer first, second;
    first.stateValue = 1.5, second.stateValue = 2.5;
    editor->AddLayer(&first, false);
    editor->AddLayer(&second, false);
    // Zooms to 0.8, so that the saved zoom differs from the full view it is reset to before
    // loading.
    Wheel(At(0.5, 0.5), 120);
    ZXMLItem state;
    EXPECT_TRUE(editor->SaveState(state));
    ASSERT_NE(state.FindSubItem(ZString("graph0")), nullptr);
    ASSERT_NE(state.FindSubItem(ZString("graph1")), nullptr);
    ZXMLItem* zoomer = state.FindSubItem(ZString("ZoomerX"));
    ASSERT_NE(zoomer, nullptr);
    EXPECT_TRUE(zoomer->HasAttribute(ZHashedName("pagesize")));

    // Removing the element before loading separates a layer that is restored from one that is left
    // alone.
    state.FindSubItem(ZString("graph1"))->Delete();
    first.stateValue = second.stateValue = 0;
    editor->GetZoomerX()->pageSize.Set(1);
    editor->GetZoomerX()->position.Set(0);
    editor->LoadState(state);
    EXPECT_EQ(first.stateValue, 1.5);
    EXPECT_EQ(second.stateValue, 0); // untouched without graph1
    EXPECT_NEAR(XSize(), 0.8, 1e-9); // the restored zoomer is in force
}

// Binding first takes zoom and locks from the record into the zoomers. After that, changes of the
// zoomers are written back to it.
TEST_F(GraphEditorTest, BoundZoomRecordFollowsTheZoomers) {
    ShowAt(ZPoint{300, 200});
    ZGraphZoom zoom;
    zoom.MinX = 0.2, zoom.MaxX = 0.6, zoom.MinY = 0.1, zoom.MaxY = 0.5, zoom.LockY = true;
    editor->BindZoom(&zoom);
    EXPECT_DOUBLE_EQ(editor->GetZoomerX()->position.Get(), 0.2);
    EXPECT_DOUBLE_EQ(editor->GetZoomerX()->pageSize.Get(), 0.4);
    // Y is turned over: the position is 1 - MaxY = 0.5 and the size 0.5 - 0.1 = 0.4.
    EXPECT_DOUBLE_EQ(editor->GetZoomerY()->position.Get(), 0.5);
    EXPECT_DOUBLE_EQ(editor->GetZoomerY()->pageSize.Get(), 0.4);
    EXPECT_TRUE(editor->GetZoomerY()->IsLocked());
    EXPECT_DOUBLE_EQ(editor->xStart.Get(), 0.2);
    // 0.4 is the middle of the view from 0.2 to 0.6. The size shrinks to 0.4 x 0.8 = 0.32 around
    // it, hence 0.24 to 0.56.
    editor->GetZoomerX()->ZoomInAt(0.4, true, false);
    EXPECT_NEAR(zoom.MinX, 0.24, 1e-12);
    EXPECT_NEAR(zoom.MaxX, 0.56, 1e-12);
    editor->GetZoomerX()->locked.Set(true);
    EXPECT_TRUE(zoom.LockX);
}

// The zoom is made on the second editor and read from the first, so it has to travel over the
// link.
TEST_F(GraphEditorTest, LinkedEditorsZoomTogether) {
    auto* other = new ZGraphEditor(window.get(), testsupport::N("Other"));
    window->Layouts.back()->InsertControl(other);
    ShowAt(ZPoint{300, 300});
    ZGraphEditor::LinkZoom(editor, other);
    other->GetZoomerX()->ZoomInAt(0.5, true, false);
    EXPECT_NEAR(XSize(), 0.8, 1e-12);
    EXPECT_NEAR(other->xEnd.Get() - other->xStart.Get(), 0.8, 1e-12);
}

// --- Snapping and texts ---

TEST_F(GraphEditorTest, SnapToTheNearerEndTiesUp) {
    // With an empty list the value comes back unchanged; the ends 0 and 1 attract just when
    // something is recorded.
    EXPECT_DOUBLE_EQ(editor->SnapX(0.4), 0.4); // nothing recorded
    // Added in descending order, so snapping must not depend on a sorted list.
    editor->snapX.Add(0.75);
    editor->snapX.Add(0.25);
    struct Case {
        double in, out;
    };
    // The ends count as positions beside 0.25 and 0.75. 0.5 lies midway between the two and goes
    // up to 0.75, and 0.125 goes up to 0.25 in the same way. Values outside 0 to 1 end at the
    // nearer end.
    const Case cases[] = {{0.4, 0.25}, {0.5, 0.75}, {0.9, 1}, {0.1, 0}, {0.125, 0.25}, {-0.5, 0}, {1.7, 1}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(editor->SnapX(c.in), c.out) << c.in;
    // Y has a list of its own, which is still empty.
    EXPECT_DOUBLE_EQ(editor->SnapY(0.3), 0.3);
}

// The y text is put together from the sides that are shown: the left one alone, the left with the
// right in brackets, the right alone, or nothing.
TEST_F(GraphEditorTest, TextsAndFormatters) {
    ZString text;
    ZGraphEditor::FormatReadout(text, editor, ZPointD{0.5, 0.25});
    EXPECT_EQ(text.ToStdString(), "50.0%\n25.0%");
    editor->axisFlags |= ZGraphEditor::kLabelsRight;
    editor->rightFormatter = FormatLoudnessLabel;
    EXPECT_EQ(editor->FormatYValue(0.25).ToStdString(), "25.0% (0.25 LU)");
    editor->viewFlags &= (uint8_t)~ZGraphEditor::kLabelsLeft;
    EXPECT_EQ(editor->FormatYValue(0.25).ToStdString(), "0.25 LU");
    // The right value needs this flag besides its labels. With the left labels off already,
    // nothing is left to show.
    editor->axisFlags &= (uint8_t)~ZGraphEditor::kReadoutRight;
    EXPECT_EQ(editor->FormatYValue(0.25).ToStdString(), "");

    struct Case {
        ZGraphEditor::LabelFormatter formatter;
        double value;
        const char* expected;
    };
    // Below one percent a second decimal is shown. The milliseconds formatter takes seconds, so
    // 0.012 becomes 12.
    const Case cases[] = {{FormatPercentLabel, 0.01, "1.0%"},
                          {FormatPercentLabel, 0.005, "0.50%"},
                          {FormatLoudnessLabel, -1.5, "-1.50 LU"},
                          {FormatMillisecondsLabel, 0.012, "12 ms"}};
    for (const Case& c : cases) {
        c.formatter(text, editor, c.value);
        EXPECT_EQ(text.ToStdString(), c.expected);
    }
}

// ValueToPixel takes fractions of the whole range, while PixelToValue returns values in the axes'
// own units, here 100 to 200 and -1 to 1.
TEST_F(GraphEditorTest, PixelsAndValues) {
    ShowAt(ZPoint{300, 200});
    UseClient(ZRect{0, 0, 240, 125}); // plot 41..235 x 5..108
    editor->xMin = 100, editor->xMax = 200, editor->leftMin = -1, editor->leftMax = 1;
    editor->xStart.Set(0.5), editor->xEnd.Set(1), editor->yStart.Set(0.25), editor->yEnd.Set(0.75);
    // Both fractions are the middle of the view, 0.5 to 1 in x and 0.25 to 0.75 in y, so the point
    // is the centre of the plot.
    const ZPointD p = editor->ValueToPixel(0.75, 0.5);
    EXPECT_DOUBLE_EQ(p.x, 41 + 97);
    EXPECT_DOUBLE_EQ(p.y, 108 - 103 / 2.0);
    // The top left corner is the fraction 0.5 in x, 100 + 0.5 x 100 = 150, and 0.75 in y, -1 +
    // 0.75 x 2 = 0.5.
    const ZPointD v = editor->PixelToValue(41, 5);
    EXPECT_DOUBLE_EQ(v.x, 150);
    EXPECT_DOUBLE_EQ(v.y, 0.5);
    EXPECT_DOUBLE_EQ(editor->PixelToValue(235, 108).x, 200);
    EXPECT_DOUBLE_EQ(editor->PixelToValue(235, 108).y, -0.5);
}

} // namespace grapheditortest
