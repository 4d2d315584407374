// Pictures of the graph editor in the default style, kept as golden images:
// evenly labelled axes with crosshair and readout over a curve, and percent
// grids zoomed in with a fading marker and a zoom rectangle being dragged.

#include <gtest/gtest.h>

#include <cmath>

#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZDrawer.h"
#include "gui/controls/ZZoomer.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"

namespace graphgolden {

using testsupport::N;

// One period of a sine over the layer's range, in its colour.
struct SineLayer : ZValueGraphLayer {
    // With y from -1 to 1 the sine's peaks touch the top and bottom of the layer's range.
    SineLayer() { minY = -1, maxY = 1; }
    ~SineLayer() override = default;
    // Draws 200 line segments between 201 samples. Each x from 0 to 1 goes through the layer's
    // mapping, so the curve follows the zoom.
    void Paint(ZGraphEditor* editor, ZDrawer* drawer) override {
        // When zoomed in, samples outside the view map to pixels beyond the plot; the clip cuts
        // those segments off.
        ZDrawerClip clip(drawer, editor->plot, true);
        const ZPen pen{GetColor(editor, drawer), 2, kBlendAlphaBlend};
        ZPointD last{};
        for (int32_t i = 0; i <= 200; ++i) {
            const double x = i / 200.0;
            const ZPointD p{ToPixelX(x), ToPixelY(std::sin(x * 2 * M_PI))};
            // The first sample has no predecessor to draw from.
            if (i > 0) drawer->LineF(last, p, pen);
            last = p;
        }
    }
};

class GraphGolden : public controltest::DefaultStyleTest {
protected:
    void SetUp() override {
        DefaultStyleTest::SetUp();
        // Set before the editor is built and its layers are added, because AddLayer looks at this
        // setting.
        GlobalSettings().enableOpenGL = 0;
        editor = new ZGraphEditor(window.get(), N("Graph"));
        window->Layouts.back()->InsertControl(editor);
    }
    // Takes a point inside the window and adds the window's corner, since the cursor is moved in
    // screen coordinates.
    void MouseAt(ZPoint p) {
        const ZRect r = headless->GetWindowRect(window.get());
        headless->MoveCursor(ZPoint{r.left + p.x, r.top + p.y});
    }
    ZGraphEditor* editor = nullptr;
};

TEST_F(GraphGolden, EvenLabelsCrosshairAndReadout) {
    SineLayer sine;
    sine.colorIndex = 4;
    editor->AddLayer(&sine, false);
    editor->overlayFlags =
        ZGraphEditor::kCrossVertical | ZGraphEditor::kCrossHorizontal | ZGraphEditor::kReadout;
    // This picture is discarded. It lays out the editor at the final size, so that Origin is valid
    // for the mouse position below.
    Picture(ZPoint{480, 300});
    MouseAt(ZPoint{editor->Origin.x + 180, editor->Origin.y + 120});
    ZBitmap picture = Picture(ZPoint{480, 300});
    testsupport::ExpectGolden(picture, "editors", "graph-even");
}

TEST_F(GraphGolden, PercentGridsZoomedWithMarkerAndZoomRectangle) {
    ZGraphGrid xGrid(0, 100, 50), yGrid(0, 100, 25);
    editor->xGrid = &xGrid;
    editor->leftGrid = &yGrid;
    SineLayer sine;
    ZGraphMarkerLayer marker;
    marker.position = 0.45;
    marker.leftWidth = 6;
    marker.colorIndex = 2;
    editor->AddLayer(&sine, false);
    editor->AddLayer(&marker, false);
    Picture(ZPoint{480, 300});
    editor->GetZoomerX()->SetView(0, 1, 0.2, 0.4, true);
    // The gesture is set up by hand, without mouse events: the flag switches the rectangle on and
    // the four values give two opposite corners.
    editor->viewFlags |= ZGraphEditor::kZoomRectActive;
    editor->gestureStartX = 0.3, editor->gestureStartY = 0.3;
    editor->gestureEndX = 0.5, editor->gestureEndY = 0.7;
    ZBitmap picture = Picture(ZPoint{480, 300});
    testsupport::ExpectGolden(picture, "editors", "graph-grids");
    // The grids are locals and the editor lives on in the fixture, so its pointers are cleared
    // before they go.
    editor->xGrid = editor->leftGrid = nullptr;
}

} // namespace graphgolden
