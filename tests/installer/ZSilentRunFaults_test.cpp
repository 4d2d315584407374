// A silent run against a broken or hostile server always ends: with its exit
// code, the reason the command line prints on stderr, and nothing changed
// outside the data folder when nothing could be installed. The loopback test
// server serves the demo catalogue with one fault injected per case.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/ZSilentRun.h"
#include "installer/ZSilentRunCommandLine.h"
#include "installer/ZSingleInstance.h"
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

// exists() follows links, so a link whose target is gone counts as absent.
bool IsPresent(const std::string& path) {
    return std::filesystem::exists(path);
}

// The shared setting of the tests: a loopback server over the folder `served`, which the tests
// spoil through `server` or rewrite through the catalogue. Tests that need a fault apart from the
// rest start a second server over the same folder and leave this one whole for a closing run.
class SilentRunFaults : public ServedCatalogueTest {
protected:
    void SetUp() override {
        ServedCatalogueTest::SetUp();
        // The catalogue is written before the server is pointed at its folder. Some tests write
        // another one into the same folder later and go on with this server, without a second
        // ServeFolder.
        WriteCatalogue(3);
        server.ServeFolder(served, "/download/");
    }

    // Quick tries and a time-out that ends a hang well within the test's.
    ZSilentRunOptions Options(std::vector<const char*> plugins = {}, bool uninstall = false) {
        // The base makes the options and three limits are replaced here. The tests count on these
        // numbers: "failed 3 times in a row" comes from the attempts, and the logged pause of 10
        // ms from the 5 ms that double after each try.
        ZSilentRunOptions options = ServedCatalogueTest::Options(server.HostAndPort(), plugins, uninstall);
        options.timeoutMs = 60 * 1000;
        options.attempts = 3;
        options.retryPauseMs = 5;
        return options;
    }

    // The same against another server of the catalogue (one with a fault).
    ZSilentRunOptions OptionsFor(const TestHttpServer& other) {
        // The address alone differs from Options(), so the outcome of a case can be compared with
        // a run against the fixture's own server.
        ZSilentRunOptions options = Options();
        options.serverHost = ZServerAddress::FromText(ZString::FromUTF8(other.HostAndPort()));
        return options;
    }

    // The name must be one that the catalogue holds. The reference points into `catalogue` and
    // ends with the next assignment to it, so a test that writes a new catalogue has to look its
    // package up again afterwards.
    const DemoPackage& Package(const std::string& name) {
        const DemoPackage* package = catalogue.Find(name);
        EXPECT_NE(package, nullptr) << name;
        return *package;
    }
    // Found by its flag and not by a name; the first match wins. As with Package, the reference
    // lasts until the catalogue is replaced.
    const DemoPackage& Effects() {
        for (const DemoPackage& package : catalogue.packages)
            if (package.sharedEffects) return package;
        // ADD_FAILURE marks the test as failed but does not leave the function, so a package still
        // has to be returned.
        ADD_FAILURE() << "no effects package";
        return catalogue.packages.front();
    }
    // Where the run keeps its copy of the package.
    std::string Cached(const DemoPackage& package) const {
        // The data folder, the package's own folder, then the part of the server path after its
        // last slash: "/download/a/b.pkg" ends in "b.pkg". The block list of the package lies
        // beside it under the same name with ".md5" added.
        return logFolder + "/" + package.folder + "/" +
               package.serverPath.substr(package.serverPath.rfind('/') + 1);
    }
    // The path has to match exactly, so a package and its ".md5" are counted apart. Requests to a
    // server that a test starts for itself are not in this log.
    int RequestsFor(const std::string& path) const {
        int count = 0;
        for (const HttpRequestLog& request : server.Requests())
            count += request.Path() == path;
        return count;
    }

    // Every file below the temporary home with its size, except the data
    // folder and the served tree: what a run may change only by installing.
    std::map<std::string, uintmax_t> Outside() const {
        // Two of these maps are compared with ==, so a new, a missing or a resized file shows up.
        // A change that keeps the size does not, which is why some tests also read the bytes of a
        // file they care about.
        std::map<std::string, uintmax_t> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path())) {
            std::string path = entry.path().string();
            // A comparison of the first characters: it leaves out the folder itself as well as
            // what lies below it.
            if (path.compare(0, logFolder.size(), logFolder) == 0 ||
                path.compare(0, served.size(), served) == 0)
                continue;
            // Folders get 0, as file_size is meant for files. The iterator does not descend into
            // linked folders by default, so a planted link is one entry.
            files[path] = entry.is_regular_file() ? entry.file_size() : 0;
        }
        return files;
    }

    TestHttpServer server;
};

