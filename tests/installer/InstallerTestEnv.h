#pragma once
// The common ground of the catalogue tests: a temporary home with the XDG
// folders below it, the log folder and its log, the application's flags at
// their start values, a scripted user interface and a state that uses it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "installer/ZApplicationGlobals.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerDefinition.h"
#include "installer/ZInstallerState.h"
#include "installer/ZPackageDefinitions.h"
#include "installer/ZServerClient.h"
#include "io/ZFile.h"
#include "io/ZHashStream.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/support/ScriptedInstallerUi.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace installertest {

using testsupport::ScopedEnv;
using testsupport::ScriptedInstallerUi;
using testsupport::TempFolder;

class InstallerTest : public ::testing::Test {
protected:
    InstallerTest()
        : home_("HOME", temp.MakeFolder("home")), config_("XDG_CONFIG_HOME", nullptr),
          data_("XDG_DATA_HOME", nullptr), dataDirs_("XDG_DATA_DIRS", temp.Sub("home/share")),
          documents_("XDG_DOCUMENTS_DIR", nullptr), downloads_("XDG_DOWNLOAD_DIR", nullptr),
          tmpdir_("TMPDIR", temp.MakeFolder("tmp")) {}

    void SetUp() override {
        ResetSystemPathTable();
        logFolder = temp.Sub("home/.config/Corvimont/Downloader");
        OpenLogFile(ZString::FromUTF8(logFolder));
        InstalledKernelVersion.Set(ZString());
        state = std::make_unique<ZInstallerState>(ZString("127.0.0.1:1"), &ui);
        state->settings.dataFolder = ZString::FromUTF8(logFolder);
    }

    void TearDown() override {
        state.reset();
        CloseLogFile();
        InstalledKernelVersion.Set(ZString());
        ResetSystemPathTable();
    }

    // The log's lines so far (each ends with CR LF).
    std::vector<std::string> LogLines() const { return testsupport::CrLfLines(LogText()); }
    std::string LogText() const { return testsupport::ReadFileBytes(logFolder + "/log.txt"); }
    bool LogHasLine(const std::string& line) const {
        for (const std::string& l : LogLines())
            if (l == line) return true;
        return false;
    }

    // What the main window does while it starts, against the state's hosts:
    // connection test, definition, addon list (into productList), path
    // macros, package database and packages at their published versions on
    // an AVX2 machine.
    void StartCatalogue(ZXMLItem& productList) {
        ASSERT_FALSE(TestConnection(*state));
        LoadInstallerDefinition(*state);

        ZMemoryStream products;
        ASSERT_EQ(DownloadFile(*state, ZString("/download/PRODUCTSX.xml"), products, false), "");
        products.Seek(0, kZSeekStart);
        productList.LoadXML(products);
        state->SetDownloadHostFromAddonList(productList.GetAttributeText(ZHashedName("server")));
        CreatePathMacros(*state);

        ZMemoryStream database;
        ASSERT_EQ(DownloadFile(*state, ZString("/download/ZINSTALLERDATABASE.xml"), database, false), "");
        database.Seek(0, kZSeekStart);
        state->catalogue.packageDatabase.LoadXML(database);
        state->architectureIndex = 7;
        LoadPackageDefinitions(*state);
        for (ZDownloadItem* item : state->catalogue.packageItems) {
            auto& package = *static_cast<ZPackageItem*>(item);
            ReadPackageVersions(package, false);
            package.SetCurrentPackageVersion(true);
        }
    }

    TempFolder temp;
    std::string logFolder;
    ScriptedInstallerUi ui;
    std::unique_ptr<ZInstallerState> state;

private:
    ScopedEnv home_, config_, data_, dataDirs_, documents_, downloads_, tmpdir_;
};

// Reads XML text into the item.
inline void LoadXmlText(ZXMLItem& item, const std::string& text) {
    ZMemoryStream memory;
    memory.Attach(text.data(), (int64_t)text.size());
    item.LoadXML(memory);
}

// The ZBX bytes of XML text (zlib-compressed when asked).
inline std::string ZbxOf(const std::string& xml, bool compress) {
    ZXMLItem item;
    LoadXmlText(item, xml);
    ZMemoryStream memory;
    item.SaveZBX(memory, compress);
    return std::string((const char*)memory.Data(), (size_t)memory.Size());
}

// The MD5 digest of the bytes as uppercase hexadecimal.
inline std::string Md5Hex(const std::string& bytes) {
    ZMD5Stream md5;
    md5.Write(bytes.data(), (int64_t)bytes.size());
    md5.Finish();
    return md5.GetDigestHex().ToStdString();
}

} // namespace installertest
