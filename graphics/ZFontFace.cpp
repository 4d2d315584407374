// ZFontFace: loading a face, its sizes and synthetic styles, the glyph cache
// and the list of shared faces.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/ZException.h"
#include "base/ZSortedSearch.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"

namespace {

// Opens a font file's bytes in the rasteriser, styles and sizes the face, and renders its
// characters once into cached masks. The order is load, SetSyntheticStyle, SetSize, then glyphs,
// because a cached glyph keeps the transform and size it was rendered with. Acquire runs the first
// three under the font lock and lists the face; Release takes it off with the last reference.
// Codes below 256 sit in an array read without a lock once loaded, higher ones in a map read under
// the glyph lock.
uint64_t NextFaceSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Faces shared between fonts, in the order of loading.
struct SharedFaces {
    ZCriticalSection lock;          // the font lock
    ZPointerArray<ZFontFace> faces; // guarded by lock
};

SharedFaces& Shared() {
    static SharedFaces shared;
    return shared;
}

// Sizes reach the rasteriser as 32-bit values whatever the caller asked.
FT_Long ToFreeTypeSize(double v) {
    // NaN is caught first because clamp lets it through and converting it to an integer is
    // undefined. 812.8 becomes 812, and 1e12 becomes 2147483647.
    if (std::isnan(v)) return 0;
    return (FT_Long)std::clamp(std::trunc(v), -2147483647.0, 2147483647.0);
}

// What a damaged font may claim is cut here: no real glyph or line spans more
// than 16 em, and masks of small sizes may reach 256 pixels.
FT_Pos PixelCeiling(const FT_Size_Metrics& m) {
    // At 12 pixels per em, 16 em are 192, so the floor of 256 holds; at 40 the ceiling is 640.
    return std::max<FT_Pos>(256, 16 * (FT_Pos)std::max(m.x_ppem, m.y_ppem));
}

[[noreturn]] void ThrowInvalidContents(const char* detail) {
    ZString message("Invalid file contents. ");
    message.Append(ZString::FromNarrow(detail));
    throw ZException(ZString(), message, kZErrData);
}

// Sets loaded when the rendering ends, however it ends, so that a glyph that
// failed is not tried again and readers without the lock see it only whole.
struct MarkLoaded {
    ZGlyph& entry;
    // Runs on each return of RenderGlyph and on an exception. The release store pairs with the
    // acquire load in GetGlyph: a reader that sees loaded also sees the fields written before it.
    ~MarkLoaded() { entry.loaded.store(true, std::memory_order_release); }
};

} // namespace

// --- Glyph map ---

ZGlyph* ZGlyphMap::Find(uint16_t code) const {
    if (!buckets) return nullptr;
    const Bucket& bucket = buckets[code & 31];
    // Both codes widen to int, so the difference keeps its sign. Code 321 is in bucket 1 (321 AND
    // 31), with 257 and 289.
    const int32_t i = zsorted::Find(0, bucket.Count() - 1, [&](int32_t k) { return bucket[k].code - code; });
    return i < 0 ? nullptr : bucket[i].glyph;
}

ZGlyph* ZGlyphMap::Insert(uint16_t code, std::unique_ptr<ZGlyph> glyph) {
    if (!buckets) buckets = std::make_unique<Bucket[]>(32);
    Bucket& bucket = buckets[code & 31];
    const int32_t at =
        zsorted::InsertPosition(bucket.Count(), [&](int32_t k) { return bucket[k].code - code; });
    // Entries hold bare pointers, so shifting them leaves glyph addresses handed out earlier
    // valid. If the insertion throws, the unique_ptr still frees the glyph.
    bucket.Insert(at, Entry{code, glyph.get()});
    return glyph.release();
}

void ZGlyphMap::Clear() {
    if (!buckets) return;
    for (int b = 0; b < 32; ++b)
        for (const Entry& e : buckets[b])
            delete e.glyph;
    buckets.reset();
}

// --- Shared faces ---

ZFontFace::ZFontFace() : serial(NextFaceSerial()) {}

ZFontFace::~ZFontFace() {
    for (ZGlyph& g : direct) {
        g.mask.reset();
        g.loaded.store(false);
    }
    map.Clear();
    // The rasteriser reads from the font bytes while the face is open, so it is closed before they
    // are let go.
    CloseFace();
    fontData.reset();
}

void ZFontFace::CloseFace() {
    CloseFontFace(face);
    face = nullptr;
}

