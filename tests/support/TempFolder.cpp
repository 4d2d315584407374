/*
 * Gives a test files and environment settings that go away with the objects holding them.
 * TempFolder makes a uniquely named folder and forms paths below it by plain joining; ScopedEnv
 * puts back the value it found. Removing the folder ignores file errors, so the destructor does
 * not throw on them.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
    std::string base = std::filesystem::temp_directory_path().string() + "/tz-test-XXXXXX";
    // mkdtemp replaces the X's in base itself, so path_ can be taken only afterwards.
    if (!::mkdtemp(base.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = base;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Tests may leave read-only folders behind; open them up first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links, so links are ruled out; otherwise the permissions of a
        // folder elsewhere would change. The bits are added before increment enters the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Sub(const std::string& relative) const {
    return path_ + "/" + relative;
}

std::string TempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
    std::string p = Sub(relative);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    return p;
}

std::string TempFolder::MakeFolder(const std::string& relative) const {
    std::string p = Sub(relative);
    std::filesystem::create_directories(p);
    return p;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before setenv, which may invalidate getenv's pointer. A variable that was not set
    // leaves old_ without a value and is unset again, unlike one set to "".
    if (const char* v = std::getenv(name)) old_ = v;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

} // namespace testsupport
