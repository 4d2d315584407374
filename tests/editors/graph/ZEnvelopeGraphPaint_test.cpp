// The envelope graph's painting: colours and what is drawn in each mode,
// the rubber band, the value label, the preview and the preset picture; and
// golden pictures in the default style.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ZQuantity.h"
#include "editors/graph/ZEnvelopeGraph.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"
#include "tests/editors/graph/EnvelopeGraphFixture.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"

namespace envgraphpainttest {

using envgraphtest::EnvelopeGraphTest;

// Also records circles, fills under curves and line vertices.
class ShapeRecorder : public graphtest::RecordingSoftwareDrawer {
public:
    using RecordingSoftwareDrawer::RecordingSoftwareDrawer;
    struct Circle {
        ZPoint centre;
        int32_t radius;
        ZColor color;
        bool filled;
    };
    void FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override {
        circles.push_back({centre, radius, color, true});
        ZDrawerProxy::FillCircle(centre, radius, color, mode);
    }
    void Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override {
        circles.push_back({centre, radius, color, false});
        ZDrawerProxy::Circle(centre, radius, color, mode);
    }
    void PaintHorizontalGraph(ZPointDArray& points, int32_t baseline, ZColorSource& colors, ZBlendMode mode,
                              const ZPoint& offset) override {
        ZColor c;
        graphFills.push_back(colors.GetCurveColor(c, 0));
        graphBaselines.push_back(baseline);
        ZDrawerProxy::PaintHorizontalGraph(points, baseline, colors, mode, offset);
    }
    void LineToF(ZPointD point, const ZPen& pen) override {
        vertices.push_back(point);
        lineColors.push_back(pen.color);
        ZDrawerProxy::LineToF(point, pen);
    }
    void LineToFRuns(const ZPointD* points, const int32_t* ends, int32_t runs, const ZPen& pen) override {
        for (int32_t i = 0; i < (runs > 0 ? ends[runs - 1] : 0); ++i)
            vertices.push_back(points[i]), lineColors.push_back(pen.color);
        ZDrawerProxy::LineToFRuns(points, ends, runs, pen);
    }
    int32_t FilledCircles(ZColor color) const {
        int32_t n = 0;
        for (const auto& c : circles)
            n += c.filled && c.color == color;
        return n;
    }
    int32_t Outlines() const {
        int32_t n = 0;
        for (const auto& c : circles)
            n += !c.filled;
        return n;
    }

