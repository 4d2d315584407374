/*
 * Checks the rules that keep names and paths inside a given folder; a check answers with a refusal
 * reason, or R::None when it accepts. The tables run one text through two checks side by side, so
 * a row shows where names differ from relative paths, or strict absolute paths from lenient ones.
 * The last tests join paths to a temporary folder, where links on disk matter if the caller asks
 * for it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "base/ZException.h"
#include "base/ZPath.h"

namespace {

using R = ZPathRefusal;

ZString U(const std::string& s) {
    return ZString::FromUTF8(s);
}

struct ConfineCase {
    std::string text;
    R name;     // CheckPathName
    R relative; // CheckRelativePath
};

TEST(PathConfinement, EveryRefusalReasonForNamesAndRelativePaths) {
    // Exactly at the limit, so this name passes and one more byte makes it too long.
    const std::string longName(kZMaxPathNameBytes, 'n');
    // Two bytes each in UTF-8: 128 of them pass the character count but not the byte count.
    std::string longUnicode;
    for (int i = 0; i < 128; ++i)
        longUnicode += "\xC3\xA9";
    // A text can break several rules, and the rows fix which one is reported. As a name, "a/../b"
    // is refused for its separator and not for its parent step; as a relative path, "/a" is
    // absolute and not an empty step. Dots count only when they are the whole step, so "..a"
    // passes. The row with a zero byte gives its length explicitly, because a plain literal would
    // end at that byte.
    const ConfineCase cases[] = {
        {"a", R::None, R::None},
        {"17.00.00", R::None, R::None},
        {"name with blanks", R::None, R::None},
        {"..a", R::None, R::None},
        {"a..", R::None, R::None},
        {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5", R::None, R::None},
        {longName, R::None, R::None},
        {longName + "x", R::TooLong, R::TooLong},
        {longUnicode, R::TooLong, R::TooLong},
        {"", R::Empty, R::Empty},
        {".", R::CurrentStep, R::CurrentStep},
        {"..", R::ParentStep, R::ParentStep},
        {"a/b", R::Separator, R::None},
        {"PKG/RURIrirari/binx64", R::Separator, R::None},
        {"a\\b", R::Separator, R::Separator},
        {"a\nb", R::ControlCharacter, R::ControlCharacter},
        {std::string("a\0b", 3), R::ControlCharacter, R::ControlCharacter},
        {"/a", R::Separator, R::Absolute},
        {"a/", R::Separator, R::EmptyStep},
        {"a//b", R::Separator, R::EmptyStep},
        {"a/../b", R::Separator, R::ParentStep},
        {"../a", R::Separator, R::ParentStep},
        {"a/.", R::Separator, R::CurrentStep},
        {"a/" + longName + "x", R::Separator, R::TooLong},
    };
    for (const ConfineCase& c : cases) {
        ZString text = ZString::FromUTF8(c.text);
        EXPECT_EQ(CheckPathName(text), c.name) << c.text;
        EXPECT_EQ(CheckRelativePath(text), c.relative) << c.text;
    }
    // Backslash as an ordinary character where a caller asks for it.
    EXPECT_EQ(CheckRelativePath(U("a\\b/c"), true), R::None);
    // Names that older records split at "..": refused anywhere in the name.
    EXPECT_EQ(CheckPathName(U("a..b"), ZDotRule::NoDoubleDot), R::ParentStep);
    EXPECT_EQ(CheckPathName(U("a.b"), ZDotRule::NoDoubleDot), R::None);
}

struct AbsoluteCase {
    std::string text;
    R strict;
    R systemSteps;
};

TEST(PathConfinement, AbsolutePathsStrictOrWithTheSystemsSteps) {
    const std::string longName(kZMaxPathNameBytes + 1, 'n');
    // The lenient rule accepts what the system resolves without leaving the path: doubled and
    // trailing slashes, "." steps and the bare root, and also a backslash. A ".." step stays
    // refused under both, since "/a/../etc" would climb out of "/a".
    const AbsoluteCase cases[] = {
        {"/home/u/.vst", R::None, R::None},
        {"/\xC3\xA9t\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC", R::None, R::None},
        {"", R::Empty, R::Empty},
        {"/", R::Empty, R::None},
        {"home/u", R::Relative, R::Relative},
        {"./home", R::Relative, R::Relative},
        {"/home//u", R::EmptyStep, R::None},
        {"/home/u/", R::EmptyStep, R::None},
        {"/home/./u", R::CurrentStep, R::None},
        {"/home/u/..", R::ParentStep, R::ParentStep},
        {"/a/../etc", R::ParentStep, R::ParentStep},
        {"/a\\b", R::Separator, R::None},
        {"/a\tb", R::ControlCharacter, R::ControlCharacter},
        {std::string("/a\0b", 4), R::ControlCharacter, R::ControlCharacter},
        {"/a/" + longName, R::TooLong, R::TooLong},
    };
    for (const AbsoluteCase& c : cases) {
        ZString text = ZString::FromUTF8(c.text);
        EXPECT_EQ(CheckAbsolutePath(text), c.strict) << c.text;
        EXPECT_EQ(CheckAbsolutePath(text, ZStepRule::SystemSteps), c.systemSteps) << c.text;
    }
}

TEST(PathConfinement, OneTextPerReason) {
    const R reasons[] = {R::Empty,     R::Absolute,  R::ParentStep,       R::CurrentStep,
                         R::EmptyStep, R::Separator, R::ControlCharacter, R::TooLong,
                         R::Link,      R::Outside,   R::Relative};
    // A set drops duplicates, so its size matches the number of reasons only if no two share a
    // text.
    std::set<std::string> texts;
    for (R r : reasons) {
        std::string text = PathRefusalText(r).ToStdString();
        EXPECT_NE(text.find("{0}"), std::string::npos) << text;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(reasons));
    EXPECT_TRUE(PathRefusalText(R::None).IsEmpty());
}

class ConfinedJoinInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/zconfine_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        base_ = U(dir_.string());
    }
    // Removes symbolic links themselves without following them, which matters because a test here
    // links to /tmp.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
    ZString base_;
};

TEST_F(ConfinedJoinInFolder, JoinsBelowTheBaseAndRefusesWithTheReasonsText) {
    EXPECT_EQ(ConfinedJoin(base_, U("a/b.txt")).ToStdString(), dir_.string() + "/a/b.txt");
    // A base that already ends in a slash must not produce a doubled one.
    EXPECT_EQ(ConfinedJoin(base_ + "/", U("a")).ToStdString(), dir_.string() + "/a");
    // Filled beforehand so that the check below can see a refusal clear it.
    ZString target = U("stale");
    EXPECT_EQ(TryConfinedJoin(base_, U("../x"), target), R::ParentStep);
    EXPECT_TRUE(target.IsEmpty());
    // Without a base folder nothing is below it.
    EXPECT_EQ(TryConfinedJoin(ZString(), U("x"), target), R::Outside);
    try {
        ConfinedJoin(base_, U("/etc/passwd"));
        FAIL() << "an absolute path was joined";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetCode(), kZErrData);
        EXPECT_EQ(e.GetMessage().ToStdString(),
                  "The path \"/etc/passwd\" is absolute; it must lie inside " + dir_.string() + ".");
    }
}

TEST_F(ConfinedJoinInFolder, LinksAreRefusedOnlyWhereTheCallerAsks) {
    std::filesystem::create_directory(dir_ / "real");
    std::filesystem::create_directory_symlink("/tmp", dir_ / "link");
    std::filesystem::create_symlink("/etc/passwd", dir_ / "real" / "file");
    ZString target;
    // The file new.txt does not exist; a missing last step is no reason to refuse, so paths for
    // new files can be joined.
    EXPECT_EQ(TryConfinedJoin(base_, U("real/new.txt"), target, ZLinkRule::RefuseLinks), R::None);
    EXPECT_EQ(TryConfinedJoin(base_, U("link/x"), target, ZLinkRule::RefuseLinks), R::Link);
    // A link is refused as the last step too, not just as a folder on the way.
    EXPECT_EQ(TryConfinedJoin(base_, U("real/file"), target, ZLinkRule::RefuseLinks), R::Link);
    // Without the link rule the text alone decides, so the path is joined although link leads out
    // to /tmp.
    EXPECT_EQ(TryConfinedJoin(base_, U("link/x"), target), R::None);
    EXPECT_EQ(target.ToStdString(), dir_.string() + "/link/x");
}

} // namespace
