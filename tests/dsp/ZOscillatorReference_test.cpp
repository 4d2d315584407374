// Oscillator kernels against independent references in numpy (Debian's
// python3-numpy): the fast periodic waveforms against their ideal waveforms
// on a dense phase grid, the complex exponential against numpy's complex128
// exponential, the spectral tilt against its gain in double.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/ZExponentials.h"
#include "dsp/ZFastPeriodicArrays.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/support/TempFolder.h"

namespace kernels::avx512_emulated {
// The list macro applies the macro it is given to each of its entries. Here that declares the
// emulated bodies; in the test the same list adds their sections, so the two cannot drift apart.
TZ_FAST_PERIODIC_WIDE_LIST(TZ_FAST_PERIODIC_DECLARE)
ZComplexExpKernel ComplexExpF;
ZSpectralTiltKernel SpectralTiltF;
} // namespace kernels::avx512_emulated

namespace {

namespace emulated = kernels::avx512_emulated;

// Prefers the system interpreter, which is the one that sees Debian's numpy package; another
// python3 found first on the PATH might not have it.
std::string Python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// A body's label as one word of a section header.
std::string Word(std::string label) {
    // Header fields are separated by spaces, so a space inside a label would shift the fields
    // after it.
    for (char& c : label)
        if (c == ' ') c = '_';
    return label;
}

// Writes one array as one line of text. Seventeen significant digits bring back every double
// exactly, and a float widened to double as well, so the text adds no error of its own.
template <class T> void Line(std::ostringstream& out, const std::vector<T>& values) {
    char number[40];
    for (T v : values) {
        std::snprintf(number, sizeof number, "%.17g ", (double)v);
        out << number;
    }
    out << "\n";
}

// Phases k / 4096 over three cycles either side of 0: exact in float, so the
// piecewise-linear waveforms come out exact.
template <class T> std::vector<T> Grid() {
    std::vector<T> x;
    for (int32_t i = -3 * 4096; i <= 3 * 4096; ++i)
        x.push_back((T)i / 4096);
    return x;
}

// Writes one section per body: a header, the phases, then the outputs. The outputs are float even
// when the phases are double, and these kernels take the source before the destination.
// std::type_identity_t keeps the last parameter out of template deduction, so nullptr can be
// passed for it.
template <class T, class F>
void AddPeriodic(std::ostringstream& out, const char* precision, int k, const ZKernel<F>& kernel,
                 std::type_identity_t<F>* emulatedBody) {
    const std::vector<T> x = Grid<T>();
    for (auto& b : kt::AllBodies(kernel, emulatedBody)) {
        std::vector<float> y(x.size());
        b.body(x.data(), y.data(), (int32_t)x.size());
        out << "## periodic " << kernel.Name() << "/" << Word(b.label) << " " << precision << " " << k
            << "\n";
        Line(out, x);
        Line(out, y);
    }
}

// Adds the float and double kernels numbered k. It writes to a variable that must be called out
// where the macro is used.
#define TZ_ADD_PERIODIC(k)                                                                                   \
    AddPeriodic<float>(out, "F", k, FastPeriodicArrayF##k, emulated::FastPeriodicArrayF##k);                 \
    AddPeriodic<double>(out, "D", k, FastPeriodicArrayD##k, emulated::FastPeriodicArrayD##k);

void AddComplexExp(std::ostringstream& out) {
    std::mt19937 rng(43);
    std::uniform_real_distribution<float> re(-10, 10), im(-100, 100);
    for (int32_t count : {3, 4, 7, 8, 12, 13, 16, 1000}) {
        std::vector<float> a((size_t)count), b((size_t)count), src;
        for (int32_t i = 0; i < count; ++i) {
            a[(size_t)i] = re(rng);
            // Every fourth imaginary part lies within -2 to 2, less than a third of a turn, while
            // the rest reach 100, about 16 turns, so both small angles and range reduction are
            // covered.
            b[(size_t)i] = i % 4 == 0 ? im(rng) / 50 : im(rng);
            src.push_back(a[(size_t)i]);
            src.push_back(b[(size_t)i]);
        }
        for (auto& body : kt::AllBodies(ComplexExpF, &emulated::ComplexExpF)) {
            std::vector<float> dst(src.size()), outRe, outIm;
            body.body(dst.data(), src.data(), count);
            // The kernel's data alternates real and imaginary parts; they are split here so that
            // each becomes a line of its own, after the two input lines.
            for (size_t i = 0; i < dst.size(); i += 2) {
                outRe.push_back(dst[i]);
                outIm.push_back(dst[i + 1]);
            }
            out << "## cexp " << Word(body.label) << "/n" << count << "\n";
            Line(out, a);
            Line(out, b);
            Line(out, outRe);
            Line(out, outIm);
        }
    }
}

void AddTilt(std::ostringstream& out) {
    std::mt19937 rng(47);
    std::uniform_real_distribution<float> value(0, 2);
    for (int32_t count : {1024, 1500, 37}) {
        std::vector<float> src((size_t)count);
        for (float& v : src)
            v = value(rng);
        for (double db : {0.0, 6.0, -4.5}) {
            for (auto& body : kt::AllBodies(SpectralTiltF, &emulated::SpectralTiltF)) {
                std::vector<float> dst(src.size());
                body.body(dst.data(), src.data(), count, db, 48000);
                // The header repeats the count, the tilt and the 48000 given to the kernel, so the
                // reference can be computed from the section alone.
                out << "## tilt " << Word(body.label) << " " << count << " " << db << " 48000\n";
                Line(out, src);
                Line(out, dst);
            }
        }
    }
}

TEST(OscillatorReference, KernelsMatchNumpy) {
    // The exit status is nonzero if Python does not start or numpy does not import; the test is
    // then skipped and not failed.
    if (std::system((Python() + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-numpy missing";
    std::ostringstream out;
    TZ_FAST_PERIODIC_WIDE_LIST(TZ_ADD_PERIODIC)
    AddPeriodic<float>(out, "F", 11, FastPeriodicArrayF11, nullptr);
    // Number 11 is added by hand with no emulated body.
    AddPeriodic<double>(out, "D", 11, FastPeriodicArrayD11, nullptr);
    AddComplexExp(out);
    AddTilt(out);
    testsupport::TempFolder folder;
    const std::string file = folder.WriteFile("oscillators.txt", out.str());
    const std::string command =
        Python() + " '" + TESSARAY_SOURCE_DIR + "/tests/dsp/oscillator_reference_check.py' '" + file + "'";
    // The folder object is still in scope while the script reads its file. The script reports a
    // mismatch through a nonzero exit status.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
