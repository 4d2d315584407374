/*
 * Checks that SortListItems() orders items by caption without regard to case and leaves equal
 * captions in their original order. Sorted() fills an array, sorts it and joins the captions with
 * single spaces, so one string comparison covers the whole order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/ZListItemSource.h"
#include "gui/controls/ZListItem.h"
#include "gui/controls/ZListItemSort.h"

namespace {

std::string Sorted(const std::vector<std::string>& texts) {
    ZListItemArray items;
    for (const std::string& text : texts)
        items.GetArray()->Add(std::make_unique<ZListItem>(ZCaptionPtr(ZString::FromUTF8(text), 0)));
    SortListItems(items);
    std::string out;
    for (int32_t i = 0; i < items.GetCount(); ++i)
        out += (i ? " " : "") + static_cast<ZListItem*>(items.GetAt(i))->GetText().ToStdString();
    return out;
}

TEST(ListItemSort, ByCaptionWithoutCaseEqualItemsKeepTheirOrder) {
    struct Case {
        std::vector<std::string> texts;
        const char* sorted;
    } cases[] = {
        {{}, ""},
        {{"one"}, "one"},
        {{"b", "A", "a", "B"}, "A a b B"},
        {{"B", "b", "A", "a"}, "A a B b"},
        {{"item 10", "item 9", "Item 1"}, "Item 1 item 10 item 9"},
        {{"", "z", ""}, "  z"},
    };
    // Captions compare character by character, not as numbers, so "item 10" comes before "item 9".
    // Two empty captions leave only their separators in front of "z".
    for (const Case& c : cases)
        EXPECT_EQ(Sorted(c.texts), c.sorted);
    // A borrowed null array sorts as nothing.
    ZListItemArray none(nullptr);
    SortListItems(none);
    EXPECT_EQ(none.GetCount(), 0);
}

} // namespace
