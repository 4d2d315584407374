/*
 * Checks style elements from the XML text that defines them to the pixels they paint. Most of the
 * work goes through one path: the host is given images, resources, scales and main colours, Read
 * parses the XML against that host, and the test then looks at the states or paints them into a 64
 * x 64 bitmap. Host settings have to be in place before Read, because sizes and colours are worked
 * out there. The kept-drawing tests compare what Paint gives, pass after pass, with the same image
 * drawn directly in nine parts.
 */
#include "gui/styles/ZStyleElement.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/styles/ZStyleAttributes.h"
#include "gui/tree/ZControl.h"
#include "tests/gui/styles/StyleElementTestHost.h"
#include "tests/support/CatchException.h"
#include "tests/support/TestText.h"

using testsupport::CatchZException;
using testsupport::Z;

namespace {

std::string Text(const ZString& s) {
    return s.ToStdString();
}

// Base fixture: one host for the whole test, so images, scales and colours set on it stay for
// later reads in the same test. gtest builds a new fixture for each test, which keeps such
// settings from leaking into the next.
class StyleElement : public ::testing::Test {
protected:
    StyleElementTestHost host;

    // Hands the parsed tree back because reading can change it, as when a missing "normal" is
    // added. A caller that ignores the result destroys the tree at the end of that statement, so
    // what it checks afterwards can't lean on the XML still being there. The mode chooses which
    // images get resized; see ScalingCase.
    std::unique_ptr<ZXMLItem> Read(ZStyleElement& element, const std::string& xml, int32_t mode = 0) {
        auto item = StyleElementTestHost::Element(xml);
        element.Read(*item, host, mode);
        return item;
    }
};

// --- Name tables ---

struct NameCase {
    // The readers share one signature: the element, the attribute's name and the number to give
    // back when the attribute isn't there.
    int32_t (*read)(ZXMLItem&, const ZHashedName&, int32_t);
    const char* text; // null: the attribute is absent
    int32_t expected;
};

// Three outcomes are kept apart: a known name gives its index in any letter case, an empty or
// unknown one gives the table's own fallback, and an absent attribute gives the caller's number.
// For the gradient these are 4 for "hOrIzOnTaL", 2 for "Diagonal" and 7 for no attribute.
TEST(StyleNameTables, NamesInAnyLetterCaseEmptyAndUnknown) {
    const NameCase cases[] = {
        {ReadGradientType, "Horizontal", 4},
        {ReadGradientType, "horizontal", 4},
        {ReadGradientType, "HORIZONTAL", 4},
        {ReadGradientType, "hOrIzOnTaL", 4},
        {ReadGradientType, "hOrIzOnTaL dOuBlE", 6},
        {ReadGradientType, "", 2},
        {ReadGradientType, "Diagonal", 2},
        {ReadGradientType, nullptr, 7},
        {ReadCornerType, "Round exterior", 2},
        {ReadCornerType, "round EXTERIOR", 2},
        {ReadCornerType, "ROUND EXTERIOR", 2},
        {ReadCornerType, "rOuNd ExTeRiOr", 2},
        {ReadCornerType, "ROUND LEFT & RIGHT LINE", 5},
        {ReadCornerType, "triangle exterior", 10},
        {ReadCornerType, "Hexagon", 1},
        {ReadCornerType, "", 1},
        {ReadCornerType, nullptr, 0},
        {ReadInversionMode, "By the parent", 2},
        {ReadInversionMode, "by the parent", 2},
        {ReadInversionMode, "BY THE PARENT", 2},
        {ReadInversionMode, "bY tHE pARENT", 2},
        {ReadInversionMode, "nOT iNVERTED", 0},
        {ReadInversionMode, "", 3},
        {ReadInversionMode, "sideways", 3},
        {ReadInversionMode, nullptr, 1},
        {ReadColorizationAlgorithm, "linear BRIGHTNESS", 1},
        {ReadColorizationAlgorithm, "Brightness only saturated", 2},
        {ReadColorizationAlgorithm, "nonsense", 0},
    };
    for (const NameCase& c : cases) {
        ZXMLItem element(Z("e"));
        if (c.text) element.SetAttribute("name", ZVariant(Z(c.text)));
        // Picked to differ from each reader's fallback, so a reader that mixed up "absent" and
        // "unknown" would fail: 7 against 2 for gradients, 0 against 1 for corners, 1 against 3
        // for inversion. The last branch also serves the colorization reader, which has no absent
        // row.
        const int32_t absent = c.read == ReadGradientType ? 7 : c.read == ReadCornerType ? 0 : 1;
        EXPECT_EQ(c.read(element, "name", absent), c.expected) << (c.text ? c.text : "(absent)");
    }
    EXPECT_EQ(GetBitmapLayoutIndex(Z("vpattern")), 2);
    // An unknown layout name falls back to index 0.
    EXPECT_EQ(GetBitmapLayoutIndex(Z("tiles")), 0);
}

TEST(StyleNameTables, StandardFontAttribute) {
    ZXMLItem element(Z("e"));
    // The caller's 4 comes back only while the attribute is absent. Once it is there, an unknown
    // name gives 0 and not that 4.
    EXPECT_EQ(ReadStdFontAttribute(element, "font", 4), 4);
    element.SetAttribute("font", ZVariant(Z("LARGE2")));
    EXPECT_EQ(ReadStdFontAttribute(element, "font", 4), 5);
    element.SetAttribute("font", ZVariant(Z("huge")));
    EXPECT_EQ(ReadStdFontAttribute(element, "font", 4), 0);
}

// --- Rectangle and layout attributes ---

TEST_F(StyleElement, RectangleAttributesFromElementAndState) {
    ZStyleElement e;
    // Values on the element are the defaults of its states, and a state overrides them one
    // attribute at a time. The op values cover the three ways to override: an empty text, an
    // unknown name and a known one.
    Read(e,
         "<button op='Copy' color='FF0000' rectanglecolor='FF000080' gradienttype='horizontal' linewidth='3'>"
         "<normal op=''/><hl op='nonsense' color='00ff00'/><clicked op='screen'/></button>");
    const ZRectangleSettings& normal = e.states[kStateNormal].rect;
    EXPECT_EQ(normal.blendMode, kBlendCopy); // empty: the element's
    EXPECT_EQ(normal.fillColor, ZColor(0xFFFF0000));
    // Eight digits are read with the alpha last, while ZColor holds it first: 'FF000080' is red
    // FF, green 00, blue 00, alpha 80, hence 0x80FF0000. Six digits, as in the fill colour, get
    // alpha FF.
    EXPECT_EQ(normal.borderColor, ZColor(0x80FF0000));
    EXPECT_EQ(normal.gradientType, 4);
    EXPECT_EQ(normal.lineWidth, 3);
    // Neither the corner type nor the inversion is written in the XML; 1 and 3 are the same
    // numbers the name tables give for an empty text.
    EXPECT_EQ(normal.cornerType, 1);
    EXPECT_EQ(normal.inversion, 3);
    // An unknown name is not treated like an empty one: it gives alpha blending instead of falling
    // back to the element's Copy.
    EXPECT_EQ(e.states[kStateHot].rect.blendMode, kBlendAlphaBlend);
    EXPECT_EQ(e.states[kStateHot].rect.fillColor, ZColor(0xFF00FF00));
    EXPECT_EQ(e.states[kStateClicked].rect.blendMode, kBlendScreen);
    // A state without a sub-element isn't marked present, even though the element has values it
    // could have inherited.
    EXPECT_FALSE(e.states[kStateFocused].present);
}

TEST_F(StyleElement, InvertedColoursAreInvertedOnce) {
    host.invertColors = 1;
    ZStyleElement e;
    // The normal state inherits the colour and the hot one writes it again. Both must end up
    // inverted a single time: inverting the element's colour and then again what the state took
    // from it would show in the first check.
    Read(e, "<panel color='204060'><normal/><hl color='204060'/></panel>");
    ZColor inverted(0xFF204060);
    InvertColorValue(inverted);
    EXPECT_EQ(e.states[kStateNormal].rect.fillColor, inverted);
    EXPECT_EQ(e.states[kStateHot].rect.fillColor, inverted);
    // Guards the two checks above: if inversion left this colour as it was, they would pass
    // without anything having been inverted.
    EXPECT_NE(inverted, ZColor(0xFF204060));
}

TEST_F(StyleElement, NormalStateIsAddedWhenMissing) {
    ZStyleElement e;
    auto tree = Read(e, "<panel color='102030' linewidth='4'/>");
    ASSERT_NE(tree->FindSubItem(Z("normal")), nullptr);
    // The added sub-element is empty. The state gets its fill colour and line width from the
    // element, not from attributes copied into the tree.
    EXPECT_EQ(tree->FindSubItem(Z("normal"))->GetAttributeCount(), 0);
    EXPECT_TRUE(e.states[kStateNormal].present);
    EXPECT_EQ(e.states[kStateNormal].rect.fillColor, ZColor(0xFF102030));
    EXPECT_EQ(e.states[kStateNormal].rect.lineWidth, 4);
    // Without border attributes the element reads a border of 2 on both axes; Reset, by contrast,
    // leaves borderX at 0.
    EXPECT_EQ(e.borderX, 2);
    EXPECT_EQ(e.borderY, 2);
    for (int32_t i = 0; i < kElementStateCount; ++i)
        EXPECT_EQ(e.alphas[i], 255);
}

TEST_F(StyleElement, MinimumWidthMakesRoomForCorners) {
    host.AddImage("b", SolidPicture(16, 16, 0xFF808080));
    ZStyleElement e;
    Read(e, "<b><normal><image id='b' minw='5' hcorner='3' minh='9' vcorner='4'/></normal></b>");
    const ZImageLayout& l = e.states[kStateNormal].images[0]->layout;
    // Both corners and at least one pixel between them must fit: 2 x 3 + 1 = 7 replaces the
    // smaller minimum of 5. On the other axis 2 x 4 + 1 = 9 just equals the 9 that was given.
    EXPECT_EQ(l.minWidth, 7);
    EXPECT_EQ(l.minHeight, 9);
}

TEST_F(StyleElement, ImageWithoutIdFails) {
    ZStyleElement e;
    // A missing id is an error in the definition and stops the read, whereas an id that names no
    // resource does not: that image becomes one transparent pixel.
    ZException error = CatchZException([&] { Read(e, "<b><normal><image minw='5'/></normal></b>"); });
    EXPECT_EQ(Text(error.GetMessage()), "Could not find required attribute (id).");
}

TEST_F(StyleElement, MissingImageResourceIsOneTransparentPixel) {
    ZStyleElement e;
    Read(e, "<b><normal><image id='nothere'/></normal></b>");
    const ZBitmap& b = e.states[kStateNormal].images[0]->bitmap;
    // One pixel rather than an empty bitmap, so code that divides by the image's width or height
    // still has something to work with.
    EXPECT_EQ(b.GetSize(), (ZSize{1, 1}));
    EXPECT_EQ(b.At(0, 0), ZColor(0));
}

TEST_F(StyleElement, LastImageSetsTheRectangleUnlessCornersDo) {
    host.AddImage("a", SolidPicture(20, 10, 0xFF101010));
    host.AddImage("b", SolidPicture(30, 8, 0xFF202020));
    ZStyleElement e;
    Read(e, "<b><normal><image id='a' minw='40' minh='3'/><image id='b' minw='12' minh='22'/></normal></b>");
    // The size comes from the last image, 30 x 8, although the first one is taller. The first
    // image's size is kept apart in firstImageSize.
    EXPECT_EQ(e.states[kStateNormal].rect.width, 30);
    EXPECT_EQ(e.states[kStateNormal].rect.height, 8);
    EXPECT_EQ(e.states[kStateNormal].firstImageSize, (ZSize{20, 10}));
    // With minimalsizebycorners the size comes from the minimums instead, and the largest is taken
    // for each axis by itself: 40 from image a and 22 from image b.
    Read(e, "<b minimalsizebycorners='1'><normal><image id='a' minw='40' minh='3'/>"
            "<image id='b' minw='12' minh='22'/></normal></b>");
    EXPECT_EQ(e.states[kStateNormal].rect.width, 40);
    EXPECT_EQ(e.states[kStateNormal].rect.height, 22);
}

// --- Scaling modes ---

struct ScalingCase {
    // The read mode: -1 never resizes images, 0 resizes the oversampled ones and 1 resizes them
    // all.
    int32_t mode;
    int32_t oversampling;
    ZSize bitmap;
    int32_t borderX, width, cornerWidth;
};

TEST_F(StyleElement, ScalingModesAndOversampledBorders) {
    // At 1.5 the corner of 4 becomes 6 on a resized plain image, and 6 / 2 = 3 on one oversampled
    // twice. The border follows the scale only when an oversampled image was resized: 6 x 1.5 = 9,
    // and 9 / 2 gives 4.
    host.scale = 1.5;
    host.AddImage("i", SolidPicture(40, 20, 0xFF404040));
    // borderx 6, width 10, hcorner 4 on the image.
    const ScalingCase cases[] = {
        {-1, 1, {40, 20}, 6, 40, 4}, // never resized; the state's lengths scaled
        {-1, 2, {40, 20}, 6, 40, 4}, // no image resized, so borders stay
        {0, 1, {40, 20}, 6, 40, 4},  // only oversampled images
        {0, 2, {30, 15}, 4, 30, 3},  // ScaleX(40 / 2); border ScaleX(6) / 2
        {1, 1, {60, 30}, 6, 60, 6},  // every image
        {1, 2, {30, 15}, 4, 30, 3},
    };
    for (const ScalingCase& c : cases) {
        ZStyleElement e;
        Read(e,
             "<b borderx='6' width='10'><normal><image id='i' hcorner='4' Oversampling='" +
                 std::to_string(c.oversampling) + "'/></normal></b>",
             c.mode);
        const ZElementState& s = e.states[kStateNormal];
        // Names the row, mode first and oversampling second, in the message of any check that
        // fails below.
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.oversampling));
        EXPECT_EQ(s.images[0]->bitmap.GetSize(), c.bitmap);
        EXPECT_EQ(e.borderX, c.borderX);
        // The image is wider than the 10 written in the XML, so the image's width wins in each
        // row. A written width larger than the image would stay, as in the tests for limited
        // numbers and for turning.
        EXPECT_EQ(s.rect.width, c.width);
        EXPECT_EQ(s.images[0]->layout.cornerWidth, c.cornerWidth);
    }
}

