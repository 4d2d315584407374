// The "Bundles" column of the plug-ins page: the count of selected
// plug-ins, "Select all" and "Select none", one button per bundle of the
// installer definition, the two version labels and "Allow betas".

#include <algorithm>

#include "app/ZInstallerWindow.h"
#include "app/ZPluginsTab.h"
#include "base/ZFormatter.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZPanel.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZLayout.h"
#include "installer/ZApplicationGlobals.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kCountFont = 5;
constexpr int32_t kVersionFont = 5;
constexpr int32_t kInstallerVersionFont = 0;
constexpr int32_t kBetaFont = 4;
constexpr int32_t kSpacerSize = 8;
constexpr int32_t kHighlightColor = 3;
constexpr int32_t kBundleHeight = 27;
constexpr int32_t kHighlightedBundleHeight = 39;
constexpr int32_t kBundleTag = 0; // a bundle button's attachment: the bundle's id
// Control type "empty".
constexpr int32_t kEmptyType = 0;
// Ctrl, Alt and Shift in the window's input state.
constexpr uint8_t kHiddenPluginKeys = 0x10 | 0x20 | 0x40;

constexpr char kCountHelp[] = "<name>Selected plugin count</name> shows total count of selected plugins.";
constexpr char kSelectAllHelp[] = "<name>Select all</name> selects all plugins for install / change process.";
constexpr char kSelectNoneHelp[] = "<name>Select none</name> de-selects all plugins.";
constexpr char kPluginVersionHelp[] =
    "<name>Plugin version number</name> refers to installed Corvimont plugin version number. If nothing is "
    "installed, v17 is shown.";
constexpr char kInstallerVersionHelp[] =
    "<name>Tessaray version number</name> refers to version number of this installer.";
constexpr char kAllowBetaHelp[] =
    "<name>Allow betas</name> lets you choose, whether to install also newest beta installation packages, if "
    "they are available.\nIf this checkbox is unchecked, Tessaray will use just the stable installation "
    "packages. ";

// Each control of the column stands below the one before.
template <class T> T* Stack(ZControl& column, T* control) {
    // A new top layout for each control gives it a row of its own; controls put into one shared
    // layout would stand side by side, as in the filter row.
    ZLayout::Make<ZSideLayout>(&column, ZSideLayout::kTop)->InsertControl(control);
    return control;
}

// An empty control of 8 by 8 with a layout ratio of zero, so that it asks for no share of the
// spare room.
void AddSpacer(ZControl& column) {
    auto* spacer = new ZGenericControl(&column, ZString());
    spacer->ControlType = kEmptyType;
    spacer->MinClientSize = ZPoint{kSpacerSize, kSpacerSize};
    spacer->LayoutRatio = ZPoint{0, 0};
    Stack(column, spacer);
}

ZCaptionPtr Centred(const ZString& text) {
    ZCaptionPtr caption(text);
    ZCaptions::SetAlignment(caption.Edit(), GetCaptionAlignmentIndex(ZString("center,center")));
    return caption;
}

// Stacks a centred label at the bottom of what the column holds so far. A null help leaves the
// label without a help text.
ZStatic* AddLabel(ZControl& column, const ZString& text, int32_t font, const char* help) {
    auto* label = Stack(column, new ZStatic(&column, ZString(), Centred(text)));
    label->SetFont(font);
    label->LayoutRatio.x = 100;
    if (help) label->SetHelp(ZString::FromNarrow(help));
    return label;
}

} // namespace

