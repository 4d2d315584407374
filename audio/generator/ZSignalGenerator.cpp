/*
 * Gives a signal generator its default settings and carries edited ones through to the rendered
 * table. CommitSettings copies the target settings and harmonics into the current ones, and the
 * methods that apply settings render the table after that. A preset change only sets flags and
 * posts an event, without rendering. Generators share process-wide state: the factory for their
 * preset stores, a locked pool of FFT work cells and the highlight switch.
 */
#include "audio/generator/ZSignalGenerator.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/ZRandom.h"
#include "envelope/ZControlPoint.h"
#include "io/ZXMLItem.h"
#include "values/ZValueServices.h"

void ZShapeSettings::Reset() {
    position = ShapePositionSine;
    envelopeDepth = stepDepth = smoothness = customDepth = 0;
    phase = skew = fullSkew = halve = 0;
    for (int32_t i = 0; i < 7; ++i)
        harmonicAmplitude[i] = harmonicPhase[i] = 0;
    for (int32_t i = 0; i < kMaxSteps; ++i)
        stepValue[i] = i % 2 == 0 ? 1 : -1;
    postEnable = postWrap = false;
    postScale = 1;
    postAdd = 0;
}

void ZHarmonics::Reset() {
    for (int32_t i = 0; i < kCount; ++i) {
        magnitude[i] = i == 0 ? 1.0f : 0.0f;
        phase[i] = 0;
    }
    Harmonicity = 0.5;
    Slope = -0.5;
    Fullness = 0.5;
    FundamentalMinimum = 0.75;
    SampleRatio = 1;
    Sharpen = Noise = Clean = Compress = Harmonize = 0;
}

// Copies member by member, so a new setting has to be added here as well, or CommitSettings will
// not carry it over.
void ZHarmonics::CopyFrom(const ZHarmonics& s) {
    std::memcpy(magnitude, s.magnitude, sizeof magnitude);
    std::memcpy(phase, s.phase, sizeof phase);
    Harmonicity = s.Harmonicity;
    Slope = s.Slope;
    Fullness = s.Fullness;
    FundamentalMinimum = s.FundamentalMinimum;
    SampleRatio = s.SampleRatio;
    Sharpen = s.Sharpen;
    Noise = s.Noise;
    Clean = s.Clean;
    Compress = s.Compress;
    Harmonize = s.Harmonize;
}

void ZHarmonicsSampleSettings::Reset() {
    count = 32;
    const uint32_t drawn = NextRandom();
    // The seed stays within 0 .. 0xFFFFFFFE, the largest draw becoming 0. It is drawn anew, so two
    // resets usually differ in this field.
    seed = drawn == 0xFFFFFFFFu ? 0 : (int64_t)drawn;
    samplePosition = 0.2;
    sampleAveraging = 1;
    detectionMode = 2;
    sampleFilePath = ZString();
    sampleAvailable = false;
    sample.Clear();
    analysisSample.Clear();
    std::memset(sampleMagnitude, 0, sizeof sampleMagnitude);
    std::memset(samplePhase, 0, sizeof samplePhase);
    analysisText = ZString();
}

// --- The preset store ---

namespace {

std::unique_ptr<ZGeneratorPresets> MakeRecordingPresets() {
    return std::make_unique<ZRecordingGeneratorPresets>();
}

// Read once in each generator's constructor, so a new factory affects only generators made
// afterwards.
std::atomic<ZGeneratorPresetsFactory> presetsFactory{&MakeRecordingPresets};

// The shared FFT work cells: every cell ever made, and those free now. Cells
// live until the process ends.
struct FFTWorkCells {
    ZCriticalSection lock;
    std::vector<std::unique_ptr<ZFFTWorkCell>> all; // guarded by lock
    std::vector<ZFFTWorkCell*> free;                // guarded by lock
};

FFTWorkCells& Cells() {
    static FFTWorkCells cells;
    return cells;
}

std::atomic<bool> showHighlightPosition{true};

} // namespace

void SetGeneratorPresetsFactory(ZGeneratorPresetsFactory factory) {
    presetsFactory.store(factory ? factory : &MakeRecordingPresets);
}

// The caller keeps the cell until ReleaseFFTWorkCell. A reused cell is the one released last and
// is not cleared here. The list of all cells holds pointers, so its growth does not move cells
// already handed out.
ZFFTWorkCell* AcquireFFTWorkCell() {
    FFTWorkCells& cells = Cells();
    AcquireLock guard(cells.lock);
    if (!cells.free.empty()) {
        ZFFTWorkCell* cell = cells.free.back();
        cells.free.pop_back();
        return cell;
    }
    cells.all.push_back(std::make_unique<ZFFTWorkCell>());
    return cells.all.back().get();
}

// Also clears the caller's pointer, so a second release through the same variable does not put the
// cell on the free list twice. A null pointer is ignored.
void ReleaseFFTWorkCell(ZFFTWorkCell*& cell) {
    if (!cell) return;
    FFTWorkCells& cells = Cells();
    AcquireLock guard(cells.lock);
    cells.free.push_back(cell);
    cell = nullptr;
}

int32_t FFTWorkCellCount() {
    AcquireLock guard(Cells().lock);
    return (int32_t)Cells().all.size();
}