    std::vector<struct Circle> circles;
    std::vector<ZColor> graphFills, lineColors;
    std::vector<int32_t> graphBaselines;
    std::vector<ZPointD> vertices;
};

class EnvelopePaintTest : public EnvelopeGraphTest {
protected:
    void SetUp() override {
        EnvelopeGraphTest::SetUp();
        layer.customColor = ZColor(0xFF3060C0);
    }
    // The layer alone, as the editor's paint calls it.
    void PaintInto(ShapeRecorder& drawer) {
        editor->valueLabelText = ZString();
        layer.Paint(editor, &drawer);
    }
};

TEST_F(EnvelopePaintTest, ColoursFromTheLayerAlpha) {
    struct Case {
        uint32_t color;
        int32_t handle, fill;
    };
    const Case cases[] = {{0xFF3060C0, 200, 100}, {0x013060C0, 1, 0}};
    for (const Case& c : cases) {
        layer.customColor = ZColor(c.color);
        SetPoints({{100, 150}, {300, 100}});
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        ASSERT_FALSE(drawer.graphFills.empty());
        EXPECT_EQ(drawer.graphFills[0].A(), c.fill) << std::hex << c.color;
        ASSERT_FALSE(drawer.lineColors.empty());
        EXPECT_EQ(drawer.lineColors[0].A(), c.handle) << std::hex << c.color;
        EXPECT_EQ(drawer.FilledCircles(drawer.lineColors[0]), 2);
    }
}

TEST_F(EnvelopePaintTest, WhatEachStateDraws) {
    // One point: fill and point, no curve, no controller.
    SetPoints({{200, 100}});
    {
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        EXPECT_EQ(drawer.graphFills.size(), 1u);
        EXPECT_TRUE(drawer.vertices.empty());
        EXPECT_EQ(drawer.circles.size(), 1u);
        EXPECT_TRUE(drawer.fills.empty());
    }
    // Two points in Normal mode with a curvature type: controllers, points, a dot.
    SetPoints({{100, 150}, {300, 100}});
    envelope[0].type = 3;
    {
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        EXPECT_EQ(drawer.fills.size(), 6u); // bar and two ticks per point
        EXPECT_EQ(drawer.Outlines(), 1);
        // The enabled curve starts at the exact point.
        ASSERT_FALSE(drawer.vertices.empty());
        EXPECT_DOUBLE_EQ(drawer.vertices.front().x, 100);
        EXPECT_DOUBLE_EQ(drawer.vertices.front().y, layer.PixelY(envelope[0].y));
    }
    // Bells: points and controllers, no dots.
    envelope.mode = ZEnvelope::kModeBells;
    {
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        EXPECT_EQ(drawer.fills.size(), 6u);
        EXPECT_EQ(drawer.Outlines(), 0);
        EXPECT_EQ(drawer.circles.size(), 2u);
    }
    // Drawing: no points.
    envelope.mode = ZEnvelope::kModeDrawing;
    {
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        EXPECT_TRUE(drawer.circles.empty());
        EXPECT_FALSE(drawer.vertices.empty());
    }
    // Disabled: fill and the column values only.
    envelope.mode = ZEnvelope::kModeNormal;
    layer.flags &= (uint8_t)~kLayerEnabled;
    {
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        EXPECT_TRUE(drawer.circles.empty());
        EXPECT_EQ(drawer.graphFills.size(), 1u);
        ASSERT_FALSE(drawer.vertices.empty());
        for (const ZPointD& v : drawer.vertices)
            EXPECT_EQ(v.x, std::floor(v.x));
    }
    layer.flags |= kLayerEnabled;
    // Without the fill flag no area.
    layer.layerFlags &= (uint8_t)~ZEnvelopeGraph::kFillArea;
    {
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        EXPECT_TRUE(drawer.graphFills.empty());
    }
}

TEST_F(EnvelopePaintTest, SizesFollowTheStyleScale) {
    SetPoints({{100, 150}, {300, 100}});
    envelope[0].type = 3;
    for (double scale : {1.0, 2.0}) {
        style->scale = scale;
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        ASSERT_EQ(drawer.circles.size(), 4u);
        EXPECT_EQ(drawer.circles[0].radius, editor->Scale(3)) << scale;
        EXPECT_EQ(drawer.circles[2].radius, editor->Scale(4)) << scale;
        // The bar reaches at least Scale(8) to each side of the point.
        EXPECT_LE(drawer.fills[0].left, 100 - editor->Scale(8));
        EXPECT_GE(drawer.fills[0].right, 100 + editor->Scale(8));
    }
}

TEST_F(EnvelopePaintTest, PointColoursAndTheRubberBand) {
    SetPoints({{100, 150}, {200, 150}, {300, 150}});
    envelope[0].flags |= ZEnvelopePoint::kSelected;
    envelope[2].flags |= ZEnvelopePoint::kLocked;
    {
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        EXPECT_EQ(drawer.FilledCircles(ZColor(0xFF00FF00)), 1);
        EXPECT_EQ(drawer.FilledCircles(ZColor(0xFFFF0000)), 1);
    }
    // While a band is dragged over the middle point it turns green at once.
    auto in = In();
    in.Press(Win(ZPoint{150, 100}));
    in.MoveTo(Win(ZPoint{250, 200}), kButtonLeft);
    {
        ShapeRecorder drawer(editor);
        PaintInto(drawer);
        EXPECT_EQ(drawer.FilledCircles(ZColor(0xFF00FF00)), 1);
        EXPECT_EQ(drawer.circles[1].color, ZColor(0xFF00FF00));
        EXPECT_EQ(Selected().size(), 0u);
        ASSERT_FALSE(editor->valueLabelText.IsEmpty()); // "x1, y1\nx2, y2"
        EXPECT_NE(editor->valueLabelText.ToStdString().find('\n'), std::string::npos);
    }
    in.Release(Win(ZPoint{250, 200}));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
}

TEST_F(EnvelopePaintTest, ValueLabels) {
    SetPoints({{100, 150}, {300, 150}});
    envelope[0].flags = 0;
    envelope[0].SmoothX2 = 0.5;
    auto in = In();
    in.Press(Win(ZPoint{150, 150}));
    in.MoveTo(Win(ZPoint{175, 150}), kButtonLeft);
    ShapeRecorder drawer(editor);
    PaintInto(drawer);
    EXPECT_EQ(editor->valueLabelText.ToStdString(), FormatPercent(envelope[0].SmoothX2).ToStdString());
    in.Release(Win(ZPoint{175, 150}));
    // Hovering a point shows its text; the point text function replaces it.
    layer.pointText = [](ZString& out, ZEnvelopeGraph*, int32_t i) { out = ZString::FromInteger(i) + "!"; };
    in.MoveTo(Win(At(1)));
    ShapeRecorder hover(editor);
    PaintInto(hover);
    EXPECT_EQ(editor->valueLabelText.ToStdString(), "1!");
    layer.pointText = nullptr;
    ShapeRecorder readout(editor);
    PaintInto(readout);
    EXPECT_EQ(editor->valueLabelText.ToStdString().find("!"), std::string::npos);
    EXPECT_FALSE(editor->valueLabelText.IsEmpty());
}

TEST(EnvelopePreview, DrawsTheCurveWithAMarginAndNothingWhenTooSmall) {
    ZEnvelope e;
    e.InsertPoint(0, ZEnvelopePoint(0, 0, 0));
    e.InsertPoint(1, ZEnvelopePoint(1, 1, 0));
    e.Update();
    for (ZSize size : {ZSize{2, 10}, ZSize{10, 2}}) {
        ZRecordingDrawer small(size.width, size.height);
        PaintEnvelopePreview(e, &small, kBlendAlphaBlend);
        EXPECT_TRUE(small.calls.empty());
    }
    ZBitmap picture(ZSize{12, 12});
    picture.Fill(ZColor(0));
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&picture);
    drawer.SetClipRect(ZRect{0, 0, 11, 11});
    PaintEnvelopePreview(e, &drawer, kBlendCopy);
    int32_t column0 = 0, lit = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (picture.At(x, y).A() != 0) ++lit, column0 += x == 0;
    EXPECT_GT(lit, 0);
    EXPECT_EQ(column0, 0);
}

