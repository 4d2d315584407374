/*
 * Manages the storage of an image held as 32-bit pixels or as a palette with index bytes, along
 * with its clip rectangle, system bitmap forms and plain fills. The pixel pointers lead into a
 * malloc block, a system bitmap or borrowed memory, and only the block is freed by hand. Several
 * bitmaps can hold one block through an atomic count; a writer calls Own first, which copies the
 * block while others still hold it. New storage is set up by dropping the old, setting pointers
 * and dimensions, and resetting the clip last, because the clip is derived from the dimensions.
 */
#include "graphics/ZBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "base/ZException.h"
#include "graphics/ZPixelMath.h"
#include "io/ZStream.h"

namespace {

// malloc may return null for 0 bytes, so at least 1 is requested and null can only mean failure.
// Blocks must be released with std::free, as ReleaseStorage does.
void* AllocateBlock(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// The C library's fill of 32-bit words (wchar_t is 32 bits here), which
// picks the widest stores the processor has; the compiler leaves a plain
// fill of ZColor words scalar at -O2.
void FillPixels(ZColor* p, int64_t n, ZColor color) {
    static_assert(sizeof(wchar_t) == sizeof(ZColor));
    std::wmemset(reinterpret_cast<wchar_t*>(p), (wchar_t)color.value, (size_t)n);
}

// Widened before multiplying, so the product does not overflow int32. Dimensions must not be
// negative, since the cast would turn them into huge counts.
size_t PixelCount(ZSize size) {
    return (size_t)size.width * (size_t)size.height;
}

// The bytes of a block that holds all of a bitmap's pixels (and palette).
size_t BlockBytes(ZSize size, bool paletted) {
    // 1024 is 256 palette entries of 4 bytes, followed by the indices. A 10 x 5 bitmap takes 1074
    // bytes paletted and 200 in 32-bit form.
    return paletted ? 1024 + PixelCount(size) : PixelCount(size) * 4;
}

} // namespace

ZBitmap::ZBitmap() {
    InitEmpty();
}

ZBitmap::ZBitmap(ZSize size) {
    InitEmpty();
    SetSize(size);
}

// The copy gets pixels of its own even when the other bitmap shares or borrows its storage.
ZBitmap::ZBitmap(const ZBitmap& other) : ZImage() {
    InitEmpty();
    CopyFrom(other);
}

ZBitmap::~ZBitmap() {
    Clear();
}

// Non-positive sizes pass, because the callers turn them into an empty bitmap. 16384 x 16384 is
// exactly kMaxPixels and still allowed. Callers check before clearing, so a refused size leaves
// the old pixels in place.
void ZBitmap::CheckSize(ZSize size) {
    if (size.width <= 0 || size.height <= 0) return;
    if ((int64_t)size.width * size.height > kMaxPixels)
        throw ZException("The bitmap size is too large.", kZErrInvalidArgument);
}

void ZBitmap::InitEmpty() {
    width = height = 0;
    paletted = 0;
    borrowed = 0;
    // release, unlike reset, deletes nothing, and the holder count is not lowered either. On a
    // bitmap that still owns storage this would leak; TakeOver calls it once everything has been
    // handed over.
    texture.release();
    pixels = nullptr;
    palette = nullptr;
    indices = nullptr;
    block = nullptr;
    holders = nullptr;
    gdiBitmap.release();
    gdiAlphaBitmap.release();
    ResetClipRect();
}

// Leaves width, height and paletted as they were, so the caller must set them afterwards to match
// the missing pixels.
void ZBitmap::ReleaseStorage() {
    gdiAlphaBitmap.reset();
    // A 32-bit block inside the system bitmap goes with it; block is only
    // what this bitmap allocated itself.
    gdiBitmap.reset();
    if (holders) {
        // The last holder frees the block; the others only let go of it.
        if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete holders;
        else
            block = nullptr;
        holders = nullptr;
    }
    // Null, and so without effect, for borrowed pixels, for pixels inside a system bitmap and for
    // a holder that was not the last.
    std::free(block);
    texture.reset();
    block = nullptr;
    borrowed = 0;
    pixels = nullptr;
    palette = nullptr;
    indices = nullptr;
}

void ZBitmap::Clear() {
    ReleaseStorage();
    width = height = 0;
    paletted = 0;
    ResetClipRect();
}

void ZBitmap::SetSize(ZSize size) {
    CheckSize(size);
    if (size.width != width || size.height != height || paletted) {
        Clear();
        if (size.width <= 0 || size.height <= 0) return;
        // The dimensions are set only after the allocation, so if it throws the bitmap stays empty
        // and consistent.
        block = AllocateBlock(PixelCount(size) * 4);
        std::memset(block, 0xFF, PixelCount(size) * 4);
        pixels = static_cast<ZColor*>(block);
        width = size.width;
        height = size.height;
        ResetClipRect();
    }
    Own();
    SetChanged();
}

void ZBitmap::CreateDirectGdiBitmap(ZSize size) {
    CheckSize(size);
    if (size.width == width && size.height == height && !paletted) return Own();
    Clear();
    if (size.width <= 0 || size.height <= 0) return;
    auto section = GetSystemBitmapService().CreateSection32(size);
    if (!section || !section->GetBits())
        throw ZException("Could not create system bitmap with direct access.", kZErrGeneral);
    // block stays null here, which is how UpdateGdiBitmap recognises that the pixels already live
    // in the system bitmap.
    pixels = static_cast<ZColor*>(section->GetBits());
    gdiBitmap = std::move(section);
    width = size.width;
    height = size.height;
    ResetClipRect();
}

void ZBitmap::SetSizePalettedBlock(ZSize size) {
    CheckSize(size);
    if (size.width != width || size.height != height || !paletted) {
        Clear();
        if (size.width <= 0 || size.height <= 0) return;
        // Palette and indices must stay in this one block with the indices at byte 1024: ShareFrom
        // tests for that layout and Unshare rebuilds it.
        block = AllocateBlock(1024 + PixelCount(size));
        palette = static_cast<ZColor*>(block);
        indices = static_cast<uint8_t*>(block) + 1024;
        width = size.width;
        height = size.height;
        paletted = 1;
        ResetClipRect();
    }
    Own();
    SetChanged();
}

void ZBitmap::SetSizePaletted(ZSize size, const ZColor newPalette[256]) {
    CheckSize(size);
    if (size.width != width || size.height != height || !paletted) {
        Clear();
        if (size.width <= 0 || size.height <= 0) return;
        // The block holds the palette alone, while the indices lie in the section. ShareFrom
        // therefore copies such a bitmap instead of sharing it.
        block = AllocateBlock(1024);
        std::memset(block, 0xFF, 1024);
        auto section = GetSystemBitmapService().CreateSection8(size, static_cast<ZColor*>(block));
        if (!section || !section->GetBits()) {
            std::free(block);
            block = nullptr;
            throw ZException("Could not create system bitmap with direct access.", kZErrGeneral);
        }
        palette = static_cast<ZColor*>(block);
        indices = static_cast<uint8_t*>(section->GetBits());
        gdiBitmap = std::move(section);
        width = size.width;
        height = size.height;
        paletted = 1;
        std::memcpy(palette, newPalette, 1024);
        ResetClipRect();
    }
    Own();
    SetChanged();
}

// Wherever the other's pixels live, the copy ends up in a single malloc block, a layout that
// ShareFrom can share later.
void ZBitmap::CopyFrom(const ZBitmap& other) {
    if (&other == this) return;
    // Callers clear first; whatever is still held is freed rather than lost.
    ReleaseStorage();
    width = other.width;
    height = other.height;
    paletted = other.paletted;
    const ZSize size{width, height};
    if (width > 0 && height > 0) {
        if (paletted) {
            block = AllocateBlock(1024 + PixelCount(size));
            palette = static_cast<ZColor*>(block);
            indices = static_cast<uint8_t*>(block) + 1024;
            std::memcpy(palette, other.palette, 1024);
            std::memcpy(indices, other.indices, PixelCount(size));
        } else {
            block = AllocateBlock(PixelCount(size) * 4);
            pixels = static_cast<ZColor*>(block);
            std::memcpy(pixels, other.pixels, PixelCount(size) * 4);
        }
    } else {
        width = height = 0;
        paletted = 0;
    }
    ResetClipRect();
    SetChanged();
}

// The self test must precede Clear, which would otherwise wipe the source. If both share a block,
// Clear only gives up this bitmap's hold and the other's pixels remain to be copied.
ZBitmap& ZBitmap::Assign(const ZBitmap& other) {
    if (&other == this) return *this;
    Clear();
    CopyFrom(other);
    return *this;
}

void ZBitmap::ShareFrom(ZBitmap& other) {
    if (&other == this || SharesPixelsWith(other)) return;
    // Only a block containing all the pixel data can be shared. Borrowed pixels and those in a
    // system bitmap fail this test and are copied.
    const bool inBlock = other.width > 0 && other.height > 0 && other.block &&
                         (other.paletted ? other.indices == static_cast<uint8_t*>(other.block) + 1024
                                         : other.pixels == other.block);
    if (!inBlock) {
        Assign(other);
        return;
    }
    Clear();
    // The count starts at 1 for the other bitmap itself, and the increment for this one makes it
    // 2.
    if (!other.holders) other.holders = new std::atomic<int32_t>(1);
    other.holders->fetch_add(1, std::memory_order_relaxed);
    holders = other.holders;
    block = other.block;
    pixels = other.pixels;
    palette = other.palette;
    indices = other.indices;
    width = other.width;
    height = other.height;
    paletted = other.paletted;
    ResetClipRect();
    SetChanged();
}

// Needs a non-null holders, which Own checks. With two holders, the first writer reads 2, copies
// the block and lowers the count to 1; the second then finds 1 at its next write and keeps the
// block without copying.
void ZBitmap::Unshare() {
    // Alone again once the others let go: the count goes with the sharing.
    if (holders->load(std::memory_order_acquire) == 1) {
        delete holders;
        holders = nullptr;
        return;
    }
    const size_t bytes = BlockBytes(ZSize{width, height}, paletted != 0);
    void* own = AllocateBlock(bytes);
    std::memcpy(own, block, bytes);
    // The copy is made before letting go, so the block cannot be freed while it is read. Other
    // holders may have left since the load above, which makes this bitmap the last one and leaves
    // the old block to it.
    if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete holders;
        std::free(block);
    }
    holders = nullptr;
    block = own;
    if (paletted) {
        palette = static_cast<ZColor*>(own);
        indices = static_cast<uint8_t*>(own) + 1024;
    } else {
        pixels = static_cast<ZColor*>(own);
    }
}

