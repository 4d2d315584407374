/*
 * Builds the harmonics generator window and turns each edit into new harmonics. The controls write
 * straight into the generator's settings, and the handlers then follow one of two paths: a
 * generator setting leads to Regenerate alone, while an analysis setting or a move of the position
 * mark goes through Reanalyse, which extracts the harmonics before Regenerate mixes them. The
 * sample and period buffers belong to the generator, so the window holds pointers to them and must
 * not outlive it. Whatever replaces or clears the sample has to be followed by
 * UpdateSampleControls, which shows or hides the analyzer's controls to match.
 */
#include "editors/generator/ZHarmonicsGeneratorWindow.h"

#include "audio/ZAudioFileDialog.h"
#include "audio/ZAudioSamples.h"
#include "audio/generator/ZSignalGenerator.h"
#include "base/ZException.h"
#include "base/ZRandom.h"
#include "editors/graph/ZGraphEditor.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZSwitcher.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayout.h"
#include "values/ZUnitValues.h"

using namespace zgenwin;

namespace {

constexpr int32_t kMarkColorIndex = 2;

// The value works on the caller's double in place, so the setting must live as long as the knob.
// The range is given twice, once to the value and once to the knob's spec, and both must agree.
ZPercentValue* PercentKnob(double* setting, double min, double max, double defaultValue) {
    auto* value = new ZPercentValue(ZValueRef<double>::Share(setting), min, max);
    ConfigureValue(*value, ZKnobSpec{min, max, defaultValue});
    return value;
}

} // namespace

// Takes addresses inside the generator and dereferences the editor at once, so neither may be
// null. The order of the body matters: the mark is bound before the graph receives it, the
// controls exist before the refresh handler can reach them, and UpdateSampleControls comes last
// because it needs both the controls and the outcome of the reload.
ZHarmonicsGeneratorWindow::ZHarmonicsGeneratorWindow(ZSignalGenerator* generator, ZControl* editor)
    : ZControl(GetWindowRoot(editor), S("SignalGenerator_Harmonics_Generator")), Generator(generator),
      Owner(editor), AnalysedSample(&generator->harmonicsSample.sample),
      AnalysedPeriod(&generator->harmonicsSample.analysisSample), AmplitudeGrid(-100, 100, 50) {
    // An editor that is itself a root gives no parent window; otherwise its window is the parent.
    // The 1 by 1 size is only a start, as UpdateSampleControls ends by updating the minimum size
    // once the controls exist.
    CreateWindow(editor->flags.root ? nullptr : editor->GetWindow(), ZString(), 1, ZPoint(), ZPoint{1, 1}, 0);
    PositionMark.colorIndex = kMarkColorIndex;
    // The mark shares the generator's own position field, so a later analysis reads the marked
    // position without any copying in between.
    PositionMark.Bind(&Generator->harmonicsSample.samplePosition);

    SetCaption(S("Harmonics generator"), kCaptionNormal);
    SetHelp(
        S("<name>Harmonics generator</name> is a powerful tool, that can generate various harmonics-based "
          "timbres and even analyze a sample file and extract harmonics from it."));
    flags.saveSubControlState = false;
    CloseButton = AddCloseButton();

    Presets.Setup(this, S("ZOscillator_HarmonicGenerator"), this, ZString());
    Presets.AddPresetControls(this, 1, true);

    BuildGeneratorPanels();
    BuildSampleAnalyzer();

    // A generator loaded from settings knows the file's path only.
    if (!SampleLoaded()) ReloadAnalysisSample();
    Generator->Event(zgenevent::kHarmonicsGenerator)
        .Connect(this, &ZHarmonicsGeneratorWindow::OnGeneratorRefresh);
    UpdateSampleControls();
}

// Members are destroyed before the ZControl base, so anything in the control tree that still
// points at a member has to be detached here, while both sides exist.
ZHarmonicsGeneratorWindow::~ZHarmonicsGeneratorWindow() {
    // The graphs go with the tree after the grid and the layers.
    for (ZGraphEditor* graph : {SampleGraph, PeriodGraph})
        if (graph && graph->leftGrid == &AmplitudeGrid) graph->leftGrid = nullptr;
    DisconnectAll();
}

