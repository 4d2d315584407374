// The image codecs beside PNG and ZIMG over arbitrary bytes. The first byte
// picks the reader: its low three bits 0 plain JPEG, 1 TIFF (which reads only
// files, so the rest goes to a temporary file), 2 GIF, 3 TGA kept paletted,
// 4 TGA with colour maps expanded, 5 to 7 LoadImageFile on a temporary file
// whose extension the upper bits choose; the rest is the image. Inputs that
// declare huge images are skipped as in image_reader_fuzz; LoadImageFile
// may end in any reader, so there every check counts.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/ZException.h"
#include "fuzz/ImageFuzz.h"
#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"

namespace {

const char* const kExtensions[] = {"png", "zimg", "jpg", "gif", "tif", "tga", ""};

std::string& TempFolder() {
    static std::string folder;
    return folder;
}

void RemoveTempFolder() {
    for (const char* ext : kExtensions)
        std::remove((TempFolder() + "/image." + ext).c_str());
    std::remove((TempFolder() + "/image").c_str());
    rmdir(TempFolder().c_str());
}

// Writes the bytes to image.<extension> in a folder of this process.
std::string WriteTempFile(const uint8_t* data, size_t size, const char* extension) {
    if (TempFolder().empty()) {
        char pattern[] = "/tmp/image_file_fuzz.XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        TempFolder() = pattern;
        std::atexit(RemoveTempFolder);
    }
    std::string path = TempFolder() + "/image";
    if (*extension) path = path + "." + extension;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

bool DeclaresLargeImage(int reader, const uint8_t* p, size_t n) {
    using namespace imagefuzz;
    switch (reader) {
    case 0:
        return DeclaresLargeJpeg(p, n);
    case 1:
        return DeclaresLargeTiff(p, n);
    case 2:
        return DeclaresLargeGif(p, n);
    case 3:
    case 4:
        return DeclaresLargeTga(p, n);
    default:
        return DeclaresLargeJpeg(p, n) || DeclaresLargeTiff(p, n) || DeclaresLargeGif(p, n) ||
               DeclaresLargeTga(p, n) || DeclaresLargePng(p, n) || DeclaresLargeZimg(p, n);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int reader = data[0] & 7;
    const uint8_t* image = data + 1;
    const size_t length = size - 1;
    if (DeclaresLargeImage(reader, image, length)) return 0;
    ZBitmap bitmap;
    ZMemoryStream stream;
    stream.Attach(image, (int64_t)length);
    try {
        switch (reader) {
        case 0:
            bitmap.LoadJPEG(stream);
            break;
        case 1:
            bitmap.LoadTIFFFile(ZString::FromUTF8(WriteTempFile(image, length, "tif")));
            break;
        case 2:
            bitmap.LoadGIF(stream);
            break;
        case 3:
        case 4:
            bitmap.LoadTGA(stream, reader == 4);
            break;
        default: {
            const char* extension = kExtensions[(data[0] >> 3) % 7];
            bitmap.LoadImageFile(ZString::FromUTF8(WriteTempFile(image, length, extension)));
            break;
        }
        }
    } catch (const ZException&) {
        // Damaged input is reported, never read on.
    }
    imagefuzz::TouchAllPixels(bitmap);
    return 0;
}
