/*
 * Edits one signal generator that the editor owns, as a shape in normal mode or as harmonic bars
 * in harmonics mode. Controls write directly into the generator; knob edits then reach
 * ApplyOrDefer, which renders on the spot or leaves the work to a host, while bar edits are
 * rendered here in any case. In the other direction, generator events, envelope events and loaded
 * presets make the controls read their values again. Four further windows are created on demand,
 * work on the same generator and report back through OnSettingsChanged, so they have to be gone
 * before the generator is.
 */
#include "editors/generator/ZSignalGeneratorEditor.h"

#include <cmath>
#include <utility>

#include "audio/generator/ZSignalGenerator.h"
#include "audio/generator/ZSignalShapes.h"
#include "editors/generator/ZGeneratorShapeWindows.h"
#include "editors/generator/ZHarmonicsGeneratorWindow.h"
#include "editors/generator/ZParameterLink.h"
#include "editors/generator/ZSignalGeneratorAdvancedSettings.h"
#include "editors/graph/ZGraphEditor.h"
#include "editors/graph/ZWaveformView.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZZoomer.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZWindows.h"
#include "io/ZLibraryState.h"
#include "io/ZXMLItem.h"
#include "values/ZIntegerValue.h"

using namespace zgenwin;

namespace {

#include "resources/generator/ShapeMasks.inc"

constexpr int32_t kControlTypeDisplay = 5;
// One attachment slot with two uses: the mode buttons keep their mode index in it and the shape
// buttons their shape position. The click handlers read it back, so a button has to be tagged
// before it is used.
constexpr int32_t kUserDataTag = 0;
constexpr int32_t kIconConvert = 3, kIconPresets = 111, kIconRandomize = 112, kIconGraph = 126,
                  kIconAnalyse = 137;
constexpr int32_t kEditImageLeft = 1;
constexpr int32_t kDocumentationOff = 2;

// Without a ZWindows instance the answer is false, so the documentation handlers get connected.
// The question is asked while the panels are built; a later change of the mode does not alter
// buttons that already exist.
bool DocumentationOff() {
    ZWindows* windows = ZWindows::Get();
    return windows && windows->documentationMode == kDocumentationOff;
}

// A null name becomes an empty string, which suits panels that exist just to group other controls.
ZPanel* NewPanel(ZControl* parent, const char* name, bool background) {
    return new ZPanel(parent, name ? S(name) : ZString(), background);
}

ZButton* NewButton(ZControl* parent, const char* name, const ZCaptionPtr& caption, const char* help) {
    auto* button = new ZButton(parent, S(name), caption);
    if (help) button->SetHelp(S(help));
    return button;
}

} // namespace

// --- Construction ---

ZSignalGeneratorEditor::ZSignalGeneratorEditor(ZControl* parent, const ZString& name)
    : ZControl(parent, name) {
    ControlType = kControlTypeDisplay;
    // The generator exists before the value objects, because they hold pointers into its target
    // settings. Moving the unique_ptr into Generator further down leaves the object where it is,
    // so those pointers stay good.
    auto generator = std::make_unique<ZSignalGenerator>();
    ZShapeSettings& t = generator->target;
    ShapeValue = std::make_unique<ZSignalShapeValue>(ZValueRef<double>::Share(&t.position));
    ShapeValue->defaultValue = 5;
    CustomValue = std::make_unique<ZPercentValue>(ZValueRef<double>::Share(&t.envelopeDepth));
    StepValue = std::make_unique<ZPercentValue>(ZValueRef<double>::Share(&t.stepDepth));
    SmoothValue = std::make_unique<ZPercentValue>(ZValueRef<double>::Share(&t.smoothness));
    for (ZPercentValue* value : {CustomValue.get(), StepValue.get(), SmoothValue.get()})
        value->defaultValue = 0;
    Generator = std::move(generator);
    // Comes last, since the panels take raw pointers to the generator and to the four value
    // objects.
    BuildPanels(parent, false);
}

// Each window is closed before it is destroyed, and the generator, being a member, outlives them
// all. The axis is a member too, while the graphs belong to the control tree and go with the base
// class. A graph that still points at HarmonicsAxis must therefore be detached before the axis
// dies.
ZSignalGeneratorEditor::~ZSignalGeneratorEditor() {
    // The windows listen to the generator and to this editor: they go first,
    // the last one first.
    if (SignalTypeMenu) SignalTypeMenu->CloseIfOpen();
    SignalTypeMenu.reset();
    if (HarmonicsGenerator) HarmonicsGenerator->CloseIfOpen();
    HarmonicsGenerator.reset();
    if (StepSequencer) StepSequencer->CloseIfOpen();
    StepSequencer.reset();
    if (CustomShapeEditor) CustomShapeEditor->CloseIfOpen();
    CustomShapeEditor.reset();
    if (AdvancedSettings) AdvancedSettings->CloseIfOpen();
    AdvancedSettings.reset();
    // The tree may have taken the graphs down already; a layer still shown
    // knows its graph.
    for (ZHarmonicBarsLayer* layer : {&MagnitudesLayer, &PhasesLayer})
        if (ZGraphEditor* graph = layer->editor; graph && graph->xGrid == &HarmonicsAxis)
            graph->xGrid = nullptr;
    DisconnectAll();
}

