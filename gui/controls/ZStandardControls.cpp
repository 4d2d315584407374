/*
 * Connects markup element names to control classes and gives code that knows just ZControl a way
 * to make and alter real buttons and menus. InstallStandardControls walks four tables of names and
 * creators, registers each pair, then installs the service, the message boxes and the preset name
 * prompt. The creators build controls with empty names and leave settings to the registry. The
 * service's caption methods cast the control back to ZButton and hand anything else to the base
 * class.
 */
#include "gui/controls/ZStandardControls.h"

#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZComboEdit.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZListBox.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/controls/ZSplitter.h"
#include "gui/controls/ZTabSet.h"
#include "gui/controls/ZTreeControl.h"
#include "gui/controls/ZZoomer.h"
#include "gui/tree/ZGuiTypeRegistry.h"

namespace {

constexpr int32_t kOneCentredLine = kTextCenterV | kTextSingleLine;

// The list box of a "listbox" element, which carries its items.
class ZElementListBox : public ZListBox {
public:
    // Nothing is filled in here; the items arrive later, when ReadProperties passes the element on
    // to ReadItems.
    explicit ZElementListBox(ZControl* parent) : ZListBox(parent, ZString(), kOwnItemList) {}
    void ReadProperties(ZXMLItem& element) override { ReadItems(element); }
};

// The element creators: each builds its control with an empty name; the
// registry gives it the element's settings and places it.
struct ElementBinding {
    // A narrow literal, turned into a ZString when InstallStandardControls registers the pair.
    const char* name;
    ZControlMaker make;
};

// A new element needs just a row here, as the install loop covers the whole array. Keep each name
// in one table, since all four tables feed the same registry.
const ElementBinding kBindings[] = {
    {"static",
     [](ZControl* parent) -> ZControl* {
         return new ZStatic(parent, ZString(), ZCaptionPtr(ZString(), kOneCentredLine), false);
     }},
    {"label",
     [](ZControl* parent) -> ZControl* {
         return new ZLabel(parent, ZString(), ZCaptionPtr(ZString(), kOneCentredLine), false);
     }},
    {"multilinestatic",
     [](ZControl* parent) -> ZControl* {
         return new ZMultiLineStatic(parent, ZString(), ZString(), kTextCenterV);
     }},
    {"button", [](ZControl* parent) -> ZControl* { return new ZButton(parent, ZString(), ZCaptionPtr()); }},
    {"repeaterbutton",
     [](ZControl* parent) -> ZControl* {
         return new ZRepeaterButton(parent, ZString(), ZCaptionPtr(ZString(), kOneCentredLine));
     }},
    // Edits
    {"edit", [](ZControl* parent) -> ZControl* { return new ZEdit(parent, ZString(), ZString(), true); }},
    {"multilineedit",
     [](ZControl* parent) -> ZControl* {
         // The same class as for "edit"; the multi-line mode, the vertical layout ratio and the
         // minimum of five lines set the two elements apart.
         auto* edit = new ZEdit(parent, ZString(), ZString(), true);
         edit->SetMultiLine(true);
         edit->LayoutRatio.y = 100;
         edit->minLines = 5;
         return edit;
     }},
    {"comboedit", [](ZControl* parent) -> ZControl* { return new ZComboEdit(parent, ZString(), ZString()); }},
    {"scrollbar",
     [](ZControl* parent) -> ZControl* { return new ZScrollBar(parent, ZString(), 0, 0, 100, 0, 10); }},
    {"panel", [](ZControl* parent) -> ZControl* { return new ZPanel(parent, ZString(), true); }},
    {"splitter", [](ZControl* parent) -> ZControl* { return new ZSplitter(parent, ZString(), false); }},
    {"progressbar",
     [](ZControl* parent) -> ZControl* { return new ZProgressBar(parent, ZString(), 0, 100); }},
    // Lists and menus.
    {"listbox", [](ZControl* parent) -> ZControl* { return new ZElementListBox(parent); }},
};

// Check boxes, tab sets and menu bars.
const ElementBinding kSwitchBindings[] = {
    {"checkbox",
     [](ZControl* parent) -> ZControl* {
         return new ZCheckBox(parent, ZString(), ZCaptionPtr(ZString(), kOneCentredLine));
     }},
    {"tabset", [](ZControl* parent) -> ZControl* { return new ZTabSet(parent, ZString(), true); }},
};

// Trees.
const ElementBinding kTreeBindings[] = {
    {"treecontrol", [](ZControl* parent) -> ZControl* { return new ZTreeControl(parent, ZString()); }},
};

// Zoomers.
const ElementBinding kZoomBindings[] = {
    {"zoomer", [](ZControl* parent) -> ZControl* { return new ZZoomer(parent, ZString()); }},
};

// The cast gives null for a null pointer as well as for a control of another class, so a caller's
// single test sends both cases to the base class.
ZButton* Real(ZControl* control) {
    return dynamic_cast<ZButton*>(control);
}

} // namespace

int32_t ZStandardControlsService::RunPopupMenu(ZControl* owner, const std::vector<ZMenuEntry>& entries) {
    // Gives up with 0, the same answer as for a dismissed menu, before a menu is built. The tests
    // run from owner to module to root control because each is reached through the one before.
    if (!owner || !owner->Module || !owner->Module->GetRootControl()) return 0;
    ZPopupMenu menu(owner, ZString());
    // An entry with an empty description takes the constructor that lacks that argument.
    for (const ZMenuEntry& entry : entries)
        menu.AddItem(entry.description.IsEmpty()
                         ? std::make_unique<ZPopupMenuItem>(entry.caption, entry.icon, entry.result)
                         : std::make_unique<ZPopupMenuItem>(entry.caption, entry.description, entry.icon,
                                                            entry.result));
    // The result counts just when ShowModal returns 1. An entry whose own result is 0 looks the
    // same as no choice, so entries that must be told apart from it need another number.
    return menu.ShowModal() == 1 ? (int32_t)menu.resultValue : 0;
}

