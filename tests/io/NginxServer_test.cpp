// The nginx test fixture: a folder served below "/download/" on a loopback
// port, byte ranges answered with 206, and the process gone with the fixture.

#include <gtest/gtest.h>

#include <string>

#include "base/ZException.h"
#include "io/ZHTTPStream.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::NginxServer;
using testsupport::TempFolder;

// The i / 251 term breaks the pattern's 256-byte period: byte 0 is 0 but byte 256 is 1. A range
// served 256 bytes off therefore doesn't compare equal.
std::string Bytes(size_t n) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i)
        s[i] = (char)((i * 37 + i / 251) & 0xFF);
    return s;
}

// A result of 0 or less ends the loop, so a failed read looks like the end and shows up as a short
// body. The 300000 test bytes need at least five reads.
std::string ReadWhole(ZStream& stream) {
    std::string out, buffer(1 << 16, 0);
    for (int64_t n; (n = stream.Read(buffer.data(), (int64_t)buffer.size())) > 0;)
        out.append(buffer.data(), (size_t)n);
    return out;
}

TEST(NginxServer, ServesTheFolderBelowDownloadWithRanges) {
    if (NginxServer::FindBinary().empty()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh)";
    TempFolder temp;
    const std::string content = Bytes(300000);
    temp.WriteFile("tree/PKG/a b/pack.pkgz", content);
    // Kept outside the block, because the port is tried again once the server is gone.
    uint16_t port = 0;
    {
        NginxServer nginx(temp.Sub("tree"));
        port = nginx.Port();
        EXPECT_EQ(nginx.HostAndPort(), "127.0.0.1:" + std::to_string(port));

        struct Case {
            const char* range; // "" for none
            int status;
            size_t from, count;
        };
        // Both ends of a range count, so 100-199 is 100 bytes, and 299990- leaves the last 10.
        // "bytes=0-" covers the whole file but still gets 206, because a range was asked for.
        for (const Case& c : {Case{"", 200, 0, 300000}, Case{"bytes=100-199", 206, 100, 100},
                              Case{"bytes=299990-", 206, 299990, 10}, Case{"bytes=0-", 206, 0, 300000}}) {
            ZHTTPStream http;
            http.Open(ZString::FromUTF8(nginx.Url("/download/PKG/a b/pack.pkgz")));
            if (*c.range) http.AddHeader(ZString("Range"), ZString::FromNarrow(c.range));
            ASSERT_TRUE(http.SendRequest(5)) << c.range;
            EXPECT_EQ(http.GetStatus(), c.status) << c.range;
            // Compared inside EXPECT_TRUE, so a mismatch doesn't print the whole content.
            EXPECT_TRUE(ReadWhole(http) == content.substr(c.from, c.count)) << c.range;
        }
        // A path without the prefix, a missing file, and a path that climbs out of the prefix.
        for (const char* outside : {"/PKG/a b/pack.pkgz", "/download/none.pkgz", "/download/../tree/x"}) {
            ZHTTPStream http;
            http.Open(ZString::FromUTF8(nginx.Url(outside)));
            EXPECT_FALSE(http.SendRequest(0)) << outside;
            EXPECT_EQ(http.GetStatus(), 404) << outside;
        }
        EXPECT_NE(nginx.AccessLog().find("\"GET /download/PKG/a%20b/pack.pkgz HTTP/1.0\" 206"),
                  std::string::npos)
            << nginx.AccessLog();
    }
    // Stopped with the fixture: nobody answers on its port any more.
    ZHTTPStream after;
    // Open itself has to throw; no request is sent.
    EXPECT_THROW(after.Open(ZString::FromUTF8("http://127.0.0.1:" + std::to_string(port) + "/download/")),
                 ZException);
}

TEST(NginxServer, RefusesAFolderNginxWouldReadAsSyntax) {
    if (NginxServer::FindBinary().empty()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh)";
    TempFolder temp;
    // In nginx's configuration, $ starts a variable, a semicolon ends a directive and a quote
    // delimits a string. The folders exist, so only their names can be the reason for the refusal.
    for (const char* name : {"a$b", "x;y", "q\"z"}) {
        temp.MakeFolder(name);
        EXPECT_THROW(NginxServer(temp.Sub(name)), std::runtime_error) << name;
    }
    EXPECT_THROW(NginxServer(temp.Sub("missing")), std::runtime_error);
}

} // namespace
