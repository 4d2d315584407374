// The install road from a served catalogue to installed files: a silent
// run of the real worker against the loopback test server (with its fault
// switches) and against nginx, over the demo catalogue.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ZDateTime.h"
#include "installer/ZInstallEngine.h"
#include "installer/ZInstallerDefinition.h"
#include "installer/ZServerClient.h"
#include "installer/ZSilentRun.h"
#include "io/ZFile.h"
#include "tests/installer/ServedCatalogueTest.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestHttpServer.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace installertest {
namespace {

using democatalogue::DemoCatalogue;
using democatalogue::DemoInstalledFile;
using democatalogue::DemoPackage;
using testsupport::TestHttpServer;

// The digest in the lower case the catalogue writes.
std::string Md5Of(const std::string& bytes) {
    std::string hex = Md5Hex(bytes);
    // Md5Hex returns uppercase digits and the comparison with file.md5 is case-sensitive. The cast
    // to unsigned char is needed because tolower is undefined for a negative char.
    for (char& c : hex)
        c = (char)std::tolower((unsigned char)c);
    return hex;
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

class EndToEnd : public ServedCatalogueTest {
protected:
    // Where an installed file of the catalogue lands on this machine.
    std::string Resolve(const std::string& host, const DemoInstalledFile& file) {
        // An empty destination and "{vst3}" name the two folders that Options hands to the run, so
        // they are answered from the fixture without asking the server.
        if (file.destination.empty()) return vst + "/" + file.path;
        if (file.destination == "{vst3}") return vst3 + "/" + file.path;
        // Other destinations hold macros, so a fresh state goes through the start-up steps in
        // their order: connection, definition, then macros. This sends requests of its own, so the
        // host must be serving whenever such a file is resolved.
        ZInstallerState probe(ZString::FromUTF8(host));
        // TestConnection returns true on failure. The empty path then makes the existence check in
        // ExpectInstalled fail.
        if (TestConnection(probe)) return "";
        LoadInstallerDefinition(probe);
        CreatePathMacros(probe);
        return probe.ApplyPathSubstitution(ZString::FromUTF8(file.destination)).ToStdString() + "/" +
               file.path;
    }

    // Every file of the package is in place with its bytes and time.
    void ExpectInstalled(const std::string& host, const DemoPackage& package) {
        for (const DemoInstalledFile& file : package.files) {
            std::string path = Resolve(host, file);
            SCOPED_TRACE(package.name + ": " + path);
            // ASSERT leaves only this helper, so the calling test goes on with its next package;
            // it keeps a missing file from being read.
            ASSERT_TRUE(Exists(path));
            std::string bytes = testsupport::ReadFileBytes(path);
            EXPECT_EQ((int64_t)bytes.size(), file.size);
            EXPECT_EQ(Md5Of(bytes), file.md5);
            ZDateTime written;
            ZFile::GetFileTimes(ZString::FromUTF8(path), nullptr, &written, nullptr);
            EXPECT_EQ(written.ToText().ToStdString(), file.time);
        }
    }

    std::string RecordOf(const DemoPackage& package) const {
        return logFolder + "/Uninstall/" + package.name + ".state";
    }
};

TEST_F(EndToEnd, SilentFreshInstallPutsEveryFileInPlace) {
    WriteCatalogue();
    TestHttpServer server;
    server.ServeFolder(served, "/download/");
    ASSERT_EQ(RunSilentInstall(Options(server.HostAndPort(), {"DemoSynth"})), kSilentRunDone) << LogText();

    // Only DemoSynth was asked for, yet the loop expects all packages of the catalogue. A demo
    // package that DemoSynth does not bring in would break this test.
    for (const DemoPackage& package : catalogue.packages) {
        ExpectInstalled(server.HostAndPort(), package);
        EXPECT_TRUE(Exists(RecordOf(package))) << package.name;
    }
    // The kernel, installed once, is noted in the register.
    std::string reg = GetSystemPath(1).ToStdString() + "/InstallerComponents.xml";
    EXPECT_TRUE(Exists(reg)) << reg;
    EXPECT_NE(testsupport::ReadFileBytes(reg).find("Kernel"), std::string::npos);
    // The plug-in binaries appear as ".vst3" in the VST3 copy.
    bool anyVst3 = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(vst3))
        anyVst3 |= entry.path().extension() == ".vst3";
    EXPECT_TRUE(anyVst3);
    EXPECT_TRUE(LogHasLine("  info : Install/change of selected plugins finished successfully."))
        << LogText();
    EXPECT_NE(LogText().find("Closing the Tessaray, error code: 0"), std::string::npos);

    // A second run finds everything installed and queues nothing.
    server.ClearLog();
    ASSERT_EQ(RunSilentInstall(Options(server.HostAndPort(), {"DemoSynth"})), kSilentRunDone);
    // Only the package paths are forbidden; the second run may still fetch the catalogue's own
    // files.
    for (const DemoPackage& package : catalogue.packages)
        for (const auto& request : server.Requests())
            EXPECT_NE(request.Path(), package.serverPath);
}

TEST_F(EndToEnd, CutDownloadResumesFromTheLastWholeBlock) {
    // The big package is asked for at 3 MiB so that a cut a little past 2 MiB falls inside it.
    WriteCatalogue(3);
    const DemoPackage* big = catalogue.Find("Big_Data");
    ASSERT_NE(big, nullptr);
    TestHttpServer server;
    server.ServeFolder(served, "/download/");
    testsupport::HttpFault cut;
    // The cut comes at 2097252 bytes: two whole blocks of 1048576 bytes and 100 bytes of a third.
    cut.cutAfter = 2 * 1048576 + 100;
    // One cut only, so that the second request can run to its end.
    cut.times = 1;
    server.SetFault(big->serverPath, cut);

    ASSERT_EQ(RunSilentInstall(Options(server.HostAndPort(), {})), kSilentRunDone) << LogText();
    std::vector<std::string> ranges;
    for (const auto& request : server.Requests())
        if (request.Path() == big->serverPath) ranges.push_back(request.Header("Range"));
    // The 100 bytes of the unfinished block are dropped and the second request starts at 2 *
    // 1048576 = 2097152. Even the first request carries a range. The exact list also proves that
    // there was no third attempt.
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-", "bytes=2097152-"}));
    ExpectInstalled(server.HostAndPort(), *big);
}

TEST_F(EndToEnd, UninstallOfEverythingKeepsUserPresets) {
    WriteCatalogue();
    TestHttpServer server;
    server.ServeFolder(served, "/download/");
    ASSERT_EQ(RunSilentInstall(Options(server.HostAndPort(), {})), kSilentRunDone) << LogText();
    const DemoPackage* effects = nullptr;
    const DemoPackage* presets = nullptr;
    for (const DemoPackage& package : catalogue.packages) {
        // Packages are picked by their flag or by a part of their name, so the test does not
        // depend on their order. If several match, the last one wins.
        if (package.sharedEffects) effects = &package;
        if (package.name.find("user_presets") != std::string::npos) presets = &package;
    }
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(presets, nullptr);

    // An empty plug-in list with the uninstall flag set means everything, not nothing.
    ASSERT_EQ(RunSilentInstall(Options(server.HostAndPort(), {}, true)), kSilentRunDone) << LogText();
    for (const DemoInstalledFile& file : effects->files)
        EXPECT_FALSE(Exists(Resolve(server.HostAndPort(), file))) << file.path;
    for (const DemoInstalledFile& file : presets->files)
        EXPECT_TRUE(Exists(Resolve(server.HostAndPort(), file))) << file.path;
    EXPECT_TRUE(LogHasLine("  info : Uninstallation of all plugins finished successfully.")) << LogText();
}

TEST_F(EndToEnd, FailedInstallEndsTheSilentRunWithAFailure) {
    WriteCatalogue();
    TestHttpServer server;
    server.ServeFolder(served, "/download/");
    // A folder where a plug-in file must go: the write fails even as root.
    const DemoPackage* effects = nullptr;
    for (const DemoPackage& package : catalogue.packages)
        if (package.sharedEffects) effects = &package;
    ASSERT_NE(effects, nullptr);
    ASSERT_FALSE(effects->files.empty());
    // The path has to be resolved before the run, since the obstacle must be there when the
    // install reaches this file.
    std::string blocked = Resolve(server.HostAndPort(), effects->files[0]);
    std::filesystem::create_directories(blocked + "/occupied");
    // The file keeps the folder from being empty, so a plain folder removal cannot clear the way.
    // WriteFile takes a path relative to the temporary folder, so that prefix and its slash are
    // cut off: with "/tmp/t" as the folder, "/tmp/t/plugins/x" becomes "plugins/x".
    temp.WriteFile(blocked.substr(temp.Path().size() + 1) + "/occupied/file", "x");

    EXPECT_EQ(RunSilentInstall(Options(server.HostAndPort(), {})), kSilentRunFailed) << LogText();
    EXPECT_EQ(LogText().find("Install/change of selected plugins finished successfully."), std::string::npos);
}

TEST_F(EndToEnd, OfflineFolderTakesEveryPackageWithItsBlockList) {
    WriteCatalogue();
    TestHttpServer server;
    server.ServeFolder(served, "/download/");
    // This local state hides the fixture's own, which points at a port where the test server does
    // not listen.
    ZInstallerState state(ZString::FromUTF8(server.HostAndPort()), &ui);
    ASSERT_TRUE(LoadCatalogueForRun(state));
    state.offline.offlineFolder = ZString::FromUTF8(temp.Sub("offline"));
    state.settings.dataFolder = ZString::FromUTF8(logFolder);
    // Both folders are the same here, so downloads land directly where the checks below look for
    // them.
    state.settings.downloadFolder = state.offline.offlineFolder;
    ZInstallEngine engine(state);
    engine.QueueOfflinePackages();
    // No worker thread is started; the test runs the queue itself. The limit of 50 steps turns a
    // preparation that never ends into a failed check below instead of a hanging test.
    for (int step = 0; step < 50 && state.offline.offlineState.load() != 0; step++)
        engine.ProcessWorkQueue();
    EXPECT_EQ(state.offline.offlineState.load(), 0);
    // State 0 only says that the preparation is no longer running; this flag tells that it came to
    // a good end.
    EXPECT_EQ(state.offline.offlinePreparationFinished.load(), 1) << engine.GetStatusText().ToStdString();
    for (const DemoPackage& package : catalogue.packages) {
        // The same folders as below the data folder.
        std::string found =
            temp.Sub("offline/" + package.folder + "/" + package.name + "_" + package.version + ".pkgz");
        ASSERT_TRUE(Exists(found)) << found;
        // package.file is the file the demo catalogue wrote for serving, so equal digests mean the
        // copy arrived unchanged.
        EXPECT_EQ(Md5Of(testsupport::ReadFileBytes(found)), Md5Of(testsupport::ReadFileBytes(package.file)));
        EXPECT_TRUE(Exists(found + ".md5"));
    }
    EXPECT_TRUE(Exists(temp.Sub("offline/ZINSTALLERDATABASE.zbx")));
}

TEST_F(EndToEnd, SilentInstallFromNginx) {
    // A machine without nginx skips the test rather than failing it.
    if (testsupport::NginxServer::FindBinary().empty()) GTEST_SKIP() << "nginx is not installed";
    WriteCatalogue();
    testsupport::NginxServer nginx(served);
    // Two plug-ins are named here, and again all packages of the catalogue are expected in place.
    // The server's error log is added to the message because a failure may lie on either side.
    ASSERT_EQ(RunSilentInstall(Options(nginx.HostAndPort(), {"DemoSynth", "DemoDelay"})), kSilentRunDone)
        << LogText() << nginx.ErrorLog();
    for (const DemoPackage& package : catalogue.packages)
        ExpectInstalled(nginx.HostAndPort(), package);
}

} // namespace
} // namespace installertest
