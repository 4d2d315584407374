/*
 * Turns a tree model into a scrolled control. The model calls back through the hooks for geometry,
 * scrolling and repainting, while painting and input here ask it for rows, hit tests and
 * operations. Row height and check box size are worked out first, since the viewport passes them
 * to the model and both painting and paging divide by the row height. Mouse and key input ends in
 * the model's select, toggle and open calls, and state is saved and loaded for the control first,
 * then for the tree.
 */
#pragma once
// ZTreeControlT<T>: a tree of items shown as rows under the vertical scroll
// bar of a scrolled view, indented by depth, with tree lines, open/close
// boxes, optional check boxes and the items' captions. The model (rows,
// geometry, operations, saved state) is ZTreeModelT (gui/controls/
// ZTreeModel.h), which also lists what an item type must offer; this class
// answers its hooks and adds painting, input, the cursor and the help.
//
// Instances: ZTreeControlT<ZTreeControlItem> ("treecontrol",
// gui/controls/ZTreeControl.h), the preset manager's folder tree and the
// directory tree of the file selection.

#include <algorithm>
#include <cstdint>

#include "base/ZCaption.h"
#include "graphics/ZDrawer.h"
#include "gui/controls/ZListBox.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/controls/ZTreeModel.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

// The parts every instance shares, compiled once.
namespace ztree {
// "Tree-control" and its five help lines, after the control's own help.
void WriteTreeHelp(ZXMLItem& element);
// A scaled metric of the control's style by name; 0 without a style.
int32_t StyleMetric(ZControl& control, const char* name);
// The line height of the control's font; 0 without one.
int32_t FontHeight(ZControl& control);
// The standard cursor over a check box or an open/close box.
constexpr int32_t kLinkCursor = 4;
} // namespace ztree

// The model is a base that depends on T, so its names are not found by plain lookup: they need the
// using lines below or an explicit this->.
template <ZTreeItem T> class ZTreeControlT : public ZScrolledView, public ZTreeModelT<T> {
public:
    using Model = ZTreeModelT<T>;
    using Model::current;
    using Model::GetRowRect;
    using Model::root;
    using Model::rows;

    ZTreeControlT(ZControl* parent, const ZString& name);
    ~ZTreeControlT() override = default;

    // --- ZControl ---
    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    void Actualise() override;
    void WriteHelp(ZXMLItem& element) override;
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // --- Added ---
    // Paints one row: the row rectangle narrowed by 2 pixels on each side,
    // the client rectangle and the row index.
    virtual void PaintItem(ZDrawer* drawer, const ZRect& rowRect, const ZRect& clientRect, int32_t row);
    // What a row shows for the item: its own caption (shared).
    virtual ZCaptionPtr GetItemCaption(T* item, uint32_t rowFlags) {
        (void)rowFlags;
        // PaintItem passes the item's state bits, plus kSelected for an enabled current item, so
        // an override can choose its caption by them.
        return item->GetCaption();
    }
    // The row height from the font and the item height, at least the style's.
    void UpdateRowHeight();

    // --- The model's hooks ---
    ZTreeViewport GetTreeViewport() override;
    void UpdateRowMetrics() override;
    void ActualiseTree() override { Actualise(); }
    void InvalidateTree() override { Invalidate(); }
    void InvalidateTreeRect(ZRect rect) override { InvalidateRect(rect); }
    void SetTreeScrollRange(int32_t maximum, int32_t page) override;
    void EnsureTreeRangeVisible(int32_t top, int32_t bottom) override;
    bool IsTreeStyled() override { return flags.styled; }
    // A control without a window counts as not laid out, which also keeps the null pointer from
    // being followed.
    bool IsTreeLaidOut() override { return Window && Window->flags.windowLaidOut; }
    void PostTreeSelectionChanged() override;
    // The cast matters because the class has two bases: a void pointer must hold the address of
    // the ZControl part if it is to be read back as a ZControl.
    void* GetTreeEventSender() override { return static_cast<ZControl*>(this); }

protected:
    int32_t OnPress(ZInputEvent& event, bool doubleClick);
    int32_t OnKey(ZInputEvent& event);
    void PaintLines(ZDrawer* drawer, ZStyle* style, T* item, const ZRect& rowRect, int32_t x0, int32_t level,
                    int32_t contentLeft);
};

