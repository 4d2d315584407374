// Biquad cascades: their grouping and pairing pinned against one another,
// every body against a long-double series of sections, and (through
// filter_reference_check.py) against scipy's sosfilt and sosfreqz; the
// feedback sign once against sox's biquad effect.

#include "dsp/filters/ZBiquadCascades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/filters/ZFilterSections.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/support/TempFolder.h"

namespace kernels::avx512_emulated {
// Runs random filter cascades through the bodies of the cascade kernels and checks outputs and
// states: bit for bit where two runs must do the same arithmetic, within a tolerance against long
// double, scipy or sox. Cascade hides whether a kernel takes arrays or arrays of pointers, so the
// tests loop over lists of kernels and call them alike. A run changes its states and can set
// CascadeState in its sections, so runs to be compared work on their own copies. State and
// sections must stay together from one call to the next. The scipy and sox tests are skipped where
// the tool is missing.
TZ_BIQUAD_CASCADE_KERNELS(TZ_BIQUAD_CASCADE_BODY)
}

namespace biquad_cascades_test {

namespace emulated = kernels::avx512_emulated;
using L = long double;

// Draws each section's poles as a conjugate pair of radius r and angle theta. The radius stays
// below 0.9, so every section is stable and its response dies away quickly.
std::vector<ZFilterSection> RandomSections(std::mt19937& rng, int32_t n) {
    std::uniform_real_distribution<double> unit(-1, 1), radius(0.2, 0.9), angle(0, 3.14159);
    std::vector<ZFilterSection> sections((size_t)n);
    for (ZFilterSection& f : sections) {
        const double r = radius(rng), theta = angle(rng);
        // Feedback is added, so the denominator is 1 - A1/z - A2/z^2. With r = 0.5 and theta = 0
        // this gives A1 = 1 and A2 = -0.25, a double pole at 0.5.
        f.A1 = 2 * r * std::cos(theta), f.A2 = -r * r;
        f.B0 = unit(rng), f.B1 = unit(rng), f.B2 = unit(rng);
        // Allows the section to be merged with its neighbour when a kernel is called with pairs
        // set; without it that option would not be exercised.
        f.CombineAllowed = 1;
    }
    return sections;
}

// The generator is shared by reference, so each call continues the sequence and a fixed seed
// repeats the whole test.
template <class T> std::vector<T> RandomSignal(std::mt19937& rng, int32_t n) {
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<T> v((size_t)n);
    for (T& e : v)
        e = (T)unit(rng);
    return v;
}

// The sections one after the other over the whole block, in long double.
template <class T>
std::vector<L> Series(const std::vector<ZFilterSection>& sections, const std::vector<T>& in) {
    // Widens the input once; each section then overwrites v with its output, which is the next
    // section's input.
    std::vector<L> v(in.begin(), in.end());
    for (const ZFilterSection& f : sections) {
        // Every section begins with an empty history, as a kernel does with fresh states.
        L x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (L& e : v) {
            const L y = f.B0 * e + f.B1 * x1 + f.B2 * x2 + f.A1 * y1 + f.A2 * y2;
            // The older value moves first, or x2 and y2 would receive the new sample. e still
            // holds the input here, so it may be overwritten only afterwards.
            x2 = x1, x1 = e, y2 = y1, y1 = y;
            e = y;
        }
    }
    return v;
}

// One of the eight kernels, called the same way whatever its layout.
template <class T> struct Cascade {
    // Kernel name, a space, then the body's label; the twin test splits it at the first space.
    std::string label;
    // Tells which of the two signatures body really has, so it must match the kernel the pointer
    // came from.
    bool indirect;
    // Function pointer with its type erased, so that both layouts fit in one list. It has to be
    // cast back to its exact type before the call.
    void* body;
    // The section count n is passed apart from the vectors, which lets a test ask for 0 or -2
    // sections while the vectors hold three. in and out may be the same array.
    void operator()(std::vector<ZFilterSection>& sections, std::vector<ZSectionState>& states, int32_t n,
                    const T* in, T* out, int32_t count, bool pairs) const {
        if (!indirect) {
            using F = void(ZFilterSection*, ZSectionState*, int32_t, const T*, T*, int32_t, uint8_t);
            ((F*)body)(sections.data(), states.data(), n, in, out, count, pairs);
            return;
        }
        // The pointer lists are rebuilt for each call but point into the caller's vectors, so
        // changes to states and sections reach the caller just as in the direct layout.
        std::vector<ZFilterSection*> sp;
        std::vector<ZSectionState*> st;
        for (size_t k = 0; k < sections.size(); ++k)
            sp.push_back(&sections[k]), st.push_back(&states[k]);
        using F =
            void(ZFilterSection* const*, ZSectionState* const*, int32_t, const T*, T*, int32_t, uint8_t);
        ((F*)body)(sp.data(), st.data(), n, in, out, count, pairs);
    }
};

template <class T, class F>
void AddBodies(std::vector<Cascade<T>>& out, const ZKernel<F>& kernel, F* emulatedBody, bool indirect) {
    // Adds one entry for each body that AllBodies returns, the emulated AVX-512 one being handed
    // in because it is not part of the kernel object.
    for (const auto& b : kt::AllBodies(kernel, emulatedBody))
        out.push_back({std::string(kernel.Name()) + " " + b.label, indirect, (void*)b.body});
}

// T appears only in the return type, so callers must name it. Only the float and double
// specialisations below have a definition.
template <class T> std::vector<Cascade<T>> PerSampleKernels();
template <class T> std::vector<Cascade<T>> BlockedKernels();
template <> std::vector<Cascade<float>> PerSampleKernels() {
    std::vector<Cascade<float>> v;
    AddBodies(v, ProcessCascadeF, &emulated::ProcessCascadeF, false);
    AddBodies(v, ProcessCascadeIndirectF, &emulated::ProcessCascadeIndirectF, true);
    return v;
}
template <> std::vector<Cascade<double>> PerSampleKernels() {
    std::vector<Cascade<double>> v;
    AddBodies(v, ProcessCascadeD, &emulated::ProcessCascadeD, false);
    AddBodies(v, ProcessCascadeIndirectD, &emulated::ProcessCascadeIndirectD, true);
    return v;
}
// The blocked kernels take samples in groups of four and leave the rest to the per-sample kernel
// of the same layout; the order of the two lists, direct then indirect, is the same.
template <> std::vector<Cascade<float>> BlockedKernels() {
    std::vector<Cascade<float>> v;
    AddBodies(v, ProcessCascadeBlocksF, &emulated::ProcessCascadeBlocksF, false);
    AddBodies(v, ProcessCascadeIndirectBlocksF, &emulated::ProcessCascadeIndirectBlocksF, true);
    return v;
}
template <> std::vector<Cascade<double>> BlockedKernels() {
    std::vector<Cascade<double>> v;
    AddBodies(v, ProcessCascadeBlocksD, &emulated::ProcessCascadeBlocksD, false);
    AddBodies(v, ProcessCascadeIndirectBlocksD, &emulated::ProcessCascadeIndirectBlocksD, true);
    return v;
}
template <class T> std::vector<Cascade<T>> AllKernels() {
    std::vector<Cascade<T>> v = PerSampleKernels<T>(), b = BlockedKernels<T>();
    v.insert(v.end(), b.begin(), b.end());
    return v;
}

// Float kernels round the signal to float between groups of four sections
// (the later groups filter the output in place), and the sections after
// that amplify the rounding.
template <class T> double FloatTolerance(int32_t sections) {
    // Doubles are not narrowed between groups, so one bound serves every section count.
    if (sizeof(T) == 8) return 1e-11;
    // Five sections are the first count to need a second group, and so the first where a rounded
    // signal is filtered again.
    return sections > 4 ? 3e-5 : 1e-6;
}

template <class T> void FollowsTheSeries() {
    std::mt19937 rng(41);
    for (const auto& kernel : AllKernels<T>()) {
        // From 1 to 8 sections covers each partial group of four, a full one, and a full one
        // followed by each possible remainder.
        for (int32_t n = 1; n <= 8; ++n) {
            for (bool pairs : {false, true}) {
                // For the blocked kernels 5 is too short to block at all, 8 is two whole groups of
                // samples, 11 leaves three over, and 600 is a long run.
                for (int32_t count : {5, 8, 11, 600}) {
                    // Fresh sections and states for each run, since a paired run leaves a
                    // CascadeState behind that would carry over into the next one.
                    std::vector<ZFilterSection> sections = RandomSections(rng, n);
                    std::vector<ZSectionState> states((size_t)n);
                    const std::vector<T> in = RandomSignal<T>(rng, count);
                    const std::vector<L> want = Series(sections, in);
                    // The sections may amplify, so the error allowed grows with the largest
                    // expected sample but never drops below the plain tolerance. Five float
                    // sections peaking at 20 are allowed 20 * 3e-5 = 6e-4.
                    L scale = 1;
                    for (L w : want)
                        scale = std::max(scale, std::fabs(w));
                    std::vector<T> out(in.size());
                    kernel(sections, states, n, in.data(), out.data(), count, pairs);
                    const double tolerance = FloatTolerance<T>(n) * (double)scale;
                    for (int32_t i = 0; i < count; ++i)
                        ASSERT_NEAR(out[i], (double)want[i], tolerance)
                            << kernel.label << " sections " << n << " pairs " << pairs << " count " << count;
                }
            }
        }
    }
}

TEST(BiquadCascades, EveryKernelAndBodyFollowsTheSectionsInSeries) {
    FollowsTheSeries<float>();
    FollowsTheSeries<double>();
}

// Results of two runs bit for bit, states included.
template <class T>
void ExpectSame(const std::vector<T>& a, const std::vector<T>& b, const std::vector<ZSectionState>& sa,
                const std::vector<ZSectionState>& sb, const std::string& what) {
    // FirstDifferenceAt gives -1 when nothing differs. A failed ASSERT leaves only this helper;
    // the calling test goes on with its next case.
    ASSERT_EQ(kt::FirstDifferenceAt(a.data(), b), -1) << what;
    ASSERT_EQ(sa.size(), sb.size());
    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 would count as different.
    for (size_t k = 0; k < sa.size(); ++k)
        EXPECT_EQ(std::memcmp(&sa[k], &sb[k], sizeof(ZSectionState)), 0) << what << " state " << k;
}

// Groups of four, pairs within them: N sections give what the groups give
// one after the other, the later ones in place.
TEST(BiquadCascades, PerSampleKernelsTakeGroupsOfFourWithTheirPairs) {
    std::mt19937 rng(5);
    for (const auto& kernel : PerSampleKernels<double>()) {
        // 2 and 4 fit in one group, 5 to 7 leave one to three sections over, and 9 needs three
        // groups.
        for (int32_t n : {2, 4, 5, 6, 7, 9}) {
            for (bool pairs : {false, true}) {
                const std::vector<ZFilterSection> sections = RandomSections(rng, n);
                const std::vector<double> in = RandomSignal<double>(rng, 37);
                std::vector<ZFilterSection> one = sections, split = sections;
                std::vector<ZSectionState> s1((size_t)n), s2((size_t)n);
                std::vector<double> a(in.size()), b(in.size());
                kernel(one, s1, n, in.data(), a.data(), 37, pairs);
                // The same groups by hand: 4 (or 2 + 2 for pairs, which pair
                // the same), then what is left, each from the last output.
                std::vector<double> current = in;
                // With n = 9 the groups start at 0, 4 and 8 and hold 4, 4 and 1 sections. Starting
                // at multiples of four also keeps the pairs (0, 1), (2, 3) and so on the same as
                // in the single call.
                for (int32_t first = 0; first < n; first += 4) {
                    const int32_t size = std::min(4, n - first);
                    std::vector<ZFilterSection> group(split.begin() + first, split.begin() + first + size);
                    std::vector<ZSectionState> groupStates(s2.begin() + first, s2.begin() + first + size);
                    kernel(group, groupStates, size, current.data(), b.data(), 37, pairs);
                    // The group ran on copies of its states, so they go back to their place in s2
                    // to be compared with s1.
                    std::copy(groupStates.begin(), groupStates.end(), s2.begin() + first);
                    // The output becomes the next group's input. The last group leaves the final
                    // result in b.
                    current = b;
                }
                ExpectSame(a, b, s1, s2, kernel.label + " n=" + std::to_string(n));
            }
        }
    }
    // One section: the section kernel exactly, with or without the option.
    for (const auto& b : kt::AllBodies(ProcessCascadeF, &emulated::ProcessCascadeF)) {
        std::vector<ZFilterSection> f = RandomSections(rng, 1), g = f;
        ZSectionState s1, s2;
        const std::vector<float> in = RandomSignal<float>(rng, 29);
        std::vector<float> x(29), y(29);
        b.body(f.data(), &s1, 1, in.data(), x.data(), 29, 1);
        ProcessSectionF(&g[0], &s2, in.data(), y.data(), 29);
        EXPECT_EQ(kt::FirstDifferenceAt(x.data(), y), -1) << b.label;
    }
}

// Pairs (0, 1) and (2, 3) run through FourthOrderStep on the pair's states.
TEST(BiquadCascades, PairsRunAsFourthOrderSections) {
    std::mt19937 rng(8);
    for (const auto& b : kt::AllBodies(ProcessCascadeD, &emulated::ProcessCascadeD)) {
        // The kernel gets sections, while mine stays untouched for building the expected
        // fourth-order sections.
        std::vector<ZFilterSection> sections = RandomSections(rng, 4), mine = sections;
        // The values 1 to 4 would show up in the output if the kernel kept them, as the expected
        // run starts from fresh states.
        std::vector<ZSectionState> states(4, ZSectionState{1, 2, 3, 4});
        const std::vector<double> in = RandomSignal<double>(rng, 20);
        std::vector<double> out(20);
        b.body(sections.data(), states.data(), 4, in.data(), out.data(), 20, 1);
        // First use of a pair zeroes its states.
        ZFourthOrderSection p, q;
        CombineSecondOrderSections(&p, &mine[0], &mine[1]);
        CombineSecondOrderSections(&q, &mine[2], &mine[3]);
        ZFourthOrderState sp, sq;
        // The inner call runs first, so a sample passes through pair (0, 1) and its result through
        // pair (2, 3). The comparison is exact, which requires the kernel to do the same
        // operations in the same order.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(out[i], FourthOrderStep(&q, &sq, FourthOrderStep(&p, &sp, in[i])))
                << b.label << " " << i;
        // A pair's history is scattered over its two sections' states: the first holds delays 1
        // and 2, the second delays 3 and 4, which appear there as its own 1 and 2.
        EXPECT_EQ(states[0].X1, sp.X1);
        EXPECT_EQ(states[0].Y2, sp.Y2);
        EXPECT_EQ(states[1].X1, sp.X3);
        EXPECT_EQ(states[1].Y2, sp.Y4);
        EXPECT_EQ(states[3].Y1, sq.Y3);
        // The combined section hangs on the first section of the pair; the second one's pointer
        // stays null.
        ASSERT_NE(sections[0].CascadeState, nullptr);
        EXPECT_EQ(sections[1].CascadeState, nullptr);
        // Gathering the scattered states again goes on exactly.
        std::vector<double> more(20);
        b.body(sections.data(), states.data(), 4, in.data(), more.data(), 20, 1);
        // sp and sq are not reset, so these are samples 21 to 40 of one run. The input repeats but
        // the expected values differ, because the history has moved on.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(more[i], FourthOrderStep(&q, &sq, FourthOrderStep(&p, &sp, in[i]))) << b.label;
    }
}

TEST(BiquadCascades, BlockedKernelsHandTheRestToTheirTwin) {
    std::mt19937 rng(13);
    for (const auto& kernel : BlockedKernels<float>()) {
        const bool indirect = kernel.indirect;
        for (bool pairs : {false, true}) {
            for (int32_t count : {7, 10, 600}) {
                // Five sections make one full group and a single one, so the handover is tested
                // for both.
                const std::vector<ZFilterSection> sections = RandomSections(rng, 5);
                const std::vector<float> in = RandomSignal<float>(rng, count);
                std::vector<ZFilterSection> a = sections, b = sections;
                std::vector<ZSectionState> sa(5), sb(5);
                std::vector<float> x(in.size()), y(in.size());
                kernel(a, sa, 5, in.data(), x.data(), count, pairs);
                // By hand: the whole groups blocked, the rest through the
                // per-sample kernel of the same body.
                const int32_t blocked = count >= 8 ? count & ~3 : 0;
                if (blocked) kernel(b, sb, 5, in.data(), y.data(), blocked, pairs);
                // Drops the kernel name, since blocked and per-sample kernels have different names
                // but share their body labels.
                const std::string body = kernel.label.substr(kernel.label.find(' ') + 1);
                for (const auto& twin : PerSampleKernels<float>()) {
                    // Layout and body must both match for the bits to agree. The twin gets the
                    // sections and states the blocked call has just used, so it continues from
                    // that history.
                    if (twin.indirect == indirect && twin.label.substr(twin.label.find(' ') + 1) == body)
                        twin(b, sb, 5, in.data() + blocked, y.data() + blocked, count - blocked, pairs);
                }
                ExpectSame(x, y, sa, sb, kernel.label + " count " + std::to_string(count));
            }
        }
    }
}

// Splitting a block into calls on group boundaries changes nothing.
TEST(BiquadCascades, SplitCallsGiveOneCallsResult) {
    std::mt19937 rng(19);
    for (const auto& kernel : AllKernels<double>()) {
        for (bool pairs : {false, true}) {
            const std::vector<ZFilterSection> sections = RandomSections(rng, 3);
            const std::vector<double> in = RandomSignal<double>(rng, 600);
            std::vector<ZFilterSection> a = sections, b = sections;
            std::vector<ZSectionState> sa(3), sb(3);
            std::vector<double> x(600), y(600);
            kernel(a, sa, 3, in.data(), x.data(), 600, pairs);
            // 256 and 344 are both multiples of four and at least 8, so no call leaves samples
            // over and the groups fall where they do in the single call. sb and the sections in b
            // carry the history across the split.
            kernel(b, sb, 3, in.data(), y.data(), 256, pairs);
            kernel(b, sb, 3, in.data() + 256, y.data() + 256, 344, pairs);
            ExpectSame(x, y, sa, sb, kernel.label);
        }
    }
}

TEST(BiquadCascades, EdgeCasesOfEveryKernel) {
    std::mt19937 rng(29);
    for (const auto& kernel : AllKernels<float>()) {
        std::vector<ZFilterSection> sections = RandomSections(rng, 3);
        std::vector<ZSectionState> states(3, ZSectionState{1, 2, 3, 4});
        const std::vector<float> in = RandomSignal<float>(rng, 12);
        // 9 serves as a mark that an untouched output element still holds.
        std::vector<float> out(12, 9.0f);
        // A count of 0 leaves the output and the states alone.
        kernel(sections, states, 3, in.data(), out.data(), 0, true);
        EXPECT_EQ(out[0], 9.0f) << kernel.label;
        EXPECT_EQ(states[2].X2, 4) << kernel.label;
        // With pairs requested but no samples to process, no combined section may be attached
        // either.
        EXPECT_EQ(sections[0].CascadeState, nullptr) << kernel.label;
        // No sections copies, in every form; in place nothing changes.
        for (int32_t none : {0, -2}) {
            std::vector<float> copy(12, 9.0f), same = in;
            kernel(sections, states, none, in.data(), copy.data(), 12, false);
            EXPECT_EQ(kt::FirstDifferenceAt(copy.data(), in), -1) << kernel.label;
            kernel(sections, states, none, same.data(), same.data(), 12, false);
            EXPECT_EQ(kt::FirstDifferenceAt(same.data(), in), -1) << kernel.label;
        }
        // Pass-through sections pass inputs within the limit unchanged,
        // paired or not, in place too.
        std::vector<ZFilterSection> pass(6);
        // Only B0 is nonzero, so each section computes y = x. Six sections give a group of four
        // and one of two, or three pairs.
        for (ZFilterSection& f : pass)
            f.B0 = 1, f.CombineAllowed = 1;
        std::vector<ZSectionState> passStates(6);
        // The states are kept from the unpaired run to the paired one; with no weight on past
        // samples they cannot alter the output.
        for (bool pairs : {false, true}) {
            std::vector<float> data = in;
            kernel(pass, passStates, 6, data.data(), data.data(), 12, pairs);
            EXPECT_EQ(kt::FirstDifferenceAt(data.data(), in), -1) << kernel.label << " pairs " << pairs;
        }
    }
    // A blocked kernel pairs only when the first section allows it, also
    // for the last samples.
    for (const auto& kernel : BlockedKernels<double>()) {
        std::vector<ZFilterSection> a = RandomSections(rng, 4);
        // Sections 1 to 3 still allow combining, so the first one alone must decide. Of the 11
        // samples, 8 go through the blocks and 3 through the per-sample twin, which must not pair
        // them either.
        a[0].CombineAllowed = 0;
        std::vector<ZFilterSection> b = a;
        std::vector<ZSectionState> sa(4), sb(4);
        const std::vector<double> in = RandomSignal<double>(rng, 11);
        std::vector<double> x(11), y(11);
        kernel(a, sa, 4, in.data(), x.data(), 11, true);
        kernel(b, sb, 4, in.data(), y.data(), 11, false);
        ExpectSame(x, y, sa, sb, kernel.label);
        // Equal results alone would not prove it, so this checks directly that no combined section
        // was made.
        EXPECT_EQ(a[0].CascadeState, nullptr) << kernel.label;
    }
}

// A label as one word.
std::string Word(std::string label) {
    // The header lines written below separate their fields with spaces, so a label containing one
    // would count as two fields.
    for (char& c : label) {
        if (c == ' ') c = '/';
    }
    return label;
}

// The eight kernels and every body against scipy.
TEST(BiquadCascades, MatchScipySosfiltAndSosfreqz) {
    // Prefers the system interpreter, because that is the one for which a distribution package
    // installs scipy; another python3 earlier in the path may lack it.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (std::system((python + " -c 'import scipy.signal' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-scipy missing";
    std::ostringstream out;
    auto line = [&](const auto& values) {
        char number[40];
        for (auto v : values) {
            // 17 significant digits bring a double back exactly when read. The longest such number
            // takes 24 characters, so 40 leave room for the space and the terminator.
            std::snprintf(number, sizeof number, "%.17g ", (double)v);
            out << number;
        }
        out << "\n";
    };
    auto coefficients = [&](const std::vector<ZFilterSection>& sections) {
        std::vector<double> c;
        // Writes five numbers per section, feedback mixed in with feedforward, and A1 and A2 in
        // the kernels' own sign, where feedback is added.
        for (const ZFilterSection& f : sections)
            c.insert(c.end(), {f.B0, f.A1, f.B1, f.A2, f.B2});
        line(c);
    };
    std::mt19937 rng(43);
    // sample is passed for its type alone, which a generic lambda cannot be given more simply; its
    // value is not used.
    auto add = [&](const auto& kernels, auto sample) {
        using T = decltype(sample);
        for (const auto& kernel : kernels) {
            for (int32_t n = 1; n <= 8; ++n) {
                for (bool pairs : {false, true}) {
                    std::vector<ZFilterSection> sections = RandomSections(rng, n);
                    // The coefficients are written after the run, so they are taken from a copy
                    // the kernel never touched.
                    const std::vector<ZFilterSection> original = sections;
                    std::vector<ZSectionState> states((size_t)n);
                    const std::vector<T> in = RandomSignal<T>(rng, 1000);
                    std::vector<T> y(in.size());
                    kernel(sections, states, n, in.data(), y.data(), 1000, pairs);
                    // Each record starts with a header that names the case and carries its own
                    // tolerance, followed by one line each for coefficients, input and output.
                    out << "## sosfilt " << Word(kernel.label) << "/n" << n << "/p" << pairs << " "
                        << (sizeof(T) == 4 ? FloatTolerance<T>(n) : 1e-10) << "\n";
                    coefficients(original);
                    line(in);
                    line(y);
                }
            }
        }
    };
    add(AllKernels<float>(), 0.0f);
    add(AllKernels<double>(), 0.0);
    // The transfer function: impulse responses of paired and single runs.
    for (const auto& kernel : BlockedKernels<double>()) {
        for (bool pairs : {false, true}) {
            std::vector<ZFilterSection> sections = RandomSections(rng, 6);
            const std::vector<ZFilterSection> original = sections;
            std::vector<ZSectionState> states(6);
            // Poles lie within radius 0.9, and 0.9^4096 is about 1e-187, so cutting the response
            // off after 4096 samples loses nothing measurable.
            std::vector<double> impulse(4096, 0.0), response(4096);
            impulse[0] = 1;
            kernel(sections, states, 6, impulse.data(), response.data(), 4096, pairs);
            out << "## sosfreqz " << Word(kernel.label) << "/p" << pairs << " 1e-10\n";
            coefficients(original);
            line(response);
        }
    }
    testsupport::TempFolder folder;
    const std::string file = folder.WriteFile("cascades.txt", out.str());
    const std::string command =
        python + " '" + TESSARAY_SOURCE_DIR + "/tests/dsp/filters/filter_reference_check.py' '" + file + "'";
    // All cases go into one file and one call of the script; a nonzero exit status fails the test.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// sox's biquad effect takes the usual denominator, whose feedback terms are
// subtracted: our A1 and A2 are its -a1 and -a2.
TEST(BiquadCascades, FeedbackSignAgreesWithSoxBiquad) {
    if (std::system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox missing";
    testsupport::TempFolder folder;
    std::vector<float> impulse(256, 0.0f);
    // A quarter-height impulse keeps the response, which peaks near 0.17, well within the range of
    // -1 to 1 beyond which sox clips.
    impulse[0] = 0.25f;
    const std::string in = folder.WriteFile("in.f32", std::string((const char*)impulse.data(), 256 * 4));
    const std::string out = folder.Sub("out.f32");
    // The file is headerless, so format, rate and channel count must be given. The effect takes b0
    // b1 b2 a0 a1 a2; with a0 = 1 no coefficient needs rescaling.
    const std::string command = "sox -t f32 -r 48000 -c 1 '" + in + "' -t f32 '" + out +
                                "' biquad 0.4 0.2 -0.1 1 -1.2 0.5 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = testsupport::ReadFileBytes(out);
    ASSERT_EQ(bytes.size(), 256u * 4);
    std::vector<float> want(256);
    std::memcpy(want.data(), bytes.data(), bytes.size());
    std::vector<ZFilterSection> f(1);
    // Same filter with the two feedback signs turned: a1 = -1.2 becomes A1 = 1.2, and a2 = 0.5
    // becomes A2 = -0.5.
    f[0].B0 = 0.4, f[0].B1 = 0.2, f[0].B2 = -0.1, f[0].A1 = 1.2, f[0].A2 = -0.5;
    ZSectionState s;
    std::vector<float> got(256);
    ProcessCascadeF(f.data(), &s, 1, impulse.data(), got.data(), 256, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR(got[i], want[i], 1e-6) << i;
    // The first outputs are 0.1, 0.17, 0.129 and 0.0698. Sample 3 lies beyond the feedforward
    // taps, so it comes from feedback alone and would expose a wrong sign.
    EXPECT_GT(std::fabs(got[3]), 0.01); // the response is not trivially small
}

} // namespace biquad_cascades_test
