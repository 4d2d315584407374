// The font rasteriser's library handle and its lifetime by module count.

#include "graphics/ZFontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "graphics/ZFont.h"
#include "graphics/ZSystemFonts.h"

namespace {

// Keeps one rasteriser library open while it has users, and passes the opening and closing of
// faces through one mutex. InitFontLibrary and DoneFontLibrary count the users, directly or
// through the service object; OpenFontFace works only between the first and the last. Closing runs
// in order: system font list, shared faces, then the library.
struct FontLibrary {
    std::mutex lock;             // guards the fields and every face opened or closed
    int32_t users = 0;           // guarded by lock
    FT_Library handle = nullptr; // guarded by lock
};

FontLibrary& Library() {
    static FontLibrary library;
    return library;
}

class FontLibraryService : public ZFontLibraryService {
public:
    void AcquireFontLibrary() override { InitFontLibrary(); }
    void ReleaseFontLibrary() override { DoneFontLibrary(); }
};

} // namespace

void InitFontLibrary() {
    FontLibrary& library = Library();
    std::lock_guard guard(library.lock);
    // A failed start still counts the user; the null handle makes OpenFontFace report an error.
    if (library.users++ == 0 && FT_Init_FreeType(&library.handle) != 0) library.handle = nullptr;
}

void DoneFontLibrary() {
    FontLibrary& library = Library();
    {
        std::lock_guard guard(library.lock);
        if (library.users <= 0 || --library.users > 0) return;
    }
    // The mutex is released by now because destroying faces calls CloseFontFace, which locks it
    // again; holding it here would deadlock.
    ResetSystemFonts();
    ZFontFace::DestroySharedFaces();
    std::lock_guard guard(library.lock);
    // A module made while the faces were destroyed keeps the library.
    if (library.users == 0 && library.handle) {
        FT_Done_FreeType(library.handle);
        library.handle = nullptr;
    }
}

bool IsFontLibraryOpen() {
    FontLibrary& library = Library();
    std::lock_guard guard(library.lock);
    return library.handle != nullptr;
}

ZFontLibraryService& GetFontLibraryService() {
    static FontLibraryService service;
    return service;
}

FT_FaceRec_* OpenFontFace(const uint8_t* data, int64_t size, int32_t& error) {
    FontLibrary& library = Library();
    std::lock_guard guard(library.lock);
    if (!library.handle) {
        error = FT_Err_Invalid_Library_Handle;
        return nullptr;
    }
    FT_Face face = nullptr;
    // The rasteriser does not copy the bytes, so ZFontFace holds them in fontData until the face
    // is closed.
    error = FT_New_Memory_Face(library.handle, data, (FT_Long)size, 0, &face);
    return error == 0 ? face : nullptr;
}

void CloseFontFace(FT_FaceRec_* face) {
    if (!face) return;
    FontLibrary& library = Library();
    std::lock_guard guard(library.lock);
    FT_Done_Face(face);
}
