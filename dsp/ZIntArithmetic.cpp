/*
 * Portable loops for element-by-element integer scaling, mixing, products and powers, together
 * with the kernel objects that expose them. One macro writes the whole family for an element type,
 * and its functions pass a per-index lambda to EachElement or IntoTwo, or their array list to
 * SquaresLoop, so the iteration rules live in those helpers. The bodies of the control products
 * come from an included file, expanded after the helpers so that they are already declared. No
 * state is kept between calls.
 */
#include "dsp/ZIntArithmetic.h"

#include "dsp/ZWrapping.h"

namespace kernels::generic {
namespace {

// Runs op in ascending index order and stores each result before the next call. The lambdas copy
// the array pointer, not the array, so an op that reads dst[i] sees the old value of that element,
// which is how accumulation and in-place work are done. An op that read a lower index of dst would
// see results already written. A count of 0 or below does nothing.
template <class T, class Op> void EachElement(T* dst, int32_t count, Op op) {
    for (int32_t i = 0; i < count; ++i)
        dst[i] = op(i);
}

// The lower limit is applied last, so low wins if the limits are crossed: v = 5 with low = 8 and
// high = 3 becomes 3 and then 8.
template <class T> T Bounded(T v, T low, T high) {
    v = high < v ? high : v;
    return v < low ? low : v;
}

// Evaluates the product once per index, before either store, so writing one output cannot change
// what the other receives even when an output is also an input. With add set, each output keeps
// its own running value: 10 and 20 with a product of 3 become 13 and 23.
template <class T, class Product> void IntoTwo(T* out1, T* out2, int32_t count, bool add, Product product) {
    for (int32_t i = 0; i < count; ++i) {
        const T x = product(i);
        if (add) {
            out1[i] = WrapAdd(out1[i], x);
            out2[i] = WrapAdd(out2[i], x);
        } else {
            out2[i] = x;
            out1[i] = x;
        }
    }
}

// The square wraps in the width of T and can therefore be negative or zero: for int32_t, 46341
// gives -2147479015 and 65536 gives 0.
template <class T> T Square(T v) {
    return WrapMul(v, v);
}

// Two arrays in one pass; more set the output from the first and add the
// others one array at a time; none (or fewer) is read as one.
template <class T> void SquaresLoop(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count) {
    // Leaves before the array list is touched. Without this, the loop over the further arrays
    // would still load arrays[k] although there are no elements to process.
    if (count <= 0) return;
    if (arrayCount == 2) {
        // Both squares are formed before dst[i] is stored, so dst may be either of the two arrays.
        EachElement(dst, count,
                    [=](int32_t i) { return WrapAdd(Square(arrays[0][i]), Square(arrays[1][i])); });
        return;
    }
    // Assigns instead of adding, so dst needs no clearing beforehand. With three arrays holding 1,
    // 2 and 3 at some index, dst there goes from 1 to 5 to 14.
    EachElement(dst, count, [=](int32_t i) { return Square(arrays[0][i]); });
    for (int32_t k = 1; k < arrayCount; ++k) {
        const T* a = arrays[k];
        EachElement(dst, count, [=](int32_t i) { return WrapAdd(dst[i], Square(a[i])); });
    }
}

// One control value serves a run of 2^s source elements. With a shift of 2, elements 0 to 3 use
// control[0] and elements 4 to 7 use control[1]. A positive count needs ((count - 1) >> s) + 1
// control values, so 10 elements at that shift read three.
template <class T>
void ControlLoop(T* dst, const T* src, const T* control, int32_t count, uint32_t shift, bool add) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, and the mask keeps the amount
    // within 0 to 31. A shift of 33 acts as 1, and 32 acts as 0, which gives every element its own
    // control value.
    const uint32_t s = shift & 31;
    EachElement(dst, count, [=](int32_t i) {
        const T product = WrapMul(control[(uint32_t)i >> s], src[i]);
        return add ? WrapAdd(dst[i], product) : product;
    });
}

// Add comes first among the template parameters so that a caller can name it alone and let T be
// deduced from the pointers.
template <bool Add, class T>
void ByControl(T* dst, const T* src, const T* control, int32_t count, uint32_t shift) {
    ControlLoop(dst, src, control, count, shift, Add);
}

} // namespace

