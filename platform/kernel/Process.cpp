/*
 * Reads the link /proc/self/exe, using the returned length because readlink adds no terminator.
 */
#include "platform/kernel/Process.h"

#include <limits.h>
#include <unistd.h>

namespace platform {

std::string GetExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    return std::string(buffer, (size_t)n);
}

} // namespace platform
