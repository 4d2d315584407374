// Checks on the built kernel objects: wide instructions stay inside the units
// built for them.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

// Runs a fixed inspection command over a library and returns its output.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool IsWideUnit(const std::string& member) {
    return member.find("_avx2.cpp.o") != std::string::npos ||
           member.find("_avx512.cpp.o") != std::string::npos;
}

// Lines of `nm -A` read as member -> symbols of the given types.
std::map<std::string, std::set<std::string>> SymbolsOfType(const std::string& library,
                                                           const std::string& types) {
    std::map<std::string, std::set<std::string>> found;
    const std::string out = Output("nm -A --defined-only '" + library + "' 2>/dev/null");
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        // library:member:address type name
        const size_t colon = line.find(':', library.size() + 1);
        const size_t space = line.find(' ', colon);
        if (colon == std::string::npos || space == std::string::npos || space + 2 >= line.size()) continue;
        if (types.find(line[space + 1]) != std::string::npos) {
            found[line.substr(library.size() + 1, colon - library.size() - 1)].insert(line.substr(space + 3));
        }
    }
    return found;
}

// Members whose disassembly uses 256- or 512-bit registers.
std::set<std::string> MembersUsingWideRegisters(const std::string& library) {
    std::set<std::string> found;
    const std::string out = Output("objdump -d --no-show-raw-insn '" + library + "' 2>/dev/null");
    std::string member;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        const size_t format = line.find(":     file format");
        if (format != std::string::npos) {
            member = line.substr(0, format);
        } else if (line.find("%ymm") != std::string::npos || line.find("%zmm") != std::string::npos) {
            found.insert(member);
        }
    }
    return found;
}

TEST(KernelBuild, WideUnitsDefineNothingTheLinkerCouldShare) {
    if (Output("nm --version 2>/dev/null").empty()) GTEST_SKIP() << "nm is not installed";
    // A weak or unique symbol from a wide unit could replace the generic
    // unit's copy of the same inline function or template.
    const auto shared = SymbolsOfType(TZ_DSP_LIBRARY, "WVu");
    int wideUnits = 0;
    for (const auto& [member, symbols] : shared) {
        if (!IsWideUnit(member)) continue;
        // The pointer to the exception personality routine is data, not
        // code; instrumented builds (ThreadSanitizer) give wide units one.
        int code = 0;
        for (const std::string& symbol : symbols) {
            if (symbol.rfind("DW.ref.", 0) == 0) continue;
            ++code;
            ADD_FAILURE() << member << " shares " << symbol;
        }
        if (code != 0) ++wideUnits;
    }
#ifdef TZ_DSP_FILTERS_LIBRARY
    // The filter kernels follow the same rules.
    for (const auto& [member, symbols] : SymbolsOfType(TZ_DSP_FILTERS_LIBRARY, "WVu")) {
        if (!IsWideUnit(member)) continue;
        for (const std::string& symbol : symbols) {
            if (symbol.rfind("DW.ref.", 0) != 0) ADD_FAILURE() << member << " shares " << symbol;
        }
    }
    EXPECT_TRUE(SymbolsOfType(TZ_DSP_FILTERS_LIBRARY, "T").count("ZControlPoints_avx2.cpp.o"))
        << "the filter library was not read";
#endif
#ifdef TZ_DSP_OSCILLATORS_LIBRARY
    for (const auto& [member, symbols] : SymbolsOfType(TZ_DSP_OSCILLATORS_LIBRARY, "WVu")) {
        if (!IsWideUnit(member)) continue;
        for (const std::string& symbol : symbols) {
            if (symbol.rfind("DW.ref.", 0) != 0) ADD_FAILURE() << member << " shares " << symbol;
        }
    }
    EXPECT_TRUE(SymbolsOfType(TZ_DSP_OSCILLATORS_LIBRARY, "T").count("ZOscillatorKernels_avx2.cpp.o"))
        << "the oscillator library was not read";
#endif
    EXPECT_EQ(wideUnits, 0);
    const auto defined = SymbolsOfType(TZ_DSP_LIBRARY, "T");
    EXPECT_TRUE(defined.count("ZRamps_avx2.cpp.o")) << "the library was not read";
}

TEST(KernelBuild, GenericUnitsUseNoWideRegisters) {
    if (Output("objdump --version 2>/dev/null").empty()) GTEST_SKIP() << "objdump is not installed";
    const std::set<std::string> wide = MembersUsingWideRegisters(TZ_DSP_LIBRARY);
    EXPECT_TRUE(wide.count("ZRamps_avx2.cpp.o")) << "the library was not read";
    for (const std::string& member : wide)
        EXPECT_TRUE(IsWideUnit(member)) << member;
    for (const std::string& member : MembersUsingWideRegisters(TZ_PERF_LIBRARY))
        ADD_FAILURE() << member;
#ifdef TZ_DSP_FILTERS_LIBRARY
    const std::set<std::string> wideFilters = MembersUsingWideRegisters(TZ_DSP_FILTERS_LIBRARY);
    EXPECT_TRUE(wideFilters.count("ZSegmentArrays_avx2.cpp.o")) << "the filter library was not read";
    for (const std::string& member : wideFilters)
        EXPECT_TRUE(IsWideUnit(member)) << member;
#endif
#ifdef TZ_DSP_OSCILLATORS_LIBRARY
    const std::set<std::string> wideOscillators = MembersUsingWideRegisters(TZ_DSP_OSCILLATORS_LIBRARY);
    EXPECT_TRUE(wideOscillators.count("ZOscillatorKernels_avx2.cpp.o"))
        << "the oscillator library was not read";
    for (const std::string& member : wideOscillators)
        EXPECT_TRUE(IsWideUnit(member)) << member;
#endif
#ifdef TZ_GRAPHICS_SOFTWARE_LIBRARY
    // The drawer's rows are generic units too (SSE2 at most) until it has
    // wide units of its own.
    EXPECT_FALSE(
        Output("objdump -d --no-show-raw-insn '" TZ_GRAPHICS_SOFTWARE_LIBRARY "' 2>/dev/null").empty())
        << "the library was not read";
    for (const std::string& member : MembersUsingWideRegisters(TZ_GRAPHICS_SOFTWARE_LIBRARY))
        EXPECT_TRUE(IsWideUnit(member)) << member;
#endif
}

} // namespace
