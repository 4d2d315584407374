// The framework's own image format, ZIMG: a 36-byte little-endian header
// ("ZIMG", width, height, alpha base rows, type, two stream lengths, eight
// reserved bytes) and a body by type: 0 a zlib stream of B, G, R, A pixels
// from the top row; 1 a JPEG stream; 2 a JPEG stream of the first length and
// a zlib stream of the second that holds the alpha plane, whose rows after
// the first "alpha base rows" are stored as differences against the base.

#include <cstring>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZSizeStream.h"
#include "io/ZZlibStream.h"

namespace {

constexpr int32_t kZimgHeaderSize = 36;
constexpr int32_t kZimgMaxSide = 0x40000;

int32_t ReadInt32LE(const uint8_t* p) {
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

[[noreturn]] void ThrowCorruptZimg() {
    throw ZException(ZString("ZIMG file is corrupt."));
}

// Reads the rest of a window so that the stream beneath stands at its end.
void SkipRest(ZSizeStream& view) {
    uint8_t scratch[4096];
    while (view.Read(scratch, sizeof scratch) > 0) {
    }
}

} // namespace

void ZBitmap::LoadZIMG(ZStream& stream) {
    uint8_t header[kZimgHeaderSize];
    if (stream.Read(header, kZimgHeaderSize) != kZimgHeaderSize) ThrowStreamReadError();
    const int32_t w = ReadInt32LE(header + 4);
    const int32_t h = ReadInt32LE(header + 8);
    const int32_t baseRows = ReadInt32LE(header + 12);
    const int32_t type = ReadInt32LE(header + 16);
    const int32_t firstLength = ReadInt32LE(header + 20);
    const int32_t secondLength = ReadInt32LE(header + 24);
    if (std::memcmp(header, "ZIMG", 4) != 0 || w < 0 || w > kZimgMaxSide || h < 0 || h > kZimgMaxSide)
        ThrowCorruptZimg();

    switch (type) {
    case 0: {
        SetSize(ZSize{w, h});
        if (IsEmpty()) return;
        ZZlibStream zlib(&stream, false);
        const int64_t n = (int64_t)w * h * 4;
        if (zlib.Read(GetPixels(), n) != n) ThrowStreamReadError();
        zlib.Close();
        SetChanged();
        return;
    }
    case 1:
        LoadJPEG(stream);
        return;
    case 2: {
        // Negative lengths would make windows without an end.
        if (firstLength < 0 || secondLength < 0) ThrowCorruptZimg();
        ZSizeStream jpegView;
        jpegView.Attach(&stream, firstLength, false, false);
        // The difference pass works in the header's size; an image of
        // another size could not be addressed by it.
        const ZSize size{w, h};
        if (!LoadJPEGOfSize(jpegView, &size)) ThrowCorruptZimg();
        SkipRest(jpegView);
        ZSizeStream alphaView;
        alphaView.Attach(&stream, secondLength, false, false);
        ZZlibStream zlib(&alphaView, false);
        ReadAlpha(zlib);
        const int64_t total = (int64_t)w * h;
        const int64_t base = (int64_t)baseRows * w;
        if (baseRows > 0 && base < total) {
            ZColor* p = GetPixels();
            for (int64_t i = base, j = 0; i < total; ++i) {
                p[i].SetA((uint8_t)(p[i].A() + p[j].A() - 128));
                if (++j == base) j = 0;
            }
        }
        zlib.Close();
        SetChanged();
        return;
    }
    default:
        throw ZException(ZString("Unknown ZIMG file type. Please update the software."));
    }
}

void ZBitmap::LoadZIMG(const void* data, int64_t size) {
    ZMemoryStream memory;
    memory.Attach(data, size);
    LoadZIMG(memory);
}

void ZBitmap::LoadZIMGFile(const ZString& path) {
    ZFileStream file(path, kZFileRead);
    LoadZIMG(file);
}

void ZBitmap::AddRowDeltas(int32_t rows) {
    ToTrueColor();
    // A distance below 1 would address pixels before the first row.
    if (rows < 1 || rows >= GetHeight() || !GetPixels()) return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(GetPixels());
    const int64_t distance = (int64_t)rows * GetWidth() * 4;
    const int64_t count = ((int64_t)GetHeight() - rows) * GetWidth() * 4;
    for (int64_t i = 0; i < count; ++i)
        bytes[i + distance] = (uint8_t)(bytes[i + distance] + bytes[i] - 128);
    SetChanged();
}

void ZBitmap::ReadAlphaDeltas(int32_t rows, ZStream& stream) {
    ReadAlpha(stream);
    // A distance of 0 has no first block to decode against.
    if (rows < 1 || rows >= GetHeight() || !GetPixels()) return;
    for (int32_t y = rows; y < GetHeight(); ++y) {
        ZColor* row = GetRow(y);
        const ZColor* base = GetRow(y % rows);
        for (int32_t x = 0; x < GetWidth(); ++x)
            row[x].SetA((uint8_t)(row[x].A() + base[x].A() - 128));
    }
    SetChanged();
}
