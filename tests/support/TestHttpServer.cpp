/*
 * Answers HTTP/1.0 on a loopback port from files, folders and handlers that a test registers, and
 * can spoil chosen replies. AcceptLoop runs on one thread and gives each connection its own thread
 * in Serve, which reads one request, logs it, takes a fault if one is due, looks up the resource,
 * replies and closes. mutex_ guards the routes, folders, faults, log, connections and stop_; it is
 * not held while a reply is sent or a handler runs. Shutdown sets stop_ first and then wakes the
 * threads that may be waiting.
 */
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

// Limits one recv or send on a connection, not the whole request.
constexpr int kReceiveTimeoutSeconds = 5;
// Tested after a receive while the blank line is still missing; the body is not limited by it.
constexpr size_t kMaxHead = 64 * 1024;

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// Cuts control characters as well as spaces. The cast keeps bytes from 0x80 up, negative where
// char is signed, from counting as blanks.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (unsigned char)s[b] <= ' ')
        ++b;
    while (e > b && (unsigned char)s[e - 1] <= ' ')
        --e;
    return s.substr(b, e - b);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "a%2Fb" gives 2 * 16 + 15 = 47, a slash. A "%" without two hex digits after it is kept as it
// stands, and "+" does not become a space.
std::string PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() + 0 && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += (char)(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Parses "bytes=N-" or "bytes=N-M". Returns false when the header is no range of that form.
bool ParseRange(const std::string& value, int64_t& first, int64_t& last) {
    std::string v = Trim(value);
    if (Lower(v.substr(0, 6)) != "bytes=") return false;
    v = v.substr(6);
    size_t dash = v.find('-');
    // A suffix range such as "bytes=-5" has its dash at 0 and is refused; the caller then sends
    // the whole body.
    if (dash == std::string::npos || dash == 0) return false;
    char* end = nullptr;
    first = std::strtoll(v.c_str(), &end, 10);
    // The digits must end exactly at the dash, so "bytes=1x-" fails.
    if (end != v.c_str() + dash || first < 0) return false;
    // -1 stands for an open end: "bytes=5-" gives 5 and -1. In a list such as "bytes=0-4,9-12" the
    // second number stops at the comma, and the range is refused.
    last = -1;
    if (dash + 1 < v.size()) {
        last = std::strtoll(v.c_str() + dash + 1, &end, 10);
        if (*end || last < first) return false;
    }
    return true;
}

const char* ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    default:
        return "Status";
    }
}

} // namespace

// The first header of that name wins. A missing header and an empty one both give "", which
// HasHeader tells apart.
std::string HttpRequestLog::Header(const std::string& name) const {
    std::string key = Lower(name);
    for (const auto& h : headers)
        if (Lower(h.first) == key) return h.second;
    return "";
}

bool HttpRequestLog::HasHeader(const std::string& name) const {
    std::string key = Lower(name);
    for (const auto& h : headers)
        if (Lower(h.first) == key) return true;
    return false;
}

std::string HttpRequestLog::Path() const {
    // The query is cut off before decoding, so an encoded "%3F" stays part of the path. Without a
    // "?" find gives npos and the whole target is taken.
    return PercentDecode(target.substr(0, target.find('?')));
}

TestHttpServer::TestHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("test server: socket failed");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname reads it back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, (sockaddr*)&addr, sizeof addr) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, (sockaddr*)&addr, &len) != 0) {
        ::close(listenFd_);
        // The destructor does not run when the constructor throws, so the socket is closed by hand
        // before the throw.
        throw std::runtime_error("test server: cannot listen on loopback");
    }
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("test server: pipe failed");
    }
    // Started last, since the loop uses the socket and the pipe at once. The socket already
    // listens, so a client may connect before the thread first runs.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    {
        // Setting stop_ and shutting the sockets down share one lock: a connection in the list is
        // woken from recv or send, and one accepted later is turned away by AcceptLoop. The lock
        // must be released before the joins, because Serve needs it to finish.
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
        for (auto& c : connections_)
            if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    // Wakes the poll in AcceptLoop, which could otherwise wait out its 1000 ms.
    char wake = 1;
    (void)!::write(wakePipe_[1], &wake, 1);
    // Once this thread has ended nothing adds to or erases from connections_, so the loop at the
    // end can walk it without the lock.
    acceptThread_.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    // No new connections come now; the remaining ones end within their time-outs.
    for (auto& c : connections_)
        if (c->thread.joinable()) c->thread.join();
}

