// The image readers and the PNG writer against the same libraries driven
// directly into a plain buffer, on 2048 x 2048 pictures: LoadPNG against
// libpng's simplified reader, LoadJPEG against libjpeg's scanline loop,
// LoadTIFFFile against TIFFReadScanline (LZW, strips of 16 rows), LoadGIF
// against DGifSlurp, SavePNGFile against png_image_write_to_file. The
// pictures are made at start-up by the same libraries. As the peers decode
// into a buffer made once, ours decode into one bitmap again and again (the
// readers keep its storage when the size and form stay; LoadPNG clears it).

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"
// The JPEG encoder of the tests; also brings jpeglib.h.
#include "tests/graphics/ImageFileTestUtil.h"

namespace {

constexpr int kSide = 2048;
// The cast comes before the product, so the multiplication is done in 64 bits. The value is
// 4,194,304, which makes an RGB buffer of 12,582,912 bytes.
constexpr int64_t kPixels = (int64_t)kSide * kSide;
constexpr int kRepetitions = 5;

// A photograph-like RGB picture: smooth gradients, a few edges, a little noise.
const std::vector<uint8_t>& Rgb() {
    // Built once and shared: the PNG, JPEG and TIFF inputs, the GIF indices and the bitmap to save
    // are all derived from these bytes, three per pixel, rows packed from the top.
    static const std::vector<uint8_t> rgb = [] {
        std::vector<uint8_t> d((size_t)kPixels * 3);
        // The fixed start value makes the noise, and so the compressed sizes, the same on every
        // run. It must not be zero: the shifts and exclusive-ors below would then yield zero for
        // ever.
        uint32_t x = 2463534242u;
        for (int y = 0; y < kSide; ++y) {
            for (int i = 0; i < kSide; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                // x % 9 is 0 to 8, so the noise runs from -4 to 4.
                const int noise = (int)(x % 9) - 4;
                // Squares of 256 pixels alternate between 0 and 40 like a chessboard, giving sharp
                // edges in red and blue; green stays without them.
                const int edge = ((i / 256 + y / 256) & 1) ? 40 : 0;
                uint8_t* p = &d[((size_t)y * kSide + i) * 3];
                // Clamping is needed because the sum leaves the byte range: at i = 2047 red can
                // reach 255 + 40 + 4 = 299, and at i = 0 it can be -4. A bare cast would wrap
                // around.
                p[0] = (uint8_t)std::clamp(i / 8 + edge + noise, 0, 255);
                p[1] = (uint8_t)std::clamp(y / 8 + noise, 0, 255);
                p[2] = (uint8_t)std::clamp((i + y) / 16 + edge + noise, 0, 255);
            }
        }
        return d;
    }();
    return rgb;
}

// The same picture cut to 6 x 6 x 6 levels, as palette indices.
const std::vector<uint8_t>& Indices() {
    static const std::vector<uint8_t> indices = [] {
        std::vector<uint8_t> d((size_t)kPixels);
        const auto& rgb = Rgb();
        // Division by 43 maps 0 to 255 onto levels 0 to 5, so the largest index is 180 + 30 + 5 =
        // 215. For example (100, 200, 50) gives levels 2, 4, 1 and index 72 + 24 + 1 = 97. The
        // palette in GifBytes uses the same weights 36, 6 and 1.
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = (uint8_t)(36 * (rgb[i * 3] / 43) + 6 * (rgb[i * 3 + 1] / 43) + rgb[i * 3 + 2] / 43);
        return d;
    }();
    return indices;
}

// The folder is made on the first call and kept for the whole run, so the same name gives the same
// path in the benchmarks and in main's clean-up.
std::string TempPath(const char* name) {
    static const std::string folder = [] {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/image_bench.XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        return std::string(pattern);
    }();
    return folder + "/" + name;
}

const std::string& PngBytes() {
    static const std::string bytes = [] {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_RGB;
        png_alloc_size_t size = 0;
        // Called for the size alone, without an output buffer. The second call then writes into a
        // string of that size and sets size to the bytes written, to which the string is cut. A
        // row stride of 0 means tightly packed rows.
        png_image_write_get_memory_size(image, size, 0, Rgb().data(), 0, nullptr);
        std::string out(size, '\0');
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, Rgb().data(), 0, nullptr)) std::abort();
        out.resize(size);
        return out;
    }();
    return bytes;
}

const std::string& JpegBytes() {
    static const std::string bytes = MakeJpeg(kSide, kSide, Rgb());
    return bytes;
}

