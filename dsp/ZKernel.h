#pragma once
// Kernel pointers: every vector kernel is called through one global object
// that behaves like a function pointer. It starts at the kernel's resolver;
// the first call asks for the processor level, binds the pointer to the body
// for that level and runs the body on the caller's arguments unchanged. Later
// calls are one relaxed load and one indirect call.
//
// How a kernel family is laid out (every family, and every new one). Each
// role is written once; a body's unit only puts the pieces together.
//
//   dsp/ZFamily.h          the family header: what each kernel computes and
//                          how each body rounds, the function types, the
//                          `extern ZKernel<...>` objects, and the bodies each
//                          set has, declared in kernels::generic, ::avx2 and
//                          ::avx512.
//   dsp/ZFamilyLoops.inc   the loops: templates every body's unit shares
//                          where the bodies take the same steps and differ
//                          only in rounding or group width, over a policy
//                          struct the unit defines before it (how a product
//                          meets a sum, how many elements a group holds).
//                          Sequential kernels are only loops.
//   dsp/ZFamilyWide.inc    the wide body: templates over the vector types of
//                          dsp/ZKernelAvx2.h and dsp/ZKernelAvx512.h
//                          (VecOf<T>::Type; the drivers Map and BlockWalk of
//                          dsp/ZKernelMap.inc), written once for every wide
//                          set. What one set does in its own instructions (a
//                          mask register for a blend, a permutation) is an
//                          operation of its vector type, not a second body.
//                          Where the family has loops, Wide.inc defines the
//                          wide policy and includes Loops.inc.
//   dsp/ZFamilyBodies.inc  the kernels' entry points: each function the
//                          header declares, forwarding to the templates of
//                          the unit that includes it. Kernels a set leaves to
//                          a narrower body stand under
//                          #if !defined(TZ_KERNEL_SET_AVX512).
//   dsp/ZFamily.cpp        the generic unit (nothing beyond SSE2, no
//                          instruction-set flags): its policy or loops inside
//                          an anonymous namespace, Bodies.inc inside
//                          kernels::generic, then the kernel definitions
//                          (TZ_KERNEL_*).
//   dsp/ZFamily_avx2.cpp   the per-set units, a dozen lines each and alike:
//   dsp/ZFamily_avx512.cpp the set's helper header and the family header,
//                          Wide.inc inside an anonymous namespace of the
//                          set's kernels namespace (kernels::avx2 or
//                          kernels::TZ_AVX512_NAMESPACE), Bodies.inc after it.
//                          The file name gives the set's compiler flags.
//
// Rules that keep the bodies apart and exact:
// - A wide body lives only in its own translation unit. Its helpers sit in an
//   anonymous namespace inside kernels::avx2 or kernels::avx512 (internal
//   linkage), and wide units use no inline functions or templates with
//   external linkage (no <cmath>, <algorithm> or other standard templates):
//   the linker keeps one copy of such a function for the whole program and
//   may pick the one built with wide instructions for generic code.
//   tests/dsp checks the built objects for this.
// - Every kernel unit is built with -ffp-contract=off and without fast-math,
//   so the compiler neither fuses nor reorders arithmetic. A wide body fuses
//   only where it writes an FMA intrinsic, which the kernel's definition
//   allows.
// - The AVX-512 sources are also built against an emulation layer for tests
//   (dsp/ZKernelAvx512.h), so they must include nothing but that header for
//   their intrinsics.

#include <atomic>
#include <cstdint>

#include "base/ZProcessorLevel.h"

// Wide bodies write outputs of at least this many bytes with streaming
// stores that bypass the caches: an array this large would push everything
// else out of them and be evicted before it is read again, and an ordinary
// store first reads the line it writes. The results are the same either way.
constexpr int64_t kKernelStreamingBytes = int64_t(8) << 20;

// The bodies of a kernel; a kernel without an AVX-512 body has avx512 null,
// one with a single body also avx2 null.
template <class Function> struct ZKernelBodies {
    Function* generic = nullptr;
    Function* avx2 = nullptr;
    Function* avx512 = nullptr;
};

