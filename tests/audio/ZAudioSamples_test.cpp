/*
 * Exercises ZAudioSamples as a holder of float channels: its defaults, the layout of its channel
 * blocks, when storage is kept or replaced, views that borrow storage, and edits that must leave
 * the zero slots around the samples intact. Several tests first write non-zero values where zeros
 * must later appear, so that a zero has to come from the class itself. The last tests watch large
 * blocks pass through a store that outlives the sounds. That store belongs to the process, so
 * those tests empty it at both ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <unistd.h>

#include "audio/ZAudioSamples.h"

namespace {

// Checks one zero slot before sample 0 and three after the last sample of each stored channel: a
// Length of 4 means slots -1, 4, 5 and 6. It counts with StoredChannels, not ChannelCount, because
// the two can differ: after Clear the count may still be 2 with no block to read.
void ExpectGuards(const ZAudioSamples& s) {
    for (int32_t c = 0; c < s.StoredChannels(); ++c) {
        const float* ch = s.Channel(c);
        EXPECT_EQ(ch[-1], 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(ch[s.Length + k], 0.0f) << "channel " << c << " slot " << k;
    }
}

} // namespace

TEST(AudioSamples, ConstructionGivesAnEmptyBufferWithItsDefaults) {
    ZAudioSamples s;
    EXPECT_EQ(s.UseCount.load(), 1);
    EXPECT_EQ(s.Length, 0);
    EXPECT_EQ(s.ChannelCount, 0);
    EXPECT_EQ(s.SampleRate, 48000.0);
    EXPECT_EQ(s.BitsPerSample, 32);
    EXPECT_TRUE(s.IsFloatSource());
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(s.CustomChunks, nullptr);
}

TEST(AudioSamples, ChannelBlocksAreAlignedWithZeroGuards) {
    // A block of 4 MB and more starts on a large page, so that the large
    // pages cover it whole.
    const struct {
        // With its four guard slots a channel of 1048572 samples takes 1048576 floats, exactly 4
        // MB, and must start on a 2 MB boundary. One sample fewer stays below the limit and needs
        // 32-byte alignment.
        int32_t length;
        uintptr_t alignment;
    } cases[] = {{1001, 32}, {1048571, 32}, {1048572, 2u << 20}, {2646000, 2u << 20}};
    for (const auto& k : cases) {
        // Empties the store so that a block released by an earlier case cannot be handed to this
        // length.
        ZAudioSamples::FreeKeptChannelBlocks();
        ZAudioSamples s;
        s.SetSize(3, k.length);
        ASSERT_EQ(s.StoredChannels(), 3);
        EXPECT_EQ(s.AllocatedLength, k.length);
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_EQ((uintptr_t)s.Allocations[c] % k.alignment, 0u) << k.length;
            // The block is aligned, not the first sample: samples start one float in, after the
            // leading guard.
            EXPECT_EQ(s.Channel(c), s.Allocations[c] + 1);
            std::fill(s.Channel(c), s.Channel(c) + k.length, 1.0f);
        }
        ExpectGuards(s);
    }
    ZAudioSamples::FreeKeptChannelBlocks();
}

TEST(AudioSamples, SetSizeAndSetFormatKeepStorageOfTheSameShape) {
    ZAudioSamples s;
    s.SetFormat(2, 44100.0, 10, true);
    float* before = s.Channel(1);
    s.Channel(1)[3] = 0.5f;
    s.SetSize(2, 10);
    EXPECT_EQ(s.Channel(1), before);
    EXPECT_EQ(s.Channel(1)[3], 0.5f);
    // Doubles near 44100 lie about 7.3e-12 apart, so this rate is a different double. It must
    // still count as the same format and leave block and samples alone.
    s.SetFormat(2, 44100.0 + 1e-11, 10, false);
    EXPECT_EQ(s.Channel(1), before);
    EXPECT_EQ(s.Channel(1)[3], 0.5f);
    // The same shape again, but the last argument now asks for zeros, which wipes the 0.5 without
    // needing a new shape.
    s.SetFormat(2, 44100.0, 10, true);
    EXPECT_EQ(s.Channel(1)[3], 0.0f);
    s.SetFormat(2, 48000.0, 10, false);
    EXPECT_EQ(s.SampleRate, 48000.0);
}

TEST(AudioSamples, ClearKeepsTheChannelCountAndAllocatesAgainOnSetFormat) {
    ZAudioSamples s;
    s.SetFormat(2, 44100.0, 0, false);
    s.Clear();
    EXPECT_EQ(s.ChannelCount, 2);
    EXPECT_EQ(s.StoredChannels(), 0);
    // Two channels are still counted here but no block stands behind them, so both calls must do
    // nothing instead of reaching through a channel pointer.
    s.ZeroSamples();
    s.ApplyGain(2.0f, 0, 10);
    // Count, rate and length equal those before Clear, so comparing the format alone would find
    // nothing to do. The missing storage has to be noticed too; even a length of 0 needs its guard
    // slots.
    s.SetFormat(2, 44100.0, 0, true);
    EXPECT_EQ(s.StoredChannels(), 2);
    ExpectGuards(s);
}

TEST(AudioSamples, BorrowedViewsFreeNothingAndAttachRangeLimitsTheLength) {
    ZAudioSamples owner;
    owner.SetFormat(2, 96000.0, 100, true);
    owner.Name = ZString("take");
    owner.Channel(0)[7] = 3.0f;
    {
        ZAudioSamples view;
        // The last argument is the offset into the owner: sample 2 of the view is sample 2 + 5 = 7
        // of the owner, where the 3.0 was put.
        view.AttachRange(owner, 1000, 5);
        EXPECT_TRUE(view.IsBorrowed());
        EXPECT_EQ(view.Length, 100);
        EXPECT_EQ(view.SampleRate, 96000.0);
        EXPECT_EQ(view.Name, ZString("take"));
        EXPECT_EQ(view.Channel(0)[2], 3.0f);
        view.Clear();
        EXPECT_FALSE(view.IsBorrowed());
        EXPECT_EQ(view.StoredChannels(), 0);
    }
    float left[4] = {1, 2, 3, 4}, right[4] = {5, 6, 7, 8};
    float* arrays[2] = {left, right};
    ZAudioSamples outside;
    // Length 3 from offset 1, so sample 0 of the second channel is right[1], or 6. The arrays live
    // on the stack, and the view must not try to free them.
    outside.AttachBuffers(arrays, 2, 3, 1);
    EXPECT_EQ(outside.Channel(1)[0], 6.0f);
    outside.Detach();
    EXPECT_EQ(outside.Length, 0);
    EXPECT_EQ(owner.Channel(0)[7], 3.0f); // the owner's storage survived the view
}

TEST(AudioSamples, ApplyGainClampsItsRange) {
    ZAudioSamples s;
    s.SetFormat(1, 44100.0, 6, false);
    for (int i = 0; i < 6; ++i)
        s.Channel(0)[i] = 1.0f;
    s.ApplyGain(1.0f, 0, 5);
    EXPECT_EQ(s.Channel(0)[0], 1.0f);
    s.ApplyGain(2.0f, 4, 2); // first above last: the single sample at first
    EXPECT_EQ(s.Channel(0)[3], 1.0f);
    EXPECT_EQ(s.Channel(0)[4], 2.0f);
    EXPECT_EQ(s.Channel(0)[5], 1.0f);
    // Both ends of the range are inclusive, and -5 to 100 is cut to 0 to 5. Sample 5 is therefore
    // scaled, while slot 6, the first guard, stays zero.
    s.ApplyGain(3.0f, -5, 100);
    EXPECT_EQ(s.Channel(0)[0], 3.0f);
    EXPECT_EQ(s.Channel(0)[5], 3.0f);
    EXPECT_EQ(s.Channel(0)[6], 0.0f); // the guard
}

TEST(AudioSamples, TruncateLengthRestoresTheGuards) {
    ZAudioSamples s;
    s.SetFormat(2, 44100.0, 8, false);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            s.Channel(c)[i] = 9.0f;
    // Slots 4 to 6 held samples of 9.0 until now. They become the trailing guards and have to be
    // zeroed.
    s.TruncateLength(4);
    EXPECT_EQ(s.Length, 4);
    ExpectGuards(s);
}

namespace {

// Collects block addresses for comparison after the sound is gone; by then they must not be read
// through.
std::vector<float*> BlocksOf(const ZAudioSamples& s) {
    std::vector<float*> blocks;
    for (int32_t c = 0; c < s.StoredChannels(); ++c)
        blocks.push_back(s.Allocations[c]);
    return blocks;
}

int32_t CountShared(const std::vector<float*>& a, const std::vector<float*>& b) {
    int32_t n = 0;
    for (float* block : a)
        n += std::count(b.begin(), b.end(), block) > 0 ? 1 : 0;
    return n;
}

// The kept blocks serve the whole process: a test of them starts with none
// and leaves none behind.
struct NoKeptBlocks {
    // Declare it first in a test: locals are destroyed in reverse order, so its destructor runs
    // after the sounds have released their blocks.
    NoKeptBlocks() { ZAudioSamples::FreeKeptChannelBlocks(); }
    ~NoKeptBlocks() { ZAudioSamples::FreeKeptChannelBlocks(); }
};

} // namespace

TEST(AudioSamples, LargeChannelBlocksOfAReleasedSoundServeTheNextOneOfAboutItsSize) {
    const NoKeptBlocks none;
    std::vector<float*> first;
    {
        ZAudioSamples s;
        s.SetSize(2, 2000000); // 8 MB a channel
        // Also dirties the three trailing guards, so a reused block comes back full of 7s and its
        // guards must be written anew.
        for (int32_t c = 0; c < 2; ++c)
            std::fill(s.Channel(c), s.Channel(c) + s.Length + 3, 7.0f);
        first = BlocksOf(s);
    }
    std::vector<float*> second;
    {
        ZAudioSamples s;
        s.SetSize(2, 1700000); // within a quarter of the released size
        EXPECT_EQ(CountShared(BlocksOf(s), first), 2);
        // The length asked for is reported, although the block was made for 2000000 samples.
        EXPECT_EQ(s.AllocatedLength, 1700000);
        ExpectGuards(s);
        s.SetFormat(2, 44100.0, 1700000, true);
        EXPECT_EQ(s.Channel(1)[1699999], 0.0f);
        second = BlocksOf(s);
    }
    ZAudioSamples smaller;
    smaller.SetSize(1, 1500000); // 6 MB: more than a quarter below the kept blocks
    EXPECT_EQ(CountShared(BlocksOf(smaller), second), 0);
    ZAudioSamples small;
    small.SetSize(2, 1000);
    EXPECT_EQ(CountShared(BlocksOf(small), second), 0);
}

namespace {

// The process's resident memory in KB.
int64_t ResidentKilobytes() {
    // The first two numbers are total and resident size in pages, hence the scaling by page size.
    // A failed open or parse gives -1, which the caller's check for a positive value stops on.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long total = 0, resident = 0;
    if (!f) return -1;
    const int got = std::fscanf(f, "%ld %ld", &total, &resident);
    std::fclose(f);
    return got == 2 ? (int64_t)resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

} // namespace

TEST(AudioSamples, FreedLargeChannelBlocksGiveTheirPagesBack) {
    const NoKeptBlocks none;
    const int64_t before = ResidentKilobytes();
    ASSERT_GT(before, 0);
    // A minute of stereo at 44.1 kHz, loaded and freed in turn: every round
    // takes its 21 MB afresh and gives them back.
    for (int32_t round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        {
            ZAudioSamples s;
            s.SetSize(2, 2646000);
            for (int32_t c = 0; c < 2; ++c)
                std::fill(s.Channel(c), s.Channel(c) + s.Length, 0.5f);
            // Two channels of 2646000 floats are about 20670 KB. They count as resident because
            // the fill has touched their pages.
            EXPECT_GE(ResidentKilobytes(), before + 20000);
        }
        ZAudioSamples::FreeKeptChannelBlocks();
        // The slack of 4 MB is less than half of one channel's 10 MB, so a single block still held
        // would show.
        EXPECT_LE(ResidentKilobytes(), before + 4096);
    }
}

TEST(AudioSamples, ReleasedChannelBlocksKeptAreBounded) {
    const NoKeptBlocks none;
    std::vector<float*> first;
    {
        ZAudioSamples s;
        s.SetSize(5, 4200000); // 5 x 16.8 MB, more than the 64 MB kept
        first = BlocksOf(s);
    }
    int32_t count = 0;
    // Three blocks of 16.8 MB make 50.4 MB. A fourth would make 67.2 MB, just over the limit of
    // 67108864 bytes.
    EXPECT_LE(ZAudioSamples::GetKeptChannelBytes(&count), 64 << 20);
    EXPECT_EQ(count, 3); // the last three released
    ZAudioSamples s;
    s.SetSize(5, 4200000);
    // The three kept ones (a fresh block may also land where a dropped one was).
    EXPECT_GE(CountShared(BlocksOf(s), first), 3);
    // Taking blocks for the new sound removes them from the store, so nothing is left to count.
    EXPECT_EQ(ZAudioSamples::GetKeptChannelBytes(&count), 0);
    EXPECT_EQ(count, 0);
}
