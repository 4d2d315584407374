/*
 * Shows popup menus as list windows whose items carry a caption, a result number and possibly a
 * submenu, and measures, paints and closes them. Open menus form a chain linked both ways by
 * parentMenu and openSubmenu; the choice and its result are stored in the root, which is also
 * where closing starts. A root shown with an owner control reports its end by an event, otherwise
 * it ends its modal loop. Measuring has to come before painting, because it sets the row height,
 * the column count and the hasSubmenus flag that painting reads.
 */
#include "gui/controls/ZPopupMenu.h"

#include <algorithm>
#include <climits>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZListBoxParts.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZXMLItem.h"
#include "io/ZXMLText.h"
#include "values/ZNameLists.h"

namespace {

constexpr int32_t kArrowIcon = 1; // "right"
constexpr int32_t kTypeNoBackground = 1, kTypeMenu = 23;
// Room between the columns of a menu.
constexpr int32_t kMenuColumnGap = 4;

// {0} takes the icon and {1} the text. The icon cell has a fixed width and stays even when {0} is
// empty, so the texts of all rows start at the same place.
const char* const kRowMarkup =
    "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
    "padding=3><center>{0}</center></td><td valign=center><left>{1}</td></tr>";
const char* const kDescribedRowMarkup =
    "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
    "padding=3><center>{0}</center></td><td valign=center autosize=1><left><b>{1}</b><p><alpha "
    "value=128>{2}</td></tr>";

// Gives empty markup for a negative index (ReadMenuItems passes -1 for an item without an icon),
// for an index past the end and when there is no icon list, so a wrong index costs the icon but
// not the row.
ZString MenuIconMarkup(int32_t stdIcon) {
    if (stdIcon < 0) return ZString();
    const ZNameList* icons = FindNameList("stdicon");
    if (!icons || stdIcon >= icons->count) return ZString();
    return ZFormatter(ZString("<img icon={0} align=center valign=center>")).Arg(icons->names[stdIcon]).Text();
}

ZString MenuRowText(const ZString& text, bool bold) {
    // Escaped before the bold tags go around it: a "<" or "&" in the text is then shown as such,
    // while the tags added here still work as markup.
    ZString escaped = EscapeXMLText(text);
    if (!bold) return escaped;
    ZString wrapped("<b>");
    wrapped.Append(escaped);
    wrapped.Append(ZString("</b>"));
    return wrapped;
}

ZCaptionPtr MenuMarkupCaption(const ZString& markup) {
    ZCaptionPtr caption;
    ZCaption& edited = caption.Edit();
    ZCaptions::SetStml(edited, markup);
    ZCaptions::SetBorders(edited, 0, 0);
    return caption;
}

// Takes the owner itself when it is a root, else the root of its module. A null owner, an owner
// without a module or a module without a root throws. The menu's constructor calls this for its
// base class argument, so the exception comes before any part of the menu exists.
ZControl* MenuRootControl(ZControl* owner) {
    ZControl* root = nullptr;
    if (owner) root = owner->flags.root ? owner : owner->Module ? owner->Module->GetRootControl() : nullptr;
    if (!root)
        throw ZException(ZString("A popup menu needs the root control of a window module."),
                         kZErrInvalidArgument);
    return root;
}

} // namespace

// --- ZPopupMenuItem ---

ZPopupMenuItem::ZPopupMenuItem(const ZCaptionPtr& shared, int64_t result)
    : ZListItem(shared, kCaptionAsGiven), resultValue(result) {}

ZPopupMenuItem::ZPopupMenuItem(const ZString& text, int32_t stdIcon, int64_t result, bool bold)
    : ZListItem(MenuMarkupCaption(MakeMarkup(text, stdIcon, bold)), kCaptionAsGiven), resultValue(result) {}

// Passes false for bold because the described row's markup already sets the text in bold.
ZPopupMenuItem::ZPopupMenuItem(const ZString& text, const ZString& description, int32_t stdIcon,
                               int64_t result)
    : ZListItem(MenuMarkupCaption(MakeMarkupWithDescription(text, description, stdIcon, false)),
                kCaptionAsGiven),
      resultValue(result) {}

