// Knobs painted by the textured style (image for the value, centre image,
// pointer, texts) and trackers and progress bars (track, selected range,
// value button, pointers), headless through the software drawer.

#include <gtest/gtest.h>

#include <string>

#include "tests/gui/styles/StylePaintFixture.h"
#include "tests/support/GoldenImage.h"

namespace knobpaint {

using namespace stylepaint;

constexpr ZColor kBlack(0xFF000000), kRed(0xFFFF0000), kGreen(0xFF00FF00), kBlue(0xFF0000FF);
constexpr ZColor kTrack(0xFF404040), kSelected(0xFF00C000), kButton(0xFF0000FF);

// Knob strips of three square frames of one colour, and a 4 x 4 pointer.
std::vector<styletest::Resource> KnobImages(int side) {
    auto strip = [&](uint32_t argb) { return TgaOf(StripPicture(side, 3, [=](int) { return argb; })); };
    return {{"strip", strip(0xFF00FF00)},
            {"centre", strip(0xFF0000FF)},
            {"dot", TgaOf(SolidPicture(4, 4, 0xFFFF0000))}};
}

std::string KnobDefinition(const std::string& attributes = "", const char* centre = "1") {
    return std::string("<knob enablepointer='1' hascenterimage='") + centre + "' " + attributes +
           "><image><normal><image id='strip'/></normal></image>"
           "<imagecenter><normal><image id='centre'/></normal></imagecenter>"
           "<selector><normal><image id='dot'/></normal></selector></knob>";
}

struct Centroid {
    double x = 0, y = 0;
    int32_t count = 0;
};

Centroid CentroidOf(const ZBitmap& bitmap, ZColor colour) {
    Centroid c;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.At(x, y) == colour) c.x += x, c.y += y, ++c.count;
    if (c.count) c.x /= c.count, c.y /= c.count;
    return c;
}

class KnobPaint : public StylePaint {};

struct PointerCase {
    double value;
    int32_t dx, dy; // sign of the pointer's offset from the knob's centre
};

TEST_F(KnobPaint, PointerSweepsFromLowLeftOverTheTopToLowRight) {
    Load(KnobDefinition(), KnobImages(32));
    auto* knob = Make<TestValueControl>(14, ZSize{48, 48});
    knob->defaults = {0};
    // The knob's centre: x (8 + 39) / 2, y (2 x 8 + 32 - 1) / 2.
    const double cx = 23.5, cy = 23.5;
    for (const PointerCase& c : std::vector<PointerCase>{{0, -1, 1}, {0.5, 0, -1}, {1, 1, 1}}) {
        knob->positions = {c.value};
        Paint(knob);
        const Centroid p = CentroidOf(target, kRed);
        ASSERT_EQ(p.count, 16) << c.value;
        if (c.dx == 0)
            EXPECT_EQ(p.x, cx - 1) << c.value; // straight above: the 4-pixel dot at x0 - 2
        else
            EXPECT_EQ(p.x < cx - 2, c.dx < 0) << c.value;
        EXPECT_EQ(p.y < cy - 2, c.dy < 0) << c.value;
    }
    knob->positions = {0.5};
    Paint(knob);
    // Half the selector ratio of the half side above the centre: 23 - 8 - 2.
    EXPECT_EQ(target.At(21, 13), kRed);
    EXPECT_EQ(target.At(24, 16), kRed);
    EXPECT_EQ(target.At(23, 23), kGreen);
    EXPECT_TRUE(painted);
}

TEST_F(KnobPaint, CentreImageOnlyForAnOriginInTheMiddle) {
    Load(KnobDefinition(), KnobImages(32));
    auto* knob = Make<TestValueControl>(14, ZSize{48, 48});
    knob->positions = {0.2};
    const struct {
        double origin;
        ZColor centre;
    } cases[] = {{0.5, kBlue}, {0.500009, kBlue}, {0.4999, kGreen}, {0.0, kGreen}};
    for (const auto& c : cases) {
        knob->defaults = {c.origin};
        Paint(knob);
        EXPECT_EQ(target.At(23, 30), c.centre) << c.origin;
    }
    // Without the flag the centre image is never drawn.
    Load(KnobDefinition("", "0"), KnobImages(32));
    knob->defaults = {0.5};
    Paint(knob);
    EXPECT_EQ(target.At(23, 30), kGreen);
}

TEST_F(KnobPaint, NameAboveValueBelowUnderTheCaptionLock) {
    Load(KnobDefinition(), KnobImages(16));
    auto* knob = Make<TestKnob>(14, ZSize{120, 80});
    knob->positions = {0.5};
    knob->defaults = {0};
    Paint(knob);
    EXPECT_EQ(knob->refreshed, 1);
    EXPECT_TRUE(knob->flags.upperCaseText); // set back after the name
    const int32_t above = 120 * 28 - Count(ZRect{0, 0, 119, 27}, kBlack);
    const int32_t below = 120 * 24 - Count(ZRect{0, 56, 119, 79}, kBlack);
    EXPECT_GT(above, 20);
    EXPECT_GT(below, 20);
    // Without the text view the knob draws no text.
    auto* plain = Make<TestValueControl>(14, ZSize{120, 80});
    plain->positions = {0.5};
    plain->defaults = {0};
    Paint(plain);
    EXPECT_EQ(Count(ZRect{0, 0, 119, 27}, kBlack), 120 * 28);
}

