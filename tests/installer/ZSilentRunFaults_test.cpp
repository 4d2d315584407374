// A silent run against a broken or hostile server always ends: with its exit
// code, the reason the command line prints on stderr, and nothing changed
// outside the data folder when nothing could be installed. The loopback test
// server serves the demo catalogue with one fault injected per case.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/ZSilentRun.h"
#include "installer/ZSilentRunCommandLine.h"
#include "tests/installer/ServedCatalogueTest.h"
#include "tests/support/TestHttpServer.h"
#include "tools/catalogue/ZDemoCatalogue.h"

namespace installertest {
namespace {

using democatalogue::DemoPackage;
using testsupport::HttpFault;
using testsupport::HttpReply;
using testsupport::HttpRequestLog;
using testsupport::TestHttpServer;

bool IsPresent(const std::string& path) {
    return std::filesystem::exists(path);
}

class SilentRunFaults : public ServedCatalogueTest {
protected:
    void SetUp() override {
        ServedCatalogueTest::SetUp();
        WriteCatalogue(3);
        server.ServeFolder(served, "/download/");
    }

    // Quick tries and a time-out that ends a hang well within the test's.
    ZSilentRunOptions Options(std::vector<const char*> plugins = {}, bool uninstall = false) {
        ZSilentRunOptions options = ServedCatalogueTest::Options(server.HostAndPort(), plugins, uninstall);
        options.timeoutMs = 60 * 1000;
        options.attempts = 3;
        options.retryPauseMs = 5;
        return options;
    }

    const DemoPackage& Package(const std::string& name) {
        const DemoPackage* package = catalogue.Find(name);
        EXPECT_NE(package, nullptr) << name;
        return *package;
    }
    const DemoPackage& Effects() {
        for (const DemoPackage& package : catalogue.packages)
            if (package.sharedEffects) return package;
        ADD_FAILURE() << "no effects package";
        return catalogue.packages.front();
    }
    // Where the run keeps its copy of the package.
    std::string Cached(const DemoPackage& package) const {
        return logFolder + "/" + package.folder + "/" +
               package.serverPath.substr(package.serverPath.rfind('/') + 1);
    }
    int RequestsFor(const std::string& path) const {
        int count = 0;
        for (const HttpRequestLog& request : server.Requests())
            count += request.Path() == path;
        return count;
    }

    // Every file below the temporary home with its size, except the data
    // folder and the served tree: what a run may change only by installing.
    std::map<std::string, uintmax_t> Outside() const {
        std::map<std::string, uintmax_t> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path())) {
            std::string path = entry.path().string();
            if (path.compare(0, logFolder.size(), logFolder) == 0 ||
                path.compare(0, served.size(), served) == 0)
                continue;
            files[path] = entry.is_regular_file() ? entry.file_size() : 0;
        }
        return files;
    }

    TestHttpServer server;
};

struct FaultCase {
    const char* name;
    // Spoils the server; the package is the kernel's.
    void (*inject)(TestHttpServer& server, const DemoPackage& package);
    const char* reasonPart; // in the reason after the package's name
};