TEST_F(StyleElement, OversamplingIsNotInheritedAndNeverBelowOne) {
    host.AddImage("i", SolidPicture(8, 8, 0xFF404040));
    ZStyleElement e;
    // The 4 on the element must not reach the state or the image, and the 0 on the state is raised
    // to 1. An inherited 4 would also show in the bitmap, which would no longer be 8 x 8.
    Read(e, "<b Oversampling='4'><normal Oversampling='0'><image id='i'/></normal></b>", 1);
    EXPECT_EQ(e.states[kStateNormal].layout.oversampling, 1);
    EXPECT_EQ(e.states[kStateNormal].images[0]->layout.oversampling, 1);
    EXPECT_EQ(e.states[kStateNormal].images[0]->bitmap.GetSize(), (ZSize{8, 8}));
}

TEST_F(StyleElement, NumbersBeyondAnyLengthAreLimited) {
    host.scale = 1.5;
    host.AddImage("i", SolidPicture(4, 4, 0xFF404040));
    ZStyleElement e;
    // Each number lies outside what a length may be, or at the very end of an int32_t. Lengths are
    // limited to 2^24 either way before they are scaled, which leaves room for the arithmetic that
    // follows: 16777216 x 1.5 = 25165824 still fits.
    Read(e,
         "<b width='99999999999' borderx='-99999999999' rectangleborderx='2147483647'><normal>"
         "<image id='i' hcorner='2147483647' changecontrast='1e300' changesaturation='-1e300'/></normal></b>",
         1);
    const ZElementState& s = e.states[kStateNormal];
    EXPECT_EQ(s.rect.width, 25165824); // ScaleX(2^24)
    // Negative lengths have the same limit. This border isn't scaled, because the image isn't
    // oversampled.
    EXPECT_EQ(e.borderX, -(1 << 24));
    EXPECT_EQ(s.rect.insetX, 25165824);
    // Two corners at their limit of 2^24 plus the pixel between them. The corner enters this
    // minimum unscaled.
    EXPECT_EQ(s.images[0]->layout.minWidth, (1 << 25) + 1);
    EXPECT_EQ(s.images[0]->bitmap.At(1, 1).RGB(), 0u); // no saturation, contrast pushed dark to black
}

