#pragma once
// The windowed-sinc kernel of the sinc resampler and its interpolator.
//
// SincKernelTable: 2464 doubles, entry n the kernel at n / 128 samples (128
// phases a sample): fc sinc(fc t) w(t) with the cut-off fc = 0.83147237 and a
// smooth window w from 1 at 0 to 0 at the last entry (19.2421875 samples).
// The window is a Kaiser window (beta 10.1 over +-19.25 samples) times a
// smooth correction that makes the kernel meet the reference rows exactly,
// tapered to zero over the last quarter sample.

#include <cstdint>

constexpr int32_t kSincKernelSize = 2464;
// Samples a sinc read takes before and after the sample at its position.
constexpr int32_t kSincHalfWidth = 18;

// Built once on first use, then read only.
const double* SincKernelTable();
// The same table as the phase rows of SincInterpolateRunF (dsp/ZSincInterpolation.h).
const double* SincPhaseRows();

// The value at window[18] + fraction (0 <= fraction < 1), from window[0] to
// window[36] (the 18 samples before and after), summed in double.
float InterpolateSinc(const float* window, double fraction);

// The same in two steps, for several channels read at one position: the
// kernel's 37 weights for a fraction (the sample at the position first, then
// per distance k + 1 the one before and the one after), and their sum over
// a window. InterpolateSinc(w, f) is SincDot(w, weights of f), bit for bit.
void SincWeights(double fraction, double* weights);
float SincDot(const float* window, const double* weights);