// One way to spoil the server. `inject` is a plain function pointer, so its lambda can capture
// nothing and has to work on the server and package it is given.
struct FaultCase {
    const char* name;
    // Spoils the server; the package is the kernel's.
    void (*inject)(TestHttpServer& server, const DemoPackage& package);
    const char* reasonPart; // in the reason after the package's name
};

// The cases use one server and one data folder in turn. Each therefore has to put the server right
// again at its end, or the next one would meet two faults at once.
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
             // A sign-in page in place of the list, as some networks send for any address: the
             // reply itself succeeds, so the content has to be refused.
             s.AddFile(p.serverPath + ".md5", "<html><body>Sign in first</body></html>");
         },
         "Corrupt security info"},
    };
    const DemoPackage& kernel = Package("Kernel_binx64");
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.inject(server, kernel);
        // Emptied after the fault is in place and before the run, so that the counts below hold
        // the requests of this case alone.
        server.ClearLog();
        auto before = Outside();
        ZSilentRunReport report;
        EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunFailed) << LogText();
        std::string reason = report.reason.ToStdString();
        // The reason is checked in three parts: which package, after how many tries, and the cause
        // that this case brought about.
        EXPECT_NE(reason.find("Download of package Kernel_binx64"), std::string::npos) << reason;
        EXPECT_NE(reason.find("failed 3 times in a row"), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        // The caller and the log must be told the same: the whole reason has to appear there
        // behind "Error: ".
        EXPECT_NE(LogText().find("Error: " + reason), std::string::npos);
        // Three tries with a growing pause, none after the run gave up.
        EXPECT_TRUE(
            LogHasLine("  Try 2 of 3 for package Kernel_binx64 failed; the next one starts in 10 ms."));
        // The pause doubles from 5 ms: 5 after the first try, 10 after the second. The 20 ms would
        // belong to a fourth try that is not to come.
        EXPECT_FALSE(
            LogHasLine("  Try 3 of 3 for package Kernel_binx64 failed; the next one starts in 20 ms."));
        // A bad list can end a try before the package itself is asked for, so the requests for
        // both are added up.
        int tries = RequestsFor(kernel.serverPath + ".md5") + RequestsFor(kernel.serverPath);
        EXPECT_GE(tries, 3);
        // One request for the list and three tries of six requests each make 19.
        EXPECT_LE(tries, 1 + 3 * 6); // a redirect loop asks six times a try
        EXPECT_EQ(report.installed.Count(), 0);
        EXPECT_EQ(Outside(), before);
        // A later run fetches the block list again.
        EXPECT_FALSE(IsPresent(Cached(kernel) + ".md5"));

        // Once the server is mended, the same data folder installs.
        server.ClearFault(kernel.serverPath);
        // The loop does not know which of the two files its case has spoiled, so both get their
        // true bytes back. AddFile also takes the place of a status or a redirect set on the same
        // path.
        server.AddFile(kernel.serverPath, testsupport::ReadFileBytes(kernel.file));
        server.AddFile(kernel.serverPath + ".md5", testsupport::ReadFileBytes(kernel.md5File));
    }
    ZSilentRunReport report;
    // Five failed runs have gone over this data folder by now; what they left there must not stand
    // in the way of a good one.
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
}

