/*
 * Maps a file whole and read-only and serves it in place through the view, as a stream with a
 * position, or by direct reads through the descriptor. Open gets the descriptor, the size and the
 * view in that order, and Close resets them all, so a failed Open leaves nothing half open. Read
 * and Seek keep the position within 0 and size. No lock is taken, so threads sharing an object
 * must not move its position or close it unguarded.
 */
#include "io/ZMappedFile.h"

#include <algorithm>
#include <cstring>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "platform/kernel/Memory.h"

namespace {

// The message of a failed open step: {0} the path as given, {1} the system's text.
[[noreturn]] void ThrowOpenError(const char* format, const ZString& path) {
    // Taken first, because building the message could change the system's last error.
    ZString error = GetLastErrorText();
    throw ZException(ZFormatter(ZString::FromNarrow(format)).Arg(path).Arg(error).ToString(), kZErrGeneral);
}

} // namespace

ZMappedFile::~ZMappedFile() {
    Close();
}

void ZMappedFile::Close() {
    platform::UnmapFile(const_cast<uint8_t*>(view), size);
    view = nullptr;
    platform::CloseFileHandle(fd);
    fd = -1;
    size = 0;
    position = 0;
    name.Clear();
}

void ZMappedFile::Open(const ZString& path) {
    Close();
    name = path;
    std::string system = path.ToStdString();
    try {
        fd = platform::OpenFileForMapping(system);
        if (fd < 0) ThrowOpenError("Could not open file {0} for mapping. Error: {1}", path);
        int64_t length = 0;
        if (!platform::GetMappableFileSize(fd, &length))
            ThrowOpenError("Could not retrieve size of file {0} for mapping. Error: {1}", path);
        if (length <= 0) {
            // A length of zero makes no system call fail, so the error code is set by hand to give
            // the message its text.
            errno = EINVAL;
            ThrowOpenError("Could not create file mapping for {0}. Error: {1}", path);
        }
        void* mapped = platform::MapFileReadOnly(fd, length);
        if (!mapped) ThrowOpenError("Could not map file {0} to memory. Error: {1}", path);
        view = (const uint8_t*)mapped;
        size = length;
        position = 0;
    } catch (...) {
        Close();
        throw;
    }
}

int64_t ZMappedFile::Read(void* buffer, int64_t count) {
    if (count < 0) throw ZException(ZString("Trying to read a block of negative size."), kZErrGeneral);
    int64_t n = std::min(count, size - position);
    if (n <= 0) return 0;
    std::memcpy(buffer, view + position, (size_t)n);
    position += n;
    return n;
}

// Compares the offset with the room left before adding. With size 100 and position 40, a move of
// -50 is below -40 and gives 0; a move of 70 exceeds 60 and gives 100.
int64_t ZMappedFile::Seek(int64_t offset, int32_t origin) {
    int64_t base;
    switch (origin) {
    case kZSeekStart:
        base = 0;
        break;
    case kZSeekCurrent:
        base = position;
        break;
    case kZSeekEnd:
        base = size;
        break;
    default:
        throw ZException(ZString("Invalid seek origin."), kZErrInvalidArgument);
    }
    // Clamp without overflowing on extreme offsets.
    if (offset < 0)
        position = offset < -base ? 0 : base + offset;
    else
        position = offset > size - base ? size : base + offset;
    return position;
}

void ZMappedFile::ReleasePages(int64_t offset, int64_t length) {
    if (!view || offset < 0 || length <= 0 || offset >= size) return;
    if (length > size - offset) length = size - offset;
    platform::ReleaseFilePages(const_cast<uint8_t*>(view), offset, length);
}

int64_t ZMappedFile::ReadAt(int64_t offset, void* buffer, int64_t count) {
    if (!view || offset < 0 || count <= 0 || offset >= size) return 0;
    if (count > size - offset) count = size - offset;
    int64_t done = 0;
    // One read may return fewer bytes than asked, so the loop goes on from where it stopped; end
    // of file or an error ends it with the count so far.
    while (done < count) {
        int64_t n = platform::ReadFileAt(fd, (uint8_t*)buffer + done, count - done, offset + done);
        if (n <= 0) break;
        done += n;
    }
    return done;
}
