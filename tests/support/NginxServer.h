#pragma once
// Debian's nginx as a test server: one process (no daemon, no master) with a
// configuration, logs, pid file and temporary folders of its own in a
// temporary folder, listening on 127.0.0.1 on a free port and serving a
// folder below "/download/" (byte ranges answered with 206, as nginx does
// for static files), packages at a limited rate when asked. The access log
// holds the combined format and the request's "Range" header. The constructor returns once the port answers;
// the destructor stops and reaps the process. Works as root and as any user.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testsupport {

struct NginxOptions {
    // Bytes a second for each package (a ".pkgz" in a folder below
    // "/download/"; 0: no limit); everything else, the connection test's
    // file among it, comes at full speed.
    int64_t packageRate = 0;
};

// One line of the access log.
struct NginxRequest {
    std::string method, path, range; // range: the "Range" header, "" when none
    int status = 0;
};

class NginxServer {
public:
    // The nginx program ("/usr/sbin/nginx", else the first on PATH); "" when
    // there is none. Tests skip with a message when it is missing.
    static std::string FindBinary();

    // Serves folder (its files and sub-folders) under "/download/". Throws
    // std::runtime_error, with the error log, when nginx does not come up.
    explicit NginxServer(const std::string& folder, const NginxOptions& options = {});
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    uint16_t Port() const { return port_; }
    // "127.0.0.1:<port>", the form the catalogue's hosts take.
    std::string HostAndPort() const;
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;
    // The access log and the error log so far.
    std::string AccessLog() const;
    std::string ErrorLog() const;
    // The access log's requests, in order.
    std::vector<NginxRequest> Requests() const;
    // Empties the access log (nginx appends to the same file).
    void ClearAccessLog() const;

private:
    // One try on one port: false when nginx ended before the port answered.
    bool Start(const std::string& binary, const std::string& folder, const NginxOptions& options);
    void Stop();

    TempFolder temp_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

} // namespace testsupport
