#pragma once
// Second-order filter sections and the fourth-order section that two of them
// in series combine into. The kernels that run them live with the filters;
// only the records and their combination are here.

#include <cstdint>
#include <shared_mutex>

// y[n] = B0 x[n] + B1 x[n-1] + B2 x[n-2] + A1 y[n-1] + A2 y[n-2]. The
// feedback coefficients carry the sign with which they are added.
struct ZFilterSection {
    double values[4] = {0, 0, 0, 0}; // the owner's; no kernel touches them
    double B0 = 0, A1 = 0, B1 = 0, A2 = 0, B2 = 0;
    uint8_t Changed = 0;
    uint8_t CombineAllowed = 0;
    alignas(32) double stepTableArea[24] = {};
    double* StepTable = nullptr;
    struct ZFourthOrderSection* CascadeState = nullptr; // owned
};

// y[n] = sum Nk x[n-k] + sum Ak y[n-k].
struct ZFourthOrderSection {
    double N0 = 0, N1 = 0, N2 = 0, N3 = 0, N4 = 0;
    double A1 = 0, A2 = 0, A3 = 0, A4 = 0;
    uint8_t Changed = 0;
    alignas(32) double stepTableArea[48] = {};
    double* StepTable = nullptr;
    // Taken exclusively around the test of Changed and the table rebuild.
    std::shared_mutex Lock;
};

// Writes the products of the pair's numerators and feedback polynomials
// (first, then second in signal order) into out and sets out's Changed.
void CombineSecondOrderSections(ZFourthOrderSection& out, const ZFilterSection& first,
                                const ZFilterSection& second);
