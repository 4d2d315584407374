#include "audio/ZSampleConversion.h"

#include <emmintrin.h>

#include <cstring>
#include <memory>

#include "audio/ZAudioSamples.h"
#include "base/ZException.h"
#include "dsp/ZLayouts.h"
#include "io/ZStream.h"
#include "platform/perf/VectorOps.h"

namespace {

// One channel of frames: dst[f] = decode(src + f * stride).
template <class Decode>
void ConvertChannel(float* dst, const uint8_t* src, int64_t stride, int32_t frames, Decode decode) {
    for (int32_t f = 0; f < frames; ++f)
        dst[f] = decode(src + f * stride);
}

template <class T> T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

float Unsigned8(const uint8_t* p) {
    return (float)((int32_t)p[0] - 127) * 0.007874016f;
}
float Signed8(const uint8_t* p) {
    return (float)(int8_t)p[0] * 0.007874016f;
}
float Signed16(const uint8_t* p) {
    return (float)Load<int16_t>(p) * 3.0518509e-5f;
}
float Signed24(const uint8_t* p) {
    const int32_t s = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
    return (float)s * 1.1920930e-7f;
}
float Signed32(const uint8_t* p) {
    return (float)((double)Load<int32_t>(p) * 4.656612875245797e-10);
}
float Float32(const uint8_t* p) {
    return Load<float>(p);
}
float Signed64(const uint8_t* p) {
    return (float)((double)Load<int64_t>(p) * 1.0842021724855044e-19);
}
// Doubles are limited to -100 .. +100 (a NaN stays): no file value sizes the
// float range, and the limit comes before the narrowing so that it is exact.
float Float64(const uint8_t* p) {
    double v = Load<double>(p);
    if (v > 100.0)
        v = 100.0;
    else if (v < -100.0)
        v = -100.0;
    return (float)v;
}

// Big-endian samples (AIFF), decoded where they lie instead of being swapped
// in a pass of their own first.
float Signed16Big(const uint8_t* p) {
    return (float)(int16_t)__builtin_bswap16(Load<uint16_t>(p)) * 3.0518509e-5f;
}
float Signed24Big(const uint8_t* p) {
    const int32_t s = (int32_t)((uint32_t)p[2] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[0] << 24) >> 8;
    return (float)s * 1.1920930e-7f;
}
float Signed32Big(const uint8_t* p) {
    return (float)((double)(int32_t)__builtin_bswap32(Load<uint32_t>(p)) * 4.656612875245797e-10);
}
float Float32Big(const uint8_t* p) {
    const uint32_t bits = __builtin_bswap32(Load<uint32_t>(p));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
float Signed64Big(const uint8_t* p) {
    return (float)((double)(int64_t)__builtin_bswap64(Load<uint64_t>(p)) * 1.0842021724855044e-19);
}
float Float64Big(const uint8_t* p) {
    const uint64_t bits = __builtin_bswap64(Load<uint64_t>(p));
    uint8_t bytes[8];
    std::memcpy(bytes, &bits, 8);
    return Float64(bytes);
}

using DecodeFunction = float (*)(const uint8_t*);

DecodeFunction PickDecoder(const ZSampleEncoding& e) {
    const bool big = e.bigEndian;
    switch (e.bits) {
    case 8:
        return e.signed8 ? Signed8 : Unsigned8;
    case 16:
        return big ? Signed16Big : Signed16;
    case 24:
        return big ? Signed24Big : Signed24;
    case 32:
        if (e.isFloat) return big ? Float32Big : Float32;
        return big ? Signed32Big : Signed32;
    case 64:
        if (e.isFloat) return big ? Float64Big : Float64;
        return big ? Signed64Big : Signed64;
    default:
        return nullptr;
    }
}

template <DecodeFunction Decode>
void ConvertChannels(ZAudioSamples& s, const uint8_t* bytes, int32_t channels, int32_t bytesPerSample,
                     int64_t frameBytes, int32_t frames, int32_t start) {
    for (int32_t c = 0; c < channels; ++c)
        ConvertChannel(s.Channel(c) + start, bytes + (int64_t)c * bytesPerSample, frameBytes, frames,
                       [](const uint8_t* p) { return Decode(p); });
}

// A 24-bit sample in the top bits of an integer, by one 4-byte load that also
// reads the byte after the sample.
template <bool Big> int32_t Load24High(const uint8_t* p) {
    const uint32_t v = Load<uint32_t>(p);
    return (int32_t)(Big ? __builtin_bswap32(v) : v << 8);
}

// 24-bit samples of each channel four at a time with SSE2; the same products
// as Signed24 (Signed24Big). The wide loads stop before the last frame, which
// has no byte after its last sample.
template <bool Big>
void Convert24(ZAudioSamples& s, const uint8_t* bytes, int32_t channels, int32_t bytesPerSample,
               int64_t frameBytes, int32_t frames, int32_t start) {
    constexpr DecodeFunction decode = Big ? Signed24Big : Signed24;
    const __m128 k = _mm_set1_ps(1.1920930e-7f);
    for (int32_t c = 0; c < channels; ++c) {
        float* dst = s.Channel(c) + start;
        const uint8_t* src = bytes + (int64_t)c * bytesPerSample;
        int32_t f = 0;
        for (; f + 4 < frames; f += 4) {
            const uint8_t* p = src + f * frameBytes;
            const __m128i v =
                _mm_set_epi32(Load24High<Big>(p + 3 * frameBytes), Load24High<Big>(p + 2 * frameBytes),
                              Load24High<Big>(p + frameBytes), Load24High<Big>(p));
            _mm_storeu_ps(dst + f, _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(v, 8)), k));
        }
        for (; f < frames; ++f)
            dst[f] = decode(src + f * frameBytes);
    }
}

