#pragma once
// The TCP transport of the HTTP client: IPv4 name resolution, a stream whose
// Write sends on a connected socket and whose Read receives from it, and the
// client side that connects to a server. Connect, send and receive give up
// after the socket time-out (platform::GetSocketTimeoutMs, 60 s by default),
// so a stalled server cannot hold the install worker for ever.

#include <cstdint>

#include "base/ZString.h"
#include "io/ZStream.h"

struct ZHostAddress {
    int32_t resolved = 0;
    // The resolver's official name of the host, or the local computer's name.
    ZString name;
    // IPv4 address in network byte order (first octet in the lowest byte).
    uint32_t address = 0;

    // Looks the name up; "Could not resolve network name \"{0}\"." (512) when unknown.
    void ResolveName(const ZString& text);
    // Stores a numeric address. No reverse lookup is made: the name is emptied.
    void SetAddress(uint32_t address);
    // The local computer's host name becomes the name.
    void SetToLocalHost();
};

// A dotted address is taken as it is, anything else is resolved as a name.
void ResolveHostAddress(ZHostAddress& host, const ZString& text);
// The address of a dotted text; notAnAddress is set when the text is none
// (255.255.255.255 included, which is then resolved as a name).
uint32_t ParseIPv4Address(const ZString& text, bool& notAnAddress);
// "a.b.c.d", first octet first.
ZString FormatIPv4Address(uint32_t address);

class ZSocketStream : public ZStream {
public:
    ZSocketStream();
    ~ZSocketStream() override;
    ZSocketStream(const ZSocketStream&) = delete;
    ZSocketStream& operator=(const ZSocketStream&) = delete;

    // A new TCP socket; a socket still open is closed first.
    void CreateTCPSocket();
    // "The network socket stream has not been initialized." (512) without a socket.
    void EnsureSocket();
    void Close();
    bool HasSocket() const;

    // Sends everything or throws (512).
    void Write(const void* bytes, int64_t count) override;
    // Fills the buffer unless the connection ends: then returns what came,
    // or -1 when nothing came. A receive time-out throws (512).
    int64_t Read(void* buffer, int64_t count) override;

    const ZHostAddress& GetLocalHost() const { return localHost; }

protected:
    ZHostAddress localHost; // only its name is filled
    int socketHandle;
};

class ZTCPClientStream : public ZSocketStream {
public:
    // Connects to the server; a nonzero port replaces the stored one.
    // "Could not connect to a TCP server (host {0}, port {1}, code {2})." (512).
    void Connect(uint16_t port = 0);

    ZHostAddress server;
    uint16_t port = 0;
};
