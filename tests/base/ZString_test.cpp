/*
 * Checks how a string holds its text and what its operations do to it. Mode 0 borrows a literal,
 * mode 1 keeps the units inline and mode 2 shares a counted heap block; the tests read the mode,
 * the reference count and the data pointer to tell borrowing, copying and sharing apart. Later
 * cases cover comparison, hashing and the conversions to and from UTF-8, whose encoders return a
 * ZBuffer. The last two test ZBuffer itself, which either owns its bytes or borrows them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/ZException.h"
#include "base/ZString.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::Wide;

// Gives wide text whose mode follows from its length: 1 to 59 units stay inline, and from 60 on
// they live in a heap block.
ZString Repeat(char c, int n) {
    ZString s;
    s.AppendChar((ZChar)c, n);
    return s;
}

TEST(ZString, LiteralIsBorrowedUntilChanged) {
    // Both strings point straight at this array, so it must outlive them; static storage ensures
    // that.
    static constexpr char lit[] = "hello";
    ZString s(lit);
    EXPECT_EQ(s.Mode(), 0);
    EXPECT_EQ(s.NarrowData(), lit);
    EXPECT_EQ(s.Length(), 5);
    ZString copy(s);
    EXPECT_EQ(copy.Mode(), 0);
    EXPECT_EQ(copy.NarrowData(), lit);
    // The first change moves s to its own inline units. The copy still points at the literal and
    // must not see the added character.
    s.AppendChar('!');
    EXPECT_EQ(s.Mode(), 1);
    EXPECT_EQ(s, "hello!");
    EXPECT_EQ(copy, "hello");
}

TEST(ZString, EmptyStringIsSharedLiteral) {
    ZString a, b;
    EXPECT_EQ(a.Mode(), 0);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.NarrowData(), b.NarrowData());
    ZString c("abc");
    c.Clear();
    EXPECT_EQ(c.NarrowData(), a.NarrowData());
    // Start 7 lies past the length of 6, so Mid falls back to the one shared empty literal.
    EXPECT_EQ(ZString("abcdef").Mid(7, 1).NarrowData(), a.NarrowData());
}

TEST(ZString, HeapCopiesShareAndShortCopiesAreInline) {
    ZString s = Repeat('x', 60);
    EXPECT_EQ(s.Mode(), 2);
    ZString copy(s);
    EXPECT_EQ(copy.Mode(), 2);
    EXPECT_EQ(s.RefCount(), 2);
    ZString shortened(s);
    // The count of 100 is cut to the 50 units that remain. The change also gives up this string's
    // share of the block, which is why s counts 2 holders below and not 3.
    shortened.Remove(10, 100);
    EXPECT_EQ(shortened.Mode(), 2); // stays on the heap
    EXPECT_EQ(shortened.Length(), 10);
    ZString shortCopy(shortened);
    // A copy chooses its mode by length, not by the mode of its source: 10 units fit inline, so no
    // share is taken.
    EXPECT_EQ(shortCopy.Mode(), 1);
    EXPECT_EQ(s.RefCount(), 2);
}

TEST(ZString, ChangingOneShareLeavesTheOther) {
    ZString a = Repeat('y', 100);
    ZString b(a);
    EXPECT_EQ(a.RefCount(), 2);
    // Changing a shared block first moves b to a block of its own, so both counts fall from 2 to
    // 1.
    b.AppendChar('z');
    EXPECT_EQ(a.Length(), 100);
    EXPECT_EQ(b.Length(), 101);
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(b.RefCount(), 1);
}

TEST(ZString, BlockGrowthFollowsPowersOfTwo) {
    ZString s = Repeat('a', 59);
    EXPECT_EQ(s.Mode(), 1);
    s.AppendChar('b');
    EXPECT_EQ(s.Mode(), 2);
    EXPECT_EQ(s.BlockSize(), 256);
    // 60 units plus 63 make 123, the most a block of 256 holds; the next unit doubles it.
    s.AppendChar('c', 123 - 60);
    EXPECT_EQ(s.Length(), 123);
    EXPECT_EQ(s.BlockSize(), 256);
    s.AppendChar('d');
    EXPECT_EQ(s.BlockSize(), 512);
}

TEST(ZString, BlockSizeRule) {
    // The sizes fit two bytes for each unit and the terminator plus 8 more, rounded up to a power
    // of two: 59 units need 2 * 60 + 8 = 128 exactly, 60 need 130 and so take 256.
    EXPECT_EQ(zstring_detail::BlockSizeFor(0), 16);
    EXPECT_EQ(zstring_detail::BlockSizeFor(59), 128);
    EXPECT_EQ(zstring_detail::BlockSizeFor(60), 256);
    EXPECT_EQ(zstring_detail::BlockSizeFor(123), 256);
    EXPECT_EQ(zstring_detail::BlockSizeFor(124), 512);
}

TEST(ZString, MidAndRemoveBounds) {
    ZString s("abcdef");
    // A negative start becomes 0 and the count stays whole, so three units come back.
    EXPECT_EQ(s.Mid(-5, 3), "abc");
    EXPECT_EQ(s.Mid(4, 100), "ef");
    EXPECT_EQ(s.Mid(7, 1), "");
    // Taking the whole text makes a plain copy, which goes on borrowing the literal.
    ZString whole = s.Mid(0, 6);
    EXPECT_EQ(whole.Mode(), 0);
    EXPECT_EQ(whole.NarrowData(), s.NarrowData());

    ZString r("abcdef");
    // Remove does not clamp a negative start as Mid does: it leaves the text alone.
    r.Remove(-1, 2);
    EXPECT_EQ(r, "abcdef");
    r.Remove(4, 100);
    EXPECT_EQ(r, "abcd");
    r.Remove(1, 0);
    EXPECT_EQ(r, "abcd");
}

TEST(ZString, InsertClampsIndex) {
    ZString s("bc");
    s.Insert(-3, ZTextRef("a"));
    s.Insert(100, ZTextRef("d"));
    // After the two clamped inserts the text is "abcd", so index 2 lies between b and c.
    s.Insert(2, Wide(u"\u00e9"));
    EXPECT_EQ(s, Wide(u"ab\u00e9cd"));
}

TEST(ZString, AppendingSelfAndEmpty) {
    ZString s("ab");
    s.Append(ZString());
    EXPECT_EQ(s.Mode(), 0); // appending nothing changes nothing, not even the mode
    // Source and target are the same string, so the old units must stay readable while the text
    // moves from the literal to inline storage.
    s.Append(s);
    EXPECT_EQ(s, "abab");
    ZString big = Repeat('q', 70);
    // The doubled text of 140 units outgrows the old block, which holds at most 123, so the source
    // has to survive the move to a larger one.
    big.Append(big);
    EXPECT_EQ(big.Length(), 140);
    EXPECT_EQ(big, Repeat('q', 140));
}

TEST(ZString, SelfAssignmentInEveryMode) {
    ZString lit("lit");
    ZString inl = Wide(u"inline");
    ZString heap = Repeat('h', 80);
    for (ZString* s : {&lit, &inl, &heap}) {
        ZString before(*s);
        ZString& ref = *s;
        ref = ref;
        s->Assign(*s);
        EXPECT_EQ(*s, before);
    }
}

TEST(ZString, CopyRuleBetweenCapacities) {
    ZString s59 = Repeat('k', 59);
    ASSERT_EQ(s59.Mode(), 1);
    // 59 units fit inline in a ZString but not in the 23 of a ZSmallString, so there is no block
    // to share and a new one is made.
    ZSmallString small(s59);
    EXPECT_EQ(small.Mode(), 2); // longer than 23: a new block
    EXPECT_EQ(small.RefCount(), 1);
    ZString heap = Repeat('k', 70);
    // 70 units are too long for either type to hold inline, so both use the same block, whatever
    // their inline capacity.
    ZSmallString shared(heap);
    EXPECT_EQ(shared.Mode(), 2);
    EXPECT_EQ(heap.RefCount(), 2);
    // ZShortString keeps three units inline; the fourth sends the text to the heap.
    ZShortString tiny(ZString(Wide(u"abc")));
    EXPECT_EQ(tiny.Mode(), 1);
    ZShortString four(ZString(Wide(u"abcd")));
    EXPECT_EQ(four.Mode(), 2);
    // Copying back into the roomier type brings the four units inline again, though the source is
    // on the heap.
    ZString back(four);
    EXPECT_EQ(back, "abcd");
    EXPECT_EQ(back.Mode(), 1);
}

// A short inline text is copied by a fixed head of its room: every length
// around that head, between capacities, keeps the text and its terminator.
TEST(ZString, InlineCopiesAroundTheShortHead) {
    // 23 and 59 are the longest inline texts of ZSmallString and ZString, so 24 is the first
    // length where the two differ.
    for (int n : {0, 1, 7, 8, 15, 16, 17, 23, 24, 59}) {
        SCOPED_TRACE(n);
        ZString source = Repeat('q', n);
        ZString copy(source);
        ZSmallString small(source);
        ZString back(small);
        // Starts out holding other text, so the assignment has to replace a length and a mode as
        // well as the units.
        ZString assigned("long enough to be anything else");
        assigned = source;
        for (const ZString* s : {&copy, &back, &assigned}) {
            EXPECT_EQ(*s, source);
            EXPECT_EQ(s->Length(), n);
            // An empty text takes over the mode of its source, since it need not be inline.
            EXPECT_EQ(s->Mode(), n ? 1 : source.Mode());
            if (n) {
                EXPECT_EQ(s->Units()[n], 0);
            }
        }
        EXPECT_EQ(small.Length(), n);
        EXPECT_EQ(small.Mode(), n < 24 ? source.Mode() : 2);
    }
}

// A text made inline in place lets go of what it held, whatever its mode
// (a shared block keeps its other holder), and reads as the units written,
// with its terminator.
TEST(ZString, ResetInlineLetsGoAndReadsAsTheUnitsWritten) {
    const ZString borrowed("borrowed"), inlined = Repeat('i', 12), heap = Repeat('h', 70), empty;
    ASSERT_EQ(heap.Mode(), 2);
    for (const ZString* source : {&borrowed, &inlined, &heap, &empty}) {
        for (int n : {0, 1, 16, 59}) {
            SCOPED_TRACE(std::to_string(source->Mode()) + " " + std::to_string(n));
            ZString s(*source);
            // The caller writes just the n units; the length and the terminator are right without
            // a further call.
            ZChar* units = s.ResetInline(n);
            for (int i = 0; i < n; ++i)
                units[i] = (ZChar)('a' + i % 26);
            EXPECT_EQ(s.Mode(), 1);
            EXPECT_EQ(s.Length(), n);
            EXPECT_EQ(s.Units()[n], 0);
            ZString expected;
            for (int i = 0; i < n; ++i)
                expected.AppendChar((ZChar)('a' + i % 26));
            EXPECT_EQ(s, expected);
            // For the heap source, s held a second share until ResetInline gave it back. A count
            // of 2 here would mean a leaked block.
            EXPECT_EQ(heap.RefCount(), 1);
        }
    }
    EXPECT_EQ(heap, Repeat('h', 70));
}

TEST(ZString, HashNoCaseFoldsOnlyAtoZ) {
    ZString upper("ABC");
    ZString wide = Wide(u"abc");
    ZString lit("abc");
    // One text is a narrow literal and the other is wide, so the hash must depend on the
    // characters alone and not on how they are stored.
    EXPECT_EQ(upper.HashNoCase(), wide.HashNoCase());
    EXPECT_EQ(lit.HashNoCase(), wide.HashNoCase());
    EXPECT_EQ(ZString().HashNoCase(), 0u);
    EXPECT_NE(Wide(u"\u00c9").HashNoCase(), Wide(u"\u00e9").HashNoCase());
}

TEST(ZString, ComparisonsThroughDiacritics) {
    EXPECT_NE(Wide(u"Stra\u00dfe").CompareNoCase(ZString("STRASSE")), 0);
    EXPECT_EQ(Wide(u"Caf\u00e9").CompareNoCase(ZString("CAFE")), 0);
    EXPECT_EQ(Wide(u"Caf\u00e9").Compare(ZString("Cafe")), 0);
    EXPECT_NE(ZString("cafe").Compare(ZString("Cafe")), 0);
    // A text that has ended reads as 0, so the result is 0 - 'd' = -100.
    EXPECT_EQ(ZString("abc").Compare(ZString("abcd")), -100);
    // The count of 3 ends the comparison before x meets y.
    EXPECT_EQ(ZString("abcx").Compare(0, ZString("abcy"), 0, 3), 0);
    EXPECT_GT(ZString("b").CompareNoCase(ZString("A")), 0);
}

// Every pairing of literal (narrow) and wide text gives the same answer, from
// any start, past either end, and from a start before the text.
TEST(ZString, ComparisonsAgreeAcrossWidths) {
    struct Case {
        const char* a;
        int32_t index;
        const char* b;
        int32_t otherIndex;
        int32_t count;
        bool noCase;
        int32_t expected;
    };
    // The expected value is the difference of the first two units that differ, with 0 standing for
    // the end. "name" against "names" gives 0 - 's', which also shows that letters fold to lower
    // case. A start past the end or before the text gives 0 at once, so two such sides are equal.
    const Case cases[] = {
        {"Preset", 0, "preset", 0, 2147483647, true, 0},
        {"Preset", 0, "preset", 0, 2147483647, false, 'P' - 'p'},
        {"xxname", 2, "NAME", 0, 2147483647, true, 0},
        {"name", 0, "names", 0, 2147483647, true, -'s'},
        {"names", 0, "name", 0, 4, true, 0},
        {"abc", 5, "", 0, 3, false, 0},
        {"abc", 1, "zbc", 1, 9, false, 0},
        {"abc", -1, "abc", 0, 3, false, -'a'},
        {"abc", 0, "abc", -2, 3, false, 'a'},
    };
    for (const Case& c : cases) {
        // Widens each char to one UTF-16 unit, which is exact here because the case texts are
        // ASCII.
        std::u16string unitsA(c.a, c.a + std::strlen(c.a)), unitsB(c.b, c.b + std::strlen(c.b));
        const ZTextRef as[] = {ZTextRef(c.a, (int32_t)std::strlen(c.a)),
                               ZTextRef(unitsA.data(), (int32_t)unitsA.size())};
        const ZTextRef bs[] = {ZTextRef(c.b, (int32_t)std::strlen(c.b)),
                               ZTextRef(unitsB.data(), (int32_t)unitsB.size())};
        for (const ZTextRef& a : as)
            for (const ZTextRef& b : bs)
                EXPECT_EQ(zstring_detail::Compare(a, c.index, b, c.otherIndex, c.count, c.noCase), c.expected)
                    << c.a << " " << c.b << " " << a.narrow << b.narrow;
    }
    // Accented characters compare by their base letter at any width.
    EXPECT_EQ(
        zstring_detail::Compare(Wide(u"xCaf\u00e9").Ref(), 1, ZString("cafe").Ref(), 0, 2147483647, true), 0);
}

TEST(ZString, RemoveDiacriticTable) {
    // Accents go, even two at once as in U+01D6, which becomes u. Letters that are not a base plus
    // an accent, such as U+00DF or U+00F8, stay as they are, and U+01E3 loses its macron but
    // remains U+00E6.
    struct Case {
        char16_t in, out;
    } cases[] = {
        {u'A', u'A'},           {u'\u00df', u'\u00df'}, {u'\u4e00', u'\u4e00'}, {u'\u0150', u'O'},
        {u'\u00e9', u'e'},      {u'\u01d6', u'u'},      {u'\u01e3', u'\u00e6'}, {u'\u03ac', u'\u03b1'},
        {u'\u00e6', u'\u00e6'}, {u'\u00f8', u'\u00f8'}, {u'\u0142', u'\u0142'}, {u'\u0111', u'\u0111'},
        {u'\u212b', u'\u212b'}, {u'\uac00', u'\uac00'}, {u'\u1b06', u'\u1b06'}, {u'\ufb4e', u'\u05e4'},
    };
    for (const Case& c : cases)
        EXPECT_EQ((int)RemoveDiacritic(c.in), (int)c.out) << std::hex << (int)c.in;
}

TEST(ZString, Utf8Encoding) {
    // In the last case the pair DBFF DE80 makes U+10FE80, and only its low byte 0x80 is written,
    // not a four-byte sequence.
    struct Case {
        std::u16string in;
        std::vector<uint8_t> out;
    } cases[] = {
        {u"A", {0x41}},
        {u"\u00e9", {0xC3, 0xA9}},
        {u"\u20ac", {0xE2, 0x82, 0xAC}},
        {u"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}},
        {std::u16string(1, (char16_t)0xDC00), {}},
        // An unpaired high surrogate drops only itself, never the unit after it.
        {std::u16string{(char16_t)0xD800, u'A'}, {0x41}},
        {std::u16string{(char16_t)0xD800, u'\u20ac'}, {0xE2, 0x82, 0xAC}},
        // Code points U+10FE01..U+10FEFF carry one raw byte.
        {std::u16string{(char16_t)0xDBFF, (char16_t)0xDE80}, {0x80}},
    };
    for (const Case& c : cases) {
        ZBuffer b = ZUtf8Codec::Encode(ZString::FromWideCount(c.in.data(), (int32_t)c.in.size()), false);
        std::vector<uint8_t> got(b.data, b.data + b.size);
        EXPECT_EQ(got, c.out);
    }
    ZBuffer t = ZUtf8Codec::Encode(ZString("ab"), true);
    // Passing true adds a zero byte that counts in the size: 2 + 1 = 3.
    ASSERT_EQ(t.size, 3);
    EXPECT_EQ(t.data[2], 0);
}

// One unit among ASCII runs of every length around the eight taken at once:
// the bytes of each unit encoded on its own.
TEST(ZString, Utf8EncodingAmongAsciiRuns) {
    struct Insert {
        std::u16string unit;
        std::vector<uint8_t> bytes;
    } inserts[] = {
        {u"\u007f", {0x7F}},
        {u"\u0080", {0xC2, 0x80}},
        {u"\u0100", {0xC4, 0x80}},
        {u"\u4e00", {0xE4, 0xB8, 0x80}},
        {u"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}},
        {std::u16string(1, (char16_t)0xD800), {}},
    };
    for (const Insert& insert : inserts) {
        // Runs of 0 to 17 reach past two full groups of eight, so the inserted unit falls at each
        // position within a group.
        for (int32_t before = 0; before <= 17; ++before) {
            for (int32_t after = 0; after <= 17; ++after) {
                std::u16string text(before, u'a');
                text += insert.unit;
                text.append(after, u'b');
                std::vector<uint8_t> want(before, 'a');
                want.insert(want.end(), insert.bytes.begin(), insert.bytes.end());
                want.insert(want.end(), after, 'b');
                ZBuffer b =
                    ZUtf8Codec::Encode(ZString::FromWideCount(text.data(), (int32_t)text.size()), false);
                EXPECT_EQ(std::vector<uint8_t>(b.data, b.data + b.size), want) << before << " " << after;
            }
        }
    }
    const char latinText[] = "caf\xe9 au lait";
    // Narrow text is read as one character per byte, so 0xE9 becomes C3 A9. The literal's own zero
    // is left out of the length, and the final 0 comes from the encoder.
    ZBuffer narrow = ZUtf8Codec::Encode(ZTextRef(latinText, (int32_t)sizeof latinText - 1), true);
    const uint8_t latin[] = {'c', 'a', 'f', 0xC3, 0xA9, ' ', 'a', 'u', ' ', 'l', 'a', 'i', 't', 0};
    EXPECT_EQ(std::vector<uint8_t>(narrow.data, narrow.data + narrow.size),
              std::vector<uint8_t>(latin, latin + sizeof latin));
}

TEST(ZString, EncodedForms) {
    ZString lit("abc");
    ZBuffer lb = lit.GetBytes(true);
    // A literal already ends in a zero, so its bytes can be lent out as they are, terminator
    // included.
    EXPECT_TRUE(lb.IsBorrowed());
    EXPECT_EQ(lb.size, 4);

    ZString w = Wide(u"a\u0150\u4e00");
    ZBuffer bytes = w.GetBytes(false);
    ASSERT_EQ(bytes.size, 3);
    EXPECT_EQ(bytes.data[0], 'a');
    // U+0150 is reduced to its base letter before the cut to one byte; its own low byte, 0x50,
    // would be 'P'.
    EXPECT_EQ(bytes.data[1], 'O');
    EXPECT_EQ(bytes.data[2], 0x00); // U+4E00 cut to its low byte

    ZBuffer u16 = w.ToUTF16Buffer(true);
    // Wide text is already UTF-16, so the buffer points into w and must not outlive it: 4 units
    // with the terminator, 8 bytes.
    EXPECT_TRUE(u16.IsBorrowed());
    EXPECT_EQ(u16.size, 8);
    ZBuffer u16lit = lit.ToUTF16Buffer(false);
    // A narrow literal has to be widened into new memory, 2 bytes for each of 3 characters.
    EXPECT_FALSE(u16lit.IsBorrowed());
    EXPECT_EQ(u16lit.size, 6);
    EXPECT_EQ(Wide(u"Caf\u00e9").ToStdString(), "Caf\xC3\xA9");
}

TEST(ZString, Utf8DecodingKeepsInterruptingByte) {
    EXPECT_EQ(ZString::FromUTF8("Caf\xC3\xA9"), Wide(u"Caf\u00e9"));
    // A lead byte interrupted by an ASCII byte: the ASCII byte survives.
    EXPECT_EQ(ZString::FromUTF8("\xC3"
                                "A"),
              Wide(u"\ufffdA"));
}

TEST(ZString, HashedName) {
    ZHashedName a("Width");
    ZHashedName b(ZString("WIDTH"));
    ZHashedName c = ZHashedName::FromNarrow("width");
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.hash, c.hash);
    // Hashing folds the case but leaves the name as given, still borrowing the literal.
    EXPECT_EQ(a.name.Mode(), 0);
}

TEST(ZString, SharedTextAcrossThreads) {
    ZString text = Repeat('t', 500);
    std::vector<std::thread> threads;
    // Each thread's function holds its own copy of text, so all of them count holders on one block
    // at the same time.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([text] {
            for (int i = 0; i < 2000; ++i) {
                ZString copy(text);
                // The append must move this copy to a new block, since other threads are reading
                // the shared one.
                copy.AppendChar('x');
                ASSERT_EQ(copy.Length(), 501);
            }
        });
    for (auto& th : threads)
        th.join();
    // The threads' copies are gone after the joins. A count that was not updated atomically would
    // likely end at some other value.
    EXPECT_EQ(text.RefCount(), 1);
}

TEST(ZBuffer, CompareAndStringLength) {
    uint8_t a[] = {1, 0xFF}, b[] = {1, 2}, c3[] = {0, 0, 0};
    // The shorter buffer comes first even though its first byte is larger: size is compared before
    // content.
    EXPECT_EQ(ZBuffer(a, 2).Compare(ZBuffer(c3, 3)), -1);
    // Bytes compare as unsigned, so 0xFF is above 2.
    EXPECT_EQ(ZBuffer(a, 2).Compare(ZBuffer(b, 2)), 1);
    EXPECT_EQ(ZBuffer().Compare(ZBuffer()), 0);

    ZBuffer z("ab", 3);
    EXPECT_EQ(z.GetStringLength(0), 2);
    try {
        // The start must lie inside the buffer, and 3 is already one past the last byte.
        z.GetStringLength(3);
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.message, "Invalid buffer GetStringLength call.");
    }
    // A size of 3 leaves out the literal's zero, so the search reaches the end without finding
    // one.
    ZBuffer unterminated("abc", 3);
    try {
        unterminated.GetStringLength(0);
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.message, "Not a terminated string for GetStringLength.");
    }
}

TEST(ZBuffer, TakeFromSelfAndClearBorrowed) {
    ZBuffer b("xyz", 3);
    b.TakeFrom(b);
    EXPECT_EQ(b.size, 3);
    char mem[] = "keep";
    ZBuffer borrowed;
    borrowed.Borrow(mem, 4);
    // Clearing a borrowed buffer only forgets the pointer; the bytes belong to mem.
    borrowed.Clear();
    EXPECT_STREQ(mem, "keep");
    EXPECT_EQ(borrowed.size, 0);
}

} // namespace
