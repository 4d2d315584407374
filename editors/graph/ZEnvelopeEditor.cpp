/*
 * Hosts an envelope graph layer inside a graph editor, once as an embeddable panel and once as a
 * window with a cancel button. Both objects hold the layer and two percent grids as members and
 * lend them to a graph editor that belongs to the control tree, so their destructors must take the
 * loans back. Edits travel from the layer to the envelope's change event and from there to the
 * control's own change notification, while the auxiliary event only repaints. The window also
 * copies the envelope while it is built and restores that copy on cancel, so the layer must hold
 * the envelope before the contents are built.
 */
#include "editors/graph/ZEnvelopeEditor.h"

#include <cmath>

#include "gui/controls/ZButton.h"

namespace {

constexpr int32_t kEditorTypeNoBackground = 1;
constexpr int32_t kEditorTypeDisplay = 5;
constexpr int32_t kEditorCaptionSmall = 1, kEditorCaptionNormal = 2;
constexpr uint8_t kEditorShowsHelpBit = 0x08;

// Rounds to the nearest percent, since a plain cast would cut 100 * 0.29, which is slightly below
// 29 in binary, down to 28.
int32_t PercentOf(double v) {
    return (int32_t)std::rint(100 * v);
}

// The percent grid builder of an axis range; none for no range.
int32_t PercentOr(const ZEnvelope* e, double ZEnvelope::*field, int32_t fallback) {
    // The member pointer picks the bound, so the panel's initializer list can build its grids
    // before anything has tested the envelope for null.
    return e ? PercentOf(e->*field) : fallback;
}

// Clears a pointer only while it still refers to the given grid, so a grid set by someone else
// stays in place.
void ForgetPercentGrids(ZGraphEditor* editor, ZGraphGrid* x, ZGraphGrid* y) {
    if (!editor) return;
    if (editor->xGrid == x) editor->xGrid = nullptr;
    if (editor->leftGrid == y) editor->leftGrid = nullptr;
}

} // namespace

void SetupEnvelopePresets(ZPresetManager& manager, ZPresetTarget* target, ZControl* owner) {
    manager.Setup(target, ZString("zenvelope"), owner, ZString());
}

// --- The panel ---

ZEnvelopeEditorPanel::ZEnvelopeEditorPanel(ZControl* parent, const ZString& name, ZEnvelope* envelope,
                                           const ZString& caption, int32_t minimumSize,
                                           int32_t presetsBarMode)
    : ZControl(parent, name),
      xPercentGrid(PercentOr(envelope, &ZEnvelope::MinX, 0), PercentOr(envelope, &ZEnvelope::MaxX, 100), 20),
      yPercentGrid(PercentOr(envelope, &ZEnvelope::MinY, 0), PercentOr(envelope, &ZEnvelope::MaxY, 100), 20) {
    ControlType = kEditorTypeDisplay;
    if (!caption.IsEmpty()) SetCaption(caption, kEditorCaptionSmall);
    graphEditor = new ZGraphEditor(this, ZString("EnvelopeEditorGraph"));
    graphEditor->ControlType = kEditorTypeNoBackground;
    if (minimumSize > 0) graphEditor->MinClientSize = Pair{minimumSize, minimumSize};
    // Without an envelope there is no range to label, so the grids keep their 0 to 100 fallback
    // and are not lent out.
    if (envelope) {
        graphEditor->xGrid = &xPercentGrid;
        graphEditor->leftGrid = &yPercentGrid;
    }
    SetClientControl(graphEditor);
    SetEnvelope(envelope);
    // Every edit notification also reaches the panel's owner.
    if (envelope) envelope->changeEvent.Connect(this, &ZEnvelopeEditorPanel::OnEnvelopeChange);
    // The layer joins the editor only after SetEnvelope has given it its envelope and enabled
    // state.
    graphEditor->AddLayer(&layer, true);
    SetupEnvelopePresets(presets, &layer, this);
    presets.AddPresetsBar(this, presetsBarMode, false, true, true);
}

ZEnvelopeEditorPanel::~ZEnvelopeEditorPanel() {
    // The tree may have taken the graph editor down first; then the layer
    // was detached from it already.
    if (ZGraphEditor* shown = layer.editor) {
        // The layer and the grids are members and die before the ZControl base does, so a graph
        // editor that is still alive would be left pointing at destroyed objects.
        ForgetPercentGrids(shown, &xPercentGrid, &yPercentGrid);
        shown->RemoveLayer(&layer, false);
    }
}

