// A silent run waits for its worker with no window loop running: a request
// that another thread hands to the GUI thread meanwhile is run by the run's
// wait, through the function the window manager installs. The catalogue is
// served on the loopback, and the server itself asks the question while it
// holds back a package's checksum, so the run cannot end unanswered.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "installer/ZSilentRun.h"
#include "tests/installer/ServedCatalogueTest.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"

namespace guitest {
namespace {

using testsupport::HttpReply;
using testsupport::HttpRequestLog;
using testsupport::TestHttpServer;

class SilentRunRequests : public installertest::ServedCatalogueTest {
protected:
    void SetUp() override {
        ServedCatalogueTest::SetUp();
        WriteCatalogue();
        server.ServeFolder(served, "/download/");
        ZControl::SetGuiThread(std::this_thread::get_id());
    }
    void TearDown() override {
        ZControl::ClearGuiThread();
        ServedCatalogueTest::TearDown();
    }

    TestHttpServer server;
};

TEST_F(SilentRunRequests, AQuestionOfAnotherThreadIsAnsweredWhileTheRunWaits) {
    ZWindowsModule module;
    module.InitializeGui(nullptr, nullptr, std::make_unique<ZHeadlessWindowSystem>());
    std::thread::id answeredOn;
    std::atomic<int32_t> asked{0};
    for (const auto& package : catalogue.packages) {
        const std::string md5 = package.serverPath + ".md5";
        server.AddHandler(md5, [&, md5](const HttpRequestLog&) {
            // The first checksum waits until the GUI thread has answered.
            if (asked++ == 0) ZGuiRequests::Run([&] { answeredOn = std::this_thread::get_id(); });
            HttpReply reply;
            reply.body = testsupport::ReadFileBytes(served + md5.substr(std::string("/download").size()));
            return reply;
        });
    }
    ASSERT_EQ(RunSilentInstall(Options(server.HostAndPort(), {"DemoSynth"})), kSilentRunDone) << LogText();
    EXPECT_GE(asked.load(), 1);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(ZGuiRequests::Pending(), 0);
}

} // namespace
} // namespace guitest
