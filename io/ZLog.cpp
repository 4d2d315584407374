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
    int32_t batches = 0;               // live ZLogLineBatch objects; guarded by lock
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
        if (log.batches == 0) log.file->Flush();
    } catch (const ZException&) {
        // A log that cannot be written must not change what the caller does.
    }
}

ZString QuotedForLog(const ZString& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    ZString quoted("\"");
    for (int32_t i = 0; i < text.Length(); ++i) {
        const ZChar c = text[i];
        if (c < 32 || c == 127) {
            quoted.Append("\\x");
            quoted.AppendChar((ZChar)kDigits[c >> 4]);
            quoted.AppendChar((ZChar)kDigits[c & 15]);
        } else {
            quoted.AppendChar(c);
        }
    }
    quoted.AppendChar('"');
    return quoted;
}

ZLogLineBatch::ZLogLineBatch() {
    LogState& log = Log();
    AcquireLock guard(log.lock);
    ++log.batches;
}

ZLogLineBatch::~ZLogLineBatch() {
    LogState& log = Log();
    try {
        AcquireLock guard(log.lock);
        if (--log.batches == 0 && log.file) log.file->Flush();
    } catch (const ZException&) {
        // As for a line: a log that cannot be written changes nothing else.
    }
}