// The knob gets a pointer to a value that the editor owns. Its change has two listeners:
// OnSettingsChanged applies or defers the edit, and the forwarder raises the given generator
// event, so that others learn which parameter moved.
ZKnob* ZSignalGeneratorEditor::AddDepthKnob(ZControl* panel, const char* name, const char* caption,
                                            ZParameterValue* value, int32_t event, const char* help) {
    auto* knob = new ZKnob(panel, S(name), value, false);
    knob->SetLabel(ZCaptionPtr(S(caption)));
    knob->SetHelp(S(help));
    knob->OnChange().Connect(this, &ZSignalGeneratorEditor::OnSettingsChanged);
    forwarders_.Connect(knob, Generator.get(), event);
    return knob;
}

// The flag selects a matching pair of handlers, one to toggle a window and one to document it:
// true for the custom shape, false for the step sequencer. Both buttons are named edit, but each
// stands in a panel of its own.
ZButton* ZSignalGeneratorEditor::AddEditButton(ZControl* panel, int32_t icon, const char* help, bool custom) {
    ZButton* edit = NewButton(panel, "edit", CreateCaptionPtr(S("Edit"), icon, kEditImageLeft), help);
    if (custom) {
        edit->OnClick.Connect(this, &ZSignalGeneratorEditor::OnToggleCustom);
        if (!DocumentationOff())
            edit->OnDocument().Connect(this, &ZSignalGeneratorEditor::DocumentCustomShapeEditor);
    } else {
        edit->OnClick.Connect(this, &ZSignalGeneratorEditor::OnToggleStep);
        if (!DocumentationOff())
            edit->OnDocument().Connect(this, &ZSignalGeneratorEditor::DocumentStepSequencer);
    }
    ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kBottom)->InsertControl(edit);
    return edit;
}

// Called once for the normal panel and once for the harmonics panel. Both pairs of buttons lead to
// the same handlers and the same preset manager, so presets work alike in either mode.
void ZSignalGeneratorEditor::AddPresetButtons(ZControl* panel, ZLayout* layout) {
    ZButton* presets = NewButton(panel, "Presets", ZCaptionPtr::FromStdIcon(kIconPresets), nullptr);
    presets->OnClick.Connect(this, &ZSignalGeneratorEditor::OnPresetsClicked);
    layout->InsertControl(presets);
    ZButton* randomize = NewButton(panel, "Randomize", ZCaptionPtr::FromStdIcon(kIconRandomize), nullptr);
    randomize->OnClick.Connect(this, &ZSignalGeneratorEditor::OnRandomizeClicked);
    layout->InsertControl(randomize);
}

void ZSignalGeneratorEditor::BuildPanels(ZControl* parent, bool flat) {
    (void)parent;
    // The masks are loaded before the panels are built, since the shape buttons receive pointers
    // to them for their captions. The sizeof expressions give the data length as long as the data
    // are true arrays; on a pointer they would give the pointer's size.
    SinMask.LoadFromMemory(kSinMaskData, (int32_t)sizeof kSinMaskData, true);
    TriMask.LoadFromMemory(kTriMaskData, (int32_t)sizeof kTriMaskData, true);
    RectMask.LoadFromMemory(kRectMaskData, (int32_t)sizeof kRectMaskData, true);
    SawMask.LoadFromMemory(kSawMaskData, (int32_t)sizeof kSawMaskData, true);

    // The manager is set up on the generator and not on the controls. That is why loading, random
    // loading and randomising all end in OnPresetLoaded, which brings the display up to date.
    GeneratorPresets.Setup(Generator.get(), S("ZSignalGenerator"), this, ZString());
    GeneratorPresets.AddPresetControls(this, 1, true);
    for (ZEvent<ZEventArgs>* loaded :
         {&GeneratorPresets.PresetLoaded, &GeneratorPresets.RandomPresetLoaded, &GeneratorPresets.Randomized})
        loaded->Connect(this, &ZSignalGeneratorEditor::OnPresetLoaded);

    ZSideLayout* modes = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kLeft);
    const char* modeHelps[2] = {
        "<name>Normal</name> button switches the generator into the normal mode, which lets you edit the "
        "shape of "
        "the oscillator. It suits low-frequency oscillators best.",
        "<name>Harmonics</name> button switches the generator into the harmonics mode, which lets you edit "
        "the "
        "levels and phases of individual harmonics. It suits high-frequency oscillators best."};
    const char* modeNames[2] = {"ModeShape", "ModeHarmonics"};
    const char* modeCaptions[2] = {"Normal", "Harmonics"};
    // The index is the mode: it is stored as the tag, OnModeButton copies it to the generator, and
    // UpdateMode compares it with the mode. The names, captions, help texts and ModePanels must
    // therefore keep the same order, normal at 0 and harmonics at 1.
    for (int32_t i = 0; i < 2; ++i) {
        auto* button =
            new ZButton(this, S(modeNames[i]), ZCaptionPtr(S(modeCaptions[i])), ZBoolBinding(false));
        button->SetFont(1);
        button->switchable = true;
        button->SetHelp(S(modeHelps[i]));
        button->attachments.SetValue(kUserDataTag, i);
        button->OnClick.Connect(this, &ZSignalGeneratorEditor::OnModeButton);
        ModeButtons[i] = button;
        // Convert is inserted in the pass for the harmonics button but ahead of that button, so
        // the layout receives Normal, Convert and Harmonics in this order.
        if (i == 1) {
            ConvertButton =
                NewButton(this, "ConvertToHarmonics", ZCaptionPtr::FromStdIcon(kIconConvert),
                          "<name><img icon=downthick> Convert</name> button converts the current shape "
                          "into harmonic-based representation. The number of harmonics is limited, so "
                          "the result is not exact.");
            ConvertButton->OnClick.Connect(this, &ZSignalGeneratorEditor::OnConvertToHarmonics);
            modes->InsertControl(ConvertButton);
        }
        modes->InsertControl(button);
    }

    // Both mode panels share one area, and UpdateMode sees to it that the one for the current mode
    // is visible.
    ZOverlayLayout* overlay = ZLayout::Make<ZOverlayLayout>(this);
    ModePanels[0] = BuildNormalPanel(flat);
    ModePanels[1] = BuildHarmonicsPanel();
    overlay->InsertControl(ModePanels[0]);
    overlay->InsertControl(ModePanels[1]);

    // Follows the panels, because it attaches the axis to the graphs that they create.
    UpdateHarmonicsAxis();

    ZSignalGenerator& g = *Generator;
    // These events and the envelope changes below lead to Actualise, which re-reads and redraws
    // but does not edit the generator, so answering them starts no new round of changes.
    for (int32_t event :
         {zgenevent::kShapeSettings, zgenevent::kAdvancedSettings, zgenevent::kHarmonicsSettings,
          zgenevent::kHarmonicsGenerator, zgenevent::kStepRefresh})
        g.Event(event).Connect(this, &ZSignalGeneratorEditor::OnGeneratorRefresh);
    for (ZEnvelope* envelope :
         {&g.sources.shapeEnvelope, &g.sources.transformCurve, &g.sources.amplitudeTransformCurve})
        envelope->changeEvent.Connect(this, &ZSignalGeneratorEditor::OnEnvelopeRefresh);
    // The host may already be stored in editorData; if it is null, the knobs are left unlinked.
    // This needs the four knobs, so it cannot run before BuildNormalPanel.
    AttachHost(static_cast<ZSignalGeneratorHost*>(g.editorData));
    UpdateMode();
}

