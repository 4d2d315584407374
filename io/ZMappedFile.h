#pragma once
// ZMappedFile: a whole file mapped read-only into memory, readable in place
// through its base address or as a stream.
//
// The view stays valid from a successful Open until the next Open, Close or
// the destruction; readers may keep pointers into it for that long. The size
// is the one read at open. A file that another process shortens while it is
// mapped makes reads past its new end fault, so only finished files are
// mapped: whoever replaces a mapped file writes the new one under another
// name and renames it into place.

#include <cstdint>

#include "io/ZStream.h"

class ZMappedFile : public ZStream {
public:
    ZMappedFile() = default;
    ZMappedFile(const ZMappedFile&) = delete;
    ZMappedFile& operator=(const ZMappedFile&) = delete;
    ~ZMappedFile() override;

    // Maps the file; throws ZException (0) with "Could not open file {0} for
    // mapping. Error: {1}", "Could not retrieve size of file ...", "Could not
    // create file mapping for ..." (an empty file) or "Could not map file ...
    // to memory.". A failure leaves the object closed.
    void Open(const ZString& path);
    // Unmaps and closes; a closed object stays closed.
    void Close();

    const uint8_t* Data() const { return view; }
    // Reads count bytes at offset from the file itself (not through the view)
    // without moving the position; returns the number read, short at the end.
    int64_t ReadAt(int64_t offset, void* buffer, int64_t count);
    // Drops the whole pages inside [offset, offset + length) from this
    // process's memory; they are read again from the file when touched.
    void ReleasePages(int64_t offset, int64_t length);
    const ZString& GetName() const { return name; }
    // The open file's descriptor (-1 when closed), for copies the system
    // makes from it; it stays the object's.
    int GetDescriptor() const { return fd; }

    int64_t Read(void* buffer, int64_t count) override;
    // Origins 0, 1, 2; the position is clamped to 0..size.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    bool IsEnd() override { return position >= size; }
    int64_t GetSize() override { return size; }
    bool IsOpen() override { return view != nullptr; }

private:
    ZString name;
    int fd = -1;
    const uint8_t* view = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};
