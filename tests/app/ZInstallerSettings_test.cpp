// The options of "SettingsPackage.xml" and the two files of the data root,
// each in its stored forms, with its default and the values it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ZInstallerSettings.h"
#include "installer/ZInstallerState.h"
#include "installer/ZSilentRun.h"
#include "io/ZMemoryStream.h"
#include "tests/app/AppTestEnv.h"

namespace apptest {
namespace {

// Checks the readers of the settings root: a test sets up one attribute, or a file in the data
// root, calls the reader and compares what comes back. The log is opened in the data folder before
// each test, because a refusal shows in its text as well as in the returned default. The rows of a
// table share one settings item, which Root() builds anew for each of them. The last test goes
// further and loads whole documents from disk through LoadSettingsDocuments.
class Settings : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        CreatePath(DataFolder());
        OpenLogFile(DataFolder());
    }
    // A settings root with one attribute (none when value is null).
    void Root(const char* key, const char* value) {
        // Without this the attribute of the row before would remain, and a null value would no
        // longer stand for a missing setting.
        settings.Clear();
        settings.SetName(ZString("TessarayPackagesSettings"));
        // Null leaves the attribute out, while "" stores an empty one; the tables use both, since
        // a reader meets them as different inputs.
        if (value) settings.SetAttribute(ZHashedName::FromNarrow(key), ZVariant(ZString::FromUTF8(value)));
    }
    ZXMLItem settings;
};

TEST_F(Settings, TheDownloadFolderEndsInTheMakersName) {
    struct Case {
        const char* value;
        std::string expected;
    };
    // The folder is appended unless the last part of the path is exactly the same name.
    // "/data/CorvimontX" only begins with it and "/data/corvimont" differs in case, so both get a
    // further "/Corvimont".
    const Case cases[] = {
        {nullptr, home + "/Downloads/Corvimont"},         {"/data/Downloads", "/data/Downloads/Corvimont"},
        {"/data/Corvimont", "/data/Corvimont"},           {"/data/CorvimontX", "/data/CorvimontX/Corvimont"},
        {"/data/corvimont", "/data/corvimont/Corvimont"},
    };
    for (const Case& c : cases) {
        Root("DownloadPath", c.value);
        EXPECT_EQ(ReadDownloadPath(settings).ToStdString(), c.expected) << (c.value ? c.value : "(none)");
    }
}

TEST_F(Settings, TheVstFolderComesFromTheSettingTheListOrTheFallback) {
    const ZString fallback = DefaultVst64Folder();
    EXPECT_EQ(fallback.ToStdString(), home + "/.vst/Corvimont");
    const ZString root = ZString::FromUTF8(temp.Sub("root"));
    struct Case {
        const char* name;
        const char* list; // "DefaultPaths.xml"; null: none
        const char* setting;
        std::string expected;
    };
    // The order of precedence is setting, list, fallback. An empty setting counts as none, and an
    // unreadable list leads to the fallback without an exception. A Path without id stops the
    // search, so the matching entry behind it is not reached.
    const Case cases[] = {
        {"nothing", nullptr, nullptr, fallback.ToStdString()},
        {"the list", "<Paths><Path id=\"other\">/o</Path><Path id=\"vstplugins64\">/l/vst</Path></Paths>",
         nullptr, "/l/vst"},
        {"the setting before the list", "<Paths><Path id=\"vstplugins64\">/l/vst</Path></Paths>", "/s/vst",
         "/s/vst"},
        {"an empty setting", nullptr, "", fallback.ToStdString()},
        {"a path without id ends the walk",
         "<Paths><Path>/x</Path><Path id=\"vstplugins64\">/l/vst</Path></Paths>", nullptr,
         fallback.ToStdString()},
        {"an unreadable list", "<Paths><Path", nullptr, fallback.ToStdString()},
    };
    for (const Case& c : cases) {
        // The rows share one list file. It is removed first, or a row without a list would read
        // the one its predecessor wrote.
        std::string list = temp.Sub("root/DefaultPaths.xml");
        ::unlink(list.c_str());
        if (c.list) temp.WriteFile("root/DefaultPaths.xml", c.list);
        Root("VST64PluginsPath", c.setting);
        EXPECT_EQ(ReadVst64Folder(settings, root, fallback).ToStdString(), c.expected) << c.name;
    }
}