// Can be called again to change hosts, or with null to detach. The pointer is stored as it is, so
// a host must stay valid while it is attached; a parameter it leaves null means an unlinked knob.
void ZSignalGeneratorEditor::AttachHost(ZSignalGeneratorHost* host) {
    Generator->editorData = host;
    // A knob without a parameter of this host keeps none of an earlier one.
    const std::pair<ZHostParameter*, ZKnob*> links[] = {{host ? host->shape : nullptr, ShapeKnob},
                                                        {host ? host->customDepth : nullptr, CustomKnob},
                                                        {host ? host->stepDepth : nullptr, StepKnob},
                                                        {host ? host->smoothness : nullptr, SmoothKnob}};
    for (const auto& [parameter, knob] : links) {
        if (parameter)
            LinkParameterControl(parameter, knob);
        else
            UnlinkParameterControl(knob);
    }
}

ZControl* ZSignalGeneratorEditor::BuildNormalPanel(bool flat) {
    ZPanel* normal = NewPanel(this, "ModeNormal", false);
    normal->SetHelp(GetLibraryState().GetText(S("F_SignalGenerator_Normal")));
    ZPanel* trackers = NewPanel(normal, "Trackers", false);
    ZLayout::Make<ZSideLayout>(normal, ZSideLayout::kTop)->InsertControl(trackers);
    ZSideLayout* row = ZLayout::Make<ZSideLayout>(trackers, ZSideLayout::kTop);

    ZPanel* shape = NewPanel(trackers, "Shape", true);
    row->InsertControl(shape);
    // With flat set, the depth panels join the shape panel in one row. Otherwise they get an
    // unnamed panel with its own layout, and that panel joins the row. From here on, depths and
    // depthLayout hide the difference.
    ZControl* depths = trackers;
    ZLayout* depthLayout = row;
    if (!flat) {
        depths = NewPanel(trackers, nullptr, false);
        row->InsertControl(depths);
        depthLayout = ZLayout::Make<ZSideLayout>(depths, ZSideLayout::kTop);
    }

    ShapeValue->Set(Generator->target.position);
    ShapeKnob =
        AddDepthKnob(shape, "Shape", "Shape", ShapeValue.get(), zgenevent::kShape,
                     "<name>Shape</name> controls the main shape used by the signal generator. The shapes "
                     "are: exponential, triangle, sine power 8, sine power 4, sine square, sine, harmonics, "
                     "more harmonics, disharmonics, sine square root, sine 4-root, rectangle, rect-saw, "
                     "saw, noise and mess. You can choose any of them or interpolate between any 2 adjacent "
                     "shapes using this control.");
    shape->SetClientControl(ShapeKnob);
    ShapeKnob->OnDoubleClick().Connect(this, &ZSignalGeneratorEditor::OnShowSignalTypeMenu);
    ZSideLayout* shapeButtons = ZLayout::Make<ZSideLayout>(shape, ZSideLayout::kBottom);
    struct ShapeButton {
        const char* name;
        const ZAlphaMask* mask;
        double position;
    } buttons[] = {{"sin", &SinMask, ShapePositionSine},
                   {"tri", &TriMask, ShapePositionTriangle},
                   {"rect", &RectMask, ShapePositionRectangle},
                   {"saw", &SawMask, ShapePositionSaw}};
    for (const ShapeButton& b : buttons) {
        ZButton* button = NewButton(shape, b.name, CreateMaskCaption(b.mask, 1, 0), nullptr);
        // The tag holds an integer, so the position is cut to a whole number here and turned back
        // into a double by OnShapeButton. A position of 2.5 would arrive as 2, so the positions in
        // this table have to be whole.
        button->attachments.SetValue(kUserDataTag, (intptr_t)b.position);
        button->OnClick.Connect(this, &ZSignalGeneratorEditor::OnShapeButton);
        shapeButtons->InsertControl(button);
    }

    ZPanel* custom = NewPanel(depths, "Custom", true);
    depthLayout->InsertControl(custom);
    CustomKnob =
        AddDepthKnob(custom, "CustomShapeDepth", "Custom", CustomValue.get(), zgenevent::kCustomDepth,
                     "<name>Custom</name> controls the amount of the custom shape that is blended into the "
                     "main shape.");
    custom->SetClientControl(CustomKnob);
    AddEditButton(custom, kIconGraph,
                  "<name><img icon=graph> Edit</name> button shows the custom shape editor.", true);

    ZPanel* step = NewPanel(depths, "Step", true);
    depthLayout->InsertControl(step);
    StepKnob =
        AddDepthKnob(step, "StepDepth", "Step", StepValue.get(), zgenevent::kStepDepth,
                     "<name>Step</name> controls the amount of the step sequencer shape that is blended into "
                     "the main shape (which has already been blended with the custom shape).");
    step->SetClientControl(StepKnob);
    AddEditButton(step, kIconAnalyse,
                  "<name><img icon=analyse> Edit</name> button shows the step sequencer editor.", false);

    // Smoothing has no editor window behind it, so this knob goes straight into the layout,
    // without the panel and edit button that Custom and Step have.
    SmoothKnob =
        AddDepthKnob(depths, "Smooth", "Smooth", SmoothValue.get(), zgenevent::kSmoothness,
                     "<name>Smooth</name> controls the amount of smoothing. Jagged shapes of the step "
                     "sequencer click. Smoothing rounds their edges off. The more smoothing, the softer "
                     "the shape.");
    depthLayout->InsertControl(SmoothKnob);

    ZPanel* advanced = NewPanel(depths, "Advanced", true);
    depthLayout->InsertControl(advanced);
    ZSideLayout* advancedButtons = ZLayout::Make<ZSideLayout>(advanced, ZSideLayout::kBottom);
    ZButton* open = NewButton(advanced, "Advanced", ZCaptionPtr(S("Advanced")),
                              "<name>Advanced</name> button displays an additional window with more advanced "
                              "settings for post-processing the signal shape, such as harmonics or custom "
                              "transformations.");
    open->OnClick.Connect(this, &ZSignalGeneratorEditor::OnToggleAdvanced);
    if (!DocumentationOff())
        open->OnDocument().Connect(this, &ZSignalGeneratorEditor::DocumentAdvancedSettings);
    advanced->SetClientControl(open);
    AddPresetButtons(advanced, advancedButtons);

    Viewer = new ZWaveformView(normal, S("Viewer"), Generator.get());
    // The view edits target.phase, the same number as the Phase knob of the advanced window, and
    // raises the same kPhase event. A listener to the phase need not know which of the two moved
    // it.
    Viewer->BindPhase(&Generator->target.phase);
    normal->SetClientControl(Viewer);
    Viewer->OnChange().Connect(this, &ZSignalGeneratorEditor::OnSettingsChanged);
    forwarders_.Connect(Viewer, Generator.get(), zgenevent::kPhase);
    Viewer->OnRightClick().Connect(this, &ZSignalGeneratorEditor::OnShowSignalTypeMenu);
    return normal;
}

