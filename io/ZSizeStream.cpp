/*
 * Passes reads, writes and seeks on to a target stream while keeping them inside a window of limit
 * bytes. Attach must come before any transfer; position then counts from the window's start.
 */
#include "io/ZSizeStream.h"

#include <algorithm>

#include "base/ZException.h"

ZSizeStream::~ZSizeStream() {
    ReleaseTarget();
}

// Releases the previous target first, so newTarget must not be one this stream already owns.
void ZSizeStream::Attach(ZStream* newTarget, int64_t newLimit, bool newSeekable, bool newOwned) {
    ReleaseTarget();
    target = newTarget;
    limit = newLimit;
    seekable = newSeekable;
    owned = newOwned;
    position = 0;
    windowStart = seekable && target ? target->GetPosition() : 0;
}

void ZSizeStream::ReleaseTarget() {
    if (owned) delete target;
    target = nullptr;
    owned = false;
}

void ZSizeStream::Write(const void* bytes, int64_t count) {
    // With a limit of 10 and a position of 8, writing 5 bytes passes 2 on and then throws.
    int64_t n = std::min(count, limit - position);
    if (n > 0) {
        target->Write(bytes, n);
        position += n;
    }
    if (count > n)
        throw ZException(ZString("The stream cannot be written, because its size is out of range."),
                         kZErrData);
}

int64_t ZSizeStream::Read(void* buffer, int64_t count) {
    int64_t n = std::min(count, limit - position);
    if (n <= 0) return 0;
    int64_t got = target->Read(buffer, n);
    if (got > 0) position += got;
    return got;
}

int64_t ZSizeStream::Seek(int64_t offset, int32_t origin) {
    // Without seeking, only a call whose offset equals the current position succeeds; origin is
    // not looked at.
    if (!seekable) {
        if (offset == position) return position;
        throw ZException(ZString("Seeking operation is forbidden for the size-stream."), kZErrData);
    }
    int64_t to;
    switch (origin) {
    case kZSeekStart:
        to = offset;
        break;
    case kZSeekCurrent:
        to = position + offset;
        break;
    case kZSeekEnd:
        to = limit + offset;
        break;
    default:
        throw ZException(ZString("Invalid seek origin."), kZErrInvalidArgument);
    }
    // Targets outside the window are clamped, not refused: with a limit of 100, end - 30 gives 70
    // and end + 5 gives 100.
    position = std::clamp<int64_t>(to, 0, limit);
    target->Seek(windowStart + position, kZSeekStart);
    return position;
}

void ZSizeStream::Flush() {
    target->Flush();
}