TEST_F(SilentRunFaults, APackageNamingAnEntryOutsideItsDestinationFailsAndLeavesNoCachedCopy) {
    // The target of the deletion case. Its content is read again after each run, because Outside()
    // would not notice other bytes of the same length.
    std::string victim = temp.WriteFile("victim.txt", "precious");
    struct Case {
        const char* name;
        // First the name as the package states it, then what the package wants done there,
        // "create" or "delete".
        std::pair<std::string, std::string> entry;
    };
    const Case cases[] = {
        {"climbing", {"../../../../../../escaped.txt", "create"}},
        {"absolute", {temp.Sub("absolute.txt"), "create"}},
        {"backslash", {"..\\escaped.txt", "create"}},
        {"a deletion outside", {"../../../../../../../victim.txt", "delete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        democatalogue::DemoCatalogueOptions hostile;
        hostile.bigPackageMiB = 3;
        // The kernel package gets the stray entry. Apart from this the catalogue is made like any
        // other, so the download succeeds and the refusal has to come from the install.
        hostile.strayKernelEntries = {c.entry};
        catalogue = democatalogue::WriteDemoCatalogue(served, hostile);
        // Looked up after the assignment above, which ends the references into the old catalogue.
        const DemoPackage& kernel = Package("Kernel_binx64");
        auto before = Outside();
        ZSilentRunReport report;
        EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunFailed) << LogText();
        std::string reason = report.reason.ToStdString();
        // The entry is quoted as the package spells it, not as a resolved path, so that the reason
        // can be matched with the package.
        EXPECT_NE(reason.find("Installing package Kernel_binx64 failed: The package names the entry \"" +
                              c.entry.first + "\""),
                  std::string::npos)
            << reason;
        EXPECT_NE(LogText().find("Error: " + reason), std::string::npos);
        EXPECT_EQ(Outside(), before);
        EXPECT_EQ(testsupport::ReadFileBytes(victim), "precious");
        // The package arrived whole, yet its content is what was refused. Kept in the data folder,
        // it could be used again by later runs, so the copy and its list both have to go.
        EXPECT_FALSE(IsPresent(Cached(kernel)));
        EXPECT_FALSE(IsPresent(Cached(kernel) + ".md5"));
    }
    // The mended server's package installs.
    WriteCatalogue(3);
    ZSilentRunReport report;
    // With the copy gone, the run has to fetch the kernel anew and so gets the good one.
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
}

// A disk that fills up: files of this process grow no further than the
// limit (the write fails with "File too large" instead of the signal).
class FileSizeLimit {
public:
    // The signal is ignored before the limit is set. By default SIGXFSZ ends the process; ignored,
    // it lets the write return EFBIG, which the run can report. The limit holds for the whole
    // process, so an object should live no longer than the run under test.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        // Only the soft limit is lowered. The hard one stays, which is what lets an ordinary user
        // raise the soft limit again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The reverse order: the limit goes first, so that no write can meet it once the old handler
    // is back.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
};

TEST_F(SilentRunFaults, AFullDiskEndsTheRunWithTheSystemsReasonAndTheNextRunResumes) {
    const DemoPackage& big = Package("Big_Data");
    std::string cached = Cached(big);
    auto before = Outside();
    ZSilentRunReport report;
    {
        // 1572864 bytes: one whole block of 1048576 and half of the next. The download breaks off
        // inside the second block, and there is one good block to resume from. The inner scope
        // lifts the limit before the second run.
        FileSizeLimit full(1048576 + 524288);
        EXPECT_EQ(RunSilentInstall(Options(), &ui, &report), kSilentRunFailed) << LogText();
    }
    std::string reason = report.reason.ToStdString();
    EXPECT_NE(reason.find("Download of package Big_Data"), std::string::npos) << reason;
    // The system's own text is asked for at run time, as its wording differs between systems.
    EXPECT_NE(reason.find(std::strerror(EFBIG)), std::string::npos) << reason;
    // The text is expected to be absent, so it has to be spelt exactly as the log spells it; with
    // another spelling the check would hold whatever happened.
    EXPECT_EQ(LogText().find("Big_Data ... downloading finished sucessfully"), std::string::npos);
    EXPECT_EQ(Outside(), before);
    // What reached the disk stays; the next run resumes after its whole blocks.
    ASSERT_TRUE(IsPresent(cached));
    EXPECT_GE((int64_t)std::filesystem::file_size(cached), 1048576);
    server.ClearLog();
    EXPECT_EQ(RunSilentInstall(Options(), &ui, &report), kSilentRunDone) << LogText();
    std::vector<std::string> ranges;
    for (const HttpRequestLog& request : server.Requests())
        if (request.Path() == big.serverPath) ranges.push_back(request.Header("Range"));
    // One request and no more, starting right after the first block. A fetch from the beginning
    // would leave another or an empty Range here, and a second try a second entry.
    EXPECT_EQ(ranges, std::vector<std::string>{"bytes=1048576-"});
    // The half block was replaced and not added to: the joined file equals the served one byte for
    // byte.
    EXPECT_EQ(testsupport::ReadFileBytes(cached), testsupport::ReadFileBytes(big.file));
}

TEST_F(SilentRunFaults, ALinkPlantedWhereAPackageFolderGoesIsRefused) {
    std::string destination = GetSystemPath(kSystemPathProgramFiles).ToStdString() + "/Corvimont";
    std::filesystem::create_directories(destination);
    std::string elsewhere = temp.MakeFolder("elsewhere");
    temp.WriteFile("elsewhere/version.txt", "theirs");
    // A link in the place of the kernel's folder, leading to a folder that is not part of the
    // install. It is made before the snapshot, so the snapshot contains it.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (destination + "/Kernel").c_str()), 0);
    auto before = Outside();
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunFailed) << LogText();
    std::string reason = report.reason.ToStdString();
    // The reason names both the link and the install folder above it, so that the user can find
    // what to remove.
    EXPECT_NE(reason.find("Installing package Kernel_binx64 failed: The folder " + destination +
                          "/Kernel below the install folder " + destination + " is a link"),
              std::string::npos)
        << reason;
    EXPECT_EQ(Outside(), before);
    // An overwritten file of equal length would pass the comparison of sizes above, so the bytes
    // are read as well.
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere + "/version.txt"), "theirs");
    // The package itself was sound: its cached copy serves the next run.
    EXPECT_TRUE(IsPresent(Cached(Package("Kernel_binx64"))));

    // unlink() removes the link itself and leaves the folder it leads to.
    ASSERT_EQ(::unlink((destination + "/Kernel").c_str()), 0);
    server.ClearLog();
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
    // The kept copy was enough. Only the package's own path is counted; its list may have been
    // asked for again.
    EXPECT_EQ(RequestsFor(Package("Kernel_binx64").serverPath), 0);
}

