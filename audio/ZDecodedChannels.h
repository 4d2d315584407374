#pragma once
// ZDecodedChannels: the float channels a decoder writes frame by frame. Sized
// once when the stream declares its length, so a load converts each frame
// straight into its final place; only a stream longer than it said (or one
// that says nothing) makes the channels grow.

#include <cstdint>

#include "audio/ZAudioSamples.h"

class ZStream;

class ZDecodedChannels {
public:
    // Channel count and rate of the sound; expected is the declared samples
    // per channel (0 when unknown), trusted up to kMaxExpectedBytes a channel.
    void Start(int32_t channelCount, double sampleRate, int64_t expected);
    bool Started() const { return samples_.ChannelCount > 0; }
    int32_t ChannelCount() const { return samples_.ChannelCount; }
    // Room for count more samples a channel; "Out of memory." past the
    // length a buffer can have.
    void Reserve(int64_t count);
    // More channels than Start gave (a stream whose later frames have more);
    // the new ones are silent up to here.
    void Widen(int32_t channelCount);
    // Where the next sample of channel c goes (after Reserve).
    float* Next(int32_t c) { return samples_.Channel(c) + decoded_; }
    void Advance(int32_t count) { decoded_ += count; }
    int64_t Decoded() const { return decoded_; }
    // Hands the samples decoded so far to target, which drops what it held;
    // only the first keep channels when keep is smaller than the count.
    void MoveTo(ZAudioSamples& target, int32_t keep = 2147483647);

    // The bytes left in a stream that can tell, counting readAhead bytes
    // taken from it but not yet decoded, else 0: what sizes a first guess,
    // never a promise.
    static int64_t KnownBytesLeft(ZStream& stream, int64_t readAhead = 0);

    // Declared lengths beyond this size a channel's first block no larger:
    // a damaged or hostile header then costs no more than the data decoded.
    static constexpr int64_t kMaxExpectedBytes = 256 << 20;

private:
    void Grow(int64_t capacity, int32_t channelCount);

    ZAudioSamples samples_;
    int64_t decoded_ = 0;
};
