/*
 * Shows a row of entries and opens the popup menu of the current one below the bar. Pointer, key
 * and focus events change the current entry through SetCurrentEntry, which closes the old menu,
 * moves the highlight and, while active is true, opens the new menu. A closing menu reports back
 * as an event, which clears active and, unless cancelled, posts the choice. Entries must be
 * measured before GetEntryRect can place them for painting and hit tests. An entry and its menu
 * may end in either order, since a link owned by the menu clears the entry's pointer.
 */
#include "gui/controls/ZMenuBar.h"

#include <algorithm>

#include "graphics/ZDrawer.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kTypeMenuBar = 24;
constexpr int32_t kMenuBarCursor = 4;
constexpr int32_t kMenuCancelled = 2;

// Kept by a menu under kMenuBarEntryLinkTag: the menu owns it, and its end
// tells the entry that the menu is gone.
class ZMenuBarEntryLink {
public:
    explicit ZMenuBarEntryLink(ZMenuBarEntry* entry) : entry_(entry) {}
    // The entry must still exist here, which is why its own destructor removes the link first.
    ~ZMenuBarEntryLink() { entry_->menu = nullptr; }
    ZMenuBarEntryLink(const ZMenuBarEntryLink&) = delete;
    ZMenuBarEntryLink& operator=(const ZMenuBarEntryLink&) = delete;

private:
    ZMenuBarEntry* entry_;
};

// Rectangles that do not overlap give crossed edges, which the caller tests with IsEmpty.
ZRect IntersectSpans(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

} // namespace

// --- ZMenuBarEntry ---

ZMenuBarEntry::ZMenuBarEntry(const ZCaptionPtr& shown, ZPopupMenu* entryMenu, bool owns, bool isEnabled)
    : caption(shown), menu(entryMenu), ownsMenu(owns), enabled(isEnabled) {
    if (menu) menu->attachments.SetObject(kMenuBarEntryLinkTag, new ZMenuBarEntryLink(this), true);
}

ZMenuBarEntry::~ZMenuBarEntry() {
    // The pointer is copied first because removing the link sets menu to null, and the menu may
    // still have to be deleted.
    ZPopupMenu* linked = menu;
    if (!linked) return;
    // Dropping the link clears menu; a menu that lives on keeps no pointer here.
    linked->attachments.Remove(kMenuBarEntryLinkTag);
    if (ownsMenu) delete linked;
}

// --- ZMenuBar ---

ZMenuBar::ZMenuBar(ZControl* parent, const ZString& name) : ZControl(parent, name) {
    ControlType = kTypeMenuBar;
    LayoutRatio.y = 0;
    flags.showsHotState = true;
}

ZMenuBar::~ZMenuBar() {
    // The menu is closed while its entry still exists; the entries then delete the menus they own.
    if (currentEntry >= 0) CloseEntryMenu(currentEntry);
    entries.clear();
}

ZMenuBarEntry* ZMenuBar::AddEntry(const ZCaptionPtr& shown, ZPopupMenu* menu, bool ownsMenu, bool enabled) {
    // Entries are held by pointer, so the address returned here stays valid when the vector grows.
    entries.push_back(std::make_unique<ZMenuBarEntry>(shown, menu, ownsMenu, enabled));
    flags.minimumSizeValid = false;
    Invalidate();
    return entries.back().get();
}

ZMenuBarEntry* ZMenuBar::GetEntry(int32_t index) const {
    // An index out of range, such as the -1 of no current entry, gives null; the menu functions
    // rely on this.
    return index >= 0 && index < GetEntryCount() ? entries[(size_t)index].get() : nullptr;
}

void ZMenuBar::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    for (ZXMLItem* item = element.GetFirstSubItem(); item; item = item->GetNext()) {
        if (!item->GetName().Equals(ZString("item"))) continue;
        ZPopupMenu* menu = nullptr;
        // Nested item elements make a menu. An entry without them gets none, and HandlePointer
        // then treats it as a button.
        if (item->FindSubItem(ZString("item"))) {
            menu = new ZPopupMenu(this, ZString()); // the entry owns it
            menu->ReadProperties(*item);
        }
        ZCaptionPtr shown;
        ZCaptions::ReadProperties(shown.Edit(), *item);
        AddEntry(shown, menu, true, true);
    }
}