ZControl* ZStandardControlsService::MakeButton(ZControl* parent, const ZString& name,
                                               const ZCaptionPtr& caption, int32_t result) {
    // Owned by the parent from here on.
    auto* button = new ZButton(parent, name, caption);
    button->modalValue = result;
    return button;
}

void ZStandardControlsService::SetDefault(ZControl* button) {
    if (auto* real = dynamic_cast<ZButton*>(button))
        real->SetDefault();
    else
        ZStandardControls::SetDefault(button);
}

// --- Caption buttons ---

ZControl* ZStandardControlsService::MakeCaptionButton(ZControl* panel, const ZString& name,
                                                      const ZCaptionPtr& caption) {
    // Owned by the panel from here on; the caption bar sets the rest.
    auto* button = new ZButton(panel, name, caption);
    // The ZButton constructor takes none of these settings, so they follow it. Without a tab stop
    // the Tab key passes caption buttons by.
    button->ControlType = 9;
    button->flags.tabStop = false;
    button->LayoutRatio.x = 0;
    return button;
}

void ZStandardControlsService::SetCaption(ZControl* button, const ZCaptionPtr& caption) {
    if (ZButton* b = Real(button))
        b->SetCaption(caption);
    else
        ZStandardControls::SetCaption(button, caption);
}

void ZStandardControlsService::SetCaptionAlpha(ZControl* button, uint8_t alpha) {
    if (ZButton* b = Real(button)) {
        // The alpha is a plain field and writing it draws nothing, so the repaint has to come
        // after it.
        b->alpha = alpha;
        b->RepaintIfShown();
    } else {
        ZStandardControls::SetCaptionAlpha(button, alpha);
    }
}

void ZStandardControlsService::SetSwitchedCaption(ZControl* button, const ZCaptionPtr& caption) {
    if (ZButton* b = Real(button))
        b->SetSwitchedCaption(caption);
    else
        ZStandardControls::SetSwitchedCaption(button, caption);
}

void ZStandardControlsService::ClearSwitchedCaption(ZControl* button) {
    if (ZButton* b = Real(button))
        b->ClearSwitchedCaption();
    else
        ZStandardControls::ClearSwitchedCaption(button);
}

void ZStandardControlsService::SetAlternateCaption(ZControl* button, const ZCaptionPtr& caption) {
    if (ZButton* b = Real(button))
        b->SetAlternateCaption(caption);
    else
        ZStandardControls::SetAlternateCaption(button, caption);
}

void ZStandardControlsService::SetLargeCaption(ZControl* button, const ZCaptionPtr& caption) {
    if (ZButton* b = Real(button)) {
        b->SetLargeCaption(caption);
        // The large caption has a switch beside its content, and giving a caption here also turns
        // it on.
        b->largeCaptionEnabled = true;
    } else {
        ZStandardControls::SetLargeCaption(button, caption);
    }
}

void ZStandardControlsService::BindSwitchState(ZControl* button, const ZBoolBinding& state) {
    if (ZButton* b = Real(button))
        b->BindSwitchState(state);
    else
        ZStandardControls::BindSwitchState(button, state);
}

void ZStandardControlsService::BindAlternateState(ZControl* button, const ZBoolBinding& state) {
    if (ZButton* b = Real(button))
        b->BindAlternateState(state);
    else
        ZStandardControls::BindAlternateState(button, state);
}

void ZStandardControlsService::AttachClickHandler(ZControl* button, const ZEventHandler& handler) {
    // A button's own click event, not the raw release of the control base.
    if (ZButton* b = Real(button))
        b->OnClick.AttachHandler(handler);
    else
        ZStandardControls::AttachClickHandler(button, handler);
}

ZStandardControlsService& GetStandardControlsService() {
    // Built at the first call and kept until the program ends, so the pointer given to
    // ZStandardControls::Set stays valid, and a caller that comes before the install gets the same
    // object.
    static ZStandardControlsService service;
    return service;
}

// Must run before markup with these element names is read, because the registry learns the names
// here.
void InstallStandardControls() {
    for (const ElementBinding& binding : kBindings)
        ZGuiTypeRegistry::BindElementCreator(ZString::FromNarrow(binding.name), binding.make);
    for (const ElementBinding& binding : kSwitchBindings)
        ZGuiTypeRegistry::BindElementCreator(ZString::FromNarrow(binding.name), binding.make);
    for (const ElementBinding& binding : kTreeBindings)
        ZGuiTypeRegistry::BindElementCreator(ZString::FromNarrow(binding.name), binding.make);
    for (const ElementBinding& binding : kZoomBindings)
        ZGuiTypeRegistry::BindElementCreator(ZString::FromNarrow(binding.name), binding.make);
    ZStandardControls::Set(&GetStandardControlsService());

    // Questions and errors of the layers below go to the message boxes.
    static ZMessageBoxDialogs boxes;
    // The dialogs object is static because its address is kept after this function returns; an
    // ordinary local would be gone by the first question.
    ZDialogService::Set(&boxes);

    // Presets saved from controls ask for their name in the edit dialog.
    SetPresetNamePrompt(&PromptPresetName);
}
