// How a list box draws its rows and answers the mouse, the wheel and the
// keys: single and multiple selection, check boxes, items dragged to a new
// place, drag-and-drop out of the list, select-on-move lists, the cursor
// and the help text.

#include <algorithm>
#include <vector>

#include "graphics/ZDrawer.h"
#include "gui/controls/ZListBox.h"
#include "gui/controls/ZListBoxParts.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kListKeyA = 0x41;
constexpr uint8_t kListAnyModifier = kModifierCtrl | kModifierAlt | kModifierShift;

// Edges are inclusive, hence size - 1. The box is centred on one row height measured from the
// item's top, whatever its bottom is: with top 100, rowHeight 20 and size 13 it covers 104 to 116.
ZRect CheckBoxIn(const ZRect& item, int32_t gap, int32_t size, int32_t rowHeight) {
    ZRect r;
    r.left = item.left + gap;
    r.right = r.left + size - 1;
    r.top = item.top + rowHeight / 2 - size / 2;
    r.bottom = r.top + size - 1;
    return r;
}

} // namespace

// --- Painting ---

void ZListBox::Paint(ZDrawer* drawer) {
    if (!source) return;
    source->Update();
    if (rowHeight <= 0) return;
    ZDrawerClip clip(drawer, ClientRect, true);
    if (clip.IsNothingVisible()) return;
    const ZRect area = listboxparts::IntersectRects(ClientRect, clip.GetSavedRect());
    const int32_t n = GetCount(), columns = Columns();
    // Rounding down keeps a row that is partly scrolled off the top: scrolled by 250 with rows of
    // 20 and 3 columns, row 12 starts at 240 and painting begins with item 36.
    const int32_t first = (GetScrollPosition() / rowHeight) * columns;
    for (int32_t i = first; i < n; ++i) {
        // The row's own place ends the loop: a dragged row may lie anywhere.
        const int64_t rowTop =
            (int64_t)ClientRect.top + (int64_t)(i / columns) * rowHeight - GetScrollPosition();
        // The bottom edge is inclusive, so a row starting exactly on it is still painted. The
        // 64-bit product keeps a long list with tall rows from overflowing.
        if (rowTop > ClientRect.bottom) break;
        const ZRect r = GetItemRect(i);
        const ZRect visible = listboxparts::IntersectRects(r, area);
        if (visible.IsEmpty()) continue;
        // The clip is narrowed to the visible part, yet PaintItem gets the full rectangle, so a
        // row cut by the edge keeps its layout.
        clip.Set(visible, true);
        if (!clip.IsNothingVisible()) PaintItem(drawer, r, i);
    }
}

// Paints from back to front: the item's colours, the style's background, check box, caption. An
// item that returns true from CustomPaint replaces all of that, and it is asked before the
// drawer's state is changed, so the early return has nothing to restore.
void ZListBox::PaintItem(ZDrawer* drawer, const ZRect& r, int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    ZListItem* item = GetItem(index);
    uint8_t state = item->GetState();
    const bool isCurrent = index == GetCurrent();
    // With single selection the current row is drawn as selected whatever its own flag says; with
    // multiple selection the flag alone decides.
    if (!IsMultiSelect() && isCurrent) state |= kItemSelected;
    uint8_t drawerState = GetStateFlags();
    if (!item->IsEnabled()) drawerState &= (uint8_t)~kControlEnabled;
    if (item->CustomPaint(*this, *drawer, r, drawerState, index)) return;

    const uint8_t savedState = drawer->GetControlState();
    drawer->SetControlState(drawerState);
    ZColor fill(0), frame(0);
    // Fill and frame are drawn whenever their alpha is not zero, even if the item returns false.
    // The return value only decides whether the style's background is painted after them.
    const bool handled = item->GetColors(*this, state, r, fill, frame);
    if (fill.A()) drawer->FillRectangle(r, fill, kBlendAlphaBlend);
    if (frame.A()) drawer->Rectangle(r, frame, kBlendAlphaBlend);
    ZStyle* style = GetScaledStyle();
    if (!handled && style) style->PaintItemBackground(this, drawer, r, state, isCurrent);
    int32_t captionLeft = r.left;
    if (itemChecks && item->HasCheckBox()) {
        const ZRect box = CheckBoxIn(r, checkBoxGap, checkBoxSize, rowHeight);
        if (style) style->PaintItemCheck(this, drawer, state, box);
        // With the row at 0, a gap of 4 and a box of 13, the box covers 4 to 16 and the caption
        // starts at 20.
        captionLeft = box.right + checkBoxGap;
    }
    paintingIndex = index;
    PaintItemCaption(drawer, item->GetCaption(*this, state), ZRect{captionLeft, r.top, r.right, r.bottom},
                     drawerState);
    paintingIndex = -1;
    drawer->SetControlState(savedState);
}

