#pragma once
// ZSignalGenerator: one periodic waveform as a table of 8192 float samples
// covering a cycle, rendered from a morph between the 16 waveform shapes
// mixed with a drawn envelope, a step sequence and a custom sample, then
// warped, filtered and scaled ("Normal" mode); "Harmonics" mode synthesises
// it from 256 harmonics. Editors, presets and documents change the target
// records; applying copies them to the current ones (CommitSettings), from
// which RenderTable renders under the generator's lock.

#include <cstdint>
#include <memory>

#include "audio/ZAudioSamples.h"
#include "audio/ZSmoothingFilter.h"
#include "audio/generator/ZSignalShapes.h"
#include "base/ZEvent.h"
#include "base/ZLock.h"
#include "base/ZString.h"
#include "envelope/ZEnvelope.h"
#include "envelope/ZGraphZoom.h"
#include "gui/tree/ZPresetTarget.h"
#include "presets/ZCurrentPreset.h"

// The shape settings: what the editors change and a render reads.
struct ZShapeSettings {
    static constexpr int32_t kMaxSteps = 32;

    double position = ShapePositionSine;
    double envelopeDepth = 0, stepDepth = 0, smoothness = 0, customDepth = 0;
    double phase = 0, skew = 0, fullSkew = 0, halve = 0;
    double harmonicAmplitude[7] = {};
    double harmonicPhase[7] = {}; // in cycles
    double stepValue[kMaxSteps] = {};
    bool postEnable = false, postWrap = false;
    double postScale = 1, postAdd = 0;

    ZShapeSettings() { Reset(); }
    void Reset();
};

// What the shape settings draw on besides the fixed tables.
struct ZShapeSources {
    ZEnvelope shapeEnvelope;
    bool customLoaded = false;
    float customTable[kSignalLength] = {};
    int32_t stepCount = 8; // 1..32 when rendered
    int32_t stepShapes[ZShapeSettings::kMaxSteps] = {};
    bool stepBaseLowest = true;
    int32_t stepQuantization = 1;
    double fundamental = 1;
    bool transformEnable = false, amplitudeTransformEnable = false;
    ZEnvelope transformCurve, amplitudeTransformCurve;
};

struct ZHarmonics {
    static constexpr int32_t kCount = 256;
    float magnitude[kCount]; // square roots of the amplitudes
    float phase[kCount];     // in cycles
    double Harmonicity, Slope, Fullness, FundamentalMinimum, SampleRatio;
    double Sharpen, Noise, Clean, Compress, Harmonize; // post-processing

    ZHarmonics() { Reset(); }
    void Reset();
    // Magnitudes, phases and the ten parameters.
    void CopyFrom(const ZHarmonics& source);
};

struct ZHarmonicsSampleSettings {
    int32_t count = 32;
    int64_t seed = 0;
    double samplePosition = 0.2, sampleAveraging = 1;
    int32_t detectionMode = 2; // 0 "Quick", 1 "Accurate by detection", 2 "Accurate by pitch"
    ZString sampleFilePath;
    bool sampleAvailable = false;
    ZAudioSamples sample, analysisSample;
    float sampleMagnitude[ZHarmonics::kCount] = {};
    float samplePhase[ZHarmonics::kCount] = {};
    ZString analysisText;

    // Draws a new seed from the shared random generator.
    void Reset();
};

// The preset store as the generator sees it. The generator sets it up with
// its class name and listens to its change event; the presets subsystem
// provides the real store (SetGeneratorPresetsFactory), the default records.
class ZGeneratorPresets {
public:
    virtual ~ZGeneratorPresets() = default;
    virtual void Setup(const ZString& className) = 0;
    virtual ZEvent<ZEventArgs>& ChangeEvent() = 0;
    // The current preset, kept in the settings as "CurrentPresetID" and
    // "CurrentPresetName".
    virtual ZCurrentPreset& CurrentPreset() = 0;
};

class ZRecordingGeneratorPresets : public ZGeneratorPresets {
public:
    void Setup(const ZString& name) override { className = name; }
    ZEvent<ZEventArgs>& ChangeEvent() override { return changeEvent; }
    ZCurrentPreset& CurrentPreset() override { return current; }

    ZString className;
    ZCurrentPreset current;
    ZEvent<ZEventArgs> changeEvent;
};

// Makes the preset store of each new generator; null restores the recording
// default.
using ZGeneratorPresetsFactory = std::unique_ptr<ZGeneratorPresets> (*)();
void SetGeneratorPresetsFactory(ZGeneratorPresetsFactory factory);

// The record of the generator's events: the generator as sender, and room
// for the 32-byte argument the editors' events carry.
struct ZSignalGeneratorEventArgs : ZEventArgs {
    int64_t words[4] = {};
};

// A cell of the shared FFT work-buffer pool: the buffer is allocated by the
// first user and kept with the cell.
struct ZFFTWorkCell {
    std::unique_ptr<double[]> buffer;
    int32_t size = 0;
};
// Takes the last free cell, or a new one; under the pool's lock.
ZFFTWorkCell* AcquireFFTWorkCell();
// Gives a cell back to the free list and clears the caller's pointer.
void ReleaseFFTWorkCell(ZFFTWorkCell*& cell);
// The cells made so far and those free now.
int32_t FFTWorkCellCount();
int32_t FreeFFTWorkCellCount();

