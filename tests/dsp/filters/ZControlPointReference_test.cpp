// Every segment shape's Range and Map kernels, in every body (the AVX-512
// ones on the emulation layer), against the shapes' formulas in numpy
// (Debian's python3-numpy): control_point_reference_check.py reads what this
// test writes and judges each element within a few roundings of the kernel's
// precision.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "dsp/filters/ZControlPoints.h"
#include "tests/dsp/KernelTestSupport.h"
#include "tests/support/TempFolder.h"

// Collects results from the kernel bodies in one text file and lets a Python script judge them all
// in a single call. BlockOf supplies a shape's coefficients, BodiesOf lists a kernel's bodies, and
// AddRanges and AddMaps run each body and append a record with everything needed to recompute it:
// shape number, precision, block, inputs and outputs. The Writer must therefore be filled before
// the file is written. This macro declares an emulated counterpart for each kernel in the list,
// but EmulatedOf refers only to those marked as having an AVX-512 body.
#define TZ_DECLARE_EMULATED(type, form, Kernel, wide) Kernel ControlPoint##type##form;
namespace kernels::avx512_emulated {
TZ_CONTROL_POINT_KERNELS(TZ_DECLARE_EMULATED)
}
#undef TZ_DECLARE_EMULATED

namespace control_point_reference_test {

// Shapes whose interesting parts lie in [-1.5, 2.5].
std::vector<double> BlockOf(int type) {
    switch (type) {
    case 1:
        return {9, -0.5, 2.0, 1.5};
    case 2:
        return {9, -0.25, 0.5, 0.3, 1 / 0.3, 0.75};
    case 3:
        return {9, -0.25, 0.2, -0.7, 0.4, 2.5};
    case 4:
        return {9, -0.1, 0.3, 1.2, 2.5};
    case 5:
        return {9, -0.1, 0.3, 1.2, 0, 1.75};
    case 6:
        return {9, 0.1, 0.4, 0.9, 0, 5.0};
    case 7:
        return {9, 0.3, -1.25};
    case 8:
        return {1.5, -0.5, 0.25};
    case 9:
        return {-0.3, 0.5, -1.0, 0.75, 0.2, -0.1};
    case 10:
        return {-0.3, 0.5, -1.0, 0.75, 0.2, -0.1, 0.1, -0.2, 0.3, 0.4, -0.5, 0.6, 0.5};
    case 11:
        // The last value, at index 12, is the split that AddMaps places its first input on.
        return {0.5, 0.5, -0.2, 1.3, 1.7, 1.4, -0.5, 1.0, 0.1, 0.8, 2.5, 1.2, 0.5};
    case 12:
        return {0.5, 0.5, -0.2, 1.3, 1.7, 1.4};
    case 13:
        return {0.5, -1, 0.2, 0, 0, 0.1, 0.3, 0.8, 1.1};
    case 14:
        return {0.7, -0.4, 0.3, -0.05};
    }
    // An unknown type gives an empty block, which no kernel could read from, so a new shape needs
    // its case here first.
    return {};
}

class Writer {
public:
    // Floats widen to double without loss, and 17 digits keep either type exact, so the script
    // sees the very values the kernel used.
    template <class T> void Line(const T* values, size_t n) {
        char number[40];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(number, sizeof number, "%.17g ", (double)values[i]);
            out_ << number;
        }
        out_ << "\n";
    }
    std::ostringstream& Stream() { return out_; }

private:
    std::ostringstream out_;
};

// 7 is shorter than a register of 8 floats, 67 leaves 3 elements after 64, and 1000 leaves 8 after
// whole blocks of 16.
constexpr int32_t kCounts[] = {7, 67, 1000};

template <class F> struct Bodies {
    int type;
    std::string name;
    std::vector<kt::NamedBody<F>> bodies;
};

