#include "base/ZProcessorLevel.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TZ_HAVE_CPUID 1
#endif

namespace {

class NativeCPUIDSource final : public ZCPUIDSource {
public:
    ZCPUIDRegisters Query(uint32_t leaf, uint32_t subleaf) const override {
        ZCPUIDRegisters r;
#ifdef TZ_HAVE_CPUID
        // A leaf above the highest one answers with another leaf's data, so
        // unsupported leaves read as zero.
        unsigned highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
        if (highest == 0 || leaf > highest) return r;
        __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#else
        (void)leaf;
        (void)subleaf;
#endif
        return r;
    }

    uint64_t ReadExtendedControl(uint32_t index) const override {
#ifdef TZ_HAVE_CPUID
        uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(index));
        return ((uint64_t)hi << 32) | lo;
#else
        (void)index;
        return 0;
#endif
    }
};

constexpr bool AllSet(uint64_t value, uint64_t mask) {
    return (value & mask) == mask;
}
constexpr uint32_t Bit(int n) {
    return 1u << n;
}

// -1 until the first probe; written once with the final level so that no
// reader ever sees a partial one.
std::atomic<int32_t> g_cpuLevel{-1};

} // namespace

const ZCPUIDSource& GetNativeCPUIDSource() {
    static const NativeCPUIDSource source;
    return source;
}

int32_t ProbeCPULevel(const ZCPUIDSource& source) {
    const uint32_t maxLeaf = source.Query(0, 0).eax;
    if (maxLeaf == 0) return 0;

    const ZCPUIDRegisters l1 = source.Query(1, 0);
    if (!AllSet(l1.edx, 0x03808001u)) return 0;       // FPU, CMOV, MMX, FXSR, SSE
    if (!AllSet(l1.edx, Bit(26))) return 1;           // SSE2
    if (!AllSet(l1.ecx, Bit(0))) return 2;            // SSE3
    if (!AllSet(l1.ecx, Bit(9))) return 3;            // SSSE3
    if (!AllSet(l1.ecx, Bit(19))) return 4;           // SSE4.1
    if (!AllSet(l1.ecx, Bit(20) | Bit(23))) return 5; // SSE4.2, POPCNT

    if (!AllSet(l1.ecx, Bit(27))) return 6; // OSXSAVE: XGETBV may run
    const uint64_t xcr0 = source.ReadExtendedControl(0);
    if (!AllSet(xcr0, 0x6)) return 6;       // SSE and AVX state saved
    if (!AllSet(l1.ecx, Bit(28))) return 6; // AVX

    // The AVX2 bodies are compiled with FMA, F16C, BMI1, BMI2 and LZCNT.
    if (maxLeaf < 7) return 7;
    const ZCPUIDRegisters l7 = source.Query(7, 0);
    const uint32_t ext1Ecx = source.Query(0x80000001u, 0).ecx;
    if (!AllSet(l7.ebx, Bit(5) | Bit(3) | Bit(8))) return 7; // AVX2, BMI1, BMI2
    if (!AllSet(l1.ecx, Bit(12) | Bit(29))) return 7;        // FMA, F16C
    if (!AllSet(ext1Ecx, Bit(5))) return 7;                  // LZCNT

    // AVX-512: the processor reports the opmask and upper-ZMM state, has the
    // instructions the AVX-512 bodies are compiled with (F, DQ, BW, VL), and
    // the system saves the opmask, upper-ZMM and high-ZMM state.
    if (maxLeaf < 13) return 8;
    if (!AllSet(source.Query(13, 0).eax, Bit(5) | Bit(6))) return 8;
    if (!AllSet(l7.ebx, Bit(16) | Bit(17) | Bit(30) | Bit(31))) return 8;
    if (!AllSet(xcr0, 0xE0)) return 8;
    return 9;
}

int32_t GetCPULevel() {
    int32_t level = g_cpuLevel.load(std::memory_order_relaxed);
    if (level >= 0) return level;
    // Concurrent first calls may both probe; they store the same value.
    level = ProbeCPULevel(GetNativeCPUIDSource());
    g_cpuLevel.store(level, std::memory_order_relaxed);
    return level;
}

int32_t UsedCPULevelOf(int32_t level) {
    if (level > 8) return 8;
    return level > 1 ? level - 1 : 0;
}

int32_t GetUsedCPULevel() {
    return UsedCPULevelOf(GetCPULevel());
}

namespace {

struct InstructionSet {
    const char* name;  // as parsed
    const char* label; // as reported
    int32_t index;
};

constexpr InstructionSet kInstructionSets[] = {
    {"SSE2", "SSE2", 1},   {"SSE3", "SSE3", 2}, {"SSSE3", "SSS3", 3}, {"SSE41", "SSE41", 4},
    {"SSE42", "SSE42", 5}, {"AVX", "AVX", 6},   {"AVX2", "AVX2", 7},  {"AVX512", "AVX512", 8},
};

} // namespace

int32_t ParseInstructionSetName(const ZString& name) {
    for (const InstructionSet& set : kInstructionSets) {
        if (name.CompareNoCase(ZTextRef(set.name, (int32_t)std::strlen(set.name))) == 0) return set.index;
    }
    return 0;
}

ZString FormatInstructionSetReport(int32_t level) {
    ZString report("Instruction set support:\n<p>");
    for (const InstructionSet& set : kInstructionSets) {
        report.AppendNarrow(set.label, (int32_t)std::strlen(set.label));
        report.Append(": ");
        if (level > set.index) {
            report.Append("<cgreen>yes (not fully used)</cgreen>");
        } else {
            report.Append("<cred>no</cred>");
        }
        report.Append("\n<p>");
    }
    return report;
}

ZString GetInstructionSetReport() {
    return FormatInstructionSetReport(GetCPULevel());
}
