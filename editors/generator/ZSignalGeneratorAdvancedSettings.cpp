/*
 * Builds a window of check boxes, knobs and graphs that write straight into a ZSignalGenerator
 * through shared pointers, so the window holds no copy of the generator's settings. A change then
 * travels one of two ways. Controls bound to the generator's own flags or to its sources run
 * OnApplyChange, which commits and renders at once; most controls bound to target just post the
 * window's change event and leave the applying to the listener. Changes from presets and sample
 * files go through RefreshGenerator, which applies them and makes the controls read their values
 * again. The generator must outlive the window.
 */
#include "editors/generator/ZSignalGeneratorAdvancedSettings.h"

#include "audio/ZAudioFileDialog.h"
#include "audio/ZAudioSamples.h"
#include "audio/generator/ZSignalGenerator.h"
#include "base/ZException.h"
#include "editors/graph/ZEnvelopeEditor.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/tree/ZEnableCommand.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayout.h"
#include "values/ZUnitValues.h"

using namespace zgenwin;

namespace {

constexpr int32_t kEnableIcon = 47;
constexpr int32_t kEnableImageLeft = 1;
// The rows index harmonicAmplitude and harmonicPhase from 0 to 6, so both arrays must hold at
// least this many entries.
constexpr int32_t kHarmonicRows = 7;

// Panels are placed on the parent in the order of the calls, so the order of the Build methods in
// the constructor is the order on screen. The help text may be null; the panel then gets none.
ZPanel* AddPanel(ZControl* parent, const char* name, const char* caption, int32_t captionType,
                 const char* help) {
    auto* panel = new ZPanel(parent, S(name), true);
    panel->SetCaption(S(caption), captionType);
    if (help) panel->SetHelp(S(help));
    ZLayout::Make<ZSideLayout>(parent, ZSideLayout::kTop)->InsertControl(panel);
    return panel;
}

// The value works on the caller's double through Share, so an edit lands in the generator without
// a further step. The pointer must stay valid for as long as a control uses the value.
ZPercentValue* Percent(double* setting, const ZKnobSpec& spec) {
    auto* value = new ZPercentValue(ZValueRef<double>::Share(setting), spec.min, spec.max);
    ConfigureValue(*value, spec);
    return value;
}

// Same binding as in Percent, with a value type made for phases; the setting behind it is a plain
// double in both cases.
ZPhaseValue* Phase(double* setting, const ZKnobSpec& spec) {
    auto* value = new ZPhaseValue(ZValueRef<double>::Share(setting), spec.min, spec.max);
    ConfigureValue(*value, spec);
    return value;
}

// The box writes the flag itself, not a copy, so the flag must live as long as the box, and bool
// must be one byte wide for the cast to work.
ZCheckStateBinding ByteOf(bool* flag) {
    // A check box keeps its state in a byte; the generator's flags are bools
    // that only ever hold 0 or 1.
    return ZCheckStateBinding::Share(reinterpret_cast<uint8_t*>(flag));
}

} // namespace

// The order of the steps matters. The panels come first, because the final EnableControls works on
// the CustomSampleControls list that BuildCustomSamplePanel fills, and the generator's event is
// connected after them so that OnGeneratorRefresh cannot meet a half-built window.
ZSignalGeneratorAdvancedSettings::ZSignalGeneratorAdvancedSettings(ZSignalGenerator* generator,
                                                                   ZControl* owner)
    : ZControl(GetWindowRoot(owner), S("SignalGenerator_AdvancedSettings")), Generator(generator) {
    // A root owner has null passed for the parent window; otherwise the owner's own window is
    // passed.
    CreateWindow(owner->flags.root ? nullptr : owner->GetWindow(), S("Advanced settings"), 1, ZPoint(),
                 ZPoint{1, 1}, 0);
    SetCaption(S("Advanced settings"), kCaptionNormal);
    MinClientSize.x = 300;
    // Sub-control state is not saved with the window: the values shown here belong to the
    // generator, and SavePreset and LoadPreset serialize them from there.
    flags.saveSubControlState = false;

    CloseButton = AddCloseButton();
    // This string is the preset class and differs from the window's name. Changing it would make
    // the window look for another class of presets.
    Presets.Setup(this, S("ZOscillator_AdvancedSettings"), this, ZString());
    Presets.AddPresetControls(this, 1, true);

    auto* left = new ZPanel(this, S("Left"), false);
    auto* right = new ZPanel(this, S("Right"), false);
    ZSideLayout* columns = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop);
    columns->InsertControl(left);
    columns->InsertControl(right);

    BuildSettingsPanel(left);
    BuildCustomSamplePanel(left);
    BuildShapePanel(left);
    BuildHarmonicsPanel(right);
    BuildPostProcessingPanel(right);
    BuildTransformations();

    Generator->Event(zgenevent::kAdvancedSettings)
        .Connect(this, &ZSignalGeneratorAdvancedSettings::OnGeneratorRefresh);
    EnableControls(CustomSampleControls, Generator->sources.customLoaded);
}

