#pragma once
// ZImageSource: one entry of the program's table of named images. Its bitmap
// is loaded on first use from another entry, from a stored ZIMG image or
// from a ZIMG file, then optionally has its transparent pixels filled and is
// colorized.

#include <cstdint>

#include "base/ZString.h"
#include "graphics/ZBitmap.h"

class ZImageSource {
public:
    ZImageSource() = default;
    ZImageSource(const ZImageSource&) = delete;
    ZImageSource& operator=(const ZImageSource&) = delete;

    // The bitmap, loaded on the first call. A load is tried once: a failure
    // throws "Error loading image from a copy.", "Error loading image from a
    // data storage." or "Error loading image {path}.", and later calls return
    // the bitmap as the failed load left it.
    ZBitmap& GetBitmap();
    bool IsLoaded() const { return loaded; }

    ZImageSource* copyOf = nullptr;   // not owned; taken first when set
    ZString path;                     // read as ZIMG whatever its extension
    const void* storedData = nullptr; // a ZIMG image, not owned; before the path
    int32_t storedSize = 0;
    ZColorizeSettings colorize;   // applied after every successful load
    bool fillTransparent = false; // FillTransparentColors before colorizing

private:
    void Load();

    bool loaded = false;
    ZBitmap bitmap;
};
