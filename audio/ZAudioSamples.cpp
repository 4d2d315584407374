#include "audio/ZAudioSamples.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "audio/ZAudioCustomChunks.h"
#include "base/ZException.h"
#include "graphics/ZSampleCurves.h"
#include "platform/kernel/Memory.h"
#include "platform/perf/AlignedMemory.h"
#include "platform/perf/VectorOps.h"

namespace {
constexpr int64_t kLargePageChannelBytes = 4 << 20;

// In front of every channel block: the size asked for and the allocation to
// free. A loaded sound is written once right after its blocks are made, so a
// block of kLargePageChannelBytes and more is mapped on its own, starting on
// a 2 MB boundary where large pages cover it from its first sample (4 KB
// pages took as many faults as the rest of a FLAC load). Mapped rather than
// taken from the allocator: freeing it gives every page back, where the
// allocator's heap kept the large pages of freed blocks and grew by their
// size at every load.
struct alignas(platform::kVectorAlignment) ChannelBlockHeader {
    int64_t bytes;
    void* allocation;
};

ChannelBlockHeader* HeaderOf(float* block) {
    return reinterpret_cast<ChannelBlockHeader*>(block) - 1;
}

int64_t BlockBytes(float* block) {
    return HeaderOf(block)->bytes;
}

float* NewBlock(int64_t bytes) {
    float* block = nullptr;
    if (bytes >= kLargePageChannelBytes) {
        block = static_cast<float*>(platform::MapLargePageBlock(bytes));
        if (!block) return nullptr;
        *HeaderOf(block) = {bytes, block};
    } else {
        void* allocation = platform::AlignedMalloc((int64_t)sizeof(ChannelBlockHeader) + bytes);
        if (!allocation) return nullptr;
        block = reinterpret_cast<float*>(static_cast<ChannelBlockHeader*>(allocation) + 1);
        *HeaderOf(block) = {bytes, allocation};
    }
    return block;
}

void FreeBlock(float* block) {
    const ChannelBlockHeader header = *HeaderOf(block);
    if (header.bytes >= kLargePageChannelBytes)
        platform::UnmapLargePageBlock(block, header.bytes);
    else
        platform::AlignedFree(header.allocation);
}

// Released channel blocks of kLargePageChannelBytes and more, kept for the
// next sound of about the same size (the same file loaded again, the next
// file of a folder): a fresh block faults in every page and the system clears
// each one, which took half of loading a 16-bit WAV file and more, and the
// allocator alone hands the pages back on free. The first load of a process
// gains nothing. At most kMaxBlocks blocks and kMaxKeptBytes stay. Their pages
// are not offered back with MADV_FREE or MADV_DONTNEED: writing to such pages
// faulted them in again and cost as much as fresh ones.
class ChannelBlockCache {
public:
    static ChannelBlockCache& Get() {
        // Never destroyed: buffers in static storage may be released after it.
        static ChannelBlockCache* cache = new ChannelBlockCache;
        return *cache;
    }

    // The block released last of at least bytes and at most a quarter more,
    // or null.
    float* Take(int64_t bytes) {
        std::lock_guard<std::mutex> guard(lock_);
        for (int32_t i = count_ - 1; i >= 0; --i) {
            const int64_t size = BlockBytes(blocks_[i]);
            if (size >= bytes && size - bytes <= bytes / 4) return RemoveAt(i);
        }
        return nullptr;
    }

    // Keeps a block of at least kLargePageChannelBytes if it fits the limits,
    // dropping the oldest ones; otherwise frees it.
    void Release(float* block) {
        const int64_t size = BlockBytes(block);
        if (size < kLargePageChannelBytes || size > kMaxKeptBytes) {
            FreeBlock(block);
            return;
        }
        float* dropped[kMaxBlocks];
        int32_t drops = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            while (count_ > 0 && (count_ == kMaxBlocks || kept_ + size > kMaxKeptBytes))
                dropped[drops++] = RemoveAt(0);
            blocks_[count_++] = block;
            kept_ += size;
        }
        for (int32_t i = 0; i < drops; ++i)
            FreeBlock(dropped[i]);
    }

