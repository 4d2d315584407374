#include "io/ZSocketStream.h"

#include <cerrno>

#include "base/ZException.h"
#include "platform/net/Sockets.h"

namespace {

[[noreturn]] void ThrowNetwork(const ZString& message) {
    throw ZException(message, kZErrNetwork);
}

} // namespace

void ZHostAddress::ResolveName(const ZString& text) {
    uint32_t a = 0;
    std::string official;
    if (!platform::ResolveHostName(text.ToStdString(), a, official)) {
        ZString m("Could not resolve network name \"");
        m.Append(text);
        m.Append("\".");
        ThrowNetwork(m);
    }
    address = a;
    name = ZString::FromUTF8(official);
    resolved = 1;
}

void ZHostAddress::SetAddress(uint32_t a) {
    address = a;
    resolved = 1;
    // A reverse lookup could stall on an unreachable resolver for the sake of
    // a name that nothing needs; a numeric address has none.
    name.Clear();
}

void ZHostAddress::SetToLocalHost() {
    std::string host;
    if (!platform::GetLocalHostName(host)) ThrowNetwork("Could not resolve host network name.");
    name = ZString::FromUTF8(host);
}

uint32_t ParseIPv4Address(const ZString& text, bool& notAnAddress) {
    uint32_t a = 0;
    notAnAddress = !platform::ParseIPv4(text.ToStdString(), a);
    return notAnAddress ? 0xFFFFFFFFu : a;
}

void ResolveHostAddress(ZHostAddress& host, const ZString& text) {
    bool notAnAddress = true;
    uint32_t a = ParseIPv4Address(text, notAnAddress);
    if (notAnAddress)
        host.ResolveName(text);
    else
        host.SetAddress(a);
}

ZString FormatIPv4Address(uint32_t address) {
    ZString s;
    for (int i = 0; i < 4; ++i) {
        if (i) s.AppendChar('.');
        s.Append(ZString::FromInteger((address >> (8 * i)) & 0xFF));
    }
    return s;
}

ZSocketStream::ZSocketStream() : socketHandle(platform::kInvalidSocket) {}

ZSocketStream::~ZSocketStream() {
    Close();
}

bool ZSocketStream::HasSocket() const {
    return socketHandle != platform::kInvalidSocket;
}

void ZSocketStream::CreateTCPSocket() {
    // A second socket on the same object (a redirect) must not leak the first.
    Close();
    int fd = platform::CreateTcpSocket();
    if (fd == platform::kInvalidSocket) ThrowNetwork("Could not create TCP socket.");
    socketHandle = fd;
    localHost.SetToLocalHost();
}

void ZSocketStream::EnsureSocket() {
    if (!HasSocket()) ThrowNetwork("The network socket stream has not been initialized.");
}

void ZSocketStream::Close() {
    if (HasSocket()) platform::CloseSocket(socketHandle);
    socketHandle = platform::kInvalidSocket;
}

void ZSocketStream::Write(const void* bytes, int64_t count) {
    if (!HasSocket()) ThrowNetwork("Could not write to socket stream.");
    const char* p = (const char*)bytes;
    int64_t sent = 0;
    while (sent < count) {
        int64_t piece = count - sent;
        if (piece > 0x7FFFFFFF) piece = 0x7FFFFFFF;
        long r = platform::SendSome(socketHandle, p + sent, (size_t)piece);
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (r <= 0) {
            if (sent == 0) ThrowNetwork("All data were not sent before target disconnected.");
            break;
        }
        sent += r;
    }
    if (sent < count) ThrowNetwork("Not all data have been sent.");
}

int64_t ZSocketStream::Read(void* buffer, int64_t count) {
    EnsureSocket();
    char* p = (char*)buffer;
    int64_t got = 0;
    while (got < count) {
        int64_t piece = count - got;
        if (piece > 0x7FFFFFFF) piece = 0x7FFFFFFF;
        long r = platform::ReceiveSome(socketHandle, p + got, (size_t)piece);
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ThrowNetwork("The network connection timed out.");
        if (r <= 0) {
            if (got == 0) return -1;
            break;
        }
        got += r;
    }
    return got;
}

void ZTCPClientStream::Connect(uint16_t newPort) {
    if (newPort) port = newPort;
    if (platform::ConnectSocket(socketHandle, server.address, port) != 0) {
        ZString m("Could not connect to a TCP server (host ");
        m.Append(FormatIPv4Address(server.address));
        m.Append(", port ");
        m.Append(ZString::FromInteger(port));
        m.Append(", code -1).");
        ThrowNetwork(m);
    }
}