TEST_F(StyleElement, DefaultLayoutBordersAreAlwaysScaled) {
    host.scale = 2;
    ZStyleElement e;
    // There is no image here and the mode is 0, so nothing gets resized. The two default layout
    // borders double all the same, 3 to 6 and 5 to 10, while the content offset stays 1.
    Read(e, "<b deflayoutborderx='3' deflayoutbordery='5' contentoffsetx='1'/>");
    EXPECT_EQ(e.defLayoutBorderX, 6);
    EXPECT_EQ(e.defLayoutBorderY, 10);
    EXPECT_EQ(e.contentOffsetX, 1);
}

// --- Image adjustments ---

TEST_F(StyleElement, KnobCompressionDecodesFrameDeltas) {
    // Frame 0 holds (10, 20, 30, 40); later frames store +5 per channel as 133.
    TestPicture p = StripPicture(32, 3, [](int f) { return f == 0 ? 0x281E140Au : 0x85858585u; });
    // The strip is 32 wide and 96 high: three square frames, one below the other. A stored byte is
    // the difference to the frame before plus 128, so 133 means +5.
    host.AddImage("k", p);
    host.AddImage("single", SolidPicture(32, 32, 0x85858585u));
    ZStyleElement e;
    Read(e, "<k><normal><image id='k' knobcompression='1'/><image id='single' "
            "knobcompression='1'/></normal></k>");
    const ZBitmap& b = e.states[kStateNormal].images[0]->bitmap;
    EXPECT_EQ(b.At(0, 0), ZColor(0x281E140A));
    // The top right pixel of frame 1: 40, 30, 20, 10 with 5 added to each channel gives 45, 35,
    // 25, 15.
    EXPECT_EQ(b.At(31, 32), ZColor(0x2D23190F));
    // The bottom row of frame 2. The differences add up from frame to frame, so this is frame 0
    // plus 10 and not plus 5.
    EXPECT_EQ(b.At(5, 95), ZColor(0x32281E14));
    // A single frame has no later ones to decode, so the bytes stay as they are, even though they
    // would be differences in any frame after the first.
    EXPECT_EQ(e.states[kStateNormal].images[1]->bitmap.At(3, 3), ZColor(0x85858585u));
}

TEST_F(StyleElement, KnobCompressionTwoTakesTheAlphaResource) {
    host.AddImage("k", SolidPicture(2, 4, 0xFF112233));
    // Frame 0 alpha 10, 20, 30, 40; frame 1 stored as +1 each.
    host.AddResource("kalpha", Deflated(std::string("\x0a\x14\x1e\x28\x81\x81\x81\x81", 8)));
    ZStyleElement e;
    // The alpha comes from a second resource, named after the image's id with "alpha" added. The
    // picture is 2 wide and 4 high, so there are two frames of 2 x 2 and the resource holds eight
    // bytes, row by row.
    Read(e, "<k><normal><image id='k' knobcompression='2'/></normal></k>");
    const ZBitmap& b = e.states[kStateNormal].images[0]->bitmap;
    EXPECT_EQ(b.At(0, 0).A(), 10);
    EXPECT_EQ(b.At(1, 1).A(), 40);
    // The first pixel of frame 1: the byte 0x81 is 129, so +1 on the 10 above it in frame 0. The
    // FF alpha of the picture itself is gone.
    EXPECT_EQ(b.At(0, 2).A(), 11);
    EXPECT_EQ(b.At(1, 3).A(), 41);
    // In this mode the colours are not differences; they stay as the picture has them in each
    // frame.
    EXPECT_EQ(b.At(1, 3).RGB(), 0x112233u);
}

// Knob frames are decoded once per stored bytes of both resources: read
// again they are the same pixels, another alpha (or picture) gives its own,
// and inverted colours still apply to the frames taken from the store.
TEST_F(StyleElement, KnobFramesReadAgainFollowBothResources) {
    const char* knob = "<k><normal><image id='k' knobcompression='2'/></normal></k>";
    // Each call reads into a new element and returns a copy of the bitmap, so anything reused
    // between calls must be kept outside the element.
    const auto frames = [&] {
        ZStyleElement e;
        Read(e, knob);
        return e.states[kStateNormal].images[0]->bitmap;
    };
    host.AddImage("k", SolidPicture(2, 4, 0xFF112233));
    host.AddResource("kalpha", Deflated(std::string("\x0a\x14\x1e\x28\x81\x81\x81\x81", 8)));
    const ZBitmap first = frames();
    const ZBitmap again = frames();
    ASSERT_EQ(again.GetSize(), first.GetSize());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(again.At(x, y), first.At(x, y)) << x << "," << y;

    host.AddResource("kalpha", Deflated(std::string("\x05\x06\x07\x08\x80\x80\x80\x80", 8)));
    // The same resource name now has other bytes, so frames found by name alone would be stale.
    // The byte 0x80 is a difference of 0, which makes frame 1 repeat 5, 6, 7, 8.
    ZBitmap b = frames();
    EXPECT_EQ(b.At(0, 0).A(), 5);
    EXPECT_EQ(b.At(1, 3).A(), 8);
    EXPECT_EQ(b.At(1, 3).RGB(), 0x112233u);
    host.AddImage("k", SolidPicture(2, 4, 0xFF445566));
    // Now the picture changes and the alpha resource stays, so both have to take part in finding
    // the stored frames.
    b = frames();
    EXPECT_EQ(b.At(0, 0).A(), 5);
    EXPECT_EQ(b.At(0, 0).RGB(), 0x445566u);
    ZColor inverted = b.At(0, 0);
    InvertColorValue(inverted);
    host.invertColors = 1;
    EXPECT_EQ(frames().At(0, 0), inverted);
    host.invertColors = 0;
    // With inversion off again the plain colour returns, which shows that the stored frames are
    // kept as they were before inversion. Storing the inverted ones would fail here.
    EXPECT_EQ(frames().At(0, 0).RGB(), 0x445566u);
}