// The count of tries is about tries in a row without progress. A run that gave up after three
// failures regardless would end here with kSilentRunFailed.
TEST_F(SilentRunFaults, AServerThatKeepsCuttingButGainsBlocksIsNotGivenUp) {
    // Three connections in a row end after one block: every try fails, yet
    // the file grows, so the run goes on past its three tries.
    const DemoPackage& big = Package("Big_Data");
    HttpFault cut;
    // One whole block and 10 bytes: each cut connection adds one block to keep, and the odd bytes
    // do not make up a second.
    cut.cutAfter = 1048576 + 10;
    // As many cuts as the options allow tries, so that giving up would show.
    cut.times = 3;
    server.SetFault(big.serverPath, cut);
    EXPECT_EQ(RunSilentInstall(Options()), kSilentRunDone) << LogText();
    // Three connections that were cut and a fourth that brings the rest.
    EXPECT_EQ(RequestsFor(big.serverPath), 4);
}

TEST_F(SilentRunFaults, AStalledServerEndsTheRunAtItsTimeOut) {
    HttpFault stall;
    stall.stall = true;
    server.SetFault(Package("Kernel_binx64").serverPath, stall);
    ZSilentRunOptions options = Options();
    // Replaces the 60 seconds of Options(), so the test need not wait long for the end.
    options.timeoutMs = 1500;
    auto before = Outside();
    auto start = std::chrono::steady_clock::now();
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(options, &ui, &report), kSilentRunTimedOut) << LogText();
    // The network wait is held to the run's time-out too.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The 1500 ms are reported in whole seconds, as 2. The same wording is expected from the
    // trickling servers below.
    EXPECT_NE(report.reason.ToStdString().find("did not end within 2 seconds"), std::string::npos)
        << report.reason.ToStdString();
    EXPECT_EQ(Outside(), before);
}

TEST_F(SilentRunFaults, AServerTricklingBytesEndsTheRunAtItsDeadline) {
    // A byte every 20 ms keeps every idle time-out from running out: only
    // the run's own deadline can end these.
    std::string longHead = "HTTP/1.0 200 OK\r\n";
    // 2000 header lines and no empty line to end them. These are 24907 bytes; at 20 ms each they
    // would take more than eight minutes, far past the deadline of 1.5 seconds.
    for (int i = 0; i < 2000; ++i)
        longHead += "X-Pad: " + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        std::string path;
        bool rawHead; // the reply is a header that never ends; else the file trickles
        // The step the run names after "it was at: ". An empty text checks the sentence up to that
        // point and leaves the step open.
        const char* where;
    };
    const Case cases[] = {
        {"the connection test's header", "/download/ConnectionTest.pkgz", true, "reading the catalogue"},
        {"the database's body", "/download/ZINSTALLERDATABASE.xml", false, "reading the catalogue"},
        {"a package's header", Package("Kernel_binx64").serverPath, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case keeps the faults from piling up and leaves the fixture's own
        // server whole for the run after the loop.
        TestHttpServer trickling;
        trickling.ServeFolder(served, "/download/");
        // The endless header takes the place of the file at this path; the trickle set below then
        // slows it down. Without it, the file itself is sent byte by byte.
        if (c.rawHead) trickling.AddRawReply(c.path, longHead);
        HttpFault trickle;
        trickle.trickleMs = 20;
        trickling.SetFault(c.path, trickle);
        ZSilentRunOptions options = OptionsFor(trickling);
        options.timeoutMs = 1500;
        auto before = Outside();
        auto start = std::chrono::steady_clock::now();
        ZSilentRunReport report;
        EXPECT_EQ(RunSilentInstall(options, &ui, &report), kSilentRunTimedOut) << LogText();
        // Well below what an idle time-out renewed by each byte would allow: the deadline has to
        // cut into a reply that is still arriving.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
        std::string reason = report.reason.ToStdString();
        EXPECT_NE(reason.find("did not end within 2 seconds; it was at: " + std::string(c.where)),
                  std::string::npos)
            << reason;
        EXPECT_EQ(Outside(), before);
    }
    ZSilentRunReport report;
    // Three runs were cut off in the middle of a reply; the data folder they shared has to be
    // usable at once.
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
}

