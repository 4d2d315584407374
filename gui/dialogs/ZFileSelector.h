#pragma once
// ZFileSelector: the folder tree and the file list side by side under a
// splitter, kept in step: the folder selected in the tree is listed through
// the filter, a subfolder activated in the list moves the tree, and a file
// activated in the list (or stepped to by Previous, Random and Next) is
// reported as chosen. Files dropped on it select the first one dropped.
// The file selection window builds on one; the "fileselector" element makes
// one over the whole computer with options 0x3E.

#include <cstdint>

#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/controls/ZPanel.h"

class ZDirectoryTreeControl;
class ZFileFilter;
class ZFileList;
class ZSplitter;
class ZStringArray;

class ZFileSelector : public ZPanel {
public:
    enum Options : uint16_t {
        kCaptions = 0x01,               // "Directory tree" and "Available files" over the halves
        kTreeTools = 0x02,              // the tree's folder buttons
        kListTools = 0x04,              // the list's rename and delete buttons
        kTreeIcons = 0x08,              // the tree loads icons and ".dirsettings"
        kListIcons = 0x10,              // the list shows icons
        kNoIconsForOneExtension = 0x20, // with kListIcons: none under a one-extension filter
        kListOnly = 0x40,               // no splitter: the tree is hidden, the list fills the selector
        kStepButtons = 0x80,            // Previous, Random and Next above the list
    };
    static constexpr uint16_t kElementOptions = 0x3E;

    // The filter is not owned and may be null (every file); an empty root is
    // the whole computer, and then the root the user moves to is remembered
    // by the file selection window.
    ZFileSelector(ZControl* parent, const ZString& name, const ZString& rootPath, const ZFileFilter* filter,
                  uint16_t options);
    ~ZFileSelector() override;

    void UpdateStyle() override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    // Selects the first path; false when none is given, the selector is
    // disabled or the path cannot be selected.
    bool AcceptFiles(const ZStringArray& files) override;
    // The tree first, then the list's state on the refreshed folder.
    void LoadState(ZXMLItem& element) override;

    // Lists the selected folder (the root when none is), selecting the named
    // file; an inaccessible folder disables and empties the list.
    void RefreshFileList(const ZString& fileName);
    // Moves the tree's root when the path is another.
    void SetRootPath(const ZString& path, bool captionFromPath);
    // A folder below the root and a file in it; the same folder only moves
    // the list's selection.
    void SelectRelative(const ZString& folder, const ZString& fileName);
    // A folder, or a file and its folder, by full path.
    void SelectPath(const ZString& path);
    // Lists anew through the filter, keeping the selected file when listed.
    void SetFilter(const ZFileFilter* newFilter);
    // Appends the full paths of the selected files, else of the current file.
    void GetSelectedPaths(ZStringArray& out) const;
    // The full path of the tree's selected folder, or of its root.
    ZString GetFolderPath() const;
    // The selected folder relative to the root (its full path under the
    // whole computer); empty for the root or none.
    ZString GetRelativeFolder() const;
    // Previous (-1) and Next (+1), without wrapping; then the file is chosen.
    void Step(int32_t step);
    // An item from the framework's random state; then the file is chosen.
    void PickRandom();
    const ZFileFilter* GetFilter() const { return filter; }
    uint16_t GetOptions() const { return options; }
    bool HasFreeRoot() const { return freeRoot; }

    ZDirectoryTreeControl* tree = nullptr;
    ZFileList* list = nullptr;
    ZSplitter* splitter = nullptr; // none with kListOnly

    // All posted, with the selector as sender.
    ZEvent<ZNotifyEventArgs> OnFolderChanged;
    ZEvent<ZNotifyEventArgs> OnFileClicked;
    ZEvent<ZNotifyEventArgs> OnFileChosen;

private:
    void OnTreeSelection(ZNotifyEventArgs& args);
    void OnListSelection(ZNotifyEventArgs& args);
    void OnListClicked(ZControlEventArgs& args);
    void OnListDoubleClicked(ZControlEventArgs& args);
    void OnPreviousClicked(ZControlEventArgs& args);
    void OnNextClicked(ZControlEventArgs& args);
    void OnRandomClicked(ZControlEventArgs& args);
    void AddStepButtons();
    void Post(ZEvent<ZNotifyEventArgs>& event);
    void ChooseIndex(int32_t index, bool withSelectionEvent);

    const ZFileFilter* filter = nullptr;
    uint16_t options = 0;
    bool freeRoot = false;
};

// Binds "fileselector": the whole computer, no filter, options 0x3E.
void InstallFileSelector();
