#pragma once
// ZCollapsibleContainer: a titled panel the user folds away and back with a
// "Collapse" button (shown while expanded) and an "Expand" button (shown
// while collapsed, possibly in another control). Callers put their controls
// into content. Folding hides the content, shrinks the panel and its window;
// unfolding restores both. The state can be bound to an outside bool, is
// saved as "CollapsedState" and posts OnChange when the user toggles it.

#include <cstdint>

#include "gui/tree/ZControl.h"

class ZButton;
class ZLayout;

class ZCollapsibleContainer : public ZControl {
public:
    // side: 0 left, 1 right, 2 top, 3 bottom, where the "Collapse" button
    // docks. Icon kinds 0 and 1 fold sideways, 2 and 3 up and down.
    ZCollapsibleContainer(ZControl* parent, const ZString& name, const ZString& title, int32_t side,
                          int32_t iconKind, ZControl* expandParent = nullptr, ZLayout* expandLayout = nullptr,
                          bool captionFromTitle = false, bool titleOnExpand = false);
    ~ZCollapsibleContainer() override;

    void UpdateMetrics() override;
    void Actualise() override;
    void ResetToDefaultState() override;
    void OnCollapsedChange() override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // A valid own value sets the bound state; an own value not marked valid
    // binds back to the panel's own value; a shared bool binds to it.
    void BindCollapsed(const ZValueRef<bool>& binding);
    bool IsFolded() const { return collapsed.Get(); }
    // Shows and hides the buttons and the content as the bound state says.
    void ApplyCollapsed();
    // The click of both buttons.
    void Toggle();

    ZControl* content = nullptr;
    ZButton* collapseButton = nullptr;
    ZButton* expandButton = nullptr;
    ZString title;
    bool sideways = false;
    ZValueRef<bool> collapsed{false};
    bool appliedCollapsed = false;
    ZPoint growth{-1, -1};
    bool expandOutside = false;
    bool ratiosCaptured = false;
    ZPoint collapsedRatios, expandedRatios;
    ZLayout* expandLayout = nullptr;
    bool resizeWindow = true;

private:
    void OnButtonClick(ZControlEventArgs& args);
};
