// The menus of a value's steps: the modeless popup menu with the current
// step marked, its column count, choosing and closing it; the modal choice
// window grouped by " # " or by prefixes, with its columns, headers,
// spacers and shortened captions, answered by the modal answerer; and the
// caption array the entries are collected in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionArray.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/controls/ZValueControl.h"
#include "gui/markup/ZCaptions.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace valuemenutest {

using controltest::ValueControlTest;
using testsupport::N;

// An enumeration over names the test keeps.
struct Names {
    explicit Names(std::vector<std::string> list) : texts(std::move(list)) {
        for (const std::string& t : texts)
            pointers.push_back(t.c_str());
    }
    std::unique_ptr<ZEnumValue> Value(int32_t at = 0) const {
        return std::make_unique<ZEnumValue>(ZValueRef<int32_t>(at), (int32_t)pointers.size(),
                                            pointers.data());
    }
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

Names Numbered(const std::vector<std::pair<std::string, int32_t>>& runs) {
    std::vector<std::string> out;
    for (const auto& [prefix, count] : runs)
        for (int32_t i = 1; i <= count; ++i)
            out.push_back(prefix + " " + std::to_string(i));
    return Names(out);
}

std::string Text(const ZCaptionPtr& caption) {
    return ZCaptions::GetText(caption).ToStdString();
}

// What a choice window shows: for each column its header and its buttons'
// texts; spacer columns as "|".
std::vector<std::string> Describe(ZControl* window) {
    std::vector<std::string> out;
    for (const auto& layout : window->Layouts) {
        std::string column;
        for (int32_t i = 0; i < layout->Count(); ++i) {
            ZControl* member = layout->At(i);
            if (auto* button = dynamic_cast<ZButton*>(member)) {
                column += "[" + Text(button->GetCaption()) + "]";
            } else if (auto* header = dynamic_cast<ZStatic*>(member)) {
                column += Text(header->GetCaption()) + ":";
            } else {
                column += "|";
            }
        }
        out.push_back(column);
    }
    return out;
}

class ValueMenus : public ValueControlTest {
protected:
    ZValueControl* Make(ZParameterValue* value) {
        auto* c = Place(new ZValueControl(window.get(), N("P"), value, true));
        counter.Watch(c);
        Show();
        return c;
    }
};

TEST_F(ValueMenus, FiveNamedStepsGiveAPopupMenuWithTheCurrentOneMarked) {
    ZValueControl* c = Make(Waves(2).release());
    c->ShowParameterMenu();
    ZPopupMenu* menu = c->GetChoiceMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 5);
    EXPECT_TRUE(menu->flags.visible);
    for (int32_t k = 0; k < 5; ++k) {
        ZPopupMenuItem* item = menu->GetMenuItem(k);
        EXPECT_EQ(item->resultValue, k);
        const ZCaptionFields& f = ZCaptions::Fields(item->GetCaption(*menu, 0).Get());
        EXPECT_EQ(f.fontIndex, k == 2 ? 1 : -1) << k;
        EXPECT_EQ(f.textColorIndex, k == 2 ? 2 : 0) << k;
    }
    // The value's own captions stay unmarked.
    EXPECT_EQ(ZCaptions::Fields(c->GetValue()->GetItemCaption(2).Get()).fontIndex, -1);

    // Closed without a choice: nothing changes.
    menu->CloseMenu(2);
    RunPosted();
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(c->GetValue()->GetText().ToStdString(), "Square");

    // A new menu replaces the old one; choosing sets the step.
    c->ShowParameterMenu();
    menu = c->GetChoiceMenu();
    ASSERT_NE(menu, nullptr);
    menu->SetCurrentItem(4, false);
    menu->ChooseCurrent();
    RunPosted();
    EXPECT_EQ(c->GetValue()->GetText().ToStdString(), "Noise");
    EXPECT_EQ(counter.changes, 1);
}