std::string TestHttpServer::HostAndPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://" + HostAndPort() + path;
}

void TestHttpServer::ServeFolder(const std::string& folder, const std::string& prefix) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Folders are tried in the order added: with one prefix given twice, the first folder that has
    // the file answers.
    folders_.emplace_back(prefix, folder);
}

void TestHttpServer::AddFile(const std::string& path, std::string bytes, const std::string& contentType) {
    std::lock_guard<std::mutex> guard(mutex_);
    Route r;
    r.isFile = true;
    r.bytes = std::move(bytes);
    r.contentType = contentType;
    routes_[path] = std::move(r);
}

void TestHttpServer::AddRedirect(const std::string& path, const std::string& location, int status) {
    AddHandler(path, [location, status](const HttpRequestLog&) {
        HttpReply reply;
        reply.status = status;
        reply.reason = ReasonOf(status);
        reply.headers.emplace_back("Location", location);
        return reply;
    });
}

void TestHttpServer::AddStatus(const std::string& path, int status, const std::string& reason,
                               std::string body) {
    AddHandler(path, [status, reason, body](const HttpRequestLog&) {
        HttpReply reply;
        reply.status = status;
        reply.reason = reason;
        reply.body = body;
        return reply;
    });
}

// The bytes must hold the status line and the headers themselves, as Serve adds none to a raw
// reply.
void TestHttpServer::AddRawReply(const std::string& path, std::string bytes) {
    AddHandler(path, [bytes](const HttpRequestLog&) {
        HttpReply reply;
        reply.raw = true;
        reply.rawBytes = bytes;
        return reply;
    });
}

// Replaces the path's earlier route, a file included. The handler runs on the connection's thread
// without the lock, so it may call this server's methods, but two requests at the same time can
// run it side by side.
void TestHttpServer::AddHandler(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> guard(mutex_);
    Route r;
    r.handler = std::move(handler);
    routes_[path] = std::move(r);
}

void TestHttpServer::SetFault(const std::string& path, const HttpFault& fault) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Replaces an earlier fault of the path together with what was left of its count.
    faults_[path] = fault;
}

void TestHttpServer::ClearFault(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    faults_.erase(path);
}

std::vector<HttpRequestLog> TestHttpServer::Requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return log_;
}

size_t TestHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return log_.size();
}

HttpRequestLog TestHttpServer::LastRequest() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return log_.empty() ? HttpRequestLog() : log_.back();
}

void TestHttpServer::ClearLog() {
    std::lock_guard<std::mutex> guard(mutex_);
    log_.clear();
}