TEST_F(SilentRunFaults, EndlessRepliesFailAtTheirCeiling) {
    const DemoPackage& kernel = Package("Kernel_binx64");
    struct Case {
        const char* name;
        std::string path;
        std::string pattern;
        // The catalogue's files end the run with kSilentRunError, as nothing can be chosen without
        // them. The block list belongs to one package, so its case ends with kSilentRunFailed like
        // other package failures.
        int32_t result;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"endless database", "/download/ZINSTALLERDATABASE.xml", "<packages name=\"x\"></packages>\n",
         kSilentRunError, "/download/ZINSTALLERDATABASE.xml: The file is longer than the 8388608 bytes"},
        {"endlessly nested database", "/download/ZINSTALLERDATABASE.xml", "<a>", kSilentRunError,
         "/download/ZINSTALLERDATABASE.xml: The file is longer than the 8388608 bytes"},
        {"endless definition", "/download/ZInstallerDefinition.zbx", "<a>", kSilentRunError,
         "ZInstallerDefinition.zbx: The file is longer than the 8388608 bytes"},
        {"endless .md5", kernel.serverPath + ".md5", "0123456789abcdef0123456789abcdef\n", kSilentRunFailed,
         "Cannot download security info for Kernel_binx64 (The file is longer than the "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer endless;
        endless.ServeFolder(served, "/download/");
        HttpFault fault;
        // 67108864 bytes, eight times the 8388608 that the catalogue's files may have. The reply
        // does end some time, so a run without a ceiling would fail the case instead of hanging
        // the test.
        fault.endlessBytes = int64_t(64) << 20;
        // "<a>" opens an element each time and never closes one, so this document grows in depth
        // as well as in length.
        fault.endlessPattern = c.pattern;
        endless.SetFault(c.path, fault);
        ZSilentRunOptions options = OptionsFor(endless);
        auto before = Outside();
        ZSilentRunReport report;
        EXPECT_EQ(RunSilentInstall(options, &ui, &report), c.result) << LogText();
        std::string reason = report.reason.ToStdString();
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        EXPECT_EQ(Outside(), before);
    }
    ZSilentRunReport report;
    // The long replies must leave nothing in the data folder that spoils a good run.
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
}

TEST_F(SilentRunFaults, ABrokenCatalogueIsNamedAndInstallsNothing) {
    struct Case {
        const char* name;
        const char* path;
        std::string bytes;
        int32_t result;
        const char* reasonPart;
    };
    // Read from the served folder once; the cases change what their own server sends and not the
    // file, so each starts from the full catalogue.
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
        // The path now gives these bytes, while the other files still come from the folder. The
        // reply is a success, so only the content can tell that it is broken.
        broken.AddFile(c.path, c.bytes);
        ZSilentRunOptions options = OptionsFor(broken);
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
    // The definition exists in a binary and a text form. Both have to be missing, or the reason
    // could come from the content of the other.
    server.AddStatus("/download/ZInstallerDefinition.zbx", 404, "Not Found");
    server.AddStatus("/download/ZInstallerDefinition.install", 404, "Not Found");
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options(), &ui, &report), kSilentRunError) << LogText();
    std::string reason = report.reason.ToStdString();
    EXPECT_NE(reason.find("No installer definition"), std::string::npos) << reason;
    EXPECT_NE(reason.find("404"), std::string::npos) << reason;
}