// The layer works on the generator's array through values and follows the number of bars through a
// pointer, so a new count needs no rebuilding of the layer. The graph keeps a pointer to the
// layer, which must therefore outlive its use there.
ZGraphEditor* ZSignalGeneratorEditor::AddHarmonicsGraph(ZControl* panel, const char* name, const char* help,
                                                        const char* label, ZHarmonicBarsLayer& layer,
                                                        float* values, int32_t event) {
    auto* graph = new ZGraphEditor(panel, S(name));
    graph->SetHelp(S(help));
    graph->viewFlags |= ZGraphEditor::kZoomX;
    // The ~ operator yields an int, so the mask is cast back to the single byte of the flags.
    graph->viewFlags &=
        (uint8_t) ~(ZGraphEditor::kZoomY | ZGraphEditor::kShowZoomerY | ZGraphEditor::kLabelsX);
    // The zoom is kept in the generator and not in the graph, and both harmonics graphs are bound
    // to the same one.
    graph->BindZoom(&Generator->zoom);
    layer.values = values;
    layer.count = &Generator->harmonicsSample.count;
    layer.changed.Connect(this, &ZSignalGeneratorEditor::OnHarmonicsEdited);
    forwarders_.Connect(layer.changed, Generator.get(), event);
    graph->AddLayer(&layer, false);
    auto* caption = new ZStatic(graph, S("GraphName"), ZCaptionPtr(S(label)));
    caption->SetFont(1);
    ZLayout::Make<ZSideLayout>(graph, ZSideLayout::kLeft)->InsertControl(caption);
    // The panel's latest layout receives the graph, so the caller must have made the intended
    // layout just before.
    panel->Layouts.back()->InsertControl(graph);
    return graph;
}

