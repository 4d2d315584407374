/*
 * Covers searching, replacing, trimming, filtering, comparing, splitting and sorting of ZString
 * texts, plus the string builder and arrays. Many cases run twice, on a borrowed 8-bit literal
 * (mode 0) and on UTF-16 storage, because the two are read differently but must give equal
 * results. Changing a borrowed string has to move it to storage of its own, leaving the literal
 * and other copies as they were, while an operation that changes nothing should keep it borrowed.
 * Case folding covers A to Z, and the natural comparison also ignores accents.
 */
#include <gtest/gtest.h>

#include "base/ZArray.h"
#include "base/ZCharSet.h"
#include "base/ZString.h"
#include "base/ZStringBuilder.h"
#include "tests/base/ZTextTestHelpers.h"

namespace {

TEST(ZStringOps, FindCharAndFindLastChar) {
    for (ZString s : {ZString("abcabc"), Widened(ZString("abcabc"))}) {
        EXPECT_EQ(s.FindChar('b'), 1);
        EXPECT_EQ(s.FindChar('b', 2), 4);
        EXPECT_EQ(s.FindChar('b', 5), -1);
        EXPECT_EQ(s.FindChar('a', 6), -1); // start at the end
        EXPECT_EQ(s.FindChar('a', 7), -1); // start beyond the end
        EXPECT_EQ(s.FindChar('a', -1), -1);
        EXPECT_EQ(s.FindLastChar('a'), 3);
        EXPECT_EQ(s.FindLastChar('a', 2), 0);
        EXPECT_EQ(s.FindLastChar('c', 1000), 5); // a limit beyond the end searches from the last
        EXPECT_EQ(s.FindLastChar('c', -1), -1);
        EXPECT_EQ(s.FindLastChar('z'), -1);
    }
    EXPECT_EQ(ZString().FindChar('a'), -1);
    EXPECT_EQ(ZString().FindLastChar('a'), -1);
    // U+0161 has the low byte 61, which is 'a', so a search that cut the unit to eight bits would
    // wrongly match at 0.
    EXPECT_EQ(ZString("abc").FindChar(0x161), -1);
    EXPECT_EQ(W(u"aša").FindChar(0x161), 1);
}

TEST(ZStringOps, FindSubstringInEveryStorage) {
    struct Case {
        const char* text;
        const char* sub;
        int32_t start;
        int32_t exact;
        int32_t noCase;
    };
    // An empty search text is found at the start position itself, even at the end of the text (3
    // in "abc"). A start before 0 or beyond the end finds nothing.
    const Case cases[] = {
        {"xabc", "abc", 0, 1, 1},  {"xABC", "abc", 0, -1, 1}, {"abcabc", "abc", 1, 3, 3},
        {"abc", "abc", 0, 0, 0},   {"ab", "abc", 0, -1, -1},  {"abc", "c", 3, -1, -1},
        {"abc", "", 1, 1, 1},      {"abc", "", 3, 3, 3},      {"abc", "a", 4, -1, -1},
        {"aXbXc", "xc", 0, -1, 3}, {"", "a", 0, -1, -1},      {"abc", "b", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.sub);
        // Every pairing of borrowed literal and UTF-16 storage on both sides.
        for (bool wideText : {false, true}) {
            for (bool wideSub : {false, true}) {
                ZString t = wideText ? ZString::FromNarrow(c.text) : Literal(c.text);
                ZString sub = wideSub ? ZString::FromNarrow(c.sub) : Literal(c.sub);
                EXPECT_EQ(t.Find(sub, c.start), c.exact);
                EXPECT_EQ(t.FindNoCase(sub, c.start), c.noCase);
            }
        }
    }
    ZString lit("Hello World");
    // Makes sure that the searches below really run on the borrowed form.
    EXPECT_EQ(lit.Mode(), 0);
    EXPECT_EQ(lit.Find("World"), 6);
    EXPECT_EQ(lit.Find(W(u"World")), 6);
    EXPECT_EQ(lit.FindNoCase("WORLD"), 6);
    EXPECT_EQ(lit.FindNoCase(W(u"wORLD")), 6);
}

TEST(ZStringOps, SearchFoldsOnlyAtoZ) {
    // É and é differ and stay different: no diacritics are removed.
    EXPECT_EQ(W(u"café").FindNoCase(W(u"CAFÉ")), -1);
    // The É is the same on both sides and only the letters C, A and F need folding, so this
    // matches.
    EXPECT_EQ(W(u"CAFÉ").FindNoCase(W(u"cafÉ")), 0);
    EXPECT_EQ(W(u"café").Find(W(u"cafe")), -1);
}

TEST(ZStringOps, FindLastNoCase) {
    ZString s("abcABCabc");
    EXPECT_EQ(s.FindLastNoCase("ABC"), 6);
    // The second argument is the highest position at which a match may begin: 5 rules out the
    // match at 6 and leaves the one at 3.
    EXPECT_EQ(s.FindLastNoCase("abc", 5), 3);
    EXPECT_EQ(s.FindLastNoCase("abc", 0), 0);
    EXPECT_EQ(s.FindLastNoCase("abc", -1), -1);
    EXPECT_EQ(s.FindLastNoCase("abcd"), -1);
    EXPECT_EQ(ZString("ab").FindLastNoCase("abc"), -1);
    EXPECT_EQ(Widened(s).FindLastNoCase(W(u"Bc")), 7);
}

TEST(ZStringOps, ReplaceTable) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        bool caseSensitive;
        const char* result;
        int32_t count;
    };
    // The scan goes on after each match in the original text. In "ababa" the match at 0 uses three
    // characters, so the rest "ba" is kept and the overlapping match at 2 is not counted.
    const Case cases[] = {
        {"aaaa", "aa", "a", true, "aa", 2}, // replacements are never rescanned
        {"abcabc", "b", "XYZ", true, "aXYZcaXYZc", 2},
        {"aBcabc", "b", "-", false, "a-ca-c", 2},
        {"aBcabc", "b", "-", true, "aBca-c", 1},
        {"abc", "x", "y", true, "abc", 0},
        {"abc", "abc", "", true, "", 1},
        {"ababa", "aba", "X", true, "Xba", 1}, // matches never overlap
        {"aaa", "a", "aa", true, "aaaaaa", 3}, // an inserted search text is not found again
        {"abc", "", "x", true, "abc", 0},      // an empty search text replaces nothing
        {"", "", "x", true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool widen : {false, true}) {
            ZString s = widen ? ZString::FromNarrow(c.text) : Literal(c.text);
            EXPECT_EQ(s.Replace(Literal(c.search), Literal(c.replacement), c.caseSensitive), c.count);
            EXPECT_EQ(s, ZString::FromNarrow(c.result));
        }
    }
}

