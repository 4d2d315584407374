#pragma once
// The file guard of the fuzz targets that write: while it is armed, every
// call of the C library that creates, changes or removes a file or folder
// must name a path strictly below the guard's folder. Any other path stops
// the run before the call is made: outside data reached a path it must not.
// Include it in one source of a fuzz program only; it defines the C
// library's functions in the program, which take precedence over the
// library's own.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fileguard {

inline std::string& Root() {
    static std::string root;
    return root;
}

inline bool& Armed() {
    static bool armed = false;
    return armed;
}

// Arms the guard for the folder (absolute, no trailing '/') while it lives.
class Scope {
public:
    explicit Scope(const std::string& folder) {
        Root() = folder;
        Armed() = true;
    }
    ~Scope() { Armed() = false; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// A new folder for the run's files, in memory where the system offers it
// (every input lays and removes files, which a disk makes slow).
inline std::string MakeTemporaryFolder(const char* name) {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/" + name + ".XXXXXX";
        std::vector<char> bytes(pattern.begin(), pattern.end());
        bytes.push_back(0);
        if (mkdtemp(bytes.data())) return bytes.data();
    }
    std::abort();
}

// The absolute path with "." and ".." steps and repeated '/' taken out.
inline std::string Normal(const char* path) {
    std::string full;
    if (path[0] != '/') {
        char cwd[4096];
        full = getcwd(cwd, sizeof cwd) ? cwd : "";
        full += '/';
    }
    full += path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

inline void Check(const char* what, const char* path) {
    if (!Armed() || !path) return;
    std::string normal = Normal(path);
    const std::string& root = Root();
    if (normal.size() > root.size() + 1 && normal.compare(0, root.size(), root) == 0 &&
        normal[root.size()] == '/')
        return;
    std::fprintf(stderr, "fileguard: %s(\"%s\") outside %s\n", what, path, root.c_str());
    std::abort();
}

// A path relative to a folder descriptor other than the working folder
// cannot be checked by name: the targets never use those.
inline void CheckAt(const char* what, int folder, const char* path) {
    if (Armed() && folder != AT_FDCWD && path && path[0] != '/') {
        std::fprintf(stderr, "fileguard: %s relative to a folder descriptor\n", what);
        std::abort();
    }
    Check(what, path);
}

inline bool Exists(const char* path) {
    struct stat st;
    return path && ::lstat(path, &st) == 0;
}

inline bool Writes(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

inline bool Writes(const char* mode) {
    return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'));
}

template <typename F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace fileguard

// The mode argument of the open calls, present only when a file may be made.
#define FILEGUARD_MODE(flags)                                                                                \
    mode_t mode = 0;                                                                                         \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                   \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        mode = (mode_t)va_arg(args, int);                                                                    \
        va_end(args);                                                                                        \
    }

#define FILEGUARD_REAL(name) static auto real = fileguard::Real<decltype(&::name)>(#name)

extern "C" {

int unlink(const char* path) {
    FILEGUARD_REAL(unlink);
    fileguard::Check("unlink", path);
    return real(path);
}

int unlinkat(int folder, const char* path, int flags) {
    FILEGUARD_REAL(unlinkat);
    fileguard::CheckAt("unlinkat", folder, path);
    return real(folder, path, flags);
}

int remove(const char* path) {
    FILEGUARD_REAL(remove);
    fileguard::Check("remove", path);
    return real(path);
}

int rmdir(const char* path) {
    FILEGUARD_REAL(rmdir);
    fileguard::Check("rmdir", path);
    return real(path);
}

// Making a folder that exists changes nothing (path creation tries every
// parent): only a new one must be inside.
int mkdir(const char* path, mode_t mode) {
    FILEGUARD_REAL(mkdir);
    if (!fileguard::Exists(path)) fileguard::Check("mkdir", path);
    return real(path, mode);
}

int rename(const char* from, const char* to) {
    FILEGUARD_REAL(rename);
    fileguard::Check("rename", from);
    fileguard::Check("rename", to);
    return real(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    FILEGUARD_REAL(renameat2);
    fileguard::CheckAt("renameat2", fromFolder, from);
    fileguard::CheckAt("renameat2", toFolder, to);
    return real(fromFolder, from, toFolder, to, flags);
}

int chmod(const char* path, mode_t mode) {
    FILEGUARD_REAL(chmod);
    fileguard::Check("chmod", path);
    return real(path, mode);
}

int truncate(const char* path, off_t length) {
    FILEGUARD_REAL(truncate);
    fileguard::Check("truncate", path);
    return real(path, length);
}

int utimensat(int folder, const char* path, const struct timespec times[2], int flags) {
    FILEGUARD_REAL(utimensat);
    fileguard::CheckAt("utimensat", folder, path);
    return real(folder, path, times, flags);
}

int symlink(const char* target, const char* path) {
    FILEGUARD_REAL(symlink);
    fileguard::Check("symlink", path);
    return real(target, path);
}

int link(const char* from, const char* to) {
    FILEGUARD_REAL(link);
    fileguard::Check("link", to);
    return real(from, to);
}

int open(const char* path, int flags, ...) {
    FILEGUARD_REAL(open);
    FILEGUARD_MODE(flags);
    if (fileguard::Writes(flags)) fileguard::Check("open", path);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    FILEGUARD_REAL(open64);
    FILEGUARD_MODE(flags);
    if (fileguard::Writes(flags)) fileguard::Check("open64", path);
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    FILEGUARD_REAL(openat);
    FILEGUARD_MODE(flags);
    if (fileguard::Writes(flags)) fileguard::CheckAt("openat", folder, path);
    return real(folder, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
    FILEGUARD_REAL(fopen);
    if (fileguard::Writes(mode)) fileguard::Check("fopen", path);
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    FILEGUARD_REAL(fopen64);
    if (fileguard::Writes(mode)) fileguard::Check("fopen64", path);
    return real(path, mode);
}

} // extern "C"
