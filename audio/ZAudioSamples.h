#pragma once
// ZAudioSamples: the framework's in-memory audio: planar 32-bit float
// channels of one length with a sample rate. It owns its channel blocks or is
// a borrowed view on someone else's. Every owned channel block holds one zero
// guard slot before sample 0 and three after the last one, so kernels and
// interpolators may read just past either end without checks.
//
// The readers (WAV, AIFF, ZAF, MP3, FLAC) fill a buffer from a stream or a
// file; SaveFLAC writes one. Reader failures of the file's contents are
// ZException with "Invalid file contents. ..." and code 256; library and
// memory failures use code 0.

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/ZString.h"
#include "values/ZDoubleArray.h"

struct ZSampleBufferView;

class ZStream;
class ZAudioCustomChunks;
class ZCompiledEnvelope;

class ZAudioSamples {
public:
    // Bits of Flags.
    enum : uint8_t {
        kBorrowed = 0x01,     // the channel storage is not owned
        kFloatSource = 0x02,  // the source held floating-point samples
        kInt16Storage = 0x04, // channels hold 16-bit integers (guards and zeroing only)
        kFreshBlocks = 0x08,  // SetSize made every block anew: untouched but for the guards
    };
    // The sample limit that means "no limit" for LoadFLAC.
    static constexpr int32_t kNoSampleLimit = 2147483647;

    ZAudioSamples();
    ~ZAudioSamples();
    ZAudioSamples(const ZAudioSamples&) = delete;
    ZAudioSamples& operator=(const ZAudioSamples&) = delete;

    // Frees owned channel blocks (a few of 4 MB and more are kept for the
    // next buffer of about their size), empties both pointer arrays, Length 0
    // and drops the custom chunks. ChannelCount, the rate, the bits, the scale and
    // the name stay.
    void Clear();
    // The released blocks kept for the next buffer: their bytes, and their
    // number when asked.
    static int64_t GetKeptChannelBytes(int32_t* count = nullptr);
    // Frees every kept block, for a program done with sounds for a while (and
    // for tests, which leave the process as they found it).
    static void FreeKeptChannelBlocks();
    // Owned storage of that shape (samples uninitialised); nothing happens
    // when the shape is already current. "Out of memory." (0) when a block
    // cannot be had.
    void SetSize(int32_t channelCount, int32_t length);
    void AllocateChannel(int32_t channel, int32_t length);
    // Reallocates when the shape or the rate (by 1e-10 or more) changes,
    // then zeroes the samples when asked.
    void SetFormat(int32_t channelCount, double sampleRate, int32_t length, bool zeroSamples);
    void ZeroSamples();
    // A borrowed view on outside arrays, each channel from pointer + start.
    void AttachBuffers(float* const* channels, int32_t channelCount, int32_t length, int32_t start);
    // A borrowed view on another buffer: min(its length, limit) samples from start.
    void AttachRange(const ZAudioSamples& other, int32_t lengthLimit, int32_t start);
    // Forgets the storage without freeing any block.
    void Detach();
    // Drops the own storage and takes over other's first keep channels with
    // their length and rate; other frees the rest and is left without channels.
    void TakeChannels(ZAudioSamples& other, int32_t keep = 2147483647);
    // Multiplies samples first .. max(first, last) of every channel by gain.
    void ApplyGain(float gain, int32_t first, int32_t last);

    // Stretches or shrinks every channel to newLength with the sinc
    // interpolator or the cubic one; with scaleAmplitude the samples are
    // multiplied by old length / new length. The buffer then owns the new
    // storage: its custom chunks and name go, the rate, channel count, bits
    // and FloatSource stay. Nothing happens at the current length.
    void ResampleToLength(int32_t newLength, bool useSinc, bool scaleAmplitude);
    // Renders source read from position on by step (source samples per
    // sample, 4-point cubic) into count samples from start, times gain, with
    // pan and width for two channels and the envelope (over source
    // positions) as a per-sample gain; add adds instead of writing. Returns
    // the source position after the last sample. In write mode whatever the
    // source cannot cover is zeroed; a step that is not a positive number
    // renders nothing.
    double RenderResampled(int32_t start, int32_t count, const ZAudioSamples& source, double position,
                           double step, float gain, float pan, float width, ZCompiledEnvelope* envelope,
                           bool add);

