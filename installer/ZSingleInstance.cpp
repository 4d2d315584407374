#include "installer/ZSingleInstance.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "io/ZFile.h"

ZString SingleInstanceLockFile(const ZString& dataFolder) {
    return CombinePath(dataFolder, ZString("Tessaray.lock"));
}

bool AcquireSingleInstance(ZInstanceLock& lock, const ZString& dataFolder, ZString& reason) {
    ZString path = SingleInstanceLockFile(dataFolder);
    int64_t holder = 0;
    try {
        CreatePath(dataFolder);
        if (lock.TryAcquire(path, &holder)) return true;
    } catch (const ZException& e) {
        reason = e.GetMessage();
        return false;
    }
    reason = ZString(kAnotherInstanceText);
    if (holder > 0)
        reason = reason + ZFormat(ZString(" (process {0}"), holder) + ZString(", lock file ") + path +
                 ZString(")");
    else
        reason = reason + ZString(" (lock file ") + path + ZString(")");
    return false;
}
