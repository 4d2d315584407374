// The entries of the plug-in list: one framed panel per plug-in with its
// picture, title, status text and web button; the selection the panel
// carries, the compatibility check of a click, the web page and the count
// of selected plug-ins.

#include <memory>

#include "app/ZInstallerWindow.h"
#include "app/ZPictures.h"
#include "app/ZPluginsTab.h"
#include "app/ZWebPages.h"
#include "base/ZFormatter.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZPanel.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZSilentRun.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kEntryTag = 0; // the attachment that names an entry's index
constexpr int32_t kEntryMinWidth = 210;
constexpr int32_t kEntryBorder = 8;
constexpr int32_t kStatusColor = 4;
constexpr int32_t kWebIcon = 95;
// SetSelected swaps a panel's fill between these two, and BuildEntry starts a panel with the
// unselected one, so a new panel already looks deselected before any status is shown.
constexpr int32_t kUnselectedColor = 1;
constexpr int32_t kSelectedColor = 3;

constexpr char kEntryHelp[] =
    "Click the plugin's picture to select it for installation, or click it again to de-select it. The "
    "entry shows whether the plugin is installed; the <name>home</name> icon opens the plugin's web page.";
// FromStml parses the finished text, so whatever goes into {0} and {1} is read as markup too; that
// is how the colour tags from DecoratePluginPostfix take effect.
constexpr char kTitleMarkup[] = "<center><l1>{0}</l1><spacer><spacer><i>{1}</i>";

// A picture, title or status text of an entry: it takes the left button
// itself, so one click reaches its handler and not the panel under it too.
class ZEntryStatic : public ZStatic {
public:
    ZEntryStatic(ZControl* parent, const ZCaptionPtr& caption) : ZStatic(parent, ZString(), caption) {}
    int32_t OnEvent(ZInputEvent& event) override {
        // The base class handles the event first and only its answer is replaced for the left
        // button; other events keep the base result.
        const int32_t r = ZStatic::OnEvent(event);
        switch (event.code) {
        case EventLeftDown:
        case EventLeftUp:
        case EventLeftDoubleClick:
            return 1;
        default:
            return r;
        }
    }
};

// GetAttribute is given no key, so it relies on the HasAttribute call just before it; keep the two
// in this order. Null settings, a missing attribute and the value 0 give false, while a value such
// as 1 gives true.
bool ReadMark(ZXMLItem* settings, const char* name) {
    const ZHashedName key = ZHashedName::FromNarrow(name);
    return settings && settings->HasAttribute(key) && settings->GetAttribute().ToInt() != 0;
}

ZCaptionPtr StatusCaption(bool installed) {
    ZCaptionPtr caption(ZString::FromNarrow(installed ? "         Installed" : "        "));
    ZCaption& c = caption.Edit();
    ZCaptions::Fields(c).textColorIndex = kStatusColor;
    ZCaptions::SetAlignment(c, GetCaptionAlignmentIndex(ZString("center,center")));
    return caption;
}

} // namespace

// The result is markup for the title. The postfix is tested before the category, ignoring case:
// "(NEW)" in "Free effects" stays a green "(NEW)", while "(beta)" in that category is replaced by
// the red FREE. Outside it, "(beta)" comes back unchanged.
ZString DecoratePluginPostfix(const ZString& postfix, const ZString& categoryName) {
    if (postfix.CompareNoCase("(new)") == 0) return ZString("<cgreen>") + postfix + ZString("</cgreen>");
    if (postfix.CompareNoCase("(alpha)") == 0) return ZString("<cblue>") + postfix + ZString("</cblue>");
    if (categoryName.CompareNoCase("Free effects") == 0) return ZString("<cred>FREE</cred>");
    return postfix;
}

