#pragma once
// Window tables for spectral analysis.

#include <cstdint>

#include "base/ZArray.h"

// Window types of ZSignalWindow.
enum ZSignalWindowType : int32_t {
    kWindowRectangular = 0,
    kWindowHamming = 1,
    kWindowHann = 2,
    kWindowBlackman = 3,
    kWindowSine = 4,
    kWindowSinc = 5,
    kWindowBartlett = 6,
    kWindowGaussian = 7,
    kWindowKaiser = 8,
};

class ZSignalWindow {
public:
    // Fills the table with n values of the type; n below 1 leaves it empty.
    // With complementary set (and n other than 1) the first half becomes one
    // minus the second half. A type of 9 or more throws "Unknown signal
    // window type.".
    void Generate(int32_t n, int32_t type, bool complementary);
    // Generates only when the type or the length differ from the table's.
    void Update(int32_t n, int32_t type, bool complementary);

    const float* Values() const { return values.Data(); }
    int32_t GetLength() const { return length; }
    int32_t GetType() const { return type; }
    float GetSum() const { return sum; }
    float GetSumOfSquares() const { return sumOfSquares; }

    ZAlignedArray<float> values; // never shrinks
    int32_t type = -1;
    int32_t length = 0;
    float sum = 0;
    float sumOfSquares = 0;
    double kaiserAttenuation = 0; // dB; below 20 the Kaiser window is flat
};