void ZListBox::PaintItemCaption(ZDrawer* drawer, const ZCaptionPtr& shown, const ZRect& rect,
                                uint8_t drawerState) {
    const ZRect inner{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    const uint8_t savedState = drawer->GetControlState();
    drawer->SetControlState(drawerState);
    ZCaptions::Paint(shown, *drawer, inner, listboxparts::kLeftCentred, 255);
    drawer->SetControlState(savedState);
}

ZRect ZListBox::GetCheckBoxRect(int32_t index) {
    const ZRect item = GetItemRect(index);
    return item.IsEmpty() ? item : CheckBoxIn(item, checkBoxGap, checkBoxSize, rowHeight);
}

// --- Mouse and keys ---

int32_t ZListBox::OnEvent(ZInputEvent& event) {
    // An empty list leaves its events to the scrolled view. HandleKeyDown relies on that, because
    // it clamps to LastIndex(), which must not be negative there.
    if (!source || GetCount() == 0) return ZScrolledView::OnEvent(event);
    const ZPoint p{event.point.x - Origin.x, event.point.y - Origin.y};
    switch (event.code) {
    case EventRightDown:
    case EventRightUp:
        grabOffset = ZPoint{-1, -1};
        if (const int32_t i = ItemFromPoint(p); i >= 0) OnItemInput(event, i);
        return 1;
    case EventLeftDown:
    case EventLeftDoubleClick:
        return HandleLeftPress(event, p, true);
    case EventLeftUp: {
        // The press state is cleared and the move finished before the bounds test, so releasing
        // the button outside the list ends a drag too.
        pressed = doubleClickPress = false;
        grabOffset = ZPoint{-1, -1};
        FinishItemMove();
        if (!listboxparts::RectContains(ClientRect, p)) return ZScrolledView::OnEvent(event);
        const int32_t i = ItemFromPoint(p);
        if (i >= 0 && i == GetCurrent()) OnItemInput(event, i);
        return 1;
    }
    case EventMouseMove:
        // Here hovering counts as a press, but with toggleChecks false, so passing over a check
        // box does not change it.
        if (HasFlag(kSelectOnMove)) return HandleLeftPress(event, p, false);
        if (!pressed) return 1;
        if (const int32_t i = ItemFromPoint(p); HasFlag(kItemsDragDrop) && i >= 0 && source->CanDragItem(i))
            StartDragDrop(dragDataName);
        if (!doubleClickPress && HasFlag(kItemsMovable)) DragItems(p);
        if (IsDraggingItem()) Invalidate();
        return 1;
    case EventMouseWheel:
        if (event.buttons & kListAnyModifier) return ZScrolledView::OnEvent(event);
        if (HasFlag(kSelectOnMove)) return 1;
        return scrollBar->OnEvent(event);
    case EventKeyDown:
        return HandleKeyDown(event);
    case EventKeyUp:
        return HandleKeyUp(event);
    case EventWindowFocus:
        FinishItemMove();
        return ZScrolledView::OnEvent(event);
    default:
        return ZScrolledView::OnEvent(event);
    }
}

// Starts with no move under way and no row held, then tries the check box before the row. A point
// outside the client area or on no row is swallowed as well.
int32_t ZListBox::HandleLeftPress(ZInputEvent& event, ZPoint p, bool toggleChecks) {
    doubleClickPress = event.code == EventLeftDoubleClick;
    moveStart = moveCurrent = -1;
    grabOffset = ZPoint{-1, -1};
    if (!listboxparts::RectContains(ClientRect, p)) return 1;
    pressed = true;
    const int32_t i = ItemFromPoint(p);
    if (i < 0) return 1;
    ZListItem* item = GetItem(i);
    // Only a press toggles: the double click that follows it must not undo it.
    if (toggleChecks && event.code == EventLeftDown && itemChecks && item->HasCheckBox() &&
        listboxparts::RectContains(GetCheckBoxRect(i), p)) {
        // The press ends here and does not reach OnItemInput. grabOffset is still -1, so DragItems
        // will not move a row of a single-selection list after a click on its box.
        ToggleItemCheck(i, true);
        return 1;
    }
    if (source->CanMoveItem(i)) {
        const ZRect r = GetItemRect(i);
        // Remembers where in the row the pointer took hold: a row at (10, 40) pressed at (25, 47)
        // gives (15, 7). With single selection DragItems takes a negative x to mean that no
        // movable row is held.
        grabOffset = ZPoint{p.x - r.left, p.y - r.top};
    }
    if (HasFlag(kOnlyEnabledCurrent) && !item->IsEnabled()) return 1;
    OnItemInput(event, i);
    return 1;
}

// The movement keys compute a target and share the last step; the other cases act at once and
// return. Keys without a use here go to HandleKeyUp, which settles whether the list swallows them
// or the scrolled view gets them.
int32_t ZListBox::HandleKeyDown(ZInputEvent& event) {
    const int32_t c = GetCurrent(), columns = Columns();
    int32_t target = c;
    switch (event.key) {
    case kKeyReturn:
        if (IsMultiSelect()) {
            SetItemSelected(c, !GetItem(c)->IsSelected(), true);
            return 1;
        }
        if (itemChecks && GetItem(c)->HasCheckBox()) {
            ToggleItemCheck(c, true);
            return 1;
        }
        // HandleKeyUp answers 1 for Return when ItemActivated has handlers; with none the key goes
        // on to the scrolled view.
        PostNotify(ItemActivated);
        return HandleKeyUp(event);
    case kKeyEscape:
        if (!IsMultiSelect()) return HandleKeyUp(event);
        SelectAll(false, false);
        return 1;
    case kKeyPrior:
    case kKeyNext: {
        // A page is counted in whole rows: a page size of 210 with rows of 20 gives 10 rows, which
        // is 30 items in 3 columns. A row height of zero gives an empty page instead of a division
        // by zero.
        const int32_t page = rowHeight > 0 ? scrollBar->pageSize / rowHeight : 0;
        target = c + (event.key == kKeyPrior ? -page : page) * columns;
        break;
    }
    case kKeyEnd:
        target = LastIndex();
        break;
    case kKeyHome:
        target = 0;
        break;
    case kKeyLeft:
    case kKeyRight:
        if (columns < 2) return 1;
        target = c + (event.key == kKeyLeft ? -1 : 1);
        break;
    case kKeyUp:
    case kKeyDown:
        target = c + (event.key == kKeyUp ? -columns : columns);
        break;
    case kKeyDelete:
        return OnDeleteKey() ? 1 : ZScrolledView::OnEvent(event);
    case kListKeyA:
        if (!(event.buttons & kModifierCtrl) || !IsMultiSelect()) return HandleKeyUp(event);
        SelectAll(true, true);
        return 1;
    default:
        return HandleKeyUp(event);
    }
    // Steps beyond either end stop there: Up from item 2 in 3 columns gives -1, which becomes 0. A
    // key event matches none of the press hooks in OnItemInput, so it goes straight to the
    // selection.
    OnItemInput(event, std::clamp(target, 0, LastIndex()));
    return 1;
}

// The movement keys and Delete are swallowed in any mode, Escape and Return only when the list has
// a use for them. HandleKeyDown calls this too, with the event unchanged, so the scrolled view
// still sees a key press as such.
int32_t ZListBox::HandleKeyUp(ZInputEvent& event) {
    switch (event.key) {
    case kKeyPrior:
    case kKeyNext:
    case kKeyEnd:
    case kKeyHome:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
    case kKeyDelete:
        return 1;
    case kKeyEscape:
        return IsMultiSelect() ? 1 : ZScrolledView::OnEvent(event);
    case kKeyReturn: {
        const bool shownCheck = itemChecks && GetItem(GetCurrent())->HasCheckBox();
        if (IsMultiSelect() || shownCheck || ItemActivated.HasHandlers()) return 1;
        return ZScrolledView::OnEvent(event);
    }
    default:
        return ZScrolledView::OnEvent(event);
    }
}

// The item is asked first and the list second, which is skipped if the item returns true. Right
// releases, moves and keys match no hook and go straight to selecting. A left release does
// nothing, since the press has already selected.
void ZListBox::OnItemInput(ZInputEvent& event, int32_t index) {
    if (event.code == EventLeftUp || index < 0 || index >= GetCount()) return;
    ZListItem* item = GetItem(index);
    bool consumed = false;
    if (event.code == EventLeftDown)
        consumed = item->OnPressed(*this) || OnItemPressed(index);
    else if (event.code == EventLeftDoubleClick)
        consumed = item->OnDoubleClicked(*this) || OnItemDoubleClicked(index);
    else if (event.code == EventRightDown)
        consumed = item->OnRightPressed(*this) || OnItemRightPressed(index);
    if (consumed) {
        // A consumed press must not turn into a drag: with pressed false, OnEvent does not reach
        // DragItems. The selection stays as it was.
        pressed = false;
        grabOffset.x = -1;
        Invalidate();
        return;
    }
    if (IsMultiSelect())
        SelectMultiple(event, index);
    else
        BindSelected(index, true);
}

void ZListBox::SelectMultiple(ZInputEvent& event, int32_t index) {
    const int32_t m = std::min(index, LastIndex());
    const int32_t n = GetCount();
    if (event.buttons & kModifierShift) {
        // The range runs from anchor to the clicked row in either direction: anchor 5 and a click
        // on 2 select 2 to 5 and deselect the rest.
        const int32_t low = std::min(m, anchor), high = std::max(m, anchor);
        for (int32_t i = 0; i < n; ++i)
            GetItem(i)->SetSelected(i >= low && i <= high);
        InvalidateItem(GetCurrent());
        InvalidateItem(m);
        // The range changed rows anywhere between the two ends.
        Invalidate();
        SetCurrentQuietly(m);
    } else {
        ZListItem* item = GetItem(m);
        if (event.buttons & kModifierCtrl) {
            item->SetSelected(!item->IsSelected());
        } else if (m == GetCurrent()) {
            // On the current row a plain click selects it alone if it was not selected, deselects
            // the whole list if everything was selected, and otherwise changes no flag here.
            if (!item->IsSelected()) {
                for (int32_t i = 0; i < n; ++i)
                    GetItem(i)->SetSelected(i == m);
            } else if (AreAllSelected()) {
                for (int32_t i = 0; i < n; ++i)
                    GetItem(i)->SetSelected(false);
            }
            Invalidate();
        } else if (!(IsWindow() && item->IsSelected())) {
            // A plain click on another row leaves just that row selected. When IsWindow() holds, a
            // click on an already selected row skips this, so the group stays selected.
            for (int32_t i = 0; i < n; ++i)
                GetItem(i)->SetSelected(i == m);
            Invalidate();
        }
        InvalidateItem(m);
        BindSelected(m, false);
    }
    PostSelectionChanged();
}

// A pointer move onto another row moves the items there at once, and the current row follows, so
// the next step is measured from the new place. moveStart keeps the first position: going from row
// 2 over 3 to 5 reports 2 to 3, then 2 to 5.
void ZListBox::DragItems(ZPoint p) {
    const int32_t i = ItemFromPoint(p), c = GetCurrent();
    if (i < 0 || i == c) return;
    int32_t moved = i;
    if (IsMultiSelect()) {
        if (moveStart < 0) moveStart = c;
        MoveSelectedItems(i - c);
    } else {
        if (grabOffset.x < 0) return;
        if (moveStart < 0) moveStart = c;
        moved = source->Move(c, i);
        if (moved < 0) return;
    }
    current.valid = true;
    current.Set(moved);
    anchor = moveCurrent = moved;
    ScrollToItem(moved);
    Invalidate();
    ZItemMoveEventArgs args;
    args.sender = this;
    args.from = moveStart;
    args.to = moveCurrent;
    // ItemMoving runs its handlers right here at each step, while FinishItemMove posts ItemMoved
    // to the queue once, at the end.
    ItemMoving.ExecuteImmediately(args);
}

void ZListBox::MoveSelectedItems(int32_t delta) {
    const int32_t last = LastIndex();
    std::vector<int32_t> selected;
    for (int32_t k = 0; k <= last; ++k)
        if (GetItem(k)->IsSelected()) selected.push_back(k);
    // Visited from the side they move to, so no move shifts an item still to come.
    if (delta < 0) {
        // previous + 1 keeps the items in order and stops them from landing on each other at the
        // top: rows 1, 2 and 5 moved by -2 go to 0, 1 and 3.
        int32_t previous = -1;
        for (const int32_t k : selected) {
            const int32_t to = std::min(std::max(k + delta, previous + 1), last);
            source->Move(k, to);
            previous = to;
        }
    } else {
        // The mirror case, visited from the last row up: in a list of ten, rows 4, 8 and 9 moved
        // by 2 go to 6, 8 and 9.
        int32_t previous = last + 1;
        for (auto k = selected.rbegin(); k != selected.rend(); ++k) {
            const int32_t to = std::max(std::min(*k + delta, previous - 1), 0);
            source->Move(*k, to);
            previous = to;
        }
    }
}

// With moveStart at -1 no event goes out, so callers need not know whether a move took place.
// Resetting moveStart after the post keeps a second call from reporting the same move.
void ZListBox::FinishItemMove() {
    pressed = false;
    if (moveStart < 0) return;
    ZItemMoveEventArgs args;
    args.sender = this;
    args.from = moveStart;
    args.to = moveCurrent;
    ItemMoved.Post(&ZPendingEventQueue::Global(), args);
    moveStart = -1;
    PostSelectionChanged();
    Invalidate();
}

void ZListBox::OnDragDropFinished(ZControl* target, const ZString& name, ZPoint point, bool taken) {
    (void)target, (void)name, (void)point;
    // Items taken by a drop target leave no reorder to report, so FinishItemMove then just clears
    // pressed.
    if (taken) moveStart = -1;
    FinishItemMove();
}

int32_t ZListBox::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    if (IsDraggingItem()) return listboxparts::kCursorMove;
    if (itemChecks && source) {
        const int32_t i = ItemFromPoint(point);
        if (i >= 0 && GetItem(i)->HasCheckBox() && listboxparts::RectContains(GetCheckBoxRect(i), point))
            return GetItem(i)->IsEnabled() ? listboxparts::kCursorHand : listboxparts::kCursorNo;
    }
    return ZScrolledView::GetCursorAt(point, custom);
}

