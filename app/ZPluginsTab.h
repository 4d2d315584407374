#pragma once
// ZPluginsTab: the first page of the main window, "Plugins", where the user
// chooses the plug-ins to install, change or remove. It builds the page: the
// filter row (a check box per visible category and the search field), the
// list of plug-ins (a caption and a grid of framed entries per category of
// the installer definition), the "Bundles" column on the right with the
// selection buttons, the version labels and "Allow betas", and the row of
// action buttons at the bottom; and it runs their handlers.
//
// Each entry's panel, picture and status text live in the window's item
// table; the panel is the selection, and its selection notification keeps
// the entry's selected flag equal to it. Everything here runs on the GUI
// thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZArray.h"
#include "base/ZEvent.h"
#include "base/ZString.h"
#include "base/ZStringMap.h"
#include "gui/tree/ZControl.h"

class ZButton;
class ZCheckBox;
class ZEdit;
class ZHelpPanel;
class ZInstallerWindow;
class ZLayout;
class ZPanel;
class ZPluginEntry;
class ZSideLayout;
class ZStatic;
class ZTabsPanel;
class ZXMLItem;

// One bundle of the installer definition: a named group of plug-ins.
struct ZBundleRecord {
    int32_t id = 0;
    ZString name;
};

// The postfix of a plug-in's title as the title shows it: "(new)" green,
// "(alpha)" blue (either in any case), otherwise a red "FREE" in the
// category "Free effects", else as it is.
ZString DecoratePluginPostfix(const ZString& postfix, const ZString& categoryName);

// Where the action row's requests go: the install engine, or a recorder.
class ZPluginRequests {
public:
    virtual ~ZPluginRequests() = default;
    virtual void RequestInstallChange(bool repair, bool redownload) = 0;
    virtual void RequestUninstall() = 0;
};

class ZPluginsTab : public ZEventReceiver {
public:
    // Opacities of an entry's panel: unselected (style colour 1) and
    // selected (style colour 3).
    static constexpr uint8_t kUnselectedShade = 16;
    static constexpr uint8_t kSelectedShade = 55;
    // The border around the controls of the filter and action rows, and
    // the control type "display" of the list and the column.
    static constexpr int32_t kRowBorder = 8;
    static constexpr int32_t kDisplayType = 5;

    explicit ZPluginsTab(ZInstallerWindow& window);
    ~ZPluginsTab() override;
    ZPluginsTab(const ZPluginsTab&) = delete;
    ZPluginsTab& operator=(const ZPluginsTab&) = delete;

    // Builds the page as the first tab of the panel, and one entry per
    // "item" of the definition. A required attribute that is missing throws
    // "Could not find required attribute ({0}).".
    void Build(ZTabsPanel& tabs);

    // --- The list (ZPluginsTab.cpp) ---
    // Shows or hides the entries of the visible categories by their filter.
    void ApplyCategoryFilter();
    // Whether the entry's category has no filter entry or a checked one.
    bool IsCategoryShown(int32_t entry) const;
    // Leaves displayed only the entries whose name holds the search text.
    void ApplySearch();
    // Shows or hides the hidden category (its entries and its caption).
    void ShowHiddenPlugins(bool show);

    // --- The entries (ZPluginsTabEntries.cpp) ---
    // The window's side of an entry's marks: status text and selection.
    void ShowStatus(const ZPluginEntry& plugin);
    // Selects or deselects the entry's panel with the look and the shade,
    // and runs its selection notification.
    void SetSelected(int32_t entry, bool select, uint8_t shade = kSelectedShade);
    // A click on an entry's picture, title or status text.
    void ClickEntry(int32_t entry);
    void ShowIncompatibleMessage(const ZString& name);
    // Opens the entry's web page.
    void OpenWebPage(int32_t entry);
    void UpdateSelectedCount();
    // The number of selected entries.
    int32_t CountSelected() const;
    // The index of the plug-in's entry, -1 when it has none.
    int32_t IndexOf(const ZPluginEntry& plugin) const;

