// The step sequencer window: graph, knobs, type buttons, random draws,
// Cancel, presets and the refresh of a generator after each change.

#include "editors/graph/ZStepSequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/generator/ZSignalGenerator.h"
#include "audio/generator/ZSignalSettings.h"
#include "base/ZCommand.h"
#include "base/ZRandom.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPanel.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"
#include "values/ZColorPair.h"
#include "values/ZNameLists.h"

namespace {

constexpr int32_t kStepCaptionNormal = 2;
// BuildTypeIcon has this size written into its arithmetic as 31 and as the table stride of 32, so
// a new size means changing those too.
constexpr int32_t kStepIconSize = 32;
// The generator's events: a step's value, a step's type, a refresh request.
constexpr int32_t kSeqStepValueEvent = 12, kSeqStepTypeEvent = 13, kSeqRefreshEvent = 30;

// u in [0, 1): a draw of 2^32 - 1 counts as 0.
double DrawUnit() {
    const uint32_t r = NextRandom();
    return r == 0xFFFFFFFFu ? 0.0 : r / 4294967295.0;
}

} // namespace

// The parent, the count and the values must not be null, and the values must have room for 32
// entries, as all of them are copied here. The window keeps the pointers, so the host's data and
// the generator must outlive it.
ZStepSequence::ZStepSequence(ZControl* parent, const ZString& name, const ZString& caption, int32_t* count,
                             double* values, ZSignalGenerator* generator, ZControl* generatorEditor)
    : ZControl(GetWindowRoot(parent), name), stepGrid(0, 10, 1), percentGrid(0, 100, 20),
      levelGrid(ZGraphGrid::kEmpty) {
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), caption, 1, ZPoint(), ZPoint{1, 1}, 0);
    SetCaptionType(kStepCaptionNormal);

    // The value shares the host's integer, so turning the knob writes the host's count directly.
    countValue = std::make_unique<ZIntegerValue>(ZValueRef<int32_t>::Share(count), 2, kMaxSteps);
    countValue->name = ZShortString("Count");
    // A plain sequence has nowhere to keep a quantization, so the window's own member stands in.
    // No knob is built for it then, and only a loaded preset can change it from 1.
    int32_t* quantization = generator ? &generator->sources.stepQuantization : &ownQuantization;
    quantizationValue = std::make_unique<ZSpecialIntegerValue>(ZValueRef<int32_t>::Share(quantization), 1,
                                                               100, 1, ZString("Off"));
    quantizationValue->name = ZShortString("Quantization");

    layer.values = values;
    layer.count = count;
    layer.generator = generator;
    layer.owner = generatorEditor;
    // The copies are taken before any control exists that could write to the host. All 32 values
    // are saved whatever the count, so steps hidden by a smaller count come back too.
    std::memcpy(backupValues, values, sizeof(backupValues));
    backupCount = *count;
    if (generator) std::memcpy(backupTypes, generator->sources.stepShapes, sizeof(backupTypes));
    // With the default in the middle of -1..1, bars grow up or down from the centre line and a
    // reset gives 0.
    layer.minimumValue = -1, layer.maximumValue = 1, layer.defaultValue = 0;
    layer.selectedType = -1;
    layer.changeEvent.Connect(this, &ZStepSequence::OnLayerChange);
    // The destructor takes this connection back, since the generator lives on after the window.
    if (generator) generator->Event(kSeqRefreshEvent).Connect(this, &ZStepSequence::OnGeneratorRefresh);

    if (generator) {
        // The command is bound to the generator's own flag, so OnBaseChange only has to bring the
        // grids and the rendering up to date.
        auto base = std::make_unique<ZCommand>(ZString("StepBaseLowest"), ZCaptionPtr("Base on 0%"), true,
                                               ZBoolBinding(&generator->sources.stepBaseLowest));
        base->OnExecute.Connect(this, &ZStepSequence::OnBaseChange);
        AddCommand(std::move(base));
    }

    graph = new ZGraphEditor(this, ZString("graph"));
    graph->AddLayer(&layer, true);
    graph->MinClientSize = Pair{300, 200};
    graph->viewFlags &= (uint8_t) ~(ZGraphEditor::kShowZoomerX | ZGraphEditor::kShowZoomerY);
    graph->xSubdivisions = graph->ySubdivisions = 0;
    // The editor gets a plain pointer to a member of this window, which the destructor must clear
    // if the editor is still there.
    graph->xGrid = &stepGrid;
    SetClientControl(graph);

    // A button's click runs before the button ends the window.
    cancelButton = AddCancelButton(0);
    if (auto* cancel = dynamic_cast<ZButton*>(cancelButton))
        cancel->OnClick.Connect(this, &ZStepSequence::OnCancelClicked);
    else
        cancelButton->OnClick().Connect(this, &ZStepSequence::OnCancelClicked);

    presets.Setup(this, ZString("ZStepSequence"), this, ZString());
    presets.AddPresetControls(this, 1, false);

    if (generator) BuildTypeButtons();

    ZLayout* knobs = ZLayout::Make<ZGridLayout>(this, generator ? 4 : 2);
    countKnob = new ZKnob(this, ZString("Count"), countValue.get(), false);
    countKnob->SetLabel(ZCaptionPtr("Number of steps"));
    countKnob->OnChange().Connect(this, &ZStepSequence::OnCountChange);
    knobs->InsertControl(countKnob);
    if (generator) {
        quantizationKnob = new ZKnob(this, ZString("Quantization"), quantizationValue.get(), false);
        quantizationKnob->SetLabel(ZCaptionPtr("Quantization"));
        quantizationKnob->OnChange().Connect(this, &ZStepSequence::OnQuantizationChange);
        knobs->InsertControl(quantizationKnob);

        ZLayout::Make<ZOccupyBorderLayout>(this, 0, 8, 0, 0);
        auto* row = new ZPanel(this, ZString(), false);
        ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop)->InsertControl(row);
        ZLayout* across = ZLayout::Make<ZLinearLayout>(row, ZLinearLayout::kHorizontal);
        const int32_t randomIcon = GetStdIconIndex(ZString("randomize"));
        auto* randomValues = new ZButton(row, ZString("RandomValues"),
                                         CreateCaptionPtr(ZString("Random values"), randomIcon, 1));
        randomValues->SetHelp(
            ZString("<name><img icon=randomize> Random values</name> button generates random "
                    "sequence of values, but keeps the shape of each step."));
        randomValues->OnClick.Connect(this, &ZStepSequence::OnRandomValuesClicked);
        across->InsertControl(randomValues);
        auto* randomShapes = new ZButton(row, ZString("RandomShapes"),
                                         CreateCaptionPtr(ZString("Random shapes"), randomIcon, 1));
        randomShapes->SetHelp(
            ZString("<name><img icon=randomize> Random shapes</name> button generates random "
                    "sequence of shapes, but keeps the values of each step."));
        randomShapes->OnClick.Connect(this, &ZStepSequence::OnRandomShapesClicked);
        across->InsertControl(randomShapes);
    }
    // This comes last because it needs the graph and both values. It also hands the stored
    // quantization to the layer, which until now has its default of 1.
    UpdateGrids();
}