TEST_F(ValueMenus, LongMenusGetAColumnPerThirtyTwoEntries) {
    struct Case {
        int32_t count, columns;
    } cases[] = {{19, 1}, {32, 1}, {40, 1}, {64, 2}, {100, 3}};
    for (const Case& k : cases) {
        ClearWindow();
        std::vector<std::string> names;
        for (int32_t i = 0; i < k.count; ++i)
            names.push_back("Entry" + std::to_string(i)); // one word each: no prefix runs
        Names list(names);
        ZValueControl* c = Make(list.Value().release());
        c->ShowParameterMenu();
        ASSERT_NE(c->GetChoiceMenu(), nullptr) << k.count;
        EXPECT_EQ(c->GetChoiceMenu()->GetCount(), k.count);
        // The menu may use more columns when the screen needs them, never fewer.
        EXPECT_GE(c->GetChoiceMenu()->columnCount, k.columns) << k.count;
        c->GetChoiceMenu()->CloseMenu(2);
        RunPosted();
    }
}

TEST_F(ValueMenus, NineteenPrefixedEntriesStillGiveAPopupMenu) {
    Names list = Numbered({{"Saw", 19}});
    ZValueControl* c = Make(list.Value().release());
    c->ShowParameterMenu();
    ASSERT_NE(c->GetChoiceMenu(), nullptr);
    EXPECT_EQ(c->GetChoiceMenu()->GetCount(), 19);
}

TEST_F(ValueMenus, PrefixRunsGiveTitledColumnsWithShortenedCaptions) {
    Names list = Numbered({{"Saw", 20}, {"Square", 20}});
    ZValueControl* c = Make(list.Value(3).release());
    testsupport::ModalAnswerer answerer(*headless);
    std::vector<std::string> shown;
    answerer.Then("PMenu", [&](ZHeadlessWindowSystem&, ZControl* w) { shown = Describe(w); })
        .Click("PMenu", "25");
    c->ShowParameterMenu();
    EXPECT_TRUE(answerer.Done());
    ASSERT_EQ(shown.size(), 3u);
    std::string saw = "Saw:|", square = "Square:|";
    for (int32_t i = 1; i <= 20; ++i) {
        saw += "[" + std::to_string(i) + "]";
        square += "[" + std::to_string(i) + "]";
    }
    EXPECT_EQ(shown[0], saw);
    EXPECT_EQ(shown[1], "|");
    EXPECT_EQ(shown[2], square);
    EXPECT_EQ(c->GetValue()->GetText().ToStdString(), "Square 6");
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(c->GetChoiceMenu(), nullptr);
}

TEST_F(ValueMenus, ALoneEntryBeforeARunStaysUntitled) {
    std::vector<std::string> names{"Off"};
    for (int32_t i = 1; i <= 24; ++i)
        names.push_back("Pulse " + std::to_string(i));
    names.push_back("Random");
    Names list(names);
    ZValueControl* c = Make(list.Value().release());
    testsupport::ModalAnswerer answerer(*headless);
    std::vector<std::string> shown;
    answerer.Then("PMenu", [&](ZHeadlessWindowSystem&, ZControl* w) { shown = Describe(w); }).End("PMenu", 2);
    c->ShowParameterMenu();
    std::string pulses = "Pulse:|";
    for (int32_t i = 1; i <= 24; ++i)
        pulses += "[" + std::to_string(i) + "]";
    // "Off" alone; the run; "Random" after a titled column starts a new untitled one.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], ":|[Off]");
    EXPECT_EQ(shown[2], pulses);
    EXPECT_EQ(shown[4], ":|[Random]");
    EXPECT_EQ(counter.changes, 0);
}

TEST_F(ValueMenus, HashGroupsGiveOneColumnPerGroup) {
    Names list({"Basic # Sine", "Basic # Saw", "", "Noise # White", "noise # Pink"});
    ZValueControl* c = Make(list.Value(1).release());
    testsupport::ModalAnswerer answerer(*headless);
    std::vector<std::string> shown;
    std::vector<int32_t> results;
    answerer
        .Then("PMenu",
              [&](ZHeadlessWindowSystem&, ZControl* w) {
                  shown = Describe(w);
                  for (ZControl* child : w->GetChildren())
                      if (auto* b = dynamic_cast<ZButton*>(child)) results.push_back(b->modalValue);
              })
        .Click("PMenu", "4");
    c->ShowParameterMenu();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Basic:|[Sine][Saw]");
    EXPECT_EQ(shown[2], "Noise:|[White][Pink]");
    // The empty step is left out; results stay the real step indices.
    EXPECT_EQ(results, (std::vector<int32_t>{100, 101, 103, 104}));
    EXPECT_EQ(c->GetValue()->GetText().ToStdString(), "noise # Pink");
}

