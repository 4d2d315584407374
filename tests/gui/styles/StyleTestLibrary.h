#pragma once
// Style libraries for the style tests: a definition from XML text with
// resources appended in the packer's layout, images made by ImageMagick's
// convert, the DejaVu fonts of Debian embedded or laid out as system fonts,
// and a temporary home whose data folders hold the style folder and the
// style settings files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ZFontLibrary.h"
#include "graphics/ZSystemFonts.h"
#include "io/ZFile.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"
#include "platform/shell/Spawn.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

namespace styletest {

inline const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

struct Resource {
    std::string id;
    std::string bytes;
};

// The message of the ZException the call throws.
template <class F> std::string MessageOf(F&& call) {
    return testsupport::CatchZException(std::forward<F>(call)).GetMessage().ToStdString();
}

inline std::string ReadBytes(const std::string& path) {
    return testsupport::ReadFileBytes(path);
}

inline std::string DejaVuBytes(const char* file = "DejaVuSans.ttf") {
    return ReadBytes(std::string(kDejaVu) + file);
}

inline std::string Deflate(const std::string& bytes) {
    ZMemoryStream out;
    ZZlibStream zlib(&out, true, 100);
    zlib.Write(bytes.data(), (int64_t)bytes.size());
    zlib.Finish();
    zlib.Close();
    return std::string((const char*)out.Data(), (size_t)out.Size());
}

// The eight fonts every definition needs, all from the embedded "font".
inline std::string EmbeddedFonts(int height = 10) {
    std::string h = std::to_string(height);
    std::string fonts = "<fonts>";
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"})
        fonts += std::string("<") + name + " height='" + h + "' id='font'/>";
    return fonts + "</fonts>";
}

// XML text as the reader takes it: the tests write attribute values in
// single quotes, the reader wants double ones.
inline std::string Quoted(std::string xml) {
    std::replace(xml.begin(), xml.end(), '\'', '"');
    return xml;
}

inline ZXMLItem& LoadXml(ZXMLItem& item, const std::string& xml) {
    const std::string text = Quoted(xml);
    ZMemoryStream stream;
    stream.Attach(text.data(), (int64_t)text.size());
    item.LoadXML(stream);
    return item;
}

// An attribute's text, "(absent)" when the item has none.
inline std::string AttributeText(ZXMLItem& item, const char* name) {
    return item.HasAttribute(ZHashedName::FromNarrow(name)) ? item.GetAttribute().ToString().ToStdString()
                                                            : "(absent)";
}

// A library whose definition is the XML text (its root the style
// definition) and whose resources are the entries, stored uncompressed.
inline std::unique_ptr<ZResourceLibrary> MakeLibrary(const std::string& definition,
                                                     const std::vector<Resource>& resources) {
    auto library = std::make_unique<ZResourceLibrary>();
    LoadXml(library->definition, definition);
    ZXMLItem* list = library->definition.GetOrAddSubItem(ZString("resources"));
    std::string data;
    for (const Resource& r : resources) {
        ZXMLItem* item = list->AddSubItem(ZString("resource") + ZString::FromUTF8(r.id));
        item->SetAttribute("id", ZVariant(ZString::FromUTF8(r.id)));
        item->SetAttribute("offset", ZVariant::FromInt64((int64_t)data.size()));
        item->SetAttribute("size", ZVariant::FromInt64((int64_t)r.bytes.size()));
        data += r.bytes;
    }
    library->data = ZBuffer(data.data(), (int64_t)data.size());
    library->BuildIndex();
    return library;
}

// The library in the small library form, as a style file holds it.
inline std::string Saved(const ZResourceLibrary& library) {
    ZMemoryStream stream;
    library.SaveSmall(stream);
    return std::string((const char*)stream.Data(), (size_t)stream.Size());
}

// The names of the item check icons, which every definition must give.
inline const char* kItemCheckIcons = "<controlcheckbox iconon='on' iconoff='off' icongrayed='grayed'/>";

// A definition root with the fonts, the item check icons and the given
// attributes and items.
inline std::string Definition(const std::string& attributes = "", const std::string& items = "") {
    return "<style " + attributes + ">" + EmbeddedFonts() + kItemCheckIcons + items + "</style>";
}

// Runs ImageMagick's convert; the output file's bytes ("" on failure).
inline std::string Convert(const testsupport::TempFolder& temp, const std::vector<std::string>& arguments,
                           const std::string& output) {
    std::vector<std::string> args = arguments;
    const std::string path = temp.Sub(output);
    args.push_back(path);
    int exitCode = -1;
    if (platform::SpawnProgram("convert", args, "", true, exitCode) != 0 || exitCode != 0) return "";
    return ReadBytes(path);
}

// A plain-coloured image of the size ("tga" keeps an alpha channel).
inline std::string SolidImage(const testsupport::TempFolder& temp, int width, int height,
                              const std::string& colour, const std::string& extension) {
    return Convert(
        temp, {"-size", std::to_string(width) + "x" + std::to_string(height), "xc:" + colour, "-depth", "8"},
        "solid-" + std::to_string(width) + "x" + std::to_string(height) + "." + extension);
}

// HOME and the XDG folders in a temporary folder, so the data folders (the
// style folder, the settings files, the preset stores) and the font folders
// are the test's own; the font library is open for the fixture's life.
class StyleHome : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystemPathTable();
        ResetSystemFonts();
        InitFontLibrary();
    }
    void TearDown() override {
        DoneFontLibrary();
        ResetSystemFonts();
        ResetSystemPathTable();
    }
    // The machine-wide style folder.
    std::string StyleFolder() const { return home.Sub("data/Corvimont/ZTexturedStyles"); }
    std::string WriteStyleFile(const std::string& name, const std::string& bytes) const {
        return home.WriteFile("data/Corvimont/ZTexturedStyles/" + name, bytes);
    }
    // DejaVu files copied into the system font folder.
    void InstallSystemFonts(const std::vector<std::string>& files) const {
        std::filesystem::create_directories(home.Sub("sys/fonts"));
        for (const std::string& f : files)
            std::filesystem::copy_file(kDejaVu + f, home.Sub("sys/fonts/" + f),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    testsupport::TempFolder home;
    testsupport::ScopedEnv homeVar{"HOME", home.Sub("home")};
    testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", home.Sub("data")};
    testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", home.Sub("config")};
    testsupport::ScopedEnv dataDirs{"XDG_DATA_DIRS", home.Sub("sys")};
};

} // namespace styletest