// The entry's position in entries is its identity: the panel callbacks and the attachments of its
// controls keep that number, so entries must not be reordered or shortened while the panels exist.
// The view is pushed before the controls are built because BuildEntryControls finds the plug-in
// through the index.
void ZPluginsTab::BuildEntry(ZXMLItem& element, const ZString& categoryName, int32_t categoryIndex,
                             bool hidden, ZLayout& grid) {
    ZInstallerState& state = window.state;
    std::unique_ptr<ZPluginEntry> made = MakePluginEntry(state, element);
    // The references plugin and name are used long after made has been moved into the catalogue.
    // Moving the unique_ptr hands over the pointer, not the object, so they stay valid as long as
    // the catalogue keeps the entry. EntryView holds a plain pointer under the same condition.
    ZPluginEntry& plugin = *made;
    const ZString& name = plugin.name;
    // The visual name is for display only and falls back to the plain name. The silent list,
    // panelName and the web address use the plain name.
    const ZString visualName = element.GetAttributeText(ZHashedName("namevisual"), name);
    const ZString postfix = element.GetAttributeText(ZHashedName("postfix"), ZString());
    plugin.installRequested = ReadMark(plugin.settingsElement, "Install");
    plugin.uninstallRequested = ReadMark(plugin.settingsElement, "Uninstall");
    state.catalogue.pluginEntries.Add(std::move(made));

    // Taken before push_back, so it equals the position the new view gets: with five entries
    // present it is 5.
    const int32_t index = (int32_t)entries.size();
    EntryView view;
    view.plugin = &plugin;
    view.categoryName = categoryName;
    view.categoryIndex = categoryIndex;
    view.bundles = element.GetAttributeText(ZHashedName("bundles"), ZString());
    entries.push_back(view);
    if (state.run.SilentMode && state.run.InstallAll) state.run.SilentPluginList.Add(name);

    auto* panel = new ZHelpPanel(listContent, visualName, false);
    grid.InsertControl(panel);
    panel->MinClientSize.x = kEntryMinWidth;
    panel->fillColorIndex = kUnselectedColor;
    panel->fillAlpha = kUnselectedShade;
    panel->flags.showsPressedState = true; // selectable
    panel->SetHelp(ZString(kEntryHelp));
    panel->panelName = name;
    // The index is captured by value. The arguments of the toggle are ignored because
    // OnSelectionNotified reads the new state from the panel itself.
    panel->onToggle = [this, index](ZHelpPanel*, bool) { OnSelectionNotified(index); };
    panel->onActivate = [this](const ZString& refused) { ShowIncompatibleMessage(refused); };
    ZLayout::Make<ZOccupyBorderLayout>(panel, kEntryBorder, kEntryBorder, kEntryBorder, kEntryBorder);
    // push_back stored a copy of view, so later values have to go into the element itself; a
    // change to view would be lost here. The name is appended as it is, which is why OpenWebPage
    // checks it before using the address.
    entries[(size_t)index].webPage = GlobalSettings().makerWebAddress + name;
    entries[(size_t)index].hidden = hidden;
    BuildEntryControls(index, *panel, visualName, DecoratePluginPostfix(postfix, categoryName));
    // The mark follows the kernel from the start: a press on the frame of a
    // plug-in the kernel cannot run must not select it before any click.
    plugin.IsCompatible();
    // Comes after BuildEntryControls has registered the panel and the status text, since both are
    // looked up through the window when a status is shown.
    plugin.UpdateStatus();
}

