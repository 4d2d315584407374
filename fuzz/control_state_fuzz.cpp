// Fuzz target: arbitrary XML text loaded as the saved state of a headless
// window that holds one of each element that keeps state: a switchable
// button, a check box, an edit, a list box, a scroll bar, a splitter, a tab
// set and a tree control with check boxes, nested, case-equal and empty item
// names. What the window then saves must load again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/ZException.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

const char kLayout[] = R"(<w><vertical>
<button id="Switch" text="S" switchable="1"/>
<checkbox id="Check" text="C"/>
<edit id="Edit" text="abc"/>
<listbox id="List" checkboxes="1" multiselect="1"><item text="a"/><item text="b"/><item text="B"/></listbox>
<scrollbar id="Bar" vertical="0" position="5"/>
<splitter id="Split"><control id="l"/><control id="r"/></splitter>
<tabset id="Tabs"><items><item text="One"/><item text="Two"/></items></tabset>
<treecontrol id="Tree" itemchecks="1"><item text="root">
  <item text="a"><item text="a1" check="1"/><item text="A1"/><item text=""><item text="x"/></item></item>
  <item text="b" open="0"><item text="b1" check="2"/></item>
  <item text="c" enabled="0"/>
</item></treecontrol>
</vertical></w>)";

std::unique_ptr<ZXMLItem> Parse(const uint8_t* data, size_t size) {
    ZMemoryStream stream;
    stream.Attach(data, (int64_t)size);
    auto item = std::make_unique<ZXMLItem>();
    item->LoadXML(stream);
    return item;
}

struct Gui {
    Gui() {
        module = std::make_unique<ZWindowsModule>();
        module->InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
        InstallStandardControls();
    }
    std::unique_ptr<ZWindowsModule> module;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Gui* gui = new Gui;
    std::unique_ptr<ZXMLItem> state;
    try {
        state = Parse(data, size);
    } catch (const ZException&) {
        return 0;
    }
    auto window = CreateWindowControl(gui->module->GetRootControl(), ZString("Fuzz"), ZString("Fuzz"), 0);
    window->flags.autoSaveState = false;
    window->flags.saveSubControlState = true;
    const std::string layout(kLayout);
    ZControl::CreateChildren(window.get(), *Parse((const uint8_t*)layout.data(), layout.size()), false);
    window->RelayoutWindow();
    window->LoadState(*state);
    ZXMLItem saved(ZString("Fuzz"));
    window->SaveState(saved);
    window->LoadState(saved);
    ZPendingEventQueue::Global().ExecuteAll();
    return 0;
}
