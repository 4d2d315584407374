#include "io/ZLog.h"

#include <memory>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"

namespace {

// The log stream and the lock that keeps its lines whole.
struct LogState {
    ZCriticalSection lock;
    std::unique_ptr<ZFileStream> file; // guarded by lock
};

LogState& Log() {
    static LogState* state = new LogState; // lives to the very end: late lines still find it
    return *state;
}

} // namespace

void OpenLogFile(const ZString& folder) {
    CreatePath(folder);
    auto file = std::make_unique<ZFileStream>();
    file->Open(CombinePath(folder, ZString("log.txt")), kZFileWrite | kZFileCreate);
    LogState& log = Log();
    AcquireLock guard(log.lock);
    log.file = std::move(file);
}

void CloseLogFile() {
    LogState& log = Log();
    AcquireLock guard(log.lock);
    log.file.reset();
}

bool IsLogOpen() {
    LogState& log = Log();
    AcquireLock guard(log.lock);
    return log.file != nullptr;
}

void WriteLogLine(const ZString& text) {
    LogState& log = Log();
    try {
        AcquireLock guard(log.lock);
        if (!log.file) return;
        log.file->WriteLine(text);
        log.file->Flush();
    } catch (const ZException&) {
        // A log that cannot be written must not change what the caller does.
    }
}