// --- Building ---

void ZHarmonicsGeneratorWindow::BuildGeneratorPanels() {
    // The knobs edit targetHarmonics, the same object that Regenerate hands to GenerateHarmonics,
    // so a turned knob needs no transfer step.
    ZHarmonics& h = Generator->targetHarmonics;
    ZSideLayout* column = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop);
    struct Knob {
        const char* name;
        const char* caption;
        double* setting;
        double min, max, def;
        const char* help;
    };
    // Gives the panel a grid and fills it from the table. Each knob is wired twice: to
    // OnGeneratorChange, which makes the harmonics again, and to the forwarder, which links it
    // with the generator's harmonics event. A new setting needs only another row in one of the
    // tables below.
    auto addKnobs = [&](ZControl* panel, std::initializer_list<Knob> knobs) {
        ZLayout::Make<ZGridLayout>(panel, 4);
        for (const Knob& k : knobs) {
            ZKnob* knob =
                AddKnob(panel, S(k.name), S(k.caption), PercentKnob(k.setting, k.min, k.max, k.def));
            knob->SetHelp(S(k.help));
            knob->OnChange().Connect(this, &ZHarmonicsGeneratorWindow::OnGeneratorChange);
            forwarders_.Connect(knob, Generator, zgenevent::kHarmonicsGenerator);
        }
    };

    auto* generatorPanel = new ZPanel(this, S("Generator"), true);
    generatorPanel->SetCaption(S("Generator"), kCaptionNormal);
    generatorPanel->SetHelp(
        S("<name>Generator panel</name> contains parameters of the harmonics generator. They "
          "shape the timbre gradually; only <reference>Random seed</reference> changes its "
          "structure completely."));
    column->InsertControl(generatorPanel);
    addKnobs(
        generatorPanel,
        {{"Harmonicity", "Harmonicity", &h.Harmonicity, -1, 1, 0.5,
          "<name>Harmonicity</name> controls the ratio between natural harmonics and those which sound "
          "disharmonic (despite the title \"harmonics\"). Octaves are the most natural harmonics, higher "
          "ones ring. At 100% only octaves are allowed, at 0% all frequencies, below 0% disharmonics are "
          "preferred."},
         {"Slope", "Slope", &h.Slope, -1, 1, -0.5,
          "<name>Slope</name> defines the amount of higher harmonics compared to lower ones. 0% keeps them "
          "level, below 0% the sound gets darker, above 0% brighter."},
         {"Fullness", "Fullness", &h.Fullness, 0, 1, 0.5,
          "<name>Fullness</name> controls the number of generated harmonics. Around 0% there are few "
          "harmonics, higher values give rich timbres."},
         {"FundamentalMinimum", "Fundamental", &h.FundamentalMinimum, 0, 1, 0.75,
          "<name>Fundamental</name> controls the minimum level of the fundamental (the 1st harmonic). Most "
          "sounds have a very strong fundamental as it carries the pitch."}});
    auto* seed = new ZButton(generatorPanel, S("NewSeed"), ZCaptionPtr(S("Random seed")));
    seed->SetHelp(
        S("<name>Random seed</name> button generates a new series of harmonics. Pressing this button "
          "will create a whole new timbre."));
    // The button has no setting behind it and so goes through neither the table nor the forwarder;
    // its handler draws the seed and regenerates.
    seed->OnClick.Connect(this, &ZHarmonicsGeneratorWindow::OnNewSeedClicked);
    ZLayout::Make<ZSideLayout>(generatorPanel, ZSideLayout::kBottom)->InsertControl(seed);

    auto* post = new ZPanel(this, S("PostProcessor"), true);
    post->SetCaption(S("Post-processor"), kCaptionSmall);
    post->SetHelp(
        S("<name>Post-processor panel</name> contains parameters of the harmonics post-processor. The "
          "generator and the analyzer create harmonics, mixed by the sample ratio, before the "
          "post-processor transforms them."));
    column->InsertControl(post);
    addKnobs(post,
             {{"Sharpen", "Sharpen", &h.Sharpen, -1, 1, 0,
               "<name>Sharpen</name> is a sort of soft compression/expanding unit. Values below 0% decrease "
               "the level of quiet harmonics, while values above 0% increase their level."},
              {"Noise", "Noise", &h.Noise, 0, 1, 0,
               "<name>Noise</name> defines amount of noise added to the timbre. Noise can make the results "
               "dirty providing much richer timbres."},
              {"Clean", "Clean", &h.Clean, 0, 1, 0,
               "<name>Clean</name> controls the threshold of a gate. It basically attenuates or removes "
               "harmonics below this level making the output cleaner."},
              {"Compress", "Compress", &h.Compress, 0, 1, 0,
               "<name>Compress</name> reduces the dynamic range of the harmonics by increasing levels of the "
               "quiet ones, but keeping the levels of the loud ones."},
              {"Harmonize", "Harmonize", &h.Harmonize, 0, 1, 0,
               "<name>Harmonize</name> creates additional higher harmonics from existing ones. This is "
               "especially useful to transform rich dirty disharmonic timbres into similarly rich but more "
               "harmonic timbres."}});
}