// --- Measuring and geometry ---

ZMenuBar::Metrics ZMenuBar::GetMetrics() const {
    static const int32_t left = GetStyleMetricIndex(ZString("MenuBarLeftSize"));
    static const int32_t right = GetStyleMetricIndex(ZString("MenuBarRightSize"));
    static const int32_t overlap = GetStyleMetricIndex(ZString("MenuBarOverlapSize"));
    Metrics m;
    if (ZStyle* style = GetScaledStyle()) {
        m.left = style->GetMetric(left);
        m.right = style->GetMetric(right);
        m.overlap = style->GetMetric(overlap);
    }
    return m;
}

// A caption that can wrap and is lower than the available height is given that height and a width
// to match, never less than it measured. With available at 0 no caption qualifies, which leaves
// the plain measured sizes.
void ZMenuBar::MeasureEntries(int32_t available) {
    std::unique_ptr<ZDrawer> drawer = CreateMeasuringDrawer(this);
    for (const auto& entry : entries) {
        ZCaptions::SetAlignment(entry->caption.Edit(), 0);
        ZCaptions::Measure(entry->caption, *drawer, entry->width, entry->height);
        if (entry->height < available && ZCaptions::CanWrap(entry->caption, *drawer)) {
            entry->width =
                std::max(entry->width, ZCaptions::GetWidthForHeight(entry->caption, *drawer, available));
            entry->height = available;
        }
    }
}

void ZMenuBar::MeasureContent(int32_t& width, int32_t& height) {
    // height carries the available height in and the needed height out, so it is read before being
    // cleared.
    const int32_t available = height;
    width = height = 0;
    if (entries.empty()) return;
    MeasureEntries(available);
    const Metrics m = GetMetrics();
    // Widths of 50, 60 and 40 with sides of 8 and an overlap of 2 give 66 + 76 + 56 - 4 = 194.
    for (const auto& entry : entries) {
        width += m.left + m.right + entry->width;
        height = std::max(height, entry->height);
    }
    // Neighbours overlap.
    width -= (GetEntryCount() - 1) * m.overlap;
}

void ZMenuBar::UpdateStyle() {
    ZControl::UpdateStyle();
    MeasureEntries(ClientRect.IsEmpty() ? 0 : ClientRect.Height());
}

ZRect ZMenuBar::GetEntryRect(int32_t index) {
    const ZRect c = ClientRect;
    if (entries.empty()) return c;
    const ZMenuBarEntry* entry = GetEntry(index);
    if (!entry) return ZRect();
    const Metrics m = GetMetrics();
    // Entries of width 50 and 60 with sides of 8 and an overlap of 2 cover 0 to 65 and 64 to 139,
    // right edges included.
    int32_t x = c.left;
    for (int32_t i = 0; i < index; ++i)
        x += m.left + m.right + entries[(size_t)i]->width - m.overlap;
    return ZRect{x, c.top, x + m.left + m.right + entry->width - 1, c.bottom};
}

ZRect ZMenuBar::GetEntryCaptionRect(const ZRect& r) {
    const Metrics m = GetMetrics();
    return ZRect{r.left + m.left, r.top, r.right - m.right, r.bottom};
}

// Neighbours share the overlap and the first match wins, so the shared strip belongs to the left
// entry.
int32_t ZMenuBar::EntryFromPoint(int32_t x, int32_t y) {
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const ZRect r = GetEntryRect(i);
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
    }
    return -1;
}

// --- Painting ---

