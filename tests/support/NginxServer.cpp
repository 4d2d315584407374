/*
 * Runs an nginx child process on a loopback port, serves one folder under /download/ and reports
 * the requests it received. The constructor finds the binary, checks the folder and calls Start()
 * until a port works; the destructor ends the child through Stop(). Configuration, logs and
 * captured output live in the server's temporary folder. The access log links both halves: Start()
 * defines its line format and Requests() parses it, so the two must change together.
 */
#include "tests/support/NginxServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

// The regular-file test is needed because a directory on the search path also passes X_OK.
bool IsExecutable(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A port nobody listens on right now. Another process may take it before
// nginx does; the caller then tries again with a new one.
uint16_t FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("NginxServer: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    uint16_t port = 0;
    // The port in the address is still 0, which makes the kernel choose a free one; getsockname
    // then tells which. If either call fails, port stays 0 and the function throws.
    if (bind(fd, (sockaddr*)&address, sizeof(address)) == 0 &&
        getsockname(fd, (sockaddr*)&address, &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    if (port == 0) throw std::runtime_error("NginxServer: no free port");
    return port;
}

bool PortAnswers(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool ok = connect(fd, (sockaddr*)&address, sizeof(address)) == 0;
    close(fd);
    return ok;
}

// The build's configure line: it tells which temporary paths the build has
// (a module left out of the build has none, and naming its directive would
// be an error).
std::string ConfigureLine(const std::string& binary) {
    // nginx prints its -V text to stderr, so that is merged into the pipe.
    std::string command = "'" + binary + "' -V 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

// The folder lands in a quoted configuration string: anything nginx would
// read as syntax or as a variable is refused.
void CheckFolder(const std::string& folder) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be -61 there and be
    // refused as a control character.
    for (char c : folder)
        if ((unsigned char)c < 32 || c == '"' || c == '\\' || c == '$' || c == ';' || c == '{' || c == '}')
            throw std::runtime_error("NginxServer: unusable folder name " + folder);
}

} // namespace

std::string NginxServer::FindBinary() {
    if (IsExecutable("/usr/sbin/nginx")) return "/usr/sbin/nginx";
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    // Walks the colon-separated entries and skips empty ones. For "/a::/b" start takes the values
    // 0, 3 and 4; the entry at 3 has end equal to start, and start 7 then ends the loop.
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string candidate = list.substr(start, end - start) + "/nginx";
        if (end > start && IsExecutable(candidate)) return candidate;
        start = end + 1;
    }
    return "";
}

NginxServer::NginxServer(const std::string& folder, const NginxOptions& options) {
    std::string binary = FindBinary();
    if (binary.empty()) throw std::runtime_error("NginxServer: nginx is not installed");
    char resolved[PATH_MAX];
    // nginx resolves a relative alias against its prefix, here the temporary folder, so the path
    // has to be absolute. The character check comes afterwards because resolving links can bring
    // in other names.
    if (!realpath(folder.c_str(), resolved)) throw std::runtime_error("NginxServer: no folder " + folder);
    std::string absolute = resolved;
    CheckFolder(absolute);
    // Every attempt asks for a new port. A false result leads to the next attempt, while an
    // exception from Start() ends the constructor at once.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (Start(binary, absolute, options)) return;
    throw std::runtime_error("NginxServer: nginx did not start:\n" + ErrorLog() +
                             ReadFileBytes(temp_.Sub("stderr.txt")));
}

NginxServer::~NginxServer() {
    Stop();
}

bool NginxServer::Start(const std::string& binary, const std::string& folder, const NginxOptions& options) {
    port_ = FreePort();
    const std::string& root = temp_.Path();
    std::string configure = ConfigureLine(binary);
    std::string temps;
    // The configure flags use a hyphen and the directive an underscore:
    // --http-client-body-temp-path leads to client_body_temp_path.
    for (const char* kind : {"client-body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        if (configure.find(std::string("--http-") + kind + "-temp-path") == std::string::npos) continue;
        std::string directive = kind;
        directive = directive == "client-body" ? "client_body" : directive;
        temps += "    " + directive + "_temp_path " + root + "/temp-" + directive + ";\n";
    }
    // Without daemon and master process, nginx stays the very process that was spawned, so pid_ is
    // the one to signal and wait for. The map limits packages at least one folder down:
    // /download/a/b.pkgz gets packageRate, /download/b.pkgz the default 0, which means unlimited.
    std::string config = "daemon off;\n"
                         "master_process off;\n"
                         "worker_processes 1;\n"
                         "pid " +
                         root +
                         "/nginx.pid;\n"
                         "error_log " +
                         root +
                         "/error.log warn;\n"
                         "events { worker_connections 64; }\n"
                         "http {\n"
                         "    log_format tzranges '$remote_addr - $remote_user [$time_local] \"$request\" "
                         "$status $body_bytes_sent \"$http_referer\" \"$http_user_agent\" \"$http_range\"';\n"
                         "    access_log " +
                         root + "/access.log tzranges;\n" + temps +
                         "    map $uri $tz_rate { default 0; ~^/download/.+/.+\\.pkgz$ " +
                         std::to_string(options.packageRate) +
                         "; }\n"
                         "    limit_rate $tz_rate;\n" +
                         "    default_type application/octet-stream;\n"
                         "    sendfile on;\n"
                         "    server_tokens off;\n"
                         "    server {\n"
                         "        listen 127.0.0.1:" +
                         std::to_string(port_) +
                         ";\n"
                         "        server_name localhost;\n"
                         "        location /download/ { alias \"" +
                         folder +
                         "/\"; }\n"
                         "        location / { return 404; }\n"
                         "    }\n"
                         "}\n";
    temp_.WriteFile("nginx.conf", config);

    std::vector<std::string> args = {
        binary, "-p", root + "/", "-e", root + "/error.log", "-c", root + "/nginx.conf"};
    // These pointers refer into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string output = temp_.Sub("stderr.txt");
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in order, so descriptor 1 must be open before 2 is copied from it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int failed = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. pid_ is unspecified after a failure, hence the
    // reset.
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("NginxServer: cannot run " + binary);
    }

    // Bounded wait: nginx answers within milliseconds or has ended.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // A successful waitpid has reaped the child and its number may be reused, so pid_ is
        // cleared to keep Stop() from signalling it.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (PortAnswers(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child is still running here and must end before another attempt overwrites pid_.
    Stop();
    return false;
}

void NginxServer::Stop() {
    // Makes repeated calls harmless; kill() with 0 or -1 would also address whole groups of
    // processes.
    if (pid_ <= 0) return;
    // Waits for the exit itself (a process descriptor becomes readable when
    // the process ends); one that does not end within 5 s is killed.
    int process = (int)syscall(SYS_pidfd_open, pid_, 0);
    kill(pid_, SIGTERM);
    pollfd ended{process, POLLIN, 0};
    // Without a process descriptor there is nothing to poll, so SIGKILL follows SIGTERM
    // immediately.
    if (process < 0 || poll(&ended, 1, 5000) != 1) kill(pid_, SIGKILL);
    if (process >= 0) close(process);
    int status = 0;
    // Reaps the child, which would otherwise remain a zombie.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string NginxServer::HostAndPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string NginxServer::Url(const std::string& path) const {
    return "http://" + HostAndPort() + path;
}

std::string NginxServer::AccessLog() const {
    return ReadFileBytes(temp_.Sub("access.log"));
}

std::string NginxServer::ErrorLog() const {
    return ReadFileBytes(temp_.Sub("error.log"));
}

std::vector<NginxRequest> NginxServer::Requests() const {
    std::vector<NginxRequest> requests;
    std::string log = AccessLog();
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        start = end + 1;
        // ... "GET /path HTTP/1.0" 206 bytes "referer" "agent" "range"
        size_t open = line.find('"');
        size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        std::string request = line.substr(open + 1, close - open - 1);
        NginxRequest entry;
        size_t space = request.find(' ');
        entry.method = request.substr(0, space);
        // The path lies between the first and the last space. For "GET /x" both are the same
        // space, the length wraps round to npos and the rest of the text is taken.
        if (space != std::string::npos)
            entry.path = request.substr(space + 1, request.rfind(' ') - space - 1);
        // atoi skips the space after the closing quote and stops at the next one, so " 206 512"
        // gives 206.
        entry.status = std::atoi(line.c_str() + close + 1);
        // The range is the last quoted field, so it is sought from the end. nginx writes quotes
        // inside values as \x22, so they cannot shift the fields. Requiring first to lie after
        // close keeps a line with just the request from yielding a range.
        size_t last = line.rfind('"');
        size_t first = last == std::string::npos || last == 0 ? std::string::npos : line.rfind('"', last - 1);
        if (first != std::string::npos && first > close)
            entry.range = line.substr(first + 1, last - first - 1);
        // nginx logs "-" for a header that was not sent; callers see an empty range instead.
        if (entry.range == "-") entry.range.clear();
        requests.push_back(entry);
    }
    return requests;
}

// Afterwards Requests() reports just what arrives from here on. If the log does not exist, the
// open fails and nothing happens, as O_CREAT is not given.
void NginxServer::ClearAccessLog() const {
    // Truncated in place: nginx keeps the file open and appends.
    int fd = open(temp_.Sub("access.log").c_str(), O_WRONLY | O_TRUNC);
    if (fd >= 0) close(fd);
}

} // namespace testsupport
