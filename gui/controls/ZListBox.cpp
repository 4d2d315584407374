// The scrolled view and the list box's model: construction, attributes,
// the selection and check operations, rows, columns, item geometry and
// scrolling.
//
// BindSelected takes a reference to an int32: one that shares an outside
// variable links the list's current index to that variable; one holding a
// valid number of its own writes the number; an empty one links the list
// back to its own number. Values outside the items change nothing.

#include "gui/controls/ZListBox.h"

#include <algorithm>
#include <climits>

#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZListBoxParts.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

// Room a measured caption keeps from the next column.
constexpr int32_t kListColumnSpacing = 20;

int32_t ListStyleMetric(const ZControl& control, const char* name) {
    // A control without a style gets 0, so callers must accept 0 as a size.
    ZStyle* style = control.GetScaledStyle();
    return style ? style->GetMetric(GetStyleMetricIndex(ZString::FromNarrow(name))) : 0;
}

} // namespace

// --- ZScrolledView ---

ZScrolledView::ZScrolledView(ZControl* parent, const ZString& name) : ZControl(parent, name) {
    scrollBar = new ZScrollBar(this, ZString("VScrollBar"), 2, 0, 100, 0, 10);
    scrollBar->LayoutSpace = 0;
    auto* side = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kRight);
    side->layoutSpace = 0;
    side->InsertControl(scrollBar);
    // Scrolling only needs a repaint, since row and item rectangles read the bar's position each
    // time they are computed.
    scrollBar->OnChange().Attach(this, &ZScrolledView::OnScrolled);
}

ZScrolledView::~ZScrolledView() = default;

void ZScrolledView::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    listboxparts::ReadFlag(element, "itemchecks", itemChecks);
    listboxparts::ReadNumber(element, "itemheight", itemHeight);
    listboxparts::ReadNumber(element, "minvisiblerows", minVisibleRows);
}

ZRect ZScrolledView::GetRowRect(int32_t row) const {
    if (row < 0 || row >= rowCount) return ZRect{};
    ZRect r = ClientRect;
    // The product is formed in 64 bits because 3,000,000 rows of 1000 pixels already exceed int32.
    // Clamping to half the int32 range leaves room to add the row height for the bottom edge.
    r.top = (int32_t)std::clamp((int64_t)row * rowHeight + ClientRect.top - GetScrollPosition(),
                                (int64_t)INT_MIN / 2, (int64_t)INT_MAX / 2);
    // Edges are inclusive: a row 20 high with its top at 0 ends at 19.
    r.bottom = r.top + rowHeight - 1;
    return r;
}

int32_t ZScrolledView::GetScrollPosition() const {
    return scrollBar->position;
}

void ZScrolledView::OnScrolled(ZNotifyEventArgs& args) {
    (void)args;
    Invalidate();
}

// --- Construction ---

ZListBox::ZListBox(ZControl* parent, const ZString& name) : ZScrolledView(parent, name) {
    SetListDefaults();
}

ZListBox::ZListBox(ZControl* parent, const ZString& name, OwnItemList) : ZScrolledView(parent, name) {
    SetListDefaults();
    source = new ZListItemArray();
    SetFlag(kOwnsSource, true);
}

void ZListBox::SetListDefaults() {
    ControlType = 4;
    flags.upperCaseText = false;
}

ZListBox::~ZListBox() {
    ReleaseSource();
}

void ZListBox::ReleaseSource() {
    // The ownership flag is set by default even with no source; deleting the null pointer then
    // does nothing.
    if (HasFlag(kOwnsSource)) delete source;
    source = nullptr;
}

ZListItemArray* ZListBox::GetItemArray() const {
    return dynamic_cast<ZListItemArray*>(source);
}

void ZListBox::AddItem(std::unique_ptr<ZListItem> item) {
    ZListItemArray* items = GetItemArray();
    // When there is no item array, the item is destroyed on return, as the parameter owns it.
    if (items && items->GetArray()) items->GetArray()->Add(std::move(item));
}

void ZListBox::SetItemList(ZListItemSource* list, bool owned) {
    // Passing the current source again must stop here, or ReleaseSource would delete an owned list
    // that is about to be reused. The ownership flag also stays as it was, whatever the owned
    // argument says.
    if (list == source) return;
    ReleaseSource();
    source = list;
    SetFlag(kOwnsSource, owned);
    // Before the window is laid out nothing is recomputed here; the Actualise call in UpdateStyle
    // later brings the current index into the new list's range.
    if (Window && Window->flags.windowLaidOut) {
        current.Set(0);
        Actualise();
        Invalidate();
    }
}