TEST(ZStringOps, ReplaceOnLiteralLeavesTheLiteralAlone) {
    static constexpr char lit[] = "a-b";
    ZString s(lit);
    // Both strings borrow the same array, so the replacement in s must show up neither in copy nor
    // in lit.
    ZString copy(s);
    EXPECT_EQ(s.Replace("-", "+"), 1);
    EXPECT_EQ(s, "a+b");
    EXPECT_EQ(copy, "a-b");
    EXPECT_STREQ(lit, "a-b");
    EXPECT_EQ(copy.Replace("x", "y"), 0);
    EXPECT_EQ(copy.Mode(), 0); // nothing found: storage untouched
}

TEST(ZStringOps, ReplaceWithPartsOfItself) {
    ZString s = ZString::FromNarrow("abab");
    ZString self(s);
    // The search text is a view of the string being rewritten, so Replace must not lose it while
    // it changes the storage.
    EXPECT_EQ(s.Replace(s.Ref(), "x"), 1);
    EXPECT_EQ(s, "x");
    ZString t = ZString::FromNarrow("ab");
    // Here the replacement is the view: 'a' becomes "ab" and the old 'b' follows, giving "abb".
    EXPECT_EQ(t.Replace("a", t.Ref()), 1);
    EXPECT_EQ(t, "abb");
}

TEST(ZStringOps, ReplaceCharByTextFoldsCase) {
    ZString s("a;B;b;c");
    EXPECT_EQ(s.ReplaceCharByText('b', "<>"), 2);
    EXPECT_EQ(s, "a;<>;<>;c");
    // The three semicolons are doubled once each; inserted ones are not looked at again.
    EXPECT_EQ(s.ReplaceCharByText(';', ";;"), 3);
    EXPECT_EQ(s, "a;;<>;;<>;;c");
    EXPECT_EQ(s.ReplaceCharByText('z', "x"), 0);
    ZString e;
    EXPECT_EQ(e.ReplaceCharByText('a', "x"), 0);
}