TEST_F(StyleElement, KnobCompressionTwoWithoutAlphaFails) {
    host.AddImage("k", SolidPicture(2, 4, 0xFF112233));
    ZStyleElement e;
    ZException error =
        CatchZException([&] { Read(e, "<k><normal><image id='k' knobcompression='2'/></normal></k>"); });
    EXPECT_EQ(Text(error.GetMessage()), "Cannot find requested resource (kalpha).");
    // Two bytes where 2 x 4 pixels need eight. The resource is found this time, and the failure
    // comes from running out of data.
    host.AddResource("kalpha", Deflated("\x01\x02"));
    error = CatchZException([&] { Read(e, "<k><normal><image id='k' knobcompression='2'/></normal></k>"); });
    EXPECT_FALSE(error.GetMessage().IsEmpty()); // the stream's read error
}

TEST_F(StyleElement, NeutralAdjustmentsLeaveTheImageAndItsMarkAlone) {
    host.AddImage("i", SolidPicture(4, 4, 0xFF204080));
    ZStyleElement e;
    Read(e, "<b><normal><image id='i' changecontrast='1' changebrightness='0' "
            "multiplysaturation='1'/></normal></b>");
    const ZBitmap& b = e.states[kStateNormal].images[0]->bitmap;
    EXPECT_EQ(b.At(1, 1), ZColor(0xFF204080));
    // The changed mark must stay off when each adjustment has its neutral value, so a neutral
    // attribute counts like no attribute.
    EXPECT_FALSE(b.IsChanged());
    // The element is read again without Reset, and images[0] is then the new image: a read
    // replaces a state's images rather than adding to them. The brightness 0.1 becomes 25 of 255,
    // so 0x20 turns into 32 + 25 = 57, or 0x39.
    Read(e, "<b><normal><image id='i' changebrightness='0.1'/></normal></b>");
    // 25 + (255 x (v - 127)) / 255 + 127
    EXPECT_EQ(e.states[kStateNormal].images[0]->bitmap.At(1, 1), ZColor(0xFF395999));
    EXPECT_TRUE(e.states[kStateNormal].images[0]->bitmap.IsChanged());
}

TEST(ChangeContrastBrightness, FormulaInsideTheClipOnly) {
    ZBitmap b(ZSize{3, 1});
    b.At(0, 0) = ZColor(0x80000080);
    b.At(1, 0) = ZColor(0x80FF7F00);
    b.At(2, 0) = ZColor(0x80102030);
    // A contrast of 255 with a brightness of 0 is the neutral pair, since the factor is contrast /
    // 255.
    ChangeContrastBrightness(b, 255, 0);
    EXPECT_EQ(b.At(0, 0), ZColor(0x80000080));
    // The edges of a rectangle are inclusive: 0 to 1 covers the first two pixels and leaves the
    // third outside.
    b.SetClipRect(ZRect{0, 0, 1, 0});
    ChangeContrastBrightness(b, 510, -10);
    // -10 + 510 (v - 127) / 255 + 127, limited; the alpha stays.
    EXPECT_EQ(b.At(0, 0), ZColor(0x80000077));
    // With the factor 2, FF gives -10 + 256 + 127 = 373 and is limited to 255, 7F gives -10 + 0 +
    // 127 = 117, or 0x75, and 00 falls below zero and stays 0.
    EXPECT_EQ(b.At(1, 0), ZColor(0x80FF7500));
    EXPECT_EQ(b.At(2, 0), ZColor(0x80102030));
    ChangeContrastBrightness(b, 128, 0);
    // 128 x (0 - 127) / 255 truncates toward zero: -63, so 64.
    EXPECT_EQ(b.At(1, 0).B(), 64);
}

TEST_F(StyleElement, MainColoursColorizeImagesAndColours) {
    host.effectiveMainColors[1] = ZColor(0xFF0000FF);
    host.AddImage("i", SolidPicture(2, 2, 0xFF808080));
    ZStyleElement e;
    Read(e, "<b changecolortomain1='255' changerectcolortomain1='0' color='FF8080' rectanglecolor='FF8080'>"
            "<normal><image id='i'/></normal></b>");
    const ZElementState& s = e.states[kStateNormal];
    ZColor expected(0xFFFF8080);
    ColorizeColor(expected, ZColor(0xFF0000FF), true, true, 0);
    EXPECT_EQ(s.rect.fillColor, expected);
    // The border colour has an amount of its own, 0 here, so it stays as written although the fill
    // next to it is colorized.
    EXPECT_EQ(s.rect.borderColor, ZColor(0xFFFF8080));
    EXPECT_EQ(s.layout.colorChange.colorizeAmount, 255);
    const ZBitmap& b = s.images[0]->bitmap;
    // Grey has equal channels, so a red near zero with a strong blue can only come from the main
    // colour. Ranges are used because the exact result depends on the colorizing formula.
    EXPECT_LT(b.At(0, 0).R(), 8);
    EXPECT_GT(b.At(0, 0).B(), 100);
    EXPECT_TRUE(b.IsChanged());
}

TEST_F(StyleElement, SmoothingMarkForOneStretchedImageAtOddScales) {
    host.AddImage("i", SolidPicture(4, 4, 0xFF808080));
    const struct {
        double gui;
        const char* attributes;
        // Set for a plain stretched image when the gui scale isn't 1, both above and below it. A
        // corner or a pattern fill is enough to leave the mark off.
        bool marked;
    } cases[] = {{1.0, "", false},
                 {1.25, "", true},
                 {0.8, "", true},
                 {1.25, "hcorner='1'", false},
                 {1.25, "fill='Pattern'", false}};
    for (const auto& c : cases) {
        // Only guiScale changes from row to row; host.scale is left alone, so the mark has to
        // follow the former.
        host.guiScale = c.gui;
        ZStyleElement e;
        Read(e, std::string("<b><normal><image id='i' ") + c.attributes + "/></normal></b>");
        EXPECT_EQ((e.states[kStateNormal].images[0]->bitmap.flags & ZImage::kNearestWhenEnlarged) != 0,
                  c.marked)
            << c.gui << " " << c.attributes;
    }
}

// --- States and alphas ---

struct StateCase {
    const char* states; // sub-elements present besides "normal"
    uint8_t flags;
    int32_t state;
    // The XML below gives the seven alphas the values 1 to 7, so this number tells which of them
    // was picked.
    uint8_t alpha;
};

TEST_F(StyleElement, ChoosesStateAndAlphaFromTheFlags) {
    const uint8_t E = kControlEnabled, F = kControlFocused, H = kControlHot, P = kControlPressed;
    // State and alpha are chosen separately. A state falls back to another when its sub-element is
    // missing, but the alpha follows the flags alone: pressed and hot with just "clicked" gives
    // the clicked state, yet alpha 6 from ClickedHLalpha. For the alpha, disabled comes before
    // pressed, pressed before focused and focused before hot.
    const StateCase cases[] = {
        {"clicked", E | P | H, kStateClicked, 6},
        {"clicked", E | P, kStateClicked, 5},
        {"clicked clickedhl", E | P | H, kStateClickedHot, 6},
        {"", 0, kStateNormal, 7},
        {"disabled", P | H, kStateDisabled, 7},
        {"hl", E | P | H, kStateHot, 6},
        {"focused", E | F | H, kStateFocused, 4},
        {"focusedhl focused", E | F | H, kStateFocusedHot, 4},
        {"focused", E | F, kStateFocused, 2},
        {"hl", E | H, kStateHot, 3},
        {"hl", E, kStateNormal, 1},
        {"focused", E | F | P, kStateFocused, 5},
        {"focused", E | P, kStateNormal, 5},
    };
    for (const StateCase& c : cases) {
        // The attribute names are in mixed letter case on purpose; they must be found all the
        // same.
        std::string xml =
            "<b normalalpha='1' Focusedalpha='2' hlalpha='3' FOCUSEDHLALPHA='4' Clickedalpha='5' "
            "ClickedHLalpha='6' Disabledalpha='7'>";
        std::string names = c.states;
        // Turns the list of names into sub-elements, so "clicked clickedhl" becomes
        // <clicked/><clickedhl/>. An empty list skips the loop and leaves the element with just
        // the normal state that reading adds.
        size_t at = 0;
        while (at < names.size()) {
            size_t end = names.find(' ', at);
            if (end == std::string::npos) end = names.size();
            xml += "<" + names.substr(at, end - at) + "/>";
            at = end + 1;
        }
        ZStyleElement e;
        Read(e, xml + "</b>");
        EXPECT_EQ(e.ChooseState(c.flags), c.state) << c.states << " " << (int)c.flags;
        EXPECT_EQ(e.ChooseAlpha(c.flags), c.alpha) << c.states << " " << (int)c.flags;
    }
}

