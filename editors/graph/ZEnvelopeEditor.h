#pragma once
// The two ready-made envelope editors: a panel for any window, which edits
// its owner's envelope (or, while it has none, shows an empty one of its
// own and is disabled), and a window with Ok and Cancel that edits a
// caller's envelope in place and puts it back on Cancel. Both keep
// envelope presets with pictures of the curves.

#include <cstdint>

#include "editors/graph/ZEnvelopeGraph.h"
#include "editors/graph/ZGraphEditor.h"
#include "editors/graph/ZGraphGrid.h"
#include "editors/graph/ZGraphLayer.h"
#include "envelope/ZEnvelope.h"
#include "gui/tree/ZControl.h"
#include "presets/ZPresetManager.h"

// The presets of class "zenvelope" for the target, refreshing the control.
void SetupEnvelopePresets(ZPresetManager& manager, ZPresetTarget* target, ZControl* owner);

class ZEnvelopeEditorPanel : public ZControl {
public:
    // Minimum size m > 0 makes the graph's minimum client size m x m.
    ZEnvelopeEditorPanel(ZControl* parent, const ZString& name, ZEnvelope* envelope, const ZString& caption,
                         int32_t minimumSize, int32_t presetsBarMode);
    ~ZEnvelopeEditorPanel() override;

    // Null shows a fresh empty envelope of the layer's and disables the panel.
    void SetEnvelope(ZEnvelope* envelope);

    ZEnvelopeGraph layer;
    ZGraphEditor* graphEditor = nullptr; // "EnvelopeEditorGraph", owned by the tree
    ZPresetManager presets;
    ZGraphGrid xPercentGrid, yPercentGrid;

private:
    void OnEnvelopeChange(ZEnvelopeEventArgs& args);
    void OnEnvelopeAuxiliary(ZEventArgs& args);
};

class ZEnvelopeEditor : public ZControl {
public:
    // The envelope must not be null: the window reads its range.
    ZEnvelopeEditor(ZControl* parent, const ZString& name, const ZString& title, ZEnvelope* envelope);
    // Presets, layer, marker layer, grids and backup go in that order.
    ~ZEnvelopeEditor() override;

    void BuildContents();
    // Puts back the envelope as it was when the window was built.
    void OnCancel();

    ZEnvelope backup;
    ZGraphGrid xPercentGrid, yPercentGrid;
    ZGraphMarkerLayer markerLayer; // for derived windows; not added here
    ZEnvelopeGraph* layerPointer = nullptr;
    ZEnvelopeGraph layer;
    ZGraphEditor* graphEditor = nullptr; // "EnvelopeEditorGraph", owned by the tree
    ZPresetManager presets;
    ZControl* cancelButton = nullptr; // owned by the tree

private:
    void OnEnvelopeChange(ZEnvelopeEventArgs& args);
    void OnEnvelopeAuxiliary(ZEventArgs& args);
    void OnCancelClicked(ZControlEventArgs& args);
};
