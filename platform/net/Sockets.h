#pragma once
// BSD sockets for the TCP client: IPv4 only, blocking, with time-outs on
// connect, send and receive so that a stalled peer cannot hold a thread for
// ever. Texts are UTF-8 std::strings; addresses are in network byte order
// (first octet in the lowest byte).

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

constexpr int kInvalidSocket = -1;

// The time-out of connect, send and receive in milliseconds: 60 s unless
// changed. Process-wide; read when a socket is created or connected.
int GetSocketTimeoutMs();
void SetSocketTimeoutMs(int ms);

// A dotted IPv4 address ("127.0.0.1"). False when the text is no address;
// like the classic parser, "255.255.255.255" counts as no address.
bool ParseIPv4(const std::string& text, uint32_t& address);
// Looks a host name up (IPv4 only). False when there is no entry.
bool ResolveHostName(const std::string& name, uint32_t& address, std::string& officialName);
// This computer's host name; false on failure.
bool GetLocalHostName(std::string& name);

// A TCP socket of the IPv4 family, close-on-exec, with the time-outs set.
// Returns kInvalidSocket and leaves errno on failure.
int CreateTcpSocket();
// Connects within the time-out, or within timeoutMs when that is 0 or more.
// 0 on success, else the error number (ETIMEDOUT when the time ran out).
int ConnectSocket(int fd, uint32_t address, uint16_t port, int timeoutMs = -1);
// Waits until the socket can be read (or written) without blocking, or has
// ended: 1 then, 0 when timeoutMs ran out, -1 and errno on failure.
int WaitSocket(int fd, bool forWriting, int timeoutMs);
// Ends both directions of a connection another thread may be waiting on:
// its wait returns and its reads find the end.
void ShutdownSocket(int fd);
void SetSocketBlocking(int fd, bool blocking);
// One send call that never raises SIGPIPE. As send(2): bytes sent, or -1 and errno.
long SendSome(int fd, const void* bytes, size_t count);
// One receive call. As recv(2): bytes received, 0 at the end, or -1 and errno
// (EAGAIN / EWOULDBLOCK when the receive time-out ran out).
long ReceiveSome(int fd, void* buffer, size_t count);
void CloseSocket(int fd);

} // namespace platform
