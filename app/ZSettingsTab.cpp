// The settings page: the plug-in settings panel and the addon settings
// panel, their controls bound to the settings and the handlers that store a
// change at once.

#include "app/ZSettingsTab.h"

#include "app/ZInstallerWindow.h"
#include "app/ZOfflinePanel.h"
#include "app/ZTabsPanel.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZPanel.h"
#include "gui/dialogs/ZDirectorySelection.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZSiblingAddons.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"
#include "values/ZNameLists.h"

namespace {

constexpr int32_t kNormalCaption = 2;
constexpr int32_t kPanelBorder = 10;
constexpr int32_t kButtonBorder = 8;
constexpr int32_t kButtonHeight = 24;

constexpr char kVstHelp[] =
    "<name>VST plugins directory (64bit)</name> specifies directory containing 64-bit VST plugins. If you "
    "specify and invalid directory, the VST plugins will not be available.\nIf in doubt, set this folder to "
    "~/.vst/Corvimont";
constexpr char kFactoryHelp[] =
    "Installs the main set of Fernwick's factory instruments. Only the full editions of Fernwick use them.";
constexpr char kAutoPackageHelp[] =
    "Will the plugins packages be updated automatically without your prompt?<p>If automatic updates are "
    "disabled, you can choose whether to update the packages to the newest version or not. If they are "
    "enabled, updates are done automatically. Note: this setting has no function when loading installation "
    "data in offline mode, where automatic updates are expected by default.";
constexpr char kAutoSelfHelp[] =
    "Will the Tessaray itself be updated automatically without your prompt?<p>If automatic update is "
    "disabled, you can choose whether to update the Tessaray to the newest version or not. Note: It is "
    "strongly recommended to keep this option set to ON, as it brings all essential bug fixes and security "
    "updates to Tessaray.";
constexpr char kDeleteHelp[] =
    "<name>Delete installation packages</name> allows you to delete all installation package files (package "
    "cache). While it is generally not recommended, as the installer maintains this cache with minimal size, "
    "it can be helpful for users with very limited disk space. You can use this option after completing the "
    "plugin or instrument installation. In other words, it’s best to clear the cache only when no further "
    "installations or updates are expected. Please note that clearing the cache can free up to 700MB of disk "
    "space, but future plugin installations will require re-downloading the necessary packages";
constexpr char kDownloadHelp[] =
    "<name>Download path</name> Specifies the folder to download the addons to. All downloaded addons are "
    "stored in this folder, with a subfolder named Corvimont always created by Tessaray for better "
    "organization. For this reason, it is only possible to set this folder via the browse button. An addon "
    "is just a huge file containing all the resources in highly compressed form. Once the engine downloads "
    "it, it will install all the resources it holds into proper folders. After that you can delete the addon "
    "file, but it is recommended to keep it, just in case you want to use them in the future";
constexpr char kBrassleHelp[] =
    "<name>Brassle factory path</name> controls the location of all the Brassle data, from samples to "
    "rhythms. However note that some of the Brassle addons may require dozens of gigabytes of space. Note "
    "for macOS: you need to spefify folder with sufficient permissions, i.e. /users/your_username/Documents/"
    "Brassle ";
constexpr char kSampleHelp[] =
    "<name>Fernwick sample path</name> controls the location of all samples for Fernwick. It is highly "
    "recommended to use a fast SSD drive, so that the streaming is quick enough. However note that some of "
    "the Fernwick addons may require dozens of gigabytes of space. Note for macOS: you need to spefify "
    "folder "
    "with sufficient permissions, i.e. /users/your_username/Documents/Samples ";

// Each call puts its panel in a top layout of the page, so panels appear in the order of the
// calls. The name identifies the control, and the caption is what the user reads.
ZPanel* AddSettingsPanel(ZPanel& page, const char* name, const char* caption) {
    auto* panel = new ZPanel(&page, ZString::FromNarrow(name), true);
    panel->LayoutBorder.y = kPanelBorder;
    panel->SetCaption(ZString::FromNarrow(caption), kNormalCaption);
    ZLayout::Make<ZSideLayout>(&page, ZSideLayout::kTop)->InsertControl(panel);
    return panel;
}

// The label goes in first, so controls the caller inserts follow it. What comes back is a layout,
// not a parent: the caller creates its controls as children of the panel and then inserts them
// here.
ZSideLayout* AddRow(ZPanel& panel, const char* label) {
    auto* row = ZLayout::Make<ZSideLayout>(&panel, ZSideLayout::kTop);
    row->InsertControl(new ZStatic(&panel, ZString(), ZCaptionPtr(ZString::FromNarrow(label))));
    return row;
}

// The text of a definition's root attribute, empty when absent.
ZString DefinitionText(ZInstallerWindow& window, const char* key) {
    // Read once, while the help texts are put together, so the installer definition has to be
    // loaded before the page is built; otherwise the list of hosts in the help stays empty.
    return window.state.catalogue.installerDefinition.GetAttributeText(ZHashedName::FromNarrow(key),
                                                                       ZString());
}

} // namespace

