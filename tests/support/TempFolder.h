#pragma once
// Test helpers: a temporary folder removed with everything in it (links are
// removed, never followed), and an environment variable set for one scope.

#include <optional>
#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Path() + "/" + relative
    std::string Sub(const std::string& relative) const;
    // Writes a file (creating its folders) and returns its path.
    std::string WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string MakeFolder(const std::string& relative) const;

private:
    std::string path_;
};

// Reads a whole file; "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);

class ScopedEnv {
public:
    // Sets the variable, or unsets it when value is null.
    ScopedEnv(const char* name, const char* value);
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace testsupport
