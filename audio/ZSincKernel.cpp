/*
 * Builds half of a symmetric windowed-sinc kernel, 128 entries per sample, and reads samples
 * between positions with it. BuildTable multiplies the sinc by a Kaiser window, a spline
 * correction fitted to the reference rows and a final taper; it runs once, behind the static in
 * SincKernelTable. SincPhaseRows rearranges that table by phase, while SincWeights interpolates in
 * it for a fraction and SincDot applies the weights to 37 samples.
 */
#include "audio/ZSincKernel.h"

#include <array>
#include <cmath>
#include <numbers>

#include "dsp/ZSincInterpolation.h"

namespace {

constexpr double kCutoff = 0.8314723729548406;
constexpr double kKaiserBeta = 10.1;
constexpr double kKaiserHalfWidth = 19.25;
constexpr double kLastDistance = (kSincKernelSize - 1) / 128.0;

// The kernel's reference rows: distance in samples and value.
constexpr int32_t kRowCount = 10;
// The window is also known near 15 samples, between two rows far apart.
constexpr double kWindowAt15 = 0.02938;
constexpr double kRows[kRowCount][2] = {
    {0, kCutoff},
    {1 / 128.0, 0.8314140055403082},
    {0.5, 0.6124609274882937},
    {1, 0.1586992324220288},
    {2, -0.13174368939679199},
    {3, 0.09437042038205042},
    {5, 0.021746367042796304},
    {10, 0.006634270236629583},
    {18, 4.721331043794107e-06},
    {19, -5.614079862114045e-06},
};

// Each term is the previous one times (x / 2k)^2, which avoids separate powers and factorials: x =
// 2 sums 1 + 1 + 0.25 + 0.0278 and so on.
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int32_t k = 1; k < 60; ++k) {
        const double f = x / (2 * k);
        term *= f * f;
        sum += term;
    }
    return sum;
}

double Kaiser(double t) {
    const double u = t / kKaiserHalfWidth;
    // At and beyond the half-width the window is 0; the early return also keeps the square root's
    // argument positive.
    if (u >= 1) return 0;
    return BesselI0(kKaiserBeta * std::sqrt(1 - u * u)) / BesselI0(kKaiserBeta);
}

double Sinc(double x) {
    if (x == 0) return 1;
    const double a = std::numbers::pi * x;
    return std::sin(a) / a;
}

// A natural cubic spline through the rows' window corrections (reference
// window over the Kaiser window), extended straight beyond the last row.
constexpr int32_t kNodes = kRowCount + 1;

class Correction {
public:
    Correction() {
        double h[kNodes], alpha[kNodes], l[kNodes], mu[kNodes], z[kNodes];
        for (int32_t i = 0, row = 0; i < kNodes; ++i) {
            // Slips the extra node in between the rows at 10 and 18 without using up a row. Row 8
            // first comes up at i = 8, where x_[7] is 10; on the next pass x_[8] is 15, so the
            // test fails and row 8 is taken.
            if (row == kRowCount - 2 && x_[i - 1] < 15) {
                x_[i] = 15;
                y_[i] = kWindowAt15 / Kaiser(15);
                continue;
            }
            x_[i] = kRows[row][0];
            // Dividing the reference value by the bare sinc leaves the window it implies, and
            // dividing that by the Kaiser window leaves the factor to interpolate. At distance 0
            // both are 1.
            const double window = kRows[row][1] / (kCutoff * Sinc(kCutoff * x_[i]));
            y_[i] = window / Kaiser(x_[i]);
            ++row;
        }
        for (int32_t i = 0; i + 1 < kNodes; ++i)
            h[i] = x_[i + 1] - x_[i];
        for (int32_t i = 1; i + 1 < kNodes; ++i)
            alpha[i] = 3 * ((y_[i + 1] - y_[i]) / h[i] - (y_[i] - y_[i - 1]) / h[i - 1]);
        // Forward elimination of the tridiagonal system that makes slope and curvature continuous
        // at the inner nodes. The zeros here and in the last c_ are the natural end conditions.
        l[0] = 1, mu[0] = 0, z[0] = 0;
        for (int32_t i = 1; i + 1 < kNodes; ++i) {
            l[i] = 2 * (x_[i + 1] - x_[i - 1]) - h[i - 1] * mu[i - 1];
            mu[i] = h[i] / l[i];
            z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
        }
        c_[kNodes - 1] = 0;
        // Runs backwards because each c_ needs the one after it; b_ and d_ then follow from the
        // two neighbouring c_ values.
        for (int32_t i = kNodes - 2; i >= 0; --i) {
            c_[i] = z[i] - mu[i] * c_[i + 1];
            b_[i] = (y_[i + 1] - y_[i]) / h[i] - h[i] * (c_[i + 1] + 2 * c_[i]) / 3;
            d_[i] = (c_[i + 1] - c_[i]) / (3 * h[i]);
        }
    }

