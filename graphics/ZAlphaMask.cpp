// ZAlphaMask: storage, turning, resampling, combining and the "MASK" form.

#include "graphics/ZAlphaMask.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZPixelMath.h"
#include "graphics/ZStretchClip.h"
#include "io/ZMemoryStream.h"
#include "io/ZStream.h"
#include "io/ZZlibStream.h"

using namespace zpixel;

namespace {

[[noreturn]] void ThrowInvalidContent() {
    throw ZException("Alphamask stream content is invalid.", kZErrGeneral);
}

// Assembles the value from little-endian bytes whatever the host order: 01 02 00 00 gives 513.
int32_t ReadInt32(ZStream& stream) {
    uint8_t b[4];
    if (stream.Read(b, 4) != 4) ThrowStreamReadError();
    return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

// Reads exactly n bytes, growing the buffer as they arrive so that a header
// that promises more than the stream holds costs no large allocation.
std::vector<uint8_t> ReadBytes(ZStream& stream, int64_t n) {
    constexpr int64_t kChunk = 1 << 20;
    std::vector<uint8_t> bytes;
    // Grows by at most 1 MiB a round: for n = 2500000 the buffer is sized 1048576, 2097152, then
    // 2500000. The inner loop accepts short reads, and a read of 0 or less before n bytes have
    // arrived throws.
    while ((int64_t)bytes.size() < n) {
        const int64_t done = (int64_t)bytes.size();
        const int64_t want = std::min(kChunk, n - done);
        bytes.resize((size_t)(done + want));
        int64_t got = 0;
        while (got < want) {
            const int64_t r = stream.Read(bytes.data() + done + got, want - got);
            if (r <= 0) ThrowStreamReadError();
            got += r;
        }
    }
    return bytes;
}

} // namespace

ZAlphaMask::ZAlphaMask() = default;

ZAlphaMask::~ZAlphaMask() {
    Clear();
}

// Leaves width, height and clip as they are, so a caller must reset them too, as Clear does;
// otherwise they describe coverage that is gone.
void ZAlphaMask::ReleaseStorage() {
    coverage.reset();
    tintedBitmap.reset();
    tintColor = 0xFFFFFFFF;
}

void ZAlphaMask::Clear() {
    ReleaseStorage();
    texture.reset();
    width = height = 0;
    clip = ZRect{};
}

void ZAlphaMask::SetSize(ZSize size) {
    // Checked before Clear, so a refused size leaves the old content intact. The product is taken
    // in 64 bits because 65536 x 65536 would overflow 32. A zero or negative side is no error and
    // gives an empty mask.
    if (size.width > 0 && size.height > 0 && (int64_t)size.width * size.height > ZBitmap::kMaxPixels)
        throw ZException("The bitmap size is too large.", kZErrInvalidArgument);
    Clear();
    if (size.width <= 0 || size.height <= 0) return;
    // The bytes start out uninitialised, so callers must write them before they are read. The size
    // is set after the allocation, so a failed one leaves an empty mask.
    coverage = std::make_unique_for_overwrite<uint8_t[]>((size_t)size.width * size.height);
    width = size.width;
    height = size.height;
    // The clip bounds are inclusive: a 4 x 3 mask gets {0, 0, 3, 2}. A clip set earlier is lost.
    clip = {0, 0, width - 1, height - 1};
}

void ZAlphaMask::Fill(uint8_t value) {
    // The cached bitmap was computed from the old coverage and would be stale.
    tintedBitmap.reset();
    tintColor = 0xFFFFFFFF;
    if (coverage) std::memset(coverage.get(), value, (size_t)width * height);
}

// Turns counter-clockwise: in a 3 x 2 mask the top right pixel (2, 0) lands at (0, 0) of the 2 x 3
// target. Turning in place goes through a copy, since SetSize discards the pixels still to be
// read; the byte count holds after the sides are swapped.
void ZAlphaMask::RotateLeft(ZAlphaMask& target) const {
    if (&target == this) {
        ZAlphaMask copy;
        RotateLeft(copy);
        target.SetSize(copy.GetSize());
        if (copy.coverage) std::memcpy(target.coverage.get(), copy.coverage.get(), (size_t)width * height);
        return;
    }
    target.SetSize({height, width});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            target.At(y, width - 1 - x) = At(x, y);
}

// Turns clockwise: in a 3 x 2 mask pixel (0, 0) lands at (1, 0), the top right of the 2 x 3
// target.
void ZAlphaMask::RotateRight(ZAlphaMask& target) const {
    if (&target == this) {
        ZAlphaMask copy;
        RotateRight(copy);
        target.SetSize(copy.GetSize());
        if (copy.coverage) std::memcpy(target.coverage.get(), copy.coverage.get(), (size_t)width * height);
        return;
    }
    target.SetSize({height, width});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            target.At(height - 1 - y, x) = At(x, y);
}

uint8_t ZAlphaMask::SampleBilinear(float x, float y) const {
    if (!coverage) return 0;
    int32_t x0 = TruncToInt(x), y0 = TruncToInt(y);
    // Stopping at width - 2 keeps a right neighbour for the blend. In a row of 4, x = 3 gives x0 =
    // 2 and fx = 1, which is wholly the last column. With a width of 1 both columns are 0.
    x0 = x0 < 0 ? 0 : std::min(x0, std::max(width - 2, 0));
    y0 = y0 < 0 ? 0 : std::min(y0, std::max(height - 2, 0));
    const int32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - (float)x0, fy = y - (float)y0;
    // Each row blend is cut to a whole number before the vertical blend, so 10 and 21 at fx = 0.5
    // give 15, not 15.5.
    const int top = std::clamp(TruncToInt(At(x0, y0) * (1 - fx) + At(x1, y0) * fx), 0, 255);
    const int bottom = std::clamp(TruncToInt(At(x0, y1) * (1 - fx) + At(x1, y1) * fx), 0, 255);
    return ClampByte(TruncToInt((float)top + (float)(bottom - top) * fy));
}

void ZAlphaMask::StretchFrom(ZRect& rect, const ZAlphaMask& source, float x0, float y0, float x1, float y1,
                             uint8_t alpha, int32_t method) {
    if (!coverage || !source.coverage || method < 0 || method > 2) return;
    ZStretchWalk walk{rect, x0, y0};
    const bool draw = ClipStretch(walk, clip, source.GetSize(), x1, y1);
    // The caller gets the clipped rectangle back even when nothing is drawn.
    rect = walk.rect;
    if (!draw) return;

    // A source one pixel wide or high has no neighbour to blend with on that side. Methods 1 and 2
    // both sample bilinearly here.
    const bool nearest = method == 0 || source.width == 1 || source.height == 1;
    const float maxX = (float)(source.width - 1), maxY = (float)(source.height - 1);
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        const float sy = (float)(y - rect.top) * walk.ky + walk.y0;
        uint8_t* out = GetRow(y);
        for (int32_t x = rect.left; x <= rect.right; ++x) {
            const float sx = (float)(x - rect.left) * walk.kx + walk.x0;
            int c;
            if (nearest)
                c = source.At(std::clamp(RoundToInt(sx), 0, source.width - 1),
                              std::clamp(RoundToInt(sy), 0, source.height - 1));
            else
                c = source.SampleBilinear(std::clamp(sx, 0.0f, maxX), std::clamp(sy, 0.0f, maxY));
            // Replaces the target rather than adding to it. The + 1 makes alpha 255 exact: c = 100
            // gives 255 * 101 >> 8 = 100, and c = 255 stays 255.
            out[x] = (uint8_t)((alpha * (c + 1)) >> 8);
        }
    }
}

