#include <gtest/gtest.h>

#include <memory>
#include <string>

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

} // namespace