// Stacks three rows from the top: picture, title, then the status text with the web button beside
// it. The postfix arrives already decorated and goes into the title markup unchanged.
void ZPluginsTab::BuildEntryControls(int32_t index, ZHelpPanel& panel, const ZString& visualName,
                                     ZString postfix) {
    ZPluginEntry& plugin = *entries[(size_t)index].plugin;
    std::shared_ptr<ZBitmap> picture = LoadPluginPicture(window.state, plugin.name);
    auto* image = new ZEntryStatic(&panel, PictureCaption(picture));
    ZLayout::Make<ZSideLayout>(&panel, ZSideLayout::kTop)->InsertControl(image);
    image->LayoutPlacement = (uint8_t)GetCaptionAlignmentIndex(ZString("center,top"));

    auto* title =
        new ZEntryStatic(&panel, ZCaptions::FromStml(ZFormat(ZString(kTitleMarkup), visualName, postfix)));
    ZLayout::Make<ZSideLayout>(&panel, ZSideLayout::kTop)->InsertControl(title);
    title->LayoutPlacement = (uint8_t)GetCaptionAlignmentIndex(ZString("center,center"));

    // Starts empty; ShowStatus fills in the text once the entry is registered.
    auto* status = new ZEntryStatic(&panel, ZCaptionPtr(ZString()));
    auto* statusRow = ZLayout::Make<ZSideLayout>(&panel, ZSideLayout::kTop);
    statusRow->InsertControl(status);
    // The status text claims the row's whole share and the web button, with 0, claims none.
    status->LayoutRatio.x = 100;

    auto* web = new ZButton(&panel, ZString("www"), ZCaptionPtr::FromStdIcon(kWebIcon));
    web->LayoutRatio.x = 0;
    statusRow->InsertControl(web);

    // Picture, title and status share one handler, which gets back to the entry through the
    // attached index. A further clickable part needs both the attachment and the connection, or
    // its click resolves to -1 and is dropped.
    for (ZControl* clickable : {(ZControl*)image, (ZControl*)title, (ZControl*)status}) {
        clickable->attachments.SetValue(kEntryTag, index);
        clickable->OnClick().Connect(this, &ZPluginsTab::OnEntryClicked);
    }
    web->attachments.SetValue(kEntryTag, index);
    web->OnClick.Connect(this, &ZPluginsTab::OnWebClicked);
    // PanelOf and ShowStatus reach the panel and status text through the window, so they depend on
    // this registration.
    window.RegisterPluginEntry(plugin, &panel, status, picture);
}

// --- Status and selection ---

ZHelpPanel* ZPluginsTab::PanelOf(int32_t entry) const {
    // The range check lets callers pass on the -1 from IndexOf or EntryOfSender without a test of
    // their own, but they must handle a null panel.
    if (entry < 0 || entry >= (int32_t)entries.size()) return nullptr;
    return window.PluginPanel(*entries[(size_t)entry].plugin);
}

// Compares addresses, not names, so a copy of an entry is not found and gives -1.
int32_t ZPluginsTab::IndexOf(const ZPluginEntry& plugin) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].plugin == &plugin) return (int32_t)i;
    return -1;
}

// With neither an installation nor a request, the selection is left as it is. An installed plug-in
// with a pending uninstall is first selected and then deselected, while its text still says
// Installed.
void ZPluginsTab::ShowStatus(const ZPluginEntry& plugin) {
    const int32_t index = IndexOf(plugin);
    if (index < 0) return;
    const bool installed = plugin.installed.load();
    if (installed || plugin.installRequested.load()) SetSelected(index, true);
    // A pending uninstall wins over both.
    if (plugin.uninstallRequested.load()) SetSelected(index, false);
    if (ZStatic* status = window.PluginStatus(plugin)) status->SetCaption(StatusCaption(installed));
}

void ZPluginsTab::SetSelected(int32_t entry, bool select, uint8_t shade) {
    ZHelpPanel* panel = PanelOf(entry);
    if (!panel) return;
    panel->fillColorIndex = select ? kSelectedColor : kUnselectedColor;
    panel->fillAlpha = select ? shade : kUnselectedShade;
    panel->selected = select;
    // Must follow the assignment to panel->selected, because the notification copies that value
    // into the plug-in.
    OnSelectionNotified(entry);
    panel->Invalidate();
}

// Both ways to change a selection end here, the panel's own toggle and SetSelected, so the
// plug-in's flag and the count follow the panel in either case.
void ZPluginsTab::OnSelectionNotified(int32_t entry) {
    if (ZHelpPanel* panel = PanelOf(entry)) entries[(size_t)entry].plugin->selected.store(panel->selected);
    UpdateSelectedCount();
}