TEST_F(SilentRunFaults, AMissingDefinitionNamesTheFileThatFailedAndWhy) {
    struct Case {
        const char* name;
        int zbxStatus;     // 0: served as it is, -1: garbage
        int installStatus; // 0: served as it is, -1: an empty document
        std::vector<const char*> reasonParts;
        // A text that must not be in the reason. It keeps the run from blaming a file for
        // something that did not happen to it, such as calling a missing definition an empty one.
        const char* absent;
    };
    const Case cases[] = {
        {"binary form missing",
         404,
         0,
         {"cannot download http://", "/download/ZInstallerDefinition.zbx: ", "404"},
         "holds no definition"},
        {"binary form broken, text form missing",
         -1,
         404,
         {"cannot read http://", "/download/ZInstallerDefinition.zbx: ", "cannot download http://",
          "/download/ZInstallerDefinition.install: ", "404"},
         "holds no definition"},
        {"binary form broken, text form empty",
         -1,
         -1,
         {"/download/ZInstallerDefinition.install holds no definition"},
         "ZInstallerDefinition.zbx holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer broken;
        broken.ServeFolder(served, "/download/");
        // The sign picks the fault: above 0 it is sent as the status, below 0 the file gets
        // unusable content, and 0 leaves the folder's own file in place.
        if (c.zbxStatus > 0) broken.AddStatus("/download/ZInstallerDefinition.zbx", c.zbxStatus, "Not Found");
        if (c.zbxStatus < 0) broken.AddFile("/download/ZInstallerDefinition.zbx", "no binary XML");
        if (c.installStatus > 0)
            broken.AddStatus("/download/ZInstallerDefinition.install", c.installStatus, "Not Found");
        // Well-formed XML without any content: it can be read, so the reason has to speak of a
        // missing definition and not of a read error.
        if (c.installStatus < 0) broken.AddFile("/download/ZInstallerDefinition.install", "<definition/>");
        ZSilentRunOptions options = OptionsFor(broken);
        ZSilentRunReport report;
        EXPECT_EQ(RunSilentInstall(options, &ui, &report), kSilentRunError) << LogText();
        std::string reason = report.reason.ToStdString();
        // Position 0: the reason has to begin with this text, not just contain it.
        EXPECT_EQ(reason.find("No installer definition: "), 0u) << reason;
        for (const char* part : c.reasonParts)
            EXPECT_NE(reason.find(part), std::string::npos) << part << " in " << reason;
        EXPECT_EQ(reason.find(c.absent), std::string::npos) << reason;
    }
}

TEST_F(SilentRunFaults, AnInstallFolderThatCannotBeOneEndsTheRunBeforeAnythingIsFetched) {
    // Both obstacles lie below the temporary home: a file where a folder is expected, and a folder
    // that its owner may enter and read but not write to.
    std::string file = temp.WriteFile("plugins/afile", "x");
    std::string locked = temp.MakeFolder("plugins/locked");
    ::chmod(locked.c_str(), 0500);
    struct Case {
        const char* name;
        std::string vst, vst3;
        std::string reasonPart;
        // Permission bits do not hold root back, so the locked folder would be writable there and
        // the case is passed over.
        bool needsNonRoot;
    };
    const Case cases[] = {
        {"a file as the VST folder", file, vst3,
         "The VST folder " + file + " cannot be a folder: " + file + " is a file.", false},
        {"a folder below a file", vst, file + "/sub",
         "The VST3 folder " + file + "/sub cannot be a folder: " + file + " is a file.", false},
        {"a folder nobody may write", vst, locked + "/vst3", "cannot be written: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        server.ClearLog();
        ZSilentRunOptions options = Options();
        // Both folders are set in each case, one sound and one not, so that the reason can only be
        // about the folder the case spoils.
        options.vstFolder = ZString::FromUTF8(c.vst);
        options.vst3Folder = ZString::FromUTF8(c.vst3);
        auto before = Outside();
        ZSilentRunReport report;
        // The usage code and not a failed install: the folder came from the caller, and another
        // try would change nothing.
        EXPECT_EQ(RunSilentInstall(options, &ui, &report), kSilentRunUsage) << LogText();
        std::string reason = report.reason.ToStdString();
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        // Not even the catalogue was asked for, so the folders are checked before the first
        // contact with the server.
        EXPECT_EQ(server.RequestCount(), 0u);
        EXPECT_EQ(Outside(), before);
    }
    ::chmod(locked.c_str(), 0700);
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
}

TEST_F(SilentRunFaults, UnknownPluginNamesAreNamedAndNothingIsInstalled) {
    auto before = Outside();
    ZSilentRunReport report;
    // One good name among two unknown ones. The run refuses the whole list instead of installing
    // the part it knows.
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth", "DemoSinth", "Reverb"}), &ui, &report), kSilentRunUsage);
    // The unknown names come in the order given, followed by the names to choose from. That needs
    // the catalogue, so the server is contacted, but no package may be fetched, as the loop below
    // checks.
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
    // The missing effects package makes the first run fail after the big one has been stored,
    // which leaves a full cache and an unfinished install.
    server.AddStatus(effects.serverPath, 404, "Not Found");
    ASSERT_EQ(RunSilentInstall(Options()), kSilentRunFailed) << LogText();
    const DemoPackage& big = Package("Big_Data");
    std::string cached = Cached(big);
    // The whole package has to be there, or the later resume could come from a short file instead
    // of the changed byte.
    ASSERT_EQ((int64_t)std::filesystem::file_size(cached), big.size);

    // A byte of its second block flips on disk.
    std::string bytes = testsupport::ReadFileBytes(cached);
    // Byte 7 of block 1, counting from 0. The XOR turns one bit, so the byte surely differs while
    // the length stays right: only the block's checksum can tell.
    bytes[1048576 + 7] ^= 0x20;
    {
        // Written back in full and closed before the next run reads it.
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
    // The first block is kept and the rest is fetched in one request. The log line below counts
    // blocks from 0 too, so its block 1 begins at byte 1048576.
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
    // The second line of the list holds the length: the text between the first and the second line
    // break is replaced by 2097152. The checksums stay those of the true package, so the blocks
    // that are fetched match and the download passes.
    size_t size = wrongList.find('\n') + 1;
    wrongList.replace(size, wrongList.find('\n', size) - size, std::to_string(2 * 1048576));
    bool broken = true;
    // The handler looks at `broken` on each request, so clearing the flag mends the server between
    // the two runs without a new handler.
    server.AddHandler(big.serverPath + ".md5", [&](const HttpRequestLog&) {
        HttpReply reply;
        reply.body = broken ? wrongList : testsupport::ReadFileBytes(big.md5File);
        return reply;
    });
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options(), &ui, &report), kSilentRunFailed) << LogText();
    // The failure has to come from installing, which shows that the cut package got through its
    // download.
    EXPECT_NE(report.reason.ToStdString().find("Installing package Big_Data failed"), std::string::npos)
        << report.reason.ToStdString();
    std::string cached = Cached(big);
    // Copy and list go together. If the list stayed, the next run could measure the good package
    // against the wrong length.
    EXPECT_FALSE(IsPresent(cached));
    EXPECT_FALSE(IsPresent(cached + ".md5"));
    EXPECT_NE(LogText().find("The cached package " + cached + " failed its checks"), std::string::npos)
        << LogText();

    broken = false;
    EXPECT_EQ(RunSilentInstall(Options(), &ui, &report), kSilentRunDone) << LogText();
    // The full package is back, past the 2097152 bytes where the first copy ended.
    EXPECT_EQ(testsupport::ReadFileBytes(cached), whole);
}

TEST_F(SilentRunFaults, UninstallAfterAFailedInstallEndsAtOnce) {
    // The effects package cannot be installed: the others are.
    const DemoPackage& effects = Effects();
    // A folder stands where the first file of the effects package has to go. It is not empty, so
    // it can neither be replaced by a file nor removed as an empty folder.
    std::string blocked = vst + "/" + effects.files[0].path;
    std::filesystem::create_directories(blocked + "/occupied");
    // WriteFile takes a path relative to the temporary home, so the home and the slash after it
    // are cut off.
    temp.WriteFile(blocked.substr(temp.Path().size() + 1) + "/occupied/file", "x");
    ASSERT_EQ(RunSilentInstall(Options()), kSilentRunFailed) << LogText();

    ZSilentRunOptions options = Options({}, true);
    // Three times the 10 seconds allowed below, so that a run that merely waits for its time-out
    // cannot pass as one that ended by itself.
    options.timeoutMs = 30 * 1000;
    auto start = std::chrono::steady_clock::now();
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(options, &ui, &report), kSilentRunDone) << LogText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Nothing to do counts as success: the explanation is in the note and the code is
    // kSilentRunDone.
    EXPECT_EQ(report.note.ToStdString(), "Nothing to uninstall: the plug-ins are not installed.");
    EXPECT_TRUE(LogHasLine("Nothing to uninstall: the package of the plug-ins is not installed."))
        << LogText();
}