// The body a kernel binds at a processor level: AVX-512 above 8, AVX2 at 8,
// generic below, each falling back to the next narrower body it has.
template <class Function>
constexpr Function* ChooseKernelBody(const ZKernelBodies<Function>& bodies, int32_t level) {
    if (level > 8 && bodies.avx512) return bodies.avx512;
    if (level >= 8 && bodies.avx2) return bodies.avx2;
    return bodies.generic;
}

template <class Signature> class ZKernel;

template <class R, class... Args> class ZKernel<R(Args...)> {
public:
    using Function = R(Args...);

    constexpr ZKernel(const char* name, Function* resolver, ZKernelBodies<Function> bodies)
        : pointer_(resolver), resolver_(resolver), name_(name), bodies_(bodies) {}
    ZKernel(const ZKernel&) = delete;
    ZKernel& operator=(const ZKernel&) = delete;

    R operator()(Args... args) const { return pointer_.load(std::memory_order_relaxed)(args...); }

    const char* Name() const { return name_; }
    const ZKernelBodies<Function>& Bodies() const { return bodies_; }
    Function* BodyForLevel(int32_t level) const { return ChooseKernelBody(bodies_, level); }
    // What the next call runs: the resolver until the first call, then the body.
    Function* Current() const { return pointer_.load(std::memory_order_relaxed); }
    Function* Resolver() const { return resolver_; }
    // Binds the body of a level at once, for benchmarks that time the bodies
    // through the code that calls them.
    void BindLevel(int32_t level) { pointer_.store(BodyForLevel(level), std::memory_order_relaxed); }

    // The resolver of the kernel object `Self`: binds, then runs the body on
    // the same arguments (a tail call).
    template <ZKernel& Self> static R Resolve(Args... args) {
        Function* body = Self.BodyForLevel(GetCPULevel());
        // Relaxed is enough: a body depends on nothing the resolver writes.
        Self.pointer_.store(body, std::memory_order_relaxed);
        return body(args...);
    }

private:
    std::atomic<Function*> pointer_;
    Function* const resolver_;
    const char* const name_;
    const ZKernelBodies<Function> bodies_;
};

// Defines the kernel object `Name` from the bodies of the same name in
// kernels::generic, kernels::avx2 and kernels::avx512. Use at global scope in
// the family's generic unit; the header declares it `extern`.
#define TZ_KERNEL_DEFINE(Name, Generic, Avx2, Avx512)                                                        \
    constinit ZKernel<decltype(kernels::generic::Name)> Name {                                               \
#Name, &ZKernel < decltype(kernels::generic::Name)> ::Resolve < Name>, {                             \
            Generic, Avx2, Avx512                                                                            \
        }                                                                                                    \
    }
#define TZ_KERNEL_GENERIC(Name) TZ_KERNEL_DEFINE(Name, kernels::generic::Name, nullptr, nullptr)
#define TZ_KERNEL_GENERIC_AVX2(Name)                                                                         \
    TZ_KERNEL_DEFINE(Name, kernels::generic::Name, kernels::avx2::Name, nullptr)
#define TZ_KERNEL_GENERIC_AVX2_AVX512(Name)                                                                  \
    TZ_KERNEL_DEFINE(Name, kernels::generic::Name, kernels::avx2::Name, kernels::avx512::Name)
// A second kernel pointer `Name` bound to the very bodies of the kernel `Of`
// (same bits at every level), with a resolver of its own.
#define TZ_KERNEL_TWIN_GENERIC_AVX2(Name, Of)                                                                \
    constinit ZKernel<decltype(kernels::generic::Of)> Name {                                                 \
#Name, &ZKernel < decltype(kernels::generic::Of)> ::Resolve < Name>, {                               \
            kernels::generic::Of, kernels::avx2::Of, nullptr                                                 \
        }                                                                                                    \
    }
