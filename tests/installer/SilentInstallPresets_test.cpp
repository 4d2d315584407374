// A silent install from the served demo catalogue with the preset merges
// wired as the program's entry point wires them: the shipped presets file
// lands in the VST, VST3 and AAX folders, and an install into a folder that
// already holds the user's changed presets keeps them.

#include <gtest/gtest.h>

#include <string>

#include "io/ZLargeResourceLibrary.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetTreeMerger.h"
#include "tests/installer/ServedCatalogueTest.h"
#include "tests/presets/PresetTestEnv.h"
#include "tests/support/TestHttpServer.h"

namespace installertest {
namespace {

using democatalogue::DemoInstalledFile;
using democatalogue::DemoPackage;
using testsupport::TestHttpServer;

class SilentInstallPresets : public ServedCatalogueTest {
protected:
    void SetUp() override {
        ServedCatalogueTest::SetUp();
        aax = temp.Sub("plugins/aax");
        InstallPresetMerges();
        democatalogue::DemoCatalogueOptions options;
        options.shipPresets = true;
        catalogue = democatalogue::WriteDemoCatalogue(served, options);
        server.ServeFolder(served, "/download/");
    }
    void TearDown() override {
        SetPresetMergeService(nullptr);
        SetPresetTreeMerger(nullptr);
        ServedCatalogueTest::TearDown();
    }

    ZSilentRunOptions Run() {
        ZSilentRunOptions options = Options(server.HostAndPort(), {"DemoSynth"});
        options.aaxFolder = ZString::FromUTF8(aax);
        return options;
    }
    const DemoInstalledFile& Shipped(const std::string& destination) {
        for (const DemoPackage& package : catalogue.packages)
            for (const DemoInstalledFile& file : package.files)
                if (file.path == "DemoSynth.presets" && file.destination == destination) return file;
        ADD_FAILURE() << "no presets file for " << destination;
        return catalogue.packages[0].files[0];
    }

    TestHttpServer server;
    std::string aax;
};

TEST_F(SilentInstallPresets, TheShippedPresetsLandInEveryPluginFolder) {
    ASSERT_EQ(RunSilentInstall(Run()), kSilentRunDone) << LogText();
    const struct {
        std::string folder;
        const char* destination;
    } copies[] = {{vst, ""}, {vst3, "{vst3}"}, {aax, "{aax}"}};
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.folder);
        const DemoInstalledFile& shipped = Shipped(copy.destination);
        EXPECT_EQ(testsupport::ReadFileBytes(copy.folder + "/DemoSynth.presets"), shipped.bytes);
    }
}

TEST_F(SilentInstallPresets, AnInstallMergesIntoTheUsersChangedPresetsAndKeepsThem) {
    presettest::WriteAt(vst + "/DemoSynth.presets",
                        "<presets plugin=\"DemoSynth\"><preset name=\" init \" "
                        "gain=\"0.1\"/><preset name=\"Mine\" gain=\"0.3\"/></presets>");
    ASSERT_EQ(RunSilentInstall(Run()), kSilentRunDone) << LogText();
    ZXMLItem merged;
    merged.LoadFile(ZString::FromUTF8(vst + "/DemoSynth.presets"));
    EXPECT_EQ(
        presettest::Picture(merged),
        "presets[plugin=DemoSynth]{preset[name=Init gain=0.5 ExchangeIndex:8=0] preset[name=Mine gain=0.3] "
        "preset[name=Bright lead gain=0.8 ExchangeIndex:8=0]}");
    EXPECT_TRUE(std::filesystem::exists(vst + "/DemoSynth.presetsbackup"));
    EXPECT_NE(LogText().find("Added presets : 2"), std::string::npos) << LogText();
    // The folders without the user's file get the shipped one as it is.
    EXPECT_EQ(testsupport::ReadFileBytes(vst3 + "/DemoSynth.presets"), Shipped("{vst3}").bytes);
}

} // namespace
} // namespace installertest
