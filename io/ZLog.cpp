#include "io/ZLog.h"

#include <memory>
#include <string>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"

namespace {

// While a batch lives, lines are held and written together once this much
// is held: whole lines, so a run that dies leaves whole lines behind.
constexpr size_t kHeldBytes = 4096;

// The log stream and the lock that keeps its lines whole.
struct LogState {
    ZCriticalSection lock;
    std::unique_ptr<ZFileStream> file; // guarded by lock
    int32_t batches = 0;               // live ZLogLineBatch objects; guarded by lock
    std::string held;                  // lines not yet written; guarded by lock
};

LogState& Log() {
    static LogState* state = new LogState; // lives to the very end: late lines still find it
    return *state;
}

// Writes the held lines; called with the lock held. A failure drops them,
// as it drops a line.
void WriteHeld(LogState& log) {
    if (log.held.empty()) return;
    // Emptied on every way out but kept at its size: a batch of file lines
    // fills it again at once, and growing it from nothing copied each line
    // several times.
    struct Empty {
        std::string& held;
        ~Empty() { held.clear(); }
    } empty{log.held};
    if (!log.file) return;
    log.file->Write(log.held.data(), (int64_t)log.held.size());
    log.file->Flush();
}

} // namespace

void OpenLogFile(const ZString& folder) {
    CreatePath(folder);
    auto file = std::make_unique<ZFileStream>();
    file->Open(CombinePath(folder, ZString("log.txt")), kZFileWrite | kZFileCreate);
    LogState& log = Log();
    AcquireLock guard(log.lock);
    try {
        WriteHeld(log); // into the file they were logged for
    } catch (const ZException&) {
    }
    log.file = std::move(file);
}

void CloseLogFile() {
    LogState& log = Log();
    AcquireLock guard(log.lock);
    try {
        WriteHeld(log);
    } catch (const ZException&) {
    }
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
        if (log.batches == 0) {
            log.file->WriteLine(text);
            log.file->Flush();
            return;
        }
        // The bytes WriteLine writes: UTF-8, then CR LF.
        ZUtf8Codec::Append(log.held, text);
        log.held.append("\r\n");
        if (log.held.size() >= kHeldBytes) WriteHeld(log);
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
        if (--log.batches == 0) WriteHeld(log);
    } catch (const ZException&) {
        // As for a line: a log that cannot be written changes nothing else.
    }
}

void FlushLogLines() {
    LogState& log = Log();
    try {
        AcquireLock guard(log.lock);
        WriteHeld(log);
    } catch (const ZException&) {
        // As for a line.
    }
}