// Members are destroyed after this body but before the base class takes the control tree down, so
// the connections are cut here, while the object is still whole.
ZSignalGeneratorAdvancedSettings::~ZSignalGeneratorAdvancedSettings() {
    // The tree's commands outlive the manager; they let go of it as it goes.
    DisconnectAll();
}

// --- Building ---

void ZSignalGeneratorAdvancedSettings::BuildSettingsPanel(ZControl* left) {
    ZPanel* panel = AddPanel(left, "Settings", "Settings", kCaptionNormal,
                             "<name>Settings panel</name> contains some global settings of the oscillator.");
    ZLayout* grid = ZLayout::Make<ZGridLayout>(panel, 2);
    // Puts the box into the grid and returns it, so the code below can connect a handler. The
    // order of the calls is therefore the order of the boxes in the grid.
    auto box = [&](const char* name, const char* caption, const ZCheckStateBinding& binding,
                   const char* help) {
        auto* check = new ZCheckBox(panel, S(name), ZCaptionPtr(S(caption)), binding);
        check->SetHelp(S(help));
        grid->InsertControl(check);
        return check;
    };
    ZSignalGenerator& g = *Generator;
    ZCheckBox* normalize =
        box("Normalize", "Normalize", ByteOf(&g.normalize),
            "<name>Normalize</name> switch enables normalization to -1..+1. Switch it off when the level of "
            "a custom shape matters, for example when the shape is meant to stay quiet. Without "
            "normalization the shape keeps the levels that you drew.");
    ZCheckBox* invert = box("Invert", "Invert", ByteOf(&g.invert),
                            "<name>Invert</name> switch simply inverts the output shape vertically.");
    ZCheckBox* crossfading = box(
        "Crossfading", "Enable crossfading", ByteOf(&g.interpolateShapeChanges),
        "<name>Enable crossfading</name> enables interpolation between shapes when the shape is changing. "
        "This requires more CPU, but can avoid zipper noise when the shape is being modulated for "
        "example.");
    // Only a generator that reports a position has one to show.
    if (g.highlightPosition >= 0) {
        // The box needs a byte to bind to, while the setting lies behind a getter and a setter. It
        // is copied into showPosition_ here, and OnPositionChange writes it back.
        showPosition_ = GetShowHighlightPosition() ? 1 : 0;
        ZCheckBox* position =
            box("Position", "Show position", ZCheckStateBinding::Share(&showPosition_),
                "<name>Show position</name> makes the editor display a position indicator.");
        position->OnChange().Connect(this, &ZSignalGeneratorAdvancedSettings::OnPositionChange);
    }
    ZCheckBox* interpolate =
        box("Interpolate10", "Interpolate between 1 and 0", ByteOf(&g.interpolate10),
            "<name>Interpolate between 1 and 0</name> smoothens the discontinuity between 1 and 0 values, "
            "which is inevitable for shapes such as saw or rect for example. Use it for high-frequency "
            "oscillators, where the step would alias. Switch it off for LFOs whose sharp edges are wanted.");
    // These four flags sit on the generator itself and not in target, so a click is committed and
    // rendered right away. The position box is left out because it concerns the display and not
    // the signal.
    for (ZCheckBox* check : {normalize, invert, crossfading, interpolate})
        check->OnChange().Connect(this, &ZSignalGeneratorAdvancedSettings::OnApplyChange);
    // Of the boxes, Invert alone also reports its change as a generator event.
    forwarders_.Connect(invert, Generator, zgenevent::kInvert);
}