// The order of the calls is the order on the screen, from top to bottom, because each one stacks
// its control under the last. The controls belong to the inner "Bundles" control, not to the panel
// passed in.
void ZPluginsTab::BuildBundlesColumn(ZPanel& panel) {
    auto* column = new ZGenericControl(&panel, ZString("Bundles"));
    column->ControlType = kDisplayType;
    column->LayoutPlacement = (uint8_t)GetCaptionAlignmentIndex(ZString("center,center"));
    ZLayout::Make<ZSideLayout>(&panel, ZSideLayout::kTop)->InsertControl(column);

    AddLabel(*column, ZString("Selected"), 0, nullptr);
    AddSpacer(*column);
    selectedCountLabel = AddLabel(*column, ZString("0"), kCountFont, kCountHelp);
    AddSpacer(*column);
    auto* all = Stack(*column, new ZButton(column, ZString("SelectAll"), ZCaptionPtr(ZString("Select all"))));
    all->SetHelp(ZString(kSelectAllHelp));
    all->OnClick.Connect(this, &ZPluginsTab::OnSelectAll);
    auto* none =
        Stack(*column, new ZButton(column, ZString("SelectNone"), ZCaptionPtr(ZString("Select none"))));
    none->SetHelp(ZString(kSelectNoneHelp));
    none->OnClick.Connect(this, &ZPluginsTab::OnSelectNone);
    AddSpacer(*column);
    BuildBundleButtons(*column);
    AddSpacer(*column);

    ZXMLItem& settings = window.state.settings.packageSettings;
    pluginVersionLabel =
        AddLabel(*column, ZString("Plugin v") + settings.GetAttributeText(ZHashedName("InstalledVersion")),
                 kVersionFont, kPluginVersionHelp);
    // Registered under a fixed identifier so that code outside this page can reach the label
    // through the window.
    window.RegisterControl(ZInstallerControl::VersionCaption, pluginVersionLabel);
    AddSpacer(*column);
    installerVersionLabel = AddLabel(*column, ZString("Installer v") + ProgramVersion, kInstallerVersionFont,
                                     kInstallerVersionHelp);
    AddSpacer(*column);

    allowBetaBox =
        Stack(*column, new ZCheckBox(column, ZString("AllowBeta"), Centred(ZString("Allow betas"))));
    allowBetaBox->SetHelp(ZString(kAllowBetaHelp));
    allowBetaBox->SetFont(kBetaFont);
    allowBetaBox->LayoutRatio.x = 100;
    // "CheckBeta" keeps the channel; the window's state file must not.
    allowBetaBox->flags.enableSaveState = false;
    // Set before the handler listens: the start is no change of channel.
    const ZHashedName checkBeta("CheckBeta");
    // Without the attribute betas are allowed; with it, "0" turns them off and another number
    // turns them on. GetAttribute takes no name and reads the attribute that HasAttribute has just
    // found, so the two calls must stay together and in this order.
    const bool beta = !settings.HasAttribute(checkBeta) || settings.GetAttribute().ToInt() != 0;
    allowBetaBox->BindCheckState(ZCheckStateBinding((uint8_t)(beta ? 1 : 0)));
    allowBetaBox->OnChange().Connect(this, &ZPluginsTab::OnAllowBetaChanged);
    // Offline the box still shows the stored choice but cannot be changed.
    if (window.state.offlineMode) allowBetaBox->SetEnabled(false);
    window.RegisterControl(ZInstallerControl::AllowBetasCheck, allowBetaBox);
}