TEST_F(EnvelopeGraphTest, PresetPictureIsTheSameForAnyRange) {
    auto saved = [&](double maxX) {
        ZEnvelopeGraph source;
        ZEnvelope& e = *source.GetEnvelope();
        e.MaxX = maxX;
        e.InsertPoint(0, ZEnvelopePoint(0, 0, 0));
        e.InsertPoint(1, ZEnvelopePoint(0.3 * maxX, 0.9, 0));
        e.InsertPoint(2, ZEnvelopePoint(maxX, 0.2, 0));
        e.Update();
        auto preset = std::make_unique<ZXMLItem>();
        source.SavePreset(*preset, 0, nullptr, true, ZString());
        return preset;
    };
    auto picture = [&](ZXMLItem& preset) {
        ZCaptionPtr caption;
        EXPECT_TRUE(layer.MakeEnvelopePresetCaption(preset, caption, editor));
        const ZCaptionFields& fields = ZCaptions::Fields(caption.Get());
        EXPECT_NE(fields.ownedBitmap, nullptr);
        return fields.ownedBitmap;
    };
    envelope.MinX = 0, envelope.MaxX = 1;
    auto wide = saved(10), unit = saved(1);
    const auto a = picture(*wide), b = picture(*unit);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetSize(), (ZSize{48, 48}));
    int32_t differing = 0, drawn = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            differing += !(a->At(x, y) == b->At(x, y));
            drawn += a->At(x, y).A() != 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 48);
    // The preset's own tree is left unmarked.
    EXPECT_EQ(wide->marks & ZPresetManager::kPresetMark, 0);
    style->scale = 2;
    EXPECT_EQ(picture(*wide)->GetSize(), (ZSize{96, 96}));
    // The preset lists ask for the picture through the preset interface.
    ZPresetTarget& target = layer;
    ZCaptionPtr listed(ZString("Wide"));
    EXPECT_TRUE(target.AddPresetPicture(*wide, listed, editor));
    const ZBitmap* shown = ZCaptions::Fields(listed.Get()).bitmap;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetSize(), (ZSize{96, 96}));
    EXPECT_EQ(ZCaptions::GetText(listed).ToStdString(), "Wide");
}