void ZSignalGeneratorAdvancedSettings::BuildCustomSamplePanel(ZControl* left) {
    ZPanel* panel = AddPanel(
        left, "CustomSample", "Custom sample", kCaptionSmall,
        "<name>Custom sample panel</name> contains parameters of the custom sample that you can load and mix "
        "with the other sources. The sample is taken as one period of the waveform. It is stored with "
        "limited "
        "precision within the settings, and only when its depth is not 0%.");
    // The depth runs from 0 to 1, that is 0% to 100%. Its change is forwarded and not applied
    // here, so the editor that listens to this window decides whether to render now or to leave it
    // to a host.
    ZKnob* depth = AddKnob(panel, S("Depth"), S("Depth"), Percent(&Generator->target.customDepth, {0, 1, 0}));
    depth->SetHelp(S("<name>Depth</name> controls the amount of custom sample mix. At 0% the sample is not "
                     "used. At 100% it overrides the basic shape, the custom shape and the step sequencer. "
                     "The transformations still apply to it."));
    Forward(depth);
    forwarders_.Connect(depth, Generator, zgenevent::kCustomSampleDepth);

    ZLayout* buttons = ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kBottom);
    auto* load = new ZButton(panel, S("Load"), ZCaptionPtr(S("Load sample")));
    load->SetHelp(S("<name>Load sample</name> button displays a file selection window, which lets you select "
                    "the custom sample file."));
    load->OnClick.Connect(this, &ZSignalGeneratorAdvancedSettings::OnLoadClicked);
    buttons->InsertControl(load);
    auto* clear = new ZButton(panel, S("Clear"), ZCaptionPtr(S("Clear sample")));
    clear->SetHelp(S("<name>Clear sample</name> button removes the custom sample if it has been loaded."));
    clear->OnClick.Connect(this, &ZSignalGeneratorAdvancedSettings::OnClearClicked);
    buttons->InsertControl(clear);
    // Depth and Clear are of use while a sample is loaded, so they join the list that
    // EnableControls switches by customLoaded. Load stays out of it, as otherwise the first sample
    // could never be loaded.
    CustomSampleControls.push_back(depth);
    CustomSampleControls.push_back(clear);
}

void ZSignalGeneratorAdvancedSettings::BuildShapePanel(ZControl* left) {
    ZPanel* panel =
        AddPanel(left, "Shape", "Shape", kCaptionSmall,
                 "<name>Shape panel</name> contains parameters performing various transformations "
                 "on the signal shape. Most of them need much CPU, so do not automate or modulate "
                 "them.");
    ZLayout::Make<ZGridLayout>(panel, 4);
    ZShapeSettings& t = Generator->target;
    const ZKnobSpec bipolar{-1, 1, 0, 0.5};
    // The four value objects are created while the table is initialised, and the loop below hands
    // each to a knob of its own. A further knob needs just one more row with its value and event
    // number; the loop does the connecting.
    struct Row {
        const char* name;
        const char* caption;
        ZParameterValue* value;
        int32_t event;
        const char* help;
    } rows[] = {
        {"Phase", "Phase", Phase(&t.phase, bipolar), zgenevent::kPhase,
         "<name>Phase</name> shifts the signal shape in time."},
        {"Skew", "Skew", Percent(&t.skew, bipolar), zgenevent::kSkew,
         "<name>Skew</name> moves the middle of the shape to the left or to the right."},
        {"FullSkew", "Full skew", Percent(&t.fullSkew, bipolar), zgenevent::kFullSkew,
         "<name>Full skew</name> skews the whole shape, stretching one half and squeezing the other."},
        {"Halve", "Halve", Percent(&t.halve, bipolar), zgenevent::kHalve,
         "<name>Halve</name> blends the shape with its own copy at double speed."},
    };
    for (const Row& row : rows) {
        ZKnob* knob = AddKnob(panel, S(row.name), S(row.caption), row.value);
        knob->SetHelp(S(row.help));
        // The knob gets two listeners. Forward tells the window's owner that something changed,
        // and the forwarder tells the generator's listeners which parameter it was.
        Forward(knob);
        forwarders_.Connect(knob, Generator, row.event);
    }
}

