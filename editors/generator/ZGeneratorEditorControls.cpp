// The element creators of this folder: "grapheditor", an envelope panel on
// an envelope of its own rising from 0 to 1, and "signalgeneratoreditor".
// ("filelistbox" and "fileselector" are bound by the file dialogs.)

#include "editors/generator/ZSignalGeneratorEditor.h"
#include "editors/graph/ZEnvelopeEditor.h"
#include "gui/tree/ZGuiTypeRegistry.h"

namespace {

ZControl* MakeGraphEditorPanel(ZControl* parent) {
    auto* panel = new ZEnvelopeEditorPanel(parent, ZString(), nullptr, ZString::FromSignedInteger(0), 0, 0);
    try {
        panel->SetEnabled(true);
        if (ZEnvelope* envelope = panel->layer.GetEnvelope()) envelope->ResetToLine(0, 1);
    } catch (...) {
        delete panel;
        throw;
    }
    return panel;
}

ZControl* MakeSignalGeneratorEditor(ZControl* parent) {
    return new ZSignalGeneratorEditor(parent, ZString());
}

} // namespace

void InstallGeneratorEditorControls() {
    ZGuiTypeRegistry::BindElementCreator(ZString("grapheditor"), &MakeGraphEditorPanel);
    ZGuiTypeRegistry::BindElementCreator(ZString("signalgeneratoreditor"), &MakeSignalGeneratorEditor);
}
