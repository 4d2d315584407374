#pragma once
// ZEnvelopeGraph: the graph layer that shows a ZEnvelope in a graph editor
// and edits it: points are selected, moved, inserted and deleted, the
// curvature of each segment and the smoothing of each corner are dragged,
// and in drawing mode the shape is drawn freehand. Every envelope editor
// works through it.
//
// The envelope may be read by other threads while the layer edits it; its
// optional lock guards every access. Hit tests, painting and preset saving
// hold it shared; changes hold it exclusively and only around the change:
// change events and repaints run after the release, and the editor's lock
// is never taken while the envelope's is held.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZCaption.h"
#include "base/ZLock.h"
#include "editors/graph/ZGraphGrid.h"
#include "editors/graph/ZGraphLayer.h"
#include "envelope/ZCompiledEnvelope.h"
#include "envelope/ZEnvelope.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/software/ZDrawerToZBitmap.h"

class ZEnvelopeGraph;

// What preset handling needs of an envelope's owner: the envelope, its
// lock and the notification of a change.
class ZEnvelopeHost {
public:
    virtual ~ZEnvelopeHost() = default;
    virtual ZEnvelope* GetEnvelope() = 0;
    // None without an envelope or without a lock.
    virtual ZLock* GetEnvelopeLock() = 0;
    virtual void NotifyEnvelopeChanged() = 0;

    // Writes the envelope and its range ("minx", "maxx", "miny", "maxy",
    // read back when a preset is rescaled) into the element.
    bool SaveEnvelopePreset(ZXMLItem& presetElement);
    // Reads the envelope from the element (rescaled when its tree carries
    // the preset mark), then notifies once.
    bool LoadEnvelopePreset(ZXMLItem& presetElement);
    // A picture of the preset's curve, rescaled into the live envelope's
    // range, as the caption's image.
    bool MakeEnvelopePresetCaption(ZXMLItem& presetElement, ZCaptionPtr& caption, ZControl* control);
};

// The whole envelope into the drawer's area, one pixel of margin on the
// left and right, in the drawer's colour 1. Nothing below 3 x 3 pixels.
void PaintEnvelopePreview(const ZEnvelope& envelope, ZDrawer* drawer, ZBlendMode mode);

// The span lo..hi of point i's smoothing controller at its x.
void GetSmoothingBounds(const ZEnvelope& envelope, int32_t i, double& lo, double& hi);
// The left and right ends of point i's smoothing controller.
void GetSmoothingHandles(const ZEnvelope& envelope, int32_t i, double& left, double& right);

class ZEnvelopeGraph : public ZValueGraphLayer, public ZEnvelopeHost {
public:
    enum DragMode : int32_t {
        Select = 0,
        MovePoint = 1,
        MoveSelection = 2,
        Curvature = 3,
        Segment = 4,
        SmoothLeft = 5,
        SmoothRight = 6,
    };
    struct PointerState {
        int32_t index = -1; // the dragged point or segment; -1 idle, 0 during Select
        int32_t mode = MovePoint;
        bool changed = false; // changed, the event not fired yet
        int32_t lastX = 0, lastY = 0;
        bool fine = false;
    };
    // Layer flags.
    enum : uint8_t {
        kOwnsEnvelope = 0x01,
        kNotifyDuringDrags = 0x04,
        kFillArea = 0x10,
    };
    static constexpr int32_t kPointerCount = 16;
    using PointTextFunction = void (*)(ZString& out, ZEnvelopeGraph* layer, int32_t point);
    using TargetList = ZSmallArray<int32_t, 8, true>;

    ZEnvelopeGraph();
    ~ZEnvelopeGraph() override;

