#pragma once
// ZFileSelectionWindow: the modal window that asks for a file to load or a
// name to save to: a path row with "Locate" at the top, the file selector
// in the middle and, from the bottom up, "Ok" and "Cancel", an empty strip
// for a caller's controls, a "Filter" button when the caller's filter has
// several entries, and in save mode the file name field. The folder, the
// file name and the filter the user last confirmed come back the next time
// a window of the same name opens; a cancelled window leaves them.

#include <cstdint>
#include <memory>

#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/tree/ZControl.h"
#include "io/ZFileFilter.h"

class ZButton;
class ZEdit;
class ZFileSelector;
class ZPanel;
class ZPopupMenu;
class ZStatic;

class ZFileSelectionWindow : public ZGenericControl {
public:
    // Selector option 64: no path field and no "Locate".
    static constexpr uint16_t kNoPathRow = 0x40;
    static constexpr uint16_t kStandardSelectorOptions = 62;

    // The window "File_" + name over the parent's window. The filter is not
    // owned and may be null; an empty root is the whole computer.
    ZFileSelectionWindow(ZControl* parent, const ZString& name, bool saveMode, const ZString& title,
                         const ZFileFilter* filter, const ZString& rootPath,
                         uint16_t selectorOptions = kStandardSelectorOptions);
    ~ZFileSelectionWindow() override;

    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // Open mode: the list's selected file. Save mode: the field's name, with
    // "." and the current entry's only extension unless it ends with them;
    // empty for an empty field.
    ZString GetFileName() const;
    // The full path of the tree's selected folder, or of its root.
    ZString GetFolderPath() const;
    // The folder joined with GetFileName.
    ZString GetFilePath() const;
    // Ends the window with the value; in save mode 1 on an existing file
    // asks first, and "No" keeps the window open.
    void Accept(int32_t modalValue);
    // A folder relative to the root (a full path under the whole computer);
    // an inaccessible one changes nothing.
    void NavigateTo(const ZString& path);
    // Selects the file in the list and, in save mode, puts it into the field.
    void SetFileName(const ZString& name);
    // Switches the selector to the entry at the filter index.
    void ApplyFilter();
    // "<description> (<extensions>)", or the description alone.
    ZString GetFilterCaption(int32_t index) const;
    int32_t GetFilterIndex() const { return filterIndex; }
    void SetFilterIndex(int32_t index);
    ZPopupMenu* GetFilterMenu() const;
    bool IsSaveMode() const { return saveMode; }

    ZEdit* pathField = nullptr;
    ZButton* locateButton = nullptr;
    ZFileSelector* selector = nullptr;
    ZEdit* fileNameField = nullptr;  // save mode only
    ZButton* filterButton = nullptr; // several filter entries only
    ZPanel* custom = nullptr;
    ZButton* okButton = nullptr;
    ZButton* cancelButton = nullptr;
    bool confirmOverwrite = true;
    // Posted with the window as sender when a file is activated in the list.
    ZEvent<ZNotifyEventArgs> OnFileChosen;

private:
    void OnPathEntered(ZNotifyEventArgs& args);
    void OnLocateClicked(ZControlEventArgs& args);
    void OnOkClicked(ZControlEventArgs& args);
    void OnFilterClicked(ZControlEventArgs& args);
    void OnFilterChosen(ZNotifyEventArgs& args);
    void OnDirectoryChanged(ZNotifyEventArgs& args);
    void OnFileClicked(ZNotifyEventArgs& args);
    void OnSelectorFileChosen(ZNotifyEventArgs& args);
    void UpdatePathField();
    void UpdateFileNameFromList();
    void ShowNameInField(const ZString& name);
    // The only extension of the entry in use, or empty.
    ZString GetSingleExtension() const;

    const ZFileFilter* filter = nullptr;
    int32_t filterIndex = 0;
    ZFileFilter currentFilter;
    bool saveMode = false;
    std::unique_ptr<ZPopupMenu> filterMenu;
};
