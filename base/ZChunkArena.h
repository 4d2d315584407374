#pragma once
// ZChunkArena: pieces made one after another in 64 KiB chunks, in the order
// they are made: walks over thousands of them (sorting, measuring) then find
// neighbours side by side, and making and freeing them costs no heap call
// each. A chunk counts its live pieces (and a hold while it is the one being
// filled) and is emptied when the count reaches 0, on whatever thread its
// last piece is freed. Freed pieces are poisoned for the address sanitizer.
// Each Run (a tag type) fills chunks of its own; pieces larger than a chunk
// come from the heap.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZCHUNK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZCHUNK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZCHUNK_POISON(p, n) ((void)(p), (void)(n))
#define ZCHUNK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

template <class Run> class ZChunkArena {
public:
    static void* Take(size_t size) {
        size = (size + kAlign - 1) / kAlign * kAlign;
        // A piece that fits the chunk being filled (never one larger than a
        // chunk, nor after the thread's records are gone: no chunk then).
        Filling& f = Current();
        // Without a chunk next and end are both null; an empty piece
        // (size - 1 wraps) is handed out by TakeOther.
        if (size - 1 < (size_t)(f.end - f.next)) return f.Piece(size);
        return TakeOther(size);
    }
    static void Give(void* p, size_t size) {
        size = (size + kAlign - 1) / kAlign * kAlign;
        if (size > kChunk - kHeader) {
            ::operator delete(p);
            return;
        }
        ZCHUNK_POISON(p, size);
        auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t)(kChunk - 1));
        // Pieces freed one after another mostly share their chunk: they are
        // counted off it in one step when a piece of another one is freed.
        if (Gone().freed) {
            Drop(chunk, 1);
            return;
        }
        Freed& freed = FreedHere();
        if (freed.chunk == chunk) {
            ++freed.count;
            return;
        }
        if (freed.chunk) Drop(freed.chunk, freed.count);
        freed.chunk = chunk;
        freed.count = 1;
    }

private:
    static constexpr size_t kChunk = 64 * 1024, kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    // While a chunk is filled its count holds kFilling more than the pieces
    // freed so far: the filling thread counts what it hands out without an
    // atomic step each, and gives back kFilling less its pieces when it
    // moves on.
    static constexpr int32_t kFilling = 1 << 30;
    struct Chunk {
        std::atomic<int32_t> live{kFilling};
    };
    static constexpr size_t kHeader = (sizeof(Chunk) + kAlign - 1) / kAlign * kAlign;

    // Emptied chunks kept for the next fill, up to 8 MiB a run: a list
    // built after another then takes no new pages from the system, which
    // the heap would hand back and fault in again each time.
    static constexpr size_t kKeptChunks = 128;
    struct Spares {
        std::mutex lock;
        std::vector<void*> kept;
    };
    static Spares& KeptChunks() {
        static Spares* spares = new Spares; // outlives every thread's last chunk
        return *spares;
    }
    static void Drop(Chunk* chunk, int32_t count) {
        if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
            chunk->~Chunk();
            ZCHUNK_POISON(chunk, kHeader);
            Spares& spares = KeptChunks();
            {
                const std::lock_guard<std::mutex> hold(spares.lock);
                if (spares.kept.size() < kKeptChunks) {
                    spares.kept.push_back(chunk);
                    return;
                }
            }
            ZCHUNK_UNPOISON(chunk, kChunk);
            std::free(chunk);
        }
    }
    static void* NewChunk() {
        Spares& spares = KeptChunks();
        {
            const std::lock_guard<std::mutex> hold(spares.lock);
            if (!spares.kept.empty()) {
                void* memory = spares.kept.back();
                spares.kept.pop_back();
                ZCHUNK_UNPOISON(memory, kHeader);
                return memory;
            }
        }
        void* memory = std::aligned_alloc(kChunk, kChunk);
        if (!memory) throw std::bad_alloc();
        return memory;
    }
    // Destroys nothing, so that reaching it needs no test of its own: the
    // chunk is given back at the thread's end by FillingEnd, made with the
    // thread's first chunk.
    // The piece taken next and the chunk's end are kept, not the chunk and
    // the bytes used: a take then compares one difference, with no test
    // for a chunk of its own.
    struct Filling {
        Chunk* chunk = nullptr;
        std::byte* next = nullptr;
        std::byte* end = nullptr;
        int32_t pieces = 0;
        void* Piece(size_t size) {
            std::byte* p = next;
            next += size;
            ++pieces;
            ZCHUNK_UNPOISON(p, size);
            return p;
        }
        void Open() {
            void* memory = NewChunk();
            if (chunk) Drop(chunk, kFilling - pieces);
            chunk = new (memory) Chunk;
            next = reinterpret_cast<std::byte*>(memory) + kHeader;
            end = reinterpret_cast<std::byte*>(memory) + kChunk;
            pieces = 0;
            ZCHUNK_POISON(reinterpret_cast<std::byte*>(memory) + kHeader, kChunk - kHeader);
        }
    };
    struct FillingEnd {
        ~FillingEnd() {
            Filling& f = Current();
            if (f.chunk) Drop(f.chunk, kFilling - f.pieces);
            f.chunk = nullptr;
            f.next = f.end = nullptr;
            Gone().filling = true;
        }
    };
    [[gnu::noinline]] static void* TakeOther(size_t size) {
        Filling& f = Current();
        if (size == 0 && f.chunk) return f.Piece(0);
        if (size > kChunk - kHeader) return ::operator new(size);
        if (Gone().filling) return TakeAlone(size);
        if (!f.chunk) {
            thread_local FillingEnd end;
            (void)end;
        }
        f.Open();
        return f.Piece(size);
    }
    // Pieces made or freed by a thread-exit destructor that runs after this
    // thread's records are gone: a piece made then has a chunk to itself,
    // and a piece freed then is counted off at once.
    struct ThreadGone {
        bool filling = false, freed = false;
    };
    static ThreadGone& Gone() {
        thread_local ThreadGone gone; // nothing to destroy: readable to the end
        return gone;
    }
    static void* TakeAlone(size_t size) {
        void* memory = NewChunk();
        auto* chunk = new (memory) Chunk;
        chunk->live.store(1, std::memory_order_relaxed);
        auto* p = reinterpret_cast<std::byte*>(memory) + kHeader;
        ZCHUNK_UNPOISON(p, size);
        ZCHUNK_POISON(p + size, kChunk - kHeader - size);
        return p;
    }
    static Filling& Current() {
        thread_local constinit Filling filling;
        return filling;
    }
    // The pieces this thread freed lately, of one chunk, not yet counted
    // off it (that chunk stays until they are).
    struct Freed {
        Chunk* chunk = nullptr;
        int32_t count = 0;
        ~Freed() {
            if (chunk) Drop(chunk, count);
            Gone().freed = true;
        }
    };
    static Freed& FreedHere() {
        thread_local Freed freed;
        return freed;
    }
};
