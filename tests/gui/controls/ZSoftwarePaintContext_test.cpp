// The software paint context draws a control without children straight into
// the window's bitmap when the window still holds its background there; the
// pixels must be those of painting every control through its own bitmap.
// A window of the default style's controls (buttons, labels, statics,
// colour boxes, a check box, a knob, a progress bar, a tracker, a control
// drawing lines and polygons, a panel with buttons of its own, a button
// lying over two others) is painted both ways, whole and one control at a
// time after a change, and the bytes compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/controls/ZTracker.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZSoftwarePaintContext.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/TestText.h"
#include "values/ZDoubleValue.h"

namespace softwarepaintcontexttest {

using testsupport::N;

// A control drawing what is not drawn at an offset (a line, a polygon of
// fractional corners, a stretch to half pixels), then text: its painting
// moves into its own bitmap on the way.
class Sketch : public ZGenericControl {
public:
    Sketch(ZControl* parent) : ZGenericControl(parent, N("Sketch")) {
        ControlType = 4;
        MinClientSize = ZPoint{90, 26};
        source.SetSize(ZSize{4, 4});
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                source.At(x, y) =
                    ZColor(0xFF000000u | (uint32_t)(x * 60) << 16 | (uint32_t)(y * 60) << 8 | 0x40u);
    }
    void Paint(ZDrawer* d) override {
        d->FillRectangle(ZRect{2, 2, 40, 20}, ZColor(0x80C04020), kBlendAlphaBlend);
        d->StretchBlt(ZRectD{44.5, 2.5, 60.5, 18.5}, source, ZRect{0, 0, 3, 3}, 200, kBlendAlphaBlend);
        d->Line(ZPoint{0, 0}, ZPoint{60, 23}, ZPen{ZColor(0xFFE0E0E0)});
        ZPointDArray corners;
        corners.Add(ZPointD{-0.5, 3.3});
        corners.Add(ZPointD{30.7, 1.1});
        corners.Add(ZPointD{20.2, 22.6});
        d->FillPolygon(corners, ZColor(0xC02060A0), kBlendAlphaBlend, ZPoint{3, 0});
        if (ZFont* font = d->GetFont(-1))
            d->AlignedTextOut(*font, ZRect{0, 0, d->GetWidth() - 1, d->GetHeight() - 1}, N("Sketch"),
                              kTextCenter | kTextCenterV | kTextSingleLine, ZColor(0xFFF0F0F0),
                              kBlendAlphaBlend);
    }

private:
    ZBitmap source;
};

class StraightPainting : public controltest::DefaultStyleTest {
protected:
    void SetUp() override {
        DefaultStyleTest::SetUp();
        window->ClearLayouts();
        // No size grip: the window's body is then a fill and an outline only.
        window->flags.sizeGrip = false;
        ZLayout::Make<ZGridLayout>(window.get(), 4);
        window->Size = ZPoint{560, 300};
        auto add = [&](ZControl* c) {
            window->Layouts.back()->InsertControl(c);
            return c;
        };
        normal = static_cast<ZButton*>(add(new ZButton(window.get(), N("Normal"), ZCaptionPtr(N("Normal")))));
        add(new ZButton(window.get(), N("Disabled"), ZCaptionPtr(N("Disabled"))))->SetEnabled(false);
        auto* byDefault = new ZButton(window.get(), N("Default"), ZCaptionPtr(N("Default")));
        add(byDefault);
        ZStandardControls::Get().SetDefault(byDefault);
        label = static_cast<ZLabel*>(add(new ZLabel(window.get(), N("Label"), ZCaptionPtr(N("A label")))));
        add(new ZStatic(window.get(), N("Static"), ZCaptionPtr(N("Static text"))));
        auto* rounded = new ZColorBox(window.get(), N("Rounded"));
        rounded->color = ZColor(0xFF3070C0);
        rounded->cornerRadius = 5;
        rounded->SetCaption(ZCaptionPtr(N("Colour")));
        add(rounded);
        auto* inset = new ZColorBox(window.get(), N("Inset"));
        inset->color = ZColor(0xFFE0A040);
        inset->fillAlpha = 128;
        inset->inset = 3;
        add(inset);
        add(new ZCheckBox(window.get(), N("Check"), ZCaptionPtr(N("Checked"))));
        add(new ZKnob(window.get(), N("Knob"), new ZDoubleValue(ZValueRef<double>(0.3), 0.0, 1.0), true));
        auto* bar = new ZProgressBar(window.get(), N("Bar"), 0, 100);
        bar->SetValue(40, true);
        add(bar);
        add(new ZTracker(window.get(), N("Tracker"), new ZDoubleValue(ZValueRef<double>(0.6), 0.0, 1.0),
                         true));
        add(new Sketch(window.get()));
        panel = new ZPanel(window.get(), N("Panel"), true);
        ZLayout::Make<ZLinearLayout>(panel, ZLinearLayout::kHorizontal);
        for (const char* name : {"One", "Two"}) {
            auto* inner = new ZButton(panel, N(name), ZCaptionPtr(N(name)));
            panel->Layouts.back()->InsertControl(inner);
            inPanel.push_back(inner);
        }
        add(panel);
        // Over the first two buttons, placed by hand.
        over = new ZButton(window.get(), N("Over"), ZCaptionPtr(N("Over")));
        over->flags.overlay = true;
        over->Position = ZPoint{60, 4};
        over->Size = ZPoint{120, 24};
        window->ShowWindow();
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
        window->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }

