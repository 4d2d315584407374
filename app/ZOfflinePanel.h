#pragma once
// ZOfflinePanel: the third panel of the settings page, "Offline installation
// settings", collapsed at start. On a connected computer it prepares an
// offline installation folder: the target folder, the program's setups to
// include, the addons to include, and "Download offline installation data",
// which marks the chosen addons and then every package for download only
// (the install worker downloads them and writes the folder) or cancels a
// preparation under way. Offline, "Load offline installation data" asks for
// such a folder and loads it. Everything here runs on the GUI thread.

#include <cstdint>

#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/tree/ZControl.h"

class ZButton;
class ZCheckBox;
class ZInstallerWindow;
class ZPanel;
class ZPathSelector;

class ZOfflinePanel : public ZEventReceiver {
public:
    explicit ZOfflinePanel(ZInstallerWindow& window);
    ZOfflinePanel(const ZOfflinePanel&) = delete;
    ZOfflinePanel& operator=(const ZOfflinePanel&) = delete;

    // Builds the panel in a new top row of the settings page.
    void Build(ZPanel& page);

    // The target folder made absolute, stored and saved.
    void OnOfflineFolderPathChanged(ZNotifyEventArgs& args);
    // True when the target folder is set and exists, made (absolute, with
    // its parents) when missing; otherwise shows why and returns false.
    bool CheckOfflineTargetFolder();
    // Starts a preparation, or cancels the one under way.
    void OnDownloadOfflineInstallData(ZControlEventArgs& args);
    void OnLoadOfflineFolder(ZControlEventArgs& args);
    // The addons to include, chosen in a selection window.
    void OnSelectOfflineAddons(ZControlEventArgs& args);

    ZInstallerWindow& window;
    ZPanel* panel = nullptr;
    ZPathSelector* folderSelector = nullptr;
    ZButton* downloadButton = nullptr;
    ZButton* loadButton = nullptr;
    ZCheckBox* pcSetupBox = nullptr;
    ZCheckBox* macSetupBox = nullptr;
    ZButton* addonsButton = nullptr;

private:
    void StartPreparation();
    void CancelPreparation();
    void OnSetupBoxChanged(ZNotifyEventArgs& args);
};