// The process-wide switch of the editors' position marker
// ("ShowHighlightPosition"), on by default.
bool GetShowHighlightPosition();
void SetShowHighlightPosition(bool show);

class ZSignalGenerator : public ZPresetTarget, public ZEventReceiver {
public:
    static constexpr int32_t kEventCount = 36;
    static constexpr int32_t kChangedEvent = 34;
    static constexpr int32_t kTableRenderedEvent = 35;
    static constexpr int32_t kModeNormal = 0;
    static constexpr int32_t kModeHarmonics = 1;

    ZSignalGenerator();
    ~ZSignalGenerator() override;
    ZSignalGenerator(const ZSignalGenerator&) = delete;
    ZSignalGenerator& operator=(const ZSignalGenerator&) = delete;

    // --- Presets ---
    bool ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) override;
    bool SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                    const ZString& proposedName) override;
    bool LoadPreset(ZXMLItem& presetElement) override;
    void PostProcessRandomPreset() override;
    // Writes or reads the whole settings document; reading resets first
    // and ends with ApplyLoadedSettings (ZSignalSettings.cpp).
    void Serialize(ZXMLSerializeContext& context);

    // --- Settings ---
    // Every record back to its defaults; with apply, committed and rendered.
    void Reset(bool apply);
    void ResetSources();
    void ResetEnvelope();
    bool IsDefaultEnvelope() const;
    // Target shape settings and harmonics to the current ones; renders nothing.
    void CommitSettings();
    // The editor's change handler: the edited settings become the ones in
    // use and the table is rendered from them.
    void ApplyEditedSettings();
    void OnPresetChanged(ZEventArgs& args);
    // After loading: sample buffers cleared, flags cleared, committed, rendered.
    void ApplyLoadedSettings();

    // --- Rendering ---
    // The current settings into the table, under the lock (exclusive).
    void RenderTable();
    // The shape pipeline of settings into 8192 floats; writes back the
    // clamped position and customDepth 0 without a custom sample.
    void RenderShape(float* output, ZShapeSettings& settings);
    // The step sequence, every value times depth, into 8192 floats.
    void RenderSteps(float* output, const ZShapeSettings& settings, double depth);
    // The target settings into output, without the lock.
    void RenderPreview(float* output);

    // --- Harmonics mode (ZSignalHarmonics.cpp) ---
    // The first count harmonics as one inverse FFT into 8192 floats, then
    // the peak rule and invert.
    void RenderHarmonics(float* output, const ZHarmonics& harmonics);
    // The seeded generation into the record, under the lock.
    void GenerateHarmonics(ZHarmonics& harmonics);
    void RandomizeHarmonicsGenerator(double amount);
    // 256 harmonics of an 8192-sample wave; then Harmonics mode, rendered.
    void AnalyzeTable(const float* wave, float* magnitudesOut, float* phasesOut);
    void ConvertTableToHarmonics(const float* wave);
    void SwitchToHarmonics();

    // --- Custom sample and pitch analysis (ZSignalAnalysis.cpp) ---
    // Resamples the caller's buffer in place to one cycle.
    void SetCustomSample(ZAudioSamples& buffer);
    void ClearCustomSample();
    // Never throws; reports through harmonicsSample.analysisText.
    void AnalyzeSamplePitch();

    // --- The settings document (ZSignalSettings.cpp) ---
    void SerializeAdvanced(ZXMLSerializeContext& context);
    void SerializeHarmonics(ZXMLSerializeContext& context);
    void SerializeHarmonicsGenerator(ZXMLSerializeContext& context);

    const float* Table() const { return table; }
    ZEvent<ZSignalGeneratorEventArgs>& Event(int32_t index) { return events[index]; }
    ZEvent<ZSignalGeneratorEventArgs>& ChangedEvent() { return events[kChangedEvent]; }
    ZEvent<ZSignalGeneratorEventArgs>& TableRenderedEvent() { return events[kTableRenderedEvent]; }
    ZReadWriteLock& Lock() { return lock; }
    ZGeneratorPresets& Presets() { return *presets; }

    float* table; // the 8192 samples, inside tableStorage
    double phaseScale[2] = {1.0, 8192.0};
    double shapeFraction = 0;
    float tableStorage[kSignalLength + 4] = {};
    double phaseFactors[2] = {1.0, 1.0};
    bool normalize = true;
    bool invert = false;
    ZLock* lockPointer = nullptr;

private:
    ZReadWriteLock lock;

public:
    ZSmoothingFilter smoother{1.0};
    ZCriticalSection smootherLock; // guards smoother
    ZShapeSources sources;
    ZShapeSettings current, target;
    ZHarmonicsSampleSettings harmonicsSample;
    ZHarmonics currentHarmonics, targetHarmonics;
    ZGraphZoom zoom;

private:
    std::unique_ptr<ZGeneratorPresets> presets;
    ZEvent<ZSignalGeneratorEventArgs> events[kEventCount];

public:
    int32_t mode = kModeNormal;
    bool interpolateShapeChanges = true;
    void* editorData = nullptr;
    double highlightPosition = -1;
    bool interpolate10 = true;
    bool assignable = true;
    bool changed = false;
    bool harmonicsDirty = false;

private:
    void ApplyWarps(float* A, float* B, float* C, const ZShapeSettings& settings);
    void PostTableRendered();
    void SetGuardSamples();
};
