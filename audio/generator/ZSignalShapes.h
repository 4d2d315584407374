#pragma once
// The fixed tables the signal generator builds its waves from, once per
// process: 16 waveform tables of one cycle (8192 samples) between which the
// shape position 0..15 morphs, 37 step shapes of 1024 samples (values 0..1)
// that give the steps of a step sequence their curves, and their 53 names
// (the waveforms at 0..15, step shape m at 16 + m). Also the table of the
// twelve fast periodic functions in their scalar and array forms.

#include <cstdint>

#include "base/ZString.h"

class ZFFT;

constexpr int32_t kSignalLength = 8192;
constexpr int32_t kSignalShapeCount = 16;
constexpr int32_t kStepShapeLength = 1024;
constexpr int32_t kStepShapeCount = 37;
constexpr int32_t kSignalShapeNameCount = kSignalShapeCount + kStepShapeCount;

constexpr double ShapePositionTriangle = 1.0;
constexpr double ShapePositionSine = 5.0;
constexpr double ShapePositionRectangle = 11.0;
constexpr double ShapePositionSaw = 13.0;

// Builds the tables, the names and the shared FFT plan unless they are built.
// Every reader below builds them on its first use too (once, also when
// several threads ask at the same time), so calling it first only moves the
// work to a moment of the caller's choosing.
void InitSignalShapes();

// Table k (0..15) and step shape m (0..36).
const float* SignalShapeTable(int32_t k);
const float* StepShapeTable(int32_t m);
// Name i of 0..52.
const ZString& SignalShapeName(int32_t i);

// The shared 8192-point real FFT plan (unscaled inverse); read-only once
// built, so transforms on several threads each bring their own work buffer
// (base/ZFFT.h).
ZFFT& SignalFFT();

// The mix a shape position gives: the lower shape's name, the upper shape's,
// or "70% Sine, 30% Harmonics" (percentages rounded, ties to even). Positions
// below 0 count as 0, above 15 (and NaN) as 15.
ZString FormatShapeMix(double position);

// The twelve fast periodic functions of dsp/ZFastPeriodicArrays.h in four
// forms: one phase in double or float, and arrays of double or float phases
// (forwarded unchanged to the kernels, which write floats).
struct ZFastPeriodicFunctions {
    double (*ScalarD[12])(double phase);
    float (*ScalarF[12])(float phase);
    void (*ArrayD[12])(const double* phase, float* out, int32_t count);
    void (*ArrayF[12])(const float* phase, float* out, int32_t count);
};
extern const ZFastPeriodicFunctions ZFastPeriodicTable;
