/*
 * Checks when a ZString made from characters keeps a pointer to them and when it copies them.
 * Literals and constant arrays are borrowed, which shows as mode kLiteral or as an unchanged data
 * pointer; writable arrays are copied, so the string survives changes to the array and its end.
 * The later tests cover name hashes, which must agree between literals and strings built at run
 * time, and concatenation with a literal or buffer on the left.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/ZString.h"
#include "tests/support/TestText.h"

namespace {

// Static storage makes this array outlive any string that borrows it, and its address is what the
// borrowing test compares.
constexpr char kKeptLiteral[] = "kept for the whole run";

// Fills a stretch of the stack the way a later call would, so a string
// that still pointed into a dead frame would read these bytes.
[[gnu::noinline]] void OverwriteDeadFrames() {
    // volatile keeps the compiler from dropping writes that nothing reads.
    volatile char junk[512];
    for (size_t i = 0; i < sizeof junk; ++i)
        junk[i] = 'x';
}

[[gnu::noinline]] ZString FromStackArray() {
    char local[32];
    std::snprintf(local, sizeof local, "made at run time %d", 42);
    return ZString(local);
}

[[gnu::noinline]] ZString AssignedFromStackArray() {
    char local[8] = "abc";
    ZString s;
    s = local;
    // If s had kept a pointer to the array, this write would turn its text into "Xbc".
    local[0] = 'X';
    return s;
}

struct HeapText {
    char text[24];
};

TEST(ZStringBorrow, AWritableArrayIsCopiedAndOutlivesIt) {
    const ZString fromStack = FromStackArray();
    const ZString assigned = AssignedFromStackArray();
    // Both source frames are dead by now, so the overwrite has to come before the comparisons to
    // expose a kept pointer.
    OverwriteDeadFrames();
    EXPECT_EQ(fromStack, "made at run time 42");
    EXPECT_EQ(assigned, "abc");
    EXPECT_NE(fromStack.Mode(), ZString::kLiteral);
    EXPECT_NE(assigned.Mode(), ZString::kLiteral);

    // On the heap AddressSanitizer would stop a read of the freed array.
    auto holder = std::make_unique<HeapText>();
    std::strcpy(holder->text, "freed right after");
    const ZString fromHeap(holder->text);
    holder.reset();
    EXPECT_EQ(fromHeap, "freed right after");
    EXPECT_EQ(fromHeap.Length(), 17);
}

TEST(ZStringBorrow, ACopiedArrayEndsAtItsFirstZeroOrItsSize) {
    // There is no terminator here, so the copy has to stop at the array size of 4.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ZString(unterminated), "abcd");
    char twoParts[8] = {'a', 'b', 0, 'c', 0, 0, 0, 0};
    EXPECT_EQ(ZString(twoParts).Length(), 2);
    char empty[4] = {};
    EXPECT_TRUE(ZString(empty).IsEmpty());
}

TEST(ZStringBorrow, LiteralsAndConstantArraysAreStillBorrowed) {
    ZString s("literal");
    EXPECT_EQ(s.Mode(), ZString::kLiteral);
    ZString kept(kKeptLiteral);
    // Comparing addresses rather than text proves that nothing was copied.
    EXPECT_EQ(kept.NarrowData(), kKeptLiteral);
    ZString assigned;
    assigned = kKeptLiteral;
    EXPECT_EQ(assigned.NarrowData(), kKeptLiteral);
    ZSmallString small("short");
    EXPECT_EQ(small.Mode(), ZSmallString::kLiteral);
    // A zero inside a literal ends it, as the C library counts.
    EXPECT_EQ(ZString("ab\0cd").Length(), 2);
}

TEST(ZStringBorrow, NamesOfLiteralsHashWhenCompiledAsAtRunTime) {
    const ZHashedName compiled("Width");
    for (const char* text : {"Width", "wIDTH", "", "Ä-and-Z", "a rather longer name than the inline room"}) {
        const ZHashedName atRunTime(ZString::FromNarrow(text));
        EXPECT_EQ(atRunTime.hash, ZString::FromNarrow(text).HashNoCase()) << text;
    }
    // "Width" and "WIDTH" must give one hash, because names are looked up without regard to case.
    EXPECT_EQ(compiled.hash, ZHashedName(ZString::FromNarrow("WIDTH")).hash);
    EXPECT_EQ(ZHashedName("x-Y").hash, ZHashedName(testsupport::Wide(u"X-y")).hash);
}

TEST(ZStringConcat, ALiteralOnTheLeftJoinsTheString) {
    const ZString longRight = ZString::FromUTF8(std::string(70, 'r'));
    EXPECT_EQ("Error: " + ZString("disk full"), "Error: disk full");
    EXPECT_EQ("" + ZString("x"), "x");
    EXPECT_EQ("x" + ZString(), "x");
    EXPECT_EQ("" + ZString(), "");
    EXPECT_EQ("l" + longRight, ZString::FromUTF8("l" + std::string(70, 'r')));
    // The narrow byte E9 on the left has to become the same unit as the é decoded from UTF-8 on
    // the right.
    EXPECT_EQ("caf\xE9 " + ZString::FromUTF8("naïve"), ZString::FromUTF8("café naïve"));
    char buffer[16] = "from a buffer ";
    // The buffer is writable, so the result needs its own copy before the next line changes the
    // first letter.
    const ZString joined = buffer + ZString("end");
    buffer[0] = 'X';
    EXPECT_EQ(joined, "from a buffer end");
    // Chains keep working left to right.
    EXPECT_EQ("a" + ZString("b") + "c", "abc");
}

} // namespace
