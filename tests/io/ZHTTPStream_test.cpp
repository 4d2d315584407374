/*
 * Checks the HTTP client stream from its text helpers up to whole exchanges. The first tests call
 * the URL, encoding, redirect and reply header functions directly, feeding the header reader from
 * memory. The HttpStream tests then run against a local TestHttpServer: they register replies or
 * faults for a path, open a stream, call SendRequest, and compare the status, headers and body
 * with what was served, often also with the request the server logged. SendRequest has to come
 * before the status and body are read, and its argument limits how many redirects are followed.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/ZException.h"
#include "io/ZHTTPStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZServerAddress.h"
#include "platform/net/Sockets.h"
#include "tests/support/CatchException.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestText.h"

using testsupport::HttpFault;
using testsupport::HttpReply;
using testsupport::HttpRequestLog;
using testsupport::TestHttpServer;

using testsupport::CatchZException;

namespace {

using testsupport::Z;

// The body, read until the server closes.
std::string ReadBody(ZStream& s) {
    std::string out;
    char buf[4096];
    for (;;) {
        int64_t n = s.Read(buf, sizeof buf);
        if (n > 0) out.append(buf, (size_t)n);
        // A read that does not fill the buffer, or returns -1, is taken as the end, so the stream
        // must fill the buffer for as long as the body lasts.
        if (n != (int64_t)sizeof buf) break;
    }
    return out;
}

// The sockets of this process connected to the port (client side).
int ClientSocketsTo(uint16_t port) {
    // Works in two steps: the links in /proc/self/fd give the inodes of this process's sockets,
    // then /proc/net/tcp tells which of those inodes have the port as their remote end.
    std::set<std::string> inodes;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d)) {
            char target[256];
            std::string link = std::string("/proc/self/fd/") + e->d_name;
            // readlink does not terminate the text, so one byte of the buffer is kept back for the
            // zero set below.
            ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            target[n] = 0;
            std::string t = target;
            // For "socket:[12345]", 14 characters long, this skips the 8 of the prefix and takes
            // 14 - 9 = 5, which leaves "12345" without the bracket.
            if (t.rfind("socket:[", 0) == 0) inodes.insert(t.substr(8, t.size() - 9));
        }
        ::closedir(d);
    }
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    // The first line holds the column titles and would not parse as a socket.
    std::getline(tcp, line);
    int count = 0;
    while (std::getline(tcp, line)) {
        std::istringstream in(line);
        // The fields are read by position, so the ones that are not used must still be taken to
        // reach the inode in tenth place.
        std::string sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        in >> sl >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // Addresses are written in hexadecimal, as in 0100007F:1F90, where the port 1F90 is 8080.
        unsigned remotePort = (unsigned)std::stoul(remote.substr(remote.find(':') + 1), nullptr, 16);
        // The test server runs in this process too, but its accepted sockets have the client's
        // port as their remote end, so they are not counted.
        if (remotePort == port && inodes.count(inode)) ++count;
    }
    return count;
}

// The server is a member, so each test gets a new one with no paths registered and an empty
// request log.
class HttpStream : public ::testing::Test {
protected:
    TestHttpServer server;
    std::string hostLine() const { return "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\n"; }
};

// The scheme is dropped whatever its case, and a missing path becomes "/". A port that is absent,
// zero or not a number falls back to 80. A colon after the first slash belongs to the path, as in
// "h/x:1".
TEST(HttpUrl, SplitsHostPathAndPort) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        uint16_t port;
    } cases[] = {
        {"http://H:8080/a/b.pkgz?x=1", "H", "/a/b.pkgz?x=1", 8080},
        {"HTTP://h", "h", "/", 80},
        {"ftp://h:0/x", "h", "/x", 80},
        {"h:abc/x", "h", "/x", 80},
        {"h/x:1", "h", "/x:1", 80},
        {"10.0.0.1:65535", "10.0.0.1", "/", 65535},
    };
    for (const auto& c : cases) {
        ZString host, path;
        // Starts at a value that no case expects, so a port left unset shows up.
        uint16_t port = 1;
        ZHTTPStream::SplitURL(ZString::FromNarrow(c.url), host, path, port);
        EXPECT_EQ(host, ZString::FromNarrow(c.host)) << c.url;
        EXPECT_EQ(path, ZString::FromNarrow(c.path)) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}

// Everything else becomes a percent sign and two uppercase hex digits for each UTF-8 byte. The
// separators & and = are encoded too, so a value cannot break into further fields, and a blank
// becomes %20 rather than a plus sign.
TEST(HttpEncoding, FormValuesKeepOnlyLettersAndDigits) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"x y", "x%20y"},
        {"aZ09", "aZ09"},
        {"a&b=c/%", "a%26b%3Dc%2F%25"},
        {"\xC3\xA9", "%C3%A9"},               // é as its UTF-8 bytes
        {"\xE2\x82\xAC", "%E2%82%AC"},        // € keeps all three bytes
        {"\xF0\x9F\x8E\xB5", "%F0%9F%8E%B5"}, // a character beyond the 16-bit range
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeFormValue(Z(c.in)), ZString::FromNarrow(c.out)) << c.in;
}

// Unlike form values, a path keeps ?, &, # and %, so a query stays a query and a path that is
// already encoded is not encoded twice. Carriage return and line feed must be encoded, or they
// would end the request line early.
TEST(HttpEncoding, RequestPathsEncodeBlanksControlsAndNonAscii) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a b/c.pkgz", "/a%20b/c.pkgz"}, {"/x\ty\r\n", "/x%09y%0D%0A"}, {"/a?b=c&d#e%", "/a?b=c&d#e%"},
        {"/caf\xC3\xA9", "/caf%C3%A9"},   {"/\xC4\x80", "/%C4%80"}, // U+0100 must not shrink to a zero byte
        {"/\xE2\x80\xA0", "/%E2%80%A0"},                            // U+2020 must not become a blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeRequestPath(Z(c.in)), ZString::FromNarrow(c.out)) << c.in;
}

// The last segment of the old path is dropped and each "../" takes away one more, stopping at the
// root: "/b.pkgz" with "../../x" gives "/x". A location that starts with a slash replaces the
// whole path.
TEST(HttpEncoding, RelativeRedirectTargets) {
    struct Case {
        const char* path;
        const char* location;
        const char* out;
    } cases[] = {
        {"/download/a/b.pkgz", "other.pkgz", "/download/a/other.pkgz"},
        {"/download/a/b.pkgz", "../c/d.pkgz", "/download/c/d.pkgz"},
        {"/download/a/b.pkgz", "/top.pkgz", "/top.pkgz"},
        {"/b.pkgz", "other.pkgz", "/other.pkgz"},
        {"/b.pkgz", "../../x", "/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveRelativePath(Z(c.path), Z(c.location)), ZString::FromNarrow(c.out)) << c.location;
}

TEST(HttpRedirect, ResolvesFullAndRelativeLocations) {
    struct Case {
        const char* location;
        const char* host;
        const char* path;
        uint16_t port;
    } cases[] = {
        {"other.pkgz", "h", "/download/a/other.pkgz", 8080},
        {"../../../x", "h", "/x", 8080},
        {"/top?q=1", "h", "/top?q=1", 8080},
        {"http://far:81/y/z", "far", "/y/z", 81},
        {"HTTP://far", "far", "/", 80},
    };
    for (const auto& c : cases) {
        ZHTTPTarget next = ResolveRedirect({"h", "/download/a/b.pkgz", 8080}, Z(c.location));
        EXPECT_EQ(next.host, ZString::FromNarrow(c.host)) << c.location;
        EXPECT_EQ(next.path, ZString::FromNarrow(c.path)) << c.location;
        EXPECT_EQ(next.port, c.port) << c.location;
    }
}

// The reply header read from memory: what it holds, and where the body starts.
struct MemoryReply {
    ZHTTPReplyStatus status;
    ZHTTPFieldList headers;
    // Position in the input after the blank line that ends the header.
    int64_t bodyStart = 0;
};

// Collects the fields in the order the reader reports them. The stream position afterwards shows
// whether the reader stopped right at the body or took some of it.
MemoryReply ReadMemoryReply(const std::string& bytes) {
    ZMemoryStream input;
    input.Attach(bytes.data(), (int64_t)bytes.size());
    MemoryReply reply;
    ReadHTTPReplyHeader(input, reply.status, [&](const ZString& name, const ZString& value) {
        reply.headers.push_back({name, value});
    });
    reply.bodyStart = input.GetPosition();
    return reply;
}

TEST(HttpReplyHeader, ReadsUpToTheBodyFromAnyStream) {
    // The header is measured on its own, so its length is the position where the body must begin.
    std::string head = "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 4\r\n\r\n";
    MemoryReply reply = ReadMemoryReply(head + "body");
    EXPECT_EQ(reply.status.status, 302);
    EXPECT_EQ(reply.status.statusLine, "HTTP/1.1 302 Found");
    EXPECT_EQ(reply.status.contentLength, 4);
    // Content-Length is listed as a field as well as being parsed into the status.
    ASSERT_EQ(reply.headers.size(), 2u);
    EXPECT_EQ(reply.headers[0].value, "/x");
    EXPECT_EQ(reply.bodyStart, (int64_t)head.size());
}

TEST(HttpReplyHeader, LinesAndTheWholeHeaderAreBounded) {
    // "X: " takes three characters, so this value makes a line of exactly kHTTPMaxReplyLine, the
    // longest that is accepted. The line end does not count towards it.
    std::string longest(kHTTPMaxReplyLine - 3, 'v');
    MemoryReply fits = ReadMemoryReply("HTTP/1.0 200 OK\r\nX: " + longest + "\n\n");
    EXPECT_EQ(fits.headers.at(0).value.Length(), (int32_t)longest.size());

    // The first case is one character over the limit. The second is a status line that never ends,
    // and the third shows that a long run of carriage returns is bounded as well.
    struct Case {
        std::string reply;
        const char* message;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nX: " + longest + "w\n\n", "HTTP reply header line is too long."},
        {"HTTP/1.0 " + std::string(kHTTPMaxReplyLine, '2'), "HTTP reply header line is too long."},
        {"HTTP/1.0 200 OK\n" + std::string(kHTTPMaxReplyHeader, '\r') + "\n",
         "HTTP reply header line is too long."},
    };
    for (const auto& c : cases) {
        ZException e = CatchZException([&] { ReadMemoryReply(c.reply); });
        EXPECT_EQ(e.GetMessage(), ZString::FromNarrow(c.message)) << c.reply.size();
        EXPECT_EQ(e.GetCode(), kZErrHttpReply);
    }
    // Each added line has 1008 characters and is accepted by itself, so it is the limit on the
    // whole header that stops the reader. The loop ends once the text is past that limit.
    std::string many = "HTTP/1.0 200 OK\n";
    while ((int64_t)many.size() <= kHTTPMaxReplyHeader)
        many += "X-Many: " + std::string(1000, 'm') + "\n";
    EXPECT_EQ(CatchZException([&] { ReadMemoryReply(many + "\n"); }).GetMessage(),
              "HTTP reply header is too long.");
}

TEST_F(HttpStream, GetSendsExactlyTheRequestLines) {
    server.AddFile("/a/b.pkgz", "0123456789");
    ZHTTPStream s;
    s.Open(Z(server.Url("/a/b.pkgz?x=1")));
    // The address parts are known after Open, before anything is sent. The query is kept apart
    // from the path, without its question mark.
    EXPECT_EQ(s.GetHost(), "127.0.0.1");
    EXPECT_EQ(s.GetPath(), "/a/b.pkgz");
    EXPECT_EQ(s.GetQuery(), "x=1");
    EXPECT_EQ(s.GetPort(), server.Port());
    s.AddHeader("Range", "bytes=4-");
    s.AddHeader("X-Two", "2");
    ASSERT_TRUE(s.SendRequest(5));
    EXPECT_EQ(ReadBody(s), "456789");
    EXPECT_EQ(s.GetStatus(), 206);
    EXPECT_EQ(s.GetStatusLine(), "HTTP/1.0 206 Partial Content");
    // Bytes 4 to 9 of the ten are sent, so the size is that of the part, 6, and not that of the
    // file.
    EXPECT_EQ(s.GetSize(), 6);
    EXPECT_EQ(s.GetReplyHeader("content-range"), "bytes 4-9/10");
    // The stream's own lines come first, then the added headers in the order they were added, then
    // the blank line. Comparing the whole head also catches a line that should not be there.
    EXPECT_EQ(server.LastRequest().head, "GET /a/b.pkgz?x=1 HTTP/1.0\n" + hostLine() +
                                             "Connection: Close\nRange: bytes=4-\nX-Two: 2\n\n");
}

TEST_F(HttpStream, AnAddressResolvedBeforeIsUsedForItsHostOnly) {
    server.AddFile("/f", "bytes");
    // A name no resolver knows reaches the server through the address given
    // for it, and the request still names the host.
    ZHostAddress loopback;
    ResolveHostAddress(loopback, ZString("127.0.0.1"));
    ZHTTPStream s;
    // The lookup happens in Open, as the throw from Open further down shows, so the address has to
    // be given before it. Names under .invalid are reserved and never resolve, so success here
    // proves that the given address was used.
    s.UseResolvedAddress(ZString("tessaray-test.invalid"), loopback);
    s.Open(ZServerAddress{ZString("tessaray-test.invalid"), server.Port()}, ZString("/f"));
    ASSERT_TRUE(s.SendRequest(0));
    EXPECT_EQ(ReadBody(s), "bytes");
    EXPECT_EQ(server.LastRequest().Header("Host"), "tessaray-test.invalid:" + std::to_string(server.Port()));

    // Another host is looked up as always.
    ZHTTPStream other;
    other.UseResolvedAddress(ZString("tessaray-test.invalid"), loopback);
    EXPECT_THROW(other.Open(ZServerAddress{ZString("tessaray-other.invalid"), server.Port()}, ZString("/f")),
                 ZException);
}

TEST_F(HttpStream, UrlWithoutPathAsksForRootAndSpacesAreEncoded) {
    server.AddFile("/", "root");
    server.AddFile("/a b.txt", "spaced");
    ZHTTPStream root;
    root.Open(Z("http://" + server.HostAndPort()));
    ASSERT_TRUE(root.SendRequest(0));
    EXPECT_EQ(ReadBody(root), "root");
    // "GET / HTTP/1.0" and its line feed are 15 characters.
    EXPECT_EQ(server.LastRequest().head.substr(0, 15), "GET / HTTP/1.0\n");
    ZHTTPStream spaced;
    spaced.Open(Z(server.Url("/a b.txt")));
    ASSERT_TRUE(spaced.SendRequest(0));
    EXPECT_EQ(ReadBody(spaced), "spaced");
    EXPECT_EQ(server.LastRequest().target, "/a%20b.txt");
}

TEST_F(HttpStream, BodyIsReadUntilTheServerCloses) {
    std::string big(300000, 0);
    // The quotient shifts the pattern every 251 bytes, so a lost or repeated block changes the
    // text.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 7 + i / 251);
    server.AddFile("/big", big);
    HttpFault noLength;
    noLength.noContentLength = true;
    server.SetFault("/big", noLength);
    ZHTTPStream s;
    s.Open(Z(server.Url("/big")));
    ASSERT_TRUE(s.SendRequest(5));
    // Without a Content-Length the size is reported as 0, which says nothing about how much body
    // follows. Here 300000 bytes arrive all the same.
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(ReadBody(s), big);
    char b;
    // Once the body has ended, a further read gives -1 rather than 0 or an exception.
    EXPECT_EQ(s.Read(&b, 1), -1);
}

TEST_F(HttpStream, StatusOutsideTwoHundredsIsNoException) {
    ZHTTPStream s;
    s.Open(Z(server.Url("/missing")));
    // A reply that arrives whole but reports a failure is a false result, and its status can still
    // be read. Exceptions are kept for broken replies and network errors.
    EXPECT_FALSE(s.SendRequest(5));
    EXPECT_EQ(s.GetStatus(), 404);
    EXPECT_EQ(s.GetStatusLine(), "HTTP/1.0 404 Not Found");
}

TEST_F(HttpStream, ReplyHeadersAndContentLengthInAnyCase) {
    // Covers the loose forms a server may use: blanks after the status line and around values,
    // names in any case, and lines ending in a bare line feed.
    server.AddRawReply("/h", "HTTP/1.1 200 OK  \r\nCONTENT-LENGTH:  3 \r\nX-B: b\r\nLocation: /l\r\n\r\nabc");
    server.AddRawReply("/lf", "HTTP/1.0 200 OK\ncontent-length: 12345678901\n\nxyz");
    ZHTTPStream s;
    s.Open(Z(server.Url("/h")));
    ASSERT_TRUE(s.SendRequest(5));
    EXPECT_EQ(s.GetStatusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(s.GetSize(), 3);
    EXPECT_EQ(s.GetReplyHeader("location"), "/l");
    EXPECT_EQ(s.GetReplyHeader("x-b"), "b");
    // A header that is absent throws, so callers cannot mistake it for one with an empty value.
    ZException e = CatchZException([&] { s.GetReplyHeader("X-None"); });
    EXPECT_EQ(e.GetMessage(), "Requested HTTP header not found.");
    EXPECT_EQ(e.GetCode(), kZErrHttpReply);
    EXPECT_EQ(ReadBody(s), "abc");
    ZHTTPStream t;
    t.Open(Z(server.Url("/lf")));
    ASSERT_TRUE(t.SendRequest(0));
    // The length is above what 32 bits can hold, so it must be kept in 64. The server sends three
    // bytes, and the body ends there because the connection closes.
    EXPECT_EQ(t.GetSize(), 12345678901LL);
    EXPECT_EQ(ReadBody(t), "xyz");
}

TEST_F(HttpStream, MalformedRepliesThrowTheirMessages) {
    // In order: a connection closed without a reply, a status line with no blank before the
    // status, a field without a colon, and a header cut off before its blank line. The messages
    // differ, but the error code is the same.
    struct Case {
        const char* path;
        const char* reply;
        const char* message;
    } cases[] = {
        {"/empty", "", "Invalid HTTP reply header."},
        {"/nospace", "HTTP/1.0\r\n\r\n", "Invalid HTTP reply header line."},
        {"/nocolon", "HTTP/1.0 200 OK\r\nBroken line\r\n\r\n", "ZHTTPStream invalid HTTP reply header line."},
        {"/cut", "HTTP/1.0 200 OK\r\nA: b\r\n", "ZHTTPStream reading HTTP reply header."},
    };
    for (const auto& c : cases)
        server.AddRawReply(c.path, c.reply);
    for (const auto& c : cases) {
        ZHTTPStream s;
        s.Open(Z(server.Url(c.path)));
        ZException e = CatchZException([&] { s.SendRequest(5); });
        EXPECT_EQ(e.GetMessage(), ZString::FromNarrow(c.message)) << c.path;
        EXPECT_EQ(e.GetCode(), kZErrHttpReply) << c.path;
    }
}

TEST_F(HttpStream, AnEndlessHeaderLineIsRefused) {
    // The line is twice the limit and has no end. The reader has to give up at the limit instead
    // of collecting until the server stops.
    server.AddRawReply("/long", "HTTP/1.0 200 OK\r\nX-Long: " + std::string(kHTTPMaxReplyLine * 2, 'x'));
    ZHTTPStream s;
    s.Open(Z(server.Url("/long")));
    ZException e = CatchZException([&] { s.SendRequest(5); });
    EXPECT_EQ(e.GetMessage(), "HTTP reply header line is too long.");
    EXPECT_EQ(e.GetCode(), kZErrHttpReply);
    // The status line was complete and parsed before the bad line came, so its status remains
    // although SendRequest threw.
    EXPECT_EQ(s.GetStatus(), 200);
}

TEST_F(HttpStream, RelativeRedirectStaysOnTheHost) {
    server.AddRedirect("/download/a/b.pkgz", "other.pkgz");
    server.AddFile("/download/a/other.pkgz", "other");
    ZHTTPStream s;
    // The query belongs to the first request: the location has none, so it must be gone from the
    // second target and from GetQuery.
    s.Open(Z(server.Url("/download/a/b.pkgz?q=1")));
    s.AddHeader("Range", "bytes=1-");
    ASSERT_TRUE(s.SendRequest(5));
    // The added Range header goes out with the second request too, so the first byte of "other" is
    // missing.
    EXPECT_EQ(ReadBody(s), "ther");
    auto log = server.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].target, "/download/a/other.pkgz");
    // The same method and headers go out again.
    EXPECT_EQ(log[1].Header("Range"), "bytes=1-");
    EXPECT_EQ(s.GetPath(), "/download/a/other.pkgz");
    EXPECT_EQ(s.GetQuery(), "");
}

TEST_F(HttpStream, RedirectToAnotherHostAndPort) {
    // Both servers are on the loopback address and differ by port, so the stream must connect anew
    // and name the new port in its Host line.
    TestHttpServer other;
    other.AddFile("/x/y.bin", "far");
    server.AddRedirect("/r", other.Url("/x/y.bin"));
    ZHTTPStream s;
    s.Open(Z(server.Url("/r")));
    ASSERT_TRUE(s.SendRequest(5));
    EXPECT_EQ(ReadBody(s), "far");
    EXPECT_EQ(s.GetPort(), other.Port());
    EXPECT_EQ(other.LastRequest().Header("Host"), other.HostAndPort());
}

// Two paths that point at each other never reach a file, so it is the limit that ends the
// exchange, with false and not an exception.
TEST_F(HttpStream, NoRedirectsLeftReturnsFalse) {
    server.AddRedirect("/r", "/s");
    server.AddRedirect("/s", "/r");
    ZHTTPStream once;
    once.Open(Z(server.Url("/r")));
    EXPECT_FALSE(once.SendRequest(0));
    EXPECT_EQ(once.GetStatus(), 302);
    EXPECT_EQ(server.RequestCount(), 1u);
    ZHTTPStream loop;
    loop.Open(Z(server.Url("/r")));
    EXPECT_FALSE(loop.SendRequest(5));
    // One request came from the first stream. The second sends its original request and follows
    // five redirects, which makes six.
    EXPECT_EQ(server.RequestCount(), 1u + 6u);
}

TEST_F(HttpStream, EachRedirectFollowsItsOwnReply) {
    // The first reply carries a body length and a Location that a stale
    // header list would keep answering with.
    server.AddHandler("/one", [](const HttpRequestLog&) {
        HttpReply r;
        r.status = 302;
        r.reason = "Found";
        r.headers = {{"Location", "/two"}};
        r.body = "moved";
        return r;
    });
    server.AddRedirect("/two", "/three", 301);
    // The final reply has no Content-Length and no Location, so any value left over from the
    // earlier replies would show in the checks below.
    server.AddRawReply("/three", "HTTP/1.0 200 OK\r\nX-Final: yes\r\n\r\ndone");
    ZHTTPStream s;
    s.Open(Z(server.Url("/one")));
    ASSERT_TRUE(s.SendRequest(5));
    // Only the current connection is open: each earlier socket was closed.
    EXPECT_EQ(ClientSocketsTo(server.Port()), 1);
    EXPECT_EQ(ReadBody(s), "done");
    auto log = server.Requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].target, "/two");
    EXPECT_EQ(log[2].target, "/three");
    // The length 5 of "moved" must not survive from the first reply.
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetStatusLine(), "HTTP/1.0 200 OK");
    ASSERT_EQ(s.GetReplyHeaders().size(), 1u);
    EXPECT_EQ(s.GetReplyHeader("X-Final"), "yes");
    EXPECT_THROW(s.GetReplyHeader("Location"), ZException);
}

TEST_F(HttpStream, RedirectWithoutLocationThrows) {
    server.AddStatus("/r", 302, "Found");
    ZHTTPStream s;
    s.Open(Z(server.Url("/r")));
    // The redirect asks for its Location like any other header, so its absence gives the same
    // message as a failed GetReplyHeader.
    EXPECT_EQ(CatchZException([&] { s.SendRequest(1); }).GetMessage(), "Requested HTTP header not found.");
}

TEST_F(HttpStream, PostSendsTheFormBody) {
    server.AddHandler("/form", [](const HttpRequestLog& r) {
        HttpReply reply;
        reply.body = "got " + r.body;
        return reply;
    });
    ZHTTPFieldList fields = {{"a", "1"}, {"b", "x y"}};
    ZHTTPStream s;
    // The host may be given with its scheme, as here, or bare, as in the next test; the port is
    // passed separately.
    s.OpenPost(Z("http://127.0.0.1"), "/form", &fields, server.Port());
    EXPECT_EQ(s.GetHost(), "127.0.0.1");
    ASSERT_TRUE(s.SendRequest(1));
    EXPECT_EQ(ReadBody(s), "got a=1&b=x%20y");
    HttpRequestLog r = server.LastRequest();
    // The length counts the encoded body: "a=1&b=x%20y" has 11 characters, while the raw values
    // would give 9.
    EXPECT_EQ(r.head,
              "POST /form HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\nContent-Length: 11\n" +
                  hostLine() + "Connection: Close\n\n");
    EXPECT_EQ(r.body, "a=1&b=x%20y");
}

TEST_F(HttpStream, PostWithoutFieldsSendsNoBody) {
    server.AddStatus("/p", 200, "OK", "ok");
    ZHTTPStream s;
    s.OpenPost(Z("127.0.0.1"), "/p", nullptr, server.Port());
    ASSERT_TRUE(s.SendRequest(0));
    // A null field list is allowed. The length is still sent, as 0, so the server knows that no
    // body follows.
    EXPECT_EQ(server.LastRequest().Header("Content-Length"), "0");
    EXPECT_EQ(server.LastRequest().body, "");
}

TEST_F(HttpStream, StalledServerFailsWithANetworkError) {
    HttpFault stall;
    stall.stall = true;
    server.SetFault("/stall", stall);
    int old = platform::GetSocketTimeoutMs();
    // The time-out is a setting of the whole process. It is lowered for Open and put back before
    // the request, so an exception cannot leave the short value to later tests.
    platform::SetSocketTimeoutMs(100);
    ZHTTPStream s;
    s.Open(Z(server.Url("/stall")));
    platform::SetSocketTimeoutMs(old);
    ZException e = CatchZException([&] { s.SendRequest(5); });
    EXPECT_EQ(e.GetCode(), kZErrNetwork);
}

TEST_F(HttpStream, AReplyHeaderTrickledAByteAtATimeEndsWithinOneTimeOut) {
    // Every byte comes well within the idle time-out; the header as a whole does not.
    std::string head = "HTTP/1.0 200 OK\r\n";
    // The header comes to 2309 bytes, which at 20 ms each would take about 46 seconds. No single
    // wait reaches the 400 ms limit, so a check on idle time alone would never fire.
    for (int i = 0; i < 200; ++i)
        head += "X-Pad: " + std::to_string(i) + "\r\n";
    server.AddRawReply("/t", head + "\r\nbody");
    HttpFault trickle;
    trickle.trickleMs = 20;
    server.SetFault("/t", trickle);
    int old = platform::GetSocketTimeoutMs();
    platform::SetSocketTimeoutMs(400);
    ZHTTPStream s;
    s.Open(Z(server.Url("/t")));
    // The stream keeps the value that was set during Open: the message below shows the short
    // limit, although the old one is back before SendRequest.
    platform::SetSocketTimeoutMs(old);
    auto start = std::chrono::steady_clock::now();
    ZException e = CatchZException([&] { s.SendRequest(0); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The limit is reported in whole seconds, rounded up, so 400 ms reads as 1.
    EXPECT_EQ(e.GetMessage().ToStdString(), "The server did not send its reply header within 1 seconds.");
    EXPECT_EQ(e.GetCode(), kZErrNetwork);
}

TEST_F(HttpStream, ConnectionCutMidBodyEndsTheBodyShort) {
    server.AddFile("/f", std::string(10000, 'z'));
    HttpFault cut;
    cut.cutAfter = 1234;
    server.SetFault("/f", cut);
    ZHTTPStream s;
    s.Open(Z(server.Url("/f")));
    ASSERT_TRUE(s.SendRequest(5));
    // The size is the length the server announced, and the cut raises no exception. A caller that
    // needs the whole body has to compare the bytes read with GetSize.
    EXPECT_EQ(s.GetSize(), 10000);
    EXPECT_EQ(ReadBody(s).size(), 1234u);
}

} // namespace
