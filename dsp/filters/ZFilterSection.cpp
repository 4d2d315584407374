/*
 * Copies filter sections so that each copy's table pointer refers to its own storage.
 */
#include "dsp/filters/ZFilterSection.h"

#include <algorithm>

ZFilterSection::ZFilterSection(const ZFilterSection& other) {
    *this = other;
}

ZFilterSection& ZFilterSection::operator=(const ZFilterSection& other) {
    // Without this return, self-assignment would go on to destroy the section's own CascadeState.
    if (this == &other) return *this;
    std::copy(std::begin(other.values), std::end(other.values), values);
    B0 = other.B0, A1 = other.A1, B1 = other.B1, A2 = other.A2, B2 = other.B2;
    Changed = other.Changed;
    CombineAllowed = other.CombineAllowed;
    std::copy(std::begin(other.stepTableArea), std::end(other.stepTableArea), stepTableArea);
    // The table lies at the same offset in this section's own area.
    StepTable = other.StepTable ? stepTableArea + (other.StepTable - other.stepTableArea) : nullptr;
    // Any fourth-order section held here belonged to the overwritten coefficients; the next
    // GetCascadeState creates another.
    CascadeState.reset();
    return *this;
}

ZFilterSection::~ZFilterSection() = default;
