// Fuzz target: a layout description read by the XML reader, its elements
// built into a window through the element registry, and the window laid out
// (minimum sizes, layouts, arrangement) and its structure written; then the
// window is torn down. Malformed text and bad attributes are reported; what
// was built before a failure is still laid out and destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/ZException.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

ZControl* Root() {
    static ZWindowsModule* module = [] {
        auto* m = new ZWindowsModule;
        m->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        return m;
    }();
    return module->GetRootControl();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZControl* root = Root();
    ZXMLItem layout;
    try {
        ZMemoryStream stream;
        stream.Attach(data, (int64_t)size);
        layout.LoadXML(stream);
    } catch (const ZException&) {
        return 0;
    }
    auto window = std::make_unique<ZGenericControl>(root, ZString("Fuzz"));
    // No state file is read or written and the window stays where it is.
    window->flags.autoSaveState = false;
    window->flags.moveToScreenCentre = false;
    try {
        window->ReadProperties(layout);
    } catch (const ZException&) {
        // The half-built window is still laid out below.
    }
    window->flags.autoSaveState = false;
    try {
        window->RelayoutWindow();
        ZXMLItem dump(ZString("ControlStructure"));
        window->WriteStructure(dump);
    } catch (const ZException&) {
    }
    return 0;
}