void TestHttpServer::AcceptLoop() {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (stop_) return;
            // Reap the connections that have ended.
            for (auto it = connections_.begin(); it != connections_.end();) {
                // Serve sets done under mutex_ as its last step, so once it is seen here the
                // thread needs the lock no more, and joining while holding it cannot deadlock.
                if ((*it)->done) {
                    (*it)->thread.join();
                    it = connections_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // The time-out brings the loop round to reap ended connections even when no new ones come.
        // The wake byte is not read; it only leads back to the test of stop_.
        int r = ::poll(p, 2, 1000);
        if (r <= 0 || !(p[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        timeval tv{kReceiveTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        std::lock_guard<std::mutex> guard(mutex_);
        // The destructor may have gone through connections_ during the poll; a connection added
        // now would miss its shutdown.
        if (stop_) {
            ::close(fd);
            return;
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        // The thread gets the address of the Connection itself, which stays the same when
        // connections_ moves its pointers or erases others.
        Connection* raw = c.get();
        c->thread = std::thread([this, raw] { Serve(raw); });
        connections_.push_back(std::move(c));
    }
}

bool TestHttpServer::SendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL makes a closed peer an error result instead of a SIGPIPE, which would end
        // the test process. After a short send the loop goes on with the rest.
        ssize_t s = ::send(fd, data, n, MSG_NOSIGNAL);
        if (s <= 0) {
            if (s < 0 && errno == EINTR) continue;
            return false;
        }
        data += s;
        n -= (size_t)s;
    }
    return true;
}

// False when the client closes or times out before the blank line, sends too long a head, or gives
// no method; Serve then sends no reply.
bool TestHttpServer::ReadRequest(int fd, HttpRequestLog& request) {
    std::string data;
    size_t headEnd = std::string::npos, sepLen = 0;
    char buf[4096];
    while (headEnd == std::string::npos) {
        ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            return false;
        }
        data.append(buf, (size_t)r);
        // All the text is searched again after each receive, so a separator split over two of them
        // is found. The earlier of the two forms ends the head, as the other may occur in the
        // body.
        size_t a = data.find("\r\n\r\n"), b = data.find("\n\n");
        if (a != std::string::npos && (b == std::string::npos || a < b)) {
            headEnd = a;
            sepLen = 4;
        } else if (b != std::string::npos) {
            headEnd = b;
            sepLen = 2;
        }
        if (headEnd == std::string::npos && data.size() > kMaxHead) return false;
    }
    request.head = data.substr(0, headEnd + sepLen);
    std::istringstream lines(data.substr(0, headEnd));
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            std::istringstream words(line);
            words >> request.method >> request.target >> request.version;
            first = false;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    // The last receive may have brought some of the body along, so the loop below waits only for
    // the missing bytes. A body that stops short is kept and the request still counts.
    request.body = data.substr(headEnd + sepLen);
    int64_t length =
        request.HasHeader("Content-Length") ? std::atoll(request.Header("Content-Length").c_str()) : 0;
    while ((int64_t)request.body.size() < length) {
        ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            break;
        }
        request.body.append(buf, (size_t)r);
    }
    return !request.method.empty();
}

bool TestHttpServer::TakeFault(const std::string& path, HttpFault& fault) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = faults_.find(path);
    // A count of 0 is used up and a negative one never runs down: times = 2 spoils two requests,
    // -1 goes on until ClearFault or a new SetFault.
    if (it == faults_.end() || it->second.times == 0) return false;
    fault = it->second;
    if (it->second.times > 0) --it->second.times;
    return true;
}

void TestHttpServer::SleepUnlessStopped(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait releases mutex_, so other connections go on meanwhile. The caller must not hold it
    // already.
    stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void TestHttpServer::HoldUntilStopped() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [this] { return stop_; });
}

void TestHttpServer::SendTrickled(int fd, const std::string& bytes, const HttpFault& fault) {
    // Sending ends at this time even with bytes left, so a long reply arrives incomplete.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(fault.trickleForMs);
    for (char byte : bytes) {
        if (std::chrono::steady_clock::now() >= end || !SendAll(fd, &byte, 1)) return;
        SleepUnlessStopped(fault.trickleMs);
        std::lock_guard<std::mutex> guard(mutex_);
        if (stop_) return;
    }
}