// Records each point and dot shape with the clip it was drawn under, and the
// picture just before the first of them.
class ShapeOrderRecorder : public graphtest::RecordingSoftwareDrawer {
public:
    using RecordingSoftwareDrawer::RecordingSoftwareDrawer;
    struct Shape {
        int32_t kind; // 0 rectangle, 1 disc, 2 ring
        ZRect rect;
        ZPoint centre;
        int32_t radius;
        ZColor color;
        ZRect clip;
    };
    void FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) override {
        Record({0, rect, {}, 0, color, GetClipRect()});
        RecordingSoftwareDrawer::FillRectangle(rect, color, mode);
    }
    void FillCircle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override {
        Record({1, {}, centre, radius, color, GetClipRect()});
        ZDrawerProxy::FillCircle(centre, radius, color, mode);
    }
    void Circle(ZPoint centre, int32_t radius, ZColor color, ZBlendMode mode) override {
        Record({2, {}, centre, radius, color, GetClipRect()});
        ZDrawerProxy::Circle(centre, radius, color, mode);
    }
    void Draw(ZDrawer& d, const Shape& shape) {
        d.SetClipRect(shape.clip);
        if (shape.kind == 0) d.FillRectangle(shape.rect, shape.color, kBlendAlphaBlend);
        if (shape.kind == 1) d.FillCircle(shape.centre, shape.radius, shape.color, kBlendAlphaBlend);
        if (shape.kind == 2) d.Circle(shape.centre, shape.radius, shape.color, kBlendAlphaBlend);
    }
    std::vector<Shape> shapes;
    ZBitmap before;

private:
    void Record(const Shape& shape) {
        if (shapes.empty()) before = picture;
        shapes.push_back(shape);
    }
};

// Dense points with curvature dots between them, whose controllers reach
// back over the dots before them, some across a gap as far as its middle:
// the painted picture is the one of every point's shapes first and every
// dot after them, as drawn one by one in that order, at style scales 1 and
// 2 (dots of radius 4 and 8).
TEST_F(EnvelopePaintTest, DotsGoOverEveryPointsShapes) {
    // Up to eleven points a column, so that the dots go out between the
    // points several times in one paint (dots let go six pixels early
    // differ at each scale in one of the denser cases).
    for (int32_t scale : {1, 2})
        for (int32_t perColumn : {1, 5, 7, 11}) {
            style->scale = scale;
            envelope.points.Clear();
            int32_t x = 2;
            for (int32_t i = 0; x < Width() - 2; ++i) {
                ZEnvelopePoint point(VX(x), VY(130 + (int32_t)(40 * std::sin(i * 0.05))), 0);
                point.type = i % 3 == 0 ? 3 : 1;
                point.SmoothX1 = i % 5 == 0 ? 1 : 0.4;
                envelope.InsertPoint(envelope.Count(), point);
                if (i % perColumn == perColumn - 1) x += i % 37 == 36 ? 60 : 1 + i % 3;
            }
            envelope.Update();
            ShapeOrderRecorder drawer(editor);
            editor->valueLabelText = ZString();
            layer.Paint(editor, &drawer);
            const int32_t dotRadius = editor->Scale(4);
            graphtest::RecordingSoftwareDrawer replay(editor);
            replay.picture = drawer.before;
            int32_t dots = 0;
            for (int32_t dotsPass = 0; dotsPass < 2; ++dotsPass)
                for (const ShapeOrderRecorder::Shape& shape : drawer.shapes) {
                    const bool isDot = shape.kind != 0 && shape.radius == dotRadius;
                    if (isDot != (dotsPass == 1)) continue;
                    dots += isDot;
                    drawer.Draw(replay, shape);
                }
            EXPECT_GT(dots, 200 * perColumn) << "scale " << scale;
            int32_t differing = 0;
            for (int32_t y = 0; y < drawer.picture.GetHeight(); ++y)
                for (int32_t px = 0; px < drawer.picture.GetWidth(); ++px)
                    differing += drawer.picture.At(px, y).value != replay.picture.At(px, y).value;
            EXPECT_EQ(differing, 0) << "scale " << scale << ", " << perColumn << " a column";
        }
}

