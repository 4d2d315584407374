#pragma once
// ZPresetManagerWindow: the window in which the user organises the presets
// of one class: the folder tree on the left, the presets of the selected
// folder on the right, button rows under both, the search field and the
// selected preset's information at the bottom. Built in code, without a
// layout description. The sources by concern: ZPresetManagerWindow.cpp
// (construction, opening), ZPresetWindowRefresh.cpp (the refresh of tree
// and list), ZPresetWindowPresets.cpp (single presets), ZPresetWindowFolders.cpp
// (folders and the tree's commands), ZPresetWindowFiles.cpp (backup,
// restore, export and import), ZPresetExchange.cpp (the online exchange).
//
// Every handler that changes the store saves it at once; a failure shows its
// message, rereads the store and rebuilds the window, so that the window
// always ends showing what the store file holds. GUI thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/ZCommand.h"
#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/controls/ZListBox.h"
#include "gui/tree/ZControl.h"
#include "presets/ZPresetFolderTree.h"
#include "presets/ZPresetManager.h"

class ZButton;
class ZException;
class ZLayout;
class ZEdit;
class ZPresetManagerWindow;
class ZSearchFilter;
class ZSplitter;

// A row of the preset list: a caption and the stored preset it shows.
class ZPresetListItem : public ZListItem {
public:
    ZPresetListItem(const ZCaptionPtr& caption, ZXMLItem* preset) : ZListItem(caption), preset(preset) {}
    ZXMLItem* preset; // the store's element, not owned
};

// The preset list: its rows can be dragged onto the folder tree (kind
// "preset") and, while it shows one folder's own presets, to new places.
class ZPresetListBox : public ZListBox {
public:
    ZPresetListBox(ZControl* parent, const ZString& name, ZPresetManagerWindow* window);

    void OnItemInput(ZInputEvent& event, int32_t index) override;
    void OnDragDropFinished(ZControl* target, const ZString& name, ZPoint point, bool taken) override;

    // The row's preset; none for an index out of range.
    ZXMLItem* GetPreset(int32_t index) const;
    // Whether there is a current row.
    bool HasValidCurrent() const { return GetCurrent() >= 0 && GetCurrent() < GetCount(); }

    // Posted after a double click on a row; sender the list.
    ZEvent<ZNotifyEventArgs> ItemDoubleClicked;
    ZPresetManagerWindow* window; // not owned
};

class ZPresetManagerWindow : public ZGenericControl {
public:
    using Item = ZPresetManager::ZPresetTree;
    using Handler = void (ZPresetManagerWindow::*)();

    // Builds the window for the manager over the parent's window, not yet
    // shown. Throws when the store's folders cannot be shown.
    ZPresetManagerWindow(ZPresetManager& manager, ZControl* parent);
    ~ZPresetManagerWindow() override;

    // --- ZControl ---
    void UpdateStyle() override;
    void Actualise() override;
    void LoadState(ZXMLItem& element) override;

    // --- The refresh (ZPresetWindowRefresh.cpp) ---
    // Rebuilds the folder items from the store, then refreshes the window.
    void RefreshTree();
    // The folder captions with their counts, from the item down.
    void UpdateFolderCaptions(Item* item, const ZSearchFilter* filter);
    // Shows the current row's information.
    void ShowPresetInfo();
    // Makes the preset the manager's current one and shows it on the bar.
    void SetCurrentPreset(ZXMLItem& preset);
    // A drag from the list ended: the listed folder is selected again.
    void OnListDragFinished();
    // Moves the list's current preset to the end of the item's folder.
    void MovePresetToFolder(Item* item);

    // --- Single presets (ZPresetWindowPresets.cpp) ---
    void OnLoad();
    void OnRandomPreset();
    void OnPreviousPreset();
    void OnNextPreset();
    void OnPresetMoved(int32_t from, int32_t to);
    void OnFavourite();
    void OnAdd();
    void OnAddRandom();
    void OnRandomRename();
    void OnRename();
    void OnReplace();
    void OnDelete();
    void OnSort();
    void OnEditInfo();
    void OnClearSearch();
    // The authors report of the selected folder, also copied to the clipboard.
    void OnAuthors();
    // Shows the preset's folder in the tree and its row in the list.
    void SelectPreset(ZXMLItem& preset);
    // The report OnAuthors shows for the folder.
    static ZString MakeAuthorsReport(ZXMLItem& folder);

    // --- Folders (ZPresetWindowFolders.cpp) ---
    void OnAddFolder();
    void OnRenameFolder();
    void OnDeleteFolder();
    void OnAutoOpen();
    void OnOpenAll();
    void OnCloseAll();

