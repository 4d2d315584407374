#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the tests: serves folders and byte
// routes, answers "Range: bytes=N-" (and N-M) with 206, redirects and error
// statuses, logs every request, and misbehaves on request through per-path
// fault switches. Plain C++ and BSD sockets, so that it depends on nothing it
// is used to test. Every wait is bounded; the destructor stops it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpRequestLog {
    std::string method;
    std::string target; // as sent, query included
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string head; // the raw header bytes, up to and including the blank line
    std::string body;

    // The value of a header (name compared without case), "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // The target without its query and with %XX decoded.
    std::string Path() const;
};

struct HttpReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Exact bytes to send instead of a formatted reply (malformed headers and the like).
    bool raw = false;
    std::string rawBytes;
};

// Misbehaviour of one path. `times` limits how many replies it spoils (-1: all).
struct HttpFault {
    int64_t cutAfter = -1;   // close after this many body bytes of the reply
    int64_t flipAt = -1;     // invert the byte at this offset of the resource
    int delayMsPerChunk = 0; // pause after each chunk of `chunkSize` body bytes
    int64_t chunkSize = 16384;
    bool ignoreRange = false; // answer 200 with the whole body
    bool stall = false;       // read the request, then send nothing until the server stops
    bool noContentLength = false;
    // Sends the reply (head and body) one byte at a time with this pause
    // after each, for at most trickleForMs, then closes.
    int trickleMs = 0;
    int trickleForMs = 20000;
    // Sends a 200 head and then this many bytes of the pattern, repeated,
    // in place of the resource (which need not exist): a body longer than
    // any reader should take, made as it goes.
    int64_t endlessBytes = -1;
    std::string endlessPattern = "x";
    int times = -1;
};

class TestHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequestLog&)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t Port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string HostAndPort() const;
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;

    // Files under `folder` are served below the URL prefix ("/" by default).
    void ServeFolder(const std::string& folder, const std::string& prefix = "/");
    // A resource with these bytes; Range requests are honoured.
    void AddFile(const std::string& path, std::string bytes,
                 const std::string& contentType = "application/octet-stream");
    void AddRedirect(const std::string& path, const std::string& location, int status = 302);
    void AddStatus(const std::string& path, int status, const std::string& reason, std::string body = "");
    // Sends exactly these bytes and closes.
    void AddRawReply(const std::string& path, std::string bytes);
    // Anything else: the handler builds the reply from the request.
    void AddHandler(const std::string& path, Handler handler);
    void SetFault(const std::string& path, const HttpFault& fault);
    void ClearFault(const std::string& path);

    std::vector<HttpRequestLog> Requests() const;
    size_t RequestCount() const;
    HttpRequestLog LastRequest() const;
    void ClearLog();

private:
    struct Route {
        Handler handler;
        std::string bytes;
        std::string contentType;
        bool isFile = false;
    };
    struct Connection {
        int fd = -1;
        std::thread thread;
        bool done = false;
    };

    void AcceptLoop();
    void Serve(Connection* c);
    bool ReadRequest(int fd, HttpRequestLog& request);
    bool FindResource(const HttpRequestLog& request, Route& route, std::string& body, bool& found);
    void SendResource(int fd, const HttpRequestLog& request, const std::string& body,
                      const std::string& contentType, HttpFault* fault);
    void SendBody(int fd, const std::string& head, const std::string& body, int64_t offset, int64_t count,
                  HttpFault* fault);
    void SendTrickled(int fd, const std::string& bytes, const HttpFault& fault);
    void SendEndless(int fd, const HttpFault& fault);
    bool SendAll(int fd, const char* data, size_t n);
    bool TakeFault(const std::string& path, HttpFault& fault);
    void SleepUnlessStopped(int ms);
    void HoldUntilStopped();

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1}; // wakes the accept loop when stopping
    uint16_t port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable stopped_;
    bool stop_ = false;
    std::map<std::string, Route> routes_;
    std::vector<std::pair<std::string, std::string>> folders_; // prefix, folder
    std::map<std::string, HttpFault> faults_;
    std::vector<HttpRequestLog> log_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace testsupport
