#pragma once
// ZGraphEditor: the control that shows graph layers over a common axis
// grid. It owns the view: the plot rectangle, the zoom window (fractions
// 0..1 of the full range, kept by an X zoomer along the bottom and a Y
// zoomer along the right edge), the ranges, formatters and grids of its
// three axes (X, left Y, right Y), and the painting of everything that is
// not a layer: axes, labels, grid lines, crosshair, readout and zoom
// rectangle. It passes input to the layers and zooms and pans itself.
// Coordinates are the control's own unless said otherwise.

#include <cstdint>
#include <vector>

#include "base/ZColor.h"
#include "base/ZEvent.h"
#include "base/ZGeometry.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "editors/graph/ZGraphGrid.h"
#include "editors/graph/ZGraphLayer.h"
#include "gui/tree/ZControl.h"
#include "values/ZDoubleArray.h"
#include "values/ZValue.h"

class ZCornerLayout;
class ZZoomer;
struct ZGraphZoom;

// The control with the reset and documentation events that the graph
// editor builds on; it paints nothing.
class ZGraphEditorBase : public ZControl {
public:
    ZGraphEditorBase(ZControl* parent, const ZString& name) : ZControl(parent, name) {}
    ~ZGraphEditorBase() override;

    // The control's reset, then OnReset.
    void ResetToDefaultState() override;
    // OnExecute with the documentation run.
    void Document(ZDocumentationGenerator* run) override;

    ZEvent<ZNotifyEventArgs> OnReset;    // the sender is the control
    ZEvent<ZControlEventArgs> OnExecute; // the sender is the control, argument the documentation run
};

// A layer's own child control in software drawing: it paints its layer in
// the editor's coordinates over the layer area.
class ZGraphLayerControl : public ZControl {
public:
    ZGraphLayerControl(ZGraphEditor* editor, ZGraphLayer* layer);
    void Paint(ZDrawer* drawer) override;

    ZGraphLayer* layer;
    ZGraphEditor* editor;
};

class ZGraphEditor : public ZGraphEditorBase {
public:
    using LabelFormatter = void (*)(ZString& out, ZGraphEditor* editor, double value);
    using ReadoutFormatter = void (*)(ZString& out, ZGraphEditor* editor, ZPointD point);

    // View flags.
    enum : uint8_t {
        kZoomRectActive = 0x01,
        kPanActive = 0x02,
        kZoomX = 0x04,
        kZoomY = 0x08,
        kShowZoomerX = 0x10,
        kShowZoomerY = 0x20,
        kLabelsX = 0x40,
        kLabelsLeft = 0x80,
    };
    // Axis flags.
    enum : uint8_t {
        kLabelsRight = 0x01,
        kReadoutLeft = 0x02,
        kReadoutRight = 0x04,
        kLeftFollowsZoom = 0x08,
        kRightFollowsZoom = 0x10,
        kGridX = 0x20,
        kGridY = 0x40,
        kAxisLines = 0x80,
    };
    // Overlay flags.
    enum : uint8_t {
        kDiagonal = 0x01,
        kAntiDiagonal = 0x02,
        kReadout = 0x04,
        kCrossVertical = 0x08,
        kCrossHorizontal = 0x10,
    };
    // Axes of ZoomInAt and ZoomOutAt.
    enum : int32_t { kAxisX = 1, kAxisY = 2 };
    static constexpr int32_t kLabelNextToMouse = 0x7FFFFFFF;
    static constexpr double kSmallestZoom = 1e-8;

    ZGraphEditor(ZControl* parent, const ZString& name);
    // Detaches every layer, then the children go with the control.
    ~ZGraphEditor() override;

    // --- Control operations ---
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override { return *bits = 3; }
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    void Actualise() override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    void ResetToDefaultState() override;
    void Document(ZDocumentationGenerator* run) override;
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // --- Layers ---
    // With adoptRange and no other layer, the layer's default range becomes
    // the X and left ranges.
    void AddLayer(ZGraphLayer* layer, bool adoptRange);
    void RemoveLayer(ZGraphLayer* layer, bool repaint);
    void RemoveAllLayers(bool destroyOverlays, bool repaint);
    const std::vector<ZGraphLayer*>& GetLayers() const { return layers; }

    // --- View ---
    void GetPlotMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
    // Rectangles, zoomers and layer mappings after a change of flags,
    // ranges, size or zoom.
    void UpdateLayout();
    // A plot narrower or lower than two pixels shows and takes nothing.
    bool IsPlotEmpty() const { return plot.right - plot.left < 1 || plot.bottom - plot.top < 1; }
    // The zoom fractions at a point.
    double FractionX(ZPoint p) const;
    double FractionY(ZPoint p) const;
    // Zoom fractions to pixels.
    ZPointD ValueToPixel(double x, double y) const;
    // Pixels to values of the view the editor shows.
    ZPointD PixelToValue(double px, double py) const;
    void ZoomInAt(ZPoint point, int32_t axes);
    void ZoomOutAt(ZPoint point, int32_t axes);
    // Fires OnZoom (the editor's own handler refreshes view and layers).
    void NotifyZoom();
    // The zoomers follow the record (X position MinX and size MaxX - MinX,
    // Y position 1 - MaxY and size MaxY - MinY, the locks LX and LY) and
    // write every zoom change back into it. The record must outlive the binding.
    void BindZoom(ZGraphZoom* zoom);
    // Both editors share their zoomers and repaint each other.
    static void LinkZoom(ZGraphEditor* a, ZGraphEditor* b);
    ZZoomer* GetZoomerX() const { return zoomerX; }
    ZZoomer* GetZoomerY() const { return zoomerY; }

