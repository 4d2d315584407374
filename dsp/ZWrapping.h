#pragma once
// Two's-complement arithmetic for the integer kernels: sums, differences,
// products and negation wrap modulo 2^32 or 2^64 (computed unsigned, so no
// overflow is undefined), and the magnitude of the most negative value is
// that value. Internal linkage, so that wide units may use them too.

#include <cstdint>

static inline int32_t WrapAdd(int32_t a, int32_t b) {
    return (int32_t)((uint32_t)a + (uint32_t)b);
}
static inline int64_t WrapAdd(int64_t a, int64_t b) {
    return (int64_t)((uint64_t)a + (uint64_t)b);
}
static inline int32_t WrapSub(int32_t a, int32_t b) {
    return (int32_t)((uint32_t)a - (uint32_t)b);
}
static inline int64_t WrapSub(int64_t a, int64_t b) {
    return (int64_t)((uint64_t)a - (uint64_t)b);
}
static inline int32_t WrapMul(int32_t a, int32_t b) {
    return (int32_t)((uint32_t)a * (uint32_t)b);
}
static inline int64_t WrapMul(int64_t a, int64_t b) {
    return (int64_t)((uint64_t)a * (uint64_t)b);
}
static inline int32_t WrapNeg(int32_t a) {
    return (int32_t)(0u - (uint32_t)a);
}
static inline int64_t WrapNeg(int64_t a) {
    return (int64_t)(uint64_t(0) - (uint64_t)a);
}
static inline int32_t WrapAbs(int32_t a) {
    return a < 0 ? WrapNeg(a) : a;
}
static inline int64_t WrapAbs(int64_t a) {
    return a < 0 ? WrapNeg(a) : a;
}