// Makes one of the two amplitude graphs, without layers; the caller adds those. The graph goes
// into the panel's last layout, so the caller must create the intended layout first and add no
// other before the last graph is in.
ZGraphEditor* ZHarmonicsGeneratorWindow::AddSampleGraph(ZControl* panel, const char* name,
                                                        const char* caption, const char* help) {
    auto* graph = new ZGraphEditor(panel, S(name));
    graph->SetCaption(S(caption), kCaptionSmall);
    graph->SetHelp(S(help));
    graph->MinClientSize = Pair{250, 150};
    // Borrowed: both graphs point at the one grid member of this window, and the destructor clears
    // these pointers again.
    graph->leftGrid = &AmplitudeGrid;
    graph->leftMin = -1;
    graph->leftMax = 1;
    // No room kept below the plot for horizontal labels.
    graph->viewFlags &= (uint8_t)~ZGraphEditor::kLabelsX;
    panel->Layouts.back()->InsertControl(graph);
    return graph;
}

void ZHarmonicsGeneratorWindow::BuildSampleAnalyzer() {
    // A reference into the generator, so the knobs and the switcher built from it edit the live
    // analysis settings.
    ZHarmonicsSampleSettings& hs = Generator->harmonicsSample;
    auto* panel = new ZPanel(this, S("SampleAnalyzer"), true);
    panel->SetCaption(S("Sample analyzer"), kCaptionSmall);
    panel->SetHelp(
        S("<name>Sample analyzer panel</name> contains parameters of the sample analyzer. Without a "
          "sample the analyzer is off. It analyses one period at the chosen position. The sample file "
          "itself is not stored, only its path and the analysed harmonics, so the settings work "
          "without the file."));
    SetClientControl(panel);

    ZLayout::Make<ZGridLayout>(panel, 6);
    // Although it sits in the analyzer's panel, this knob belongs to targetHarmonics and only
    // changes the mix. It is therefore wired like the generator knobs and does not cause the
    // sample to be analysed again.
    SampleRatioKnob = AddKnob(panel, S("SampleRatio"), S("Sample ratio"),
                              PercentKnob(&Generator->targetHarmonics.SampleRatio, 0, 1, 1));
    SampleRatioKnob->SetHelp(
        S("<name>Sample ratio</name> controls the ratio between the harmonics generator and "
          "the sample analyzer. When this is 0% the sample analyzer is disabled. When this "
          "is 100% the harmonics generator is disabled."));
    SampleRatioKnob->OnChange().Connect(this, &ZHarmonicsGeneratorWindow::OnGeneratorChange);
    forwarders_.Connect(SampleRatioKnob, Generator, zgenevent::kHarmonicsGenerator);

    auto* averaging = new ZSquareLawValue(ZValueRef<double>::Share(&hs.sampleAveraging), 1, 256);
    ConfigureValue(*averaging, ZKnobSpec{1, 256, 1});
    averaging->format = ZShortString("{0.1}x");
    AveragingKnob = AddKnob(panel, S("SampleAveraging"), S("Averaging"), averaging);
    AveragingKnob->SetHelp(
        S("<name>Averaging</name> controls the number of iterations performed when extracting "
          "the sample harmonics. More iterations diminish the errors and cost CPU only while "
          "the sample is analysed."));
    // Averaging affects the extraction itself, so a change must run the analysis again and not
    // merely regenerate. The detection mode below is wired the same way for the same reason.
    AveragingKnob->OnChange().Connect(this, &ZHarmonicsGeneratorWindow::OnAnalysisChange);

    DetectionModeSwitcher =
        new ZSwitcher(panel, S("DetectionMode"),
                      new ZDetectionModeValue(ZValueRef<int32_t>::Share(&hs.detectionMode)), true, true);
    DetectionModeSwitcher->SetHelp(S(
        "<name>Detection mode</name> controls the algorithm used to detect the signal properties. "
        "<value>Quick</value> mode is the most efficient when it comes to CPU power, however it provides the "
        "least accurate results. The other modes cost the same CPU and differ in the accuracy of the "
        "harmonics."));
    AddLabeledControl(panel, ZCaptionPtr(S("Detection mode")), DetectionModeSwitcher);
    DetectionModeSwitcher->OnChange().Connect(this, &ZHarmonicsGeneratorWindow::OnAnalysisChange);

    auto* file = new ZButton(panel, S("File"), ZCaptionPtr(S("Load file")));
    file->SetHelp(S("<name>Load file</name> button lets you select a sample file to analyse."));
    file->OnClick.Connect(this, &ZHarmonicsGeneratorWindow::OnLoadFileClicked);
    ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kTop)->InsertControl(file);

    LogEdit = new ZEdit(panel, S("Log"), ZString(), false);
    LogEdit->SetReadOnly(true);
    // Starts with the text already kept in the settings; from then on Regenerate refreshes it
    // after each run.
    LogEdit->SetText(hs.analysisText);
    ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kBottom)->InsertControl(LogEdit);

    // Must be the last layout made before the two AddSampleGraph calls, which insert into the
    // panel's last layout; this puts both graphs in one row.
    ZLayout::Make<ZLinearLayout>(panel, ZLinearLayout::kHorizontal);
    SampleGraph =
        AddSampleGraph(panel, "Sample", "Sample",
                       "<name>Sample graph</name> shows the analyzed sample and contains a position mark "
                       "which shows the position in the sample which is analyzed and from which the "
                       "harmonics are extracted. You can drag this vertical line to change this "
                       "position.");
    // The mark and the layers are members of this window, so the graph must never delete them.
    SampleGraph->AddLayer(&PositionMark, false);
    SampleGraph->AddLayer(&SampleLayer, false);
    // The mark has already stored the new position in the settings through its binding, so the
    // handler only needs to start the analysis.
    PositionMark.Changed.Connect(this, &ZHarmonicsGeneratorWindow::OnAnalysisChange);
    PeriodGraph =
        AddSampleGraph(panel, "SamplePeriod", "Period",
                       "<name>Period graph</name> shows the image of one period of the analyzed signal.");
    PeriodGraph->AddLayer(&PeriodLayer, false);
}

