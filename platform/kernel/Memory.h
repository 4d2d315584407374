#pragma once
// Read-only file mappings and page-granular address-space reservations.
//
// Failures return false or null and leave the reason in errno, so callers
// can build their own messages with the system's text.

#include <cstdint>
#include <string>

namespace platform {

// --- File mappings ---

// Opens an existing file for reading; -1 on failure.
int OpenFileForMapping(const std::string& path);
// The size of an open regular file; false for other kinds of file (EISDIR or
// EINVAL) and on failure.
bool GetMappableFileSize(int fd, int64_t* size);
// Maps size bytes of the file read-only and shared; null on failure (an empty
// file cannot be mapped: EINVAL).
void* MapFileReadOnly(int fd, int64_t size);
void UnmapFile(void* view, int64_t size);
// Drops the whole pages inside [view + offset, view + offset + length) from
// the process; the file's bytes stay and are read again when touched.
void ReleaseFilePages(void* view, int64_t offset, int64_t length);
void CloseFileHandle(int fd);
// pread: bytes read, 0 at the end, -1 on failure.
int64_t ReadFileAt(int fd, void* buffer, int64_t count, int64_t offset);

// --- Address space ---

// The system's page size, read once.
int64_t GetPageSize();
// Reserves address space for n bytes (whole pages) without committing any;
// null for n <= 0 or on failure.
void* ReserveAddressSpace(int64_t n);
// Makes the pages of [at, at + n) readable and writable (zero-filled on
// first touch).
bool CommitPages(void* at, int64_t n);
// Gives the pages' memory back and makes them inaccessible again; the range
// stays reserved.
bool DecommitPages(void* at, int64_t n);
// Releases a whole reservation made by ReserveAddressSpace; nothing for null
// or an address that was not reserved here.
void ReleaseAddressSpace(void* base);

// --- Large-page blocks ---

// Maps n bytes of zero-filled, readable and writable memory starting on a
// 2 MB boundary, its whole 2 MB pages advised onto large pages, so that first
// touching it takes a fault per 2 MB instead of one per 4 KB page (refused
// advice changes nothing else). The page in front of the start is the
// caller's too (for a header); nothing else around it is mapped. Null for
// n <= 0 or on failure.
void* MapLargePageBlock(int64_t n);
// Gives a block from MapLargePageBlock of those n bytes back to the system,
// with the page in front of it.
void UnmapLargePageBlock(void* at, int64_t n);

} // namespace platform
