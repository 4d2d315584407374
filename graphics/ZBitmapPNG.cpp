// PNG images through libpng. libpng reports its failures by a long jump, so
// the frames between the jump point and libpng hold no objects with
// destructors, and nothing of ours throws through libpng's frames: the read
// callback turns a stream failure into a library error instead.

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "io/ZFileStream.h"

namespace {

constexpr char kPngError[] = "Error loading a PNG file.";

void ReadFromStream(png_structp png, png_bytep data, png_size_t length) {
    ZStream* stream = static_cast<ZStream*>(png_get_io_ptr(png));
    int64_t got = -1;
    try {
        got = stream->Read(data, (int64_t)length);
    } catch (...) {
        got = -1;
    }
    if (got != (int64_t)length) png_error(png, "read error");
}

// A failure reaches the caller as the loader's exception; libpng's own
// handlers would print it on stderr first, a line per unreadable picture.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

// Owns the two library structures.
class PngReadState {
public:
    PngReadState() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
        if (!png) throw ZException(ZString("Could not initialize libpng."));
        info = png_create_info_struct(png);
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            throw ZException(ZString("Could not initialize libpng info structure."));
        }
    }
    ~PngReadState() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReadState(const PngReadState&) = delete;
    PngReadState& operator=(const PngReadState&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

enum class PngResult { Done, LibraryError, BadPalette, BadRowSize };

// Everything that may end in a long jump. Only trivially destructible
// locals live here; ZBitmap calls that throw (a size beyond the bitmap
// limit) run outside libpng's frames and unwind normally.
PngResult ReadPng(png_structp png, png_infop info, ZStream& stream, ZBitmap& bitmap) {
    if (setjmp(png_jmpbuf(png))) return PngResult::LibraryError;
    png_set_read_fn(png, &stream, ReadFromStream);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    const bool paletted = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE;
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Palette images of 1, 2 or 4 bits: one index a byte, as the bitmap keeps them.
    if (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth < 8) png_set_packing(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (!paletted) {
        // Grey with alpha goes the 32-bit way as grey copied into R, G and B.
        if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (colorType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        // Rows come out in the bitmap's memory order B, G, R, A.
        png_set_bgr(png);
    }
    // Interlaced images are read pass by pass into their final rows.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows are written straight into the bitmap: they must fit exactly.
    if (png_get_rowbytes(png, info) != (png_size_t)width * (paletted ? 1 : 4)) return PngResult::BadRowSize;

    if (paletted) {
        ZColor palette[256];
        for (ZColor& c : palette)
            c = ZColor(0xFFFFFFFFu);
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp entries = nullptr;
            int count = 0;
            if (png_get_PLTE(png, info, &entries, &count) & PNG_INFO_PLTE) {
                if (count > 256) return PngResult::BadPalette;
                for (int i = 0; i < count; ++i)
                    palette[i] = ZColor::FromARGB(255, entries[i].red, entries[i].green, entries[i].blue);
            }
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) & PNG_INFO_tRNS) {
                for (int i = 0; i < alphaCount && i < 256 && alphas; ++i)
                    palette[i].SetA(alphas[i]);
            }
        } else {
            for (int i = 0; i < 256; ++i)
                palette[i] = ZColor::FromARGB(255, (uint8_t)i, (uint8_t)i, (uint8_t)i);
        }
        bitmap.SetSizePaletted(ZSize{(int32_t)width, (int32_t)height}, palette);
    } else {
        bitmap.SetSize(ZSize{(int32_t)width, (int32_t)height});
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = bitmap.IsPaletted() ? bitmap.GetIndices() + (size_t)y * width
                                                : (png_bytep)bitmap.GetRow((int32_t)y);
            png_read_rows(png, &row, nullptr, 1);
        }
    }
    return PngResult::Done;
}

} // namespace

void ZBitmap::LoadPNG(ZStream& stream) {
    Clear();
    PngReadState state;
    // Bitmap sizes are int32; libpng's own limit (a million pixels a side)
    // keeps the header's values below that, and SetSize refuses a total
    // beyond the bitmap limit before anything is allocated.
    switch (ReadPng(state.png, state.info, stream, *this)) {
    case PngResult::Done:
        break;
    case PngResult::BadPalette:
        throw ZException(ZString("Error loading PNG palette."));
    case PngResult::LibraryError:
    case PngResult::BadRowSize:
        throw ZException(ZString(kPngError));
    }
    ResetClipRect();
    SetChanged();
}

void ZBitmap::LoadPNGFile(const ZString& path) {
    ZFileStream file(path, kZFileRead);
    LoadPNG(file);
}