// --- Presets ---

bool ZHarmonicsGeneratorWindow::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent,
                                           bool silent, const ZString& proposedName) {
    // When the name and info are not written, the save stops here and no settings enter the
    // element.
    if (!WritePresetNameAndInfo(*this, presetElement, number, parent, silent, proposedName)) return false;
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, &presetElement};
    Generator->SerializeHarmonicsGenerator(context);
    return true;
}

// The settings are read first because the reload takes the file path from them. The reloaded file
// is not analysed here: Regenerate works from the settings as the preset left them. The controls
// are actualised last, since their values changed without any user input.
bool ZHarmonicsGeneratorWindow::LoadPreset(ZXMLItem& presetElement) {
    ZXMLSerializeContext context{0, &presetElement};
    Generator->SerializeHarmonicsGenerator(context);
    ReloadAnalysisSample();
    Regenerate(true);
    UpdateSampleControls();
    ActualiseControls(this);
    Repaint();
    return true;
}

void ZHarmonicsGeneratorWindow::PostProcessRandomPreset() {
    RandomizeAfterPreset();
}

// --- Handlers ---

bool ZHarmonicsGeneratorWindow::SampleLoaded() const {
    // Both tests are needed: a buffer with 2 channels but a length of 0 counts as not loaded.
    return AnalysedSample->StoredChannels() >= 1 && AnalysedSample->Length > 0;
}