void ZAlphaMask::ResampleFrom(const ZAlphaMask& source, ZSize size, int32_t quality) {
    if (&source == this) {
        Resize(size, quality);
        return;
    }
    // Only a copy when the source already has the size asked for.
    if (size == source.GetSize()) {
        SetSize(source.GetSize());
        if (coverage) std::memcpy(coverage.get(), source.coverage.get(), (size_t)width * height);
    } else {
        SetSize(size);
        // An empty source has nothing to stretch: the mask stays clear.
        if (!source.coverage) Fill(0);
        // Widening with quality 0 or 1 uses method 1; otherwise the quality is the method. The
        // height plays no part in the choice.
        const int32_t method = source.width < size.width && quality < 2 ? 1 : quality;
        ZRect whole{0, 0, width - 1, height - 1};
        StretchFrom(whole, source, 0, 0, (float)(source.width - 1), (float)(source.height - 1), 255, method);
    }
    SetChanged();
}

void ZAlphaMask::Resize(ZSize size, int32_t quality) {
    if (size == GetSize()) return;
    // Resampling needs the old pixels while it writes the new ones, so it runs into a temporary
    // mask. As that is a different object, ResampleFrom does not call back here.
    ZAlphaMask temp;
    temp.ResampleFrom(*this, size, quality);
    SetSize(size);
    if (coverage && temp.coverage) std::memcpy(coverage.get(), temp.coverage.get(), (size_t)width * height);
    SetChanged();
}

