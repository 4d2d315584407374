#pragma once
// The built-in pictures of ZFile::GetFileIcon (declared in io/ZFile.h,
// defined in ZFileIcon.cpp): 32 x 32 ZIMG images stored in the program,
// drawn at half their pixel size (pixel-density factor 2).

#include <cstdint>

class ZBitmap;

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