void ZMenuBar::Paint(ZDrawer* drawer) {
    if (entries.empty()) return;
    const uint8_t state = GetStateFlags();
    ZStyle* style = GetScaledStyle();
    const auto paintEntry = [&](int32_t i) {
        const ZMenuBarEntry* entry = entries[(size_t)i].get();
        const ZRect r = GetEntryRect(i);
        // The background takes the bar's full height, while the caption stays within the client
        // area.
        const ZRect background{r.left, 0, r.right, Size.y - 1};
        const ZRect area = IntersectSpans(
            IntersectSpans(background, ZRect{ClientRect.left, 0, ClientRect.right, Size.y - 1}),
            drawer->GetClipRect());
        if (area.IsEmpty()) return;
        ZDrawerClip clip(drawer, area, true);
        if (clip.IsNothingVisible()) return;
        if (style)
            style->PaintMenuBarItem(this, drawer, background, i == currentEntry ? 1 : 0, entry->enabled);
        PaintEntryCaption(drawer, i, GetEntryCaptionRect(r),
                          entry->enabled ? state : (uint8_t)(state & ~kControlEnabled));
        // The next entry reads the drawer's clip rectangle, so this entry's clip has to be gone by
        // then.
        clip.Restore();
    };
    for (int32_t i = 0; i < GetEntryCount(); ++i)
        if (i != currentEntry) paintEntry(i);
    // The current entry last, over its overlapping neighbours.
    if (GetEntry(currentEntry)) paintEntry(currentEntry);
}

void ZMenuBar::PaintEntryCaption(ZDrawer* drawer, int32_t index, const ZRect& rect, uint8_t state) {
    const ZMenuBarEntry* entry = GetEntry(index);
    if (!entry) return;
    const uint8_t before = drawer->GetControlState();
    drawer->SetControlState(state);
    ZCaptions::Paint(entry->caption, *drawer, rect, -1, 255);
    drawer->SetControlState(before);
}

// --- Current entry and menus ---

bool ZMenuBar::HasOpenableMenu(int32_t index) const {
    const ZMenuBarEntry* entry = GetEntry(index);
    return entry && entry->enabled && entry->menu;
}

bool ZMenuBar::MenuIsOpen() const {
    return active && HasOpenableMenu(currentEntry) && GetEntry(currentEntry)->menu->IsWindowVisible();
}

// With active false this just moves the highlight and closes an open menu; with active true it
// also switches to the new entry's menu. Setting the same entry again closes its menu only when
// active is false.
void ZMenuBar::SetCurrentEntry(int32_t index) {
    if (index != currentEntry || !active) CloseEntryMenu(currentEntry);
    if (index != currentEntry) {
        currentEntry = index;
        Invalidate();
        PostOnChange();
    }
    OpenEntryMenu(index);
}

void ZMenuBar::OpenEntryMenu(int32_t index) {
    if (!active || !HasOpenableMenu(index)) return;
    const ZRect r = GetEntryRect(index);
    const ZPoint window = Window ? Window->Position : ZPoint();
    // Window position, the bar's origin and the entry's left edge add up: window (100, 50), origin
    // (0, 20), left 64 and height 24 open the menu at (164, 94), just below the bar.
    GetEntry(index)->menu->ShowAt(ZPoint{window.x + Origin.x + r.left, window.y + Origin.y + Size.y}, this);
    // A press on the bar leaves the focus with the menu.
    flags.submenuOpen = true;
}

void ZMenuBar::CloseEntryMenu(int32_t index) {
    if (!HasOpenableMenu(index)) return;
    ZPopupMenu* menu = GetEntry(index)->menu;
    menu->ShowSubmenu(nullptr, 0);
    // Hiding a window makes the system drop clicks for a moment, so a menu
    // that is not shown is left alone.
    if (menu->IsWindowVisible()) menu->Hide();
    flags.submenuOpen = false;
}

// Menu and item are null when an entry without a menu was pressed; entry is null when the choice
// comes from a closed menu.
void ZMenuBar::PostChosen(ZPopupMenu* menu, ZPopupMenuItem* item, ZMenuBarEntry* entry) {
    ZMenuBarChosenArgs args;
    args.sender = this;
    args.menu = menu;
    args.item = item;
    args.entry = entry;
    if (Chosen.HasHandlers()) Chosen.Post(&ZPendingEventQueue::Global(), args);
}

// --- Input ---

