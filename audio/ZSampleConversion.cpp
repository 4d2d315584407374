#include "audio/ZSampleConversion.h"

#include <cstring>

#include "audio/ZAudioSamples.h"
#include "base/ZException.h"
#include "dsp/ZInterleave.h"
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

using DecodeFunction = float (*)(const uint8_t*);

DecodeFunction PickDecoder(const ZSampleEncoding& e) {
    switch (e.bits) {
    case 8:
        return e.signed8 ? Signed8 : Unsigned8;
    case 16:
        return Signed16;
    case 24:
        return Signed24;
    case 32:
        return e.isFloat ? Float32 : Signed32;
    case 64:
        return e.isFloat ? Float64 : Signed64;
    default:
        return nullptr;
    }
}

template <DecodeFunction Decode>
void ConvertChannels(ZAudioSamples& s, const uint8_t* bytes, int32_t channels, int32_t bytesPerSample,
                     int64_t frameBytes, int32_t frames, int32_t start) {
    for (int32_t c = 0; c < channels; ++c)
        ConvertChannel(s.Channel(c) + start, bytes + (int64_t)c * bytesPerSample, frameBytes, frames, Decode);
}

} // namespace

void ConvertInterleavedSamples(ZAudioSamples& s, const uint8_t* bytes, int64_t byteCount,
                               const ZSampleEncoding& encoding, int32_t channelCount, int32_t skipped,
                               int32_t start) {
    const int32_t bytesPerSample = encoding.bits / 8;
    const int64_t frameBytes = ((int64_t)channelCount + (skipped > 0 ? skipped : 0)) * bytesPerSample;
    if (bytesPerSample <= 0) throw ZException(ZString("Invalid source bitrate."), kZErrGeneral);
    if (frameBytes <= 0) {
        if (start <= 0) s.SetSize(channelCount, 0);
        return;
    }
    const int64_t framesPresent = byteCount / frameBytes;
    if (start <= 0) {
        start = 0;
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
    } else if (decode == Signed16) {
        ConvertChannels<Signed16>(s, bytes, channels, bytesPerSample, frameBytes, frames, start);
    } else if (decode == Signed24) {
        ConvertChannels<Signed24>(s, bytes, channels, bytesPerSample, frameBytes, frames, start);
    } else {
        for (int32_t c = 0; c < channels; ++c)
            ConvertChannel(s.Channel(c) + start, bytes + (int64_t)c * bytesPerSample, frameBytes, frames,
                           decode);
    }
}

void ZAudioSamples::ConvertInterleaved(const void* bytes, int64_t byteCount, int32_t bits,
                                       int32_t channelCount, bool isFloat, int32_t skipped, int32_t start) {
    ZSampleEncoding encoding;
    encoding.bits = bits;
    encoding.isFloat = isFloat;
    ConvertInterleavedSamples(*this, static_cast<const uint8_t*>(bytes), byteCount, encoding, channelCount,
                              skipped, start);
}
