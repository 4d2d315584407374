#pragma once
// ZListItem: one row of a list box: a shared caption, a check state, the
// enabled, selected and has-check-box flags, two places where callers keep
// their own objects, and a free text. The list reaches it through its item
// source and asks it for its caption, its height and whether it paints or
// handles a press itself; derived items answer those hooks.

#include <cstdint>
#include <memory>
#include <utility>

#include "base/ZAttachmentTable.h"
#include "base/ZCaption.h"
#include "base/ZColor.h"
#include "base/ZEvent.h"
#include "base/ZGeometry.h"
#include "base/ZLazyText.h"
#include "base/ZString.h"
#include "graphics/ZListItemSource.h"
#include "gui/tree/ZControl.h"

class ZDrawer;
class ZListBox;
class ZXMLItem;

// Bits of an item's state byte, as lists, styles and the hooks read it.
enum ZListItemStateBits : uint8_t {
    kItemCheckMask = 0x03,
    kItemEnabled = 0x04,
    kItemSelected = 0x08,
    kItemOpen = 0x10,
    kItemHasCheckBox = 0x20,
};

// A caller's object kept in an item: none, borrowed, or owned and deleted
// with the item.
class ZListItemHolder {
public:
    enum : int32_t { kEmpty = 0, kBorrowed = 1, kObject = 2 };

    ZListItemHolder() = default;
    ZListItemHolder(const ZListItemHolder&) = delete;
    ZListItemHolder& operator=(const ZListItemHolder&) = delete;
    ~ZListItemHolder() { Release(); }

    void Borrow(void* object) {
        Release();
        kind = kBorrowed;
        pointer = object;
    }
    // The object goes with the item when owned.
    template <class T> void Set(T* object, bool owned) {
        Release();
        kind = kObject;
        pointer = object;
        if (owned) destroy = [](void* p) { delete static_cast<T*>(p); };
    }
    void Release() {
        if (destroy) destroy(pointer);
        kind = kEmpty;
        pointer = nullptr;
        destroy = nullptr;
    }
    int32_t GetKind() const { return kind; }
    void* Get() const { return pointer; }

private:
    int32_t kind = kEmpty;
    void* pointer = nullptr;
    void (*destroy)(void*) = nullptr;
};

class ZListItem : public ZListItemInterface {
public:
    // An own caption: one line, left and vertically centred.
    ZListItem();
    // Shares the caption, which shows one line from now on.
    explicit ZListItem(const ZCaptionPtr& shared);
    ZListItem(const ZListItem&) = delete;
    ZListItem& operator=(const ZListItem&) = delete;

    // --- Virtual operations, in the design's order ---

    ~ZListItem() override;
    virtual uint8_t GetState();
    virtual bool HasCheckBox() { return hasCheckBox; }
    virtual void SetHasCheckBox(bool value) { hasCheckBox = value; }
    virtual uint8_t GetCheck() { return check; }
    // Only the two low bits are kept: a larger number read from a file
    // must not reach the other bits of the state byte.
    virtual void SetCheck(int32_t state) { check = (uint8_t)(state & kItemCheckMask); }
    virtual bool IsEnabled() { return enabled; }
    virtual void SetEnabled(bool value) { enabled = value; }
    virtual bool IsSelected() { return selected; }
    virtual void SetSelected(bool value) { selected = value; }
    bool CanMove() override { return true; }
    bool CanDrag() override { return true; }
    // The caption's height for the width with the list's measuring drawer;
    // its text height when the width is not positive.
    virtual int32_t MeasureHeight(ZListBox& list, int32_t width, bool isCurrent);
    // A new reference to the caption the row shows.
    virtual ZCaptionPtr GetCaption(ZListBox& list, uint8_t state);
    // True (with the colours set) suppresses the style's row background.
    virtual bool GetColors(ZListBox& list, uint8_t state, const ZRect& rect, ZColor& fill, ZColor& frame);
    // True when the item painted the whole row itself.
    virtual bool CustomPaint(ZListBox& list, ZDrawer& drawer, const ZRect& rect, uint8_t drawerState,
                             int32_t index);
    // Whether saved list state names the items by their texts.
    virtual bool HasTextKey() { return true; }
    virtual ZString GetText();
    // Each true consumes the press.
    virtual bool OnPressed(ZListBox& list);
    virtual bool OnDoubleClicked(ZListBox& list);
    virtual bool OnRightPressed(ZListBox& list);
    // The caption texts compared without regard to case; 0 when equal.
    virtual int32_t Compare(ZListItem& other);
    virtual int32_t CompareText(const ZString& text);

    // The caption attributes into an own copy of the caption, then "check",
    // "hascheckbox", "enabled" and "selected" where present.
    void ReadProperties(ZXMLItem& element);

    ZCaptionPtr caption;
    ZListItemHolder holders[2];
    // Made on first use: most items never hold one, and lists hold
    // thousands of items.
    ZLazyText userText;

protected:
    enum CaptionAsGiven { kCaptionAsGiven };
    // Shares the caption without touching its flags.
    ZListItem(const ZCaptionPtr& shared, CaptionAsGiven) : caption(shared) {}
    // A caption made for the item alone: no reference taken and dropped.
    ZListItem(ZCaptionPtr&& made, CaptionAsGiven) : caption(std::move(made)) {}

    uint8_t check = 0;
    bool enabled = true;
    bool selected = false;
    bool hasCheckBox = true;
};

// The tag under which a control embedded in a list item finds its item.
constexpr int32_t kControlListItemTag = ZAttachmentTable<16>::Tag("CLIT");

// A list item that carries a control of its own (shown over its row by the
// list's owner) and an event for the owner's use. The control finds its
// item through its attachment table.
class ZControlListItem : public ZListItem {
public:
    ZControlListItem(const ZCaptionPtr& shared, ZControl* control, bool ownsControl, int32_t flag);
    ~ZControlListItem() override;

    ZControl* GetControl() const { return control_; }
    // The item a control was embedded in, or none.
    static ZControlListItem* Of(ZControl* control);

    ZEvent<ZNotifyEventArgs> Changed;
    int32_t flag;

private:
    ZControl* control_;
    bool ownsControl_;
};