ZPopupMenuItem::~ZPopupMenuItem() {
    SetSubmenu(nullptr, false);
}

ZString ZPopupMenuItem::MakeMarkup(const ZString& text, int32_t stdIcon, bool bold) {
    return ZFormatter(ZString::FromNarrow(kRowMarkup))
        .Arg(MenuIconMarkup(stdIcon))
        .Arg(MenuRowText(text, bold))
        .Text();
}

ZString ZPopupMenuItem::MakeMarkupWithDescription(const ZString& text, const ZString& description,
                                                  int32_t stdIcon, bool bold) {
    return ZFormatter(ZString::FromNarrow(kDescribedRowMarkup))
        .Arg(MenuIconMarkup(stdIcon))
        .Arg(MenuRowText(text, bold))
        .Arg(description)
        .Text();
}

// The width plays no part: the height is that of the caption's text. Wrapping to the screen is
// settled for all rows together in ZPopupMenu::MeasureContent.
int32_t ZPopupMenuItem::MeasureHeight(ZListBox& list, int32_t width, bool isCurrent) {
    (void)width, (void)isCurrent;
    return ZCaptions::GetTextHeight(caption, list.GetMeasuringDrawer());
}

ZCaptionPtr ZPopupMenuItem::GetCaption(ZListBox& list, uint8_t state) {
    (void)list, (void)state;
    return caption;
}

// Reports every pair of items as equal, so comparing gives a menu no order of its own.
int32_t ZPopupMenuItem::Compare(ZListItem& other) {
    (void)other;
    return 0;
}

int32_t ZPopupMenuItem::CompareText(const ZString& text) {
    (void)text;
    return 0;
}

void ZPopupMenuItem::SetSubmenu(ZPopupMenu* menu, bool owned) {
    // Setting the same menu again only changes who owns it; without the second test an owned
    // submenu would be deleted and then stored. Passing null frees an owned submenu, which is how
    // the destructor uses this.
    if (ownsSubmenu && submenu != menu) delete submenu;
    submenu = menu;
    ownsSubmenu = menu && owned;
}

// Posts the event to the global queue instead of calling the handlers, so that they do not run
// inside ChooseCurrent, which still has to store the returned result and close the chain.
int64_t ZPopupMenuItem::Fire() {
    ZNotifyEventArgs args;
    args.sender = this;
    Chosen.Post(&ZPendingEventQueue::Global(), args);
    return resultValue;
}

ZComboEditItem::ZComboEditItem(const ZString& shown)
    : ZPopupMenuItem(ZCaptionPtr(shown, kTextSingleLine | kTextCenterV), 0), text(shown) {}

ZComboEditItem::~ZComboEditItem() = default;

// --- ZPopupList ---

ZPopupList::ZPopupList(ZControl* parent, const ZString& name) : ZListBox(parent, name) {
    SetItemList(new ZPopupItemArray(), true);
}

// --- ZPopupMenu: construction ---

ZPopupMenu::ZPopupMenu(ZControl* owner, const ZString& name) : ZPopupList(MenuRootControl(owner), name) {
    SetFlag(kOnlyEnabledCurrent, true);
    SetFlag(kSelectOnMove, true);
    ControlType = kTypeMenu;
    // Kept out of the task bar, like every popup.
    CreateWindow(owner, ZString(), 1, ZPoint(), ZPoint{1, 1}, 0);
    // Moving to another item opens its submenu through this handler, so submenus follow the
    // current item without a click.
    SelectionChanged.Attach(this, &ZPopupMenu::OnCurrentChanged);
    // MeasureContent puts rows that do not fit the screen's height into further columns, so the
    // list does not rely on scrolling.
    scrollBar->SetVisible(false);
    minVisibleRows = 0;
    flags.popup = true;
    flags.clickActivates = true;
    flags.moveToScreenCentre = false;
    flags.dragNeedsStyleConsent = false;
    flags.autoSaveState = false;
    flags.resizableFromContent = false;
    flags.resizableByWidth = flags.resizableByHeight = false;
    CaptionType = 0;
    ControlType = kTypeMenu;
    MinClientSize.x = 100;
    Repaint();

    auto* close = new ZButton(this, ZString("Close"), kStandardClose);
    close->ControlType = kTypeNoBackground;
    // The keys belong to the list: Enter and Space choose its current item.
    close->flags.tabStop = false;
    // The chain closes from its root, whichever menu's button it was.
    close->modalValue = kModalNone;
    close->OnClick.Attach(this, &ZPopupMenu::OnCloseClicked);
    auto* bottom = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    bottom->layoutSpace = 0;
    bottom->InsertControl(close);
    ZLayout::Make<ZOccupyBorderLayout>(this, 0, 0, 0, 8);
}

