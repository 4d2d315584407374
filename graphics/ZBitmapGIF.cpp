// The first image of a GIF file through giflib, as a paletted bitmap with
// the screen colour map (the image's own map, its place on the screen and
// every extension, transparency included, are not used). giflib reports
// failures by its results; the read procedure turns a stream failure into a
// short read, so no exception passes through giflib's frames.

#include <gif_lib.h>

#include <cstring>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "io/ZFileStream.h"

namespace {

int ReadGifData(GifFileType* gif, GifByteType* buffer, int count) {
    try {
        return (int)static_cast<ZStream*>(gif->UserData)->Read(buffer, count);
    } catch (...) {
        return 0;
    }
}

// Owns the decoder.
struct GifHandle {
    GifFileType* gif = nullptr;
    ~GifHandle() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

[[noreturn]] void ThrowGifError(const ZString& message) {
    throw ZException(message);
}

// Steps over the records before the first image's descriptor.
void SkipToImage(GifFileType* gif) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) ThrowGifError("Error loading GIF image.");
        if (type == IMAGE_DESC_RECORD_TYPE) return;
        if (type == TERMINATE_RECORD_TYPE) ThrowGifError("No images found in the GIF file.");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) ThrowGifError("Error loading GIF image.");
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) ThrowGifError("Error loading GIF image.");
            }
        }
    }
}

void ReadPalette(const GifFileType* gif, ZColor palette[256]) {
    const ColorMapObject* map = gif->SColorMap;
    if (!map || !map->Colors) {
        BuildWebSafePalette(palette);
        return;
    }
    for (int i = 0; i < 256; ++i)
        palette[i] = ZColor(0xFFFFFFFFu);
    const int count = map->ColorCount < 256 ? map->ColorCount : 256;
    for (int i = 0; i < count; ++i)
        palette[i] = ZColor::FromARGB(255, map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
}

} // namespace

void ZBitmap::LoadGIF(ZStream& stream) {
    GifHandle handle;
    int error = 0;
    handle.gif = DGifOpen(&stream, ReadGifData, &error);
    if (!handle.gif) ThrowGifError("Error initiating GIF input.");
    ZColor palette[256];
    ReadPalette(handle.gif, palette);
    SkipToImage(handle.gif);
    if (DGifGetImageDesc(handle.gif) == GIF_ERROR) ThrowGifError("Error loading GIF image.");
    const GifImageDesc& desc = handle.gif->Image;
    const ZSize size{desc.Width, desc.Height};
    SetSizePaletted(size, palette);
    if (IsEmpty()) return;
    // A bitmap of this size and form keeps its old palette.
    std::memcpy(GetPalette(), palette, sizeof palette);
    static constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
    static constexpr int32_t kPassStep[4] = {8, 8, 4, 2};
    const int32_t passes = desc.Interlace ? 4 : 1;
    for (int32_t pass = 0; pass < passes; ++pass) {
        const int32_t start = desc.Interlace ? kPassStart[pass] : 0;
        const int32_t step = desc.Interlace ? kPassStep[pass] : 1;
        for (int32_t y = start; y < size.height; y += step) {
            if (DGifGetLine(handle.gif, GetIndices() + (int64_t)y * size.width, size.width) == GIF_ERROR)
                ThrowGifError("Error loading GIF image data.");
        }
    }
    ResetClipRect();
    SetChanged();
}

void ZBitmap::LoadGIFFile(const ZString& path) {
    ZFileStream file(path, kZFileRead);
    LoadGIF(file);
}
