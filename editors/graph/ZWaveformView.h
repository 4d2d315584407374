#pragma once
// ZWaveformView: the "Viewer" of the signal generator editor. It draws one
// period of the generator's edited waveform, read from a table of its own
// through the plain wavetable oscillator, marks the generator's playback
// position, shows the custom sample depth, and lets the user shift the
// phase: a drag by the view's width is one period, the wheel moves it by
// 0.01 a notch, a double click resets it. It repaints whenever the
// generator reports a rendered table.

#include <cstdint>

#include "base/ZGeometry.h"
#include "dsp/oscillators/ZOscillatorState.h"
#include "graphics/ZDrawer.h"
#include "gui/tree/ZControl.h"

class ZSignalGenerator;
struct ZSignalGeneratorEventArgs;

class ZWaveformView : public ZControl {
public:
    // Cursor kinds: the still pointer of a drag, and the horizontal arrows.
    enum : int32_t { kCursorDragging = 13, kCursorEditable = 12 };
    static constexpr int32_t kMinimumHeight = 170;
    static constexpr double kWheelStep = 0.01;

    ZWaveformView(ZControl* parent, const ZString& name, ZSignalGenerator* generator);
    ~ZWaveformView() override;

    void MeasureContent(int32_t& width, int32_t& height) override;
    void Paint(ZDrawer* drawer) override;
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;

    // The edited phase (null: the view edits nothing).
    void BindPhase(double* phase) { Phase = phase; }
    const float* GetTable() const { return Table; }

    ZOscillatorState Oscillator;
    ZSignalGenerator* Generator;
    ZPoint LastPoint;
    bool Dragging = false;
    ZPointDArray Points;
    double* Phase = nullptr;
    int32_t OscillatorType = 0;
    double ShapeParameter = 0;
    float TableStorage[kWavetableStorage] = {};
    float* const Table = TableStorage + 1; // sample 0; guards at -1, 8192 and 8193

private:
    void OnTableRendered(ZSignalGeneratorEventArgs& args);
    void PaintWaveform(ZDrawer* drawer, const ZRect& r, ZColor color, int32_t y0, uint8_t fillAlpha,
                       uint8_t outlineAlpha);
    void ShiftPhase(double delta);
};
