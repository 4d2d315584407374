// Writes a bitmap as PNG through libpng: a paletted bitmap as a palette
// image, every other one as 8-bit RGBA. As in the reader, libpng's failures
// come back by a long jump into a frame that holds nothing with a destructor,
// and the stream callbacks keep a stream's exception instead of throwing it
// through libpng's frames; it is thrown again once libpng has returned.

#include <png.h>

#include <csetjmp>
#include <exception>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "io/ZFileStream.h"

namespace {

struct PngSink {
    ZStream* stream;
    std::exception_ptr failure;
};

void WriteToStream(png_structp png, png_bytep data, png_size_t length) {
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        sink->stream->Write(data, (int64_t)length);
    } catch (...) {
        sink->failure = std::current_exception();
        failed = true;
    }
    if (failed) png_error(png, "write error");
}

void FlushStream(png_structp png) {
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        sink->stream->Flush();
    } catch (...) {
        sink->failure = std::current_exception();
        failed = true;
    }
    if (failed) png_error(png, "flush error");
}

// Owns the two library structures.
class PngWriteState {
public:
    PngWriteState() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png) throw ZException(ZString("Could not initialize libpng."));
        info = png_create_info_struct(png);
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            throw ZException(ZString("Could not initialize libpng info structure."));
        }
    }
    ~PngWriteState() { png_destroy_write_struct(&png, &info); }
    PngWriteState(const PngWriteState&) = delete;
    PngWriteState& operator=(const PngWriteState&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Everything that may end in a long jump; only trivially destructible locals.
bool WritePng(png_structp png, png_infop info, PngSink& sink, const ZBitmap& bitmap) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &sink, WriteToStream, FlushStream);
    png_set_compression_level(png, 9);
    const png_uint_32 width = (png_uint_32)bitmap.GetWidth();
    const png_uint_32 height = (png_uint_32)bitmap.GetHeight();
    const bool paletted = bitmap.IsPaletted();
    png_set_IHDR(png, info, width, height, 8, paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletted) {
        const ZColor* palette = bitmap.GetPalette();
        png_color entries[256];
        png_byte alphas[256];
        bool opaque = true;
        for (int i = 0; i < 256; ++i) {
            entries[i] = png_color{palette[i].R(), palette[i].G(), palette[i].B()};
            alphas[i] = palette[i].A();
            opaque = opaque && alphas[i] == 255;
        }
        png_set_PLTE(png, info, entries, 256);
        if (!opaque) png_set_tRNS(png, info, alphas, 256, nullptr);
    } else {
        // Rows go out from memory order B, G, R, A as R, G, B, A.
        png_set_bgr(png);
    }
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_const_bytep row = paletted ? bitmap.GetIndices() + (size_t)y * width
                                       : reinterpret_cast<png_const_bytep>(bitmap.GetRow((int32_t)y));
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

void ZBitmap::SavePNG(ZStream& stream) {
    if (GetWidth() < 1 || GetHeight() < 1) throw ZException(ZString("Empty image cannot be saved to PNG."));
    PngWriteState state;
    PngSink sink{&stream, nullptr};
    if (!WritePng(state.png, state.info, sink, *this)) {
        // A failing stream says best what went wrong.
        if (sink.failure) std::rethrow_exception(sink.failure);
        throw ZException(ZString("Error loading a PNG file."));
    }
}

void ZBitmap::SavePNGFile(const ZString& path) {
    ZFileStream file(path, kZFileWrite | kZFileCreate);
    SavePNG(file);
    file.Close();
}