ZStepSequence::~ZStepSequence() {
    // Without this a later refresh of the generator would call into a destroyed window.
    if (layer.generator) layer.generator->Event(kSeqRefreshEvent).Disconnect(this);
    // The tree may have taken the graph editor down first; then the layer
    // was detached from it already.
    if (ZGraphEditor* shown = layer.editor) {
        // Only pointers to this window's own grids are cleared; a grid set by someone else stays.
        if (shown->xGrid == &stepGrid) shown->xGrid = nullptr;
        if (shown->leftGrid == &percentGrid || shown->leftGrid == &levelGrid) shown->leftGrid = nullptr;
        shown->RemoveLayer(&layer, false);
    }
    // The knobs save their state on closing and read the values, which go
    // with this object before the base takes the tree down.
    if (flags.native && IsWindowVisible()) CloseWindow();
    // The children go while the members are still alive, because the knobs point to the values and
    // the buttons to the icons.
    DeleteChildren(0);
}

// A null result means a plain sequence without shapes, and callers use it as that test.
int32_t* ZStepSequence::Types() const {
    return layer.generator ? layer.generator->sources.stepShapes : nullptr;
}

bool ZStepSequence::BaseOnLowest() const {
    return layer.generator && layer.generator->sources.stepBaseLowest;
}

