// The edit control: typing, the key table, word jumps, vertical moves, key
// releases, the mouse, focus and the caret blink on the manual clock, the
// clipboard with the in-memory clipboard and its faults, the context-menu
// commands, attributes, state, help and the hand-over of settings; and the
// view: display lines at small wrap widths, the caret's line, the scroll
// bars, hit testing and what painting draws where. The box font makes every
// character 7 pixels wide and every line 12 high.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZScrollBar.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZClipboard.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"

namespace edittest {

using controltest::ControlTest;
using testsupport::N;
using testsupport::ParseXml;
using testsupport::Z;

// Expected columns, rectangles and page sizes below are multiples of these two values, so they
// have to agree with the font the fixture installs. A different font would break the hit tests,
// the wrap table and the painting tests together.
constexpr int32_t kAdvance = 7;
constexpr int32_t kLineHeight = 12;

// Counts the posted change and Enter events of an edit.
struct Heard : ZEventReceiver {
    // The counters are not reset, so within one test the counts add up over all its steps. The
    // table tests get a new receiver for each row instead.
    int32_t changes = 0, enters = 0;
    void OnChange(ZNotifyEventArgs&) { ++changes; }
    void OnEnter(ZNotifyEventArgs&) { ++enters; }
    // Enter is connected only on request, because a handler on OnEnter changes how a single-line
    // edit answers the key: with one it consumes Enter, without one it leaves the key to the
    // control base.
    void Watch(ZEdit* edit, bool enter = false) {
        edit->OnChange().Connect(this, &Heard::OnChange);
        if (enter) edit->OnEnter.Connect(this, &Heard::OnEnter);
    }
};

// An edit whose text area is a fixed rectangle, so that wraps and hit tests
// do not depend on the scroll bars' room.
class AreaEdit : public ZEdit {
public:
    // While the ZEdit constructor runs, the override of GetTextArea is not yet in effect and the
    // member area is not yet set, so the fixed rectangle counts only once construction is
    // complete.
    AreaEdit(ZControl* parent, const ZString& text, ZRect area)
        : ZEdit(parent, ZString("Edit"), text, false), area(area) {}
    // The client rectangle passed in is ignored. Its size, and with it the 200 x 60 minimum set in
    // AddArea, has no influence on the wrap width or on the number of lines in a page.
    ZRect GetTextArea(const ZRect&) override { return area; }
    ZRect area;
};

// Tests reach the edit in two ways. Press, Release and Char hand an event straight to OnEvent,
// which returns the edit's own answer; Input() goes through the window system with real positions.
// Change and Enter events are only posted, so a count is meaningful after RunPosted and not
// before.
class Edits : public ControlTest {
protected:
    // With no service set, the clipboard functions work on the in-memory clipboard. That object is
    // shared between tests, so its text and both faults are reset here; otherwise a test that
    // stopped halfway through a fault would upset the next one.
    void SetUp() override {
        ControlTest::SetUp();
        previous = SetClipboardService(nullptr);
        GetMemoryClipboard().Clear();
        GetMemoryClipboard().setFault = GetMemoryClipboard().getFault = ZMemoryClipboard::kNoFault;
    }
    // The earlier clipboard service goes back before the base fixture takes its own state down, in
    // the reverse order of SetUp.
    void TearDown() override {
        SetClipboardService(previous);
        ControlTest::TearDown();
    }

    // An edit in the window's layout, 200 x 20 (multi-line: 200 x 60).
    ZEdit* Add(const char* text, bool multi = false, bool keyboard = false) {
        // The edit gets the window as its parent, and the tests do not free it themselves, except
        // the one that deletes an edit under its open menu.
        auto* e = new ZEdit(window.get(), N("Edit"), Z(text), keyboard);
        e->SetMultiLine(multi);
        e->MinClientSize = ZPoint{200, multi ? 60 : 20};
        e->LayoutRatio = ZPoint{0, 0};
        window->Layouts.back()->InsertControl(e);
        return e;
    }
    // A window holding only a new shown edit, whose changes (and, when
    // asked, Enter presses) the receiver hears.
    ZEdit* Fresh(const char* text, bool multi, Heard& heard, bool enter = false) {
        // Clearing the window first gives each table row an edit with default settings, so nothing
        // set by one row reaches the next. A pointer returned by an earlier call must not be used
        // after this one. The receiver is connected last, when the edit is already built and
        // shown.
        ClearWindow();
        ZEdit* e = Add(text, multi);
        Show();
        heard.Watch(e, enter);
        return e;
    }
    // Always multi-line. The caller still has to call Show, and may turn wrapping off before that,
    // as the test of the vertical moves does.
    AreaEdit* AddArea(const char* text, ZRect area) {
        auto* e = new AreaEdit(window.get(), Z(text), area);
        e->SetMultiLine(true);
        e->MinClientSize = ZPoint{200, 60};
        window->Layouts.back()->InsertControl(e);
        return e;
    }
    // Calling OnEvent directly bypasses the window's focus handling, so the edit needs no focus,
    // and the return value is the edit's own: 1 when it consumed the key.
    static int32_t KeyTo(ZEdit* e, int32_t code, int32_t key, uint8_t mods = 0) {
        ZInputEvent event;
        event.target = e;
        event.code = code;
        event.key = key;
        event.buttons = mods;
        return e->OnEvent(event);
    }
    static int32_t Press(ZEdit* e, int32_t key, uint8_t mods = 0) {
        return KeyTo(e, EventKeyDown, key, mods);
    }
    static int32_t Release(ZEdit* e, int32_t key, uint8_t mods = 0) {
        return KeyTo(e, EventKeyUp, key, mods);
    }
    // A typed character is an event of its own, separate from the key going down. This is why a
    // plain 'A' sent with Press is consumed but inserts nothing, while Char inserts text.
    static int32_t Char(ZEdit* e, ZChar ch) {
        ZInputEvent event;
        event.target = e;
        event.code = EventChar;
        event.character = ch;
        return e->OnEvent(event);
    }
    // What the control base answers to the key event: the rows marked 0
    // hand the event on to it.
    int32_t BaseAnswer(int32_t code, int32_t key, uint8_t mods) {
        // The call names ZControl::OnEvent explicitly, so virtual dispatch is bypassed and the
        // answer is that of the base class. The probe sits in the same window as the edit and is
        // gone when the function returns.
        ZGenericControl probe(window.get(), N("Probe"));
        ZInputEvent event;
        event.target = &probe;
        event.code = code;
        event.key = key;
        event.buttons = mods;
        return probe.ZControl::OnEvent(event);
    }
    static std::string Text(const ZEdit* e) { return e->GetText().ToStdString(); }
    // Writes each line as start+length, separated by spaces. For "ab" and "cd" with a line feed
    // between them the result is "0+2 3+2": the line feed at index 2 belongs to neither line.
    static std::string Lines(const ZEdit* e) {
        std::string out;
        for (const ZEdit::Line& l : e->GetLines())
            out += (out.empty() ? "" : " ") + std::to_string(l.start) + "+" + std::to_string(l.length);
        return out;
    }

