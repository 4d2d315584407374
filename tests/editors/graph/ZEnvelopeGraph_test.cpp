// The envelope graph layer: ownership, flags, mapping and unit grids, the
// notifications, hit tests, smoothing controllers, insertion, deletion,
// strokes, presets and state.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "envelope/ZXMLSerializeContext.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"
#include "tests/editors/graph/EnvelopeGraphFixture.h"

namespace envgraphlayertest {

using envgraphtest::EnvelopeGraphTest;

TEST(EnvelopeGraphLayer, DefaultsAndOwnership) {
    ZEnvelopeGraph layer;
    EXPECT_EQ(layer.layerFlags, 0x3F);
    EXPECT_EQ(layer.flags, 0x73);
    EXPECT_EQ(layer.colorIndex, 1);
    EXPECT_EQ(layer.customColor.value, 0x00FFFFFFu);
    EXPECT_EQ(layer.minimumPoints, 0);
    EXPECT_EQ(layer.maximumPoints, 2147483647);
    EXPECT_EQ(layer.stepCount, -1);
    for (const ZEnvelopeGraph::PointerState& s : layer.states) {
        EXPECT_EQ(s.index, -1);
        EXPECT_EQ(s.mode, ZEnvelopeGraph::MovePoint);
    }
    ASSERT_NE(layer.GetEnvelope(), nullptr);
    EXPECT_EQ(layer.GetEnvelopeLock(), nullptr);
    EXPECT_TRUE(layer.NeedsFullPresetForCaption());

    // A borrowed envelope outlives the layer and its replacement; an own one
    // goes with each change (the sanitizer watches both).
    ZEnvelope borrowed;
    ZReadWriteLock lock;
    borrowed.SetLock(&lock);
    layer.SetEnvelope(&borrowed, false);
    EXPECT_EQ(layer.GetEnvelope(), &borrowed);
    EXPECT_EQ(layer.GetEnvelopeLock(), &lock);
    EXPECT_EQ(layer.layerFlags & ZEnvelopeGraph::kOwnsEnvelope, 0);
    layer.CreateOwnEnvelope();
    EXPECT_NE(layer.GetEnvelope(), &borrowed);
    EXPECT_EQ(layer.layerFlags & ZEnvelopeGraph::kOwnsEnvelope, ZEnvelopeGraph::kOwnsEnvelope);
    layer.SetEnvelope(new ZEnvelope(), true);
    layer.CreateOwnEnvelope();
    layer.SetEnvelope(nullptr, false);
    layer.NotifyEnvelopeChanged(); // nothing to notify
    EXPECT_EQ(layer.GetEnvelopeLock(), nullptr);
}

TEST_F(EnvelopeGraphTest, MappingFollowsTheEnvelopeRangeAndZoom) {
    envelope.MinX = 0, envelope.MaxX = 10, envelope.MinY = -1, envelope.MaxY = 1;
    layer.UpdateMapping(editor);
    const ZRect& p = editor->plot;
    EXPECT_DOUBLE_EQ(layer.PixelX(0), p.left);
    EXPECT_DOUBLE_EQ(layer.PixelX(10), p.right);
    EXPECT_DOUBLE_EQ(layer.PixelY(-1), p.bottom);
    EXPECT_DOUBLE_EQ(layer.PixelY(1), p.top);
    EXPECT_DOUBLE_EQ(layer.xRangeReciprocal, 0.1);
    editor->xStart.Set(0.5), editor->xEnd.Set(1.0);
    layer.UpdateMapping(editor);
    EXPECT_DOUBLE_EQ(layer.PixelX(5), p.left);
    double v[4];
    layer.GetVisibleRange(editor, v);
    EXPECT_DOUBLE_EQ(v[0], 5);
    EXPECT_DOUBLE_EQ(v[2], 10);
    layer.flags &= (uint8_t)~kLayerZoomX;
    layer.UpdateMapping(editor);
    EXPECT_DOUBLE_EQ(layer.PixelX(0), p.left);
    layer.GetVisibleRange(editor, v);
    EXPECT_DOUBLE_EQ(v[0], 0);
}

TEST_F(EnvelopeGraphTest, UnitGridsFromOverrides) {
    struct Case {
        int32_t units;
        int32_t ticks; // -1: no grid
    };
    const Case cases[] = {{2, -1}, {3, 3}, {100, 100}, {101, -1}, {0, -1}};
    for (const Case& c : cases) {
        envelope.OverrideUnitsX = envelope.OverrideUnitsY = c.units;
        layer.UpdateMapping(editor);
        if (c.ticks < 0) {
            EXPECT_EQ(editor->xUnitGrid, nullptr) << c.units;
            EXPECT_EQ(editor->leftUnitGrid, nullptr) << c.units;
        } else {
            ASSERT_EQ(editor->xUnitGrid, &layer.xUnitGrid) << c.units;
            EXPECT_EQ(editor->leftUnitGrid, &layer.yUnitGrid) << c.units;
            EXPECT_GE(layer.xUnitGrid.GetTickCount(), c.ticks) << c.units;
        }
    }
    // The editor had no lock of its own: the layer lends its own.
    EXPECT_EQ(editor->lock, &layer.layerLock);
}

TEST_F(EnvelopeGraphTest, LentLockAndGridsAreTakenBackWhenTheLayerGoes) {
    auto second = std::make_unique<ZEnvelopeGraph>();
    editor->RemoveLayer(&layer, false);
    editor->lock = nullptr;
    second->GetEnvelope()->OverrideUnitsX = 4;
    editor->AddLayer(second.get(), false);
    EXPECT_EQ(editor->lock, &second->layerLock);
    EXPECT_EQ(editor->xUnitGrid, &second->xUnitGrid);
    second.reset();
    EXPECT_EQ(editor->lock, nullptr);
    EXPECT_EQ(editor->xUnitGrid, nullptr);
    editor->AddLayer(&layer, true);
}

TEST_F(EnvelopeGraphTest, NotifyAdvancesTheCounterThenFiresAtOnce) {
    const int32_t before = envelope.GetChangeCounter();
    layer.NotifyEnvelopeChanged();
    layer.NotifyPointChanged(3);
    EXPECT_NE(envelope.GetChangeCounter(), before);
    EXPECT_EQ(changes.indices, (std::vector<int32_t>{-1, 3}));
    EXPECT_EQ(changes.senders[0], static_cast<void*>(static_cast<ZGraphLayer*>(&layer)));
}

TEST_F(EnvelopeGraphTest, FinishEditByFlagModeAndSelection) {
    SetPoints({{50, 100}, {150, 100}, {250, 100}, {350, 100}});
    ZEnvelopeGraph::PointerState state;
    state.index = 1;
    layer.layerFlags &= (uint8_t)~ZEnvelopeGraph::kNotifyDuringDrags;
    layer.FinishEdit(state);
    EXPECT_TRUE(state.changed);
    EXPECT_TRUE(changes.indices.empty());

    layer.layerFlags |= ZEnvelopeGraph::kNotifyDuringDrags;
    state.changed = false;
    state.mode = ZEnvelopeGraph::Segment;
    layer.FinishEdit(state);
    EXPECT_EQ(changes.indices, (std::vector<int32_t>{1, 2}));
    changes.indices.clear();
    state.mode = ZEnvelopeGraph::MoveSelection;
    envelope[0].flags |= ZEnvelopePoint::kSelected;
    envelope[3].flags |= ZEnvelopePoint::kSelected;
    layer.FinishEdit(state);
    EXPECT_EQ(changes.indices, (std::vector<int32_t>{0, 3}));
    EXPECT_FALSE(state.changed);
}

TEST_F(EnvelopeGraphTest, HitPointTolerances) {
    struct Case {
        double scale;
        bool touch;
        int32_t distance;
        int32_t expected;
    };
    // Tolerance Scale(6), doubled for touch pointers.
    const Case cases[] = {
        {1, false, 6, 0}, {1, false, 7, -1}, {1, false, 10, -1}, {1, true, 10, 0},
        {1, true, 12, 0}, {1, true, 13, -1}, {2, false, 12, 0},  {2, false, 13, -1},
    };
    for (const Case& c : cases) {
        style->scale = c.scale;
        SetPoints({{100, 100}});
        EXPECT_EQ(layer.HitPoint(editor, c.touch, ZPoint{100 + c.distance, 100}), c.expected)
            << c.scale << " " << c.touch << " " << c.distance;
        EXPECT_EQ(layer.HitPoint(editor, c.touch, ZPoint{100, 100 - c.distance}), c.expected);
    }
    style->scale = 1;
    // Both lie within the tolerance: the first in index order wins.
    SetPoints({{100, 100}, {104, 100}});
    EXPECT_EQ(layer.HitPoint(editor, false, ZPoint{102, 100}), 0);
    EXPECT_EQ(layer.HitPoint(editor, false, ZPoint{109, 100}), 1);
}

// The search for the first point near the mouse against a plain walk over
// all of them: crowds in one column, points a column apart, locked and fixed
// ones, zoomed so that some lie outside the plot, a touch and a mouse.
TEST_F(EnvelopeGraphTest, HitPointFindsWhatAWalkOverAllPointsFinds) {
    envelope.MinX = 0, envelope.MaxX = 1, envelope.MinY = 0, envelope.MaxY = 1;
    envelope.points.Clear();
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    double x = 0;
    for (int32_t i = 0; i < 400; ++i) {
        const uint32_t r = next();
        if (r % 3 != 0) x = std::min(1.0, x + (double)(r % 7) / 700); // often the same x
        ZEnvelopePoint point(x, (double)(next() % 1000) / 1000, 0);
        const uint32_t f = next() % 8;
        point.flags = f == 0   ? ZEnvelopePoint::kLocked
                      : f == 1 ? ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY
                      : f == 2 ? ZEnvelopePoint::kFixedX
                               : 0;
        envelope.InsertPoint(envelope.Count(), point);
    }
    auto walk = [&](bool touch, ZPoint at, bool skipLocked) {
        const int32_t tolerance = editor->Scale(6) * (touch ? 2 : 1);
        for (int32_t i = 0; i < envelope.Count(); ++i) {
            const ZEnvelopePoint& p = envelope[i];
            const bool fixed = (p.flags & ZEnvelopePoint::kFixedX) && (p.flags & ZEnvelopePoint::kFixedY);
            if (skipLocked && ((p.flags & ZEnvelopePoint::kLocked) || fixed)) continue;
            if (std::abs(PixelX(i) - at.x) <= tolerance && std::abs(PixelY(i) - at.y) <= tolerance) return i;
        }
        return -1;
    };
    int32_t hits = 0;
    for (const double zoom : {0.0, 0.3}) {
        editor->xStart.Set(zoom), editor->xEnd.Set(1.0 - zoom / 2);
        layer.UpdateMapping(editor);
        for (int32_t px = -30; px <= Width() + 30; ++px)
            for (int32_t py = 0; py <= Height(); py += 7)
                for (const bool touch : {false, true})
                    for (const bool skipLocked : {false, true}) {
                        const int32_t expected = walk(touch, ZPoint{px, py}, skipLocked);
                        ASSERT_EQ(layer.HitPoint(editor, touch, ZPoint{px, py}, skipLocked), expected)
                            << zoom << " " << px << "," << py << " " << touch << skipLocked;
                        hits += expected >= 0;
                    }
    }
    EXPECT_GT(hits, 10000);
    // A point zoomed beyond the 32-bit columns is near no mouse, not even
    // one at column 0.
    envelope.points.Clear();
    envelope.InsertPoint(0, ZEnvelopePoint(1, 0.5, 0));
    editor->xStart.Set(0), editor->xEnd.Set(1e-9);
    layer.UpdateMapping(editor);
    ASSERT_EQ(PixelX(0), INT32_MIN);
    EXPECT_EQ(layer.HitPoint(editor, false, ZPoint{0, PixelY(0)}), -1);
}

TEST_F(EnvelopeGraphTest, CurvatureDotPositions) {
    SetPoints({{100, 200}, {300, 100}});
    envelope[0].type = 3; // horizontal and vertical curvature, dot off the curve
    const ZPointD middle = layer.GetCurvatureDot(0);
    EXPECT_NEAR(middle.x, (envelope[0].x + envelope[1].x) / 2, 1e-12);
    EXPECT_NEAR(middle.y, (envelope[0].y + envelope[1].y) / 2, 1e-12);
    envelope[0].c = 1;
    envelope[0].cx = -1;
    const ZPointD corner = layer.GetCurvatureDot(0);
    EXPECT_NEAR(corner.y, envelope[1].y, 1e-12);
    EXPECT_NEAR(corner.x, envelope[0].x, 1e-12);
    EXPECT_EQ(layer.HitCurvatureDot(editor, false, ZPoint{PixelX(0), PixelY(1)}), 0);
    // An on-curve type of two points in one column puts its dot half way up.
    SetPoints({{100, 200}, {100, 100}});
    envelope[1].x = envelope[0].x;
    envelope[0].type = 1;
    const ZPointD column = layer.GetCurvatureDot(0);
    EXPECT_DOUBLE_EQ(column.x, envelope[0].x);
    EXPECT_DOUBLE_EQ(column.y, (envelope[0].y + envelope[1].y) / 2);
}

TEST_F(EnvelopeGraphTest, SmoothingBoundsAndHandles) {
    envelope.MinX = 0, envelope.MaxX = 10;
    envelope.points.Clear();
    for (double x : {2.0, 4.0, 8.0})
        envelope.InsertPoint(envelope.Count(), ZEnvelopePoint(x, 0.5, 0));
    struct Case {
        int32_t mode, index;
        uint32_t flags;
        double lo, hi;
    };
    const uint32_t plain = 0, proportional = ZEnvelopePoint::kProportional;
    const Case cases[] = {
        {ZEnvelope::kModeNormal, 1, plain, 3, 6},        // half way to each neighbour
        {ZEnvelope::kModeNormal, 0, plain, 1, 3},        // first: mirrored
        {ZEnvelope::kModeNormal, 2, plain, 6, 10},       // last: mirrored
        {ZEnvelope::kModeNormal, 1, proportional, 3, 5}, // the smaller half gap both ways
        {ZEnvelope::kModeNormal, 2, proportional, 6, 10},
        {ZEnvelope::kModeBells, 1, plain, 2, 6}, // 0.2 of the range whatever the neighbours
    };
    for (const Case& c : cases) {
        envelope.mode = c.mode;
        envelope[c.index].flags = c.flags;
        double lo, hi;
        GetSmoothingBounds(envelope, c.index, lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.mode << " " << c.index << " " << c.flags;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.mode << " " << c.index << " " << c.flags;
    }
    envelope.mode = ZEnvelope::kModeNormal;
    ZEnvelopePoint& p = envelope[1];
    p.flags = ZEnvelopePoint::kLockSides;
    p.SmoothX1 = 0.5, p.SmoothX2 = 0.9;
    double left, right;
    GetSmoothingHandles(envelope, 1, left, right);
    EXPECT_DOUBLE_EQ(left, 3.5);
    EXPECT_DOUBLE_EQ(right, 5.0);
    p.flags = 0;
    GetSmoothingHandles(envelope, 1, left, right);
    EXPECT_DOUBLE_EQ(right, 5.8);
}

TEST_F(EnvelopeGraphTest, SmoothingHandleHits) {
    SetPoints({{100, 100}, {300, 100}});
    envelope[0].flags = 0;
    envelope[0].SmoothX2 = 1; // the right end lies half way to the next point
    bool left = true;
    EXPECT_EQ(layer.HitSmoothingHandle(editor, false, ZPoint{190, 104}, left), 0);
    EXPECT_FALSE(left);
    EXPECT_EQ(layer.HitSmoothingHandle(editor, false, ZPoint{94, 100}, left), 0);
    EXPECT_TRUE(left);
    EXPECT_EQ(layer.HitSmoothingHandle(editor, false, ZPoint{190, 107}, left), -1);
    EXPECT_EQ(layer.HitSmoothingHandle(editor, true, ZPoint{190, 112}, left), 0);
    SetPoints({{100, 100}});
    EXPECT_EQ(layer.HitSmoothingHandle(editor, false, ZPoint{100, 100}, left), -1);
}

TEST_F(EnvelopeGraphTest, HitSegmentFindsTheSegmentUnderTheCurve) {
    SetPoints({{100, 200}, {200, 100}, {300, 100}});
    layer.Paint(editor, nullptr); // no drawer: nothing happens
    envelope.Update();
    ZCompiledEnvelope check(envelope);
    EXPECT_EQ(layer.HitSegment(editor, false, ZPoint{250, 100}), -1); // not built yet: the old form
    layer.UpdateMapping(editor);
    graphtest::RecordingSoftwareDrawer drawer(editor);
    editor->Paint(&drawer); // painting rebuilds the compiled envelope
    EXPECT_EQ(layer.HitSegment(editor, false, ZPoint{250, 101}), 1);
    EXPECT_EQ(layer.HitSegment(editor, false, ZPoint{150, 150}), 0);
    EXPECT_EQ(layer.HitSegment(editor, false, ZPoint{150, 120}), -1);
    EXPECT_EQ(layer.HitSegment(editor, false, ZPoint{50, 200}), -1); // before the first point
}

TEST_F(EnvelopeGraphTest, InsertPointSnapsAndCopiesTheLeftShape) {
    SetPoints({{100, 100}, {300, 100}});
    envelope[0].type = 8;
    envelope[0].flags = ZEnvelopePoint::kLockSides | ZEnvelopePoint::kProportional | ZEnvelopePoint::kFixedY;
    layer.InsertPointAt(editor, 0, 200, 50, 0, false);
    ASSERT_EQ(envelope.Count(), 3);
    EXPECT_EQ(envelope[1].type, 8);
    EXPECT_EQ(envelope[1].flags, ZEnvelopePoint::kLockSides | ZEnvelopePoint::kProportional);
    EXPECT_EQ(layer.states[0].mode, ZEnvelopeGraph::MovePoint);
    EXPECT_EQ(layer.states[0].index, 1);

    // Snapping goes to the nearest snap position of the last paint.
    editor->snapX.Clear();
    editor->snapX.Add(0.25);
    editor->snapXPrepared = false;
    envelope.SnapToGridX = true;
    layer.InsertPointAt(editor, 0, Width() / 4 + 7, 50, 0, false);
    EXPECT_NEAR(envelope[1].x, 0.25, 1e-12);

    // At the maximum nothing is inserted.
    layer.maximumPoints = envelope.Count();
    layer.InsertPointAt(editor, 0, 250, 50, 0, false);
    EXPECT_EQ(envelope.Count(), 4);

    // Bells points start with half smoothing.
    layer.maximumPoints = 100;
    envelope.mode = ZEnvelope::kModeBells;
    envelope.SnapToGridX = false;
    layer.InsertPointAt(editor, 0, 380, 50, 0, false);
    EXPECT_DOUBLE_EQ(envelope[envelope.Count() - 1].SmoothX1, 0.5);
}

TEST_F(EnvelopeGraphTest, StraightRunThinningAndCoincidentColumns) {
    // Moving right: the point before the new one lies on the line from the
    // one before it to the new one, so it goes.
    SetPoints({{100, 100}, {150, 100}});
    layer.InsertPointAt(editor, 0, 200, 100, -10, false);
    ASSERT_EQ(envelope.Count(), 2);
    EXPECT_EQ(PixelX(1), 200);
    // Off the line it stays.
    SetPoints({{100, 100}, {150, 120}});
    layer.InsertPointAt(editor, 0, 200, 100, -10, false);
    EXPECT_EQ(envelope.Count(), 3);
    // Moving left, the same with the points after it.
    SetPoints({{200, 100}, {300, 100}});
    layer.InsertPointAt(editor, 0, 100, 100, 10, false);
    ASSERT_EQ(envelope.Count(), 2);
    EXPECT_EQ(PixelX(0), 100);
    // Two points in the new point's column give no line: nothing divides by 0.
    SetPoints({{100, 100}, {150, 100}});
    layer.InsertPointAt(editor, 0, 100, 60, -10, false);
    EXPECT_EQ(envelope.Count(), 3);
    for (int32_t i = 0; i < envelope.Count(); ++i)
        EXPECT_TRUE(std::isfinite(envelope[i].x) && std::isfinite(envelope[i].y));
}

TEST_F(EnvelopeGraphTest, DeletePointAtKeepsMinimumAndProtectedPoints) {
    SetPoints({{100, 100}, {200, 100}, {300, 100}});
    layer.minimumPoints = 3;
    EXPECT_FALSE(layer.DeletePointAt(editor, 0, 200, 100));
    layer.minimumPoints = 0;
    for (uint32_t bit : {ZEnvelopePoint::kFixedX, ZEnvelopePoint::kFixedY, ZEnvelopePoint::kLocked}) {
        envelope[1].flags = bit;
        EXPECT_FALSE(layer.DeletePointAt(editor, 0, 200, 100)) << bit;
    }
    envelope[1].flags = ZEnvelopePoint::kNewPointFlags;
    EXPECT_TRUE(layer.DeletePointAt(editor, 0, 200, 100));
    EXPECT_EQ(envelope.Count(), 2);
    EXPECT_FALSE(layer.DeletePointAt(editor, 0, 250, 30)); // nothing there
}

TEST_F(EnvelopeGraphTest, DrawStrokeReplacesFreePointsAndMovesFixedOnes) {
    SetPoints({{100, 100}, {103, 120}, {106, 140}, {300, 100}});
    layer.DrawStroke(editor, 0, 108, 60, 99);
    // The three swept points are gone; one new point at the pointer.
    ASSERT_EQ(envelope.Count(), 2);
    EXPECT_EQ(PixelX(0), 108);
    EXPECT_EQ(PixelY(0), 60);
    EXPECT_EQ(layer.states[0].index, -1); // the stroke does not become a drag

    SetPoints({{100, 100}, {300, 100}});
    envelope[0].flags |= ZEnvelopePoint::kFixedX;
    layer.DrawStroke(editor, 0, 100, 50, 100);
    ASSERT_EQ(envelope.Count(), 2); // moved, nothing inserted
    EXPECT_EQ(PixelY(0), 50);
    envelope[0].flags |= ZEnvelopePoint::kFixedY;
    layer.DrawStroke(editor, 0, 100, 80, 100);
    EXPECT_EQ(PixelY(0), 50);
}

TEST_F(EnvelopeGraphTest, EraseStrokeRanges) {
    struct Case {
        int32_t px, previous;
        int32_t left; // points left of the five at 97, 100, 102, 103, 104
    };
    const Case cases[] = {
        {100, 100, 2}, // still: from the pointer's column to Scale(3) right
        {103, 98, 1},  // right: after the previous column to Scale(3) past the pointer
        {100, 103, 2}, // left: Scale(3) before the pointer to before the previous column
    };
    for (const Case& c : cases) {
        SetPoints({{97, 100}, {100, 100}, {102, 100}, {103, 100}, {104, 100}});
        layer.EraseStroke(editor, 0, c.px, c.previous);
        EXPECT_EQ(envelope.Count(), c.left) << c.px << " " << c.previous;
    }
    SetPoints({{100, 100}, {102, 100}});
    envelope[1].flags |= ZEnvelopePoint::kLocked;
    layer.EraseStroke(editor, 0, 100, 100);
    EXPECT_EQ(envelope.Count(), 1);
}

TEST_F(EnvelopeGraphTest, PresetsWriteTheRangeAndLoadNotifiesOnce) {
    envelope.MinX = 0, envelope.MaxX = 10, envelope.MinY = -1, envelope.MaxY = 1;
    envelope.points.Clear();
    envelope.InsertPoint(0, ZEnvelopePoint(0, -1, 0));
    envelope.InsertPoint(1, ZEnvelopePoint(4, 0.5, 0));
    envelope.InsertPoint(2, ZEnvelopePoint(10, 1, 0));
    ZXMLItem preset;
    EXPECT_TRUE(layer.SavePreset(preset, 0, nullptr, true, ZString()));
    EXPECT_DOUBLE_EQ(preset.GetAttributeText(ZHashedName("minx")).ToDouble(), 0);
    EXPECT_DOUBLE_EQ(preset.GetAttributeText(ZHashedName("maxx")).ToDouble(), 10);
    EXPECT_DOUBLE_EQ(preset.GetAttributeText(ZHashedName("miny")).ToDouble(), -1);
    EXPECT_DOUBLE_EQ(preset.GetAttributeText(ZHashedName("maxy")).ToDouble(), 1);
    EXPECT_EQ(preset.GetSubItemCount(), 3);

    // Read into a 0..1 range under the preset mark: rescaled.
    ZEnvelopeGraph other;
    other.GetEnvelope()->changeEvent.Connect(&changes, &envgraphtest::ChangeRecorder::On);
    preset.marks |= ZPresetManager::kPresetMark;
    EXPECT_TRUE(other.LoadPreset(preset));
    EXPECT_EQ(changes.indices, (std::vector<int32_t>{-1}));
    ASSERT_EQ(other.GetEnvelope()->Count(), 3);
    EXPECT_NEAR((*other.GetEnvelope())[1].x, 0.4, 1e-12);
    EXPECT_NEAR((*other.GetEnvelope())[1].y, 0.75, 1e-12);
}

TEST_F(EnvelopeGraphTest, StateIsTheEnvelopeXml) {
    SetPoints({{100, 100}, {200, 50}});
    envelope.mode = ZEnvelope::kModeBells;
    ZXMLItem state;
    EXPECT_TRUE(layer.SaveState(state));
    ZEnvelopeGraph other;
    other.LoadState(state);
    ASSERT_EQ(other.GetEnvelope()->Count(), 2);
    EXPECT_EQ(other.GetEnvelope()->mode, ZEnvelope::kModeBells);
    EXPECT_NEAR((*other.GetEnvelope())[1].y, envelope[1].y, 1e-9);
}

// Loading the state replaces the points, so it waits for a reader on another
// thread to let go of the envelope; saving reads beside that reader.
TEST_F(EnvelopeGraphTest, StateLoadWaitsForAReaderAndSavingReadsBesideIt) {
    SetPoints({{100, 100}, {200, 50}, {300, 80}});
    ZXMLItem state;
    ASSERT_TRUE(layer.SaveState(state));
    std::atomic<bool> holding{false}, release{false};
    std::thread reader([&] {
        AcquireOptionalLock hold(&lock, ZLock::kWait, ZLock::kShared);
        holding = true;
        while (!release.load())
            std::this_thread::yield();
    });
    while (!holding.load())
        std::this_thread::yield();
    ZXMLItem saved;
    EXPECT_TRUE(layer.SaveState(saved)); // shared beside the reader
    std::atomic<bool> loaded{false};
    std::thread loader([&] {
        layer.LoadState(state);
        loaded = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(loaded.load());
    release = true;
    reader.join();
    loader.join();
    EXPECT_TRUE(loaded.load());
    EXPECT_EQ(envelope.Count(), 3);
}

TEST_F(EnvelopeGraphTest, CollectEditTargets) {
    SetPoints({{100, 100}, {200, 100}, {300, 100}});
    ZEnvelopeGraph::TargetList list;
    layer.CollectEditTargets(list);
    EXPECT_EQ(list.Count(), 3);
    envelope[2].flags |= ZEnvelopePoint::kSelected;
    envelope[0].flags |= ZEnvelopePoint::kSelected;
    layer.CollectEditTargets(list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 2);
}

// A reader thread builds compiled envelopes while the GUI thread drags a
// point back and forth across its neighbours: under the lock the reader
// never sees points out of order.
TEST_F(EnvelopeGraphTest, ReaderAlwaysSeesSortedPointsDuringADrag) {
    SetPoints({{50, 100}, {150, 120}, {250, 140}, {350, 160}});
    std::atomic<bool> stop{false};
    std::atomic<int32_t> unsorted{0}, builds{0};
    std::thread reader([&] {
        while (!stop.load()) {
            {
                AcquireOptionalLock hold(&lock, ZLock::kWait, ZLock::kShared);
                for (int32_t i = 1; i < envelope.Count(); ++i)
                    if (envelope[i].x < envelope[i - 1].x) ++unsorted;
            }
            ZCompiledEnvelope compiled(envelope);
            compiled.GetValue(0.5);
            ++builds;
        }
    });
    auto in = In();
    in.Press(Win(At(1)));
    // Each step waits (boundedly) for a build of the reader, so the two interleave.
    auto awaitBuild = [&] {
        const int32_t seen = builds.load();
        for (int32_t tries = 0; builds.load() == seen && tries < 1000000; ++tries)
            std::this_thread::yield();
    };
    for (int32_t step = 0; step < 60; ++step) {
        awaitBuild();
        const int32_t x = 20 + (step * 37) % 380;
        in.MoveTo(Win(ZPoint{x, 100 + step % 40}), kButtonLeft);
    }
    in.Release(Win(ZPoint{200, 100}));
    stop = true;
    reader.join();
    EXPECT_EQ(unsorted.load(), 0);
    EXPECT_GT(builds.load(), 0);
    EXPECT_EQ(envelope.Count(), 4);
}

} // namespace envgraphlayertest
