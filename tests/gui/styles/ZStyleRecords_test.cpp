/*
 * Checks how the XML elements of a style become its records: defaults and links for missing
 * elements, required icon names, the turned vertical tracker, knob variants and the table by
 * control type. Read wraps a test's elements in a style root and passes it to ReadElements
 * together with the host and the layout borders. Reading also adds missing elements to the item
 * tree, so some tests inspect the tree as well as the records. The host supplies resources,
 * pictures and the scale, which must be set before Read. A test may call Read repeatedly on the
 * same records; the checks then apply to the last read.
 */
#include "gui/styles/ZStyleRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/gui/styles/StyleElementTestHost.h"
#include "tests/support/CatchException.h"
#include "tests/support/TestText.h"

using testsupport::CatchZException;
using testsupport::Z;

namespace {

// Put in front of the XML of nearly every test, since reading throws when one of the three icon
// names is missing.
const char* const kChecks = "<controlcheckbox iconon='on' iconoff='off' icongrayed='grey' alpha='200'/>";

class StyleRecords : public ::testing::Test {
protected:
    StyleElementTestHost host;
    ZStyleRecords records;
    // Written by ReadElements, but only for some types, so a test can fill entries beforehand and
    // see whether they survive.
    ZPoint layoutBorders[kControlTypeCount] = {};