// Kept outside the unnamed namespace, so path selectors elsewhere can have the same button. The
// caption is finished before it is handed to the button.
void SetBrowseButtonCaption(ZPathSelector& selector) {
    ZCaptionPtr caption(ZString("Browse"));
    ZCaptions::SetStdIcon(caption.Edit(), GetStdIconIndex(ZString("search")));
    selector.selectButton->SetCaption(caption);
}

// Changes the settings document and saves the whole of it at once. It does not touch the matching
// field in the settings state, so a caller sets that itself. A failed save is not reported: with a
// full disk, for example, the new value still holds for this run.
void StorePackageSetting(ZInstallerState& state, const char* key, const ZString& value) {
    ZSettingsState& settings = state.settings;
    // Held until the end, so the change and the save form one step and two callers cannot mix
    // their writes to the file.
    AcquireLock guard(settings.settingsLock);
    settings.packageSettings.SetAttribute(ZHashedName::FromNarrow(key), ZVariant(value));
    try {
        settings.packageSettings.SaveXMLFile(settings.packageSettingsPath, false);
    } catch (const ZException&) {
        // The document keeps the value; the next save writes it.
    }
}

// Only keeps the window. The page, boxes and selectors come with Build, and the handlers rely on
// them.
ZSettingsTab::ZSettingsTab(ZInstallerWindow& window) : window(window) {}

// Defined here, where ZOfflinePanel is a complete type, because deleting the panel through its
// unique_ptr needs the full definition.
ZSettingsTab::~ZSettingsTab() = default;

// The page has to exist first, as the panels are built into it. The order of the calls is also
// their order on the page, plug-in settings before addon settings.
void ZSettingsTab::Build(ZTabsPanel& tabs) {
    page = tabs.AddPage(ZString("Settings"), ZString("Settings"));
    BuildPluginPanel();
    BuildAddonPanel();
    offlinePanel = std::make_unique<ZOfflinePanel>(window);
    offlinePanel->Build(*page);
}

