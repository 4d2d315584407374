#pragma once
// The buffer operations of ZVariant that work through streams (zlib,
// Base64): they live with the streams, so the variant itself needs none.

#include <cstdint>

#include "base/ZVariant.h"

class ZStream;

// Makes value a buffer variant holding a copy of the bytes, zlib-compressed
// (level 9) when asked; 0 bytes or fewer give an empty text.
void SetVariantBuffer(ZVariant& value, const void* data, int64_t size, bool compress);

// Writes the variant's bytes to target (at most maxCount) and returns the
// number written. A text is Base64 (hexadecimal in dollar mode without '$');
// with decompressText it is inflated when it is zlib data. Throws "Not a
// buffer variant." for numbers.
int64_t ReadVariantBuffer(const ZVariant& value, ZStream& target, bool decompressText, bool dollarMode,
                          int64_t maxCount);
