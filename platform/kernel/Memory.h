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

// Asks the system to back the whole 2 MB pages inside [at, at + n) of an
// ordinary writable block with large pages, so that first touching it takes a
// few faults instead of one per 4 KB page. Only advice: the contents and the
// way the block is released stay the same, and a refusal changes nothing.
void AdviseLargePages(void* at, int64_t n);

} // namespace platform
