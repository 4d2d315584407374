// Kernels against independent references in numpy (Debian's python3-numpy):
// the convolution against numpy.convolve in double, the moving average and
// norm against a box filter with the cut-off window, the fast sine and cosine
// against numpy's sin and cos, the fast tanh below its threshold against tanh,
// the wrapped table lookups against the linear and Catmull-Rom formulas in
// double.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/ZConvolution.h"
#include "dsp/ZMovingWindows.h"
#include "dsp/ZPeriodicShapes.h"
#include "dsp/ZTableReaders.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// Debian's interpreter, which sees python3-numpy, before any other on the path.
std::string Python() {
    // The fallback is a bare name, which the shell started by std::system looks up on the path.
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Seventeen significant digits let a double survive the trip through text exactly, and a float
// widens to double without loss, so the text adds no error to the comparison. Each array becomes
// one line, which lets a record be read by line position.
template <class T> void Line(std::ostringstream& out, const std::vector<T>& values) {
    char number[40];
    for (T v : values) {
        std::snprintf(number, sizeof number, "%.17g ", (double)v);
        out << number;
    }
    out << "\n";
}

// Writes one record per body, tap count and length: a header, then the taps, the history, the
// output before the call and the output after it.
void AddConvolutions(std::ostringstream& out) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> value(-1, 1);
    for (auto& b : kt::AllBodies(ConvolveAddF)) {
        for (int32_t m : {1, 4, 15, 16, 17, 64}) {
            for (int32_t n : {1, 3, 4, 7, 8, 12, 15, 31, 33, 100, 4096}) {
                // The first output needs m - 1 samples before its own, hence n + m - 1 history
                // values and the source pointer at index m - 1. With n = 3 and m = 4 there are 6
                // values and the pointer stands at the fourth.
                std::vector<float> taps((size_t)m), history((size_t)(n + m - 1)), y((size_t)n);
                for (auto* v : {&taps, &history, &y}) {
                    for (float& e : *v)
                        e = value(rng);
                }
                // The kernel adds to what the output already holds, so the starting values are
                // kept in y and recorded too. Without them the reference could not separate the
                // convolution from the random start.
                std::vector<float> after = y;
                b.body(history.data() + m - 1, after.data(), n, taps.data(), m);
                out << "## convolve " << b.label << "/n" << n << " " << m << "\n";
                Line(out, taps);
                Line(out, history);
                Line(out, y);
                Line(out, after);
            }
        }
    }
}

void AddWindows(std::ostringstream& out) {
    std::mt19937 rng(37);
    std::uniform_real_distribution<double> value(-1, 1);
    for (int32_t w : {1, 2, 3, 8, 31, 200}) {
        for (int32_t n : {1, 5, 30, 199, 1000}) {
            std::vector<double> src((size_t)n);
            for (double& e : src)
                e = value(rng);
            const std::vector<float> srcF(src.begin(), src.end());
            // The float kernels see inputs already rounded to single precision. The reference gets
            // those same rounded values, since the double originals would charge the input
            // rounding against the 2.5e-7 bound.
            const std::vector<double> widened(srcF.begin(), srcF.end());
            for (auto& b : kt::AllBodies(MovingAverageF)) {
                std::vector<float> dst((size_t)n);
                // The last argument alternates with the window, 1 for the odd widths 1, 3 and 31
                // and 0 for the others. The header repeats it before the error bound so that the
                // reference can apply the same setting.
                b.body(dst.data(), srcF.data(), n, w, (uint8_t)(w % 2));
                out << "## average " << b.label << "/F/n" << n << " " << w << " " << w % 2 << " 2.5e-7\n";
                Line(out, widened);
                Line(out, dst);
            }
            for (auto& b : kt::AllBodies(MovingAverageD)) {
                std::vector<double> dst((size_t)n);
                b.body(dst.data(), src.data(), n, w, 0);
                out << "## average " << b.label << "/D/n" << n << " " << w << " 0 1e-15\n";
                Line(out, src);
                Line(out, dst);
            }
            // The norm kernels take no such flag, so their headers go from the window straight to
            // the bound.
            for (auto& b : kt::AllBodies(MovingNormF)) {
                std::vector<float> dst((size_t)n);
                b.body(dst.data(), srcF.data(), n, w);
                out << "## norm " << b.label << "/F/n" << n << " " << w << " 2.5e-7\n";
                Line(out, widened);
                Line(out, dst);
            }
            for (auto& b : kt::AllBodies(MovingNormD)) {
                std::vector<double> dst((size_t)n);
                b.body(dst.data(), src.data(), n, w);
                out << "## norm " << b.label << "/D/n" << n << " " << w << " 1e-15\n";
                Line(out, src);
                Line(out, dst);
            }
        }
    }
}

