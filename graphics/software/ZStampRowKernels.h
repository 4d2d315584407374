#pragma once
// The blocks of a rounded state's stamp in an opaque colour: AlphaBlend of
// an opaque colour gives each pixel the colour's B, G and R and keeps its
// own alpha. A generic body (SSE2, four pixels a step) and an AVX2 body
// (eight); both give the same bytes.
//
// The small shapes' groups of four pixels (ZMaskChunk), two at a time,
// mixed towards one colour by weights worked out ahead: a generic body
// (SSE2, a group a step), an AVX2 body (a pair a step) and an AVX-512 body
// (four groups a step), the same bytes from all.

#include <cstdint>

#include "dsp/ZKernel.h"

// Rows of n pixels one under another (stride pixels apart): each pixel's
// B, G and R set to rgb's, its alpha kept.
using ZKeepAlphaFillKernel = void(uint32_t* out, int64_t stride, int32_t n, int32_t rows, uint32_t rgb);

// The mix of a pair of groups (the first in lanes 0 to 7, the second in 8 to
// 15), each 16-bit lane (two bytes of a pixel: B and G, or R and A) taken as
// its low byte and its high byte apart: the low byte p becomes
// (p * lowMul + lowAdd) >> 8, the high byte the high byte of
// p * highMul + highAdd. Mul is 255 - E and add c * E for a colour channel c
// at weight E (E = ((A + 1) * C) >> 8), mul 256 and add 0 where E is 0 and
// on the alpha bytes, mul 0 and add 256 c where E is 255: the bytes
// zblend::MixPixel gives, no lane carrying into another and no byte moved
// across lanes. The AVX-512 body reads no highMul: it takes lowMul's on the
// B and G lanes and keeps the alpha byte, as MakePairMixWeights' weights do.
// Two pairs side by side, pair 2k in lanes 0 to 15 of element k and pair
// 2k + 1 in lanes 16 to 31, so that four groups' weights are one 64-byte
// load each.
struct alignas(64) ZPairMixWeights {
    uint16_t lowMul[32], lowAdd[32], highAdd[32], highMul[32];
};

// The weights of n pairs towards the colour, in (n + 1) / 2 elements (an
// odd last pair's partner left at weight 0): coverage[i] holds pair i's
// first group's four coverage bytes from its left pixel in the low half,
// the second group's in the high half.
void MakePairMixWeights(const uint64_t* coverage, int32_t n, uint32_t color, ZPairMixWeights* weights);

// n groups, each offsets[i] pixels from left, groups 2k and 2k + 1 mixed by
// pair k (an odd last group by the first half of its pair's). Rows: the n
// groups at their dx, each down rows rows stride pixels apart, two rows of
// a group a step, pair i holding group i's weights in both halves. Every
// group is read and written as its 16 bytes alone, so a group over one a
// shape just wrote takes it from the store; the groups of one call must not
// overlap.
using ZGroupPairsKernel = void(uint32_t* left, const int32_t* offsets, const ZPairMixWeights* weights,
                               int32_t n);
using ZGroupPairRowsKernel = void(uint32_t* left, int64_t stride, int32_t rows, const int32_t* dx,
                                  const ZPairMixWeights* weights, int32_t n);

// A shape's groups in a batch: with rows 0, AlphaBlendGroupPairs' n groups
// at places (offsets from left); else AlphaBlendGroupPairRows' n groups at
// places (dx) down rows rows.
struct ZGroupJob {
    uint32_t* left;
    const int32_t* places;
    const ZPairMixWeights* weights;
    int32_t n, rows;
};

// The jobs in order, each as its own call would mix it; rows stride pixels
// apart.
using ZGroupJobsKernel = void(const ZGroupJob* jobs, int32_t count, int64_t stride);

// One group's weights as MakePairMixWeights gives its eight lanes of a pair.
struct alignas(64) ZGroupMixWeights {
    uint16_t lowMul[8], lowAdd[8], highAdd[8], highMul[8];
};

// Groups mixed by place: n distinct groups, places[i] pixels from base, in
// sets of four side by side (the last set may hold fewer). Set s mixes each
// of its groups counts[s] times, step k of its group j by
// table[mixes[4 k + j]], the set's steps following the set before's. Each
// group is read once and stored once, so the sets' chains of mixes run
// side by side; a step of weight 0 leaves its group as it is.
using ZGroupPlacesKernel = void(uint32_t* base, const int32_t* places, int32_t n, const uint16_t* counts,
                                const uint16_t* mixes, const ZGroupMixWeights* table);

// The same for places whose steps are alike: set s mixes each of its groups
// counts[s] times, step k of every group of the set by table[mixes[k]], the
// set's steps following the set before's. One entry serves the set's four
// groups, so a step reads its weights once.
using ZSharedGroupPlacesKernel = ZGroupPlacesKernel;

extern ZKernel<ZKeepAlphaFillKernel> FillRowsKeepingAlpha;
extern ZKernel<ZGroupPairsKernel> AlphaBlendGroupPairs;
extern ZKernel<ZGroupPairRowsKernel> AlphaBlendGroupPairRows;
extern ZKernel<ZGroupJobsKernel> AlphaBlendGroupJobs;
extern ZKernel<ZGroupPlacesKernel> AlphaBlendGroupPlaces;
extern ZKernel<ZSharedGroupPlacesKernel> AlphaBlendSharedGroupPlaces;

namespace kernels::generic {
ZKeepAlphaFillKernel FillRowsKeepingAlpha;
ZGroupPairsKernel AlphaBlendGroupPairs;
ZGroupPairRowsKernel AlphaBlendGroupPairRows;
ZGroupJobsKernel AlphaBlendGroupJobs;
ZGroupPlacesKernel AlphaBlendGroupPlaces;
ZSharedGroupPlacesKernel AlphaBlendSharedGroupPlaces;
} // namespace kernels::generic
namespace kernels::avx2 {
ZKeepAlphaFillKernel FillRowsKeepingAlpha;
ZGroupPairsKernel AlphaBlendGroupPairs;
ZGroupPairRowsKernel AlphaBlendGroupPairRows;
ZGroupJobsKernel AlphaBlendGroupJobs;
} // namespace kernels::avx2
namespace kernels::avx512 {
ZGroupPairsKernel AlphaBlendGroupPairs;
ZGroupPairRowsKernel AlphaBlendGroupPairRows;
ZGroupJobsKernel AlphaBlendGroupJobs;
ZGroupPlacesKernel AlphaBlendGroupPlaces;
ZSharedGroupPlacesKernel AlphaBlendSharedGroupPlaces;
} // namespace kernels::avx512