    // Lowers Length to n whole frames and zeroes the guard slots after it.
    void TruncateLength(int32_t n);
    // The channels that exist: the smaller of ChannelCount and the arrays' count.
    int32_t StoredChannels() const;
    // The float channels for the curve painter; none while the channels hold
    // 16-bit integers.
    ZSampleBufferView GetSampleView() const;

    // Converts interleaved frames of channelCount + skipped samples into the
    // channels from index start on; start <= 0 first sizes the buffer to the
    // whole frames present. Widths 8 (unsigned, offset 127), 16, 24, 32 and
    // 64 bits, integer or (32, 64) float; others "Invalid source bitrate.".
    void ConvertInterleaved(const void* bytes, int64_t byteCount, int32_t bits, int32_t channelCount,
                            bool isFloat, int32_t skipped, int32_t start);

    // Picks the reader by the extension; unknown extensions try the readers
    // in turn ("Unknown audio format {0}.", "Empty audio file.").
    void LoadFromFile(const ZString& fileName);
    void LoadWAVFile(const ZString& fileName);
    void LoadAIFFFile(const ZString& fileName);
    void LoadZAFFile(const ZString& fileName);
    void LoadFLACFile(const ZString& fileName, int32_t sampleLimit = kNoSampleLimit);
    void LoadMP3File(const ZString& fileName);

    void LoadWAV(ZStream& stream);
    // After a successful LoadWAV: reads the file's extra chunks from the
    // start of the stream. Never throws; what was read before a failure stays.
    void LoadCustomChunks(ZStream& stream);
    void LoadAIFF(ZStream& stream);
    void LoadZAF(ZStream& stream);
    void LoadMP3(ZStream& stream);
    // Fails ("Could not load FLAC file.") when decoding stops at sampleLimit
    // samples per channel; limitReached, when given, tells that case apart.
    void LoadFLAC(ZStream& stream, int32_t sampleLimit, bool* limitReached = nullptr);
    // 16-bit FLAC when BitsPerSample is below 24, else 24-bit.
    void SaveFLAC(ZStream& stream) const;

    bool IsBorrowed() const { return (Flags & kBorrowed) != 0; }
    bool IsFloatSource() const { return (Flags & kFloatSource) != 0; }
    void SetFlag(uint8_t flag, bool on) { Flags = on ? uint8_t(Flags | flag) : uint8_t(Flags & ~flag); }
    float* Channel(int32_t c) { return Channels[c]; }
    const float* Channel(int32_t c) const { return Channels[c]; }

    std::atomic<int32_t> UseCount;
    ZChannelPointerArray Channels;    // per channel, sample 0
    ZChannelPointerArray Allocations; // per channel, the block freed
    int32_t Length = 0;
    double SampleRate = 48000.0;
    int32_t ChannelCount = 0;
    float SampleScale = 0.0f; // set by the ZAF reader only
    int32_t AllocatedLength = 0;
    std::unique_ptr<ZAudioCustomChunks> CustomChunks;
    int32_t BitsPerSample = 32;
    uint8_t Reserved = 0;
    uint8_t Flags = kFloatSource;
    ZString Name;

private:
    void SetFloatGuards(float* channel, int32_t length);
    double RenderResampledBlock(int32_t start, int32_t count, const ZAudioSamples& source, double position,
                                double step, float gain, float pan, float width, ZCompiledEnvelope* envelope,
                                bool add);
    void ZeroRange(int32_t start, int32_t count);
    void ResampleSinc(ZAudioSamples& target, double ratio) const;
};

// "Invalid file contents. " + text, code 256: the failure of every reader
// that finds the file's contents wrong.
[[noreturn]] void ThrowInvalidAudioFile(const char* text);
