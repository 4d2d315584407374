#pragma once
// Bounded ramps: an arithmetic progression that must not pass a limit,
// returning the value the next element would get. The running value a starts
// at start and advances by repeated addition, in double (also for float
// arrays) or in int64 (the Int forms, wrapping in two's complement); each
// element receives a converted to the element type (to nearest).
//
//   RampClampHigh / IntRampClampHigh (values, count, start, step, high)
//   RampUntilHigh / IntRampUntilHigh (values, count, start, step, high, stored)
//   RampClamp / IntRampClamp         (values, count, start, step, low, high)
//   RampUntil / IntRampUntil         (values, count, start, step, low, high, stored)
//
// The limit in force: High forms always high; the others high when step is 0
// or above (-0.0 counts as rising) and low when it is negative.
// Clamp forms store a, then a = a + step held at the limit: rising a sum that
// is not below high (or NaN) becomes high, falling one not above low becomes
// low. The first element is always start, even beyond the limit.
// Until forms store a, then a = a + step, and stop when a > high (rising) or
// when not a >= low (falling; Int forms a < low): stored gets the index of the
// last element written and the result is that a. Without a stop stored gets
// count and the result is the value after the last step. Reaching the limit
// exactly never stops.
// A count of 0 or below writes nothing, returns start, and gives stored the
// count itself. Both bodies give identical results.

#include <cstdint>

#include "dsp/ZKernel.h"

using ZRampClampHighFKernel = double(float* values, int32_t count, double start, double step, double high);
using ZRampClampHighDKernel = double(double* values, int32_t count, double start, double step, double high);
using ZRampUntilHighFKernel = double(float* values, int32_t count, double start, double step, double high,
                                     int32_t* stored);
using ZRampUntilHighDKernel = double(double* values, int32_t count, double start, double step, double high,
                                     int32_t* stored);
using ZRampClampFKernel = double(float* values, int32_t count, double start, double step, double low,
                                 double high);
using ZRampClampDKernel = double(double* values, int32_t count, double start, double step, double low,
                                 double high);
using ZRampUntilFKernel = double(float* values, int32_t count, double start, double step, double low,
                                 double high, int32_t* stored);
using ZRampUntilDKernel = double(double* values, int32_t count, double start, double step, double low,
                                 double high, int32_t* stored);
using ZIntRampClampHighFKernel = int64_t(float* values, int32_t count, int64_t start, int64_t step,
                                         int64_t high);
using ZIntRampClampHighDKernel = int64_t(double* values, int32_t count, int64_t start, int64_t step,
                                         int64_t high);
using ZIntRampUntilHighFKernel = int64_t(float* values, int32_t count, int64_t start, int64_t step,
                                         int64_t high, int32_t* stored);
using ZIntRampUntilHighDKernel = int64_t(double* values, int32_t count, int64_t start, int64_t step,
                                         int64_t high, int32_t* stored);
using ZIntRampClampFKernel = int64_t(float* values, int32_t count, int64_t start, int64_t step, int64_t low,
                                     int64_t high);
using ZIntRampClampDKernel = int64_t(double* values, int32_t count, int64_t start, int64_t step, int64_t low,
                                     int64_t high);
using ZIntRampUntilFKernel = int64_t(float* values, int32_t count, int64_t start, int64_t step, int64_t low,
                                     int64_t high, int32_t* stored);
using ZIntRampUntilDKernel = int64_t(double* values, int32_t count, int64_t start, int64_t step, int64_t low,
                                     int64_t high, int32_t* stored);

extern ZKernel<ZRampClampHighFKernel> RampClampHighF;
extern ZKernel<ZRampClampHighDKernel> RampClampHighD;
extern ZKernel<ZRampUntilHighFKernel> RampUntilHighF;
extern ZKernel<ZRampUntilHighDKernel> RampUntilHighD;
extern ZKernel<ZRampClampFKernel> RampClampF;
extern ZKernel<ZRampClampDKernel> RampClampD;
extern ZKernel<ZRampUntilFKernel> RampUntilF;
extern ZKernel<ZRampUntilDKernel> RampUntilD;
extern ZKernel<ZIntRampClampHighFKernel> IntRampClampHighF;
extern ZKernel<ZIntRampClampHighDKernel> IntRampClampHighD;
extern ZKernel<ZIntRampUntilHighFKernel> IntRampUntilHighF;
extern ZKernel<ZIntRampUntilHighDKernel> IntRampUntilHighD;
extern ZKernel<ZIntRampClampFKernel> IntRampClampF;
extern ZKernel<ZIntRampClampDKernel> IntRampClampD;
extern ZKernel<ZIntRampUntilFKernel> IntRampUntilF;
extern ZKernel<ZIntRampUntilDKernel> IntRampUntilD;

#define TZ_BOUNDED_RAMPS_BODIES                                                                              \
    ZRampClampHighFKernel RampClampHighF;                                                                    \
    ZRampClampHighDKernel RampClampHighD;                                                                    \
    ZRampUntilHighFKernel RampUntilHighF;                                                                    \
    ZRampUntilHighDKernel RampUntilHighD;                                                                    \
    ZRampClampFKernel RampClampF;                                                                            \
    ZRampClampDKernel RampClampD;                                                                            \
    ZRampUntilFKernel RampUntilF;                                                                            \
    ZRampUntilDKernel RampUntilD;                                                                            \
    ZIntRampClampHighFKernel IntRampClampHighF;                                                              \
    ZIntRampClampHighDKernel IntRampClampHighD;                                                              \
    ZIntRampUntilHighFKernel IntRampUntilHighF;                                                              \
    ZIntRampUntilHighDKernel IntRampUntilHighD;                                                              \
    ZIntRampClampFKernel IntRampClampF;                                                                      \
    ZIntRampClampDKernel IntRampClampD;                                                                      \
    ZIntRampUntilFKernel IntRampUntilF;                                                                      \
    ZIntRampUntilDKernel IntRampUntilD;

namespace kernels::generic {
TZ_BOUNDED_RAMPS_BODIES
}
namespace kernels::avx2 {
TZ_BOUNDED_RAMPS_BODIES
}
#undef TZ_BOUNDED_RAMPS_BODIES
