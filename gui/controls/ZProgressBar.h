#pragma once
// ZProgressBar: how far a long operation has come, a bar the style fills
// with the percentage written over it. Long operations on the GUI thread set
// it in their inner loops, so it throttles itself: at most one repaint, and
// one round of the window's pending messages to keep the window alive, per
// 100 ms unless forced; values that change by less than 1e-10 cost nothing.
// The message round may run code that sets the bar again: such a nested
// update does nothing.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "gui/styles/ZControlViews.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"

class ZProgressBar : public ZControl, public ZProgressView {
public:
    static constexpr double kEpsilon = 1e-10;
    static constexpr int64_t kThrottleMs = 100;

    ZProgressBar(ZControl* parent, const ZString& name, double minimum, double maximum);

    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override { return *bits = 1; }
    void Paint(ZDrawer* drawer) override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }

    // Stores a value that differs by at least 1e-10 and updates; else nothing.
    void SetValue(double newValue, bool force) {
        if (std::abs(newValue - value) < kEpsilon) return;
        value = newValue;
        Update(force);
    }
    // Adds a difference of at least 1e-10 and updates; the old value plus
    // the difference either way.
    double AddValue(double difference, bool force);
    // The value applied as SetValue does, then one more update, so a new
    // range shows even when the value stays.
    void SetRange(double newMinimum, double newMaximum, double newValue, bool force);
    // The value's share of the range; 1 when the bounds (nearly) meet.
    double GetFraction(double of) const;
    double GetFraction() const override { return GetFraction(value); }
    // The throttled repaint.
    void Update(bool force) {
        if (force || Due(ZTimer::CoarseNow())) Refresh();
    }
    // The percentage shown, rounded halves to even; 100 for an empty range.
    int64_t GetPercentage() const;

    double minimum;
    double maximum;
    double value;
    int64_t lastUpdate;               // milliseconds of the timers' clock at the last repaint request
    std::atomic<int32_t> updating{0}; // 1 while a repaint request runs

private:
    bool Due(int64_t now) const { return now - lastUpdate >= kThrottleMs || lastUpdate - now >= kThrottleMs; }
    // Repaints and pumps the window's messages, unless a request runs already.
    void Refresh();
};