TEST_F(SilentRunFaults, ALastingFaultOfAPackageEndsTheRunAfterItsTries) {
    const FaultCase cases[] = {
        {"always-wrong block",
         [](TestHttpServer& s, const DemoPackage& p) {
             HttpFault flip;
             flip.flipAt = 100;
             s.SetFault(p.serverPath, flip);
         },
         "Invalid data has been intercepted"},
        {"empty .md5", [](TestHttpServer& s, const DemoPackage& p) { s.AddFile(p.serverPath + ".md5", ""); },
         "Security info is empty."},
        {"404", [](TestHttpServer& s, const DemoPackage& p) { s.AddStatus(p.serverPath, 404, "Not Found"); },
         "Cannot download the file. HTTP/1.0 404 Not Found"},
        {"redirect loop",
         [](TestHttpServer& s, const DemoPackage& p) { s.AddRedirect(p.serverPath, s.Url(p.serverPath)); },
         "302 Found (too many redirects)"},
        {"garbage .md5",
         [](TestHttpServer& s, const DemoPackage& p) {
             s.AddFile(p.serverPath + ".md5", "<html><body>Sign in first</body></html>");
         },
         "Corrupt security info"},
    };
    const DemoPackage& kernel = Package("Kernel_binx64");
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.inject(server, kernel);
        server.ClearLog();
        auto before = Outside();
        ZSilentRunReport report;
        EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunFailed) << LogText();
        std::string reason = report.reason.ToStdString();
        EXPECT_NE(reason.find("Download of package Kernel_binx64"), std::string::npos) << reason;
        EXPECT_NE(reason.find("failed 3 times in a row"), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        EXPECT_NE(LogText().find("Error: " + reason), std::string::npos);
        // Three tries with a growing pause, none after the run gave up.
        EXPECT_TRUE(
            LogHasLine("  Try 2 of 3 for package Kernel_binx64 failed; the next one starts in 10 ms."));
        EXPECT_FALSE(
            LogHasLine("  Try 3 of 3 for package Kernel_binx64 failed; the next one starts in 20 ms."));
        int tries = RequestsFor(kernel.serverPath + ".md5") + RequestsFor(kernel.serverPath);
        EXPECT_GE(tries, 3);
        EXPECT_LE(tries, 1 + 3 * 6); // a redirect loop asks six times a try
        EXPECT_EQ(report.installed.Count(), 0);
        EXPECT_EQ(Outside(), before);
        // A later run fetches the block list again.
        EXPECT_FALSE(IsPresent(Cached(kernel) + ".md5"));

        // Once the server is mended, the same data folder installs.
        server.ClearFault(kernel.serverPath);
        server.AddFile(kernel.serverPath, testsupport::ReadFileBytes(kernel.file));
        server.AddFile(kernel.serverPath + ".md5", testsupport::ReadFileBytes(kernel.md5File));
    }
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
}

TEST_F(SilentRunFaults, AServerThatKeepsCuttingButGainsBlocksIsNotGivenUp) {
    // Three connections in a row end after one block: every try fails, yet
    // the file grows, so the run goes on past its three tries.
    const DemoPackage& big = Package("Big_Data");
    HttpFault cut;
    cut.cutAfter = 1048576 + 10;
    cut.times = 3;
    server.SetFault(big.serverPath, cut);
    EXPECT_EQ(RunSilentInstall(Options()), kSilentRunDone) << LogText();
    EXPECT_EQ(RequestsFor(big.serverPath), 4);
}

TEST_F(SilentRunFaults, AStalledServerEndsTheRunAtItsTimeOut) {
    HttpFault stall;
    stall.stall = true;
    server.SetFault(Package("Kernel_binx64").serverPath, stall);
    ZSilentRunOptions options = Options();
    options.timeoutMs = 1500;
    auto before = Outside();
    auto start = std::chrono::steady_clock::now();
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(options, &ui, &report), kSilentRunTimedOut) << LogText();
    // The network wait is held to the run's time-out too.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(report.reason.ToStdString().find("did not end within 2 seconds"), std::string::npos)
        << report.reason.ToStdString();
    EXPECT_EQ(Outside(), before);
}

TEST_F(SilentRunFaults, ABrokenCatalogueIsNamedAndInstallsNothing) {
    struct Case {
        const char* name;
        const char* path;
        std::string bytes;
        int32_t result;
        const char* reasonPart;
    };
    std::string database = testsupport::ReadFileBytes(served + "/ZINSTALLERDATABASE.xml");
    const Case cases[] = {
        {"HTML page as the database", "/download/ZINSTALLERDATABASE.xml",
         "<html><head><title>Welcome</title></head><body><p>Please log in</p></body></html>", kSilentRunError,
         "/download/ZINSTALLERDATABASE.xml lists no package (its root element is <html>)"},
        {"database cut short", "/download/ZINSTALLERDATABASE.xml", database.substr(0, database.size() / 2),
         kSilentRunError, "Cannot read http://"},
        {"addon list cut short", "/download/PRODUCTSX.xml", "<products server=\"", kSilentRunError,
         "/download/PRODUCTSX.xml: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer broken;
        broken.ServeFolder(served, "/download/");
        broken.AddFile(c.path, c.bytes);
        ZSilentRunOptions options = Options();
        options.serverHost = ZServerAddress::FromText(ZString::FromUTF8(broken.HostAndPort()));
        auto before = Outside();
        ZSilentRunReport report;
        EXPECT_EQ(RunSilentInstall(options, &ui, &report), c.result) << LogText();
        std::string reason = report.reason.ToStdString();
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.path), std::string::npos) << reason;
        EXPECT_EQ(Outside(), before);
    }
}