TEST_F(KnobPaint, WithAValueButtonTheTextsStandBesideTheDial) {
    Load("<knob enablevaluebutton='1' valuebuttonoffsetx='4' valuebuttonoffsety='8'>"
         "<image><normal><image id='strip'/></normal></image>" +
             Plain("valuebutton", "0000FF", "height='16'") + "</knob>",
         KnobImages(32));
    auto* knob = Make<TestKnob>(14, ZSize{160, 48});
    knob->positions = {0.5};
    knob->defaults = {0};
    Paint(knob);
    // The dial fills 0..31 x 8..39 untouched; the field is 35..159 x 23..38.
    EXPECT_EQ(Count(ZRect{0, 8, 31, 39}, kGreen), 32 * 32);
    EXPECT_EQ(Count(ZRect{32, 0, 34, 47}, kBlack), 3 * 48);
    // The texts keep to the dial's rows: the name above the field, the value in it.
    EXPECT_EQ(Count(ZRect{35, 0, 159, 7}, kBlack), 125 * 8);
    EXPECT_EQ(Count(ZRect{35, 40, 159, 47}, kBlack), 125 * 8);
    EXPECT_GT(125 * 15 - Count(ZRect{35, 8, 159, 22}, kBlack), 20);
    EXPECT_GT(125 * 14 - Count(ZRect{36, 24, 158, 37}, kBlue), 20);
}

TEST_F(KnobPaint, MeasuredTextsCoverTheWiderOfNameAndValue) {
    Load(KnobDefinition(), KnobImages(16));
    auto* knob = Make<TestKnob>(14, ZSize{120, 80});
    knob->valueText = ZCaptionPtr(ZString("-120.00 dB  wide"));
    knob->showsValueText = false;
    int32_t nameWidth = 0, nameHeight = 0;
    style->MeasureKnobTexts(knob, nameWidth, nameHeight);
    EXPECT_GT(nameWidth, 0);
    EXPECT_GT(nameHeight, 0);
    knob->showsValueText = true;
    int32_t w = 0, h = 0;
    style->MeasureKnobTexts(knob, w, h);
    EXPECT_GT(w, nameWidth);
    EXPECT_GE(h, nameHeight);
    EXPECT_TRUE(knob->flags.upperCaseText);
}

TEST_F(KnobPaint, KnobAsItsGoldenPicture) {
    Load(KnobDefinition("fontlabel='bold'"), KnobImages(24));
    auto* knob = Make<TestKnob>(14, ZSize{96, 72});
    knob->positions = {0.3};
    knob->defaults = {0};
    testsupport::ExpectGolden(Paint(knob, ZColor(0xFF202830)), "gui", "style-knob");
}

// --- Trackers and progress bars ---

std::string Tracker(const std::string& name, const std::string& attributes, const std::string& extra = "") {
    return "<" + name + " " + attributes + ">" + Plain("image", "404040") + Plain("selector", "00C000") +
           extra + "</" + name + ">";
}

class TrackerPaint : public StylePaint {};

TEST_F(TrackerPaint, ValueButtonOnlyWhereItFits) {
    Load(Tracker("tracker", "enablevaluebutton='1'", Plain("valuebutton", "0000FF", "width='80'")));
    const struct {
        int32_t width;
        bool button;
    } cases[] = {{100, false}, {103, false}, {104, true}, {150, true}};
    for (const auto& c : cases) {
        auto* tracker = Make<TestValueControl>(11, ZSize{c.width, 20});
        tracker->valueButton = true;
        tracker->positions = {0.5};
        Paint(tracker);
        EXPECT_EQ(target.At(c.width - 2, 10) == kButton, c.button) << c.width;
        EXPECT_EQ(Count(ZRect{0, 0, c.width - 1, 19}, kButton), c.button ? 81 * 20 : 0) << c.width;
        EXPECT_EQ(style->GetTrackerRect(tracker).IsEmpty(), !c.button) << c.width;
    }
}

