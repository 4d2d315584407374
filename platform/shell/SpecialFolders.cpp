#include "platform/shell/SpecialFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace platform {

// How each folder role is played for one user. Nothing here needs root: a
// machine-wide folder is taken per user. Defaults in brackets apply when the
// variable is unset or not absolute.
//
// | id | role                        | folder                                                   |
// |----|-----------------------------|----------------------------------------------------------|
// | 35 | machine-wide app data       | $XDG_DATA_HOME [~/.local/share]                          |
// | 26 | the user's app data         | $XDG_CONFIG_HOME [~/.config]                             |
// | 40 | the user's profile          | $HOME                                                    |
// |  5 | documents                   | XDG_DOCUMENTS_DIR [~/Documents]                          |
// | 46 | common documents            | none (the table then takes the user's documents)        |
// | 38 | program files               | ~/.local/opt                                             |
// | 43 | common program files        | ~/.local/opt/common                                      |
// | 22, 11 | start menu (all, user)  | $XDG_DATA_HOME/applications                              |
// | 23, 2  | programs menu (all, user) | $XDG_DATA_HOME/applications                            |
// | 25, 16 | desktop (all, user)     | XDG_DESKTOP_DIR [~/Desktop]                              |
// | 36 | the system folder           | ~/.local (the user's counterpart of the system tree)     |
// | 20 | fonts                       | the first "fonts" folder of $XDG_DATA_DIRS that exists   |
// |    |                             |   [/usr/local/share:/usr/share], else the last one's     |
// | 13 | music                       | XDG_MUSIC_DIR [~/Music]                                  |
// | 14 | videos                      | XDG_VIDEOS_DIR [~/Videos]                                |
// | 39 | pictures                    | XDG_PICTURES_DIR [~/Pictures]                            |
// |1000| downloads                   | XDG_DOWNLOAD_DIR [~/Downloads]                           |
//
// XDG_*_DIR of the user folders is read from the environment first, then from
// $XDG_CONFIG_HOME/user-dirs.dirs, where "$HOME" stands for the home folder.

namespace {

std::string StripSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Join(const std::string& folder, const char* relative) {
    std::string path = folder;
    if (path != "/") path += '/';
    path += relative;
    return path;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An XDG base variable: used when absolute, else the default below home.
std::string BaseFolder(const char* variable, const char* homeRelative) {
    std::string v = Env(variable);
    if (!v.empty() && v[0] == '/') return StripSlash(v);
    return Join(GetHomeFolderPath(), homeRelative);
}

std::string ConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}
std::string DataHome() {
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

// The value of one line `KEY="value"` of user-dirs.dirs, with $HOME expanded.
bool ReadUserDirsEntry(const std::string& key, std::string& out) {
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, key.size(), key) != 0 || line.size() <= start + key.size() ||
            line[start + key.size()] != '=')
            continue;
        std::string value = line.substr(start + key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = GetHomeFolderPath() + value.substr(5);
        if (value.empty() || value[0] != '/') return false;
        out = StripSlash(value);
        return true;
    }
    return false;
}

std::string UserFolder(const char* key, const char* defaultName) {
    std::string v = Env(key);
    if (!v.empty() && v[0] == '/') return StripSlash(v);
    if (ReadUserDirsEntry(key, v)) return v;
    return Join(GetHomeFolderPath(), defaultName);
}

// The "fonts" folder under each absolute entry of $XDG_DATA_DIRS, in order.
std::vector<std::string> DataDirFontFolders() {
    std::string dirs = Env("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    size_t pos = 0;
    while (pos <= dirs.size()) {
        size_t colon = dirs.find(':', pos);
        if (colon == std::string::npos) colon = dirs.size();
        std::string d = dirs.substr(pos, colon - pos);
        if (!d.empty() && d[0] == '/') folders.push_back(StripSlash(d) + "/fonts");
        pos = colon + 1;
    }
    return folders;
}

std::string FontsFolder() {
    std::vector<std::string> candidates = DataDirFontFolders();
    for (const auto& c : candidates)
        if (::access(c.c_str(), F_OK) == 0) return c;
    return candidates.empty() ? std::string("/usr/share/fonts") : candidates.back();
}

} // namespace

std::string GetHomeFolderPath() {
    std::string home = Env("HOME");
    if (!home.empty()) return StripSlash(home);
    passwd entry{}, *found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &entry, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return StripSlash(found->pw_dir);
    return "/";
}

std::string GetTempFolderPath() {
    std::string t = Env("TMPDIR");
    if (!t.empty() && t[0] == '/') return StripSlash(t);
    return "/tmp";
}

std::string GetSpecialFolderPath(int id) {
    switch (id) {
    case kFolderCommonAppData:
        return DataHome();
    case kFolderAppData:
        return ConfigHome();
    case kFolderPersonal:
        return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
    case kFolderCommonDocuments:
        return std::string();
    case kFolderProgramFiles:
        return Join(GetHomeFolderPath(), ".local/opt");
    case kFolderProgramFilesCommon:
        return Join(GetHomeFolderPath(), ".local/opt/common");
    case kFolderCommonStartMenu:
    case kFolderStartMenu:
    case kFolderCommonPrograms:
    case kFolderPrograms:
        return Join(DataHome(), "applications");
    case kFolderCommonDesktopDirectory:
    case kFolderDesktopDirectory:
        return UserFolder("XDG_DESKTOP_DIR", "Desktop");
    case kFolderWindows:
        return Join(GetHomeFolderPath(), ".local");
    case kFolderFonts:
        return FontsFolder();
    case kFolderMyMusic:
        return UserFolder("XDG_MUSIC_DIR", "Music");
    case kFolderMyVideo:
        return UserFolder("XDG_VIDEOS_DIR", "Videos");
    case kFolderMyPictures:
        return UserFolder("XDG_PICTURES_DIR", "Pictures");
    case kFolderProfile:
        return GetHomeFolderPath();
    case kFolderDownloads:
        return UserFolder("XDG_DOWNLOAD_DIR", "Downloads");
    default:
        return std::string();
    }
}

std::vector<std::string> GetFontFolderPaths() {
    std::vector<std::string> folders = DataDirFontFolders();
    const std::string user = DataHome() + "/fonts";
    if (::access(user.c_str(), F_OK) == 0) folders.push_back(user);
    return folders;
}

} // namespace platform