// Makes one button per "bundle" element and records its id and name. The buttons keep the
// definition's order while the records are sorted at the end, so the two vectors must not be used
// with the same index. Ids 3, 1, 2 give buttons in that order but records 1, 2, 3.
void ZPluginsTab::BuildBundleButtons(ZControl& column) {
    ZXMLItem& definition = window.state.catalogue.installerDefinition;
    for (ZXMLItem* element = definition.GetFirstSubItem(); element; element = element->GetNext()) {
        // The same definition also holds the "category" elements that BuildList reads; they are
        // passed over here.
        if (element->GetName().CompareNoCase("bundle") != 0) continue;
        const ZString name = element->GetAttributeText(ZHashedName("name"), ZString());
        // The id is required, and a definition without it throws, because it is the only link
        // between a button and its plug-ins. The name may be missing and is then empty.
        const int32_t id = element->GetRequiredAttribute(ZHashedName("id")).ToInt();
        bundles.push_back(ZBundleRecord{id, name});
        auto* button = Stack(column, new ZButton(&column, ZString("Select") + name, ZCaptionPtr(name)));
        button->SetHelp(ZFormat(ZString("Select plugins according to {0}."), name));
        // OnBundleClicked reads the id back from here, which lets one handler serve all the bundle
        // buttons.
        button->attachments.SetValue(kBundleTag, id);
        button->OnClick.Connect(this, &ZPluginsTab::OnBundleClicked);
        const bool highlight = element->GetAttributeText(ZHashedName("highlight"), ZString()).ToInt() != 0;
        if (highlight) {
            // The colours are changed in this local caption, which SetCaption then puts back on
            // the button.
            ZCaptionPtr caption = button->GetCaption();
            ZCaptionFields& fields = ZCaptions::Fields(caption.Edit());
            fields.textColorIndex = kHighlightColor;
            fields.iconColorIndex = kHighlightColor;
            button->SetCaption(caption);
        }
        button->MinClientSize.y = highlight ? kHighlightedBundleHeight : kBundleHeight;
        bundleButtons.push_back(button);
    }
    // A stable sort, so records with equal ids stay in the definition's order.
    std::stable_sort(bundles.begin(), bundles.end(),
                     [](const ZBundleRecord& a, const ZBundleRecord& b) { return a.id < b.id; });
}

// --- Selection operations ---

void ZPluginsTab::SelectAll(uint8_t inputState) {
    // All three bits must be set: the mask is 0x70, so a state of 0x30 with only two of the keys
    // still selects as usual. With all three held, nothing is selected and only the hidden
    // category appears.
    if ((inputState & kHiddenPluginKeys) == kHiddenPluginKeys) {
        ShowHiddenPlugins(true);
        window.Repaint();
        return;
    }
    for (int32_t i = 0; i < (int32_t)entries.size(); ++i) {
        ZHelpPanel* panel = PanelOf(i);
        // Entries that the filters or the search have taken off the screen are not selected.
        // Nothing is deselected either, so such an entry keeps a selection it already had.
        if (panel && panel->IsEnabled() && panel->IsDisplayed() && entries[(size_t)i].plugin->IsCompatible())
            SetSelected(i, true, window.selectionShade);
    }
    window.Repaint();
}

// Goes through the installer state instead of the panels, so no filter or search is consulted
// here, unlike in SelectAll.
void ZPluginsTab::SelectNone() {
    window.state.DeselectAllPlugins();
}

// Only adds to the selection: clicking two bundles one after the other leaves the plug-ins of both
// selected. As in SelectAll, an entry must have an enabled, displayed panel and a compatible
// plug-in, so an active search also limits what a bundle selects.
void ZPluginsTab::SelectPluginsByBundle(const ZString& id) {
    for (int32_t i = 0; i < (int32_t)entries.size(); ++i) {
        ZHelpPanel* panel = PanelOf(i);
        if (!panel || !panel->IsEnabled()) continue;
        const EntryView& entry = entries[(size_t)i];
        if (entry.bundles.ContainsNoCase(id) && entry.plugin->IsCompatible() && panel->IsDisplayed())
            SetSelected(i, true, window.selectionShade);
    }
    window.Repaint();
}

void ZPluginsTab::OnSelectAll(ZControlEventArgs&) {
    // The keys are read at the moment of the click and passed on, so SelectAll itself does not
    // depend on the keyboard.
    SelectAll(window.GetInputState());
}

void ZPluginsTab::OnSelectNone(ZControlEventArgs&) {
    SelectNone();
}

void ZPluginsTab::OnBundleClicked(ZControlEventArgs& args) {
    auto* button = static_cast<ZControl*>(args.sender);
    // A sender without an attached id is ignored, as there is no bundle to look up.
    if (!button || !button->attachments.Has(kBundleTag)) return;
    // The id is attached as a number but the entries hold their bundles as text, so 7 is looked up
    // as "7".
    SelectPluginsByBundle(ZString::FromSignedInteger(button->attachments.GetValue(kBundleTag)));
}