// Counts from the panels, not from the plug-ins' flags. An entry without a panel is skipped; the
// hidden mark is not considered.
int32_t ZPluginsTab::CountSelected() const {
    int32_t count = 0;
    for (int32_t i = 0; i < (int32_t)entries.size(); ++i)
        if (ZHelpPanel* panel = PanelOf(i); panel && panel->selected) ++count;
    return count;
}

void ZPluginsTab::UpdateSelectedCount() {
    // Selections can change while no label exists; the count is worked out afresh at each update,
    // so nothing is missed by returning here.
    if (!selectedCountLabel) return;
    ZCaptionPtr caption(ZString::FromSignedInteger(CountSelected()));
    ZCaptions::SetAlignment(caption.Edit(), GetCaptionAlignmentIndex(ZString("center,center")));
    selectedCountLabel->SetCaption(caption);
}

// --- Clicks ---

int32_t ZPluginsTab::EntryOfSender(const ZEventArgs& args) const {
    auto* control = static_cast<ZControl*>(args.sender);
    if (!control || !control->attachments.Has(kEntryTag)) return -1;
    const intptr_t index = control->attachments.GetValue(kEntryTag, -1);
    // The range is checked in the wide type before narrowing, so a large value cannot wrap round
    // into a valid index.
    return index >= 0 && index < (intptr_t)entries.size() ? (int32_t)index : -1;
}

// A compatible plug-in has its panel activated, and an incompatible one only gets the message,
// with its selection untouched. An entry of -1 ends at the null panel.
void ZPluginsTab::ClickEntry(int32_t entry) {
    ZHelpPanel* panel = PanelOf(entry);
    if (!panel) return;
    ZPluginEntry& plugin = *entries[(size_t)entry].plugin;
    // The check renews the panel's selectable mark, except at a kernel equal
    // to the minimum, where a mark an earlier kernel took would refuse a
    // plug-in the check has just found compatible.
    if (plugin.IsCompatible()) {
        panel->flags.showsPressedState = true;
        panel->Activate(false);
        panel->Invalidate();
        return;
    }
    window.ShowInformationOk(
        ZUiText(ZString("The ") + plugin.name + ZString(" plugin is not compatible with current version: ") +
                InstalledKernelVersion.Get() + ZString(". It requires minimum version: ") +
                plugin.GetMinKernelVersion() +
                ZString(".\nTo (un)install this plugin, update your packages or enable "
                        "beta versions.")),
        ZString());
}

// Serves the panel's onActivate callback, which hands over just a name; hence no minimum version
// here, unlike the message in ClickEntry.
void ZPluginsTab::ShowIncompatibleMessage(const ZString& name) {
    window.ShowInformationOk(ZUiText(ZString("The ") + name +
                                     ZString(" plugin is not compatible with current version : ") +
                                     InstalledKernelVersion.Get() +
                                     ZString(".\nTo (un)install this plugin, update your packages or enable "
                                             "beta versions.")),
                             ZString());
}

void ZPluginsTab::OpenWebPage(int32_t entry) {
    if (entry < 0 || entry >= (int32_t)entries.size()) return;
    const EntryView& view = entries[(size_t)entry];
    // The name forms the end of the address, so it is tested before the stored address is opened.
    // A refused name is logged in quotes and nothing opens.
    if (!IsPlainPageName(view.plugin->name)) {
        WriteLogLine(ZString("Web page not opened, the plugin name is no plain page name: ") +
                     QuotedForLog(view.plugin->name));
        return;
    }
    ZFile::ExecuteWWW(view.webPage);
}

void ZPluginsTab::OnEntryClicked(ZControlEventArgs& args) {
    ClickEntry(EntryOfSender(args));
}

void ZPluginsTab::OnWebClicked(ZControlEventArgs& args) {
    OpenWebPage(EntryOfSender(args));
}