// ---------------------------------------------------------------------------

template <ZTreeItem T>
ZTreeControlT<T>::ZTreeControlT(ZControl* parent, const ZString& name) : ZScrolledView(parent, name) {
    // The default height as the style stores it; UpdateRowHeight scales it.
    // The scrolled view repaints on every scroll.
    itemHeight = ztree::StyleMetric(*this, "DefaultTreeItemHeight");
    ControlType = 4;
    // Item captions are shown as written, as in the list box.
    flags.upperCaseText = false;
}

// An absent "showroot" leaves the option as it was. In ZTreeControl this runs before the items
// exist.
template <ZTreeItem T> void ZTreeControlT<T>::ReadProperties(ZXMLItem& element) {
    ZScrolledView::ReadProperties(element);
    if (const ZXMLAttribute* a = element.FindAttribute(ZHashedName("showroot"))) {
        if (a->value.ToBool())
            this->options |= ztree::kShowRoot;
        else
            this->options &= (uint8_t)~ztree::kShowRoot;
    }
}

// The metrics are renewed first so that the height does not rest on an old font or style. Five
// visible rows of 18 pixels ask for 90; the width of 0 makes no demand.
template <ZTreeItem T> void ZTreeControlT<T>::MeasureContent(int32_t& width, int32_t& height) {
    UpdateRowMetrics();
    width = 0;
    height = minVisibleRows * rowHeight;
}

template <ZTreeItem T> void ZTreeControlT<T>::UpdateStyle() {
    ZControl::UpdateStyle();
    this->ActualiseState();
}

template <ZTreeItem T> void ZTreeControlT<T>::Actualise() {
    this->ActualiseState();
    Invalidate();
}

template <ZTreeItem T> void ZTreeControlT<T>::UpdateRowHeight() {
    ZStyle* style = GetScaledStyle();
    // A height already in pixels is not scaled again. Otherwise 12 at a vertical scale of 1.5
    // gives 18, which wins over a font line of 15; a font line of 22 would win instead, so text is
    // not cut off.
    const int32_t item = itemHeightInPixels || !style ? itemHeight : style->ScaleY(itemHeight);
    rowHeight = std::max(ztree::FontHeight(*this), item);
}

template <ZTreeItem T> void ZTreeControlT<T>::UpdateRowMetrics() {
    UpdateRowHeight();
    // The style's own height is the lower limit, even if both the font and the item height are
    // smaller.
    rowHeight = std::max(rowHeight, ztree::StyleMetric(*this, "DefaultTreeItemHeight"));
    checkBoxSize = ztree::StyleMetric(*this, "TreeItemCheckBoxSize");
}

template <ZTreeItem T> ZTreeViewport ZTreeControlT<T>::GetTreeViewport() {
    // The order of these values must match the members of ZTreeViewport.
    return ZTreeViewport{ClientRect, GetScrollPosition(), rowHeight, checkBoxSize, itemChecks};
}

template <ZTreeItem T> void ZTreeControlT<T>::SetTreeScrollRange(int32_t maximum, int32_t page) {
    // Keeps the scrolled view's row count in step with the model's rows. The bar's present
    // position is passed back in, so a new range does not by itself send the view to the top.
    rowCount = rows.Count();
    scrollBar->SetRange(0, maximum, scrollBar->position, page, false);
}

template <ZTreeItem T> void ZTreeControlT<T>::EnsureTreeRangeVisible(int32_t top, int32_t bottom) {
    scrollBar->EnsureVisible(top, bottom, true);
}

template <ZTreeItem T> void ZTreeControlT<T>::PostTreeSelectionChanged() {
    ZNotifyEventArgs args;
    args.sender = static_cast<ZControl*>(this);
    // The event goes through the pending queue instead of being raised directly within the
    // selection change.
    SelectionChanged.Post(&ZPendingEventQueue::Global(), args);
}

