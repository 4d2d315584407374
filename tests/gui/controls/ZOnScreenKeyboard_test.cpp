// The on-screen keyboard: its groups by the filter's key groups, keys the
// filter refuses disabled, auto caps, special keys as a press and a release,
// the "Symbols" panel, and the edit's keyboard window: built from the edit,
// closed by its button or by a focus loss, copying the text back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZCollapsibleContainer.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZOnScreenKeyboard.h"
#include "gui/tree/ZLayout.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"

namespace keyboardtest {

using controltest::ControlTest;
using testsupport::FindControl;
using testsupport::N;

// Counts the events an edit sends, so that a test can tell one hand-back from several. It must
// outlive the edit's use of it, since Connect is given its address.
struct Heard : ZEventReceiver {
    int32_t changes = 0, enters = 0;
    void OnChange(ZNotifyEventArgs&) { ++changes; }
    void OnEnter(ZNotifyEventArgs&) { ++enters; }
};

class Keyboards : public ControlTest {
protected:
    // The edit goes into the window's last layout, so showing the window gives it a place. The
    // caller gets a plain pointer for looking at it and does not delete it.
    ZEdit* AddEdit(const char* text, bool multi = false) {
        auto* e = new ZEdit(window.get(), N("Edit"), N(text), true);
        e->SetMultiLine(multi);
        e->MinClientSize = ZPoint{200, multi ? 60 : 20};
        window->Layouts.back()->InsertControl(e);
        return e;
    }
    // The key of the row with the caption character (the first found).
    static ZButton* KeyOf(ZControl* root, ZChar ch) {
        // Searches depth first and takes a matching child before going into its own children. The
        // result is null when nothing matches, and callers here use it unchecked, so they ask only
        // for characters the keyboard has.
        for (ZControl* child : root->GetChildren()) {
            // The default of -1 keeps buttons without a key value from matching a character. Named
            // buttons such as "Spacebar" are passed over and have to be fetched with FindControl.
            if (auto* b = dynamic_cast<ZButton*>(child);
                b && b->attachments.GetValue(ZOnScreenKeyboard::kKeyValueTag, -1) == ch && b->name.IsEmpty())
                return b;
            if (ZButton* found = KeyOf(child, ch)) return found;
        }
        return nullptr;
    }
    // Runs the click handlers on the spot, with no pointer input. The keyboard therefore needs no
    // layout or visible window first, and the text can be checked straight after without
    // RunPosted.
    static void Press(ZButton* key) {
        ZControlEventArgs args;
        args.sender = key;
        key->OnClick.ExecuteImmediately(args);
    }
};

TEST_F(Keyboards, GroupsFollowTheFilter) {
    // Each row gives a filter and the parts it should bring. The symbols flag stands for the
    // folding "RightPanel", and specChar for a group that can be missing while that panel is
    // there, as with the letters and hex filters.
    struct Case {
        const char* name;
        const ZCharSet* filter;
        bool letters, numbers, symbols, specChar;
    };
    const Case cases[] = {
        {"integer", &IntegerCharacters, false, true, false, false},
        {"number", &NumberCharacters, false, true, false, false},
        {"all", &AllCharacters, true, true, true, true},
        {"no filter", nullptr, true, true, true, true},
        {"letters", &Letters, true, false, true, false},
        {"hex", &HexDigits, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from an empty window, so keyboards of earlier filters do not pile up in
        // it.
        ClearWindow();
        auto* k = new ZOnScreenKeyboard(window.get(), N("Keyboard"), c.filter, false);
        EXPECT_EQ(FindControl(k, "Letters") != nullptr, c.letters);
        EXPECT_EQ(FindControl(k, "Numbers") != nullptr, c.numbers);
        EXPECT_NE(FindControl(k, "BackSpace"), nullptr);
        EXPECT_NE(FindControl(k, "Delete"), nullptr);
        // Tab and Enter depend on the last constructor argument, which is false here, and not on
        // the filter.
        EXPECT_EQ(FindControl(k, "Tab"), nullptr);
        EXPECT_EQ(FindControl(k, "Enter"), nullptr);
        auto* panel = dynamic_cast<ZCollapsibleContainer*>(FindControl(k, "RightPanel"));
        EXPECT_EQ(panel != nullptr, c.symbols);
        if (panel) {
            EXPECT_TRUE(panel->IsFolded()); // starts collapsed
        }
        EXPECT_EQ(FindControl(k, "SpecChar") != nullptr, c.specChar);
        if (ZControl* numbers = FindControl(k, "Numbers")) {
            // Without letters beside it the number group asks for a width of its own: 150 for the
            // integer filter, but 0 for hex, which has both groups.
            EXPECT_EQ(numbers->MinClientSize.x, c.letters ? 0 : 150);
        }
    }
}

TEST_F(Keyboards, KeysTheFilterRefusesAreDisabled) {
    // The same '.' key is off for integers and on for numbers, so the state comes from the filter
    // and not from the key.
    auto* ints = new ZOnScreenKeyboard(window.get(), N("Ints"), &IntegerCharacters, false);
    EXPECT_FALSE(KeyOf(ints, '.')->IsEnabled());
    EXPECT_TRUE(KeyOf(ints, '-')->IsEnabled());
    EXPECT_TRUE(KeyOf(ints, '7')->IsEnabled());
    auto* floats = new ZOnScreenKeyboard(window.get(), N("Floats"), &NumberCharacters, false);
    EXPECT_TRUE(KeyOf(floats, '.')->IsEnabled());
    auto* hex = new ZOnScreenKeyboard(window.get(), N("Hex"), &HexDigits, false);
    EXPECT_TRUE(KeyOf(hex, 'A')->IsEnabled());
    EXPECT_FALSE(KeyOf(hex, 'Q')->IsEnabled());
    // The space bar is never disabled; the edit drops what its filter refuses.
    auto* space = dynamic_cast<ZButton*>(FindControl(hex, "Spacebar"));
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->IsEnabled());
    ZEdit* e = AddEdit("");
    // The edit carries the filter itself because the space bar stays enabled on a hex keyboard.
    // The space reaches the edit and is dropped there, the text is still empty when the A arrives,
    // and the result is a lone capital.
    e->SetFilter(&HexDigits);
    hex->targetEdit = e;
    Press(space);
    Press(KeyOf(hex, 'A'));
    EXPECT_EQ(e->GetText().ToStdString(), "A");
}

TEST_F(Keyboards, AutoCapsLooksAtTheCharacterBeforeTheInsertionPoint) {
    // A selEnd of -1 means no selection; otherwise anchor and selEnd bound the text that the key
    // replaces.
    struct Case {
        const char* text;
        int32_t caret, anchor, selEnd;
        const char* expected;
    };
    // In these rows a letter or digit before the insertion point gives a small q, while a space, a
    // full stop or nothing at all gives a capital. In ". ab" with the caret at 3 the character
    // before is the a, hence ". aqb".
    const Case cases[] = {
        {"", 0, 0, -1, "Q"},
        {"ab", 2, 2, -1, "abq"},
        {"ab. ", 4, 4, -1, "ab. Q"},
        {"ab! ", 4, 4, -1, "ab! Q"},
        {"x9", 2, 2, -1, "x9q"},
        {"  ", 2, 2, -1, "  Q"},
        // Inside the text: the character before the caret decides, not the one behind it.
        {"a.b", 2, 2, -1, "a.Qb"},
        {". ab", 3, 3, -1, ". aqb"},
        // A selection is replaced: the character before it decides.
        {"end. xy", 5, 5, 7, "end. Q"},
    };
    // Declared outside the loop because the caps lock part below goes on with the keyboard of the
    // last pass.
    auto* k = new ZOnScreenKeyboard(window.get(), N("Keyboard"), nullptr, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearWindow();
        k = new ZOnScreenKeyboard(window.get(), N("Keyboard"), nullptr, false);
        ZEdit* e = AddEdit(c.text);
        e->SetCaretPos(c.caret);
        e->SetSelection(c.anchor, c.selEnd);
        k->targetEdit = e;
        // The key is looked up by its capital, whichever case it will type.
        Press(KeyOf(k, 'Q'));
        EXPECT_EQ(e->GetText().ToStdString(), c.expected);
    }
    // Caps lock and no caps.
    ZEdit* e = AddEdit("ab");
    e->SetCaretPos(2);
    k->targetEdit = e;
    auto* autoBox = dynamic_cast<ZCheckBox*>(FindControl(k, "AutoCapsLock"));
    auto* capsBox = dynamic_cast<ZCheckBox*>(FindControl(k, "CapsLock"));
    auto* noBox = dynamic_cast<ZCheckBox*>(FindControl(k, "NoCapsLock"));
    ASSERT_TRUE(autoBox && capsBox && noBox);
    EXPECT_EQ(k->capsModes->current, autoBox); // Auto Caps starts ticked
    EXPECT_EQ(autoBox->GetState(), 1);
    EXPECT_EQ(capsBox->GetState(), 0);
    EXPECT_FALSE(autoBox->flags.tabStop);
    // The three boxes form one group: making one current is what changes autoCaps and capsLock, so
    // the test goes through the group and then reads both fields.
    k->capsModes->SetCurrent(capsBox);
    EXPECT_EQ(k->autoCaps, 0);
    EXPECT_EQ(k->capsLock, 1);
    // The text ends in b, where auto caps would type a small q; caps lock makes it a capital.
    Press(KeyOf(k, 'Q'));
    k->capsModes->SetCurrent(noBox);
    EXPECT_EQ(k->capsLock, 0);
    Press(KeyOf(k, 'W'));
    // With no caps the W comes out small, and the digit is the same in any mode, which gives
    // "abQw7".
    Press(KeyOf(k, '7'));
    EXPECT_EQ(e->GetText().ToStdString(), "abQw7");
}

TEST_F(Keyboards, SpecialKeysPressAndReleaseOnTheEdit) {
    // The last argument asks for the Tab and Enter keys, which the other keyboards here are built
    // without.
    auto* k = new ZOnScreenKeyboard(window.get(), N("Keyboard"), nullptr, true);
    ASSERT_NE(FindControl(k, "Tab"), nullptr);
    ASSERT_NE(FindControl(k, "Enter"), nullptr);
    ZEdit* e = AddEdit("abc", true);
    Show();
    k->targetEdit = e;
    // From the caret at 2, BackSpace removes the b and leaves the caret at 1. Tab and Enter go in
    // there and move it to 3, so Delete then removes the c behind it.
    e->SetCaretPos(2);
    Press(dynamic_cast<ZButton*>(FindControl(k, "BackSpace")));
    EXPECT_EQ(e->GetText().ToStdString(), "ac");
    Press(dynamic_cast<ZButton*>(FindControl(k, "Tab")));
    // Enter puts in a line break here because the edit was made multi-line.
    Press(dynamic_cast<ZButton*>(FindControl(k, "Enter")));
    EXPECT_EQ(e->GetText().ToStdString(), "a\t\nc");
    Press(dynamic_cast<ZButton*>(FindControl(k, "Delete")));
    EXPECT_EQ(e->GetText().ToStdString(), "a\t\n");
}

TEST_F(Keyboards, CreateKeyboardActsOnTheEditDirectly) {
    ZEdit* e = AddEdit("");
    e->SetFilter(&IntegerCharacters);
    // The keyboard takes its filter from the edit, so the letters are missing, and it types into
    // the edit itself. The keyboard window of the later tests works on a copy instead.
    ZOnScreenKeyboard* k = e->CreateKeyboard(window.get());
    EXPECT_EQ(k->name.ToStdString(), "Keyboard");
    EXPECT_EQ(k->targetEdit, e);
    EXPECT_EQ(FindControl(k, "Letters"), nullptr);
    Press(KeyOf(k, '4'));
    EXPECT_EQ(e->GetText().ToStdString(), "4");
}

TEST_F(Keyboards, TheKeyboardWindowOpensOverTheEditCentredOnIt) {
    // Moves the host away from the screen's edges, so that the position checked below is the plain
    // centred one.
    window->Position = ZPoint{600, 400};
    ZEdit* e = AddEdit("ab");
    Show();
    e->OpenKeyboard();
    ZOnScreenKeyboard* k = e->keyboardWindow.get();
    ASSERT_NE(k, nullptr);
    const ZRect host = headless->GetWindowRect(window.get());
    // The edit's origin is relative to its window, while the keyboard is placed on the screen, so
    // the host's corner is added.
    const ZPoint anchor{host.left + e->Origin.x, host.top + e->Origin.y};
    const ZSize edit = e->GetEffectiveSize(), own = k->GetEffectiveSize();
    // Far from the work area's edges, nothing moves it back in.
    ASSERT_LE(anchor.y + own.height, headless->workArea.bottom);
    EXPECT_EQ(k->Position.y, anchor.y);
    // Half the edit's width less half the keyboard's centres one on the other; a keyboard wider
    // than the space to the left stops at 0.
    EXPECT_EQ(k->Position.x, std::max(anchor.x + edit.width / 2 - own.width / 2, 0));
    EXPECT_EQ(headless->GetWindowRect(k).top, anchor.y);
}

TEST_F(Keyboards, TheKeyboardWindowCopiesBackWhenItCloses) {
    ZEdit* e = AddEdit("ab");
    // A limit set on the edit has to reach the copy too, or the keyboard could type more than the
    // edit takes.
    e->maxLength = 5;
    Show();
    Heard heard;
    e->OnChange().Connect(&heard, &Heard::OnChange);
    e->OnEnter.Connect(&heard, &Heard::OnEnter);
    e->SetCaretPos(2);
    Input().ClickControl(e->keyButton);
    // The click only posts the opening, so the window exists after the queue has run.
    RunPosted();
    ASSERT_NE(e->keyboardWindow, nullptr);
    ZOnScreenKeyboard* k = e->keyboardWindow.get();
    EXPECT_TRUE(k->IsWindow());
    EXPECT_EQ(k->CaptionType, 0);
    EXPECT_TRUE(k->flags.popup);
    EXPECT_FALSE(k->flags.autoSaveState);
    ASSERT_NE(e->keyboardEdit, nullptr);
    EXPECT_EQ(k->targetEdit, e->keyboardEdit);
    EXPECT_EQ(e->keyboardEdit->GetText().ToStdString(), "ab");
    EXPECT_EQ(e->keyboardEdit->maxLength, 5);
    // The copy has no keyboard button, so no second keyboard can be opened from inside the first.
    EXPECT_EQ(e->keyboardEdit->keyButton, nullptr);
    EXPECT_NE(FindControl(k, "Close"), nullptr);
    // Keys type into the copy only.
    Press(KeyOf(k, 'C'));
    EXPECT_EQ(e->keyboardEdit->GetText().ToStdString(), "abc");
    EXPECT_EQ(e->GetText().ToStdString(), "ab");
    // Another window takes the focus: the keyboard closes and hands back.
    ZInputEvent lost;
    lost.target = k;
    lost.code = EventWindowFocus;
    // A zero here says that the focus is lost, not gained.
    lost.word1 = 0;
    k->DeliverEvent(lost);
    // The closing and the hand-back go through posted events, so the queue is run twice before the
    // results are read.
    RunPosted();
    RunPosted();
    EXPECT_FALSE(k->flags.visible);
    EXPECT_EQ(e->GetText().ToStdString(), "abc");
    // The text comes back as one change and one enter, not as an event for each key typed.
    EXPECT_EQ(heard.changes, 1);
    EXPECT_EQ(heard.enters, 1);

    // A second click replaces the window; its Close button hands back too.
    headless->AdvanceTime(500); // clicks right after a window closed are dropped
    Input().ClickControl(e->keyButton);
    RunPosted();
    ASSERT_NE(e->keyboardWindow.get(), nullptr);
    // The new copy starts from the "abc" handed back before. The D follows a letter, so auto caps
    // types it small.
    Press(KeyOf(e->keyboardWindow.get(), 'D'));
    auto* close = dynamic_cast<ZButton*>(FindControl(e->keyboardWindow.get(), "Close"));
    ASSERT_NE(close, nullptr);
    close->Click(ZPoint());
    RunPosted();
    RunPosted();
    EXPECT_EQ(e->GetText().ToStdString(), "abcd");
    EXPECT_EQ(heard.changes, 2);
}

} // namespace keyboardtest