// The common end of every edit. It makes the harmonics, flags the generator as changed, posts the
// change, then refreshes the log, the period graph and the editor. It does not analyse the sample,
// so a caller that changed an analysis setting must do that first.
void ZHarmonicsGeneratorWindow::Regenerate(bool apply) {
    ZSignalGenerator& g = *Generator;
    g.GenerateHarmonics(g.targetHarmonics);
    g.changed = true;
    g.harmonicsDirty = true;
    ZSignalGeneratorEventArgs args;
    args.sender = &g;
    // Posted to the queue rather than run here, and only once, so a quick series of knob steps
    // does not pile up events.
    g.ChangedEvent().PostOnce(&ZPendingEventQueue::Global(), args);
    // Without apply the new harmonics are still made and announced, but the settings stay
    // uncommitted.
    if (apply) g.CommitSettings();
    if (LogEdit) LogEdit->SetText(g.harmonicsSample.analysisText);
    // The buffer's address never changes, but an analysis may have refilled it, so the layer is
    // given its source again before the repaint.
    PeriodLayer.SetSource(AnalysedPeriod);
    if (PeriodGraph) PeriodGraph->Repaint();
    if (Owner) {
        Owner->Repaint();
        Owner->ExecuteOnChange();
    }
}

void ZHarmonicsGeneratorWindow::NewSeed() {
    const uint32_t drawn = NextRandom();
    // The seed stays within 0 to 0xFFFFFFFE: a draw of 0xFFFFFFFF becomes 0. Widening from
    // unsigned keeps large draws positive, so 0x80000000 is stored as 2147483648.
    Generator->harmonicsSample.seed = drawn == 0xFFFFFFFFu ? 0 : (int64_t)drawn;
    Regenerate(true);
}

void ZHarmonicsGeneratorWindow::Reanalyse() {
    // Has to come before Regenerate, which mixes the extracted harmonics and shows the text of
    // this analysis.
    Generator->AnalyzeSamplePitch();
    Regenerate(true);
}

void ZHarmonicsGeneratorWindow::AnalyseAudioFile() {
    ZHarmonicsSampleSettings& hs = Generator->harmonicsSample;
    try {
        // A file that fails to load must not leave the sample in use half read.
        ZAudioSamples loaded;
        // A false result leaves at once, with the sample, the path and the controls as they were.
        if (!LoadAudioFileDialog(this, loaded, S("Analyse audio file"), S("AudioFileAnalysis"))) return;
        AnalysedSample->TakeChannels(loaded);
        AnalysedSample->Name = loaded.Name;
        // The path is stored so that ReloadAnalysisSample can find the file again, as the settings
        // do not hold the samples themselves.
        hs.sampleFilePath = loaded.Name;
        SampleLayer.SetSource(AnalysedSample);
        if (SampleGraph) SampleGraph->Repaint();
        Generator->AnalyzeSamplePitch();
        Regenerate(true);
    } catch (const ZException& error) {
        ShowErrorMessage(this, ZCaptionPtr(error.GetMessage()));
    }
    // Reached after an error as well, so the controls match whatever the sample buffer holds by
    // then.
    UpdateSampleControls();
}