// --- Painting ---

template <ZTreeItem T> void ZTreeControlT<T>::Paint(ZDrawer* drawer) {
    // The row height is a divisor below, so a tree without usable metrics must stop here.
    if (!root || rowHeight < 1) return;
    const ZTreeViewport view = GetTreeViewport();
    ZDrawerClip clip(drawer, view.client, true);
    if (clip.IsNothingVisible()) return;
    // Rows wholly above the view are skipped by division: scrolled by 50 with rows of 18, painting
    // starts at row 2, of which only the lower part shows.
    for (int32_t row = view.scrollPosition / rowHeight; row < rows.Count(); ++row) {
        const ZRect rect = this->GetRowRect(row);
        // Rows run downwards, so the first one below the client ends the loop.
        if (rect.top > view.client.bottom) break;
        // The row within the client, within the clip in force before.
        clip.Set(ZRect{std::max(rect.left, view.client.left), std::max(rect.top, view.client.top),
                       std::min(rect.right, view.client.right), std::min(rect.bottom, view.client.bottom)},
                 true);
        // This goes on to the next row instead of stopping, because a later row may still lie in
        // the area being repainted.
        if (clip.IsNothingVisible()) continue;
        PaintItem(drawer, ZRect{rect.left + 2, rect.top, rect.right - 2, rect.bottom}, view.client, row);
    }
}

template <ZTreeItem T>
void ZTreeControlT<T>::PaintItem(ZDrawer* drawer, const ZRect& rowRect, const ZRect& clientRect,
                                 int32_t row) {
    T* item = this->GetRowItem(row);
    ZStyle* style = GetScaledStyle();
    if (!item || !style) return;
    const uint32_t itemState = item->GetState();
    uint8_t state = GetStateFlags();
    // The bit is only ever taken away: a disabled item looks disabled in an enabled control, but
    // an enabled item cannot look enabled in a disabled one.
    if (!(itemState & ztree::kEnabled)) state &= (uint8_t)~kControlEnabled;
    // The drawer is shared by the rows, so its state is put back at the end. A return added
    // between here and there would leave this item's state on the drawer.
    const uint8_t remembered = drawer->GetControlState();
    drawer->SetControlState(state);
    uint32_t rowFlags = itemState;
    // A disabled current item does not get the selected flag, but the background call is still
    // told that it is the current one.
    if (item == current && (itemState & ztree::kEnabled)) rowFlags |= ztree::kSelected;
    style->PaintItemBackground(this, drawer, rowRect, rowFlags, item == current);

    const int32_t level = this->GetLevel(item);
    const int32_t x0 = clientRect.left + this->leftMargin;
    // One indent beyond the item's level is left for its lines and open/close box. With x0 4 and
    // an indent of 16, content starts at 20 on level 0 and at 36 on level 1.
    const int32_t contentLeft = x0 + (level + 1) * this->indent;
    const bool checkBox = itemChecks && (itemState & ztree::kHasCheckBox);
    ZRect box;
    int32_t captionLeft = contentLeft;
    if (checkBox) {
        box.left = contentLeft;
        // The right and bottom edges belong to the box, hence the - 1. A box of 13 at 36 ends at
        // 48, and with a gap of 4 the caption starts at 52.
        box.right = contentLeft + checkBoxSize - 1;
        // Centred with whole-number halves: in a row of 20 a box of 13 starts 10 - 6 = 4 pixels
        // below the row's top.
        box.top = rowRect.top + rowHeight / 2 - checkBoxSize / 2;
        box.bottom = box.top + checkBoxSize - 1;
        captionLeft = contentLeft + checkBoxSize - 1 + checkBoxGap;
    }
    if (this->showLines) PaintLines(drawer, style, item, rowRect, x0, level, contentLeft);
    ZCaptions::Paint(GetItemCaption(item, rowFlags), *drawer,
                     ZRect{captionLeft, rowRect.top, rowRect.right, rowRect.bottom}, -1, 255);
    if (checkBox) style->PaintItemCheck(this, drawer, rowFlags, box);
    drawer->SetControlState(remembered);
}

