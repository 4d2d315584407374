/*
 * Implements a text edit over a string reached through a pointer, so it can work on its own text
 * or on one bound from outside. Events enter at OnEvent and are split into typed characters, keys
 * and mouse; editing steps change the string, rebuild the lines, scroll to the caret and post the
 * change event. Caret, anchor and selection end are indexes into that string and are clamped when
 * it may have become shorter. The context menu and the keyboard window run without blocking and
 * report back through closed events, where the sender is compared with the window held now, so a
 * late event from a replaced one is ignored.
 */
#include "gui/controls/ZEdit.h"

#include <algorithm>

#include "base/ZException.h"
#include "base/ZVariant.h"
#include "graphics/ZFont.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZOnScreenKeyboard.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/styles/ZBuiltInStyle.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "io/ZClipboard.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kTypeEdit = 17;
constexpr int32_t kTypeWindow = 2;
constexpr uint8_t kModifiers = kModifierCtrl | kModifierAlt | kModifierShift;

// Each part gets a side layout of its own without spacing, so parts on the same side line up in
// the order they are docked.
ZSideLayout* DockEditPart(ZControl* owner, int32_t side, ZControl* member) {
    auto* layout = ZLayout::Make<ZSideLayout>(owner, side);
    layout->layoutSpace = 0;
    layout->InsertControl(member);
    return layout;
}

