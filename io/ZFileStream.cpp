#include "io/ZFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ZException.h"
#include "base/ZFormatter.h"

namespace {
// What stdio picks for the file systems here (their block size).
constexpr size_t kStdioBufferBytes = 4096;

// A file made where nothing is (not even a link), as fopen's "w+b" makes it;
// null when something is there or the system refuses. Most files an install
// writes are new: this saves the unlink that would fail.
FILE* CreateExclusive(const std::string& path) {
    return std::fopen(path.c_str(), "w+bx"); // 'x': O_EXCL (fdopen of an open's handle asks fcntl)
}

// The same open as CreateExclusive's, for the descriptor alone.
int CreateExclusiveDescriptor(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_EXCL, 0666);
}

// All of the bytes, as stdio writes them: a short write goes on, a failure
// stops (errno set).
bool WriteAll(int descriptor, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(descriptor, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= (size_t)n;
    }
    return true;
}

// The system's copy of up to count bytes of source from offset on into
// target at *at (at its own position when at is null): how many it made
// before it stopped.
int64_t CopyRange(int source, int64_t offset, int target, off_t* at, int64_t count) {
    off_t from = (off_t)offset;
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::copy_file_range(source, &from, target, at, (size_t)(count - done), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

// A message with the file's name and the system's text for errno.
ZException FileError(const char* format, const ZString& name, int32_t code) {
    ZString errorText = GetLastErrorText();
    return ZException(ZFormat(ZString::FromNarrow(format), name, errorText), code);
}

ZException WriteError(const ZString& name) {
    return FileError("Error writing to file \"{0}\", error \"{1}\".", name, kZErrData);
}

} // namespace

ZFileStream::ZFileStream(const ZString& name, int32_t flags) {
    Open(name, flags);
}

ZFileStream::~ZFileStream() {
    // A failure here has no caller left to tell; whoever needs to know
    // closes first.
    try {
        Close();
    } catch (const ZException&) {
    }
}

int64_t ZFileStream::Open(const ZString& newName, int32_t flags) {
    Close();
    if (!newName.IsEmpty()) name = newName;
    if (name.IsEmpty())
        throw ZException(ZString("Empty filename cannot be created. This is an internal error."),
                         kZErrGeneral);
    std::string path = name.ToStdString();
    const bool create = (flags & kZFileWrite) && (flags & kZFileCreate);
    FILE* file = create ? CreateExclusive(path) : nullptr;
    if (!file) {
        const char* mode = "rb";
        if (flags & kZFileWrite) {
            if (create) {
                // Replace rather than overwrite in place; a failure shows up in the open below.
                ::unlink(path.c_str());
                mode = "w+b";
            } else {
                mode = "r+b";
            }
        }
        file = std::fopen(path.c_str(), mode);
    }
    if (!file) {
        if (flags & kZFileCreate)
            throw FileError(
                "File \"{0}\" could not be created. Make sure there is no write-protected file already "
                "existing.\nError: \"{1}\".",
                name, kZErrOpen);
        throw FileError("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".", name,
                        kZErrOpen);
    }
    Adopt(file);
    // A file made here starts empty; asking would cost three calls a file.
    sizeAtOpen = create ? 0 : GetSize();
    return sizeAtOpen;
}

bool ZFileStream::CreateNew(const ZString& newName) {
    return CreateNew(newName, newName.ToStdString());
}

bool ZFileStream::CreateNew(const ZString& newName, const std::string& utf8Name) {
    Close();
    if (newName.IsEmpty()) return false;
    // Most such files are written once and closed: stdio's handle (made,
    // linked into its list, flushed, unlinked and freed) would cost more
    // than their bytes.
    const int made = CreateExclusiveDescriptor(utf8Name);
    if (made < 0) return false;
    name = newName;
    if (!buffer) buffer.reset(new char[kStdioBufferBytes]);
    descriptor = made;
    heldBytes = 0;
    lastOp = LastOp::None;
    sizeAtOpen = 0;
    return true;
}

bool ZFileStream::WriteHeld() {
    const size_t count = heldBytes;
    heldBytes = 0;
    return WriteAll(descriptor, buffer.get(), count);
}

void ZFileStream::UseStdio() {
    if (descriptor < 0) return;
    if (!WriteHeld()) throw WriteError(name);
    FILE* file = ::fdopen(descriptor, "w+b");
    if (!file) throw WriteError(name);
    descriptor = -1;
    Adopt(file);
}

void ZFileStream::Adopt(FILE* file) {
    // A buffer of our own: stdio would ask the system for the file's block
    // size (an fstat) to make one at the first read or write.
    if (!buffer) buffer.reset(new char[kStdioBufferBytes]);
    std::setvbuf(file, buffer.get(), _IOFBF, kStdioBufferBytes);
    readHandle = file;
    writeHandle = file;
    lastOp = LastOp::None;
}

void ZFileStream::OpenForAppend(const ZString& newName) {
    try {
        Open(newName, kZFileWrite);
        Seek(0, kZSeekEnd);
    } catch (const ZException&) {
        Open(newName, kZFileWrite | kZFileCreate);
    }
}

void ZFileStream::Close() {
    // Buffered bytes reach the disk only here: a full disk shows at the close.
    bool failed = false;
    int error = 0;
    if (descriptor >= 0) {
        if (!WriteHeld()) {
            failed = true;
            error = errno;
        }
        if (::close(descriptor) != 0 && !failed) {
            failed = true;
            error = errno;
        }
        descriptor = -1;
    }
    if (readHandle && std::fclose(readHandle) != 0) {
        failed = true;
        error = errno;
    }
    if (writeHandle && writeHandle != readHandle && std::fclose(writeHandle) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    readHandle = nullptr;
    writeHandle = nullptr;
    lastOp = LastOp::None;
    if (failed) {
        errno = error;
        throw FileError("Error closing the file \"{0}\", error \"{1}\".", name, kZErrData);
    }
}

bool ZFileStream::CloseSettingTimes(const int64_t* lastAccess, const int64_t* lastWrite) {
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (lastAccess) times[0] = {(time_t)*lastAccess, 0};
    if (lastWrite) times[1] = {(time_t)*lastWrite, 0};
    if (descriptor >= 0) {
        // As below: a failed write of the last bytes is reported as the close's.
        if (!WriteHeld()) {
            const int error = errno;
            ::close(descriptor);
            descriptor = -1;
            errno = error;
            throw FileError("Error closing the file \"{0}\", error \"{1}\".", name, kZErrData);
        }
        const bool set = ::futimens(descriptor, times) == 0;
        Close();
        return set;
    }
    FILE* file = writeHandle ? writeHandle : readHandle;
    if (!file || (readHandle && writeHandle && readHandle != writeHandle)) {
        Close();
        return false;
    }
    // A failed flush leaves the close to report it, with the same text and
    // error as when the close wrote the bytes itself.
    bool set = false;
    if (std::fflush(file) == 0) {
        set = ::futimens(::fileno(file), times) == 0;
    } else {
        const int error = errno;
        readHandle = writeHandle = nullptr;
        lastOp = LastOp::None;
        std::fclose(file);
        errno = error;
        throw FileError("Error closing the file \"{0}\", error \"{1}\".", name, kZErrData);
    }
    Close();
    return set;
}

void ZFileStream::EnsureOpen() const {
    if (!readHandle && !writeHandle && descriptor < 0)
        throw ZException(ZString("File stream is not initialized."), kZErrNotInitialized);
}

void ZFileStream::PrepareRead() {
    UseStdio();
    if (lastOp == LastOp::Write && readHandle == writeHandle) std::fseek(readHandle, 0, SEEK_CUR);
    lastOp = LastOp::Read;
}

void ZFileStream::PrepareWrite() {
    if (lastOp == LastOp::Read && readHandle == writeHandle) std::fseek(writeHandle, 0, SEEK_CUR);
    lastOp = LastOp::Write;
}

void ZFileStream::Write(const void* bytes, int64_t count) {
    EnsureOpen();
    if (count <= 0) return;
    const uint8_t* at = (const uint8_t*)bytes;
    if (descriptor >= 0) {
        // What fits joins the held bytes; a piece as large as the buffer
        // goes out at once, after them.
        if (heldBytes + (size_t)count <= kStdioBufferBytes) {
            std::memcpy(buffer.get() + heldBytes, at, (size_t)count);
            heldBytes += (size_t)count;
            return;
        }
        if (heldBytes > 0 && !WriteHeld()) throw WriteError(name);
        if ((size_t)count < kStdioBufferBytes) {
            std::memcpy(buffer.get(), at, (size_t)count);
            heldBytes = (size_t)count;
            return;
        }
        if (!WriteAll(descriptor, (const char*)at, (size_t)count)) throw WriteError(name);
        return;
    }
    PrepareWrite();
    while (count > 0) {
        size_t written = std::fwrite(at, 1, (size_t)count, writeHandle);
        if (written == 0) throw WriteError(name);
        at += written;
        count -= (int64_t)written;
    }
}

int64_t ZFileStream::CopyFromFile(int source, int64_t offset, int64_t count) {
    EnsureOpen();
    if (count <= 0 || source < 0 || offset < 0) return 0;
    if (descriptor >= 0) {
        if (heldBytes > 0 && !WriteHeld()) throw WriteError(name);
        return CopyRange(source, offset, descriptor, nullptr, count);
    }
    // stdio's bytes reach the file first, and its position is then moved
    // past the copy it did not see.
    PrepareWrite();
    if (std::fflush(writeHandle) != 0) throw WriteError(name);
    off_t at = ftello(writeHandle);
    if (at < 0) return 0;
    const int64_t done = CopyRange(source, offset, ::fileno(writeHandle), &at, count);
    if (done > 0 && fseeko(writeHandle, at, SEEK_SET) != 0) throw WriteError(name);
    return done;
}

int64_t ZFileStream::Read(void* buffer, int64_t count) {
    EnsureOpen();
    if (count <= 0) return 0;
    PrepareRead();
    size_t got = std::fread(buffer, 1, (size_t)count, readHandle);
    if (got < (size_t)count && std::ferror(readHandle))
        throw FileError("Error reading from file \"{0}\", error \"{1}\".", name, kZErrData);
    return (int64_t)got;
}

int64_t ZFileStream::Seek(int64_t offset, int32_t origin) {
    EnsureOpen();
    UseStdio();
    // The origins have stdio's values; anything else fails in fseeko.
    if (fseeko(readHandle, (off_t)offset, origin) != 0)
        throw FileError("Error performing seek \"{0}\", error \"{1}\".", name, kZErrData);
    lastOp = LastOp::None;
    return 0;
}

int64_t ZFileStream::GetPosition() {
    EnsureOpen();
    UseStdio();
    return (int64_t)ftello(readHandle);
}

void ZFileStream::Flush() {
    EnsureOpen();
    if (descriptor >= 0) {
        if (!WriteHeld()) throw WriteError(name);
        return;
    }
    if (std::fflush(writeHandle) != 0) throw WriteError(name);
}

bool ZFileStream::IsEnd() {
    EnsureOpen();
    return GetPosition() >= sizeAtOpen;
}

void ZFileStream::Truncate() {
    EnsureOpen();
    UseStdio();
    int64_t position = GetPosition();
    // Buffered bytes would extend the file again when flushed later.
    std::fflush(writeHandle);
    if (ftruncate(fileno(writeHandle), (off_t)position) != 0) throw WriteError(name);
}

int64_t ZFileStream::GetSize() {
    EnsureOpen();
    int64_t position = GetPosition();
    Seek(0, kZSeekEnd);
    int64_t size = GetPosition();
    Seek(position, kZSeekStart);
    return size;
}

// --- Console ---

ZConsoleStream::ZConsoleStream(FILE* input, FILE* output) {
    readHandle = input;
    writeHandle = output;
}

ZConsoleStream::~ZConsoleStream() {
    // The standard streams outlive us.
    readHandle = nullptr;
    writeHandle = nullptr;
}

void ZConsoleStream::Write(const void* bytes, int64_t count) {
    EnsureOpen();
    const uint8_t* at = (const uint8_t*)bytes;
    for (int64_t i = 0; i < count; ++i)
        std::fputc(at[i], writeHandle);
}

int64_t ZConsoleStream::Read(void* buffer, int64_t count) {
    EnsureOpen();
    uint8_t* out = (uint8_t*)buffer;
    int64_t stored = 0;
    while (stored < count) {
        int ch = std::fgetc(readHandle);
        if (ch == EOF) break;
        out[stored++] = (uint8_t)ch;
    }
    return stored;
}

int32_t ZConsoleStream::ReadLine(char* buffer, int64_t size) {
    EnsureOpen();
    if (size < 2 || !std::fgets(buffer, (int)std::min<int64_t>(size, INT32_MAX), readHandle)) {
        if (size > 0) buffer[0] = 0;
        return kZLineEnd;
    }
    if (char* cr = std::strrchr(buffer, '\r')) *cr = 0;
    if (char* lf = std::strrchr(buffer, '\n')) *lf = 0;
    return kZLineRead;
}

void ZConsoleStream::WriteString(const ZString& text) {
    EnsureOpen();
    // The terminal takes UTF-8 here; wide output would fix the stream's orientation.
    std::fputs(text.ToStdString().c_str(), writeHandle);
}

void ZConsoleStream::WriteLine(const ZString& text, bool) {
    WriteString(text);
    std::fputs("\n", writeHandle);
}