ZControl* ZSignalGeneratorEditor::BuildHarmonicsPanel() {
    ZPanel* panel = NewPanel(this, "ModeHarmonics", false);
    panel->SetHelp(GetLibraryState().GetText(S("F_SignalGenerator_Harmonics")));
    ZSideLayout* side = ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kLeft);

    // The count may run from 1 to 256, with 32 as the default. The button edits
    // harmonicsSample.count itself, the very number the two graph layers point at, and
    // OnHarmonicsCountChange then fits the axis to it.
    auto* countValue =
        new ZIntegerValue(ZValueRef<int32_t>::Share(&Generator->harmonicsSample.count), 1, 256);
    countValue->defaultValue = 32;
    auto* count = new ZValueButton(panel, S("Harmonics"), countValue, true);
    count->OnChange().Connect(this, &ZSignalGeneratorEditor::OnHarmonicsCountChange);
    AddLabeledControl(panel, ZCaptionPtr(S("Harmonics")), count);
    // The label joined the side layout with it; both stand on the left.
    auto* spacer = new ZGenericControl(panel, ZString());
    spacer->MinClientSize = Pair{8, 8};
    spacer->ControlType = ZPanel::kTypeEmpty;
    side->InsertControl(spacer);

    ZButton* generatorButton =
        NewButton(panel, "Generator", ZCaptionPtr(S("Generator")),
                  "<name>Generator</name> button shows a powerful harmonics generator, which "
                  "can create unlimited number of various timbres and even analyze a sample and "
                  "extract harmonics from it.");
    generatorButton->MinClientSize.x = 32;
    generatorButton->OnClick.Connect(this, &ZSignalGeneratorEditor::OnToggleHarmonics);
    if (!DocumentationOff())
        generatorButton->OnDocument().Connect(this, &ZSignalGeneratorEditor::DocumentHarmonicsGenerator);
    side->InsertControl(generatorButton);
    ZButton* random =
        NewButton(panel, "Random", ZCaptionPtr::FromStdIcon(kIconRandomize),
                  "<name><img icon=randomize> Randomize</name> button selects random parameters for the "
                  "harmonics generator, so you can use it to get a random sound character instantly. "
                  "Hold <control>Ctrl</control> to slightly modify existing generator settings instead "
                  "of completely changing them.");
    random->OnClick.Connect(this, &ZSignalGeneratorEditor::OnRandomHarmonics);
    side->InsertControl(random);
    ZPanel* presets = NewPanel(panel, nullptr, false);
    side->InsertControl(presets);
    AddPresetButtons(presets, ZLayout::Make<ZSideLayout>(presets, ZSideLayout::kTop));

    // Made after the side layout so that it is the panel's last one, which is where
    // AddHarmonicsGraph inserts. Graphs added ahead of this line would land among the buttons on
    // the left.
    ZLayout::Make<ZLinearLayout>(panel, ZLinearLayout::kVertical);
    ZHarmonics& h = Generator->targetHarmonics;
    MagnitudesEditor = AddHarmonicsGraph(
        panel, "Magnitudes",
        "<name>Magnitudes graph</name> contains the levels of the individual harmonics. The "
        "highlighted bars are octaves, thus the 1st, 2nd, 4th, 8th harmonic etc.",
        "Level", MagnitudesLayer, h.magnitude, zgenevent::kMagnitudes);
    PhasesEditor =
        AddHarmonicsGraph(panel, "Phases",
                          "<name>Phases graph</name> contains the phases of the individual harmonics. The "
                          "highlighted bars are octaves, thus the 1st, 2nd, 4th, 8th harmonic etc.",
                          "Phase", PhasesLayer, h.phase, zgenevent::kPhases);
    ZGraphEditor::LinkZoom(PhasesEditor, MagnitudesEditor);
    // The phases graph's zoomer below serves both.
    MagnitudesEditor->viewFlags &= (uint8_t)~ZGraphEditor::kShowZoomerX;
    // A zoomer that already exists is hidden in addition to the cleared flag; the check covers a
    // graph that has none.
    if (ZZoomer* zoomer = MagnitudesEditor->GetZoomerX()) zoomer->flags.visible = false;
    return panel;
}

// --- Control operations ---

void ZSignalGeneratorEditor::UpdateStyle() {
    UpdateMode();
    GeneratorPresets.RefreshPresetsButton();
    ZControl::UpdateStyle();
    Actualise();
}

// Re-reads the display from the generator without applying or reporting anything, which lets it
// serve as the reply to generator and envelope events. The axis is not rebuilt here; a changed
// number of harmonics needs RefreshFromGenerator or UpdateHarmonicsAxis.
void ZSignalGeneratorEditor::Actualise() {
    ZControl::Actualise();
    for (ZKnob* knob : {ShapeKnob, CustomKnob, StepKnob, SmoothKnob})
        if (knob) knob->Actualise();
    Invalidate();
    UpdateMode();
}