bool IsWordCharacter(ZChar c) {
    // Accented letters count through their base letter. Underscores, hyphens and letters outside A
    // to Z end a word.
    c = RemoveDiacritic(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

ZHashedName EditKey(const char* name) {
    return ZHashedName::FromNarrow(name);
}

bool HasEditKey(ZXMLItem& element, const char* name) {
    return element.HasAttribute(EditKey(name));
}

} // namespace

// --- Construction ---

ZEdit::ZEdit(ZControl* parent, const ZString& name, const ZString& initial, bool withKeyboard)
    : ZControl(parent, name), ownText(initial) {
    ControlType = kTypeEdit;
    flags.showsHotState = true;
    flags.upperCaseText = false;
    LayoutRatio.y = 0;

    vScroll = new ZScrollBar(this, ZString("VScrollBar"), 0, 0, 100, 0, 10);
    vScroll->OnChange().Connect(this, &ZEdit::OnScroll);
    vScroll->flags.visible = false;
    DockEditPart(this, ZSideLayout::kRight, vScroll);

    hScroll = new ZScrollBar(this, ZString("HScrollBar"), 1, 0, 100, 0, 10);
    hScroll->OnChange().Connect(this, &ZEdit::OnScroll);
    hScroll->flags.visible = false;
    DockEditPart(this, ZSideLayout::kBottom, hScroll);

    // The copy inside the keyboard window is made without this button, so it cannot open a second
    // keyboard. Code that uses keyButton therefore has to test it.
    if (withKeyboard) {
        LoadBuiltInMask(keyboardIcon, ZBuiltInMask::kKeyboard);
        keyButton = new ZButton(this, ZString("Key"), CreateMaskCaption(&keyboardIcon, 0, 0));
        keyButton->ShowBackground(false);
        keyButton->flags.tabStop = false;
        keyButton->OnClick.Connect(this, &ZEdit::OnKeyButton);
        DockEditPart(this, ZSideLayout::kRight, keyButton);
    }
}

ZEdit::~ZEdit() {
    // Both windows are closed and destroyed while the edit they report to is still whole.
    if (keyboardWindow) keyboardWindow->CloseIfOpen();
    keyboardWindow.reset();
    if (contextMenu) contextMenu->CloseIfOpen();
    contextMenu.reset();
    blink.Stop();
}

// --- Text and settings ---

void ZEdit::SetText(const ZString& newText) {
    // Equal text returns early and so keeps the selection. No change event is posted here; callers
    // that act for the user post it themselves.
    if (text->Equals(newText)) return;
    *text = newText;
    // Passing the caret to its own setter clamps it to the new length: a caret at 8 moves to 3 in
    // a text of three characters. This must come before the anchor is set from it.
    SetCaretPos(caret);
    RebuildLines();
    selEnd = -1;
    anchor = caret;
    Invalidate();
}

void ZEdit::BindText(ZString* outside) {
    // Null leaves the present binding alone. The edit keeps only the pointer, so the string must
    // live as long as the edit uses it.
    if (!outside || outside == text) return;
    text = outside;
    ClampToText();
}

void ZEdit::ClampToText() {
    // A bound or loaded text may be shorter than the one the caret and the
    // selection were set in; every later step indexes the text with them.
    const int32_t length = text->Length();
    // With caret 8, anchor 6 and selection end 9, a text of four characters brings all three to 4,
    // and the then empty selection is dropped below.
    caret = std::clamp(caret, 0, length);
    anchor = std::clamp(anchor, 0, length);
    // The marker for "to the end" is kept as it is, since GetSelection clips it to whatever length
    // the text has.
    if (selEnd >= 0 && selEnd != kToTheEnd) selEnd = std::min(selEnd, length);
    // A selection squeezed to nothing at the end would still name the last
    // character (GetSelection clips to it), so it goes.
    if (selEnd == anchor) selEnd = -1;
    Invalidate();
}

void ZEdit::SetReadOnly(bool value) {
    readOnly = value;
    if (keyButton) keyButton->SetVisible(!readOnly);
}

void ZEdit::SetWrapLines(bool value) {
    if (wrap == value) return;
    wrap = value;
    // Before the window is laid out only the setting is stored.
    if (Window && Window->flags.windowLaidOut) {
        RebuildLines();
        Invalidate();
    }
}

void ZEdit::SetMaxLength(int32_t count) {
    if (count == maxLength) return;
    maxLength = count;
    // The limit applies at once to text already present; a negative count empties it.
    if (count < text->Length()) SetText(text->Left(std::max(count, 0)));
    Invalidate();
}

void ZEdit::SetCaretPos(int32_t index) {
    // Callers rely on this clamp: the arrow keys may ask for -1 or for one past the end.
    index = std::clamp(index, 0, text->Length());
    if (index == caret) return;
    caret = index;
    Invalidate();
}

void ZEdit::SetSelection(int32_t newAnchor, int32_t newSelEnd) {
    // The values are stored unchecked, and GetSelection clips them when they are used.
    if (newAnchor == anchor && newSelEnd == selEnd) return;
    anchor = newAnchor;
    selEnd = newSelEnd;
    Invalidate();
}

// Turns the anchor and the exclusive end into an inclusive range, whichever comes first. Anchor 2
// with end 5 and anchor 5 with end 2 both give 2 to 4. An empty selection gives a last below the
// first, which callers must test for, as they must for a negative first in an empty text.
void ZEdit::GetSelection(int32_t& first, int32_t& last) const {
    const int32_t length = text->Length();
    first = std::min(std::min(anchor, selEnd), length - 1);
    last = std::min(std::max(anchor, selEnd) - 1, length - 1);
}

void ZEdit::SetFilter(const ZCharSet* newFilter) {
    // Compares the pointers, not the characters, and keeps the pointer, so the set must outlive
    // its use. Text already present is not filtered again.
    if (newFilter == filter) return;
    filter = newFilter;
    Repaint();
}

void ZEdit::CopyStateTo(ZEdit& other) {
    // The text goes first, because setting it moves the caret and drops the selection. The indexes
    // can then be copied unchecked, as both strings are equal. OpenKeyboard uses this to fill its
    // copy and OnKeyboardClosed to bring the result back.
    other.SetText(*text);
    other.FontIndex = FontIndex;
    other.caret = caret;
    other.anchor = anchor;
    other.selEnd = selEnd;
    other.maxLength = maxLength;
    other.filter = filter;
    other.maskChar = maskChar;
    other.minLines = minLines;
    other.multiLine = multiLine;
    other.SetWrapLines(wrap);
    other.centred = centred;
    other.MinClientSize = MinClientSize;
}

void ZEdit::ClearSelection() {
    if (selEnd != -1) Invalidate();
    selEnd = -1;
    // The anchor follows the caret, so the next Shift move selects from here.
    anchor = caret;
}

// --- Editing steps ---

void ZEdit::DeleteSelection() {
    // Does not post a change event, since callers usually go on editing and post one for the whole
    // step.
    if (selEnd < 0) return;
    int32_t first, last;
    GetSelection(first, last);
    // In "abcdef" anchor 1 and end 4 remove three characters, leaving "aef" with the caret at 1.
    // An empty range removes nothing.
    if (first >= 0 && last >= first) text->Remove(first, last - first + 1);
    caret = std::clamp(first, 0, text->Length());
    ClearSelection();
    RebuildLines();
}

void ZEdit::InsertCharacter(ZChar ch) {
    // Must come first, as it moves the caret to where the character belongs. Length and filter are
    // not tested here; OnEvent does that for typed characters.
    DeleteSelection();
    text->InsertChar(caret, ch);
    ++caret;
    anchor = caret;
    RebuildLines();
    EnsureCaretVisible();
    Invalidate();
    PostOnChange();
}

void ZEdit::ShowClipboardError(const ZString& message) {
    ZDialogService::Get().ShowErrorMessage(this, message, ZString("Error"));
}

void ZEdit::CopyToClipboard() {
    if (selEnd < 0) return;
    int32_t first, last;
    GetSelection(first, last);
    if (first < 0 || last < first) return;
    // A clipboard that cannot be used is reported in a message box, and the exception goes no
    // further.
    try {
        SetClipboardText(text->Mid(first, last - first + 1));
    } catch (const ZException& e) {
        ShowClipboardError(e.GetMessage());
    }
}

void ZEdit::PasteFromClipboard() {
    ZString pasted;
    try {
        // Read before the selection is deleted, so a failure leaves the text unchanged.
        pasted = GetClipboardText();
    } catch (const ZException& e) {
        ShowClipboardError(e.GetMessage());
        return;
    }
    // Cut before the per-character work below, which then has a bounded cost.
    if (pasted.Length() > kMaxPasteLength) pasted = pasted.Left(kMaxPasteLength);
    const int32_t before = text->Length();
    const bool hadSelection = selEnd >= 0;
    DeleteSelection();
    // Tested after the deletion, because replacing a selection can make the room that the paste
    // needs.
    if (text->Length() >= maxLength) {
        // The owner still has to hear that the selection went.
        if (hadSelection && text->Length() != before) {
            EnsureCaretVisible();
            Invalidate();
            PostOnChange();
        }
        return;
    }
    // Line breaks, tabs and other control characters become one space each, so "a", carriage
    // return, line feed, "b" turns into "a", two spaces, "b". The filter runs afterwards and
    // judges these spaces like any other character.
    if (!multiLine) {
        ZString oneLine;
        oneLine.Reserve(pasted.Length());
        for (int32_t i = 0; i < pasted.Length(); ++i)
            oneLine.AppendChar(pasted[i] <= 32 ? ZChar(' ') : pasted[i]);
        pasted = oneLine;
    }
    pasted.Filter(*filter);
    // Room is worked out after filtering, so dropped characters do not use it up. With a limit of
    // 10 and 7 characters present, a paste of 5 inserts 3 and moves the caret by 3.
    const int32_t room = maxLength - text->Length();
    if (pasted.Length() > room) pasted = pasted.Left(room);
    text->Insert(caret, pasted);
    caret += pasted.Length();
    anchor = caret;
    RebuildLines();
    EnsureCaretVisible();
    Invalidate();
    PostOnChange();
}

// The numbers are the entry values set in ShowContextMenu; both places must change together.
void ZEdit::RunMenuCommand(int32_t value) {
    switch (value) {
    case 0:
        CopyToClipboard();
        break;
    case 1:
        PasteFromClipboard();
        break;
    case 2:
        // Copied first, since the deletion takes the selected text away.
        CopyToClipboard();
        DeleteSelection();
        ClearSelection();
        Invalidate();
        PostOnChange();
        break;
    case 3:
        SetText(ZString());
        Invalidate();
        PostOnChange();
        break;
    case 4:
        // Selects everything without moving the caret, so the view does not scroll; Ctrl+A in
        // OnKeyPress does move it to the end.
        anchor = 0;
        selEnd = kToTheEnd;
        Invalidate();
        break;
    default:
        break;
    }
}

// --- Keys ---

void ZEdit::EditTail() {
    // Shared end of Backspace and Delete, which change the string directly and leave lines, view
    // and change event to this method.
    ClearSelection();
    RebuildLines();
    EnsureCaretVisible();
    Invalidate();
    PostOnChange();
}

void ZEdit::MoveTail(int32_t position, bool shift) {
    SetCaretPos(position);
    // Shift leaves the anchor where the last move without it put it. From 3, Shift+End in a text
    // of nine characters sets caret and end to 9 and selects 3 to 8.
    if (shift) {
        if (selEnd != caret) Invalidate();
        selEnd = caret;
    } else {
        ClearSelection();
    }
    EnsureCaretVisible();
}

void ZEdit::ArrowTail(int32_t position, bool shift, bool toRight) {
    SetCaretPos(position);
    if (shift) {
        if (selEnd != caret) Invalidate();
        selEnd = caret;
    } else if (selEnd >= 0) {
        // Without Shift an arrow leaves the selection at its edge and ignores the position asked
        // for: with anchor 2 and end 6, Left goes to 2 and Right to 6. The setter clamps the "to
        // the end" marker to the text length.
        SetCaretPos(toRight ? std::max(anchor, selEnd) : std::min(anchor, selEnd));
        ClearSelection();
    } else {
        anchor = caret;
    }
    EnsureCaretVisible();
}

// Returns 1 for a key the edit has used and otherwise passes it to the base control. A read-only
// edit passes editing keys on but still moves, selects and copies.
int32_t ZEdit::OnKeyPress(ZInputEvent& event) {
    const uint8_t mods = event.buttons & kModifiers;
    const bool shift = (mods & kModifierShift) != 0;
    const bool ctrl = (mods & kModifierCtrl) != 0;
    const int32_t length = text->Length();
    switch (event.key) {
    case kKeyBack:
        if (readOnly) return ZControl::OnEvent(event);
        // An existing selection is all that goes; the character beside it stays.
        if (selEnd >= 0) {
            DeleteSelection();
        } else if (caret > 0) {
            --caret;
            text->Remove(caret, 1);
        }
        EditTail();
        return 1;
    case kKeyDelete:
        if (readOnly) return ZControl::OnEvent(event);
        if (selEnd >= 0)
            DeleteSelection();
        else if (caret < length)
            text->Remove(caret, 1);
        EditTail();
        return 1;
    case kKeyTab:
        // Plain Tab is left to the base control, which is why a tab character needs Ctrl.
        if (readOnly || !ctrl) return ZControl::OnEvent(event);
        InsertCharacter('\t');
        return 1;
    case kKeyReturn:
        if (readOnly) return ZControl::OnEvent(event);
        if (multiLine) {
            InsertCharacter('\n');
            return 1;
        }
        // A single-line edit claims Enter only when somebody listens for it, so that otherwise the
        // surrounding controls can use it.
        if (!OnEnter.HasHandlers()) return ZControl::OnEvent(event);
        {
            ZNotifyEventArgs args;
            args.sender = this;
            OnEnter.Post(&ZPendingEventQueue::Global(), args);
        }
        return 1;
    case kKeyEscape:
        return ZControl::OnEvent(event);
    case kKeyPrior:
    case kKeyNext:
    case kKeyUp:
    case kKeyDown:
        if (!multiLine) return ZControl::OnEvent(event);
        MoveVertically(event.key, shift);
        return 1;
    case kKeyHome:
    case kKeyEnd: {
        int32_t to = event.key == kKeyHome ? 0 : length;
        if (multiLine) {
            // A negative line means the caret is in no known line, and the keys then go to the
            // ends of the whole text.
            const int32_t line = GetCaretLine();
            if (line >= 0) {
                const Line& l = lines[(size_t)line];
                to = event.key == kKeyHome ? l.start : l.start + l.length;
            }
        }
        MoveTail(to, shift);
        return 1;
    }
    case kKeyLeft: {
        int32_t to = caret - 1;
        if (ctrl) {
            // Stops just after the nearest blank to the left, or at 0. In "one two three" with the
            // caret at 8, the blank at 3 gives 4.
            to = 0;
            for (int32_t p = caret - 1; p >= 1; --p)
                if ((*text)[p - 1] <= 32) {
                    to = p;
                    break;
                }
        }
        ArrowTail(to, shift, false);
        return 1;
    }
    case kKeyRight: {
        int32_t to = caret + 1;
        if (ctrl) {
            // Stops on the next blank, not behind it: in "one two three" the caret goes from 0 to
            // 3 and then to 7.
            to = length;
            for (int32_t p = caret + 1; p <= length - 1; ++p)
                if ((*text)[p] <= 32) {
                    to = p;
                    break;
                }
        }
        ArrowTail(to, shift, true);
        return 1;
    }
    case 'A':
    case 'C':
    case 'V':
        // Only Ctrl alone makes these shortcuts. Otherwise the key press is swallowed, and the
        // letter itself arrives as a character event.
        if (mods != kModifierCtrl) return 1;
        if (event.key == 'A') {
            anchor = 0;
            SetCaretPos(text->Length());
            if (selEnd != caret) Invalidate();
            selEnd = caret;
            Invalidate();
        } else if (event.key == 'C') {
            CopyToClipboard();
        } else if (!readOnly) {
            PasteFromClipboard();
        }
        return 1;
    default:
        if (readOnly) return ZControl::OnEvent(event);
        // Claimed although nothing happens, so that keys typed into an editable text do not act
        // elsewhere.
        return 1;
    }
}

void ZEdit::MoveVertically(int32_t key, bool shift) {
    const int32_t line = GetCaretLine();
    const int32_t count = (int32_t)lines.size();
    if (line < 0) return;
    int32_t target = line;
    switch (key) {
    case kKeyUp:
        target = line - 1;
        break;
    case kKeyDown:
        target = line + 1;
        break;
    case kKeyPrior:
        target = std::max(line - pageLines, 0);
        break;
    default:
        target = std::min(line + pageLines, count - 1);
        break;
    }
    if ((key == kKeyUp || key == kKeyPrior) && line == 0) return;
    if ((key == kKeyDown || key == kKeyNext) && line == count - 1) return;
    ZFont* font = GetFont();
    if (!font) return;
    const Line& from = lines[(size_t)line];
    const Line& to = lines[(size_t)target];
    // The column is kept by pixel width, not by character count, so the caret stays under the same
    // spot in a proportional font. It is taken from the present caret each time, so a wider column
    // is not remembered across a short line.
    const int32_t x = font->GetTextWidth(text->Mid(from.start, caret - from.start));
    SetCaretPos(to.start + font->GetFittingLength(text->Mid(to.start, to.length), x));
    if (shift) {
        if (selEnd != caret) Invalidate();
        selEnd = caret;
    } else {
        ClearSelection();
    }
    EnsureCaretVisible();
}

int32_t ZEdit::OnKeyRelease(ZInputEvent& event) {
    if (readOnly) return ZControl::OnEvent(event);
    switch (event.key) {
    case kKeyReturn:
        // Mirrors the press: a release is claimed under the same conditions as its press, so the
        // base control does not see half a key stroke.
        if (multiLine || OnEnter.HasHandlers()) return 1;
        return ZControl::OnEvent(event);
    case kKeyEscape:
        return ZControl::OnEvent(event);
    case kKeyUp:
    case kKeyDown:
        if (multiLine) return 1;
        return ZControl::OnEvent(event);
    case kKeyF1:
        ShowControlHelp(this);
        return 1;
    default:
        return 1;
    }
}

// --- Mouse and focus ---

void ZEdit::StartBlink() {
    // The caret shows at once after a click or a focus change instead of waiting for the first
    // blink.
    caretShown = 1;
    Invalidate();
    blink.Start(kBlinkPeriodMs);
}

void ZEdit::SelectWordAt(int32_t position) {
    SetCaretPos(position);
    // Both ends start at the clicked position and move outwards. In "ab cd" a double click at 4
    // gives anchor 3 and end 5, while the caret stays at 4. Where no word character touches the
    // position, the selection stays empty.
    anchor = selEnd = caret;
    while (anchor > 0 && IsWordCharacter((*text)[anchor - 1]))
        --anchor;
    while (selEnd < text->Length() && IsWordCharacter((*text)[selEnd]))
        ++selEnd;
    EnsureCaretVisible();
    Invalidate();
}

int32_t ZEdit::OnMouse(ZInputEvent& event) {
    // Event points use the same space as Origin, whereas GetPositionAt wants them relative to the
    // edit.
    const ZPoint local{event.point.x - Origin.x, event.point.y - Origin.y};
    const bool shift = (event.buttons & kModifierShift) != 0;
    switch (event.code) {
    case EventLeftDown:
        mouseDown = true;
        StartBlink();
        // Without Shift this also sets the anchor from which a following drag selects.
        MoveTail(GetPositionAt(local), shift);
        ZControl::OnEvent(event);
        return 1;
    case EventLeftUp:
        mouseDown = false;
        return ZControl::OnEvent(event);
    case EventMouseMove: {
        // If the button was released where the edit did not hear of it, the first move without the
        // button ends the drag.
        if (!mouseDown || !(event.buttons & kButtonLeft)) {
            mouseDown = false;
            return ZControl::OnEvent(event);
        }
        SetCaretPos(GetPositionAt(local));
        if (caret != selEnd) {
            selEnd = caret;
            Invalidate();
        }
        EnsureCaretVisible();
        return 1;
    }
    case EventLeftDoubleClick:
        SelectWordAt(GetPositionAt(local));
        return 1;
    // Claimed without action, since the menu opens on the release.
    case EventRightDown:
        return 1;
    case EventRightUp:
        ShowContextMenu();
        return 1;
    case EventMouseWheel:
        // The wheel is left to the base control when a modifier is held or the edit has a single
        // line.
        if (multiLine && !(event.buttons & kModifiers) && vScroll) return vScroll->DeliverEvent(event);
        return ZControl::OnEvent(event);
    default:
        return ZControl::OnEvent(event);
    }
}

int32_t ZEdit::OnEvent(ZInputEvent& event) {
    switch (event.code) {
    case EventChar:
        // Codes up to 31 are dropped here; tab and line break come in through OnKeyPress instead.
        // A rejected character still counts as handled.
        if (!readOnly && event.character > 31 && text->Length() < maxLength &&
            filter->Contains(event.character))
            InsertCharacter(event.character);
        return 1;
    case EventKeyDown:
        return OnKeyPress(event);
    case EventKeyUp:
        return OnKeyRelease(event);
    case EventFocusGained:
        StartBlink();
        return ZControl::OnEvent(event);
    case EventFocusLost:
        caretShown = 0;
        Invalidate();
        blink.Stop();
        // Ends a drag, so moves after the focus returns do not go on selecting.
        mouseDown = false;
        return ZControl::OnEvent(event);
    default:
        if (IsMouseEventCode(event.code)) return OnMouse(event);
        return ZControl::OnEvent(event);
    }
}

// --- Context menu ---

void ZEdit::ShowContextMenu() {
    // The former menu goes first, as only one is held at a time.
    if (contextMenu) contextMenu->CloseIfOpen();
    contextMenu.reset();
    struct Entry {
        const char* text;
        int32_t icon, value;
        bool present, enabled;
    };
    // An entry that is not present is left out, one that is not enabled is shown but cannot be
    // chosen. A read-only edit therefore offers only copying and selecting all.
    const Entry entries[] = {
        {"Copy", 63, 0, true, HasSelection()},     {"Paste", 64, 1, !readOnly, true},
        {"Cut", 13, 2, !readOnly, HasSelection()}, {"Clear", 50, 3, !readOnly, !text->IsEmpty()},
        {"Select all", 49, 4, true, true},
    };
    auto menu = std::make_unique<ZPopupMenu>(this, ZString());
    for (const Entry& e : entries) {
        if (!e.present) continue;
        auto item = std::make_unique<ZPopupMenuItem>(ZString::FromNarrow(e.text), e.icon, e.value, false);
        item->SetEnabled(e.enabled);
        menu->AddItem(std::move(item));
    }
    menu->OnClosedEvent().Connect(this, &ZEdit::OnContextMenuClosed);
    // The plain pointer is taken because the local owner is empty after the move. The member is
    // set before the menu is shown, so that the closed handler finds it.
    ZPopupMenu* shown = menu.get();
    contextMenu = std::move(menu);
    shown->ShowModeless();
}

ZPopupMenu* ZEdit::GetContextMenu() const {
    return static_cast<ZPopupMenu*>(contextMenu.get());
}

void ZEdit::OnContextMenuClosed(ZNotifyEventArgs& args) {
    ZPopupMenu* menu = GetContextMenu();
    // A closing posted by a menu that was replaced meanwhile says nothing.
    const ZControl* sender = menu;
    // A menu closed without a choice has no chosen entry or a negative result and runs nothing.
    if (!menu || args.sender != sender || !menu->chosenItem || menu->resultValue < 0) return;
    RunMenuCommand((int32_t)menu->resultValue);
}

void ZEdit::OnKeyButton(ZControlEventArgs& args) {
    (void)args;
    OpenKeyboard();
}

// --- The on-screen keyboard ---

ZOnScreenKeyboard* ZEdit::CreateKeyboard(ZControl* parent) {
    auto* keyboard = new ZOnScreenKeyboard(parent, ZString("Keyboard"), filter, multiLine);
    // This keyboard types straight into the edit, unlike the window of OpenKeyboard, which works
    // on a copy.
    keyboard->targetEdit = this;
    return keyboard;
}

void ZEdit::OpenKeyboard() {
    // Cleared first, because the old copy goes away with its window below and a closing still
    // pending must not read from it.
    keyboardEdit = nullptr;
    ZControl* root = Module ? Module->GetRootControl() : nullptr;
    if (!root) return;
    if (keyboardWindow) keyboardWindow->CloseIfOpen();
    keyboardWindow.reset();
    auto keyboard = std::make_unique<ZOnScreenKeyboard>(root, ZString("Keyboard"), filter, multiLine);
    keyboard->ControlType = kTypeWindow;

    keyboardEdit = new ZEdit(keyboard.get(), ZString("Edit"), *text, false);
    CopyStateTo(*keyboardEdit);
    // A multi-line copy takes a share of the window's height, a single-line one does not.
    keyboardEdit->LayoutRatio.y = multiLine ? 100 : 0;
    keyboard->editLayout->InsertControl(keyboardEdit);
    keyboard->targetEdit = keyboardEdit;

    auto* close = new ZButton(keyboard.get(), ZString("Close"), kStandardClose);
    close->flags.tabStop = false;
    keyboard->buttonLayout->InsertControl(close);

    keyboard->CreateWindow(this, ZString("Keyboard"), 1, ZPoint(), ZPoint{1, 1}, 0);
    keyboard->CaptionType = 0;
    // A popup: dragged by its background, closed (2) when another window
    // takes the focus, and no state file of its own.
    keyboard->flags.popup = true;
    keyboard->flags.dragNeedsStyleConsent = false;
    keyboard->flags.moveToScreenCentre = false;
    keyboard->flags.autoSaveState = false;
    // Over the edit, not below it: the window's own copy of the edit takes its place.
    keyboard->PositionNear(this, false);
    // The handler is connected and the window stored in its member before it is shown, since
    // OnKeyboardClosed compares the sender with that member.
    keyboard->OnClosedEvent().Connect(this, &ZEdit::OnKeyboardClosed);
    keyboardWindow = std::move(keyboard);
    keyboardEdit->SetFocus();
    keyboardWindow->ShowModeless();
}

void ZEdit::OnKeyboardClosed(ZNotifyEventArgs& args) {
    // Only the window open now hands its text back.
    if (!keyboardEdit || args.sender != keyboardWindow.get()) return;
    // Brings back caret and selection along with the text. Any closing of the window counts as
    // finished input, so the change event is posted and Enter is reported if somebody listens.
    keyboardEdit->CopyStateTo(*this);
    PostOnChange();
    if (OnEnter.HasHandlers()) {
        ZNotifyEventArgs enter;
        enter.sender = this;
        OnEnter.Post(&ZPendingEventQueue::Global(), enter);
    }
}

// --- Attributes, state and help ---

void ZEdit::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    if (HasEditKey(element, "wraplines")) SetWrapLines(element.GetAttribute().ToBool());
    if (HasEditKey(element, "readonly")) SetReadOnly(element.GetAttribute().ToBool());
    if (HasEditKey(element, "multiline")) multiLine = element.GetAttribute().ToBool();
    if (HasEditKey(element, "centertext")) centred = element.GetAttribute().ToBool();
    if (HasEditKey(element, "maxlength")) SetMaxLength(element.GetAttribute().ToInt());
    // Text comes before the cursor position, which is clamped to the text length and would be cut
    // short against the old text.
    if (HasEditKey(element, "text")) SetText(element.GetAttribute().ToString());
    if (HasEditKey(element, "cursorpos")) SetCaretPos(element.GetAttribute().ToInt());
    if (HasEditKey(element, "showchar")) {
        const ZString shown = element.GetAttribute().ToString();
        // Only the first character is used, and an empty value leaves the present one.
        if (!shown.IsEmpty()) maskChar = shown[0];
    }
    int32_t first = -1, last = -1;
    if (selEnd >= 0) GetSelection(first, last);
    int32_t newAnchor = first, newEnd = last;
    const bool start = HasEditKey(element, "selectionstart");
    if (start) newAnchor = element.GetAttribute().ToInt();
    const bool end = HasEditKey(element, "selectionend");
    if (end) newEnd = element.GetAttribute().ToInt();
    if (start || end) SetSelection(newAnchor, newEnd);
    if (HasEditKey(element, "filter")) {
        // Any word other than "int" and "float" allows all characters.
        const ZString kind = element.GetAttribute().ToString();
        if (kind.EqualsNoCase(ZString("int")))
            SetFilter(&IntegerCharacters);
        else if (kind.EqualsNoCase(ZString("float")))
            SetFilter(&NumberCharacters);
        else
            SetFilter(&AllCharacters);
    }
}

