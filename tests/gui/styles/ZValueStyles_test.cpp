/*
 * Feeds small XML fragments to the style records for knobs, trackers, buttons, check boxes, scroll
 * bars and tab bars, then checks the fields, images and geometry that come out. A fragment goes
 * through the fixture's Read, which parses it, resets the record and reads it against a test host.
 * The host supplies images by id and the screen scale, so a test sets both before it reads.
 * Geometry is checked in pixels, with rectangles whose right and bottom edges are inclusive.
 * FitSize is tested by itself, without the host.
 */
#include "gui/styles/ZValueStyles.h"

#include <gtest/gtest.h>

#include <numbers>

#include "gui/styles/ZControlStyles.h"
#include "gui/tree/ZControl.h"
#include "tests/gui/styles/StyleElementTestHost.h"
#include "tests/support/TestText.h"

using testsupport::Z;

namespace {

// GoogleTest builds a new fixture for each test, so images and scale put into the host do not
// carry over to the next test. They do last across several reads within one test.
class ValueStyles : public ::testing::Test {
protected:
    StyleElementTestHost host;

    // The record is reset before reading, so one record can be read repeatedly without keeping
    // values from the previous fragment. Extra arguments go straight to the record's own Read; for
    // a ZKnobStyle that is a bool, false for knobs and true for rotators. The parsed tree is
    // handed back because reading can add missing elements to it, which some tests look for.
    template <class Record, class... Args>
    std::unique_ptr<ZXMLItem> Read(Record& record, const std::string& xml, Args... args) {
        auto item = StyleElementTestHost::Element(xml);
        record.Reset();
        record.Read(*item, host, args...);
        return item;
    }
};

// --- Knobs ---

TEST_F(ValueStyles, KnobDefaultsAndBinding) {
    host.AddImage("strip", SolidPicture(16, 64, 0xFF808080));
    ZKnobStyle knob;
    Read(knob,
         "<knob hasarc='1' enablerotation='1'><image><normal><image id='strip'/></normal></image></knob>",
         false);
    // The fragment names none of these attributes, so the values are defaults. The default label
    // font depends on the bool argument: 1 here, 4 for the plain rotator below.
    EXPECT_DOUBLE_EQ(knob.baseAngle, std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(knob.selectorRatio, 0.5);
    EXPECT_EQ(knob.nameFont, 1);
    EXPECT_EQ(knob.valueFont, 0);
    EXPECT_EQ(knob.valueAlpha, 255);
    EXPECT_EQ(knob.nameColors.useTintSaturation, 1);
    EXPECT_EQ(knob.nameColors.adjustValue, 1);
    // Both flags stand on the root element, yet they reach different parts: enablerotation marks
    // the states of the dial image, hasarc the arc. The states point at this knob's own value and
    // origin fields, which ties them to this object's place in memory.
    for (const ZElementState& s : knob.image.states) {
        EXPECT_EQ(s.value, &knob.value);
        EXPECT_EQ(s.secondValue, &knob.origin);
        EXPECT_TRUE(s.rotation);
        EXPECT_FALSE(s.arc);
    }
    EXPECT_TRUE(knob.arc.states[kStateNormal].arc);
    EXPECT_FALSE(knob.arc.states[kStateNormal].rotation);
    ZKnobStyle rotator;
    // One attribute fills two fields here: labelchangecolortomain2 sets both the amount at index 2
    // and the colorize amount to 40. The units attribute lands in the value colours, not the name
    // colours.
    Read(rotator, "<rotator fontlabel='small' labelchangecolortomain2='40' unitscolorizewithsaturation='0'/>",
         true);
    EXPECT_EQ(rotator.nameFont, 3);
    EXPECT_EQ(rotator.nameColors.mainAmounts[2], 40);
    EXPECT_EQ(rotator.nameColors.colorizeAmount, 40);
    EXPECT_EQ(rotator.valueColors.useTintSaturation, 0);
    ZKnobStyle plainRotator;
    Read(plainRotator, "<rotator/>", true);
    EXPECT_EQ(plainRotator.nameFont, 4);
}

TEST_F(ValueStyles, CentreImageNeedsItsFlagAndElement) {
    host.AddImage("a", SolidPicture(8, 8, 0xFF808080));
    ZKnobStyle knob;
    Read(
        knob,
        "<knob hascenterimage='1'><image/><imagecenter><normal><image id='a'/></normal></imagecenter></knob>",
        false);
    EXPECT_EQ(knob.hasCenterImage, 1);
    Read(knob, "<knob hascenterimage='0'><image/><imagecenter/></knob>", false);
    EXPECT_EQ(knob.hasCenterImage, 0);
    // The attribute asks for a centre image but there is no imagecenter element, so the flag comes
    // back as 0. A 1 in the field therefore means that the element was there too.
    Read(knob, "<knob hascenterimage='1'><image/></knob>", false);
    EXPECT_EQ(knob.hasCenterImage, 0);
}

TEST_F(ValueStyles, ValueButtonIsAtLeastSixtyUnits) {
    host.scale = 1.5;
    host.AddImage("vb", SolidPicture(20, 10, 0xFF808080));
    ZKnobStyle knob;
    Read(knob,
         "<knob enablevaluebutton='1'><valuebutton><normal><image id='vb' "
         "minw='30'/></normal></valuebutton></knob>",
         false);
    // The least width is 60 style units brought to the screen: 60 x 1.5 = 90. It overrides the
    // minw of 30, and the image's minimum width is raised together with the rectangle.
    EXPECT_EQ(knob.valueButton.states[kStateNormal].rect.width, 90);
    EXPECT_EQ(knob.valueButton.states[kStateNormal].images[0]->layout.minWidth, 90);
    ZTrackerStyle tracker;
    Read(tracker, "<tracker enablevaluebutton='1'><valuebutton width='80'/></tracker>");
    // 80 units are already above the least width, so they are just scaled: 80 x 1.5 = 120.
    EXPECT_EQ(tracker.valueButton.states[kStateNormal].rect.width, 120);
}

struct MultiImageCase {
    double scale;
    bool multi;
    ZSize size;
    int32_t oversampling;
};

TEST_F(ValueStyles, MultiImageReductionAndScaling) {
    // With an oversampling of 2 this picture stands for a logical 20 by 40. Without multi image at
    // 1.5 the bitmap becomes 20 x 1.5 = 30 by 60 while the oversampling stays 2, so dividing the
    // bitmap size by the oversampling does not give the logical size there.
    host.AddImage("o", SolidPicture(40, 80, 0xFF808080));
    const MultiImageCase cases[] = {
        {1, true, {20, 40}, 1},   // reduced to its logical size once
        {1.5, true, {40, 80}, 2}, // kept for the larger screen
        {1, false, {40, 80}, 2},  // unscaled: untouched
        {1.5, false, {30, 60}, 2},
    };
    for (const MultiImageCase& c : cases) {
        host.scale = c.scale;
        ZKnobStyle knob;
        Read(knob,
             std::string("<knob enablemultiimage='") + (c.multi ? "1" : "0") +
                 "'><image><normal><image id='o' Oversampling='2' minw='10'/></normal></image></knob>",
             false);
        const ZElementState& s = knob.image.states[kStateNormal];
        SCOPED_TRACE(std::to_string(c.scale) + (c.multi ? " multi" : ""));
        EXPECT_EQ(s.images[0]->bitmap.GetSize(), c.size);
        EXPECT_EQ(s.images[0]->layout.oversampling, c.oversampling);
        // When the bitmap is halved, lengths measured on it must be halved as well: minw 10 / 2 =
        // 5. The remembered first image size follows the reduced bitmap.
        if (c.multi && c.scale == 1) {
            EXPECT_EQ(s.images[0]->layout.minWidth, 5);
            EXPECT_EQ(s.firstImageSize, (ZSize{20, 40}));
        }
    }
}

TEST_F(ValueStyles, KnobGeometryWithAndWithoutValueButton) {
    host.AddImage("strip", SolidPicture(20, 100, 0xFF808080));
    ZKnobStyle knob;
    Read(knob, "<knob><image><normal><image id='strip'/></normal></image></knob>", false);
    // The dial is centred in the box: (60 - 20) / 2 = 20 on the left and (40 - 20) / 2 = 10 at the
    // top. Its 20 columns end at 39 because the right edge is inclusive.
    ZKnobStyle::Geometry g = knob.GetGeometry(host, ZSize{60, 40});
    EXPECT_EQ(g.side, 20); // a strip: the frame is as high as it is wide
    EXPECT_EQ(g.top, 10);
    EXPECT_EQ(g.centreY, 19);
    EXPECT_EQ(g.left, 20);
    EXPECT_EQ(g.right, 39);
    EXPECT_TRUE(g.valueButton.IsEmpty());

    Read(knob,
         "<knob enablevaluebutton='1' valuebuttonoffsetx='2'><image><normal><image "
         "id='strip'/></normal></image>"
         "<valuebutton height='10'/></knob>",
         false);
    // With a value button the dial moves to the left edge and the button takes the remaining
    // width. It starts at the dial's right edge plus the offset, 19 + 2 = 21, and its 10 rows lie
    // around the centre row: 19 - 10 / 2 = 14, down to 23.
    g = knob.GetGeometry(host, ZSize{100, 40});
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.right, 19);
    EXPECT_EQ(g.valueButton, (ZRect{21, 14, 99, 23}));
}

struct KnobSideCase {
    double scale;
    const char* attributes;
    int32_t side;
};

// The dial is its image's logical size brought to the screen once, whether
// the image was resized at reading, kept oversampled or reduced.
TEST_F(ValueStyles, KnobSideIsTheLogicalSizeScaledOnce) {
    host.AddImage("plain", SolidPicture(20, 100, 0xFF808080));
    host.AddImage("double", SolidPicture(40, 200, 0xFF808080));
    const KnobSideCase cases[] = {
        {1, "<image id='plain'/>", 20},
        {2, "<image id='plain'/>", 40},
        {1.5, "<image id='plain'/>", 30},
        {1, "<image id='double' Oversampling='2'/>", 20},
        {2, "<image id='double' Oversampling='2'/>", 40},
        {1.5, "<image id='double' Oversampling='2'/>", 30},
    };
    for (const char* multi : {"0", "1"})
        for (const KnobSideCase& c : cases) {
            host.scale = c.scale;
            ZKnobStyle knob;
            Read(knob,
                 std::string("<knob enablemultiimage='") + multi + "'><image><normal>" + c.attributes +
                     "</normal></image></knob>",
                 false);
            SCOPED_TRACE(std::string(c.attributes) + " multi " + multi + " at " + std::to_string(c.scale));
            EXPECT_EQ(knob.GetGeometry(host, ZSize{200, 100}).side, c.side);
        }
}

TEST(FitSize, ShrinksOrGrowsIntoTheBox) {
    // Both sides are scaled by the smaller ratio and fractions are dropped: 10 by 30 in a box of
    // 20 by 20 becomes 10 x 20 / 30 = 6 by 20. A zero side in the box or in the size returns the
    // size unchanged.
    EXPECT_EQ(FitSize(ZSize{40, 20}, ZSize{20, 20}), (ZSize{20, 10}));
    EXPECT_EQ(FitSize(ZSize{10, 30}, ZSize{20, 20}), (ZSize{6, 20}));
    EXPECT_EQ(FitSize(ZSize{10, 10}, ZSize{0, 20}), (ZSize{10, 10}));
    EXPECT_EQ(FitSize(ZSize{0, 10}, ZSize{20, 20}), (ZSize{0, 10}));
}

// --- Trackers ---

struct LayoutCase {
    const char* xml;
    bool vertical;
    ZRect rect;
    bool shown;
    ZRect valueButton;
    // Pixel positions of the lowest and the highest value. On a vertical track the start lies
    // below the end, so start is the larger number.
    int32_t start, end;
    ZSize pointer;
};

TEST_F(ValueStyles, TrackerLayout) {
    // The range gives way at both ends to the two borders, 3 + 2 = 5, or to half the pointer: 13 /
    // 2 = 6 leaves 6 to 93 of 0 to 99. A shown value button takes the right or bottom end, and the
    // range then stops one pixel before it.
    const LayoutCase cases[] = {
        // A value button 80 wide fits only where 80 x 1.3 does.
        {"<t enablevaluebutton='1'><valuebutton width='80'/></t>",
         false,
         {0, 0, 99, 19},
         true,
         {0, 0, -1, -1},
         0,
         99,
         {}},
        {"<t enablevaluebutton='1'><valuebutton width='80'/></t>",
         false,
         {0, 0, 103, 19},
         true,
         {23, 0, 103, 19},
         0,
         22,
         {}},
        {"<t enablevaluebutton='1'><valuebutton width='80'/></t>",
         false,
         {0, 0, 103, 19},
         false,
         {0, 0, -1, -1},
         0,
         103,
         {}},
        {"<t enablevaluebutton='1'><valuebutton width='80' height='10'/></t>",
         true,
         {0, 0, 19, 99},
         true,
         {0, 83, 19, 99},
         82,
         0,
         {}},
        {"<t bordersize='3' valuebordersize='2'/>", false, {0, 0, 99, 19}, false, {0, 0, -1, -1}, 5, 94, {}},
        {"<t bordersize='3' valuebordersize='2'/>", true, {0, 0, 19, 99}, false, {0, 0, -1, -1}, 94, 5, {}},
        // The pointer stretched across the track, its proportions kept.
        {"<t enablepointer='1'><pointer width='6' height='10'/></t>",
         false,
         {0, 0, 99, 19},
         false,
         {0, 0, -1, -1},
         6,
         93,
         {13, 20}},
        {"<t enablepointer='1' resizepointerx='0'><pointer width='6' height='10'/></t>",
         false,
         {0, 0, 99, 19},
         false,
         {0, 0, -1, -1},
         3,
         96,
         {6, 20}},
        {"<t enablepointer='1'><pointer width='10' height='6'/></t>",
         true,
         {0, 0, 19, 99},
         false,
         {0, 0, -1, -1},
         93,
         6,
         {20, 13}},
        // A pointer without a height is left as it is.
        {"<t enablepointer='1'><pointer width='6' height='0'/></t>",
         false,
         {0, 0, 99, 19},
         false,
         {0, 0, -1, -1},
         3,
         96,
         {6, 0}},
        {"<t enablepointer='1'><pointer width='0' height='6'/></t>",
         true,
         {0, 0, 19, 99},
         false,
         {0, 0, -1, -1},
         96,
         3,
         {0, 6}},
    };
    for (const LayoutCase& c : cases) {
        ZTrackerStyle tracker;
        // The orientation is set before Read, so the vertical cases also rely on Reset and Read
        // leaving it alone.
        tracker.vertical = c.vertical;
        Read(tracker, c.xml);
        const ZTrackerStyle::Layout l = tracker.GetLayout(host, c.rect, c.shown);
        SCOPED_TRACE(std::string(c.xml) + (c.vertical ? " vertical" : ""));
        EXPECT_EQ(l.valueButton, c.valueButton);
        EXPECT_EQ(l.start, c.start);
        EXPECT_EQ(l.end, c.end);
        EXPECT_EQ(l.pointer, c.pointer);
    }
}

TEST_F(ValueStyles, TrackerValueAtACoordinate) {
    ZTrackerStyle tracker;
    Read(tracker, "<t valuebordersize='10'/>");
    // The borders leave 10 to 90, so 50 gives 40 / 80 = 0.5. Coordinates outside the range are not
    // clamped, and callers must expect results below 0 or above 1. A width of 21 leaves 10 to 10,
    // where the answer is 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(tracker.GetValueAt(host, ZSize{101, 10}, false, 50), 0.5);
    EXPECT_LT(tracker.GetValueAt(host, ZSize{101, 10}, false, 0), 0);
    EXPECT_GT(tracker.GetValueAt(host, ZSize{101, 10}, false, 100), 1);
    // A range without length.
    EXPECT_EQ(tracker.GetValueAt(host, ZSize{21, 10}, false, 7), 0);
}

// --- Buttons, check boxes, scroll bars, tab bars ---

TEST_F(ValueStyles, ButtonAndCheckBoxRecords) {
    ZButtonStyle button;
    auto tree = Read(button, "<button contentmovex='1' contentmovey='2'/>");
    // The fragment has no image element; reading the record adds it to the tree.
    EXPECT_NE(tree->FindSubItem(Z("image")), nullptr);
    EXPECT_EQ(button.contentMoveX, 1);
    EXPECT_EQ(button.contentMoveY, 2);
    ZCheckBoxStyle box;
    tree = Read(box, "<checkbox><on width='12'/></checkbox>");
    EXPECT_EQ(box.contentSpace, 2);
    EXPECT_EQ(box.on.states[kStateNormal].rect.width, 12);
    for (const char* name : {"image", "on", "off", "grayed"})
        EXPECT_NE(tree->FindSubItem(Z(name)), nullptr) << name;
}

TEST_F(ValueStyles, ScrollBarRecord) {
    host.scale = 1.5;
    host.AddImage("thumb", SolidPicture(10, 40, 0xFF808080));
    ZScrollBarStyle bar;
    auto tree = Read(bar, "<hscrollbar><image color='101010'/></hscrollbar>");
    // Defaults are scaled too: 24 is 16 x 1.5 and 18 is 12 x 1.5.
    EXPECT_EQ(bar.arrowSize, (ZSize{24, 24}));
    EXPECT_EQ(bar.scrollBarSize, 18);
    EXPECT_EQ(bar.minimumLocator, (ZSize{24, 24}));
    // Without an imagedark element the dark image falls back to the plain one. Unlike the button's
    // missing image, this element is not added to the tree.
    EXPECT_EQ(bar.imageDark.states[kStateNormal].rect.fillColor, ZColor(0xFF101010));
    EXPECT_EQ(tree->FindSubItem(Z("imagedark")), nullptr);

    host.scale = 1;
    Read(
        bar,
        "<vscrollbar arrowsize='10' scrollbarsize='9'><locator><normal><image id='thumb'/></normal></locator>"
        "<imagedark color='C0C0C0'/></vscrollbar>");
    EXPECT_EQ(bar.arrowSize, (ZSize{10, 10}));
    EXPECT_EQ(bar.scrollBarSize, 9);
    // The least locator size is taken per axis: the thumb's width of 10 is raised to 16, while its
    // height of 40 is kept.
    EXPECT_EQ(bar.minimumLocator, (ZSize{16, 40}));
    EXPECT_EQ(bar.imageDark.states[kStateNormal].rect.fillColor, ZColor(0xFFC0C0C0));
    EXPECT_EQ(bar.locatorDark.states[kStateNormal].images.Count(), 1);
}

TEST_F(ValueStyles, TabBarRecord) {
    ZTabBarStyle tabs;
    auto tree = Read(tabs, "<tabset><selecteditem color='FF0000'/></tabset>");
    EXPECT_EQ(tabs.selectedItem.states[kStateNormal].rect.fillColor, ZColor(0xFFFF0000));
    for (const char* name : {"image", "item", "selecteditem"})
        EXPECT_NE(tree->FindSubItem(Z(name)), nullptr) << name;
}

} // namespace
