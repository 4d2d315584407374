// A list box's saved state, named by item texts, and the "listbox" layout
// element with its items, made by the element registry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/ZListBox.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ListBoxFixture.h"

namespace listboxstatetest {

using listboxtest::ListEvents;
using testsupport::N;
using testsupport::ParseXml;

// Saving and loading are tested through small XML elements: SaveState fills one that SavedItems
// and Attribute turn into comparable strings, and LoadState reads one that is parsed from text or
// was just saved. The current item is an attribute of the state itself, while checks and
// selections sit in "item" sub-elements. Loading first resets the items and then applies what the
// state names, so leftovers from before must be gone. The last two tests build lists with
// CreateChildren and find them through FirstList.
class ListBoxState : public listboxtest::ListBoxTest {
protected:
    // The "item" sub-elements as "id:check:selected" (absent attributes as -).
    static std::vector<std::string> SavedItems(ZXMLItem& state) {
        std::vector<std::string> out;
        for (ZXMLItem* i = state.GetFirstSubItem(); i; i = i->GetNext()) {
            if (!i->GetName().Equals(N("item"))) continue;
            std::string text = i->GetAttributeText(ZHashedName::FromNarrow("id")).ToStdString();
            // An absent attribute becomes "-", which keeps it apart from one saved as 0. A checked
            // but unselected item reads "Item 1:1:-".
            for (const char* key : {"check", "selected"})
                text += ":" + i->GetAttributeText(ZHashedName::FromNarrow(key), N("-")).ToStdString();
            out.push_back(text);
        }
        return out;
    }
    static std::string Attribute(ZXMLItem& element, const char* name) {
        return element.GetAttributeText(ZHashedName::FromNarrow(name), N("-")).ToStdString();
    }
    // The first list box of the window.
    ZListBox* FirstList() {
        // Passes over children of other classes; null if there is no list box, which the callers
        // assert on.
        for (ZControl* c : window->GetChildren())
            if (auto* list = dynamic_cast<ZListBox*>(c)) return list;
        return nullptr;
    }
};

TEST_F(ListBoxState, SavesTheCurrentItemAndTheCheckedAndSelectedOnes) {
    struct Case {
        const char* name;
        uint8_t flags;
        bool checks;
        std::vector<std::string> items;
    };
    // The items are given the same checks and selections in every case, and the flags decide what
    // is written. Item 3, checked with 2 and selected, comes out as "3:2:-", "3:-:1" or "3:2:1",
    // and a single list without boxes writes no item at all.
    const Case cases[] = {
        {"single without check boxes", 0, false, {}},
        {"single with check boxes", 0, true, {"Item 1:1:-", "Item 3:2:-"}},
        {"multi without check boxes", ZListBox::kMultiSelect, false, {"Item 0:-:1", "Item 3:-:1"}},
        {"multi with check boxes", ZListBox::kMultiSelect, true, {"Item 0:-:1", "Item 1:1:-", "Item 3:2:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        ZListBox* list = AddList(5, c.flags);
        list->itemChecks = c.checks;
        Show();
        list->BindSelected(2, false);
        list->GetItem(1)->SetCheck(1);
        list->GetItem(3)->SetCheck(2);
        list->GetItem(0)->SetSelected(true);
        list->GetItem(3)->SetSelected(true);
        ZXMLItem state(N("state"));
        EXPECT_TRUE(list->SaveState(state));
        // Item 2 is current but missing from the expected item lists, since being current is saved
        // apart from being selected.
        EXPECT_EQ(Attribute(state, "selected"), "Item 2");
        EXPECT_EQ(SavedItems(state), c.items);
    }
}

TEST_F(ListBoxState, LoadingFindsItemsByTextAndSkipsUnknownIds) {
    ZListBox* list = AddList(5, ZListBox::kMultiSelect);
    list->itemChecks = true;
    list->GetItem(4)->SetHasCheckBox(false);
    Show();
    // Item 0 does not appear in the state below, so its check and selection can only disappear
    // through the reset on loading.
    list->GetItem(0)->SetCheck(1);
    list->GetItem(0)->SetSelected(true);
    ListEvents seen;
    seen.Watch(list);
    // Two ids differ from the item texts in case and still have to match. The entry with an
    // unknown id and the one without an id are passed over and do not stop the entries after them.
    auto state = ParseXml("<state selected=\"ITEM 3\">"
                          "<item id=\"item 1\" check=\"1\"/>"
                          "<item id=\"Nothing\" check=\"1\" selected=\"1\"/>"
                          "<item id=\"Item 2\" selected=\"1\"/>"
                          "<item id=\"Item 3\" check=\"9\"/>"
                          "<item id=\"Item 4\" check=\"1\" selected=\"1\"/>"
                          "<item check=\"1\"/>"
                          "</state>");
    list->LoadState(*state);
    EXPECT_EQ(list->GetCurrent(), 3);
    std::vector<int32_t> checks;
    for (int32_t i = 0; i < 5; ++i)
        checks.push_back(list->GetItem(i)->GetCheck());
    // A damaged check state keeps its two low bits; an item without a box keeps none.
    EXPECT_EQ(checks, (std::vector<int32_t>{0, 1, 0, 1, 0}));
    // Item 3 became current through the state but is not selected, and item 4 is selected although
    // its check was refused.
    EXPECT_EQ(Selected(list), (std::vector<int32_t>{2, 4}));
    // With the check and box bits masked out only the enabled bit may be left, so this also proves
    // that the selected bit is clear.
    EXPECT_EQ(list->GetItemState(3) & ~(kItemCheckMask | kItemHasCheckBox), kItemEnabled);
    RunPosted();
    EXPECT_EQ(seen.checked.size(), 2u);
    EXPECT_GE(seen.selections, 2);
}

TEST_F(ListBoxState, AnUnknownCurrentTextStillResetsTheItems) {
    ZListBox* list = AddList(3);
    list->itemChecks = true;
    Show();
    list->BindSelected(1, false);
    list->GetItem(2)->SetCheck(1);
    auto state = ParseXml("<state selected=\"gone\"/>");
    list->LoadState(*state);
    // No item has the text "gone", so the current item stays where it was, while the check of item
    // 2 is still cleared.
    EXPECT_EQ(list->GetCurrent(), 1);
    EXPECT_EQ(list->GetItem(2)->GetCheck(), 0);
}

TEST_F(ListBoxState, ItemsWithTheSameTextSaveOneIdAndLoadIntoTheFirst) {
    ZListBox* list = AddList(0);
    list->itemChecks = true;
    list->AddItem(std::make_unique<ZListItem>(ZCaptionPtr(N("Twin"))));
    list->AddItem(std::make_unique<ZListItem>(ZCaptionPtr(N("twin"))));
    list->AddItem(std::make_unique<ZListItem>(ZCaptionPtr(N(""))));
    Show();
    list->GetItem(0)->SetCheck(1);
    list->GetItem(1)->SetCheck(2);
    list->GetItem(2)->SetCheck(1); // empty text: never saved
    ZXMLItem state(N("state"));
    list->SaveState(state);
    EXPECT_EQ(SavedItems(state), (std::vector<std::string>{"Twin:1:-", "twin:2:-"}));
    list->LoadState(state);
    // The ids match without regard to case, so both entries go to item 0: it gets 1, then 2, and
    // the later one stays. Item 1 is only reset.
    EXPECT_EQ(list->GetItem(0)->GetCheck(), 2);
    EXPECT_EQ(list->GetItem(1)->GetCheck(), 0);
}

TEST_F(ListBoxState, TheListboxElementCarriesItsItems) {
    struct Case {
        const char* name;
        const char* xml;
        int32_t count, current;
        bool checks;
    };
    // The selected index is taken only if such an item exists: 3 is the last of four items, but
    // with two items the list stays at 0. An empty list reports 0 as well. For checkboxes the
    // value 3 has bit 0 set and so turns them on.
    const Case cases[] = {
        {"selected after the items",
         "<listbox selected=\"3\"><item text=\"a\"/><item text=\"b\"/><item text=\"c\"/><item "
         "text=\"d\"/></listbox>",
         4, 3, false},
        {"selected beyond the items",
         "<listbox selected=\"3\"><item text=\"a\"/><item text=\"b\"/></listbox>", 2, 0, false},
        {"check boxes by bit 0", "<listbox checkboxes=\"3\"><item text=\"a\"/></listbox>", 1, 0, true},
        {"no items", "<listbox multiselect=\"1\"/>", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWindow();
        auto element = ParseXml(std::string("<w>") + c.xml + "</w>");
        ZControl::CreateChildren(window.get(), *element, true);
        ZListBox* list = FirstList();
        ASSERT_NE(list, nullptr);
        Show();
        EXPECT_EQ(list->GetCount(), c.count);
        EXPECT_EQ(list->GetCurrent(), c.current);
        EXPECT_EQ(list->itemChecks, c.checks);
    }
}

TEST_F(ListBoxState, ItemAttributesOfTheElement) {
    auto element =
        ParseXml("<w><listbox checkboxes=\"1\" multiselect=\"1\" itemmovable=\"1\" minvisiblerows=\"4\">"
                 "<item text=\"First\" check=\"1\"/>"
                 "<item text=\"No box\" hascheckbox=\"0\" check=\"1\"/>"
                 "<item text=\"Off\" enabled=\"0\" selected=\"1\"/>"
                 "<item text=\"Wild\" check=\"254\"/>"
                 "</listbox></w>");
    ZControl::CreateChildren(window.get(), *element, true);
    ZListBox* list = FirstList();
    ASSERT_NE(list, nullptr);
    Show();
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_TRUE(list->IsMultiSelect());
    EXPECT_TRUE(list->HasFlag(ZListBox::kItemsMovable));
    EXPECT_EQ(list->minVisibleRows, 4);
    EXPECT_EQ(list->GetItem(0)->GetText(), N("First"));
    EXPECT_EQ(list->GetItemState(0), kItemEnabled | kItemHasCheckBox | 1);
    // The box bit is missing, yet the check from the layout is kept; loading a state treats such
    // an item differently, as the end of this test shows.
    EXPECT_EQ(list->GetItemState(1), kItemEnabled | 1);
    EXPECT_EQ(list->GetItemState(2), kItemSelected | kItemHasCheckBox);
    // Only the two low bits of the check count: 254 is 11111110 in binary, which leaves 2.
    EXPECT_EQ(list->GetItemState(3), kItemEnabled | kItemHasCheckBox | 2);

    // The saved check of an item without a box is ignored on loading.
    auto state = ParseXml("<state><item id=\"No box\" check=\"2\"/><item id=\"First\" check=\"0\"/></state>");
    list->LoadState(*state);
    // The check was 1 before and the state asks for 2, so 0 means that the reset took place and
    // the saved value was not applied.
    EXPECT_EQ(list->GetItem(1)->GetCheck(), 0);
    EXPECT_EQ(list->GetItem(0)->GetCheck(), 0);
}

} // namespace listboxstatetest
