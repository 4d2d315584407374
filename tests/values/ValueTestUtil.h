#pragma once
// Helpers of the value tests: layout elements from XML text, and texts.

#include <cstring>
#include <memory>
#include <string>

#include "base/ZString.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace valuetest {

// The element of an XML text such as <value type="int" max="127"/>.
inline std::unique_ptr<ZXMLItem> Element(const char* xml) {
    ZMemoryStream stream;
    stream.Attach(xml, (int64_t)std::strlen(xml));
    auto item = std::make_unique<ZXMLItem>();
    item->LoadXML(stream);
    return item;
}

inline std::string Utf8(const ZString& s) {
    return s.ToStdString();
}

inline ZString Text(const char* utf8) {
    return ZString::FromUTF8(utf8);
}

} // namespace valuetest
