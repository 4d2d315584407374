#pragma once
// An element tree from XML text, as tests write their layouts and documents.

#include <cstdint>
#include <memory>
#include <string>

#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace testsupport {

inline std::unique_ptr<ZXMLItem> ParseXml(const std::string& text) {
    ZMemoryStream stream;
    stream.Write(text.data(), (int64_t)text.size());
    stream.Seek(0, kZSeekStart);
    auto item = std::make_unique<ZXMLItem>();
    item->LoadXML(stream);
    return item;
}

} // namespace testsupport
