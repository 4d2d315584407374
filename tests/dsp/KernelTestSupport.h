#pragma once
// Shared test machinery for vector kernels: arrays against guard pages,
// awkward data, and the comparison of every runnable body with the generic one.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/ZKernel.h"

namespace kt {

// A block of pages with an inaccessible page on each side. An array placed
// against one of them faults on the first element read or written past it.
class GuardedRegion {
public:
    explicit GuardedRegion(size_t bytes) {
        page_ = (size_t)sysconf(_SC_PAGESIZE);
        dataBytes_ = (bytes + page_ - 1) / page_ * page_;
        if (dataBytes_ == 0) dataBytes_ = page_;
        base_ = (char*)mmap(nullptr, dataBytes_ + 2 * page_, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED) throw std::bad_alloc();
        mprotect(base_, page_, PROT_NONE);
        mprotect(base_ + page_ + dataBytes_, page_, PROT_NONE);
    }
    ~GuardedRegion() { munmap(base_, dataBytes_ + 2 * page_); }
    GuardedRegion(const GuardedRegion&) = delete;
    GuardedRegion& operator=(const GuardedRegion&) = delete;

    // Room for n elements ending at the back guard, or starting at the front one.
    template <class T> T* Place(int32_t n, bool againstEnd) {
        const size_t bytes = sizeof(T) * (size_t)(n > 0 ? n : 0);
        return (T*)(againstEnd ? base_ + page_ + dataBytes_ - bytes : base_ + page_);
    }

private:
    size_t page_ = 0, dataBytes_ = 0;
    char* base_ = nullptr;
};

// Room for n elements of T starting byteOffset bytes past an element
// boundary (1 to sizeof(T) - 1: off the element's own alignment), ending
// within the last element's width of the back guard. Such arrays are touched
// only through memcpy here: the sanitizers refuse typed access to them.
template <class T> void* PlaceAtByteOffset(GuardedRegion& region, int32_t n, int32_t byteOffset) {
    return (char*)region.Place<T>(n + 1, true) + byteOffset;
}

template <class T> bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Identical numbers, bit for bit; any NaN equals any NaN, since the compiler
// may swap the operands of a commutative operation and so pick the other
// operand's NaN payload.
template <class T> bool Identical(T a, T b) {
    return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

// The index of the first element of the array at `out` that is not
// Identical to ref's, or -1; `out` may lie at any address.
template <class T> int64_t FirstDifferenceAt(const void* out, const std::vector<T>& ref) {
    for (size_t i = 0; i < ref.size(); ++i) {
        T value;
        std::memcpy(&value, (const char*)out + i * sizeof(T), sizeof(T));
        if (!Identical(value, ref[i])) return (int64_t)i;
    }
    return -1;
}

// Ordinary numbers of many magnitudes, with NaN, infinities, zeros of both
// signs, denormals and values near the top of the range mixed in.
template <class T> T AwkwardValue(std::mt19937& rng, int specialPercent = 20) {
    using L = std::numeric_limits<T>;
    const uint32_t r = rng();
    const bool negative = (r >> 31) & 1;
    if ((int)(r % 100) < specialPercent) {
        T v;
        switch ((r / 100) % 7) {
        case 0:
            v = L::quiet_NaN();
            break;
        case 1:
            v = L::infinity();
            break;
        case 2:
            v = 0;
            break;
        case 3:
            v = L::denorm_min() * (T)(1 + rng() % 1000);
            break;
        case 4:
            v = L::max() / (T)(1 + rng() % 16);
            break;
        case 5:
            v = L::min() * (T)(1 + rng() % 16);
            break;
        default:
            v = (T)(rng() % 5);
            break;
        }
        return negative ? -v : v;
    }
    const T mantissa = (T)1 + (T)(rng() % 1000000) / (T)1000000;
    const int exponent = (int)(rng() % 41) - 20;
    const T v = std::ldexp(mantissa, exponent);
    return negative ? -v : v;
}

// The counts every body comparison runs: -1, 0, 1 to 67 and 1000.
inline std::vector<int32_t> ComparisonCounts() {
    std::vector<int32_t> counts = {-1, 0};
    for (int32_t n = 1; n <= 67; ++n)
        counts.push_back(n);
    counts.push_back(1000);
    return counts;
}
constexpr int32_t kMaxCount = 1000;

template <class F> struct NamedBody {
    std::string label;
    F* body;
};

// The bodies of a kernel to compare with its generic body: those this
// processor can run, and the emulated AVX-512 body when one is given.
template <class F>
std::vector<NamedBody<F>> WideBodies(const ZKernel<F>& kernel,
                                     std::type_identity_t<F>* emulatedAvx512 = nullptr) {
    std::vector<NamedBody<F>> bodies;
    const ZKernelBodies<F>& b = kernel.Bodies();
    const int32_t level = GetCPULevel();
    if (b.avx2) {
        if (level >= 8) {
            bodies.push_back({"avx2", b.avx2});
        } else {
            std::printf("[ SKIPPED  ] %s: AVX2 body (processor level %d)\n", kernel.Name(), level);
        }
    }
    if (b.avx512) {
        if (level >= 9) {
            bodies.push_back({"avx512", b.avx512});
        } else {
            std::printf("[ SKIPPED  ] %s: native AVX-512 body (processor level %d)\n", kernel.Name(), level);
        }
    }
    if (emulatedAvx512) bodies.push_back({"avx512 emulated", emulatedAvx512});
    return bodies;
}

// The generic body first, then the wide ones of WideBodies.
template <class F>
std::vector<NamedBody<F>> AllBodies(const ZKernel<F>& kernel,
                                    std::type_identity_t<F>* emulatedAvx512 = nullptr) {
    std::vector<NamedBody<F>> bodies = {{"generic", kernel.Bodies().generic}};
    for (auto& wide : WideBodies(kernel, emulatedAvx512))
        bodies.push_back(wide);
    return bodies;
}

// One set of inputs: source arrays, the destination's prior contents and
// four scalars, all drawn from a seed.
template <class T> struct Inputs {
    int32_t count = 0;
    std::vector<std::vector<T>> sources;
    std::vector<T> dst;
    T scalars[4] = {};
};

template <class T> Inputs<T> MakeInputs(int32_t count, int sourceCount, uint32_t seed) {
    std::mt19937 rng(seed * 7919u + (uint32_t)(count + 1) * 104729u);
    Inputs<T> in;
    in.count = count;
    const size_t n = count > 0 ? (size_t)count : 0;
    in.sources.resize((size_t)sourceCount);
    for (auto& s : in.sources) {
        s.resize(n);
        for (T& v : s)
            v = AwkwardValue<T>(rng);
    }
    in.dst.resize(n);
    for (T& v : in.dst)
        v = AwkwardValue<T>(rng);
    // Scalars are mostly ordinary: a special one spoils a whole array.
    for (T& v : in.scalars)
        v = AwkwardValue<T>(rng, 5);
    return in;
}

// Guarded arrays for one destination and up to four sources, reused across runs.
class Arena {
public:
    Arena() {
        for (auto& r : regions_)
            r = std::make_unique<GuardedRegion>(sizeof(double) * kMaxCount);
    }
    GuardedRegion& operator[](int i) { return *regions_[i]; }

private:
    std::unique_ptr<GuardedRegion> regions_[5];
};

// Runs `call(body, dst, sources, count, scalars)` on guarded copies of the
// inputs and returns the destination. Sources must come back unchanged.
template <class T, class F, class Call>
std::vector<T> Run(Arena& arena, F* body, const Inputs<T>& in, bool againstEnd, Call call) {
    const int32_t n = in.count > 0 ? in.count : 0;
    const size_t bytes = sizeof(T) * (size_t)n;
    T* dst = arena[0].Place<T>(n, againstEnd);
    if (n > 0) std::memcpy(dst, in.dst.data(), bytes);
    T* src[4] = {};
    for (size_t k = 0; k < in.sources.size(); ++k) {
        src[k] = arena[(int)k + 1].Place<T>(n, againstEnd);
        if (n > 0) std::memcpy(src[k], in.sources[k].data(), bytes);
    }
    call(body, dst, src, in.count, in.scalars);
    for (size_t k = 0; n > 0 && k < in.sources.size(); ++k) {
        EXPECT_EQ(std::memcmp(src[k], in.sources[k].data(), bytes), 0) << "source " << k << " changed";
    }
    return std::vector<T>(dst, dst + n);
}

// Compares every wide body of a kernel with its generic body over all counts,
// both placements and a few seeds. `check(ref, out, inputs, i)` judges element i.
template <class T, class F, class Call, class Check>
void CompareBodies(const ZKernel<F>& kernel, std::type_identity_t<F>* emulatedAvx512, int sourceCount,
                   Call call, Check check) {
    static_assert(sizeof(T) <= sizeof(double));
    Arena arena;
    for (const NamedBody<F>& wide : WideBodies(kernel, emulatedAvx512)) {
        int failures = 0;
        for (int32_t count : ComparisonCounts()) {
            for (uint32_t seed = 1; seed <= 2; ++seed) {
                const Inputs<T> in = MakeInputs<T>(count, sourceCount, seed);
                for (bool againstEnd : {true, false}) {
                    const std::vector<T> ref = Run(arena, kernel.Bodies().generic, in, againstEnd, call);
                    const std::vector<T> out = Run(arena, wide.body, in, againstEnd, call);
                    for (size_t i = 0; i < ref.size() && failures < 5; ++i) {
                        if (!check(ref[i], out[i], in, i)) {
                            ++failures;
                            ADD_FAILURE() << kernel.Name() << " " << wide.label << ": count " << count
                                          << " seed " << seed << " element " << i << ": generic " << ref[i]
                                          << ", " << wide.label << " " << out[i];
                        }
                    }
                }
            }
        }
    }
}

// As CompareBodies for kernels that return a value instead of writing
// elements: `call(body, sources, count, scalars)` returns it, `check(ref,
// out, inputs)` judges it. Sources live against guard pages on either side.
template <class T, class F, class Call, class Check>
void CompareResults(const ZKernel<F>& kernel, std::type_identity_t<F>* emulatedAvx512, int sourceCount,
                    Call call, Check check) {
    Arena arena;
    for (const NamedBody<F>& wide : WideBodies(kernel, emulatedAvx512)) {
        int failures = 0;
        for (int32_t count : ComparisonCounts()) {
            for (uint32_t seed = 1; seed <= 3 && failures < 5; ++seed) {
                const Inputs<T> in = MakeInputs<T>(count, sourceCount, seed);
                for (bool againstEnd : {true, false}) {
                    const int32_t n = count > 0 ? count : 0;
                    T* src[4] = {};
                    for (int k = 0; k < sourceCount; ++k) {
                        src[k] = arena[k + 1].Place<T>(n, againstEnd);
                        if (n > 0) std::memcpy(src[k], in.sources[(size_t)k].data(), sizeof(T) * (size_t)n);
                    }
                    const auto ref = call(kernel.Bodies().generic, src, count, in.scalars);
                    const auto out = call(wide.body, src, count, in.scalars);
                    if (!check(ref, out, in)) {
                        ++failures;
                        ADD_FAILURE() << kernel.Name() << " " << wide.label << ": count " << count << " seed "
                                      << seed << ": generic " << ref << ", " << wide.label << " " << out;
                    }
                }
            }
        }
    }
}

// Identical results.
struct Exact {
    template <class T> bool operator()(T ref, T out, const Inputs<T>&, size_t) const {
        return Identical(ref, out);
    }
};

// Results of a fused and an unfused evaluation of the same terms: NaN where
// a term is NaN, anything where a term leaves the range (one evaluation may
// overflow where the other does not), else within a few roundings of the
// terms' magnitude.
template <class T> bool CloseAsFused(T ref, T out, std::initializer_list<long double> terms) {
    if (Identical(ref, out)) return true;
    long double magnitude = 0;
    for (long double t : terms) {
        if (std::isnan(t)) return std::isnan(ref) && std::isnan(out);
        if (std::fabs(t) > (long double)std::numeric_limits<T>::max()) return true;
        magnitude += std::fabs(t);
    }
    if (magnitude > (long double)std::numeric_limits<T>::max()) return true;
    if (std::isnan(ref) || std::isnan(out)) return false;
    const long double eps = std::numeric_limits<T>::epsilon();
    const long double tolerance = 4 * eps * magnitude + 2 * (long double)std::numeric_limits<T>::denorm_min();
    return std::fabs((long double)ref - (long double)out) <= tolerance;
}

} // namespace kt
