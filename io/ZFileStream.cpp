#include "io/ZFileStream.h"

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

// A message with the file's name and the system's text for errno.
ZException FileError(const char* format, const ZString& name, int32_t code) {
    ZString errorText = GetLastErrorText();
    return ZException(ZFormat(ZString::FromNarrow(format), name, errorText), code);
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
    FILE* file = CreateExclusive(utf8Name);
    if (!file) return false;
    name = newName;
    Adopt(file);
    sizeAtOpen = 0;
    return true;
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
    FILE* file = writeHandle ? writeHandle : readHandle;
    if (!file || (readHandle && writeHandle && readHandle != writeHandle)) {
        Close();
        return false;
    }
    // A failed flush leaves the close to report it, with the same text and
    // error as when the close wrote the bytes itself.
    bool set = false;
    if (std::fflush(file) == 0) {
        timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
        if (lastAccess) times[0] = {(time_t)*lastAccess, 0};
        if (lastWrite) times[1] = {(time_t)*lastWrite, 0};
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
    if (!readHandle && !writeHandle)
        throw ZException(ZString("File stream is not initialized."), kZErrNotInitialized);
}

void ZFileStream::PrepareRead() {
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
    PrepareWrite();
    const uint8_t* at = (const uint8_t*)bytes;
    while (count > 0) {
        size_t written = std::fwrite(at, 1, (size_t)count, writeHandle);
        if (written == 0) throw FileError("Error writing to file \"{0}\", error \"{1}\".", name, kZErrData);
        at += written;
        count -= (int64_t)written;
    }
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
    // The origins have stdio's values; anything else fails in fseeko.
    if (fseeko(readHandle, (off_t)offset, origin) != 0)
        throw FileError("Error performing seek \"{0}\", error \"{1}\".", name, kZErrData);
    lastOp = LastOp::None;
    return 0;
}

int64_t ZFileStream::GetPosition() {
    EnsureOpen();
    return (int64_t)ftello(readHandle);
}

void ZFileStream::Flush() {
    EnsureOpen();
    if (std::fflush(writeHandle) != 0)
        throw FileError("Error writing to file \"{0}\", error \"{1}\".", name, kZErrData);
}

bool ZFileStream::IsEnd() {
    EnsureOpen();
    return GetPosition() >= sizeAtOpen;
}

void ZFileStream::Truncate() {
    EnsureOpen();
    int64_t position = GetPosition();
    // Buffered bytes would extend the file again when flushed later.
    std::fflush(writeHandle);
    if (ftruncate(fileno(writeHandle), (off_t)position) != 0)
        throw FileError("Error writing to file \"{0}\", error \"{1}\".", name, kZErrData);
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