// The links between menus are plain pointers. The parent must forget this menu, and the menus open
// below it must lose their parentMenu, or GetRoot and later closing would follow a pointer to a
// destroyed menu.
ZPopupMenu::~ZPopupMenu() {
    if (parentMenu && parentMenu->openSubmenu == this) parentMenu->openSubmenu = nullptr;
    for (ZPopupMenu* m = openSubmenu; m; m = m->openSubmenu)
        if (m->parentMenu) m->parentMenu = nullptr;
}

void ZPopupMenu::OnCurrentChanged(ZNotifyEventArgs& args) {
    (void)args;
    OpenCurrentSubmenu();
}

// Ends the menu as Escape does: -1 in the root means that nothing was chosen, and 2 is the
// matching close result.
void ZPopupMenu::OnCloseClicked(ZControlEventArgs& args) {
    (void)args;
    ZPopupMenu* root = GetRoot();
    root->resultValue = -1;
    root->CloseMenu(2);
}

void ZPopupMenu::AddSeparator() {
    // A separator needs an item above it, so an empty menu gets none.
    if (GetCount() == 0) return;
    ZCaptionPtr line;
    ZCaption& edited = line.Edit();
    ZCaptions::SetStml(edited, ZString("<hline>"));
    ZCaptions::SetAlignment(edited, listboxparts::kLeftCentred);
    auto separator = std::make_unique<ZPopupMenuItem>(line, 0);
    // Disabled, so that ChooseCurrent passes over the line and leaves the menu open.
    separator->SetEnabled(false);
    AddItem(std::move(separator));
}

// Also refreshes the hasSubmenus field, which PaintItemCaption reads to reserve room for arrows. A
// submenu set later on the only such item gets no arrow until this has run again.
bool ZPopupMenu::HasSubmenus() {
    hasSubmenus = false;
    for (int32_t i = 0; i < GetCount() && !hasSubmenus; ++i)
        hasSubmenus = GetMenuItem(i)->GetSubmenu() != nullptr;
    return hasSubmenus;
}

ZPopupMenu* ZPopupMenu::GetRoot() {
    ZPopupMenu* root = this;
    while (root->parentMenu)
        root = root->parentMenu;
    return root;
}

// --- Reading ---

void ZPopupMenu::ReadProperties(ZXMLItem& element) {
    ZPopupList::ReadProperties(element);
    ReadMenuItems(element);
}

void ZPopupMenu::ReadMenuItems(ZXMLItem& element) {
    static const ZHashedName textKey = ZHashedName::FromNarrow("text");
    static const ZHashedName iconKey = ZHashedName::FromNarrow("icon");
    // Elements with other names are skipped. An item that itself contains items becomes a submenu,
    // read by the same code one level down, so the nesting may have any depth.
    for (ZXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        if (!child->GetName().Equals(ZString("item"))) continue;
        const ZString text = child->GetAttributeText(textKey);
        // GetAttribute takes no key and reads the attribute that HasAttribute has just found, so
        // no other attribute lookup may come between the two.
        const int32_t icon =
            child->HasAttribute(iconKey) ? GetStdIconIndex(child->GetAttribute().ToString()) : -1;
        int32_t id = 0;
        listboxparts::ReadNumber(*child, "id", id);
        auto item = std::make_unique<ZPopupMenuItem>(text, icon, id, false);
        if (child->FindSubItem(ZString("item"))) {
            auto* submenu = new ZPopupMenu(this, ZString());
            // The item owns the submenu before anything is read into it, so an exception from the
            // reading below frees both.
            item->SetSubmenu(submenu, true);
            // The look of this menu is copied before the submenu reads its own element, so that
            // what the element states replaces the inherited values and not the reverse.
            submenu->listFlags = listFlags;
            submenu->columnCount = columnCount;
            submenu->columnWidth = columnWidth;
            submenu->itemHeight = itemHeight;
            submenu->itemHeightInPixels = itemHeightInPixels;
            submenu->itemChecks = itemChecks;
            submenu->ReadProperties(*child);
        }
        AddItem(std::move(item));
    }
}

