/*
 * Advances several MD5 states one lane after another, each through its own stream object.
 */
#include "dsp/ZDigestLanes.h"

#include "io/ZHashStream.h"

namespace kernels::generic {
namespace {

void AdvanceLanes(uint32_t* states, const uint8_t* const* data, int32_t lanes, int64_t chunks) {
    for (int32_t lane = 0; lane < lanes; ++lane) {
        ZMD5Stream md5;
        md5.Resume(states + 4 * lane, 0);
        md5.Write(data[lane], chunks * 64);
        // Overwrites the four words the lane resumed from; lane 2 owns words 8 to 11.
        md5.GetState(states + 4 * lane);
    }
}

} // namespace

#include "dsp/ZDigestLanesBodies.inc"

} // namespace kernels::generic

TZ_KERNEL_GENERIC_AVX2_AVX512(MD5Lanes);