void ZSignalGeneratorEditor::WriteHelp(ZXMLItem& element) {
    ZString text = HelpText;
    // The library text is added to a help text that exists already. With an empty HelpText nothing
    // is appended, and the attribute is written empty.
    if (!text.IsEmpty()) text.Append(GetLibraryState().GetText(S("F_SignalGenerator")));
    element.SetAttribute(ZHashedName::FromNarrow("info"), ZVariant(text));
}

void ZSignalGeneratorEditor::ResetToDefaultState() {
    ZControl::ResetToDefaultState();
    // The reset has to come before the three assignments below, or it would undo them.
    Generator->Reset(true);
    // The state documentation screenshots are taken in.
    Generator->target.envelopeDepth = 0.25;
    Generator->target.stepDepth = 0.25;
    Generator->target.smoothness = 0.5;
}

// The harmonics page must be the visible one while it is documented, so the generator is switched
// over first. Afterwards the mode is set to normal, whichever it was before.
void ZSignalGeneratorEditor::Document(ZDocumentationGenerator* run) {
    Generator->SwitchToHarmonics();
    Actualise();
    UpdateMode();
    if (ModePanels[1]) ZDocumentationService::Get().DocumentWindow(run, ModePanels[1], S("#"), 1, false);
    Generator->mode = ZSignalGenerator::kModeNormal;
    Actualise();
    UpdateMode();
}

bool ZSignalGeneratorEditor::SaveState(ZXMLItem& element) {
    ZControl::SaveState(element);
    // A window with saveSubControlState off leaves the generator's settings out and still reports
    // success. Otherwise they go under an item that is looked up first and created if absent, so
    // saving twice into one element does not add a second item.
    if (IsWindow() && !flags.saveSubControlState) return true;
    ZXMLItem* value = element.FindSubItem(S("value"));
    if (!value) value = element.AddSubItem(S("value"));
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, value};
    Generator->Serialize(context);
    return true;
}

void ZSignalGeneratorEditor::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    // Same condition as in SaveState: where no settings are written, none are read, and the
    // generator stays as it is.
    if (IsWindow() && !flags.saveSubControlState) return;
    // Without "value" the settings read as their defaults.
    ZXMLItem empty;
    ZXMLItem* value = element.FindSubItem(S("value"));
    ZXMLSerializeContext context{0, value ? value : &empty};
    Generator->Serialize(context);
    // What was read is committed, then rendered, and the controls follow last, so the display
    // shows the settings that are in use.
    Generator->CommitSettings();
    Generator->RenderTable();
    RefreshFromGenerator();
}

// --- The rule and the handlers ---

void ZSignalGeneratorEditor::ApplyOrDefer() {
    // A host that applies the settings itself gets a flag and a posted event; without one the edit
    // is applied here. On both paths the view is invalidated and the editor's change event runs,
    // so a listener need not know which was taken.
    ZSignalGenerator& g = *Generator;
    if (DefersToHost(g)) {
        g.changed = true;
        // This separates an ordinary edit from OnRandomHarmonics, which posts the same event with
        // the flag set to true.
        g.harmonicsDirty = false;
        ZSignalGeneratorEventArgs args;
        args.sender = &g;
        g.ChangedEvent().PostOnce(&ZPendingEventQueue::Global(), args);
    } else {
        g.ApplyEditedSettings();
    }
    Invalidate();
    ExecuteOnChange();
}

void ZSignalGeneratorEditor::OnSettingsChanged(ZNotifyEventArgs& args) {
    (void)args;
    ApplyOrDefer();
}

void ZSignalGeneratorEditor::UpdateMode() {
    // The generator's mode alone decides about the buttons, the panels and Convert, so any code
    // that sets the mode has to call this afterwards. The mode must be 0 or 1: with another value
    // neither button would be switched on and neither panel shown.
    const int32_t mode = Generator->mode;
    for (int32_t i = 0; i < 2; ++i) {
        if (ModeButtons[i]) ModeButtons[i]->SetSwitched(mode == i);
        if (ModePanels[i]) ModePanels[i]->SetVisible(mode == i);
    }
    if (ConvertButton) ConvertButton->SetEnabled(mode == ZSignalGenerator::kModeNormal);
}

void ZSignalGeneratorEditor::OnModeButton(ZControlEventArgs& args) {
    auto* button = static_cast<ZControl*>(args.sender);
    if (!button) return;
    // Changes the mode and nothing else: the shape is not turned into harmonics, which is left to
    // Convert. Unlike in ApplyOrDefer, the settings are applied here even when a host is attached.
    Generator->mode = (int32_t)button->attachments.GetValue(kUserDataTag);
    Generator->ApplyEditedSettings();
    UpdateMode();
    Repaint();
    ExecuteOnChange();
}

void ZSignalGeneratorEditor::OnConvertToHarmonics(ZControlEventArgs& args) {
    (void)args;
    // UpdateMode disables the button outside normal mode; this check also stops a click that
    // arrives regardless, so harmonics are not converted a second time.
    if (Generator->mode != ZSignalGenerator::kModeNormal) return;
    Generator->SwitchToHarmonics();
    UpdateMode();
    Repaint();
    ExecuteOnChange();
}

