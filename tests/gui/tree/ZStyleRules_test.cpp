/*
 * Checks the arithmetic of a style: how control state changes colours, how sizes are scaled, and
 * how borders and caption bars turn a control's size into frame and client rectangles and back.
 * Each test fills the tables and alphas of a test style with small numbers of its own. The border
 * tables are indexed by ControlType, so a test sets the entry of the type its control has. The
 * last test goes through the control, which finds the style at its window.
 */
#include "gui/tree/ZStyleRules.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/tree/ZControl.h"
#include "tests/support/CatchException.h"
#include "tests/support/ZTestStyle.h"

namespace {

// Only the window gets the style; the control below it has none set. The window holds a plain
// pointer to the style and so must go first, which TearDown sees to.
class StyleRules : public ::testing::Test {
protected:
    void SetUp() override {
        root.flags.root = true;
        window = std::make_unique<ZGenericControl>(&root, ZString("W"));
        window->Style = &style;
        control = new ZGenericControl(window.get(), ZString("C"));
    }
    void TearDown() override { window.reset(); }
    ZControl root;
    ZTestStyle style;
    std::unique_ptr<ZGenericControl> window;
    ZGenericControl* control = nullptr;
};

TEST_F(StyleRules, ColoursTakeTheStateAlphas) {
    style.colors[kColorRed] = ZColor(0xC8102030);
    style.colors[kColorRed + 5] = ZColor(0xC8405060);
    style.disabledAlpha = 0.5f;
    style.highlightedAlpha = 0.5f;
    style.clickedAlpha = 2.0f;
    EXPECT_EQ(style.GetColor(kColorRed, nullptr, 0), ZColor(0xC8102030)); // no control: as stored
    EXPECT_EQ(style.GetColor(kColorRed, control, kControlEnabled), ZColor(0xC8102030));
    // The state lacks kControlEnabled, so two factors apply: the disabled one and the highlighted
    // one.
    EXPECT_EQ(style.GetColor(kColorRed, control, kControlHot), ZColor(0x32102030)); // 200 * 0.5 * 0.5
    EXPECT_EQ(style.GetColor(kColorRed, control, kControlEnabled | kControlPressed).A(), 255); // limited
    control->flags.invertedText = true; // dark text: the alternative colour
    EXPECT_EQ(style.GetColor(kColorRed, control, kControlEnabled), ZColor(0xC8405060));
    control->flags.paintedState = true; // inverted background undoes it
    EXPECT_EQ(style.GetColor(kColorRed, control, kControlEnabled), ZColor(0xC8102030));
}

TEST_F(StyleRules, AdjustColorPullsFarColoursTowardsTheText) {
    uint8_t h, s, v;
    style.colors[kColorShape] = ZColor(0xFFE0E0E0); // light shapes: colours are to be light
    // Value 0x40 = 64 is far from light: it is raised to 255, and the full saturation is brought
    // down so that the blue turns pale.
    const ZColor navy = style.AdjustColor(ZColor(0xFF000040), control, kControlEnabled);
    RGBToHSV(navy, h, s, v);
    EXPECT_EQ(v, 255);
    EXPECT_LE(s, 128);
    EXPECT_EQ(navy.A(), 255);
    EXPECT_EQ(style.AdjustColor(ZColor(0xFFC0C0C0), control, kControlEnabled),
              ZColor(0xFFC0C0C0));                  // near: kept
    style.colors[kColorShape] = ZColor(0xFF202020); // dark shapes: colours are to be dark, value 96
    RGBToHSV(style.AdjustColor(ZColor(0xFFF0F0F0), control, kControlEnabled), h, s, v);
    EXPECT_EQ(v, 96);
    // Value 128 lies above 96 but near enough to stay; only far colours are moved.
    EXPECT_EQ(style.AdjustColor(ZColor(0xFF000080), control, kControlEnabled), ZColor(0xFF000080));
    control->flags.invertedText = true; // dark text turns the rule round
    RGBToHSV(style.AdjustColor(ZColor(0xFF000040), control, kControlEnabled), h, s, v);
    EXPECT_EQ(v, 255);
    style.disabledAlpha = 0.5f;
    EXPECT_EQ(style.AdjustColor(ZColor(0xFF101010), control, 0).A(), 127);
}

// Results are rounded, not cut: 0.995 * 7 = 6.965 stays 7, 1.25 * 7 = 8.75 gives 9 and 0.5 * 3 =
// 1.5 gives 2.
TEST_F(StyleRules, ScalingNearAndAwayFromOne) {
    struct Case {
        double scale;
        int32_t in, out;
    } cases[] = {{1.0, 7, 7},  {1.005, 7, 7}, {0.995, 7, 7}, {1.25, 7, 9},
                 {2.0, 7, 14}, {2.0, -3, -6}, {0.5, 3, 2}};
    for (const Case& c : cases) {
        style.scale = c.scale;
        EXPECT_EQ(style.ScaleX(c.in), c.out) << c.scale;
        EXPECT_EQ(style.ScaleY(c.in), c.out) << c.scale;
    }
}

TEST_F(StyleRules, BordersOverhangsAndNeutralTypes) {
    style.frameBorders[4] = ZPoint{2, -3};
    // Only a negative border hangs over: the 2 in x counts as 0, the -3 in y as 3 on both sides, 6
    // in all.
    EXPECT_EQ(style.GetBorderOverhang(control), (ZSize{0, 6}));
    EXPECT_EQ(style.AddBorderWidth(control, false, 10), 14);
    // A border counts on both sides: 10 + 2 * -3 = 4, and removing it gives 10 + 6 = 16.
    EXPECT_EQ(style.AddBorderWidth(control, true, 10), 4);
    EXPECT_EQ(style.RemoveBorderWidth(control, true, 10), 16);
    style.layoutBorders[4] = ZPoint{5, 6};
    EXPECT_EQ(style.GetLayoutBorder(control), (ZPoint{5, 6}));
    control->ControlType = 25;
    EXPECT_EQ(style.GetLayoutBorder(control), ZPoint());
    EXPECT_EQ(style.GetBorderOverhang(control), ZSize());
    control->CaptionType = 2;
    EXPECT_EQ(style.GetMinimumSize(control), (ZSize{0, 0}));
    control->ControlType = 8; // a button has no caption bar
    EXPECT_EQ(style.GetCaptionMetric(8, 2, false), 0);
    EXPECT_EQ(style.GetCaptionMetric(3, 0, false), 0);
}

TEST_F(StyleRules, ClientRectangleInsideBorderAndCaption) {
    control->ControlType = 3; // panel
    control->Size = ZPoint{100, 80};
    style.frameBorders[3] = ZPoint{2, 3};
    style.contentBorders[3] = ZPoint{4, 5};
    ZRect frame, client;
    style.GetClientRect(control, frame, client);
    // Right and bottom are the last pixels inside: 100 - 2 - 1 = 97 and 80 - 3 - 1 = 76.
    EXPECT_EQ(frame, (ZRect{2, 3, 97, 76}));
    EXPECT_EQ(client, (ZRect{4, 5, 95, 74}));
    control->CaptionType = 1;
    style.captionTopBorder = 2;
    style.GetClientRect(control, frame, client);
    EXPECT_EQ(frame.top, 12); // caption height 10 + top border 2
    // The caption's 12 takes the place of the top content border of 5; the other three sides stay.
    EXPECT_EQ(client, (ZRect{4, 12, 95, 74}));
    // The way back: 50 + 4 + 4 = 58 across, 40 + 12 + 5 = 57 down.
    EXPECT_EQ(style.GetSizeForClient(control, ZSize{50, 40}, 1), (ZSize{58, 57}));
    EXPECT_EQ(style.GetMinimumSize(control), (ZSize{0, 12}));
    EXPECT_TRUE(style.IsTooSmallForCaption(control, ZSize{10, 11}));
    EXPECT_FALSE(style.IsTooSmallForCaption(control, ZSize{10, 12}));
    control->CaptionType = 0;
    // Without a caption the frame border is added, not the content border: 50 + 2 * 2 and 40 + 2 *
    // 3.
    EXPECT_EQ(style.GetSizeForClient(control, ZSize{50, 40}, 0), (ZSize{54, 46}));
    EXPECT_EQ(style.GetMinimumSize(control), (ZSize{0, 10}));
    control->flags.windowBorder = true; // window metrics instead of the type's
    style.metrics[kMetricWindowBorderSizeX] = 7;
    style.metrics[kMetricWindowBorderSizeY] = 1;
    EXPECT_EQ(style.AddBorderWidth(control, false, 0), 14);
    EXPECT_EQ(style.AddBorderWidth(control, true, 0), 2);
}

TEST_F(StyleRules, InterfaceDefaults) {
    ZException e = testsupport::CatchZException([&] { style.Clone(); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Service \"Clone style\" is not implemented.");
    EXPECT_EQ(e.GetCode(), 1);
    EXPECT_EQ(style.GetOverlayColor(window.get()), ZColor(0));
    EXPECT_EQ(style.GetScaledStyle(window.get()), &style);
    // Both start at 1 so that the zeros must come from the call.
    int32_t w = 1, h = 1;
    style.MeasureKnobTexts(control, w, h);
    EXPECT_EQ(w + h, 0);
    style.styleFolderOverride = ZString("/tmp/styles");
    ZString folder;
    EXPECT_EQ(style.GetStyleFolder(folder).ToStdString(), "/tmp/styles");
    ZStyle& base = style;
    // The qualified name bypasses virtual dispatch and reaches the base answer whatever the test
    // style does.
    EXPECT_EQ(base.ZStyle::GetTextShadowAlpha(control), 255);
}

TEST_F(StyleRules, ControlsPaintThroughTheWindowsStyle) {
    style.paintAnswer = false;
    EXPECT_FALSE(control->PaintStyleParts(nullptr));
    EXPECT_EQ(style.painted, (std::vector<ZControl*>{control}));
    control->Size = ZPoint{30, 20};
    style.frameBorders[4] = ZPoint{1, 1};
    style.contentBorders[4] = ZPoint{2, 2};
    // Works out the rectangles from the size and borders set above; the frame alone would be 1, 1,
    // 28, 18.
    control->UpdateStyle();
    // The press area is the frame cut to the client rectangle.
    EXPECT_EQ(control->Rect, (ZRect{2, 2, 27, 17}));
    EXPECT_EQ(control->ClientRect, (ZRect{2, 2, 27, 17}));
    EXPECT_EQ(control->ContentRect, control->ClientRect);
}

} // namespace
