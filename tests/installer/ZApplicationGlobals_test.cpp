#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/ZFormatter.h"
#include "tests/installer/InstallerTestEnv.h"

namespace installertest {
namespace {

class ApplicationLog : public InstallerTest {};

TEST_F(ApplicationLog, EachLineEndsWithCarriageReturnAndLineFeed) {
    WriteLogLine(ZString("first"));
    WriteLogLine(ZString("\nsecond"));
    EXPECT_EQ(LogText(), "first\r\n\nsecond\r\n");
}

TEST_F(ApplicationLog, LinesBeforeTheLogIsOpenAreDropped) {
    CloseLogFile();
    EXPECT_FALSE(IsLogOpen());
    WriteLogLine(ZString("lost"));
    OpenLogFile(LogFolder);
    WriteLogLine(ZString("kept"));
    EXPECT_EQ(LogText(), "kept\r\n");
}

TEST_F(ApplicationLog, OpeningRecreatesTheFile) {
    WriteLogLine(ZString("old run"));
    OpenLogFile(LogFolder);
    EXPECT_EQ(LogText(), "");
}

TEST_F(ApplicationLog, LinesFromSeveralThreadsStayWhole) {
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                WriteLogLine(
                    ZFormat(ZString("thread {0} line {1} ----------------------------------------"), t, i));
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), (size_t)(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        EXPECT_EQ(line.size(), line.find(" ----") + 41) << line;
        ASSERT_GE(t, 0);
        EXPECT_EQ(i, next[t]++);
    }
}

TEST(CompareVersionCodes, NumbersFirstThenSuffixes) {
    struct Case {
        const char* a;
        const char* b;
        int32_t result;
    } cases[] = {
        {"00", "01", -1},
        {"17", "17", 0},
        {"18", "17", 1},
        {"00a", "00", 1},
        {"00", "00a", -1},
        {"00a", "00b", -1},
        {"00b", "00a", 1},
        {"9", "10", -1},
        {"9", "", 0},
        {"", "00", 0},
        {"100", "10", 1},
        {"10x", "11", -1},
        {"1a", "1b", 0},
        {"02", "2", 1},
        // The suffix is the character's low byte as a signed byte.
        {"00\xE9", "00a", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionCodes(ZString::FromNarrow(c.a), ZString::FromNarrow(c.b)), c.result)
            << c.a << " vs " << c.b;
}

TEST(ApplicationGlobals, FixedTexts) {
    EXPECT_EQ(ProgramName, "Tessaray");
    EXPECT_EQ(ProgramVersion, "01.18");
    EXPECT_EQ(RewriteFailedMessage.Length(), 576);
    ZString filled = ZFormat(RewriteFailedMessage, ZString("/p/file"), ZString("denied"));
    std::string text = filled.ToStdString();
    EXPECT_NE(text.find("<p singleline=1>/p/file<p>"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 16), "<i>Error: denied");
}

TEST(ApplicationGlobals, TheKernelVersionIsSharedWhole) {
    InstalledKernelVersion.Set(ZString());
    EXPECT_TRUE(InstalledKernelVersion.IsEmpty());
    std::thread writer([] {
        for (int i = 0; i < 1000; ++i)
            InstalledKernelVersion.Set(i % 2 ? ZString("17.00.00") : ZString("18.01.02"));
    });
    for (int i = 0; i < 1000; ++i) {
        ZString v = InstalledKernelVersion.Get();
        EXPECT_TRUE(v.IsEmpty() || v == "17.00.00" || v == "18.01.02");
    }
    writer.join();
    InstalledKernelVersion.Set(ZString());
}

} // namespace
} // namespace installertest
