/*
 * Checks the order of version codes, the exact text of a few global strings, and that the kernel
 * version can be set in one thread while another reads it. That version is process-wide state, so
 * its test empties it before and after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/ZFormatter.h"
#include "installer/ZApplicationGlobals.h"

namespace installertest {
namespace {

// An empty code compares equal to the codes tried here, and numbers go by value, so "9" comes
// before "10".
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
    // "<i>Error: " has 10 characters and "denied" 6, so the last 16 show that the second argument
    // ends the message.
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
    // The writer must be done before the reset, or it could set a version again afterwards.
    writer.join();
    InstalledKernelVersion.Set(ZString());
}

} // namespace
} // namespace installertest