// The icon is drawn from the shape's table, so the buttons follow the tables without separate
// pictures. The bitmap starts fully transparent, then gets a filled area with an outline over it.
void ZStepSequence::BuildTypeIcon(int32_t shape) {
    auto bitmap = std::make_unique<ZBitmap>(ZSize{kStepIconSize, kStepIconSize});
    ZColor base = GetStyleColor(1);
    ZColor clear = base;
    clear.SetA(0);
    bitmap->Fill(clear);
    ZColor contrast = base;
    GetContrastingColor(contrast);
    ZDrawerToZBitmap drawer(this, GetScaledStyle());
    drawer.SetTarget(bitmap.get());
    drawer.SetClipRect(ZRect{0, 0, kStepIconSize - 1, kStepIconSize - 1});
    const float* table = StepShapeTable(shape);
    ZPointArray line;
    line.Add(ZPoint{0, 31});
    for (int32_t i = 0; i < kStepIconSize; ++i) {
        // Taking every 32nd entry spreads the 32 columns over the table, the last one at entry
        // 992. A value of 0 is drawn at the bottom row 31 and 1 at row 0; 0.5 gives row 16 for
        // both fill and line.
        const double s = table[i * 32];
        drawer.FillRectangle(ZRect{i, 31 - (int32_t)(31 * s), i, 31}, contrast, kBlendOverlay);
        line.Add(ZPoint{i, (int32_t)std::lround(31 - 31 * s)});
    }
    // The line starts and ends in the bottom corners, so the outline also shows the steep sides of
    // a shape that does not begin or end at 0.
    line.Add(ZPoint{31, 31});
    base.SetA(255);
    drawer.PolyLine(line, ZPen{base, 1, kBlendOverlay}, ZPoint{0, 0});
    // The window owns the bitmap. BuildTypeButtons passes its plain pointer to the button, so the
    // icon must be stored here first and stay until the buttons are gone.
    icons[shape] = std::move(bitmap);
}

void ZStepSequence::BuildTypeButtons() {
    auto* panel = new ZPanel(this, ZString("Types"), false);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kLeft)->InsertControl(panel);
    ZLayout* top = ZLayout::Make<ZSideLayout>(panel, ZSideLayout::kTop);
    ZLayout* grid = ZLayout::Make<ZGridLayout>(panel, 4);
    for (int32_t shape = 0; shape < kStepShapeCount; ++shape) {
        BuildTypeIcon(shape);
        ZCaptionPtr picture;
        ZCaptions::SetBitmap(picture.Edit(), icons[shape].get());
        auto* button = new ZButton(panel, ZString("Type") + ZString::FromSignedInteger(shape), picture);
        // All the buttons share the layer's selectedType: switching one on stores its shape number
        // there, and SetStepValue then gives that shape to each step it edits. Switching it off
        // stores -1, and edits change values only.
        button->SetRadioGroup(&layer.selectedType);
        button->SetSwitchedValue(shape);
        button->SetUnswitchedValue(-1);
        button->unswitchable = true;
        button->OnClick.Connect(this, &ZStepSequence::OnTypeClicked);
        (shape == 0 ? top : grid)->InsertControl(button);
    }
}

// This is the path for changes that may touch many steps. For a generator it commits and renders
// first and sends the events afterwards, so listeners find the new table in place. Without a
// generator only the window's own change event and the repaint remain.
void ZStepSequence::Apply() {
    if (ZSignalGenerator* g = layer.generator) {
        // The edited target settings become the ones rendered.
        g->CommitSettings();
        g->CommitSettings();
        g->RenderTable();
        // Only steps within the count are announced, each with a value and a type event, whether
        // or not it changed.
        const int32_t n = layer.StepCount();
        for (int32_t i = 0; i < n; ++i) {
            ZSignalGeneratorEventArgs args;
            args.sender = g;
            args.words[0] = i;
            g->Event(kSeqStepValueEvent).ExecuteImmediately(args);
            g->Event(kSeqStepTypeEvent).ExecuteImmediately(args);
        }
    }
    ExecuteOnChange();
    if (graph) graph->Invalidate();
}