// --- Painting ---

class ElementPaint : public StyleElement {
protected:
    ZControl root;
    // Declared before the drawer, which is given its address. Members are destroyed in reverse
    // order, so the drawer goes before the bitmap it points to.
    ZBitmap target{ZSize{64, 64}};
    ZDrawerToZBitmap drawer;

    void SetUp() override {
        root.flags.root = true;
        target.Fill(ZColor(0xFF000000));
        drawer.SetTarget(&target);
    }
};

TEST_F(ElementPaint, ImageChosenByMinimumSize) {
    host.AddImage("wide", SolidPicture(4, 4, 0xFFFF0000));
    host.AddImage("narrow", SolidPicture(4, 4, 0xFF00FF00));
    ZStyleElement e;
    Read(e, "<b rectanglecolor='0000FF'><normal><image id='wide' minw='64'/><image id='narrow' minw='32'/>"
            "</normal></b>");
    // The edges are inclusive, so 0 to 39 is 40 pixels: too narrow for the image that asks for 64,
    // wide enough for the one that asks for 32.
    e.Paint(&root, drawer, ZRect{0, 0, 39, 39}, kControlEnabled, true);
    EXPECT_EQ(target.At(20, 20).R(), 0);
    EXPECT_GT(target.At(20, 20).G(), 240);
    // Cleared so that the green of the first paint can't be taken for a result of the second.
    target.Fill(ZColor(0xFF000000));
    e.Paint(&root, drawer, ZRect{0, 0, 19, 19}, kControlEnabled, true);
    EXPECT_EQ(target.At(10, 10), ZColor(0xFF000000)); // no image fits
    EXPECT_EQ(target.At(0, 10), ZColor(0xFF0000FF));  // the rectangle's border still
}

struct FrameCase {
    double value;
    int32_t frame;
};

TEST_F(ElementPaint, StripFrameAcrossTheValueRange) {
    // 31 frames of 8 x 8, frame f coloured (f, 0, 0).
    host.AddImage("strip", StripPicture(8, 31, [](int f) { return 0xFF000000u | (uint32_t)f << 16; }));
    ZStyleElement e;
    // Mode -1 keeps the strip at its own size. Resizing could blend neighbouring frames, and the
    // red value would no longer be the frame's number.
    Read(e, "<knob><normal><image id='strip'/></normal></knob>", -1);
    double value = 0, origin = 0;
    // The element keeps the addresses, not the numbers. The loop below can therefore just assign
    // to value, and the next Paint sees it without binding again.
    e.BindValue(&value, &origin, false, false, 0.7853981633974483);
    // The frame is value x 30, rounded and limited to 0..30: 0.49 gives 14.7 and so 15, while -3
    // and 7 end at 0 and 30. Halves go to the even neighbour: 1/60 gives 0.5 and so 0, 1/20 gives
    // 1.5 and so 2.
    const FrameCase cases[] = {{0, 0},  {0.5, 15}, {1, 30},       {0.49, 15},
                               {-3, 0}, {7, 30},   {1.0 / 60, 0}, {1.0 / 20, 2}};
    for (const FrameCase& c : cases) {
        value = c.value;
        target.Fill(ZColor(0xFF000000));
        e.Paint(&root, drawer, ZRect{0, 0, 7, 7}, kControlEnabled, true);
        EXPECT_EQ(target.At(4, 4).R(), c.frame) << c.value;
    }
}

TEST_F(ElementPaint, StripFrameTwoAndAHalfPicksTheEvenNeighbour) {
    // Six frames put the last index at 5, so the middle value lands exactly on a half.
    host.AddImage("strip", StripPicture(4, 6, [](int f) { return 0xFF000000u | (uint32_t)f << 16; }));
    ZStyleElement e;
    Read(e, "<knob><normal><image id='strip'/></normal></knob>", -1);
    double value = 0.5, origin = 0;
    e.BindValue(&value, &origin, false, false, 0);
    e.Paint(&root, drawer, ZRect{0, 0, 3, 3}, kControlEnabled, true);
    EXPECT_EQ(target.At(1, 1).R(), 2); // 5 x 0.5 rounds to even
}

TEST_F(ElementPaint, StripWithoutWidthDrawsNoFrame) {
    ZStyleElement e;
    Read(e, "<knob><normal/></knob>", -1);
    // Made by hand, since reading gives at least one pixel even for a missing resource. A strip's
    // frame size comes from its width, so with no width the image has to be skipped before
    // anything is divided by it.
    auto image = std::make_unique<ZStyleImage>();
    e.states[kStateNormal].images.Add(std::move(image));
    double value = 0.5, origin = 0;
    e.BindValue(&value, &origin, false, false, 0);
    e.Paint(&root, drawer, ZRect{0, 0, 7, 7}, kControlEnabled, true);
    EXPECT_EQ(target.At(4, 4), ZColor(0xFF000000));
}

TEST_F(ElementPaint, StateAlphaScalesTheImage) {
    host.AddImage("w", SolidPicture(4, 4, 0xFFFFFFFF));
    ZStyleElement e;
    // Two alphas meet here: the flags of 0 mean disabled and pick Disabledalpha, while alpha='127'
    // belongs to the state's rectangle and scales that.
    Read(e, "<b alpha='127' Disabledalpha='255'><normal><image id='w'/></normal></b>");
    e.Paint(&root, drawer, ZRect{0, 0, 3, 3}, 0, true);
    // (255 x 128) >> 8 = 127 over black
    EXPECT_NEAR(target.At(1, 1).R(), 127, 1);
}

struct CopyCase {
    bool image;
    const char* color;
    uint32_t expected; // the pixel in the middle over grey 0x40, within 3
};

TEST_F(ElementPaint, CopyOperationOverImagesOnlyWhenOpaque) {
    host.AddImage("i", SolidPicture(4, 4, 0xFF404040));
    // Copying a translucent colour would wipe out the image below it, so with an image present it
    // is blended: red is 64 + (255 - 64) x 128 / 255, about 160, and green 64 x 127 / 255, about
    // 32. Without an image it is copied with its alpha, and an opaque colour covers the image
    // either way.
    const CopyCase cases[] = {
        {true, "FF000080", 0xFF9F2020},  // blended over the image
        {false, "FF000080", 0x80FF0000}, // copied, alpha and all
        {true, "FF0000FF", 0xFFFF0000},
    };
    for (const CopyCase& c : cases) {
        target.Fill(ZColor(0xFF404040));
        ZStyleElement e;
        Read(e, std::string("<b op='Copy' color='") + c.color + "' gradient='0'><normal>" +
                    (c.image ? "<image id='i'/>" : "") + "</normal></b>");
        e.Paint(&root, drawer, ZRect{0, 0, 15, 15}, kControlEnabled, true);
        const ZColor got = target.At(8, 8);
        EXPECT_NEAR(got.A(), ZColor(c.expected).A(), 3) << c.color << c.image;
        EXPECT_NEAR(got.R(), ZColor(c.expected).R(), 3) << c.color << c.image;
        EXPECT_NEAR(got.G(), ZColor(c.expected).G(), 3) << c.color << c.image;
    }
}

