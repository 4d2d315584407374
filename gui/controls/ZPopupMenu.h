#pragma once
// The framework's menus: popup windows that are list boxes.
// ZPopupMenuItem is one entry (a caption, a result value, an optional
// submenu, a chosen event); ZPopupList a list box over its own array of
// them; ZPopupMenu a borderless window of its own that opens at the mouse,
// makes the item under the mouse current, lays itself out in as many
// columns as the screen needs, opens submenus to the right of their items
// and closes the whole chain from its root when an item is chosen, on
// Escape, on its "Close" button or when another window takes the focus.
// ZDropDownList is the same menu with the combo edit's options.

#include <cstdint>
#include <memory>

#include "base/ZAttachmentTable.h"
#include "base/ZEvent.h"
#include "gui/controls/ZListBox.h"

class ZPopupMenu;

class ZPopupMenuItem : public ZListItem, public ZEventReceiver {
public:
    // Shares the caption as it is.
    ZPopupMenuItem(const ZCaptionPtr& shared, int64_t result);
    // A row of an icon column (-1: none) and the text.
    ZPopupMenuItem(const ZString& text, int32_t stdIcon, int64_t result, bool bold = false);
    // A row of an icon column, the text in bold and a faded description.
    ZPopupMenuItem(const ZString& text, const ZString& description, int32_t stdIcon, int64_t result);
    ~ZPopupMenuItem() override;

    int32_t MeasureHeight(ZListBox& list, int32_t width, bool isCurrent) override;
    ZCaptionPtr GetCaption(ZListBox& list, uint8_t state) override;
    bool HasTextKey() override { return false; }
    ZString GetText() override { return ZString(); }
    int32_t Compare(ZListItem& other) override;
    int32_t CompareText(const ZString& text) override;

    // The markup of a menu row: the text escaped (and bold when asked), the
    // icon by its standard name.
    static ZString MakeMarkup(const ZString& text, int32_t stdIcon, bool bold);
    // The description is markup and goes in as it is.
    static ZString MakeMarkupWithDescription(const ZString& text, const ZString& description, int32_t stdIcon,
                                             bool bold);

    // The item deletes an owned submenu with itself.
    void SetSubmenu(ZPopupMenu* menu, bool owned);
    ZPopupMenu* GetSubmenu() const { return submenu; }
    // Posts Chosen (when it has handlers); the result value.
    int64_t Fire();

    int64_t resultValue = 0;
    ZEvent<ZNotifyEventArgs> Chosen; // sender: the item
    ZAttachmentTable<8> attachments;

private:
    ZPopupMenu* submenu = nullptr;
    bool ownsSubmenu = false;
};

// An entry of the combo edit's drop-down menu, which keeps its text.
class ZComboEditItem : public ZPopupMenuItem {
public:
    explicit ZComboEditItem(const ZString& text);
    ~ZComboEditItem() override;

    ZString text;
};

// The item source of a popup list: an array that owns its menu items.
class ZPopupItemArray : public ZListItemArray {
public:
    void Add(std::unique_ptr<ZPopupMenuItem> item) { GetArray()->Add(std::move(item)); }
    // A valid index's item.
    ZPopupMenuItem* GetMenuItem(int32_t index) { return static_cast<ZPopupMenuItem*>(GetAt(index)); }
};

class ZPopupList : public ZListBox {
public:
    ZPopupList(ZControl* parent, const ZString& name);

    ZPopupItemArray* GetItems() const { return static_cast<ZPopupItemArray*>(GetSource()); }
    ZPopupMenuItem* GetMenuItem(int32_t index) const { return GetItems()->GetMenuItem(index); }
    void AddItem(std::unique_ptr<ZPopupMenuItem> item) { GetItems()->Add(std::move(item)); }
};

class ZPopupMenu : public ZPopupList {
public:
    // A window of its own under the owner's root control, owned by the owner's window.
    ZPopupMenu(ZControl* owner, const ZString& name);
    ~ZPopupMenu() override;

    // --- Overrides, in slot order ---

    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    // 1 after a choice, 2 after every other way of closing.
    int32_t ShowModal() override;
    void ShowModeless() override;
    void PaintItemCaption(ZDrawer* drawer, const ZCaptionPtr& shown, const ZRect& rect,
                          uint8_t drawerState) override;
    void OnItemInput(ZInputEvent& event, int32_t index) override;

    // --- Building ---

    // A disabled line after the last item; nothing on an empty menu.
    void AddSeparator();
    bool HasSubmenus();

    // --- Showing ---

    // At the mouse inside the work area, with the style of the source's window when given.
    void PrepareShow(ZControl* styleSource);
    // Shown modelessly at the screen point; the owner hears the end through event 21.
    void ShowAt(ZPoint screenPoint, ZControl* owner);

    // --- Choosing and the submenu chain ---

    void ChooseCurrent();
    // Hides the open submenus, then ends the window with the result (or
    // tells the owner control).
    void CloseMenu(int32_t result);
    // Closes the chain from its root unless the window belongs to it.
    void CloseUnrelated(ZControl* focused);
    // The enabled item's submenu, or none: closes what is open otherwise.
    void OpenSubmenu(int32_t index);
    using ZPopupList::OpenSubmenu;
    void OpenCurrentSubmenu() { OpenSubmenu(GetCurrent()); }
    void ShowSubmenu(ZPopupMenu* submenu, int32_t index);
    // The first menu of the chain.
    ZPopupMenu* GetRoot();
    ZPopupMenu* GetOpenSubmenu() const { return openSubmenu; }
    ZPopupMenu* GetParentMenu() const { return parentMenu; }

    ZPopupMenuItem* chosenItem = nullptr; // set in the root menu
    int64_t resultValue = -1;
    int32_t arrowGap = 12;
    ZControl* ownerControl = nullptr;

protected:
    // Hides and unlinks every open submenu below this menu.
    void CloseSubmenuChain();
    // Room taken by the arrow column: gap and icon.
    int32_t ArrowColumnWidth();
    // The work area of the menu's monitor (the default monitor without a window).
    ZRect GetWorkArea() const;
    bool hasSubmenus = false;
    ZPopupMenu* openSubmenu = nullptr;
    ZPopupMenu* parentMenu = nullptr;

private:
    void OnCurrentChanged(ZNotifyEventArgs& args);
    void OnCloseClicked(ZControlEventArgs& args);
    void ReadMenuItems(ZXMLItem& element);
    int32_t OnKeyDown(ZInputEvent& event);
    void ForwardToOwner(ZInputEvent& event);
};

// The combo edit's drop-down list: a popup menu that may keep to one
// column and offers no F1 help.
class ZDropDownList : public ZPopupMenu {
public:
    ZDropDownList(ZControl* owner, const ZString& name);
    void MeasureContent(int32_t& width, int32_t& height) override;

    bool singleColumn = false;
};

// A menu read from an element with "item" children (nested for submenus).
std::unique_ptr<ZPopupMenu> CreatePopupMenu(ZControl* owner, ZXMLItem& element);
