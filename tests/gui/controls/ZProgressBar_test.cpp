// Progress bars on the manual clock: repaint requests and rounds of the
// window's messages per 100 ms, forced ones, the 1e-10 rules, a nested
// update from inside the message round, the percentage text and its
// rounding, measuring, help and layout attributes; and a bar at 40 % in
// the program's own style as a golden picture.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/markup/ZNameTables.h"
#include "gui/system/ZTimer.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/BuiltInStyleFixture.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"

namespace progressbartest {

using controltest::ControlTest;
using testsupport::N;

// Counts the rounds of pending messages and runs a hook inside each.
class CountingSystem : public ZHeadlessWindowSystem {
public:
    int32_t ProcessPendingMessages() override {
        ++rounds;
        if (during) during();
        return ZHeadlessWindowSystem::ProcessPendingMessages();
    }
    int32_t rounds = 0;
    std::function<void()> during;
};

// Counts its repaint requests.
class CountingBar : public ZProgressBar {
public:
    using ZProgressBar::ZProgressBar;
    void Invalidate() override {
        ++repaints;
        ZProgressBar::Invalidate();
    }
    int32_t repaints = 0;
};

// Keeps the text and colour of each text drawn.
class TextDrawer : public ZRecordingDrawer {
public:
    using ZRecordingDrawer::ZRecordingDrawer;
    void AlignedTextOut(const ZFont&, ZRect r, const ZString& text, uint8_t layout, ZColor color,
                        ZBlendMode mode) override {
        texts.push_back(text.ToStdString());
        rects.push_back(r);
        colors.push_back(color);
        layouts.push_back(layout);
        modes.push_back(mode);
    }
    std::vector<std::string> texts;
    std::vector<ZRect> rects;
    std::vector<ZColor> colors;
    std::vector<uint8_t> layouts;
    std::vector<ZBlendMode> modes;
};

class ProgressBars : public ControlTest {
protected:
    std::unique_ptr<ZHeadlessWindowSystem> MakeSystem() override {
        auto made = std::make_unique<CountingSystem>();
        counting = made.get();
        return made;
    }
    // A bar of the window, shown, with its counts cleared.
    CountingBar* ShownBar(double low = 0, double high = 100) {
        auto* bar = new CountingBar(window.get(), N("Bar"), low, high);
        bar->MinClientSize = ZPoint{120, 14};
        window->Layouts.back()->InsertControl(bar);
        Show();
        bar->repaints = 0;
        counting->rounds = 0;
        return bar;
    }
    void Expect(CountingBar* bar, int32_t repaints, int32_t rounds) {
        EXPECT_EQ(bar->repaints, repaints);
        EXPECT_EQ(counting->rounds, rounds);
    }