    double At(double t) const {
        int32_t i = 0;
        // Stops at the last segment's start, so i + 1 remains a valid node even for t beyond the
        // last one.
        while (i < kNodes - 2 && t >= x_[i + 1])
            ++i;
        const double u = t - x_[i];
        if (t > x_[kNodes - 1]) { // straight on (the second derivative is 0 there)
            const int32_t j = kNodes - 2;
            const double hj = x_[j + 1] - x_[j];
            const double slope = b_[j] + 2 * c_[j] * hj + 3 * d_[j] * hj * hj;
            return y_[kNodes - 1] + slope * (t - x_[kNodes - 1]);
        }
        return y_[i] + u * (b_[i] + u * (c_[i] + u * d_[i]));
    }

private:
    double x_[kNodes], y_[kNodes], b_[kNodes], c_[kNodes], d_[kNodes];
};

// 1 up to the last row, then a raised cosine down to 0 at the last entry.
double Taper(double t) {
    const double last = kRows[kRowCount - 1][0];
    if (t <= last) return 1;
    // The cosine is squared, so it meets 1 at distance 19 and 0 at the end with zero slope at
    // both: halfway, at 19.12109375, the factor is 0.5.
    const double c = std::cos(std::numbers::pi / 2 * (t - last) / (kLastDistance - last));
    return c * c;
}

std::array<double, kSincKernelSize> BuildTable() {
    std::array<double, kSincKernelSize> table{};
    const Correction correction;
    // Both end entries are set directly and the loop fills those between. The reference rows are
    // written after it because the product meets them only up to rounding; their distances are
    // multiples of 1/128, so 0.5 lands exactly on entry 64.
    table[0] = kCutoff;
    for (int32_t n = 1; n < kSincKernelSize - 1; ++n) {
        const double t = n / 128.0;
        table[n] = kCutoff * Sinc(kCutoff * t) * Kaiser(t) * correction.At(t) * Taper(t);
    }
    // The rows themselves, exactly.
    for (int32_t i = 1; i < kRowCount; ++i)
        table[(int32_t)(kRows[i][0] * 128)] = kRows[i][1];
    table[kSincKernelSize - 1] = 0;
    return table;
}

} // namespace

const double* SincKernelTable() {
    static const std::array<double, kSincKernelSize> table = BuildTable();
    return table.data();
}

const double* SincPhaseRows() {
    struct Rows {
        alignas(64) double values[kSincPhaseRows * kSincRowStride];
    };
    static const Rows rows = [] {
        const double* T = SincKernelTable();
        Rows r{};
        // Row p gathers the entries one whole sample apart: p, p + 128, p + 256 and on. Indices
        // past the table read as 0, the first being 32 + 128 * 19 = 2464.
        for (int32_t p = 0; p < kSincPhaseRows; ++p)
            for (int32_t j = 0; j < kSincRowStride; ++j)
                r.values[p * kSincRowStride + j] = p + 128 * j < kSincKernelSize ? T[p + 128 * j] : 0.0;
        return r;
    }();
    return rows.values;
}

void SincWeights(double fraction, double* weights) {
    const double* T = SincKernelTable();
    // x measures back to the sample at the position and y forward to the next one, in table steps.
    // For fraction 0.25, x = 32 and y = 96: weights[0] is T[32], weights[1] is T[160] (distance
    // 1.25) and weights[2] is T[96] (distance 0.75). Fraction 0 gives iy = 128, still inside the
    // table.
    const double x = fraction * 128;
    const int32_t ix = (int32_t)x;
    const double fx = x - ix;
    const double y = 128 - x;
    const int32_t iy = (int32_t)y;
    const double fy = y - iy;
    auto lerp = [T](int32_t i, double u) { return T[i] + (T[i + 1] - T[i]) * u; };
    weights[0] = lerp(ix, fx);
    for (int32_t k = 0; k < kSincHalfWidth; ++k) {
        weights[1 + 2 * k] = lerp(ix + 128 * (k + 1), fx);
        weights[2 + 2 * k] = lerp(iy + 128 * k, fy);
    }
}

float SincDot(const float* w, const double* weights) {
    // Four sums in double instead of one chain of 37 dependent additions.
    double before0 = w[18] * weights[0], after0 = 0, before1 = 0, after1 = 0;
    // Takes two distances a pass, which needs an even half-width: the last pass, k = 16, ends at
    // w[0] and w[36] with weights 35 and 36.
    for (int32_t k = 0; k < kSincHalfWidth; k += 2) {
        before0 += w[17 - k] * weights[1 + 2 * k];
        after0 += w[19 + k] * weights[2 + 2 * k];
        before1 += w[16 - k] * weights[3 + 2 * k];
        after1 += w[20 + k] * weights[4 + 2 * k];
    }
    // The grouping fixes the rounding, so another order of additions can change the last bits of
    // the result.
    return (float)((before0 + before1) + (after0 + after1));
}

float InterpolateSinc(const float* w, double fraction) {
    double weights[2 * kSincHalfWidth + 1];
    SincWeights(fraction, weights);
    return SincDot(w, weights);
}
