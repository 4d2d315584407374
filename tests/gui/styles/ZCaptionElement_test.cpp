/*
 * Parses small XML snippets into a caption group and checks what comes out: defaults, scaled
 * heights and borders, fonts and flags. The fixture's host supplies the scale and the pictures, so
 * a test sets those first and then reads the snippet. Results are looked up in the group, and in
 * one test in the XML tree too, because reading adds missing items to it.
 */
#include "gui/styles/ZCaptionElement.h"

#include <gtest/gtest.h>

#include "tests/gui/styles/StyleElementTestHost.h"
#include "tests/support/TestText.h"

using testsupport::Z;

namespace {

class CaptionElement : public ::testing::Test {
protected:
    StyleElementTestHost host;
    ZCaptionElementGroup group;

    // The group is cleared first so that nothing survives from the snippet before; the table test
    // reads many snippets into the same group.
    std::unique_ptr<ZXMLItem> Read(const std::string& xml) {
        auto item = StyleElementTestHost::Element(xml);
        group.Reset();
        group.Read(*item, host);
        return item;
    }
};

TEST_F(CaptionElement, MissingCaptionsAreAddedEmpty) {
    auto tree = Read("<panel><image color='202020'/></panel>");
    for (const char* name : {"smallcaption", "normalcaption", "largecaption"})
        EXPECT_NE(tree->FindSubItem(Z(name)), nullptr) << name;
    EXPECT_EQ(group.small.captionHeight, 0);
    EXPECT_EQ(group.small.captionImageHeight, 0);
    EXPECT_EQ(group.small.textColorBW, 1);
    EXPECT_EQ(group.small.paintHighCaption, 1);
    EXPECT_EQ(group.small.centerText, 1);
    EXPECT_EQ(group.body.states[kStateNormal].rect.fillColor, ZColor(0xFF202020));
    // Captions count from 1, so 0 and 4 lie just outside the range and give null.
    EXPECT_EQ(group.GetCaption(2), &group.normal);
    EXPECT_EQ(group.GetCaption(0), nullptr);
    EXPECT_EQ(group.GetCaption(4), nullptr);
}

struct MetricCase {
    const char* attributes;
    int32_t captionHeight, imageHeight, left, right, top, bottom, topBorder;
};

// The part of a border covered by the frame keeps its size and the rest is doubled. On the left
// the frame takes 2 + 1 = 3, so 10 gives 3 + 7 x 2 = 17; on the right it takes 2 - 1 = 1, giving 1
// + 9 x 2 = 19. An image height of 20 with fixed borders 3 and 2 gives 5 + 15 x 2 = 35.
TEST_F(CaptionElement, MetricsScaledPiecewiseAtScaleTwo) {
    host.scale = 2;
    // A missing image height follows the caption height, and a caption height below the image
    // height is raised to it: 10 with 20 gives 40 for both.
    const MetricCase cases[] = {
        {"captionheight='24' captionimageheight='20'", 48, 40, 0, 0, 0, 0, 0},
        {"captionheight='24'", 48, 48, 0, 0, 0, 0, 0},
        {"captionheight='10' captionimageheight='20'", 40, 40, 0, 0, 0, 0, 0},
        {"captionimageheight='20' contenttopborder='3' contentbottomborder='2'", 35, 35, 0, 0, 3, 2, 0},
        {"captionimageheight='4' contenttopborder='3' contentbottomborder='2'", 4, 4, 0, 0, 3, 2, 0},
        {"contentleftborder='10' rectangleborderx='2' rectangleofsx='1'", 0, 0, 17, 0, 0, 0, 0},
        {"contentleftborder='10' rectangleborderx='2' rectangleofsx='1' resizeleftborder='0'", 0, 0, 10, 0, 0,
         0, 0},
        {"contentleftborder='2' rectangleborderx='2' rectangleofsx='1'", 0, 0, 2, 0, 0, 0, 0},
        {"contentrightborder='10' rectangleborderx='2' rectangleofsx='1'", 0, 0, 0, 19, 0, 0, 0},
        {"contenttopborder='5' resizetopborder='1' rectanglebordery='1'", 0, 0, 0, 0, 9, 0, 0},
        {"contentbottomborder='5' resizebottomborder='1'", 0, 0, 0, 0, 0, 10, 0},
        {"topborder='3'", 0, 0, 0, 0, 0, 0, 6},
    };
    for (const MetricCase& c : cases) {
        Read(std::string("<panel><normalcaption ") + c.attributes + "/></panel>");
        const ZCaptionElement& n = group.normal;
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(n.captionHeight, c.captionHeight);
        EXPECT_EQ(n.captionImageHeight, c.imageHeight);
        EXPECT_EQ(n.contentLeftBorder, c.left);
        EXPECT_EQ(n.contentRightBorder, c.right);
        EXPECT_EQ(n.contentTopBorder, c.top);
        EXPECT_EQ(n.contentBottomBorder, c.bottom);
        EXPECT_EQ(n.topBorder, c.topBorder);
    }
}

TEST_F(CaptionElement, OversampledBodyScalesThenDivides) {
    host.scale = 1.5;
    host.AddImage("body", SolidPicture(8, 8, 0xFF303030));
    host.AddImage("cap", SolidPicture(8, 16, 0xFF303030));
    Read("<panel><image><normal><image id='body' Oversampling='2'/></normal></image>"
         "<normalcaption captionheight='48' contentleftborder='10' captiontextoffset='3'>"
         "<normal><image id='cap'/></normal></normalcaption></panel>");
    EXPECT_EQ(group.normal.captionHeight, 36); // ScaleY(48) / 2
    EXPECT_EQ(group.normal.captionImageHeight, 36);
    // 10 x 1.5 = 15, and halving drops the fraction. The text offset below keeps the 3 from the
    // markup.
    EXPECT_EQ(group.normal.contentLeftBorder, 7);
    EXPECT_EQ(group.normal.textOffset, 3);
    // Every caption image is brought to the scale when the body is oversampled.
    EXPECT_EQ(group.normal.states[kStateNormal].images[0]->bitmap.GetSize(), (ZSize{12, 24}));
}

TEST_F(CaptionElement, CaptionFontAndFlags) {
    Read("<panel><largecaption captionfont='large2' backgroundundercaption='1' painthighcaption='0' "
         "centertext='0' captiontextcolorbw='0'/><smallcaption captionfont='enormous'/></panel>");
    // A known font name maps to its number; the unknown one on the small caption falls back to 0.
    EXPECT_EQ(group.large.captionFont, 5);
    EXPECT_EQ(group.large.backgroundUnderCaption, 1);
    EXPECT_EQ(group.large.paintHighCaption, 0);
    EXPECT_EQ(group.large.centerText, 0);
    EXPECT_EQ(group.large.textColorBW, 0);
    EXPECT_EQ(group.small.captionFont, 0);
}

} // namespace
