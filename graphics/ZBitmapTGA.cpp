// TGA images, read by our own code. An 18-byte little-endian header (ID
// length, colour map type, image type, colour map start, length and entry
// size, origin, width, height, pixel depth, descriptor), the ID bytes, the
// colour map, then the pixels: one index a pixel in a colour-mapped image,
// else grey (8), 5-5-5 with one attribute bit (16), B, G, R (24) or B, G, R,
// A (32). Bit 3 of the image type asks for run-length packets, which run on
// across rows; bit 5 of the descriptor says the first stored row is the top.

#include <algorithm>
#include <cstring>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "io/ZFileStream.h"
#include "io/ZResourceLibrary.h"

namespace {

struct TgaHeader {
    uint8_t idLength;
    uint8_t mapType;
    uint8_t imageType;
    uint16_t mapLength;
    uint8_t mapEntrySize;
    uint16_t width;
    uint16_t height;
    uint8_t depth;
    uint8_t descriptor;

    bool IsRunLength() const { return (imageType & 8) != 0; }
    int64_t PixelCount() const { return (int64_t)width * height; }
};

constexpr int kHeaderSize = 18;

uint16_t Word(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}

TgaHeader ReadHeader(ZStream& stream) {
    uint8_t h[kHeaderSize];
    if (stream.Read(h, kHeaderSize) != kHeaderSize)
        throw ZException(ZString("Invalid file contents. No TGA header present."), kZErrData);
    return TgaHeader{h[0], h[1], h[2], Word(h + 5), h[7], Word(h + 12), Word(h + 14), h[16], h[17]};
}

[[noreturn]] void ThrowCorrupt() {
    throw ZException(ZString("TGA image file is corrupt."));
}

void ReadExactly(ZStream& stream, void* buffer, int64_t count) {
    if (stream.Read(buffer, count) != count) ThrowStreamReadError();
}

// The bitmap pixel of one stored value of a map-less image.
ZColor ConvertPixel(const uint8_t* p, int depth) {
    switch (depth) {
    case 8:
        return ZColor::FromARGB(255, p[0], p[0], p[0]);
    case 16: {
        const uint32_t w = Word(p);
        return ZColor::FromARGB((w & 0x8000) ? 128 : 0, (uint8_t)(((w >> 10) & 0x1F) * 8),
                                (uint8_t)(((w >> 5) & 0x1F) * 8), (uint8_t)((w & 0x1F) * 8));
    }
    case 24:
        return ZColor::FromARGB(255, p[2], p[1], p[0]);
    default:
        return ZColor::FromARGB(p[3], p[2], p[1], p[0]);
    }
}

// Decodes run-length packets until `total` values are stored: put(i, value)
// stores value i. Packets that reach past the last value are cut there. A
// short read of a raw packet's values throws "TGA image file is corrupt."
// when rawShortIsCorrupt, else the stream's read error, as every other
// short read does.
template <class Put>
void ReadPackets(ZStream& stream, int64_t total, int bytes, bool rawShortIsCorrupt, Put&& put) {
    uint8_t values[128 * 4];
    for (int64_t i = 0; i < total;) {
        uint8_t h = 0;
        ReadExactly(stream, &h, 1);
        const int64_t n = std::min<int64_t>((h & 0x7F) + 1, total - i);
        if (h & 0x80) {
            ReadExactly(stream, values, bytes);
            for (int64_t k = 0; k < n; ++k)
                put(i++, values);
        } else {
            if (stream.Read(values, n * bytes) != n * bytes) {
                if (rawShortIsCorrupt) ThrowCorrupt();
                ThrowStreamReadError();
            }
            for (int64_t k = 0; k < n; ++k)
                put(i++, values + k * bytes);
        }
    }
}

// Reads `total` plain values in pieces of at most 4096 bytes; the whole
// values of a short piece are stored before the failure is thrown.
template <class Put>
void ReadPlain(ZStream& stream, int64_t total, int bytes, bool shortIsCorrupt, Put&& put) {
    uint8_t buffer[4096];
    const int64_t perPiece = (int64_t)sizeof buffer / bytes;
    for (int64_t i = 0; i < total;) {
        const int64_t n = std::min(perPiece, total - i);
        const int64_t got = std::max<int64_t>(stream.Read(buffer, n * bytes), 0);
        for (int64_t k = 0; k < got / bytes; ++k)
            put(i + k, buffer + k * bytes);
        if (got != n * bytes) {
            if (shortIsCorrupt) ThrowCorrupt();
            ThrowStreamReadError();
        }
        i += n;
    }
}

} // namespace

void ZBitmap::LoadTGA(ZStream& stream, bool trueColor) {
    Clear();
    const TgaHeader header = ReadHeader(stream);
    if (header.idLength) stream.Seek(header.idLength, kZSeekCurrent);
    const ZSize size{header.width, header.height};
    const int64_t total = header.PixelCount();
    if (header.mapType != 0) {
        // Only entries of 24 and 32 bits are read; the pixels of a map of
        // any other size would be read from inside the map.
        if (header.mapLength > 256 || (header.mapEntrySize != 24 && header.mapEntrySize != 32))
            throw ZException(ZString("Invalid file contents. Invalid TGA header."), kZErrData);
        if (total == 0) return;
        ZColor palette[256];
        for (ZColor& c : palette)
            c = ZColor(0xFFFFFFFFu);
        const int entryBytes = header.mapEntrySize / 8;
        uint8_t map[256 * 4];
        ReadExactly(stream, map, (int64_t)header.mapLength * entryBytes);
        for (int i = 0; i < header.mapLength; ++i) {
            const uint8_t* e = map + i * entryBytes;
            palette[i] = ZColor::FromARGB(entryBytes == 4 ? e[3] : 255, e[2], e[1], e[0]);
        }
        if (trueColor) {
            SetSize(size);
            ZColor* out = GetPixels();
            auto put = [&](int64_t i, const uint8_t* v) { out[i] = palette[*v]; };
            if (header.IsRunLength())
                ReadPackets(stream, total, 1, false, put);
            else
                ReadPlain(stream, total, 1, true, put);
        } else {
            SetSizePaletted(size, palette);
            // A bitmap of this size and form keeps its old palette.
            std::memcpy(GetPalette(), palette, sizeof palette);
            uint8_t* out = GetIndices();
            if (header.IsRunLength())
                ReadPackets(stream, total, 1, true, [&](int64_t i, const uint8_t* v) { out[i] = *v; });
            else if (stream.Read(out, total) != total)
                ThrowCorrupt();
        }
    } else {
        if (total == 0) return;
        SetSize(size);
        ZColor* out = GetPixels();
        const int depth = header.depth;
        if (depth == 8 || depth == 16 || depth == 24 || depth == 32) {
            const int bytes = depth / 8;
            auto put = [&](int64_t i, const uint8_t* v) { out[i] = ConvertPixel(v, depth); };
            if (header.IsRunLength())
                ReadPackets(stream, total, bytes, false, put);
            else if (depth != 32)
                ReadPlain(stream, total, bytes, false, put);
            else if (stream.Read(out, total * 4) != total * 4)
                ThrowCorrupt();
        }
        // Other depths keep the white that SetSize filled in.
    }
    if (!(header.descriptor & 0x20)) FlipVertical();
    ResetClipRect();
    SetChanged();
}

void ZBitmap::LoadTGAFile(const ZString& path, bool trueColor) {
    ZFileStream file(path, kZFileRead);
    LoadTGA(file, trueColor);
}

void ZBitmap::LoadTGAResource(ZResource& resource, bool trueColor) {
    LoadTGA(resource.GetStream(), trueColor);
}