void ZStepSequence::UpdateGrids() {
    // The host's count may lie outside the knob's range, so it is limited again before the grid is
    // built.
    const int32_t n = std::clamp(countValue->Get(), 2, kMaxSteps);
    // The grid runs one past the count because n steps have n + 1 edges: 8 steps give 1 to 9.
    stepGrid.BuildInteger(1, n + 1, 1);
    if (graph) {
        graph->leftMin = BaseOnLowest() ? 0 : -1;
        graph->xGrid = &stepGrid;
    }
    const int32_t q = std::clamp(quantizationValue->Get(), 1, 100);
    // The layer learns a new quantization only here. Until this has run, dragging and random draws
    // use the old levels.
    layer.quantization = q;
    if (q > 1) {
        levelGrid.Clear();
        // The ticks sit on the levels that Quantize rounds to: 5 levels give 0, 0.25, 0.5, 0.75
        // and 1, labelled 0 to 4. The test for more than one level also keeps the divisor above
        // zero.
        for (int32_t i = 0; i < q; ++i)
            levelGrid.AddTick((double)i / (q - 1), ZCaptionPtr(ZString::FromSignedInteger(i)));
        if (graph) graph->leftGrid = &levelGrid;
    } else {
        percentGrid.BuildPercent(BaseOnLowest() ? 0 : -100, 100, 20);
        if (graph) graph->leftGrid = &percentGrid;
    }
    if (graph) graph->Invalidate();
}

// The values are written straight into the array, not through SetStepValue, so a selected type
// does not overwrite the shapes. One Apply at the end announces them all.
void ZStepSequence::RandomValues() {
    const int32_t n = layer.StepCount();
    const int32_t q = layer.quantization;
    for (int32_t i = 0; i < n; ++i) {
        const double u = DrawUnit();
        // With 5 levels, a draw of 0.6 gives 2.4, rounds to 2 and becomes 2 * 2 / 4 - 1 = 0.
        // Without quantization, 0.75 simply becomes 0.5.
        if (q >= 2)
            layer.values[i] = (double)((float)(2 * std::round(u * (q - 1)) / (q - 1)) - 1.0f);
        else
            layer.values[i] = (double)(float)(u * 2 - 1);
    }
    Apply();
}

void ZStepSequence::RandomShapes() {
    // Without a generator there are no shapes to draw, but Apply still runs. Shapes past the count
    // stay as they are.
    if (int32_t* types = Types()) {
        const int32_t n = layer.StepCount();
        for (int32_t i = 0; i < n; ++i)
            types[i] = (int32_t)(NextRandom() % kStepShapeCount);
    }
    Apply();
}

void ZStepSequence::RestoreBackup() {
    // The copies go back into the host's own arrays, and Apply then makes the generator render and
    // announce them again.
    std::memcpy(layer.values, backupValues, sizeof(backupValues));
    *layer.count = backupCount;
    if (int32_t* types = Types()) std::memcpy(types, backupTypes, sizeof(backupTypes));
    Apply();
}

// --- Presets ---

void SerializeStepSequence(ZXMLSerializeContext& context, int32_t& count, double* values,
                           int32_t& quantization, int32_t* types) {
    ZXMLItem& item = *context.item;
    static const ZHashedName countName("Count"), quantizationName("Quantization");
    constexpr int32_t kSteps = ZStepGraph::kMaxSteps;
    // One function serves both directions, and the context decides which.
    if (context.IsWriting()) {
        item.SetAttribute(countName, ZVariant::FromInt32(count));
        // The default of 1 is left out; reading takes a missing attribute as 1, so nothing is
        // lost.
        if (quantization != 1) item.SetAttribute(quantizationName, ZVariant::FromInt32(quantization));
        // All 32 values are written, so those past the count survive saving and loading. The types
        // are written only up to the count.
        for (int32_t i = 0; i < kSteps; ++i)
            item.SetAttribute(ZHashedName(ZString("Item") + ZString::FromSignedInteger(i)),
                              ZVariant::FromDouble(values[i]));
        if (types) SerializeStepValues(context, types, std::clamp(count, 0, kSteps), ZString("Types"), 0, 0);
        return;
    }
    // Read into copies first: a document refused halfway (a legacy sub-item
    // without its "value") leaves the sequence as it was.
    int32_t readCount = count;
    double readValues[kSteps];
    int32_t readTypes[kSteps];
    // Presets are exchanged and pasted: the count and the quantization
    // index arrays and build labels, so both are held to their ranges.
    if (const ZXMLAttribute* a = item.FindAttribute(countName))
        readCount = std::clamp(a->value.ToInt(), 2, kSteps);
    const ZXMLAttribute* q = item.FindAttribute(quantizationName);
    // A missing quantization means 1, while a missing count keeps the present one.
    const int32_t readQuantization = q ? std::clamp(q->value.ToInt(), 1, 100) : 1;
    // A value that is not a number counts as 0.
    SerializeDoubleValues(context, readValues, kSteps, ZString("Item"), 0, 0.0);
    // Without a count attribute readCount is the host's own number, which was not checked, so it
    // is limited before it bounds the types.
    const int32_t n = std::clamp(readCount, 0, kSteps);
    if (types) {
        // Starting from the present types means that those past the count keep what they were.
        std::copy(types, types + kSteps, readTypes);
        SerializeStepValues(context, readTypes, n, ZString("Types"), 0, 0);
        // A type is used as an index into the shape tables and icons, so one out of range becomes
        // shape 0.
        for (int32_t i = 0; i < n; ++i)
            if (readTypes[i] < 0 || readTypes[i] >= kStepShapeCount) readTypes[i] = 0;
        std::copy(readTypes, readTypes + kSteps, types);
    }
    // The host's data is written only from the end of the types block on, after everything has
    // been read.
    count = readCount;
    quantization = readQuantization;
    std::copy(readValues, readValues + kSteps, values);
}

