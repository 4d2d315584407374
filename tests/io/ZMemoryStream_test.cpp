/*
 * Exercises the memory stream and three streams that sit on top of another one: a size-limited
 * window, a hex encoder and a write buffer. Most tests fill a ZMemoryStream, run operations on it
 * or through a wrapper, and compare bytes, sizes and positions. A wrapper moves the position of
 * its target, so the tests rewind the target or the wrapper before reading back what was written.
 * Other cases cover who owns the memory or the target, and the message and code of each expected
 * exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ZHexStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZSizeStream.h"
#include "io/ZStreamWriteBuffer.h"
#include "tests/io/StreamTestUtil.h"

namespace {

TEST(MemoryStream, FirstAllocationIsExactThenPowersOfTwo) {
    ZMemoryStream m;
    EXPECT_EQ(m.GetCapacity(), 0);
    // The first write sets the capacity to exactly 100. The next makes 110 bytes, which rounds up
    // to 128, and the last makes 140, which rounds up to 256.
    m.Write(std::string(100, 'a').data(), 100);
    EXPECT_EQ(m.GetCapacity(), 100);
    m.Write(std::string(10, 'b').data(), 10);
    EXPECT_EQ(m.GetCapacity(), 128);
    m.Write(std::string(30, 'c').data(), 30);
    EXPECT_EQ(m.GetCapacity(), 256);
    EXPECT_EQ(Contents(m), std::string(100, 'a') + std::string(10, 'b') + std::string(30, 'c'));
}

TEST(MemoryStream, WriteOverwritesInsideAndGrowsPastTheEnd) {
    ZMemoryStream m;
    Fill(m, "0123456789");
    m.Seek(2, kZSeekStart);
    m.Write("abc", 3);
    EXPECT_EQ(m.Size(), 10);
    EXPECT_EQ(m.GetPosition(), 5);
    m.Seek(9, kZSeekStart);
    // The write starts on the last byte: x replaces the 9, and y and z extend the size from 10 to
    // 12.
    m.Write("xyz", 3);
    EXPECT_EQ(m.Size(), 12);
    EXPECT_EQ(Contents(m), "01abc5678xyz");
}

TEST(MemoryStream, NegativeCountsAndZeroWrites) {
    ZMemoryStream m;
    // A write of zero bytes must not allocate anything.
    m.Write("a", 0);
    EXPECT_EQ(m.GetCapacity(), 0);
    char buffer[4];
    ExpectZException([&] { m.Write("a", -1); }, "Trying to write a block of negative size.", 0);
    ExpectZException([&] { m.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    ExpectZException([&] { m.ReadLine(buffer, -1); }, "Trying to read a string of negative size.", 0);
    EXPECT_EQ(m.Read(buffer, 4), 0);
}

TEST(MemoryStream, SeekClampsAndRejectsUnknownOrigins) {
    ZMemoryStream m;
    Fill(m, "0123456789");
    EXPECT_EQ(m.Seek(-5, kZSeekStart), 0);
    EXPECT_EQ(m.Seek(5, kZSeekEnd), 10);
    EXPECT_TRUE(m.IsEnd());
    EXPECT_EQ(m.Seek(-3, kZSeekCurrent), 7);
    ExpectZException([&] { m.Seek(0, 7); }, "Invalid seek origin.", 2);
}

TEST(MemoryStream, ReadLineCases) {
    // The size passed to ReadLine counts the terminating zero, so size 3 yields at most two
    // characters. The results are 0 for a line read, including a last line without a line feed, 1
    // when the buffer filled before the line ended, and 2 when no data was left.
    struct Case {
        std::string data;
        int64_t size;
        std::vector<std::pair<std::string, int32_t>> lines; // text, result
        int64_t finalPosition;
    };
    // In the fourth case "ab" fills a buffer of 3 exactly, yet the result is 0, because the line
    // feed that follows is still consumed and the position becomes 3. In the second case the next
    // character is c, so the result is 1 and the position stays at 2.
    const std::vector<Case> cases = {
        {"a\r\nb", 16, {{"a", 0}, {"b", 0}, {"", 2}}, 4},
        {"abcdef", 3, {{"ab", 1}}, 2},
        {"abcdef", 1, {{"", 1}}, 0},
        {"ab\n", 3, {{"ab", 0}, {"", 2}}, 3},
        {std::string("a\0b\n", 4), 16, {{"a", 0}}, 4}, // a zero byte is stored
        {"", 8, {{"", 2}}, 0},
    };
    for (const Case& c : cases) {
        ZMemoryStream m;
        Fill(m, c.data);
        for (const auto& [text, result] : c.lines) {
            char buffer[16];
            EXPECT_EQ(m.ReadLine(buffer, c.size), result) << c.data;
            // This conversion stops at the first zero byte, so the text with an embedded zero
            // compares as "a"; the final position of 4 shows that the whole line was consumed.
            EXPECT_EQ(std::string(buffer), text) << c.data;
        }
        EXPECT_EQ(m.GetPosition(), c.finalPosition) << c.data;
    }
    ZMemoryStream m;
    Fill(m, "abc");
    char untouched = 'x';
    // With size 0 there is no room even for the terminating zero, so the buffer must stay as it
    // was.
    EXPECT_EQ(m.ReadLine(&untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
}

TEST(MemoryStream, SetSizeKeepsCapacityAndLowersPosition) {
    ZMemoryStream m;
    Fill(m, "0123456789");
    m.Seek(8, kZSeekStart);
    // Shrinking below the position pulls it from 8 down to 4 and keeps the 10 allocated bytes.
    // Growing to 20 then reallocates to the next power of two, 32.
    m.SetSize(4);
    EXPECT_EQ(m.Size(), 4);
    EXPECT_EQ(m.GetPosition(), 4);
    EXPECT_EQ(m.GetCapacity(), 10);
    m.SetSize(20);
    EXPECT_EQ(m.Size(), 20);
    EXPECT_EQ(m.GetCapacity(), 32);
}

TEST(MemoryStream, AttachReadsBorrowedMemoryWithoutCopying) {
    static const char data[] = "borrowed\nline";
    ZMemoryStream m;
    m.Attach(data, 13);
    EXPECT_TRUE(m.IsBorrowed());
    EXPECT_EQ(m.Data(), (const uint8_t*)data);
    EXPECT_EQ(m.GetCapacity(), 13);
    EXPECT_EQ(Drain(m), "borrowed\nline");
    // Clear lets go of the borrowed block without changing the bytes in it.
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_STREQ(data, "borrowed\nline");
}

TEST(MemoryStream, WriteToBorrowedMemoryCopiesItFirst) {
    // Read-only program data: writing into it in place would fault.
    static const char data[] = "0123456789";
    ZMemoryStream m;
    m.Attach(data, 10);
    m.Seek(2, kZSeekStart);
    m.Write("ab", 2);
    EXPECT_FALSE(m.IsBorrowed());
    EXPECT_NE(m.Data(), (const uint8_t*)data);
    EXPECT_EQ(Contents(m), "01ab456789");
    EXPECT_STREQ(data, "0123456789");
    m.Seek(0, kZSeekEnd);
    m.Write("!", 1);
    EXPECT_EQ(Contents(m), "01ab456789!");

    ZMemoryStream grown;
    grown.Attach(data, 10);
    // Growing needs storage of the stream's own, so it ends the borrowing just as a write does.
    // The two added bytes are left out of the comparison.
    grown.SetSize(12);
    EXPECT_FALSE(grown.IsBorrowed());
    EXPECT_EQ(Contents(grown).substr(0, 10), "0123456789");
}

TEST(MemoryStream, DetachAsBufferTakesTheStorageShrunkToSize) {
    ZMemoryStream m;
    m.Write("abc", 3);
    m.Write("d", 1); // capacity 4
    m.Write("e", 1); // capacity 8
    // The five bytes sit in a capacity of 8, and the buffer handed over reports 5. It owns the
    // storage, and the stream is left empty with no capacity.
    std::unique_ptr<ZBuffer> buffer = m.DetachAsBuffer();
    ASSERT_EQ(buffer->Size(), 5);
    EXPECT_EQ(std::string((const char*)buffer->Data(), 5), "abcde");
    EXPECT_FALSE(buffer->IsBorrowed());
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.GetCapacity(), 0);
}

TEST(SizeStream, WritesUpToTheLimitThenThrows) {
    ZMemoryStream target;
    ZSizeStream s;
    // The arguments after the target are the size limit, whether seeking is allowed, and whether
    // the size stream deletes the target.
    s.Attach(&target, 10, false, false);
    // The ten bytes that fit are written before the exception is thrown, so a caller that catches
    // it finds a partly written target.
    ExpectZException([&] { s.Write("0123456789AB", 12); },
                     "The stream cannot be written, because its size is out of range.", 256);
    EXPECT_EQ(Contents(target), "0123456789");
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.GetSize(), 10);
}

TEST(SizeStream, ReadsStopAtTheLimit) {
    ZMemoryStream target;
    Fill(target, "0123456789ABCDEF");
    ZSizeStream s;
    s.Attach(&target, 10, false, false);
    EXPECT_EQ(Drain(s), "0123456789");
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(target.GetPosition(), 10);
}

TEST(SizeStream, NonSeekableAllowsOnlyTheCurrentPosition) {
    ZMemoryStream target;
    Fill(target, "0123456789");
    ZSizeStream s;
    s.Attach(&target, 10, false, false);
    char buffer[4];
    s.Read(buffer, 4);
    // After reading 4 bytes, a seek to 4 changes nothing and is accepted even though the stream is
    // not seekable.
    EXPECT_EQ(s.Seek(4, kZSeekStart), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    ExpectZException([&] { s.Seek(0, kZSeekStart); }, "Seeking operation is forbidden for the size-stream.",
                     256);
}

TEST(SizeStream, SeekableWindowClampsAndSeeksTheTarget) {
    ZMemoryStream target;
    target.SetSize(2000);
    target.Seek(1000, kZSeekStart);
    ZSizeStream s;
    // The window starts at the target's position at the time of Attach, here 1000. Seeking to 60
    // is clamped to 50, which is 1050 in the target; 10 before the end is 40, which is 1040.
    s.Attach(&target, 50, true, false);
    EXPECT_EQ(s.Seek(60, kZSeekStart), 50);
    EXPECT_EQ(target.GetPosition(), 1050);
    s.Seek(-10, kZSeekEnd);
    EXPECT_EQ(target.GetPosition(), 1040);
    ExpectZException([&] { s.Seek(0, 3); }, "Invalid seek origin.", 2);
}

TEST(SizeStream, DeletesAnOwnedTarget) {
    auto* target = new ZMemoryStream;
    Fill(*target, "abc");
    {
        ZSizeStream s;
        // The last argument hands the target over, so the test must not delete it.
        s.Attach(target, 3, true, true);
        EXPECT_EQ(s.GetSubstream(), target);
        EXPECT_EQ(Drain(s), "abc");
    } // ASan reports a leak if the target survives
}

TEST(HexStream, WritesUppercasePairsAndReadsThemBack) {
    ZMemoryStream text;
    ZHexStream hex(&text);
    hex.Write("\x01\xFE", 2);
    EXPECT_EQ(Contents(text), "01FE");
    text.Seek(0, kZSeekStart);
    EXPECT_EQ(Drain(hex), "\x01\xFE");

    ZMemoryStream odd;
    Fill(odd, "01F");
    ZHexStream oddHex(&odd);
    uint8_t buffer[4];
    EXPECT_EQ(oddHex.Read(buffer, 4), 1);
    EXPECT_EQ(buffer[0], 1);
}

TEST(HexStream, AnOddLastDigitCountsNoByte) {
    ZMemoryStream text;
    Fill(text, "0102030405F");
    ZHexStream hex(&text);
    // Eleven digits make 11 / 2 = 5 whole bytes; the last digit is left out of the size and of the
    // read.
    EXPECT_EQ(hex.GetSize(), 5);
    uint8_t buffer[8];
    EXPECT_EQ(hex.Read(buffer, 8), 5);
    EXPECT_EQ(hex.GetPosition(), 5);
}

TEST(HexStream, LongDataPassesInPiecesAndPositionsAreHalved) {
    std::string data;
    // 13 is odd, so the products modulo 256 run through all byte values within the first 256
    // steps.
    for (int i = 0; i < 1000; ++i)
        data.push_back((char)(i * 13));
    ZMemoryStream text;
    ZHexStream hex(&text);
    hex.Write(data.data(), (int64_t)data.size());
    EXPECT_EQ(text.Size(), 2000);
    EXPECT_EQ(hex.GetSize(), 1000);
    hex.Seek(0, kZSeekStart);
    EXPECT_EQ(Drain(hex), data);
    EXPECT_EQ(hex.GetPosition(), 1000);

    ZMemoryStream bad;
    Fill(bad, "0G");
    ZHexStream badHex(&bad);
    uint8_t byte;
    ExpectZException([&] { badHex.Read(&byte, 1); }, "Invalid character to be converted to a number.", 0);
}

TEST(StreamWriteBuffer, CollectsWritesUntilFlushOrDestruction) {
    ZMemoryStream target;
    {
        // With room for 8, the first four bytes are held. Six more would make 10, so "abcd" goes
        // to the target and the six are held instead. The block of 20 cannot fit at all: the six
        // go out first, to keep the order, and the block follows at once.
        ZStreamWriteBuffer buffer(&target, 8);
        buffer.Write("abc", 3);
        buffer.WriteByte('d');
        EXPECT_EQ(target.Size(), 0);
        buffer.Write("efghij", 6);
        EXPECT_EQ(Contents(target), "abcd");
        buffer.Write(std::string(20, 'z').data(), 20); // larger than the buffer
        EXPECT_EQ(Contents(target), "abcdefghij" + std::string(20, 'z'));
        buffer.Write("k", 1);
    }
    EXPECT_EQ(Contents(target), "abcdefghij" + std::string(20, 'z') + "k");
}

TEST(StreamWriteBuffer, DestructorSwallowsWriteFailures) {
    ZStream readOnly; // every Write throws
    {
        // Three bytes fit in the buffer, so the target's failure first appears in the destructor.
        // An exception leaving a destructor would end the program.
        ZStreamWriteBuffer buffer(&readOnly, 8);
        buffer.Write("abc", 3);
    }
    SUCCEED();
}

} // namespace