// The position is written past the knob. The knob therefore has to read it again, and the kShape
// event, which the knob's forwarder raises for its own edits, is raised by hand.
void ZSignalGeneratorEditor::OnShapeButton(ZControlEventArgs& args) {
    auto* button = static_cast<ZControl*>(args.sender);
    if (!button) return;
    Generator->target.position = (double)button->attachments.GetValue(kUserDataTag);
    // A host applies the settings itself.
    if (!Generator->editorData) Generator->ApplyEditedSettings();
    if (ShapeKnob) ShapeKnob->Actualise();
    Invalidate();
    RaiseGeneratorEvent(*Generator, zgenevent::kShape);
    ExecuteOnChange();
}

// The manager has already changed the generator when this runs, so the display just catches up and
// the editor's listeners are told.
void ZSignalGeneratorEditor::OnPresetLoaded(ZEventArgs& args) {
    (void)args;
    RefreshFromGenerator();
    Repaint();
    ExecuteOnChange();
}

void ZSignalGeneratorEditor::UpdateHarmonicsAxis() {
    // The graphs let go of the axis before it is cleared and take it back once it is full, so
    // neither can work with a half-built list of ticks.
    for (ZGraphEditor* graph : {MagnitudesEditor, PhasesEditor})
        if (graph) graph->xGrid = nullptr;
    HarmonicsAxis.Clear();
    // Ticks lie at i / n and carry the label i: a count of 4 gives 0, 0.25, 0.5, 0.75 and 1 with
    // the labels 0 to 4. The lower bound of 1 keeps a zero count out of the division.
    const int32_t n = std::max(1, Generator->harmonicsSample.count);
    for (int32_t i = 0; i <= n; ++i)
        HarmonicsAxis.AddTick((double)i / n, ZCaptionPtr(ZString::FromInteger((uint64_t)i)));
    for (ZGraphEditor* graph : {MagnitudesEditor, PhasesEditor})
        if (graph) graph->xGrid = &HarmonicsAxis;
    Invalidate();
}

void ZSignalGeneratorEditor::OnHarmonicsCountChange(ZNotifyEventArgs& args) {
    (void)args;
    Generator->ApplyEditedSettings();
    // The tick spacing depends on the count, so redrawing alone would leave the old labels under
    // the new bars.
    UpdateHarmonicsAxis();
    Invalidate();
    ExecuteOnChange();
}

void ZSignalGeneratorEditor::OnHarmonicsEdited(ZNotifyEventArgs& args) {
    (void)args;
    // The generator keeps one rendered table, so edits of the bars are
    // always rendered here.
    Generator->ApplyEditedSettings();
    Invalidate();
    ExecuteOnChange();
}

void ZSignalGeneratorEditor::OnRandomHarmonics(ZControlEventArgs& args) {
    (void)args;
    ZSignalGenerator& g = *Generator;
    // Ctrl passes 0.1 instead of 1.0, so the present sound is varied and not replaced. The order
    // matters: the parameters are drawn first, the harmonics are generated from them into
    // targetHarmonics, and the commit then takes them over.
    g.RandomizeHarmonicsGenerator((GetInputState() & kModifierCtrl) ? 0.1 : 1.0);
    g.GenerateHarmonics(g.targetHarmonics);
    g.CommitSettings();
    // Without a host that applies the settings nobody else renders the new
    // harmonics, so the table would keep the old ones.
    if (!DefersToHost(g)) g.RenderTable();
    // The event is posted with a host and without one, even if the table was rendered just above;
    // harmonicsDirty marks the harmonics themselves as new.
    g.changed = true;
    g.harmonicsDirty = true;
    ZSignalGeneratorEventArgs post;
    post.sender = &g;
    g.ChangedEvent().PostOnce(&ZPendingEventQueue::Global(), post);
    // That window shows the parameters that were just randomised, so its controls must read them
    // again. The pointer is null until the window is first opened.
    if (HarmonicsGenerator) ActualiseControls(HarmonicsGenerator.get());
    Invalidate();
    ExecuteOnChange();
}

void ZSignalGeneratorEditor::OnPresetsClicked(ZControlEventArgs& args) {
    (void)args;
    // Without a class name there are no presets to offer, and the click does nothing. With one,
    // Ctrl loads a random preset in place of toggling the preset window.
    if (GeneratorPresets.GetClassName().IsEmpty()) return;
    if (GetInputState() & kModifierCtrl)
        GeneratorPresets.LoadRandomPreset(this);
    else
        GeneratorPresets.ToggleWindow(this, true);
}

void ZSignalGeneratorEditor::OnRandomizeClicked(ZControlEventArgs& args) {
    (void)args;
    GeneratorPresets.Randomize();
}

void ZSignalGeneratorEditor::RefreshFromGenerator() {
    // The full refresh, used after a state or preset was loaded. Unlike Actualise it rebuilds the
    // axis, because what was loaded may bring another number of harmonics.
    if (ShapeKnob) ShapeKnob->Actualise();
    ActualiseControls(this);
    UpdateHarmonicsAxis();
    UpdateMode();
}

void ZSignalGeneratorEditor::OnGeneratorRefresh(ZSignalGeneratorEventArgs& args) {
    (void)args;
    Actualise();
}