TEST_F(TrackerPaint, SelectedRangeBetweenTheValues) {
    Load(Tracker("tracker", ""));
    auto* tracker = Make<TestValueControl>(11, ZSize{101, 10});
    // No value: the whole track is the selected range.
    Paint(tracker);
    EXPECT_EQ(Count(ZRect{0, 0, 100, 9}, kSelected), 101 * 10);
    // One value: from the start to it; f = 99, so 0.5 ends at 49.
    tracker->positions = {0.5};
    Paint(tracker);
    EXPECT_EQ(target.At(49, 5), kSelected);
    EXPECT_EQ(target.At(50, 5), kTrack);
    EXPECT_EQ(Count(ZRect{0, 0, 100, 9}, kSelected), 50 * 10);
    // Two values: between them; outside both sides is the track.
    tracker->positions = {0.25, 0.75};
    Paint(tracker);
    EXPECT_EQ(target.At(23, 5), kTrack);
    EXPECT_EQ(target.At(24, 5), kSelected);
    EXPECT_EQ(target.At(74, 5), kSelected);
    EXPECT_EQ(target.At(75, 5), kTrack);
    // A position beyond the range is held at its end.
    tracker->positions = {-3.0, 1e300};
    Paint(tracker);
    EXPECT_EQ(Count(ZRect{0, 0, 100, 9}, kSelected), 100 * 10);
    EXPECT_TRUE(painted);
    EXPECT_EQ(tracker->ownPaints, 0);
}

TEST_F(TrackerPaint, VerticalRangeRunsUpFromTheBottom) {
    Load(Tracker("tracker", "") + Tracker("vtracker", ""));
    auto* tracker = Make<TestValueControl>(12, ZSize{10, 101});
    tracker->positions = {0.5};
    Paint(tracker);
    // start 100, end 0, f = -101: 0.5 gives 100 - 50.
    EXPECT_EQ(target.At(5, 49), kTrack);
    EXPECT_EQ(target.At(5, 50), kSelected);
    EXPECT_EQ(target.At(5, 100), kSelected);
}

TEST_F(TrackerPaint, PointerAtEachValueAfterTheControlsOwnPainting) {
    // A track image 6 high: with the pointer kept at its height the track is narrowed to it.
    Load("<tracker enablepointer='1' resizepointery='0'><image><normal><image id='track'/></normal></image>" +
             Plain("selector", "00C000") + Plain("pointer", "FF0000", "width='4' height='6'") + "</tracker>",
         {{"track", TgaOf(SolidPicture(8, 6, 0xFF404040))}});
    auto* tracker = Make<TestValueControl>(11, ZSize{104, 20});
    tracker->positions = {0.0, 1.0};
    Paint(tracker);
    EXPECT_FALSE(painted); // the control's own painting has run
    EXPECT_EQ(tracker->ownPaints, 1);
    // Pointer 4 wide: the range starts at 2 and ends at 101.
    EXPECT_EQ(Count(ZRect{0, 0, 103, 19}, kRed), 2 * 4 * 6);
    EXPECT_EQ(target.At(0, 10), kRed);
    EXPECT_EQ(target.At(3, 10), kRed);
    EXPECT_EQ(target.At(10, 7), kSelected);
    EXPECT_EQ(target.At(10, 6), kBlack);
    EXPECT_NE(target.At(102, 12), kBlack); // the image's grey
    EXPECT_EQ(target.At(102, 13), kBlack);
}

TEST_F(TrackerPaint, ProgressBarAtHalfNeverDrawsAPointer) {
    Load(Tracker("progressbar", "enablepointer='1'", Plain("pointer", "FF0000", "width='4' height='20'")));
    auto* bar = Make<TestProgress>(21, ZSize{101, 20});
    bar->fraction = 0.5;
    Paint(bar);
    // The pointer's half width off each end: start 2, end 98, f = 95: 2 + 47.
    EXPECT_EQ(target.At(1, 10), kTrack);
    EXPECT_EQ(target.At(2, 10), kSelected);
    EXPECT_EQ(target.At(49, 10), kSelected);
    EXPECT_EQ(target.At(50, 10), kTrack);
    EXPECT_EQ(target.At(100, 10), kTrack);
    EXPECT_EQ(Count(ZRect{0, 0, 100, 19}, kRed), 0);
    EXPECT_EQ(bar->ownPaints, 0);
    EXPECT_TRUE(painted);
    // Without its fraction the bar shows its track.
    auto* plain = Make(21, ZSize{101, 20});
    Paint(plain);
    EXPECT_EQ(Count(ZRect{0, 0, 100, 19}, kTrack), 101 * 20);
}

TEST_F(TrackerPaint, TrackerAsItsGoldenPicture) {
    Load("<tracker enablevaluebutton='1' enablepointer='1' bordersize='2'>"
         "<image color='303840' rectanglecolor='8090A0' cornersize='3' cornertype='round' gradient='20'/>"
         "<selector color='40A060' gradient='30' cornersize='3' cornertype='round'/>"
         "<valuebutton width='60' color='202020' rectanglecolor='A0A0A0'/>"
         "<pointer width='6' height='14' color='E0E0E0' rectanglecolor='000000'/></tracker>");
    auto* tracker = Make<TestValueControl>(11, ZSize{180, 18});
    tracker->valueButton = true;
    tracker->positions = {0.2, 0.65};
    testsupport::ExpectGolden(Paint(tracker, ZColor(0xFF202830)), "gui", "style-tracker");
}

} // namespace knobpaint
