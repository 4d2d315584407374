// The image readers over arbitrary bytes: the first byte picks ZIMG (even) or
// PNG (odd); the rest is the image. Inputs whose header asks for more than a
// few million pixels are skipped: the readers allocate the bitmap before the
// pixel data arrives, which is sound but only slows the search. A ZIMG image
// of type 1 takes the size its JPEG declares, so there any JPEG frame header
// in the input counts too.

#include <cstddef>
#include <cstdint>

#include "base/ZException.h"
#include "fuzz/ImageFuzz.h"
#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool png = data[0] & 1;
    const uint8_t* image = data + 1;
    const size_t length = size - 1;
    if (png ? imagefuzz::DeclaresLargePng(image, length) : imagefuzz::DeclaresLargeZimg(image, length))
        return 0;
    ZBitmap bitmap;
    try {
        if (png) {
            ZMemoryStream stream;
            stream.Attach(image, (int64_t)length);
            bitmap.LoadPNG(stream);
        } else {
            bitmap.LoadZIMG(image, (int64_t)length);
        }
    } catch (const ZException&) {
        // Damaged input is reported, never read on.
    }
    imagefuzz::TouchAllPixels(bitmap);
    return 0;
}