#include "dsp/ZIntArithmeticBodies.inc"

// S is pasted onto each function name and T is the element type. Wrapping happens at every step,
// before any limit is applied: in AddThenScaleClampI32, a source of 2147483647 with offset 1 and
// scale 1 wraps to -2147483648 and so ends at low, not high. Since wrapping products are the same
// in any grouping, PowerOf4 can square twice, and SumOfSquaresScaled can apply the scale in a
// second pass over the finished sums.
#define TZ_INT_ARITHMETIC_DEFINE(S, T)                                                                       \
    void AddScaled##S(T* values, const T* src, int32_t count, T a) {                                         \
        EachElement(values, count, [=](int32_t i) { return WrapAdd(values[i], WrapMul(a, src[i])); });       \
    }                                                                                                        \
    void AddThenScale##S(T* dst, const T* src, int32_t count, T offset, T scale) {                           \
        EachElement(dst, count, [=](int32_t i) { return WrapMul(WrapAdd(src[i], offset), scale); });         \
    }                                                                                                        \
    void AddThenScaleClamp##S(T* dst, const T* src, int32_t count, T offset, T scale, T low, T high) {       \
        EachElement(dst, count,                                                                              \
                    [=](int32_t i) { return Bounded(WrapMul(WrapAdd(src[i], offset), scale), low, high); }); \
    }                                                                                                        \
    void MulAddScalar##S(T* dst, const T* src, int32_t count, T scale, T offset) {                           \
        EachElement(dst, count, [=](int32_t i) { return WrapAdd(WrapMul(scale, src[i]), offset); });         \
    }                                                                                                        \
    void ScaleToTwo##S(T* out1, T* out2, const T* src, int32_t count, T a) {                                 \
        IntoTwo(out1, out2, count, false, [=](int32_t i) { return WrapMul(a, src[i]); });                    \
    }                                                                                                        \
    void AccumulateScaledToTwo##S(T* acc1, T* acc2, const T* src, int32_t count, T a) {                      \
        IntoTwo(acc1, acc2, count, true, [=](int32_t i) { return WrapMul(a, src[i]); });                     \
    }                                                                                                        \
    int32_t MultiplyToTwo##S(T* out1, T* out2, const T* x, const T* y, int32_t count) {                      \
        IntoTwo(out1, out2, count, false, [=](int32_t i) { return WrapMul(x[i], y[i]); });                   \
        return count;                                                                                        \
    }                                                                                                        \
    int32_t AccumulateProductToTwo##S(T* acc1, T* acc2, const T* x, const T* y, int32_t count) {             \
        IntoTwo(acc1, acc2, count, true, [=](int32_t i) { return WrapMul(x[i], y[i]); });                    \
        return count;                                                                                        \
    }                                                                                                        \
    void MultiplyScaled##S(T* dst, const T* x, const T* y, int32_t count, T a) {                             \
        EachElement(dst, count, [=](int32_t i) { return WrapMul(WrapMul(a, x[i]), y[i]); });                 \
    }                                                                                                        \
    void AddMultiplyScaled##S(T* dst, const T* x, const T* y, int32_t count, T a) {                          \
        EachElement(dst, count,                                                                              \
                    [=](int32_t i) { return WrapAdd(dst[i], WrapMul(WrapMul(a, x[i]), y[i])); });            \
    }                                                                                                        \
    void MixTwo##S(T* dst, const T* x, const T* y, int32_t count, T a, T b) {                                \
        EachElement(dst, count, [=](int32_t i) { return WrapAdd(WrapMul(a, x[i]), WrapMul(b, y[i])); });     \
    }                                                                                                        \
    void MixInPlace##S(T* values, const T* y, int32_t count, T a, T b) {                                     \
        EachElement(values, count,                                                                           \
                    [=](int32_t i) { return WrapAdd(WrapMul(a, values[i]), WrapMul(b, y[i])); });            \
    }                                                                                                        \
    void AddMixTwo##S(T* dst, const T* x, const T* y, int32_t count, T a, T b) {                             \
        EachElement(dst, count, [=](int32_t i) {                                                             \
            return WrapAdd(dst[i], WrapAdd(WrapMul(a, x[i]), WrapMul(b, y[i])));                             \
        });                                                                                                  \
    }                                                                                                        \
    void MixTwoByArrays##S(T* dst, const T* x, const T* y, int32_t count, const T* gx, const T* gy) {        \
        EachElement(dst, count,                                                                              \
                    [=](int32_t i) { return WrapAdd(WrapMul(gx[i], x[i]), WrapMul(gy[i], y[i])); });         \
    }                                                                                                        \
    void MixInPlaceByArrays##S(T* values, const T* y, int32_t count, const T* gv, const T* gy) {             \
        EachElement(values, count,                                                                           \
                    [=](int32_t i) { return WrapAdd(WrapMul(gv[i], values[i]), WrapMul(gy[i], y[i])); });    \
    }                                                                                                        \
    void PowerOf3##S(T* dst, const T* src, int32_t count) {                                                  \
        EachElement(dst, count, [=](int32_t i) { return WrapMul(Square(src[i]), src[i]); });                 \
    }                                                                                                        \
    void PowerOf4##S(T* dst, const T* src, int32_t count) {                                                  \
        EachElement(dst, count, [=](int32_t i) { return Square(Square(src[i])); });                          \
    }                                                                                                        \
    void SumOfSquares##S(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count) {                \
        SquaresLoop(dst, arrays, arrayCount, count);                                                         \
    }                                                                                                        \
    void SumOfSquaresScaled##S(T* dst, const T* const* arrays, int32_t arrayCount, int32_t count, T scale) { \
        SquaresLoop(dst, arrays, arrayCount, count);                                                         \
        EachElement(dst, count, [=](int32_t i) { return WrapMul(scale, dst[i]); });                          \
    }

