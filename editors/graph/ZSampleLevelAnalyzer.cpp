/*
 * Turns the peaks of a loaded audio file into envelope points and builds the window for it.
 * Loading fills the sample buffer, rewrites the envelope and then shows the graph; moving a marker
 * or turning the knob rewrites the envelope from the same buffer. The markers and the knob write
 * straight into the position and detail members that the rebuild reads, so the handlers ignore
 * their arguments. The sample layer, the markers and the grids are members the editor points to,
 * so the destructor takes them out of the editor before they go.
 */
#include "editors/graph/ZSampleLevelAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/ZAudioFileDialog.h"
#include "base/ZException.h"
#include "base/ZLock.h"
#include "editors/graph/ZEnvelopeGraph.h"
#include "envelope/ZEnvelope.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/tree/ZLayoutKinds.h"

namespace {

constexpr double kAnalyzerNoLimit = 1.7e308;
constexpr double kAnalyzerGridStep = 0.1;
constexpr double kAnalyzerSmallestPeak = 1e-10;
constexpr int32_t kAnalyzerCaptionType = 2;
constexpr int32_t kAnalyzerMarkerColor = 2;
constexpr uint8_t kAnalyzerButtonLayout = kTextCenterV | kTextSingleLine;

constexpr char kAnalyzerTitle[] = "Convert audio level into graph";
constexpr char kAnalyzerFileHelp[] =
    "<name>Load file</name> button lets you select an audio file to analyse.";
constexpr char kAnalyzerDetailHelp[] =
    "<name>Detail</name> controls how the time interval represented by one point. Lower values give more "
    "points and a more exact curve at a higher processing cost, though too many points can make the curve "
    "erratic. Higher values smooth the graph.";
constexpr char kAnalyzerGraphHelp[] =
    "<name>Sample graph</name> shows the analyzed sample and contains a position "
    "marks which control the portion of the audio to be analyzed.";

// A position in seconds as a sample index: at most the last sample, and 0
// below the first whole one.
int64_t AnalyzerSampleAt(double seconds, double rate, int32_t length) {
    const double at = std::round(seconds * rate);
    // The negated test also sends NaN to 0. At 44100 samples per second, 0.5 s gives 22050, and in
    // a file of 22050 samples that is held at 22049.
    if (!(at >= 1)) return 0;
    return (int64_t)std::min(at, (double)(length - 1));
}

} // namespace

float PeakLevel(const float* samples, int32_t count) {
    // NaN and infinities would make every point NaN (and the sort fail):
    // they count as 0. Four running maxima keep the loop free of one long
    // dependency chain.
    constexpr float kLargest = 3.4028235e38f;
    auto term = [](float x) {
        const float a = std::fabs(x);
        // A comparison with NaN is false, so NaN takes the 0 branch just as infinity does.
        return a <= kLargest ? a : 0.0f;
    };
    float m0 = 0, m1 = 0, m2 = 0, m3 = 0;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const float a0 = term(samples[i]), a1 = term(samples[i + 1]);
        const float a2 = term(samples[i + 2]), a3 = term(samples[i + 3]);
        m0 = a0 > m0 ? a0 : m0;
        m1 = a1 > m1 ? a1 : m1;
        m2 = a2 > m2 ? a2 : m2;
        m3 = a3 > m3 ? a3 : m3;
    }
    for (; i < count; ++i) {
        const float a = term(samples[i]);
        m0 = a > m0 ? a : m0;
    }
    return std::max(std::max(m0, m1), std::max(m2, m3));
}

