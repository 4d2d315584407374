#pragma once
// The TCP transport of the HTTP client: IPv4 name resolution, a stream whose
// Write sends on a connected socket and whose Read receives from it, and the
// client side that connects to a server. Connect, send and receive give up
// after the socket time-out (platform::GetSocketTimeoutMs, 60 s by default),
// so a stalled server cannot hold the install worker for ever. A time-out
// counts from the last byte, so a server that trickles a byte now and then
// would still hold it: a stream may carry a deadline of its own, and a
// ZNetworkLimit holds every connection of the threads that join it to one
// deadline and can cut them all.

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/ZLock.h"
#include "base/ZString.h"
#include "io/ZStream.h"

// A deadline and a stop for the network waits of a piece of work that runs
// on more than one thread (a silent run: its main thread and its install
// worker). Streams take the limit of the thread that creates their socket.
class ZNetworkLimit {
public:
    using Clock = std::chrono::steady_clock;

    ZNetworkLimit() = default;
    ZNetworkLimit(const ZNetworkLimit&) = delete;
    ZNetworkLimit& operator=(const ZNetworkLimit&) = delete;

    // Every wait ends by the deadline; the reason is what a wait that ran
    // into it throws.
    void SetDeadline(Clock::time_point deadline, const ZString& reason);
    // Shuts down every open connection of the limit (their waits return at
    // once) and fails every later one with the reason.
    void Cancel(const ZString& reason);
    // Lets connections be made again after a Cancel.
    void Reset();
    bool IsCancelled();
    // True once the deadline has passed.
    bool IsPastDeadline();
    // What a wait may last now: at most idleMs, 0 once cancelled or past
    // the deadline.
    int64_t TimeLeft(int64_t idleMs);

    // The limit of the calling thread while a Join lives on it; null without.
    static ZNetworkLimit* OfThisThread();
    class Join {
    public:
        explicit Join(ZNetworkLimit& limit);
        ~Join();
        Join(const Join&) = delete;
        Join& operator=(const Join&) = delete;

    private:
        ZNetworkLimit* previous;
    };

private:
    friend class ZSocketStream;
    // The milliseconds a wait may last at most (bounded by idleMs), or the
    // reason why it may not wait at all.
    int64_t WaitBudget(int64_t idleMs, ZString& reason);
    // False (with the reason) when cancelled.
    bool Register(int fd, ZString& reason);
    void Unregister(int fd);

    ZCriticalSection lock; // everything below
    std::vector<int> sockets;
    bool cancelled = false;
    ZString cancelReason;
    bool hasDeadline = false;
    Clock::time_point deadline;
    ZString deadlineReason;
};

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

    // From now on every wait ends within the milliseconds given, whatever
    // comes in between; a wait that runs into it throws the reason (512).
    void SetDeadline(int64_t milliseconds, const ZString& reason);
    void ClearDeadline();

    const ZHostAddress& GetLocalHost() const { return localHost; }

protected:
    // The milliseconds the next wait may last at most; throws (512) when the
    // stream's deadline or its limit allows none.
    int64_t WaitBudget();
    // Waits until the socket is ready or throws (512) why not.
    void WaitReady(bool forWriting);
    // Throws (512) the reason of a limit that was cancelled or ran out.
    void CheckLimit();

    ZHostAddress localHost; // only its name is filled
    int socketHandle;
    ZNetworkLimit* limit = nullptr; // of the thread that made the socket
    int64_t idleTimeoutMs = 60000;  // the socket time-out when the socket was made
    bool hasDeadline = false;
    ZNetworkLimit::Clock::time_point deadline;
    ZString deadlineReason;
};

class ZTCPClientStream : public ZSocketStream {
public:
    // Connects to the server; a nonzero port replaces the stored one.
    // "Could not connect to a TCP server (host {0}, port {1}, code {2})." (512).
    void Connect(uint16_t port = 0);

    ZHostAddress server;
    uint16_t port = 0;
};
