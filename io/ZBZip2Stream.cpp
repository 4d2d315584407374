/*
 * Passes data between a caller and an inner stream through bzip2, in the one direction chosen at
 * Open. Write and Read work through the fixed buffers kept beside the library state. A compressing
 * stream needs Finish before Close: Finish emits the tail and drops the state, and a state still
 * present is how Close recognises unfinished output.
 */
#include "io/ZBZip2Stream.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>

#include "base/ZException.h"

// The buffers live with the library state, made by Open: a stream made for
// every entry of a package but never opened costs no more than a pointer.
struct ZBZip2State {
    // The zeroed allocator hooks make bzip2 use malloc and free. The library remembers this
    // struct's address, so it must not move between calls.
    bz_stream stream{};
    uint8_t input[4096];
    uint8_t output[16384];
};

namespace {
[[noreturn]] void ThrowNotCompressed(int32_t code) {
    throw ZException(ZString("Data could not be compressed."), code);
}
} // namespace

ZBZip2Stream::ZBZip2Stream() = default;

ZBZip2Stream::ZBZip2Stream(ZStream* inner, bool compress, int32_t quality) {
    Open(inner, compress, quality);
}

ZBZip2Stream::~ZBZip2Stream() {
    EndState();
}

void ZBZip2Stream::EndState() {
    if (!state) return;
    // The flag must still match the init call that made the state, so this has to run before
    // Attach overwrites it.
    if (compressing)
        BZ2_bzCompressEnd(&state->stream);
    else
        BZ2_bzDecompressEnd(&state->stream);
    state.reset();
}

void ZBZip2Stream::Open(ZStream* newInner, bool compress, int32_t quality) {
    Close();
    Attach(newInner, compress);
    if (!inner) return;
    state.reset(new ZBZip2State); // its buffers are written before they are read: not zeroed
    // Quality 100 gives 99 / 10 = 9, quality 50 gives 4, and anything below 21 ends up as 1.
    int result = compress ? BZ2_bzCompressInit(&state->stream, std::clamp((quality - 1) / 10, 1, 9), 0, 30)
                          : BZ2_bzDecompressInit(&state->stream, 0, 0);
    if (result != BZ_OK) {
        state.reset();
        ThrowInitFailed(compress);
    }
}

void ZBZip2Stream::Close() {
    if (!inner) return;
    if (compressing && state) ThrowNotTerminated("BZIP2");
    EndState();
    Detach();
}

void ZBZip2Stream::Write(const void* bytes, int64_t count) {
    if (count == 0) return;
    if (!compressing || !state) return ZStream::Write(bytes, count);
    bz_stream* z = &state->stream;
    const char* in = (const char*)bytes;
    int64_t left = count;
    while (left > 0) {
        // avail_in is a 32-bit count, so a 5 GiB write goes in as 4294967295 bytes and then
        // 1073741825.
        unsigned piece = (unsigned)std::min<int64_t>(left, UINT_MAX);
        z->next_in = (char*)in;
        z->avail_in = piece;
        do {
            z->next_out = (char*)state->output;
            z->avail_out = sizeof state->output;
            if (BZ2_bzCompress(z, BZ_RUN) < 0) ThrowNotCompressed(kZErrData);
            int64_t produced = (int64_t)sizeof state->output - z->avail_out;
            if (produced > 0) inner->Write(state->output, produced);
        } while (z->avail_in > 0);
        in += piece;
        left -= piece;
    }
    total += count;
}

void ZBZip2Stream::Finish() {
    if (!compressing || !state) return;
    bz_stream* z = &state->stream;
    z->next_in = nullptr;
    z->avail_in = 0;
    for (;;) {
        z->next_out = (char*)state->output;
        z->avail_out = sizeof state->output;
        int result = BZ2_bzCompress(z, BZ_FINISH);
        if (result < 0) ThrowNotCompressed(kZErrGeneral);
        int64_t produced = (int64_t)sizeof state->output - z->avail_out;
        if (produced > 0) inner->Write(state->output, produced);
        // A full buffer may mean that more output is waiting, so only spare room or the end of the
        // stream stops the loop.
        if (result == BZ_STREAM_END || z->avail_out > 0) break;
    }
    EndState();
}

int64_t ZBZip2Stream::Read(void* buffer, int64_t count) {
    if (count == 0 || atEnd) return 0;
    if (compressing || !state) return ZStream::Read(buffer, count);
    count = CountWithinLimit(count);
    bz_stream* z = &state->stream;
    char* out = (char*)buffer;
    int64_t produced = 0;
    for (;;) {
        // Input left over from one call stays in the buffer for the next.
        if (z->avail_in == 0) {
            int64_t got = inner->Read(state->input, sizeof state->input);
            // The inner stream ran dry before the compressed data ended.
            if (got <= 0) ThrowInvalidContent(kZErrGeneral);
            z->next_in = (char*)state->input;
            z->avail_in = (unsigned)got;
        }
        unsigned room = (unsigned)std::min<int64_t>(count - produced, UINT_MAX);
        z->next_out = out + produced;
        z->avail_out = room;
        int result = BZ2_bzDecompress(z);
        produced += room - z->avail_out;
        if (result == BZ_STREAM_END) {
            total += produced;
            // The inner stream may already stand past the compressed data, because input is taken
            // in chunks of up to 4096 bytes.
            atEnd = 1;
            CheckExpansion();
            return produced;
        }
        if (result < 0) ThrowInvalidContent(kZErrData);
        // A short count comes only with the end of the data: ten bytes read four at a time arrive
        // as 4, 4, 2 and then 0.
        if (produced == count) {
            total += count;
            CheckExpansion();
            return count;
        }
    }
}
