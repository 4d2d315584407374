#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/ZFormatter.h"
#include "io/ZLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempFolder;

class ApplicationLog : public ::testing::Test {
protected:
    void SetUp() override { OpenLogFile(Folder()); }
    void TearDown() override { CloseLogFile(); }

    // The folder is made by OpenLogFile, as the program's data folder is.
    ZString Folder() const { return ZString::FromUTF8(temp.Sub("data/Downloader")); }
    std::string LogText() const { return ReadFileBytes(temp.Sub("data/Downloader/log.txt")); }
    // The log's lines so far (each ends with CR LF).
    std::vector<std::string> LogLines() const { return testsupport::CrLfLines(LogText()); }

    TempFolder temp;
};

TEST_F(ApplicationLog, EachLineEndsWithCarriageReturnAndLineFeed) {
    WriteLogLine(ZString("first"));
    WriteLogLine(ZString("\nsecond"));
    EXPECT_EQ(LogText(), "first\r\n\nsecond\r\n");
}

TEST_F(ApplicationLog, LinesBeforeTheLogIsOpenAreDropped) {
    CloseLogFile();
    EXPECT_FALSE(IsLogOpen());
    WriteLogLine(ZString("lost"));
    OpenLogFile(Folder());
    WriteLogLine(ZString("kept"));
    EXPECT_EQ(LogText(), "kept\r\n");
}

TEST_F(ApplicationLog, OpeningRecreatesTheFile) {
    WriteLogLine(ZString("old run"));
    OpenLogFile(Folder());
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

TEST_F(ApplicationLog, ABatchHoldsWholeLinesUntilItEndsOrIsFlushed) {
    WriteLogLine(ZString("before"));
    {
        ZLogLineBatch outer;
        WriteLogLine(ZString("one"));
        {
            ZLogLineBatch inner;
            WriteLogLine(ZString::FromUTF8("two \xC3\xBC")); // the bytes WriteLine writes: UTF-8, CR LF
        }
        EXPECT_EQ(LogText(), "before\r\n"); // the outer batch still holds them
        FlushLogLines();
        EXPECT_EQ(LogText(), "before\r\none\r\ntwo \xC3\xBC\r\n");
        WriteLogLine(ZString("three"));
    }
    EXPECT_EQ(LogText(), "before\r\none\r\ntwo \xC3\xBC\r\nthree\r\n");
    WriteLogLine(ZString("after"));
    EXPECT_EQ(LogLines().back(), "after");
}

TEST_F(ApplicationLog, ALongBatchWritesWholeLinesAsItGoes) {
    std::string all;
    ZLogLineBatch batch;
    for (int i = 0; i < 400; ++i) {
        const ZString line = ZFormat(ZString("    Rewriting file /some/folder/of/the/install/f{0}.bin"), i);
        WriteLogLine(line);
        all += line.ToStdString() + "\r\n";
        const std::string written = LogText();
        ASSERT_LT(all.size() - written.size(), 4096u + 64u) << i; // held at most a few kilobytes
        ASSERT_EQ(all.compare(0, written.size(), written), 0) << i;
        if (!written.empty()) {
            ASSERT_EQ(written.substr(written.size() - 2), "\r\n") << i;
        }
    }
    EXPECT_LT(LogText().size(), all.size());
    CloseLogFile(); // closing writes what is held
    EXPECT_EQ(LogText(), all);
}

// A held line takes its ASCII sixteen characters at a time and the rest from
// its first other character on: what is written is what WriteLine writes,
// wherever that character falls and whichever form the text has.
TEST_F(ApplicationLog, HeldLinesAreTheSameBytesWhereverTheirFirstOtherCharacterFalls) {
    std::vector<ZString> lines = {ZString("0123456789abcdef\xFC tail"), ZString("\xE9t\xE9"),
                                  ZString("0123456789abcde\x80"), ZString("")};
    const char* others[] = {"\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\x7F"};
    for (const char* other : others)
        for (int prefix : {0, 1, 7, 8, 14, 15, 16, 17, 31, 32, 33, 47})
            lines.push_back(ZString::FromUTF8(std::string((size_t)prefix, 'a') + other + "b"));
    lines.push_back(ZString::FromUTF8(std::string(20000, 'x') + "\xC3\xBC")); // more than the block holds
    std::string expected;
    {
        ZLogLineBatch batch;
        for (const ZString& line : lines) {
            WriteLogLine(line);
            expected += line.ToStdString() + "\r\n";
        }
    }
    EXPECT_EQ(LogText(), expected);
}

} // namespace
