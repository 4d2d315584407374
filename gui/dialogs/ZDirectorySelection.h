#pragma once
// Choosing a folder: ZDirectorySelectionWindow, the modal window of the
// folder tree with its tool buttons, an optional "Ok" and "Cancel" row and
// an empty strip for a caller's controls; and ZPathSelector, the path field
// with a button that opens that window as "Select path".
//
// The window remembers its root and folder in its state file whenever it
// closes, "Cancel" included, so a window of the same name reopens where the
// user last was; a path selector starts it at the field's path instead.

#include "base/ZString.h"
#include "gui/controls/ZPanel.h"
#include "gui/tree/ZControl.h"

class ZButton;
class ZDirectoryTreeControl;
class ZEdit;

class ZDirectorySelectionWindow : public ZGenericControl {
public:
    // The window "Directory_" + name over the parent's window; an empty root
    // is the whole computer. Callers run it with ShowModal and on 1 read
    // GetSelectedPath.
    ZDirectorySelectionWindow(ZControl* parent, const ZString& name, const ZString& title,
                              const ZString& rootPath, bool withButtons);

    // "Root" and "Path": the tree's root and selected folder.
    bool SaveState(ZXMLItem& element) override;
    // Applies "Root" and "Path" unless the tree's state is off, then turns
    // the tree's state off so that nothing of it overrides that choice.
    void LoadState(ZXMLItem& element) override;

    // The full path of the selected folder, or of the root when none is.
    ZString GetSelectedPath() const;

    ZDirectoryTreeControl* tree = nullptr;
    ZPanel* custom = nullptr;
};

class ZPathSelector : public ZPanel {
public:
    // An empty root: the field holds full paths.
    ZPathSelector(ZControl* parent, const ZString& name, const ZString& rootPath = ZString());
    ~ZPathSelector() override;

    // The panel's state, then its change event at once: a restored path is
    // announced as a chosen one.
    void LoadState(ZXMLItem& element) override;

    // Opens "Select path" at the field's folder; a chosen folder that differs
    // from the field's text replaces it and posts the change event.
    void OnSelectClicked(ZControlEventArgs& args);

    // The field's text (relative to the root when there is one).
    ZString GetPath() const;
    // Without the change event.
    void SetPath(const ZString& path);
    const ZString& GetRootPath() const { return rootPath; }

    ZEdit* pathField = nullptr;
    ZButton* selectButton = nullptr;

private:
    void OnFieldChanged(ZNotifyEventArgs& args);

    ZString rootPath;
};