void ZSignalGeneratorAdvancedSettings::BuildHarmonicsPanel(ZControl* right) {
    ZPanel* panel =
        AddPanel(right, "Harmonics", "Harmonics", kCaptionSmall,
                 "<name>Harmonics panel</name> lets you add separate harmonics of the original "
                 "signal. The first one named <reference>F</reference> is the fundamental, the "
                 "original signal. You can use the main <reference>Phase</reference> parameter to "
                 "shift that.");
    // Three cells make a row: label, level and phase. The fundamental fills two, so the cursor is
    // moved past the third; without that step the label of the first harmonic would land in the
    // phase column.
    auto* grid = ZLayout::Make<ZGridLayout>(panel, 3);
    ZShapeSettings& t = Generator->target;
    const ZKnobSpec bipolar{-1, 1, 0, 0.5};

    // This level lies in sources and not in target, so unlike the rows below it is applied on the
    // spot as well as forwarded, and no generator event is tied to it here.
    ZValueButton* fundamental =
        AddValueButton(panel, S("F"), Percent(&Generator->sources.fundamental, {-1, 1, 1, 0.5}));
    AddLabeledControl(panel, ZCaptionPtr(S("F")), fundamental);
    fundamental->OnChange().Connect(this, &ZSignalGeneratorAdvancedSettings::OnApplyChange);
    Forward(fundamental);
    // The fundamental has no phase of its own.
    grid->AdvanceCursor();

    // Row k edits entry k but is labelled k + 1. For k = 2 the level button is named 3 and its
    // neighbour 3phase, and they edit harmonicAmplitude[2] and harmonicPhase[2].
    for (int32_t k = 0; k < kHarmonicRows; ++k) {
        const ZString number = ZString::FromInteger((uint64_t)(k + 1));
        ZValueButton* level = AddValueButton(panel, number, Percent(&t.harmonicAmplitude[k], bipolar));
        AddLabeledControl(panel, ZCaptionPtr(number), level);
        ZString phaseName = number;
        phaseName.Append(S("phase"));
        ZValueButton* phase = AddValueButton(panel, phaseName, Phase(&t.harmonicPhase[k], {0, 1, 0, 0}));
        // AddLabeledControl has already placed the label and the level in the grid. The phase has
        // no label and is inserted by hand, which must come after that call to end up in the third
        // cell.
        grid->InsertControl(phase);
        // Row and kind are packed into one number so that a single handler can serve all fourteen
        // buttons. Row 2 gets 4 for its level and 5 for its phase.
        level->attachments.SetValue(0, 2 * k);
        phase->attachments.SetValue(0, 2 * k + 1);
        for (ZValueButton* button : {level, phase}) {
            Forward(button);
            button->OnChange().Connect(this, &ZSignalGeneratorAdvancedSettings::ForwardHarmonicChange);
        }
    }
}

void ZSignalGeneratorAdvancedSettings::BuildPostProcessingPanel(ZControl* right) {
    ZPanel* panel =
        AddPanel(right, "PostProcessing", "Post-processing", kCaptionSmall,
                 "<name>Post-processing panel</name> lets you post-process the shape after all the "
                 "previous generator items.");
    ZShapeSettings& t = Generator->target;
    // Wrap and Enable are commands of the panel and not controls, so they go through
    // ForwardCommand and end in OnCommandExecuted, which both posts the change and applies it.
    ZCommand* wrap = panel->AddCommand(
        std::make_unique<ZCommand>(S("Wrap"), ZCaptionPtr(S("Wrap")), true, ZBoolBinding(&t.postWrap)));
    wrap->helpText = S("<name>Wrap</name> folds values beyond -1..+1 back into the range instead of clipping "
                       "them.");
    ForwardCommand(wrap);
    ZCommand* enable = panel->AddCommand(
        std::make_unique<ZEnableCommand>(ZBoolBinding(&t.postEnable), panel, ZEnableCommand::kEnableContents,
                                         CreateCaptionPtr(S("Enable"), kEnableIcon, kEnableImageLeft)));
    enable->helpText = S("<name>Enable</name> switches the post-processing on.");
    ForwardCommand(enable);

    ZLayout::Make<ZGridLayout>(panel, 4);
    ZKnob* offset = AddKnob(panel, S("Offset"), S("Offset"), Percent(&t.postAdd, {-1, 1, 0, 0.5}));
    offset->SetHelp(S("<name>Offset</name> adds a constant to the shape."));
    // The range of 0 to 10 allows amplification: at 10 a level of 0.5 becomes 5, far beyond
    // -1..+1, which is the case that Wrap folds back.
    ZKnob* scale = AddKnob(panel, S("Scale"), S("Scale"), Percent(&t.postScale, {0, 10, 1}));
    scale->SetHelp(S("<name>Scale</name> multiplies the shape; with <reference>Wrap</reference> on, levels "
                     "beyond the range fold back."));
    Forward(offset);
    forwarders_.Connect(offset, Generator, zgenevent::kPostAdd);
    Forward(scale);
    forwarders_.Connect(scale, Generator, zgenevent::kPostScale);
}

