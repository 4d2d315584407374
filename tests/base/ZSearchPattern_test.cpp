/*
 * Checks the search for a single pattern and the filter built from several of them. A pattern
 * folds accents away, and case too if asked, and finds its place in a text with the help of a skip
 * table. The filter splits its text at '|' into groups and at '&' into words, and accepts a text
 * when all words of one group occur in it.
 */
#include <gtest/gtest.h>

#include "base/ZSearchPattern.h"
#include "tests/base/ZTextTestHelpers.h"

namespace {

TEST(ZSearchPattern, SkipTableKeepsLastOccurrence) {
    // The entry is the pattern length minus the last place of the character: 'a' is last at 3, so
    // 4 - 3 = 1. Using an earlier place would give a longer shift that could jump over a match.
    // Characters not in the pattern get length + 1, here 5.
    ZSearchPattern p("abca", true);
    EXPECT_EQ(p.Length(), 4);
    EXPECT_EQ(p.SkipTable()['a'], 1);
    EXPECT_EQ(p.SkipTable()['b'], 3);
    EXPECT_EQ(p.SkipTable()['c'], 2);
    EXPECT_EQ(p.SkipTable()['z'], 5);
    EXPECT_EQ(p.SkipTable()[0], 5);
}

TEST(ZSearchPattern, IgnoresAccentsAndCase) {
    ZSearchPattern cafe("Cafe", false);
    EXPECT_EQ(cafe.Find(W(u"Le CAFÉ noir")), 3);
    EXPECT_EQ(cafe.Find(W(u"Le café noir")), 3);
    ZSearchPattern accented(W(u"CAFÉ"), false);
    EXPECT_EQ(accented.Find("le cafe"), 3);
    EXPECT_EQ(accented.Find(W(u"le cafè")), 3);
    // Case sensitivity does not switch off the removal of accents: "À" still becomes "A", but "a"
    // does not match.
    ZSearchPattern exact("A", true);
    EXPECT_EQ(exact.Find("a"), -1);
    EXPECT_EQ(exact.Find(W(u"a")), -1);
    EXPECT_EQ(exact.Find(W(u"bÀ")), 1); // accents still removed
}

TEST(ZSearchPattern, FindInEveryForm) {
    struct Case {
        const char* pattern;
        bool caseSensitive;
        const char* text;
        int32_t start;
        int32_t result;
    };
    // The last possible start is the text length minus the pattern length, 7 - 3 = 4 for "kit
    // kit". An empty pattern may even start at the end of the text, 3 in "abc", but not beyond it.
    // A negative start finds nothing.
    const Case cases[] = {
        {"kit", false, "Drum KIT", 0, 5}, {"kit", true, "Drum KIT", 0, -1},
        {"kit", true, "kit kit", 1, 4},   {"kit", true, "kit kit", 4, 4},
        {"kit", true, "kit kit", 5, -1}, // start beyond L - n
        {"", true, "abc", 2, 2},         // an empty pattern is found at the start
        {"", true, "abc", 3, 3},          {"", true, "abc", 4, -1},
        {"abcd", true, "abc", 0, -1}, // longer than the text
        {"aab", true, "aaaab", 0, 2},     {"needle", false, "haystack with a NeEdLe inside", 0, 16},
        {"x", true, "", 0, -1},           {"b", true, "abc", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
        ZSearchPattern p(ZString::FromNarrow(c.pattern), c.caseSensitive);
        // Both ways of making the text have to give the same index.
        EXPECT_EQ(p.Find(Literal(c.text), c.start), c.result);
        EXPECT_EQ(p.Find(ZString::FromNarrow(c.text), c.start), c.result);
    }
}

TEST(ZSearchPattern, CharactersAboveByteRangeMatchOnlyThemselves) {
    // The euro sign is 0x20AC, whose low byte is 0xAC. Comparing low bytes alone would report a
    // match at 6 in both of the texts below.
    ZSearchPattern euro(W(u"5€"), true);
    EXPECT_EQ(euro.Find(W(u"costs 5€")), 6);
    EXPECT_EQ(euro.Find(W(u"costs 5\u00AC")), -1); // same low byte, other character
    EXPECT_EQ(euro.Find("costs 5\xAC"), -1);
}

TEST(ZSearchFilter, ParsesAlternativesOfWords) {
    struct Case {
        const char* filter;
        int32_t groups;
        const char* counts; // patterns per group
    };
    // Empty groups are dropped, so "a||b" has two. An empty word between two '&' is kept, which
    // makes three words of "a&&b", while a closing '&' adds none.
    const Case cases[] = {
        {"drum&kit|bass", 2, "21"}, {"", 0, ""},      {"a|", 1, "1"}, {"|a", 1, "1"},
        {"a||b", 2, "11"},          {"a&&b", 1, "3"}, {"a&", 1, "1"}, {"&", 1, "1"},
    };
    for (const Case& c : cases) {
        ZSearchFilter f;
        f.Parse(ZString("stale"));
        f.Parse(ZString::FromNarrow(c.filter)); // emptied first
        ASSERT_EQ(f.GroupCount(), c.groups) << c.filter;
        std::string counts;
        for (int32_t g = 0; g < f.GroupCount(); ++g)
            counts += std::to_string(f.Group(g).Count());
        EXPECT_EQ(counts, c.counts) << c.filter;
        for (int32_t g = 0; g < f.GroupCount(); ++g)
            for (const ZSearchPattern* p : f.Group(g))
                EXPECT_FALSE(p->IsCaseSensitive());
    }
}

TEST(ZSearchFilter, MatchesWhenEveryWordOfSomeGroupOccurs) {
    ZSearchFilter f;
    EXPECT_TRUE(f.Matches("anything")); // no groups
    f.Parse(ZString("drum&kit|bass"));
    EXPECT_TRUE(f.Matches(W(u"Drum Kit Ä")));
    // Words may occur in any order and inside longer words: "drum" is found in "DRUMS" after
    // "KIT".
    EXPECT_TRUE(f.Matches("KIT of DRUMS"));
    EXPECT_TRUE(f.Matches(W(u"Slap BÁSS")));
    EXPECT_FALSE(f.Matches("drum solo"));
    EXPECT_FALSE(f.Matches(""));
    f.Parse(ZString("a&&b"));
    EXPECT_TRUE(f.Matches("ab")); // an empty word is always found
}
} // namespace
