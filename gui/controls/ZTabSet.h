#pragma once
// ZTabSet: a row of tabs, each with a caption and optionally a page.
// Selecting a tab shows its page and hides the pages of the others; the
// pages live elsewhere in the window, the tab set only switches their
// visibility. The row either shares its whole width among the tabs
// (fit-all) or shows the tabs at their natural widths and scrolls them with
// two arrow buttons. The selection is an int that an owner may bind to its
// own variable; a change the user makes posts OnChange. The style paints
// each tab's background, the tab set the captions over it.
//
// Per tab there may also be small buttons inside the tab (a container at
// the caption's right end), an enable switch (an outside bool shown by an
// "Enable" button, the caption dimmed while it is off) and a page shown in
// a window of its own and docked back.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/ZAttachmentTable.h"
#include "base/ZCaption.h"
#include "base/ZColor.h"
#include "base/ZEvent.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZFloatingControl.h"
#include "values/ZValue.h"

class ZButton;
class ZDrawer;
class ZFont;
class ZPopupMenu;
class ZLayout;
class ZRepeaterButton;

// The record of tabMoved: display positions before and after the move.
struct ZTabMovedEventArgs : ZEventArgs {
    int32_t from = 0;
    int32_t to = 0;
};

// What measuring found for a tab's caption of plain text and what that
// depended on, kept while they hold: laying the captions out is most of the
// work of measuring a tab set, which every layout pass repeats.
// The caption is held, sharing its block: a change through any holder then
// copies the block first, so the same block is the same caption.
struct ZTabCaptionSize {
    std::optional<ZCaptionPtr> caption;
    const ZFont* font = nullptr;
    int32_t fontIndex = 0;
    bool ownBorderX = false, ownBorderY = false;
    int32_t borderX = 0, borderY = 0, available = 0;
    int32_t width = 0, height = 0;
    bool valid = false;
};

class ZTabSetItem {
public:
    ZTabSetItem(const ZCaptionPtr& caption, ZControl* page);
    // Docks a page that is in a window of its own; never deletes the page.
    virtual ~ZTabSetItem();
    ZTabSetItem(const ZTabSetItem&) = delete;
    ZTabSetItem& operator=(const ZTabSetItem&) = delete;

    // What measuring and walking the row read of every tab comes first, in
    // the object's first lines.
    ZControl* page = nullptr; // not owned
    ZCaptionPtr caption;
    int32_t width = 0;             // of the caption (its height in a vertical row)
    ZControl* container = nullptr; // a child of the tab set
    bool* enabled = nullptr;       // the enable switch; none: the tab has none
    ZButton* enableButton = nullptr;
    ZTabCaptionSize captionSize;
    ZCaptionPtr dimmedCaption; // shown while the enable switch is off
    ZColor color{0};           // tints used while their alpha is not 0
    ZColor selectedColor{0};
    ZFloatingControl popOut;
    ZAttachmentTable<4> attachments;
    ZLayout* containerLayout = nullptr;
    std::vector<ZButton*> buttons; // children of the container
    ZEvent<ZNotifyEventArgs> enableChanged;
    // The shown caption's layout from the last paint, redone when it changes.
    ZKeptCaption keptCaption;
};

class ZTabSet : public ZControl {
public:
    enum Flag : uint8_t {
        kFitAllButtons = 1,
        kEqualWidths = 2,
        kPopOutTabs = 4,
        kVertical = 8,
        kRelayoutOnSelect = 0x10,
        kEnableButtons = 0x20,
    };

    ZTabSet(ZControl* parent, const ZString& name, bool fitAll);
    ~ZTabSet() override;

    void ReadProperties(ZXMLItem& element) override;
    void CloseIfOpen() override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override;
    void UpdateStyle() override;
    void ReleasePaintCache() override;
    void Paint(ZDrawer* drawer) override;
    void Actualise() override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    int32_t DispatchEvent(ZControl* child, ZInputEvent& event) override;
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    virtual void PaintTabCaption(ZDrawer* drawer, int32_t position, const ZRect& rect, uint8_t state);
    // The menu of tabs, shown without a modal loop: choosing a tab selects it.
    virtual void ShowContextMenu();
    ZPopupMenu* GetContextMenu() const;

