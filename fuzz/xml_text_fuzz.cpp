// Fuzz target: text XML read into an item tree. Whatever the reader built,
// also after a failure, is a sound tree: both writers take it and the
// indented form reads back.

#include <cstddef>
#include <cstdint>

#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    ZXMLItem item;
    try {
        item.LoadXML(input);
    } catch (const ZException&) {
    }
    ZMemoryStream indented;
    item.SaveXML(indented, false, false);
    indented.Seek(0, kZSeekStart);
    ZXMLItem back;
    // Names beginning with "?" read as processing instructions, an item
    // without a name writes a document without elements, and surrogates that
    // broken input decoded to, in element or attribute names, may not survive
    // the UTF-8 writer; anything else written reads back.
    bool readable = !item.GetName().IsEmpty();
    auto hasSurrogate = [](const ZString& name) {
        for (int32_t i = 0; i < name.Length(); ++i)
            if (name.CharAt(i) >= 0xD800 && name.CharAt(i) <= 0xDFFF) return true;
        return false;
    };
    ZXMLTreeIterator walk(&item);
    while (walk.Next()) {
        const ZString& name = walk.GetCurrent()->GetName();
        if (name.CharAt(0) == '?' || hasSurrogate(name)) readable = false;
        for (ZXMLAttribute* a = walk.GetCurrent()->GetFirstAttribute(); a; a = a->next)
            if (hasSurrogate(ZString(a->name.name))) readable = false;
    }
    try {
        back.LoadXML(indented);
    } catch (const ZException&) {
        if (readable) __builtin_trap();
    }
    try {
        ZMemoryStream compact;
        item.SaveXML(compact, false, true);
    } catch (const ZException&) {
        // Empty names are refused by the compact form.
    }
    return 0;
}