// The dots go in the points' batches where the points' clip and theirs
// agree about them, so near a side where the editor's layer area reaches
// past the frame (here the top and the right) each dot still paints as
// under the frame's clip: the picture is the one of every shape drawn one
// by one in order, the points' under their clip and the dots under the
// frame's; the software drawer's lists give it too, painted again until
// they are mixed place by place. Under repaint clips as well, one of them
// with its right side between the two areas'.
TEST_F(EnvelopePaintTest, DotsPaintAsUnderTheFramesClipBesideTheLayerArea) {
    // The frame inside the picture, the layer area past it at the top and
    // the right, as in an editor with labels.
    const ZRect plot = editor->plot;
    const ZRect frame{plot.left + 6, plot.top + 12, plot.right - 14, plot.bottom - 6};
    editor->frame = frame;
    editor->layerArea = ZRect{frame.left, frame.top - 7, frame.right + 9, frame.bottom};
    for (int32_t i = 0, x = frame.left - 3; x < plot.right - 1; ++i, x += 1 + i % 3) {
        // Along the frame's top for a stretch, then down and back up to it
        // at the right.
        const int32_t y = x < Width() / 3 ? frame.top + 1 + i % 3
                                          : frame.top + 40 + (int32_t)(40 * std::cos((x - Width()) * 0.02));
        ZEnvelopePoint point(VX(x), VY(y), 0);
        point.type = 3;
        point.SmoothX1 = 0.4;
        envelope.InsertPoint(envelope.Count(), point);
    }
    envelope.Update();
    const ZRect all{0, 0, editor->Size.x - 1, editor->Size.y - 1};
    const int32_t side = frame.right;
    const ZRect clips[] = {all,
                           {side - 60, 0, side, editor->Size.y - 1},
                           {side - 90, 0, side + 5, frame.top + 30},
                           {20, 0, Width() / 2, frame.top + 20}};
    const int32_t dotRadius = editor->Scale(4);
    int32_t joined = 0, apart = 0;
    for (const ZRect& clip : clips) {
        ShapeOrderRecorder drawer(editor);
        drawer.SetClipRect(clip);
        editor->valueLabelText = ZString();
        layer.Paint(editor, &drawer);
        const ZRect dotsClip{std::max(frame.left, clip.left), std::max(frame.top, clip.top),
                             std::min(frame.right, clip.right), std::min(frame.bottom, clip.bottom)};
        graphtest::RecordingSoftwareDrawer replay(editor);
        replay.picture = drawer.before;
        for (ShapeOrderRecorder::Shape shape : drawer.shapes) {
            if (shape.kind != 0 && shape.radius == dotRadius) {
                (shape.clip == dotsClip ? apart : joined)++;
                shape.clip = dotsClip;
            }
            drawer.Draw(replay, shape);
        }
        int32_t differing = 0;
        for (int32_t y = 0; y < drawer.picture.GetHeight(); ++y)
            for (int32_t px = 0; px < drawer.picture.GetWidth(); ++px)
                differing += drawer.picture.At(px, y).value != replay.picture.At(px, y).value;
        EXPECT_EQ(differing, 0) << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom;
        // The recorder's picture as it starts, into the same pixels each
        // time (the drawer keeps its lists by picture).
        const ZBitmap blank = graphtest::RecordingSoftwareDrawer(editor).picture;
        ZBitmap picture(ZSize{editor->Size.x, editor->Size.y});
        for (int32_t paint = 0; paint < 10; ++paint) {
            for (int32_t y = 0; y < picture.GetHeight(); ++y)
                std::memcpy(picture.GetRow(y), blank.GetRow(y), sizeof(ZColor) * (size_t)picture.GetWidth());
            ZDrawerToZBitmap software(editor, editor->GetScaledStyle());
            software.SetTarget(&picture);
            software.SetClipRect(clip);
            layer.Paint(editor, &software);
            int32_t other = 0;
            for (int32_t y = 0; y < picture.GetHeight(); ++y)
                for (int32_t px = 0; px < picture.GetWidth(); ++px)
                    other += picture.At(px, y).value != drawer.picture.At(px, y).value;
            EXPECT_EQ(other, 0) << "paint " << paint << " under " << clip.left << "," << clip.top;
        }
    }
    // Both ways were taken.
    EXPECT_GT(joined, 100);
    EXPECT_GT(apart, 20);
}