ZFontFace* ZFontFace::Acquire(const ZSystemFontDescriptor& descriptor, double height, double width) {
    SharedFaces& shared = Shared();
    // Held over the whole load, so two threads asking for the same new font cannot both load it.
    // The library lock is taken inside this one, never the other way round.
    AcquireLock guard(shared.lock);
    for (ZFontFace* f : shared.faces) {
        if (f->Compare(descriptor) == 0 && std::fabs(f->height - height) < 1e-4 &&
            std::fabs(f->width - width) < 1e-4) {
            f->references.fetch_add(1);
            return f;
        }
    }
    auto f = std::make_unique<ZFontFace>();
    f->LoadFile(descriptor.path);
    f->SetSyntheticStyle(descriptor.bold, descriptor.italic);
    f->SetSize(height, width);
    f->references = 1;
    f->shared = true;
    shared.faces.Add(f.get());
    return f.release();
}

void ZFontFace::Release() {
    if (!shared) {
        delete this;
        return;
    }
    SharedFaces& faces = Shared();
    AcquireLock guard(faces.lock);
    // fetch_sub returns the count before, so 1 means the last reference. Counting under the font
    // lock keeps Acquire from finding the face between its drop to 0 and its removal from the
    // list.
    if (references.fetch_sub(1) - 1 > 0) return;
    const int32_t i = zarray_detail::IndexOfPointer(faces.faces.Data(), faces.faces.Count(), this);
    if (i >= 0) faces.faces.RemoveAt(i);
    delete this;
}

void ZFontFace::DestroySharedFaces() {
    SharedFaces& shared = Shared();
    AcquireLock guard(shared.lock);
    for (ZFontFace* f : shared.faces)
        delete f;
    shared.faces.Clear();
}

int32_t ZFontFace::GetSharedFaceCount() {
    SharedFaces& shared = Shared();
    AcquireLock guard(shared.lock);
    return shared.faces.Count();
}

// --- Loading ---

void ZFontFace::LoadFile(const ZString& filePath) {
    ZFileStream file(filePath, kZFileRead);
    LoadStream(file);
    path = filePath;
}

void ZFontFace::LoadStream(ZStream& stream) {
    try {
        fontData.reset();
        sourceBytes = nullptr;
        bytesKey = {};
        auto data = std::make_shared<ZMemoryStream>();
        const uint8_t* source = nullptr;
        if (auto* memory = dynamic_cast<ZMemoryStream*>(&stream)) {
            // Bytes in memory already (an embedded font) go over in one piece.
            const int64_t at = std::clamp<int64_t>(memory->GetPosition(), 0, memory->Size());
            // Copying starts at the stream's position: at 200 of 1000 bytes, 800 go over. The face
            // reads its own copy, not this address.
            source = memory->Data() + at;
            data->Reserve(memory->Size() - at);
            data->Write(source, memory->Size() - at);
            memory->Seek(0, kZSeekEnd);
        } else {
            CopyStream(stream, *data);
        }
        fontData = std::move(data);
        OpenFace(fontData->Data(), fontData->Size());
        sourceBytes = source;
    } catch (const ZException&) {
        fontData.reset();
        sourceBytes = nullptr;
        throw;
    }
}

bool ZFontFace::HoldsFile(const uint8_t* data, int64_t size) const {
    return fontData && fontData->Size() == size &&
           (size == 0 || std::memcmp(fontData->Data(), data, (size_t)size) == 0);
}

void ZFontFace::ShareFileOf(const ZFontFace& other) {
    if (!other.fontData) throw ZException(ZString("The font has no file to share."));
    // The bytes live until the last face sharing them lets go, whichever face is destroyed first.
    fontData = other.fontData;
    bytesKey = {};
    try {
        OpenFace(fontData->Data(), fontData->Size());
        sourceBytes = other.sourceBytes;
    } catch (const ZException&) {
        fontData.reset();
        throw;
    }
}

void ZFontFace::OpenFace(const uint8_t* data, int64_t size) {
    int32_t error = 0;
    FT_Face opened = OpenFontFace(data, size, error);
    if (!opened) {
        if (error == FT_Err_Unknown_File_Format) ThrowInvalidContents("Unknown font file format.");
        ThrowInvalidContents("Invalid font file format.");
    }
    try {
        SetFromFace(opened);
    } catch (...) {
        // The member face is not set yet, so the destructor would not close this one.
        CloseFontFace(opened);
        throw;
    }
    face = opened;
    ascent = descent = lineHeight = 0;
}