// Group names are trimmed and compared without case; a step without a mark
// falls into an untitled column, and a group named again after another
// starts a column of its own.
TEST_F(ValueMenus, HashGroupsFollowTheNamesFromStepToStep) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> columns;
    };
    const Case cases[] = {
        {"trimmed", {"Basic # Sine", "  Basic   #  Saw  "}, {"Basic:|[Sine][Saw]"}},
        {"case", {"Wave # One", "wave # Two", "WAVE # Three"}, {"Wave:|[One][Two][Three]"}},
        {"again", {"A # 1", "B # 2", "A # 3"}, {"A:|[1]", "|", "B:|[2]", "|", "A:|[3]"}},
        {"unmarked",
         {"A # 1", "Plain", "Other", "A # 2"},
         {"A:|[1]", "|", ":|[Plain][Other]", "|", "A:|[2]"}},
        {"prefix", {"Ab # 1", "A # 2", "Abc # 3"}, {"Ab:|[1]", "|", "A:|[2]", "|", "Abc:|[3]"}},
        // Only letters fold: '@' and '`', '[' and '{' lie 32 apart too.
        {"letters only",
         {"Z@[ # 1", "z@[ # 2", "z`[ # 3", "z`{ # 4"},
         {"Z@[:|[1][2]", "|", "z`[:|[3]", "|", "z`{:|[4]"}},
    };
    for (const Case& c : cases) {
        Names list(c.steps);
        ZValueControl* control = Make(list.Value().release());
        const std::unique_ptr<ZControl> window = control->CreateChoiceWindow();
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(Describe(window.get()), c.columns) << c.name;
        ClearWindow();
    }
}

// Every column's member, its header first, is placed in that column alone:
// listed once, owned by it, with the layout's fields a member is given.
TEST_F(ValueMenus, ChoiceColumnsOwnTheirHeadersAndMembers) {
    Names list({"A # 1", "A # 2", "Plain", "B # 3"});
    ZValueControl* control = Make(list.Value().release());
    const std::unique_ptr<ZControl> window = control->CreateChoiceWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Describe(window.get()),
              (std::vector<std::string>{"A:|[1][2]", "|", ":|[Plain]", "|", "B:|[3]"}));
    size_t members = 0;
    for (const auto& layout : window->Layouts) {
        for (int32_t i = 0; i < layout->Count(); ++i) {
            ZControl* member = layout->At(i);
            EXPECT_EQ(member->OwnerLayout, layout.get());
            EXPECT_EQ(layout->IndexOf(member), i);
            EXPECT_TRUE(member->flags.clientControl);
            EXPECT_EQ(member->LayoutSpace, 0);
            if (dynamic_cast<ZStatic*>(member)) {
                EXPECT_EQ(i, 0);
                EXPECT_EQ(member->LayoutBorder.x, 10);
                EXPECT_EQ(member->LayoutPlacement, 0);
            }
            ++members;
        }
    }
    // Each child in one layout: none left out or added.
    EXPECT_EQ(members, window->GetChildren().size());
}

