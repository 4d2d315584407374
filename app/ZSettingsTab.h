#pragma once
// ZSettingsTab: the last page of the main window, "Settings": the plug-in
// settings (the 64-bit VST folder, the interfaces to install, the further
// install switches and "Delete installation packages") and the addon
// settings (the download folder, the Brassle factory folder and the
// Fernwick sample folder). Each control shows its setting from the start
// and a change is stored at once; the interface boxes keep at least one
// interface chosen and are what the engine installs. Everything here runs
// on the GUI thread.

#include <cstdint>
#include <memory>

#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/tree/ZControl.h"

class ZButton;
class ZCheckBox;
class ZInstallerWindow;
class ZOfflinePanel;
class ZPanel;
class ZPathSelector;
class ZInstallerState;
class ZTabsPanel;
enum class ZSettingsCheck : int32_t;

// The select button of a path selector reads "Browse" with the search icon.
void SetBrowseButtonCaption(ZPathSelector& selector);
// Sets the key of "SettingsPackage.xml" to the text and saves the document;
// a failed save is dropped (the next save writes it).
void StorePackageSetting(ZInstallerState& state, const char* key, const ZString& value);

class ZSettingsTab : public ZEventReceiver {
public:
    explicit ZSettingsTab(ZInstallerWindow& window);
    ~ZSettingsTab() override;
    ZSettingsTab(const ZSettingsTab&) = delete;
    ZSettingsTab& operator=(const ZSettingsTab&) = delete;

    // Builds the page as the next tab of the panel.
    void Build(ZTabsPanel& tabs);

    // --- Handlers ---
    // The 64-bit VST folder made absolute, stored and saved.
    void OnVst64PathChanged(ZNotifyEventArgs& args);
    // Unchecking the last interface is undone with a message.
    void OnInterfaceChanged(ZNotifyEventArgs& args);
    void OnDeleteInstallationPackages(ZControlEventArgs& args);
    // The download folder, always ending in the maker's folder.
    void OnDownloadPathChanged(ZNotifyEventArgs& args);
    void OnBrassleFactoryPathChanged(ZNotifyEventArgs& args);
    void OnFernwickSamplePathChanged(ZNotifyEventArgs& args);

    ZInstallerWindow& window;
    ZPanel* page = nullptr;
    ZPanel* pluginPanel = nullptr;
    ZPanel* addonPanel = nullptr;
    ZPathSelector* vstSelector = nullptr;
    ZCheckBox* vstBox = nullptr;
    ZCheckBox* vst3Box = nullptr;
    ZCheckBox* aaxBox = nullptr;
    ZCheckBox* factoryBox = nullptr;
    ZCheckBox* autoPackageBox = nullptr;
    ZCheckBox* autoSelfBox = nullptr;
    ZButton* deletePackagesButton = nullptr;
    ZPathSelector* downloadSelector = nullptr;
    ZPathSelector* brassleSelector = nullptr;
    ZPathSelector* sampleSelector = nullptr;
    std::unique_ptr<ZOfflinePanel> offlinePanel;

private:
    void BuildPluginPanel();
    void BuildAddonPanel();
    ZCheckBox* AddBox(ZControl& row, const char* name, const char* caption, ZSettingsCheck check,
                      const ZString& help);
    ZPathSelector* AddPathSelector(ZPanel& panel, const char* label, const ZString& path, const char* help,
                                   void (ZSettingsTab::*changed)(ZNotifyEventArgs&));
    // The boxes' states into the window's checks, the settings state and
    // the engine's interface switches.
    void TakeBoxStates();
    void OnCheckChanged(ZNotifyEventArgs& args);
};
