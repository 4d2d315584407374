#pragma once
// ZAddonsTab: the second page of the main window, "Fernwick & Brassle
// Addons": one framed item per addon of the addon list in a grid of four
// columns (picture, size, name with price and description, status text,
// "Download & Install" and a web button), above them a check box per addon
// type that filters the items, "Install all", the file-drop button "Install
// manually/3rd party addons" and "Uninstall addons". It also builds the
// window's status row (the status text and the progress bar that the
// install worker reports to).
//
// The addon items are the catalogue's; each row's status text and button
// live in the window's item table, where the items' status reaches them.
// Everything here runs on the GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZEvent.h"
#include "base/ZString.h"
#include "base/ZStringMap.h"
#include "gui/tree/ZControl.h"

class ZBitmap;
class ZButton;
class ZCheckBox;
class ZDownloadItem;
class ZHelpPanel;
class ZInstallerWindow;
class ZLayout;
class ZPanel;
class ZProgressBar;
class ZSideLayout;
class ZStatic;
class ZStatusRowReporter;
class ZTabsPanel;
class ZStringArray;
class ZXMLItem;
struct ZFilesDroppedEventArgs;
template <class Base> class ZControlAcceptFilesT;

class ZAddonsTab : public ZEventReceiver {
public:
    // Opacity and colours of the items' panels.
    static constexpr uint8_t kPanelShade = 16;
    static constexpr uint8_t kEssentialShade = 20;
    static constexpr uint32_t kEssentialColor = 0xFF7F0000u;
    static constexpr int32_t kColumns = 4;
    // The attachment of a row's controls that names the addon's index.
    static constexpr int32_t kAddonTag = 0;

    explicit ZAddonsTab(ZInstallerWindow& window);
    ~ZAddonsTab() override;
    ZAddonsTab(const ZAddonsTab&) = delete;
    ZAddonsTab& operator=(const ZAddonsTab&) = delete;

    // Builds the page as the next tab of the panel, and one item per "item"
    // of the addon list. An addon without "name" throws "Could not find
    // required attribute ({0}).".
    void Build(ZTabsPanel& tabs);
    // The window's status row: the status text over the progress bar, and
    // the worker's reporter on both.
    void BuildStatusRow();

    // Whether the addon's type is checked, or another checked type is named
    // by a non-zero attribute of the addon.
    bool IsAddonShownByFilter(const ZDownloadItem& addon) const;
    // Enables the items the filter shows and hides the beta addons.
    void RefreshAddonItems();

    // --- What the user asks of the addons (ZAddonsTabHandlers.cpp) ---
    // Each change of an addon's flags ends with its status, a repaint and
    // the saving of "Settings.xml". Boxes are never asked under a lock.
    // Marks an installed addon "not installed" when the user agrees.
    void MarkNotInstalled(int32_t index);
    // Queues the addon, or withdraws its request (the engine resumes the
    // partial download when it is asked again).
    void ToggleDownload(int32_t index);
    void OpenWebPage(int32_t index);
    // Queues every addon the filter shows that the installed version runs.
    void InstallAllAddons();
    // The dropped files replace the pending ones; only addon files are kept.
    void TakeDroppedFiles(const ZStringArray& files);
    // The files chosen in the file window join the pending ones.
    void InstallAddonFiles();
    // Lets the user choose among the install records which addons to remove.
    void UninstallAddons();
    // The addon whose row control sent the event, -1 for none.
    int32_t AddonOfSender(const ZEventArgs& args) const;

    // What the page keeps of an item beyond the addon.
    struct ItemView {
        ZDownloadItem* addon = nullptr;
        ZHelpPanel* panel = nullptr;
        ZStatic* picture = nullptr;
        ZStatic* status = nullptr;
        ZButton* button = nullptr;
        ZButton* webButton = nullptr;
        std::shared_ptr<ZBitmap> bitmap;
    };

    ZInstallerWindow& window;
    ZPanel* page = nullptr;
    ZControl* list = nullptr; // the scrolling grid
    ZControl* listContent = nullptr;
    std::vector<ItemView> items;       // index for index with the catalogue's addons
    ZStringMap<uint8_t> typeFilter;    // addon type -> shown
    std::vector<ZCheckBox*> typeBoxes; // in the filter's map order
    ZButton* installAllButton = nullptr;
    ZControlAcceptFilesT<ZButton>* installFilesButton = nullptr;
    ZButton* uninstallButton = nullptr;
    ZPanel* statusPanel = nullptr;
    ZStatic* statusText = nullptr;
    ZProgressBar* progressBar = nullptr;

private:
    void BuildItem(ZXMLItem& element, int32_t index, ZLayout& grid);
    void BuildItemRow(ItemView& view, int32_t index);
    void BuildTypeBoxes(ZSideLayout& row);
    void BuildButtons(ZSideLayout& row);
    void OnAddonFilterChanged(ZNotifyEventArgs& args);
    void OnStatusDoubleClick(ZControlEventArgs& args);
    void OnDownloadClicked(ZControlEventArgs& args);
    void OnWebClicked(ZControlEventArgs& args);
    void OnInstallAllClicked(ZControlEventArgs& args);
    void OnFilesDropped(ZFilesDroppedEventArgs& args);
    void OnInstallFilesClicked(ZControlEventArgs& args);
    void OnUninstallClicked(ZControlEventArgs& args);
    // The addon's status, a repaint and "Settings.xml".
    void FinishFlagChange(ZDownloadItem& addon);

    std::unique_ptr<ZStatusRowReporter> reporter;
};