void ZBitmap::TakeOver(ZBitmap& source) {
    if (&source == this) return;
    // Nothing keeps a pointer into another owner's memory but the bitmap
    // that was given it.
    source.OwnPixels();
    ReleaseStorage();
    width = source.width;
    height = source.height;
    paletted = source.paletted;
    pixels = source.pixels;
    palette = source.palette;
    indices = source.indices;
    block = source.block;
    // The count is unchanged, as this bitmap takes the source's place among the holders.
    holders = source.holders;
    gdiBitmap = std::move(source.gdiBitmap);
    gdiAlphaBitmap = std::move(source.gdiAlphaBitmap);
    texture = std::move(source.texture);
    if (texture) texture->MovedTo(*this);
    ResetClipRect();
    source.InitEmpty();
}

// The memory must not be this bitmap's own storage, because Clear frees that before the pointer is
// stored. Writes go straight to the lender's memory: Own only deals with shared blocks.
void ZBitmap::BorrowPixels(ZColor* memory, ZSize size) {
    CheckSize(size);
    Clear();
    if (!memory || size.width <= 0 || size.height <= 0) return;
    pixels = memory;
    borrowed = 1;
    width = size.width;
    height = size.height;
    ResetClipRect();
    SetChanged();
}

void ZBitmap::OwnPixels() {
    if (!borrowed) return;
    const size_t bytes = PixelCount(ZSize{width, height}) * 4;
    block = AllocateBlock(bytes);
    std::memcpy(block, pixels, bytes);
    pixels = static_cast<ZColor*>(block);
    borrowed = 0;
}

