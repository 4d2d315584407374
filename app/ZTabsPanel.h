#pragma once
// ZTabsPanel: the main window's content, "TessarayTabs": the tab set along
// the top and under it the page area, where the pages lie on one another
// and the tab set shows one of them. The panel passes the tab set's change
// on as its own. The page area documents every page in turn when the
// documentation generator runs it.

#include <cstdint>

#include "base/ZString.h"
#include "gui/controls/ZPanel.h"

class ZOverlayLayout;
class ZTabSet;

class ZTabPageArea : public ZPanel {
public:
    ZTabPageArea(ZControl* parent, const ZString& name, ZTabSet& tabs);

    // Selects each tab in order and documents its page.
    void Document(ZDocumentationGenerator* run) override;

    ZTabSet& tabs;
};

class ZTabsPanel : public ZPanel {
public:
    explicit ZTabsPanel(ZControl* parent);

    // A new page without background in the page area, with its tab; the
    // first page added is the one shown.
    ZPanel* AddPage(const ZString& name, const ZString& tabCaption);

    ZTabSet* tabSet = nullptr;        // a child
    ZTabPageArea* pageArea = nullptr; // a child, the client control
    ZOverlayLayout* pages = nullptr;  // the page area's layout

private:
    void OnTabChanged(ZNotifyEventArgs& args);
};