TEST_F(Settings, TheServerHostAndTheSilentTimeOutRefuseWhatTheyCannotTake) {
    struct HostCase {
        const char* value;
        const char* expected;
        bool refused;
    };
    const HostCase hosts[] = {
        {nullptr, kDefaultServerHost, false},
        {"127.0.0.1:8080", "127.0.0.1:8080", false},
        {"http://mirror.example/", "mirror.example", false},
        {"mirror.example/evil", kDefaultServerHost, true},
        {"a b", kDefaultServerHost, true},
        {"host:99999", kDefaultServerHost, true},
    };
    for (const HostCase& c : hosts) {
        Root("ServerHost", c.value);
        // The log grows over the rows, so the search below starts at its present length and cannot
        // find the refusal of an earlier row.
        std::string before = LogText();
        EXPECT_EQ(ReadServerHost(settings).ToText().ToStdString(), c.expected)
            << (c.value ? c.value : "(none)");
        EXPECT_EQ(LogText().find("Refused the server host", before.size()) != std::string::npos, c.refused)
            << (c.value ? c.value : "(none)");
    }
    struct TimeoutCase {
        const char* value;
        int32_t expected;
    };
    // Both ends of the range 1 to 1800 are accepted. A value outside it, trailing text as in "12s"
    // or an empty text yields 1800; nothing is clamped to the nearer end, as "0" and "-5" show.
    const TimeoutCase timeouts[] = {{nullptr, 1800}, {"2", 2},     {"1", 1},      {"1800", 1800}, {"0", 1800},
                                    {"1801", 1800},  {"-5", 1800}, {"12s", 1800}, {"", 1800}};
    for (const TimeoutCase& c : timeouts) {
        Root("SilentTimeoutSeconds", c.value);
        EXPECT_EQ(ReadSilentTimeoutSeconds(settings), c.expected) << (c.value ? c.value : "(none)");
    }
    EXPECT_TRUE(LogHas("Refused the silent time-out \"12s\" of SettingsPackage.xml (1 to 1800 seconds)"));
}

TEST_F(Settings, TheOverrideFolderIsTheRootsText) {
    const ZString root = ZString::FromUTF8(temp.Sub("root"));
    // A missing file means no override and gives an empty text, whereas the empty file below
    // throws.
    EXPECT_EQ(ReadOverrideFolder(root).ToStdString(), "");
    temp.WriteFile("root/!DownloaderOverride.xml", "<Override>/srv/mirror</Override>");
    EXPECT_EQ(ReadOverrideFolder(root).ToStdString(), "/srv/mirror");
    temp.WriteFile("root/!DownloaderOverride.xml", ""); // nothing to read
    EXPECT_THROW(ReadOverrideFolder(root), ZException);
}

TEST_F(Settings, EveryStoredFormLoadsAndTheRootTakesTheProgramsName) {
    // The root has a foreign name on purpose: the loader has to take the attributes and still put
    // the program's own name on the root.
    ZXMLItem source(ZString("SomeOtherRoot"));
    source.SetAttribute(ZHashedName("DownloadPath"), ZVariant(ZString("/d")));
    ZMemoryStream plain, packed;
    source.SaveZBX(plain, false);
    source.SaveZBX(packed, true);
    struct Form {
        const char* name;
        std::string bytes;
        bool readable;
    };
    // The binary forms are built from pointer and length, because their bytes may contain zeros
    // that would cut a C string short.
    const Form forms[] = {
        {"xml text", "<SomeOtherRoot DownloadPath=\"/d\"/>", true},
        {"zbx", std::string((const char*)plain.Data(), (size_t)plain.Size()), true},
        {"compressed zbx", std::string((const char*)packed.Data(), (size_t)packed.Size()), true},
        {"garbage", "\x01\x02 not a settings file", false},
    };
    for (const Form& form : forms) {
        temp.WriteFile("home/.config/Corvimont/Downloader/SettingsPackage.xml", form.bytes);
        // A fresh state for each form, so the garbage row cannot pass or fail on an attribute left
        // by a form that loaded.
        ZSettingsState state;
        state.dataFolder = DataFolder();
        LoadSettingsDocuments(state);
        EXPECT_EQ(state.packageSettings.GetName().ToStdString(), "TessarayPackagesSettings") << form.name;
        EXPECT_EQ(state.addonSettings.GetName().ToStdString(), "TessarayAddonsSettings") << form.name;
        EXPECT_EQ(state.pluginSettings.GetName().ToStdString(), "TessarayPluginsSettings") << form.name;
        // Unreadable content leaves a named root without the attribute; the load itself does not
        // throw.
        EXPECT_EQ(state.packageSettings.GetAttributeText(ZHashedName("DownloadPath")).ToStdString(),
                  form.readable ? "/d" : "")
            << form.name;
        EXPECT_EQ(state.packageSettingsPath.ToStdString(), logFolder + "/SettingsPackage.xml");
    }
}

} // namespace
} // namespace apptest
