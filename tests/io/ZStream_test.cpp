/*
 * Checks the stream base class and the helpers built on it: reading lines, converting to and from
 * text, hex and Base64, seeking, copying and comparing. A bare ZStream shows what happens when an
 * operation is not provided, a ReadOnlyStream puts the base class's line reading and seeking to
 * work, and memory streams act as sources and as targets whose contents are compared. Where a
 * helper continues from the current position, the tests call it twice on one stream to see where
 * the first call stopped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZProgressReporter.h"
#include "io/ZMemoryStream.h"
#include "io/ZStream.h"
#include "tests/io/StreamTestUtil.h"

namespace {

std::string Std(const ZString& s) {
    return s.ToStdString();
}

TEST(Stream, BaseOperationsThrowNotImplementedWithTheirService) {
    ZStream bare;
    char byte = 0;
    ExpectZException([&] { bare.GetSubstream(); }, "Service \"return substream\" is not implemented.", 1);
    ExpectZException([&] { bare.Write(&byte, 1); }, "Service \"write to stream\" is not implemented.", 1);
    ExpectZException([&] { bare.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.", 1);
    ExpectZException([&] { bare.GetPosition(); }, "Service \"get stream position\" is not implemented.", 1);
    ExpectZException([&] { bare.Flush(); }, "Service \"flush stream\" is not implemented.", 1);
    ExpectZException([&] { bare.IsEnd(); }, "Service \"end of stream test\" is not implemented.", 1);
    ExpectZException([&] { bare.Truncate(); }, "Service \"truncate stream\" is not implemented.", 1);
    ExpectZException([&] { bare.GetSize(); }, "Service \"stream size detection\" is not implemented.", 1);
    EXPECT_TRUE(bare.IsOpen());
    // Seeking from the start needs the current position to work out how far to go, so the failure
    // names the position service and not seeking.
    ExpectZException([&] { bare.Seek(5, kZSeekStart); },
                     "Service \"get stream position\" is not implemented.", 1);
}

TEST(Stream, WriteZerosWritesInPiecesAndIgnoresNonPositiveCounts) {
    ZMemoryStream m;
    // A negative count must be treated as nothing to do, not turned into a huge unsigned number.
    m.WriteZeros(-3);
    m.WriteZeros(0);
    EXPECT_EQ(m.Size(), 0);
    m.WriteZeros(2500);
    ASSERT_EQ(m.Size(), 2500);
    EXPECT_EQ(Contents(m), std::string(2500, '\0'));
}

TEST(Stream, WriteLineEndsWithCrLfOrLf) {
    ZMemoryStream m;
    // A line ends with CR LF unless the second argument asks for a lone LF. WriteString adds no
    // ending at all.
    m.WriteLine(ZString("ab"));
    m.WriteLine(ZString("c"), true);
    m.WriteString(ZString::FromUTF8("\xC3\xA9"));
    EXPECT_EQ(Contents(m), "ab\r\nc\n\xC3\xA9");
}

TEST(Stream, WriteStringWritesLiteralBytesAsStored) {
    ZMemoryStream m;
    // A literal's byte E9 goes out as that one byte, while the same letter made from UTF-8 goes
    // out as the two bytes C3 A9.
    m.WriteString(ZString("caf\xE9"));
    EXPECT_EQ(Contents(m), "caf\xE9");
    ZMemoryStream t;
    // The last argument adds a zero byte after the text, which gives (2 + 1) + (2 + 1) = 6 bytes.
    // The expected string needs its length spelled out because it contains zeros.
    WriteStringTo(ZString("ab"), t, true);
    WriteStringTo(ZString::FromUTF8("\xC3\xA9"), t, true);
    EXPECT_EQ(Contents(t), std::string("ab\0\xC3\xA9\0", 6));
}

TEST(Stream, BaseReadLineEdgeCases) {
    char buffer[8];
    {
        ReadOnlyStream s("abc");
        // A buffer of one byte has room only for the terminator, so nothing may be consumed;
        // otherwise a character would be lost.
        EXPECT_EQ(s.ReadLine(buffer, 1), kZLineBufferFull);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(s.Consumed(), 0);
    }
    {
        ReadOnlyStream s("\r");
        // A lone CR is dropped, and as no text came before the end, this counts as the end and not
        // as an empty line.
        EXPECT_EQ(s.ReadLine(buffer, sizeof buffer), kZLineEnd);
        EXPECT_STREQ(buffer, "");
    }
    {
        // A zero byte ends a line just as a line feed does, and the CR before a line feed is
        // dropped. The buffer of 8 holds 7 characters and the terminator, so "efghijklm" arrives
        // as "efghijk" with the full-buffer result and then as "lm". A last line without a line
        // feed still counts as read.
        ReadOnlyStream s(std::string("ab\0cd\r\nefghijklm", 16));
        EXPECT_EQ(s.ReadLine(buffer, sizeof buffer), kZLineRead);
        EXPECT_STREQ(buffer, "ab");
        EXPECT_EQ(s.ReadLine(buffer, sizeof buffer), kZLineRead);
        EXPECT_STREQ(buffer, "cd");
        EXPECT_EQ(s.ReadLine(buffer, sizeof buffer), kZLineBufferFull);
        EXPECT_STREQ(buffer, "efghijk");
        EXPECT_EQ(s.ReadLine(buffer, sizeof buffer), kZLineRead);
        EXPECT_STREQ(buffer, "lm");
        EXPECT_EQ(s.ReadLine(buffer, sizeof buffer), kZLineEnd);
    }
}

TEST(Stream, ReadTextLineAssemblesLongLinesAndReportsTheEnd) {
    // A line of 255 characters must come back whole, and the next call must give "last" and not an
    // empty line left over from the line feed.
    std::string line255(255, 'x');
    ReadOnlyStream s(line255 + "\nlast");
    ZString line;
    EXPECT_TRUE(ZStream::ReadTextLine(s, line));
    EXPECT_EQ(Std(line), line255);
    EXPECT_TRUE(ZStream::ReadTextLine(s, line));
    EXPECT_EQ(Std(line), "last");
    EXPECT_FALSE(ZStream::ReadTextLine(s, line));
    // At the end the line is emptied too, so the caller cannot mistake the previous text for a new
    // line.
    EXPECT_TRUE(line.IsEmpty());
    ExpectZException([&] { ZStream::ReadRequiredLine(s); }, "Could not load a line from stream.", 256);
}

TEST(Stream, ReadTextLineWidensBytes) {
    ReadOnlyStream s("caf\xE9\r\n");
    ZString line;
    ASSERT_TRUE(ZStream::ReadTextLine(s, line));
    EXPECT_EQ(line.Length(), 4);
    // Each byte becomes one character with the same number. If the byte were widened as a signed
    // char, it would give 0xFFE9.
    EXPECT_EQ(line.CharAt(3), 0xE9);
}

TEST(Stream, ReadLinesPrefixesEachLineAndStopsQuietlyAtTheEnd) {
    ReadOnlyStream s("a\nb\nc\n");
    // The line feed goes in front of each line, so the result starts with one. Asking for more
    // lines than there are is no error, and an empty stream gives an empty text.
    EXPECT_EQ(Std(ZStream::ReadLines(s, 2)), "\na\nb");
    ReadOnlyStream two("a\nb");
    EXPECT_EQ(Std(ZStream::ReadLines(two, 5)), "\na\nb");
    ReadOnlyStream empty("");
    EXPECT_EQ(Std(ZStream::ReadLines(empty, 3)), "");
}

TEST(Stream, ReadAllTextTurnsZerosIntoLineFeedsAndDropsControls) {
    ZMemoryStream m;
    // Of these ten bytes the zero becomes a line feed, CR, 01 and 1F are dropped, and tab and line
    // feed stay. E9 is taken as a character, which is C3 A9 in UTF-8.
    Fill(m, std::string("a\0b\r\n\tc\x01\x1F\xE9", 10));
    // The position is moved away from the start to show what the flag does: true reads from the
    // beginning, false goes on from where the stream stands, which is then the end.
    m.Seek(3, kZSeekStart);
    EXPECT_EQ(Std(ZStream::ReadAllText(m, true)), "a\nb\n\tc\xC3\xA9");
    EXPECT_EQ(Std(ZStream::ReadAllText(m, false)), "");
}

TEST(Stream, ReadAllHexAndBase64) {
    ZMemoryStream m;
    // The literal is split because "abc" consists of hex digits and would otherwise be read as
    // part of the \xFE escape.
    Fill(m, "\x01\xFE"
            "abc");
    EXPECT_EQ(Std(ZStream::ReadAllHex(m, true)), "01FE616263");
    ZMemoryStream abc;
    Fill(abc, "abc");
    EXPECT_EQ(Std(ZStream::ReadAsBase64(abc, false, false)), "YWJj");
    // The last argument puts a "$" in front. The stream was already read to its end above, yet
    // true as the second argument starts again from the beginning.
    EXPECT_EQ(Std(ZStream::ReadAsBase64(abc, true, true)), "$YWJj");
    ZMemoryStream ff;
    Fill(ff, "\xFF");
    // The top six bits of FF are 63, for which this alphabet uses '-' where standard Base64 has
    // '/'. The remaining bits 11 are filled up to 110000 = 48, which is 'w'.
    EXPECT_EQ(Std(ZStream::ReadAsBase64(ff, true, false)), "-w==");
    ZMemoryStream empty;
    EXPECT_EQ(Std(ZStream::ReadAsBase64(empty, true, false)), "");
    // With the dollar form even empty data leaves a visible mark.
    EXPECT_EQ(Std(ZStream::ReadAsBase64(empty, true, true)), "$");
}

TEST(Stream, Base64OfLongDataHasPaddingOnlyAtTheEnd) {
    std::string data;
    // As 7 is odd, the products run through all 256 byte values.
    for (int i = 0; i < 1000; ++i)
        data.push_back((char)(i * 7));
    ZMemoryStream m;
    Fill(m, data);
    ZString text = ZStream::ReadAsBase64(m, true, false);
    // (1000 + 2) / 3 = 334 groups of four give 1336 characters. The single byte left over needs
    // two '=', so the first stands at 1334. Encoding in pieces that are not multiples of three
    // would put padding in the middle.
    EXPECT_EQ(text.Length(), (1000 + 2) / 3 * 4);
    EXPECT_EQ(Std(text).find('='), (size_t)text.Length() - 2); // 1000 = 3 * 333 + 1
    ZMemoryStream back;
    EXPECT_EQ(ZStream::WriteBase64(back, text, false), 1000);
    EXPECT_EQ(Contents(back), data);
}

TEST(Stream, WriteBase64InDollarModeAcceptsBase64OrHex) {
    struct Case {
        ZString text;
        bool dollar;
        std::string bytes;
        int64_t result;
    };
    // In dollar mode a leading "$" announces Base64 and text without it is read as hex, so
    // "616263" gives "abc". In the other mode the text is always Base64. Missing padding is
    // accepted: "YQ" gives "a". The result is the number of bytes written.
    const std::vector<Case> cases = {
        {ZString("$YWJj"), true, "abc", 3}, {ZString("616263"), true, "abc", 3},
        {ZString("$"), true, "", 0},        {ZString(""), true, "", 0},
        {ZString("YWJj"), false, "abc", 3}, {ZString("YWI="), false, "ab", 2},
        {ZString("YQ"), false, "a", 1},     {ZString::FromUTF8("$YWJjZGVm"), true, "abcdef", 6},
    };
    for (const Case& c : cases) {
        ZMemoryStream m;
        EXPECT_EQ(ZStream::WriteBase64(m, c.text, c.dollar), c.result) << Std(c.text);
        EXPECT_EQ(Contents(m), c.bytes) << Std(c.text);
    }
}

TEST(Stream, DecodeBase64StopsAtInvalidCharactersButSkipsLineFeeds) {
    uint8_t out[16];
    const char crlf[] = "YWJj\r\nZGVm";
    // Decoding ends at the CR, after the first group of four. A lone line feed, as in the next
    // text, is skipped and all six bytes come out.
    EXPECT_EQ(DecodeBase64(crlf, 10, out), 3);
    EXPECT_EQ(std::string((char*)out, 3), "abc");
    const char lf[] = "YWJj\nZGVm";
    EXPECT_EQ(DecodeBase64(lf, 9, out), 6);
    EXPECT_EQ(std::string((char*)out, 6), "abcdef");
    // The low byte of 0x0159 is 0x59, the letter 'Y', so a lookup that cut the character to one
    // byte would take it as valid and go on.
    const ZChar wide[] = {'Y', 'W', 'J', 'j', 0x0159, 'Z', 'G', 'V', 'm'};
    EXPECT_EQ(DecodeBase64(wide, 9, out), 3);
    // D9 without its top bit is also 0x59, and as a signed char it would be a negative table
    // index. It has to end the decoding as well.
    const char high[] = "YWJj\xD9ZGVm";
    EXPECT_EQ(DecodeBase64(high, 9, out), 3);
}

TEST(Stream, WriteHexWritesPairsAndRejectsNonDigits) {
    ZMemoryStream m;
    // Only complete pairs are written, so the odd digit C is dropped and the result is 1.
    EXPECT_EQ(ZStream::WriteHex(m, ZString("ABC")), 1);
    EXPECT_EQ(Contents(m), "\xAB");
    ExpectZException([&] { ZStream::WriteHex(m, ZString("GG")); },
                     "Invalid character to be converted to a number.", 0);
}

TEST(Stream, BaseSeekSkipsForwardByReading) {
    ReadOnlyStream s(std::string(3000, 'x'));
    // The base class can move forward only by reading and throwing away, so the bytes consumed
    // show the distance. Going back is impossible this way and throws.
    s.Seek(10, kZSeekCurrent);
    EXPECT_EQ(s.Consumed(), 10);
    s.Seek(2000, kZSeekCurrent);
    EXPECT_EQ(s.Consumed(), 2010);
    s.Seek(5000, kZSeekCurrent); // stops at the end
    EXPECT_EQ(s.Consumed(), 3000);
    ExpectZException([&] { s.Seek(-1, kZSeekCurrent); },
                     "Service \"backward seek in a stream\" is not implemented.", 1);
    // An unknown origin is refused even when the offset is 0 and nothing would move.
    ExpectZException([&] { s.Seek(0, 3); }, "Invalid seek origin.", 2);
}

TEST(Stream, CopyStreamStopsAtTheLimitOrTheFirstShortRead) {
    std::string data(100000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (char)(i * 31);
    ZMemoryStream source;
    Fill(source, data);
    ZMemoryStream target;
    EXPECT_EQ(CopyStream(source, target, 70000), 70000);
    EXPECT_EQ(Contents(target), data.substr(0, 70000));
    target.Clear();
    // Without a limit the copy goes on from where the first one stopped and takes the remaining
    // 100000 - 70000 = 30000 bytes.
    EXPECT_EQ(CopyStream(source, target), 30000);
    EXPECT_EQ(Contents(target), data.substr(70000));
}

// Keeps the values set on the progress bar in the order of their arrival. Ranges and increments
// are ignored, so only SetValue leaves a trace.
class ProgressRecorder : public ZProgressBarService {
public:
    void SetRange(double, double, double, bool) override {}
    void SetValue(double value, bool) override { values.push_back(value); }
    void AddValue(double) override {}
    std::vector<double> values;
};

TEST(Stream, CopyToWithProgressReportsTheFractionBeforeEachPiece) {
    ZMemoryStream source;
    // Two full pieces of 65536 bytes and a short one of 100, which makes three reports.
    Fill(source, std::string(65536 * 2 + 100, 'p'));
    ZMemoryStream target;
    ProgressRecorder bar;
    ZProgressReporter reporter;
    reporter.progressBar = &bar;
    EXPECT_EQ(ZStream::CopyToWithProgress(source, target, &reporter), 65536 * 2 + 100);
    EXPECT_EQ(target.Size(), 65536 * 2 + 100);
    ASSERT_EQ(bar.values.size(), 3u);
    EXPECT_LT(bar.values[0], bar.values[1]);
    EXPECT_GT(bar.values[2], 1.0); // the fraction before the last piece may pass 1
}

TEST(Stream, CopyToWithProgressOfAnEmptySourceReportsNothing) {
    ZMemoryStream source;
    ZMemoryStream target;
    ProgressRecorder bar;
    ZProgressReporter reporter;
    reporter.progressBar = &bar;
    EXPECT_EQ(ZStream::CopyToWithProgress(source, target, &reporter), 0);
    // With a size of 0 there is no fraction to work out, so the bar must not be touched.
    EXPECT_TRUE(bar.values.empty());
}

TEST(Stream, CompareReturnsOrderAndRewindsOnlyWhenLengthsAgree) {
    std::string data(9000, 'q');
    ZMemoryStream a, b;
    Fill(a, data);
    Fill(b, data);
    EXPECT_EQ(ZStream::Compare(a, b), 0);
    EXPECT_EQ(a.GetPosition(), 0);
    EXPECT_EQ(b.GetPosition(), 0);

    ZMemoryStream ten, twelve;
    Fill(ten, std::string(10, 'a'));
    Fill(twelve, std::string(12, 'a'));
    // Different lengths decide alone, and the result is their difference, 10 - 12 = -2. The
    // streams are not rewound in this case, so `ten` is left at its end.
    EXPECT_EQ(ZStream::Compare(ten, twelve), -2);
    EXPECT_EQ(ten.GetPosition(), 10);

    ZMemoryStream x, y;
    // The lengths agree and only the last byte differs, far behind the start. The sign follows
    // that byte, and the streams are rewound although they are not equal.
    Fill(x, data + "a");
    Fill(y, data + "b");
    EXPECT_LT(ZStream::Compare(x, y), 0);
    EXPECT_EQ(x.GetPosition(), 0);
}

} // namespace
