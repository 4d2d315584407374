/*
 * Collects decoded samples in an owned float buffer whose length is a capacity, while a separate
 * count marks the filled part. Start sizes the buffer, Reserve must come before samples are
 * written and counted, and MoveTo hands the storage over and cuts its length to the filled part.
 * Growing and widening share one reallocation that carries the filled part across.
 */
#include "audio/ZDecodedChannels.h"

#include <cstdint>
#include <cstring>

#include "base/ZException.h"
#include "io/ZStream.h"

namespace {
// Leaves room for the guard slots after the last sample.
constexpr int64_t kMaxLength = INT32_MAX - 16;
constexpr int64_t kFirstGuess = 1 << 16;
} // namespace

int64_t ZDecodedChannels::KnownBytesLeft(ZStream& stream, int64_t readAhead) {
    try {
        const int64_t left = stream.GetSize() - stream.GetPosition() + readAhead;
        return left > 0 ? left : 0;
    } catch (const ZException&) {
        return 0;
    }
}

void ZDecodedChannels::Start(int32_t channelCount, double sampleRate, int64_t expected) {
    decoded_ = 0;
    const int64_t limit = kMaxExpectedBytes / 4;
    const int64_t length = expected <= 0 ? kFirstGuess : (expected < limit ? expected : limit);
    samples_.SetFormat(channelCount, sampleRate, (int32_t)length, false);
}

void ZDecodedChannels::Reserve(int64_t count) {
    const int64_t needed = decoded_ + count;
    if (needed <= samples_.Length) return;
    if (needed > kMaxLength) throw ZException(ZString("Out of memory."), kZErrGeneral);
    // Growing by at least half keeps the copying low over many small frames: a full 65536 asked
    // for 4096 more becomes 98304.
    const int64_t half = samples_.Length / 2;
    const int64_t grown = samples_.Length + (half > count ? half : count);
    Grow(grown < kMaxLength ? grown : kMaxLength, samples_.ChannelCount);
}

void ZDecodedChannels::Widen(int32_t channelCount) {
    if (channelCount > samples_.ChannelCount) Grow(samples_.Length, channelCount);
}

void ZDecodedChannels::Grow(int64_t capacity, int32_t channelCount) {
    ZAudioSamples grown;
    grown.SetFormat(channelCount, samples_.SampleRate, (int32_t)capacity, false);
    for (int32_t c = 0; c < channelCount; ++c) {
        if (c < samples_.ChannelCount)
            std::memcpy(grown.Channel(c), samples_.Channel(c), (size_t)decoded_ * 4);
        else
            std::memset(grown.Channel(c), 0, (size_t)decoded_ * 4);
    }
    // Drops the old blocks for the new ones; decoded_ stays, so Next still points behind the last
    // sample.
    samples_.TakeChannels(grown);
}

void ZDecodedChannels::MoveTo(ZAudioSamples& target, int32_t keep) {
    target.TakeChannels(samples_, keep);
    target.TruncateLength((int32_t)decoded_);
    decoded_ = 0;
}
