// Every streaming body the processor can run against memcpy: runs of 0 bytes
// to past a few vector steps, around the four-page steps and a large one, the destination at every offset
// of a line, the source off its alignment; the bytes around the run stay.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <xmmintrin.h>

#include "base/ZProcessorLevel.h"
#include "gui/sdl/ZSurfaceRows.h"

namespace {

struct Body {
    const char* name;
    ZSurfaceRunCopy* copy;
    int32_t level;
};

const Body kBodies[] = {{"sse2", surfacerows::StreamSse2, 2},
                        {"avx512", surfacerows::StreamAvx512, 9},
                        {"avx512 pages", surfacerows::StreamAvx512Pages, 9}};

TEST(SurfaceRows, EveryBodyCopiesTheBytesOfARunAndNothingElse) {
    constexpr size_t kGuard = 128, kLarge = (size_t(1) << 20) + 17 * 4 + 3;
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 600; ++n)
        lengths.push_back(n);
    // Around the four-page steps of the widest body.
    for (size_t n : {16384 - 1, 16384, 16384 + 64 + 5, 3 * 16384 + 100})
        lengths.push_back(n);
    lengths.push_back(kLarge);
    std::vector<uint8_t> from(kLarge + 64);
    for (size_t i = 0; i < from.size(); ++i)
        from[i] = (uint8_t)(i * 131 + (i >> 8) * 7 + 1);
    int32_t ran = 0;
    for (const Body& body : kBodies) {
        if (GetCPULevel() < body.level) continue;
        ++ran;
        SCOPED_TRACE(body.name);
        for (size_t n : lengths) {
            std::vector<uint8_t> to(n + 2 * kGuard + 64), expected(to.size());
            for (size_t toOffset = 0; toOffset < 64; toOffset += (n > 1000 ? 13 : 1))
                for (size_t fromOffset : {size_t(0), size_t(4), size_t(7)}) {
                    std::memset(to.data(), 0xA5, to.size());
                    std::memcpy(expected.data(), to.data(), to.size());
                    std::memcpy(expected.data() + kGuard + toOffset, from.data() + fromOffset, n);
                    body.copy(to.data() + kGuard + toOffset, from.data() + fromOffset, n);
                    _mm_sfence();
                    ASSERT_EQ(std::memcmp(to.data(), expected.data(), to.size()), 0)
                        << n << " bytes to offset " << toOffset << " from offset " << fromOffset;
                }
        }
    }
    EXPECT_GT(ran, 0);
}

// A processor that answers only its vendor's name (leaf 0).
struct VendorOnly final : ZCPUIDSource {
    ZCPUIDRegisters name;
    ZCPUIDRegisters Query(uint32_t leaf, uint32_t) const override {
        return leaf == 0 ? name : ZCPUIDRegisters{};
    }
    uint64_t ReadExtendedControl(uint32_t) const override { return 0; }
};

TEST(SurfaceRows, FourPagesAtATimeOnlyOnIntelsAvx512Processors) {
    const ZCPUIDRegisters intel{22, 0x756e6547u, 0x6c65746eu, 0x49656e69u},
        amd{16, 0x68747541u, 0x444d4163u, 0x69746e65u};
    const struct {
        ZCPUIDRegisters vendor;
        int32_t level;
        ZSurfaceRunCopy* expected;
    } cases[] = {{intel, 9, surfacerows::StreamAvx512Pages}, {amd, 9, surfacerows::StreamAvx512},
                 {{}, 9, surfacerows::StreamAvx512},         {intel, 8, surfacerows::StreamSse2},
                 {amd, 8, surfacerows::StreamSse2},          {intel, 2, surfacerows::StreamSse2}};
    for (const auto& c : cases) {
        VendorOnly source;
        source.name = c.vendor;
        EXPECT_EQ(StreamingRunCopyFor(c.level, source), c.expected) << c.level << " " << c.vendor.ebx;
    }
}

} // namespace
