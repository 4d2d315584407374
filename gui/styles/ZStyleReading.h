#pragma once
// Attribute reads of the style's readers: the value of a named attribute of
// an item, or the default when the item has none.

#include <cstddef>
#include <cstdint>

#include "base/ZString.h"
#include "io/ZXMLItem.h"

inline int32_t ReadStyleInt(ZXMLItem& item, const ZHashedName& name, int32_t fallback) {
    return item.HasAttribute(name) ? item.GetAttribute().ToInt() : fallback;
}

inline double ReadStyleDouble(ZXMLItem& item, const ZHashedName& name, double fallback) {
    return item.HasAttribute(name) ? item.GetAttribute().ToDouble() : fallback;
}

inline ZString ReadStyleText(ZXMLItem& item, const ZHashedName& name) {
    return item.HasAttribute(name) ? item.GetAttribute().ToString() : ZString();
}

// A 64-bit key of bytes, given whole or in pieces (four lanes of eight
// bytes, the count mixed in at the end): what a read compares instead of a
// kept copy of large bytes.
class ZStyleBytesKey {
public:
    ZStyleBytesKey();
    void Add(const uint8_t* bytes, size_t count);
    uint64_t Finish() const;

private:
    void Blocks(const uint8_t* bytes, size_t blocks);

    uint64_t lanes_[4];
    uint64_t total_ = 0;
    uint8_t tail_[32] = {};
    size_t held_ = 0;
};
uint64_t StyleBytesKey(const uint8_t* bytes, int64_t size);

class ZResourceLibrary;
// Bytes inside the data block of a library whose reader keyed it, known by
// the library's byte count and key and their place (offset and count):
// false, the words untouched, for a library without a key or bytes
// elsewhere.
bool KeyOfLibraryRange(const ZResourceLibrary& library, const uint8_t* at, int64_t size, uint64_t words[4]);

// "MainColor" followed by the digit.
inline ZHashedName MainColorName(int32_t index) {
    return ZHashedName(ZString("MainColor") + ZString::FromInteger(index));
}