// Creates the controls first and reads the boxes last, so the installer state is filled from what
// the page really shows.
void ZSettingsTab::BuildPluginPanel() {
    pluginPanel = AddSettingsPanel(*page, "PluginSettingsPanel", "Plugin settings");
    // Shows the path from the settings state; an edit comes back through OnVst64PathChanged.
    vstSelector =
        AddPathSelector(*pluginPanel, "VST plugins directory (64bit)", window.state.settings.vst64PluginsPath,
                        kVstHelp, &ZSettingsTab::OnVst64PathChanged);
    window.RegisterControl(ZInstallerControl::VstPathSelector, vstSelector);

    // A row for the three interface boxes. AddBox only creates a box with the panel as parent; the
    // loop below places it in this row.
    ZSideLayout* interfaces = AddRow(*pluginPanel, "Audio plugins installation type");
    vstBox =
        AddBox(*pluginPanel, "VST", "VST", ZSettingsCheck::Vst,
               ZString("Installs all VST plugins. You can disable this if you do not need VST plugins.<p>VST "
                       "is supported by: ") +
                   DefinitionText(window, "hostsVST"));
    vst3Box = AddBox(*pluginPanel, "VST3", "VST3", ZSettingsCheck::Vst3,
                     ZString("Installs all VST3 plugins. You can disable this if you do not need VST3 "
                             "plugins.<p>VST3 is supported by: ") +
                         DefinitionText(window, "hostsVST3"));
    aaxBox = AddBox(*pluginPanel, "AAX", "AAX", ZSettingsCheck::Aax,
                    ZString("Installs all AAX plugins. You can disable this if you do not need AAX "
                            "plugins.<p>AAX is supported by ProTools."));
    for (ZCheckBox* box : {vstBox, vst3Box, aaxBox}) {
        interfaces->InsertControl(box);
        // A second handler next to the OnCheckChanged that AddBox connects. It guards the rule
        // that at least one interface stays on, which does not apply to the boxes in the next row.
        box->OnChange().Connect(this, &ZSettingsTab::OnInterfaceChanged);
    }
    window.RegisterControl(ZInstallerControl::VstCheck, vstBox);
    window.RegisterControl(ZInstallerControl::Vst3Check, vst3Box);
    window.RegisterControl(ZInstallerControl::AaxCheck, aaxBox);

    // These boxes are independent of one another, so they have just the handler from AddBox.
    ZSideLayout* further = AddRow(*pluginPanel, "Additional installation settings");
    factoryBox = AddBox(*pluginPanel, "FWKInstr", "Install Fernwick factory instruments",
                        ZSettingsCheck::FactoryInstr, ZString(kFactoryHelp));
    autoPackageBox = AddBox(*pluginPanel, "AutoPkgUpdate", "Auto plugin updates",
                            ZSettingsCheck::AutoPkgUpdate, ZString(kAutoPackageHelp));
    autoSelfBox = AddBox(*pluginPanel, "AutoSelfUpdate", "Auto installer updates",
                         ZSettingsCheck::AutoSelfUpdate, ZString(kAutoSelfHelp));
    for (ZCheckBox* box : {factoryBox, autoPackageBox, autoSelfBox})
        further->InsertControl(box);
    window.RegisterControl(ZInstallerControl::FactoryInstrumentsCheck, factoryBox);

    // A child of the panel that none of its layouts places.
    deletePackagesButton =
        new ZButton(pluginPanel, ZString(), ZCaptionPtr(ZString("Delete installation packages")));
    deletePackagesButton->LayoutRatio.x = 0;
    deletePackagesButton->MinClientSize.y = kButtonHeight;
    deletePackagesButton->LayoutBorder = ZPoint{kButtonBorder, kButtonBorder};
    deletePackagesButton->SetHelp(ZString(kDeleteHelp));
    deletePackagesButton->OnClick.Connect(this, &ZSettingsTab::OnDeleteInstallationPackages);
    window.RegisterControl(ZInstallerControl::DeletePackagesButton, deletePackagesButton);

    // The boxes got their first state before their handlers were connected, so no event has
    // carried it into the installer state. This call does, and the copy of the interface switches
    // below depends on it.
    TakeBoxStates();
    // The engine compares the boxes with these to see a change of interfaces.
    if (!window.state.run.SilentMode)
        for (int i = 0; i < 3; ++i)
            window.state.work.lastInterfaceSwitches[i] =
                window.state.work.interfaceSwitches[i].load() ? 1 : 0;
}

// The three paths live in different places: the download folder in the settings state, the Brassle
// path behind its own get and set functions, and the sample path in the global settings. Each
// handler writes back to the place its path came from.
void ZSettingsTab::BuildAddonPanel() {
    addonPanel = AddSettingsPanel(*page, "AddonSettingsPanel", "Addon settings");
    ZSettingsState& settings = window.state.settings;
    downloadSelector = AddPathSelector(*addonPanel, "Download to", settings.downloadFolder, kDownloadHelp,
                                       &ZSettingsTab::OnDownloadPathChanged);
    // The maker's folder is added to whatever is chosen: only the button sets it.
    downloadSelector->pathField->SetReadOnly(true);
    // Refreshes the state's copy before the selector reads it in the next statement.
    settings.brassleFactoryPath = GetBrassleFactoryPath();
    brassleSelector = AddPathSelector(*addonPanel, "Brassle factory path", settings.brassleFactoryPath,
                                      kBrassleHelp, &ZSettingsTab::OnBrassleFactoryPathChanged);
    sampleSelector = AddPathSelector(*addonPanel, "Fernwick sample path", GlobalSettings().sampleRoot,
                                     kSampleHelp, &ZSettingsTab::OnFernwickSamplePathChanged);
}

// The first state comes from window.checks at the position of the given check, and TakeBoxStates
// writes changes back to the same position. A new box therefore needs its own ZSettingsCheck value
// and a line in TakeBoxStates. Placing the box in a layout is left to the caller.
ZCheckBox* ZSettingsTab::AddBox(ZControl& row, const char* name, const char* caption, ZSettingsCheck check,
                                const ZString& help) {
    auto* box = new ZCheckBox(&row, ZString::FromNarrow(name), ZCaptionPtr(ZString::FromNarrow(caption)));
    box->LayoutRatio.x = 0;
    box->SetHelp(help);
    // The settings document keeps the state, not the window's state file.
    box->flags.enableSaveState = false;
    box->BindCheckState(ZCheckStateBinding((uint8_t)(window.checks[(size_t)check] ? 1 : 0)));
    // Connected after the first state is bound, so setting up a box does not run TakeBoxStates
    // while later boxes are still to be made.
    box->OnChange().Connect(this, &ZSettingsTab::OnCheckChanged);
    return box;
}