void ZListBox::NewItemList() {
    SetItemList(new ZListItemArray(), true);
}

void ZListBox::ReadProperties(ZXMLItem& element) {
    ZScrolledView::ReadProperties(element);
    bool on = false;
    if (listboxparts::ReadFlag(element, "multiselect", on)) SetFlag(kMultiSelect, on);
    if (listboxparts::ReadFlag(element, "selectonmove", on)) SetFlag(kSelectOnMove, on);
    if (listboxparts::ReadFlag(element, "itemmovable", on)) SetFlag(kItemsMovable, on);
    listboxparts::ReadNumber(element, "columncount", columnCount);
    listboxparts::ReadNumber(element, "columnwidth", columnWidth);
    if (listboxparts::ReadFlag(element, "computecolumncount", on)) SetFlag(kComputeColumnCount, on);
    int32_t selected = 0;
    // BindSelected rejects an index outside the items, so this takes effect only if the source
    // already holds that many; without a source it is dropped.
    if (listboxparts::ReadNumber(element, "selected", selected)) BindSelected(selected, false);
}

// --- Events ---

void ZListBox::PostNotify(ZEvent<ZNotifyEventArgs>& event, intptr_t argument) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = argument;
    event.Post(&ZPendingEventQueue::Global(), args);
}

// --- Selection and checks ---

void ZListBox::BindSelected(const ZValueRef<int32_t>& reference, bool notify) {
    const int32_t value = reference.Get();
    // The check covers links as well as plain numbers: an outside variable must hold a valid index
    // at the moment of linking, and an empty list accepts no link.
    if (value < 0 || value >= GetCount()) return;
    bool changed = false;
    if (!reference.HoldsOwn()) {
        // Links are compared by address, not by number. Linking to a different variable counts as
        // a change even if both hold the same index, while linking to the same one again does
        // nothing.
        changed = current.target != reference.target;
        current.target = reference.target;
        current.valid = true;
    } else if (reference.valid) {
        changed = current.Get() != value;
        current.Set(value);
    } else if (!current.HoldsOwn()) {
        // The number is copied out of the linked variable before the target moves. In the other
        // order Get would read the list's own stale value: with 5 in the variable, the list must
        // keep 5.
        current.value = current.Get();
        current.target = &current.value;
        changed = true;
    }
    if (!changed) return;
    anchor = current.Get();
    Invalidate();
    ScrollToItem(anchor);
    if (notify) PostSelectionChanged();
}

void ZListBox::SetCurrentItem(ZListItem* item, bool notify) {
    if (source && item) BindSelected(source->IndexOf(item), notify);
}

void ZListBox::SelectItemOnly(int32_t index, bool notify) {
    if (!IsMultiSelect()) {
        BindSelected(index, notify);
        return;
    }
    if (index < 0 || index >= GetCount()) return;
    // The binding stays silent so that one event, posted after the item flags are updated, covers
    // both the current index and the selection. That event is posted even if nothing changed.
    BindSelected(index, false);
    for (int32_t i = 0; i < GetCount(); ++i)
        GetItem(i)->SetSelected(i == index);
    Invalidate();
    if (notify) PostSelectionChanged();
}

void ZListBox::SetItemSelected(int32_t index, bool selected, bool notify) {
    if (!IsMultiSelect() || index < 0 || index >= GetCount()) return;
    ZListItem* item = GetItem(index);
    // An unchanged item causes no repaint and no event. The current index is not moved by this
    // method.
    if (item->IsSelected() == selected) return;
    item->SetSelected(selected);
    InvalidateItem(index);
    if (notify) PostSelectionChanged();
}

void ZListBox::SelectAll(bool selected, bool notify) {
    if (!IsMultiSelect()) return;
    for (int32_t i = 0; i < GetCount(); ++i)
        GetItem(i)->SetSelected(selected);
    if (notify) PostSelectionChanged();
    Invalidate();
}

// An empty list counts as all selected, because no item contradicts it.
bool ZListBox::AreAllSelected() const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (!GetItem(i)->IsSelected()) return false;
    return true;
}

int32_t ZListBox::GetFirstSelected() const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetItem(i)->IsSelected()) return i;
    return -1;
}

void ZListBox::SetItemCheck(int32_t index, int32_t state, bool notify) {
    if (index < 0 || index >= GetCount()) return;
    ZListItem* item = GetItem(index);
    // Only the bits in kItemCheckMask are compared, and a matching state posts no event.
    if (item->GetCheck() == (state & kItemCheckMask)) return;
    item->SetCheck(state);
    InvalidateItem(index);
    if (notify) PostNotify(ItemCheckChanged, (intptr_t)item);
}