std::unique_ptr<ZPopupMenu> CreatePopupMenu(ZControl* owner, ZXMLItem& element) {
    auto menu = std::make_unique<ZPopupMenu>(owner, ZString());
    menu->ReadProperties(element);
    return menu;
}

// --- Measuring ---

ZRect ZPopupMenu::GetWorkArea() const {
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    // An empty area stands for "unknown"; MeasureContent then measures without a screen limit.
    if (!system) return ZRect{};
    return flags.native ? system->GetWindowWorkArea(const_cast<ZPopupMenu*>(this))
                        : system->GetMonitorWorkArea(nullptr);
}

int32_t ZPopupMenu::ArrowColumnWidth() {
    ZStyle* style = GetScaledStyle();
    const ZAlphaMask* arrow = style ? style->GetStdIcon(kArrowIcon, this, GetStateFlags()) : nullptr;
    // The gap counts even when the style has no arrow, so the column is never narrower than
    // arrowGap.
    return arrowGap + (arrow ? arrow->GetWidth() : 0);
}

// Works in two steps: first one row height and width that suit every item, then as many columns as
// are needed to keep the rows within the work area. The results go into itemHeight, rowHeight and
// columnCount as well as into width and height, which are only ever raised. An empty menu keeps
// the plain list's size.
void ZPopupMenu::MeasureContent(int32_t& width, int32_t& height) {
    ZPopupList::MeasureContent(width, height);
    const int32_t n = GetCount();
    if (n == 0) return;
    const ZRect area = GetWorkArea();
    // Half of INT_MAX serves as "no limit" and leaves room for the additions below without
    // overflow.
    const int32_t areaWidth = area.IsEmpty() ? INT_MAX / 2 : area.Width();
    const int32_t areaHeight = area.IsEmpty() ? INT_MAX / 2 : area.Height();
    int32_t extra = HasSubmenus() ? ArrowColumnWidth() : 0;
    if (itemChecks) extra += checkBoxSize + 2 * checkBoxGap;
    UpdateRowHeight();
    const int32_t listRow = rowHeight, minRow = GetMinRowHeight();

    MeasuringPass pass(*this);
    ZDrawer& drawer = GetMeasuringDrawer();
    // Captions get two pixels less than the row, and the row gets them back below. With a list row
    // of 22 they are tried at a height of 20; if the tallest then wraps to 34, the row becomes 36.
    int32_t w = extra + 1, h = listRow - 2;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t natural = ZCaptions::GetWidthForHeight(GetMenuItem(i)->caption, drawer, listRow - 2);
        // One caption too wide for the screen makes the natural widths useless, so the size starts
        // again from 1 and the wrapping loop below alone decides it.
        if (natural > areaWidth) {
            w = h = 1;
            break;
        }
        w = std::max(w, natural + extra);
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t used = 0;
        // Wraps at the widest text the screen allows beside the check box and arrow; used receives
        // the width the wrapped text really takes, so short texts do not widen the menu to the
        // whole screen.
        const int32_t wrapped =
            ZCaptions::GetHeightForWidth(GetMenuItem(i)->caption, drawer, areaWidth - extra, &used);
        w = std::max(w, used + extra);
        h = std::max(h, wrapped);
    }
    const int32_t row = std::max({h + 2, minRow, listRow});
    itemHeight = rowHeight = row;
    itemHeightInPixels = true;
    const int32_t rowsThatFit = std::max(areaHeight / row, 1);
    // Rounds up, with the columnCount set so far as the least. For 50 items in rows of 25 on a
    // height of 1000, 40 rows fit, (50 + 39) / 40 gives 2 columns, and each then holds 25 rows.
    int32_t columns = std::max(columnCount, (n + rowsThatFit - 1) / rowsThatFit);
    // Columns that would not fit side by side are dropped, even if the menu then gets taller than
    // the screen. With w = 196 on a width of 300, 300 / 200 leaves one column; a quotient of 0
    // also ends as one.
    columns = std::min(columns, areaWidth / (w + kMenuColumnGap));
    columnCount = columns < 2 ? 1 : columns;
    const int32_t rows = (n + columnCount - 1) / columnCount;
    width = std::max(width, (w + kMenuColumnGap) * columnCount);
    // The product is formed in 64 bits and capped, since a long list of tall rows could overflow
    // 32 bits.
    height = std::max(height, (int32_t)std::min<int64_t>((int64_t)row * rows, INT_MAX / 2));
}

