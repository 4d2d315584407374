// Image files read by their extension, with TGA as the reader of last resort.

#include <new>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "graphics/ZBitmap.h"
#include "io/ZFileStream.h"

namespace {

bool IsExtension(const ZString& extension, const ZString& name) {
    return extension.CompareNoCase(name) == 0;
}

} // namespace

void ZBitmap::LoadJPEGFile(const ZString& path) {
    ZFileStream file(path, kZFileRead);
    LoadJPEG(file);
}

void ZBitmap::LoadImageFile(const ZString& path) {
    SetChanged();
    const ZString extension = GetFileExtension(path);
    bool triedTga = false;
    // An image too large for memory fails like any other unreadable file.
    try {
        if (IsExtension(extension, "png")) {
            LoadPNGFile(path);
        } else if (IsExtension(extension, "zimg")) {
            LoadZIMGFile(path);
        } else if (IsExtension(extension, "jpg") || IsExtension(extension, "jpeg")) {
            LoadJPEGFile(path);
        } else if (IsExtension(extension, "gif")) {
            LoadGIFFile(path);
        } else if (IsExtension(extension, "tif") || IsExtension(extension, "tiff")) {
            LoadTIFFFile(path);
        } else {
            triedTga = true;
            LoadTGAFile(path, false);
        }
        return;
    } catch (const ZException&) {
    } catch (const std::bad_alloc&) {
    }
    // A file misnamed may still be a TGA image; the first reader's failure
    // says nothing more than the message below.
    if (!triedTga) {
        try {
            LoadTGAFile(path, false);
            return;
        } catch (const ZException&) {
        } catch (const std::bad_alloc&) {
        }
    }
    throw ZException(ZFormatter(ZString("Could not load image \"{0}\".")).Arg(path));
}
