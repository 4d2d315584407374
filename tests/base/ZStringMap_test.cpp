/*
 * Exercises the hashed maps keyed by text, by 64-bit number and by character unit, and the table
 * that finds a name's index in a fixed list. A map picks a bucket with the hash masked by the
 * bucket count minus one, then searches the sorted entries in that bucket. Text hashes and
 * comparisons both ignore the case of A to Z but treat accents differently. The object maps own
 * their values, so the tests count destructor calls to see who deletes what.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/ZStringMap.h"
#include "tests/base/ZTextTestHelpers.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

TEST(ZStringMap, TableAppearsAtFirstAdd) {
    ZStringMap<int32_t> map;
    EXPECT_EQ(map.Find("a"), nullptr);
    EXPECT_FALSE(map.Contains("a"));
    EXPECT_EQ(map.BucketCount(), 0);
    map.Add(ZString("key"), 7);
    // The first Add creates 32 buckets, and the mask 31 picks the low five bits of a hash.
    EXPECT_EQ(map.BucketCount(), 32);
    EXPECT_EQ(map.Mask(), 31);
    EXPECT_EQ(map.EntryCount(), 1);
    ASSERT_NE(map.Find("KEY"), nullptr); // case of A-Z ignored
    EXPECT_EQ(*map.Find("Key"), 7);
    EXPECT_EQ(*map.Find(ZHashedName("kEy")), 7);
    EXPECT_EQ(*map.Find(W(u"key")), 7);
    EXPECT_EQ(map.Find("keys"), nullptr);
    EXPECT_EQ(map.Find(""), nullptr);
}

TEST(ZStringMap, DuplicateKeysAreHeldTwice) {
    ZStringMap<int32_t> map;
    map.Add(ZString("x"), 1);
    map.Add(ZString("X"), 2);
    EXPECT_EQ(map.EntryCount(), 2);
    // "x" and "X" hash alike, so both entries sit in this bucket; 31 is the mask of the default
    // table.
    const auto& bucket = map.GetBucket((int32_t)(ZString("x").HashNoCase() & 31));
    EXPECT_EQ(bucket.Count(), 2);
    EXPECT_EQ(bucket[0].value, 2); // a new duplicate goes before the old one
    // Which of the two duplicates is found is left open; the test asks only for a hit.
    ASSERT_NE(map.Find("x"), nullptr);
}

TEST(ZStringMap, AccentedKeysCompareEqualButHashApart) {
    ZStringMap<int32_t> map;
    map.Add(W(u"café"), 1);
    // The comparison ignores the accent but the hash does not, so "cafe" can find "café" only if
    // both hashes happen to pick one bucket. The test works that out instead of assuming a result.
    bool sameBucket = (W(u"café").HashNoCase() & 31) == (ZString("cafe").HashNoCase() & 31);
    EXPECT_EQ(map.Find("cafe") != nullptr, sameBucket);
    EXPECT_NE(map.Find(W(u"CAFé")), nullptr);
}

TEST(ZStringMap, CrowdedBucketStaysSortedAndIsBisected) {
    // Keys that all land in one bucket.
    std::vector<std::string> keys;
    // "k0" sets the target bucket and is itself the first key collected.
    const uint32_t target = ZString("k0").HashNoCase() & 31;
    // Tries numbers in turn until twelve keys share the bucket, alternating the letter's case so
    // that the sorted order has to ignore it.
    for (int i = 0; keys.size() < 12; ++i) {
        std::string k = (i % 2 ? "K" : "k") + std::to_string(i);
        if ((N(k).HashNoCase() & 31) == target) keys.push_back(k);
    }
    std::vector<std::string> order = keys;
    std::reverse(order.begin(), order.end());
    // Reversing and then rotating by five makes the keys arrive in neither rising nor falling
    // order, so Add must sort them.
    std::rotate(order.begin(), order.begin() + 5, order.end());
    ZStringMap<int32_t> map;
    for (const std::string& k : order)
        map.Add(N(k), std::stoi(k.substr(1)));
    const auto& bucket = map.GetBucket((int32_t)target);
    ASSERT_EQ(bucket.Count(), 12);
    // Twelve entries no longer fit into the bucket's inline room.
    EXPECT_FALSE(bucket.UsesInlineStorage());
    // The keys differ in their numbers, so the order must be strict, with no equal neighbours.
    for (int32_t i = 1; i < bucket.Count(); ++i)
        EXPECT_LT(bucket[i - 1].key.CompareNoCase(bucket[i].key), 0);
    for (const std::string& k : keys) {
        std::string upper = k;
        upper[0] = 'K';
        ASSERT_NE(map.Find(N(upper)), nullptr) << k;
        EXPECT_EQ(*map.Find(N(upper)), std::stoi(k.substr(1)));
    }
    EXPECT_EQ(map.Find("k-1"), nullptr);
}

// Counts its own destruction in an outside counter, which must outlive the object.
struct TrackedValue {
    explicit TrackedValue(int* counter) : counter(counter) {}
    virtual ~TrackedValue() { ++*counter; }
    int* counter;
};

TEST(ZStringMap, ClearReleasesOrDetaches) {
    int deleted = 0;
    {
        ZStringObjectMap<TrackedValue> map;
        map.Add(ZString("a"), new TrackedValue(&deleted));
        map.Add(ZString("b"), new TrackedValue(&deleted));
        // With these flags Clear deletes the objects and also frees the table, so the capacity
        // drops to 0.
        map.Clear(false, true);
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(map.TableCapacity(), 0);
        EXPECT_EQ(map.BucketCount(), 0);
        EXPECT_EQ(map.EntryCount(), 0);
        EXPECT_EQ(map.Find("a"), nullptr);

        TrackedValue* kept = new TrackedValue(&deleted);
        map.Add(ZString("c"), kept);
        EXPECT_EQ(map.BucketCount(), 32);
        map.Clear(true, false); // detach: the object lives on
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(map.BucketCount(), 0);
        EXPECT_GT(map.TableCapacity(), 0);
        // The map gave up this object when it was detached, so it has to be deleted here.
        delete kept;
        map.Add(ZString("d"), new TrackedValue(&deleted));
    } // the destructor clears
    // Two were deleted by the first Clear, one by hand and one by the map's destructor.
    EXPECT_EQ(deleted, 4);
}

TEST(ZStringMap, TextMapHoldsTexts) {
    ZTextMap texts;
    ZString value;
    value.AppendChar('v', 100); // a shared heap text
    texts.Add(ZString("Title"), value);
    texts.Add(ZString("Empty"), ZString());
    // One reference is value itself, the other is the map's entry; Clear must bring the count back
    // to 1.
    EXPECT_EQ(value.RefCount(), 2);
    ASSERT_NE(texts.Find("title"), nullptr);
    EXPECT_EQ(*texts.Find("TITLE"), value);
    EXPECT_EQ(*texts.Find("empty"), "");
    texts.Clear();
    EXPECT_EQ(value.RefCount(), 1);
}

TEST(ZStringMap, BucketCountRoundsAndTableMovesKeepEntries) {
    ZStringMap<int32_t> map;
    // The count is rounded up to a power of two, 5 to 8, so that count - 1 works as a mask.
    map.SetBucketCount(5);
    EXPECT_EQ(map.BucketCount(), 8);
    EXPECT_EQ(map.Mask(), 7);
    map.SetBucketCount(2);
    EXPECT_EQ(map.BucketCount(), 2);
    EXPECT_EQ(map.Mask(), 1);
    // Drops the two-bucket table, so the next Add starts again with 32 buckets.
    map.Clear(false, true);

    for (int i = 0; i < 40; ++i)
        map.Add(N("n" + std::to_string(i)), i); // inline entries in most buckets
    map.SetBucketCount(64);                     // the table is reallocated: inline buckets are re-aimed
    EXPECT_EQ(map.BucketCount(), 64);
    int seen = 0;
    // All 40 entries are counted in the first 32 buckets, so growing the table leaves them where
    // they were.
    for (int32_t b = 0; b < 32; ++b)
        for (const auto& e : map.GetBucket(b))
            seen += e.key.Length() > 0;
    EXPECT_EQ(seen, 40);
}

TEST(ZObjectMap, WideKeysSharingABucketAreToldApart) {
    int deleted = 0;
    ZObjectMap<TrackedValue> map;
    // The two keys differ only in bit 32, so a comparison cut to 32 bits would take them for the
    // same key.
    const int64_t a = 5, b = 5 + (int64_t(1) << 32);
    TrackedValue* ta = new TrackedValue(&deleted);
    TrackedValue* tb = new TrackedValue(&deleted);
    // The larger key goes in first, so finding a at position 0 later proves that the bucket is
    // sorted.
    map.Add(b, std::unique_ptr<TrackedValue>(tb));
    map.Add(a, std::unique_ptr<TrackedValue>(ta));
    map.Add(-3, std::make_unique<TrackedValue>(&deleted));
    EXPECT_EQ(map.Find(a), ta);
    EXPECT_EQ(map.Find(b), tb);
    EXPECT_EQ(map.Find(6), nullptr);
    EXPECT_NE(map.Find(-3), nullptr);
    // 5 >> 7 is 0, so the index is 5; bit 32 of the other key does not reach the low five bits.
    const auto& bucket = map.GetBucket((5 ^ (5 >> 7)) & 31);
    ASSERT_EQ(bucket.Count(), 2);
    EXPECT_EQ(bucket[0].key, a); // signed 64-bit order
    map.Clear();
    EXPECT_EQ(deleted, 3);
}

TEST(ZCharMap, MapsUnitsToBytes) {
    ZCharMap map;
    map.Add(0x20AC, 0x80);
    map.Add('A', 'A');
    map.Add(0x20AC + 32, 1); // same bucket as the euro sign
    ASSERT_NE(map.Find(0x20AC), nullptr);
    EXPECT_EQ(*map.Find(0x20AC), 0x80);
    EXPECT_EQ(*map.Find(0x20AC + 32), 1);
    EXPECT_EQ(*map.Find('A'), 'A');
    EXPECT_EQ(map.Find('a'), nullptr); // exact units
}

TEST(ZNameLookupTable, FindsNamesInAnyCase) {
    static const char* const kNames[3] = {"Normal", "Drawing", "Bells"};
    // Find gives the position in the array passed here, or -1 for a name that is not in it.
    ZNameLookupTable<3> table(kNames);
    EXPECT_EQ(table.Find(ZString("Drawing")), 1);
    EXPECT_EQ(table.Find(ZString("dRAWING")), 1);
    EXPECT_EQ(table.Find(W(u"BELLS")), 2);
    EXPECT_EQ(table.Find(ZString("normal")), 0);
    EXPECT_EQ(table.Find(ZString("Draw")), -1); // a prefix is not the name
    EXPECT_EQ(table.Find(ZString("Drawings")), -1);
    EXPECT_EQ(table.Find(ZString("")), -1);
}

TEST(ZNameLookupTable, HashOfPrefix) {
    // A prefix longer than the text stops at the text's end, leaving the start value 1.
    EXPECT_EQ(zmap_detail::LookupHash(ZTextRef(""), 4), 1u);
    EXPECT_EQ(zmap_detail::LookupHash(ZTextRef("Ab"), 0), 1u);
    // Starting from 1, each lower-cased unit is multiplied by its index plus 5 and XORed in: 1 ^
    // 485 ^ 588 = 936.
    EXPECT_EQ(zmap_detail::LookupHash(ZTextRef("Ab"), 2), (uint32_t)(1 ^ ('a' * 5) ^ ('b' * 6)));
    EXPECT_EQ(zmap_detail::LookupHash(ZTextRef("Abc"), 2), zmap_detail::LookupHash(ZTextRef("aBx"), 2));
    // A literal byte and the UTF-16 unit of the same character hash alike (as a signed byte).
    EXPECT_EQ(zmap_detail::LookupHash(ZTextRef("\xC4"), 1), (uint32_t)(1 ^ (-60 * 5)));
    // C4 is 196, or -60 as a signed byte; the wide unit has to be narrowed the same way to give
    // the same hash.
    EXPECT_EQ(zmap_detail::LookupHash(W(u"\u00C4"), 1), (uint32_t)(1 ^ (-60 * 5)));
}

TEST(ZNameLookupTable, EveryNameOfCollidingListsIsFound) {
    // These names share first letters and prefixes, so a hash of too short a prefix cannot tell
    // them all apart.
    static const char* const kSimilar[8] = {"a", "b", "aa", "ab", "ba", "bb", "aaa", "A b"};
    ZNameLookupTable<8> table(kSimilar);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(table.Find(ZString::FromNarrow(kSimilar[i])), i) << kSimilar[i];
        ZString upper = ZString::FromNarrow(kSimilar[i]);
        upper.MakeUpper();
        EXPECT_EQ(table.Find(upper), i) << kSimilar[i];
    }
    EXPECT_EQ(table.Find(ZString("c")), -1);
    EXPECT_GE(table.PrefixLength(), 1);
}

TEST(ZNameLookupTable, FirstUseFromManyThreads) {
    static const char* const kNames[5] = {"left", "top", "right", "bottom", "center"};
    // Nothing is looked up before the threads start, so the very first Find calls can run at the
    // same time.
    ZNameLookupTable<5> table(kNames);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (table.Find(ZString::FromNarrow(kNames[i % 5])) != i % 5) ++wrong;
        });
    // The threads use table and wrong by reference, so they must end before either goes out of
    // scope and before the count is read.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
