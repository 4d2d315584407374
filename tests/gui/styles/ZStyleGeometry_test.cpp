/*
 * Checks the layout arithmetic of textured styles: caption heights, minimum sizes, client
 * rectangles, the size needed around a client, and the tracker value under a coordinate. Each test
 * writes a few style elements as XML, Read turns them into records, and the geometry functions are
 * then asked about controls that Make attaches to a common root. The host style plays two parts,
 * supplying pictures while the records are read and answering per-type questions during the
 * calculations. Pictures named in the XML are therefore added to it before Read. Rectangles have
 * inclusive right and bottom edges, so a width of 200 ends at 199.
 */
#include "gui/styles/ZStyleGeometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/styles/ZStyleRecords.h"
#include "gui/styles/ZValueControlView.h"
#include "tests/gui/styles/StyleElementTestHost.h"
#include "tests/support/TestText.h"

using testsupport::Z;
namespace geometry = zstylegeometry;

namespace {

// A style answering its per-type questions from the records, as the
// textured style does.
class RecordsStyle : public StyleElementTestHost {
public:
    // The same records are passed to the geometry functions and used by the overrides below, so
    // both routes give the same answers.
    ZStyleRecords records;
    int32_t GetCaptionMetric(int32_t type, int32_t captionType, bool isWindow) override {
        return geometry::GetCaptionMetric(records, type, captionType, isWindow);
    }
    // The second argument is ignored; the border depends on the type alone.
    ZPoint GetTypeBorder(int32_t type, int32_t) override { return geometry::GetTypeBorder(records, type); }
};

// A control that also offers the value view. The geometry asks this view whether a value button is
// to be shown, which a plain generic control cannot answer.
class ValueControl : public ZGenericControl, public ZValueControlView {
public:
    using ZGenericControl::ZGenericControl;
    // Switched by the test to compare the client with and without the button.
    bool showsButton = true;
    bool ShowsValueButton() const override { return showsButton; }
    int32_t GetValueCount() const override { return 1; }
    double GetValuePosition(int32_t) const override { return 0.5; }
    double GetDefaultPosition(int32_t) const override { return 0; }
};

class StyleGeometry : public ::testing::Test {
protected:
    // Members are destroyed from the last to the first, so this order must stay: a control
    // outliving the root would keep a parent that no longer exists.
    RecordsStyle style;
    ZControl root;
    std::vector<std::unique_ptr<ZControl>> controls; // gone before the root
    // Output of ReadElements, one entry per control type. It has to be passed but is not examined
    // in these tests.
    ZPoint layoutBorders[kControlTypeCount] = {};

    void SetUp() override { root.flags.root = true; }

    // The three icon names are required attributes, so they are supplied for every test. No
    // pictures exist under them, which leaves the icons empty without stopping the read.
    void Read(const std::string& inner) {
        auto item = StyleElementTestHost::Element(
            "<style><controlcheckbox iconon='a' iconoff='b' icongrayed='c'/>" + inner + "</style>");
        style.records.ReadElements(*item, style, layoutBorders);
    }