    CountingSystem* counting = nullptr;
};

TEST_F(ProgressBars, AtMostOneRepaintAndOneRoundPer100Ms) {
    CountingBar* bar = ShownBar();
    // Made at 1000 on the manual clock: nothing is due before 1100.
    bar->SetValue(10, false);
    headless->AdvanceTime(50);
    bar->SetValue(20, false);
    headless->AdvanceTime(49);
    bar->SetValue(21, false);
    Expect(bar, 0, 0);
    EXPECT_EQ(bar->value, 21);
    headless->AdvanceTime(1);
    bar->SetValue(22, false);
    Expect(bar, 1, 1);
    EXPECT_EQ(bar->lastUpdate, 1100);
    // A million more within the same 100 ms cause nothing.
    for (int32_t i = 0; i < 1000000; ++i)
        bar->SetValue(22 + i * 1e-4, false);
    Expect(bar, 1, 1);
    // Forced: at once, and the throttle starts again from there.
    headless->AdvanceTime(30);
    bar->SetValue(50, true);
    Expect(bar, 2, 2);
    headless->AdvanceTime(99);
    bar->SetValue(51, false);
    Expect(bar, 2, 2);
    headless->AdvanceTime(1);
    bar->SetValue(52, false);
    Expect(bar, 3, 3);
    // A clock set back by 100 ms or more counts as well.
    headless->SetTime(900);
    bar->SetValue(53, false);
    Expect(bar, 4, 4);
}

// On the clock the program runs on, not the manual one: a loop of changes
// still gets its repaint and its round once the period has passed, and after
// a pause long enough for the clock's publishing thread to fall asleep the
// first change repaints at once.
TEST_F(ProgressBars, OnTheRealClockTheThrottleRepaintsWhenThePeriodHasPassed) {
    using Steady = std::chrono::steady_clock;
    CountingBar* bar = ShownBar();
    ZTimer::SetClock(nullptr, nullptr);
    struct ManualClockBack {
        ZHeadlessWindowSystem* system;
        ~ManualClockBack() {
            ZTimer::SetClock([](void* s) { return static_cast<ZHeadlessWindowSystem*>(s)->GetTime(); },
                             system);
        }
    } back{headless};
    bar->SetValue(1, true);
    Expect(bar, 1, 1);
    const int64_t forced = bar->lastUpdate;
    const auto started = Steady::now();
    double v = 1;
    while (bar->repaints < 2 && Steady::now() - started < std::chrono::seconds(20))
        bar->SetValue(v += 1e-6, false);
    Expect(bar, 2, 2);
    EXPECT_GE(bar->lastUpdate - forced, ZProgressBar::kThrottleMs);
    // The clock is coarse and published a little late: well over half the period has passed.
    EXPECT_GE(Steady::now() - started, std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    bar->SetValue(v + 1, false);
    Expect(bar, 3, 3);
    // And within the new period nothing more.
    bar->SetValue(v + 2, false);
    Expect(bar, 3, 3);
}

TEST_F(ProgressBars, ChangesBelow1e10CauseNothing) {
    struct Case {
        const char* name;
        double from, to;
        bool stored;
    };
    const Case cases[] = {
        {"exactly 1e-10", 0, 1e-10, true}, {"just below", 0, 0.99e-10, false}, {"downwards", 0, -1e-10, true},
        {"no change", 40, 40, false},      {"an ordinary step", 40, 41, true},
    };
    CountingBar* bar = ShownBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->value = c.from;
        bar->repaints = counting->rounds = 0;
        bar->SetValue(c.to, true);
        EXPECT_EQ(bar->value, c.stored ? c.to : c.from);
        Expect(bar, c.stored ? 1 : 0, c.stored ? 1 : 0);
        // AddValue answers the sum in every case and stores it only then.
        bar->value = c.from;
        bar->repaints = counting->rounds = 0;
        EXPECT_EQ(bar->AddValue(c.to - c.from, true), c.from + (c.to - c.from));
        EXPECT_EQ(bar->value, c.stored ? c.from + (c.to - c.from) : c.from);
        Expect(bar, c.stored ? 1 : 0, c.stored ? 1 : 0);
    }
}

TEST_F(ProgressBars, SetRangeShowsANewRangeEvenWithTheSameValue) {
    struct Case {
        const char* name;
        double value;
        bool force;
        int32_t advance;
        int32_t repaints;
    };
    const Case cases[] = {
        {"same value, within the throttle", 30, false, 0, 0},
        {"same value, after 100 ms", 30, false, 100, 1},
        {"same value, forced", 30, true, 0, 1},
        {"new value, forced: the value's and the range's", 60, true, 0, 2},
        {"new value after 100 ms: the second request is throttled", 60, false, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        CountingBar* bar = ShownBar();
        bar->value = 30;
        headless->AdvanceTime(c.advance);
        bar->SetRange(10, 200, c.value, c.force);
        EXPECT_EQ(bar->minimum, 10);
        EXPECT_EQ(bar->maximum, 200);
        EXPECT_EQ(bar->value, c.value);
        Expect(bar, c.repaints, c.repaints);
    }
}

TEST_F(ProgressBars, ANestedUpdateInsideTheMessageRoundDoesNothing) {
    CountingBar* bar = ShownBar();
    int32_t nested = 0;
    counting->during = [&] {
        ++nested;
        EXPECT_EQ(bar->updating.load(), 1);
        bar->SetValue(70, true);
        bar->Update(true);
        headless->AdvanceTime(500);
        bar->SetValue(71, false);
    };
    bar->SetValue(60, true);
    EXPECT_EQ(nested, 1);
    Expect(bar, 1, 1);
    EXPECT_EQ(bar->value, 71); // the nested calls store, they only do not repaint
    EXPECT_EQ(bar->updating.load(), 0);
    // A failure inside the round leaves the bar able to update again.
    counting->during = [&] { throw std::runtime_error("broken handler"); };
    bar->SetValue(80, true);
    EXPECT_EQ(bar->updating.load(), 0);
    counting->during = nullptr;
    bar->SetValue(81, true);
    Expect(bar, 3, 3);
}

TEST_F(ProgressBars, ABarWithoutANativeWindowRepaintsWithoutARound) {
    // A window of its own that never got a native one.
    ZControl root;
    root.flags.root = true;
    CountingBar bar(&root, N("Bar"), 0, 100);
    ASSERT_TRUE(bar.IsWindow());
    bar.SetValue(50, true);
    EXPECT_EQ(bar.repaints, 1);
    EXPECT_EQ(counting->rounds, 0);
}

TEST_F(ProgressBars, FractionAndPercentage) {
    struct Case {
        const char* name;
        double low, high, value;
        double fraction;
        const char* text;
    };
    const Case cases[] = {
        {"40 %", 0, 100, 40, 0.4, "40%"},
        {"equal bounds", 5, 5, 3, 1.0, "100%"},
        {"bounds closer than 1e-10", 5, 5 + 1e-11, 3, 1.0, "100%"},
        {"below the minimum: nothing clamped", 0, 100, -10, -0.1, "-10%"},
        {"above the maximum", 0, 50, 75, 1.5, "150%"},
        {"half rounds to even, down", 0, 200, 5, 0.025, "2%"},
        {"half rounds to even, up", 0, 200, 7, 0.035, "4%"},
        {"half of one rounds to 0", 0, 200, 1, 0.005, "0%"},
        {"reversed range", 100, 0, 25, 0.75, "75%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZProgressBar bar(window.get(), N("Bar"), c.low, c.high);
        bar.value = c.value;
        EXPECT_DOUBLE_EQ(bar.GetFraction(), c.fraction);
        TextDrawer drawer(120, 14, &bar, style);
        bar.Paint(&drawer);
        ASSERT_EQ(drawer.texts.size(), 1u);
        EXPECT_EQ(drawer.texts[0], c.text);
    }
}

TEST_F(ProgressBars, TheTextIsCentredInTheShapeColourAtTheUnitAlpha) {
    style->metrics[GetStyleMetricIndex(ZString("UnitAlphaProgressBar"))] = 128;
    style->colors[1] = ZColor(0xC8102030);
    auto* bar = new ZProgressBar(window.get(), N("Bar"), 0, 100);
    bar->MinClientSize = ZPoint{120, 14};
    window->Layouts.back()->InsertControl(bar);
    Show();
    bar->value = 40;
    TextDrawer drawer(120, 14, bar, style);
    bar->Paint(&drawer);
    ASSERT_EQ(drawer.colors.size(), 1u);
    // (200 + 1) x 128 >> 8 = 100.
    EXPECT_EQ(drawer.colors[0].value, 0x64102030u);
    EXPECT_EQ(drawer.layouts[0], 25);
    EXPECT_EQ(drawer.modes[0], kBlendAlphaBlend);
    EXPECT_EQ(drawer.rects[0], bar->ClientRect);
}

TEST_F(ProgressBars, SettingsMeasureHelpAndAttributes) {
    ZProgressBar bar(window.get(), N("Bar"), 0, 100);
    EXPECT_EQ(bar.ControlType, 21);
    EXPECT_EQ(bar.LayoutRatio.y, 0);
    EXPECT_FALSE(bar.flags.tabStop);
    EXPECT_TRUE(bar.flags.noRepaintOnFocus);
    uint8_t bits = 0;
    EXPECT_EQ(bar.GetResizable(&bits), 1);
    int32_t w = 0, h = 0;
    bar.MeasureContent(w, h);
    EXPECT_EQ(w, Width("100%"));
    EXPECT_EQ(h, 12);
    EXPECT_TRUE(bar.HasClassHelp());
    ZXMLItem help;
    bar.WriteHelp(help);
    ASSERT_TRUE(help.HasAttribute(ZHashedName("controlname")));
    EXPECT_EQ(help.GetAttribute().ToString().ToStdString(), "Progress-bar");
    ASSERT_TRUE(help.HasAttribute(ZHashedName("control")));
    EXPECT_EQ(help.GetAttribute().ToString().ToStdString().rfind(
                  "Progress bar shows the state during a time-consuming operation.", 0),
              0u);

    auto layout = testsupport::ParseXml("<w><vertical>"
                                        "<progressbar id=\"plain\"/>"
                                        "<progressbar id=\"set\" min=\"10\" max=\"20\" value=\"35\"/>"
                                        "</vertical></w>");
    ZControl::CreateChildren(window.get(), *layout, false);
    auto* plain = dynamic_cast<ZProgressBar*>(testsupport::FindControl(window.get(), "plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->minimum, 0);
    EXPECT_EQ(plain->maximum, 100);
    EXPECT_EQ(plain->value, 0);
    auto* set = dynamic_cast<ZProgressBar*>(testsupport::FindControl(window.get(), "set"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->minimum, 10);
    EXPECT_EQ(set->maximum, 20);
    EXPECT_EQ(set->value, 35); // stored as read
}

// --- In the program's own style ---

class ProgressBarGolden : public controltest::BuiltInStylePaint {};

TEST_F(ProgressBarGolden, TheDefaultStyleGivesTheMetricsOfBarsAndSplitters) {
    LoadBuiltIn();
    EXPECT_EQ(style->GetMetric(GetStyleMetricIndex(ZString("UnitAlphaProgressBar"))), 240);
    EXPECT_EQ(style->GetMetric(GetStyleMetricIndex(ZString("HSplitterSize"))), 6);
    EXPECT_EQ(style->GetMetric(GetStyleMetricIndex(ZString("VSplitterSize"))), 6);
}

TEST_F(ProgressBarGolden, ABarAt40PercentInTheDefaultStyle) {
    LoadBuiltIn();
    auto* bar = new ZProgressBar(parent.get(), N("Bar"), 0, 100);
    bar->Style = style.get();
    bar->Size = ZPoint{160, 20};
    bar->ComputeClientRect();
    bar->value = 40;
    ZBitmap picture(ZSize{160, 20});
    picture.Fill(ZColor(0xFF2A2E35));
    ZDrawerToZBitmap drawer(bar, style.get());
    drawer.SetTarget(&picture);
    drawer.SetClipRect(ZRect{0, 0, 159, 19});
    EXPECT_TRUE(style->PaintControl(bar, &drawer));
    bar->Paint(&drawer);
    testsupport::ExpectGolden(picture, "gui", "progressbar-40");
}

} // namespace progressbartest