// The 32-bit copy is complete before the palette and indices are dropped, so a failed allocation
// leaves the paletted form intact.
void ZBitmap::ToTrueColor() {
    if (!paletted || width <= 0 || height <= 0) return;
    ZBitmap temp(ZSize{width, height});
    const int64_t n = (int64_t)width * height;
    for (int64_t i = 0; i < n; ++i)
        temp.pixels[i] = palette[indices[i]];
    Clear();
    TakeOver(temp);
    SetChanged();
}

void ZBitmap::ReadAlpha(ZStream& stream) {
    ToTrueColor();
    Own();
    if (!pixels) return;
    // Read in pieces: 100 x 50 pixels take 4096 bytes and then 904. When a later piece comes up
    // short, the pixels already done keep their new alpha.
    uint8_t chunk[4096];
    const int64_t n = (int64_t)width * height;
    for (int64_t done = 0; done < n;) {
        const int64_t want = std::min<int64_t>(n - done, sizeof chunk);
        if (stream.Read(chunk, want) != want) ThrowStreamReadError();
        for (int64_t i = 0; i < want; ++i)
            pixels[done + i].SetA(chunk[i]);
        done += want;
    }
}

ZSystemBitmap* ZBitmap::UpdateGdiBitmap() {
    // Pixels or indices that live in the system bitmap already have their
    // system form; rebuilding would free what they point into.
    if (gdiBitmap && !block) return gdiBitmap.get();
    if (paletted && gdiBitmap && indices == gdiBitmap->GetBits()) return gdiBitmap.get();
    // Built anew on each call that gets here, so a pointer returned earlier becomes invalid.
    gdiBitmap.reset();
    if (width <= 0 || height <= 0) return nullptr;
    const ZSize size{width, height};
    gdiBitmap = paletted ? GetSystemBitmapService().Create8From(palette, indices, size)
                         : GetSystemBitmapService().Create32From(pixels, size);
    return gdiBitmap.get();
}