ZSampleLevelAnalyzer::ZSampleLevelAnalyzer(ZControl* parent, ZEnvelopeGraph* graph)
    : ZControl(GetWindowRoot(parent), ZString("SampleLevelAnalyzer")), target(graph),
      detailValue(ZValueRef<double>::Share(&detail), 0.0001, 1.0) {
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), ZString(kAnalyzerTitle), 1, ZPoint(),
                 ZPoint{1, 1}, 0);
    SetCaptionType(kAnalyzerCaptionType);
    AddCloseButton();

    ZLayout* row = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop);
    auto* file = new ZButton(this, ZString("File"), ZCaptionPtr(ZString("Load file"), kAnalyzerButtonLayout));
    file->SetHelp(ZString(kAnalyzerFileHelp));
    file->OnClick.Connect(this, &ZSampleLevelAnalyzer::OnLoadClicked);
    row->InsertControl(file);
    auto* knob = new ZKnob(this, ZString("Detail"), &detailValue, false);
    knob->SetHelp(ZString(kAnalyzerDetailHelp));
    knob->OnChange().Connect(this, &ZSampleLevelAnalyzer::OnDetailChanged);
    row->InsertControl(knob);

    graphEditor = new ZGraphEditor(this, ZString("Sample"));
    graphEditor->SetCaption(ZString("Sample"), 1);
    // Hidden until UpdateAfterLoad finds samples to show.
    graphEditor->flags.visible = false;
    startMarker.name = ZString("Start");
    startMarker.Bind(&startPosition);
    // Start's tag lies right of its line at the top and End's left of its line at the bottom, so
    // both point into the chosen span and stay apart when the lines are close.
    startMarker.LabelSide = ZPositionMarkerLayer::kLabelRight;
    startMarker.LabelPosition = 0;
    endMarker.name = ZString("End");
    endMarker.Bind(&endPosition);
    endMarker.LabelSide = ZPositionMarkerLayer::kLabelLeft;
    endMarker.LabelPosition = 1;
    for (ZPositionMarkerLayer* marker : {&startMarker, &endMarker}) {
        marker->colorIndex = kAnalyzerMarkerColor;
        marker->Changed.Connect(this, &ZSampleLevelAnalyzer::OnMarkerChanged);
        graphEditor->AddLayer(marker, false);
    }
    graphEditor->AddLayer(&sampleLayer, false);
    graphEditor->MinClientSize = Pair{250, 150};
    graphEditor->xFormatter = FormatMillisecondsLabel;
    graphEditor->xGrid = &horizontalGrid;
    graphEditor->leftGrid = &verticalGrid;
    graphEditor->leftMin = -1, graphEditor->leftMax = 1;
    SetClientControl(graphEditor);
    graphEditor->SetHelp(ZString(kAnalyzerGraphHelp));
}

ZSampleLevelAnalyzer::~ZSampleLevelAnalyzer() {
    // Closing saves the controls' state, the knob's value with it: before
    // the members go.
    CloseIfOpen();
    // The tree may have taken the editor down first; then the layers were
    // detached from it already.
    for (ZGraphLayer* layer :
         {(ZGraphLayer*)&startMarker, (ZGraphLayer*)&endMarker, (ZGraphLayer*)&sampleLayer})
        if (layer->editor) layer->editor->RemoveLayer(layer, false);
    if (graphEditor && graphEditor->xGrid == &horizontalGrid) graphEditor->xGrid = nullptr;
    if (graphEditor && graphEditor->leftGrid == &verticalGrid) graphEditor->leftGrid = nullptr;
}

void ZSampleLevelAnalyzer::OnLoadClicked(ZControlEventArgs& args) {
    (void)args;
    CatchAll("ZSampleLevelAnalyzer::LoadFile", [&] { LoadFile(); });
}

void ZSampleLevelAnalyzer::OnDetailChanged(ZNotifyEventArgs& args) {
    (void)args;
    CatchAll("ZSampleLevelAnalyzer::Rebuild", [&] { Rebuild(); });
}

void ZSampleLevelAnalyzer::OnMarkerChanged(ZNotifyEventArgs& args) {
    (void)args;
    // Runs for each drag step, so a whole rebuild has to keep up with the pointer.
    CatchAll("ZSampleLevelAnalyzer::Rebuild", [&] { Rebuild(); });
}

