#include "io/ZLog.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/ZBuffer.h"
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
    // Lines not yet written, heldSize bytes of a block of heldCapacity that
    // is kept: a batch of file lines fills it again at once. Guarded by lock.
    std::unique_ptr<char[]> held;
    size_t heldSize = 0, heldCapacity = 0;
};

LogState& Log() {
    static LogState* state = new LogState; // lives to the very end: late lines still find it
    return *state;
}

// Writes the held lines; called with the lock held. A failure drops them,
// as it drops a line.
void WriteHeld(LogState& log) {
    if (log.heldSize == 0) return;
    // Emptied on every way out.
    struct Empty {
        size_t& size;
        ~Empty() { size = 0; }
    } empty{log.heldSize};
    if (!log.file) return;
    log.file->Write(log.held.get(), (int64_t)log.heldSize);
    log.file->Flush();
}

// Adds the bytes WriteLine writes for the text (UTF-8, then CR LF) to the
// held block in one pass: ASCII, which nearly every line is, sixteen units
// at a time; from the first other character on, the rest as the codec
// encodes it.
void HoldLine(LogState& log, const ZString& text) {
    const ZTextRef ref = text.Ref();
    const size_t most = (size_t)ref.length * 3 + 2;
    if (log.heldCapacity - log.heldSize < most) {
        const size_t capacity = std::max(log.heldSize + most, std::max(log.heldCapacity * 2, kHeldBytes * 2));
        auto block = std::make_unique_for_overwrite<char[]>(capacity);
        if (log.heldSize) std::memcpy(block.get(), log.held.get(), log.heldSize);
        log.held = std::move(block);
        log.heldCapacity = capacity;
    }
    char* out = log.held.get() + log.heldSize;
    const int32_t n = ref.length;
    int32_t i = 0;
    if (ref.narrow) {
        const char* bytes = ref.Bytes();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            if (_mm_movemask_epi8(v) != 0) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            out += 16;
        }
        for (; i < n && (uint8_t)bytes[i] < 0x80; ++i)
            *out++ = bytes[i];
    } else {
        const ZChar* units = ref.Units();
        const __m128i high = _mm_set1_epi16((short)0xFF80);
        for (; i + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
            const __m128i over = _mm_and_si128(_mm_or_si128(a, b), high);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xFFFF) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
            out += 16;
        }
        for (; i < n && units[i] < 0x80; ++i)
            *out++ = (char)units[i];
    }
    if (i < n) {
        // Whole characters from here: every unit before i was ASCII.
        const ZTextRef rest =
            ref.narrow ? ZTextRef(ref.Bytes() + i, n - i) : ZTextRef(ref.Units() + i, n - i);
        const ZBuffer bytes = ZUtf8Codec::Encode(rest, false);
        if (bytes.Size() > 0) std::memcpy(out, bytes.Data(), (size_t)bytes.Size());
        out += bytes.Size();
    }
    *out++ = '\r';
    *out++ = '\n';
    log.heldSize = (size_t)(out - log.held.get());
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
        HoldLine(log, text);
        if (log.heldSize >= kHeldBytes) WriteHeld(log);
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