// Adds only what the loaded face lacks: a bold file asked for as bold italic gets the shear alone.
// The flags set here make a repeated call do nothing.
void ZFontFace::SetSyntheticStyle(bool wantBold, bool wantItalic) {
    FT_Fixed scale = 0x10000, shear = 0;
    if (wantItalic && !italic) {
        italic = true;
        shear = 0x4000;
        if (wantBold && !bold) {
            bold = true;
            scale = 0x14000;
        }
    } else if (wantBold && !bold) {
        bold = true;
        scale = 0x14000;
    } else {
        return;
    }
    // These are 16.16 numbers: 0x14000 widens by 1.25, 0x4000 shifts a point right by a quarter of
    // its height. With both, (100, 200) goes to (175, 200).
    FT_Matrix matrix{scale, shear, 0, 0x10000};
    if (face) FT_Set_Transform(face, &matrix, nullptr);
}

void ZFontFace::SetSize(double newHeight, double newWidth) {
    const FT_Long widthArg = ToFreeTypeSize(64 * newWidth);
    const FT_Long pixelWidth = ToFreeTypeSize(-newWidth);
    double h = newHeight;
    for (;;) {
        // Starting from an error keeps a missing face from being read below; the loop then ends in
        // the exception.
        FT_Error error = FT_Err_Invalid_Face_Handle;
        // A height of 12.5 goes in as 800 (1/64 points), one of -16 as 16 pixels. If only one size
        // is negative, the other becomes 0, which the rasteriser takes as equal to it.
        if (face && newWidth >= 0 && h >= 0)
            error = FT_Set_Char_Size(face, widthArg, ToFreeTypeSize(h * 64), 0, 0);
        else if (face)
            error = FT_Set_Pixel_Sizes(face, (FT_UInt)std::max<FT_Long>(pixelWidth, 0),
                                       (FT_UInt)std::max<FT_Long>(ToFreeTypeSize(-h), 0));
        if (error == 0 && face->size->metrics.height > 0) {
            const FT_Size_Metrics& m = face->size->metrics;
            const FT_Pos limit = PixelCeiling(m);
            ascent = (int32_t)std::clamp<FT_Pos>(m.ascender / 64, -limit, limit);
            descent = (int32_t)std::clamp<FT_Pos>(-(m.descender / 64), -limit, limit);
            // Metrics are in 1/64 pixel: ascender 704, descender -192 and height 832 give 11, 3
            // and 13, so the line height is raised to 14.
            lineHeight =
                std::max((int32_t)std::clamp<FT_Pos>(m.height / 64, -limit, limit), ascent + descent);
            height = h;
            width = newWidth;
            return;
        }
        h = h * (double)0.9f;
        // A height of 100 is tried again as 90, then 81, with the width unchanged. A negative
        // height or NaN ends after one try, as neither exceeds 1.
        if (!(h > 1.0)) throw ZException(ZString("Unable to accept required font size."));
    }
}

// --- Glyphs ---

void ZFontFace::SetLineMetrics(int32_t newAscent, int32_t newDescent, int32_t newLineHeight) {
    ascent = newAscent;
    descent = newDescent;
    lineHeight = newLineHeight;
}

ZGlyph& ZFontFace::DefineGlyph(uint16_t code) {
    AcquireLock guard(glyphLock);
    ZGlyph* entry = code < 256 ? &direct[code] : map.Find(code);
    if (!entry) entry = map.Insert(code, std::make_unique<ZGlyph>());
    // Set before the caller fills the entry in, so no other thread may be reading glyphs yet.
    entry->loaded.store(true, std::memory_order_release);
    return *entry;
}

const ZGlyph* ZFontFace::LoadGlyph(uint16_t code) {
    if (code < 256) {
        ZGlyph& entry = direct[code];
        // Complete entries never change: read them without the lock.
        if (entry.loaded.load(std::memory_order_acquire)) return &entry;
        AcquireLock guard(glyphLock);
        // Another thread may have rendered the glyph while this one waited. The lock already
        // orders memory, so a relaxed load is enough.
        if (!entry.loaded.load(std::memory_order_relaxed)) RenderGlyph(code, entry);
        return &entry;
    }
    // Searching needs the lock because an insertion shifts a bucket's entries. An entry found is
    // complete, as insertion and rendering share one hold of the lock.
    AcquireLock guard(glyphLock);
    if (ZGlyph* found = map.Find(code)) return found;
    ZGlyph* entry = map.Insert(code, std::make_unique<ZGlyph>());
    RenderGlyph(code, *entry);
    return entry;
}

