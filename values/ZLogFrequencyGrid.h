#pragma once
// Helpers of graph axes: the points of a logarithmic frequency axis, and the
// label of a decibel axis.

#include <cstdint>
#include <vector>

#include "base/ZString.h"

class ZLogFrequencyGrid {
public:
    // count points from low to high, evenly spaced in log10. Nothing changes
    // when count is the same and low and high are within 1e-10 of the stored
    // ones. One point is low; none (count 0 or below) is an empty grid.
    void Set(int32_t count, double low, double high);

    int32_t count = 0;
    double low = 0.0;
    double high = 0.0;
    double logLow = 0.0;
    double logHigh = 0.0;
    double pointsPerDecade = 0.0;
    std::vector<float> points;
};

// "{+0.2} dB": a sign always and two decimals ("+3.00 dB", "-6.02 dB").
ZString FormatDecibelLabel(double decibels);
