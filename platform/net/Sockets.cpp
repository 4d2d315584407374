/*
 * Wraps the socket calls of an IPv4 TCP client. A caller gets an address from ParseIPv4 or
 * ResolveHostName, creates a socket, connects it, and then sends and receives in single calls that
 * may move fewer bytes than asked, so it has to loop. The process-wide time-out is copied into a
 * socket when it is created; changing it later affects new sockets and default connects, not the
 * send and receive limits of existing ones.
 */
#include "platform/net/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
std::atomic<int> gTimeoutMs{60000};
} // namespace

int GetSocketTimeoutMs() {
    return gTimeoutMs.load(std::memory_order_relaxed);
}
void SetSocketTimeoutMs(int ms) {
    // Zero would mean no time-out at all to SO_RCVTIMEO and SO_SNDTIMEO, so the smallest value
    // kept is 1 ms.
    gTimeoutMs.store(ms > 0 ? ms : 1, std::memory_order_relaxed);
}

bool ParseIPv4(const std::string& text, uint32_t& address) {
    in_addr_t a = ::inet_addr(text.c_str());
    if (a == INADDR_NONE) return false;
    address = a;
    return true;
}

bool ResolveHostName(const std::string& name, uint32_t& address, std::string& officialName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    // Only the first address found is used. It and the name are copied before the list is freed.
    address = ((const sockaddr_in*)list->ai_addr)->sin_addr.s_addr;
    officialName = list->ai_canonname ? list->ai_canonname : name;
    ::freeaddrinfo(list);
    return true;
}

bool GetLocalHostName(std::string& name) {
    char buf[256];
    if (::gethostname(buf, sizeof buf) != 0) return false;
    // A name cut to fit the buffer may come without a terminator.
    buf[sizeof buf - 1] = 0;
    name = buf;
    return true;
}

int CreateTcpSocket() {
    protoent entry{}, *found = nullptr;
    char scratch[1024];
    int protocol = 0;
    // When the protocol database has no entry, protocol stays 0 and the system picks TCP for a
    // stream socket.
    if (::getprotobyname_r("tcp", &entry, scratch, sizeof scratch, &found) == 0 && found)
        protocol = found->p_proto;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    if (fd < 0) return kInvalidSocket;
    int ms = GetSocketTimeoutMs();
    // Seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

// The socket's former flags are put back whatever the outcome. A failed connect does not close the
// socket; that stays with the caller.
int ConnectSocket(int fd, uint32_t address, uint16_t port, int timeoutMs) {
    if (timeoutMs < 0) timeoutMs = GetSocketTimeoutMs();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = address;
    // Connect without blocking and wait for the outcome ourselves, so the
    // time-out holds whatever the system's own connect limit is.
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int err = 0;
    if (::connect(fd, (const sockaddr*)&addr, sizeof addr) != 0) {
        err = errno;
        if (err == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int r;
            do {
                r = ::poll(&p, 1, timeoutMs);
            } while (r < 0 && errno == EINTR);
            if (r == 0) {
                err = ETIMEDOUT;
            } else if (r < 0) {
                err = errno;
            } else {
                // Being writable only means the attempt has ended. SO_ERROR replaces EINPROGRESS
                // in err with the outcome: 0 when connected, or an error such as ECONNREFUSED.
                socklen_t len = sizeof err;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            }
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return err;
}

void SetSocketBlocking(int fd, bool blocking) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return;
    ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

long SendSome(int fd, const void* bytes, size_t count) {
    ssize_t r;
    do {
        r = ::send(fd, bytes, count, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return (long)r;
}

long ReceiveSome(int fd, void* buffer, size_t count) {
    ssize_t r;
    do {
        r = ::recv(fd, buffer, count, 0);
    } while (r < 0 && errno == EINTR);
    return (long)r;
}

int WaitSocket(int fd, bool forWriting, int timeoutMs) {
    pollfd p{fd, (short)(forWriting ? POLLOUT : POLLIN), 0};
    int r;
    do {
        // A negative time-out only polls here, whereas in ConnectSocket it selects the
        // process-wide one.
        r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (r < 0 && errno == EINTR);
    // An error or hang-up also counts as ready; the next send or receive reports it.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The descriptor stays open, so its number cannot be reused while another thread still waits on
// it. CloseSocket is still needed afterwards.
void ShutdownSocket(int fd) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void CloseSocket(int fd) {
    if (fd >= 0) ::close(fd);
}

} // namespace platform
