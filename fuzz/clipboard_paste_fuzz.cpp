// Fuzz target: clipboard bytes (as another program's UTF-16 text) through
// PasteFromClipboard on the in-memory clipboard. A paste either loads a
// tree or throws the loader's ZException and leaves the item as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/ZException.h"
#include "io/ZClipboard.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {
ZString Xml(const ZXMLItem& item) {
    ZMemoryStream s;
    item.SaveXML(s, false, false);
    return ZStream::ReadAllText(s, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the format the bytes are offered in.
    const int32_t format = size > 0 && (data[0] & 1) ? kClipboardText : kClipboardUnicodeText;
    ZMemoryClipboard& clipboard = GetMemoryClipboard();
    clipboard.Clear();
    clipboard.formats[format] = ZBuffer(size > 0 ? data + 1 : data, size > 0 ? (int64_t)size - 1 : 0);
    ZXMLItem item(ZString("Kept"));
    item.SetAttribute(ZHashedName::FromNarrow("a"), ZVariant(ZString("1")));
    const ZString before = Xml(item);
    try {
        item.PasteFromClipboard();
    } catch (const ZException&) {
        if (!Xml(item).Equals(before)) std::abort();
    }
    return 0;
}
