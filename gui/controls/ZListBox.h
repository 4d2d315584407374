#pragma once
// ZScrolledView: equal-height rows under a vertical scroll bar, the base of
// the list box and of the tree control. ZListBox: the items of an item
// source in rows, optionally in columns, with a current item, single or
// multiple selection, per-item check boxes, items the user may drag to a
// new place, and events for every change. Painting and input live in
// ZListBoxInput.cpp, saved state and the "listbox" element in
// ZListBoxState.cpp.

#include <cstdint>
#include <memory>

#include "base/ZEvent.h"
#include "gui/controls/ZListItem.h"
#include "gui/tree/ZControl.h"

class ZScrollBar;

// The record of an item drag: where it began and where the item is now.
struct ZItemMoveEventArgs : ZEventArgs {
    int32_t from = -1;
    int32_t to = -1;
};

class ZScrolledView : public ZControl {
public:
    ZScrolledView(ZControl* parent, const ZString& name);
    ~ZScrolledView() override;

    // The control's attributes, then "itemchecks", "itemheight" and
    // "minvisiblerows".
    void ReadProperties(ZXMLItem& element) override;

    // The row's rectangle in the client area, shifted by the scroll
    // position; (0, 0, -1, -1) for a row outside [0, rowCount).
    ZRect GetRowRect(int32_t row) const;
    int32_t GetScrollPosition() const;
    ZScrollBar* GetScrollBar() const { return scrollBar; }

    int32_t rowHeight = 0; // pixels, computed by the derived view
    int32_t rowCount = 0;  // rows of content, set by the derived view's Actualise
    // Posted when the current item or the selection changes; sender the view.
    ZEvent<ZNotifyEventArgs> SelectionChanged;
    // Posted when Enter is pressed on a single-selection view.
    ZEvent<ZNotifyEventArgs> ItemActivated;
    bool itemChecks = false;
    bool itemHeightInPixels = false;
    int32_t checkBoxSize = 0; // pixels
    int32_t checkBoxGap = 4;  // pixels, not scaled
    int32_t minVisibleRows = 2;
    int32_t itemHeight = 0; // style units; 0 or less measures the captions

protected:
    ZScrollBar* scrollBar; // a child, owned through the tree

private:
    void OnScrolled(ZNotifyEventArgs& args);
};

class ZListBox : public ZScrolledView {
public:
    enum Flags : uint8_t {
        kOwnsSource = 0x01,
        kMultiSelect = 0x02,
        kKeepOneSelected = 0x04,
        kSelectOnMove = 0x08,
        kItemsMovable = 0x10,
        kItemsDragDrop = 0x20,
        kComputeColumnCount = 0x40,
        kOnlyEnabledCurrent = 0x80,
    };
    enum OwnItemList { kOwnItemList };

    // Without an item source.
    ZListBox(ZControl* parent, const ZString& name);
    // With a new empty item array of its own.
    ZListBox(ZControl* parent, const ZString& name, OwnItemList);
    ~ZListBox() override;

    // --- Overrides of the control base, in slot order ---

    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    void Actualise() override;
    void WriteHelp(ZXMLItem& element) override;
    int32_t OnEvent(ZInputEvent& event) override;
    void OnDragDropFinished(ZControl* target, const ZString& name, ZPoint point, bool taken) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // --- Added operations ---

    // The item under a point relative to the control; -1 for none.
    virtual int32_t ItemFromPoint(ZPoint point);
    // Relative to the control; (0, 0, -1, -1) for an index out of range.
    virtual ZRect GetItemRect(int32_t index);
    // Left and right narrowed by 2, left and vertically centred.
    virtual void PaintItemCaption(ZDrawer* drawer, const ZCaptionPtr& shown, const ZRect& rect,
                                  uint8_t drawerState);
    virtual void PaintItem(ZDrawer* drawer, const ZRect& rect, int32_t index);
    virtual void OnItemInput(ZInputEvent& event, int32_t index);
    // Hooks: true consumes the press or the key.
    virtual bool OnItemPressed(int32_t index);
    virtual bool OnItemDoubleClicked(int32_t index);
    virtual bool OnItemRightPressed(int32_t index);
    virtual bool OnDeleteKey();

    // --- Items and source ---

    ZListItemSource* GetSource() const { return source; }
    // The array when the source is a plain item array, else none.
    ZListItemArray* GetItemArray() const;
    int32_t GetCount() const { return source ? source->GetCount() : 0; }
    // A valid index's item; a list's source holds list items.
    ZListItem* GetItem(int32_t index) const { return static_cast<ZListItem*>(source->GetAt(index)); }
    // Nothing without an item array; the array takes the item.
    void AddItem(std::unique_ptr<ZListItem> item);
    // Uses the source (owned when asked); nothing when it is in use already.
    void SetItemList(ZListItemSource* list, bool owned = true);
    // A new empty owned item array.
    void NewItemList();

    // --- Selection and checks ---