// Steps whose captions borrow the program's literals are read as the names
// widened into captions are: a group is trimmed, compared and cut alike in
// either width and across the two, also next to a character above 127.
TEST_F(ValueMenus, HashGroupsReadAlikeFromBorrowedAndWidenedTexts) {
    struct Borrowed : ZEnumValue {
        using ZEnumValue::ZEnumValue;
        ZCaptionPtr GetItemCaption(int32_t index) const override {
            switch (index) {
            case 0:
                return ZCaptionPtr(ZString("  Caf\xe9 # Au lait "), kValueCaptionAlignment);
            case 2:
                return ZCaptionPtr(ZString("CAF\xe9 #  Cr\xe8me\xa0"), kValueCaptionAlignment);
            case 3:
                return ZCaptionPtr(ZString("Tea # Green"), kValueCaptionAlignment);
            default:
                return ZEnumValue::GetItemCaption(index);
            }
        }
    };
    const Names list({"", "caf\xe9  #  Noir", "", "", "Tea # Black", "Tea #"});
    auto value = std::make_unique<Borrowed>(ZValueRef<int32_t>(0), (int32_t)list.pointers.size(),
                                            list.pointers.data());
    ASSERT_TRUE(value->GetItemCaption(0)->text.IsNarrow());
    ASSERT_FALSE(value->GetItemCaption(1)->text.IsNarrow());
    ZValueControl* control = Make(value.release());
    const std::unique_ptr<ZControl> window = control->CreateChoiceWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> expected = {"Caf\xc3\xa9:|[Au lait][Noir][Cr\xc3\xa8me\xc2\xa0]", "|",
                                               "Tea:|[Green][Black]", "|", ":|[Tea #]"};
    EXPECT_EQ(Describe(window.get()), expected);
}

// Step captions of every kind a value may give: made of the text alone,
// kept by the value and handed out shared, with fields, an icon or a text
// callback of their own. Each button's caption is what the general steps
// make of it (the text after " # " trimmed, the current step marked,
// centred), the value's own captions are left as they were, and one
// button's caption changed leaves the others alone.
TEST_F(ValueMenus, GroupedStepCaptionsOfEveryKindAreCutMarkedAndCentred) {
    struct Steps : ZEnumValue {
        using ZEnumValue::ZEnumValue;
        ZCaptionPtr GetItemCaption(int32_t index) const override {
            switch (index % 5) {
            case 1:
                return kept[(size_t)index];
            case 2: {
                ZCaptionPtr own = ZEnumValue::GetItemCaption(index);
                ZCaptions::Fields(own.Edit()).fontIndex = 3;
                return own;
            }
            case 3:
                return ZCaptions::FromTextAndIcon(ZString::FromNarrow(names[index]), 45, 0);
            case 4: {
                ZCaptionPtr called(ZString("stored"));
                const std::string shown = names[index];
                ZCaptions::SetTextCallback(called.Edit(), [shown](ZString& text, const ZCaptionPtr&) {
                    text = ZString::FromUTF8(shown);
                });
                return called;
            }
            default:
                return ZEnumValue::GetItemCaption(index);
            }
        }
        std::vector<ZCaptionPtr> kept;
    };
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 30; ++i)
        texts.push_back(i % 7 == 6
                            ? "Loose " + std::to_string(i)
                            : "Group " + std::to_string(i / 10) + " #  Step " + std::to_string(i) + " ");
    texts[5] = "Group 0 # ";
    texts[8] = "Group 0 #   ";
    Names list(texts);
    for (int32_t current : {0, 1, 2, 3, 4, 6, 8}) {
        SCOPED_TRACE("current " + std::to_string(current));
        auto value = std::make_unique<Steps>(ZValueRef<int32_t>(current), (int32_t)list.pointers.size(),
                                             list.pointers.data());
        for (int32_t i = 0; i < (int32_t)texts.size(); ++i)
            value->kept.push_back(value->ZEnumValue::GetItemCaption(i));
        Steps* steps = value.get();
        ZValueControl* control = Make(value.release());
        const std::unique_ptr<ZControl> window = control->CreateChoiceWindow();
        ASSERT_NE(window, nullptr);
        std::vector<ZButton*> buttons;
        for (ZControl* child : window->GetChildren())
            if (auto* b = dynamic_cast<ZButton*>(child)) buttons.push_back(b);
        ASSERT_EQ(buttons.size(), texts.size());
        for (ZButton* b : buttons) {
            const int32_t step = b->modalValue - 100;
            SCOPED_TRACE("step " + std::to_string(step));
            ZCaptionPtr expected = steps->GetItemCaption(step);
            const ZString text = ZCaptions::GetText(expected);
            const int32_t mark = text.Find(ZTextRef(" # "));
            if (mark >= 0) ZCaptions::SetText(expected.Edit(), text.Mid(mark + 3, text.Length()).Trimmed());
            if (step == current) {
                ZCaptions::Fields(expected.Edit()).fontIndex = 1;
                ZCaptions::Fields(expected.Edit()).textColorIndex = 2;
            }
            ZCaptions::SetAlignment(expected.Edit(), 0);
            const ZCaptionPtr got = b->GetCaption();
            EXPECT_EQ(Text(got), Text(expected));
            EXPECT_EQ(got->textAlignment, expected->textAlignment);
            EXPECT_EQ(got->stdIcon, expected->stdIcon);
            const ZCaptionFields& g = ZCaptions::Fields(got.Get());
            const ZCaptionFields& e = ZCaptions::Fields(expected.Get());
            EXPECT_EQ(g.flags, e.flags);
            EXPECT_EQ(g.fontIndex, e.fontIndex);
            EXPECT_EQ(g.textColorIndex, e.textColorIndex);
            EXPECT_EQ(g.alignment, e.alignment);
            EXPECT_EQ(g.imagePosition, e.imagePosition);
            EXPECT_EQ((bool)g.textCallback, (bool)e.textCallback);
        }
        // The value's own captions keep their text and fields.
        for (int32_t i = 1; i < (int32_t)texts.size(); i += 5) {
            EXPECT_EQ(Text(steps->kept[(size_t)i]), texts[(size_t)i]);
            EXPECT_EQ(ZCaptions::Fields(steps->kept[(size_t)i].Get()).alignment, ZCaption::kDefaultAlignment);
        }
        // A change to one button's caption reaches no other.
        ZCaptions::Fields(buttons[0]->caption.Edit()).fontIndex = 7;
        ZCaptions::SetText(buttons[0]->caption.Edit(), ZString("changed"));
        for (size_t i = 1; i < buttons.size(); ++i) {
            EXPECT_NE(ZCaptions::Fields(buttons[i]->GetCaption().Get()).fontIndex, 7);
            EXPECT_NE(Text(buttons[i]->GetCaption()), "changed");
        }
        ClearWindow();
    }
}