// Expanded inside kernels::generic so that the definitions match the bodies the header declares
// there.
TZ_INT_ARITHMETIC_DEFINE(I32, int32_t)
TZ_INT_ARITHMETIC_DEFINE(I64, int64_t)
#undef TZ_INT_ARITHMETIC_DEFINE

} // namespace kernels::generic

// The kernel's type was fixed by its extern declaration, so only the name is used here. The list
// puts no semicolons between its entries, so the macro has to supply them.
#define TZ_DEFINE_KERNEL(Type, Name) TZ_KERNEL_GENERIC(Name);
// The list that declares the kernels in the header also defines them here, so a kernel added to it
// needs a body of the same name in the macro above. This stands at global scope because the kernel
// objects live there, while the bodies sharing their names live in kernels::generic.
TZ_INT_ARITHMETIC_KERNELS(TZ_DEFINE_KERNEL, I32, int32_t)
TZ_INT_ARITHMETIC_KERNELS(TZ_DEFINE_KERNEL, I64, int64_t)
#undef TZ_DEFINE_KERNEL
TZ_KERNEL_GENERIC_AVX2(MultiplyByControlI32);
// The control products have bodies in both kernels::generic and kernels::avx2, so they stay out of
// the shared list, whose entries have a generic body only.
TZ_KERNEL_GENERIC_AVX2(MultiplyByControlI64);
TZ_KERNEL_GENERIC_AVX2(AddMultiplyByControlI32);
TZ_KERNEL_GENERIC_AVX2(AddMultiplyByControlI64);
