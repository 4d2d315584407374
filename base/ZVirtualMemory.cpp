/*
 * Turns byte counts into whole pages for the platform's reserve, commit, decommit and release
 * calls; the caller must keep the base and current size, as nothing is recorded here.
 */
#include "base/ZVirtualMemory.h"

#include "base/ZException.h"
#include "platform/kernel/Memory.h"

int64_t RoundToPageSize(int64_t n) {
    int64_t page = platform::GetPageSize();
    // With 4096-byte pages, 1 and 4096 both give 4096, 4097 gives 8192, and 0 stays 0.
    return (n + page - 1) / page * page;
}

void* ReserveVirtualMemory(int64_t n) {
    if (n <= 0) return nullptr;
    return platform::ReserveAddressSpace(RoundToPageSize(n));
}

void ResizeCommittedMemory(void* base, int64_t oldSize, int64_t newSize) {
    int64_t oldBytes = RoundToPageSize(oldSize < 0 ? 0 : oldSize);
    int64_t newBytes = RoundToPageSize(newSize < 0 ? 0 : newSize);
    // Growing from 100 to 4000 bytes stays within one 4096-byte page and needs no system call.
    if (oldBytes == newBytes) return;
    uint8_t* bytes = (uint8_t*)base;
    bool done = newBytes > oldBytes ? platform::CommitPages(bytes + oldBytes, newBytes - oldBytes)
                                    : platform::DecommitPages(bytes + newBytes, oldBytes - newBytes);
    if (!done) {
        ZString message("Error reallocating virtual memory: ");
        message.Append(GetLastErrorText());
        throw ZException(message, kZErrGeneral);
    }
}

void ReleaseVirtualMemory(void* base) {
    platform::ReleaseAddressSpace(base);
}
