/*
 * Wraps mmap, mprotect, madvise and pread for three uses: viewing a file, reserving address space
 * that is committed piece by piece, and blocks aligned to 2 MB. For a file the caller opens,
 * checks the size, maps and unmaps, and keeps the descriptor and size itself. A reservation starts
 * inaccessible, CommitPages and DecommitPages switch page ranges on and off, and
 * ReleaseAddressSpace looks its length up in a map shared under a mutex. Large-page blocks are not
 * in that map, so their release needs the same n again.
 */
#include "platform/kernel/Memory.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenFileForMapping(const std::string& path) {
    // Non-blocking so that a FIFO named by mistake cannot hang the caller.
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

bool GetMappableFileSize(int fd, int64_t* size) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    *size = (int64_t)st.st_size;
    return true;
}

void* MapFileReadOnly(int fd, int64_t size) {
    if (size <= 0) {
        errno = EINVAL;
        return nullptr;
    }
    void* view = mmap(nullptr, (size_t)size, PROT_READ, MAP_SHARED, fd, 0);
    return view == MAP_FAILED ? nullptr : view;
}

void UnmapFile(void* view, int64_t size) {
    if (view && size > 0) munmap(view, (size_t)size);
}

void ReleaseFilePages(void* view, int64_t offset, int64_t length) {
    int64_t page = GetPageSize();
    // The range is rounded inwards so that bytes outside it keep their pages. With 4096-byte
    // pages, offset 100 and length 10000 give from 4096 and to 8192, one page; a range holding no
    // whole page drops nothing.
    int64_t from = (offset + page - 1) / page * page;
    int64_t to = (offset + length) / page * page;
    if (to > from) madvise((uint8_t*)view + from, (size_t)(to - from), MADV_DONTNEED);
}

int64_t ReadFileAt(int fd, void* buffer, int64_t count, int64_t offset) {
    ssize_t n;
    do {
        n = pread(fd, buffer, (size_t)count, (off_t)offset);
    } while (n < 0 && errno == EINTR);
    return (int64_t)n;
}

void CloseFileHandle(int fd) {
    if (fd >= 0) close(fd);
}

namespace {
// Sizes of the reservations, since releasing needs them. Guarded by
// ReservationLock().
std::map<void*, int64_t>& Reservations() {
    static std::map<void*, int64_t> reservations;
    return reservations;
}
std::mutex& ReservationLock() {
    static std::mutex lock;
    return lock;
}
} // namespace

int64_t GetPageSize() {
    static const int64_t size = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? (int64_t)n : (int64_t)4096;
    }();
    return size;
}

void* ReserveAddressSpace(int64_t n) {
    if (n <= 0) return nullptr;
    int64_t page = GetPageSize();
    int64_t rounded = (n + page - 1) / page * page;
    void* base =
        mmap(nullptr, (size_t)rounded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    std::lock_guard<std::mutex> guard(ReservationLock());
    Reservations()[base] = rounded;
    return base;
}

bool CommitPages(void* at, int64_t n) {
    if (n <= 0) return true;
    return mprotect(at, (size_t)n, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitPages(void* at, int64_t n) {
    if (n <= 0) return true;
    // The contents must go before the access does: pages committed again later then read as zeros
    // instead of their old bytes.
    if (madvise(at, (size_t)n, MADV_DONTNEED) != 0) return false;
    return mprotect(at, (size_t)n, PROT_NONE) == 0;
}

void ReleaseAddressSpace(void* base) {
    if (!base) return;
    int64_t size = 0;
    {
        std::lock_guard<std::mutex> guard(ReservationLock());
        auto it = Reservations().find(base);
        if (it == Reservations().end()) return;
        size = it->second;
        // The entry goes before the unmapping. Once unmapped, the address may be handed to another
        // thread's reservation, whose new entry a later erase would remove.
        Reservations().erase(it);
    }
    munmap(base, (size_t)size);
}

void* MapLargePageBlock(int64_t n) {
    constexpr int64_t kLargePage = 2 << 20;
    const int64_t page = GetPageSize();
    // The upper bound keeps the rounding and the added 2 MB from overflowing.
    if (n <= 0 || n > INT64_MAX / 2) return nullptr;
    const int64_t length = (n + page - 1) / page * page;
    // Mapped with room for the boundary and the page before it, then what
    // lies outside them goes.
    const int64_t span = length + kLargePage;
    auto* base = static_cast<uint8_t*>(
        mmap(nullptr, (size_t)span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base == MAP_FAILED) return nullptr;
    // Rounds base plus one page up to the boundary. With 4 KB pages, base 0x201000 gives start
    // 0x400000, and 0x1fe000 bytes in front are unmapped; base 0x1ff000 gives 0x200000 and nothing
    // in front to trim.
    auto* start =
        reinterpret_cast<uint8_t*>(((uintptr_t)base + page + kLargePage - 1) & ~(uintptr_t)(kLargePage - 1));
    if (start - page > base) munmap(base, (size_t)(start - page - base));
    if (base + span > start + length) munmap(start + length, (size_t)(base + span - (start + length)));
    // Only whole large pages are advised: for 5 MB, the first 4 MB.
    if (n >= kLargePage) madvise(start, (size_t)(n / kLargePage * kLargePage), MADV_HUGEPAGE);
    return start;
}

void UnmapLargePageBlock(void* at, int64_t n) {
    if (!at || n <= 0) return;
    const int64_t page = GetPageSize();
    munmap(static_cast<uint8_t*>(at) - page, (size_t)(page + (n + page - 1) / page * page));
}

} // namespace platform
