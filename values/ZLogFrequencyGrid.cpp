/*
 * Computes the points of a logarithmic axis in even log10 steps: three points from 10 to 1000 come
 * out as 10, 100 and 1000.
 */
#include "values/ZLogFrequencyGrid.h"

#include <cmath>

#include "base/ZFormatter.h"

void ZLogFrequencyGrid::Set(int32_t newCount, double newLow, double newHigh) {
    if (newCount == count && std::fabs(newLow - low) < 1e-10 && std::fabs(newHigh - high) < 1e-10) return;
    count = newCount > 0 ? newCount : 0;
    low = newLow;
    high = newHigh;
    logLow = std::log10(low);
    logHigh = std::log10(high);
    pointsPerDecade = count / (logHigh - logLow);
    points.assign((size_t)count, 0.0f);
    // A single point is set apart because the loop would divide by count - 1, which is 0.
    if (count == 1) {
        points[0] = (float)low;
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        points[i] = (float)std::pow(10.0, logLow + i * (logHigh - logLow) / (count - 1));
}

ZString FormatDecibelLabel(double decibels) {
    return ZFormat("{+0.2} dB", decibels);
}