void ZListBox::ToggleItemCheck(int32_t index, bool notify) {
    if (index < 0 || index >= GetCount()) return;
    ZListItem* item = GetItem(index);
    // A non-zero check state of whatever value toggles to 0; only 0 becomes 1.
    const int32_t toggled = item->GetCheck() == 0 ? 1 : 0;
    // In a multiple selection the toggled item decides for the whole group instead of each item
    // flipping. If it is checked and the selected items hold 1, 0, 1, they all go to 0, except
    // disabled ones, which CheckSelected skips.
    if (IsMultiSelect() && item->IsSelected())
        CheckSelected(toggled, notify);
    else if (item->IsEnabled())
        SetItemCheck(index, toggled, notify);
}

void ZListBox::CheckSelected(int32_t state, bool notify) {
    if (!IsMultiSelect()) return;
    for (int32_t i = 0; i < GetCount(); ++i) {
        ZListItem* item = GetItem(i);
        // SetItemCheck posts per item, so a group change yields one event for each item whose
        // state really changes.
        if (item->IsSelected() && item->IsEnabled()) SetItemCheck(i, state, notify);
    }
    Invalidate();
}

int32_t ZListBox::ResetItemStates() {
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i) {
        GetItem(i)->SetCheck(0);
        GetItem(i)->SetSelected(false);
    }
    return n;
}

uint8_t ZListBox::GetItemState(int32_t index) const {
    return index >= 0 && index < GetCount() ? GetItem(index)->GetState() : (uint8_t)kItemEnabled;
}

int32_t ZListBox::FindItemByText(const ZString& text) const {
    const int32_t n = GetCount();
    // The first item answers for the whole list on whether its items have text to search. The
    // search ignores case and returns the lowest matching index.
    if (text.IsEmpty() || n == 0 || !GetItem(0)->HasTextKey()) return -1;
    for (int32_t i = 0; i < n; ++i)
        if (GetItem(i)->GetText().CompareNoCase(text) == 0) return i;
    return -1;
}

// --- Rows, columns and geometry ---

ZDrawer& ZListBox::GetMeasuringDrawer() {
    // The drawer is created on first use and released by the end of a MeasuringPass, so call this
    // inside a pass; outside one it would linger until a later pass ends.
    if (!measuringDrawer_) measuringDrawer_ = CreateMeasuringDrawer(this);
    return *measuringDrawer_;
}

ZListBox::MeasuringPass::MeasuringPass(ZListBox& list) : list_(list) {
    ++list_.measuringDepth_;
}

ZListBox::MeasuringPass::~MeasuringPass() {
    // Passes can nest and share one drawer: an inner pass takes the depth from 1 to 2 and back to
    // 1, and only the outer one, reaching 0, frees it.
    if (--list_.measuringDepth_ == 0) list_.measuringDrawer_.reset();
}

int32_t ZListBox::GetMinRowHeight() const {
    return ListStyleMetric(*this, "DefaultListBoxItemHeight");
}

void ZListBox::UpdateRowHeight() {
    // The check box size must be refreshed first, because MeasureTallestItem subtracts it from the
    // width available to captions.
    checkBoxSize = ListStyleMetric(*this, "ListBoxItemCheckBoxSize");
    int32_t h = 0;
    // A height of 0 or less means measuring. A derived list's known value skips that work, and
    // without a source h stays 0 so that the style's minimum decides.
    if (itemHeight <= 0) {
        if (source)
            h = knownTallestItem >= 0 ? knownTallestItem : (measuredTallestItem = MeasureTallestItem());
    } else {
        ZStyle* style = GetScaledStyle();
        const int32_t scaled = itemHeightInPixels || !style ? itemHeight : style->ScaleY(itemHeight);
        ZFont* font = GetFont();
        // The font's line height is a lower bound for a fixed height: 10 scaled pixels with a 14
        // pixel line and a minimum of 12 give rows of 14.
        h = std::max(font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0, scaled);
    }
    rowHeight = std::max(h, GetMinRowHeight());
}

