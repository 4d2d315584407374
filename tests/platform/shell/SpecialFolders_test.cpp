/*
 * Checks which path each folder id gives under a controlled environment. The fixture points HOME
 * at a temporary folder and clears the other variables; single tests then set some of them again
 * or write a user-dirs.dirs file. For the user's own folders the order is environment variable,
 * then that file, then a default below HOME. Lookups follow the environment as it is at the time
 * of the call, so a test may change a variable between two of them.
 */
#include <gtest/gtest.h>

#include "platform/shell/SpecialFolders.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// Every variable a folder may follow, cleared, with HOME in a temporary folder.
class SpecialFolders : public ::testing::Test {
protected:
    // Must be declared before h, whose initialiser asks it for the path.
    TempFolder home;
    ScopedEnv h{"HOME", home.Path()};
    ScopedEnv c{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv d{"XDG_DATA_HOME", nullptr};
    ScopedEnv dd{"XDG_DATA_DIRS", nullptr};
    ScopedEnv doc{"XDG_DOCUMENTS_DIR", nullptr};
    ScopedEnv dl{"XDG_DOWNLOAD_DIR", nullptr};
    ScopedEnv desk{"XDG_DESKTOP_DIR", nullptr};
    ScopedEnv t{"TMPDIR", nullptr};
};

TEST_F(SpecialFolders, DefaultsLieBelowHome) {
    struct Case {
        int id;
        const char* relative;
    } cases[] = {
        {kFolderCommonAppData, "/.local/share"},
        {kFolderAppData, "/.config"},
        {kFolderPersonal, "/Documents"},
        {kFolderProfile, ""},
        {kFolderProgramFiles, "/.local/opt"},
        {kFolderProgramFilesCommon, "/.local/opt/common"},
        {kFolderStartMenu, "/.local/share/applications"},
        {kFolderCommonPrograms, "/.local/share/applications"},
        {kFolderDesktopDirectory, "/Desktop"},
        {kFolderCommonDesktopDirectory, "/Desktop"},
        {kFolderWindows, "/.local"},
        {kFolderMyMusic, "/Music"},
        {kFolderMyVideo, "/Videos"},
        {kFolderMyPictures, "/Pictures"},
        {kFolderDownloads, "/Downloads"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(GetSpecialFolderPath(k.id), home.Path() + k.relative) << k.id;
    // A known folder without a default and an unknown id both give an empty string, so callers
    // have to check for it.
    EXPECT_EQ(GetSpecialFolderPath(kFolderCommonDocuments), "");
    EXPECT_EQ(GetSpecialFolderPath(12345), "");
    EXPECT_EQ(GetTempFolderPath(), "/tmp");
}

TEST_F(SpecialFolders, FollowXdgVariables) {
    ScopedEnv config("XDG_CONFIG_HOME", home.Sub("cfg/"));
    ScopedEnv data("XDG_DATA_HOME", home.Sub("data"));
    ScopedEnv docs("XDG_DOCUMENTS_DIR", home.Sub("Papers"));
    ScopedEnv tmp("TMPDIR", home.Sub("tmp"));
    // The trailing slash of the variable is dropped, so that names can be appended with a single
    // slash.
    EXPECT_EQ(GetSpecialFolderPath(kFolderAppData), home.Sub("cfg"));
    EXPECT_EQ(GetSpecialFolderPath(kFolderCommonAppData), home.Sub("data"));
    // This folder has no variable of its own here and moves along with the data folder.
    EXPECT_EQ(GetSpecialFolderPath(kFolderPrograms), home.Sub("data/applications"));
    EXPECT_EQ(GetSpecialFolderPath(kFolderPersonal), home.Sub("Papers"));
    EXPECT_EQ(GetTempFolderPath(), home.Sub("tmp"));
}

TEST_F(SpecialFolders, RelativeXdgVariablesAreIgnored) {
    ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
    // The XDG base directory rules require absolute paths, so the relative value counts as unset
    // and the default applies.
    EXPECT_EQ(GetSpecialFolderPath(kFolderAppData), home.Sub(".config"));
}

TEST_F(SpecialFolders, UserFoldersComeFromUserDirsFile) {
    // With XDG_CONFIG_HOME cleared, the configuration folder is .config below HOME, so the file is
    // looked for there.
    home.WriteFile(".config/user-dirs.dirs", "# written by the desktop\n"
                                             "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n"
                                             "XDG_DESKTOP_DIR=\"/srv/desk/\"\n");
    // $HOME inside the file is replaced by the home folder.
    EXPECT_EQ(GetSpecialFolderPath(kFolderDownloads), home.Sub("Incoming"));
    // An absolute entry is taken as it stands, less its trailing slash.
    EXPECT_EQ(GetSpecialFolderPath(kFolderDesktopDirectory), "/srv/desk");
    // The file has no entry for music, so the default still applies to it.
    EXPECT_EQ(GetSpecialFolderPath(kFolderMyMusic), home.Sub("Music"));
    ScopedEnv env("XDG_DOWNLOAD_DIR", home.Sub("FromEnv"));
    // The variable now wins over the file, which still says Incoming.
    EXPECT_EQ(GetSpecialFolderPath(kFolderDownloads), home.Sub("FromEnv"));
}

TEST_F(SpecialFolders, FontsAreTheFirstExistingFontsFolderOfDataDirs) {
    home.MakeFolder("b/fonts");
    ScopedEnv dirs("XDG_DATA_DIRS", home.Sub("a") + ":" + home.Sub("b") + ":" + home.Sub("c"));
    // The search goes from left to right: a has no fonts folder, so b is taken.
    EXPECT_EQ(GetSpecialFolderPath(kFolderFonts), home.Sub("b/fonts"));
    ScopedEnv none("XDG_DATA_DIRS", home.Sub("a") + ":" + home.Sub("c"));
    // Neither a nor c has a fonts folder now. The result is then the path below the last entry, so
    // a returned fonts folder need not exist.
    EXPECT_EQ(GetSpecialFolderPath(kFolderFonts), home.Sub("c/fonts"));
}

} // namespace
