#pragma once
// The processor level: one number (0 to 9) that tells the program which
// instruction sets it may use. Kernels bind their bodies by it; package
// variants compare instruction-set indexes with it.
//
//   0 nothing usable   1 FPU, CMOV, MMX, FXSR, SSE   2 SSE2   3 SSE3
//   4 SSSE3   5 SSE4.1   6 SSE4.2 and POPCNT   7 AVX with its state saved
//   8 AVX2 with FMA, F16C, BMI1, BMI2 and LZCNT
//   9 AVX-512 F, DQ, BW and VL with their state saved by the system
//
// Levels 8 and 9 ask for everything the wide kernel bodies are compiled
// with, so a bound body never meets an illegal instruction.

#include <cstdint>

#include "base/ZString.h"

struct ZCPUIDRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Where the probe reads the processor's identification from. The native
// source asks the processor; tests present other processors through their own.
class ZCPUIDSource {
public:
    virtual ~ZCPUIDSource() = default;
    // CPUID of a leaf and sub-leaf; all zero for a leaf the processor lacks.
    virtual ZCPUIDRegisters Query(uint32_t leaf, uint32_t subleaf) const = 0;
    // XGETBV of an extended control register (only asked when OSXSAVE is set).
    virtual uint64_t ReadExtendedControl(uint32_t index) const = 0;
};

// The running processor.
const ZCPUIDSource& GetNativeCPUIDSource();

// The level that a source describes, probed afresh.
int32_t ProbeCPULevel(const ZCPUIDSource& source);

// The processor level of this machine, probed once and cached.
int32_t GetCPULevel();

// The instruction-set index of a level: level - 1 within 0 to 8.
int32_t UsedCPULevelOf(int32_t level);
// The instruction-set index of this machine (0 below SSE2 ... 7 AVX2, 8 AVX-512).
int32_t GetUsedCPULevel();

// The instruction-set index of a name ("SSE2" ... "AVX512", any case); 0 for others.
int32_t ParseInstructionSetName(const ZString& name);

// The instruction-set report in the formatted-text markup, for a level or this machine.
ZString FormatInstructionSetReport(int32_t level);
ZString GetInstructionSetReport();
