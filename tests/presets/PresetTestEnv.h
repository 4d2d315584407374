#pragma once
// Helpers of the preset tests: trees from short XML texts, a plain-text
// picture of a tree that shows attribute types, and a temporary home whose
// data folders the preset stores live in.

#include <filesystem>
#include <fstream>
#include <string>

#include "base/ZVariant.h"
#include "io/ZFile.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "io/ZXMLItem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace presettest {

inline void LoadText(ZXMLItem& item, const std::string& xml) {
    ZMemoryStream memory;
    memory.Attach(xml.data(), (int64_t)xml.size());
    item.LoadXML(memory);
}

// name[a=text b:8=1 c:32=0]="value"{children}; buffers show as "<buffer>".
inline std::string Picture(const ZXMLItem& item) {
    std::string out = item.GetName().ToStdString();
    if (item.GetAttributeCount() > 0) {
        out += "[";
        for (ZXMLAttribute* a = item.GetFirstAttribute(); a; a = a->next) {
            if (a != item.GetFirstAttribute()) out += " ";
            out += a->name.name.ToStdString();
            if (a->value.GetType() == ZVariant::kInt8) out += ":8";
            if (a->value.GetType() == ZVariant::kInt32) out += ":32";
            out += "=" + a->value.ToString().ToStdString();
        }
        out += "]";
    }
    if (item.GetValue().GetType() == ZVariant::kBuffer)
        out += "=<buffer>";
    else if (!item.GetValue().IsEmpty())
        out += "=\"" + item.GetValue().ToString().ToStdString() + "\"";
    if (item.GetFirstSubItem()) {
        out += "{";
        for (ZXMLItem* c = item.GetFirstSubItem(); c; c = c->GetNext())
            out += (c == item.GetFirstSubItem() ? "" : " ") + Picture(*c);
        out += "}";
    }
    return out;
}

inline std::string PictureOfText(const std::string& xml) {
    ZXMLItem item;
    LoadText(item, xml);
    return Picture(item);
}

// Writes a file at an absolute path, making its folders.
inline void WriteAt(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A home with its own data folders, so the stores are the test's own.
class PresetHome {
public:
    PresetHome()
        : home_("HOME", temp.MakeFolder("home")), config_("XDG_CONFIG_HOME", temp.MakeFolder("config")),
          data_("XDG_DATA_HOME", temp.MakeFolder("data")) {
        ResetSystemPathTable();
    }
    ~PresetHome() { ResetSystemPathTable(); }

    std::string UserFile(const std::string& name) const {
        return ZModule::GetDataPath_File_User(testsupport::Z(name), false).ToStdString();
    }
    std::string GlobalFile(const std::string& name) const {
        return ZModule::GetDataPath_File_Global(testsupport::Z(name)).ToStdString();
    }

    testsupport::TempFolder temp;

private:
    testsupport::ScopedEnv home_, config_, data_;
};

} // namespace presettest
