/*
 * Renders an audio buffer into a bitmap, as curves or as a spectrogram, and blends that bitmap
 * onto a graph editor's plot. Painting first brings the bitmap up to date, which costs a render
 * only while the pending bit is set or the size differs from the plot's; setting a source or
 * changing the mapping raises that bit. The layer keeps a pointer to the samples, so whoever
 * replaces their contents has to set the source again.
 */
#include "editors/graph/ZSampleGraphLayer.h"

#include <algorithm>
#include <cmath>

#include "audio/ZAudioSamples.h"
#include "base/ZFormatter.h"
#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZSampleCurves.h"
#include "graphics/ZTextLayout.h"

namespace {

constexpr ZColor kSampleLayerFill{0x00FFFFFF};
constexpr uint8_t kSampleLayerHueTurn = 40;
constexpr uint8_t kSampleLayerEvenHue = 0, kSampleLayerOddHue = 96;
constexpr uint8_t kSampleLayerLeastValue = 64;

ZColor SampleLayerHue(ZColor color, uint8_t hue, bool boost) {
    uint8_t h, s, v;
    RGBToHSV(color, h, s, v);
    // Boosting gives grey or black a visible hue: black has value 0, is raised to 64 and gets full
    // saturation.
    if (boost) {
        s = 255;
        v = std::max(v, kSampleLayerLeastValue);
    }
    HSVToRGB(color, hue, s, v);
    return color;
}

int32_t SampleLayerIndex(double fraction, int32_t length) {
    const double at = std::trunc((double)length * fraction);
    // The negated test also sends NaN and an empty buffer to 0. With 1000 samples a fraction of
    // 0.25 gives 250, and 1.0 is held at 999.
    if (!(at > 0)) return 0;
    return (int32_t)std::min(at, (double)(length - 1));
}

} // namespace

ZString FormatSampleDuration(int32_t length, double sampleRate) {
    // The value is in milliseconds despite its name: 66150 samples at 44100 per second give 1500,
    // printed as 1.500. A rate of 0 or less prints 0.000.
    const double seconds = sampleRate > 0 ? (double)length * 1000.0 / sampleRate : 0.0;
    const int64_t ms = std::isfinite(seconds) ? std::llround(seconds) : 0;
    return ZFormat(ZString("{0}.{1;03}"), ms / 1000, ms % 1000);
}

ZSampleGraphLayer::ZSampleGraphLayer() {
    alphaFactor = 0.75f;
}

ZSampleGraphLayer::~ZSampleGraphLayer() {
    spectrogram.Tasks.Clear();
}

void ZSampleGraphLayer::SetSource(const ZAudioSamples* samples, ZBitmap* target) {
    source = samples;
    bitmap = target ? target : &ownBitmap;
    bitmap->Clear();
    sampleFlags |= kRenderPending;
}

void ZSampleGraphLayer::UpdateMapping(ZGraphEditor* owner) {
    (void)owner;
    sampleFlags |= kRenderPending;
}

void ZSampleGraphLayer::Render(ZGraphEditor* owner, ZDrawer* drawer) {
    if (!owner) return;
    const int32_t w = owner->plot.right - owner->plot.left + 1;
    const int32_t h = owner->plot.bottom - owner->plot.top + 1;
    if (!source || w < 0 || h < 0) {
        bitmap->Clear();
        return;
    }
    // Assigning channel, scaleMode or the decibel limits does not raise the pending bit, so such a
    // change shows only after the bit is set or the size changes.
    if (!(sampleFlags & kRenderPending) && bitmap->GetWidth() == w && bitmap->GetHeight() == h) return;
    sampleFlags &= (uint8_t)~kRenderPending;
    bitmap->SetSize(ZSize{w, h});
    if (bitmap->GetWidth() == 0) return;
    bitmap->Fill(kSampleLayerFill);

    if (channel == -1) {
        RenderInto(owner, drawer, *source);
    } else {
        if (channel < 0 || channel >= source->StoredChannels()) {
            bitmap->Clear();
            return;
        }
        // One channel through a borrowing view: no sample is copied.
        ZAudioSamples one;
        float* const channels[1] = {const_cast<float*>(source->Channel(channel))};
        one.AttachBuffers(channels, 1, source->Length, 0);
        one.SampleRate = source->SampleRate;
        RenderInto(owner, drawer, one);
        // The view only borrows the samples, so it lets go of them before its destructor runs.
        one.Detach();
    }
    bitmap->SetChanged();
}

void ZSampleGraphLayer::RenderInto(ZGraphEditor* owner, ZDrawer* drawer, const ZAudioSamples& shown) {
    ZColor c = GetColor(owner, drawer);
    // The curve colours are made opaque because Paint applies the layer's alpha when it blends the
    // bitmap; keeping it here would apply it twice.
    c.SetA(255);
    ZColor even = c, odd = c;
    if (customColor.A() != 0) {
        uint8_t hue, s, v;
        RGBToHSV(c, hue, s, v);
        // The hue wraps in eight bits: 230 + 40 becomes 14.
        odd = SampleLayerHue(c, (uint8_t)(hue + kSampleLayerHueTurn), false);
    } else {
        even = SampleLayerHue(c, kSampleLayerEvenHue, true);
        odd = SampleLayerHue(c, kSampleLayerOddHue, true);
    }

    const bool vertical = (sampleFlags & kVertical) != 0;
    double t0 = owner->xStart.Get(), t1 = owner->xEnd.Get();
    double v0 = owner->yStart.Get(), v1 = owner->yEnd.Get();
    if (vertical) std::swap(t0, v0), std::swap(t1, v1);
    const int32_t length = shown.Length;
    const int32_t first = SampleLayerIndex(t0, length), last = SampleLayerIndex(t1, length);

    if (sampleFlags & kSpectrogram) {
        spectrogram.Vertical = vertical ? 1 : 0;
        spectrogram.StartSample = first;
        spectrogram.EndSample = last;
        spectrogram.FrequencyFrom = (float)v0;
        spectrogram.FrequencyTo = (float)v1;
        spectrogram.MinLevel = decibelFloor;
        spectrogram.MaxLevel = decibelCeiling;
        spectrogram.Render(shown, *bitmap);
        return;
    }
    double low = (float)v0, high = (float)v1;
    // Linear curves are signed, so the zoom window 0 to 1 becomes -1 to 1, and 0.25 maps to -0.5.
    // The other scales keep the window as it is.
    if (scaleMode == kScaleLinear) low = low * 2 - 1, high = high * 2 - 1;
    if (length <= 0 || shown.StoredChannels() <= 0) return;
    PaintSampleCurves(shown.GetSampleView(), *bitmap, vertical, first, last, low, high, even, odd, scaleMode);
}

void ZSampleGraphLayer::Paint(ZGraphEditor* owner, ZDrawer* drawer) {
    if (!source || !owner || !drawer) return;
    Render(owner, drawer);
    if (bitmap->GetWidth() == 0) return;
    const ZRect& plot = owner->plot;
    drawer->StretchBlt(plot, *bitmap, ZRect{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1},
                       GetColor(owner, drawer).A(), kBlendAlphaBlend);
    if (!(sampleFlags & kDurationLabel)) return;
    ZFont* font = drawer->GetFont(labelFontIndex);
    if (!font) return;
    ZColor text = drawer->GetColor(colorIndex);
    text.SetA(255);
    // The length is that of the whole buffer, whatever part the zoom shows.
    drawer->AlignedTextOut(*font, plot, FormatSampleDuration(source->Length, source->SampleRate),
                           kTextRight | kTextSingleLine, text, kBlendAlphaBlend);
}