void TestHttpServer::SendEndless(int fd, const HttpFault& fault) {
    // There is no Content-Length, so the client learns the end of the body only from the close.
    std::string head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
    if (!SendAll(fd, head.data(), head.size())) return;
    std::string piece;
    // The piece is made of whole copies, so the pattern runs on unbroken from one piece to the
    // next: a pattern of 10 bytes takes 6554 copies, 65540 bytes.
    while (piece.size() < 65536)
        piece += fault.endlessPattern.empty() ? std::string("x") : fault.endlessPattern;
    for (int64_t sent = 0; sent < fault.endlessBytes;) {
        size_t n = (size_t)std::min<int64_t>((int64_t)piece.size(), fault.endlessBytes - sent);
        // The reader gave up: its close ends the send.
        if (!SendAll(fd, piece.data(), n)) return;
        sent += (int64_t)n;
        std::lock_guard<std::mutex> guard(mutex_);
        if (stop_) return;
    }
}

void TestHttpServer::SendBody(int fd, const std::string& head, const std::string& body, int64_t offset,
                              int64_t count, HttpFault* fault) {
    // Trickling goes first and slows the head too; the cut, flip and chunk settings play no part
    // in it.
    if (fault && fault->trickleMs > 0) {
        std::string all = head + body.substr((size_t)offset, (size_t)count);
        SendTrickled(fd, all, *fault);
        return;
    }
    if (!SendAll(fd, head.data(), head.size())) return;
    int64_t limit = count;
    // A Content-Length in the head still gives the full count, so the client sees the connection
    // end before the promised bytes have come.
    if (fault && fault->cutAfter >= 0) limit = std::min(limit, fault->cutAfter);
    int64_t chunk = fault && fault->chunkSize > 0 ? fault->chunkSize : 65536;
    int64_t sent = 0;
    while (sent < limit) {
        int64_t n = std::min(chunk, limit - sent);
        std::string piece = body.substr((size_t)(offset + sent), (size_t)n);
        // flipAt counts from the start of the whole body, not of the range. With offset 100,
        // chunks of 16 and flipAt 120, the second piece covers 116 to 131 and its byte 120 - 100 -
        // 16 = 4 is inverted. A range without byte 120 arrives unchanged.
        if (fault && fault->flipAt >= offset + sent && fault->flipAt < offset + sent + n)
            piece[(size_t)(fault->flipAt - offset - sent)] ^= (char)0xFF;
        if (!SendAll(fd, piece.data(), piece.size())) return;
        sent += n;
        if (fault && fault->delayMsPerChunk > 0 && sent < limit) SleepUnlessStopped(fault->delayMsPerChunk);
    }
}

void TestHttpServer::SendResource(int fd, const HttpRequestLog& request, const std::string& body,
                                  const std::string& contentType, HttpFault* fault) {
    int64_t total = (int64_t)body.size();
    int64_t first = 0, last = total - 1;
    bool ranged = request.HasHeader("Range") && !(fault && fault->ignoreRange) &&
                  ParseRange(request.Header("Range"), first, last);
    std::string head;
    // With 100 bytes, "bytes=100-" ends here. An empty body has no byte to start at, so a range
    // that parses gets 416 as well.
    if (ranged && first >= total) {
        head = "HTTP/1.0 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(total) +
               "\r\nContent-Length: 0\r\n\r\n";
        SendAll(fd, head.data(), head.size());
        return;
    }
    // A refused range may already have changed both numbers ("bytes=5-2" leaves 5 and 2), so they
    // are set anew.
    if (!ranged) first = 0;
    // An open or too distant end becomes the last byte: of 100 bytes, "bytes=90-200" gives 90 to
    // 99 and a count of 10.
    if (!ranged || last < 0 || last >= total) last = total - 1;
    int64_t count = last - first + 1;
    if (ranged)
        head = "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
               std::to_string(last) + "/" + std::to_string(total) + "\r\n";
    else
        head = "HTTP/1.0 200 OK\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    if (!(fault && fault->noContentLength)) head += "Content-Length: " + std::to_string(count) + "\r\n";
    head += "\r\n";
    // Done after the head is built, so HEAD reports the length that GET would have.
    if (request.method == "HEAD") count = 0;
    SendBody(fd, head, body, first, count, fault);
}

