/*
 * Checks how a progress reporter passes text and values on to a status caption, a progress window
 * and a progress bar, each of which may be absent. The three display classes here write the calls
 * they receive into logs, and the tests compare those logs with the expected order. Time comes
 * from a replaceable clock, so the limit on repaints can be tested without waiting. The reporter
 * is given plain pointers, so the displays are declared before it and outlive it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZProgressReporter.h"

namespace {

uint64_t g_now = 0;
// Time stands still until a test changes g_now, which makes the repaint counts exact.
uint64_t TestClock() {
    return g_now;
}

// Counts repaints apart from the assigned texts, because the reporter assigns each text but limits
// how often it repaints.
class Caption : public ZStatusCaptionService {
public:
    void AssignCaption(const ZString& text, int32_t alignment) override {
        captions.push_back(text.ToStdString());
        // Placed in the display so that each caption sent by any test is checked for its
        // alignment.
        EXPECT_EQ(alignment, 24);
    }
    void Repaint() override { ++repaints; }
    std::vector<std::string> captions;
    int repaints = 0;
};

// Logs each call with its level. Values are cut to whole numbers for the log, so the tests use
// whole amounts to keep the entries exact.
class Window : public ZProgressWindowService {
public:
    void SetLevelProgress(int32_t level, const ZString& caption, int32_t, double minimum, double maximum,
                          double v) override {
        // Thrown before the entry is written, so a cancelled update leaves no trace in the log.
        if (cancelled) throw ZException(ZString("Processing has been cancelled."));
        log.push_back("range " + std::to_string(level) + " " + caption.ToStdString() + " " +
                      std::to_string((int)minimum) + ".." + std::to_string((int)maximum) + " " +
                      std::to_string((int)v));
    }
    void SetProgress(int32_t level, double v) override {
        log.push_back("value " + std::to_string(level) + " " + std::to_string((int)v));
    }
    void SetText(int32_t level, const ZString& caption, int32_t, bool) override {
        log.push_back("text " + std::to_string(level) + " " + caption.ToStdString());
    }
    void AddProgress(int32_t level, double amount) override {
        log.push_back("add " + std::to_string(level) + " " + std::to_string((int)amount));
    }
    std::vector<std::string> log;
    bool cancelled = false;
};

// Has neither levels nor captions, so its log shows just the numeric part of what the reporter
// forwards.
class Bar : public ZProgressBarService {
public:
    void SetRange(double minimum, double maximum, double v, bool) override {
        log.push_back("range " + std::to_string((int)minimum) + ".." + std::to_string((int)maximum) + " " +
                      std::to_string((int)v));
    }
    void SetValue(double v, bool) override { log.push_back("value " + std::to_string((int)v)); }
    void AddValue(double amount) override { log.push_back("add " + std::to_string((int)amount)); }
    std::vector<std::string> log;
};

TEST(ProgressReporter, WithoutDisplaysDoesNothingButRefusesATarget) {
    ZProgressReporter reporter;
    reporter.SetText(ZString("a"), true);
    reporter.Update(ZString("a"), 0, 10, 5, true);
    reporter.SetProgress(3, true);
    reporter.SetLevelText(ZString("b"), false);
    reporter.AddProgress(1, false);
    // A try block is used instead of EXPECT_THROW because the message and the code are checked
    // too. ADD_FAILURE is reached when nothing was thrown.
    try {
        reporter.GetProgressTarget();
        ADD_FAILURE();
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Error retrieving progress control.");
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(ProgressReporter, CaptionRepaintsAtMostEvery100Milliseconds) {
    Caption caption;
    ZProgressReporter reporter;
    reporter.statusControl = &caption;
    reporter.clock = &TestClock;
    g_now = 1000;
    // The texts arrive at 1000, 1005 and so on up to 1045. The first one repaints and the other
    // nine fall within 100 ms of it, yet each caption is still assigned.
    for (int i = 0; i < 10; ++i) {
        reporter.SetText(ZString::FromUTF8("step " + std::to_string(i)), false);
        g_now += 5;
    }
    EXPECT_EQ(caption.captions.size(), 10u);
    EXPECT_EQ(caption.captions.back(), "step 9");
    EXPECT_EQ(caption.repaints, 1);
    // A forced text repaints at 1050, just 50 ms after the last repaint, and starts the interval
    // anew. So 1149 is still too early, and 1150, exactly 100 ms later, repaints again.
    reporter.SetText(ZString("forced"), true);
    EXPECT_EQ(caption.repaints, 2);
    g_now += 99;
    reporter.SetText(ZString("soon"), false);
    EXPECT_EQ(caption.repaints, 2);
    g_now += 1;
    reporter.SetText(ZString("later"), false);
    EXPECT_EQ(caption.repaints, 3);
    // From 1150 back to 650 is a distance of 500. Without this rule a clock set back would stop
    // repaints until it had caught up.
    g_now -= 500; // a clock that went back counts by its distance
    reporter.SetText(ZString("back"), false);
    EXPECT_EQ(caption.repaints, 4);
}

TEST(ProgressReporter, ForwardsToWindowLevelZeroAndBar) {
    Caption caption;
    Window window;
    Bar bar;
    ZProgressReporter reporter;
    reporter.statusControl = &caption;
    reporter.progressWindow = &window;
    reporter.progressBar = &bar;
    // Each call goes to the window at level 0 and to the bar. SetProgress and AddProgress carry no
    // text and leave the caption alone, while SetLevelText adds nothing to the bar's log.
    reporter.Update(ZString("Installing"), 0, 100, 40, false);
    reporter.SetProgress(50, false);
    reporter.SetLevelText(ZString("Extracting"), false);
    reporter.AddProgress(2, false);
    EXPECT_EQ(window.log, (std::vector<std::string>{"range 0 Installing 0..100 40", "value 0 50",
                                                    "text 0 Extracting", "add 0 2"}));
    EXPECT_EQ(bar.log, (std::vector<std::string>{"range 0..100 40", "value 50", "add 2"}));
    EXPECT_EQ(caption.captions, (std::vector<std::string>{"Installing", "Extracting"}));
    // The window is preferred while both are set; the bar becomes the target once the window
    // pointer is null. The casts give both sides the same base pointer type for the comparison.
    EXPECT_EQ(reporter.GetProgressTarget(), static_cast<ZProgressTarget*>(&window));
    reporter.progressWindow = nullptr;
    EXPECT_EQ(reporter.GetProgressTarget(), static_cast<ZProgressTarget*>(&bar));
}

TEST(ProgressReporter, CancelledWindowStopsTheOperation) {
    Window window;
    window.cancelled = true;
    ZProgressReporter reporter;
    reporter.progressWindow = &window;
    try {
        // The window throws from inside this call and the reporter lets the exception through.
        // That is how a cancelled window ends the work of whoever reports progress.
        reporter.Update(ZString("x"), 0, 1, 0, false);
        ADD_FAILURE();
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Processing has been cancelled.");
    }
}

} // namespace
