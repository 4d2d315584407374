#pragma once
// The font rasteriser's library, open from the first ZModule to the last.
// Faces are opened and closed only through the two functions below, which
// serialise those calls on the one library handle.

#include <cstdint>

#include "io/ZModule.h"

struct FT_FaceRec_;

// Counts a user; the first opens the library.
void InitFontLibrary();
// Gives a use back; the last empties the system font list and the shared
// faces and closes the library.
void DoneFontLibrary();
bool IsFontLibraryOpen();

// What ZModule calls at its start and end; the program installs it with
// SetFontLibraryService.
ZFontLibraryService& GetFontLibraryService();

// A face of the bytes (face index 0), which must outlive it; null and the
// rasteriser's error code when it cannot be opened (also without a library).
FT_FaceRec_* OpenFontFace(const uint8_t* data, int64_t size, int32_t& error);
void CloseFontFace(FT_FaceRec_* face);
