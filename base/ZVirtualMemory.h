#pragma once
// Page-granular virtual memory: reserve address space once, then commit or
// give back whole pages at its end as a buffer grows and shrinks (the channel
// buffers of sample data).

#include <cstdint>

// n rounded up to a multiple of the system's page size.
int64_t RoundToPageSize(int64_t n);
// Reserves address space for n bytes (whole pages) without committing it;
// null for n <= 0 or when the system refuses.
void* ReserveVirtualMemory(int64_t n);
// Commits or decommits whole pages at the end of the committed part so that
// exactly the pages covering newSize are committed. Committed pages read as
// zero until written. Throws "Error reallocating virtual memory: " with the
// system's text (0).
void ResizeCommittedMemory(void* base, int64_t oldSize, int64_t newSize);
// Releases a whole reservation; nothing for null.
void ReleaseVirtualMemory(void* base);