    ZSoftwarePaintContext& Context() {
        auto* context = dynamic_cast<ZSoftwarePaintContext*>(window->PaintContext.get());
        EXPECT_NE(context, nullptr);
        return *context;
    }
    // What the window's bitmap holds now (no repaint).
    ZBitmap Surface() {
        auto* drawer =
            dynamic_cast<ZDrawerToZBitmap*>(ZWindows::GetWindowSystemOrNull()->GetWindowDrawer(window.get()));
        EXPECT_TRUE(drawer && drawer->GetTarget());
        return drawer && drawer->GetTarget() ? *drawer->GetTarget() : ZBitmap();
    }
    // The whole window painted in one pass, straight or through the bitmaps,
    // over a window bitmap scribbled over first: every pixel must be painted.
    ZBitmap Whole(bool straight) {
        auto* drawer =
            dynamic_cast<ZDrawerToZBitmap*>(ZWindows::GetWindowSystemOrNull()->GetWindowDrawer(window.get()));
        if (drawer && drawer->GetTarget()) drawer->GetTarget()->Fill(ZColor(0x8000FF00));
        Context().paintStraightIntoWindow = straight;
        window->MarkAllDirty();
        window->PerformPaintDispatch();
        Context().paintStraightIntoWindow = true;
        return Surface();
    }
    // The controls repainted alone, as after a change of each.
    ZBitmap Alone(const std::vector<ZControl*>& controls) {
        for (ZControl* c : controls)
            c->MarkAllDirty();
        window->PerformPaintDispatch();
        return Surface();
    }

    ZButton* normal = nullptr;
    ZLabel* label = nullptr;
    ZPanel* panel = nullptr;
    ZButton* over = nullptr;
    std::vector<ZButton*> inPanel;
};

// The index and colours of the first pixel that differs, for the message.
std::string FirstDifference(const ZBitmap& a, const ZBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return "sizes differ";
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (a.At(x, y).value != b.At(x, y).value)
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(a.At(x, y).value) + " vs " + std::to_string(b.At(x, y).value);
    return "";
}

} // namespace softwarepaintcontexttest

using namespace softwarepaintcontexttest;

// Whole passes in a row, the window's own look changing between them: its
// body (a fill and an outline) is not drawn again while it repeats, and is
// when it changes.
TEST_F(StraightPainting, TheWholeWindowGivesTheBytesOfTheControlsOwnBitmaps) {
    ASSERT_LT(over->Origin.x, normal->Origin.x + normal->Size.x); // really over the first button
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"at rest", [] {}},
        {"focused", [&] { window->FocusedControl = window.get(); }},
        {"not focused", [&] { window->FocusedControl = nullptr; }},
        {"disabled (another body)", [&] { window->SetEnabled(false); }},
        {"enabled again", [&] { window->SetEnabled(true); }},
    };
    ZBitmap last;
    Whole(true); // the window's body kept
    for (const Case& c : cases) {
        c.change();
        // The kept body repeated until it differs, then all of it.
        const ZBitmap straight = Whole(true);
        // Every control without children but the one lying over others.
        EXPECT_GE(Context().paintedStraight, 12) << c.what;
        const ZBitmap again = Whole(true);
        // Controls painted alone take their background from the window's bitmap.
        const ZBitmap alone = Alone({label, normal, over});
        const ZBitmap through = Whole(false);
        EXPECT_EQ(Context().paintedStraight, 0) << c.what;
        if (!last.IsEmpty()) EXPECT_NE(FirstDifference(last, through), "") << c.what << ": no change to test";
        last = through;
        EXPECT_EQ(FirstDifference(through, straight), "") << c.what;
        EXPECT_EQ(FirstDifference(through, again), "") << c.what;
        EXPECT_EQ(FirstDifference(through, alone), "") << c.what;
        Whole(true); // kept again for the next case
    }
}

TEST_F(StraightPainting, OneControlAloneAfterAChangeMatchesTheWholeWindow) {
    Whole(true);
    struct Case {
        const char* what;
        std::function<std::vector<ZControl*>()> change;
    } cases[] = {
        // With the button lying over it, which the window would not repaint.
        {"a caption",
         [&] {
             normal->SetCaption(ZCaptionPtr(N("Changed")));
             return std::vector<ZControl*>{normal, over};
         }},
        {"a label inside the window",
         [&] {
             label->SetCaption(ZCaptionPtr(N("Another label")));
             return std::vector<ZControl*>{label};
         }},
        {"a button of the panel",
         [&] {
             inPanel[1]->SetEnabled(false);
             return std::vector<ZControl*>{inPanel[1]};
         }},
        {"the button lying over others",
         [&] {
             over->SetCaption(ZCaptionPtr(N("Moved over")));
             return std::vector<ZControl*>{over};
         }},
        {"the panel and its buttons", [&] { return std::vector<ZControl*>{panel}; }},
    };
    for (const Case& c : cases) {
        const ZBitmap alone = Alone(c.change());
        EXPECT_EQ(FirstDifference(Whole(false), alone), "") << c.what;
        // Painted alone once more, straight after a pass through the bitmaps.
        EXPECT_EQ(FirstDifference(Alone(c.change()), alone), "") << c.what;
        Whole(true);
    }
}

// A control drawn straight leaves its bitmap out of date; a child it gets
// later takes its background from it, so the bitmap is painted again first.
TEST_F(StraightPainting, AChildOfAControlDrawnStraightGetsItsBackground) {
    Whole(true);
    auto* child = new ZButton(label, N("Child"), ZCaptionPtr(N("C")));
    child->flags.overlay = true;
    child->Position = ZPoint{2, 2};
    child->Size = ZPoint{std::min(label->Size.x - 4, 60), label->Size.y - 4};
    window->RelayoutWindow();
    window->CollectDirtyRects(nullptr); // what the relayout marked: only the child paints below
    const ZBitmap alone = Alone({child});
    EXPECT_EQ(FirstDifference(Whole(false), alone), "");
}
