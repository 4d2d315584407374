// The combo edit: its choices read from the "comboedit" element, the
// drop-down opened by the "Menu" button and by Up and Down (also in
// read-only and multi-line edits), a chosen entry replacing the text
// without OnChange, cancelling, typing, state and help.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZComboEdit.h"
#include "gui/controls/ZPopupMenu.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ListBoxFixture.h"
#include "tests/support/TestText.h"

namespace comboedittest {

using controltest::ChangeCounter;
using testsupport::N;
using testsupport::ParseXml;

// Drives a combo edit the way a user does: it opens the drop-down, picks or cancels, types, and
// then compares the text, the choices and the change count. Add builds a shown edit with its
// choices and lets time pass, so that the menu can be opened afresh. The menu is a window of its
// own, so its input goes through Input(menu) and not through the edit's window. A pick closes the
// menu first and reaches the edit as a posted event, which is why RunPosted stands between a click
// and the check of the text.
class ComboEdits : public listboxtest::ListBoxTest {
protected:
    // A combo edit of the window's layout with the choices, shown.
    ZComboEdit* Add(const char* text, const std::vector<std::string>& choices) {
        auto* combo = new ZComboEdit(window.get(), N("Combo"), N(text));
        // The test style has no icons: the button takes room of its own.
        combo->menuButton->MinClientSize = ZPoint{12, 12};
        combo->MinClientSize = ZPoint{200, 20};
        combo->LayoutRatio = ZPoint{0, 0};
        window->Layouts.back()->InsertControl(combo);
        std::vector<ZString> texts;
        for (const std::string& c : choices)
            texts.push_back(N(c));
        combo->SetItems(texts);
        Show();
        // Building the menu's window hid it: the user comes a while later.
        Later();
        return combo;
    }
    static std::vector<std::string> Choices(ZComboEdit* combo) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < combo->menu->GetCount(); ++i)
            out.push_back(static_cast<ZComboEditItem*>(combo->menu->GetMenuItem(i))->text.ToStdString());
        return out;
    }
    static std::string Text(const ZEdit* e) { return e->GetText().ToStdString(); }
    // A user comes a while after the last window was hidden.
    void Later() { headless->AdvanceTime(500); }
};

// --- Choices from the element ---

TEST_F(ComboEdits, TheElementBuildsItWithItsChoices) {
    auto layout = ParseXml(R"(<w><vertical><comboedit id="Combo" text="typed">)"
                           R"(<items><item text="Alpha"/><note text="skipped"/><item text="B &amp; C"/>)"
                           R"(<item text=""/></items></comboedit></vertical></w>)");
    ZControl::CreateChildren(window.get(), *layout, true);
    // The cast proves that the element's name alone made a combo edit and not a plain edit.
    auto* combo = dynamic_cast<ZComboEdit*>(testsupport::FindControl(window.get(), "Combo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Text(combo), "typed");
    // Four children give three choices: the "note" element is passed over, the escaped ampersand
    // is decoded, and an empty text still counts as a choice.
    EXPECT_EQ(Choices(combo), (std::vector<std::string>{"Alpha", "B & C", ""}));
    // The edit's "Key" button stays; "Menu" is docked beside it.
    EXPECT_NE(combo->keyButton, nullptr);
    ASSERT_NE(combo->menuButton, nullptr);
    EXPECT_EQ(combo->menuButton->name.ToStdString(), "Menu");
    EXPECT_EQ(combo->menuButton->GetParent(), combo);
    EXPECT_TRUE(combo->menuButton->flags.useParentHelp);
    EXPECT_FALSE(combo->menu->flags.helpKeys);
    Show();
    // Positions mean something only after Show has laid the window out. The menu button must end
    // up left of the edit's own button.
    EXPECT_LT(combo->menuButton->Origin.x, combo->keyButton->Origin.x);
    for (int32_t i = 0; i < combo->menu->GetCount(); ++i)
        EXPECT_EQ(combo->menu->GetMenuItem(i)->resultValue, 0);
}

TEST_F(ComboEdits, ReadingReplacesTheChoicesAndAMissingTextKeepsThem) {
    ZComboEdit* combo = Add("", {"one", "two"});
    // Without "items" the element gains an empty one and the menu empties.
    auto bare = ParseXml(R"(<comboedit text="x"/>)");
    combo->ReadProperties(*bare);
    // Reading writes to the element it is given: the missing child is added to it.
    EXPECT_NE(bare->FindSubItem(N("items")), nullptr);
    EXPECT_TRUE(Choices(combo).empty());
    combo->SetItems({N("kept")});
    // The valid "new" stands before the entry without text. Had the menu been filled while
    // reading, "new" would have replaced "kept" by the time the exception came.
    auto broken = ParseXml(R"(<comboedit><items><item text="new"/><item/></items></comboedit>)");
    try {
        combo->ReadProperties(*broken);
        ADD_FAILURE() << "a choice without text was read";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), "Could not find required attribute (text).");
    }
    EXPECT_EQ(Choices(combo), (std::vector<std::string>{"kept"}));
}

