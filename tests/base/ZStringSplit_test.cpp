/*
 * Checks how text is cut at a separator and how a first match is replaced. SplitAtText adds its
 * parts to an array the caller passes in, and Parts turns that array into standard strings so that
 * one comparison covers count, order and content. The ReplaceFirst cases check both the returned
 * flag and the text left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZArray.h"
#include "base/ZString.h"

namespace {

std::vector<std::string> Parts(const ZStringArray& a) {
    std::vector<std::string> out;
    for (const ZString& s : a)
        out.push_back(s.ToStdString());
    return out;
}

TEST(ZStringSplit, SplitAtTextKeepsInnerEmptyPartsAndDropsATrailingOne) {
    struct Case {
        const char* text;
        const char* separator;
        // A separator at the very end opens no further part, so "17." gives one part, while "."
        // still gives the empty part before it.
        std::vector<std::string> parts;
    } cases[] = {
        {"17.00.00", ".", {"17", "00", "00"}},
        {"17..1", ".", {"17", "", "1"}},
        {"17.", ".", {"17"}},
        {".", ".", {""}},
        {".5", ".", {"", "5"}},
        {"", ".", {}},
        {"aXbxc", "x", {"a", "b", "c"}}, // letters compare without case
        {"one--two--", "--", {"one", "two"}},
        {"plain", "::", {"plain"}},
    };
    for (const Case& c : cases) {
        ZStringArray out;
        ZString::FromUTF8(c.text).SplitAtText(ZString::FromUTF8(c.separator), out);
        EXPECT_EQ(Parts(out), c.parts) << c.text;
    }
}

TEST(ZStringSplit, SplitAtTextAppendsWithoutClearing) {
    ZStringArray out;
    out.Add(ZString("first"));
    ZString("a.b").SplitAtText(ZString("."), out);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{"first", "a", "b"}));
}

TEST(ZStringSplit, SplitAtAnEmptySeparatorKeepsTheWholeText) {
    ZStringArray out;
    ZString("abc").SplitAtText(ZString(), out);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{"abc"}));
}

TEST(ZStringSplit, ReplaceFirstReplacesOnlyTheFirstMatch) {
    ZString s("{user}/a/{USER}");
    // With false as the last argument {USER} matches {user} at the start; with true it skips to
    // the exact match.
    EXPECT_TRUE(s.ReplaceFirst(ZString("{USER}"), ZString("/home/u"), false));
    EXPECT_EQ(s, "/home/u/a/{USER}");

    ZString exact("{user}/{USER}");
    EXPECT_TRUE(exact.ReplaceFirst(ZString("{USER}"), ZString("X"), true));
    EXPECT_EQ(exact, "{user}/X");

    ZString none("abc");
    EXPECT_FALSE(none.ReplaceFirst(ZString("z"), ZString("y"), false));
    EXPECT_EQ(none, "abc");
}

TEST(ZStringSplit, ReplaceFirstAcceptsAReplacementTakenFromTheText) {
    ZString s("ab-ab");
    // The copy borrows the same characters as s, so the replacement views the text being
    // rewritten: "ab" + "ab-ab" + "ab".
    ZString copy = s;
    EXPECT_TRUE(s.ReplaceFirst(ZString("-"), copy.Ref(), true));
    EXPECT_EQ(s, "abab-abab");
}

} // namespace