void ZEnvelopeEditorPanel::SetEnvelope(ZEnvelope* envelope) {
    ZEnvelope* current = layer.GetEnvelope();
    // Null does not stop here, even when the layer already shows an envelope of its own: it gets a
    // fresh empty one.
    if (envelope && envelope == current) return;
    // This must come before the switch, because the layer deletes the current envelope there if it
    // owns it.
    if (current) current->auxiliaryEvent.Disconnect(this);
    if (envelope) {
        // False leaves ownership with the caller, so the layer will not delete this envelope.
        layer.SetEnvelope(envelope, false);
        SetEnabled(true);
    } else {
        layer.CreateOwnEnvelope();
        SetEnabled(false);
    }
    // Asks the layer again, since the envelope now shown is either the caller's or the one just
    // created.
    layer.GetEnvelope()->auxiliaryEvent.Connect(this, &ZEnvelopeEditorPanel::OnEnvelopeAuxiliary);
    // The layer keeps its own copy of the envelope's range, so an attached layer has to be mapped
    // again before the repaint.
    if (graphEditor && layer.editor == graphEditor) {
        layer.UpdateMapping(graphEditor);
        graphEditor->Invalidate();
    }
}

void ZEnvelopeEditorPanel::OnEnvelopeChange(ZEnvelopeEventArgs& args) {
    ExecuteOnChange(args.index);
}

void ZEnvelopeEditorPanel::OnEnvelopeAuxiliary(ZEventArgs& args) {
    (void)args;
    if (graphEditor) graphEditor->Invalidate();
}

// --- The window ---

ZEnvelopeEditor::ZEnvelopeEditor(ZControl* parent, const ZString& name, const ZString& title,
                                 ZEnvelope* envelope)
    : ZControl(GetWindowRoot(parent), name),
      xPercentGrid(PercentOf(envelope->MinX), PercentOf(envelope->MaxX), 20),
      yPercentGrid(PercentOf(envelope->MinY), PercentOf(envelope->MaxY), 20), layerPointer(&layer) {
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), title, 1, ZPoint(), ZPoint{1, 1}, 0);
    // Replaces and deletes the default envelope the layer made for itself, and must run before
    // BuildContents, which gets its envelope from the layer.
    layer.SetEnvelope(envelope, false);
    BuildContents();
}

ZEnvelopeEditor::~ZEnvelopeEditor() {
    // The tree may have taken the graph editor down first; then the layer
    // was detached from it already.
    if (ZGraphEditor* shown = layer.editor) {
        ForgetPercentGrids(shown, &xPercentGrid, &yPercentGrid);
        shown->RemoveLayer(&layer, false);
    }
}

void ZEnvelopeEditor::BuildContents() {
    ZEnvelope* envelope = layer.GetEnvelope();
    flags.saveSubControlState = false;
    SetCaptionType(kEditorCaptionNormal);
    HelpFlags |= kEditorShowsHelpBit;
    // The copy is taken before the editor and the presets are attached, so it holds the state that
    // existed before this window could edit anything.
    backup.CopyFrom(*envelope);
    envelope->changeEvent.Connect(this, &ZEnvelopeEditor::OnEnvelopeChange);
    graphEditor = new ZGraphEditor(this, ZString("EnvelopeEditorGraph"));
    graphEditor->SetHelp(ZString("<name>Graph editor</name> lets you edit the envelope graph."));
    graphEditor->AddLayer(&layer, true);
    graphEditor->MinClientSize = Pair{400, 400};
    graphEditor->xGrid = &xPercentGrid;
    graphEditor->leftGrid = &yPercentGrid;
    SetClientControl(graphEditor);
    envelope->auxiliaryEvent.Connect(this, &ZEnvelopeEditor::OnEnvelopeAuxiliary);
    cancelButton = AddCancelButton(0);
    // A button's click is its own event (the control's is the raw release);
    // it runs before the button ends the window.
    if (auto* button = dynamic_cast<ZButton*>(cancelButton))
        button->OnClick.Connect(this, &ZEnvelopeEditor::OnCancelClicked);
    else
        cancelButton->OnClick().Connect(this, &ZEnvelopeEditor::OnCancelClicked);
    SetupEnvelopePresets(presets, &layer, this);
    presets.AddPresetsBar(this, 1, false, true, true);
    presets.AddCopyPasteButtons(this);
}

void ZEnvelopeEditor::OnCancel() {
    ZEnvelope* envelope = layer.GetEnvelope();
    if (!envelope) return;
    {
        // The copy and the update share one hold, so a reader that takes the lock sees both or
        // neither. The block ends before the notification, so handlers run without the lock.
        AcquireOptionalLock hold(envelope->GetLock());
        envelope->CopyFrom(backup);
        envelope->Update();
    }
    envelope->AdvanceChangeCounter();
    // Calls this control's notification directly and without a point index, because the whole
    // envelope was replaced. The envelope's own change event is not fired here.
    ExecuteOnChange();
}

void ZEnvelopeEditor::OnEnvelopeChange(ZEnvelopeEventArgs& args) {
    ExecuteOnChange(args.index);
}

void ZEnvelopeEditor::OnEnvelopeAuxiliary(ZEventArgs& args) {
    (void)args;
    if (graphEditor) graphEditor->Invalidate();
}

void ZEnvelopeEditor::OnCancelClicked(ZControlEventArgs& args) {
    (void)args;
    OnCancel();
}
