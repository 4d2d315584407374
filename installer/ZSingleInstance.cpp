/*
 * Builds two lock file paths, one in the data folder and one per user, and tries either through
 * the same helper. A lock that is held and a ZException on the way both end as false with a reason
 * text, so callers of the two acquire functions have one failure path to handle.
 */
#include "installer/ZSingleInstance.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "io/ZFile.h"

namespace {

constexpr char kProgramLockName[] = "CorvimontTessarayMutexForSingleInstancePC";

bool TakeLock(ZInstanceLock& lock, const ZString& path, ZString& reason) {
    int64_t holder = 0;
    try {
        // On success reason keeps whatever the caller had in it.
        if (lock.TryAcquire(path, &holder)) return true;
    } catch (const ZException& e) {
        reason = e.GetMessage();
        return false;
    }
    reason = ZString(kAnotherInstanceText);
    // A holder still at 0 means no process is known, and the text then names the lock file alone.
    if (holder > 0)
        reason = reason + ZFormat(ZString(" (process {0}"), holder) + ZString(", lock file ") + path +
                 ZString(")");
    else
        reason = reason + ZString(" (lock file ") + path + ZString(")");
    return false;
}

} // namespace

ZString SingleInstanceLockFile(const ZString& dataFolder) {
    return CombinePath(dataFolder, ZString("Tessaray.lock"));
}

bool AcquireSingleInstance(ZInstanceLock& lock, const ZString& dataFolder, ZString& reason) {
    try {
        CreatePath(dataFolder);
    } catch (const ZException& e) {
        reason = e.GetMessage();
        return false;
    }
    return TakeLock(lock, SingleInstanceLockFile(dataFolder), reason);
}

ZString ProgramInstanceLockFile() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls through to /tmp, where user id 1000 gives a name
    // ending in "-1000.lock".
    if (runtime && runtime[0] == '/')
        return CombinePath(ZString::FromUTF8(runtime), ZString(kProgramLockName) + ZString(".lock"));
    // /tmp is shared by every user: the name carries ours.
    std::string name =
        std::string(kProgramLockName) + "-" + std::to_string((unsigned long)::geteuid()) + ".lock";
    return CombinePath(ZString("/tmp"), ZString::FromUTF8(name));
}

bool AcquireProgramInstance(ZInstanceLock& lock, ZString& reason) {
    return TakeLock(lock, ProgramInstanceLockFile(), reason);
}