// A layer paints from the values it rendered before while the compiled
// segments and the columns stay, and from its copy's handles, dots and
// pixels while the copy and the mapping stay; a fresh layer works them all
// out anew each time. Some changes leave the counter as it was.
TEST_F(EnvelopePaintTest, RepaintsMatchAFreshLayerAfterEachChange) {
    int32_t x = 3;
    for (int32_t i = 0; x < Width() - 3; ++i, x += 3 + i % 5) {
        ZEnvelopePoint point(VX(x), VY(120 + (int32_t)(70 * std::sin(i * 0.3))), (i % 5 - 2) * 0.3);
        point.type = i % 4 == 0 ? 3 : 1 + i % 3;
        point.SmoothX1 = 0.3;
        envelope.InsertPoint(envelope.Count(), point);
    }
    envelope.Update();
    envelope.SetChangeCounter(7);
    auto paint = [&](ZEnvelopeGraph& painter, const ZRect* clip) {
        ZBitmap picture(ZSize{editor->Size.x, editor->Size.y});
        ZRect all{0, 0, editor->Size.x - 1, editor->Size.y - 1};
        picture.FillRect(all, ZColor(0xFF102030));
        ZDrawerToZBitmap drawer(editor, editor->GetScaledStyle());
        drawer.SetTarget(&picture);
        drawer.SetClipRect(clip ? *clip : all);
        editor->valueLabelText = ZString();
        painter.Paint(editor, &drawer);
        return picture;
    };
    const ZRect clip{40, 30, 200, 180}, other{120, 10, 330, 150};
    const struct {
        const char* what;
        std::function<void()> change;
        const ZRect* clipped;
        // Points moved under a kept counter: the layer's segments stay as
        // they were, a fresh layer's do not.
        bool compared = true;
    } steps[] = {
        {"first paint", [] {}, nullptr},
        {"nothing changed", [] {}, nullptr},
        {"under a clip", [] {}, &clip},
        {"a point moved, the counter advanced", [&] { envelope[5].y = VY(40), envelope.Update(); }, nullptr},
        {"the counter unknown", [&] { envelope.SetChangeCounter(0); }, nullptr},
        {"a curvature changed, the counter unknown", [&] { envelope[8].c = 0.9; }, nullptr},
        {"the same points, the counter unknown", [] {}, &clip},
        {"zoomed", [&] { editor->xStart.Set(0.2), editor->xEnd.Set(0.7); }, nullptr},
        {"zoomed, the counter known again", [&] { envelope.SetChangeCounter(11); }, nullptr},
        {"a point selected, the counter kept", [&] { envelope[6].flags |= ZEnvelopePoint::kSelected; },
         nullptr},
        {"a smoothing changed, the counter kept", [&] { envelope[9].SmoothX1 = 0.9; }, &clip},
        {"a type changed, the counter advanced",
         [&] { envelope[12].type = 1, envelope[13].type = 0, envelope.AdvanceChangeCounter(); }, nullptr},
        {"a point removed, the counter advanced", [&] { envelope.RemovePoint(15), envelope.Update(); },
         nullptr},
        {"zoomed in y", [&] { editor->yStart.Set(0.1), editor->yEnd.Set(0.6); }, nullptr},
        {"the y range changed", [&] { envelope.MaxY = 2, envelope.Update(); }, nullptr},
        {"points moved, the counter kept",
         [&] {
             for (int32_t i = 20; i < 30; ++i)
                 envelope[i].y = VY(60 + 5 * i);
         },
         nullptr, false},
        {"only the counter advanced", [&] { envelope.AdvanceChangeCounter(); }, nullptr},
        {"under another clip", [] {}, &other},
        {"under the first clip", [] {}, &clip},
        {"scrolled, under a clip", [&] { editor->xStart.Set(0.3), editor->xEnd.Set(0.8); }, &other},
        {"scrolled, the whole", [] {}, nullptr},
        {"scrolled, under the first clip", [] {}, &clip},
        {"the layer disabled, under a clip", [&] { layer.flags &= ~kLayerEnabled; }, &clip},
        {"the layer disabled", [] {}, nullptr},
        {"the layer enabled again", [&] { layer.flags |= kLayerEnabled; }, nullptr},
        {"another colour", [&] { layer.customColor = ZColor(0xFF3090E0); }, nullptr},
        {"another colour, under a clip", [] {}, &clip},
        {"the style's colour again", [&] { layer.customColor = ZColor(0x00FFFFFF); }, nullptr},
        {"a point in view selected, the counter kept",
         [&] { envelope[envelope.Count() / 2].flags |= ZEnvelopePoint::kSelected; }, nullptr},
        {"its smoothing changed, the counter advanced",
         [&] { envelope[envelope.Count() / 2].SmoothX1 = 0.05, envelope.AdvanceChangeCounter(); }, nullptr},
        {"deselected, the counter kept, under a clip",
         [&] { envelope[envelope.Count() / 2].flags &= ~ZEnvelopePoint::kSelected; }, &other},
        {"the fill hidden, a point moved, the counter advanced",
         [&] {
             layer.layerFlags &= (uint8_t)~ZEnvelopeGraph::kFillArea;
             envelope[envelope.Count() / 2 + 3].y = VY(40), envelope.Update();
         },
         nullptr},
        {"the fill shown again", [&] { layer.layerFlags |= ZEnvelopeGraph::kFillArea; }, nullptr},
        {"nothing changed at last", [] {}, nullptr},
    };
    for (const auto& step : steps) {
        step.change();
        layer.UpdateMapping(editor);
        ZEnvelopeGraph fresh;
        fresh.customColor = layer.customColor;
        fresh.flags = layer.flags;
        fresh.SetEnvelope(&envelope, false);
        fresh.layerFlags = layer.layerFlags;
        fresh.UpdateMapping(editor);
        const ZBitmap got = paint(layer, step.clipped);
        const ZBitmap want = paint(fresh, step.clipped);
        int32_t differing = 0;
        for (int32_t y = 0; y < want.GetHeight(); ++y)
            for (int32_t px = 0; px < want.GetWidth(); ++px)
                differing += got.At(px, y).value != want.At(px, y).value;
        if (step.compared) EXPECT_EQ(differing, 0) << step.what;
    }
}

