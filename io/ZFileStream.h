#pragma once
// ZFileStream: a stream on a file, over the C runtime's buffered stdio.
// ZConsoleStream: the same class on the process's standard input and output.

#include <cstdio>
#include <memory>
#include <string>

#include "io/ZStream.h"

// Open flags.
enum ZFileOpenFlags : int32_t {
    kZFileRead = 1,
    kZFileWrite = 2,
    kZFileCreate = 4,
};

class ZFileStream : public ZStream {
public:
    ZFileStream() = default;
    // Runs Open; its failure propagates.
    ZFileStream(const ZString& name, int32_t flags);
    ZFileStream(const ZFileStream&) = delete;
    ZFileStream& operator=(const ZFileStream&) = delete;
    ~ZFileStream() override;

    // 1 reads an existing file, 6 replaces a file by a new empty one (read
    // and write), 2 reads and writes an existing one. An empty name reopens
    // the last one. Returns the file's size. The path is UTF-8 on this system.
    int64_t Open(const ZString& name, int32_t flags);
    // Open(name, 6) where nothing is at the name, not even a link: true when
    // the file was made; false, nothing changed and the stream closed, when
    // something is there or the file cannot be made (no exception).
    bool CreateNew(const ZString& name);
    // The same with the name's UTF-8 already made (utf8Name).
    bool CreateNew(const ZString& name, const std::string& utf8Name);
    // Open(name, 2) at its end, or a new file when that fails.
    void OpenForAppend(const ZString& name);
    void Close();
    // Close, with the file's times (Unix seconds; null leaves one as it is)
    // set on the open file once its last bytes are written. False, the file
    // closed all the same, when the system would not set them that way (the
    // caller sets them by name); a failing write throws as Close does.
    bool CloseSettingTimes(const int64_t* lastAccess, const int64_t* lastWrite);
    // "File stream is not initialized." (258) when closed.
    void EnsureOpen() const;
    const ZString& GetName() const { return name; }

    void Write(const void* bytes, int64_t count) override;
    // Writes up to count bytes of the file open as source, from offset on,
    // as Write would, but copied by the system from file to file: they never
    // pass through this process. Returns how many were copied; fewer, down
    // to none, where the system cannot (another file system, no such call,
    // a short source, any error): the caller writes the rest itself, and a
    // real fault then shows as that write's.
    int64_t CopyFromFile(int source, int64_t offset, int64_t count);
    int64_t Read(void* buffer, int64_t count) override;
    // Returns 0.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    // Compares the position with the size measured at Open.
    bool IsEnd() override;
    // Cuts the file at the current position.
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override { return readHandle || writeHandle || descriptor >= 0; }

protected:
    // Takes an opened handle as both handles, with the stream's own buffer.
    void Adopt(FILE* file);
    // stdio needs a seek or flush between a write and a read of one handle.
    void PrepareRead();
    void PrepareWrite();
    // A file made by CreateNew is written through its descriptor and the
    // stream's buffer, without stdio's handle, until anything but writing
    // and closing is asked of it: then the handle takes over.
    void UseStdio();
    // Writes the buffered bytes of the descriptor; false (errno set) when the
    // system refuses.
    bool WriteHeld();

    // The descriptor of a file made by CreateNew (-1: none), with heldBytes
    // of its bytes in buffer.
    int descriptor = -1;
    size_t heldBytes = 0;

    ZString name;
    int64_t sizeAtOpen = 0;
    FILE* readHandle = nullptr;
    FILE* writeHandle = nullptr;
    // stdio's buffer for the handle Open makes, kept across reopenings.
    std::unique_ptr<char[]> buffer;
    enum class LastOp : uint8_t { None, Read, Write };
    LastOp lastOp = LastOp::None;
};

class ZConsoleStream : public ZFileStream {
public:
    // The process's standard input and output unless others are given; they
    // are never closed.
    explicit ZConsoleStream(FILE* input = stdin, FILE* output = stdout);
    ~ZConsoleStream() override;

    void Write(const void* bytes, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // One line of at most size - 1 bytes; never 1: a longer line comes back
    // in pieces, each reported as a line.
    int32_t ReadLine(char* buffer, int64_t size) override;
    void WriteString(const ZString& text) override;
    // The flag is ignored: lines end with LF.
    void WriteLine(const ZString& text, bool lineFeedOnly = false) override;
};