// The curve and the enable flag are pointers into the generator's sources, so the editor and its
// command work on the live settings. Being outside target, an edited curve is applied through
// OnApplyChange in addition to being forwarded.
ZEnvelopeEditorPanel* ZSignalGeneratorAdvancedSettings::AddTransformEditor(ZControl* panel,
                                                                           const ZString& name,
                                                                           const ZString& caption,
                                                                           ZEnvelope* envelope, bool* enable,
                                                                           const ZString& help) {
    auto* editor = new ZEnvelopeEditorPanel(panel, name, envelope, caption, 220, 0);
    editor->SetHelp(help);
    panel->Layouts.back()->InsertControl(editor);
    Forward(editor);
    editor->OnChange().Connect(this, &ZSignalGeneratorAdvancedSettings::OnApplyChange);
    ZCommand* command = editor->AddCommand(
        std::make_unique<ZEnableCommand>(ZBoolBinding(enable), editor, ZEnableCommand::kEnableContents,
                                         CreateCaptionPtr(S("Enable"), kEnableIcon, kEnableImageLeft)));
    command->helpText = S("<name>Enable</name> switches the transformation on.");
    ForwardCommand(command);
    return editor;
}

void ZSignalGeneratorAdvancedSettings::BuildTransformations() {
    ZShapeSources& sources = Generator->sources;
    auto* panel = new ZPanel(this, S("Transformations"), true);
    panel->SetCaption(S("Transformations"), kCaptionNormal);
    panel->SetHelp(
        S("<name>Transformations panel</name> holds two graphs that reshape the signal in time and "
          "in amplitude."));
    SetClientControl(panel);
    TransformationsPanel = panel;
    // Must precede the two AddTransformEditor calls, because they insert into whatever layout is
    // the panel's last one.
    ZLayout::Make<ZLinearLayout>(panel, ZLinearLayout::kHorizontal);
    panel->flags.collapsable = true;
    // The panel starts folded when both transformations are off. With the shape transformation on
    // and the amplitude one off, !true && !false is false, so it starts open.
    panel->SetCollapsed(ZValueRef<bool>(!sources.transformEnable && !sources.amplitudeTransformEnable));

    ShapeTransformEditor = AddTransformEditor(
        panel, S("Transform"), S("Shape"), &sources.transformCurve, &sources.transformEnable,
        S("<name>Shape transformation graph</name> lets you perform arbitrary modification of the graph "
          "shape. "
          "It modifies the shape \"in time\": the Y axis is the position in the source signal for each "
          "position in the target signal. Trying it is the best way to see what it does."));
    AmplitudeTransformEditor = AddTransformEditor(
        panel, S("AmplitudeTransform"), S("Amplitude"), &sources.amplitudeTransformCurve,
        &sources.amplitudeTransformEnable,
        S("<name>Amplitude transformation graph</name> lets you perform arbitrary modification of the graph "
          "amplitude. The X axis holds the input values and the Y axis the resulting values."));
}

void ZSignalGeneratorAdvancedSettings::Forward(ZControl* control) {
    control->OnChange().Connect(this, &ZSignalGeneratorAdvancedSettings::OnForwardedChange);
}

// A command reports through OnExecute with arguments of its own type, so it cannot share the
// handler that Forward connects.
void ZSignalGeneratorAdvancedSettings::ForwardCommand(ZCommand* command) {
    command->OnExecute.Connect(this, &ZSignalGeneratorAdvancedSettings::OnCommandExecuted);
}

// --- Presets ---

bool ZSignalGeneratorAdvancedSettings::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent,
                                                  bool silent, const ZString& proposedName) {
    // On false the generator's settings are not written either, and the caller sees the failure.
    if (!WritePresetNameAndInfo(*this, presetElement, number, parent, silent, proposedName)) return false;
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, &presetElement};
    Generator->SerializeAdvanced(context);
    return true;
}

bool ZSignalGeneratorAdvancedSettings::LoadPreset(ZXMLItem& presetElement) {
    // Without kWriting in the flags the same SerializeAdvanced reads instead of writing, so both
    // directions share one format. What it reads is put to use by RefreshGenerator.
    ZXMLSerializeContext context{0, &presetElement};
    Generator->SerializeAdvanced(context);
    RefreshGenerator();
    return true;
}