// An enumeration's own names are read in place for the choice window; a
// kind derived from it that gives the same captions through its own
// GetItemCaption takes the general way. Both windows hold the same controls
// with the same names, captions, fields, results and measured sizes, over
// names with spaces around the mark, lone and closing '#', an empty entry,
// characters above 127, a text longer than a string's inline room and
// steps without a mark between groups.
TEST_F(ValueMenus, ChoiceWindowsOfNamedStepsMatchTheGeneralWay) {
    struct Derived : ZEnumValue {
        using ZEnumValue::ZEnumValue;
        ZCaptionPtr GetItemCaption(int32_t index) const override { return ZEnumValue::GetItemCaption(index); }
    };
    auto dump = [](ZControl* window) {
        std::vector<std::string> out;
        window->UpdateMinimumSize();
        out.push_back(std::to_string(window->MinimumSize.x) + "x" + std::to_string(window->MinimumSize.y));
        for (ZControl* child : window->GetChildren()) {
            std::string line = child->name.ToStdString() + " " + std::to_string(child->ControlType) + " " +
                               std::to_string(child->MinimumSize.x) + "x" +
                               std::to_string(child->MinimumSize.y);
            const ZCaptionPtr caption = child->GetCaption();
            const ZCaptionFields& f = ZCaptions::Fields(caption.Get());
            line += " [" + Text(caption) + "] " + std::to_string(caption->textAlignment) + " " +
                    std::to_string(f.flags) + " " + std::to_string(f.fontIndex) + " " +
                    std::to_string(f.textColorIndex) + " " + std::to_string(f.alignment);
            if (auto* b = dynamic_cast<ZButton*>(child)) line += " = " + std::to_string(b->modalValue);
            // The caption the control holds, as well as the one it shows.
            if (auto* held = dynamic_cast<ZCaptionControl*>(child))
                line += " held " + std::to_string(held->caption->textAlignment);
            out.push_back(line);
        }
        return out;
    };
    const std::string longName = "A group named at length, past the inline room # " + std::string(40, 'x');
    const std::vector<std::string> texts = {"  Basic  #  Sine  ",
                                            "basic # Saw",
                                            "Basic # ",
                                            "Plain",
                                            "Lone#Mark",
                                            "Tea #",
                                            "Caf\xe9 # Cr\xe8me\xa0",
                                            "CAF\xe9 # Noir",
                                            "",
                                            longName,
                                            longName + "y",
                                            " # Nameless",
                                            "Basic # Sine again",
                                            "Group 0 # Wave 0",
                                            "Group 0 # Wave 1",
                                            "Group 1 # Wave 2"};
    // The mark and the entry's ends on each side of the sixteen-byte
    // blocks the names are read in, entries and groups (the headers) past a
    // string's inline room, and marks that are not quite one.
    std::vector<std::string> names = texts;
    for (int32_t group : {1, 4, 5, 6, 13, 14, 15, 16, 17, 30, 31, 32, 59, 60, 61})
        for (int32_t entry : {1, 7, 8, 9, 15, 16, 17, 33, 59, 60})
            names.push_back(std::string((size_t)group, 'G') + " # " + std::string((size_t)entry, 'e'));
    for (int32_t at : {1, 15, 16, 17, 31, 32})
        for (const char* tail : {"#", " #", "# x", " #x", " # "})
            names.push_back(std::string((size_t)at, 'n') + tail);
    names.push_back("a #b # c");
    // Names alike up to and through the mark of the one before, then not.
    for (const char* alike : {"  Kit # Snare", "  Kit # Snare # Rim", "  Kit #  Tom ", "  Kit # ", "  Kit #",
                              "  Kit # Kick", "  Kit ## x", "  KIT # Hat", "  Kit # Kick", "  Kit"})
        names.push_back(alike);
    // Groups of eight to sixteen bytes and just past, the same group after
    // other bytes before its mark, and groups apart only in their first,
    // last or middle byte or in case.
    for (const char* alike :
         {"Group 12 # a", " Group 12 # b", "Group 12  # c", "Group 13 # d", "GROUP 13 # e", "Hroup 13 # f",
          "Grovp 13 # g", "A group of sixte # h", "  A group of sixte # i", "A group of sixty # j",
          "B group of sixty # k", "A group of sixty-one # l", "A group of sixty-one  # m",
          "A group of sixty-two # n"})
        names.push_back(alike);
    // Groups of eight to sixteen bytes one after another that fold to one
    // group or not: letters by case at each end, the bytes 32 apart from
    // letters that are none ('@' '`', '[' '{', 'Z' + 1), bytes of 128 to
    // 191, which fold to none, and of 192 and up, which the rule folds.
    for (const char* alike :
         {"Group Ab # a",         "gROUP aB # b",         "Group @b # c",         "Group `b # d",
          "Group [b # e",         "Group {b # f",         "Group Zb # g",         "Group zb # h",
          "Group [b # i",         "Group \xc0z # j",      "Group \xe0z # k",      "Group \xa0z # l",
          "Group \x80z # m",      "Group \xdez # n",      "Group \xfez # o",      "A group at sixte # p",
          "a GROUP AT SIXTE # q", "a GROUP AT SIXTe # r", "a GROUP AT SIXT@ # s", "Eight by # t",
          "EIGHT BY # u",         "Eight b` # v",         "eight bY # w"})
        names.push_back(alike);
    // The names at every place in the sixteen-byte blocks they are read
    // in, after bytes that would make or end a mark.
    struct Packed {
        explicit Packed(const std::vector<std::string>& names) {
            std::vector<size_t> at;
            for (size_t i = 0; i < names.size(); ++i) {
                bytes += std::string(" # \0 #", 6).substr(0, i % 6) + std::string(i / 6 % 16, 'p');
                at.push_back(bytes.size());
                bytes += names[i];
                bytes.push_back('\0');
            }
            for (size_t offset : at)
                pointers.push_back(bytes.data() + offset);
        }
        std::unique_ptr<ZEnumValue> Value(int32_t current) const {
            return std::make_unique<ZEnumValue>(ZValueRef<int32_t>(current), (int32_t)pointers.size(),
                                                pointers.data());
        }
        std::string bytes;
        std::vector<const char*> pointers;
    };
    const Packed list(names);
    for (int32_t current : {0, 2, 6, 10}) {
        SCOPED_TRACE("current " + std::to_string(current));
        const int32_t n = (int32_t)list.pointers.size();
        ZValueControl* named = Make(list.Value(current).release());
        ZValueControl* general = Make(new Derived(ZValueRef<int32_t>(current), n, list.pointers.data()));
        const std::unique_ptr<ZControl> fast = named->CreateChoiceWindow();
        const std::unique_ptr<ZControl> slow = general->CreateChoiceWindow();
        ASSERT_NE(fast, nullptr);
        ASSERT_NE(slow, nullptr);
        EXPECT_EQ(Describe(fast.get()), Describe(slow.get()));
        EXPECT_EQ(dump(fast.get()), dump(slow.get()));
        ClearWindow();
    }
}