TEST_F(SilentRunFaults, AMissingDefinitionFails) {
    server.AddStatus("/download/ZInstallerDefinition.zbx", 404, "Not Found");
    server.AddStatus("/download/ZInstallerDefinition.install", 404, "Not Found");
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options(), &ui, &report), kSilentRunError) << LogText();
    std::string reason = report.reason.ToStdString();
    EXPECT_NE(reason.find("No installer definition"), std::string::npos) << reason;
    EXPECT_NE(reason.find("404"), std::string::npos) << reason;
}

TEST_F(SilentRunFaults, UnknownPluginNamesAreNamedAndNothingIsInstalled) {
    auto before = Outside();
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth", "DemoSinth", "Reverb"}), &ui, &report), kSilentRunUsage);
    EXPECT_EQ(report.reason.ToStdString(),
              "Unknown plug-in names: DemoSinth, Reverb. The catalogue has: DemoSynth, DemoDelay.");
    for (const DemoPackage& package : catalogue.packages)
        EXPECT_EQ(RequestsFor(package.serverPath), 0) << package.name;
    EXPECT_EQ(Outside(), before);
    EXPECT_NE(LogText().find("Error: Unknown plug-in names: DemoSinth, Reverb."), std::string::npos);
}

TEST_F(SilentRunFaults, ADamagedCachedPackageResumesFromItsLastGoodBlock) {
    // A first run caches every package but fails on the effects package.
    const DemoPackage& effects = Effects();
    server.AddStatus(effects.serverPath, 404, "Not Found");
    ASSERT_EQ(RunSilentInstall(Options()), kSilentRunFailed) << LogText();
    const DemoPackage& big = Package("Big_Data");
    std::string cached = Cached(big);
    ASSERT_EQ((int64_t)std::filesystem::file_size(cached), big.size);

    // A byte of its second block flips on disk.
    std::string bytes = testsupport::ReadFileBytes(cached);
    bytes[1048576 + 7] ^= 0x20;
    {
        FILE* file = std::fopen(cached.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    server.AddFile(effects.serverPath, testsupport::ReadFileBytes(effects.file));
    server.ClearLog();
    ASSERT_EQ(RunSilentInstall(Options()), kSilentRunDone) << LogText();
    std::vector<std::string> ranges;
    for (const HttpRequestLog& request : server.Requests())
        if (request.Path() == big.serverPath) ranges.push_back(request.Header("Range"));
    EXPECT_EQ(ranges, std::vector<std::string>{"bytes=1048576-"});
    EXPECT_TRUE(LogHasLine("  block 1 does not match its security info, resuming from 1048576 bytes"));
    EXPECT_EQ(testsupport::ReadFileBytes(cached), testsupport::ReadFileBytes(big.file));
    // The other cached packages were found whole and not fetched again.
    EXPECT_EQ(RequestsFor(Package("Kernel_binx64").serverPath), 0);
}

TEST_F(SilentRunFaults, ACachedPackageFailingItsChecksIsDeletedAndTheMendedServerInstalls) {
    // The server's block list says the big package is 2 MiB long: the run
    // keeps a cut package that no install can read.
    const DemoPackage& big = Package("Big_Data");
    std::string whole = testsupport::ReadFileBytes(big.file);
    std::string wrongList = democatalogue::MakeBlockList("x", whole);
    size_t size = wrongList.find('\n') + 1;
    wrongList.replace(size, wrongList.find('\n', size) - size, std::to_string(2 * 1048576));
    bool broken = true;
    server.AddHandler(big.serverPath + ".md5", [&](const HttpRequestLog&) {
        HttpReply reply;
        reply.body = broken ? wrongList : testsupport::ReadFileBytes(big.md5File);
        return reply;
    });
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options(), &ui, &report), kSilentRunFailed) << LogText();
    EXPECT_NE(report.reason.ToStdString().find("Installing package Big_Data failed"), std::string::npos)
        << report.reason.ToStdString();
    std::string cached = Cached(big);
    EXPECT_FALSE(IsPresent(cached));
    EXPECT_FALSE(IsPresent(cached + ".md5"));
    EXPECT_NE(LogText().find("The cached package " + cached + " failed its checks"), std::string::npos)
        << LogText();

    broken = false;
    EXPECT_EQ(RunSilentInstall(Options(), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(testsupport::ReadFileBytes(cached), whole);
}

TEST_F(SilentRunFaults, UninstallAfterAFailedInstallEndsAtOnce) {
    // The effects package cannot be installed: the others are.
    const DemoPackage& effects = Effects();
    std::string blocked = vst + "/" + effects.files[0].path;
    std::filesystem::create_directories(blocked + "/occupied");
    temp.WriteFile(blocked.substr(temp.Path().size() + 1) + "/occupied/file", "x");
    ASSERT_EQ(RunSilentInstall(Options()), kSilentRunFailed) << LogText();

    ZSilentRunOptions options = Options({}, true);
    options.timeoutMs = 30 * 1000;
    auto start = std::chrono::steady_clock::now();
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(options, &ui, &report), kSilentRunDone) << LogText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(report.note.ToStdString(), "Nothing to uninstall: the plug-ins are not installed.");
    EXPECT_TRUE(LogHasLine("Nothing to uninstall: the package of the plug-ins is not installed."))
        << LogText();
}

// The command line prints the reason on stderr and the outcome on stdout.
class CapturedOutput {
public:
    CapturedOutput() : file(std::tmpfile()) {}
    ~CapturedOutput() { std::fclose(file); }
    std::string Text() {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, got);
        return text;
    }
    FILE* file;
};