// False lets OnItemInput go on to the selection; a derived list returns true to keep the press for
// itself.
bool ZListBox::OnItemPressed(int32_t index) {
    (void)index;
    return false;
}

bool ZListBox::OnItemDoubleClicked(int32_t index) {
    (void)index;
    return false;
}

bool ZListBox::OnItemRightPressed(int32_t index) {
    (void)index;
    return false;
}

bool ZListBox::OnDeleteKey() {
    return false;
}

// --- Help ---

void ZListBox::WriteHelp(ZXMLItem& element) {
    ZScrolledView::WriteHelp(element);
    const bool multi = IsMultiSelect();
    element.SetAttribute(ZHashedName::FromNarrow("controlname"),
                         ZVariant(ZString::FromNarrow(multi ? "Multi-selection listbox" : "Listbox")));
    std::vector<const char*> lines{
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will "
        "be checked/unchecked."};
    if (HasFlag(kItemsMovable))
        lines.push_back("<control>Left mouse button drag</control> changes the order of items by moving the "
                        "selected item(s).");
    lines.push_back("<control>Mouse-wheel</control> scrolls the view.");
    lines.push_back("<control>Arrow keys</control>, <control>Page Up</control> and <control> Page "
                    "Down</control> move the selection.");
    lines.push_back("<control>Space</control> checks or unchecks the selected item(s).");
    lines.push_back("<control>Home</control> key selects the first item, <control>End</control> selects "
                    "the last one.");
    if (multi) {
        lines.push_back("<control>Click with Ctrl</control> inverts the items selection state.");
        lines.push_back("<control>Click with Shift</control> selects all items from the clicked one to the "
                        "selected one.");
    }
    for (const char* line : lines)
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString::FromNarrow(line)));
}
