#pragma once
// Fonts for tests: Debian's Liberation and DejaVu files copied into font
// folders of a temporary home, with HOME and the XDG folders pointed there,
// so no font of the machine takes part. The font library is open for the
// fixture's life.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "graphics/ZFontLibrary.h"
#include "graphics/ZSystemFonts.h"
#include "io/ZFile.h"
#include "tests/support/TempFolder.h"

namespace fonttest {

inline const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";
inline const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// What fc-scan reads from a file: "family|style" of its first names.
inline std::string FcScanNames(const std::string& path) {
    const std::string command = "fc-scan --format '%{family[0]}|%{style[0]}' '" + path + "'";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

class FontFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystemPathTable();
        ResetSystemFonts();
        InitFontLibrary();
        Copy(kLiberation, "LiberationSans-Regular.ttf", "liberation");
        Copy(kLiberation, "LiberationSans-Bold.ttf", "liberation");
        Copy(kLiberation, "LiberationSans-Italic.ttf", "liberation");
        Copy(kLiberation, "LiberationSans-BoldItalic.ttf", "liberation");
        Copy(kDejaVu, "DejaVuSans.ttf", "dejavu");
        Copy(kDejaVu, "DejaVuSans-Bold.ttf", "dejavu");
        Copy(kDejaVu, "DejaVuSans-Oblique.ttf", "dejavu");
        tmp.WriteFile("sys/fonts/broken/Random.ttf", std::string("\x13\x37 not a font at all \x01\x02", 24));
    }
    void TearDown() override {
        DoneFontLibrary();
        ResetSystemFonts();
        ResetSystemPathTable();
    }

    // Copies a Debian font file into the system font folder; returns its path.
    std::string Copy(const char* folder, const std::string& name, const std::string& sub) {
        std::filesystem::create_directories(tmp.Sub("sys/fonts/" + sub));
        const std::string to = tmp.Sub("sys/fonts/" + sub + "/" + name);
        std::filesystem::copy_file(std::string(folder) + name, to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    std::string SystemFont(const std::string& sub, const std::string& name) const {
        return tmp.Sub("sys/fonts/" + sub + "/" + name);
    }
    std::string ListCachePath() const { return tmp.Sub("config/Corvimont/SystemFonts11all.cache"); }
    std::string LookupCachePath() const { return tmp.Sub("config/Corvimont/SystemFonts11.cache"); }

    testsupport::TempFolder tmp;
    testsupport::ScopedEnv home{"HOME", tmp.Sub("home")};
    testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", tmp.Sub("data")};
    testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", tmp.Sub("config")};
    testsupport::ScopedEnv dataDirs{"XDG_DATA_DIRS", tmp.Sub("sys") + ":" + tmp.Sub("nowhere")};
};

} // namespace fonttest
