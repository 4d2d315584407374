#pragma once
// The special folders of the desktop, by the folder ids the framework's
// special-folder table asks for. Each maps to the XDG or home folder that
// plays the same role for the current user; every one follows HOME and the
// XDG_* variables (read at each call), so tests can point them anywhere.

#include <string>
#include <vector>

namespace platform {

enum SpecialFolderId : int {
    kFolderPrograms = 2,
    kFolderPersonal = 5,
    kFolderStartMenu = 11,
    kFolderMyMusic = 13,
    kFolderMyVideo = 14,
    kFolderDesktopDirectory = 16,
    kFolderFonts = 20,
    kFolderCommonStartMenu = 22,
    kFolderCommonPrograms = 23,
    kFolderCommonDesktopDirectory = 25,
    kFolderAppData = 26,
    kFolderCommonAppData = 35,
    kFolderWindows = 36,
    kFolderProgramFiles = 38,
    kFolderMyPictures = 39,
    kFolderProgramFilesCommon = 43,
    kFolderCommonDocuments = 46,
    kFolderProfile = 40,
    // Not one of the classic ids: the user's downloads folder.
    kFolderDownloads = 1000,
};

// The folder of that id, without a trailing '/'; empty for an id that has no
// counterpart here.
std::string GetSpecialFolderPath(int id);
// The folders that hold the system's fonts, in the order they are searched:
// "fonts" under each entry of $XDG_DATA_DIRS [/usr/local/share:/usr/share],
// then the user's $XDG_DATA_HOME/fonts when it exists.
std::vector<std::string> GetFontFolderPaths();
// The temporary folder: $TMPDIR when set, else /tmp. Empty on failure.
std::string GetTempFolderPath();
// The user's home folder: $HOME, else the password database's entry.
std::string GetHomeFolderPath();

} // namespace platform
