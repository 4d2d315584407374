/*
 * Tests the stereo pan and width kernels, float and double, with fixed and with ramped parameters.
 * A Block holds both inputs, the gains and the outputs' prior contents; a test copies it, lets a
 * body write into the copy's outputs, and keeps the original both as input and as the record of
 * what add mode adds to. Hand-worked coefficients on small integers are compared exactly, and
 * random reals get a tolerance where rounding or an estimate may differ. CompareStereoBodies holds
 * the bodies of one kernel to the first of them, with lambdas bridging the different parameter
 * lists.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/ZStereo.h"
#include "tests/dsp/KernelTestSupport.h"

namespace kernels::avx512_emulated {
// The aliases are function types, so these lines declare functions. The tests pass their addresses
// to kt::AllBodies, which runs them beside the kernel's own bodies.
ZStereoPanFKernel StereoPanF;
ZStereoPanDKernel StereoPanD;
ZStereoPanRampFKernel StereoPanRampF;
ZStereoPanRampDKernel StereoPanRampD;
ZStereoPanLawFKernel StereoPanLawF, StereoPanWidthF;
ZStereoPanLawDKernel StereoPanLawD, StereoPanWidthD;
ZStereoPanLawRampFKernel StereoPanLawRampF;
ZStereoPanLawRampDKernel StereoPanLawRampD;
ZStereoWidthFKernel StereoWidthF;
ZStereoWidthDKernel StereoWidthD;
ZStereoWidthRampFKernel StereoWidthRampF;
ZStereoWidthRampDKernel StereoWidthRampD;
} // namespace kernels::avx512_emulated

namespace {

namespace emulated = kernels::avx512_emulated;

// A stereo block: inputs, per-frame gains and the outputs' prior contents.
template <class T> struct Block { std::vector<T> inLeft, inRight, gains, outLeft, outRight; };

// Fills all five arrays from one seeded generator, so the same arguments give the same block. The
// outputs get random contents too, which makes a body that ignores or misreads the add flag
// visible.
template <class T> Block<T> MakeBlock(int32_t count, uint32_t seed, bool smallIntegers) {
    std::mt19937 rng(seed);
    Block<T> b;
    // With smallIntegers the values are whole numbers from -8 to 8, since rng() % 17 gives 0 to
    // 16. Otherwise they are reals between -2 and 2.
    for (auto* v : {&b.inLeft, &b.inRight, &b.gains, &b.outLeft, &b.outRight}) {
        v->resize((size_t)count);
        for (T& x : *v)
            x = smallIntegers ? (T)((int)(rng() % 17) - 8)
                              : (T)std::uniform_real_distribution<double>(-2, 2)(rng);
    }
    // In the integer case the gains are replaced by 0.5 or 2. Powers of two keep the products
    // exact, which the equality checks in ExpectPan depend on.
    for (T& g : b.gains)
        g = smallIntegers ? (T)(rng() % 2 ? 0.5 : 2) : g;
    return b;
}

// The four coefficients applied to one frame, as exact small numbers allow.
struct PanCase {
    // The coefficient names read from input to output: rl is the share of the right input in the
    // left output. The gain is already multiplied in.
    double gain, pan, ll, rl, lr, rr;
};
const PanCase kPanCases[] = {
    {1, 0, 1, 0, 0, 1},        {1, -1, 1, 1, 0, 0},  {1, 1, 0, 0, 1, 1},
    {1, -0.5, 1, 0.5, 0, 0.5}, {2, 0.5, 1, 0, 1, 2}, {0.5, -0.25, 0.5, 0.125, 0, 0.375},
};

// Recomputes each frame in double and demands equality after conversion to T, so it suits blocks
// made with smallIntegers. The in block supplies the outputs' old contents as well, so out must
// have started as a copy of it.
template <class T>
void ExpectPan(const Block<T>& in, const Block<T>& out, const PanCase& c, bool add, bool gains, double scale,
               const std::string& label) {
    for (size_t i = 0; i < in.inLeft.size(); ++i) {
        const double g = gains ? in.gains[i] : 1;
        const double l = in.inLeft[i] * g, r = in.inRight[i] * g;
        // The scale applies to the panned value before the old output is added, so the old output
        // itself is never scaled.
        const double yl = (c.ll * l + c.rl * r) * scale, yr = (c.lr * l + c.rr * r) * scale;
        ASSERT_EQ(out.outLeft[i], (T)(add ? in.outLeft[i] + yl : yl)) << label << " frame " << i;
        ASSERT_EQ(out.outRight[i], (T)(add ? in.outRight[i] + yr : yr)) << label << " frame " << i;
    }
}

TEST(StereoPan, CoefficientsByTheSignOfPanInEveryLoopAndBody) {
    for (const PanCase& c : kPanCases) {
        for (auto& b : kt::AllBodies(StereoPanF, &emulated::StereoPanF)) {
            for (bool gains : {false, true}) {
                // ExpectPan takes add as a bool, so the value 2 checks that any non-zero flag
                // means adding and not just 1.
                for (uint8_t add : {0, 1, 2}) {
                    const Block<float> in = MakeBlock<float>(37, 5, true);
                    Block<float> out = in;
                    // A null gains pointer stands for a gain of 1 on each frame, matching the g
                    // that ExpectPan then uses.
                    b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 37,
                           (float)c.gain, (float)c.pan, add, gains ? in.gains.data() : nullptr);
                    ExpectPan(in, out, c, add, gains, 1, "StereoPanF " + b.label);
                }
            }
        }
        for (auto& b : kt::AllBodies(StereoPanD, &emulated::StereoPanD)) {
            const Block<double> in = MakeBlock<double>(37, 6, true);
            Block<double> out = in;
            b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 37, c.gain,
                   c.pan, 1, in.gains.data());
            ExpectPan(in, out, c, true, true, 1, "StereoPanD " + b.label);
        }
    }
}

TEST(StereoPan, LawScalesTowardsTheEdges) {
    struct LawCase {
        double pan, scale;
    };
    // The scales fit 1 - |pan| * (1 - law) for the law of 0.5 passed below: pan 0.5 gives 1 - 0.5
    // * 0.5 = 0.75, and the edges give 0.5. The first element names its type so that the others
    // can be plain braces.
    for (auto [pan, scale] : {LawCase{0, 1}, {-1, 0.5}, {1, 0.5}, {0.5, 0.75}, {-0.5, 0.75}}) {
        PanCase c = kPanCases[0];
        for (const PanCase& k : kPanCases) {
            // Only rows with gain 1 are usable, because the law kernels are called with gain 1.
            // This finds pan 0, -1, 1 and -0.5.
            if (k.gain == 1 && k.pan == pan) c = k;
        }
        // The table has pan 0.5 with gain 2 only, so the row is written out here with that row's
        // coefficients halved.
        if (pan == 0.5) c = {1, 0.5, 0.5, 0, 0.5, 1};
        for (auto& b : kt::AllBodies(StereoPanLawF, &emulated::StereoPanLawF)) {
            const Block<float> in = MakeBlock<float>(21, 8, true);
            Block<float> out = in;
            b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 21, 1.0f,
                   (float)pan, 0.5f, 0, nullptr);
            ExpectPan(in, out, c, false, false, scale, "StereoPanLawF " + b.label);
        }
        for (auto& b : kt::AllBodies(StereoPanLawD, &emulated::StereoPanLawD)) {
            const Block<double> in = MakeBlock<double>(21, 9, true);
            Block<double> out = in;
            b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 21, 1.0, pan,
                   0.5, 1, in.gains.data());
            // With add and gains on, this also shows that the law scales the new signal and leaves
            // the old output alone.
            ExpectPan(in, out, c, true, true, scale, "StereoPanLawD " + b.label);
        }
    }
}

// Width 0 folds to mono at constant power, -1 exchanges the channels, 1 is
// the plain pan; within the reciprocal square root estimate's error.
TEST(StereoPan, WidthMatrixAheadOfThePan) {
    const Block<float> in = MakeBlock<float>(29, 10, false);
    for (auto& b : kt::AllBodies(StereoPanWidthF, &emulated::StereoPanWidthF)) {
        Block<float> out = in, pan = in;
        // The three numbers after the count are gain, pan and width. With add at 0 the old
        // contents of out do not matter, so out is reused by the next call without a reset.
        b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 29, 1, 0, 0, 0,
               nullptr);
        for (size_t i = 0; i < 29; ++i) {
            // Each side gets the sum times the square root of 0.5: two inputs of 1 give about
            // 1.414, where a plain average would give 1.
            const double mono = (in.inLeft[i] + in.inRight[i]) * std::sqrt(0.5);
            EXPECT_NEAR(out.outLeft[i], mono, 4e-6) << b.label << " " << i;
            EXPECT_NEAR(out.outRight[i], mono, 4e-6) << b.label << " " << i;
        }
        b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 29, 1, 0, -1, 0,
               nullptr);
        for (size_t i = 0; i < 29; ++i) {
            EXPECT_NEAR(out.outLeft[i], in.inRight[i], 4e-6) << b.label << " " << i;
            EXPECT_NEAR(out.outRight[i], in.inLeft[i], 4e-6) << b.label << " " << i;
        }
        // The next call adds, so out must again hold the same prior contents as pan for the two
        // results to be comparable.
        out = in;
        b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 29, 0.75f,
               -0.25f, 1, 1, in.gains.data());
        // At width 1 the width stage should change nothing, so the plain pan kernel with the same
        // gain, pan and gains serves as the reference.
        StereoPanF(pan.outLeft.data(), pan.outRight.data(), in.inLeft.data(), in.inRight.data(), 29, 0.75f,
                   -0.25f, 1, in.gains.data());
        for (size_t i = 0; i < 29; ++i) {
            EXPECT_NEAR(out.outLeft[i], pan.outLeft[i], 1e-5) << b.label << " " << i;
            EXPECT_NEAR(out.outRight[i], pan.outRight[i], 1e-5) << b.label << " " << i;
        }
    }
    const Block<double> ind = MakeBlock<double>(29, 11, false);
    for (auto& b : kt::AllBodies(StereoPanWidthD, &emulated::StereoPanWidthD)) {
        Block<double> out = ind;
        b.body(out.outLeft.data(), out.outRight.data(), ind.inLeft.data(), ind.inRight.data(), 29, 1, 0, 0, 0,
               nullptr);
        for (size_t i = 0; i < 29; ++i) {
            const double mono = (ind.inLeft[i] + ind.inRight[i]) * std::sqrt(0.5);
            // The tolerance is far wider than double rounding needs, so a double body may also
            // carry the error of an estimate.
            EXPECT_NEAR(out.outLeft[i], mono, 1e-6) << b.label << " " << i;
            EXPECT_NEAR(out.outRight[i], mono, 1e-6) << b.label << " " << i;
        }
    }
}

// A ramp recomputes the coefficients (the row too) per frame from running
// values summed by addition: each frame equals the fixed pan of one frame at
// those values, and with steps of 0 the whole block equals the fixed pan.
TEST(StereoPan, RampsRecomputeEveryFrame) {
    const Block<float> in = MakeBlock<float>(40, 12, false);
    auto ramps = kt::AllBodies(StereoPanRampF, &emulated::StereoPanRampF);
    auto fixed = kt::AllBodies(StereoPanF, &emulated::StereoPanF);
    // Ramp and fixed bodies are paired by index, so both lists must have the same length and the
    // same order.
    ASSERT_EQ(ramps.size(), fixed.size());
    for (size_t k = 0; k < ramps.size(); ++k) {
        Block<float> out = in, ref = in;
        // The arguments run gain, gain step, pan, pan step. Pan climbs from -0.6 by 0.03 and
        // changes sign near frame 20 of 40, so one block uses both forms of the coefficients.
        ramps[k].body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 40, 0.5f,
                      0.01f, -0.6f, 0.03f, 1, in.gains.data());
        float gain = 0.5f, pan = -0.6f;
        for (int32_t i = 0; i < 40; ++i) {
            // A count of 1 makes the fixed kernel handle a single frame. Frame 0 uses the start
            // values, as the steps are added after the call.
            fixed[k].body(&ref.outLeft[(size_t)i], &ref.outRight[(size_t)i], &in.inLeft[(size_t)i],
                          &in.inRight[(size_t)i], 1, gain, pan, 1, &in.gains[(size_t)i]);
            // The values must be summed step by step in float. Computing 0.5f + i * 0.01f would
            // round differently, and the equality checks below could fail.
            gain = gain + 0.01f;
            pan = pan + 0.03f;
        }
        EXPECT_EQ(out.outLeft, ref.outLeft) << ramps[k].label;
        EXPECT_EQ(out.outRight, ref.outRight) << ramps[k].label;
    }
    const Block<double> ind = MakeBlock<double>(40, 13, false);
    auto rampsD = kt::AllBodies(StereoPanRampD, &emulated::StereoPanRampD);
    auto fixedD = kt::AllBodies(StereoPanD, &emulated::StereoPanD);
    for (size_t k = 0; k < rampsD.size(); ++k) {
        for (uint8_t add : {0, 1}) {
            Block<double> out = ind, ref = ind;
            // Both steps are 0, so the coefficients never change and one fixed call over the whole
            // block is the reference, without a loop over frames.
            rampsD[k].body(out.outLeft.data(), out.outRight.data(), ind.inLeft.data(), ind.inRight.data(), 40,
                           0.7, 0, -0.3, 0, add, nullptr);
            fixedD[k].body(ref.outLeft.data(), ref.outRight.data(), ind.inLeft.data(), ind.inRight.data(), 40,
                           0.7, -0.3, add, nullptr);
            EXPECT_EQ(out.outLeft, ref.outLeft) << rampsD[k].label;
            EXPECT_EQ(out.outRight, ref.outRight) << rampsD[k].label;
        }
    }
}

// Every pan kernel and loop: each wide body against the generic one, in place
// as into separate outputs, and a count of 0 or below touches nothing.
template <class T, class Kernel, class Call>
void CompareStereoBodies(const ZKernel<Kernel>& kernel, Kernel* emulatedBody, double tolerance, Call call) {
    // The first body in this list is the reference for the others, so the order in which
    // kt::AllBodies returns them matters.
    const auto bodies = kt::AllBodies(kernel, emulatedBody);
    // The counts lie on both sides of 8 and include 64, a whole number of vectors at widths up to
    // 16, and 31 and 100, which leave remainders.
    for (int32_t count : {1, 7, 8, 9, 31, 64, 100}) {
        for (bool gains : {false, true}) {
            for (uint8_t add : {0, 1}) {
                // The seed depends on count and add but not on gains, so the runs with and without
                // gains see the same samples.
                const Block<T> in = MakeBlock<T>(count, (uint32_t)count * 3u + add, false);
                const T* g = gains ? in.gains.data() : nullptr;
                Block<T> ref = in;
                call(bodies[0].body, ref.outLeft.data(), ref.outRight.data(), in.inLeft.data(),
                     in.inRight.data(), count, add, g);
                // The reference body takes part as well: its comparison with itself is trivial,
                // but its in-place behaviour still has to be checked.
                for (auto& b : bodies) {
                    Block<T> out = in;
                    call(b.body, out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(),
                         count, add, g);
                    for (size_t i = 0; i < (size_t)count; ++i) {
                        ASSERT_NEAR(out.outLeft[i], ref.outLeft[i], tolerance)
                            << kernel.Name() << " " << b.label;
                        ASSERT_NEAR(out.outRight[i], ref.outRight[i], tolerance)
                            << kernel.Name() << " " << b.label;
                    }
                    // In place: the outputs are the inputs (their prior
                    // contents are what add adds to).
                    Block<T> inPlace = in;
                    // In an in-place call the inputs are also the prior outputs. Starting from the
                    // old output contents makes the separate run below add to the same values, so
                    // the two results can match with add on.
                    inPlace.inLeft = in.outLeft;
                    inPlace.inRight = in.outRight;
                    Block<T> separate = inPlace;
                    // The separate run has to come first, because the in-place call overwrites the
                    // inputs that both share.
                    call(b.body, separate.outLeft.data(), separate.outRight.data(), inPlace.inLeft.data(),
                         inPlace.inRight.data(), count, add, g);
                    call(b.body, inPlace.inLeft.data(), inPlace.inRight.data(), inPlace.inLeft.data(),
                         inPlace.inRight.data(), count, add, g);
                    // The same body with the same values must give equal results, with no
                    // tolerance. As an output can depend on both inputs, storing one channel
                    // before the other is computed from it would show up here.
                    EXPECT_EQ(inPlace.inLeft, separate.outLeft)
                        << kernel.Name() << " " << b.label << " in place";
                    EXPECT_EQ(inPlace.inRight, separate.outRight)
                        << kernel.Name() << " " << b.label << " in place";
                }
            }
        }
    }
    // The arrays hold 4 frames and add is on, so a body that handles a frame in spite of a count
    // of 0 or -5 would normally change the outputs.
    for (auto& b : bodies) {
        for (int32_t count : {0, -5}) {
            const Block<T> in = MakeBlock<T>(4, 1, false);
            Block<T> out = in;
            call(b.body, out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), count,
                 1, in.gains.data());
            EXPECT_EQ(out.outLeft, in.outLeft) << kernel.Name() << " " << b.label;
            EXPECT_EQ(out.outRight, in.outRight) << kernel.Name() << " " << b.label;
        }
    }
}

// Each lambda fixes the kernel's own parameters and forwards the rest, and takes the body as auto*
// because the signatures differ. The tolerances are absolute: 2e-6 for most float kernels, and
// 1e-12 or 1e-6 for double.
TEST(StereoPan, WideBodiesAgreeWithTheGenericOne) {
    CompareStereoBodies<float>(StereoPanF, &emulated::StereoPanF, 2e-6,
                               [](auto* body, float* ol, float* orr, const float* il, const float* ir,
                                  int32_t n, uint8_t add,
                                  const float* g) { body(ol, orr, il, ir, n, 0.8f, 0.3f, add, g); });
    CompareStereoBodies<double>(StereoPanD, &emulated::StereoPanD, 1e-12,
                                [](auto* body, double* ol, double* orr, const double* il, const double* ir,
                                   int32_t n, uint8_t add,
                                   const double* g) { body(ol, orr, il, ir, n, 0.8, -0.3, add, g); });
    // Pan starts at -0.2 and rises by 0.01, reaching zero near frame 20. Counts from 31 up
    // therefore cross the change of sign, while the shorter ones stay on the negative side.
    CompareStereoBodies<float>(
        StereoPanRampF, &emulated::StereoPanRampF, 2e-6,
        [](auto* body, float* ol, float* orr, const float* il, const float* ir, int32_t n, uint8_t add,
           const float* g) { body(ol, orr, il, ir, n, 0.8f, -0.001f, -0.2f, 0.01f, add, g); });
    CompareStereoBodies<double>(
        StereoPanRampD, &emulated::StereoPanRampD, 1e-6,
        [](auto* body, double* ol, double* orr, const double* il, const double* ir, int32_t n, uint8_t add,
           const double* g) { body(ol, orr, il, ir, n, 0.8, -0.001, -0.2, 0.01, add, g); });
    CompareStereoBodies<float>(StereoPanLawF, &emulated::StereoPanLawF, 2e-6,
                               [](auto* body, float* ol, float* orr, const float* il, const float* ir,
                                  int32_t n, uint8_t add,
                                  const float* g) { body(ol, orr, il, ir, n, 0.8f, -0.7f, 0.6f, add, g); });
    // The law is above 1 here and below 1 in the float call, and the pan has the opposite sign, so
    // the pair covers both sides of each.
    CompareStereoBodies<double>(StereoPanLawD, &emulated::StereoPanLawD, 1e-6,
                                [](auto* body, double* ol, double* orr, const double* il, const double* ir,
                                   int32_t n, uint8_t add,
                                   const double* g) { body(ol, orr, il, ir, n, 0.8, 0.7, 1.6, add, g); });
    // Gain, pan and law all ramp. Pan goes from -0.4 in steps of 0.01 and reaches zero near frame
    // 40, so the counts 64 and 100 cover both signs.
    CompareStereoBodies<float>(
        StereoPanLawRampF, &emulated::StereoPanLawRampF, 2e-6,
        [](auto* body, float* ol, float* orr, const float* il, const float* ir, int32_t n, uint8_t add,
           const float* g) { body(ol, orr, il, ir, n, 0.8f, 0.001f, -0.4f, 0.01f, 0.5f, 0.002f, add, g); });
    CompareStereoBodies<double>(
        StereoPanLawRampD, &emulated::StereoPanLawRampD, 1e-6,
        [](auto* body, double* ol, double* orr, const double* il, const double* ir, int32_t n, uint8_t add,
           const double* g) { body(ol, orr, il, ir, n, 0.8, 0.001, -0.4, 0.01, 0.5, 0.002, add, g); });
    // The estimate differs between processors (and may be exact on the
    // emulation layer): about 22 bits.
    CompareStereoBodies<float>(StereoPanWidthF, &emulated::StereoPanWidthF, 8e-6,
                               [](auto* body, float* ol, float* orr, const float* il, const float* ir,
                                  int32_t n, uint8_t add,
                                  const float* g) { body(ol, orr, il, ir, n, 0.9f, 0.2f, 0.4f, add, g); });
    // A width of 1.7 lies beyond the plain pan at 1, while the float call uses 0.4, between mono
    // and plain.
    CompareStereoBodies<double>(StereoPanWidthD, &emulated::StereoPanWidthD, 1e-6,
                                [](auto* body, double* ol, double* orr, const double* il, const double* ir,
                                   int32_t n, uint8_t add,
                                   const double* g) { body(ol, orr, il, ir, n, 0.9, -0.2, 1.7, add, g); });
}

// The width kernels share the comparison (no add flag, no gains).
TEST(StereoWidth, WideBodiesAgreeWithTheGenericOne) {
    // The lambdas drop the add flag and the gains. The comparison still loops over both, which
    // here merely repeats the run, with other samples when add differs.
    for (uint8_t normalise : {0, 1}) {
        CompareStereoBodies<float>(StereoWidthF, &emulated::StereoWidthF, 8e-6,
                                   [normalise](auto* body, float* ol, float* orr, const float* il,
                                               const float* ir, int32_t n, uint8_t,
                                               const float*) { body(ol, orr, il, ir, n, 0.3f, normalise); });
        CompareStereoBodies<double>(StereoWidthD, &emulated::StereoWidthD, 1e-12,
                                    [normalise](auto* body, double* ol, double* orr, const double* il,
                                                const double* ir, int32_t n, uint8_t,
                                                const double*) { body(ol, orr, il, ir, n, 1.8, normalise); });
        // The width runs from -1 in steps of 0.02, so a block of 100 frames goes from exchanged
        // channels through mono at frame 50 to 0.98.
        CompareStereoBodies<float>(
            StereoWidthRampF, &emulated::StereoWidthRampF, 2e-6,
            [normalise](auto* body, float* ol, float* orr, const float* il, const float* ir, int32_t n,
                        uint8_t, const float*) { body(ol, orr, il, ir, n, -1.0, 0.02, normalise); });
        // The width falls from 2 by 0.03 a frame, passing 1 after frame 33 and 0 after frame 66,
        // and ends at -0.97 in the longest block.
        CompareStereoBodies<double>(
            StereoWidthRampD, &emulated::StereoWidthRampD, 1e-12,
            [normalise](auto* body, double* ol, double* orr, const double* il, const double* ir, int32_t n,
                        uint8_t, const double*) { body(ol, orr, il, ir, n, 2.0, -0.03, normalise); });
    }
}

// Width exactly 1: the fixed kernels copy bit for bit, and write nothing
// where an output is its input (the pages are read-only here).
TEST(StereoWidth, WidthOneCopiesAndLeavesInPlaceArraysAlone) {
    const long page = sysconf(_SC_PAGESIZE);
    for (auto& b : kt::AllBodies(StereoWidthF, &emulated::StereoWidthF)) {
        std::mt19937 rng(3);
        std::vector<float> left(50), right(50), outLeft(50), outRight(50);
        for (size_t i = 0; i < 50; ++i) {
            left[i] = kt::AwkwardValue<float>(rng, 40);
            right[i] = kt::AwkwardValue<float>(rng, 40);
        }
        // At width 1 the normalise flag must make no difference. The bytes are compared because ==
        // would reject equal NaNs and accept a zero of the wrong sign.
        for (uint8_t normalise : {0, 1}) {
            b.body(outLeft.data(), outRight.data(), left.data(), right.data(), 50, 1.0f, normalise);
            EXPECT_EQ(std::memcmp(outLeft.data(), left.data(), sizeof(float) * 50), 0) << b.label;
            EXPECT_EQ(std::memcmp(outRight.data(), right.data(), sizeof(float) * 50), 0) << b.label;
        }
        void* block = mmap(nullptr, (size_t)page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(block, MAP_FAILED);
        float* readOnly = (float*)block;
        std::memcpy(readOnly, left.data(), sizeof(float) * 50);
        // The right channel starts at float 64, clear of the 50 floats of the left one. Together
        // they take 456 bytes and fit in one page.
        std::memcpy(readOnly + 64, right.data(), sizeof(float) * 50);
        // The samples must be copied in before this call. Afterwards any store to the page faults,
        // even one that would write back the same value.
        mprotect(block, (size_t)page, PROT_READ);
        b.body(readOnly, readOnly + 64, readOnly, readOnly + 64, 50, 1.0f, 1);
        munmap(block, (size_t)page);
    }
    for (auto& b : kt::AllBodies(StereoWidthD, &emulated::StereoWidthD)) {
        // The -0.0 and the NaN are there for the byte comparison: a body that computed the copy
        // arithmetically could change their bits.
        std::vector<double> left = {1, -0.0, 3}, right = {4, 5, NAN}, outLeft(3), outRight(3);
        b.body(outLeft.data(), outRight.data(), left.data(), right.data(), 3, 1.0, 0);
        EXPECT_EQ(std::memcmp(outLeft.data(), left.data(), sizeof(double) * 3), 0) << b.label;
        EXPECT_EQ(std::memcmp(outRight.data(), right.data(), sizeof(double) * 3), 0) << b.label;
    }
}

TEST(StereoWidth, MonoExchangeAndRamps) {
    const Block<float> in = MakeBlock<float>(27, 14, true);
    for (auto& b : kt::AllBodies(StereoWidthF, &emulated::StereoWidthF)) {
        Block<float> out = in;
        b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 27, 0.0f, 0);
        for (size_t i = 0; i < 27; ++i) {
            // Without normalising, width 0 gives the plain average: inputs of 3 and 5 give 4 on
            // both sides. Halving a sum of small integers is exact, so equality holds.
            EXPECT_EQ(out.outLeft[i], (in.inLeft[i] + in.inRight[i]) / 2) << b.label;
            EXPECT_EQ(out.outRight[i], (in.inLeft[i] + in.inRight[i]) / 2) << b.label;
        }
        b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 27, 0.0f, 1);
        for (size_t i = 0; i < 27; ++i)
            EXPECT_NEAR(out.outLeft[i], (in.inLeft[i] + in.inRight[i]) * std::sqrt(0.5), 1e-5) << b.label;
        b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 27, -1.0f, 0);
        EXPECT_EQ(out.outLeft, in.inRight) << b.label;
        EXPECT_EQ(out.outRight, in.inLeft) << b.label;
    }
    for (auto& b : kt::AllBodies(StereoWidthRampF, &emulated::StereoWidthRampF)) {
        Block<float> out = in;
        // A ramp that starts at 1 with a step of 0 must return the inputs' values, compared here
        // with == and not as bytes.
        b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 27, 1.0, 0.0, 1);
        EXPECT_EQ(out.outLeft, in.inLeft) << b.label;
        EXPECT_EQ(out.outRight, in.inRight) << b.label;
        // From -1 to 1 in steps of 0.25: mono at the middle frame.
        b.body(out.outLeft.data(), out.outRight.data(), in.inLeft.data(), in.inRight.data(), 9, -1.0, 0.25,
               0);
        // Steps of 0.25 are exact in binary, so the width is exactly -1 at frame 0, -1 + 4 * 0.25
        // = 0 at frame 4 and 1 at frame 8. The results can thus be compared without a tolerance.
        EXPECT_EQ(out.outLeft[0], in.inRight[0]) << b.label;
        EXPECT_EQ(out.outLeft[4], out.outRight[4]) << b.label;
        EXPECT_EQ(out.outLeft[4], (in.inLeft[4] + in.inRight[4]) / 2) << b.label;
        EXPECT_EQ(out.outRight[8], in.inRight[8]) << b.label;
    }
}

} // namespace