    // --- Services for layers ---
    // The nearest snap position (grid lines drawn by the last paint, 0 and
    // 1); the fraction itself without any. A tie goes to the upper end.
    double SnapX(double fraction);
    double SnapY(double fraction);
    ZString FormatYValue(double value);
    static void FormatReadout(ZString& out, ZGraphEditor* editor, ZPointD point);
    void DrawValueLabel(ZDrawer* drawer, const ZString& text, ZColor color, ZPoint position);
    // The box DrawValueLabel gives the text, placed for the mouse at the
    // point (kLabelNextToMouse) or at the position; empty without a font.
    ZRect ValueLabelRect(const ZString& text, ZPoint position, ZPoint mouse);
    // Orders the rectangle's corners, fills it with the colour of the index
    // at (A x 50 + 50) / 256 and outlines it opaque.
    static void DrawSelectionRectangle(ZDrawer* drawer, ZRect& rect, int32_t colorIndex);
    int32_t Scale(int32_t n) const;

    // --- Fields, in the design's order ---
    std::vector<ZGraphLayer*> layers;
    ZRect plot{0, 0, -1, -1};
    ZRect frame{0, 0, -1, -1};
    ZRect layerArea{0, 0, -1, -1};
    ZValueRef<double> xStart{0.0}, xEnd{1.0}, yStart{0.0}, yEnd{1.0};
    LabelFormatter xFormatter, leftFormatter, rightFormatter;
    ReadoutFormatter readoutFormatter;
    ZZoomer* zoomerX = nullptr;
    ZZoomer* zoomerY = nullptr;
    ZDoubleArray snapX, snapY;
    bool snapXPrepared = false, snapYPrepared = false;
    double gestureStartX = 0, gestureStartY = 0, gestureEndX = 0, gestureEndY = 0;
    ZEvent<ZNotifyEventArgs> OnPaint;
    ZEvent<ZNotifyEventArgs> OnZoom;
    uint8_t viewFlags = 0xFC;
    uint8_t axisFlags = 0xFE;
    uint8_t overlayFlags = 0;
    double xMin = 0, xMax = 1, leftMin = 0, leftMax = 1, rightMin = 0, rightMax = 1;
    ZPoint mousePosition;
    ZGraphGrid* xGrid = nullptr;
    ZGraphGrid* leftGrid = nullptr;
    ZGraphGrid* rightGrid = nullptr;
    ZGraphGrid* xUnitGrid = nullptr;
    ZGraphGrid* leftUnitGrid = nullptr;
    ZGraphGrid* rightUnitGrid = nullptr;
    ZLock* lock = nullptr;
    int32_t xLabelSpacing = 60, yLabelSpacing = 30;
    int32_t xSubdivisions = 4, ySubdivisions = 4;
    ZColor axisColor{0};
    ZColor gridColor{0};
    ZString valueLabelText;
    ZColor valueLabelColor{0xFFFFFFFF};
    ZPoint valueLabelPosition{kLabelNextToMouse, 0};
    ZRect paintedValueLabel; // where a value label or readout may show on screen, empty for nowhere

private:
    struct AxisPaint;
    void ZoomAt(ZPoint point, int32_t axes, bool in);
    // The zoom fractions from the zoomers (Y counts from the top there).
    void ReadZoomers();
    void OnZoomChanged(ZNotifyEventArgs& args);
    void OnZoomerChanged(ZNotifyEventArgs& args);
    void OnLinkedZoom(ZNotifyEventArgs& args);
    double Snap(ZDoubleArray& positions, bool& prepared, double fraction);
    void PaintAxes(ZDrawer* drawer, const AxisPaint& colours);
    void PaintAxis(ZDrawer* drawer, const AxisPaint& colours, int32_t which);
    void PaintEvenAxis(ZDrawer* drawer, const AxisPaint& colours, int32_t which);
    int32_t HandleZoomGestures(ZInputEvent& event, ZPoint at);
    int32_t HandleWheelAndKeys(ZInputEvent& event, ZPoint at);

    ZCornerLayout* corners_ = nullptr;
    ZGraphZoom* boundZoom_ = nullptr;
    ZGraphLabels arranged_; // reused by every paint
};

// Label formatters for the formatter fields.
void FormatPercentLabel(ZString& out, ZGraphEditor* editor, double value);
void FormatMillisecondsLabel(ZString& out, ZGraphEditor* editor, double value);
void FormatLoudnessLabel(ZString& out, ZGraphEditor* editor, double value);