const std::string& TiffFile() {
    static const std::string path = [] {
        const std::string p = TempPath("picture.tif");
        TIFF* tif = TIFFOpen(p.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // 2048 rows in strips of 16 make 128 strips, each compressed on its own.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        // Rows go in from top to bottom, as compressed strips have to be written in sequence;
        // TIFFClose then flushes the last strip and the directory.
        for (int y = 0; y < kSide; ++y)
            TIFFWriteScanline(tif, const_cast<uint8_t*>(Rgb().data() + (size_t)y * kSide * 3), (uint32_t)y,
                              0);
        TIFFClose(tif);
        return p;
    }();
    return path;
}

// giflib's output callback: UserData is the string handed to EGifOpen. Returning the full count
// reports success; a smaller number would be taken as a write error.
int AppendToString(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<std::string*>(gif->UserData)->append((const char*)bytes, (size_t)count);
    return count;
}

const std::string& GifBytes() {
    static const std::string bytes = [] {
        std::string out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, AppendToString, &error);
        GifColorType colours[256] = {};
        // The inverse of the index formula, with levels 51 apart so that 0 to 5 span 0 to 255.
        // Index 97 gives 97 / 36 = 2, 16 % 6 = 4 and 97 % 6 = 1, so (102, 204, 51). Entries 216 to
        // 255 stay black and are not used by the picture.
        for (int i = 0; i < 216; ++i)
            colours[i] = GifColorType{(GifByteType)(i / 36 * 51), (GifByteType)(i / 6 % 6 * 51),
                                      (GifByteType)(i % 6 * 51)};
        // giflib accepts colour counts that are powers of two, hence 256 entries for 216 colours.
        // The encoder keeps its own copy of the map, so this one is freed separately below.
        ColorMapObject* map = GifMakeMapObject(256, colours);
        EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
        // The null map makes the image use the screen's palette. The screen description has to
        // come first, then the image description, then exactly kSide lines.
        EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
        for (int y = 0; y < kSide; ++y)
            EGifPutLine(gif, const_cast<GifPixelType*>(Indices().data() + (size_t)y * kSide), kSide);
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        return out;
    }();
    return bytes;
}

void OursPngRead(benchmark::State& state) {
    ZBitmap b;
    for (auto _ : state) {
        // A new stream for each pass, so that reading starts at the first byte again; the bitmap
        // outside the loop is the one that is reused.
        ZMemoryStream memory;
        memory.Attach(PngBytes().data(), (int64_t)PngBytes().size());
        b.LoadPNG(memory);
        benchmark::DoNotOptimize(b.GetPixels());
    }
}

void PeerPngRead(benchmark::State& state) {
    std::vector<uint8_t> out((size_t)kPixels * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // Reading the header fills in the size and the file's own format. The wanted format
        // therefore has to be set after this call and before png_image_finish_read, which converts
        // to it and releases the reader's state.
        png_image_begin_read_from_memory(&image, PngBytes().data(), PngBytes().size());
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void OursJpegRead(benchmark::State& state) {
    ZBitmap b;
    for (auto _ : state) {
        ZMemoryStream memory;
        memory.Attach(JpegBytes().data(), (int64_t)JpegBytes().size());
        b.LoadJPEG(memory);
        benchmark::DoNotOptimize(b.GetPixels());
    }
}

void PeerJpegRead(benchmark::State& state) {
    std::vector<uint8_t> out((size_t)kPixels * 3);
    for (auto _ : state) {
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        // The error handler must be in place before jpeg_create_decompress, which may already
        // report through it.
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, (const unsigned char*)JpegBytes().data(), JpegBytes().size());
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        // jpeg_read_scanlines advances output_scanline itself, so the row address is worked out
        // anew each time and the loop ends after the last row. jpeg_finish_decompress expects all
        // the rows to have been read.
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = out.data() + (size_t)d.output_scanline * kSide * 3;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(out.data());
    }
}

void OursTiffRead(benchmark::State& state) {
    // Converted once outside the loop, so the path conversion is not timed. Opening and reading
    // the file is part of both TIFF rows.
    const ZString path = ZString::FromUTF8(TiffFile());
    ZBitmap b;
    for (auto _ : state) {
        b.LoadTIFFFile(path);
        benchmark::DoNotOptimize(b.GetPixels());
    }
}

void PeerTiffRead(benchmark::State& state) {
    std::vector<uint8_t> out((size_t)kPixels * 3);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(TiffFile().c_str(), "r");
        // Rows are read in order: within an LZW strip a row can be decoded only after those before
        // it.
        for (int y = 0; y < kSide; ++y)
            TIFFReadScanline(tif, out.data() + (size_t)y * kSide * 3, (uint32_t)y, 0);
        TIFFClose(tif);
        benchmark::DoNotOptimize(out.data());
    }
}

void OursGifRead(benchmark::State& state) {
    ZBitmap b;
    for (auto _ : state) {
        ZMemoryStream memory;
        memory.Attach(GifBytes().data(), (int64_t)GifBytes().size());
        b.LoadGIF(memory);
        // The result is looked at through the palette indices, matching the peer, whose raster
        // also holds one index per pixel.
        benchmark::DoNotOptimize(b.GetIndices());
    }
}