void ZAlphaMask::DrawMask(ZRect& rect, const ZAlphaMask& source, ZPoint origin, uint8_t alpha, bool invert) {
    if (!coverage || !source.coverage) return;
    if (ClipBlit(rect, source, origin)) return;
    const int scale = alpha + 1;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        uint8_t* out = GetRow(y);
        // Shifted so that in[x] takes the target's x: with rect.left = 10 and origin.x = 2, in[10]
        // is source column 2.
        const uint8_t* in = source.GetRow(origin.y + y - rect.top) + origin.x - rect.left;
        for (int32_t x = rect.left; x <= rect.right; ++x) {
            const int s = invert ? 255 - in[x] : in[x];
            // Coverage adds up and saturates: 200 plus 100 gives 255. Alpha 255 makes the scale
            // 256 and keeps s unchanged, while alpha 0 adds nothing.
            out[x] = (uint8_t)std::min(out[x] + ((scale * s) >> 8), 255);
        }
    }
}

// Keeps one bitmap, for the last colour asked for. The mask owns it, so the pointer ends with the
// next call for another colour, Fill, SetSize or Clear.
ZBitmap* ZAlphaMask::GetTintedBitmap(ZColor color) {
    if (tintedBitmap && tintColor == color.value) return tintedBitmap.get();
    auto bitmap = std::make_unique<ZBitmap>(GetSize());
    const int scale = color.A() + 1;
    const int64_t n = (int64_t)width * height;
    ZColor* pixels = bitmap->GetPixels();
    for (int64_t i = 0; pixels && i < n; ++i) {
        ZColor c = color;
        // Coverage scales the colour's own alpha: alpha 128 over coverage 255 gives 129 * 255 >> 8
        // = 128.
        c.SetA((uint8_t)((scale * coverage[i]) >> 8));
        pixels[i] = c;
    }
    tintedBitmap = std::move(bitmap);
    tintColor = color.value;
    return tintedBitmap.get();
}

void ZAlphaMask::Read(ZStream& stream) {
    if (ReadInt32(stream) != kMagic) ThrowInvalidContent();
    const int32_t w = ReadInt32(stream);
    const int32_t h = ReadInt32(stream);
    // These two words are read and dropped to bring the stream to the coverage bytes.
    ReadInt32(stream);
    ReadInt32(stream);
    if (w < 0 || h < 0 || (int64_t)w * h > ZBitmap::kMaxPixels) ThrowInvalidContent();
    std::vector<uint8_t> bytes = ReadBytes(stream, (int64_t)w * h);
    // Only a complete read replaces the content.
    SetSize({w, h});
    if (coverage) std::memcpy(coverage.get(), bytes.data(), bytes.size());
}

void ZAlphaMask::LoadFromMemory(const void* data, int32_t size, bool compressed) {
    if (compressed) {
        try {
            ZMemoryStream memory;
            memory.Attach(data, size);
            ZZlibStream zlib;
            zlib.Open(&memory, false, 100);
            Read(zlib);
            return;
        } catch (const ZException&) {
            // Not zlib data: the block may hold the plain form.
        }
    }
    // Starts again from the first byte with a new stream. The failed attempt left the mask
    // untouched, because Read changes it only after its last read; an error from this second
    // attempt reaches the caller.
    ZMemoryStream memory;
    memory.Attach(data, size);
    Read(memory);
}