    // Frees every kept block; true when there was one.
    bool FreeAll() {
        float* blocks[kMaxBlocks];
        int32_t count = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            count = count_;
            for (int32_t i = 0; i < count; ++i)
                blocks[i] = blocks_[i];
            count_ = 0;
            kept_ = 0;
        }
        for (int32_t i = 0; i < count; ++i)
            FreeBlock(blocks[i]);
        return count > 0;
    }

    int64_t Kept(int32_t* count) {
        std::lock_guard<std::mutex> guard(lock_);
        if (count) *count = count_;
        return kept_;
    }

private:
    float* RemoveAt(int32_t i) {
        float* block = blocks_[i];
        kept_ -= BlockBytes(block);
        for (int32_t j = i; j + 1 < count_; ++j)
            blocks_[j] = blocks_[j + 1];
        --count_;
        return block;
    }

    static constexpr int32_t kMaxBlocks = 4;
    static constexpr int64_t kMaxKeptBytes = 64 << 20;
    std::mutex lock_;
    float* blocks_[kMaxBlocks] = {};
    int32_t count_ = 0; // oldest first
    int64_t kept_ = 0;
};
} // namespace

ZAudioSamples::ZAudioSamples() {
    UseCount.exchange(1, std::memory_order_seq_cst);
}

ZAudioSamples::~ZAudioSamples() {
    try {
        Clear();
    } catch (...) {
        std::abort(); // a clean-up that cannot finish leaves nothing safe to continue with
    }
}

void ThrowInvalidAudioFile(const char* text) {
    throw ZException(ZString("Invalid file contents. ") + ZString::FromNarrow(text), kZErrData);
}

void ZAudioSamples::Clear() {
    if (!IsBorrowed()) {
        for (int32_t c = 0; c < Channels.Count(); ++c) {
            float* block = c < Allocations.Count() && Allocations[c] ? Allocations[c] : Channels[c];
            if (block) ChannelBlockCache::Get().Release(block);
        }
    }
    Detach();
    CustomChunks.reset();
}

int64_t ZAudioSamples::GetKeptChannelBytes(int32_t* count) {
    return ChannelBlockCache::Get().Kept(count);
}

void ZAudioSamples::FreeKeptChannelBlocks() {
    ChannelBlockCache::Get().FreeAll();
}

void ZAudioSamples::SetSize(int32_t channelCount, int32_t length) {
    if (channelCount == ChannelCount && length == Length) {
        SetFlag(kFreshBlocks, false);
        return;
    }
    Clear();
    Length = length < 0 ? 0 : length;
    const int32_t count = channelCount < 0 ? 0 : channelCount;
    for (ZChannelPointerArray* array : {&Channels, &Allocations}) {
        array->Resize(count);
        array->Compact();
        for (int32_t c = 0; c < count; ++c)
            (*array)[c] = nullptr;
    }
    ChannelCount = channelCount;
    SetFlag(kFreshBlocks, true);
    for (int32_t c = 0; c < count; ++c)
        AllocateChannel(c, Length);
    AllocatedLength = Length;
}

void ZAudioSamples::AllocateChannel(int32_t channel, int32_t length) {
    const int64_t bytes = (int64_t)(length < 0 ? 0 : length) * 4 + 16;
    float* block = bytes >= kLargePageChannelBytes ? ChannelBlockCache::Get().Take(bytes) : nullptr;
    if (block) SetFlag(kFreshBlocks, false);
    if (!block) {
        block = NewBlock(bytes);
        if (!block && ChannelBlockCache::Get().FreeAll()) block = NewBlock(bytes);
        if (!block) throw ZException(ZString("Out of memory."), kZErrGeneral);
    }
    Allocations[channel] = block;
    Channels[channel] = block + 1;
    if (Flags & kInt16Storage) {
        auto* samples = reinterpret_cast<int16_t*>(block + 1);
        samples[-1] = 0;
        for (int32_t k = 0; k < 3; ++k)
            samples[length + k] = 0;
    } else {
        SetFloatGuards(block + 1, length);
    }
}

void ZAudioSamples::SetFloatGuards(float* channel, int32_t length) {
    channel[-1] = 0.0f;
    for (int32_t k = 0; k < 3; ++k)
        channel[length + k] = 0.0f;
}

void ZAudioSamples::SetFormat(int32_t channelCount, double sampleRate, int32_t length, bool zeroSamples) {
    if (channelCount != ChannelCount || length != Length || std::fabs(sampleRate - SampleRate) >= 1e-10 ||
        Channels.Count() < channelCount) {
        Clear();
        SampleRate = sampleRate;
        // Clear keeps ChannelCount with empty arrays: make SetSize allocate.
        ChannelCount = -1;
        SetSize(channelCount, length);
    }
    if (zeroSamples) ZeroSamples();
}