    // --- ZPresetTarget ---
    bool NeedsFullPresetForCaption() override { return true; }
    // The preset's name; the picture comes from MakeEnvelopePresetCaption.
    bool ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) override;
    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    bool LoadPreset(ZXMLItem& presetElement) override { return LoadEnvelopePreset(presetElement); }
    bool AddPresetPicture(ZXMLItem& presetElement, ZCaptionPtr& caption, ZControl* parent) override {
        return MakeEnvelopePresetCaption(presetElement, caption, parent);
    }

    // --- ZEnvelopeHost ---
    ZEnvelope* GetEnvelope() override { return envelope; }
    ZLock* GetEnvelopeLock() override { return envelope ? envelope->GetLock() : nullptr; }
    // Advances the counter, then fires the change event at once with index -1.
    void NotifyEnvelopeChanged() override { NotifyPointChanged(-1); }

    // --- ZGraphLayer ---
    void GetDefaultRange(double& x0, double& x1, double& y0, double& y1) override;
    void Paint(ZGraphEditor* editor, ZDrawer* drawer) override;
    int32_t OnEvent(ZGraphEditor* editor, ZInputEvent& event) override;
    int32_t GetCursorAt(ZGraphEditor* editor, ZPoint point, ZControl* window) override;
    void WriteHelp(ZXMLItem& element, int32_t flag) override;
    void Document(ZGraphEditor* editor, ZDocumentationGenerator* run) override;
    void UpdateMapping(ZGraphEditor* editor) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // --- Ownership ---
    // Deletes an owned envelope and makes a new default one of its own.
    void CreateOwnEnvelope();
    void SetEnvelope(ZEnvelope* newEnvelope, bool owned);

    // --- Notification ---
    void NotifyPointChanged(int32_t index);
    // After each step of a drag or stroke: with kNotifyDuringDrags the
    // changed points are announced at once, else the counter advances and
    // the release announces the whole envelope.
    void FinishEdit(PointerState& state);

    // --- Mapping ---
    double PixelToValueX(ZGraphEditor* editor, double px, bool snap);
    double PixelToValueY(ZGraphEditor* editor, double py, bool snap);
    double SnapPixelX(ZGraphEditor* editor, double px);
    // x1, y1, x2, y2 of the envelope range the editor shows.
    void GetVisibleRange(ZGraphEditor* editor, double range[4]) const;
    // The curvature dot of the segment starting at the point, in values.
    ZPointD GetCurvatureDot(int32_t index);
    // The selected points, or all when none is selected.
    void CollectEditTargets(TargetList& list) const;
    // Whether the point lies within the ordered selection rectangle (1e-10).
    bool SelectionContains(const ZEnvelopePoint& point) const;

    // --- Hit tests (editor coordinates; each holds the lock shared) ---
    // With skipLocked, locked objects are passed over: points locked or fixed
    // in both axes, dots and controllers of locked points, segments with a
    // locked end.
    int32_t HitPoint(ZGraphEditor* editor, bool touch, ZPoint at, bool skipLocked = false);
    int32_t HitCurvatureDot(ZGraphEditor* editor, bool touch, ZPoint at, bool skipLocked = false);
    int32_t HitSegment(ZGraphEditor* editor, bool touch, ZPoint at, bool skipLocked = false);
    int32_t HitSmoothingHandle(ZGraphEditor* editor, bool touch, ZPoint at, bool& leftSide,
                               bool skipLocked = false);

    // --- Edits (each holds the lock exclusively around its change) ---
    void InsertPointAt(ZGraphEditor* editor, int32_t pointer, int32_t px, int32_t py, int32_t direction,
                       bool onCurve);
    bool DeletePointAt(ZGraphEditor* editor, int32_t pointer, int32_t px, int32_t py);
    void DrawStroke(ZGraphEditor* editor, int32_t pointer, int32_t px, int32_t py, int32_t previousX);
    void EraseStroke(ZGraphEditor* editor, int32_t pointer, int32_t px, int32_t previousX);

    // The right-click menu for the targets, run modally; flag 0 for a point
    // (or the selection it belongs to), 1 otherwise. What was asked for is
    // kept in the menu fields below.
    void ShowMenu(ZGraphEditor* editor, ZPoint position, const TargetList& targets, int32_t flag);

    // The pixel of a value (not rounded).
    double PixelX(double x) const { return ToPixelX(x); }
    double PixelY(double y) const { return ToPixelY(y); }

    PointerState states[kPointerCount];
    double selX1 = 0, selY1 = 0, selX2 = 0, selY2 = 0;
    int32_t minimumPoints = 0;
    int32_t maximumPoints = 2147483647;
    PointTextFunction pointText = nullptr;
    int32_t stepCount = -1;
    double stepValues[32] = {};
    ZCriticalSection layerLock;
    ZGraphGrid xUnitGrid{ZGraphGrid::kEmpty}, yUnitGrid{ZGraphGrid::kEmpty};
    ZPointDArray fillPolygon;
    uint8_t layerFlags = 0x3F;
    // What the last ShowMenu was asked for.
    TargetList menuTargets;
    int32_t menuFlag = -1;
    ZPoint menuPosition;
    int32_t menuRequests = 0;

