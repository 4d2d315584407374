#include <gtest/gtest.h>

#include <random>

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

// Lookups read only the slots in use; every answer must be the one a probe
// over all slots gives, through collisions, removals and slots used again.
TEST(ZAttachmentTable, LookupsAgreeWithAProbeOverEverySlot) {
    const auto probeAll = [](const Table& t, int32_t tag) {
        const uint32_t u = (uint32_t)tag;
        const int32_t start = (int32_t)(((u ^ u >> 8 ^ u >> 16 ^ u >> 24) & 0xFF) % 8);
        for (int32_t i = 0; i < 8; ++i)
            if (t.At((start + i) % 8).tag == tag) return (start + i) % 8;
        return -1;
    };
    std::mt19937 random(82);
    Table t;
    int alive = 0;
    for (int32_t step = 0; step < 4000; ++step) {
        // Tags 0..23 share the eight start slots three ways.
        const int32_t tag = (int32_t)(random() % 24);
        switch (random() % 4) {
        case 0:
            if (probeAll(t, tag) >= 0 || probeAll(t, Table::kFree) >= 0) t.SetValue(tag, step);
            break;
        case 1:
            if (probeAll(t, tag) >= 0 || probeAll(t, Table::kFree) >= 0)
                t.SetObject(tag, new Tracked(&alive), true);
            break;
        default:
            t.Remove(tag);
            break;
        }
        for (int32_t probe = -1; probe < 24; ++probe)
            ASSERT_EQ(t.Find(probe), probeAll(t, probe)) << "step " << step << ", tag " << probe;
    }
    int owned = 0;
    for (int32_t k = 0; k < 8; ++k)
        owned += t.At(k).kind == Table::kObject ? 1 : 0;
    EXPECT_EQ(alive, owned);
    t.ReleaseAll();
    EXPECT_EQ(alive, 0);
    for (int32_t probe = -1; probe < 24; ++probe)
        EXPECT_EQ(t.Find(probe), probeAll(t, probe));
    t.SetValue(3, 1); // a released table takes tags again
    EXPECT_EQ(t.GetValue(3), 1);
}

} // namespace