// Big-endian 16-bit lanes to little-endian.
template <bool Swap> __m128i Order16(__m128i v) {
    if constexpr (Swap)
        return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    else
        return v;
}

// 16-bit mono or stereo, four frames a step with SSE2; the same products as
// Signed16 (Signed16Big when Swap). Stereo frames may lie where the right
// channel's floats go: each frame is read before its right sample is stored.
template <bool Swap>
void Convert16(ZAudioSamples& s, const uint8_t* bytes, int32_t channels, int32_t frames, int32_t start) {
    constexpr DecodeFunction decode = Swap ? Signed16Big : Signed16;
    const __m128 k = _mm_set1_ps(3.0518509e-5f);
    float* left = s.Channel(0) + start;
    int32_t f = 0;
    if (channels == 1) {
        for (; f + 8 <= frames; f += 8) {
            const __m128i v =
                Order16<Swap>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * (int64_t)f)));
            const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
            const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
            _mm_storeu_ps(left + f, _mm_mul_ps(_mm_cvtepi32_ps(lo), k));
            _mm_storeu_ps(left + f + 4, _mm_mul_ps(_mm_cvtepi32_ps(hi), k));
        }
        for (; f < frames; ++f)
            left[f] = decode(bytes + 2 * (int64_t)f);
        return;
    }
    float* right = s.Channel(1) + start;
    for (; f + 4 <= frames; f += 4) {
        const __m128i v =
            Order16<Swap>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 4 * (int64_t)f)));
        const __m128i l = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
        const __m128i r = _mm_srai_epi32(v, 16);
        _mm_storeu_ps(left + f, _mm_mul_ps(_mm_cvtepi32_ps(l), k));
        _mm_storeu_ps(right + f, _mm_mul_ps(_mm_cvtepi32_ps(r), k));
    }
    for (; f < frames; ++f) {
        left[f] = decode(bytes + 4 * (int64_t)f);
        right[f] = decode(bytes + 4 * (int64_t)f + 2);
    }
}

} // namespace

int64_t ReadInterleavedSamples(ZAudioSamples& s, ZStream& stream, int64_t byteCount,
                               const ZSampleEncoding& encoding, int32_t fileChannels) {
    const int64_t frameBytes = (int64_t)fileChannels * (encoding.bits / 8);
    if (frameBytes <= 0) throw ZException(ZString("Invalid source bitrate."), kZErrGeneral);
    constexpr int64_t kBlockBytes = 256 * 1024;
    const int64_t blockBytes = frameBytes > kBlockBytes ? frameBytes : kBlockBytes / frameBytes * frameBytes;
    int64_t done = 0;
    // A 16-bit stereo frame has the bytes of one float: into fresh blocks,
    // its blocks are read into the right channel where their floats go and
    // converted there, so the read faults in the new pages while the system's
    // clearing has them in the cache and the conversion finds its bytes there
    // (a separate buffer measured 2-4 % slower). Reused blocks are not in the
    // cache, and the buffer is faster for them. Whole frames only, up to the
    // length: the guard slots are never read into.
    if (encoding.bits == 16 && !encoding.isFloat && fileChannels == 2 && s.ChannelCount == 2 &&
        s.StoredChannels() == 2 && (s.Flags & ZAudioSamples::kFreshBlocks)) {
        const int64_t inPlace = byteCount < (int64_t)s.Length * 4 ? byteCount / 4 * 4 : (int64_t)s.Length * 4;
        while (done < inPlace) {
            const int64_t want = inPlace - done < blockBytes ? inPlace - done : blockBytes;
            const int32_t first = (int32_t)(done / 4);
            auto* at = reinterpret_cast<uint8_t*>(s.Channel(1) + first);
            const int64_t got = stream.Read(at, want);
            ConvertInterleavedSamples(s, at, got, encoding, 2, 0, first, false);
            done += got;
            if (got < want) return done;
        }
        if (done == byteCount) return done;
    }
    // Not cleared: only the bytes read are converted.
    const int64_t rest = byteCount - done;
    const size_t size = (size_t)(rest < blockBytes ? rest : blockBytes);
    const std::unique_ptr<uint8_t[]> block = std::make_unique_for_overwrite<uint8_t[]>(size);
    while (done < byteCount) {
        const int64_t want = byteCount - done < (int64_t)size ? byteCount - done : (int64_t)size;
        const int64_t got = stream.Read(block.get(), want);
        ConvertInterleavedSamples(s, block.get(), got, encoding, s.ChannelCount,
                                  fileChannels - s.ChannelCount, (int32_t)(done / frameBytes), false);
        done += got;
        if (got < want) break;
    }
    return done;
}

