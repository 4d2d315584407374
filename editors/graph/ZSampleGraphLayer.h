#pragma once
// ZSampleGraphLayer: an audio buffer shown in a graph editor, as a waveform
// or as a spectrogram. The picture is rendered into a bitmap of the plot's
// size only when the source, the plot or the zoom changed; every other
// repaint (a mouse move, the crosshair) just stretches that bitmap onto the
// plot. The X zoom picks the samples shown, the Y zoom the value window; the
// vertical flag swaps the two.

#include <cstdint>

#include "audio/ZSpectrumAnalyzer.h"
#include "editors/graph/ZGraphLayer.h"
#include "graphics/ZBitmap.h"

class ZAudioSamples;

class ZSampleGraphLayer : public ZGraphLayer {
public:
    // Bits of sampleFlags.
    enum : uint8_t {
        kVertical = 0x01,      // time along Y, values along X
        kRenderPending = 0x02, // render again at the next paint
        kSpectrogram = 0x04,   // the spectrogram instead of the waveform
        kDurationLabel = 0x08, // the length in seconds at the plot's top right
    };
    // Value scales of the waveform.
    enum : int32_t {
        kScaleLinear = 0,
        kScaleMagnitude = 1,
        kScaleSquare = 2,
        kScaleDecibels80 = 3,
        kScaleDecibels120 = 4,
    };

    ZSampleGraphLayer();
    // Empties the spectrogram's tasks, then leaves the editor.
    ~ZSampleGraphLayer() override;

    // Shows the samples (none: nothing) and renders into target, or into the
    // layer's own bitmap when target is null. The samples stay the
    // caller's and must outlive their showing.
    void SetSource(const ZAudioSamples* samples, ZBitmap* target = nullptr);
    const ZAudioSamples* GetSource() const { return source; }

    void Paint(ZGraphEditor* editor, ZDrawer* drawer) override;
    // Any change of plot or zoom renders again.
    void UpdateMapping(ZGraphEditor* editor) override;
    // Brings the bitmap up to date with the plot, the zoom and the source.
    void Render(ZGraphEditor* editor, ZDrawer* drawer);

    ZBitmap& GetBitmap() { return *bitmap; }
    bool IsRenderPending() const { return (sampleFlags & kRenderPending) != 0; }

    const ZAudioSamples* source = nullptr;
    ZBitmap ownBitmap;
    ZBitmap* bitmap = &ownBitmap; // the bitmap in use
    uint8_t sampleFlags = kRenderPending;
    double decibelFloor = -140, decibelCeiling = 0;
    int32_t labelFontIndex = 4;
    int32_t scaleMode = kScaleLinear;
    int32_t channel = -1; // -1 every channel
    ZSpectrumAnalyzer spectrogram;

private:
    void RenderInto(ZGraphEditor* editor, ZDrawer* drawer, const ZAudioSamples& shown);
};

// The text of the duration label: whole seconds, then three digits of
// milliseconds ("1.500").
ZString FormatSampleDuration(int32_t length, double sampleRate);
