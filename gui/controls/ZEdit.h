#pragma once
// ZEdit: the text field. One UTF-16 string (its own, or one bound from
// outside) edited single-line or multi-line, with a caret that blinks while
// the field has the focus, a selection by mouse or Shift and the navigation
// keys, the clipboard keys, an optional character filter, maximum length
// and mask character, a read-only mode and a small "Key" button that opens
// an on-screen keyboard bound to the field. Users hear of edits through the
// posted OnChange and of Enter through OnEnter.
//
// ZEdit.cpp holds the text model, the keys, the mouse, the clipboard, the
// attributes and the state; ZEditView.cpp the display lines, the scroll
// bars, hit testing, the caret blink and painting.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZCharSet.h"
#include "graphics/ZAlphaMask.h"
#include "gui/system/ZTimer.h"
#include "gui/tree/ZControl.h"

class ZButton;
class ZFont;
class ZOnScreenKeyboard;
class ZPopupMenu;
class ZScrollBar;

class ZEdit : public ZControl {
public:
    // A display line: its first character and its length without the line
    // feed that ends it.
    struct Line {
        int32_t start = 0;
        int32_t length = 0;
    };

    static constexpr int32_t kToTheEnd = 2147483647;
    static constexpr int32_t kBlinkPeriodMs = 200;
    // Pastes longer than this are cut before they are filtered.
    static constexpr int32_t kMaxPasteLength = 65536;

    ZEdit(ZControl* parent, const ZString& name, const ZString& text, bool withKeyboard);
    ~ZEdit() override;

    // --- Virtual operations of the control base ---
    void ReadProperties(ZXMLItem& element) override;
    // Height of minLines lines; the width stays as it was.
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override;
    using ZControl::GetResizable;
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;
    // The rectangle the text is laid out in, for the client rectangle.
    virtual ZRect GetTextArea(const ZRect& client) { return client; }

    // --- Text and settings ---
    // No OnChange; nothing when the text is the same.
    void SetText(const ZString& newText);
    ZString GetText() const { return *text; }
    const ZString& GetTextRef() const { return *text; }
    // Edits the outside string in place from now on; the caller keeps it
    // alive as long as the edit.
    void BindText(ZString* outside);
    void SetReadOnly(bool value);
    bool IsReadOnly() const { return readOnly; }
    void SetWrapLines(bool value);
    void SetMaxLength(int32_t count);
    // Clamped to the text; the selection stays.
    void SetCaretPos(int32_t index);
    int32_t GetCaretPos() const { return caret; }
    // Stored as given: (0, kToTheEnd) selects everything, selEnd -1 clears.
    void SetSelection(int32_t newAnchor, int32_t newSelEnd);
    // The selected characters first..last, inclusive; only while selEnd >= 0.
    void GetSelection(int32_t& first, int32_t& last) const;
    bool HasSelection() const { return selEnd >= 0; }
    void SetFilter(const ZCharSet* newFilter);
    const ZCharSet* GetFilter() const { return filter; }
    void SetMultiLine(bool value) { multiLine = value; }
    bool IsMultiLine() const { return multiLine; }
    // Hands text and settings over to another edit (the keyboard window's).
    void CopyStateTo(ZEdit& other);
    // An on-screen keyboard named "Keyboard" under the parent whose keys act
    // on this edit directly (the parent owns it).
    ZOnScreenKeyboard* CreateKeyboard(ZControl* parent);
    // The keyboard in a popup window next to the edit, with a copy of the
    // edit; the text comes back when the window closes.
    void OpenKeyboard();

    // --- Editing steps (the keys and the context menu run them) ---
    void DeleteSelection();
    void InsertCharacter(ZChar ch);
    void CopyToClipboard();
    void PasteFromClipboard();
    // What a context-menu entry does: 0 copy, 1 paste, 2 cut, 3 clear,
    // 4 select all; other values nothing.
    void RunMenuCommand(int32_t value);
    // The menu the last right click showed (kept until the next), or none.
    ZPopupMenu* GetContextMenu() const;

    // --- View (ZEditView.cpp) ---
    void RebuildLines();
    // The display line that holds the caret; -1 without lines.
    int32_t GetCaretLine() const;
    void UpdateScrollBars();
    void EnsureCaretVisible();
    // The character index at a point relative to the control.
    int32_t GetPositionAt(ZPoint point);
    // The text as painted: masked in a single-line edit with a mask character.
    ZString GetDisplayText() const;
    const std::vector<Line>& GetLines() const { return lines; }

    // --- Members ---
    std::vector<Line> lines;
    int32_t caret = 0;
    int32_t scrollX = 0;
    int32_t firstLine = 0;
    int32_t pageLines = 1;
    int32_t widestLine = 0;
    int32_t caretShown = 0;
    ZString ownText;
    ZString* text = &ownText;
    int32_t anchor = 0;
    int32_t selEnd = -1;
    ZScrollBar* vScroll = nullptr;
    ZScrollBar* hScroll = nullptr;
    int32_t maxLength = kToTheEnd;
    const ZCharSet* filter = &AllCharacters; // not owned
    ZChar maskChar = 0;
    int32_t minLines = 1;
    ZAlphaMask keyboardIcon;
    ZButton* keyButton = nullptr;
    ZEvent<ZNotifyEventArgs> OnEnter;
    int32_t textColor = 0;
    bool wrap = true;
    bool readOnly = false;
    bool multiLine = false;
    bool centred = false;
    std::unique_ptr<ZControl> contextMenu;             // the last context menu built
    std::unique_ptr<ZOnScreenKeyboard> keyboardWindow; // the on-screen keyboard's popup window
    ZEdit* keyboardEdit = nullptr;                     // a child of the keyboard window

protected:
    // The blink timer: a timer of its own, so the edit stays one event receiver.
    class BlinkTimer : public ZTimer {
    public:
        explicit BlinkTimer(ZEdit& owner) : owner_(owner) {}
        void OnTimer() override { owner_.OnBlink(); }

    private:
        ZEdit& owner_;
    };

    void OnBlink();
    void OnScroll(ZNotifyEventArgs& args);
    // The tails shared by the keys and the mouse.
    void EditTail();
    void MoveTail(int32_t position, bool shift);
    void ArrowTail(int32_t position, bool shift, bool toRight);
    void ClearSelection();
    int32_t OnKeyPress(ZInputEvent& event);
    int32_t OnKeyRelease(ZInputEvent& event);
    int32_t OnMouse(ZInputEvent& event);
    void MoveVertically(int32_t key, bool shift);
    void SelectWordAt(int32_t position);
    void ShowContextMenu();
    void OnContextMenuClosed(ZNotifyEventArgs& args);
    void OnKeyButton(ZControlEventArgs& args);
    void OnKeyboardClosed(ZNotifyEventArgs& args);
    void ShowClipboardError(const ZString& message);
    // The caret and the selection inside a text that may have shrunk.
    void ClampToText();
    void StartBlink();
    // The part of the rest of the text that makes one wrapped line.
    int32_t WrapLength(const ZFont& font, int32_t start, int32_t width) const;

    BlinkTimer blink{*this};
    bool mouseDown = false;
    bool rearranging = false; // UpdateScrollBars lays the edit out again
};