// --- Showing ---

void ZPopupMenu::PrepareShow(ZControl* styleSource) {
    if (styleSource) UseStyleOf(styleSource);
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    const ZPoint at = system ? system->GetCursorPos() : ZPoint();
    // Placed twice: a native window's work area comes from where the window is, so it must be at
    // the cursor before it is measured, and the new size may then push it off the screen again.
    KeepOnScreen(at);
    UpdateMinimumSize();
    KeepOnScreen(at);
    chosenItem = nullptr;
    // Preset to "nothing chosen", so that any way of closing that stores no result counts as a
    // cancel.
    resultValue = -1;
    openSubmenu = parentMenu = nullptr;
    ownerControl = nullptr;
}

// Shows the menu without a modal loop. With an owner given, CloseMenu sends its result to that
// control, and a loss of focus does not close the menu.
void ZPopupMenu::ShowAt(ZPoint screenPoint, ZControl* owner) {
    UpdateMinimumSize();
    KeepOnScreen(screenPoint);
    chosenItem = nullptr;
    resultValue = -1;
    parentMenu = nullptr;
    ownerControl = owner;
    ShowWindow();
    PaintNow();
}

int32_t ZPopupMenu::ShowModal() {
    PrepareShow(nullptr);
    ZPopupList::ShowModal();
    // Returns 1 for a choice and 2 for a cancel; the item's own number stays in resultValue. An
    // item whose result is -1 therefore reads as a cancel.
    return resultValue == -1 ? 2 : 1;
}

void ZPopupMenu::ShowModeless() {
    PrepareShow(nullptr);
    ZPopupList::ShowModeless();
}

// --- Choosing, closing and submenus ---

void ZPopupMenu::ChooseCurrent() {
    const int32_t c = GetCurrent();
    if (c < 0 || c >= GetCount()) return;
    ZPopupMenuItem* item = GetMenuItem(c);
    // An item with a submenu is never chosen itself; choosing it only opens the submenu.
    if (item->GetSubmenu()) {
        OpenSubmenu(c);
        return;
    }
    if (!item->IsEnabled()) return;
    ZPopupMenu* root = GetRoot();
    // Stored in the root, not in this menu, because the root is what the caller showed and reads.
    // It must happen before CloseMenu, which may make the owner look at the result at once.
    root->chosenItem = item;
    root->resultValue = item->Fire();
    root->CloseMenu(1);
}

void ZPopupMenu::CloseSubmenuChain() {
    ZPopupMenu* submenu = openSubmenu;
    // Every link is cut before its window is hidden, and the next menu is fetched before that. If
    // hiding leads back here, the nested call finds no chain left to close.
    openSubmenu = nullptr;
    while (submenu) {
        ZPopupMenu* next = submenu->openSubmenu;
        submenu->openSubmenu = nullptr;
        submenu->parentMenu = nullptr;
        submenu->Hide();
        submenu = next;
    }
}