    // --- Files (ZPresetWindowFiles.cpp) ---
    void OnBackup();
    void OnRestore();
    void OnExport();
    void OnImport();
    void OnImportAll();

    // --- The online exchange (ZPresetExchange.cpp) ---
    void OnSubmitPreset();
    void OnDownloadPresets();

    // --- Access for the handlers and tests ---
    ZPresetManager& GetManager() const { return *manager; }
    ZPresetFolderTree* GetTree() const { return tree; }
    ZPresetListBox* GetList() const { return list; }
    ZEdit* GetInfoField() const { return infoField; }
    ZEdit* GetSearchField() const { return searchField; }
    Item* GetRootFolder() const { return rootFolder; }
    Item* GetListedFolder() const { return listedFolder; }
    // The tree's current item, the folder the handlers work on.
    Item* GetSelectedFolder() const;
    // The list's current preset, or none.
    ZXMLItem* GetCurrentListPreset() const;
    bool HasNamedPresets() const { return namedPresets; }
    bool IsAutoOpen() const { return autoOpen; }

    // The buttons the refresh enables; a button not made stays null.
    enum ButtonSlot : int32_t {
        kFolderAdd,
        kFolderRename,
        kFolderDelete,
        kExport,
        kImport,
        kLoad,
        kPresetRename,
        kReplace,
        kPresetDelete,
        kSubmit,
        kPermanentSort,
        kButtonSlots
    };
    ZButton* GetButton(ButtonSlot slot) const { return buttons[slot]; }

private:
    // Construction, in order.
    void AddWindowCommands();
    void CreateTree();
    void AddTreeCommands();
    void CreateTreeButtons();
    void CreateList();
    void AddListCommands();
    void CreateListButtons();
    void SelectManagersPreset();
    void AddBottomRows();
    // A command registered with the control; checkable ones share the flag.
    ZCommand* AddCommandTo(ZControl* control, const char* name, const ZCaptionPtr& caption, bool* checkFlag,
                           Handler handler, const char* help);
    // A button of a row of the control, out of the tab order.
    ZButton* AddRowButton(ZControl* owner, ZLayout* row, const char* name, const ZCaptionPtr& caption,
                          Handler handler, const char* help);
    // The handler bound to a button or a command.
    void Bind(const void* sender, Handler handler) { bindings.emplace_back(sender, handler); }
    void RunBound(const void* sender);

    // The common failure pattern: the message, then the store reread and
    // the window rebuilt.
    void ShowFailureAndReload(const ZException& e);
    // Runs a handler body that changes the store under that pattern.
    void Changing(const std::function<void()>& body);
    // Runs a handler body that only shows a failure.
    void Showing(const std::function<void()>& body);
    // Changes the list's current preset under the failure pattern, then
    // saves and refreshes; a change that answers false changes nothing.
    void ChangeCurrentPreset(const std::function<bool(ZXMLItem&)>& change);
    // Adds the owner's settings as a new preset of the selected folder and
    // makes it current, named by the user or at random.
    void AddNewPreset(bool randomName);
    // The presets of the folder (of every folder below it when deep) into
    // the list; the number of presets renamed to be unique.
    int32_t FillPresetList(ZXMLItem& folder, bool deep, const ZSearchFilter* filter);
    void EnableButtons(bool subFolders);
    // Selects the item (when it is not current) without an event.
    void MakeTreeCurrent(Item* item);
    void OnCommand(ZCommandEventArgs& args);
    void OnButton(ZControlEventArgs& args);
    void OnTreeSelection(ZNotifyEventArgs& args);
    void OnListSelection(ZNotifyEventArgs& args);
    void OnListActivated(ZNotifyEventArgs& args);
    void OnListMoved(ZItemMoveEventArgs& args);
    void OnSearchChanged(ZNotifyEventArgs& args);

    bool namedPresets = false;
    bool autoOpen = false;
    bool showFavouritesOnly = false;
    bool sortedView = false;
    bool secretFeatures = false;
    Item* rootFolder = nullptr; // owned by the tree
    ZPresetFolderTree* tree = nullptr;
    Item* listedFolder = nullptr;
    ZButton* buttons[kButtonSlots] = {};
    ZCommand* randomCommand = nullptr;
    ZCommand* nextCommand = nullptr;
    ZCommand* previousCommand = nullptr;
    ZPresetManager* manager;
    ZXMLItem* currentPreset = nullptr; // the manager's, found at opening; not owned
    ZPresetListBox* list = nullptr;
    ZEdit* infoField = nullptr;
    ZEdit* searchField = nullptr;
    ZSplitter* splitter = nullptr;
    std::vector<std::pair<const void*, Handler>> bindings;
};