bool ZEdit::SaveState(ZXMLItem& element) {
    ZControl::SaveState(element);
    // Of the edit's own data only the text is stored, not caret, selection or settings.
    element.SetAttribute(EditKey("text"), ZVariant(*text));
    return true;
}

void ZEdit::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    // Assigned directly instead of through SetText, so caret and selection survive as far as they
    // fit the loaded text. Without the attribute the present text stays.
    if (HasEditKey(element, "text")) *text = element.GetAttribute().ToString();
    ClampToText();
    ZNotifyEventArgs args;
    args.sender = this;
    // Run at once and after the clamping, so listeners find the loaded text with valid indexes.
    OnStateLoaded().ExecuteImmediately(args);
}

void ZEdit::WriteHelp(ZXMLItem& element) {
    // Runs first so that the entries below replace the general ones; derived edits such as
    // ZComboEdit do the same with this method.
    ZControl::WriteHelp(element);
    element.SetAttribute(EditKey("controlname"), ZVariant(ZString("Edit")));
    element.SetAttribute(
        EditKey("control"),
        ZVariant(ZString("Edit control provides a standard way to specify any kind of text or "
                         "numeric string. It can have a limited length or a limited set of "
                         "allowed characters.")));
    static const char* const kItems[] = {
        "<control>Shift+arrows/Home/End</control> modifies selection.",
        "<control>Ctrl+C</control> copies the selected text to the system clipboard.",
        "<control>Ctrl+V</control> pastes text from the system clipboard replacing the selected text or "
        "inserting it at the current cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulation character. This combination is provided because "
        "the "
        "Tab key alone moves the keyboard focus to the next control.",
    };
    for (const char* item : kItems)
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString::FromNarrow(item)));
}
