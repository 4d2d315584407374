#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "envelope/ZEnvelope.h"
#include "envelope/ZGraphZoom.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/support/ParseXml.h"

namespace {

std::unique_ptr<ZXMLItem> ParseZoomDocument(const std::string& text) {
    return testsupport::ParseXml(text);
}

ZGraphZoom ReadZoom(ZXMLItem& item) {
    ZGraphZoom zoom;
    zoom.MinX = zoom.MinY = 0.3; // reading starts from nothing of this
    zoom.LockX = true;
    ZXMLSerializeContext context{0, &item};
    zoom.Serialize(context, "Zoom");
    return zoom;
}

TEST(GraphZoom, DefaultWritesNothingAndDeletesAnEmptyItem) {
    ZXMLItem root(ZString("doc"));
    ZGraphZoom zoom;
    ZXMLSerializeContext writing{ZXMLSerializeContext::kWriting, &root};
    zoom.Serialize(writing, "Zoom");
    EXPECT_EQ(root.GetSubItemCount(), 0);
    // Reading a missing item gives the defaults and leaves no item behind.
    const ZGraphZoom read = ReadZoom(root);
    EXPECT_EQ(read.MinX, 0);
    EXPECT_EQ(read.MaxX, 1);
    EXPECT_EQ(read.MinY, 0);
    EXPECT_EQ(read.MaxY, 1);
    EXPECT_FALSE(read.LockX);
    EXPECT_EQ(root.GetSubItemCount(), 0);
}

// Reading too deletes an item left empty; an item with sub-items stays.
TEST(GraphZoom, ReadingDeletesOnlyAnEmptyItem) {
    auto empty = ParseZoomDocument("<doc><Zoom/></doc>");
    ReadZoom(*empty);
    EXPECT_EQ(empty->FindSubItem(ZString("Zoom")), nullptr);
    auto nested = ParseZoomDocument(R"(<doc><Zoom MaxY="0.5"><Extra/></Zoom></doc>)");
    EXPECT_EQ(ReadZoom(*nested).MaxY, 0.5);
    EXPECT_NE(nested->FindSubItem(ZString("Zoom")), nullptr);
}

TEST(GraphZoom, RoundTripsFractionsAndLocks) {
    ZXMLItem root(ZString("doc"));
    ZGraphZoom zoom{0.25, 0.5, 0.1, 0.9, false, true};
    ZXMLSerializeContext writing{ZXMLSerializeContext::kWriting, &root};
    zoom.Serialize(writing, "Zoom");
    ZXMLItem* item = root.FindSubItem(ZString("Zoom"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetAttributeCount(), 5); // MinX, MaxX, MinY, MaxY, LY
    EXPECT_EQ(item->FindAttribute(ZHashedName("LX")), nullptr);
    const ZGraphZoom read = ReadZoom(root);
    EXPECT_EQ(read.MinX, 0.25);
    EXPECT_EQ(read.MaxX, 0.5);
    EXPECT_EQ(read.MinY, 0.1);
    EXPECT_EQ(read.MaxY, 0.9);
    EXPECT_FALSE(read.LockX);
    EXPECT_TRUE(read.LockY);
}

TEST(GraphZoom, ReadingKeepsEachWindowInsideTheUnitRange) {
    struct Case {
        const char* xml;
        double minX, maxX, minY, maxY;
    } cases[] = {
        {R"(<doc><Zoom MinX="2"/></doc>)", 0.9999999999, 1, 0, 1},
        {R"(<doc><Zoom MinX="0.5" MaxX="0.2"/></doc>)", 0.5, 0.5 + 1e-10, 0, 1},
        {R"(<doc><Zoom MaxY="7" MinY="-0.5"/></doc>)", 0, 1, -0.5, 1},
        {R"(<doc><Zoom MinX="nan" MaxX="inf"/></doc>)", 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        auto doc = ParseZoomDocument(c.xml);
        const ZGraphZoom read = ReadZoom(*doc);
        EXPECT_EQ(read.MinX, c.minX) << c.xml;
        EXPECT_EQ(read.MaxX, c.maxX) << c.xml;
        EXPECT_EQ(read.MinY, c.minY) << c.xml;
        EXPECT_EQ(read.MaxY, c.maxY) << c.xml;
        EXPECT_FALSE(read.LockX) << c.xml;
    }
}

// The view shows the zoom's share of the range across the plot: with zoom
// 0.25 .. 0.75 on 0 .. 100 and a plot 100 pixels wide, 25 lands on the left
// edge and 75 on the right one, 2 pixels per unit.
TEST(EnvelopeViewTransform, ZoomedAxesMapTheirShareOntoThePlot) {
    ZEnvelope envelope;
    envelope.MinX = 0;
    envelope.MaxX = 100;
    envelope.MinY = -1;
    envelope.MaxY = 1;
    ZGraphZoom zoom;
    zoom.MinX = 0.25;
    zoom.MaxX = 0.75;
    zoom.MinY = 0.5;
    zoom.MaxY = 1;
    const ZRect plot{10, 20, 110, 220};
    const ZEnvelopeViewTransform t = ZEnvelopeViewTransform::Compute(envelope, plot, zoom, true, true);
    EXPECT_DOUBLE_EQ(t.ScreenX(25), 10);
    EXPECT_DOUBLE_EQ(t.ScreenX(75), 110);
    EXPECT_DOUBLE_EQ(t.xPixelsPerUnit, 2);
    EXPECT_DOUBLE_EQ(t.xUnitsPerPixel, 0.5);
    EXPECT_DOUBLE_EQ(t.xOffset, -25);
    // y grows upwards: the zoom's bottom (0) at the plot's bottom, its top (1) at the top.
    EXPECT_DOUBLE_EQ(t.ScreenY(0), 220);
    EXPECT_DOUBLE_EQ(t.ScreenY(1), 20);
    EXPECT_DOUBLE_EQ(t.yPixelsPerUnit, -200);
    EXPECT_DOUBLE_EQ(t.yUnitsPerPixel, -0.005);
    EXPECT_DOUBLE_EQ(t.xRangeReciprocal, 0.01);
    EXPECT_DOUBLE_EQ(t.yRangeReciprocal, 0.5);
    EXPECT_EQ(t.x1, 100);
    EXPECT_EQ(t.y0, -1);

    // An axis that does not follow the zoom shows the whole range.
    const ZEnvelopeViewTransform whole = ZEnvelopeViewTransform::Compute(envelope, plot, zoom, false, false);
    EXPECT_DOUBLE_EQ(whole.ScreenX(0), 10);
    EXPECT_DOUBLE_EQ(whole.ScreenX(100), 110);
    EXPECT_DOUBLE_EQ(whole.ScreenY(-1), 220);
    EXPECT_DOUBLE_EQ(whole.ScreenY(1), 20);
}

TEST(EnvelopeViewTransform, SpansOfNoLengthGiveZeroScales) {
    ZEnvelope envelope;
    envelope.MinX = envelope.MaxX = 3;
    ZGraphZoom zoom;
    zoom.MinY = zoom.MaxY = 0.5;
    const ZEnvelopeViewTransform t =
        ZEnvelopeViewTransform::Compute(envelope, ZRect{0, 0, 0, 50}, zoom, false, true);
    for (double v :
         {t.xPixelsPerUnit, t.xUnitsPerPixel, t.xRangeReciprocal, t.yPixelsPerUnit, t.yUnitsPerPixel})
        EXPECT_EQ(v, 0.0);
    EXPECT_DOUBLE_EQ(t.ScreenX(3), 0);
    EXPECT_TRUE(std::isfinite(t.ScreenY(0.7)));
}

} // namespace
