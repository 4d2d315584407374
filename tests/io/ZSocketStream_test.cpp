/*
 * Drives the TCP client stream, the host address helpers and the network limits over real loopback
 * sockets, with a test HTTP server on the other side in many tests. A client first creates its
 * socket, resolves the server's address and connects, and only then writes and reads;
 * ConnectAndAsk does this up to the request. Failures arrive as ZException and are compared by
 * message and code. A thread joins a ZNetworkLimit, after which a cancel or a deadline of that
 * limit ends the waits of streams used in the thread.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/ZException.h"
#include "io/ZSocketStream.h"
#include "platform/net/Sockets.h"
#include "tests/support/CatchException.h"
#include "tests/support/TestHttpServer.h"

using testsupport::HttpFault;
using testsupport::TestHttpServer;

using testsupport::CatchZException;

namespace {

// A client connected to the test server that has sent the request line for `path`.
void ConnectAndAsk(ZTCPClientStream& s, const TestHttpServer& server, const std::string& path) {
    s.CreateTCPSocket();
    ResolveHostAddress(s.server, ZString("127.0.0.1"));
    s.Connect(server.Port());
    // The second line feed is the empty line that ends the request's header. HTTP/1.0 does not
    // require a Host field, so none is sent.
    std::string request = "GET " + path + " HTTP/1.0\n\n";
    s.Write(request.data(), (int64_t)request.size());
}

// Yields a port on which nothing listens any more: the server that owned it is destroyed on
// return.
uint16_t ClosedPort() {
    TestHttpServer server;
    return server.Port();
}

TEST(HostAddress, DottedAddressIsTakenWithoutLookup) {
    ZHostAddress h;
    // A leftover name must be cleared, or it would seem to belong to the new address.
    h.name = "stale";
    ResolveHostAddress(h, ZString("127.0.0.1"));
    EXPECT_EQ(h.resolved, 1);
    EXPECT_EQ(FormatIPv4Address(h.address), "127.0.0.1");
    EXPECT_EQ(h.name, "");
}

TEST(HostAddress, NamesAreResolved) {
    ZHostAddress h;
    ResolveHostAddress(h, ZString("localhost"));
    EXPECT_EQ(h.resolved, 1);
    EXPECT_EQ(FormatIPv4Address(h.address), "127.0.0.1");
    EXPECT_FALSE(h.name.IsEmpty());
}

TEST(HostAddress, UnknownNameThrowsWithTheName) {
    ZHostAddress h;
    // The .invalid domain is reserved and never resolves, so the lookup fails on any network.
    ZException e = CatchZException([&] { ResolveHostAddress(h, ZString("no-such-host.invalid")); });
    EXPECT_EQ(e.GetMessage(), "Could not resolve network name \"no-such-host.invalid\".");
    EXPECT_EQ(e.GetCode(), kZErrNetwork);
    EXPECT_EQ(h.resolved, 0);
}

TEST(HostAddress, BroadcastTextCountsAsNoAddress) {
    bool notAnAddress = false;
    ParseIPv4Address(ZString("255.255.255.255"), notAnAddress);
    EXPECT_TRUE(notAnAddress);
    // Addresses are kept in network byte order, so on a little-endian machine the first octet is
    // the lowest byte: 10 is 0x0A at the bottom and 2 is 0x02 at the top. The call must also clear
    // the flag that the one before it set.
    EXPECT_EQ(ParseIPv4Address(ZString("10.0.0.2"), notAnAddress), 0x0200000Au);
    EXPECT_FALSE(notAnAddress);
}

TEST(HostAddress, FormatsOctetsFirstToLast) {
    EXPECT_EQ(FormatIPv4Address(0x0100007Fu), "127.0.0.1");
    // The lowest byte 0xFC comes first as 252 and the highest 0xFF last as 255. Octets above 127
    // would turn negative if they were taken as signed.
    EXPECT_EQ(FormatIPv4Address(0xFFFEFDFCu), "252.253.254.255");
    EXPECT_EQ(FormatIPv4Address(0), "0.0.0.0");
}

TEST(HostAddress, LocalHostNameIsFilled) {
    ZHostAddress h;
    // Only the name is filled in; no address is looked up, so `resolved` stays 0.
    h.SetToLocalHost();
    EXPECT_FALSE(h.name.IsEmpty());
    EXPECT_EQ(h.resolved, 0);
}

TEST(SocketStream, ConnectToClosedPortNamesHostPortAndCode) {
    uint16_t port = ClosedPort();
    ZTCPClientStream s;
    s.CreateTCPSocket();
    ResolveHostAddress(s.server, ZString("127.0.0.1"));
    ZException e = CatchZException([&] { s.Connect(port); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Could not connect to a TCP server (host 127.0.0.1, port " +
                                                std::to_string(port) + ", code -1).");
    EXPECT_EQ(e.GetCode(), kZErrNetwork);
    // The port is remembered although the connection failed.
    EXPECT_EQ(s.port, port);
}

TEST(SocketStream, ReadReturnsWhatCameThenMinusOne) {
    TestHttpServer server;
    server.AddRawReply("/r", std::string(1000, 'x'));
    ZTCPClientStream s;
    ConnectAndAsk(s, server, "/r");
    std::string buffer(65536, 0);
    // A read returns what has arrived and does not wait until the buffer is full. The end of the
    // connection is then reported as -1, not as the 0 that recv gives.
    EXPECT_EQ(s.Read(buffer.data(), 65536), 1000);
    EXPECT_EQ(buffer.substr(0, 1000), std::string(1000, 'x'));
    EXPECT_EQ(s.Read(buffer.data(), 65536), -1);
}

TEST(SocketStream, WithoutSocketReadAndWriteThrow) {
    ZSocketStream s;
    char b = 0;
    ZException w = CatchZException([&] { s.Write(&b, 1); });
    EXPECT_EQ(w.GetMessage(), "Could not write to socket stream.");
    EXPECT_EQ(w.GetCode(), kZErrNetwork);
    ZException r = CatchZException([&] { s.Read(&b, 1); });
    EXPECT_EQ(r.GetMessage(), "The network socket stream has not been initialized.");
    EXPECT_EQ(r.GetCode(), kZErrNetwork);
}

TEST(SocketStream, SizeAndPositionAreNotImplemented) {
    ZSocketStream s;
    EXPECT_EQ(CatchZException([&] { s.GetSize(); }).GetMessage(),
              "Service \"stream size detection\" is not implemented.");
    EXPECT_EQ(CatchZException([&] { s.GetPosition(); }).GetCode(), kZErrNotImplemented);
    // A stream without a socket still counts as open, so IsOpen does not tell whether reading will
    // work; HasSocket answers that.
    EXPECT_TRUE(s.IsOpen());
}

TEST(SocketStream, WritingToAClosedPeerThrowsInsteadOfRaisingSigpipe) {
    // A listener that accepts and closes at once.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the system choose a free one, which getsockname reads back below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, (sockaddr*)&addr, sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, (sockaddr*)&addr, &len), 0);
    ZTCPClientStream s;
    s.CreateTCPSocket();
    ResolveHostAddress(s.server, ZString("127.0.0.1"));
    s.Connect(ntohs(addr.sin_port));
    ::close(::accept(listener, nullptr, nullptr));
    ::close(listener);
    // Waiting for the end of the connection makes sure that the peer's close has arrived before
    // the writes begin.
    char b;
    EXPECT_EQ(s.Read(&b, 1), -1);
    std::string block(65536, 'y');
    // The first write may still succeed, because the system buffers it before the peer answers
    // with a reset. Hence the loop, bounded at 1000 blocks. A raised SIGPIPE would end the whole
    // test process.
    ZException e = CatchZException([&] {
        for (int i = 0; i < 1000; ++i)
            s.Write(block.data(), (int64_t)block.size());
    });
    EXPECT_EQ(e.GetCode(), kZErrNetwork);
    EXPECT_TRUE(e.GetMessage() == "All data were not sent before target disconnected." ||
                e.GetMessage() == "Not all data have been sent.")
        << e.GetMessage();
}

TEST(SocketStream, StalledServerEndsInATimeOut) {
    TestHttpServer server;
    HttpFault stall;
    stall.stall = true;
    server.SetFault("/slow", stall);
    // The time-out is a process-wide setting. The old value is already back when Read waits, so
    // the 100 ms count only if the stream took them over while it was being connected.
    int old = platform::GetSocketTimeoutMs();
    platform::SetSocketTimeoutMs(100);
    ZTCPClientStream s;
    ConnectAndAsk(s, server, "/slow");
    platform::SetSocketTimeoutMs(old);
    char b;
    ZException e = CatchZException([&] { s.Read(&b, 1); });
    EXPECT_EQ(e.GetMessage(), "The network connection timed out.");
    EXPECT_EQ(e.GetCode(), kZErrNetwork);
}

// Waits (bounded) until the server has logged a request.
void WaitForRequest(const TestHttpServer& server) {
    // Gives up silently after about 500 * 10 ms = 5 seconds; the caller's own checks then decide.
    for (int i = 0; i < 500 && server.RequestCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(NetworkLimit, CancelEndsAWaitOfAnotherThreadAndRefusesLaterConnections) {
    TestHttpServer server;
    HttpFault stall;
    stall.stall = true;
    server.SetFault("/slow", stall);
    ZNetworkLimit limit;
    // Written by the reader thread and looked at only after join(), so no lock is needed.
    std::string waited, later;
    auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        // The join binds the limit to the thread that creates it, so it has to stand inside the
        // thread's own function.
        ZNetworkLimit::Join join(limit);
        ZTCPClientStream s;
        char b;
        waited = CatchZException([&] {
                     ConnectAndAsk(s, server, "/slow");
                     s.Read(&b, 1);
                 })
                     .GetMessage()
                     .ToStdString();
        ZTCPClientStream again;
        // After a cancel not even a socket can be created, and the text is the one given to
        // Cancel.
        later = CatchZException([&] { again.CreateTCPSocket(); }).GetMessage().ToStdString();
    });
    // Cancelling only after the request was logged makes sure that the thread is past connecting
    // and has its wait for the reply ahead or under way.
    WaitForRequest(server);
    limit.Cancel(ZString("The run is stopping."));
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(waited, "The run is stopping.");
    EXPECT_EQ(later, "The run is stopping.");

    // Once reset, the thread of the limit connects again.
    limit.Reset();
    server.AddRawReply("/r", "x");
    // This time the main thread joins the limit, to show that a reset limit lets connections
    // through.
    ZNetworkLimit::Join join(limit);
    ZTCPClientStream s;
    ConnectAndAsk(s, server, "/r");
    char b;
    EXPECT_EQ(s.Read(&b, 1), 1);
}

TEST(NetworkLimit, TheNearerDeadlineEndsAWait) {
    TestHttpServer server;
    HttpFault stall;
    stall.stall = true;
    server.SetFault("/slow", stall);
    struct Case {
        const char* name;
        int64_t limitMs;  // -1: no limit
        int64_t streamMs; // -1: no deadline of the stream
        const char* message;
    };
    const Case cases[] = {
        {"the limit's", 200, -1, "limit over"},
        {"the stream's", 5000, 200, "stream over"},
        {"both, the stream's nearer", 3000, 100, "stream over"},
        {"a deadline passed before the wait", 0, -1, "limit over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZNetworkLimit limit;
        // The limit takes a point in time, while the stream further down takes a number of
        // milliseconds from the moment of its call. The rows leave seconds between the two
        // deadlines, so the short time spent connecting cannot change which one comes first.
        if (c.limitMs >= 0)
            limit.SetDeadline(ZNetworkLimit::Clock::now() + std::chrono::milliseconds(c.limitMs),
                              ZString("limit over"));
        ZNetworkLimit::Join join(limit);
        auto start = std::chrono::steady_clock::now();
        // The connecting stands inside the caught part too, because a deadline that has already
        // passed may end it before any read.
        ZException e = CatchZException([&] {
            ZTCPClientStream s;
            ConnectAndAsk(s, server, "/slow");
            if (c.streamMs >= 0) s.SetDeadline(c.streamMs, ZString("stream over"));
            char b;
            s.Read(&b, 1);
        });
        // The idle time-out is a minute: only a deadline ends the wait this soon.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
        EXPECT_EQ(e.GetCode(), kZErrNetwork);
    }
}

TEST(SocketStream, NewSocketClosesThePreviousOne) {
    TestHttpServer server;
    server.AddRawReply("/r", "x");
    ZTCPClientStream s;
    ConnectAndAsk(s, server, "/r");
    // The reply to the first request was never read. The byte read below must come from the second
    // connection, over the new socket.
    s.CreateTCPSocket();
    // The first connection's server side sees our close and logs nothing more;
    // the new socket is usable.
    ConnectAndAsk(s, server, "/r");
    char b;
    EXPECT_EQ(s.Read(&b, 1), 1);
    s.Close();
    EXPECT_FALSE(s.HasSocket());
}

} // namespace
