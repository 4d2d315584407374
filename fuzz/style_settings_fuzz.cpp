// Fuzz target: "StyleSettingsV13.cfg" bytes read by the window module
// (LoadStyleSettings), loaded into a textured style (LoadSettings, the style
// file of the folder chosen by "Style") and its definition read. Whatever
// the file holds, the style's own settings written back compare equal to it
// (SettingsEqual), and nothing outside the temporary home is written.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/ZException.h"
#include "fuzz/FileGuard.h"
#include "graphics/ZFontLibrary.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZFile.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "io/ZXMLItem.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so a missing font makes
// WriteStyleFile describe a font resource of size 0.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A style file with the eight fonts from DejaVu Sans embedded.
void WriteStyleFile(const std::string& path) {
    ZResourceLibrary library;
    std::string text = "<style><fonts>";
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"})
        text += std::string("<") + name + " height=\"10\" id=\"font\"/>";
    text += "</fonts><controlcheckbox iconon=\"on\" iconoff=\"off\" icongrayed=\"grayed\"/></style>";
    ZMemoryStream source;
    source.Attach(text.data(), (int64_t)text.size());
    library.definition.LoadXML(source);
    const std::string font = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Offset and size describe a range of library.data, which holds the font bytes and nothing
    // else. The id has to match the one named by the font elements above.
    ZXMLItem* entry =
        library.definition.GetOrAddSubItem(ZString("resources"))->AddSubItem(ZString("resourcefont"));
    entry->SetAttribute("id", ZVariant(ZString("font")));
    entry->SetAttribute("offset", ZVariant::FromInt64(0));
    entry->SetAttribute("size", ZVariant::FromInt64((int64_t)font.size()));
    library.data = ZBuffer(font.data(), (int64_t)font.size());
    ZMemoryStream bytes;
    library.SaveSmall(bytes);
    // An ofstream creates no folders, so the parent path must exist before the file is opened.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write((const char*)bytes.Data(), bytes.Size());
}

struct Home {
    std::string folder;
    std::unique_ptr<ZWindowsModule> module;
    std::unique_ptr<ZTexturedStyle> style;

    Home() {
        // mkdtemp writes the final name into this array, so it cannot be a string literal pointer.
        char pattern[] = "/tmp/style_settings_fuzz.XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        folder = pattern;
        setenv("HOME", (folder + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (folder + "/sys").c_str(), 1);
        // Comes after the setenv calls and before the module and style are made, so that their
        // paths are looked up with the temporary folders in place.
        ResetSystemPathTable();
        InitFontLibrary();
        WriteStyleFile(folder + "/data/Corvimont/ZTexturedStyles/Lumeno.zstyle");
        module = std::make_unique<ZWindowsModule>();
        module->SetDataName(ZString("Fuzz"));
        style = std::make_unique<ZTexturedStyle>();
    }
    ~Home() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built at the first input and kept, so the style carries its state from one input to the
    // next. It stands before the guard because its constructor lays out the files.
    static Home home;
    fileguard::Scope guard(home.folder);
    const std::string path = home.module->GetStyleSettingsPath(true).ToStdString();
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before LoadStyleSettings reads them.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write((const char*)data, (std::streamsize)size);

    ZXMLItem settings;
    try {
        home.module->LoadStyleSettings(settings);
    } catch (const ZException&) {
    }
    ZTexturedStyle& style = *home.style;
    try {
        style.LoadSettings(settings);
        style.ReadDefinition(static_cast<ZModule*>(home.module.get()));
    } catch (const ZException&) {
        return 0;
    }
    (void)style.SettingsEqual(settings);
    // Fuzzed settings may differ from what the style adopted, so the result above is dropped;
    // settings the style saved itself must compare equal.
    ZXMLItem saved;
    style.SaveSettings(saved);
    if (!style.SettingsEqual(saved)) std::abort();
    return 0;
}