// The result is 1 after a choice and 2 after a cancel. With an owner control, only the submenus
// are hidden here; the menu itself is left as it is and the owner gets EventPopupResult.
void ZPopupMenu::CloseMenu(int32_t result) {
    CloseSubmenuChain();
    if (!ownerControl) {
        EndModal(result);
        return;
    }
    ZInputEvent event;
    event.target = ownerControl;
    event.code = EventPopupResult;
    // Cast to ZControl first, so the number holds the address of the control base; a receiver must
    // turn it back into a ZControl pointer before going on to the menu type.
    event.word1 = (intptr_t)(ZControl*)this;
    event.word2 = result;
    ownerControl->OnEvent(event);
}

// Called when this menu loses the focus. Focus that moved to another menu of the chain, below or
// above, changes nothing; anything else, a null control included, cancels the whole chain from its
// root.
void ZPopupMenu::CloseUnrelated(ZControl* focused) {
    ZPopupMenu* root = GetRoot();
    if (root->ownerControl) return;
    for (ZPopupMenu* m = openSubmenu; m; m = m->openSubmenu)
        if (m == focused) return;
    for (ZPopupMenu* m = parentMenu; m; m = m->parentMenu)
        if (m == focused) return;
    root->resultValue = -1;
    root->CloseMenu(2);
}

void ZPopupMenu::OpenSubmenu(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    ZPopupMenuItem* item = GetMenuItem(index);
    // A disabled item counts as one without a submenu, so whatever submenu was open gets closed.
    ShowSubmenu(item->IsEnabled() ? item->GetSubmenu() : nullptr, index);
}

void ZPopupMenu::ShowSubmenu(ZPopupMenu* submenu, int32_t index) {
    // Keeps an open submenu as it is when it is asked for again, for example by the right arrow
    // key after the current item has already opened it.
    if (submenu == openSubmenu) return;
    CloseSubmenuChain();
    openSubmenu = submenu;
    if (!submenu) return;
    // Owned by this menu, so that a modal root leaves the chain usable and hides it with itself.
    submenu->SetOwnerWindow(this);
    submenu->chosenItem = nullptr;
    submenu->openSubmenu = nullptr;
    // Both links stand before the submenu's window is shown, so that a focus change caused by
    // showing it finds the submenu in the chain and CloseUnrelated leaves the menus open.
    submenu->parentMenu = this;
    OpenSubmenu(submenu, index);
}

// --- Input ---

void ZPopupMenu::ForwardToOwner(ZInputEvent& event) {
    if (ownerControl) ForwardEvent(ownerControl, event);
}

int32_t ZPopupMenu::OnKeyDown(ZInputEvent& event) {
    switch (event.key) {
    case kKeyReturn:
    case kKeySpace:
        ChooseCurrent();
        return 1;
    case kKeyEscape: {
        ZPopupMenu* root = GetRoot();
        root->resultValue = -1;
        root->CloseMenu(2);
        return 1;
    }
    case kKeyLeft:
        if (ZPopupMenu* parent = parentMenu) {
            // The parent is activated while the links still stand: a focus event that arrives
            // meanwhile finds the parent in the chain. With the links cut first, this menu would
            // be its own root and would treat the parent as a stranger.
            parent->ActivateWindow();
            parent->openSubmenu = nullptr;
            parentMenu = nullptr;
            CloseSubmenuChain();
            Hide();
        } else {
            ForwardToOwner(event);
        }
        return 1;
    case kKeyRight: {
        const int32_t c = GetCurrent();
        if (c >= 0 && c < GetCount() && GetMenuItem(c)->GetSubmenu()) {
            OpenSubmenu(c);
            // Nothing is open here when the item is disabled, hence the test.
            if (openSubmenu) openSubmenu->ActivateWindow();
        } else {
            ForwardToOwner(event);
        }
        return 1;
    }
    default:
        return ZPopupList::OnEvent(event);
    }
}