// Samples a function at 20001 evenly spaced points, both ends included, and records inputs and
// outputs for every body along with the allowed error. Each point comes from its index, so no
// rounding builds up along the range; from -3 to 3 the spacing is 0.0003.
template <class T, class F>
void AddShape(std::ostringstream& out, const char* kind, const ZKernel<F>& kernel, double bound, double from,
              double to) {
    std::vector<T> x;
    for (int32_t i = 0; i <= 20000; ++i)
        x.push_back((T)(from + (to - from) * i / 20000));
    for (auto& b : kt::AllBodies(kernel)) {
        std::vector<T> y(x.size());
        b.body(y.data(), x.data(), (int32_t)x.size());
        out << "## " << kind << " " << kernel.Name() << "/" << b.label << " " << bound << "\n";
        Line(out, x);
        Line(out, y);
    }
}

void AddLookups(std::ostringstream& out) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> value(-1, 1), phase(0, 1);
    for (int32_t n : {1, 4, 64, 1024}) {
        // 1001 is odd, so bodies that work in whole vectors are left with a remainder to handle. A
        // table of one sample makes the interpolation neighbours wrap onto that same sample.
        std::vector<float> samples((size_t)n), phases(1001);
        for (float& v : samples)
            v = value(rng);
        for (float& p : phases)
            p = phase(rng);
        const ZSampleTable table{n, 0, samples.data()};
        // The first entry fixes the pair's type for the list, so both lookup kernels must have the
        // same kernel type.
        for (auto [kernel, kind] :
             {std::pair{&TableLookupLinearF, "linear"}, {&TableLookupCubicF, "cubic"}}) {
            for (auto& b : kt::AllBodies(*kernel)) {
                std::vector<float> result(phases.size());
                b.body(&table, result.data(), phases.data(), (int32_t)phases.size());
                out << "## lookup " << kernel->Name() << "/" << b.label << "/n" << n << " " << kind << "\n";
                Line(out, samples);
                Line(out, phases);
                Line(out, result);
            }
        }
    }
}

TEST(KernelReference, KernelsMatchNumpy) {
    // The import fails both when the interpreter is absent and when only numpy is, and either case
    // skips the test before any kernel runs.
    if (std::system((Python() + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-numpy missing";
    std::ostringstream out;
    AddConvolutions(out);
    AddWindows(out);
    AddLookups(out);
    // The polynomials' stated errors; the float forms add the rounding of
    // terms up to about 240 in single precision.
    AddShape<double>(out, "sine", FastSine2PiD, 3.5e-5, -3, 3);
    AddShape<float>(out, "sine", FastSine2PiF, 6e-5, -3, 3);
    AddShape<double>(out, "cosine", FastCosine2PiD, 1.2e-4, -3, 3);
    AddShape<float>(out, "cosine", FastCosine2PiF, 1.5e-4, -3, 3);
    AddShape<double>(out, "tanh", FastTanhD, 5.7e-4, -2.6499, 2.6499);
    AddShape<float>(out, "tanh", FastTanhF, 5.8e-4, -2.6499, 2.6499);
    testsupport::TempFolder folder;
    const std::string file = folder.WriteFile("kernels.txt", out.str());
    const std::string command =
        Python() + " '" + TESSARAY_SOURCE_DIR + "/tests/dsp/kernel_reference_check.py' '" + file + "'";
    // All records share one file and one run, so a single exit status decides for every kernel
    // above.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
