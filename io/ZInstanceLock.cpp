#include "io/ZInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/ZException.h"
#include "base/ZFormatter.h"

namespace {

// The process id the file holds; 0 when it holds none.
int64_t ReadHolder(int fd) {
    char text[32] = {};
    ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    return std::strtoll(text, nullptr, 10);
}

} // namespace

ZInstanceLock::~ZInstanceLock() {
    Release();
}

bool ZInstanceLock::TryAcquire(const ZString& path, int64_t* holder) {
    Release();
    // A lock file may lie in a folder others can write to (/tmp): a link
    // planted there is not followed, and a file of another user, who could
    // hold its lock for ever, is not taken.
    int file = ::open(path.ToStdString().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        throw ZException(
            ZFormat(ZString("The lock file \"{0}\" could not be opened: {1}"), path, GetLastErrorText()),
            kZErrOpen);
    struct stat info;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(file);
        throw ZException(ZFormat(ZString("The lock file \"{0}\" is not a file of this user."), path),
                         kZErrOpen);
    }
    int r;
    do {
        r = ::flock(file, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        if (holder) *holder = ReadHolder(file);
        ::close(file);
        return false;
    }
    fd = file;
    // Only the id: the holder's name of itself for whoever finds it locked.
    std::string id = std::to_string((long long)::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, id.data(), id.size(), 0);
    return true;
}

void ZInstanceLock::Release() {
    if (fd < 0) return;
    // Closing drops the lock; the file stays for the next holder.
    ::close(fd);
    fd = -1;
}