int32_t ZMenuBar::OnEvent(ZInputEvent& event) {
    switch (event.code) {
    case EventLeftDown:
    case EventMouseMove:
        return HandlePointer(event);
    case EventMouseLeave:
        // A highlight made by hovering goes when the pointer leaves, unless the bar has the focus
        // or is active.
        if (!IsFocused() && !active) SetCurrentEntry(-1);
        break;
    case EventFocusLost:
        // Every activation of the open menu takes the focus from the bar's
        // window; that loss leaves the menu open.
        if (!MenuIsOpen()) SetCurrentEntry(-1);
        break;
    case EventKeyDown:
        if (int32_t used = HandleKeyDown(event)) return used;
        if (currentEntry < 0 && !entries.empty()) SetCurrentEntry(0);
        break;
    case EventKeyUp:
        // HandleKeyDown uses these keys on the press, so their release is swallowed.
        if (event.key == kKeyReturn || event.key == kKeyLeft || event.key == kKeyRight) return 1;
        if (currentEntry < 0 && !entries.empty()) SetCurrentEntry(0);
        break;
    case EventFocusGained:
        if (currentEntry < 0 && !entries.empty()) SetCurrentEntry(0);
        break;
    case EventPopupResult:
        return HandleMenuClosed(event);
    default:
        break;
    }
    return ZControl::OnEvent(event);
}

int32_t ZMenuBar::HandlePointer(ZInputEvent& event) {
    const int32_t x = event.point.x - Origin.x;
    // The test is made at mid-height, so a pointer on the bar's border above or below still finds
    // its entry.
    const int32_t i = EntryFromPoint(x, (ClientRect.top + ClientRect.bottom) / 2);
    const bool press = event.code == EventLeftDown;
    // A press toggles active: the first opens the entry's menu through SetCurrentEntry, a second
    // on the same entry closes it.
    if (press) active = !active;
    ZMenuBarEntry* entry = GetEntry(i);
    if (press && entry && !entry->menu) {
        ZNotifyEventArgs args;
        args.sender = entry;
        if (entry->Clicked.HasHandlers()) entry->Clicked.Post(&ZPendingEventQueue::Global(), args);
        PostChosen(nullptr, nullptr, entry);
        SetCurrentEntry(-1);
        active = false;
        return 1;
    }
    SetCurrentEntry(i);
    return 1;
}

int32_t ZMenuBar::HandleKeyDown(ZInputEvent& event) {
    const int32_t last = GetEntryCount() - 1;
    switch (event.key) {
    case kKeyReturn:
        // active is set first, because OpenEntryMenu does nothing without it.
        active = true;
        OpenEntryMenu(currentEntry);
        return 1;
    case kKeyLeft:
        // Movement stops at the ends. With no current entry, -1 leads to entry 0 in both
        // directions.
        if (last >= 0) SetCurrentEntry(std::max(currentEntry - 1, 0));
        return 1;
    case kKeyRight:
        if (last >= 0) SetCurrentEntry(std::min(currentEntry + 1, last));
        return 1;
    default:
        return 0;
    }
}

int32_t ZMenuBar::HandleMenuClosed(ZInputEvent& event) {
    // The cast gives null when the event's control is no popup menu; the choice is then posted
    // without an item.
    auto* menu = dynamic_cast<ZPopupMenu*>(reinterpret_cast<ZControl*>(event.word1));
    // With active already false, SetCurrentEntry below can close a menu but not open one.
    active = false;
    if (event.word2 == kMenuCancelled) {
        // The entry stays current; its menu goes.
        CloseEntryMenu(currentEntry);
    } else {
        PostChosen(menu, menu ? menu->chosenItem : nullptr, nullptr);
        SetCurrentEntry(-1);
    }
    if (Window) Window->ActivateWindow();
    return 1;
}

int32_t ZMenuBar::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    const ZMenuBarEntry* entry = GetEntry(EntryFromPoint(point.x, point.y));
    if (entry && entry->enabled) return kMenuBarCursor;
    return ZControl::GetCursorAt(point, custom);
}