TEST_F(ElementPaint, ColorizedCopiesAreCachedMostRecentFirst) {
    host.AddImage("i", SolidPicture(4, 4, 0xFF808080));
    ZStyleElement e;
    // The amount is the state's own: a missing one follows the main amounts.
    Read(e,
         "<b changecolorbycolorize='255'><normal changecolorbycolorize='255'><image id='i'/></normal></b>");
    ZStyleImage& image = *e.states[kStateNormal].images[0];
    // Forty different tints, more than the list holds, so the oldest have to be dropped on the
    // way.
    for (uint32_t i = 0; i < 40; ++i) {
        root.ColorizeTint = ZColor(0xFF000000 | i);
        e.Paint(&root, drawer, ZRect{0, 0, 3, 3}, kControlEnabled, true);
    }
    // The 33 newest remain: blue 39 at the front, down to blue 7.
    ASSERT_EQ(image.colorized.Count(), 33);
    EXPECT_EQ(image.colorized[0]->key, ZColor(0xFF000027));
    // Blue 32 is still among the kept ones. It must be found and moved to the front rather than
    // made again, so the count stays and the former first entry is now second.
    root.ColorizeTint = ZColor(0xFF000020);
    e.Paint(&root, drawer, ZRect{0, 0, 3, 3}, kControlEnabled, true);
    EXPECT_EQ(image.colorized.Count(), 33);
    EXPECT_EQ(image.colorized[0]->key, ZColor(0xFF000020));
    EXPECT_EQ(image.colorized[1]->key, ZColor(0xFF000027));
    root.ColorizeTint = ZColor(0x00FF0000); // no tint: the image itself
    e.Paint(&root, drawer, ZRect{0, 0, 3, 3}, kControlEnabled, true);
    EXPECT_EQ(image.colorized.Count(), 33);
}

// A 24 x 24 picture of every colour and alpha, so each part's pixels differ.
TestPicture NoisePicture() {
    TestPicture p{24, 24, {}};
    // A fixed start gives the same picture in each test and each run. It has to be non-zero,
    // because shifting and xoring zero yields zero for ever.
    uint32_t x = 2463534242u;
    for (int i = 0; i < 24 * 24; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        p.pixels.push_back(x);
    }
    return p;
}

// The index of the first pixel where the two differ (or their sizes do), else -1.
int32_t FirstDifference(const ZBitmap& a, const ZBitmap& b) {
    // Also keeps the loop below from reading outside the smaller bitmap. Any result other than -1
    // means "different", so 0 will do.
    if (a.GetSize() != b.GetSize()) return 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (a.At(x, y) != b.At(x, y)) return y * a.GetWidth() + x;
    return -1;
}

class KeptDrawings : public ElementPaint {
protected:
    // The element as the controls paint it, and the same nine parts drawn
    // one by one over the same pixels: both must give the same bytes.
    void ExpectPartsPixels(ZStyleElement& e, const ZRect& r, const ZRect& clip, const std::string& what) {
        // Looks at the first image of the normal state alone, so the element passed in must have
        // one there.
        ZElementState& s = e.states[kStateNormal];
        ZStyleImage& image = *s.images[0];
        const ZColor tint = root.ColorizeTint;
        // Has to follow the same rule as Paint: a tint with alpha 0 is no tint and the plain
        // bitmap is drawn, any other takes the colorized copy.
        const ZBitmap& bitmap = tint.A() > 0 ? image.GetColorized(tint, s.layout.colorChange) : image.bitmap;
        ZBitmap expected{ZSize{64, 64}};
        expected.Fill(ZColor(0xFF336699));
        ZDrawerToZBitmap parts;
        parts.SetTarget(&expected);
        parts.SetClipRect(clip);
        // The alpha picked by the flags, scaled by the rectangle's own: with alpha='100' it is
        // (255 x 101) >> 8 = 100, and with 255 it stays 255. The + 1 is what keeps full alpha
        // full.
        const uint8_t alpha = (uint8_t)((e.ChooseAlpha(kControlEnabled) * (s.rect.alpha + 1)) >> 8);
        parts.DrawBitmapBorders(r, bitmap, {0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1},
                                {image.layout.cornerWidth, image.layout.cornerHeight}, image.layout.fill,
                                image.layout.hfill, image.layout.vfill, alpha, kBlendAlphaBlend, 1.0);
        // Drawn and kept (a cut only noted the first time, kept the second),
        // then copied from what was kept.
        for (int pass = 0; pass < 3; ++pass) {
            // The noise picture has translucent pixels, so the ground shows through. It must be
            // the same colour as under the expected picture, and fresh for each pass.
            target.Fill(ZColor(0xFF336699));
            drawer.SetClipRect(clip);
            e.Paint(&root, drawer, r, kControlEnabled, true);
            // The whole target is compared, so a pixel painted outside the clip fails too. ASSERT
            // leaves just this helper, at the first wrong pixel; the calling test goes on with its
            // next case.
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x)
                    ASSERT_EQ(target.At(x, y), expected.At(x, y))
                        << what << " pass " << pass << " at " << x << ", " << y;
        }
    }

    // Both rectangle colours are fully transparent, so that Paint adds nothing to the image and
    // the parts alone are a fair comparison. The image "n" must be on the host before this is
    // called. The extra text goes into the element's tag, so it has to be complete attributes.
    std::unique_ptr<ZStyleElement> ReadNoise(const std::string& extra, int32_t mode = 0) {
        auto e = std::make_unique<ZStyleElement>();
        Read(*e,
             "<b color='00000000' rectanglecolor='00000000' " + extra +
                 "><normal><image id='n' hcorner='7' vcorner='5'/></normal></b>",
             mode);
        return e;
    }
};

struct KeptCase {
    const char* what;
    const char* attributes;
    // Both have inclusive edges. The rectangle may reach beyond the target, and the clip is what
    // cuts it.
    ZRect rect, clip;
};

TEST_F(KeptDrawings, PaintTheBytesThePartsWould) {
    host.AddImage("n", NoisePicture());
    const ZRect all{0, 0, 63, 63};
    // The image's corners are 7 x 5, and the rows are built around that. A width of 10 can't hold
    // two corners of 7. In "cut to its middle" the clip 20..30 lies between the corners, which end
    // at 7 and begin again at 56, so no corner shows. In "cut to a corner" just 4 x 3 pixels of
    // one corner are left.
    const KeptCase cases[] = {
        {"stretched", "", {3, 4, 50, 30}, all},
        {"narrower than the corners", "", {0, 0, 9, 40}, all},
        {"one pixel", "", {5, 5, 5, 5}, all},
        {"own size", "", {1, 1, 24, 24}, all},
        {"translucent", "alpha='100'", {2, 2, 61, 20}, all},
        {"patterns", "hfill='Pattern' vfill='Pattern' fill='Pattern'", {0, 0, 62, 47}, all},
        {"no middle", "fill='None'", {0, 0, 62, 47}, all},
        {"cut by the clip", "", {-5, 3, 70, 40}, {0, 0, 40, 63}},
        {"cut on every side", "", {-5, -3, 70, 66}, {6, 9, 40, 33}},
        {"cut to its middle", "", {0, 0, 62, 47}, {20, 10, 30, 30}},
        {"cut to a corner", "", {10, 12, 60, 50}, {0, 0, 13, 14}},
        {"patterns cut", "hfill='Pattern' vfill='Pattern' fill='Pattern'", {-7, -2, 70, 50}, {3, 5, 44, 41}},
        {"translucent cut", "alpha='100'", {-9, 4, 30, 40}, {0, 0, 63, 20}},
    };
    for (const KeptCase& c : cases) {
        auto e = ReadNoise(c.attributes);
        ExpectPartsPixels(*e, c.rect, c.clip, c.what);
    }
}