// Creates a selector, labels it and ties it to the handler that stores its path. The help text and
// label are narrow strings and are converted here.
ZPathSelector* ZSettingsTab::AddPathSelector(ZPanel& panel, const char* label, const ZString& path,
                                             const char* help,
                                             void (ZSettingsTab::*changed)(ZNotifyEventArgs&)) {
    auto* selector = new ZPathSelector(&panel, ZString());
    // Set before the handler is connected at the end, so showing the stored path is not taken for
    // a change by the user. Connected earlier, the handler could save the settings during
    // building.
    selector->SetPath(path);
    // The settings keep the path: a restored field would announce a change.
    selector->flags.enableSaveState = false;
    selector->SetHelp(ZString::FromNarrow(help));
    SetBrowseButtonCaption(*selector);
    AddLabeledControl(&panel, ZCaptionPtr(ZString::FromNarrow(label)), selector);
    selector->OnChange().Connect(this, changed);
    return selector;
}

// Reads all six boxes on each call rather than just the one that changed, so window.checks and the
// installer state cannot drift apart. Call it again after changing a box in code.
void ZSettingsTab::TakeBoxStates() {
    // Copies one box to window.checks and returns its state. A box that does not exist counts as
    // off, but its stored check keeps its value.
    auto set = [&](ZSettingsCheck check, ZCheckBox* box) {
        const bool on = box && box->GetState() != 0;
        if (box) window.checks[(size_t)check] = on;
        return on;
    };
    ZInstallerState& state = window.state;
    const bool vst = set(ZSettingsCheck::Vst, vstBox);
    const bool vst3 = set(ZSettingsCheck::Vst3, vst3Box);
    const bool aax = set(ZSettingsCheck::Aax, aaxBox);
    // Set in a silent run too, unlike the switches below.
    state.settings.checkVst = vst;
    if (!state.run.SilentMode) {
        // A silent run installs what its own rules choose.
        state.work.interfaceSwitches[0].store(vst);
        state.work.interfaceSwitches[1].store(vst3);
        state.work.interfaceSwitches[2].store(aax);
    }
    // Three values: 1 for ticked, 0 for cleared, and -1 when there is no box to ask, so a reader
    // can tell a missing box from a cleared one.
    state.work.factoryInstrumentsBox =
        factoryBox ? (int8_t)set(ZSettingsCheck::FactoryInstr, factoryBox) : -1;
    state.settings.checkAutoPkgUpdate = set(ZSettingsCheck::AutoPkgUpdate, autoPackageBox);
    state.settings.checkAutoSelfUpdate = set(ZSettingsCheck::AutoSelfUpdate, autoSelfBox);
}

// The sender does not matter, since all boxes are read again.
void ZSettingsTab::OnCheckChanged(ZNotifyEventArgs&) {
    TakeBoxStates();
}

// --- Handlers ---

// The typed folders are stored absolute; the field keeps what the user
// types, which a rewrite at every key would garble.
void ZSettingsTab::OnVst64PathChanged(ZNotifyEventArgs&) {
    const ZString folder = MakeAbsolutePath(vstSelector->GetPath());
    // StorePackageSetting writes only the document, so the state's copy is set here; both get the
    // same absolute path.
    window.state.settings.vst64PluginsPath = folder;
    StorePackageSetting(window.state, "VST64PluginsPath", folder);
}

// Keeps at least one interface on. If only VST is ticked and the user clears it, all three read 0,
// the message appears and VST, as the sender, is ticked again. With another box still on, the
// handler returns at once.
void ZSettingsTab::OnInterfaceChanged(ZNotifyEventArgs& args) {
    if (vstBox->GetState() || vst3Box->GetState() || aaxBox->GetState()) return;
    window.ShowInformationOk(
        ZUiText("Invalid plugin interface configuration detected. At least one interface must be selected."),
        ZString());
    if (auto* box = static_cast<ZCheckBox*>(static_cast<ZControl*>(args.sender)))
        box->BindCheckState(ZCheckStateBinding((uint8_t)1));
    // OnCheckChanged may already have stored the state with all three off, so the boxes are read
    // again after the correction.
    TakeBoxStates();
}