    // Returns the tree so that a test can look for created elements. Where the result is dropped
    // the tree goes at once and only the records are examined.
    std::unique_ptr<ZXMLItem> Read(const std::string& inner) {
        auto root = StyleElementTestHost::Element("<style>" + inner + "</style>");
        records.ReadElements(*root, host, layoutBorders);
        return root;
    }
};

TEST_F(StyleRecords, MissingElementsAreCreatedAndStandInsLinked) {
    // Only "on" gets a resource. "off" is named without one, and its icon stays empty without an
    // error.
    host.AddResource("on", MaskBytes(6, 6, 255));
    auto root = Read(kChecks);
    for (const char* name :
         {"window",        "panel",       "control",    "edit",    "menu",        "button",
          "captionbutton", "radiobutton", "checkbox",   "tracker", "progressbar", "knob",
          "rotator",       "hscrollbar",  "vscrollbar", "tabset",  "menubar",     "controlcheckbox",
          "listcontrol",   "treecontrol", "splitter"})
        EXPECT_NE(root->FindSubItem(Z(name)), nullptr) << name;
    // These are not created when missing. A link to another record, or for "vtracker" a turned
    // copy, takes their place.
    for (const char* name : {"display", "editor", "value", "selector", "vtracker", "knobincontrol"})
        EXPECT_EQ(root->FindSubItem(Z(name)), nullptr) << name;
    EXPECT_EQ(records.displayLink, &records.control);
    EXPECT_EQ(records.editorLink, &records.control);
    EXPECT_EQ(records.valueLink, &records.edit.body);
    EXPECT_EQ(records.selectorLink, &records.edit.body);
    EXPECT_EQ(records.types[5].typeElement, &records.control);
    EXPECT_EQ(records.types[19].typeElement, &records.edit.body);
    EXPECT_EQ(records.types[7].typeElement, nullptr);
    EXPECT_EQ(records.types[0].typeElement, nullptr);
    EXPECT_EQ(records.itemCheckIcons.on.GetSize(), (ZSize{6, 6}));
    EXPECT_TRUE(records.itemCheckIcons.off.IsEmpty());
    EXPECT_EQ(records.itemCheckIcons.alpha, 200);
    // The defaults used when "treecontrol" gives no attributes.
    EXPECT_EQ(records.treeParentCrossOffset, 3);
    EXPECT_EQ(records.treeInvertLineColor, 0);
    // The first three variants fall back to the knob and the others to the rotator, so the order
    // of the variant constants matters.
    for (int32_t i = 0; i < kKnobVariantCount; ++i)
        EXPECT_EQ(records.knobLinks[i], i < 3 ? &records.knob : &records.rotator) << i;
}

TEST_F(StyleRecords, OwnDisplayEditorValueAndSelector) {
    // "editor" and "selector" are empty: being present is enough to get a record of their own in
    // place of the link.
    Read(std::string(kChecks) + "<display borderx='5'/><editor/><value borderx='7'/><selector/>");
    EXPECT_EQ(records.displayLink, &records.display);
    EXPECT_EQ(records.editorLink, &records.editor);
    EXPECT_EQ(records.valueLink, &records.value);
    EXPECT_EQ(records.selectorLink, &records.selector);
    EXPECT_EQ(records.types[5].borderX, 2); // the body ("image") holds the borders
    // "value" has no "image" part, so its own borderx counts, unlike that of "display".
    EXPECT_EQ(records.types[19].borderX, 7);
    EXPECT_EQ(records.types[18].typeElement, &records.value);
}

TEST_F(StyleRecords, CheckIconNamesAreRequired) {
    // The names are asked for in the order on, off, grayed, and the first one missing is reported.
    const struct {
        const char* xml;
        const char* missing;
    } cases[] = {
        {"", "iconon"},
        {"<controlcheckbox iconoff='a' icongrayed='b'/>", "iconon"},
        {"<controlcheckbox iconon='a' icongrayed='b'/>", "iconoff"},
        {"<controlcheckbox iconon='a' iconoff='b'/>", "icongrayed"},
    };
    for (const auto& c : cases) {
        // New records and a new tree for each case, so that nothing left by the previous failed
        // read can hide an error.
        ZStyleRecords fresh;
        auto root = StyleElementTestHost::Element(std::string("<style>") + c.xml + "</style>");
        ZException error = CatchZException([&] { fresh.ReadElements(*root, host, layoutBorders); });
        EXPECT_EQ(error.GetMessage().ToStdString(),
                  std::string("Could not find required attribute (") + c.missing + ").");
        // Everything before the check icons was read and created.
        EXPECT_NE(root->FindSubItem(Z("menubar")), nullptr);
        // The list control comes after the check icons and is not reached. This fixes the point at
        // which the read stops.
        EXPECT_EQ(root->FindSubItem(Z("listcontrol")), nullptr);
    }
}

TEST_F(StyleRecords, VerticalTrackerTurnsTheTrackerWhenMissingOrEmpty) {
    TestPicture p = SolidPicture(6, 2, 0xFF000000);
    // One red pixel in the first corner of a black 6 x 2 picture shows which way it was turned.
    p.pixels[0] = 0xFFFF0000;
    host.AddImage("track", p);
    const std::string tracker =
        "<tracker bordersize='2'><image borderx='3' bordery='1'><normal><image id='track' "
        "hcorner='2'/></normal></image><valuebutton/></tracker>";
    // A missing "vtracker" and one without content must give the same result.
    for (const char* vtracker : {"", "<vtracker/>"}) {
        Read(std::string(kChecks) + tracker + vtracker);
        const ZStyleElement& image = records.vtracker.image;
        EXPECT_TRUE(records.vtracker.vertical) << vtracker;
        EXPECT_EQ(records.vtracker.borderSize, 2) << vtracker;
        // The turn swaps the borders: 3 and 1 become 1 and 3.
        EXPECT_EQ(image.borderX, 1) << vtracker;
        EXPECT_EQ(image.borderY, 3) << vtracker;
        const ZStyleImage& turned = *image.states[kStateNormal].images[0];
        EXPECT_EQ(turned.bitmap.GetSize(), (ZSize{2, 6})) << vtracker;
        // A quarter turn clockwise moves pixel (0, 0) to (2 - 1 - 0, 0) = (1, 0); the other
        // direction would put it at (0, 5).
        EXPECT_EQ(turned.bitmap.At(1, 0), ZColor(0xFFFF0000)) << vtracker;
        // The horizontal corner width of the picture becomes a corner height.
        EXPECT_EQ(turned.layout.cornerHeight, 2) << vtracker;
        // The horizontal tracker keeps its own picture as it was.
        EXPECT_EQ(records.tracker.image.states[kStateNormal].images[0]->bitmap.GetSize(), (ZSize{6, 2}));
    }
    Read(std::string(kChecks) + tracker + "<vtracker bordersize='4'/>");
    // A single attribute makes "vtracker" an element of its own. Nothing is then taken from
    // "tracker": the borders fall back to 2 and there are no pictures.
    EXPECT_EQ(records.vtracker.borderSize, 4);
    EXPECT_EQ(records.vtracker.image.borderX, 2);
    EXPECT_EQ(records.vtracker.image.states[kStateNormal].images.Count(), 0);
}

TEST_F(StyleRecords, KnobVariantsOnlyWhenEnabled) {
    // Covers "enabled" missing, 0, 1 and 2. Missing counts as 0, and a number other than 1 still
    // enables the variant.
    Read(std::string(kChecks) + "<knobincontrol fontlabel='small'/><knobindisplay enabled='0'/><knobineditor "
                                "enabled='1' fontlabel='large3'/>"
                                "<rotatorindisplay enabled='2'/>");
    EXPECT_EQ(records.knobLinks[kKnobInControl], &records.knob);
    EXPECT_EQ(records.knobLinks[kKnobInDisplay], &records.knob);
    EXPECT_EQ(records.knobLinks[kKnobInEditor], &records.knobVariants[kKnobInEditor]);
    // The index of "large3" among the eight fonts, counted from "normal" = 0.
    EXPECT_EQ(records.knobVariants[kKnobInEditor].nameFont, 6);
    EXPECT_EQ(records.knobLinks[kRotatorInControl], &records.rotator);
    EXPECT_EQ(records.knobLinks[kRotatorInDisplay], &records.knobVariants[kRotatorInDisplay]);
    EXPECT_EQ(records.knobVariants[kRotatorInDisplay].nameFont, 4); // a rotator's default
}

TEST_F(StyleRecords, ControlTypeTableAndLayoutBorders) {
    // Marker values: types 7 and 23 must keep them, even though the "menu" below gives a
    // deflayoutborderx.
    layoutBorders[7] = ZPoint{9, 9};
    layoutBorders[23] = ZPoint{8, 8};
    Read(std::string(kChecks) +
         "<checkbox contentspace='4'><image borderx='3' contentoffsetx='1' deflayoutborderx='2'/><on "
         "width='13'/>"
         "</checkbox><button><image borderx='6' bordery='7' contentoffsety='1' invertclicked='1' "
         "deflayoutbordery='4'/></button><tracker enablevaluebutton='1'/><knob/>"
         "<menu><image deflayoutborderx='5'/><selector color='FF0000'/></menu>"
         "<listcontrol><selecteditem color='00FF00'/></listcontrol><treecontrol parentcrossoffset='5' "
         "invertlinecolor='1'/>");
    // (13 + 4 + 1) / 2 = 9 more for the check box.
    EXPECT_EQ(records.types[10].borderX, 12);
    // The offset grows by the same 9, from 1 to 10. Border plus offset moves the left edge by 18,
    // while on the right the two cancel out, so only the side of the check mark loses room.
    EXPECT_EQ(records.types[10].contentOffsetX, 10);
    EXPECT_EQ(records.types[10].typeElement, &records.checkBox);
    // A direction that is not given becomes 0.
    EXPECT_EQ(layoutBorders[10], (ZPoint{2, 0}));
    EXPECT_EQ(records.types[8].borderX, 6);
    EXPECT_EQ(records.types[8].borderY, 7);
    EXPECT_EQ(records.types[8].contentOffsetY, 1);
    EXPECT_EQ(records.types[8].invertClicked, 1);
    EXPECT_EQ(layoutBorders[8], (ZPoint{0, 4}));
    // For a tracker the table points to its value button, not to the tracker's own picture.
    EXPECT_EQ(records.types[11].typeElement, &records.tracker.valueButton);
    EXPECT_EQ(records.types[12].typeElement, &records.vtracker.valueButton); // read from "tracker"
    EXPECT_EQ(records.types[14].typeElement, &records.knob.image);
    EXPECT_EQ(records.types[22].typeElement, &records.tabSet.selectedItem);
    EXPECT_EQ(layoutBorders[7], (ZPoint{9, 9}));
    EXPECT_EQ(layoutBorders[23], (ZPoint{8, 8}));
    // A colour of six digits is opaque: the alpha FF is added in front.
    EXPECT_EQ(records.menuSelector.states[kStateNormal].rect.fillColor, ZColor(0xFFFF0000));
    EXPECT_EQ(records.listSelectedItem.states[kStateNormal].rect.fillColor, ZColor(0xFF00FF00));
    EXPECT_EQ(records.treeParentCrossOffset, 5);
    EXPECT_EQ(records.treeInvertLineColor, 1);
    EXPECT_EQ(records.GetCaptionGroup(23), &records.menu);
    EXPECT_EQ(records.GetCaptionGroup(8), nullptr);
}

TEST_F(StyleRecords, SmallImagesWidenTheBordersOfPanelsOnly) {
    // Has to be set before Read, because the borders are worked out while the elements are read.
    host.scale = 1.5;
    Read(std::string(kChecks) + "<panel><image borderx='2'/></panel><button><image borderx='2'/></button>");
    EXPECT_EQ(records.types[3].borderX, 6); // 2 + ScaleX(8) - 8
    // Types 2 and 23 have no XML here, so the same 4 is added to their default border of 2.
    EXPECT_EQ(records.types[2].borderX, 6);
    EXPECT_EQ(records.types[23].borderX, 6);
    // A button keeps its 2 at this scale.
    EXPECT_EQ(records.types[8].borderX, 2);
}

} // namespace