void ZSignalGeneratorEditor::OnEnvelopeRefresh(ZEnvelopeEventArgs& args) {
    (void)args;
    Actualise();
}

// --- The windows ---

namespace {

// Hides a shown window, or shows a hidden one again; false when there is none.
template <class W> bool HideOrShow(std::unique_ptr<W>& window) {
    // The object survives being hidden, so showing it again keeps its connections and no second
    // window is made. False tells the caller to create one.
    if (!window) return false;
    if (window->IsDisplayed())
        window->Hide();
    else
        window->ShowWindow();
    return true;
}

// A shown window is closed for good (true); a hidden one goes too and a new one follows.
template <class W> bool CloseForGood(std::unique_ptr<W>& window) {
    if (!window) return false;
    // Has to be read before Hide, which would change the answer. A window on display gives true,
    // and the toggle ends there; a hidden one gives false after it is destroyed, so the caller
    // goes on to create a fresh one.
    const bool shown = window->IsDisplayed();
    window->Hide();
    window->CloseIfOpen();
    window.reset();
    return shown;
}

} // namespace

// Later calls reuse this window. When it is created, its change event is connected before it is
// shown, so no edit made in it goes unnoticed.
void ZSignalGeneratorEditor::ToggleAdvancedSettings() {
    if (HideOrShow(AdvancedSettings)) return;
    AdvancedSettings = std::make_unique<ZSignalGeneratorAdvancedSettings>(Generator.get(), this);
    AdvancedSettings->OnChange().Connect(this, &ZSignalGeneratorEditor::OnSettingsChanged);
    AdvancedSettings->ShowWindow();
}

// Kept and reused like the advanced settings. OnRandomHarmonics refreshes this window's controls
// even while it is hidden, so it shows current parameters when it comes back.
void ZSignalGeneratorEditor::ToggleHarmonicsGenerator() {
    if (HideOrShow(HarmonicsGenerator)) return;
    HarmonicsGenerator = std::make_unique<ZHarmonicsGeneratorWindow>(Generator.get(), this);
    HarmonicsGenerator->OnChange().Connect(this, &ZSignalGeneratorEditor::OnSettingsChanged);
    HarmonicsGenerator->ShowWindow();
}

// The step sequencer and the custom shape editor are not kept while hidden. CloseForGood destroys
// the old window in either case, and a new one is built unless the old one was on display.
void ZSignalGeneratorEditor::ToggleStepSequencer() {
    if (CloseForGood(StepSequencer)) return;
    StepSequencer = std::make_unique<ZStepSequencerEditor>(this, Generator.get());
    StepSequencer->OnChange().Connect(this, &ZSignalGeneratorEditor::OnSettingsChanged);
    StepSequencer->ShowWindow();
}

void ZSignalGeneratorEditor::ToggleCustomShapeEditor() {
    if (CloseForGood(CustomShapeEditor)) return;
    CustomShapeEditor = std::make_unique<ZCustomShapeEditor>(this, Generator.get());
    CustomShapeEditor->OnChange().Connect(this, &ZSignalGeneratorEditor::OnSettingsChanged);
    CustomShapeEditor->ShowWindow();
}

void ZSignalGeneratorEditor::OnToggleAdvanced(ZControlEventArgs& args) {
    (void)args;
    ToggleAdvancedSettings();
}

void ZSignalGeneratorEditor::OnToggleHarmonics(ZControlEventArgs& args) {
    (void)args;
    ToggleHarmonicsGenerator();
}

void ZSignalGeneratorEditor::OnToggleStep(ZControlEventArgs& args) {
    (void)args;
    ToggleStepSequencer();
}

void ZSignalGeneratorEditor::OnToggleCustom(ZControlEventArgs& args) {
    (void)args;
    ToggleCustomShapeEditor();
}

namespace {

// The documentation event carries its run as a pointer packed into the argument. This fits
// OnDocument handlers alone, as the argument of an ordinary click need not be such a pointer.
ZDocumentationGenerator* RunOf(const ZControlEventArgs& args) {
    return reinterpret_cast<ZDocumentationGenerator*>(args.argument);
}

} // namespace

// Documents a temporary window on the stack and leaves an open AdvancedSettings window alone. The
// temporary one is not connected to OnSettingsChanged and is destroyed on return, so
// ShowAndDocument has to be done with it by then. The three handlers below follow the same scheme.
void ZSignalGeneratorEditor::DocumentAdvancedSettings(ZControlEventArgs& args) {
    ZSignalGeneratorAdvancedSettings window(Generator.get(), this);
    window.ShowAndDocument(RunOf(args), ZString(), -1);
}

void ZSignalGeneratorEditor::DocumentHarmonicsGenerator(ZControlEventArgs& args) {
    ZHarmonicsGeneratorWindow window(Generator.get(), this);
    window.ShowAndDocument(RunOf(args), ZString(), -1);
}

void ZSignalGeneratorEditor::DocumentStepSequencer(ZControlEventArgs& args) {
    ZStepSequencerEditor window(this, Generator.get());
    window.ShowAndDocument(RunOf(args), ZString(), -1);
}

void ZSignalGeneratorEditor::DocumentCustomShapeEditor(ZControlEventArgs& args) {
    ZCustomShapeEditor window(this, Generator.get());
    window.ShowAndDocument(RunOf(args), ZString(), -1);
}