int32_t ZPopupMenu::OnEvent(ZInputEvent& event) {
    switch (event.code) {
    case EventKeyDown:
        return OnKeyDown(event);
    case EventKeyUp:
        // These keys were dealt with when pressed; their release is swallowed so that the list
        // does not act on it too.
        if (event.key == kKeyReturn || event.key == kKeyEscape || event.key == kKeySpace ||
            event.key == kKeyLeft || event.key == kKeyRight)
            return 1;
        return ZPopupList::OnEvent(event);
    case EventWindowFocus:
        // A low byte of 0 in word1 means that the focus is leaving, and word2 then holds the
        // control that receives it. Once a modal result is set the menu is already closing and
        // must not cancel itself again.
        if ((event.word1 & 0xFF) == 0 && ModalResult == 0 && flags.popup) {
            CloseUnrelated(reinterpret_cast<ZControl*>(event.word2));
            return 1;
        }
        return ZPopupList::OnEvent(event);
    default:
        return ZPopupList::OnEvent(event);
    }
}

void ZPopupMenu::OnItemInput(ZInputEvent& event, int32_t index) {
    // The list handles the release first, because ChooseCurrent goes by the current item and not
    // by index.
    ZPopupList::OnItemInput(event, index);
    if (event.code == EventLeftUp) ChooseCurrent();
}

int32_t ZPopupMenu::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    if (ItemFromPoint(point) >= 0) return listboxparts::kCursorHand;
    if (listboxparts::RectContains(ClientRect, point)) return listboxparts::kCursorNo;
    return ZPopupList::GetCursorAt(point, custom);
}

void ZPopupMenu::PaintItemCaption(ZDrawer* drawer, const ZCaptionPtr& shown, const ZRect& rect,
                                  uint8_t drawerState) {
    ZRect rest = rect;
    if (hasSubmenus) {
        const int32_t reserved = ArrowColumnWidth();
        // Room is taken from every row as soon as one item has a submenu, so that captions are
        // laid out to the same width with or without an arrow.
        rest.right -= reserved;
        const bool hasArrow =
            paintingIndex >= 0 && paintingIndex < GetCount() && GetMenuItem(paintingIndex)->GetSubmenu();
        ZStyle* style = GetScaledStyle();
        const ZAlphaMask* arrow = style ? style->GetStdIcon(kArrowIcon, this, drawerState) : nullptr;
        if (hasArrow && arrow) {
            // Edges are inclusive. With rect.right = 199, a gap of 4 and an arrow 8 wide, 12
            // pixels are reserved: the text ends at 187, the gap covers 188 to 191 and the box 192
            // to 199, just the arrow's width.
            const ZRect box{rect.right - reserved + arrowGap + 1, rect.top, rect.right, rect.bottom};
            const ZRect whole{0, 0, arrow->GetWidth() - 1, arrow->GetHeight() - 1};
            drawer->DrawAlphaMaskFitted(box, *arrow, whole, 0, drawer->GetColor(kColorShape),
                                        kBlendAlphaBlend);
        }
    }
    ZPopupList::PaintItemCaption(drawer, shown, rest, drawerState);
}

// --- ZDropDownList ---

ZDropDownList::ZDropDownList(ZControl* owner, const ZString& name) : ZPopupMenu(owner, name) {
    flags.helpKeys = false;
}

void ZDropDownList::MeasureContent(int32_t& width, int32_t& height) {
    if (!singleColumn) {
        ZPopupMenu::MeasureContent(width, height);
        return;
    }
    // Goes past the menu's own measuring to the plain list's: a single column is neither wrapped
    // nor split to fit the screen. Its height covers all rows, so 10 items of 18 pixels ask for
    // 180.
    ZListBox::MeasureContent(width, height);
    const int32_t n = GetCount();
    if (n == 0) return;
    int32_t extra = HasSubmenus() ? ArrowColumnWidth() : 0;
    if (itemChecks) extra += checkBoxSize + 2 * checkBoxGap;
    UpdateRowHeight();
    MeasuringPass pass(*this);
    int32_t w = 0, row = rowHeight;
    for (int32_t i = 0; i < n; ++i) {
        int32_t cw = 0, ch = 0;
        ZCaptions::Measure(GetMenuItem(i)->caption, GetMeasuringDrawer(), cw, ch);
        w = std::max(w, cw + extra);
        row = std::max(row, ch);
    }
    itemHeight = rowHeight = row;
    itemHeightInPixels = true;
    columnCount = 1;
    width = std::max(width, w);
    height = std::max(height, (int32_t)std::min<int64_t>((int64_t)row * n, INT_MAX / 2));
}
