// The thread-priority name table: its built layout and its lookups.

#include <gtest/gtest.h>

#include "values/ZNameLists.h"

namespace {

TEST(ThreadPriorityNames, OneCharacterDecidesTheBucket) {
    const ZNameLookupTable<7>& table = GetThreadPriorityNames();
    EXPECT_EQ(&table, &GetThreadPriorityNames());
    EXPECT_EQ(table.PrefixLength(), 1);
    // Slots hold Low, Highest, Lowest, High, Critical, Normal, Idle; Low and
    // Highest follow Lowest and High in their buckets' chains.
    const int32_t names[7] = {2, 5, 1, 4, 6, 3, 0};
    const int32_t links[7] = {7, 7, 0, 1, 7, 7, 7};
    for (int32_t s = 0; s < 7; ++s) {
        EXPECT_EQ(table.SlotName(s), names[s]) << s;
        EXPECT_EQ(table.SlotLink(s), links[s]) << s;
    }
}

TEST(ThreadPriorityNames, WholeNamesInAnyCaseAndNothingElse) {
    const ZNameLookupTable<7>& table = GetThreadPriorityNames();
    const struct {
        const char16_t* text;
        int32_t index;
    } cases[] = {
        {u"Normal", 3}, {u"normal", 3}, {u"NORMAL", 3},  {u"HIGHEST", 5},    {u"critical", 6},
        {u"Low", 2},    {u"Lowest", 1}, {u"Highest", 5}, {u"idle", 0},       {u"Highes", -1},
        {u"L", -1},     {u"Low ", -1},  {u"", -1},       {u"\u00CDdle", -1},
    };
    for (const auto& c : cases) {
        const ZString text = ZString::FromWide(c.text);
        EXPECT_EQ(table.Find(text), c.index) << text.ToStdString();
    }
    // The value type reads an empty or unknown text as Normal.
    EXPECT_EQ(GetThreadPriorityIndex(ZString()), 3);
    EXPECT_EQ(GetThreadPriorityIndex(ZString("Highes")), 3);
    EXPECT_EQ(GetThreadPriorityIndex(ZString("lowest")), 1);
}

} // namespace