// --- Picking through the drop-down ---

TEST_F(ComboEdits, TheMenuOpensByButtonOrArrowsAndAChoiceReplacesTheText) {
    struct Case {
        const char* name;
        bool readOnly, multiLine;
        std::function<void(ZComboEdit*)> open;
    };
    const Case cases[] = {
        {"the Menu button", false, false, [this](ZComboEdit* c) { Input().ClickControl(c->menuButton); }},
        {"Down", false, false,
         [this](ZComboEdit* c) {
             c->SetFocus();
             Input().PressKey(kKeyDown);
         }},
        {"Up in a read-only edit", true, false,
         [this](ZComboEdit* c) {
             c->SetFocus();
             Input().PressKey(kKeyUp);
         }},
        {"Down in a multi-line edit", false, true,
         [this](ZComboEdit* c) {
             c->SetFocus();
             Input().PressKey(kKeyDown);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds another control named "Combo" to the same window, so the last one has to
        // go first.
        ClearWindow();
        ZComboEdit* combo = Add("before", {"first", "second", "third"});
        combo->SetReadOnly(c.readOnly);
        combo->SetMultiLine(c.multiLine);
        // A selection over the first three letters gives the pick something to clear; without it
        // the later check for -1 would prove little.
        combo->SetSelection(0, 3);
        ChangeCounter changes;
        combo->OnChange().Connect(&changes, &ChangeCounter::On);
        c.open(combo);
        // The button's click is posted, so the menu may not be open before this.
        RunPosted();
        ZDropDownList* menu = combo->menu.get();
        ASSERT_TRUE(menu->IsWindowVisible());
        // Entries count from 0, so index 1 is "second".
        Input(menu).Click(ItemPoint(menu, 1));
        RunPosted();
        EXPECT_FALSE(menu->IsWindowVisible());
        EXPECT_EQ(Text(combo), "second");
        EXPECT_EQ(combo->selEnd, -1);
        // The text went from "before" to "second", yet listeners hear nothing: a pick does not
        // count as an edit by typing.
        EXPECT_EQ(changes.count, 0);
    }
}

TEST_F(ComboEdits, CancellingLeavesTheText) {
    struct Case {
        const char* name;
        std::function<void(ZDropDownList*)> cancel;
    };
    const Case cases[] = {
        {"Escape", [this](ZDropDownList* m) { Input(m).PressKey(kKeyEscape); }},
        {"its Close button",
         [this](ZDropDownList* m) { Input(m).ClickControl(testsupport::FindControl(m, "Close")); }},
        {"another window taking the focus",
         [this](ZDropDownList* m) {
             headless->Dispatch(
                 ZNativeEvent{.kind = ZNativeEvent::kFocusLost, .window = m, .other = window.get()});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZComboEdit* combo = Add("kept", {"first", "second"});
        // A choice before: the next showing forgets it.
        combo->ShowMenu();
        Input(combo->menu.get()).Click(ItemPoint(combo->menu.get(), 0));
        RunPosted();
        EXPECT_EQ(Text(combo), "first");
        // Puts back a text that differs from the first pick. If the next showing still remembered
        // that pick, the text would turn to "first" again.
        combo->SetText(N("kept"));
        Later();
        combo->ShowMenu();
        ASSERT_TRUE(combo->menu->IsWindowVisible());
        c.cancel(combo->menu.get());
        RunPosted();
        EXPECT_FALSE(combo->menu->IsWindowVisible());
        // The earlier pick had left its own result in the menu, so -1 shows that the new showing
        // started without one.
        EXPECT_EQ(combo->menu->resultValue, -1);
        EXPECT_EQ(Text(combo), "kept");
    }
}

TEST_F(ComboEdits, ReplacingTheChoicesDropsAChoiceNotYetHeard) {
    ZComboEdit* combo = Add("kept", {"first", "second"});
    combo->ShowMenu();
    // The click hides the menu at once, but the edit has not heard of the pick yet. This gap is
    // what the test needs, so no RunPosted may come before SetItems.
    Input(combo->menu.get()).Click(ItemPoint(combo->menu.get(), 1));
    ASSERT_FALSE(combo->menu->IsWindowVisible());
    // The closed event is still pending when the entries go.
    combo->SetItems({N("other")});
    RunPosted();
    // The picked entry no longer exists when the event arrives, so the pick is dropped and not
    // matched to a new entry.
    EXPECT_EQ(Text(combo), "kept");
    // While the menu is open the new entries are the ones chosen.
    Later();
    combo->ShowMenu();
    combo->SetItems({N("one"), N("two")});
    Later();
    Input(combo->menu.get()).Click(ItemPoint(combo->menu.get(), 1));
    RunPosted();
    // The same index 1 now means "two": an open menu takes over the new entries in place.
    EXPECT_EQ(Text(combo), "two");
}

TEST_F(ComboEdits, OtherKeysAndTypingStayTheEdits) {
    ZComboEdit* combo = Add("ab", {"x"});
    combo->SetFocus();
    combo->SetCaretPos(2);
    ChangeCounter changes;
    combo->OnChange().Connect(&changes, &ChangeCounter::On);
    Input().Type("cd");
    Input().PressKey(kKeyLeft);
    Input().Type("!");
    RunPosted();
    EXPECT_EQ(Text(combo), "abc!d");
    // Typing "cd" makes two changes and "!" a third, while the Left key makes none. It moves the
    // caret from 4 to 3, which puts the "!" before the "d".
    EXPECT_EQ(changes.count, 3);
    EXPECT_FALSE(combo->menu->IsWindowVisible());
    // The release of Up and Down stops at the combo edit, like the press.
    ZInputEvent release;
    release.target = combo;
    release.code = EventKeyUp;
    release.key = kKeyDown;
    // The release is handed straight to the edit, and 1 means it was handled there. It must not
    // open the menu, as the press does.
    EXPECT_EQ(combo->OnEvent(release), 1);
    EXPECT_FALSE(combo->menu->IsWindowVisible());
}

// --- State, help and destruction ---

TEST_F(ComboEdits, TheStateHoldsTheTextAndTheHelpNamesTheMenu) {
    ZComboEdit* combo = Add("chosen", {"a"});
    ZXMLItem state(N("Combo"));
    combo->SaveState(state);
    ASSERT_TRUE(state.HasAttribute(ZHashedName::FromNarrow("text")));
    EXPECT_EQ(state.GetAttribute().ToString().ToStdString(), "chosen");
    state.SetAttribute(ZHashedName::FromNarrow("text"), ZVariant(N("loaded")));
    combo->LoadState(state);
    EXPECT_EQ(Text(combo), "loaded");
    // The state carries the text alone, so loading one leaves the choices as they were.
    EXPECT_EQ(Choices(combo), (std::vector<std::string>{"a"}));

    ZXMLItem help(N("help"));
    combo->WriteHelp(help);
    ASSERT_TRUE(help.HasAttribute(ZHashedName::FromNarrow("controlname")));
    EXPECT_EQ(help.GetAttribute().ToString().ToStdString(), "Combo-edit");
    std::vector<std::string> items;
    for (ZXMLItem* i = help.GetFirstSubItem(); i; i = i->GetNext())
        if (i->GetName().Equals(N("controlitem"))) items.push_back(i->GetValue().ToString().ToStdString());
    // Stops the test here if the count is off, as the next line reads index 5, the last of the
    // six.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[5], "<control>Up, Down or Space key</control> or a click on the button shows the menu.");
}

TEST_F(ComboEdits, DestroyingItWithTheMenuOpenClosesTheMenu) {
    ZComboEdit* combo = Add("", {"a", "b"});
    combo->ShowMenu();
    ASSERT_TRUE(combo->menu->IsWindowVisible());
    // The edit goes while its menu is still on screen. Running the posted events and painting
    // afterwards shows that nothing left behind still reaches for it.
    delete combo;
    RunPosted();
    Paint();
    EXPECT_EQ(testsupport::FindControl(window.get(), "Combo"), nullptr);
}

} // namespace comboedittest