int32_t ZListBox::MeasureTallestItem() {
    MeasuringPass pass(*this);
    // MeasureContent gets here without going through Actualise, so the source is updated here
    // before its items are counted.
    source->Update();
    // With no client width yet, captions are measured as if the width were unlimited.
    const int32_t clientWidth = ClientRect.Width() > 0 ? ClientRect.Width() : INT_MAX;
    const int32_t n = GetCount(), c = GetCurrent();
    int32_t h = 0;
    for (int32_t i = 0; i < n; ++i) {
        ZListItem* item = GetItem(i);
        int32_t width = clientWidth;
        if (itemChecks && item->HasCheckBox()) width -= checkBoxSize + 2 * checkBoxGap;
        h = std::max(h, item->MeasureHeight(*this, width, i == c));
    }
    return h;
}

int32_t ZListBox::Columns() const {
    // The columncount attribute may supply 0 or less, and callers divide by this result.
    return std::max(columnCount, 1);
}

void ZListBox::UpdateColumns(int32_t count) {
    if (!HasFlag(kComputeColumnCount)) return;
    if (count <= 1) {
        columnCount = 1;
        return;
    }
    const int32_t widest = knownWidestCaption >= 0 ? knownWidestCaption : MeasureWidestCaption(count);
    // The added spacing also keeps the divisor above zero for empty captions. A client 500 wide
    // with a widest caption of 100 gives 500 / 120 = 4 columns, or 3 if there are only 3 items.
    const int32_t columns = std::min(ClientRect.Width() / (widest + kListColumnSpacing), count);
    columnCount = columns < 2 ? 1 : columns;
}

int32_t ZListBox::MeasureWidestCaption(int32_t count) {
    MeasuringPass pass(*this);
    ZDrawer& drawer = GetMeasuringDrawer();
    int32_t widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        ZListItem* item = GetItem(i);
        widest = std::max(widest, ZCaptions::MeasureWidth(item->GetCaption(*this, item->GetState()), drawer));
    }
    return widest;
}

void ZListBox::UpdateScrollRange(int32_t count) {
    const int32_t columns = Columns();
    // Rounds up so that a partly filled last row counts: 10 items in 3 columns make 12 / 3 = 4
    // rows.
    rowCount = (count + columns - 1) / columns;
    const int64_t total = std::min((int64_t)rowHeight * rowCount, (int64_t)INT_MAX);
    ZScrollBar& bar = *scrollBar;
    bar.minimum = 0;
    // The range is inclusive. With 200 pixels of rows in a client 60 high, the maximum is 199, the
    // page 60 and the last position 140. An empty list gives a maximum of -1, a page of 1 and
    // position 0.
    bar.maximum = (int32_t)(total - 1);
    bar.pageSize = std::max((int32_t)std::min<int64_t>(total, ClientRect.Height()), 1);
    // Pulls the position back when the content has shrunk; it depends on the page size set just
    // above.
    bar.position = std::max((int32_t)std::min<int64_t>(bar.position, total - bar.pageSize), 0);
    bar.UpdateEnabled();
}

void ZListBox::Actualise() {
    if (source) {
        // The steps below build on each other: the current index is settled before rows are
        // measured, the column count before the column width, and both row height and column count
        // before the scroll range.
        source->Update();
        const int32_t n = GetCount();
        int32_t c = std::max(GetCurrent(), 0);
        // Searches forward only. If no item from c onward is enabled, c reaches n and the next
        // step falls back to the last item, enabled or not.
        if (HasFlag(kOnlyEnabledCurrent))
            while (c < n && !GetItem(c)->IsEnabled())
                ++c;
        if (c >= n) c = n - 1;
        current.Set(std::max(c, 0));
        UpdateRowHeight();
        UpdateColumns(n);
        columnWidth = ClientRect.Width() / Columns();
        UpdateScrollRange(n);
        // The current index was brought into range above, so with n > 0 it names an existing item.
        if (IsMultiSelect() && HasFlag(kKeepOneSelected) && n > 0 && GetFirstSelected() < 0)
            GetItem(GetCurrent())->SetSelected(true);
    } else {
        rowCount = 0;
        ZScrollBar& bar = *scrollBar;
        bar.position = 0;
        bar.pageSize = 1;
        bar.minimum = 0;
        bar.maximum = 1;
        bar.UpdateEnabled();
        bar.SetEnabled(false);
    }
    if (pendingScroll >= 0) {
        const int32_t index = pendingScroll;
        // Cleared before the call because ScrollToItem stores the index again if the row height is
        // still 0.
        pendingScroll = -1;
        ScrollToItem(index);
    }
    Invalidate();
}

void ZListBox::MeasureContent(int32_t& width, int32_t& height) {
    UpdateRowHeight();
    // The width reserves only check box space per column, not captions: a 16 pixel box with gaps
    // of 4 asks for 24, even when itemChecks is off.
    width = (checkBoxSize + 2 * checkBoxGap) * Columns();
    height = minVisibleRows * rowHeight;
}

