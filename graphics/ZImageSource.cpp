#include "graphics/ZImageSource.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"

void ZImageSource::Load() {
    if (copyOf) {
        const ZBitmap& source = copyOf->GetBitmap();
        bitmap.Clear();
        bitmap.CopyFrom(source);
    } else if (storedData) {
        bitmap.LoadZIMG(storedData, storedSize);
    } else {
        bitmap.LoadZIMGFile(path);
    }
    if (fillTransparent) bitmap.FillTransparentColors();
    bitmap.Colorize(colorize);
}

ZBitmap& ZImageSource::GetBitmap() {
    if (loaded) return bitmap;
    // Marked first: a failed load is not tried again, and a source that is
    // (through others) its own copy ends instead of recursing.
    loaded = true;
    try {
        Load();
    } catch (const ZException&) {
        if (copyOf) throw ZException(ZString("Error loading image from a copy."));
        if (storedData) throw ZException(ZString("Error loading image from a data storage."));
        throw ZException(ZFormatter(ZString("Error loading image {0}.")).Arg(path));
    }
    return bitmap;
}