template <ZTreeItem T>
void ZTreeControlT<T>::PaintLines(ZDrawer* drawer, ZStyle* style, T* item, const ZRect& rowRect, int32_t x0,
                                  int32_t level, int32_t contentLeft) {
    // The column lies in the item's own indent: with x0 4, indent 16 and line offset 8, level 1
    // gives 28, between 20 and the content at 36.
    const int32_t xl = x0 + level * this->indent + this->lineOffset;
    const int32_t mid = (rowRect.top + rowRect.bottom) / 2;
    // With a next sibling the line runs to the row's bottom to meet the row below; for a last
    // sibling it stops at the middle and forms a corner.
    style->PaintTreeLine(this, drawer, xl, rowRect.top, xl, item->HasNextSibling() ? rowRect.bottom : mid);
    style->PaintTreeLine(this, drawer, xl, mid, contentLeft - this->lineGap, mid);
    if (item->HasChildren()) {
        const int32_t half = this->boxSize / 2;
        // With a box size of 9 and the column at 28, half is 4 and the box runs from 24 to 33.
        const ZRect box{xl - half, mid - half, xl - half + this->boxSize, mid - half + this->boxSize};
        style->PaintTreeBox(this, drawer, box, xl, mid, (item->GetState() & ztree::kOpen) != 0);
    }
    // The ancestors' lines, one indent further left each; a hidden root has none.
    int32_t x = xl;
    for (T* ancestor = item->GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (ancestor == root && !this->IsShowingRoot()) break;
        x -= this->indent;
        // A column continues through this row only if that ancestor has a sibling further down;
        // below a last sibling it stays blank.
        if (ancestor->HasNextSibling()) style->PaintTreeLine(this, drawer, x, rowRect.top, x, rowRect.bottom);
        // The shown root still gets its column, but the walk must not pass it: an item chosen as
        // root may have parents outside this tree.
        if (ancestor == root) break;
    }
}

// --- Input ---

template <ZTreeItem T> int32_t ZTreeControlT<T>::OnEvent(ZInputEvent& event) {
    if (!root) return ZControl::OnEvent(event);
    switch (event.code) {
    case EventLeftDown:
    case EventLeftDoubleClick:
        return OnPress(event, event.code == EventLeftDoubleClick);
    case EventMouseWheel:
        // A wheel turn with a modifier held is left to the base control; only the plain wheel
        // scrolls.
        if (event.buttons & (kModifierCtrl | kModifierAlt | kModifierShift)) return ZControl::OnEvent(event);
        return scrollBar->OnEvent(event);
    case EventKeyDown:
        if (!current) return ZControl::OnEvent(event);
        return OnKey(event);
    case EventKeyUp:
        // These are the keys OnKey handles, so their release is taken here too. A key added there
        // belongs in this list as well.
        switch (event.key) {
        case kKeyReturn:
        case kKeySpace:
        case kKeyPrior:
        case kKeyNext:
        case kKeyEnd:
        case kKeyHome:
        case kKeyUp:
        case kKeyDown:
            return 1;
        default:
            return ZControl::OnEvent(event);
        }
    default:
        return ZControl::OnEvent(event);
    }
}

