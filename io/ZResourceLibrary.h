#pragma once
// ZResourceLibrary: named binary resources (images, style data, fonts) with
// an XML definition, in one stream read whole into memory. The layout is
// three little-endian 32-bit words (0, definition size D, data size N), the
// definition (an item tree in any stored form; written as compressed ZBX)
// and the data block that the resources' byte ranges point into.
//
// The process holds one such library, the global resource store, filled at
// start-up from the program's built-in resources.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZBuffer.h"
#include "base/ZString.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"

class ZResource {
public:
    ZResource() = default;
    ZResource(const ZResource&) = delete;
    ZResource& operator=(const ZResource&) = delete;

    // The resource's bytes, inflated when stored compressed. The stream
    // belongs to the resource and stays valid until the next call on it or
    // until the library is cleared.
    ZStream& GetStream();
    // The stored bytes in place; refused for a compressed resource.
    ZMemoryStream& GetMemoryStream();

    const ZString& GetId() const { return id; }
    bool IsCompressed() const { return compressed; }

    ZString id;
    ZMemoryStream memory; // borrows the resource's range of the data block
    ZZlibStream zlib;
    bool compressed = false;
    ZXMLItem* element = nullptr; // its element in the definition
};

using ZResourceArray = ZObjectArray<ZResource>;

class ZResourceLibrary {
public:
    ZResourceLibrary() = default;
    ZResourceLibrary(const ZResourceLibrary&) = delete;
    ZResourceLibrary& operator=(const ZResourceLibrary&) = delete;
    ~ZResourceLibrary();

    // Deletes the entries, clears the definition and releases the data block.
    void Clear();
    // Replaces the content with the library read from the stream.
    void LoadSmall(ZStream& stream);
    void LoadFile(const ZString& path);
    // Loads from memory that outlives the library (the program's own data):
    // the data block is borrowed in place, nothing is copied.
    void LoadFromMemory(ZMemoryStream& source);
    // Writes the definition as compressed ZBX and the data block.
    void SaveSmall(ZStream& stream) const;
    // Makes an entry for every element below "resources" whose name begins
    // with "resource". A range outside the data block is refused.
    void BuildIndex();

    // The first entry of that id (any case), rewound; throws
    // "Cannot find requested resource ({0})." when there is none.
    ZResource& FindResource(const ZString& id);
    bool HasResource(const ZString& id) const;
    int32_t GetResourceCount() const { return resources.Count(); }
    ZResource& GetResource(int32_t index) { return *resources.At(index); }

    ZXMLItem definition;
    ZResourceArray resources;
    ZBuffer data; // owned unless borrowed
    // The byte count and a key of the bytes the library was read from, set
    // by a reader that keyed them (0 otherwise; clearing forgets them). As
    // nothing writes the data block once loaded, they and a range's place
    // in it stand for the range's bytes.
    uint64_t sourceSize = 0, sourceKey = 0;

private:
    ZResource* Find(const ZString& id) const;
};

// The process's global resource store.
ZResourceLibrary& GetGlobalResourceStore();