// A read position in a string that it borrows; at starts at 0 and does not pass the string's size.
struct MemoryReader {
    const std::string* bytes;
    size_t at;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    // Near the end fewer bytes are delivered than asked for: with 10 left and 256 wanted it copies
    // 10 and returns 10, and after that 0. The subtraction cannot wrap, since at grows by no more
    // than what is left.
    const size_t n = std::min((size_t)count, r->bytes->size() - r->at);
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
    return (int)n;
}

void PeerGifRead(benchmark::State& state) {
    for (auto _ : state) {
        // giflib keeps the reader's address in UserData, so the reader has to outlive the gif; a
        // new one per pass starts again at offset 0.
        MemoryReader reader{&GifBytes(), 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
        DGifSlurp(gif);
        // Must come before DGifCloseFile, which frees the saved images and their rasters.
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
}

const ZBitmap& BitmapToSave() {
    static const ZBitmap bitmap = [] {
        ZBitmap b(ZSize{kSide, kSide});
        const auto& rgb = Rgb();
        // One index runs across the row ends, so this relies on the bitmap's rows lying one after
        // another without padding. The pixels are fully opaque.
        for (int64_t i = 0; i < kPixels; ++i)
            b.GetPixels()[i] = ZColor::FromARGB(255, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        return b;
    }();
    return bitmap;
}

void OursPngWrite(benchmark::State& state) {
    // The copy is made before the loop, so the timing covers saving alone. The file is written
    // anew at the same path on each pass.
    ZBitmap b = BitmapToSave();
    const ZString path = ZString::FromUTF8(TempPath("ours.png"));
    for (auto _ : state)
        b.SavePNGFile(path);
}

void PeerPngWrite(benchmark::State& state) {
    const ZBitmap& b = BitmapToSave();
    const std::string path = TempPath("peer.png");
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        // Names the byte order of the bitmap's pixels in memory, blue first, so that the writer
        // can take them straight from GetPixels.
        image.format = PNG_FORMAT_BGRA;
        png_image_write_to_file(&image, path.c_str(), 0, b.GetPixels(), 0, nullptr);
    }
}

// libpng's own writer at the level ours uses (9), rows handed over as ours
// are, for the share of the difference that is the level alone.
void PeerPngWriteLevel9(benchmark::State& state) {
    const ZBitmap& b = BitmapToSave();
    const std::string path = TempPath("peer9.png");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        // The level and the header fields have to be set before png_write_info, which writes the
        // header out.
        png_set_compression_level(png, 9);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // PNG stores red first while the bitmap holds blue first; libpng swaps the two as each row
        // is written.
        png_set_bgr(png);
        png_write_info(png, info);
        for (int y = 0; y < kSide; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(b.GetRow(y)));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
}

// The function names become the benchmark names, and main looks them up as "Ours" or "Peer"
// followed by the kind. Renaming a function here without changing main's list would lose its
// result.
BENCHMARK(OursPngRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerPngRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(OursJpegRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerJpegRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(OursTiffRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerTiffRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(OursGifRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerGifRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(OursPngWrite)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerPngWrite)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeerPngWriteLevel9)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    // These are built on first use, so asking for them here keeps encoding the inputs out of the
    // first timed pass of whichever row would need them.
    PngBytes();
    JpegBytes();
    TiffFile();
    GifBytes();
    BitmapToSave();
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    for (const char* kind : {"PngRead", "JpegRead", "TiffRead", "GifRead", "PngWrite"}) {
        const double ours = reporter.Best(std::string("Ours") + kind);
        const double peer = reporter.Best(std::string("Peer") + kind);
        std::printf("%s: ours %.1f ms, library alone %.1f ms\n", kind, ours * 1e3, peer * 1e3);
        // Library time over our time, so higher is better: 45 ms against our 50 ms gives 0.9,
        // which allows ours about 1.11 times the library's time. Without a time of ours the ratio
        // prints as 0.
        std::printf("RATIO image_%s %.3f (target 0.9)\n", kind, ours > 0 ? peer / ours : 0.0);
    }
    // Dividing by the same time of ours as the PngWrite ratio does, this shows how the comparison
    // changes once both sides compress at level 9.
    const double level9 = reporter.Best("PeerPngWriteLevel9");
    std::printf("PngWrite: libpng at level 9 %.1f ms\n", level9 * 1e3);
    std::printf("RATIO image_PngWrite_level9 %.3f (same level, no target)\n",
                reporter.Best("OursPngWrite") > 0 ? level9 / reporter.Best("OursPngWrite") : 0.0);
    // The files go first because rmdir removes empty folders only. A name that was not written in
    // this run merely makes std::remove fail, and that result is ignored.
    for (const char* name : {"picture.tif", "ours.png", "peer.png", "peer9.png"})
        std::remove(TempPath(name).c_str());
    rmdir(TempPath("").c_str());
    return 0;
}