    // The page is shown when it is the first tab's, hidden otherwise; the
    // last argument is not used.
    ZTabSetItem* AddTab(const ZCaptionPtr& caption, ZControl* page, intptr_t unused = 0);
    int32_t GetTabCount() const { return (int32_t)tabs.size(); }
    // The tab at a display position (through order), or none.
    ZTabSetItem* GetTab(int32_t position) const {
        if (position < 0 || position >= GetTabCount()) return nullptr;
        const int32_t index =
            order && position < (int32_t)order->size() ? (*order)[(size_t)position] : position;
        return index >= 0 && index < GetTabCount() ? tabs[(size_t)index].get() : nullptr;
    }
    // Selects a tab (a value), or binds the selection to an outside int.
    void BindSelected(const ZValueRef<int32_t>& value, bool notify);
    int32_t GetSelected() const { return selected.Get(); }
    // Points in control coordinates; -1 for none.
    int32_t TabAtPoint(int32_t x, int32_t y);
    ZRect GetTabRect(int32_t position);
    ZRect GetTabCaptionRect(const ZRect& tabRect);
    void ScrollToTab(int32_t position);
    void UpdateButtons();

    // --- Tab buttons, enable switches and pop-out pages ---
    void EnsureTabContainer(ZTabSetItem* tab);
    void AddTabControl(ZTabSetItem* tab, ZButton* button, bool separator);
    ZButton* AddTabButton(ZTabSetItem* tab, const ZString& name, const ZCaptionPtr& caption, bool separator);
    bool PopOutTab(int32_t position);
    void DockTab(int32_t position);
    void DockAllTabs();
    void NotifyEnableChanged(int32_t position);

    std::vector<std::unique_ptr<ZTabSetItem>> tabs;
    std::optional<std::vector<int32_t>> order; // display position to index in tabs
    ZValueRef<int32_t> selected{0};
    int32_t hotTab = -1;
    int32_t scrollOffset = 0;
    int32_t actualiseDepth = 0;
    int32_t dragTab = -1;
    ZRepeaterButton* leftButton = nullptr;  // a child
    ZRepeaterButton* rightButton = nullptr; // a child
    std::unique_ptr<ZControl> contextMenu;  // the last menu of tabs, a ZPopupMenu
    ZEvent<ZNotifyEventArgs> enableChanged; // argument: the display position
    ZEvent<ZTabMovedEventArgs> tabMoved;
    uint8_t tabFlags = kEnableButtons;

private:
    struct Metrics {
        int32_t left = 0, right = 0, overlap = 0, gap = 0;
        int32_t Decoration() const { return left + right; }
        int32_t Advance() const { return left + right - overlap; }
    };
    Metrics GetMetrics() const;
    int32_t ContainerWidth(int32_t position) const;
    struct CaptionMeasuring;
    // The caption's size for the row's height, kept while it cannot change.
    void MeasureTabCaption(ZTabSetItem* tab, CaptionMeasuring& measuring, int32_t available, int32_t& width,
                           int32_t& height);
    // Every tab's rectangle, by display position; none without tabs or room.
    void ComputeTabRects(std::vector<ZRect>& out);
    void ComputeFitAllTabRects(const ZRect& client, const Metrics& m, std::vector<ZRect>& out);
    // The scrolling row's tabs from the first, each position with its
    // rectangle as ComputeTabRects gives it, while visit returns true.
    template <class Visit> void WalkScrolledRow(const Metrics& m, Visit&& visit);
    // Whether the scrolling row's left edges only grow, so that a walk may
    // stop at the first tab past a point.
    bool RowOnlyGrows(const Metrics& m) const;
    bool Has(Flag flag) const { return (tabFlags & flag) != 0; }
    bool ApplySelectedBinding(const ZValueRef<int32_t>& value);
    int32_t Limit(int32_t position) const;
    void ActualisePages();
    void PaintTab(ZDrawer* drawer, int32_t position, int32_t selectedPosition, ZRect rect,
                  const ZRect& visible, uint8_t state);
    // Whether any tab has a container (for its buttons) afterwards.
    bool UpdateEnableButtons();
    void PlaceContainers();
    void MoveDraggedTab(int32_t to);
    void OnLeftClicked(ZControlEventArgs& args);
    void OnRightClicked(ZControlEventArgs& args);
    void OnEnableClicked(ZControlEventArgs& args);
    void OnPageClosed(ZNotifyEventArgs& args);
    void OnContextMenuClosed(ZNotifyEventArgs& args);
    int32_t HandleLeftPress(ZInputEvent& event, ZPoint at);
    int32_t HandleMove(ZPoint at);

    std::vector<ZRect> rects_; // scratch of the geometry queries
};