// A row that scrolls cuts its end tabs anew each time: each cut of one size
// keeps a piece of its own.
TEST_F(KeptDrawings, EachCutOfOneSizeKeepsItsOwnPiece) {
    host.AddImage("n", NoisePicture());
    auto e = ReadNoise("");
    // The first cut to 30 comes back at the end, after others of nearly the same extent, so a
    // piece overwritten by a neighbour's would show up there.
    const ZRect clips[] = {{0, 0, 63, 63}, {0, 0, 30, 63}, {8, 0, 63, 63}, {0, 0, 31, 63}, {0, 0, 30, 63}};
    // The rectangle is always 53 x 40, so its size can't tell the cuts apart. At -12 and -11 the
    // target's left edge cuts off 12 and 11 columns, and at 3 the rectangle fits and just the
    // clips cut it.
    for (int32_t x : {-12, -11, 3}) {
        const ZRect r{x, 2, x + 52, 41};
        for (const ZRect& clip : clips)
            ExpectPartsPixels(*e, r, clip,
                              "at " + std::to_string(x) + " cut at " + std::to_string(clip.left) + ".." +
                                  std::to_string(clip.right));
    }
}

TEST_F(KeptDrawings, NoStalePictureAfterTintColoursScaleOrTurn) {
    host.AddImage("n", NoisePicture());
    const ZRect r{2, 3, 58, 33}, all{0, 0, 63, 63};
    auto e = ReadNoise("changecolorbycolorize='255'");
    // The amount is set on the state directly, because the one on the element isn't taken over by
    // the state.
    e->states[kStateNormal].layout.colorChange.colorizeAmount = 255;
    ExpectPartsPixels(*e, r, all, "first");
    // Another tint at the same size and state.
    root.ColorizeTint = ZColor(0xFF20C040);
    // Size, state and bitmap object are as before; only the tint differs. A drawing found again
    // without regard to the tint would be the untinted one.
    ExpectPartsPixels(*e, r, all, "tinted");
    root.ColorizeTint = ZColor(0xFFC02040);
    ExpectPartsPixels(*e, r, all, "tinted again");
    // Alpha 0 means no tint, so the next parts are drawn from the image's own bitmap again.
    root.ColorizeTint = ZColor(0);
    // The style's main colours changed: the element is read again.
    host.effectiveMainColors[1] = ZColor(0xFF0000FF);
    *e = *ReadNoise("changecolortomain1='255'");
    ExpectPartsPixels(*e, r, all, "main colour");
    // Another scale: the images are read again at their new size.
    host.scale = 1.5;
    // Mode 1 resizes the image, so the 24 x 24 picture becomes 36 x 36 while the painted rectangle
    // keeps its size.
    e = ReadNoise("", 1);
    ExpectPartsPixels(*e, r, all, "scale 1.5");
    // Turned in place.
    e->Transpose();
    // The image object stays the same and its pixels and corners change under it, so drawings kept
    // from before the turn must not be used.
    ExpectPartsPixels(*e, r, all, "turned");
}

// A definition read again: an image that comes out alike keeps its drawings,
// one whose pixels changed draws its own.
TEST_F(KeptDrawings, ReadAgainKeepsTheDrawingsOfUnchangedImagesOnly) {
    host.AddImage("n", NoisePicture());
    const ZRect r{2, 3, 58, 33}, all{0, 0, 63, 63}, frame{0, 0, 23, 23};
    const std::string colour = "changecolortomain1='255'";
    auto e = ReadNoise(colour);
    ExpectPartsPixels(*e, r, all, "first");
    // Asks for the untinted drawing at 40 x 30. The image is looked up anew each time, because
    // reading again replaces it. The address tells whether a kept drawing was handed over or a new
    // one made.
    auto drawing = [&] {
        ZStyleImage& image = *e->states[kStateNormal].images[0];
        return &image.GetDrawnBorders(image.bitmap, ZColor(0), frame, ZSize{40, 30});
    };
    const ZBitmap* before = drawing();
    // The pixels are copied now, because the drawing itself may be gone after the next read. From
    // then on the old pointer is just compared, not followed.
    const ZBitmap copy = *before;
    auto readAgain = [&] {
        // Must exist before Reset, which lets go of the old images, and last until Read has made
        // the new ones, so that drawings can pass from one to the other.
        ZKeptImageCopies keep;
        e->Reset();
        Read(*e, "<b color='00000000' rectanglecolor='00000000' " + colour +
                     "><normal><image id='n' hcorner='7' vcorner='5'/></normal></b>");
    };
    readAgain();
    // The same object, not merely equal pixels: nothing was drawn again.
    EXPECT_EQ(drawing(), before);
    EXPECT_EQ(FirstDifference(*drawing(), copy), -1);
    ExpectPartsPixels(*e, r, all, "read again");
    // The main colour the image takes changed: its pixels differ.
    host.effectiveMainColors[1] = ZColor(0xFF0000FF);
    readAgain();
    // The XML and the image's id are the same as before; just the pixels differ after colorizing.
    // A match by id alone would hand over the old drawing.
    EXPECT_NE(FirstDifference(*drawing(), copy), -1);
    ExpectPartsPixels(*e, r, all, "main colour");
    // The keeper in the lambda is gone by now and must not have left itself registered as the
    // active one.
    EXPECT_EQ(ZKeptImageCopies::Active(), nullptr);
}

// An image that moved to another state of the element, read alike, takes
// the drawings it had in the first.
TEST_F(KeptDrawings, AnImageReadInAnotherStateTakesItsDrawings) {
    host.AddImage("n", NoisePicture());
    const ZRect frame{0, 0, 23, 23};
    auto e = ReadNoise("");
    const auto drawing = [&](int32_t state) {
        ZStyleImage& image = *e->states[state].images[0];
        return &image.GetDrawnBorders(image.bitmap, ZColor(0), frame, ZSize{40, 30});
    };
    const ZBitmap* before = drawing(kStateNormal);
    const ZBitmap copy = *before;
    {
        // The block ends this keeper right after the read, so the checks below see what the new
        // image has taken over and not what is still waiting.
        ZKeptImageCopies keep;
        e->Reset();
        Read(*e, "<b color='00000000' rectanglecolor='00000000'><normal/>"
                 "<focused><image id='n' hcorner='7' vcorner='5'/></focused></b>");
    }
    ASSERT_EQ(e->states[kStateNormal].images.Count(), 0);
    // The drawing went from the normal state to the focused one, so it is matched by what the
    // image is and not by where it stands in the element.
    EXPECT_EQ(drawing(kStateFocused), before);
    EXPECT_EQ(FirstDifference(*drawing(kStateFocused), copy), -1);
}

// --- Inversion ---