// The emulated AVX-512 body of a kernel that has one.
#define TZ_EMULATED_AVX2(type, form)
// The type test comes first because kernels of another signature cannot even be compared by
// address; if constexpr drops those entries. Among kernels sharing a signature, the address then
// finds the right one.
#define TZ_EMULATED_AVX2_AVX512(type, form)                                                                  \
    if constexpr (std::is_same_v<F, decltype(kernels::avx512_emulated::ControlPoint##type##form)>) {         \
        if (&kernel == &ControlPoint##type##form)                                                            \
            return &kernels::avx512_emulated::ControlPoint##type##form;                                      \
    }
// Pastes the width tag onto the macro name, so an entry tagged AVX2 expands to nothing and one
// tagged AVX2_AVX512 to the lookup above.
#define TZ_EMULATED(type, form, Kernel, wide) TZ_EMULATED_##wide(type, form)
// The kernel is recognised by its address, so it must be the global object itself and not a copy.
// Null means it has no emulated body.
template <class F> F* EmulatedOf(const ZKernel<F>& kernel) {
    TZ_CONTROL_POINT_KERNELS(TZ_EMULATED)
    return nullptr;
}
#undef TZ_EMULATED
#undef TZ_EMULATED_AVX2
#undef TZ_EMULATED_AVX2_AVX512

template <class F> Bodies<F> BodiesOf(int type, const ZKernel<F>& kernel) {
    // The generic body is listed by hand, as WideBodies adds the vector ones to it.
    std::vector<kt::NamedBody<F>> all = {{"generic", kernel.Bodies().generic}};
    for (auto& wide : kt::WideBodies(kernel, EmulatedOf(kernel)))
        all.push_back(wide);
    return {type, kernel.Name(), all};
}

// Joins kernel and body into one word, so that the label stays a single field of the record's
// header.
std::string Label(const std::string& name, const std::string& body) {
    std::string label = name + "/" + body;
    for (char& c : label) {
        if (c == ' ') c = '_';
    }
    return label;
}

// Range kernels: positions from -1.5 over 4 units; type 1 adds into zeros.
template <class T, class F, class Call> void AddRanges(Writer& w, const Bodies<F>& k, Call call) {
    const std::vector<double> block = BlockOf(k.type);
    for (const auto& body : k.bodies) {
        for (int32_t count : kCounts) {
            std::vector<T> out((size_t)count, (T)0);
            // The step divides the same span whatever the count: 1000 elements are 0.004 apart and
            // run from -1.5 to 2.496, the end point 2.5 being left out.
            const double start = -1.5, step = 4.0 / count;
            call(body.body, block.data(), out.data(), start, step, count);
            char numbers[80];
            std::snprintf(numbers, sizeof numbers, "%.17g %.17g", start, step);
            w.Stream() << "## range " << k.type << " " << (sizeof(T) == 4 ? "f" : "d") << " "
                       << Label(k.name, body.label) << " " << numbers << "\n";
            w.Line(block.data(), block.size());
            w.Line(out.data(), out.size());
        }
    }
}

template <class T, class F> void AddMaps(Writer& w, const Bodies<F>& k) {
    const std::vector<double> block = BlockOf(k.type);
    // Seeded once per kernel, outside the loops, so each body and count gets other positions. That
    // is harmless because the record includes the inputs.
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> position(-1.5, 2.5);
    for (const auto& body : k.bodies) {
        for (int32_t count : kCounts) {
            std::vector<T> in((size_t)count), out((size_t)count, (T)0);
            for (T& x : in)
                x = (T)position(rng);
            if (k.type == 11) in[0] = (T)block[12]; // exactly at the split: the second part
            // The output comes before the input in the Map signature; both are T*, apart from
            // const.
            body.body(block.data(), out.data(), in.data(), count);
            w.Stream() << "## map " << k.type << " " << (sizeof(T) == 4 ? "f" : "d") << " "
                       << Label(k.name, body.label) << "\n";
            w.Line(block.data(), block.size());
            w.Line(in.data(), in.size());
            w.Line(out.data(), out.size());
        }
    }
}

TEST(ControlPointReference, EveryShapeMatchesItsFormulaInNumpy) {
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    if (std::system((python + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-numpy missing";
    Writer w;
    // The generic lambda fits both float and double kernels, and the call converts start and step
    // to whatever type the kernel takes.
    auto range = [](auto* f, const double* b, auto* o, double s, double d, int32_t n) { f(b, o, s, d, n); };
#define TZ_RANGE_F(n, k) AddRanges<float>(w, BodiesOf(n, ControlPoint##k), range)
#define TZ_RANGE_D(n, k) AddRanges<double>(w, BodiesOf(n, ControlPoint##k), range)
#define TZ_MAP_F(n, k) AddMaps<float>(w, BodiesOf(n, ControlPoint##k))
#define TZ_MAP_D(n, k) AddMaps<double>(w, BodiesOf(n, ControlPoint##k))
    // The shape number appears twice: the first argument picks the block and the record's number,
    // the name picks the kernel. The two must agree, or a kernel would run on another shape's
    // coefficients.
    TZ_RANGE_F(1, T1RangeF), TZ_RANGE_D(1, T1RangeD), TZ_MAP_F(1, T1MapF), TZ_MAP_D(1, T1MapD);
    TZ_RANGE_F(2, T2RangeF), TZ_RANGE_D(2, T2RangeD), TZ_MAP_F(2, T2MapF), TZ_MAP_D(2, T2MapD);
    TZ_RANGE_F(3, T3RangeF), TZ_RANGE_D(3, T3RangeD), TZ_MAP_F(3, T3MapF), TZ_MAP_D(3, T3MapD);
    TZ_RANGE_F(4, T4RangeF), TZ_RANGE_D(4, T4RangeD), TZ_MAP_F(4, T4MapF), TZ_MAP_D(4, T4MapD);
    TZ_RANGE_F(5, T5RangeF), TZ_RANGE_D(5, T5RangeD), TZ_MAP_F(5, T5MapF), TZ_MAP_D(5, T5MapD);
    TZ_RANGE_F(6, T6RangeF), TZ_RANGE_D(6, T6RangeD), TZ_MAP_F(6, T6MapF), TZ_MAP_D(6, T6MapD);
    TZ_RANGE_F(7, T7RangeF), TZ_MAP_F(7, T7MapF);
    TZ_RANGE_F(8, T8RangeF), TZ_MAP_F(8, T8MapF), TZ_MAP_D(8, T8MapD);
    TZ_RANGE_F(9, T9RangeF), TZ_RANGE_D(9, T9RangeD), TZ_MAP_F(9, T9MapF), TZ_MAP_D(9, T9MapD);
    // Shapes 10 and 11 are entered with their Map kernels only.
    TZ_MAP_F(10, T10MapF), TZ_MAP_D(10, T10MapD), TZ_MAP_F(11, T11MapF), TZ_MAP_D(11, T11MapD);
    TZ_RANGE_F(12, T12RangeF), TZ_RANGE_D(12, T12RangeD), TZ_MAP_F(12, T12MapF), TZ_MAP_D(12, T12MapD);
    TZ_RANGE_F(13, T13RangeFB), TZ_RANGE_D(13, T13RangeDB), TZ_MAP_F(13, T13MapFB), TZ_MAP_D(13, T13MapDB);
    TZ_RANGE_F(14, T14RangeF), TZ_RANGE_D(14, T14RangeD), TZ_MAP_F(14, T14MapF), TZ_MAP_D(14, T14MapD);
#undef TZ_RANGE_F
#undef TZ_RANGE_D
#undef TZ_MAP_F
#undef TZ_MAP_D
    // The line and quadratic kernels of the vector library.
    auto count = [](auto* f, const double* b, double* o, double s, double d, int32_t n) { f(b, o, s, d, n); };
    AddRanges<double>(w, BodiesOf(7, ControlPointT7RangeD), count);
    AddRanges<double>(w, BodiesOf(8, ControlPointT8RangeD), count);
    AddMaps<double>(w, BodiesOf(7, ControlPointT7MapD));

    // The folder object stays in scope until the script has finished reading the file.
    testsupport::TempFolder folder;
    const std::string file = folder.WriteFile("shapes.txt", w.Stream().str());
    const std::string command = python + " '" + TESSARAY_SOURCE_DIR +
                                "/tests/dsp/filters/control_point_reference_check.py' '" + file + "'";
    // One exit status stands for every record, so a single bad element fails the whole test.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace control_point_reference_test
