/*
 * Passes bytes between a caller and an inner stream through zlib, in the one direction chosen by
 * Open. Written bytes are deflated into the output buffer, transformed and handed on; reading
 * fills the input buffer from the inner stream, transforms it and inflates straight into the
 * caller's memory. The transform's state byte starts anew at Open and carries over from buffer to
 * buffer. A compressing stream must be finished before it is closed or reopened.
 */
#include "io/ZZlibStream.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "base/ZException.h"

namespace {
std::atomic<ZZlibTransformHook> g_transformHook{nullptr};
std::atomic<uint8_t> g_transformStart{0};

int32_t LevelOf(int32_t quality) {
    // Quality 55 gives 54 / 10 = level 5; 1 to 10 give level 0, which stores without compressing.
    // The clamp keeps values outside 1..100 within zlib's levels.
    return std::clamp((quality - 1) / 10, 0, 9);
}
} // namespace

void SetZlibTransformHook(ZZlibTransformHook hook, uint8_t startState) {
    g_transformStart = startState;
    // An open stream keeps the start byte it took in Open, but calls the new routine from its next
    // buffer on.
    g_transformHook = hook;
}

ZZlibStream::ZZlibStream() = default;

ZZlibStream::ZZlibStream(ZStream* inner, bool compress, int32_t quality) : ZZlibStream() {
    Open(inner, compress, quality);
}

ZZlibStream::~ZZlibStream() {
    EndState();
}

void ZZlibStream::EndState() {
    if (!state) return;
    if (compressing)
        deflateEnd(state.get());
    else
        inflateEnd(state.get());
    state.reset();
}

void ZZlibStream::Open(ZStream* newInner, bool compress, int32_t quality) {
    Close();
    Attach(newInner, compress);
    transformState = g_transformStart;
    if (!inner) return;
    std::unique_ptr<uint8_t[]>& buffer = compress ? output : input;
    if (!buffer) buffer = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
    // The value-initialised structure has null allocator fields, which make zlib use its own
    // allocator, and no pending input.
    state = std::make_unique<z_stream_s>();
    int result = compress ? deflateInit(state.get(), LevelOf(quality)) : inflateInit(state.get());
    if (result != Z_OK) {
        state.reset();
        ThrowInitFailed(compress);
    }
}

void ZZlibStream::Close() {
    if (!inner) return;
    // Finish drops the state, so a state still present means missing output. Throwing before
    // anything is released leaves the stream attached, and Finish can still be called.
    if (compressing && state) ThrowNotTerminated("ZLIB");
    EndState();
    Detach();
}

void ZZlibStream::Transform(uint8_t* bytes, int64_t count) {
    ZZlibTransformHook hook = g_transformHook;
    if (transform && hook) hook(bytes, count, &transformState);
}

void ZZlibStream::WriteOut(int64_t count) {
    if (count <= 0) return;
    Transform(output.get(), count);
    inner->Write(output.get(), count);
}

void ZZlibStream::Write(const void* bytes, int64_t count) {
    if (count == 0) return;
    if (!compressing || !state) return ZStream::Write(bytes, count);
    z_stream_s* z = state.get();
    const uint8_t* in = (const uint8_t*)bytes;
    int64_t left = count;
    while (left > 0) {
        uInt piece = (uInt)std::min<int64_t>(left, UINT_MAX);
        z->next_in = (Bytef*)in;
        z->avail_in = piece;
        do {
            z->next_out = output.get();
            // A completely filled buffer may mean that more output is waiting; one with room left
            // shows that the whole piece was consumed.
            z->avail_out = (uInt)kBufferSize;
            deflate(z, Z_NO_FLUSH);
            WriteOut(kBufferSize - z->avail_out);
        } while (z->avail_out == 0);
        in += piece;
        left -= piece;
    }
    total += count;
}

void ZZlibStream::Finish() {
    if (!compressing || !state) return;
    z_stream_s* z = state.get();
    z->next_in = nullptr;
    z->avail_in = 0;
    do {
        z->next_out = output.get();
        z->avail_out = (uInt)kBufferSize;
        deflate(z, Z_FINISH);
        WriteOut(kBufferSize - z->avail_out);
    } while (z->avail_out == 0);
    EndState();
}

int64_t ZZlibStream::Read(void* buffer, int64_t count) {
    if (count == 0 || atEnd) return 0;
    if (compressing || !state) return ZStream::Read(buffer, count);
    count = CountWithinLimit(count);
    z_stream_s* z = state.get();
    uint8_t* out = (uint8_t*)buffer;
    int64_t produced = 0;
    for (;;) {
        if (z->avail_in == 0) {
            int64_t got = inner->Read(input.get(), kBufferSize);
            // The inner stream ran dry before the compressed data ended.
            if (got <= 0) ThrowInvalidContent(kZErrGeneral);
            Transform(input.get(), got);
            z->next_in = input.get();
            z->avail_in = (uInt)got;
        }
        uInt room = (uInt)std::min<int64_t>(count - produced, UINT_MAX);
        z->next_out = out + produced;
        z->avail_out = room;
        int result = inflate(z, Z_SYNC_FLUSH);
        produced += room - z->avail_out;
        if (result == Z_STREAM_END) {
            total += produced;
            atEnd = 1;
            CheckExpansion();
            return produced;
        }
        // Z_BUF_ERROR is not treated as a failure: it only reports that no progress was possible,
        // and the loop goes on to fetch input.
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR ||
            result == Z_STREAM_ERROR)
            ThrowInvalidContent(kZErrData);
        if (produced == count) {
            total += count;
            CheckExpansion();
            return count;
        }
    }
}

int64_t ZZlibStream::Seek(int64_t offset, int32_t origin) {
    // Inflating cannot run backwards, so a rewind starts over; the compressed data must therefore
    // begin at position 0 of the inner stream.
    if (!compressing && inner && offset == 0 && origin == kZSeekStart) {
        inner->Seek(0, kZSeekStart);
        Open(inner, false);
        return 0;
    }
    return ZStream::Seek(offset, origin);
}