template <ZTreeItem T> int32_t ZTreeControlT<T>::OnPress(ZInputEvent& event, bool doubleClick) {
    // Hit tests work in the control's own coordinates: a press at 130,75 with the origin at 100,50
    // becomes 30,25.
    const ZPoint point{event.point.x - Origin.x, event.point.y - Origin.y};
    const ZRect& client = ClientRect;
    if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom)
        return ZControl::OnEvent(event);
    // The boxes are tested before the row because they lie within it; the other way round every
    // press on a box would just select. A double click on a box toggles it like any other press.
    int32_t row = this->HitCheckBox(point);
    if (row >= 0) {
        this->ToggleCheck(rows[row]);
        return 1;
    }
    row = this->HitExpander(point);
    if (row >= 0) {
        this->ToggleOpen(rows[row]);
        return 1;
    }
    row = this->GetRowAt(point);
    // A press below the last row is taken but leaves the selection alone.
    if (row < 0) return 1;
    T* item = rows[row];
    if (this->options & ztree::kOpenOnClick) {
        if (this->options & ztree::kSingleBranch) this->SetSubtreeAndParentsOpen(root, false, false);
        // Opens the item and every ancestor. With kSingleBranch the whole tree has just been
        // closed, so without this walk the pressed item would be hidden.
        for (T* p = item; p; p = p->GetParent())
            p->SetState(p->GetState() | ztree::kOpen);
        this->SelectItem(item, true);
        Actualise();
        this->ScrollToRow(row);
        return 1;
    }
    this->SelectItem(item, true);
    // Only reached without kOpenOnClick; in that mode a double click does the same as a single
    // one.
    if (doubleClick) this->ToggleOpen(item);
    return 1;
}

template <ZTreeItem T> int32_t ZTreeControlT<T>::OnKey(ZInputEvent& event) {
    const int32_t count = rows.Count();
    // A negative row, for a current item that is not among the rows, is allowed for in the cases
    // below.
    const int32_t at = this->GetItemRow(current);
    int32_t target = -1;
    switch (event.key) {
    case kKeyReturn:
        this->ToggleOpen(current);
        return 1;
    case kKeySpace:
        if (itemChecks && (current->GetState() & ztree::kHasCheckBox))
            this->ToggleCheck(current);
        else
            this->ToggleOpen(current);
        return 1;
    case kKeyPrior:
    case kKeyNext: {
        // Without a row height there is no page to move by.
        if (rowHeight < 1) return 1;
        // A page of 200 with rows of 18 moves 11 rows; from row 15 of 20, Page Down aims at 26 and
        // is held at 19.
        const int32_t step = scrollBar->pageSize / rowHeight;
        target = event.key == kKeyPrior ? at - step : at + step;
        // The upper limit comes first: with no rows it gives -1, the next line makes that 0, and
        // the check after the switch rejects it.
        if (target >= count) target = count - 1;
        if (target < 0) target = 0;
        break;
    }
    case kKeyHome:
        target = 0;
        break;
    case kKeyEnd:
        target = count - 1;
        break;
    case kKeyUp:
        // On the first row there is nowhere to go, and -1 leaves the selection unchanged.
        target = at > 0 ? at - 1 : -1;
        break;
    case kKeyDown:
        // Without a visible current row Down starts at the top; on the last row it does nothing.
        target = at < 0 ? 0 : (at + 1 < count ? at + 1 : -1);
        break;
    default:
        return ZControl::OnEvent(event);
    }
    // Also covers an empty tree, where Home gives 0 and End gives -1. The key counts as handled
    // even if nothing moved.
    if (target >= 0 && target < count) this->SelectItem(rows[target], true);
    return 1;
}

template <ZTreeItem T> int32_t ZTreeControlT<T>::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    // The same two hit tests as in OnPress, so the cursor marks the places where a press toggles
    // instead of selecting.
    if (this->HitCheckBox(point) >= 0 || this->HitExpander(point) >= 0) return ztree::kLinkCursor;
    return ZControl::GetCursorAt(point, custom);
}

template <ZTreeItem T> void ZTreeControlT<T>::WriteHelp(ZXMLItem& element) {
    ZControl::WriteHelp(element);
    ztree::WriteTreeHelp(element);
}

// --- State ---

template <ZTreeItem T> bool ZTreeControlT<T>::SaveState(ZXMLItem& element) {
    // Old content must go before anything is written; clearing later would drop the control's own
    // state.
    element.Clear();
    const bool own = ZControl::SaveState(element);
    // The tree is saved on the left of the || on purpose: with the operands swapped, a control
    // that had saved something itself would skip the tree.
    return this->SaveTreeState(element) || own;
}

template <ZTreeItem T> void ZTreeControlT<T>::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    this->LoadTreeState(element);
}
