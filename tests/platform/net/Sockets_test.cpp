/*
 * Exercises address parsing, name lookup and the socket calls against an HTTP server run by the
 * test itself or a local socket pair. Addresses travel in network byte order, hence the htonl in
 * the expectations, while the port is passed just as the server reports it. Errors arrive in two
 * ways: ConnectSocket returns the error number, whereas SendSome and ReceiveSome return -1 and
 * leave the reason in errno.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/net/Sockets.h"
#include "tests/support/TestHttpServer.h"

using namespace platform;

namespace {

TEST(Sockets, ParsesDottedAddresses) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t address;
    } cases[] = {
        {"127.0.0.1", true, htonl(0x7F000001)},
        {"10.1.2.3", true, htonl(0x0A010203)},
        {"255.255.255.255", false, 0},
        {"example", false, 0},
        {"", false, 0},
        {"1.2.3.4.5", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t a = 0;
        EXPECT_EQ(ParseIPv4(c.text, a), c.ok) << c.text;
        // After a refused text the content of a is left unchecked, so callers should not rely on
        // it.
        if (c.ok) {
            EXPECT_EQ(a, c.address) << c.text;
        }
    }
}

TEST(Sockets, ResolvesLocalhost) {
    uint32_t a = 0;
    std::string name;
    ASSERT_TRUE(ResolveHostName("localhost", a, name));
    EXPECT_EQ(a, htonl(0x7F000001));
    EXPECT_FALSE(name.empty());
    // The .invalid top-level domain is reserved and never resolves.
    EXPECT_FALSE(ResolveHostName("no-such-host.invalid", a, name));
}

TEST(Sockets, ConnectsSendsAndReceives) {
    testsupport::TestHttpServer server;
    server.AddFile("/x", "hello");
    int fd = CreateTcpSocket();
    ASSERT_NE(fd, kInvalidSocket);
    ASSERT_EQ(ConnectSocket(fd, htonl(0x7F000001), server.Port()), 0);
    std::string request = "GET /x HTTP/1.0\n\n";
    ASSERT_EQ(SendSome(fd, request.data(), request.size()), (long)request.size());
    std::string reply;
    char buf[256];
    long n;
    while ((n = ReceiveSome(fd, buf, sizeof buf)) > 0)
        reply.append(buf, (size_t)n);
    // Zero means the server closed the connection in order; -1 would have ended the loop too, so
    // the two are told apart here.
    EXPECT_EQ(n, 0);
    EXPECT_NE(reply.find("\r\n\r\nhello"), std::string::npos);
    CloseSocket(fd);
}

TEST(Sockets, ConnectToClosedPortFails) {
    // Take a port from the system, then close it so nobody listens there.
    uint16_t port;
    {
        testsupport::TestHttpServer server;
        port = server.Port();
    }
    int fd = CreateTcpSocket();
    EXPECT_EQ(ConnectSocket(fd, htonl(0x7F000001), port), ECONNREFUSED);
    CloseSocket(fd);
}

TEST(Sockets, SendToClosedPeerFailsWithoutSignal) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    CloseSocket(pair[1]);
    char byte = 1;
    // By default, writing to a closed stream peer raises SIGPIPE, which would end the whole test
    // program, so getting past this call is part of the check.
    EXPECT_EQ(SendSome(pair[0], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    CloseSocket(pair[0]);
}

TEST(Sockets, ReceiveGivesUpAfterTheTimeOut) {
    testsupport::TestHttpServer server;
    testsupport::HttpFault stall;
    stall.stall = true;
    server.SetFault("/stall", stall);
    int old = GetSocketTimeoutMs();
    SetSocketTimeoutMs(100);
    int fd = CreateTcpSocket();
    // The socket keeps the 100 ms that was in force when it was created. Restoring the old value
    // before the first ASSERT means an early exit cannot leave the short time-out to later tests.
    SetSocketTimeoutMs(old);
    ASSERT_EQ(ConnectSocket(fd, htonl(0x7F000001), server.Port()), 0);
    std::string request = "GET /stall HTTP/1.0\n\n";
    SendSome(fd, request.data(), request.size());
    char buf[16];
    EXPECT_EQ(ReceiveSome(fd, buf, sizeof buf), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    CloseSocket(fd);
}

} // namespace
