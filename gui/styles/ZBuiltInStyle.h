#pragma once
// The program's built-in style: the resource library that holds the default
// style "zstyle" (packed at build time from resources/style by
// tools/stylepack), the built-in icon and cursor images, and the masks of
// the on-screen keyboard. The data is compiled in; nothing is read at run
// time.

#include <cstdint>

#include "gui/styles/ZTexturedStyleBase.h"

struct ZBuiltInBlock {
    const uint8_t* data;
    int64_t size;
};

// The built-in resource library in the small library layout: a "solution"
// root whose one resource "zstyle" is the default style's library.
ZBuiltInBlock GetBuiltInResourceLibrary();
// The icon tables (16 and 32 pixels) and the 16 cursor images.
const ZStyleImageTables& GetBuiltInStyleImageTables();

// The masks of the on-screen keyboard: its key (19 x 11), Enter (24 x 12)
// and Backspace (20 x 5).
enum class ZBuiltInMask : int32_t { kKeyboard = 0, kEnter, kBackspace };
const ZStyleImageData& GetBuiltInMaskData(ZBuiltInMask mask);
// Decodes a keyboard mask; false, with the mask cleared, when it cannot.
bool LoadBuiltInMask(ZAlphaMask& mask, ZBuiltInMask which);

// Hands the built-in library to the library's start-up and the image tables
// to the styles. Programs and GUI tests call it before the first module is
// made; when the library has started already, the global resource store
// takes the built-in library at once.
void InstallBuiltInStyle();
