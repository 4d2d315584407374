// The item source over an array of item pointers, and the array operations
// it stands on.

#include <gtest/gtest.h>

#include "base/ZException.h"
#include "graphics/ZListItemSource.h"

namespace {

// An item that counts its deaths and answers its two questions as told.
struct Item : ZListItemInterface {
    // The counter belongs to the test and must outlive the item, since the destructor writes to
    // it.
    Item(int* deaths, bool movable = true, bool draggable = true)
        : deaths(deaths), movable(movable), draggable(draggable) {}
    ~Item() override { ++*deaths; }
    bool CanMove() override { return movable; }
    bool CanDrag() override { return draggable; }
    int* deaths;
    bool movable, draggable;
};

TEST(ZListItemArray, AnOwnArrayGoesWithItsItemsABorrowedOneStays) {
    int deaths = 0;
    {
        ZListItemArray own;
        EXPECT_TRUE(own.IsOwned());
        // The two items give opposite answers to both questions, so a mixed-up index or question
        // shows.
        own.GetArray()->Add(std::make_unique<Item>(&deaths, false, true));
        own.GetArray()->Add(std::make_unique<Item>(&deaths, true, false));
        EXPECT_EQ(own.GetCount(), 2);
        EXPECT_FALSE(own.CanMoveItem(0));
        EXPECT_TRUE(own.CanDragItem(0));
        EXPECT_TRUE(own.CanMoveItem(1));
        EXPECT_FALSE(own.CanDragItem(1));
        EXPECT_EQ(own.IndexOf(own.GetAt(1)), 1);
        // The stranger lives on the stack and dies just before own, so leaving the scope adds one
        // death beside the two owned items.
        Item stranger(&deaths);
        EXPECT_EQ(own.IndexOf(&stranger), -1);
    }
    EXPECT_EQ(deaths, 3); // the stranger too

    deaths = 0;
    // Declared outside the inner scope, so the pointers outlive the borrower; that deaths stays 0
    // shows the borrower deleted nothing.
    ZListItemPointers theirs;
    theirs.Add(std::make_unique<Item>(&deaths));
    {
        ZListItemArray borrowed(&theirs);
        EXPECT_FALSE(borrowed.IsOwned());
        EXPECT_EQ(borrowed.GetCount(), 1);
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(theirs.Count(), 1);

    ZListItemArray none(nullptr);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.IndexOf(nullptr), -1);
    EXPECT_EQ(none.Move(0, 3), 3);
}

TEST(ZListItemArray, MovesClampIntoTheArray) {
    int deaths = 0;
    ZListItemArray source;
    ZListItemInterface* items[4];
    for (auto*& item : items) {
        auto made = std::make_unique<Item>(&deaths);
        item = made.get();
        source.GetArray()->Add(std::move(made));
    }
    // The cases run on one array, so each starts from the order the one before left. Out-of-range
    // indices clamp: (-2, 9) becomes 0 to 3 and turns 0, 3, 1, 2 into 3, 1, 2, 0.
    const struct {
        int32_t from, to;
        int32_t order[4]; // indices into items after the move
    } cases[] = {
        {5, 1, {0, 3, 1, 2}}, // the last element to index 1
        {1, 1, {0, 3, 1, 2}}, // nothing
        {-2, 9, {3, 1, 2, 0}},
        {3, 0, {0, 3, 1, 2}},
    };
    for (const auto& c : cases) {
        // The result is the target as asked for, 9 and not the clamped 3.
        EXPECT_EQ(source.Move(c.from, c.to), c.to);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(source.GetAt(i), items[c.order[i]]) << c.from << "->" << c.to << " at " << i;
    }
}

TEST(ZObjectArray, RemoveAtAndFitCapacity) {
    int deaths = 0;
    ZListItemPointers array;
    array.Add(std::make_unique<Item>(&deaths));
    try {
        array.RemoveAt(1);
        ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), "Index out of range.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_EQ(array.Count(), 1);
    // Detached: the array forgets it, the item lives on.
    std::unique_ptr<ZListItemInterface> kept(array[0]);
    // Until this call both kept and the array hold the item; without the detach flag it would be
    // deleted twice.
    array.RemoveAt(0, true);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(deaths, 0);
    kept.reset();
    EXPECT_EQ(deaths, 1);

    // The fitted values are what halving gives while the count still fits: 16 goes to 8 for 5
    // items, as 4 is too small, and to 4 once one is removed. With 8 of 8, the 7 left still need
    // 8.
    const struct {
        int32_t count, capacity, fitted, afterRemoval;
    } fits[] = {{5, 16, 8, 4}, {2, 16, 2, 1}, {8, 8, 8, 8}, {3, 16, 4, 2}};
    for (const auto& f : fits) {
        ZListItemPointers a;
        a.SetCapacity(f.capacity);
        for (int32_t i = 0; i < f.count; ++i)
            a.Add(std::make_unique<Item>(&deaths));
        a.FitCapacity();
        EXPECT_EQ(a.Capacity(), f.fitted) << f.count << "/" << f.capacity;
        // Removal with fitting shrinks as it goes.
        a.RemoveAt(0, false, true);
        EXPECT_EQ(a.Capacity(), f.afterRemoval) << f.count << "/" << f.capacity;
    }
}

} // namespace