    // Holds the clipboard service from SetUp until TearDown hands it back.
    ZClipboardService* previous = nullptr;
};

// --- Typing ---

TEST_F(Edits, TypingInsertsWhatTheFilterAndTheLengthAllow) {
    // A selection runs from anchor up to but not including selEnd, and selEnd -1 means that
    // nothing is selected. In "over a selection" the range 1 to 3 covers "bc", so typing x turns
    // "abcd" into "axd" and leaves the caret at 2, behind the new character.
    struct Case {
        const char* name;
        const char* text;
        int32_t caret, anchor, selEnd, maxLength;
        const ZCharSet* filter;
        bool readOnly;
        ZChar typed;
        const char* expected;
        int32_t caretAfter, changes;
    };
    // The filter judges single characters and not the resulting number, which is why '-' is
    // accepted after "12". Character 31 is the last one below the space and is dropped even though
    // the filter lets all characters through.
    const Case cases[] = {
        {"at the caret", "abcd", 2, 2, -1, ZEdit::kToTheEnd, &AllCharacters, false, 'x', "abxcd", 3, 1},
        {"over a selection", "abcd", 1, 1, 3, ZEdit::kToTheEnd, &AllCharacters, false, 'x', "axd", 2, 1},
        {"control characters dropped", "ab", 2, 2, -1, ZEdit::kToTheEnd, &AllCharacters, false, 31, "ab", 2,
         0},
        {"the filter refuses", "12", 2, 2, -1, ZEdit::kToTheEnd, &IntegerCharacters, false, 'a', "12", 2, 0},
        {"the filter accepts", "12", 2, 2, -1, ZEdit::kToTheEnd, &IntegerCharacters, false, '-', "12-", 3, 1},
        {"read-only", "ab", 1, 1, -1, ZEdit::kToTheEnd, &AllCharacters, true, 'x', "ab", 1, 0},
        {"full", "abc", 3, 3, -1, 3, &AllCharacters, false, 'x', "abc", 3, 0},
        // The length is tested before the selection goes.
        {"full with a selection", "abc", 0, 0, 2, 3, &AllCharacters, false, 'x', "abc", 0, 0},
        {"room left", "ab", 2, 2, -1, 3, &AllCharacters, false, 'x', "abx", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        ZEdit* e = Fresh(c.text, false, heard);
        // The maximum is set on an edit that already holds its text, and SetMaxLength cuts a
        // longer text. Rows therefore need a text no longer than their maximum, or they would test
        // something other than what they show.
        e->SetMaxLength(c.maxLength);
        e->SetFilter(c.filter);
        e->SetReadOnly(c.readOnly);
        e->SetCaretPos(c.caret);
        e->SetSelection(c.anchor, c.selEnd);
        EXPECT_EQ(Char(e, c.typed), 1); // always consumed
        RunPosted();
        EXPECT_EQ(Text(e), c.expected);
        EXPECT_EQ(e->caret, c.caretAfter);
        EXPECT_EQ(heard.changes, c.changes);
    }
}

// The maximum limits typing but not SetText. Six characters stay although the maximum is 3, and x
// is refused because the text is already over the limit. Only a later SetMaxLength(2) shortens the
// text, and the caret then drops from 6 to 2.
TEST_F(Edits, ALongerTextFromSetTextStaysWholeAndRefusesTyping) {
    ZEdit* e = Add("");
    e->SetMaxLength(3);
    e->SetText(N("abcdef"));
    EXPECT_EQ(Text(e), "abcdef");
    e->SetCaretPos(6);
    Char(e, 'x');
    EXPECT_EQ(Text(e), "abcdef");
    // A smaller maximum cuts the text.
    e->SetMaxLength(2);
    EXPECT_EQ(Text(e), "ab");
    EXPECT_EQ(e->caret, 2);
}

// The old caret 5 lies beyond "ab" and is clamped to 2. The anchor was 1, which would still fit,
// yet it moves to the caret as well, so that no part of the old selection survives.
TEST_F(Edits, SetTextClampsTheCaretClearsTheSelectionAndPostsNothing) {
    ZEdit* e = Add("abcdef");
    Heard heard;
    heard.Watch(e);
    e->SetCaretPos(5);
    e->SetSelection(1, 4);
    e->SetText(N("ab"));
    // Events are queued, so without this call the zero count below would hold even if SetText had
    // posted a change.
    RunPosted();
    EXPECT_EQ(e->caret, 2);
    EXPECT_EQ(e->selEnd, -1);
    EXPECT_EQ(e->anchor, 2);
    EXPECT_EQ(heard.changes, 0);
}

// --- Keys ---

TEST_F(Edits, TheKeyTable) {
    // In the column consumed, 0 does not mean that OnEvent returns 0. It means that the edit
    // passes the key on, and the result must then equal what the control base answers.
    struct Case {
        const char* name;
        const char* text;
        bool multi, readOnly;
        int32_t caret, anchor, selEnd;
        int32_t key;
        uint8_t mods;
        const char* expected;
        int32_t caretAfter, anchorAfter, selEndAfter;
        int32_t consumed, changes;
    };
    constexpr uint8_t S = kModifierShift, C = kModifierCtrl, A = kModifierAlt;
    // The anchor stays put while selEnd follows the caret, so selEnd may be the smaller of the
    // two: Shift+Home from 2 gives anchor 2 and selEnd 0. Left and Right with a selection move to
    // its lower or upper end whatever its direction, so anchor 3 with selEnd 1 sends Right to 3.
    // Backspace and Delete post a change even when there is nothing to remove.
    const Case cases[] = {
        {"Backspace", "abc", false, false, 2, 2, -1, kKeyBack, 0, "ac", 1, 1, -1, 1, 1},
        {"Backspace at 0 still posts", "abc", false, false, 0, 0, -1, kKeyBack, 0, "abc", 0, 0, -1, 1, 1},
        {"Backspace over a selection", "abcd", false, false, 3, 1, 3, kKeyBack, 0, "ad", 1, 1, -1, 1, 1},
        {"Backspace read-only", "abc", false, true, 2, 2, -1, kKeyBack, 0, "abc", 2, 2, -1, 0, 0},
        {"Delete", "abc", false, false, 1, 1, -1, kKeyDelete, 0, "ac", 1, 1, -1, 1, 1},
        {"Delete at the end", "abc", false, false, 3, 3, -1, kKeyDelete, 0, "abc", 3, 3, -1, 1, 1},
        {"Delete over a selection", "abcd", false, false, 0, 0, 2, kKeyDelete, 0, "cd", 0, 0, -1, 1, 1},
        {"Ctrl+Tab inserts a tab", "ab", false, false, 1, 1, -1, kKeyTab, C, "a\tb", 2, 2, -1, 1, 1},
        {"Tab moves on", "ab", false, false, 1, 1, -1, kKeyTab, 0, "ab", 1, 1, -1, 0, 0},
        {"Enter in a multi-line edit", "ab", true, false, 1, 1, -1, kKeyReturn, 0, "a\nb", 2, 2, -1, 1, 1},
        {"Enter without handlers", "ab", false, false, 1, 1, -1, kKeyReturn, 0, "ab", 1, 1, -1, 0, 0},
        {"Up in a single-line edit", "ab", false, false, 1, 1, -1, kKeyUp, 0, "ab", 1, 1, -1, 0, 0},
        {"Home", "abc", false, false, 2, 2, -1, kKeyHome, 0, "abc", 0, 0, -1, 1, 0},
        {"Shift+Home", "abc", false, false, 2, 2, -1, kKeyHome, S, "abc", 0, 2, 0, 1, 0},
        {"End", "abc", false, false, 1, 1, -1, kKeyEnd, 0, "abc", 3, 3, -1, 1, 0},
        {"Left", "abc", false, false, 2, 2, -1, kKeyLeft, 0, "abc", 1, 1, -1, 1, 0},
        {"Left at 0", "abc", false, false, 0, 0, -1, kKeyLeft, 0, "abc", 0, 0, -1, 1, 0},
        {"Shift+Left", "abc", false, false, 2, 2, -1, kKeyLeft, S, "abc", 1, 2, 1, 1, 0},
        {"Left ends a selection at its start", "abcd", false, false, 3, 1, 3, kKeyLeft, 0, "abcd", 1, 1, -1,
         1, 0},
        {"Right ends a selection at its end", "abcd", false, false, 1, 3, 1, kKeyRight, 0, "abcd", 3, 3, -1,
         1, 0},
        {"Right at the end", "abc", false, false, 3, 3, -1, kKeyRight, 0, "abc", 3, 3, -1, 1, 0},
        {"Ctrl+A", "abc", false, false, 1, 1, -1, 'A', C, "abc", 3, 0, 3, 1, 0},
        {"Ctrl+Shift+A does nothing", "abc", false, false, 1, 1, -1, 'A', C | S, "abc", 1, 1, -1, 1, 0},
        {"A alone does nothing", "abc", false, false, 1, 1, -1, 'A', 0, "abc", 1, 1, -1, 1, 0},
        {"Ctrl+Alt+V does nothing", "abc", false, false, 1, 1, -1, 'V', C | A, "abc", 1, 1, -1, 1, 0},
        {"another key", "abc", false, false, 1, 1, -1, 'Q', 0, "abc", 1, 1, -1, 1, 0},
        {"another key read-only", "abc", false, true, 1, 1, -1, 'Q', 0, "abc", 1, 1, -1, 0, 0},
        {"arrows read-only", "abc", false, true, 1, 1, -1, kKeyRight, 0, "abc", 2, 2, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        ZEdit* e = Fresh(c.text, c.multi, heard);
        e->SetReadOnly(c.readOnly);
        e->SetCaretPos(c.caret);
        e->SetSelection(c.anchor, c.selEnd);
        // The base is asked before the edit sees the key, and with the same code, key and
        // modifiers, so both answers refer to the same event.
        const int32_t expected = c.consumed ? 1 : BaseAnswer(EventKeyDown, c.key, c.mods);
        EXPECT_EQ(Press(e, c.key, c.mods), expected);
        RunPosted();
        EXPECT_EQ(Text(e), c.expected);
        EXPECT_EQ(e->caret, c.caretAfter);
        EXPECT_EQ(e->anchor, c.anchorAfter);
        EXPECT_EQ(e->selEnd, c.selEndAfter);
        EXPECT_EQ(heard.changes, c.changes);
    }
}

// Both the press and the release are consumed when a handler is connected, but only the press
// posts, so one stroke counts as one Enter. Once the edit is read-only the key is not consumed and
// the count stays at 1.
TEST_F(Edits, EnterPostsOnEnterOnlyInASingleLineEditWithHandlers) {
    ZEdit* e = Add("ab");
    Show();
    Heard heard;
    heard.Watch(e, true);
    EXPECT_EQ(Press(e, kKeyReturn), 1);
    EXPECT_EQ(Release(e, kKeyReturn), 1);
    RunPosted();
    EXPECT_EQ(heard.enters, 1);
    EXPECT_EQ(heard.changes, 0);
    e->SetReadOnly(true);
    EXPECT_EQ(Press(e, kKeyReturn), 0);
    RunPosted();
    EXPECT_EQ(heard.enters, 1);
}

// Ctrl+Left goes to the start of the word before the caret, but from directly behind a space it
// moves just one character when another space precedes: from 4 to 3 in "ab  cd". Ctrl+Right runs
// to the next space or tab, so 0 goes to 2 in "ab cd"; starting on that space it skips it and
// reaches the end, 5. An empty text leaves the caret at 0.
TEST_F(Edits, WordJumps) {
    struct Case {
        const char* text;
        int32_t from;
        int32_t key;
        int32_t to;
    };
    const Case cases[] = {
        {"ab  cd", 4, kKeyLeft, 3}, {"ab cd", 5, kKeyLeft, 3}, {"ab cd", 0, kKeyRight, 2},
        {"ab cd", 2, kKeyRight, 5}, {"ab cd", 1, kKeyLeft, 0}, {"abc", 3, kKeyLeft, 0},
        {"", 0, kKeyRight, 0},      {"a\tb", 0, kKeyRight, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        ClearWindow();
        ZEdit* e = Add(c.text);
        Show();
        e->SetCaretPos(c.from);
        // An end of -1 with the start at the caret leaves nothing selected, so the jump starts
        // from a plain caret.
        e->SetSelection(c.from, -1);
        Press(e, c.key, kModifierCtrl);
        EXPECT_EQ(e->caret, c.to);
    }
}

// Unlike Ctrl+A, which moves the caret to the end, the menu command leaves it at 2. The following
// Shift+Right moves the caret to 3 and makes that the new selEnd while the anchor stays 0, so the
// selection shrinks from the whole text to "abc".
TEST_F(Edits, SelectAllFromTheMenuKeepsTheCaretAndShiftRightSelectsFromTheStart) {
    ZEdit* e = Add("abcdef");
    Show();
    e->SetCaretPos(2);
    e->SetSelection(2, -1);
    e->RunMenuCommand(4);
    EXPECT_EQ(e->caret, 2);
    EXPECT_EQ(e->anchor, 0);
    EXPECT_EQ(e->selEnd, ZEdit::kToTheEnd);
    int32_t first, last;
    // GetSelection reports the first and the last selected index, both inclusive, and resolves
    // kToTheEnd: for six characters the last is 5, whereas selEnd is an exclusive end.
    e->GetSelection(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
    Press(e, kKeyRight, kModifierShift);
    EXPECT_EQ(e->anchor, 0);
    EXPECT_EQ(e->selEnd, 3);
}

TEST_F(Edits, VerticalMovesKeepTheCaretsOffset) {
    // Lines of a multi-line edit without wrapping: "abcdef", "ab", "abcd", "", "abcdefgh".
    AreaEdit* e = AddArea("abcdef\nab\nabcd\n\nabcdefgh", ZRect{0, 0, 199, 2 * kLineHeight - 1});
    // Wrapping is off so that the lines depend on the line feeds alone. The area covers pixel rows
    // 0 to 23, which is 24 rows or exactly two lines of 12, and so a page is two lines.
    e->SetWrapLines(false);
    Show();
    // The positions in the table are absolute indexes into the text and make sense only with these
    // line starts, hence an ASSERT that ends the test on a mismatch.
    ASSERT_EQ(Lines(e), "0+6 7+2 10+4 15+0 16+8");
    EXPECT_EQ(e->pageLines, 2);
    struct Case {
        const char* name;
        int32_t from, key;
        uint8_t mods;
        int32_t to;
    };
    // A vertical move keeps the offset from the line's start and cuts it to the length of the
    // target line. Position 5 is offset 5 of the first line; the second line starts at 7 and has
    // two characters, so Down lands on 7 + 2 = 9. Page Down from 2 goes two lines on, to 10 + 2 =
    // 12; from 12 it stops at the last line, 16 + 2 = 18.
    const Case cases[] = {
        {"Up on the first line", 3, kKeyUp, 0, 3},
        {"Down to a shorter line", 5, kKeyDown, 0, 9},
        {"Down keeps the offset", 1, kKeyDown, 0, 8},
        {"Up from the third line", 13, kKeyUp, 0, 9},
        {"Down on the last line", 18, kKeyDown, 0, 18},
        {"Page Down by two lines", 2, kKeyNext, 0, 12},
        {"Page Down stops at the last line", 12, kKeyNext, 0, 18},
        {"Page Up stops at the first line", 8, kKeyPrior, 0, 1},
        {"Home goes to the line's start", 12, kKeyHome, 0, 10},
        {"End goes to the line's end", 11, kKeyEnd, 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one edit, so the caret and the anchor are set again each time. The first
        // visible line is not reset and carries over between rows.
        e->SetCaretPos(c.from);
        e->SetSelection(c.from, -1);
        // A move that cannot go further, such as Up on the first line, still consumes the key, so
        // it does not reach the control base.
        EXPECT_EQ(Press(e, c.key, c.mods), 1);
        EXPECT_EQ(e->caret, c.to);
    }
    // Shift extends; the caret line stays in view.
    e->SetCaretPos(1);
    e->SetSelection(1, -1);
    e->firstLine = 0;
    Press(e, kKeyDown, kModifierShift);
    Press(e, kKeyDown, kModifierShift);
    EXPECT_EQ(e->caret, 11);
    EXPECT_EQ(e->anchor, 1);
    EXPECT_EQ(e->selEnd, 11);
    EXPECT_EQ(e->firstLine, 1);
    // Read-only edits still move.
    e->SetReadOnly(true);
    EXPECT_EQ(Press(e, kKeyUp), 1);
    EXPECT_EQ(e->caret, 8);
}

// A release follows the same division as the press in most rows: Enter without a handler, Escape
// and Up of a single-line edit go to the control base, as do the keys of a read-only edit. Other
// keys stop at the edit, including 'Q', which it does nothing with.
TEST_F(Edits, KeyReleases) {
    struct Case {
        const char* name;
        bool multi, readOnly, enterHandler;
        int32_t key;
        int32_t consumed;
    };
    const Case cases[] = {
        {"Enter single-line", false, false, false, kKeyReturn, 0},
        {"Enter with a handler", false, false, true, kKeyReturn, 1},
        {"Enter multi-line", true, false, false, kKeyReturn, 1},
        {"Escape", false, false, false, kKeyEscape, 0},
        {"Up single-line", false, false, false, kKeyUp, 0},
        {"Down multi-line", true, false, false, kKeyDown, 1},
        {"another key", false, false, false, 'Q', 1},
        {"read-only", true, true, false, 'Q', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        ZEdit* e = Fresh("ab", c.multi, heard, c.enterHandler);
        e->SetReadOnly(c.readOnly);
        const int32_t expected = c.consumed ? 1 : BaseAnswer(EventKeyUp, c.key, 0);
        EXPECT_EQ(Release(e, c.key), expected);
    }
}

// --- Mouse, focus and the blink ---

TEST_F(Edits, ClicksPlaceTheCaretAndShiftClicksAndDragsSelect) {
    ZEdit* e = Add("abcdefgh");
    Show();
    const ZRect area = e->GetTextArea(e->ClientRect);
    // Converts a column into a window position. Hit testing rounds down, so any offset from 0 to 6
    // within a character gives its column; 3 keeps well away from both edges. In the same way 5
    // lies inside the 12 pixels of the line.
    auto at = [&](int32_t column) {
        return ZPoint{e->Origin.x + area.left + column * kAdvance + 3, e->Origin.y + area.top + 5};
    };
    auto input = Input();
    input.Click(at(3));
    EXPECT_EQ(e->caret, 3);
    EXPECT_EQ(e->selEnd, -1);
    // A click with Shift keeps the anchor that the plain click left at 3 and moves only the end.
    // The drag below starts with a press of its own, which sets a new anchor at 1 instead of
    // extending this selection.
    input.Click(at(5), kModifierShift);
    EXPECT_EQ(e->anchor, 3);
    EXPECT_EQ(e->selEnd, 5);
    input.Drag(at(1), at(6));
    EXPECT_EQ(e->anchor, 1);
    EXPECT_EQ(e->selEnd, 6);
    EXPECT_EQ(e->caret, 6);
    // Moves without the button pressed on the edit select nothing.
    input.MoveTo(at(2));
    EXPECT_EQ(e->selEnd, 6);
}

// Clicks leave the caret of a centred edit alone, but the keyboard still works: End moves it from
// 2 to 8.
TEST_F(Edits, ACentredEditNeverMovesTheCaretOnAClick) {
    ZEdit* e = Add("abcdefgh");
    e->centred = true;
    Show();
    e->SetCaretPos(2);
    Input().Click(testsupport::CentreOf(e));
    EXPECT_EQ(e->caret, 2);
    Press(e, kKeyEnd);
    EXPECT_EQ(e->caret, 8);
}

TEST_F(Edits, DoubleClicksSelectTheWordAccentsIncluded) {
    ZEdit* e = Add("");
    // The accented letter takes two bytes in the source and one position in the edit, so "caf",
    // the accent, "s9" fill positions 3 to 8 and the selection ends at 9. A letter from a to f
    // must not directly follow the second escape, because C++ would read it as a further hex
    // digit.
    e->SetText(Z("ab caf\xC3\xA9s9 x"));
    Show();
    const ZRect area = e->GetTextArea(e->ClientRect);
    // Points into column 5, the f. The double click selects the whole word, digit included, but
    // the caret stays at the clicked position and does not go to the end of the selection.
    const ZPoint p{e->Origin.x + area.left + 5 * kAdvance + 2, e->Origin.y + area.top + 5};
    Input().DoubleClick(p);
    EXPECT_EQ(e->anchor, 3);
    EXPECT_EQ(e->selEnd, 9);
    EXPECT_EQ(e->caret, 5);
}

TEST_F(Edits, FocusStartsTheBlinkOfTwoHundredMillisecondsAndLosingItStopsIt) {
    ZEdit* e = Add("ab");
    Show();
    e->SetFocus();
    EXPECT_EQ(e->caretShown, 1);
    // Advancing the manual clock and handling the messages are separate steps, and both are needed
    // before a tick can take effect. At 199 ms the caret is still shown; one more millisecond
    // completes the period and hides it.
    headless->AdvanceTime(199);
    headless->ProcessPendingMessages();
    EXPECT_EQ(e->caretShown, 1);
    headless->AdvanceTime(1);
    headless->ProcessPendingMessages();
    EXPECT_EQ(e->caretShown, 0);
    headless->AdvanceTime(200);
    headless->ProcessPendingMessages();
    EXPECT_EQ(e->caretShown, 1);
    // The window's focus is taken away by hand before the event is sent, so the edit no longer
    // finds itself focused when it hears of the loss.
    window->EditWindowFields().FocusedControl = nullptr;
    ZInputEvent lost;
    lost.code = EventFocusLost;
    e->OnEvent(lost);
    EXPECT_EQ(e->caretShown, 0);
    // This is five full periods. If the timer still ran and toggled each time, an odd number of
    // toggles would leave the caret shown.
    headless->AdvanceTime(1000);
    headless->ProcessPendingMessages();
    EXPECT_EQ(e->caretShown, 0);
}

// --- Clipboard ---

TEST_F(Edits, CopyPutsTheSelectedCharactersNeverTheMask) {
    ZEdit* e = Add("secret");
    e->maskChar = '#';
    Show();
    // The range 1 to 4 covers the characters at 1, 2 and 3, hence "ecr". The mask changes what is
    // displayed and not what is copied.
    e->SetSelection(1, 4);
    Press(e, 'C', kModifierCtrl);
    EXPECT_EQ(GetClipboardText().ToStdString(), "ecr");
    // Nothing selected: the clipboard stays.
    e->SetSelection(1, -1);
    e->CopyToClipboard();
    EXPECT_EQ(GetClipboardText().ToStdString(), "ecr");
}

TEST_F(Edits, PasteTable) {
    // The selection is removed before the room is measured, the opposite of typing. In "full over
    // a selection" the text "abcd" loses "bc", which leaves two characters and room for two more
    // under the maximum of 4, so "xyz" is cut to "xy" and the result is "axyd".
    struct Case {
        const char* name;
        const char* text;
        bool multi;
        int32_t caret, anchor, selEnd, maxLength;
        const ZCharSet* filter;
        const char* pasted;
        const char* expected;
        int32_t caretAfter, changes;
    };
    const ZCharSet* all = &AllCharacters;
    const Case cases[] = {
        {"at the caret", "ad", false, 1, 1, -1, ZEdit::kToTheEnd, all, "bc", "abcd", 3, 1},
        {"line feeds become spaces", "", false, 0, 0, -1, ZEdit::kToTheEnd, all, "a\nb", "a b", 3, 1},
        {"CR LF arrives as a line feed", "", true, 0, 0, -1, ZEdit::kToTheEnd, all, "a\r\nb", "a\nb", 3, 1},
        {"over a selection", "abcd", false, 0, 1, 3, ZEdit::kToTheEnd, all, "x", "axd", 2, 1},
        {"filtered", "", false, 0, 0, -1, ZEdit::kToTheEnd, &IntegerCharacters, "1a2-b", "12-", 3, 1},
        {"cut to the room", "ab", false, 2, 2, -1, 4, all, "cdef", "abcd", 4, 1},
        {"full, no selection", "abcd", false, 4, 4, -1, 4, all, "x", "abcd", 4, 0},
        {"full over a selection", "abcd", false, 0, 1, 3, 4, all, "xyz", "axyd", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        ZEdit* e = Fresh(c.text, c.multi, heard);
        e->SetMaxLength(c.maxLength);
        e->SetFilter(c.filter);
        // The caret may lie outside the selection. In the rows where it is 0 and the selection
        // starts at 1, the text goes in at the selection and the caret ends up behind it: 1 + 1 =
        // 2 for "x".
        e->SetCaretPos(c.caret);
        e->SetSelection(c.anchor, c.selEnd);
        SetClipboardText(Z(c.pasted));
        EXPECT_EQ(Press(e, 'V', kModifierCtrl), 1);
        RunPosted();
        EXPECT_EQ(Text(e), c.expected);
        EXPECT_EQ(e->caret, c.caretAfter);
        EXPECT_EQ(e->selEnd, -1);
        EXPECT_EQ(heard.changes, c.changes);
    }
}

TEST_F(Edits, PastingIntoAFullEditWhoseSelectionGoesStillTellsTheOwner) {
    // The selection leaves room only for nothing: the filter drops all of the pasted text.
    ZEdit* e = Add("abcd");
    Show();
    Heard heard;
    heard.Watch(e);
    e->SetMaxLength(2);
    EXPECT_EQ(Text(e), "ab");
    // The text has to be set again after the maximum, since SetMaxLength cut it to "ab". Removing
    // "b" from "abcd" then leaves three characters, still more than the maximum of 2, so there is
    // no room for x. The text has changed all the same, and one change is posted.
    e->SetText(N("abcd")); // longer than the maximum, as SetText allows
    e->SetSelection(1, 2);
    SetClipboardText(N("x"));
    e->PasteFromClipboard();
    RunPosted();
    EXPECT_EQ(Text(e), "acd");
    EXPECT_EQ(heard.changes, 1);
}

TEST_F(Edits, ClipboardFaultsShowTheirMessageAndChangeNothing) {
    // The message depends on the direction as well as on the fault: when opening fails, a copy
    // reports "opening" where a paste reports "accessing".
    struct Case {
        ZMemoryClipboard::Fault fault;
        const char* pasteMessage;
        const char* copyMessage;
    };
    const Case cases[] = {
        {ZMemoryClipboard::kOpenFails, "Error accessing system clipboard. The clipboard is in use.",
         "Error opening system clipboard. The clipboard is in use."},
        {ZMemoryClipboard::kAccessFails, "Error accessing system clipboard. The clipboard is in use.",
         "Error accessing system clipboard. The clipboard is in use."},
        {ZMemoryClipboard::kMemoryFails, "System memory error occurred. The clipboard is in use.",
         "System memory error occurred. The clipboard is in use."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasteMessage);
        Heard heard;
        ZEdit* e = Fresh("abcd", false, heard);
        SetClipboardText(N("x"));
        std::vector<std::string> shown;
        testsupport::ModalAnswerer answerer(*headless);
        // One answer is queued for the paste and one for the copy, both before the first message
        // box can appear. Done() at the end proves that exactly these two were used up.
        for (int32_t i = 0; i < 2; ++i)
            answerer
                .Then("Error",
                      [&](ZHeadlessWindowSystem&, ZControl* w) {
                          auto* box = dynamic_cast<ZMessageBox*>(w);
                          // An ASSERT inside a lambda returns from the lambda only and not from
                          // the test, but that is enough to keep the null pointer from being used
                          // in the lines below it.
                          ASSERT_NE(box, nullptr);
                          EXPECT_EQ(box->GetTitle().ToStdString(), "Error");
                          shown.push_back(ZCaptions::GetText(box->textStatic->GetCaption()).ToStdString());
                      })
                .Click("Error", "Button0");
        // The fault strikes while the clipboard is being read, before the selection is touched,
        // which is why the text and the selection end at 3 stay as they were.
        GetMemoryClipboard().getFault = c.fault;
        e->SetSelection(1, 3);
        e->PasteFromClipboard();
        RunPosted();
        EXPECT_EQ(Text(e), "abcd");
        EXPECT_EQ(e->selEnd, 3);
        EXPECT_EQ(heard.changes, 0);
        // Only one direction fails at a time, so the second message comes from the copy alone. The
        // fault for writing must be cleared as well before the next test step, and the one for
        // reading has to be off for the "x" to be read back.
        GetMemoryClipboard().getFault = ZMemoryClipboard::kNoFault;
        GetMemoryClipboard().setFault = c.fault;
        e->CopyToClipboard();
        GetMemoryClipboard().setFault = ZMemoryClipboard::kNoFault;
        EXPECT_EQ(GetClipboardText().ToStdString(), "x");
        EXPECT_TRUE(answerer.Done());
        EXPECT_EQ(shown, (std::vector<std::string>{c.pasteMessage, c.copyMessage}));
    }
}

// The numbers are the result values of the menu entries. Cutting puts "bc" on the clipboard,
// clearing removes the remaining text without touching it, and so the paste brings "bc" back. A
// value that belongs to no entry, such as -1, changes nothing.
TEST_F(Edits, MenuCommandsCutAndClear) {
    ZEdit* e = Add("abcdef");
    Show();
    Heard heard;
    heard.Watch(e);
    e->SetSelection(1, 3);
    e->RunMenuCommand(2);
    RunPosted();
    EXPECT_EQ(Text(e), "adef");
    EXPECT_EQ(GetClipboardText().ToStdString(), "bc");
    EXPECT_EQ(heard.changes, 1);
    e->RunMenuCommand(3);
    RunPosted();
    EXPECT_EQ(Text(e), "");
    EXPECT_EQ(heard.changes, 2);
    e->RunMenuCommand(1);
    RunPosted();
    EXPECT_EQ(Text(e), "bc");
    e->RunMenuCommand(-1);
    EXPECT_EQ(Text(e), "bc");
}

// --- The context menu of a right click ---

// Right-clicks the edit a while after the last window was hidden (input
// right after a hide is dropped); the menu it showed.
ZPopupMenu* RightClickMenu(ZHeadlessWindowSystem& system, ZControl* window, ZEdit* e) {
    // Only the manual clock moves, so the pause costs no real time.
    system.AdvanceTime(500);
    testsupport::TestInput(system, window).RightClick(testsupport::CentreOf(e));
    // The menu belongs to the edit. The pointer is good until the next right click on the same
    // edit or until the edit is deleted.
    return e->GetContextMenu();
}

// Clicks a menu's entry a while after the right click (which deleted the
// last menu, a hide too); the closed event's command posts its change,
// hence the second run.
void ClickEntry(ZHeadlessWindowSystem& system, ZPopupMenu* menu, int32_t index) {
    system.AdvanceTime(500);
    // The entry's rectangle is relative to the menu, so the menu's origin is added to reach its
    // middle in window coordinates.
    const ZRect r = menu->GetItemRect(index);
    testsupport::TestInput(system, menu)
        .Click(ZPoint{menu->Origin.x + (r.left + r.right) / 2, menu->Origin.y + (r.top + r.bottom) / 2});
    ZPendingEventQueue::Global().ExecuteAll();
    ZPendingEventQueue::Global().ExecuteAll();
}

// The entries by their result values (0 Copy, 1 Paste, 2 Cut, 3 Clear,
// 4 Select all), each with "+" when enabled and "-" when not; their texts
// and icons are checked by the golden picture of the menu.
std::string MenuEntries(ZPopupMenu* menu) {
    std::string out;
    for (int32_t i = 0; i < menu->GetCount(); ++i) {
        ZPopupMenuItem* item = menu->GetMenuItem(i);
        out += (out.empty() ? "" : " ") + std::to_string(item->resultValue) + (item->IsEnabled() ? "+" : "-");
    }
    return out;
}

TEST_F(Edits, TheContextMenuOffersWhatTheEditAllows) {
    // Paste is offered although SetUp emptied the clipboard, so its state does not depend on what
    // the clipboard holds. Clear depends on the text and not on the selection. A read-only edit
    // drops the changing entries altogether instead of disabling them.
    struct Case {
        const char* name;
        const char* text;
        bool selected, readOnly;
        const char* entries;
    };
    const Case cases[] = {
        {"nothing selected", "abc", false, false, "0- 1+ 2- 3+ 4+"},
        {"a selection", "abc", true, false, "0+ 1+ 2+ 3+ 4+"},
        {"an empty edit", "", false, false, "0- 1+ 2- 3- 4+"},
        {"read-only with a selection", "abc", true, true, "0+ 4+"},
        {"read-only without", "abc", false, true, "0- 4+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZEdit* e = Add(c.text);
        e->SetReadOnly(c.readOnly);
        Show();
        if (c.selected) e->SetSelection(0, 2);
        ZPopupMenu* menu = RightClickMenu(*headless, window.get(), e);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->IsWindowVisible());
        EXPECT_EQ(MenuEntries(menu), c.entries);
        // The menu is closed before the next row clears the window and the edit it belongs to.
        menu->CloseIfOpen();
    }
}

TEST_F(Edits, ChoosingAContextMenuEntryRunsIt) {
    // The index is the entry's place in the menu and not its result value. The two agree in an
    // editable edit, but a read-only one lists only Copy and Select all, so Select all is at index
    // 1 there while its result value remains 4.
    struct Case {
        const char* name;
        bool readOnly;
        int32_t index;
        const char* text;
        const char* clipboard;
        int32_t changes;
    };
    const Case cases[] = {
        {"Copy", false, 0, "abcdef", "bc", 0},
        {"Paste", false, 1, "aXYdef", "XY", 1},
        {"Cut", false, 2, "adef", "bc", 1},
        {"Clear", false, 3, "", "XY", 1},
        {"Select all", false, 4, "abcdef", "XY", 0},
        {"Select all of a read-only edit", true, 1, "abcdef", "XY", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        ZEdit* e = Fresh("abcdef", false, heard);
        e->SetReadOnly(c.readOnly);
        // The clipboard starts with a text that does not occur in the edit, so it shows at once
        // whether an entry wrote to the clipboard or left it alone.
        SetClipboardText(N("XY"));
        e->SetCaretPos(3);
        e->SetSelection(1, 3);
        ZPopupMenu* menu = RightClickMenu(*headless, window.get(), e);
        ASSERT_NE(menu, nullptr);
        ClickEntry(*headless, menu, c.index);
        EXPECT_FALSE(menu->IsWindowVisible());
        EXPECT_EQ(Text(e), c.text);
        EXPECT_EQ(GetClipboardText().ToStdString(), c.clipboard);
        EXPECT_EQ(heard.changes, c.changes);
        // Searching backwards from position 0 is a test for a prefix, so both rows whose names
        // begin with "Select all" are checked.
        if (std::string(c.name).rfind("Select all", 0) == 0) {
            // The caret stays; the selection runs to the end.
            EXPECT_EQ(e->caret, 3);
            EXPECT_EQ(e->anchor, 0);
            EXPECT_EQ(e->selEnd, ZEdit::kToTheEnd);
        }
    }
}

TEST_F(Edits, DisabledOrCancelledContextMenuEntriesDoNothing) {
    ZEdit* e = Add("abc");
    Show();
    Heard heard;
    heard.Watch(e);
    ZPopupMenu* first = RightClickMenu(*headless, window.get(), e);
    ASSERT_NE(first, nullptr);
    // "Copy" and "Cut" are disabled without a selection: clicks stay in the menu.
    ClickEntry(*headless, first, 0);
    ClickEntry(*headless, first, 2);
    EXPECT_TRUE(first->IsWindowVisible());
    // The key goes to the menu and not to the edit. Closing the menu this way runs no command.
    Input(first).PressKey(kKeyEscape);
    RunPosted();
    EXPECT_FALSE(first->IsWindowVisible());
    EXPECT_EQ(Text(e), "abc");
    EXPECT_EQ(heard.changes, 0);
    // The next right click builds a new menu in place of the last.
    ZPopupMenu* second = RightClickMenu(*headless, window.get(), e);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsWindowVisible());
    ClickEntry(*headless, second, 3);
    EXPECT_EQ(Text(e), "");
    EXPECT_EQ(heard.changes, 1);
    // An edit deleted while its menu is open takes the menu with it.
    ASSERT_NE(RightClickMenu(*headless, window.get(), e), nullptr);
    // The queued events and the painting that follow would run into any pointer to the edit or its
    // menu that had been left behind.
    delete e;
    RunPosted();
    Paint();
}

// --- Attributes, state and help ---

TEST_F(Edits, TheElementsBuildEdits) {
    auto layout = ParseXml(R"(<w><vertical><edit id="One" text="abc"/>)"
                           R"(<multilineedit id="Many" text="x"/></vertical></w>)");
    // Unlike the helper Add, which asks for no keyboard button unless told to, the element builds
    // its edit with one. A single-line edit gets a vertical ratio of 0 and a multi-line one 100.
    ZControl::CreateChildren(window.get(), *layout, true);
    auto* one = dynamic_cast<ZEdit*>(testsupport::FindControl(window.get(), "One"));
    auto* many = dynamic_cast<ZEdit*>(testsupport::FindControl(window.get(), "Many"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(Text(one), "abc");
    EXPECT_FALSE(one->IsMultiLine());
    EXPECT_NE(one->keyButton, nullptr);
    EXPECT_EQ(one->ControlType, 17);
    EXPECT_EQ(one->LayoutRatio.y, 0);
    EXPECT_TRUE(many->IsMultiLine());
    EXPECT_EQ(many->LayoutRatio.y, 100);
    EXPECT_EQ(many->minLines, 5);
}

TEST_F(Edits, AttributesAreReadInOrder) {
    ZEdit* e = Add("");
    auto element =
        ParseXml(R"(<edit wraplines="0" readonly="1" multiline="1" centertext="1" maxlength="5" )"
                 R"(text="abcdefg" cursorpos="9" showchar="*x" selectionstart="1" selectionend="3" )"
                 R"(filter="INT"/>)");
    // The order shows in the results. The maximum of 5 is in force before the text arrives and
    // does not cut it, so all seven characters stay; read the other way round they would be cut to
    // five. The caret is clamped to the length of this text, from 9 to 7. Of "*x" only the first
    // character becomes the mask.
    e->ReadProperties(*element);
    EXPECT_FALSE(e->wrap);
    EXPECT_TRUE(e->IsReadOnly());
    EXPECT_TRUE(e->IsMultiLine());
    EXPECT_TRUE(e->centred);
    EXPECT_EQ(e->maxLength, 5);
    EXPECT_EQ(Text(e), "abcdefg");
    EXPECT_EQ(e->caret, 7);
    EXPECT_EQ(e->maskChar, '*');
    EXPECT_EQ(e->anchor, 1);
    EXPECT_EQ(e->selEnd, 3);
    EXPECT_EQ(e->GetFilter(), &IntegerCharacters);
    const std::pair<const char*, const ZCharSet*> filters[] = {
        {"float", &NumberCharacters}, {"Int", &IntegerCharacters}, {"other", &AllCharacters}};
    // Upper and lower case make no difference in the names, and a name that is not known selects
    // all characters.
    for (const auto& [name, set] : filters) {
        auto f = ParseXml(std::string("<edit filter=\"") + name + "\"/>");
        e->ReadProperties(*f);
        EXPECT_EQ(e->GetFilter(), set) << name;
    }
    // An empty "showchar" leaves the mask; a missing end keeps the selection's last.
    auto more = ParseXml(R"(<edit showchar="" selectionstart="0"/>)");
    e->ReadProperties(*more);
    EXPECT_EQ(e->maskChar, '*');
    EXPECT_EQ(e->anchor, 0);
    EXPECT_EQ(e->selEnd, 2);
}

TEST_F(Edits, TheStateHoldsTheTextAndLoadingClampsCaretAndSelection) {
    ZEdit* e = Add("a longer text");
    Show();
    ZXMLItem state(N("Edit"));
    e->SaveState(state);
    // HasAttribute also selects the attribute it finds, and GetAttribute without a name then reads
    // that one, so the two calls have to stay in this order.
    ASSERT_TRUE(state.HasAttribute(ZHashedName::FromNarrow("text")));
    EXPECT_EQ(state.GetAttribute().ToString().ToStdString(), "a longer text");

    struct Loaded : ZEventReceiver {
        int32_t count = 0;
        void On(ZNotifyEventArgs&) { ++count; }
    } loaded;
    e->OnStateLoaded().Connect(&loaded, &Loaded::On);
    e->SetCaretPos(12);
    e->SetSelection(5, 12);
    ZXMLItem shorter(N("Edit"));
    shorter.SetAttribute(ZHashedName::FromNarrow("text"), ZVariant(N("abc")));
    // The new text has three characters, so the caret 12, the anchor 5 and the end 12 all come
    // down to 3. A range from 3 to 3 holds nothing and is stored as -1, the value for no
    // selection.
    e->LoadState(shorter);
    EXPECT_EQ(loaded.count, 1);
    EXPECT_EQ(Text(e), "abc");
    EXPECT_EQ(e->caret, 3);
    EXPECT_EQ(e->anchor, 3);
    EXPECT_EQ(e->selEnd, -1); // squeezed to nothing
    // Backspace and painting work on the shorter text.
    Press(e, kKeyBack);
    EXPECT_EQ(Text(e), "ab");
    Paint();
    // A selection that still spans characters keeps them.
    e->SetSelection(0, 9);
    e->LoadState(shorter);
    EXPECT_EQ(e->selEnd, 3);
    int32_t first, last;
    e->GetSelection(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    // A missing key keeps the text.
    ZXMLItem none(N("Edit"));
    e->LoadState(none);
    EXPECT_EQ(Text(e), "abc");
}

TEST_F(Edits, BindingAShorterStringClampsTheCaret) {
    ZEdit* e = Add("abcdef");
    Show();
    e->SetCaretPos(6);
    e->SetSelection(2, 6);
    ZString outside = N("xy");
    // After binding, the edit works on the caller's string itself: typing z changes the variable
    // outside. The caret comes down from 6 to 2, and the selection from 2 to 6 collapses to
    // nothing.
    e->BindText(&outside);
    EXPECT_EQ(e->caret, 2);
    EXPECT_EQ(e->selEnd, -1);
    Char(e, 'z');
    EXPECT_EQ(outside.ToStdString(), "xyz");
}

TEST_F(Edits, HelpNamesTheKeys) {
    ZEdit* e = Add("");
    EXPECT_TRUE(e->HasClassHelp());
    ZXMLItem help(N("help"));
    e->WriteHelp(help);
    ASSERT_TRUE(help.HasAttribute(ZHashedName::FromNarrow("controlname")));
    EXPECT_EQ(help.GetAttribute().ToString().ToStdString(), "Edit");
    ASSERT_EQ(help.GetSubItemCount(), 5);
    EXPECT_EQ(help.GetFirstSubItem()->GetValue().ToString().ToStdString(),
              "<control>Shift+arrows/Home/End</control> modifies selection.");
}

TEST_F(Edits, CopyStateToHandsOverTextAndSettings) {
    ZEdit* from = Add("hello");
    ZEdit* to = Add("");
    from->SetCaretPos(3);
    from->SetSelection(1, 3);
    // The field is set directly, without the cutting that SetMaxLength does. The settings are
    // changed on the source only, after both edits exist, so a value that CopyStateTo leaves out
    // shows up as a difference on the target.
    from->maxLength = 9;
    from->SetFilter(&NumberCharacters);
    from->maskChar = '#';
    from->minLines = 4;
    from->SetMultiLine(true);
    from->SetWrapLines(false);
    from->centred = true;
    from->FontIndex = 2;
    from->CopyStateTo(*to);
    EXPECT_EQ(Text(to), "hello");
    EXPECT_EQ(to->caret, 3);
    EXPECT_EQ(to->anchor, 1);
    EXPECT_EQ(to->selEnd, 3);
    EXPECT_EQ(to->maxLength, 9);
    EXPECT_EQ(to->GetFilter(), &NumberCharacters);
    EXPECT_EQ(to->maskChar, '#');
    EXPECT_EQ(to->minLines, 4);
    EXPECT_TRUE(to->IsMultiLine());
    EXPECT_FALSE(to->wrap);
    EXPECT_TRUE(to->centred);
    EXPECT_EQ(to->FontIndex, 2);
    EXPECT_EQ(to->MinClientSize, from->MinClientSize);
}

TEST_F(Edits, TheKeyButtonShowsOnlyWhileEditable) {
    ZEdit* e = Add("", false, true);
    ASSERT_NE(e->keyButton, nullptr);
    EXPECT_EQ(e->keyboardIcon.GetWidth(), 19);
    EXPECT_EQ(e->keyboardIcon.GetHeight(), 11);
    // The Tab key passes the button by, so it adds no stop between the edit and the next control.
    EXPECT_FALSE(e->keyButton->flags.tabStop);
    e->SetReadOnly(true);
    EXPECT_FALSE(e->keyButton->flags.visible);
    e->SetReadOnly(false);
    EXPECT_TRUE(e->keyButton->flags.visible);
    EXPECT_EQ(Add("", false, false)->keyButton, nullptr);
}

// --- Display lines ---

TEST_F(Edits, LinesAtSmallWrapWidths) {
    // The wrap width is right - left of the text area; a character fits when
    // the line's width stays within it.
    struct Case {
        // At width 29 four characters take 28 pixels and a fifth would need 35, so a long word is
        // cut into 4, 4 and 2. A line takes at least one character even at width 0, because
        // otherwise wrapping could not advance. At width 1 the line feed at index 2 comes after
        // the wrap behind b and therefore gets an empty line, 2+0.
        const char* name;
        const char* text;
        int32_t wrapWidth;
        bool wrap;
        const char* lines;
    };
    const Case cases[] = {
        {"empty", "", 69, true, "0+0"},
        {"empty without wrap", "", 69, false, "0+0"},
        {"ends with a line feed", "ab\n", 69, true, "0+2 3+0"},
        {"ends with a line feed, no wrap", "ab\n", 69, false, "0+2 3+0"},
        {"only a line feed", "\n", 69, true, "0+0 1+0"},
        {"a line feed inside", "ab\ncd", 69, true, "0+2 3+2"},
        {"breaks after the space", "abc def", 29, true, "0+4 4+3"},
        {"a long word is cut", "abcdefghij", 29, true, "0+4 4+4 8+2"},
        {"width 0: a character a line", "abc", 0, true, "0+1 1+1 2+1"},
        {"width 1 with a line feed", "ab\ncd", 1, true, "0+1 1+1 2+0 3+1 4+1"},
        {"exactly one character", "abc", 7, true, "0+1 1+1 2+1"},
        {"two characters a line", "abcde", 14, true, "0+2 2+2 4+1"},
        {"no wrap keeps long lines", "abcdefghij\nab", 29, false, "0+10 11+2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        AreaEdit* e = AddArea(c.text, ZRect{0, 0, c.wrapWidth, 47});
        e->SetWrapLines(c.wrap);
        Show();
        e->RebuildLines();
        EXPECT_EQ(Lines(e), c.lines);
        // The area covers pixel rows 0 to 47, which are 48 rows or four lines of 12. The page size
        // depends on the area only and is 4 even for an empty text.
        EXPECT_EQ(e->pageLines, 4);
    }
}

// A width of 0 still gives a line for each character, but a negative one gives no lines at all,
// not even the empty first line. The caret then has no line to belong to, which is reported as -1.
TEST_F(Edits, ANegativeAreaBuildsNoLines) {
    AreaEdit* e = AddArea("abc", ZRect{0, 0, -1, 47});
    Show();
    e->RebuildLines();
    EXPECT_TRUE(e->GetLines().empty());
    EXPECT_EQ(e->GetCaretLine(), -1);
}

TEST_F(Edits, WidestLineAndTheCaretsLine) {
    AreaEdit* e = AddArea("abcd efgh\nab", ZRect{0, 0, 34, 47}); // five characters a line
    Show();
    ASSERT_EQ(Lines(e), "0+5 5+4 10+2");
    struct Case {
        int32_t caret, line;
    };
    // A caret at a wrap position belongs to the upper line.
    const Case cases[] = {{0, 0}, {5, 0}, {6, 1}, {9, 1}, {10, 2}, {12, 2}};
    for (const Case& c : cases) {
        // The field is set directly, so only the lookup is tested. Position 9 is the end of the
        // second line, which starts at 5 and has four characters. Position 10 comes after the line
        // feed and belongs to the third line, since only a wrap position is shared by two lines.
        e->caret = c.caret;
        EXPECT_EQ(e->GetCaretLine(), c.line) << c.caret;
    }
    e->SetWrapLines(false);
    e->RebuildLines();
    // Without wrapping, "abcd efgh" is one line of nine characters, the space included.
    EXPECT_EQ(e->widestLine, 9 * kAdvance);
}

TEST_F(Edits, TheVerticalBarStaysVisibleAndIsDisabledWhenEverythingFits) {
    ZEdit* e = Add("ab\ncd", true);
    Show();
    ASSERT_NE(e->vScroll, nullptr);
    EXPECT_TRUE(e->vScroll->flags.visible);
    EXPECT_FALSE(e->hScroll->flags.visible);
    EXPECT_FALSE(e->vScroll->IsEnabled());
    // The maximum is the index of the last line, so two lines give 1. The twenty line feeds below
    // give 21 lines, the last one empty, and a maximum of 20.
    EXPECT_EQ(e->vScroll->maximum, 1);
    std::string many;
    for (int32_t i = 0; i < 20; ++i)
        many += "line\n";
    e->SetText(Z(many));
    EXPECT_TRUE(e->vScroll->IsEnabled());
    EXPECT_EQ(e->vScroll->maximum, 20);
    EXPECT_EQ(e->vScroll->pageSize, e->pageLines);
    // The caret at the end scrolls the last line into view.
    e->SetCaretPos(many.size());
    e->EnsureCaretVisible();
    EXPECT_EQ(e->firstLine, 21 - e->pageLines);
    EXPECT_EQ(e->vScroll->position, e->firstLine);
    // Without wrapping the horizontal bar shows.
    e->SetWrapLines(false);
    EXPECT_TRUE(e->hScroll->flags.visible);
    // A single-line edit hides both.
    ZEdit* single = Add("x");
    Show();
    EXPECT_FALSE(single->vScroll->flags.visible);
    EXPECT_FALSE(single->hScroll->flags.visible);
}

TEST_F(Edits, TheWheelScrollsAMultiLineEditThroughItsBar) {
    ZEdit* e = Add("", true);
    std::string many;
    for (int32_t i = 0; i < 40; ++i)
        many += "line\n";
    e->SetText(Z(many));
    Show();
    ASSERT_EQ(e->firstLine, 0);
    ZInputEvent wheel;
    wheel.target = e;
    wheel.code = EventMouseWheel;
    wheel.point = testsupport::CentreOf(e);
    // A negative value turns the wheel towards the user, which scrolls down.
    wheel.wheel = -120;
    e->OnEvent(wheel);
    EXPECT_GT(e->firstLine, 0);
    EXPECT_EQ(e->firstLine, e->vScroll->position);
    // With Ctrl the wheel is not the edit's.
    const int32_t first = e->firstLine;
    // The event is otherwise the same and still points down. There is more text below, so an edit
    // that took it would scroll on.
    wheel.buttons = kModifierCtrl;
    e->OnEvent(wheel);
    EXPECT_EQ(e->firstLine, first);
}

TEST_F(Edits, HitTests) {
    // The area starts at 4,2 and not at the corner, so a hit test that forgets the offset gives
    // wrong positions.
    AreaEdit* m = AddArea("abcd efgh\nab", ZRect{4, 2, 38, 49});
    Show();
    struct Case {
        ZPoint point;
        int32_t position;
    };
    const Case multi[] = {
        {{4, 2}, 0},       {{4 + 7, 2}, 1},   {{4 + 6, 2}, 0}, {{4 + 100, 2}, 5}, {{4, 2 + 12}, 5},
        {{4 + 14, 14}, 7}, {{4, 2 + 24}, 10}, {{4, 500}, 10},  {{4, -50}, 0},
    };
    // Columns are rounded down: 6 pixels in is still position 0 and 7 is position 1. The point
    // 18,14 is 12 rows down and 14 pixels in, so it is column 2 of the line starting at 5, which
    // makes 7. A point past the end of a line gives the end of that line, and points above or
    // below the text use the first or the last line.
    for (const Case& c : multi)
        EXPECT_EQ(m->GetPositionAt(c.point), c.position) << c.point.x << "," << c.point.y;
    m->firstLine = 1;
    EXPECT_EQ(m->GetPositionAt(ZPoint{4, 2}), 5);

    ClearWindow();
    ZEdit* s = Add("abcdefghij");
    Show();
    const ZRect area = s->GetTextArea(s->ClientRect);
    EXPECT_EQ(s->GetPositionAt(ZPoint{area.left + 15, 5}), 2);
    // Left of a scrolled edit, one character for each step outside.
    s->scrollX = 4;
    EXPECT_EQ(s->GetPositionAt(ZPoint{area.left + 1, 5}), 4);
    EXPECT_EQ(s->GetPositionAt(ZPoint{area.left - 1, 5}), 3);
    EXPECT_EQ(s->GetPositionAt(ZPoint{area.left - 8, 5}), 2);
    EXPECT_EQ(s->GetPositionAt(ZPoint{area.left - 500, 5}), 0);
    s->scrollX = 0;
    EXPECT_EQ(s->GetPositionAt(ZPoint{area.left - 1, 5}), -1);
}

// --- Painting ---

TEST_F(Edits, TheMaskHidesEverySingleLineCharacter) {
    ZEdit* e = Add("abc");
    e->maskChar = '#';
    EXPECT_EQ(e->GetDisplayText().ToStdString(), "###");
    // Only the display text of a single-line edit is masked. Switching to multi-line shows the
    // characters again although the mask character is still set.
    e->SetMultiLine(true);
    EXPECT_EQ(e->GetDisplayText().ToStdString(), "abc");
}

TEST_F(Edits, PaintingDrawsTheSelectionAndTheCaretWhereTheCharactersAre) {
    ZEdit* e = Add("abcdef");
    Show();
    e->SetFocus();
    e->SetCaretPos(4);
    e->SetSelection(1, 3);
    // Set by hand, so that the caret's drawing does not depend on the phase of the blink.
    e->caretShown = 1;
    const ZRect area = e->GetTextArea(e->ClientRect);
    ZRecordingDrawer drawer(e->Size.x, e->Size.y, e, style);
    e->Paint(&drawer);
    // The selection from 1 to 3 starts 7 pixels in and ends at 20, one less than 3 * 7, because
    // the right edge belongs to the rectangle. The caret in front of character 4 stands at 4 * 7 =
    // 28. For the caret just the start of the line is compared, so its far end may differ.
    const std::string sel = "FillRectangle " + ZRecordingDrawer::Text(ZRect{area.left + 7, area.top,
                                                                            area.left + 20, area.bottom});
    const std::string caret = "Line " + ZRecordingDrawer::Text(ZPoint{area.left + 28, area.top});
    bool sawSelection = false, sawCaret = false;
    for (const std::string& call : drawer.calls) {
        sawSelection |= call == sel;
        sawCaret |= call.rfind(caret, 0) == 0;
    }
    EXPECT_TRUE(sawSelection) << testing::PrintToString(drawer.calls);
    EXPECT_TRUE(sawCaret) << testing::PrintToString(drawer.calls);
    // Read-only edits draw no caret.
    e->SetReadOnly(true);
    // The drawer keeps adding to its list, so the caret from the first painting would still be
    // found without this.
    drawer.calls.clear();
    e->Paint(&drawer);
    for (const std::string& call : drawer.calls)
        EXPECT_NE(call.rfind("Line", 0), 0u) << call;
}

TEST_F(Edits, ALongSingleLineScrollsSidewaysToTheCaret) {
    ZEdit* e = Add("");
    e->SetText(N("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"));
    Show();
    const ZRect area = e->GetTextArea(e->ClientRect);
    const int32_t w = area.right - area.left;
    e->SetCaretPos(52);
    ZRecordingDrawer drawer(e->Size.x, e->Size.y, e, style);
    // The scroll position is checked after painting each time and not straight after the caret has
    // moved.
    e->Paint(&drawer);
    EXPECT_GT(e->scrollX, 0);
    // Together with the next check this pins the scroll to the smallest value that shows the
    // caret. With a width of 190, for example, 27 characters take 189 pixels and 28 take 196, so
    // the scroll would have to be 52 - 27 = 25.
    EXPECT_LE((52 - e->scrollX) * kAdvance, w);
    EXPECT_GT((52 - e->scrollX + 1) * kAdvance, w);
    e->SetCaretPos(3);
    e->Paint(&drawer);
    // The caret now lies to the left of the visible part, so the view moves back just far enough
    // to begin at the caret. The short text that follows brings the scroll back to 0.
    EXPECT_EQ(e->scrollX, 3);
    e->SetText(N("ab"));
    e->Paint(&drawer);
    EXPECT_EQ(e->scrollX, 0);
}

TEST_F(Edits, MultiLinePaintingPutsTheCaretOnBothLinesOfAWrap) {
    AreaEdit* e = AddArea("abcd efgh", ZRect{0, 0, 34, 47});
    Show();
    e->SetFocus();
    e->caretShown = 1;
    e->SetCaretPos(5);
    ZRecordingDrawer drawer(e->Size.x, e->Size.y, e, style);
    e->Paint(&drawer);
    std::vector<std::string> lines;
    for (const std::string& call : drawer.calls)
        if (call.rfind("Line ", 0) == 0) lines.push_back(call);
    // Position 5 is the end of the upper line, at 5 * 7 = 35, and also the start of the lower one,
    // at 0 and 12 pixels down. GetCaretLine names only the upper line for it, but painting draws
    // the caret in both places. The ASSERT guards the two indexes below.
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(drawer.calls);
    EXPECT_EQ(lines[0].rfind("Line 35,0", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Line 0,12", 0), 0u) << lines[1];
}

TEST_F(Edits, SizesAndCursor) {
    ZEdit* e = Add("");
    int32_t w = 33, h = 0;
    e->minLines = 5;
    // The width passed in comes back unchanged, while the height is computed from the minimum
    // number of lines, 5 * 12 = 60, even though the edit is single-line here.
    e->MeasureContent(w, h);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 5 * kLineHeight);
    uint8_t bits = 0;
    EXPECT_EQ(e->GetResizable(&bits), 1);
    e->SetMultiLine(true);
    EXPECT_EQ(e->GetResizable(&bits), 3);
    EXPECT_EQ(e->GetCursorAt(ZPoint{1, 1}, nullptr), 3);
}

} // namespace edittest