void ZListBox::UpdateStyle() {
    ZScrolledView::UpdateStyle();
    // Item drag positions are forgotten on a style change, and Actualise then recomputes the rows
    // from the new metrics.
    moveStart = moveCurrent = -1;
    Actualise();
}

bool ZListBox::IsDraggingItem() const {
    // A negative grab offset means that no item has been grabbed, so a mere press does not count
    // as a drag.
    return HasFlag(kItemsMovable) && pressed && grabOffset.x >= 0;
}

ZRect ZListBox::GetItemRect(int32_t index) {
    if (index < 0 || index >= GetCount()) return ZRect{};
    const int32_t columns = Columns();
    // Items fill a row from left to right before starting the next: index 7 in 3 columns is row 2,
    // column 1.
    const int32_t row = index / columns, column = index % columns;
    ZRect r;
    r.left = ClientRect.left + column * columnWidth;
    r.top = (int32_t)std::clamp((int64_t)ClientRect.top + (int64_t)row * rowHeight - GetScrollPosition(),
                                (int64_t)INT_MIN / 2, (int64_t)INT_MAX / 2);
    // The dragged item follows the mouse, keeping the point where it was grabbed under the
    // pointer. In a single column it moves only vertically.
    if (IsDraggingItem() && index == GetCurrent()) {
        const ZPoint window = GetMousePositionInWindow();
        const ZPoint mouse{window.x - Origin.x, window.y - Origin.y};
        r.top = mouse.y - grabOffset.y;
        if (columns >= 2) r.left = mouse.x - grabOffset.x;
    }
    r.right = r.left + columnWidth - 1;
    r.bottom = r.top + rowHeight - 1;
    return r;
}

int32_t ZListBox::ItemFromPoint(ZPoint p) {
    const int32_t n = GetCount();
    // Both sizes are divisors below and can still be 0 before the first layout.
    if (n == 0 || columnWidth <= 0 || rowHeight <= 0) return -1;
    const int32_t columns = Columns();
    // Points beside the columns count as the nearest one, so only the vertical position or a
    // missing item yields -1.
    const int32_t column = std::clamp((p.x - ClientRect.left) / columnWidth, 0, columns - 1);
    const int64_t y = (int64_t)p.y + GetScrollPosition() - ClientRect.top;
    // With columns 100 wide and rows 20 high, x = 150 and y = 45 in 3 columns give 1 + 3 * 2 = 7.
    // Empty cells after the last item exceed the count and return -1.
    const int64_t i = column + (int64_t)columns * (y / rowHeight);
    return i < 0 || i >= n ? -1 : (int32_t)i;
}

void ZListBox::ScrollToItem(int32_t index) {
    const int32_t n = GetCount();
    if (n == 0) return;
    index = std::clamp(index, 0, n - 1);
    const int32_t row = index / Columns();
    if (rowHeight > 0) {
        // The cap keeps top + rowHeight from overflowing in the call below.
        const int32_t top = (int32_t)std::min<int64_t>((int64_t)row * rowHeight, INT_MAX - rowHeight);
        // The bar's end value is the first one past the range: the row's last
        // pixel line must be in view too.
        scrollBar->EnsureVisible(top, top + rowHeight, true);
        Invalidate();
    } else {
        // Row heights are not known yet, so the request is kept for Actualise to carry out; a
        // later request replaces it. An empty list returned earlier and remembers nothing.
        pendingScroll = index;
    }
}

void ZListBox::OpenSubmenu(ZControl* window, int32_t index) {
    if (!window) return;
    // Style and minimum size are applied before placement, so that KeepOnScreen works with the
    // submenu's updated size.
    window->UseStyleOf(this);
    window->UpdateMinimumSize();
    const ZRect item = GetItemRect(index);
    const ZPoint origin = Window ? Window->Position : ZPoint();
    // The position is the window's place plus the list's origin in it. An item scrolled above the
    // list, say at top -30, is treated as 0, so the submenu lines up with the list's upper edge.
    window->KeepOnScreen(
        ZPoint{origin.x + Origin.x + GetEffectiveSize().width, origin.y + Origin.y + std::max(item.top, 0)});
    window->ShowWindow();
    ActivateWindow();
}

void ZListBox::InvalidateItem(int32_t index) {
    if (!source) return;
    // While an item is dragged, its rectangle is the one under the mouse, not its resting cell.
    ZRect r = GetItemRect(index);
    InvalidateRect(r);
}
