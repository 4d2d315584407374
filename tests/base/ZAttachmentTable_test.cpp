#include <gtest/gtest.h>

#include "base/ZAttachmentTable.h"

namespace {

struct Tracked {
    explicit Tracked(int* alive) : alive(alive) { ++*alive; }
    virtual ~Tracked() { --*alive; }
    int* alive;
};

struct DerivedTracked : Tracked {
    using Tracked::Tracked;
};

using Table = ZAttachmentTable<8>;

TEST(ZAttachmentTable, TagsAreLittleEndianLettersAndStartAtTheirHash) {
    EXPECT_EQ(Table::Tag("W3WD"), 0x44573357);
    EXPECT_EQ(ZAttachmentTable<16>::Tag("W3WD"), 0x44573357);
    ZAttachmentTable<16> controlTable;
    controlTable.SetValue(Table::Tag("W3WD"), 1);
    controlTable.SetValue(Table::Tag("CCDE"), 2);
    EXPECT_EQ(controlTable.Find(Table::Tag("W3WD")), 7);
    EXPECT_EQ(controlTable.Find(Table::Tag("CCDE")), 1);
}

TEST(ZAttachmentTable, StoresValuesAndObjectsAndProbesOnCollision) {
    Table t;
    int alive = 0;
    // Tag 0 and tag 8 start at the same slot of eight.
    t.SetValue(0, 42);
    t.SetObject(8, new Tracked(&alive), true);
    EXPECT_EQ(t.Find(0), 0);
    EXPECT_EQ(t.Find(8), 1);
    EXPECT_EQ(t.GetValue(0), 42);
    EXPECT_EQ(t.GetValue(8, -1), -1); // not a value
    EXPECT_NE(t.GetObject(8), nullptr);
    EXPECT_EQ(t.Find(16), -1);
    EXPECT_EQ(t.GetObject(16), nullptr);
    t.SetValue(0, 43); // over the same slot
    EXPECT_EQ(t.GetValue(0), 43);
    EXPECT_EQ(alive, 1);
}

TEST(ZAttachmentTable, DeletesOwnedObjectsOnlyThroughTheirDestructor) {
    int alive = 0;
    Tracked kept(&alive);
    {
        Table t;
        t.SetObject(1, static_cast<Tracked*>(new DerivedTracked(&alive)), true);
        t.SetObject(2, &kept, false);
        EXPECT_EQ(alive, 2);
        // Storing over an owned object deletes it.
        t.SetObject(1, new Tracked(&alive), true);
        EXPECT_EQ(alive, 2);
        t.Remove(1);
        EXPECT_EQ(alive, 1);
        EXPECT_FALSE(t.Has(1));
        t.SetObject(3, new Tracked(&alive), true);
    }
    EXPECT_EQ(alive, 1);
}

TEST(ZAttachmentTable, AFullTableRefusesANewTag) {
    Table t;
    for (int32_t tag = 0; tag < 8; ++tag)
        t.SetValue(tag, tag);
    EXPECT_THROW(t.SetValue(100, 1), ZException);
    EXPECT_NO_THROW(t.SetValue(5, 1)); // an existing tag still stores
}

} // namespace