ZSystemBitmap* ZBitmap::UpdateAlphaGdiBitmap() {
    // Dropped first, so a failure below leaves no outdated copy behind. An empty bitmap ends in
    // the exception too, because nothing is created for it.
    gdiAlphaBitmap.reset();
    const ZSize size{width, height};
    const size_t n = width > 0 && height > 0 ? PixelCount(size) : 0;
    std::unique_ptr<ZColor[]> premultiplied(new ZColor[n ? n : 1]);
    for (size_t i = 0; i < n; ++i) {
        const ZColor c = paletted ? palette[indices[i]] : pixels[i];
        const uint32_t a = c.A();
        // Rounded, so that opaque pixels stay exactly as they are.
        premultiplied[i] =
            ZColor::FromARGB((uint8_t)a, (uint8_t)zpixel::Div255(c.R() * a),
                             (uint8_t)zpixel::Div255(c.G() * a), (uint8_t)zpixel::Div255(c.B() * a));
    }
    auto made = n ? GetSystemBitmapService().Create32From(premultiplied.get(), size) : nullptr;
    if (!made) throw ZException("Could not create system bitmap with alpha.", kZErrGeneral);
    gdiAlphaBitmap = std::move(made);
    return gdiAlphaBitmap.get();
}

void ZBitmap::ReleaseAlphaGdiBitmap() {
    gdiAlphaBitmap.reset();
}

// In paletted form the indices stay as they are; only the colours they refer to become equal.
void ZBitmap::Fill(ZColor color) {
    Own();
    if (paletted) {
        std::fill(palette, palette + 256, color);
    } else if (pixels) {
        std::fill(pixels, pixels + (int64_t)width * height, color);
    }
    SetChanged();
}

void ZBitmap::FillRect(ZRect& rect, ZColor color) {
    if (IntersectClip(rect) || !pixels) return;
    // Comes after the early return, so a call that paints nothing does not force a copy of shared
    // pixels.
    Own();
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
        FillPixels(pixels + (int64_t)y * width + rect.left, rect.Width(), color);
    SetChanged();
}

void ZBitmap::CopyRect(ZRect& rect, const ZBitmap& source, ZPoint origin) {
    if (ClipBlit(rect, source, origin) || !pixels || !source.pixels) return;
    // Must run before any row is addressed: the source may be this same bitmap, and Unshare moves
    // its pixels.
    Own();
    const size_t rowBytes = (size_t)rect.Width() * 4;
    for (int32_t j = 0; j <= rect.bottom - rect.top; ++j)
        std::memmove(pixels + (int64_t)(rect.top + j) * width + rect.left, &source.At(origin.x, origin.y + j),
                     rowBytes);
    SetChanged();
}

void ZBitmap::SetAlpha(uint8_t alpha) {
    ForEachColor([alpha](ZColor& c) { c.SetA(alpha); });
    SetChanged();
}

// Edges are inclusive, so on a bitmap 100 wide a rectangle from -5 to 200 becomes 0 to 99. One
// entirely outside leaves right below left or bottom below top, and loops over it do nothing.
void ZBitmap::SetClipRect(const ZRect& rect) {
    clip.left = std::max(rect.left, 0);
    clip.top = std::max(rect.top, 0);
    clip.right = std::min(rect.right, width - 1);
    clip.bottom = std::min(rect.bottom, height - 1);
    if (gdiBitmap) gdiBitmap->SetClipRect(rect);
}

// Call it after the dimensions and gdiBitmap are set. An empty bitmap gets right and bottom of -1,
// which is an empty clip.
void ZBitmap::ResetClipRect() {
    clip = {0, 0, width - 1, height - 1};
    if (gdiBitmap) {
        const ZSize s = gdiBitmap->GetSize();
        gdiBitmap->SetClipRect({0, 0, s.width - 1, s.height - 1});
    }
}
