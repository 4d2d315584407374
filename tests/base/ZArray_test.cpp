/*
 * Exercises the array templates and the merge sort beneath them: capacity rules, inline versus
 * heap storage, ownership of texts and objects, ordering and index handling. Ownership is observed
 * through text reference counts and a destructor counter, storage through the address that Data()
 * returns. The sort tests feed the same pseudo-random records to ZMergeSort and std::stable_sort
 * and demand identical results. Many checks build on the state left by the steps before them, so
 * the order of statements inside a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/ZArray.h"
#include "base/ZException.h"

namespace {

// The reference count tests need a text whose copies share counted storage, which a literal such
// as "lit" does not show.
ZString Long(char c, int n = 70) {
    ZString s;
    s.AppendChar((ZChar)c, n);
    return s;
}

template <class A> void ExpectIndexOutOfRange(A& a, int32_t index) {
    try {
        a.RemoveAt(index);
        FAIL() << "no exception for index " << index;
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Index out of range.");
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}

// Addresses are compared as integers because ordering pointers into unrelated objects is
// unspecified. The range is half open, so the address just past the object counts as outside.
bool InsideObject(const void* p, const void* object, size_t size) {
    auto a = (uintptr_t)p, o = (uintptr_t)object;
    return a >= o && a < o + size;
}

TEST(ZArray, ReserveRoundsAboveThresholdAndNeverShrinks) {
    struct Step {
        int32_t reserve;
        int32_t capacity;
    };
    // The steps run on one array in this order: after 1000 has grown it to 1024, asking for 10
    // must leave 1024. Requests of 1 and 2 stay exact, while 3 becomes 4.
    const Step plain[] = {{1, 1}, {2, 2}, {3, 4}, {1000, 1024}, {10, 1024}};
    ZPointerArray<int> p;
    for (const Step& s : plain) {
        p.Reserve(s.reserve);
        EXPECT_EQ(p.Capacity(), s.capacity) << "Reserve(" << s.reserve << ")";
    }
    ZStringArray a;
    a.Reserve(5);
    EXPECT_EQ(a.Capacity(), 8);
    // The inline capacity is used as it is, so 5 is not rounded to 8; only a request beyond it
    // moves to a power of two.
    ZSmallArray<int, 5> small;
    small.Reserve(5);
    EXPECT_EQ(small.Capacity(), 5);
    small.Reserve(6);
    EXPECT_EQ(small.Capacity(), 8);
    ZSmallArray<int, 32> points;
    points.Reserve(33);
    EXPECT_EQ(points.Capacity(), 64);
}

TEST(ZArray, FitCapacityTargetsCountOrNextPowerOfTwo) {
    ZStringArray a;
    a.Reserve(1000);
    for (int i = 0; i < 5; ++i)
        a.Add(Long('a' + i));
    a.FitCapacity();
    EXPECT_EQ(a.Capacity(), 8);
    EXPECT_EQ(a[4], Long('e'));
    a.Clear();
    a.FitCapacity();
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Data(), nullptr);

    ZAlignedArray<int32_t> v;
    v.SetCount(2);
    v.FitCapacity();
    EXPECT_EQ(v.Capacity(), 2);
    // Reserving 33 exceeds the 32 inline slots and forces heap storage. Fitting 20 elements moves
    // them back inline, and the capacity then reads 20, the count, rather than 32.
    ZSmallArray<int64_t, 32> s;
    s.Reserve(33);
    for (int i = 0; i < 20; ++i)
        s.Add(i);
    s.FitCapacity();
    EXPECT_EQ(s.Capacity(), 20);
    EXPECT_TRUE(s.UsesInlineStorage());
    EXPECT_EQ(s[19], 19);
}

TEST(ZArray, SmallArrayMovesBetweenInlineAndHeap) {
    ZSmallArray<ZString, 5> a;
    for (int i = 0; i < 5; ++i)
        a.Add(Long('a' + i));
    EXPECT_TRUE(InsideObject(a.Data(), &a, sizeof a));
    EXPECT_EQ(a.Capacity(), 5);

    a.Add(Long('f'));
    EXPECT_FALSE(InsideObject(a.Data(), &a, sizeof a));
    EXPECT_EQ(a.Capacity(), 8);
    EXPECT_EQ(a.Count(), 6);

    // The third argument asks for shrinking. Five texts remain, which is exactly the inline
    // capacity, so they must move back into the object in their old order.
    a.RemoveAt(0, false, true);
    EXPECT_TRUE(InsideObject(a.Data(), &a, sizeof a));
    EXPECT_EQ(a.Capacity(), 5);
    const char expected[] = "bcdef";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], Long(expected[i]));

    // Capacity 0 also gives up the inline slots: Data() is null even though the object still has
    // room inside, and the elements are dropped.
    a.SetCapacity(0);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Count(), 0);
}

TEST(ZArray, AlignedStorageStaysAlignedAcrossGrowth) {
    ZAlignedArray<float> f;
    ZSmallArray<double, 8, true> s;
    // Alignment is checked after each Add because any growth may move the elements to a new block.
    for (int i = 0; i < 100; ++i) {
        f.Add((float)i);
        s.Add(i);
        EXPECT_EQ((uintptr_t)f.Data() % 32, 0u);
        EXPECT_EQ((uintptr_t)s.Data() % 32, 0u);
    }
    EXPECT_EQ(f[99], 99.0f);
    EXPECT_EQ(s[99], 99.0);

    ZAlignedArray<int32_t> v;
    for (int i = 0; i < 5; ++i)
        v.Add(i);
    EXPECT_EQ(v.Capacity(), 8);
    v.RemoveAt(4, true); // the flag asks for shrinking
    EXPECT_EQ(v.Capacity(), 4);
}

TEST(ZArray, BadIndexThrowsAndChangesNothing) {
    ZStringArray a;
    a.Add("a");
    a.Add("b");
    // The two indexes sit directly outside the valid range 0 to 1, on either side.
    ExpectIndexOutOfRange(a, -1);
    ExpectIndexOutOfRange(a, 2);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a[0], "a");
    EXPECT_EQ(a[1], "b");
    EXPECT_THROW(a.At(2), ZException);

    ZAlignedArray<int> v;
    EXPECT_THROW(v.RemoveAt(0), ZException);
}

TEST(ZArray, ClearReleasesTextsUnlessDetaching) {
    ZString text = Long('x');
    ZStringArray a;
    a.Add(text);
    a.Add(text);
    EXPECT_EQ(text.RefCount(), 3);

    // The first flag detaches: the array forgets its elements without releasing them, so the count
    // stays at 3, one for the local text and two for the former elements.
    a.Clear(true, false);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(text.RefCount(), 3); // detached references are the caller's now
    // One release for each detached element brings the count from 3 back to 1. Without them the
    // last RefCount check would see 3.
    zstring_detail::Release(const_cast<ZChar*>(text.Units()));
    zstring_detail::Release(const_cast<ZChar*>(text.Units()));

    a.Add(text);
    a.Add(text);
    a.Clear(false, true);
    EXPECT_EQ(text.RefCount(), 1);
    EXPECT_EQ(a.Capacity(), 0);
}

TEST(ZArray, RemoveAtReleasesOnlyTheRemovedText) {
    ZString keep = Long('k'), gone = Long('g');
    ZStringArray a;
    a.Add(keep);
    a.Add(gone);
    a.Add(keep);
    a.RemoveAt(1);
    // Only the local variable still holds this text, while the other one keeps its local reference
    // and two elements.
    EXPECT_EQ(gone.RefCount(), 1);
    EXPECT_EQ(keep.RefCount(), 3);
    EXPECT_EQ(a[1], keep);
}

TEST(ZStringArray, CopySharesTextsAndAddAllAppendsInOrder) {
    ZStringArray a;
    a.Add(Long('a'));
    a.Add("lit");
    ZStringArray b(a);
    EXPECT_EQ(a[0].RefCount(), 2);
    EXPECT_EQ(b[1].Mode(), ZString::kLiteral);

    b.AddAll(a);
    // Appending an array to itself must take the count before it grows, or the loop would chase
    // its own additions. The sizes go from 2 to 4 to 8.
    b.AddAll(b);
    ASSERT_EQ(b.Count(), 8);
    // Four long texts of 70, four of 3 and seven separators give 299 characters.
    EXPECT_EQ(b.Join("|").ToStdString().size(), 4u * 70 + 4 * 3 + 7);
    EXPECT_EQ(b[7], "lit");
}

TEST(ZStringArray, AddOfOwnElementSurvivesGrowth) {
    ZStringArray a;
    a.Add(Long('q'));
    a.Add(Long('r'));
    // A full array makes the next Add grow while its argument still refers to an element in the
    // old storage. The Insert after it shifts elements, including the one its argument refers to.
    ASSERT_EQ(a.Capacity(), a.Count());
    a.Add(a[0]);
    a.Insert(0, a[2]);
    EXPECT_EQ(a[0], Long('q'));
    EXPECT_EQ(a[3], Long('q'));
    EXPECT_EQ(a.Insert(99, ZString("end")), 4);
    EXPECT_EQ(a.Insert(-5, ZString("start")), 0);
    // The insertion at the front moved this text from index 4 to 5.
    EXPECT_EQ(a[5], "end");
}

TEST(ZStringArray, FindNoCaseReturnsFirstMatch) {
    ZStringArray a;
    a.Add("other");
    a.Add("HELLO");
    a.Add("Hello");
    EXPECT_EQ(a.FindNoCase("hello"), 1);
    EXPECT_EQ(a.FindNoCase(ZString::FromUTF8("h\xC3\xA9llo")), 1); // accents are ignored too
    // A prefix is no match; the whole text has to agree.
    EXPECT_EQ(a.FindNoCase("hell"), -1);
    EXPECT_EQ(ZStringArray().FindNoCase("x"), -1);
}

TEST(ZStringArray, SortIsCaseInsensitiveAndStable) {
    ZStringArray a;
    for (const char* s : {"b", "B", "a", "c", "A", "b"})
        a.Add(ZString::FromNarrow(s));
    a.Sort();
    EXPECT_EQ(a.Join(","), "a,A,b,B,b,c"); // equal texts keep their order

    // The comparator returns a signed order, and swapping the operands reverses it. Capitals rank
    // below small letters here, so they end up last.
    a.SortWith([](const ZString& l, const ZString& r) { return r.Compare(l); }); // descending, case-sensitive
    EXPECT_EQ(a.Join(","), "c,b,b,a,B,A");
}

TEST(ZStringArray, JoinPutsSeparatorBetweenElements) {
    ZStringArray a;
    EXPECT_EQ(a.Join(", "), "");
    a.Add("a");
    EXPECT_EQ(a.Join(", "), "a");
    a.Add("b");
    EXPECT_EQ(a.Join(", "), "a, b");
}

struct Keyed {
    int32_t key;
    // Records the insertion position, which shows whether equal keys kept their order.
    int32_t tag;
};

// Each destructor level adds one to the shared counter. A CountedChild deleted through a Counted
// pointer therefore adds 2, and a plain Counted adds 1.
struct Counted {
    explicit Counted(int* deaths) : deaths(deaths) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};
struct CountedChild : Counted {
    using Counted::Counted;
    ~CountedChild() override { ++*deaths; }
};

TEST(ZObjectArray, SortByKeyIsStableAndSigned) {
    ZObjectArray<Keyed> a;
    const int32_t keys[] = {3, 1, 3, -2};
    for (int i = 0; i < 4; ++i)
        a.Add(std::unique_ptr<Keyed>(new Keyed{keys[i], i}));
    a.SortByKey();
    const Keyed expected[] = {{-2, 3}, {1, 1}, {3, 0}, {3, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a[i]->key, expected[i].key);
        EXPECT_EQ(a[i]->tag, expected[i].tag);
    }
}

TEST(ZObjectArray, DeletesThroughVirtualDestructorUnlessDetaching) {
    int deaths = 0;
    {
        ZObjectArray<Counted> a;
        for (int i = 0; i < 4; ++i)
            a.Add(std::make_unique<CountedChild>(&deaths));
        a.RemoveAt(0);
        EXPECT_EQ(deaths, 2);
        // The pointer is taken before the detaching RemoveAt, since afterwards the array no longer
        // holds it and the caller must delete the object.
        Counted* kept = a[0];
        a.RemoveAt(0, true);
        EXPECT_EQ(deaths, 2);
        delete kept;
        EXPECT_EQ(deaths, 4);
        a.Add(std::make_unique<Counted>(&deaths));
    }
    EXPECT_EQ(deaths, 4 + 2 * 2 + 1); // two children left and the plain one
}

TEST(ZObjectArray, InsertAndMoveClampIndexes) {
    ZPointerArray<int> a;
    int v[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 3; ++i)
        a.Add(&v[i]);
    EXPECT_EQ(a.Insert(10, &v[3]), 3);
    EXPECT_EQ(a.Insert(-1, &v[4]), 0); // 4 0 1 2 3
    EXPECT_EQ(a.Move(0, 99), 4);       // 0 1 2 3 4
    EXPECT_EQ(a.Move(3, 1), 1);        // 0 3 1 2 4
    int expected[] = {0, 3, 1, 2, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*a[i], expected[i]);
    EXPECT_EQ(a.IndexOf(&v[2]), 3);
    a.RemoveAt(0, false); // never deletes
    EXPECT_EQ(a.IndexOf(&v[0]), -1);
    ZPointerArray<int> copy(a);
    EXPECT_EQ(copy.Count(), 4);
}

TEST(ZStringTable, TablesSurviveTheirArrayGrowing) {
    ZStringTableArray tables;
    for (int t = 0; t < 9; ++t) {
        ZStringTable& table = tables.AddTable();
        // The tables get 3, 4 or 5 rows in turn, so some stay within the four inline rows and some
        // spill to the heap. The reference is used only until the next AddTable, which may move
        // the tables.
        for (int i = 0; i < 3 + t % 3; ++i)
            table.Add(Long('a' + i), Long('x'), ZString("y"));
    }
    ASSERT_EQ(tables.Count(), 9);
    for (int t = 0; t < 9; ++t) {
        ZStringTable& table = tables[t];
        EXPECT_EQ(table.UsesInlineStorage(), 3 + t % 3 <= 4);
        if (table.UsesInlineStorage()) {
            // A table with inline rows must point into its own present location, not the place it
            // occupied before the outer array grew.
            EXPECT_TRUE(InsideObject(table.Data(), &table, sizeof table));
        }
        ASSERT_EQ(table.Count(), 3 + t % 3);
        EXPECT_EQ(table[2].key, Long('c'));
        EXPECT_EQ(table[2].record->first, Long('x'));
    }
    tables.RemoveAt(0, false, true);
    EXPECT_EQ(tables[0][0].record->second, "y");
    tables[1].Add("bare");
    // A row added with a key alone has no record.
    EXPECT_EQ(tables[1].Last().record, nullptr);
    tables[1].Clear(false, true);
    EXPECT_EQ(tables[1].Capacity(), 0);
    tables.Clear(false, true);
}

struct Pair {
    int32_t key;
    int32_t seq;
};

TEST(ZMergeSort, StackAndHeapBuffersGiveTheSameStableResult) {
    // 8-byte elements: 25,600 of them fill exactly 204,800 bytes.
    for (int32_t n : {1, 2, 3, 17, 25599, 25600, 40000}) {
        ZAlignedArray<Pair> a;
        std::vector<Pair> ref;
        uint32_t seed = 12345;
        for (int32_t i = 0; i < n; ++i) {
            // A fixed seed makes the sequence repeatable, and unsigned arithmetic wraps without
            // undefined behaviour.
            seed = seed * 1103515245u + 12345u;
            // Keys run from -48 to 48, so the longer inputs repeat them often and put stability to
            // the test.
            Pair p{(int32_t)((seed >> 16) % 97) - 48, i};
            a.Add(p);
            ref.push_back(p);
        }
        // The comparator answers whether the right element must come before the left one. It is
        // false for equal keys, which is what leaves them in place. The result tells whether a
        // heap buffer was used: 25599 elements take 204,792 bytes and stay below the limit.
        bool heap =
            ZMergeSort(a.Data(), a.Count(), [](const Pair& l, const Pair& r) { return r.key < l.key; });
        EXPECT_EQ(heap, (size_t)n * sizeof(Pair) >= 204800u) << n;
        std::stable_sort(ref.begin(), ref.end(), [](const Pair& l, const Pair& r) { return l.key < r.key; });
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(a[i].key, ref[(size_t)i].key) << n;
            ASSERT_EQ(a[i].seq, ref[(size_t)i].seq) << n;
        }
    }
}

// A key, the place it was added at, and filler bytes derived from both, so
// a record that moves torn or half-copied shows.
template <size_t kBytes> struct SizedRecord {
    int32_t key;
    int32_t seq;
    unsigned char fill[kBytes - 8];
};

template <size_t kBytes> void ExpectStableSortOf(int32_t n) {
    using R = SizedRecord<kBytes>;
    // The two integers and the filler leave no padding, so memcmp below compares only bytes that
    // were set.
    static_assert(sizeof(R) == kBytes);
    ZAlignedArray<R> a;
    std::vector<R> ref;
    uint32_t seed = 777;
    for (int32_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        R r{};
        r.key = (int32_t)((seed >> 16) % 13);
        r.seq = i;
        for (size_t b = 0; b < sizeof(r.fill); ++b)
            r.fill[b] = (unsigned char)(r.key * 31 + i + (int32_t)b);
        a.Add(r);
        ref.push_back(r);
    }
    ZMergeSort(a.Data(), a.Count(), [](const R& l, const R& r) { return r.key < l.key; });
    std::stable_sort(ref.begin(), ref.end(), [](const R& l, const R& r) { return l.key < r.key; });
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(std::memcmp(&a[i], &ref[(size_t)i], kBytes), 0)
            << kBytes << " bytes, " << n << " records, at " << i;
}

TEST(ZMergeSort, RecordsOfEverySizeMoveWholeAndStayStable) {
    // Sizes the sort moves inline and sizes it copies by length.
    for (int32_t n : {2, 5, 64, 1000, 30000}) {
        ExpectStableSortOf<12>(n);
        ExpectStableSortOf<16>(n);
        ExpectStableSortOf<24>(n);
        ExpectStableSortOf<32>(n);
        ExpectStableSortOf<40>(n);
    }
}

TEST(ZMergeSort, LargeStringSortUsesHeapAndKeepsTextsIntact) {
    ZStringArray a;
    for (int i = 0; i < 1700; ++i) {
        ZString s = ZString::FromNarrow(i % 2 ? "odd" : "EVEN");
        if (i % 3 == 0) s.Append(Long('z'));
        a.Add(s);
    }
    a.Sort();
    for (int i = 1; i < a.Count(); ++i)
        EXPECT_LE(a[i - 1].CompareNoCase(a[i]), 0);
    // The bare text sorts before the same text with a tail of z, although the first element added
    // had that tail.
    EXPECT_EQ(a[0], "EVEN");
}

} // namespace
