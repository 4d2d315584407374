/*
 * Checks DownloadFile, TestConnection and ZDownloadPlace against two local HTTP servers, one
 * standing for the catalogue host and one for the download host. A download returns an empty
 * string on success and otherwise a message, and that message also ends up in the installer log,
 * so the tests compare result, output bytes, log lines and the request the server saw. A second
 * fixture sets state->overrideFolder, after which paths under "/download/" are read from disk and
 * reach neither server. The connection tests build on both, because being online depends on
 * whether one small file arrives with content.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ZException.h"
#include "installer/ZServerClient.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "tests/installer/InstallerTestEnv.h"
#include "tests/support/TestHttpServer.h"

namespace installertest {
namespace {

using testsupport::TestHttpServer;

// The length comes from the stream and not from a terminator, so zero bytes in the data survive
// the comparison.
std::string Bytes(const ZMemoryStream& m) {
    return std::string((const char*)m.Data(), (size_t)m.Size());
}

// Steps through the alphabet by 7, giving a, h, o, v, c and so on. As 7 and 26 share no factor,
// all 26 letters appear before the sequence repeats, so a range that starts a few bytes off gives
// different text.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = (char)('a' + i * 7 % 26);
    return s;
}

class DownloadFileTest : public InstallerTest {
protected:
    // The servers are members and so already exist when SetUp runs, which is why their addresses
    // can be read here. The base SetUp must come first, since the lines after it write into state.
    void SetUp() override {
        InstallerTest::SetUp();
        state->catalogueHost = ZServerAddress::FromText(ZString::FromUTF8(catalogue.HostAndPort()));
        state->downloadHost = ZServerAddress::FromText(ZString::FromUTF8(downloads.HostAndPort()));
    }

    // Runs without a progress dialog. With both bounds left at -1 the whole file is asked for; a
    // from of 0 or more with to at -1 means from there to the end.
    ZString Download(const char* path, ZMemoryStream& out, bool fromDownloadHost = false, int64_t from = -1,
                     int64_t to = -1) {
        return DownloadFile(*state, ZString::FromUTF8(path), out, fromDownloadHost, nullptr, from, to);
    }

    // GoogleTest builds a new fixture for each test, so files, redirects and request counts never
    // carry over from one test to the next.
    TestHttpServer catalogue;
    TestHttpServer downloads;
};

TEST_F(DownloadFileTest, CopiesTheBodyAndLogsTheAddress) {
    catalogue.AddFile("/download/PRODUCTSX.xml", "<products/>");
    ZMemoryStream out;
    EXPECT_EQ(Download("/download/PRODUCTSX.xml", out), "");
    EXPECT_EQ(Bytes(out), "<products/>");
    // Comparing the whole log also proves that a download without bounds writes no range line. The
    // line feed before "Downloading" belongs to the entry itself and sets the downloads apart.
    std::vector<std::string> expected = {
        "\nDownloading file " + catalogue.HostAndPort() + "/download/PRODUCTSX.xml", "  success"};
    EXPECT_EQ(LogLines(), expected);
    // Bounds of -1 must leave the header out altogether, not send an open range from 0.
    EXPECT_FALSE(catalogue.LastRequest().HasHeader("Range"));
}

// Both servers offer the same path with different content, so the body alone tells which host
// answered.
TEST_F(DownloadFileTest, TheFlagChoosesTheDownloadHost) {
    catalogue.AddFile("/download/a.bin", "catalogue");
    downloads.AddFile("/download/a.bin", "downloads");
    ZMemoryStream fromCatalogue, fromDownloads;
    EXPECT_EQ(Download("/download/a.bin", fromCatalogue, false), "");
    EXPECT_EQ(Download("/download/a.bin", fromDownloads, true), "");
    EXPECT_EQ(Bytes(fromCatalogue), "catalogue");
    EXPECT_EQ(Bytes(fromDownloads), "downloads");
}

TEST_F(DownloadFileTest, AppendsAtTheOutputsPosition) {
    catalogue.AddFile("/download/a.bin", "tail");
    ZMemoryStream out;
    // Leaves the position at 5. The download must write its 4 bytes from there, without rewinding
    // or truncating, and so ends at 9.
    out.Write("head-", 5);
    EXPECT_EQ(Download("/download/a.bin", out), "");
    EXPECT_EQ(Bytes(out), "head-tail");
    EXPECT_EQ(out.GetPosition(), 9);
}

TEST_F(DownloadFileTest, AsksForOpenAndClosedRanges) {
    std::string body = Pattern(1000);
    downloads.AddFile("/download/p.pkgz", body);
    // Both bounds are inclusive, as in HTTP: 100 to 199 is 100 bytes. From 990 to the end of the
    // 1000 byte body leaves 10. An open end is blank in the header but shows as -1 in the log.
    struct Case {
        int64_t from, to;
        std::string header, log, bytes;
    } cases[] = {
        {0, -1, "bytes=0-", "  range 0 to -1", body},
        {100, 199, "bytes=100-199", "  range 100 to 199", body.substr(100, 100)},
        {990, -1, "bytes=990-", "  range 990 to -1", body.substr(990)},
    };
    for (const Case& c : cases) {
        ZMemoryStream out;
        EXPECT_EQ(Download("/download/p.pkgz", out, true, c.from, c.to), "");
        EXPECT_EQ(downloads.LastRequest().Header("Range"), c.header);
        EXPECT_EQ(Bytes(out), c.bytes);
        EXPECT_TRUE(LogHasLine(c.log)) << c.log;
    }
}

// Nothing was registered under this path, so the server answers 404. The caller gets the reply's
// status line after a fixed sentence, and the log holds the same text indented by two blanks.
TEST_F(DownloadFileTest, AFailedReplyBecomesTheStatusLine) {
    ZMemoryStream out;
    ZString result = Download("/download/missing.xml", out);
    EXPECT_EQ(result, "Cannot download the file. HTTP/1.0 404 Not Found");
    EXPECT_EQ(LogLines().back(), "  Cannot download the file. HTTP/1.0 404 Not Found");
}

// The chain runs from r0 through r5, each pointing to the next, and r6 holds the file. Starting at
// r1 takes five redirects and arrives; starting at r0 would take six.
TEST_F(DownloadFileTest, FollowsFiveRedirectsButNotSix) {
    for (int i = 0; i < 6; ++i)
        catalogue.AddRedirect("/download/r" + std::to_string(i), "/download/r" + std::to_string(i + 1));
    catalogue.AddFile("/download/r6", "arrived");
    ZMemoryStream five;
    EXPECT_EQ(Download("/download/r1", five), "");
    EXPECT_EQ(Bytes(five), "arrived");

    ZMemoryStream six;
    EXPECT_EQ(Download("/download/r0", six), "Cannot download the file. HTTP/1.0 302 Found");
    // The fifth redirect led to r5, whose own 302 is then reported as the failure, so r6 is not
    // requested.
    EXPECT_EQ(catalogue.LastRequest().Path(), "/download/r5");
}

TEST_F(DownloadFileTest, AnUnreachableServerCannotBeContacted) {
    std::string host;
    {
        // Lives just long enough to hand out a valid address. Once the block ends the server is
        // destroyed, and connecting to that address fails.
        TestHttpServer gone;
        host = gone.HostAndPort();
    }
    state->catalogueHost = ZServerAddress::FromText(ZString::FromUTF8(host));
    ZMemoryStream out;
    std::string result = Download("/download/PRODUCTSX.xml", out).ToStdString();
    // Compares only the beginning, because the rest of the message may differ between systems.
    EXPECT_EQ(result.rfind("Cannot contact the server. Could not connect to a TCP server", 0), 0u) << result;
    EXPECT_EQ(LogLines().back(), "  " + result);
}

TEST_F(DownloadFileTest, ABrokenReplyHeaderIsReportedAsAnException) {
    // The second header line has no colon, so the reply cannot be parsed although its status is
    // 200.
    catalogue.AddRawReply("/download/bad.xml", "HTTP/1.0 200 OK\r\nBroken line\r\n\r\nbody");
    ZMemoryStream out;
    std::string result = Download("/download/bad.xml", out).ToStdString();
    EXPECT_FALSE(result.empty());
    // Neither the "Cannot download" nor the "Cannot contact" sentence is put in front here. The
    // caller gets the bare text, and only the log adds the word "Exception".
    EXPECT_EQ(result.find("Cannot"), std::string::npos);
    EXPECT_EQ(LogLines().back(), "  Exception " + result);
}

// An empty result says only that the transfer worked. A caller that needs content has to look at
// the size as well, and TestConnection counts an empty file as offline.
TEST_F(DownloadFileTest, AnEmptyBodyIsASuccess) {
    catalogue.AddFile("/download/empty.bin", "");
    ZMemoryStream out;
    EXPECT_EQ(Download("/download/empty.bin", out), "");
    EXPECT_EQ(out.GetSize(), 0);
}

TEST_F(DownloadFileTest, AProgressWindowFollowsTheCopy) {
    downloads.AddFile("/download/setup.bin", Pattern(256 * 1024));
    auto dialog = ui.CreateProgressDialog(ZUiProgressOptions());
    ZMemoryStream out;
    // Calls DownloadFile directly because the Download helper passes no dialog.
    EXPECT_EQ(DownloadFile(*state, ZString("/download/setup.bin"), out, true, dialog.get()), "");
    EXPECT_EQ(out.GetSize(), 256 * 1024);
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.front().level, 0);
    // The first report comes after a quarter of the file, 64 of 256 KiB, and not at zero. Values
    // are fractions of the whole, so the last one must reach 1.
    EXPECT_NEAR(ui.progress.front().value, 0.25, 1e-6);
    EXPECT_GE(ui.progress.back().value, 1.0 - 1e-6);
}

class OverrideFolderTest : public DownloadFileTest {
protected:
    void SetUp() override {
        DownloadFileTest::SetUp();
        folder = temp.MakeFolder("override");
        temp.WriteFile("override/PRODUCTSX.xml", "<local/>");
        temp.WriteFile("override/PKG/a/b.pkgz", "package");
        // Lies beside the override folder, not in it. It really exists, so a path that climbs to
        // it cannot fail merely because the file is missing.
        temp.WriteFile("secret.txt", "secret");
        state->overrideFolder = ZString::FromUTF8(folder);
        // Outside "/download/", so the server has to deliver it even while the override folder is
        // set.
        catalogue.AddFile("/other/file.txt", "from the server");
    }
    std::string folder;
};

TEST_F(OverrideFolderTest, ReadsPathsUnderDownloadFromTheFolderInAnyCase) {
    for (const char* path :
         {"/download/PRODUCTSX.xml", "/DOWNLOAD/PRODUCTSX.xml", "/DownLoad/PRODUCTSX.xml"}) {
        ZMemoryStream out;
        EXPECT_EQ(Download(path, out), "") << path;
        EXPECT_EQ(Bytes(out), "<local/>") << path;
    }
    ZMemoryStream nested;
    EXPECT_EQ(Download("/download/PKG/a/b.pkgz", nested, true), "");
    EXPECT_EQ(Bytes(nested), "package");
    // Reading from the folder skips both the network and the log, and the download host flag makes
    // no difference.
    EXPECT_EQ(catalogue.RequestCount() + downloads.RequestCount(), 0u);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(OverrideFolderTest, OtherPathsStillGoToTheServer) {
    ZMemoryStream out;
    EXPECT_EQ(Download("/other/file.txt", out), "");
    EXPECT_EQ(Bytes(out), "from the server");
}

TEST_F(OverrideFolderTest, AMissingFileGivesTheFileStreamsMessage) {
    std::string expected;
    // Opens the same path directly to learn the expected message, which keeps the test independent
    // of the system's wording.
    try {
        ZFileStream probe;
        probe.Open(ZString::FromUTF8(folder + "/missing.xml"), kZFileRead);
    } catch (const ZException& e) {
        expected = e.GetMessage().ToStdString();
    }
    // Without this check, a probe that did not throw would leave an empty text, and that is also
    // what a successful download returns.
    ASSERT_FALSE(expected.empty());
    ZMemoryStream out;
    EXPECT_EQ(Download("/download/missing.xml", out).ToStdString(), expected);
}

// "/down" is shorter than "/download/" but matches its beginning, and that is enough to keep the
// request away from the catalogue server. It has to end in an error, not in an empty success.
TEST_F(OverrideFolderTest, AShortBeginningOfTheFolderReadsTheFolderItselfAndFails) {
    ZMemoryStream out;
    EXPECT_FALSE(Download("/down", out).IsEmpty());
    EXPECT_EQ(catalogue.RequestCount(), 0u);
}

TEST_F(OverrideFolderTest, APathThatClimbsOutOfTheFolderIsRefused) {
    // The second path enters PKG and climbs two levels, which reaches secret.txt. The third would
    // only lead back to the folder itself and is refused all the same: a parent step is not
    // allowed even where it stays inside.
    for (const char* path : {"/download/../secret.txt", "/download/PKG/../../secret.txt", "/download/a/.."}) {
        ZMemoryStream out;
        ZString result = Download(path, out);
        EXPECT_NE(result.ToStdString().find("leaves the download override folder"), std::string::npos)
            << path;
        EXPECT_EQ(out.GetSize(), 0) << path;
    }
}

class ConnectionTest : public DownloadFileTest {};

// TestConnection returns true for offline, the same value it leaves in state->offlineMode.
TEST_F(ConnectionTest, OnlineWhenTheTestFileArrives) {
    downloads.AddFile("/download/ConnectionTest.pkgz", "x");
    EXPECT_FALSE(TestConnection(*state));
    EXPECT_FALSE(state->offlineMode);
    EXPECT_EQ(downloads.LastRequest().Path(), "/download/ConnectionTest.pkgz");
}

TEST_F(ConnectionTest, OfflineWhenTheFileIsMissingOrEmpty) {
    EXPECT_TRUE(TestConnection(*state));
    EXPECT_TRUE(state->offlineMode);
    // The first call failed with a 404. Now the download succeeds but brings no bytes, which must
    // still count as offline.
    downloads.AddFile("/download/ConnectionTest.pkgz", "");
    EXPECT_TRUE(TestConnection(*state));
}

TEST_F(ConnectionTest, OfflineWithoutAnyRequestWhenTheCatalogueHostIsUnknown) {
    downloads.AddFile("/download/ConnectionTest.pkgz", "x");
    // The "invalid" top-level domain is reserved and does not resolve. The download server does
    // offer the file, so the offline result can only come from the catalogue host, which is
    // checked before anything is requested.
    state->catalogueHost = ZServerAddress::FromText(ZString("no-such-host.invalid"));
    EXPECT_TRUE(TestConnection(*state));
    EXPECT_TRUE(state->offlineMode);
    EXPECT_EQ(downloads.RequestCount(), 0u);
}

TEST_F(ConnectionTest, TheOverrideFolderDecidesWhenSet) {
    downloads.AddFile("/download/ConnectionTest.pkgz", "x");
    // The server offers the file throughout, so the change from offline to online comes from the
    // folder alone.
    state->overrideFolder = ZString::FromUTF8(temp.MakeFolder("override"));
    EXPECT_TRUE(TestConnection(*state)); // the folder lacks the file
    temp.WriteFile("override/ConnectionTest.pkgz", "x");
    EXPECT_FALSE(TestConnection(*state));
    EXPECT_EQ(downloads.RequestCount(), 0u);
}

// The override folder both the catalogue's downloads and the package
// download take: only paths under "/download/", kept inside the folder.
TEST(DownloadPlace, TheOverrideFolderStandsForTheDownloadRootOnly) {
    ZDownloadPlace place{ZServerAddress::FromText(ZString("h:1")), ZString("/srv/mirror"), nullptr};
    // What follows "/download/" is appended to the folder. The prefix matches in any letter case,
    // while an empty rest, an empty step or a parent step each has its own reason for refusal.
    struct {
        const char* path;
        ZPathRefusal reason;
        const char* file;
    } cases[] = {
        {"/download/PKG/a.bin", ZPathRefusal::None, "/srv/mirror/PKG/a.bin"},
        {"/DOWNLOAD/a.bin", ZPathRefusal::None, "/srv/mirror/a.bin"},
        {"/download/../etc/passwd", ZPathRefusal::ParentStep, ""},
        {"/download/a//b", ZPathRefusal::EmptyStep, ""},
        {"/download/", ZPathRefusal::Empty, ""},
        {"/setups/a.bin", ZPathRefusal::Outside, ""},
    };
    for (const auto& c : cases) {
        // Starts with a leftover value to prove that a refusal clears the output, so a path from
        // an earlier call cannot be taken for this one's.
        ZString file = ZString("stale");
        EXPECT_EQ(place.OverrideFile(ZString::FromUTF8(c.path), file), c.reason) << c.path;
        EXPECT_EQ(file.ToStdString(), c.file) << c.path;
    }
    EXPECT_TRUE(place.IsOverridden(ZString("/download/x")));
    EXPECT_FALSE(place.IsOverridden(ZString("/setups/x")));
    // The server address is composed from host and path even when the path is overridden; choosing
    // between the two is left to the caller.
    EXPECT_EQ(place.Address(ZString("/download/x")).ToStdString(), "h:1/download/x");
    // An empty folder switches the override off, even for paths under "/download/".
    place.overrideFolder.Clear();
    EXPECT_FALSE(place.IsOverridden(ZString("/download/x")));
}

} // namespace
} // namespace installertest