    // The type number alone selects the style element, whatever class C is. The fixture owns the
    // control, and the returned pointer is good until the test ends.
    template <class C = ZGenericControl> C* Make(int32_t type, int32_t width, int32_t height) {
        C* c = new C(&root, Z("c"));
        controls.emplace_back(c);
        c->ControlType = type;
        c->Size = {width, height};
        return c;
    }
};

TEST_F(StyleGeometry, CaptionMetricsByTypeAndCaption) {
    Read("<panel><normalcaption captionheight='24' topborder='3'/><largecaption captionheight='30' "
         "backgroundundercaption='1'/></panel><control><smallcaption captionheight='10'/></control>");
    // Caption type 2 is the normal caption. Outside a window its top border is added, 24 + 3 = 27;
    // for a window the height stays 24.
    EXPECT_EQ(geometry::GetCaptionMetric(style.records, 3, 2, false), 27);
    EXPECT_EQ(geometry::GetCaptionMetric(style.records, 3, 2, true), 24);
    EXPECT_EQ(geometry::GetCaptionMetric(style.records, 3, 0, false), 0);
    EXPECT_EQ(geometry::GetCaptionMetric(style.records, 5, 1, false), 10); // display: the control's
    // Buttons have no captions, and neither does type 40; both give 0 instead of an error.
    EXPECT_EQ(geometry::GetCaptionMetric(style.records, 8, 2, false), 0);
    EXPECT_EQ(geometry::GetCaptionMetric(style.records, 40, 2, false), 0);
    // A negative type gives a zero border and does not index the table.
    EXPECT_EQ(geometry::GetTypeBorder(style.records, -1), ZPoint());
    // The panel's XML sets no borders, so this is the default of 2 each way.
    EXPECT_EQ(geometry::GetTypeBorder(style.records, 3), (ZPoint{2, 2}));
}

TEST_F(StyleGeometry, MinimumSizeFromCaptionAndBorders) {
    Read("<panel><image bordery='5'/><normalcaption captionheight='24'/><largecaption captionheight='30' "
         "backgroundundercaption='1'/></panel>");
    ZControl* panel = Make(3, 100, 100);
    // No caption: only the upper and lower border count, 5 + 5 = 10. The width has no minimum.
    EXPECT_EQ(geometry::GetMinimumSize(style.records, panel), (ZSize{0, 10}));
    panel->CaptionType = 2;
    // The caption takes the place of the upper border: 24 + 5 = 29.
    EXPECT_EQ(geometry::GetMinimumSize(style.records, panel), (ZSize{0, 29}));
    panel->CaptionType = 3;
    // With the background under the caption no border is added, so the height is the caption's 30
    // and not 35.
    EXPECT_EQ(geometry::GetMinimumSize(style.records, panel), (ZSize{0, 30}));
}

TEST_F(StyleGeometry, PressedButtonMovesItsContent) {
    Read("<button contentmovex='1' contentmovey='1'><image borderx='3' bordery='2' "
         "contentoffsetx='2'/></button>");
    ZControl* button = Make(8, 50, 20);
    ZRect frame, client;
    geometry::GetClientRect(style, style.records, button, frame, client);
    // Left is 3 + 2 = 5 and right 50 - 1 - 3 + 2 = 48: the content offset moves both edges and
    // does not narrow the client. Vertically it is 2 and 20 - 1 - 2 = 17.
    EXPECT_EQ(client, (ZRect{5, 2, 48, 17}));
    button->flags.leftPressed = true;
    geometry::GetClientRect(style, style.records, button, frame, client);
    // contentmovex and contentmovey add 1 to each edge while the button is pressed, so the size
    // stays the same.
    EXPECT_EQ(client, (ZRect{6, 3, 49, 18}));
    EXPECT_EQ(frame, (ZRect{6, 3, 49, 18}));
}

TEST_F(StyleGeometry, TrackerAndKnobClientIsTheirValueButton) {
    // The strip's width, 20, is the g of the knob formula further down.
    style.AddImage("strip", SolidPicture(20, 100, 0xFF808080));
    Read("<tracker enablevaluebutton='1'><image contentoffsety='1'/><valuebutton width='60'/></tracker>"
         "<knob enablevaluebutton='1'><image borderx='1' bordery='1'><normal><image "
         "id='strip'/></normal></image>"
         "</knob>");
    auto* tracker = Make<ValueControl>(11, 200, 20);
    ZRect frame, client;
    geometry::GetClientRect(style, style.records, tracker, frame, client);
    // The button sits at the right end: 199 - 60 = 139. The offset of 1 moves its rows 0 to 19
    // down to 1 to 20.
    EXPECT_EQ(client, (ZRect{139, 1, 199, 20})); // moved by the content offset
    tracker->showsButton = false;
    geometry::GetClientRect(style, style.records, tracker, frame, client);
    // Without the button the client is the whole tracker less the default borders of 2, again
    // moved down by 1: 2 + 1 = 3 and 20 - 1 - 2 + 1 = 18.
    EXPECT_EQ(client, (ZRect{2, 3, 197, 18}));
    EXPECT_TRUE(geometry::GetTrackerRect(style, style.records, tracker, false).IsEmpty());
    // A control that is not a value control shows no value button.
    ZControl* plain = Make(11, 200, 20);
    EXPECT_TRUE(geometry::GetTrackerRect(style, style.records, plain, false).IsEmpty());

    ZControl* knob = Make(14, 100, 40);
    // With W = 100, H = 40, g = 20 and borders of 1: 1 + 20 - 1 = 20, 10 + 1 = 11, 100 - 1 - 1 =
    // 98 and 10 + 20 - 1 - 1 = 28.
    geometry::GetClientRect(style, style.records, knob, frame, client);
    // bx + g - 1, (H - g) / 2 + by, W - 1 - bx, (H - g) / 2 + g - by - 1
    EXPECT_EQ(client, (ZRect{20, 11, 98, 28}));
}

TEST_F(StyleGeometry, SizeForClientOfKnobsScrollBarsAndProgressBars) {
    style.AddImage("strip", SolidPicture(20, 100, 0xFF808080));
    style.AddImage("bar", SolidPicture(8, 30, 0xFF808080));
    Read("<knob><image borderx='1' bordery='2'><normal><image id='strip'/></normal></image></knob>"
         "<vscrollbar scrollbarsize='14'><image><normal><image id='bar'/></normal></image></vscrollbar>"
         "<progressbar><image borderx='0' bordery='0'><normal><image "
         "id='bar'/></normal></image></progressbar>");
    // The borders give 10 + 2 = 12 by 5 + 4 = 9, which is less than the 20 x 20 knob, so the knob
    // decides. The controls are made with size 0 x 0, so their own size plays no part.
    EXPECT_EQ(geometry::GetSizeForClient(style, style.records, Make(14, 0, 0), ZSize{10, 5}, 0),
              (ZSize{20, 20}));
    // Here the client decides: 30 + 2 x 1 = 32 and 30 + 2 x 2 = 34.
    EXPECT_EQ(geometry::GetSizeForClient(style, style.records, Make(14, 0, 0), ZSize{30, 30}, 0),
              (ZSize{32, 34}));
    // The width of a vertical scroll bar comes from scrollbarsize, neither from the client's 3 nor
    // from the picture's 8. Its height is the client's, but at least the picture's 30.
    EXPECT_EQ(geometry::GetSizeForClient(style, style.records, Make(16, 0, 0), ZSize{3, 50}, 0),
              (ZSize{14, 50}));
    EXPECT_EQ(geometry::GetSizeForClient(style, style.records, Make(16, 0, 0), ZSize{3, 3}, 0),
              (ZSize{14, 30}));
    // A progress bar is at least as large as its picture in both directions; a larger client is
    // kept as it is.
    EXPECT_EQ(geometry::GetSizeForClient(style, style.records, Make(21, 0, 0), ZSize{3, 3}, 0),
              (ZSize{8, 30}));
    EXPECT_EQ(geometry::GetSizeForClient(style, style.records, Make(21, 0, 0), ZSize{50, 40}, 0),
              (ZSize{50, 40}));
}

TEST_F(StyleGeometry, TrackerValueUnderACoordinate) {
    Read("<tracker valuebordersize='10'/>");
    ZControl* tracker = Make(11, 101, 10);
    // The usable length is 101 - 1 - 2 x 10 = 80, and (50 - 10) / 80 = 0.5.
    EXPECT_DOUBLE_EQ(geometry::GetTrackerValue(style, style.records, tracker, 50), 0.5);
    // Coordinates inside the border are not clamped: (2 - 10) / 80 = -0.1. A caller that needs 0
    // to 1 has to limit the value itself.
    EXPECT_LT(geometry::GetTrackerValue(style, style.records, tracker, 2), 0);
    tracker->Size = {21, 10};
    // 21 - 1 - 20 leaves a usable length of 0. The answer is then 0, where the formula would
    // divide by zero.
    EXPECT_EQ(geometry::GetTrackerValue(style, style.records, tracker, 3), 0);
}

} // namespace