void ZStepSequence::Serialize(ZXMLSerializeContext& context) {
    // The quantization is taken through the value's reference, so it is the generator's or the
    // window's own, whichever the constructor chose.
    SerializeStepSequence(context, *layer.count, layer.values, *quantizationValue->ref.target, Types());
}

bool ZStepSequence::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                               const ZString& proposedName) {
    // If the name step returns false, no step data is written and the caller gets false as well.
    if (!WritePresetNameAndInfo(*this, presetElement, number, parent, silent, proposedName)) return false;
    ZXMLSerializeContext context{ZXMLSerializeContext::kWriting, &presetElement};
    Serialize(context);
    return true;
}

bool ZStepSequence::LoadPreset(ZXMLItem& presetElement) {
    ZXMLSerializeContext context{0, &presetElement};
    Serialize(context);
    // Serialize has already changed the host's data. The generator is brought up to date first,
    // then the grids and the layer's quantization, and last the count knob, which did not see its
    // number change.
    Apply();
    UpdateGrids();
    if (countKnob) countKnob->Actualise();
    return true;
}

// --- Handlers ---

void ZStepSequence::OnLayerChange(ZNotifyEventArgs& args) {
    // This is the path of a single edit in the graph, called once for each changed step. It posts
    // the window's change event and does not render as Apply does; the generator's listeners get
    // the value event at once. A changed type was already announced by SetStepValue.
    PostOnChange(args.argument);
    if (ZSignalGenerator* g = layer.generator) {
        ZSignalGeneratorEventArgs forward;
        forward.sender = g;
        forward.words[0] = args.argument;
        g->Event(kSeqStepValueEvent).ExecuteImmediately(forward);
    }
}

void ZStepSequence::OnCountChange(ZNotifyEventArgs& args) {
    (void)args;
    // The grids go first so that the layer and the ticks fit the new count when Apply renders and
    // repaints.
    UpdateGrids();
    Apply();
}

void ZStepSequence::OnQuantizationChange(ZNotifyEventArgs& args) {
    (void)args;
    // Existing values are not moved to the new levels, so there is nothing to apply; only later
    // edits and random draws use them.
    UpdateGrids();
}

void ZStepSequence::OnBaseChange(ZCommandEventArgs& args) {
    (void)args;
    // The flag moves the lower end of the left scale between 0 and -1, and the percent labels
    // between 0 and -100, so the grids are rebuilt before rendering.
    UpdateGrids();
    Apply();
}

void ZStepSequence::OnTypeClicked(ZControlEventArgs& args) {
    (void)args;
    // The button has only changed selectedType. No step takes the shape until it is next edited or
    // reset.
    Repaint();
}

void ZStepSequence::OnRandomValuesClicked(ZControlEventArgs& args) {
    (void)args;
    RandomValues();
}

void ZStepSequence::OnRandomShapesClicked(ZControlEventArgs& args) {
    (void)args;
    RandomShapes();
}

void ZStepSequence::OnCancelClicked(ZControlEventArgs& args) {
    (void)args;
    // The host's arrays are restored while the window and its graph still exist, which Apply
    // relies on for its repaint.
    RestoreBackup();
}

void ZStepSequence::OnGeneratorRefresh(ZSignalGeneratorEventArgs& args) {
    (void)args;
    // The generator may have changed its data from outside this window, so the controls are
    // brought up to date. Nothing is written or applied here, so a refresh does not set off
    // another round of events.
    Actualise();
}