void ZAudioSamples::ZeroSamples() {
    if (Length <= 0) return;
    for (int32_t c = 0; c < StoredChannels(); ++c) {
        if (Flags & kInt16Storage)
            std::memset(Channels[c], 0, (size_t)Length * 2);
        else
            platform::VectorZeroF(Channels[c], Length);
    }
}

void ZAudioSamples::AttachBuffers(float* const* channels, int32_t channelCount, int32_t length,
                                  int32_t start) {
    Clear();
    Length = length;
    AllocatedLength = length;
    SetFlag(kBorrowed, true);
    Channels.Resize(channelCount);
    Allocations.Resize(channelCount);
    ChannelCount = channelCount;
    for (int32_t c = 0; c < Channels.Count(); ++c) {
        Allocations[c] = channels[c];
        Channels[c] = channels[c] + start;
    }
}

void ZAudioSamples::AttachRange(const ZAudioSamples& other, int32_t lengthLimit, int32_t start) {
    Clear();
    ChannelCount = other.ChannelCount;
    SampleRate = other.SampleRate;
    AllocatedLength = other.AllocatedLength;
    Length = other.Length < lengthLimit ? other.Length : lengthLimit;
    Name = other.Name;
    SetFlag(kBorrowed, true);
    const int32_t count = other.StoredChannels();
    Channels.Resize(count);
    Allocations.Resize(count);
    for (int32_t c = 0; c < count; ++c) {
        Allocations[c] = other.Allocations[c] ? other.Allocations[c] + start : nullptr;
        Channels[c] = other.Channels[c] + start;
    }
}

void ZAudioSamples::Detach() {
    Channels.SetCapacity(0);
    Allocations.SetCapacity(0);
    Length = 0;
    AllocatedLength = 0;
    SetFlag(kBorrowed, false);
    SetFlag(kFreshBlocks, false);
    Reserved = 0;
}

void ZAudioSamples::TakeChannels(ZAudioSamples& other, int32_t keep) {
    Clear();
    const int32_t stored = other.Channels.Count();
    const int32_t count = keep < stored ? (keep < 0 ? 0 : keep) : stored;
    Channels.Resize(count);
    Allocations.Resize(count);
    for (int32_t c = 0; c < count; ++c) {
        Channels[c] = other.Channels[c];
        Allocations[c] = c < other.Allocations.Count() ? other.Allocations[c] : nullptr;
        other.Channels[c] = nullptr;
        if (c < other.Allocations.Count()) other.Allocations[c] = nullptr;
    }
    ChannelCount = other.ChannelCount < count ? other.ChannelCount : count;
    SampleRate = other.SampleRate;
    Length = other.Length;
    AllocatedLength = other.AllocatedLength;
    SetFlag(kBorrowed, other.IsBorrowed());
    other.Clear();
    other.ChannelCount = 0;
}

void ZAudioSamples::ApplyGain(float gain, int32_t first, int32_t last) {
    if (Length <= 0) return;
    if (last > Length - 1) last = Length - 1;
    first = first < 0 ? 0 : (first > Length - 1 ? Length - 1 : first);
    if (std::fabs(gain - 1.0f) < 1e-10) return;
    const int32_t end = first > last ? first : last;
    for (int32_t c = 0; c < StoredChannels(); ++c)
        platform::VectorMulScalarInPlaceF(gain, Channels[c] + first, end - first + 1);
}

void ZAudioSamples::TruncateLength(int32_t n) {
    if (n < 0) n = 0;
    if (n >= Length) return;
    Length = n;
    if (IsBorrowed() || (Flags & kInt16Storage)) return;
    // The slots after the last sample are guards again: readers rely on zeros there.
    for (int32_t c = 0; c < StoredChannels(); ++c)
        SetFloatGuards(Channels[c], n);
}

int32_t ZAudioSamples::StoredChannels() const {
    const int32_t stored = Channels.Count();
    return ChannelCount < stored ? (ChannelCount < 0 ? 0 : ChannelCount) : stored;
}

ZSampleBufferView ZAudioSamples::GetSampleView() const {
    if (Flags & kInt16Storage) return {};
    return {StoredChannels(), Length, Channels.Data()};
}
