#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "base/ZChunkArena.h"

namespace {

constexpr size_t kPiece = 20 * 1024; // three fill a chunk
constexpr uintptr_t kChunkMask = ~(uintptr_t)(64 * 1024 - 1);

uintptr_t ChunkOf(const void* p) {
    return reinterpret_cast<uintptr_t>(p) & kChunkMask;
}

struct LateRun;
using Late = ZChunkArena<LateRun>;

// Frees its pieces when its thread ends, after the arena's own records of
// that thread are gone (it was made before them, so it goes after them).
struct FreedAtExit {
    void* pieces[2] = {nullptr, nullptr};
    ~FreedAtExit() {
        for (void* p : pieces)
            Late::Give(p, kPiece);
        // A piece made this late still works and is let go.
        void* late = Late::Take(kPiece);
        std::memset(late, 1, kPiece);
        Late::Give(late, kPiece);
    }
};

// Pieces freed by a thread-exit destructor once the thread's records are gone
// are counted off their own chunks, once: a chunk that still holds a piece
// kept elsewhere is not handed out again.
TEST(ZChunkArena, PiecesFreedAfterTheThreadsRecordsCountOffTheirOwnChunkOnce) {
    void* kept = nullptr;
    std::thread([&] {
        thread_local FreedAtExit atExit;
        void* a = Late::Take(kPiece);
        void* b = Late::Take(kPiece);
        kept = Late::Take(kPiece);
        void* d = Late::Take(kPiece); // opens a second chunk
        ASSERT_EQ(ChunkOf(a), ChunkOf(kept));
        ASSERT_NE(ChunkOf(d), ChunkOf(kept));
        atExit.pieces[0] = b;
        atExit.pieces[1] = d;
        Late::Give(a, kPiece);
    }).join();
    std::memset(kept, 2, kPiece);
    // This thread fills chunks anew: none may be the one that still holds
    // the kept piece.
    void* fresh[8];
    for (void*& p : fresh) {
        p = Late::Take(kPiece);
        EXPECT_NE(ChunkOf(p), ChunkOf(kept));
        std::memset(p, 3, kPiece);
    }
    EXPECT_EQ(static_cast<unsigned char*>(kept)[kPiece - 1], 2);
    for (void* p : fresh)
        Late::Give(p, kPiece);
    Late::Give(kept, kPiece);
}

} // namespace
