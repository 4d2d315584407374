// ZHTTPStream against a real HTTP server: nginx from the distribution, started
// on a loopback port with a configuration of its own in a temporary folder.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "io/ZHTTPStream.h"
#include "platform/shell/Spawn.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

using testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

const char kNginx[] = "/usr/sbin/nginx";

using testsupport::Z;

// Binding with port zero lets the kernel pick an unused port, and getsockname reads back which one
// it chose. The port is released again on return, so another process can take it before nginx
// binds it; the constructor of Nginx allows for that by trying again with a new port.
uint16_t FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, (sockaddr*)&addr, sizeof addr);
    ::getsockname(fd, (sockaddr*)&addr, &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A completed connect is enough: nothing is sent, and the connection is closed at once.
bool Accepts(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    bool ok = ::connect(fd, (sockaddr*)&addr, sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string Pattern(size_t n) {
    std::string s(n, 0);
    // The product alone repeats after 256 bytes, so data shifted by a block would look right. The
    // quotient breaks that up: bytes 0 and 256 are both 0, but byte 1024 is 1, since 1024 / 977
    // adds one.
    for (size_t i = 0; i < n; ++i)
        s[i] = (char)((i * 131 + i / 977) & 0xFF);
    return s;
}

// One nginx for the whole suite, serving <tmp>/www.
class Nginx {
public:
    Nginx() {
        // The workers run as an unprivileged user: everything they serve must
        // be readable by others.
        fs::permissions(tmp.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        // 1 << 20 is 1048576 bytes, the total that the range test expects in Content-Range.
        tmp.WriteFile("www/files/a.bin", Pattern(1 << 20));
        tmp.WriteFile("www/files/a b \xC3\xA9.txt", "spaced and accented");
        tmp.WriteFile("www/files/small.txt", "small");
        for (const auto& e : fs::recursive_directory_iterator(tmp.Sub("www")))
            fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
        // The iterator above yields what lies below www but not www itself, so the folder needs
        // its own call.
        fs::permissions(tmp.Sub("www"), fs::perms(0755));
        // Each attempt takes a fresh port. After five failures running stays false, and SetUp
        // reports it.
        for (int attempt = 0; attempt < 5 && !running; ++attempt)
            Start();
    }
    // The check on pid matters because kill with -1 would signal every process the user may
    // signal. Waiting for the child means that nginx has ended before tmp, a member, is destroyed
    // after this body.
    ~Nginx() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status;
            ::waitpid(pid, &status, 0);
        }
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    TempFolder tmp;
    uint16_t port = 0;
    pid_t pid = -1;
    bool running = false;

private:
    // Makes one attempt: picks a port, writes the configuration for it, spawns nginx and polls the
    // port. It leaves running true on success; otherwise pid is -1 again, ready for the next
    // attempt.
    void Start() {
        port = FreeLoopbackPort();
        std::string t = tmp.Path();
        // With the daemon off, the spawned process stays the nginx master, so its pid is the one
        // to signal. The log, pid and temporary paths all lie in the test's folder, so no system
        // folder has to be writable. The two redirects differ on purpose: nginx expands the
        // Location of /moved to a full URL, while absolute_redirect off sends the bare path for
        // /files/old.txt.
        std::string conf =
            "daemon off;\nworker_processes 1;\npid " + t + "/nginx.pid;\nerror_log " + t +
            "/error.log;\nevents { worker_connections 32; }\nhttp {\n"
            "  access_log " +
            t + "/access.log;\n  client_body_temp_path " + t + "/body;\n  proxy_temp_path " + t +
            "/proxy;\n  fastcgi_temp_path " + t + "/fastcgi;\n  uwsgi_temp_path " + t +
            "/uwsgi;\n  scgi_temp_path " + t +
            "/scgi;\n  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    root " + t +
            "/www;\n    location = /moved { return 302 /files/small.txt; }\n"
            "    location = /files/old.txt { absolute_redirect off; return 301 /files/small.txt; }\n"
            "  }\n}\n";
        tmp.WriteFile("nginx.conf", conf);
        int code = 0, child = 0;
        if (platform::SpawnProgram(kNginx, {"-p", t, "-e", t + "/error.log", "-c", t + "/nginx.conf"}, t,
                                   false, code, &child) != 0)
            return;
        pid = child;
        // Ready once it accepts; a port taken meanwhile ends the child early.
        for (int i = 0; i < 500; ++i) {
            if (Accepts(port)) {
                running = true;
                return;
            }
            // 500 rounds of 10 ms give nginx about five seconds to come up.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGTERM);
        pid = -1;
    }
};

// The tests share one server, started before the first of them and deleted after the last. The
// pointer stays null where nginx is not installed.
class RealServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (::access(kNginx, X_OK) == 0) server = new Nginx();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // A missing nginx skips the test, but one that is installed and does not start fails it.
        if (!server)
            GTEST_SKIP() << "nginx is not installed (" << kNginx << "); the real-server checks are skipped";
        ASSERT_TRUE(server->running) << "nginx did not start; see " << server->tmp.Sub("error.log");
    }
    static std::string ReadBody(ZStream& s) {
        std::string out;
        std::string buf(1 << 16, 0);
        for (;;) {
            int64_t n = s.Read(buf.data(), (int64_t)buf.size());
            if (n > 0) out.append(buf.data(), (size_t)n);
            // A short count or -1 ends the body. The 1 MiB file is exactly 16 buffers long, so it
            // takes a seventeenth read to see the end.
            if (n != (int64_t)buf.size()) break;
        }
        return out;
    }
    static Nginx* server;
};

Nginx* RealServer::server = nullptr;

TEST_F(RealServer, WholeFile) {
    ZHTTPStream s;
    s.Open(Z(server->Url("/files/a.bin")));
    ASSERT_TRUE(s.SendRequest(5));
    EXPECT_EQ(s.GetStatus(), 200);
    EXPECT_EQ(s.GetSize(), 1 << 20);
    EXPECT_EQ(ReadBody(s), Pattern(1 << 20));
}

TEST_F(RealServer, RangeFromAnOffset) {
    ZHTTPStream s;
    s.Open(Z(server->Url("/files/a.bin")));
    s.AddHeader("Range", "bytes=1000000-");
    ASSERT_TRUE(s.SendRequest(5));
    EXPECT_EQ(s.GetStatus(), 206);
    // The last position is inclusive, hence 1048575, and 1048576 - 1000000 leaves 48576 bytes.
    EXPECT_EQ(s.GetReplyHeader("Content-Range"), "bytes 1000000-1048575/1048576");
    EXPECT_EQ(s.GetSize(), 48576);
    EXPECT_EQ(ReadBody(s), Pattern(1 << 20).substr(1000000));
}

TEST_F(RealServer, MissingFile) {
    ZHTTPStream s;
    s.Open(Z(server->Url("/files/none.bin")));
    EXPECT_FALSE(s.SendRequest(5));
    EXPECT_EQ(s.GetStatus(), 404);
    EXPECT_EQ(s.GetStatusLine(), "HTTP/1.1 404 Not Found");
}

TEST_F(RealServer, RedirectsAreFollowed) {
    // The first path answers with a full URL, the second with a bare path; both must end at the
    // same file.
    for (const char* path : {"/moved", "/files/old.txt"}) {
        ZHTTPStream s;
        s.Open(Z(server->Url(path)));
        ASSERT_TRUE(s.SendRequest(5)) << path;
        EXPECT_EQ(ReadBody(s), "small") << path;
        EXPECT_EQ(s.GetPath(), "/files/small.txt") << path;
    }
    ZHTTPStream none;
    none.Open(Z(server->Url("/moved")));
    // The argument is the number of redirects that may be followed. With zero, the 302 itself is
    // the result and counts as failure.
    EXPECT_FALSE(none.SendRequest(0));
    EXPECT_EQ(none.GetStatus(), 302);
}

TEST_F(RealServer, PathsWithBlanksAndAccents) {
    ZHTTPStream s;
    // The raw blanks would split the request line, so the file is found only if the path goes out
    // encoded, as /files/a%20b%20%C3%A9.txt.
    s.Open(Z(server->Url("/files/a b \xC3\xA9.txt")));
    ASSERT_TRUE(s.SendRequest(5));
    EXPECT_EQ(ReadBody(s), "spaced and accented");
}

} // namespace
