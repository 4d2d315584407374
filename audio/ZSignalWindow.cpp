/*
 * Computes a window table in one of nine shapes, together with its sum and sum of squares.
 * Generate records the type and length, works out each value in double, optionally replaces the
 * first half, and only then adds up the finished floats, so both sums describe the table as
 * stored. Update compares the recorded type and length with the request and calls Generate on a
 * difference.
 */
#include "audio/ZSignalWindow.h"

#include <algorithm>
#include <cmath>

#include "base/ZException.h"

namespace {

// 1 + sum ((x^k) / k!)^2, the series of the zeroth-order modified Bessel
// function in x = beta / 2.
double KaiserSeries(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k <= 25; ++k) {
        term *= x / k;
        const double squared = term * term;
        sum += squared;
        // Stops once a term no longer matters to the sum; x = 0 leaves after one pass with exactly
        // 1.
        if (squared < 1e-8 * sum) break;
    }
    return sum;
}

} // namespace

void ZSignalWindow::Generate(int32_t n, int32_t windowType, bool complementary) {
    // The storage grows when needed and never shrinks.
    values.SetCount(n > 0 ? n : 0);
    type = windowType;
    length = n;
    sum = 0;
    sumOfSquares = 0;
    if (n < 1) return;
    if (windowType < 0 || windowType >= 9) throw ZException("Unknown signal window type.", kZErrGeneral);

    const double pi = M_PI;
    const double d = n - 1;
    double h = 0;
    // h is already half of beta, the argument KaiserSeries takes: 60 dB gives 0.0551 * 60 -
    // 0.47937 = 2.82663. Left at 0, it makes every series 1 and the window flat.
    if (windowType == kWindowKaiser && kaiserAttenuation >= 20) h = 0.0551 * kaiserAttenuation - 0.47937;
    const double kaiserNorm = KaiserSeries(h);
    float* v = values.Data();
    for (int32_t i = 0; i < n; ++i) {
        double w = 1;
        // A single value has no span to shape (d = 0 would divide by zero).
        if (n == 1 && windowType != kWindowKaiser) {
            v[i] = 1;
            continue;
        }
        switch (windowType) {
        case kWindowRectangular:
            w = 1;
            break;
        case kWindowHamming:
            w = 0.53836 - 0.46164 * std::cos(2 * pi * i / d);
            break;
        case kWindowHann:
            w = 0.5 - 0.5 * std::cos(2 * pi * i / d);
            break;
        case kWindowBlackman:
            w = 0.42 - 0.5 * std::cos(2 * pi * i / d) + 0.08 * std::cos(4 * pi * i / d);
            break;
        case kWindowSine:
            w = std::sin(pi * i / d);
            break;
        case kWindowSinc: {
            const double x = 2 * i / d - 1;
            w = std::fabs(x) < 1e-10 ? 1 : std::sin(x) / x;
            break;
        }
        case kWindowBartlett:
            w = 1 - std::fabs(2 * i / d - 1);
            break;
        case kWindowGaussian: {
            const double x = 5 * (i - d / 2) / d;
            w = std::exp(-0.5 * x * x);
            break;
        }
        case kWindowKaiser: {
            const double c = i - n / 2.0;
            // Measured against n rather than n - 1, so the peak sits at i = n / 2: for n = 4, r is
            // 0, 0.866, 1, 0.866. The max keeps rounding from handing sqrt a negative number.
            const double r = std::sqrt(std::max(0.0, 1 - 4 * c * c / ((double)n * n)));
            w = KaiserSeries(h * r) / kaiserNorm;
            break;
        }
        }
        v[i] = (float)w;
    }
    if (complementary && n != 1) {
        // For n = 5, v[0] = 1 - v[2] and v[1] = 1 - v[3]. Reads lie above the writes, so no
        // replaced value is read again.
        const int32_t half = n / 2;
        for (int32_t i = 0; i < std::max(1, half); ++i)
            v[i] = 1 - v[half + i];
    }
    double s = 0, s2 = 0;
    for (int32_t i = 0; i < n; ++i) {
        s += v[i];
        s2 += (double)v[i] * v[i];
    }
    sum = (float)s;
    sumOfSquares = (float)s2;
}

void ZSignalWindow::Update(int32_t n, int32_t windowType, bool complementary) {
    if (n != length || windowType != type) Generate(n, windowType, complementary);
}