    int32_t GetCurrent() const { return current.Get(); }
    // Links or writes the current index (see the header of ZListBox.cpp).
    void BindSelected(const ZValueRef<int32_t>& reference, bool notify);
    void BindSelected(int32_t index, bool notify) { BindSelected(ZValueRef<int32_t>(index), notify); }
    void SetCurrentItem(int32_t index, bool notify) { BindSelected(index, notify); }
    void SetCurrentItem(ZListItem* item, bool notify);
    void SelectItemOnly(int32_t index, bool notify);
    void SetItemSelected(int32_t index, bool selected, bool notify);
    void SelectAll(bool selected, bool notify);
    bool AreAllSelected() const;
    int32_t GetFirstSelected() const;
    void SetItemCheck(int32_t index, int32_t state, bool notify);
    void ToggleItemCheck(int32_t index, bool notify);
    void CheckSelected(int32_t state, bool notify);
    // Unchecks and deselects every item without events; the item count.
    int32_t ResetItemStates();
    // 0x04 for an index out of range.
    uint8_t GetItemState(int32_t index) const;
    int32_t FindItemByText(const ZString& text) const;

    // --- Geometry ---

    ZRect GetCheckBoxRect(int32_t index);
    void ScrollToItem(int32_t index);
    // Shows a window (a submenu) to the right of the list, level with the
    // item, inside the work area, with the list's style; the list's window
    // then takes the keyboard back.
    void OpenSubmenu(ZControl* window, int32_t index);
    void InvalidateItem(int32_t index);
    void UpdateRowHeight();
    int32_t GetMinRowHeight() const;
    int32_t GetColumnCount() const { return columnCount; }
    int32_t GetColumnWidth() const { return columnWidth; }
    // The drawer of the measuring pass running now, or a new one kept
    // until the outermost pass ends.
    ZDrawer& GetMeasuringDrawer();
    class MeasuringPass {
    public:
        explicit MeasuringPass(ZListBox& list);
        ~MeasuringPass();
        MeasuringPass(const MeasuringPass&) = delete;
        MeasuringPass& operator=(const MeasuringPass&) = delete;

    private:
        ZListBox& list_;
    };

    // --- Input ---

    // Ends an item drag: posts ItemMoved and SelectionChanged when one ran.
    void FinishItemMove();

    // --- State and layout element ---

    // The list attributes, the "item" children, then "selected" and "checkboxes".
    void ReadItems(ZXMLItem& element);

    bool HasFlag(uint8_t flag) const { return (listFlags & flag) != 0; }
    void SetFlag(uint8_t flag, bool on) {
        listFlags = on ? (uint8_t)(listFlags | flag) : (uint8_t)(listFlags & ~flag);
    }
    bool IsMultiSelect() const { return HasFlag(kMultiSelect); }

    ZEvent<ZNotifyEventArgs> ItemCheckChanged; // argument: the item
    ZEvent<ZItemMoveEventArgs> ItemMoving;     // run at once
    ZEvent<ZItemMoveEventArgs> ItemMoved;
    ZString dragDataName;
    uint8_t listFlags = kOwnsSource | kKeepOneSelected;
    int32_t columnCount = 1;
    int32_t columnWidth = 10;

protected:
    // Posts the event with the list as sender (when it has handlers).
    void PostNotify(ZEvent<ZNotifyEventArgs>& event, intptr_t argument = 0);
    void PostSelectionChanged() { PostNotify(SelectionChanged); }
    void SetCurrentQuietly(int32_t index) { current.Set(index); }
    bool IsDraggingItem() const;
    int32_t LastIndex() const { return GetCount() - 1; }
    // The column count in use: at least 1.
    int32_t Columns() const;

    ZListItemSource* source = nullptr;
    ZValueRef<int32_t> current{0};
    int32_t anchor = 0;
    bool pressed = false;
    bool doubleClickPress = false;
    int32_t moveStart = -1;
    int32_t moveCurrent = -1;
    int32_t pendingScroll = -1;
    ZPoint grabOffset{-1, -1};
    int32_t paintingIndex = -1; // the row PaintItem paints, for its caption painter
    // The widest caption for the column count when a derived list knows it
    // (its items unchanged since it was measured); -1 measures them.
    int32_t knownWidestCaption = -1;
    // The widest of the first count items' captions, measured.
    int32_t MeasureWidestCaption(int32_t count);
    // Likewise the tallest item for rows measured from the captions (-1
    // measures them); the last such measure.
    int32_t knownTallestItem = -1;
    int32_t measuredTallestItem = -1;

private:
    void SetListDefaults();
    void ReleaseSource();
    void UpdateColumns(int32_t count);
    int32_t MeasureTallestItem();
    void UpdateScrollRange(int32_t count);
    int32_t HandleLeftPress(ZInputEvent& event, ZPoint p, bool toggleChecks);
    int32_t HandleKeyDown(ZInputEvent& event);
    int32_t HandleKeyUp(ZInputEvent& event);
    void SelectMultiple(ZInputEvent& event, int32_t index);
    void DragItems(ZPoint p);
    void MoveSelectedItems(int32_t delta);

    std::unique_ptr<ZDrawer> measuringDrawer_;
    int32_t measuringDepth_ = 0;
};