private:
    friend class ZEnvelopeGraphTestAccess;
    // The curve's value at x, stepping the compiled cursor back when needed.
    double CurveValueAt(double x);
    // The curvature dot of segment i of the envelope, without locking.
    ZPointD CurvatureDotOf(const ZEnvelope& e, int32_t i);
    // The dot of the segment from p to q whose type has these flags.
    ZPointD CurvatureDotBetween(const ZEnvelopePoint& p, const ZEnvelopePoint& q, int32_t typeFlags) {
        if (!(typeFlags & 4))
            return ZPointD{((p.cx + 1) * q.x + (1 - p.cx) * p.x) / 2,
                           ((p.c + 1) * q.y + (1 - p.c) * p.y) / 2};
        if (std::fabs(p.x - q.x) < 1e-5) return ZPointD{p.x, (p.y + q.y) / 2};
        const double x = (p.x + q.x) / 2;
        return ZPointD{x, CurveValueAt(x)};
    }
    void ResetState(PointerState& state, ZPoint at);
    int32_t OnLeftDown(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, ZPoint at);
    int32_t OnMouseMove(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, ZPoint at,
                        int32_t pointer);
    int32_t OnLeftUp(ZGraphEditor* editor, ZInputEvent& event, PointerState& state);
    int32_t OnRightUp(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, ZPoint at);
    int32_t OnDoubleClick(ZGraphEditor* editor, ZInputEvent& event, int32_t pointer, ZPoint at);
    int32_t OnWheel(ZGraphEditor* editor, ZInputEvent& event, ZPoint at);
    int32_t OnKeyUp(ZGraphEditor* editor, ZInputEvent& event);
    void MovePoints(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, ZPoint at, int32_t dx,
                    int32_t dy);
    void DragCurvature(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, ZPoint at, int32_t dx,
                       int32_t dy);
    void DragSegment(ZGraphEditor* editor, ZInputEvent& event, PointerState& state, ZPoint at, int32_t dy);
    void DragSmoothing(ZGraphEditor* editor, PointerState& state, ZPoint at);
    // The point text of a point: the function's, else the editor's readout.
    ZString PointText(ZGraphEditor* editor, const ZEnvelope& copy, int32_t index);
    ZString PointText(ZGraphEditor* editor, int32_t index, const ZEnvelopePoint& point);
    void PaintValueLabel(ZGraphEditor* editor, const ZEnvelope& copy);
    // Invalidates what a move of the mouse without a drag or stroke changes:
    // only the value label follows it, so the label's old and new boxes.
    void InvalidateHover(ZGraphEditor* editor, ZPoint at);
    // The box of the label the next paint gives a hover at the point, with
    // its text; empty off the points.
    ZRect HoverLabelRect(ZGraphEditor* editor, ZPoint mouse, ZString& text);

    ZEnvelope* envelope = nullptr;
    std::unique_ptr<ZCompiledEnvelope> compiled;
    ZEnvelope paintCopy_;          // the private copy painting reads, kept to reuse its storage
    ZAlignedArray<double> values_; // one rendered value per visible column
    // The copy's points side by side, for the compare a paint starts with:
    // the copy's own are an allocation each.
    std::vector<ZEnvelopePoint> copyPoints_;
    // What values_ were rendered from, and where the render left the
    // compiled envelope.
    struct KeptValues {
        uint64_t generation = 0;
        double start = 0, step = 0, end = 0;
    } kept_;
    // The curve of a repaint under a clip is drawn over a copy of the clipped
    // pixels, with the whole repaint's clip: a line the clip cut would start
    // its samples at the cut.
    ZBitmap curveScratch_;
    std::unique_ptr<ZDrawerToZBitmap> curveDrawer_;
    // Per point of a paint: its pixel, its bar's ends, and the leftmost
    // column its shapes or any later point's reach.
    struct PointPlace {
        int32_t x, y, left, right, reachLeft;
    };
    std::vector<PointPlace> pointPlaces_;
    // What painting works out from the copy alone, kept while the copy stays
    // the same: with the compiled envelope of that generation, the curvature
    // dots in their order, in the envelope's units. copyVersion_ moves
    // whenever the copy takes other contents.
    uint64_t copyVersion_ = 1;
    uint64_t dotsVersion_ = 0, dotsGeneration_ = 0;
    std::vector<ZPointD> dotsAt_;
    // Their pixels under the mapping they were placed with: each point's
    // row and its handles' columns, and the dots' centres.
    struct Mapping {
        double x[3], y[3];
        bool Same(const Mapping& other) const; // bit for bit
    };
    Mapping CurrentMapping() const {
        return Mapping{{xOffset, xPixelsPerUnit, xOrigin}, {yOffset, yPixelsPerUnit, yOrigin}};
    }
    struct PointPixels {
        int32_t y, left, right;
    };
    uint64_t pixelsVersion_ = 0;
    Mapping pixelsMapping_{};
    std::vector<PointPixels> pointPixels_;
    uint64_t dotPixelsVersion_ = 0, dotPixelsGeneration_ = 0;
    Mapping dotPixelsMapping_{};
    std::vector<ZPoint> dotCentres_;
    // The curve's runs and the points' columns, kept with all they were
    // made from: the copy, the values, the mapping, the columns and the
    // clip's sides.
    struct RunsMadeFrom {
        uint64_t version = 0, generation = 0;
        double start = 0, step = 0;
        Mapping mapping{};
        int32_t c0 = 0, c1 = -1, nearLeft = 0, nearRight = 0, plotRight = 0;
        bool enabled = false;
        bool Same(const RunsMadeFrom& other) const;
    } runsMadeFrom_;
    RunsMadeFrom fillMadeFrom_; // what fillPolygon's outline was made from
    std::vector<ZPointD> runPoints_;
    std::vector<int32_t> runEnds_;
    size_t runCount_ = 0;
    void MakeRuns(const ZEnvelope& e, const RunsMadeFrom& made, const ZRect& near);
    // The points' and dots' shapes in their batches, each drawn under the
    // points' clip or the frame's, kept with all they were made from: the
    // copy, the compiled envelope (the dots on the curve), the mapping, the
    // clip, the colours and the sizes.
    struct ShapesMadeFrom {
        uint64_t version = 0, generation = 0;
        Mapping mapping{};
        ZRect near;
        ZColor handle, dot;
        int32_t sizes[5] = {};
        bool pointsShown = false, dotsShown = false;
        bool Same(const ShapesMadeFrom& other) const;
    } shapesMadeFrom_;
    struct ShapeBatch {
        int32_t first, count;
        bool onPoints;
    };
    std::vector<ZSmallShape> shapes_;
    std::vector<ShapeBatch> shapeBatches_;
};