// The command line prints the reason on stderr and the outcome on stdout.
class CapturedOutput {
public:
    // tmpfile() gives a nameless file that is gone once closed, so a capture leaves nothing in the
    // folders the tests compare.
    CapturedOutput() : file(std::tmpfile()) {}
    ~CapturedOutput() { std::fclose(file); }
    // Flushes what is still buffered, then reads from the start. Each call returns the whole text
    // so far and leaves the position at the end, so it may be called repeatedly.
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
    // The order matters: "again" needs the plug-in that "install" put in place, and "uninstall"
    // removes it. The two failing cases come first and must leave nothing behind.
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
        // The last argument says whether stderr is a terminal; false means no progress line.
        EXPECT_EQ(RunSilentCommandLine(c.arguments, out.file, err.file, false), c.code) << LogText();
        std::string errText = err.Text(), outText = out.Text();
        EXPECT_NE(errText.find(c.err), std::string::npos) << errText;
        // An empty expected text is found in any string, so for successful runs the silence of
        // stderr is checked here.
        if (c.code == kSilentRunDone) {
            EXPECT_EQ(errText, "");
        }
        EXPECT_NE(outText.find(c.out), std::string::npos) << outText;
        // No progress line when stderr is no terminal.
        EXPECT_EQ(errText.find('\r'), std::string::npos);
    }
}