// Loads into a local buffer and hands the channels over only on success. On failure the path stays
// in the settings, so a later call can try the same file again.
void ZHarmonicsGeneratorWindow::ReloadAnalysisSample() {
    const ZString& path = Generator->harmonicsSample.sampleFilePath;
    if (path.IsEmpty()) {
        AnalysedSample->Clear();
        return;
    }
    // The path comes with settings and presets from anywhere: the loaders
    // open regular files only, and a failed load leaves no part of itself.
    ZAudioSamples loaded;
    try {
        loaded.LoadFromFile(path);
    } catch (const ZException&) {
        // The old sample must go, because it would otherwise be shown and analysed as if it came
        // from the new path.
        AnalysedSample->Clear();
        return;
    }
    AnalysedSample->TakeChannels(loaded);
    AnalysedSample->Name = path;
}

void ZHarmonicsGeneratorWindow::UpdateSampleControls() {
    const bool loaded = SampleLoaded();
    // The ratio stays reachable without a loaded file when the settings report a sample as
    // available, because the mix can then still use stored harmonics.
    if (SampleRatioKnob) SampleRatioKnob->SetVisible(loaded || Generator->harmonicsSample.sampleAvailable);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // Null entries are skipped.
    for (ZControl* control : {(ZControl*)SampleGraph, (ZControl*)PeriodGraph, (ZControl*)LogEdit}) {
        if (!control) continue;
        control->flags.visible = loaded;
        control->SetEnabled(loaded);
    }
    for (ZControl* control : {(ZControl*)AveragingKnob, (ZControl*)DetectionModeSwitcher}) {
        if (!control) continue;
        control->SetVisible(loaded);
        // Hides the companion together with its control, so that nothing of the pair is left
        // standing alone.
        if (control->Companion) control->Companion->SetVisible(loaded);
    }
    if (loaded) SampleLayer.SetSource(AnalysedSample);
    // Tested apart from the sample, since the period is a buffer of its own that clearing the
    // sample does not empty.
    if (AnalysedPeriod->Length > 0 && AnalysedPeriod->StoredChannels() >= 1)
        PeriodLayer.SetSource(AnalysedPeriod);
    // Showing or hiding controls changes the room the layout needs, so this follows all the
    // visibility changes.
    UpdateMinimumSize();
    Repaint();
}

void ZHarmonicsGeneratorWindow::RandomizeAfterPreset() {
    Generator->RandomizeHarmonicsGenerator(1);
    Generator->GenerateHarmonics(Generator->targetHarmonics);
    // Clears only the sample buffer; UpdateSampleControls must follow so that the graphs and the
    // analysis controls disappear with it.
    AnalysedSample->Clear();
    UpdateSampleControls();
    Regenerate(true);
    ActualiseControls(this);
    Repaint();
}

void ZHarmonicsGeneratorWindow::OnGeneratorChange(ZNotifyEventArgs& args) {
    (void)args;
    // Knob changes are the one case where the commit can be held back: when the generator defers
    // to its host, the harmonics are renewed but not committed here. The other callers of
    // Regenerate always commit.
    Regenerate(!DefersToHost(*Generator));
}

void ZHarmonicsGeneratorWindow::OnAnalysisChange(ZNotifyEventArgs& args) {
    (void)args;
    Reanalyse();
}

void ZHarmonicsGeneratorWindow::OnNewSeedClicked(ZControlEventArgs& args) {
    (void)args;
    NewSeed();
}

void ZHarmonicsGeneratorWindow::OnLoadFileClicked(ZControlEventArgs& args) {
    (void)args;
    AnalyseAudioFile();
}

// Only brings the display up to date with settings that the generator already holds; it neither
// regenerates nor commits.
void ZHarmonicsGeneratorWindow::OnGeneratorRefresh(ZSignalGeneratorEventArgs& args) {
    (void)args;
    ActualiseControls(this);
    Invalidate();
}