bool TestHttpServer::FindResource(const HttpRequestLog& request, Route& route, std::string& body,
                                  bool& found) {
    std::string path = request.Path();
    found = false;
    std::lock_guard<std::mutex> guard(mutex_);
    // The raw target goes first, so a route registered with its query beats the one for the bare
    // path. Routes come before folders.
    auto it = routes_.find(request.target);
    if (it == routes_.end()) it = routes_.find(path);
    if (it != routes_.end()) {
        route = it->second;
        body = route.bytes;
        found = true;
        return true;
    }
    for (const auto& f : folders_) {
        const std::string& prefix = f.first;
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = path.substr(prefix.size());
        // Nothing outside the served folder.
        if (rest.find("..") != std::string::npos) return false;
        // The prefix may end in a slash or not: "/download/" and "/download" both turn
        // "/download/a.bin" into "/a.bin" below the folder.
        if (!rest.empty() && rest[0] != '/') rest = "/" + rest;
        if (ReadFile(f.second + rest, body)) {
            route = Route();
            route.isFile = true;
            route.contentType = "application/octet-stream";
            found = true;
            return true;
        }
    }
    return false;
}

void TestHttpServer::Serve(Connection* c) {
    int fd = c->fd;
    HttpRequestLog request;
    if (ReadRequest(fd, request)) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Logged before the reply, so a client that has its answer can already find the
            // request in the log.
            log_.push_back(request);
        }
        HttpFault fault;
        // The decoded path is asked first and the raw target only if that has no fault, so one
        // request uses up at most one count.
        bool faulty = TakeFault(request.Path(), fault) || TakeFault(request.target, fault);
        // Stalling and endless replies are settled before the lookup and so work on paths without
        // a route. The other faults shape a resource that is found; the 404 reply ignores them.
        if (faulty && fault.stall) {
            HoldUntilStopped();
        } else if (faulty && fault.endlessBytes >= 0) {
            SendEndless(fd, fault);
        } else {
            Route route;
            std::string body;
            bool found = false;
            FindResource(request, route, body, found);
            if (!found) {
                std::string b = "not found";
                std::string head = "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: " +
                                   std::to_string(b.size()) + "\r\n\r\n";
                SendBody(fd, head, b, 0, (int64_t)b.size(), nullptr);
            } else if (route.isFile) {
                SendResource(fd, request, body, route.contentType, faulty ? &fault : nullptr);
            } else {
                HttpReply reply = route.handler(request);
                if (reply.raw) {
                    // The head is empty here, so cutAfter and flipAt count from the first raw
                    // byte, status line included.
                    SendBody(fd, "", reply.rawBytes, 0, (int64_t)reply.rawBytes.size(),
                             faulty ? &fault : nullptr);
                } else {
                    std::string head =
                        "HTTP/1.0 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
                    for (const auto& h : reply.headers)
                        head += h.first + ": " + h.second + "\r\n";
                    if (!(faulty && fault.noContentLength))
                        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
                    head += "\r\n";
                    SendBody(fd, head, reply.body, 0, (int64_t)reply.body.size(), faulty ? &fault : nullptr);
                }
            }
        }
    }
    // End our side, then wait (bounded) for the client to close, so that unread
    // bytes of the client never turn our close into a reset that eats the reply.
    ::shutdown(fd, SHUT_WR);
    char buf[1024];
    // What the client still sends is thrown away. recv gives 0 once it has closed, and 2000 ms
    // without a byte ends the wait too.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
    }
    // The close and the -1 happen under one lock, so the destructor cannot shut down a descriptor
    // number that has since been given to something else. Nothing may follow done, as AcceptLoop
    // can then join and delete the Connection.
    std::lock_guard<std::mutex> guard(mutex_);
    ::close(fd);
    c->fd = -1;
    c->done = true;
}

} // namespace testsupport