TEST_F(SilentRunFaults, ANewerCatalogueUpdatesTheInstalledPackages) {
    ASSERT_EQ(RunSilentInstall(Options({"DemoSynth"})), kSilentRunDone) << LogText();
    // Kept as strings, as the catalogue is replaced below and the new packages have other file
    // names.
    std::string firstKernel = Cached(Package("Kernel_binx64"));
    std::string firstEffects = Cached(Effects());
    ASSERT_TRUE(IsPresent(firstKernel));

    // The second release: every package has a newer version.
    democatalogue::DemoCatalogueOptions next;
    next.bigPackageMiB = 3;
    // The release is the only setting that differs from the first catalogue.
    next.release = 1;
    catalogue = democatalogue::WriteDemoCatalogue(served, next);
    // The kernel is a once-only package: only the others are installed again.
    auto installedAsServed = [&] {
        // Effects() is asked at each call, so the same check serves the second and the third
        // release. A failed ASSERT leaves only the lambda; the test goes on.
        const democatalogue::DemoInstalledFile& synth = Effects().files[0];
        ASSERT_EQ(synth.path, "DemoSynth.dll");
        EXPECT_EQ(democatalogue::Md5Hex(testsupport::ReadFileBytes(vst + "/DemoSynth.dll")), synth.md5);
    };
    CapturedOutput out, err;
    std::vector<std::string> arguments = {"--server", server.HostAndPort(), "--vst", vst, "--vst3",
                                          vst3,       "DemoSynth"};
    EXPECT_EQ(RunSilentCommandLine(arguments, out.file, err.file, false), kSilentRunDone) << LogText();
    // "Updated" and not "Installed": the run has to see that an older version is in place.
    EXPECT_NE(out.Text().find("Updated: DemoSynth\n"), std::string::npos) << out.Text();
    EXPECT_EQ(err.Text(), "");
    installedAsServed();
    // The first release's package files are gone from the data folder.
    EXPECT_FALSE(IsPresent(firstKernel));
    EXPECT_FALSE(IsPresent(firstKernel + ".md5"));
    EXPECT_FALSE(IsPresent(firstEffects));
    EXPECT_TRUE(IsPresent(Cached(Package("Kernel_binx64"))));

    // Removed, and installed again from a third release: the catalogue's
    // version, not the one installed before.
    ASSERT_EQ(RunSilentInstall(Options({"DemoSynth"}, true)), kSilentRunDone) << LogText();
    next.release = 2;
    catalogue = democatalogue::WriteDemoCatalogue(served, next);
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
    installedAsServed();
}

TEST_F(SilentRunFaults, ASecondInstanceOnTheSameDataFolderEndsAtOnceAndChangesNothing) {
    // The first instance: the program, or another silent run.
    ZInstanceLock first;
    ZString held;
    // The lock is taken in the test's own process, which is why the message below has to name
    // getpid() as the holder.
    ASSERT_TRUE(AcquireSingleInstance(first, ZString::FromUTF8(logFolder), held)) << held.ToStdString();
    // The log lies in the data folder, which Outside() leaves out, so it is compared by itself.
    std::string log = LogText();
    auto before = Outside();
    auto start = std::chrono::steady_clock::now();
    CapturedOutput out, err;
    std::vector<std::string> arguments = {"--server", server.HostAndPort(), "--vst", vst, "--vst3", vst3};
    EXPECT_EQ(RunSilentCommandLine(arguments, out.file, err.file, false), kSilentRunBusy);
    // No time-out is given in the arguments, so the default of 1800 seconds applies: ending within
    // 5 shows that the run does not wait for the lock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(err.Text(), "tzinstall: Another instance of Tessaray is already running! (process " +
                              std::to_string(::getpid()) + ", lock file " + logFolder + "/Tessaray.lock)\n");
    EXPECT_NE(out.Text().find("finished with code 6"), std::string::npos) << out.Text();
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(LogText(), log);
    EXPECT_EQ(Outside(), before);

    // The lock must be free before the next run, which uses the same data folder.
    first.Release();
    ZSilentRunReport report;
    EXPECT_EQ(RunSilentInstall(Options({"DemoSynth"}), &ui, &report), kSilentRunDone) << LogText();
    EXPECT_EQ(report.installed.Join(ZString(",")).ToStdString(), "DemoSynth");
}

TEST_F(SilentRunFaults, AProgressLineFollowsTheDownloadOnATerminal) {
    HttpFault slow;
    // With chunks of 262144 bytes there are four to a MiB, so each MiB takes some 160 ms. Without
    // the delay the loopback download could be over before a progress line is drawn.
    slow.delayMsPerChunk = 40;
    slow.chunkSize = 262144;
    server.SetFault(Package("Big_Data").serverPath, slow);
    CapturedOutput out, err;
    std::vector<std::string> arguments = {"--server", server.HostAndPort(), "--vst", vst, "--vst3", vst3};
    EXPECT_EQ(RunSilentCommandLine(arguments, out.file, err.file, true), kSilentRunDone) << LogText();
    std::string text = err.Text();
    // "\r" goes back to the start of the line and "\033[K" clears it to its end, so each progress
    // text replaces the one before.
    EXPECT_NE(text.find("\r\033[KBig_Data  "), std::string::npos) << text;
    EXPECT_NE(text.find(" MiB/s"), std::string::npos) << text;
    // The line is cleared before the outcome is printed.
    ASSERT_GE(text.size(), 4u);
    // The sequence has four characters. The size is checked first because size() - 4 is unsigned
    // and would wrap around for a shorter text.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");
}

} // namespace
} // namespace installertest