// Deletes the package folder after a confirmation, then brings the catalogue into line with the
// empty disk. Without a folder there is just a message, and a refusal leaves folder and marks
// untouched.
void ZSettingsTab::OnDeleteInstallationPackages(ZControlEventArgs&) {
    ZInstallerState& state = window.state;
    const ZString folder = CombinePath(state.settings.dataFolder, ZString("PKG"));
    if (!FileExists(folder)) {
        window.ShowErrorMessage(
            ZUiText("Nothing to delete, installation packages have already been cleared."), ZString());
        return;
    }
    // The consequences differ: offline the packages cannot be fetched again, online they can, and
    // the question says so.
    const ZString question =
        state.offlineMode
            ? ZString(
                  "Are you sure you want to delete all installation packages?\nSince you are in offline "
                  "mode, this operation will prevent any further plugin installations.\n\nNote: To install "
                  "plugins again, you will need to load the offline installation data.")
            : ZString(
                  "Are you sure you want to delete all installation packages?\nFuture plugin installations "
                  "or updates will require re-downloading these files.");
    if (!window.AskQuestion(ZUiText(question), false, ZString())) return;
    try {
        // If this throws, control goes to the handler at the end: the success message is skipped
        // and the packages keep their downloaded marks.
        ZFile::DeleteFolder(folder);
        window.ShowInformationOk(ZUiText("All packages have been successfully deleted."), ZString());
        {
            // The block limits the lock to the loop, so it is released before the window updates
            // its controls.
            AcquireLock items(state.catalogue.itemLock);
            for (int32_t i = 0; i < state.catalogue.packageItems.Count(); ++i) {
                ZPackageItem* package = state.catalogue.GetPackageItem(i);
                package->downloaded.store(false);
                // Follows the clearing of the mark, so the refresh works on a package that counts
                // as not downloaded.
                state.settings.Refresh(*package);
            }
        }
        if (state.offlineMode) {
            // Cleared before the call below, so the window sets its offline controls with the
            // packages already counted as gone.
            state.offlinePackagesFound = false;
            window.ApplyOfflineControlState();
        }
    } catch (const ZException& e) {
        window.ShowErrorMessage(
            ZUiText(ZString("Unable to delete installation packages, error: ") + e.GetMessage()), ZString());
    }
}

// Ensures that the folder ends with the maker's folder name, then stores it in the state, the
// field and the settings document.
void ZSettingsTab::OnDownloadPathChanged(ZNotifyEventArgs&) {
    ZInstallerState& state = window.state;
    // Information only: the new folder is taken over whatever the user does with the message.
    if (state.offlineMode)
        window.ShowInformationOk(
            ZUiText("You have changed addon download folder in offline mode, which is used as source for all "
                    "addons.\nIf you are going to install addons, you need to load offline installation data "
                    "again."),
            ZString());
    ZString folder = downloadSelector->GetPath();
    const ZString maker(kMakerFolderName);
    // Looks for the name only at the end of the path: with a name of 9 characters and a path of
    // 24, the search starts at 15. The length test comes first so that a shorter path does not
    // give a negative start. A path that already ends with the name is not extended again.
    if (folder.Length() < maker.Length() || folder.Find(maker, folder.Length() - maker.Length()) < 0)
        folder = CombinePath(folder, maker);
    state.settings.downloadFolder = folder;
    // Shows the completed path. Unlike the typed folders, this field can be rewritten because it
    // is read-only and no typing is disturbed.
    downloadSelector->SetPath(folder);
    StorePackageSetting(window.state, "DownloadPath", folder);
}

// This path is not part of the package settings document. SetBrassleFactoryPath takes it, and
// BuildAddonPanel asks GetBrassleFactoryPath for it when the page is built.
void ZSettingsTab::OnBrassleFactoryPathChanged(ZNotifyEventArgs&) {
    const ZString folder = MakeAbsolutePath(brassleSelector->GetPath());
    window.state.settings.brassleFactoryPath = folder;
    try {
        SetBrassleFactoryPath(folder);
    } catch (const ZException& e) {
        window.ShowErrorMessage(ZUiText(e.GetMessage()), ZString());
    }
}

// The settings state has no part in this path; the window takes it over. An exception is turned
// into a message here, so it does not travel on into the code that raised the event.
void ZSettingsTab::OnFernwickSamplePathChanged(ZNotifyEventArgs&) {
    const ZString folder = MakeAbsolutePath(sampleSelector->GetPath());
    try {
        window.SetSampleRoot(folder);
    } catch (const ZException& e) {
        window.ShowErrorMessage(ZUiText(e.GetMessage()), ZString());
    }
}