void ZSampleLevelAnalyzer::LoadFile() {
    try {
        samples.Clear();
        // The layer lets go of the buffer before the dialog opens, so a repaint in the meantime
        // does not read samples being replaced.
        sampleLayer.SetSource(nullptr);
        // A file that cannot be read is reported by the dialog, which then
        // loads nothing: the envelope and the editor stay as they are.
        if (!LoadAudioFileDialog(this, samples, ZString(kAnalyzerTitle), ZString("SampleLevelAnalyzerLoad")))
            return;
        filePath = samples.Name;
        sampleLayer.SetSource(&samples);
        graphEditor->Invalidate();
        Rebuild();
    } catch (const ZException& e) {
        ShowErrorMessage(this, ZCaptionPtr(e.GetMessage(), 0), ZString());
    }
    // Also reached after a reported ZException, so the view matches whatever samples holds then.
    UpdateAfterLoad();
}

void ZSampleLevelAnalyzer::UpdateAfterLoad() {
    const bool loaded = IsLoaded();
    graphEditor->SetVisible(loaded);
    if (loaded) {
        sampleLayer.SetSource(&samples);
        const double duration = samples.SampleRate > 0 ? samples.Length / samples.SampleRate : 0.0;
        graphEditor->xMin = 0, graphEditor->xMax = duration;
        // Limits later drags; the positions themselves are not changed. A position past the end of
        // a shorter file is held to the last sample in Rebuild.
        startMarker.maxX = endMarker.maxX = duration;
        horizontalGrid.BuildRange(0, duration, kAnalyzerGridStep, kAnalyzerNoLimit);
        graphEditor->UpdateLayout();
    }
    // Showing or hiding the editor changes the space needed, so the stored minimum size is dropped
    // before the window is laid out again.
    flags.minimumSizeValid = false;
    RelayoutWindow();
    Invalidate();
}

void ZSampleLevelAnalyzer::Rebuild() {
    if (!IsLoaded() || !target || !target->GetEnvelope()) return;
    const int32_t L = samples.Length;
    const double R = samples.SampleRate, D = detail;
    // A rate of 0 or less gives no time scale: the envelope keeps its points.
    if (!(R > 0)) return;
    ZEnvelope& envelope = *target->GetEnvelope();
    {
        // Held from clearing the points to Update, so that another holder of the lock does not see
        // a half-built envelope.
        AcquireOptionalLock hold(target->GetEnvelopeLock());
        const double minX = envelope.MinX, maxX = envelope.MaxX, minY = envelope.MinY, maxY = envelope.MaxY;
        envelope.points.Clear();
        envelope.AdvanceChangeCounter();
        const int64_t start = AnalyzerSampleAt(startPosition, R, L),
                      end = AnalyzerSampleAt(endPosition, R, L);
        // At least one sample a step, or the walk would never end.
        const int64_t window = std::max<int64_t>(1, (int64_t)std::min(std::round(D * R), (double)L));
        const float* channel = samples.Channel(0);
        float P = 0;
        // At 44100 samples per second and a detail of 0.01 the step is 441 samples; from 0 to
        // 44099 that makes 100 points. With End at or before Start the loop adds none and the
        // envelope is left empty.
        for (int64_t t = start; t < end; t += window) {
            const int32_t n = (int32_t)std::min<int64_t>(L - t, window);
            const float level = n < 1 ? 0.0f : PeakLevel(channel + t, n);
            // Stretches the chosen span over the envelope's whole width: the first point lands on
            // minX, and later ones stay short of maxX because t stays below end. The divisor is at
            // least 1 inside the loop.
            const double x = minX + (double)(t - start) * (maxX - minX) / (double)(end - start);
            envelope.points.Add(std::make_unique<ZEnvelopePoint>(x, (double)level, 0.0));
            P = std::max(P, level);
        }
        // Scaling waits until the highest peak is known. With minY 0, maxY 1 and a peak of 0.5 the
        // scale is 2, so a level of 0.25 becomes 0.5. For silence the floor of 1e-10 prevents a
        // division by zero, and the points land on minY.
        const double scale = (maxY - minY) / std::max((double)P, kAnalyzerSmallestPeak);
        for (int32_t i = 0; i < envelope.Count(); ++i)
            envelope[i].y = envelope[i].y * scale + minY;
        envelope.SortPoints();
        envelope.Update();
    }
    if (target->editor) target->editor->Invalidate();
}
