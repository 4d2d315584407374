#pragma once
// ZMenuBar: a horizontal bar of entries. Each entry shows a caption and
// either opens its popup menu below itself or, without a menu, acts as a
// button. Once a menu is open, moving over other entries switches the open
// menu; Enter, Left and Right work the bar from the keyboard. A chosen item
// or a clicked plain entry is reported through Chosen. The menus are shown
// modelessly and report their end to the bar by the popup-result event.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZCaption.h"
#include "base/ZEvent.h"
#include "gui/tree/ZControl.h"

class ZPopupMenu;
class ZPopupMenuItem;

class ZMenuBarEntry : public ZEventReceiver {
public:
    // Links the menu to the entry, so that an entry never keeps a menu that
    // was destroyed first.
    ZMenuBarEntry(const ZCaptionPtr& caption, ZPopupMenu* menu, bool ownsMenu, bool enabled);
    // Deletes an owned menu; a menu it does not own forgets the entry.
    ~ZMenuBarEntry() override;
    ZMenuBarEntry(const ZMenuBarEntry&) = delete;
    ZMenuBarEntry& operator=(const ZMenuBarEntry&) = delete;

    ZCaptionPtr caption;
    ZPopupMenu* menu = nullptr; // none for a plain entry
    bool ownsMenu = false;
    bool enabled = true;
    int32_t width = 0, height = 0;    // of the caption, from MeasureEntries
    ZEvent<ZNotifyEventArgs> Clicked; // sender: the entry
};

// The record of ZMenuBar::Chosen: the menu and its chosen item, or for a
// plain entry no menu and the entry.
struct ZMenuBarChosenArgs : ZEventArgs {
    ZPopupMenu* menu = nullptr;
    ZPopupMenuItem* item = nullptr;
    ZMenuBarEntry* entry = nullptr;
};

// The tag under which a menu keeps the link to its entry.
constexpr int32_t kMenuBarEntryLinkTag = ZAttachmentTable<16>::Tag("ZbIC");

class ZMenuBar : public ZControl {
public:
    ZMenuBar(ZControl* parent, const ZString& name);
    ~ZMenuBar() override;

    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;

    virtual void PaintEntryCaption(ZDrawer* drawer, int32_t index, const ZRect& rect, uint8_t state);

    ZMenuBarEntry* AddEntry(const ZCaptionPtr& caption, ZPopupMenu* menu, bool ownsMenu, bool enabled);
    int32_t GetEntryCount() const { return (int32_t)entries.size(); }
    // Measures every caption for the available height.
    void MeasureEntries(int32_t available);
    ZRect GetEntryRect(int32_t index);
    ZRect GetEntryCaptionRect(const ZRect& rect);
    // Control coordinates; -1 for none.
    int32_t EntryFromPoint(int32_t x, int32_t y);
    void SetCurrentEntry(int32_t index);
    void OpenEntryMenu(int32_t index);
    void CloseEntryMenu(int32_t index);

    std::vector<std::unique_ptr<ZMenuBarEntry>> entries;
    int32_t currentEntry = -1;
    bool active = false;
    ZEvent<ZMenuBarChosenArgs> Chosen;

private:
    struct Metrics {
        int32_t left = 0, right = 0, overlap = 0;
    };
    Metrics GetMetrics() const;
    ZMenuBarEntry* GetEntry(int32_t index) const;
    bool HasOpenableMenu(int32_t index) const;
    bool MenuIsOpen() const;
    void PostChosen(ZPopupMenu* menu, ZPopupMenuItem* item, ZMenuBarEntry* entry);
    int32_t HandlePointer(ZInputEvent& event);
    int32_t HandleKeyDown(ZInputEvent& event);
    int32_t HandleMenuClosed(ZInputEvent& event);
};