TEST_F(StyleElement, InversionModes) {
    ZControl root;
    root.flags.root = true;
    ZGenericControl parent(&root, Z("p"));
    auto* child = new ZGenericControl(&parent, Z("c"));
    parent.flags.paintedState = true;
    const struct {
        const char* xml;
        // The child's paintedState expected after the call; result is what the call itself
        // returns. The two differ in several rows.
        bool flag;
        bool result;
    } cases[] = {
        {"<b inversion='Not inverted'/>", false, false},
        {"<b inversion='inverted'/>", true, false},
        {"<b inversion='By the parent'/>", true, true},
        {"<b color='C0C0C0'/>", true, false},  // automatic, light
        {"<b color='404040'/>", false, false}, // automatic, dark
    };
    for (const auto& c : cases) {
        ZStyleElement e;
        Read(e, c.xml);
        // Starts at the opposite of what is expected, so the check fails if ApplyInversion leaves
        // the flag untouched.
        child->flags.paintedState = !c.flag;
        EXPECT_EQ(e.states[kStateNormal].ApplyInversion(child), c.result) << c.xml;
        EXPECT_EQ(child->flags.paintedState, c.flag) << c.xml;
    }
}

// --- Turning, binding, copies ---

TEST_F(StyleElement, TransposeTurnsImagesAndSwapsAxes) {
    TestPicture p = SolidPicture(3, 2, 0xFF000000);
    p.pixels[0] = 0xFFFF0000; // top left
    host.AddImage("i", p);
    ZStyleElement e;
    Read(e, "<b borderx='1' bordery='5' contentoffsetx='2' hfill='HPattern' width='7' height='9' "
            "rectangleborderx='1'>"
            "<normal><image id='i' hcorner='1' minw='2' minh='20'/></normal></b>");
    // A quarter turn clockwise, done once for images and lengths together: what was horizontal
    // becomes vertical, and the 3 x 2 picture becomes 2 x 3.
    e.Transpose();
    const ZElementState& s = e.states[kStateNormal];
    const ZStyleImage& image = *s.images[0];
    EXPECT_EQ(image.bitmap.GetSize(), (ZSize{2, 3}));
    EXPECT_EQ(image.bitmap.At(1, 0), ZColor(0xFFFF0000)); // (0, 0) -> (H - 1 - 0, 0)
    EXPECT_EQ(image.layout.cornerHeight, 1);
    // From minh='20': the minimums change places along with the picture's sides.
    EXPECT_EQ(image.layout.minWidth, 20);
    EXPECT_EQ(image.layout.hfill, kLayoutHPattern); // the image keeps its own pair
    EXPECT_EQ(s.layout.vfill, kLayoutHPattern);
    // From height='9', which was larger than the image and so had stayed as written.
    EXPECT_EQ(s.rect.width, 9);
    EXPECT_EQ(s.rect.insetY, 1);
    EXPECT_EQ(e.borderX, 5);
    EXPECT_EQ(e.borderY, 1);
    EXPECT_EQ(e.contentOffsetY, 2);
}

TEST_F(StyleElement, CopyIsDeepAndBindingReachesEveryState) {
    host.AddImage("i", SolidPicture(2, 2, 0xFF102030));
    ZStyleElement e;
    Read(e, "<b borderx='4'><normal><image id='i'/></normal><hl/></b>");
    double v = 0, o = 0;
    e.BindValue(&v, &o, true, false, 0.5);
    ZStyleElement copy;
    copy = e;
    // The source is emptied before the copy is looked at, so anything the two still shared would
    // be missing or wrong below.
    e.Reset();
    EXPECT_EQ(copy.borderX, 4);
    ASSERT_EQ(copy.states[kStateNormal].images.Count(), 1);
    EXPECT_EQ(copy.states[kStateNormal].images[0]->bitmap.At(1, 1), ZColor(0xFF102030));
    EXPECT_TRUE(copy.states[kStateHot].present);
    for (const ZElementState& s : copy.states) {
        // The copy holds the same addresses, so both follow the same variables, and those have to
        // outlive both elements. States that aren't present are bound as well.
        EXPECT_EQ(s.value, &v);
        EXPECT_EQ(s.secondValue, &o);
        EXPECT_TRUE(s.rotation);
        EXPECT_EQ(s.baseAngle, 0.5);
    }
    EXPECT_FALSE(e.states[kStateNormal].present);
    EXPECT_EQ(e.states[kStateNormal].images.Count(), 0);
    EXPECT_EQ(e.borderX, 0);
}

TEST_F(StyleElement, FitSmallImageWidensBordersOfUnscaledImages) {
    host.AddImage("i", SolidPicture(2, 2, 0xFF102030));
    const struct {
        double scale;
        const char* image;
        int32_t borderX;
    } cases[] = {{1, "<image id='i'/>", 3},
                 {1.5, "<image id='i'/>", 7},
                 {1.5, "", 7},
                 {1.5, "<image id='i' Oversampling='2'/>", 3}};
    for (const auto& c : cases) {
        host.scale = c.scale;
        ZStyleElement e;
        Read(e, std::string("<b><normal>") + c.image + "</normal></b>");
        // Made anew for each row, because FitSmallImage changes the entry in place. The borders
        // start at 3 and the content offsets at 1.
        ZControlTypeEntry entry{3, 3, 1, 1, 0, nullptr};
        e.FitSmallImage(entry, host);
        // Borders widen only when the scale isn't 1 and the image isn't oversampled; a state with
        // no image counts as unscaled too. The content offset is left alone in each case.
        EXPECT_EQ(entry.borderX, c.borderX) << c.scale << c.image;
        EXPECT_EQ(entry.borderY, c.borderX) << c.scale << c.image;
        EXPECT_EQ(entry.contentOffsetX, 1);
    }
}

// --- Owned lists ---

TEST(StyleImageArray, ClearDetachesOrDeletesAndFreesStorage) {
    ZStyleImageArray images;
    auto kept = std::make_unique<ZStyleImage>();
    ZStyleImage* raw = kept.get();
    images.Add(std::move(kept));
    images.Add(std::make_unique<ZStyleImage>());
    // From here until Clear, both objects have two owners: these pointers and the array. Clear has
    // to detach its entries, since deleting them would mean a second delete when the pointers go
    // out of scope.
    std::unique_ptr<ZStyleImage> second(images[1]);
    std::unique_ptr<ZStyleImage> first(raw);
    images.Clear(true, false);
    EXPECT_EQ(images.Count(), 0);
    // The second argument decides about the storage: false keeps it for entries to come, true
    // frees it, as the last check shows.
    EXPECT_GT(images.Capacity(), 0);
    images.Add(std::make_unique<ZStyleImage>());
    images.Clear(false, true);
    EXPECT_EQ(images.Count(), 0);
    EXPECT_EQ(images.Capacity(), 0);
}

TEST(ColorizedCopyArray, TruncateKeepsTheFirstEntries) {
    ZColorizedCopyArray copies;
    for (uint32_t i = 0; i < 5; ++i) {
        auto c = std::make_unique<ZColorizedCopy>();
        c->key = ZColor(i);
        copies.Add(std::move(c));
    }
    // A length beyond the count changes nothing; the list never grows.
    copies.Truncate(9, false);
    EXPECT_EQ(copies.Count(), 5);
    copies.Truncate(2, false);
    ASSERT_EQ(copies.Count(), 2);
    EXPECT_EQ(copies[1]->key, ZColor(1));
    // Cutting also shrinks the storage to what is left.
    EXPECT_EQ(copies.Capacity(), 2);
    // A negative length counts as 0 and empties the list.
    copies.Truncate(-4, false);
    EXPECT_EQ(copies.Count(), 0);
}

} // namespace
