/*
 * Checks the sorting, removal, searching and sorted insertion of arrays that own their records
 * through pointers. Records carry a sequence number beside their key, which shows whether records
 * with equal keys keep their order and where a new one landed. Searches and insertions by a double
 * key treat keys as equal within a small tolerance, so many rows lie just inside or just outside
 * it. The large cases check the order of neighbours instead of a fixed result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZArray.h"
#include "base/ZDoubleKeyedArray.h"
#include "base/ZException.h"
#include "base/ZSortedSearch.h"
#include "base/ZString.h"

namespace {

// A named record as the preset tree and the list boxes sort them: by name
// without regard to case, through the one merge sort of the arrays.
struct Named {
    ZString name;
    // Place at which the record was added; it takes no part in the comparison.
    int32_t seq;
};

// Writes name and sequence number together, so "A1 a2 " shows both the order and which of two
// equal names came first.
std::string Order(const ZObjectArray<Named>& items) {
    std::string out;
    for (const Named* item : items)
        out += item->name.ToStdString() + std::to_string(item->seq) + " ";
    return out;
}

TEST(ZSortedArrays, PointerSortsKeepEqualNamesInOrder) {
    // Equal here means without regard to case and accents: "Ärger" and "Arger" keep their order of
    // entry, 0 before 2.
    struct Case {
        std::vector<const char*> names;
        const char* sorted;
    } cases[] = {
        {{"b", "A", "a", "B"}, "A1 a2 b0 B3 "},
        {{"b", "a", "c", "a"}, "a1 a3 b0 c2 "},
        {{"Ärger", "apfel", "Arger"}, "apfel1 Ärger0 Arger2 "},
        {{"x"}, "x0 "},
        {{}, ""},
    };
    for (const Case& c : cases) {
        ZObjectArray<Named> items;
        for (const char* name : c.names)
            items.Add(std::make_unique<Named>(Named{ZString::FromUTF8(name), items.Count()}));
        // This comparison returns a signed order, unlike the one for ZMergeSort below, which
        // returns a bool.
        items.SortWith([](const Named* l, const Named* r) { return l->name.CompareNoCase(r->name); });
        EXPECT_EQ(Order(items), c.sorted);
    }
}

TEST(ZSortedArrays, LargePointerSortsTakeTheHeapFromTwentyFiveThousandSixHundred) {
    struct Case {
        int32_t count;
        bool heap;
    } cases[] = {{25599, false}, {25600, true}, {30000, true}};
    for (const Case& c : cases) {
        ZObjectArray<Named> items;
        items.Reserve(c.count);
        // 7919 shares no factor with 1000, so the names run through all 1000 values before they
        // repeat. Each name occurs at least 25 times, which gives the check for equal names plenty
        // to work on. The largest product, about 237 million, fits in an int32_t.
        for (int32_t i = 0; i < c.count; ++i)
            items.Add(std::make_unique<Named>(Named{ZString::FromInteger((uint64_t)((i * 7919) % 1000)), i}));
        // The comparison says whether l belongs after r. It has to be strict: with >= equal names
        // would count as out of order and could change places. The result tells whether the sort
        // took its working memory from the heap.
        const bool heap = ZMergeSort(items.Data(), items.Count(), [](const Named* l, const Named* r) {
            return l->name.CompareNoCase(r->name) > 0;
        });
        EXPECT_EQ(heap, c.heap) << c.count;
        for (int32_t i = 1; i < items.Count(); ++i) {
            const int32_t order = items[i - 1]->name.CompareNoCase(items[i]->name);
            ASSERT_LE(order, 0) << c.count << " at " << i;
            // Equal names must still have rising sequence numbers, which is what makes the sort
            // stable.
            if (order == 0) {
                ASSERT_LT(items[i - 1]->seq, items[i]->seq) << c.count << " at " << i;
            }
        }
    }
}

TEST(ZSortedArrays, RemoveAtOutsideTheItemsThrowsAndChangesNothing) {
    ZObjectArray<Named> items;
    for (int32_t i = 0; i < 3; ++i)
        items.Add(std::make_unique<Named>(Named{ZString("n"), i}));
    // 3 is the count itself and so the first index past the end.
    for (int32_t index : {-1, 3, 1000}) {
        try {
            items.RemoveAt(index);
            FAIL() << index;
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), "Index out of range.");
        }
        EXPECT_EQ(items.Count(), 3);
    }
    // With these arguments the capacity also comes down to the two records that are left.
    items.RemoveAt(1, false, true);
    EXPECT_EQ(Order(items), "n0 n2 ");
    EXPECT_EQ(items.Capacity(), 2);
}

// --- Tolerant searches ---

struct SearchCase {
    std::vector<double> values;
    double key;
    // Both are -1 for an empty range. Otherwise they stay within it, even for keys beyond either
    // end.
    int32_t down, up; // the search without and with rounding up
};

TEST(ZSortedArrays, TolerantSearchTable) {
    // A difference of 5e-11 counts as equal, so both directions give the same index, while 2e-10
    // does not. For 2.5 the search gives 2 below and 3 above. A key of 9 is past the last value
    // and gives index 4 both ways.
    const SearchCase cases[] = {
        {{0, 1, 2, 3, 4}, 2, 2, 2},
        {{0, 1, 2, 3, 4}, 2 + 5e-11, 2, 2},
        {{0, 1, 2, 3, 4}, 2 - 5e-11, 2, 2},
        {{0, 1, 2, 3, 4}, 2.5, 2, 3},
        {{0, 1, 2, 3, 4}, 2 + 2e-10, 2, 3},
        {{0, 1, 2, 3, 4}, -1, 0, 0},
        {{0, 1, 2, 3, 4}, -5e-11, 0, 0},
        {{0, 1, 2, 3, 4}, 9, 4, 4},
        {{0, 1, 2, 3, 4}, 4 + 5e-11, 4, 4},
        {{0, 1}, 0.5, 0, 1},
        {{7}, 3, 0, 0},
        {{7}, 30, 0, 0},
        {{}, 3, -1, -1},
    };
    for (const SearchCase& c : cases) {
        // The search reads values through this accessor and needs to know nothing of the
        // container.
        auto at = [&](int32_t i) { return c.values[(size_t)i]; };
        const int32_t last = (int32_t)c.values.size() - 1;
        EXPECT_EQ(zsorted::SearchTolerant(0, last, c.key, false, at), c.down) << c.key;
        EXPECT_EQ(zsorted::SearchTolerant(0, last, c.key, true, at), c.up) << c.key;
    }
}

// A label of an axis grid: placed at a position, the order it came in.
struct Label {
    double position;
    int32_t seq;
};
// Gives the array the key of a record, so that the array itself does not depend on Label.
struct LabelPosition {
    double operator()(const Label& label) const { return label.position; }
};
using LabelArray = ZDoubleKeyedArray<Label, LabelPosition>;

// Positions have to be passed in ascending order, because the labels go in through Add and not
// InsertSorted. Their sequence number -1 tells them apart from a label inserted later.
LabelArray MakeLabels(const std::vector<double>& positions) {
    LabelArray labels;
    for (double p : positions)
        labels.Add(std::make_unique<Label>(Label{p, -1}));
    return labels;
}

TEST(ZSortedArrays, SortedInsertionByDoubleKey) {
    // In the short arrays an equal key goes before its equal even at the end: 3 into {1, 2, 3}
    // lands at 2. The tolerance applies here too, so 2 + 5e-11 lands at 1 like 2 itself, and 2 +
    // 2e-10 lands at 2.
    struct Case {
        std::vector<double> existing;
        double position;
        int32_t index;
    } cases[] = {
        {{}, 5, 0},
        {{1, 2, 3}, 2, 1},
        {{1, 2, 3}, 2 + 5e-11, 1},
        {{1, 2, 3}, 2 - 5e-11, 1},
        {{1, 2, 3}, 2 + 2e-10, 2},
        {{1, 2, 3}, 0, 0},
        {{1, 2, 3}, 3, 2},
        {{1, 2, 3}, 4, 3},
        // Above seven entries a key equal to the last one goes after it, and
        // the bisection places an equal key before its equal.
        {{0, 1, 2, 3, 4, 5, 6, 7}, 7, 8},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 7 - 5e-11, 8},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 3, 3},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 3.5, 4},
        {{0, 1, 2, 3, 4, 5, 6, 7}, -2, 0},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 0, 0},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 99, 8},
    };
    for (const auto& c : cases) {
        LabelArray labels = MakeLabels(c.existing);
        EXPECT_EQ(labels.InsertSorted(std::make_unique<Label>(Label{c.position, 99})), c.index) << c.position;
        // 99 marks the new label, so this proves that the returned index is where it really went.
        EXPECT_EQ(labels[c.index]->seq, 99);
        EXPECT_EQ(labels.Count(), (int32_t)c.existing.size() + 1);
    }
}

TEST(ZSortedArrays, FindInsertIndexAndSearchOnRecords) {
    LabelArray labels = MakeLabels({0, 10, 20, 30});
    Label probe{15, 0};
    EXPECT_EQ(labels.FindInsertIndex(0, 3, &probe), 2);
    // Equal to the last key within the tolerance, so it goes after it, at 4, although the range
    // has just four labels. InsertSorted places such a key before its equal in a short array.
    probe.position = 30 + 5e-11;
    EXPECT_EQ(labels.FindInsertIndex(0, 3, &probe), 4);
    EXPECT_EQ(labels.FindInsertIndex(0, -1, &probe), 0);
    EXPECT_EQ(labels.Search(0, 3, 15, false), 1);
    EXPECT_EQ(labels.Search(0, 3, 15, true), 2);
    // The result stays inside the given range: key 0 is at index 0, but the search starts at 1 and
    // returns 1.
    EXPECT_EQ(labels.Search(1, 2, 0, false), 1);
}

TEST(ZSortedArrays, ManyInsertionsStayOrdered) {
    LabelArray labels;
    // 101 is prime, so the positions run through 0 to 100 in mixed order and each occurs four or
    // five times. The growing array also passes from the rule for short arrays to the bisection.
    for (int32_t i = 0; i < 500; ++i)
        labels.InsertSorted(std::make_unique<Label>(Label{(double)((i * 37) % 101), i}));
    for (int32_t i = 1; i < labels.Count(); ++i)
        ASSERT_LE(labels[i - 1]->position, labels[i]->position) << i;
}

} // namespace
