#pragma once
// Second-order filter sections and the fourth-order section that two of them
// in series combine into. The kernels that run them live with the filters
// (dsp/filters/ZFilterSections.h); only the records are here.

#include <cstdint>
#include <memory>
#include <shared_mutex>

// y[n] = sum Nk x[n-k] + sum Ak y[n-k].
struct ZFourthOrderSection {
    double N0 = 0, N1 = 0, N2 = 0, N3 = 0, N4 = 0;
    double A1 = 0, A2 = 0, A3 = 0, A4 = 0;
    uint8_t Changed = 0;
    alignas(32) double stepTableArea[48] = {};
    double* StepTable = nullptr;
    // Taken exclusively around the test of Changed and the table rebuild.
    std::shared_mutex Lock;
    // The pair's coefficients (B0, A1, B1, A2, B2 of the first section, then
    // of the second) the section was last combined from: a pair whose
    // coefficients moved is combined again even when something else already
    // rebuilt a section's table and cleared its Changed.
    double combinedFrom[10] = {};
};

// The state of one section in one channel: last output, last input, the
// output and input before them. Zeros are the rest state.
struct ZSectionState {
    double Y1 = 0, X1 = 0, Y2 = 0, X2 = 0;
};

// y[n] = B0 x[n] + B1 x[n-1] + B2 x[n-2] + A1 y[n-1] + A2 y[n-2]. The
// feedback coefficients carry the sign with which they are added.
struct ZFilterSection {
    ZFilterSection() = default;
    // A copy takes the coefficients, flags and table, never the fourth-order
    // section: that belongs to the original's pair and is made anew on demand.
    ZFilterSection(const ZFilterSection& other);
    ZFilterSection& operator=(const ZFilterSection& other);
    ~ZFilterSection();

    // The fourth-order section of this section followed by next, created on
    // first use (which zeroes both states, when given), combined again after
    // either section changed. Defined with the filter kernels.
    ZFourthOrderSection* GetCascadeState(ZFilterSection& next, ZSectionState* state,
                                         ZSectionState* nextState);

    double values[4] = {0, 0, 0, 0}; // the owner's; no kernel touches them
    double B0 = 0, A1 = 0, B1 = 0, A2 = 0, B2 = 0;
    uint8_t Changed = 0;
    uint8_t CombineAllowed = 0;
    alignas(32) double stepTableArea[24] = {};
    double* StepTable = nullptr; // into stepTableArea, or null until prepared
    std::unique_ptr<ZFourthOrderSection> CascadeState;
};