TEST(ZStringOps, ReplaceChar) {
    ZString s("a\\b\\c");
    EXPECT_EQ(s.ReplaceChar('\\', '/'), 2);
    EXPECT_EQ(s, "a/b/c");
    EXPECT_EQ(s.ReplaceChar('A', 'x'), 0); // exact, no folding
    ZString e;
    EXPECT_EQ(e.ReplaceChar('a', 'b'), 0);
    EXPECT_EQ(e.Mode(), 0);
}

TEST(ZStringOps, InsertChar) {
    ZString s("ac");
    s.InsertChar(1, 'b');
    EXPECT_EQ(s, "abc");
    s.InsertChar(0, '<');
    // A position beyond the end appends.
    s.InsertChar(100, '>');
    EXPECT_EQ(s, "<abc>");
}

TEST(ZStringOps, Trimming) {
    struct Case {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    // Besides spaces, tabs and line ends, the control character 01 is trimmed too. Characters
    // between words stay.
    const Case cases[] = {
        {"  a b  ", "a b  ", "  a b", "a b"},
        {"\t\r\n x\x01", "x\x01", "\t\r\n x", "x"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"abc", "abc", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZString l = ZString::FromNarrow(c.text), r = ZString::FromNarrow(c.text);
        l.TrimLeft();
        r.TrimRight();
        EXPECT_EQ(l, ZString::FromNarrow(c.left));
        EXPECT_EQ(r, ZString::FromNarrow(c.right));
        ZString original = ZString::FromNarrow(c.text);
        EXPECT_EQ(original.Trimmed(), ZString::FromNarrow(c.both));
        EXPECT_EQ(original, ZString::FromNarrow(c.text));
    }
    ZString spaces("    ");
    // Cutting the end takes the text out of the borrowed literal, even though nothing is left of
    // it.
    spaces.TrimRight();
    EXPECT_EQ(spaces.Length(), 0);
    EXPECT_NE(spaces.Mode(), 0); // writable storage, not the literal
    EXPECT_NE(spaces.Units(), nullptr);
}

TEST(ZStringOps, CaseChangesOnlyAsciiLetters) {
    // É and é must come through both conversions unchanged, since only A to Z have a case here.
    ZString s = W(u"AbÉé-Z");
    s.MakeLower();
    EXPECT_EQ(s, W(u"abÉé-z"));
    s.MakeUpper();
    EXPECT_EQ(s, W(u"ABÉé-Z"));
    ZString lit("abc");
    ZString copy(lit);
    lit.MakeUpper();
    EXPECT_EQ(lit, "ABC");
    EXPECT_EQ(copy, "abc");
}

TEST(ZStringOps, RemovalFilters) {
    ZString ws(" a\tb\nc d ");
    ws.RemoveWhitespace();
    EXPECT_EQ(ws, "abcd");

    ZString version("17.00.00");
    version.KeepAlphanumeric();
    EXPECT_EQ(version, "170000");

    ZString weight("1,5 kg");
    // The set holds the comma as well as the digits, so a decimal comma survives while the space
    // and the unit go.
    weight.Filter(NumberCharacters);
    EXPECT_EQ(weight, "1,5");

    // The count is given because the text is full of control characters: eleven bytes, of which
    // 01, 08, 0B and 1F are removed. Tab, line feed and 7F stay.
    ZString ctl = ZString::FromNarrowCount("a\x01\tb\x08\n\x0b\x1f c\x7f", 11);
    ctl.RemoveControlCharacters();
    EXPECT_EQ(ctl, ZString::FromNarrow("a\tb\n c\x7f"));

    ZString accented = W(u"Ärger 2");
    accented.KeepAlphanumeric();
    EXPECT_EQ(accented, "rger2");

    ZString keepAll("abc");
    keepAll.Filter(AllCharacters);
    EXPECT_EQ(keepAll.Mode(), 0); // nothing removed, nothing copied
}

TEST(ZStringOps, CharacterSets) {
    struct Case {
        const ZCharSet* set;
        const char* members;
        const char* others;
        uint8_t kinds;
    };
    // IntegerCharacters takes the minus sign but neither plus nor comma, and NumberCharacters adds
    // comma and point but still refuses the space.
    const Case cases[] = {
        {&AllCharacters, "aZ09 ,-.\x01!", "", 23},   {&Letters, "azAZ", "09 ,-.!", 1},
        {&TextCharacters, "azAZ09 ,-.", "!_/\t", 7}, {&Alphanumerics, "azAZ09", " ,-.!", 3},
        {&HexDigits, "09afAF", "gG -", 10},          {&IntegerCharacters, "09-", "+.,a ", 2},
        {&NumberCharacters, "09,-.", "+ ae", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        EXPECT_EQ(c.set->GetKinds(), c.kinds);
        // Keep these strings to ASCII: where char is signed, a byte above 7F would become a
        // different unit in the cast.
        for (const char* p = c.members; *p; ++p)
            EXPECT_TRUE(c.set->Contains((ZChar)*p)) << *p;
        for (const char* p = c.others; *p; ++p)
            EXPECT_FALSE(c.set->Contains((ZChar)*p)) << *p;
        // E9 is é, which stands for the units beyond ASCII; of these sets AllCharacters alone
        // takes them.
        if (c.set != &AllCharacters) {
            EXPECT_FALSE(c.set->Contains(0xE9));
        }
    }
    EXPECT_TRUE(AllCharacters.Contains(0xFFFF));
}

TEST(ZStringOps, NaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Digits count as a number at the start of the text or after a space: "file 2" comes before
    // "file 10" because 2 < 10. In "file9" and "file10" the digits follow a letter, so the
    // characters are compared and '9' puts "file9" last. Leading zeros do not matter, so "10"
    // equals "010".
    const Case cases[] = {
        {"file 2", "file 10", -1},
        {"file 10", "file 9", 1},
        {"file9", "file10", 1},
        {"10 a", "9 a", 1},
        {"10", "010", 0},
        {"File 2", "file 2", 0},
        {"a", "b", -1},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {"", "", 0},
        {"2", "2 a", -1},
        {"2 a", "2", 1},
        {"1 2 10", "1 2 9", 1},
        {"12", "12", 0},
        {"x 007", "x 7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        for (bool wide : {false, true}) {
            ZString a = wide ? ZString::FromNarrow(c.a) : Literal(c.a);
            int r = CompareStringsNatural(a, ZString::FromNarrow(c.b));
            // Only the sign of a comparison has a meaning, so the result is reduced to -1, 0 or 1.
            EXPECT_EQ((r > 0) - (r < 0), c.sign);
            // The largest int32_t as count means that the whole texts are compared.
            int r2 = a.CompareNatural(0, Literal(c.b), 0, 2147483647);
            EXPECT_EQ((r2 > 0) - (r2 < 0), c.sign);
        }
    }
    // Accents compare as their base letters.
    EXPECT_EQ(CompareStringsNatural(W(u"Éte 3"), ZString("ete 3")), 0);
    // A count limits the comparison; an index starts inside the text.
    EXPECT_EQ(ZString("abcX").CompareNatural(0, "abcY", 0, 3), 0);
    // Index 3 skips "xx " and compares the number 5 with the other text's 5.
    EXPECT_EQ(ZString("xx 5").CompareNatural(3, "5", 0, 10), 0);
}

TEST(ZStringOps, BuilderAppendsInBlocks) {
    ZString target("start:");
    {
        // The builder may hold text back until it is destroyed, so target is read only after this
        // block ends.
        ZStringBuilder b(target);
        for (int i = 0; i < 600; ++i)
            b.AddChar((ZChar)('a' + i % 26));
        b.AddString("lit");
        b.AddString(W(u"ÄÖ"));
    } // flushed here
    // 6 for "start:", 600 from the loop and 5 for "lit" and the two accented letters.
    EXPECT_EQ(target.Length(), 6 + 600 + 5);
    EXPECT_EQ(target.CharAt(6), 'a');
    EXPECT_EQ(target.CharAt(6 + 599), (ZChar)('a' + 599 % 26));
    EXPECT_EQ(target.Right(5), W(u"litÄÖ"));

    ZString self;
    self.AppendChar('x', 300);
    {
        ZStringBuilder b(self);
        b.AddString(self.Ref()); // flushes while reading its own target
    }
    EXPECT_EQ(self.Length(), 600);
}

// Joins the fields with '|' and appends their count, because no field and one empty field would
// otherwise look the same: "#0" and "#1".
std::string Fields(const ZStringArray& a) {
    std::string out;
    for (int32_t i = 0; i < a.Count(); ++i)
        out += (i ? "|" : "") + a[i].ToStdString();
    return out + "#" + std::to_string(a.Count());
}

TEST(ZStringOps, SplitKeepsEmptyFieldsButNotOneTrailingSeparator) {
    struct Case {
        const char* text;
        const char* fields;
    };
    // A separator ends a field instead of starting one, so a last empty field is dropped: "a;;"
    // gives "a" and "", and ";" gives one empty field.
    const Case cases[] = {
        {"a;b", "a|b#2"}, {"a;;b", "a||b#3"}, {";a", "|a#2"}, {"a;", "a#1"},    {"a;;", "a|#2"},
        {"", "#0"},       {";", "#1"},        {";;", "|#2"},  {"abc", "abc#1"}, {"a;b;", "a|b#2"},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            ZStringArray out;
            (wide ? ZString::FromNarrow(c.text) : Literal(c.text)).Split(';', out);
            EXPECT_EQ(Fields(out), c.fields) << c.text;
        }
    }
    ZStringArray appended;
    appended.Add(ZString("keep"));
    ZString("x;y").Split(';', appended);
    EXPECT_EQ(Fields(appended), "keep|x|y#3"); // the array is not emptied first
}

TEST(ZStringOps, JoinIsTheInverseOfSplit) {
    ZStringArray parts;
    EXPECT_EQ(parts.Join(", "), "");
    parts.Add(ZString("a"));
    EXPECT_EQ(parts.Join(", "), "a");
    parts.Add(ZString("b"));
    EXPECT_EQ(parts.Join(", "), "a, b");
    ZStringArray again;
    ZString("a;;b").Split(';', again);
    // The empty middle field survives both ways. A trailing separator would not: "a;" splits into
    // "a" alone and joins to "a".
    EXPECT_EQ(again.Join(";"), "a;;b");
}

// Builds an array from literals, so that keys and values can be written in place.
ZStringArray Strings(std::initializer_list<const char*> texts) {
    ZStringArray a;
    for (const char* t : texts)
        a.Add(ZString::FromNarrow(t));
    return a;
}

TEST(ZStringOps, ReplaceAllRepeatsPassesUntilNothingChanges) {
    ZString s("aaaa");
    // The first pass turns "aaaa" into "aa" with two replacements, the second makes "a" with one,
    // and the third finds nothing: 3 in all.
    EXPECT_EQ(s.ReplaceAll(Strings({"aa"}), Strings({"a"})), 3);
    EXPECT_EQ(s, "a");

    ZString path("$(ROOT)/$(Sub)/x");
    // "$(Sub)" becomes "$(BASE)/s", and the name in that value is replaced in turn by "/b". The
    // double slash is the path's own slash followed by the one in "/b".
    EXPECT_EQ(path.ReplaceAll(Strings({"$(sub)", "$(root)", "$(base)"}), Strings({"$(BASE)/s", "/r", "/b"})),
              3);
    EXPECT_EQ(path, "/r//b/s/x"); // names match without regard to case; values may use later names

    ZString none("plain");
    EXPECT_EQ(none.ReplaceAll(Strings({"x"}), Strings({"y"})), 0);
    EXPECT_EQ(none.ReplaceAll(ZStringArray(), ZStringArray()), 0);
}

TEST(ZStringOps, ReplaceAllEndsOnSelfReferringValues) {
    // A value holding its own key, and two keys that refer to each other.
    ZString grows("$(A)");
    // The key comes back with each replacement, so only the limit of 32 passes ends the loop. Each
    // pass adds "<" and ">", which makes 4 + 2 * 32 = 68 characters.
    int32_t n = grows.ReplaceAll(Strings({"$(A)"}), Strings({"<$(A)>"}));
    EXPECT_EQ(n, 32);
    EXPECT_EQ(grows.Length(), 4 + 2 * 32);

    ZString cycle("$(A)");
    // Each pass replaces twice, A by B and then B by A, so 32 passes count 64 and end on the text
    // they started with.
    EXPECT_EQ(cycle.ReplaceAll(Strings({"$(A)", "$(B)"}), Strings({"$(B)", "$(A)"})), 64);
    EXPECT_EQ(cycle, "$(A)");

    ZString emptyKey("abc");
    // An empty key must find nothing, or the passes would go on inserting text.
    EXPECT_EQ(emptyKey.ReplaceAll(Strings({""}), Strings({"x"})), 0);
    EXPECT_EQ(emptyKey, "abc");
}

TEST(ZStringOps, SortedStringArrays) {
    ZStringArray a;
    // The words repeat "fig" and hold "apple" in three spellings, so the order has to cope with
    // equal entries.
    const char* words[] = {"pear", "Apple", "fig",   "banana", "Cherry", "date", "elder", "grape",
                           "kiwi", "lime",  "APPLE", "mango",  "fig",    "Nut",  "olive", "apple"};
    for (const char* w : words)
        a.InsertSorted(ZString::FromNarrow(w));
    ASSERT_EQ(a.Count(), 16);
    for (int32_t i = 1; i < a.Count(); ++i)
        EXPECT_LE(a[i - 1].CompareNoCase(a[i]), 0) << i;
    for (const char* w : words) {
        // Both ends of the range belong to it. With equal entries any of them may be returned, so
        // the text is compared and not the position.
        int32_t at = a.FindSorted(0, a.Count() - 1, ZString::FromNarrow(w));
        ASSERT_GE(at, 0) << w;
        EXPECT_EQ(a[at].CompareNoCase(ZString::FromNarrow(w)), 0);
    }
    EXPECT_EQ(a.FindSorted(0, a.Count() - 1, "zzz"), -1);
    EXPECT_EQ(a.FindSorted(0, a.Count() - 1, "aaa"), -1);
    EXPECT_EQ(a.FindSorted(0, a.Count() - 1, "figs"), -1);
    // A range whose end lies before its start is empty and gives -1; the empty array below relies
    // on this with 0 and -1.
    EXPECT_EQ(a.FindSorted(3, 2, "fig"), -1);
    EXPECT_EQ(a.FindSorted(0, 100, "olive"), a.FindNoCase("olive")); // the range is cut to the array
    ZStringArray empty;
    EXPECT_EQ(empty.FindSorted(0, -1, "a"), -1);

    // Up to seven entries a new text goes before its equals.
    ZStringArray small;
    small.InsertSorted(ZString("b"));
    small.InsertSorted(ZString("a"));
    EXPECT_EQ(small.InsertSorted(ZString("B")), 1);
    EXPECT_EQ(Fields(small), "a|B|b#3");
}

TEST(ZStringOps, ArrayCopiesAndOwnedStringPointers) {
    ZStringArray a = Strings({"x", "y"});
    ZStringArray b = Strings({"old"});
    b.CopyFrom(a);
    EXPECT_EQ(Fields(b), "x|y#2");

    ZStringPtrArray owned;
    owned.Add(std::make_unique<ZString>(ZString("one")));
    owned.Add(std::make_unique<ZString>(ZString("two")));
    // These pointers take over the two strings while the array still lists them, so the next Clear
    // must detach; deleting there would free each string twice.
    std::unique_ptr<ZString> first(owned[0]), second(owned[1]);
    owned.Clear(true, false); // detach: the strings live on
    EXPECT_EQ(owned.Count(), 0);
    EXPECT_EQ(*second, "two");
    owned.Add(std::make_unique<ZString>(ZString("three")));
    owned.Clear(false, true); // deletes (ASan checks)
    EXPECT_EQ(owned.Capacity(), 0);
}

TEST(ZStringOps, ToDoubleReadsCommaAsDecimalPoint) {
    struct Case {
        const char* text;
        double value;
    };
    // Comma and point both work as the decimal sign, but only once: "1,2,3" stops at the second
    // comma and gives 1.2. Leading spaces are skipped, text after the number is ignored, and text
    // without a number gives 0.
    const Case cases[] = {
        {"2,5", 2.5},      {"2.5", 2.5}, {"1,5", 1.5},       {"abc", 0},  {"", 0},
        {"  -3e2x", -300}, {"+7", 7},    {"12.3 kHz", 12.3}, {".5", 0.5}, {"1,2,3", 1.2},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ZString::FromNarrow(c.text).ToDouble(), c.value) << c.text;
        EXPECT_DOUBLE_EQ(Literal(c.text).ToDouble(), c.value) << c.text;
        EXPECT_DOUBLE_EQ(ZSmallString(ZString::FromNarrow(c.text)).ToDouble(), c.value) << c.text;
    }
    // The superscript two is not a digit for the parser, so the number ends before it.
    EXPECT_DOUBLE_EQ(W(u"4²").ToDouble(), 4);
}

TEST(ZStringNoCase, EqualsAndContainsFoldCaseOnly) {
    EXPECT_TRUE(ZString("Copy").EqualsNoCase("cOPY"));
    EXPECT_FALSE(ZString("Copy").EqualsNoCase("Copy2"));
    EXPECT_FALSE(ZString("Copy2").EqualsNoCase("Copy"));
    EXPECT_TRUE(ZString().EqualsNoCase(""));
    EXPECT_TRUE(ZString("Audio Plugins").ContainsNoCase(ZString("PLUGINS")));
    // An empty text is contained in any text, in line with Find, which reports it at the start
    // position.
    EXPECT_TRUE(ZString("x").ContainsNoCase(ZString()));
    EXPECT_FALSE(ZString("Plug").ContainsNoCase(ZString("Plugins")));
}

} // namespace
