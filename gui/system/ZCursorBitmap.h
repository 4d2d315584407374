#pragma once
// A cursor image with its hot spot, kept by the style per cursor kind. A
// window system keeps the native cursor it makes from the image in the
// attachment slots, so that each image is turned into one only once.

#include <cstdint>

#include "base/ZAttachmentTable.h"
#include "base/ZGeometry.h"

class ZBitmap;

struct ZCursorBitmap {
    ZBitmap* bitmap = nullptr;
    ZPoint hotSpot;
    int32_t alphaThreshold = 50; // pixels below it are transparent
    ZAttachmentTable<8> attachments;
};
