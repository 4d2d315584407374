#pragma once
// What every Serialize operation of the editors and the audio side gets: the
// direction (bit 0 of flags set: writing to XML) and the item to read or
// write. The other bits of flags pass unchanged to nested items.

#include <cstdint>

class ZXMLItem;

struct ZXMLSerializeContext {
    static constexpr int32_t kWriting = 1;

    int32_t flags = 0;
    ZXMLItem* item = nullptr;

    bool IsWriting() const { return (flags & kWriting) != 0; }
    // The same direction and bits for a nested item.
    ZXMLSerializeContext For(ZXMLItem* nested) const { return {flags, nested}; }
};