// Steps "G0 # 0" to "G<n/20> # <n-1>": groups of twenty.
Names GroupsOfTwenty(int32_t count) {
    std::vector<std::string> steps;
    for (int32_t i = 0; i < count; ++i)
        steps.push_back("G" + std::to_string(i / 20) + " # " + std::to_string(i));
    return Names(steps);
}

// The button of a step in a choice window, or none.
ZButton* StepButton(ZControl* window, int32_t step) {
    for (ZControl* child : window->GetChildren())
        if (auto* b = dynamic_cast<ZButton*>(child); b && b->modalValue == 100 + step) return b;
    return nullptr;
}

// The controls of choice windows share chunks of memory: windows made
// while others live, controls taken down one by one and windows closed
// out of order leave every live control and every caption copied out of
// one intact (the sanitizer build checks the memory).
TEST_F(ValueMenus, ChoiceWindowsMadeAndClosedInAnyOrderKeepTheirControls) {
    const Names list = GroupsOfTwenty(300);
    ZValueControl* c = Make(list.Value(7).release());
    std::unique_ptr<ZControl> first = c->CreateChoiceWindow();
    ASSERT_NE(first, nullptr);
    const std::vector<std::string> expected = Describe(first.get());
    ASSERT_EQ(expected.size(), 29u);
    EXPECT_EQ(expected[28].substr(0, 9), "G14:|[280");

    std::unique_ptr<ZControl> second = c->CreateChoiceWindow();
    const ZCaptionPtr kept = StepButton(first.get(), 7)->GetCaption();
    first->DeleteChildren(150);
    std::unique_ptr<ZControl> third = c->CreateChoiceWindow();
    first.reset();
    EXPECT_EQ(Describe(second.get()), expected);
    second.reset();
    EXPECT_EQ(Describe(third.get()), expected);
    std::unique_ptr<ZControl> fourth = c->CreateChoiceWindow();
    third.reset();
    EXPECT_EQ(Describe(fourth.get()), expected);
    EXPECT_EQ(Text(kept), "7");
    EXPECT_EQ(ZCaptions::Fields(kept.Get()).fontIndex, 1);
}

