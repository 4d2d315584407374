#pragma once
// The icons of files and folders for the file selector, and the built-in
// pictures behind them: 32 x 32 ZIMG images stored in the program, drawn at
// half their pixel size (pixel-density factor 2). They live with the
// graphics because they make bitmaps; the file layer below knows nothing of
// them.

#include <cstdint>

class ZBitmap;
class ZString;

enum class ZFileIconKind : int32_t {
    Profile,   // the user's profile folder
    Documents, // the documents folder
    Downloads, // the downloads folder
    Desktop,   // the desktop folder
    Folder,    // any other folder
    Audio,     // a file of the audio file filter
    Image,     // a file of the image file filter
    Text,      // a file of the text file filter
    File,      // any other file
    Count
};

struct ZStoredImage {
    const uint8_t* data;
    int32_t size;
};

// The ZIMG bytes of a built-in picture.
ZStoredImage GetFileIconImage(ZFileIconKind kind);
// Its bitmap, read on first use and kept for the whole run; a damaged
// stored image throws to the caller.
ZBitmap* GetFileIconBitmap(ZFileIconKind kind);

// The icon of a file or folder for the file selector, kept for the whole run
// (never freed by the caller): a folder's ".directoryicon" PNG, found in it
// or in the nearest folder above that has one (null when that file cannot be
// read), else a built-in picture chosen by the special folder or by the
// file's extension. Safe from any thread: the caches are locked.
ZBitmap* GetFileIcon(const ZString& path);
// The same for an entry whose kind the caller already knows from its
// listing: a file's icon then needs no look at the disk, and only the
// extension of its path (or bare name) counts.
ZBitmap* GetFileIcon(const ZString& path, bool folder);
