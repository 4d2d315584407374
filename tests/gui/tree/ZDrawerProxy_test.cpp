/*
 * Drives a drawer proxy over recording drawers and checks what reaches them. The fixture builds a
 * root, a styled window and a control at 30,40, and a proxy made with ForControl must add that
 * origin to coordinates on the way out and take it off again when the clip is read back. Questions
 * about fonts, colours, metrics and scale go the other way, to the window's style, with the
 * control's own state mixed in. The last case sets offset and halo by hand, without a control, and
 * records text instead of shapes.
 */
#include "gui/tree/ZDrawerProxy.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/tree/ZControl.h"
#include "tests/gui/markup/MarkupTestStyle.h"
#include "tests/support/ZRecordingDrawer.h"
#include "tests/support/ZTestStyle.h"

namespace {

class StyleAnswers : public ZTestStyle {
public:
    // Starts at a number that no test expects, so a GetFont call that never reaches the style
    // shows up as a mismatch.
    int32_t fontIndex = -99;
    ZDrawerControl* fontControl = nullptr;
    ZFont* GetFont(int32_t index, ZDrawerControl* control) override {
        fontIndex = index;
        fontControl = control;
        return nullptr;
    }
};

// The window holds a plain pointer to the style and is parented to the root, so both are declared
// before it: members die in reverse order, and the window has to go first.
class ControlDrawer : public ::testing::Test {
protected:
    void SetUp() override {
        root.flags.root = true;
        window = std::make_unique<ZGenericControl>(&root, ZString("W"));
        window->Style = &style;
        control = new ZGenericControl(window.get(), ZString("C"));
        control->Origin = ZPoint{30, 40};
        control->Size = ZPoint{50, 20};
    }
    ZControl root;
    StyleAnswers style;
    std::unique_ptr<ZGenericControl> window;
    ZGenericControl* control = nullptr;
    ZRecordingDrawer windowDrawer{400, 300};
};

TEST_F(ControlDrawer, ShiftsEveryCoordinateByTheOrigin) {
    auto proxy = ZDrawerProxy::ForControl(control, &windowDrawer);
    ZBitmap bitmap;
    ZPen pen;
    ZPointArray points;
    proxy->FillRectangle(ZRect{0, 0, 9, 9}, ZColor(0xFFFFFFFF), kBlendAlphaBlend);
    proxy->SetPixel(ZPoint{1, 2}, ZColor(0));
    proxy->LineF(ZPointD{0.5, 1}, ZPointD{2, 3.25}, pen);
    proxy->Line(ZPoint{0, 0}, ZPoint{5, 5}, pen);
    proxy->FillTriangle(ZPoint{0, 0}, ZPoint{1, 0}, ZPoint{0, 1}, ZColor(0), kBlendAlphaBlend);
    // The points stay empty because the recorder notes only the offset: 2,2 plus the origin 30,40
    // gives 32,42.
    proxy->PolyLine(points, pen, ZPoint{2, 2});
    proxy->StretchBlt(ZRect{1, 1, 4, 4}, bitmap, ZRect{}, 255, kBlendAlphaBlend);
    proxy->FillCircle(ZPoint{10, 10}, 3, ZColor(0), kBlendAlphaBlend);
    proxy->EndLineTo();
    EXPECT_EQ(windowDrawer.calls, (std::vector<std::string>{
                                      "FillRectangle 30,40,39,49",
                                      "SetPixel 31,42",
                                      "LineF 30.5,41 32,43.25",
                                      "Line 30,40 35,45",
                                      "FillTriangle 30,40 31,40 30,41",
                                      "PolyLine 32,42",
                                      "StretchBlt 31,41,34,44",
                                      "FillCircle 40,50",
                                      "EndLineTo ",
                                  }));
    // The clip is passed on in window coordinates but answered in control coordinates, so code
    // that saves and restores it through the proxy doesn't shift it twice. Width and height are
    // the control's 50 by 20, not the 400 by 300 of the window drawer.
    proxy->SetClipRect(ZRect{0, 0, 49, 19});
    EXPECT_EQ(windowDrawer.clip, (ZRect{30, 40, 79, 59}));
    EXPECT_EQ(proxy->GetClipRect(), (ZRect{0, 0, 49, 19}));
    EXPECT_EQ(proxy->GetWidth(), 50);
    EXPECT_EQ(proxy->GetHeight(), 20);
}

TEST_F(ControlDrawer, DoubleRectanglesRoundToNearestEven) {
    ZDrawerProxy proxy(control, &style, &windowDrawer);
    ZBitmap bitmap;
    // Ties go to the even neighbour: 0.5 becomes 0, 1.5 becomes 2 and 20.5 becomes 20, while 10.49
    // simply rounds down to 10. The constructor, unlike ForControl, adds no origin, so the numbers
    // arrive without the 30,40 shift.
    proxy.StretchBlt(ZRectD{0.5, 1.5, 10.49, 20.5}, bitmap, ZRect{}, 255, kBlendAlphaBlend);
    EXPECT_EQ(windowDrawer.calls, (std::vector<std::string>{"StretchBlt 0,2,10,20"}));
}

TEST_F(ControlDrawer, StyleQuestionsGoToTheWindowsStyleForTheControl) {
    control->FontIndex = 3;
    control->flags.leftPressed = true;
    style.colors[kColorText] = ZColor(0x80102030);
    style.clickedAlpha = 0.5f;
    style.metrics[7] = 11;
    style.scale = 2.0;
    auto proxy = ZDrawerProxy::ForControl(control, &windowDrawer);
    // An index of -1 stands for the control's own FontIndex, here 3; the explicit index 1 below is
    // passed on unchanged.
    proxy->GetFont(-1);
    EXPECT_EQ(style.fontIndex, 3);
    EXPECT_EQ(style.fontControl, control);
    proxy->GetFont(1);
    EXPECT_EQ(style.fontIndex, 1);
    EXPECT_EQ(proxy->GetControlState(), kControlEnabled | kControlPressed);
    // The pressed state multiplies the colour's alpha by clickedAlpha: 0x80 times 0.5 is 0x40, and
    // the RGB part stays. Once SetControlState drops the pressed bit, the full 0x80 comes back.
    EXPECT_EQ(proxy->GetColor(kColorText), ZColor(0x40102030));
    EXPECT_EQ(proxy->GetMetric(7), 11);
    EXPECT_EQ(proxy->ScaleX(5), 10);
    proxy->SetControlState(kControlEnabled);
    EXPECT_EQ(proxy->GetColor(kColorText), ZColor(0x80102030));
    ZDrawerProxy bare(nullptr, &style, nullptr); // no control: font 0, no surface
    bare.GetFont(-1);
    EXPECT_EQ(style.fontIndex, 0);
    // The earlier calls left the control in this field, so null shows that the bare proxy really
    // asked the style again.
    EXPECT_EQ(style.fontControl, nullptr);
    EXPECT_EQ(bare.GetWidth(), 0);
    // Has no expectation: drawing without a surface just has to return without touching the null
    // drawer.
    bare.FillRectangle(ZRect{0, 0, 1, 1}, ZColor(0), kBlendAlphaBlend);
}

TEST_F(ControlDrawer, TheHaloFollowsTheTextShadowFlag) {
    style.textShadowAlpha = 180;
    // Each check builds a new drawer, so it holds whether the flag is read at construction or on
    // the call. The bitmap drawer needs both a control and a style to give a halo; with either one
    // null it answers 0.
    EXPECT_EQ(ZDrawerProxy::ForControl(control, &windowDrawer)->GetTextShadowAlpha(), 180);
    EXPECT_EQ(ZDrawerToZBitmap(control, &style).GetTextShadowAlpha(), 180);
    EXPECT_EQ(ZDrawerToZBitmap(control, nullptr).GetTextShadowAlpha(), 0);
    EXPECT_EQ(ZDrawerToZBitmap(nullptr, &style).GetTextShadowAlpha(), 0);
    control->flags.textShadow = false;
    EXPECT_EQ(ZDrawerProxy::ForControl(control, &windowDrawer)->GetTextShadowAlpha(), 0);
    EXPECT_EQ(ZDrawerToZBitmap(control, &style).GetTextShadowAlpha(), 0);
    control->flags.textShadow = true;
    window->Style = nullptr; // no style at all: no halo
    EXPECT_EQ(ZDrawerProxy::ForControl(control, &windowDrawer)->GetTextShadowAlpha(), 0);
}

TEST_F(ControlDrawer, ACollapsedControlReportsItsCollapsedSize) {
    control->CollapsedSize = ZPoint{50, 8};
    control->SetCollapsed(ZValueRef<bool>(true));
    auto proxy = ZDrawerProxy::ForControl(control, &windowDrawer);
    EXPECT_EQ(proxy->GetHeight(), 8);
    proxy->SetSize(0, 0); // unset: the window drawer's size less the offset
    // 400 less the offset 30 is 370, and 300 less 40 is 260.
    EXPECT_EQ(proxy->GetWidth(), 370);
    EXPECT_EQ(proxy->GetHeight(), 260);
}

// Text through a proxy, with DejaVu Sans.
class ZCaptionDrawing : public markuptest::MarkupTest {};

TEST_F(ZCaptionDrawing, TextAndHaloMoveWithTheControlOrigin) {
    markuptest::TextRecorder window(200, 100, nullptr, style.get());
    ZDrawerProxy proxy(nullptr, nullptr, &window);
    proxy.SetOffset({10, 20});
    proxy.SetTextShadowAlpha(255);
    // The halo is drawn first so that the text lies on top of it, one pixel further right and
    // down. The rectangle 1,2,50,30 moved by 10,20 gives 11,22,60,50 for the text and 12,23,61,51
    // for the halo.
    proxy.AlignedTextOutWithHalo(*style->fonts[0], {1, 2, 50, 30}, ZString("a"), 0, ZColor(0xFF000000u),
                                 kBlendAlphaBlend);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"Text 12,23,61,51 FFFFFFFF", "Text 11,22,60,50 FF000000"}));
}

} // namespace