// A step's button, made inline with its name written after it, is a control
// of its own: renamed (past a name's inline room too), captioned anew,
// restyled, moved and deleted alone, it leaves its neighbours as they were,
// and the window is measured and taken down with the rest.
TEST_F(ValueMenus, AChoiceWindowsButtonChangesAndGoesAlone) {
    const Names list = GroupsOfTwenty(60);
    ZValueControl* c = Make(list.Value(3).release());
    std::unique_ptr<ZControl> choice = c->CreateChoiceWindow();
    ASSERT_NE(choice, nullptr);
    const std::vector<std::string> before = Describe(choice.get());
    auto find = [&](int32_t step) { return StepButton(choice.get(), step); };
    ZButton* button = find(29);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name.ToStdString(), "29");
    EXPECT_EQ(find(30)->name.ToStdString(), "30");
    button->name = N("a step's button renamed at length, past a string's inline room of sixty units");
    button->SetCaption(ZCaptionPtr(N("Renamed")));
    button->ShowBackground(true);
    button->Position = ZPoint{5, 7};
    EXPECT_EQ(Text(button->GetCaption()), "Renamed");
    EXPECT_EQ(find(28)->name.ToStdString(), "28");
    EXPECT_EQ(Text(find(28)->GetCaption()), "28");
    EXPECT_EQ(Text(find(30)->GetCaption()), "30");
    const size_t children = choice->GetChildren().size();
    delete button;
    EXPECT_EQ(find(29), nullptr);
    EXPECT_EQ(choice->GetChildren().size(), children - 1);
    std::vector<std::string> expected = before;
    const size_t at = expected[2].find("[29]");
    ASSERT_NE(at, std::string::npos);
    expected[2].erase(at, 4);
    EXPECT_EQ(Describe(choice.get()), expected);
    choice->UpdateMinimumSize();
    EXPECT_GT(choice->MinimumSize.x, 0);
    EXPECT_EQ(find(31)->name.ToStdString(), "31");
}