TEST_F(SilentRunFaults, TheCommandLineSaysWhyOnStderrAndWhatChangedOnStdout) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int code;
        const char* err; // a part of stderr
        const char* out; // a part of stdout
    };
    std::string host = server.HostAndPort();
    const Case cases[] = {
        {"unreachable",
         {"--server", "127.0.0.1:1", "--timeout", "5"},
         kSilentRunOffline,
         "tzinstall: The server 127.0.0.1:1 cannot be reached: Cannot contact the server. Could not connect "
         "to a TCP server (host 127.0.0.1, port 1, code -1). Connection refused.\n",
         "finished with code 2"},
        {"unknown name",
         {"--server", host, "--vst", vst, "--vst3", vst3, "DemoSinth"},
         kSilentRunUsage,
         "tzinstall: Unknown plug-in name: DemoSinth. The catalogue has: DemoSynth, DemoDelay.\n",
         "finished with code 3"},
        {"install",
         {"--server", host, "--vst", vst, "--vst3", vst3, "DemoSynth"},
         kSilentRunDone,
         "",
         "Installed: DemoSynth\nPackages installed: "},
        {"again",
         {"--server", "http://" + host + "/", "--vst", vst, "--vst3", vst3, "DemoSynth"},
         kSilentRunDone,
         "",
         "Left as they were: DemoSynth\n"},
        {"uninstall",
         {"--uninstall", "--server", host, "DemoSynth"},
         kSilentRunDone,
         "",
         "Removed: DemoSynth\nUninstall finished with code 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedOutput out, err;
        EXPECT_EQ(RunSilentCommandLine(c.arguments, out.file, err.file, false), c.code) << LogText();
        std::string errText = err.Text(), outText = out.Text();
        EXPECT_NE(errText.find(c.err), std::string::npos) << errText;
        if (c.code == kSilentRunDone) {
            EXPECT_EQ(errText, "");
        }
        EXPECT_NE(outText.find(c.out), std::string::npos) << outText;
        // No progress line when stderr is no terminal.
        EXPECT_EQ(errText.find('\r'), std::string::npos);
    }
}

TEST_F(SilentRunFaults, AProgressLineFollowsTheDownloadOnATerminal) {
    HttpFault slow;
    slow.delayMsPerChunk = 40;
    slow.chunkSize = 262144;
    server.SetFault(Package("Big_Data").serverPath, slow);
    CapturedOutput out, err;
    std::vector<std::string> arguments = {"--server", server.HostAndPort(), "--vst", vst, "--vst3", vst3};
    EXPECT_EQ(RunSilentCommandLine(arguments, out.file, err.file, true), kSilentRunDone) << LogText();
    std::string text = err.Text();
    EXPECT_NE(text.find("\r\033[KBig_Data  "), std::string::npos) << text;
    EXPECT_NE(text.find(" MiB/s"), std::string::npos) << text;
    // The line is cleared before the outcome is printed.
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");
}

} // namespace
} // namespace installertest