// --- Handlers ---

void ZSignalGeneratorAdvancedSettings::ApplySettings() {
    // The commit has to come first, since it puts the edited settings in use and the table is
    // rendered from those. The other way round the table would lag one edit behind.
    Generator->CommitSettings();
    Generator->RenderTable();
}

void ZSignalGeneratorAdvancedSettings::RefreshGenerator() {
    // Here the change did not come from a control, so the controls still show old values and are
    // told to read again. The change is posted last, when the generator is already committed and
    // rendered.
    ApplySettings();
    EnableControls(CustomSampleControls, Generator->sources.customLoaded);
    ActualiseControls(this);
    Repaint();
    PostOnChange();
}

void ZSignalGeneratorAdvancedSettings::LoadCustomSample() {
    ZAudioSamples fresh;
    // The try spans the dialog, the handover to the generator and the refresh, so a ZException
    // from any of them ends in a message box; other exception types pass through. When the dialog
    // returns false, the generator is left untouched.
    try {
        if (!LoadAudioFileDialog(this, fresh, S("Load a custom sample"), S("AudioFileAnalysis"))) return;
        Generator->SetCustomSample(fresh);
        RefreshGenerator();
    } catch (const ZException& error) {
        ShowErrorMessage(this, ZCaptionPtr(error.GetMessage()));
    }
}

void ZSignalGeneratorAdvancedSettings::ClearCustomSample() {
    try {
        Generator->ClearCustomSample();
        // The refresh reads customLoaded anew and sets Depth and Clear to match.
        RefreshGenerator();
    } catch (const ZException& error) {
        ShowErrorMessage(this, ZCaptionPtr(error.GetMessage()));
    }
}

void ZSignalGeneratorAdvancedSettings::OnForwardedChange(ZNotifyEventArgs& args) {
    // The control's argument is passed on, so a listener of the window receives the same value
    // that the control sent.
    PostOnChange(args.argument);
}

// Applies the settings but does not post the window's change. A control whose edits must reach the
// window's listeners too needs Forward as well, as the fundamental and the transformation editors
// have.
void ZSignalGeneratorAdvancedSettings::OnApplyChange(ZNotifyEventArgs& args) {
    (void)args;
    ApplySettings();
}

void ZSignalGeneratorAdvancedSettings::OnPositionChange(ZNotifyEventArgs& args) {
    (void)args;
    // The box has already changed the byte. Nothing is committed or rendered, as the indicator is
    // not part of the signal.
    SetShowHighlightPosition(showPosition_ != 0);
}

void ZSignalGeneratorAdvancedSettings::OnCommandExecuted(ZCommandEventArgs& args) {
    // The cast gives null for the Wrap command, so Synchronise runs for the enable commands alone,
    // while posting and applying below serve both kinds.
    if (auto* enable = dynamic_cast<ZEnableCommand*>(args.command)) enable->Synchronise();
    PostOnChange();
    ApplySettings();
}

void ZSignalGeneratorAdvancedSettings::ForwardHarmonicChange(ZNotifyEventArgs& args) {
    auto* control = static_cast<ZControl*>(args.sender);
    if (!control) return;
    // Undoes the packing from BuildHarmonicsPanel: 5 is odd, so it means a phase, and 5 / 2 = 2 is
    // the row. A control connected to this handler must therefore carry such a tag.
    const intptr_t data = control->attachments.GetValue(0);
    RaiseGeneratorEvent(*Generator, data % 2 == 0 ? zgenevent::kHarmonicLevel : zgenevent::kHarmonicPhase,
                        data / 2);
}

void ZSignalGeneratorAdvancedSettings::OnLoadClicked(ZControlEventArgs& args) {
    (void)args;
    LoadCustomSample();
}

void ZSignalGeneratorAdvancedSettings::OnClearClicked(ZControlEventArgs& args) {
    (void)args;
    ClearCustomSample();
}

// Brings the display up to date and does no more. Calling RefreshGenerator instead would render
// again and post a change that this window did not make.
void ZSignalGeneratorAdvancedSettings::OnGeneratorRefresh(ZSignalGeneratorEventArgs& args) {
    (void)args;
    EnableControls(CustomSampleControls, Generator->sources.customLoaded);
    ActualiseControls(this);
    Invalidate();
}