void ZFontFace::RenderGlyph(uint16_t code, ZGlyph& entry) {
    MarkLoaded mark{entry};
    if (!face) return;
    entry.glyphIndex = FT_Get_Char_Index(face, code);
    if (entry.glyphIndex == 0) return;
    // Loading and rendering apart is what FT_LOAD_RENDER does in one call; in
    // between, an outline beyond the pixel ceiling is refused before the
    // rasteriser allocates a bitmap for it.
    if (FT_Load_Glyph(face, entry.glyphIndex, FT_LOAD_FORCE_AUTOHINT) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        const double limit = (double)PixelCeiling(face->size->metrics);
        // The box is in 1/64 pixel; doubles keep the difference of extreme coordinates from
        // overflowing.
        if (((double)box.xMax - (double)box.xMin) / 64 > limit ||
            ((double)box.yMax - (double)box.yMin) / 64 > limit)
            return;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    auto mask = std::make_unique<ZAlphaMask>();
    // The slot is overwritten by the next glyph load, hence the copy. A blank has no mask but
    // still gets its advance below.
    if (CopyGlyphBitmap(slot->bitmap, *mask))
        entry.mask = std::move(mask);
    else
        entry.mask.reset();
    const FT_Pos limit = PixelCeiling(face->size->metrics);
    entry.advance = (int32_t)std::clamp<FT_Pos>(slot->advance.x, -64 * limit, 64 * limit);
    entry.verticalAdvance = (int32_t)std::clamp<FT_Pos>(slot->advance.y / 64, -limit, limit);
    entry.leftBearing = (int32_t)std::clamp<FT_Pos>(slot->bitmap_left, -limit, limit);
    entry.topBearing = (int32_t)std::clamp<FT_Pos>(slot->bitmap_top, -limit, limit);
}

bool CopyGlyphBitmap(const FT_Bitmap_& bitmap, ZAlphaMask& mask) {
    const int32_t w = (int32_t)bitmap.width, h = (int32_t)bitmap.rows;
    if (w <= 0 || h <= 0 || !bitmap.buffer) return false;
    // A glyph no mask can hold draws nothing, like one that failed to render.
    if ((int64_t)w * h > ZBitmap::kMaxPixels) return false;
    const int mode = bitmap.pixel_mode;
    if (mode != FT_PIXEL_MODE_GRAY && mode != FT_PIXEL_MODE_MONO && mode != FT_PIXEL_MODE_GRAY2 &&
        mode != FT_PIXEL_MODE_GRAY4 && mode != FT_PIXEL_MODE_BGRA)
        return false;
    mask.SetSize({w, h});
    const int64_t pitch = bitmap.pitch;
    // The top row: the first in memory for a positive pitch, the last for a negative one.
    const uint8_t* top = bitmap.buffer + (pitch < 0 ? -pitch * (h - 1) : 0);
    const int grays = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = top + pitch * y;
        uint8_t* out = mask.GetRow(y);
        for (int32_t x = 0; x < w; ++x) {
            switch (mode) {
            case FT_PIXEL_MODE_MONO:
                out[x] = (in[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0;
                break;
            case FT_PIXEL_MODE_GRAY2:
                // Four pixels share a byte, leftmost in the high bits: x = 5 reads byte 1 shifted
                // by 4. The top level, 3, becomes 255.
                out[x] = (uint8_t)((in[x >> 2] >> (6 - 2 * (x & 3)) & 3) * 85);
                break;
            case FT_PIXEL_MODE_GRAY4:
                out[x] = (uint8_t)((in[x >> 1] >> (4 - 4 * (x & 1)) & 15) * 17);
                break;
            case FT_PIXEL_MODE_BGRA:
                out[x] = in[4 * x + 3];
                break;
            default:
                // With 17 levels, 8 becomes 8 * 255 / 16 = 127. The cap keeps a pixel above the
                // top level from wrapping in the cast.
                out[x] = grays == 256 ? in[x] : (uint8_t)std::min(in[x] * 255 / (grays - 1), 255);
                break;
            }
        }
    }
    return true;
}