    // --- The bundles column (ZPluginsTabBundles.cpp) ---
    // "Select all"; with Ctrl, Shift and Alt held it shows the hidden
    // category instead.
    void SelectAll(uint8_t inputState);
    void SelectNone();
    // Adds the compatible, shown entries of the bundle to the selection.
    void SelectPluginsByBundle(const ZString& id);

    // --- The action buttons (ZPluginsTabHandlers.cpp) ---
    void InstallChange();
    void Repair();
    void UninstallAll();
    // "Allow betas" has just changed to the state.
    void AllowBetaChanged(bool beta);

    // What the page knows of an entry beyond the plug-in record.
    struct EntryView {
        ZPluginEntry* plugin = nullptr;
        ZString categoryName;
        int32_t categoryIndex = 0;
        ZString bundles;
        bool hidden = false; // its category is hidden
        ZString webPage;
    };

    ZInstallerWindow& window;
    // The requests of the action row; none sends them to the window's engine.
    ZPluginRequests* requests = nullptr;
    ZPanel* page = nullptr;
    ZControl* list = nullptr; // the scrolling list
    ZControl* listContent = nullptr;
    ZEdit* searchEdit = nullptr;
    std::vector<EntryView> entries;         // index for index with the catalogue's plug-ins
    std::vector<ZStatic*> categoryCaptions; // one per category, hidden ones included
    std::vector<ZString> categoryNames;     // index for index with the captions
    std::vector<bool> categoryHidden;       // likewise
    ZStringMap<uint8_t> categoryFilter;     // visible category name -> shown
    std::vector<ZCheckBox*> categoryBoxes;  // in the filter's map order
    std::vector<ZBundleRecord> bundles;     // sorted by id
    std::vector<ZButton*> bundleButtons;    // in the definition's order
    ZStatic* selectedCountLabel = nullptr;
    ZStatic* pluginVersionLabel = nullptr;
    ZStatic* installerVersionLabel = nullptr;
    ZCheckBox* allowBetaBox = nullptr;
    ZButton* installChangeButton = nullptr;
    ZButton* repairButton = nullptr;
    ZButton* uninstallAllButton = nullptr;

private:
    void BuildTopRow(ZSideLayout& row);
    void FinishTopRow(ZSideLayout& row);
    void BuildList();
    void BuildCategory(ZXMLItem& category, int32_t index);
    void BuildEntry(ZXMLItem& element, const ZString& categoryName, int32_t categoryIndex, bool hidden,
                    ZLayout& grid);
    void BuildEntryControls(int32_t index, ZHelpPanel& panel, const ZString& visualName, ZString postfix);
    void BuildCategoryBoxes(ZSideLayout& row);
    void BuildBundlesColumn(ZPanel& column);
    void BuildBundleButtons(ZControl& column);
    void BuildActionRow();
    void RequestInstallChange(bool repair, bool redownload);
    ZHelpPanel* PanelOf(int32_t entry) const;
    // The selection notification of an entry's panel: the plug-in's
    // selected flag follows the panel, and the count follows both.
    void OnSelectionNotified(int32_t entry);
    // The entry whose control sent the event (its attachment under tag 0), -1 when none.
    int32_t EntryOfSender(const ZEventArgs& args) const;
    ZStatic* CaptionOfCategory(const ZString& name) const;
    // The captions of the categories the filters show, after a search.
    void RestoreCategoryCaptions();

    // Handlers.
    void OnEntryClicked(ZControlEventArgs& args);
    void OnWebClicked(ZControlEventArgs& args);
    void OnCategoryFilterChanged(ZNotifyEventArgs& args);
    void OnSearchChanged(ZNotifyEventArgs& args);
    void OnSearchClear(ZControlEventArgs& args);
    void OnSelectAll(ZControlEventArgs& args);
    void OnSelectNone(ZControlEventArgs& args);
    void OnBundleClicked(ZControlEventArgs& args);
    void OnInstallChange(ZControlEventArgs& args);
    void OnRepair(ZControlEventArgs& args);
    void OnUninstallAll(ZControlEventArgs& args);
    void OnAllowBetaChanged(ZNotifyEventArgs& args);
};