void ConvertInterleavedSamples(ZAudioSamples& s, const uint8_t* bytes, int64_t byteCount,
                               const ZSampleEncoding& encoding, int32_t channelCount, int32_t skipped,
                               int32_t start, bool sizeFirst) {
    if (start < 0) start = 0;
    const int32_t bytesPerSample = encoding.bits / 8;
    const int64_t frameBytes = ((int64_t)channelCount + (skipped > 0 ? skipped : 0)) * bytesPerSample;
    if (bytesPerSample <= 0) throw ZException(ZString("Invalid source bitrate."), kZErrGeneral);
    if (frameBytes <= 0) {
        if (sizeFirst) s.SetSize(channelCount, 0);
        return;
    }
    const int64_t framesPresent = byteCount / frameBytes;
    if (sizeFirst) {
        s.SetSize(channelCount, (int32_t)(framesPresent < INT32_MAX ? framesPresent : INT32_MAX));
    }
    const DecodeFunction decode = PickDecoder(encoding);
    if (!decode) throw ZException(ZString("Invalid source bitrate."), kZErrGeneral);
    const int64_t room = (int64_t)s.Length - start;
    const int32_t frames = (int32_t)(framesPresent < room ? framesPresent : (room > 0 ? room : 0));
    const int32_t channels = channelCount < s.StoredChannels() ? channelCount : s.StoredChannels();
    if (frames <= 0 || channels <= 0) return;
    const bool packed = skipped <= 0 && channels == channelCount;
    if (packed && decode == Float32 && channels == 1) {
        std::memcpy(s.Channel(0) + start, bytes, (size_t)frames * 4);
    } else if (packed && decode == Float32 && channels == 2) {
        DeinterleavePairs32(s.Channel(0) + start, s.Channel(1) + start, bytes, frames * 2);
    } else if ((decode == Signed16 || decode == Signed16Big) && packed && channels <= 2) {
        (decode == Signed16 ? Convert16<false> : Convert16<true>)(s, bytes, channels, frames, start);
    } else {
        // Each width its own loop, so that the decoding is inlined.
        using Loop = void (*)(ZAudioSamples&, const uint8_t*, int32_t, int32_t, int64_t, int32_t, int32_t);
        static constexpr struct {
            DecodeFunction decode;
            Loop loop;
        } kLoops[] = {
            {Unsigned8, ConvertChannels<Unsigned8>},     {Signed8, ConvertChannels<Signed8>},
            {Signed16, ConvertChannels<Signed16>},       {Signed24, Convert24<false>},
            {Signed32, ConvertChannels<Signed32>},       {Float32, ConvertChannels<Float32>},
            {Signed64, ConvertChannels<Signed64>},       {Float64, ConvertChannels<Float64>},
            {Signed16Big, ConvertChannels<Signed16Big>}, {Signed24Big, Convert24<true>},
            {Signed32Big, ConvertChannels<Signed32Big>}, {Float32Big, ConvertChannels<Float32Big>},
            {Signed64Big, ConvertChannels<Signed64Big>}, {Float64Big, ConvertChannels<Float64Big>},
        };
        for (const auto& entry : kLoops)
            if (entry.decode == decode)
                entry.loop(s, bytes, channels, bytesPerSample, frameBytes, frames, start);
    }
}

void ZAudioSamples::ConvertInterleaved(const void* bytes, int64_t byteCount, int32_t bits,
                                       int32_t channelCount, bool isFloat, int32_t skipped, int32_t start) {
    ZSampleEncoding encoding;
    encoding.bits = bits;
    encoding.isFloat = isFloat;
    ConvertInterleavedSamples(*this, static_cast<const uint8_t*>(bytes), byteCount, encoding, channelCount,
                              skipped, start, start <= 0);
}