// --- Golden pictures ---

class EnvelopeGolden : public controltest::DefaultStyleTest {
protected:
    void SetUp() override {
        DefaultStyleTest::SetUp();
        GlobalSettings().enableOpenGL = 0;
        editor = new ZGraphEditor(window.get(), testsupport::N("Graph"));
        window->Layouts.back()->InsertControl(editor);
    }
    ZGraphEditor* editor = nullptr;
};

TEST_F(EnvelopeGolden, CurveFillPointsControllersAndDots) {
    ZGraphGrid xGrid(0, 100, 20), yGrid(0, 100, 20);
    editor->xGrid = &xGrid;
    editor->leftGrid = &yGrid;
    ZEnvelopeGraph layer;
    ZEnvelope& e = *layer.GetEnvelope();
    const double xs[] = {0, 0.2, 0.45, 0.7, 1};
    const double ys[] = {0.1, 0.8, 0.4, 0.9, 0.2};
    const int32_t types[] = {1, 3, 8, 0, 1};
    for (int32_t i = 0; i < 5; ++i) {
        ZEnvelopePoint p(xs[i], ys[i], 0);
        p.type = types[i];
        p.SmoothX1 = 0.3;
        e.InsertPoint(i, p);
    }
    e[1].c = 0.6;
    e[2].c = 0.5;
    e[3].flags |= ZEnvelopePoint::kSelected;
    e[0].flags |= ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY;
    e.Update();
    editor->AddLayer(&layer, true);
    Picture(ZPoint{480, 300});
    ZBitmap picture = Picture(ZPoint{480, 300});
    testsupport::ExpectGolden(picture, "editors", "envelope-graph");
    editor->RemoveLayer(&layer, false);
    editor->xGrid = editor->leftGrid = nullptr;
}

} // namespace envgraphpainttest
