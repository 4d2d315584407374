#pragma once
// Tests on a real X display (Xvfb under scripts/test.sh): whether there is
// one, a lock that holds it for one test, and outside commands such as
// xdotool and xwd. Without a display such tests skip, unless
// TESSARAY_REQUIRE_GL makes that a failure.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

inline bool HaveDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

#define REQUIRE_DISPLAY()                                                                                    \
    do {                                                                                                     \
        if (!testsupport::HaveDisplay()) {                                                                   \
            if (std::getenv("TESSARAY_REQUIRE_GL"))                                                          \
                FAIL() << "no X display, but TESSARAY_REQUIRE_GL is set";                                    \
            GTEST_SKIP() << "no X display";                                                                  \
        }                                                                                                    \
    } while (0)

// Runs a command; its standard output.
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

// Holds the X display for one test: the tests of other processes on the
// same display (ctest runs them side by side) would cover the window that
// is read back, or take the pointer and the keyboard focus.
class DisplayLock {
public:
    DisplayLock() {
        std::string name = std::string("/tmp/tessaray-display-") + std::getenv("DISPLAY") + ".lock";
        std::replace(name.begin() + 5, name.end(), '/', '_');
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~DisplayLock() {
        if (fd_ >= 0) close(fd_); // releases the lock
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace testsupport