int32_t FreeFFTWorkCellCount() {
    AcquireLock guard(Cells().lock);
    return (int32_t)Cells().free.size();
}

bool GetShowHighlightPosition() {
    return showHighlightPosition.load();
}

void SetShowHighlightPosition(bool show) {
    showHighlightPosition.store(show);
}

// --- The generator ---

ZSignalGenerator::ZSignalGenerator() : table(tableStorage + 1) {
    InitSignalShapes();
    // From the first generator on, shape positions are named by their mix.
    static const bool namedShapes = (SetShapeMixFormatter(&FormatShapeMix), true);
    (void)namedShapes;
    Reset(true);
    presets = presetsFactory.load()();
    presets->Setup(ZString("ZSignalGenerator"));
    // Connected after Reset and Setup, so a change raised during those does not reach the handler.
    presets->ChangeEvent().Connect(this, &ZSignalGenerator::OnPresetChanged);
    // AnalyzeSamplePitch locks through this pointer, which starts out on the generator's own lock.
    lockPointer = &lock;
}

ZSignalGenerator::~ZSignalGenerator() {
    // Done while the members still exist, so that preset events do not reach a destroyed
    // generator.
    DisconnectAll();
}

// Without apply the settings return to their defaults, but the rendered table stays as it was.
void ZSignalGenerator::Reset(bool apply) {
    mode = kModeNormal;
    ResetSources();
    current.Reset();
    target.Reset();
    harmonicsSample.Reset();
    currentHarmonics.Reset();
    targetHarmonics.Reset();
    if (apply) {
        CommitSettings();
        RenderTable();
    }
}

void ZSignalGenerator::ResetSources() {
    ResetEnvelope();
    sources.customLoaded = false;
    std::memset(sources.customTable, 0, sizeof sources.customTable);
    sources.stepCount = 8;
    sources.stepBaseLowest = true;
    sources.stepQuantization = 1;
    std::memset(sources.stepShapes, 0, sizeof sources.stepShapes);
    sources.fundamental = 1;
    sources.transformEnable = sources.amplitudeTransformEnable = false;
    sources.transformCurve.ResetToLine(0, 1);
    ZEnvelope& amplitude = sources.amplitudeTransformCurve;
    amplitude.MinX = amplitude.MinY = -1;
    amplitude.ResetToLine(-1, 1);
}

// Builds the points (0, 0), (0.25, 1), (0.75, -1) and (1, 0). IsDefaultEnvelope compares with the
// same four, so change both together.
void ZSignalGenerator::ResetEnvelope() {
    ZEnvelope& e = sources.shapeEnvelope;
    e.ResetToLine(0, 0);
    // Flagged while the end points are still entries 0 and 1; the two inserts below move the
    // second one to entry 3.
    e[0].flags |= ZEnvelopePoint::kFixedY;
    e[1].flags |= ZEnvelopePoint::kFixedY;
    e.MinY = -1;
    e.InsertPoint(1, ZEnvelopePoint(0.25, 1, 0));
    e.InsertPoint(2, ZEnvelopePoint(0.75, -1, 0));
    e.AdvanceChangeCounter();
}

bool ZSignalGenerator::IsDefaultEnvelope() const {
    static const double points[4][2] = {{0, 0}, {0.25, 1}, {0.75, -1}, {1, 0}};
    const ZEnvelope& e = sources.shapeEnvelope;
    if (e.Count() != 4) return false;
    for (int32_t i = 0; i < 4; ++i) {
        // Written as a negation so that a NaN coordinate counts as different.
        if (!(std::fabs(e[i].x - points[i][0]) <= 1e-10 && std::fabs(e[i].y - points[i][1]) <= 1e-10))
            return false;
    }
    return true;
}

void ZSignalGenerator::CommitSettings() {
    current = target;
    currentHarmonics.CopyFrom(targetHarmonics);
}

void ZSignalGenerator::ApplyEditedSettings() {
    CommitSettings();
    RenderTable();
}

void ZSignalGenerator::OnPresetChanged(ZEventArgs&) {
    changed = true;
    harmonicsDirty = true;
    ZSignalGeneratorEventArgs args;
    args.sender = this;
    ChangedEvent().PostOnce(&ZPendingEventQueue::Global(), args);
}

void ZSignalGenerator::ApplyLoadedSettings() {
    // Drops the audio only: sampleMagnitude and samplePhase are not touched here.
    harmonicsSample.sample.Clear();
    harmonicsSample.analysisSample.Clear();
    harmonicsDirty = false;
    changed = false;
    CommitSettings();
    RenderTable();
}

bool ZSignalGenerator::ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl*) {
    return ReadPresetNameAttribute(presetElement, caption);
}

bool ZSignalGenerator::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                                  const ZString& proposedName) {
    // Without a written name the settings are not serialized either.
    if (!WritePresetNameAndInfo(*this, presetElement, number, parent, silent, proposedName)) return false;
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, &presetElement};
    Serialize(context);
    return true;
}

bool ZSignalGenerator::LoadPreset(ZXMLItem& presetElement) {
    // The flags choose the direction of the shared Serialize: 0 reads here, kWriting writes in
    // SavePreset.
    ZXMLSerializeContext context{0, &presetElement};
    Serialize(context);
    return true;
}
