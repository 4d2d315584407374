#pragma once
// An element tree from XML text, as tests write their layouts and documents,
// and back to compact text (attributes in order, no values, no spaces).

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

inline std::string DumpXml(const ZXMLItem& element) {
    std::string out = "<" + element.GetName().ToStdString();
    for (const ZXMLAttribute* a = element.GetFirstAttribute(); a; a = a->next)
        out += " " + a->name.name.ToStdString() + "=\"" + a->value.ToString().ToStdString() + "\"";
    if (!element.GetFirstSubItem()) return out + "/>";
    out += ">";
    for (const ZXMLItem* sub = element.GetFirstSubItem(); sub; sub = sub->GetNext())
        out += DumpXml(*sub);
    return out + "</" + element.GetName().ToStdString() + ">";
}

} // namespace testsupport
