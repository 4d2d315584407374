#pragma once
// ZBX: the binary form of an item tree. A 4-byte magic (00 5A 42 58) and a
// stream of one-letter commands: X begins an element, A adds an attribute,
// V sets the value, "/" ends an element and "~" ends the root. Values keep
// their variant types; integers take the smallest signed width that holds
// them. The reader never trusts its input: every count and name is checked
// against the data before it is used.
//
// The entry points are members of ZXMLItem (io/ZXMLItem.h): SaveZBX,
// LoadZBX, LoadZBXPlain, ParseZBX, Load (any stored form), LoadFile,
// SaveXMLFile, SaveZBXFile and ToBase64Text.

#include <cstdint>

#include "base/ZBuffer.h"
#include "base/ZVariant.h"

class ZStreamWriteBuffer;

// The magic at the start of every ZBX document.
inline constexpr uint8_t kZBXMagic[4] = {0x00, 0x5A, 0x42, 0x58};

// Elements nested deeper than this are refused by the reader.
inline constexpr int32_t kZBXMaxDepth = 1000;

// The process-wide switch "DisableZBX": while set, every ZBX save writes
// text XML instead; readers accept both forms either way.
void SetDisableZBX(bool disable);
bool IsZBXDisabled();

// The value form: a type letter and its payload.
void WriteVariantZBX(const ZVariant& value, ZStreamWriteBuffer& out);
// Reads the value form at position; returns the position after it. Throws
// "Data range not available." when the payload runs past the end and
// "Unknown variant type." for any other letter.
int64_t ReadVariantZBX(ZVariant& value, const ZBuffer& buffer, int64_t position);
