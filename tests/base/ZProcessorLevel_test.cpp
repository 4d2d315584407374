/*
 * Checks how CPUID records and XCR0 become a processor level from 0 to 9, and how that level
 * becomes a used level, a parsed name index and a report. The probe reads through ZCPUIDSource, so
 * a fake source can describe processors that the test machine does not have. Three complete
 * records give the reference levels, and single bits are then cleared to find the level below each
 * feature. One test runs on the real machine and can therefore check just a range and the
 * agreement between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/ZProcessorLevel.h"

namespace {

// A processor described by its CPUID records and XCR0.
struct FakeProcessor final : ZCPUIDSource {
    // Highest basic leaf the fake reports. Lowering it hides the leaves above it even though their
    // records stay filled in.
    uint32_t maxLeaf = 13;
    ZCPUIDRegisters leaf1, leaf7, leaf13, ext1;
    uint64_t xcr0 = 0;
    // Mutable because the reads are counted inside a const method.
    mutable int xgetbvReads = 0;

    // Answers from the stored records; the subleaf is ignored, so each leaf has a single record.
    ZCPUIDRegisters Query(uint32_t leaf, uint32_t) const override {
        if (leaf == 0) return {maxLeaf, 0x68747541, 0x444d4163, 0x69746e65};
        // Tested before the comparison with maxLeaf: 0x80000001 is larger than any basic leaf and
        // would otherwise come back as zeros.
        if (leaf == 0x80000001u) return ext1;
        if (leaf > maxLeaf) return {};
        if (leaf == 1) return leaf1;
        if (leaf == 7) return leaf7;
        if (leaf == 13) return leaf13;
        return {};
    }
    uint64_t ReadExtendedControl(uint32_t index) const override {
        // Counted for every index, so a test can prove that the probe did not touch the register
        // at all.
        ++xgetbvReads;
        return index == 0 ? xcr0 : 0;
    }
};

// Records of real processors: a desktop part with SSE4.2 and no AVX, one
// with AVX2 and no AVX-512, and one with AVX-512 enabled by the system.
FakeProcessor Sse42Processor() {
    FakeProcessor p;
    p.maxLeaf = 11;
    p.leaf1.ecx = 0x0098e3bd; // SSE3 .. SSE4.2, POPCNT; no OSXSAVE, no AVX
    p.leaf1.edx = 0xbfebfbff;
    p.ext1.ecx = 0x00000001;
    return p;
}

FakeProcessor Avx2Processor() {
    FakeProcessor p;
    p.maxLeaf = 13;
    p.leaf1.ecx = 0x7ffafbff;
    p.leaf1.edx = 0xbfebfbff;
    p.leaf7.ebx = 0x029c6fbf; // AVX2, BMI1, BMI2; no AVX-512
    p.leaf13.eax = 0x00000007;
    p.ext1.ecx = 0x00000121;
    // Bits 0 to 2 are the x87, SSE and AVX states. Without bit 2 the AVX registers would not be
    // preserved by the system and the level would stop at 6.
    p.xcr0 = 0x7;
    return p;
}

FakeProcessor Avx512Processor() {
    FakeProcessor p;
    p.maxLeaf = 13;
    p.leaf1.ecx = 0xfed83203;
    p.leaf1.edx = 0x178bfbff;
    p.leaf7.ebx = 0xf1bb03a9;
    p.leaf13.eax = 0x000000e7;
    p.ext1.ecx = 0x440001f1;
    // 0xe7 adds bits 5, 6 and 7 to the AVX set: the opmask state and the two parts of the ZMM
    // state. leaf13.eax reports the same bits as supported.
    p.xcr0 = 0xe7;
    return p;
}

TEST(ZProcessorLevel, RecordsOfRealProcessorsGiveTheirLevels) {
    EXPECT_EQ(ProbeCPULevel(Sse42Processor()), 6);
    EXPECT_EQ(ProbeCPULevel(Avx2Processor()), 8);
    EXPECT_EQ(ProbeCPULevel(Avx512Processor()), 9);
}

TEST(ZProcessorLevel, EachMissingFeatureStopsAtTheLevelBelowIt) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(FakeProcessor&);
        int32_t level;
    };
    // The levels form a ladder, so one missing feature holds the result below its step whatever
    // else is present. Clearing SSE3 gives 2 although AVX-512 is still reported. Level 8 needs
    // FMA, F16C, BMI2 and LZCNT besides AVX2, and level 9 needs the F, BW and VL parts together
    // with the saved states. With maxLeaf 6 the AVX bit of leaf 1 can still be read, hence 7.
    const Case cases[] = {
        {"no leaves", [](FakeProcessor& p) { p.maxLeaf = 0; }, 0},
        {"no MMX", [](FakeProcessor& p) { p.leaf1.edx &= ~(1u << 23); }, 0},
        {"no SSE2", [](FakeProcessor& p) { p.leaf1.edx &= ~(1u << 26); }, 1},
        {"no SSE3", [](FakeProcessor& p) { p.leaf1.ecx &= ~1u; }, 2},
        {"no SSSE3", [](FakeProcessor& p) { p.leaf1.ecx &= ~(1u << 9); }, 3},
        {"no SSE4.1", [](FakeProcessor& p) { p.leaf1.ecx &= ~(1u << 19); }, 4},
        {"no POPCNT", [](FakeProcessor& p) { p.leaf1.ecx &= ~(1u << 23); }, 5},
        {"AVX state not saved", [](FakeProcessor& p) { p.xcr0 = 0x3; }, 6},
        {"no OSXSAVE", [](FakeProcessor& p) { p.leaf1.ecx &= ~(1u << 27); }, 6},
        {"no AVX", [](FakeProcessor& p) { p.leaf1.ecx &= ~(1u << 28); }, 6},
        {"no leaf 7", [](FakeProcessor& p) { p.maxLeaf = 6; }, 7},
        {"no AVX2", [](FakeProcessor& p) { p.leaf7.ebx &= ~(1u << 5); }, 7},
        {"AVX2 without FMA", [](FakeProcessor& p) { p.leaf1.ecx &= ~(1u << 12); }, 7},
        {"AVX2 without F16C", [](FakeProcessor& p) { p.leaf1.ecx &= ~(1u << 29); }, 7},
        {"AVX2 without BMI2", [](FakeProcessor& p) { p.leaf7.ebx &= ~(1u << 8); }, 7},
        {"AVX2 without LZCNT", [](FakeProcessor& p) { p.ext1.ecx &= ~(1u << 5); }, 7},
        {"no leaf 13", [](FakeProcessor& p) { p.maxLeaf = 12; }, 8},
        {"no opmask state reported", [](FakeProcessor& p) { p.leaf13.eax &= ~(1u << 5); }, 8},
        {"state without AVX-512F", [](FakeProcessor& p) { p.leaf7.ebx &= ~(1u << 16); }, 8},
        {"no AVX-512BW", [](FakeProcessor& p) { p.leaf7.ebx &= ~(1u << 30); }, 8},
        {"no AVX-512VL", [](FakeProcessor& p) { p.leaf7.ebx &= ~(1u << 31); }, 8},
        {"opmask state not saved", [](FakeProcessor& p) { p.xcr0 &= ~0x20u; }, 8},
        {"high ZMM state not saved", [](FakeProcessor& p) { p.xcr0 &= ~0x80u; }, 8},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so that changes do not add up. Starting from level 9 means a
        // lower result can come just from the row's own change.
        FakeProcessor p = Avx512Processor();
        c.change(p);
        EXPECT_EQ(ProbeCPULevel(p), c.level) << c.what;
    }
}

TEST(ZProcessorLevel, ExtendedControlIsNotReadWithoutOsxsave) {
    FakeProcessor p = Avx2Processor();
    // Bit 27 is OSXSAVE. Without it the XGETBV instruction raises an invalid opcode fault, so the
    // probe has to decide on 6 before it reads XCR0.
    p.leaf1.ecx &= ~(1u << 27);
    EXPECT_EQ(ProbeCPULevel(p), 6);
    EXPECT_EQ(p.xgetbvReads, 0);
}

TEST(ZProcessorLevel, UsedLevelIsTheLevelMinusOneWithinZeroToEight) {
    // Indexed by the level. Levels 0 and 1 both give 0, since the subtraction stops at zero.
    const int32_t expected[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t level = 0; level <= 9; ++level) {
        EXPECT_EQ(UsedCPULevelOf(level), expected[level]) << level;
    }
    EXPECT_EQ(UsedCPULevelOf(ProbeCPULevel(Avx2Processor())), 7);
    EXPECT_EQ(UsedCPULevelOf(ProbeCPULevel(Avx512Processor())), 8);
}

TEST(ZProcessorLevel, MachineLevelIsProbedOnceAndAgreesWithTheProcessor) {
    const int32_t level = GetCPULevel();
    EXPECT_EQ(level, ProbeCPULevel(GetNativeCPUIDSource()));
    EXPECT_GE(level, 2); // every x86-64 processor has SSE2
    EXPECT_LE(level, 9);
    EXPECT_EQ(GetUsedCPULevel(), UsedCPULevelOf(level));

    std::vector<std::thread> threads;
    // -1 is not a level, so a slot that no thread wrote would fail below. The vector has its full
    // size before the threads start and each thread writes its own element, so no lock is needed.
    std::vector<int32_t> seen(8, -1);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetCPULevel(); });
    // Joining makes the written values visible to this thread before they are compared.
    for (auto& t : threads)
        t.join();
    for (int32_t s : seen)
        EXPECT_EQ(s, level);
}

TEST(ZProcessorLevel, ParsesInstructionSetNamesWithoutRegardToCase) {
    struct Case {
        const char* name;
        int32_t index;
    };
    // The index uses the scale of the used level: "avx2" is 7, which is also the used level of a
    // processor at level 8. The whole name has to match, so a trailing space or a shortened name
    // gives 0, the result for unknown names.
    const Case cases[] = {
        {"SSE2", 1}, {"sse3", 2},   {"SSSE3", 3},  {"SSE41", 4}, {"sse42", 5}, {"AVX", 6},
        {"avx2", 7}, {"Avx512", 8}, {"SSE4.1", 0}, {"", 0},      {"AVX2 ", 0}, {"AV", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInstructionSetName(ZString::FromNarrow(c.name)), c.index) << c.name;
    }
}

TEST(ZProcessorLevel, ReportMarksSetsUpToTheLevel) {
    // The set at place n, counted from 1, is marked yes when the level is above n. Level 8
    // therefore covers AVX2 at place 7 but not AVX512 at place 8.
    EXPECT_EQ(FormatInstructionSetReport(8), "Instruction set support:\n<p>"
                                             "SSE2: <cgreen>yes (not fully used)</cgreen>\n<p>"
                                             "SSE3: <cgreen>yes (not fully used)</cgreen>\n<p>"
                                             "SSS3: <cgreen>yes (not fully used)</cgreen>\n<p>"
                                             "SSE41: <cgreen>yes (not fully used)</cgreen>\n<p>"
                                             "SSE42: <cgreen>yes (not fully used)</cgreen>\n<p>"
                                             "AVX: <cgreen>yes (not fully used)</cgreen>\n<p>"
                                             "AVX2: <cgreen>yes (not fully used)</cgreen>\n<p>"
                                             "AVX512: <cred>no</cred>\n<p>");
    const char* labels[] = {"SSE2", "SSE3", "SSS3", "SSE41", "SSE42", "AVX", "AVX2", "AVX512"};
    // allNo is initialised first within this declaration, so allYes starts with the same heading.
    std::string allNo = "Instruction set support:\n<p>", allYes = allNo;
    for (const char* label : labels) {
        allNo += std::string(label) + ": <cred>no</cred>\n<p>";
        allYes += std::string(label) + ": <cgreen>yes (not fully used)</cgreen>\n<p>";
    }
    // Level 1 is the highest level without any set, and level 9 the lowest with all eight.
    EXPECT_EQ(FormatInstructionSetReport(1).ToStdString(), allNo);
    EXPECT_EQ(FormatInstructionSetReport(9).ToStdString(), allYes);
    EXPECT_EQ(GetInstructionSetReport(), FormatInstructionSetReport(GetCPULevel()));
}

} // namespace
