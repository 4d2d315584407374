/*
 * Carries bytes over TCP with waits that time out, can be bounded by deadlines and can be
 * cancelled from another thread. A ZNetworkLimit joined to a thread is picked up by each socket
 * created there, which registers itself so that Cancel can shut it down. Before a transfer,
 * WaitReady asks WaitBudget how long it may block, and failures surface as network exceptions
 * carrying the reason of whichever limit ended the wait. A client creates the socket and sets the
 * server's address before it connects.
 */
#include "io/ZSocketStream.h"

#include <cerrno>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "platform/net/Sockets.h"

namespace {

[[noreturn]] void ThrowNetwork(const ZString& message) {
    throw ZException(message, kZErrNetwork);
}

// One pointer per thread, not owned: the joined limit must outlive the Join and every socket
// registered with it.
thread_local ZNetworkLimit* threadLimit = nullptr;

// Milliseconds from now to the time point, 0 when it has passed.
int64_t MillisecondsUntil(ZNetworkLimit::Clock::time_point when) {
    // The cast drops fractions, so less than a full millisecond left already counts as passed.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - ZNetworkLimit::Clock::now());
    return left.count() > 0 ? left.count() : 0;
}

} // namespace

void ZNetworkLimit::SetDeadline(Clock::time_point newDeadline, const ZString& reason) {
    AcquireLock guard(lock);
    hasDeadline = true;
    deadline = newDeadline;
    deadlineReason = reason;
}

// The first reason is kept when several callers cancel. Sockets are shut down but not closed here;
// closing stays with the stream that owns them.
void ZNetworkLimit::Cancel(const ZString& reason) {
    AcquireLock guard(lock);
    if (!cancelled) cancelReason = reason;
    cancelled = true;
    // The owners close these only after taking them off the list under the
    // lock, so no number here can belong to another file by now.
    for (int fd : sockets)
        platform::ShutdownSocket(fd);
}

// Lifts the cancellation only; a deadline and the registered sockets stay.
void ZNetworkLimit::Reset() {
    AcquireLock guard(lock);
    cancelled = false;
    cancelReason.Clear();
}

bool ZNetworkLimit::IsCancelled() {
    AcquireLock guard(lock);
    return cancelled;
}

bool ZNetworkLimit::IsPastDeadline() {
    AcquireLock guard(lock);
    return hasDeadline && MillisecondsUntil(deadline) == 0;
}

int64_t ZNetworkLimit::TimeLeft(int64_t idleMs) {
    ZString unused;
    return WaitBudget(idleMs, unused);
}

ZNetworkLimit* ZNetworkLimit::OfThisThread() {
    return threadLimit;
}

// Joins nest: each remembers the limit it replaced and its destructor puts that back, so they must
// end in reverse order and on the thread that made them.
ZNetworkLimit::Join::Join(ZNetworkLimit& limit) : previous(threadLimit) {
    threadLimit = &limit;
}

ZNetworkLimit::Join::~Join() {
    threadLimit = previous;
}

// Cancellation comes before the deadline. With an idle time of 30000 and 5000 ms left the result
// is 5000; once the deadline has passed it is 0 and reason is set. Otherwise reason is left as it
// was.
int64_t ZNetworkLimit::WaitBudget(int64_t idleMs, ZString& reason) {
    AcquireLock guard(lock);
    if (cancelled) {
        reason = cancelReason;
        return 0;
    }
    if (!hasDeadline) return idleMs;
    int64_t left = MillisecondsUntil(deadline);
    if (left == 0) reason = deadlineReason;
    return left < idleMs ? left : idleMs;
}

// The test and the insertion share one lock, so a socket is either refused here or already on the
// list when Cancel walks it.
bool ZNetworkLimit::Register(int fd, ZString& reason) {
    AcquireLock guard(lock);
    if (cancelled) {
        reason = cancelReason;
        return false;
    }
    sockets.push_back(fd);
    return true;
}

void ZNetworkLimit::Unregister(int fd) {
    AcquireLock guard(lock);
    for (size_t i = 0; i < sockets.size(); ++i) {
        if (sockets[i] != fd) continue;
        sockets.erase(sockets.begin() + (std::ptrdiff_t)i);
        return;
    }
}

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

// The numeric form is tried first, so a name lookup happens only for text that is not an address.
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
    ZNetworkLimit* threadLimit = ZNetworkLimit::OfThisThread();
    ZString refused;
    // The handle is not stored in the stream yet, so Close would not find it; a refused socket has
    // to be closed right here.
    if (threadLimit && !threadLimit->Register(fd, refused)) {
        platform::CloseSocket(fd);
        ThrowNetwork(refused);
    }
    // Remembered per socket, so Close unregisters from the same limit even if the thread has since
    // joined another or the stream is closed on a different thread.
    limit = threadLimit;
    idleTimeoutMs = platform::GetSocketTimeoutMs();
    socketHandle = fd;
    localHost.SetToLocalHost();
}