// Every step's button is named after its place: through the carries of
// its digits, after steps left out (the next place spelled anew) and with
// a window made again.
TEST_F(ValueMenus, AChoiceWindowsButtonsAreNamedAfterTheirPlaces) {
    std::vector<std::string> steps;
    for (int32_t i = 0; i < 1105; ++i)
        steps.push_back("G" + std::to_string(i / 20) + " # " + std::to_string(i));
    for (int32_t left : {0, 9, 98, 99, 100, 999, 1001, 1002})
        steps[(size_t)left].clear();
    const Names list(steps);
    ZValueControl* c = Make(list.Value(5).release());
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE("window " + std::to_string(round));
        const std::unique_ptr<ZControl> choice = c->CreateChoiceWindow();
        ASSERT_NE(choice, nullptr);
        int32_t buttons = 0;
        for (ZControl* child : choice->GetChildren()) {
            auto* button = dynamic_cast<ZButton*>(child);
            if (!button) continue;
            ++buttons;
            const int32_t step = button->modalValue - 100;
            ASSERT_FALSE(steps[(size_t)step].empty());
            EXPECT_EQ(button->name.ToStdString(), std::to_string(step));
            EXPECT_EQ(button->name.Length(), (int32_t)std::to_string(step).size());
        }
        EXPECT_EQ(buttons, 1105 - 8);
    }
}

TEST_F(ValueMenus, EmptyStepsAreLeftOutOfThePopupMenu) {
    Names list({"One", "", "Three"});
    ZValueControl* c = Make(list.Value().release());
    c->ShowParameterMenu();
    ZPopupMenu* menu = c->GetChoiceMenu();
    ASSERT_EQ(menu->GetCount(), 2);
    EXPECT_EQ(menu->GetMenuItem(1)->resultValue, 2);
}

TEST_F(ValueMenus, NothingIsOfferedWithoutAValueOrWithTooManySteps) {
    ZValueControl* none = Make(nullptr);
    none->ShowParameterMenu();
    EXPECT_EQ(none->GetChoiceMenu(), nullptr);
    ClearWindow();
    ZValueControl* huge = Make(new ZIntegerValue(ZValueRef<int32_t>(0), 0, 2000000000));
    huge->ShowParameterMenu();
    EXPECT_EQ(huge->GetChoiceMenu(), nullptr);
    // A continuous value has no steps: an empty menu.
    ClearWindow();
    ZValueControl* smooth = Make(Continuous().release());
    smooth->ShowParameterMenu();
    ASSERT_NE(smooth->GetChoiceMenu(), nullptr);
    EXPECT_EQ(smooth->GetChoiceMenu()->GetCount(), 0);
}

TEST(CaptionArray, HoldsOneReferencePerElement) {
    ZCaptionPtr shared(N("x"));
    {
        ZCaptionArray array;
        array.Add(shared);
        array.Add(shared);
        EXPECT_EQ(shared.ShareCount(), 3);
        array.Clear(false);
        EXPECT_EQ(shared.ShareCount(), 1);
        array.Add(shared);
        std::vector<ZCaptionPtr> taken = array.Detach();
        EXPECT_EQ(array.Count(), 0);
        EXPECT_EQ(shared.ShareCount(), 2);
        array.Add(shared);
    }
    EXPECT_EQ(shared.ShareCount(), 1);
}

} // namespace valuemenutest