void ZSocketStream::EnsureSocket() {
    if (!HasSocket()) ThrowNetwork("The network socket stream has not been initialized.");
}

void ZSocketStream::Close() {
    if (HasSocket()) {
        // Unregistering must precede closing; Cancel relies on that order. A second Close finds no
        // socket and does nothing.
        if (limit) limit->Unregister(socketHandle);
        platform::CloseSocket(socketHandle);
    }
    socketHandle = platform::kInvalidSocket;
    limit = nullptr;
}

// Zero or a negative time makes the deadline now, so the next wait throws the reason. It belongs
// to the stream and not the socket: Close leaves it in force until ClearDeadline.
void ZSocketStream::SetDeadline(int64_t milliseconds, const ZString& reason) {
    hasDeadline = true;
    deadline = ZNetworkLimit::Clock::now() + std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
    deadlineReason = reason;
}

void ZSocketStream::ClearDeadline() {
    hasDeadline = false;
}

// Takes the shortest of the idle timeout, the thread's limit and the stream's own deadline: 30000,
// 8000 and 5000 ms give 5000. A limit that has run out throws its own reason instead of returning.
int64_t ZSocketStream::WaitBudget() {
    int64_t budget = idleTimeoutMs;
    ZString reason;
    if (limit) budget = limit->WaitBudget(budget, reason);
    if (budget == 0 && !reason.IsEmpty()) ThrowNetwork(reason);
    if (hasDeadline) {
        int64_t left = MillisecondsUntil(deadline);
        if (left == 0) ThrowNetwork(deadlineReason);
        if (left < budget) budget = left;
    }
    return budget;
}

void ZSocketStream::CheckLimit() {
    ZString reason;
    // Asks with an idle time of 1 ms, so a result of 0 can only come from a cancellation or a
    // passed deadline, not from the idle time.
    if (limit && limit->WaitBudget(1, reason) == 0 && !reason.IsEmpty()) ThrowNetwork(reason);
}

void ZSocketStream::WaitReady(bool forWriting) {
    for (;;) {
        int64_t budget = WaitBudget();
        int r = platform::WaitSocket(socketHandle, forWriting, (int)budget);
        // A cancelled limit ends the connection: its reason, not the end, is why.
        CheckLimit();
        if (r > 0) return;
        if (r < 0) ThrowNetwork(ZString("Could not wait for the network connection: ") + GetLastErrorText());
        // A wait that ran for the full idle time is a real timeout. If a deadline had cut it to,
        // say, 5000 of 30000 ms, the loop goes round and WaitBudget throws that deadline's reason.
        if (budget >= idleTimeoutMs) ThrowNetwork("The network connection timed out.");
        // A deadline was the nearer limit: the next budget names it.
    }
}

// Returns only when all bytes are sent and throws otherwise; the message tells whether the peer
// left before the first byte or after some had gone.
void ZSocketStream::Write(const void* bytes, int64_t count) {
    if (!HasSocket()) ThrowNetwork("Could not write to socket stream.");
    const char* p = (const char*)bytes;
    int64_t sent = 0;
    while (sent < count) {
        int64_t piece = count - sent;
        // One call is offered at most 2147483647 bytes, so 3221225472 bytes need at least two, the
        // second for up to 1073741825.
        if (piece > 0x7FFFFFFF) piece = 0x7FFFFFFF;
        WaitReady(true);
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

// Keeps receiving until count bytes are there, so asking for more than the peer will send blocks
// until it closes or a limit strikes. If 60 of 100 bytes arrive before the end, 60 is returned and
// the next call gives -1.
int64_t ZSocketStream::Read(void* buffer, int64_t count) {
    EnsureSocket();
    char* p = (char*)buffer;
    int64_t got = 0;
    while (got < count) {
        int64_t piece = count - got;
        if (piece > 0x7FFFFFFF) piece = 0x7FFFFFFF;
        WaitReady(false);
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

// A newPort of 0 keeps the port already set. The socket must exist and server.address must be
// filled in, as neither is checked here.
void ZTCPClientStream::Connect(uint16_t newPort) {
    if (newPort) port = newPort;
    int64_t budget = WaitBudget();
    if (platform::ConnectSocket(socketHandle, server.address, port, (int)budget) != 0) {
        WaitBudget(); // a deadline that ran out names itself
        CheckLimit();
        ZString m("Could not connect to a TCP server (host ");
        m.Append(FormatIPv4Address(server.address));
        m.Append(", port ");
        m.Append(ZString::FromInteger(port));
        m.Append(", code -1).");
        ThrowNetwork(m);
    }
}
