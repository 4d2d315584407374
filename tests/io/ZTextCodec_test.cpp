/*
 * Checks the text codecs, first on their own and then through the reader and writer that sit on
 * streams. Decode and Encode look a codec up by name, run it and turn the result into standard
 * strings, so expectations can be written as plain literals. ReadLines does the same for a whole
 * stream, with a buffer size that can be made tiny to force refills. The code-page tests share
 * tables inside the codec class, which ClearTables drops so that a later use has to build them
 * again.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/ZTextCodec.h"
#include "io/ZMemoryStream.h"
#include "io/ZTextReader.h"
#include "tests/io/StreamTestUtil.h"

namespace {

// Copies by length rather than up to a zero, so a decoded zero unit still shows in a comparison.
std::u16string Units(const ZString& s) {
    std::u16string out;
    for (int32_t i = 0; i < s.Length(); ++i)
        out.push_back(s.CharAt(i));
    return out;
}

// The size is passed on explicitly, which keeps terminators and zero bytes in the middle visible
// to the tests.
std::string BytesOf(const ZBuffer& b) {
    return std::string((const char*)b.Data(), (size_t)b.Size());
}

ZString Wide(const std::u16string& s) {
    return ZString::FromWideCount(s.data(), (int32_t)s.size());
}

// The ascii codec has no name of its own: the empty name selects it.
std::u16string Decode(const char* codec, const std::string& bytes) {
    return Units(
        ZTextCodec::FindByName(ZString::FromNarrow(codec)).Decode(bytes.data(), (int64_t)bytes.size()));
}

// With terminate set, the terminator is part of the returned string: one zero byte for the byte
// codecs, two for utf16.
std::string Encode(const char* codec, const std::u16string& text, bool terminate = false) {
    return BytesOf(ZTextCodec::FindByName(ZString::FromNarrow(codec)).Encode(Wide(text), terminate));
}

TEST(TextCodec, FindsCodecsByName) {
    struct Case {
        const char* name;
        const char* codec;
    };
    const std::vector<Case> cases = {
        {"", "ascii"},
        {"UTF-8", "utf8"},
        {"utf8", "utf8"},
        {"Utf-16", "utf16"},
        {"UTF16", "utf16"},
        {"Latin2", "ISO-8859-2"},
        {"iso-8859-1", "windows-1252"},
        {"cp1252", "windows-1252"},
        {"KOI8-RU", "KOI8-U"},
        {"ISO 8859-8-I", "ISO-8859-8"},
        {"iso-8859-10:1992", "ISO-8859-10"},
        {"APPLE ROMAN", "Apple Roman"},
        {"HP-ROMAN8", "roman8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZTextCodec::FindByName(ZString::FromNarrow(c.name)).GetName().ToStdString(), c.codec)
            << c.name;
    ExpectZException([] { ZTextCodec::FindByName(ZString("EBCDIC")); }, "No codec found for encoding EBCDIC.",
                     0);
    // The name that GetName reports for this codec is not accepted for a lookup.
    ExpectZException([] { ZTextCodec::FindByName(ZString("ascii")); }, "No codec found for encoding ascii.",
                     0);
    // Only A-Z fold for code-page names.
    ExpectZException([] { ZTextCodec::FindByName(ZString::FromUTF8("l\xC3\xA0tin2")); },
                     "No codec found for encoding l\xC3\xA0tin2.", 0);
}

TEST(TextCodec, Utf8DecodingCases) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    // Literals are split after some hex escapes because an escape takes in every hex digit that
    // follows, so a text character such as b or A would become part of it. For the pair, F0 9F 8E
    // B5 carries U+1F3B5; less 0x10000 that is 0xF3B5, whose upper bits 0x3C give D83C and lower
    // ten bits 0x3B5 give DFB5.
    const std::vector<Case> cases = {
        {"a\xEF\xBB\xBF"
         "b",
         u"ab"}, // U+FEFF dropped wherever it stands
        {"\xC3\x41", u"\x0001"
                     u"A"},            // the interrupting byte is read again
        {"\xE2\x82\x0A", u"\x0001\n"}, // likewise a line feed
        {"\x80"
         "a",
         u"a"}, // a lone continuation is skipped
        {"\xF8\xFF"
         "a",
         u"a"},                                // so are bytes that start nothing
        {"\xF0\x9F\x8E\xB5", u"\xD83C\xDFB5"}, // a pair beyond the BMP
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"ab\xE2\x82", u"ab"},                  // cut off at the end: dropped
        {std::string("ab\0cd", 5), u"ab"},      // zero ends the text
        {std::string("\xC3\0z", 3), u"\x0001"}, // zero interrupting a sequence still ends it
        {"\xC0\x80", std::u16string(1, u'\0')}, // overlong forms are not rejected
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode("utf8", c.bytes), c.text);
}

TEST(TextCodec, Utf8EncodingCases) {
    EXPECT_EQ(Encode("utf8", u"\xD83C\xDFB5"
                             u"A"),
              "\xF0\x9F\x8E\xB5"
              "A");
    // A high surrogate without its partner is dropped, and the unit after it is still encoded.
    EXPECT_EQ(Encode("utf8", u"\xD83C"
                             u"A"),
              "A");
    EXPECT_EQ(Encode("utf8", u"\xDC00"), "");
    EXPECT_EQ(Encode("utf8", u"\u00E9", true), std::string("\xC3\xA9\0", 3));
}

TEST(TextCodec, AsciiCodec) {
    // U+00E9 fits in one byte and stays. U+0151 becomes its base letter o, while U+0141 is cut to
    // its low eight bits, 0x41, which is A.
    EXPECT_EQ(Encode("", u"\u00E9\u0151\u0141"), "\xE9oA");
    EXPECT_EQ(Encode("", u"ab", true), std::string("ab\0", 3));
    // Bytes above 0x7F become the unit of the same value, so this codec is not limited to seven
    // bits.
    EXPECT_EQ(Decode("", "\xE9\x80"), u"\u00E9\u0080");
    EXPECT_EQ(Decode("", std::string("a\0b", 3)), u"a");
}

TEST(TextCodec, Utf16Codec) {
    // Units go out low byte first, so U+20AC becomes AC 20. Two units and a two-byte terminator
    // make six bytes.
    EXPECT_EQ(Encode("utf16", u"A\u20AC", true), std::string("A\0\xAC\x20\0\0", 6));
    EXPECT_EQ(Decode("utf16", std::string("A\0\xAC\x20"
                                          "B",
                                          5)),
              u"A\u20AC"); // odd last byte ignored
    // A zero unit ends the text, so the B behind it is not decoded.
    EXPECT_EQ(Decode("utf16", std::string("A\0\0\0B\0", 6)), u"A");
}

TEST(TextCodec, CodePagesDecodeTheirTables) {
    struct Case {
        const char* codec;
        uint8_t byte;
        char16_t ch;
    };
    // U+FFFD marks a byte the page leaves unassigned. ISO-8859-1 resolves to windows-1252, which
    // is why 0x9F gives U+0178 here instead of a control character.
    const std::vector<Case> cases = {
        {"windows-1252", 0x80, u'\u20AC'}, {"windows-1252", 0x81, u'\uFFFD'}, {"ISO-8859-1", 0x9F, u'\u0178'},
        {"ISO-8859-1", 0xE9, u'\u00E9'},   {"KOI8-R", 0xC1, u'\u0430'},       {"ISO-8859-2", 0xA3, u'\u0141'},
        {"ISO-8859-7", 0xA4, u'\uFFFD'},   {"ISO-8859-7", 0xAA, u'\uFFFD'},   {"ISO-8859-7", 0xC1, u'\u0391'},
        {"ISO-8859-8", 0xAF, u'\u203E'},   {"ISO-8859-8", 0xFD, u'\uFFFD'},   {"ISO-8859-8", 0xE0, u'\u05D0'},
        {"roman8", 0x85, u'\uFFFD'},       {"roman8", 0xA1, u'\u00C0'},       {"IBM866", 0x80, u'\u0410'},
        {"Apple Roman", 0x80, u'\u00C4'},  {"windows-1251", 0xC0, u'\u0410'}, {"IBM850", 0x82, u'\u00E9'},
    };
    for (const Case& c : cases) {
        std::string bytes = {'a', (char)c.byte};
        // The byte is printed as an int because a uint8_t would be streamed as a character.
        EXPECT_EQ(Decode(c.codec, bytes), std::u16string(u"a") + c.ch) << c.codec << " " << (int)c.byte;
    }
}

TEST(TextCodec, CodePagesEncodeThroughTheReverseMap) {
    EXPECT_EQ(Encode("windows-1252", u"\u20AC"
                                     u"a\u00E9"),
              "\x80"
              "a\xE9");
    EXPECT_EQ(Encode("windows-1252", u"x\u0416y"), "xy"); // Cyrillic has no byte here
    EXPECT_EQ(Encode("windows-1252", u"\uFFFD"), "\x81"); // the lowest unassigned byte
    EXPECT_EQ(Encode("KOI8-R", u"\u0430", true), std::string("\xC1\0", 2));
    ZTextCodec::ClearTables(); // built again on the next use
    EXPECT_EQ(Encode("windows-1252", u"\u20AC"), "\x80");
}

TEST(TextCodec, EveryCodePageRoundTripsItsAssignedBytes) {
    const char* pages[] = {"KOI8-R",       "KOI8-U",       "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",
                           "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",
                           "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-16",  "IBM850",
                           "IBM874",       "IBM866",       "windows-1250", "windows-1251", "windows-1252",
                           "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
                           "windows-1258", "Apple Roman",  "roman8"};
    for (const char* page : pages) {
        std::string all;
        // Zero is left out because it would end the decoded text early.
        for (int b = 1; b < 256; ++b)
            all.push_back((char)b);
        std::u16string text = Decode(page, all);
        // This has to stop the test on failure, since the loops below index text by byte value:
        // byte b stands at b - 1, so 0x80 is at 127.
        ASSERT_EQ(text.size(), 255u) << page;
        // Every assigned byte comes back as itself.
        std::string assigned;
        for (int b = 1; b < 256; ++b)
            if (text[(size_t)b - 1] != u'\uFFFD') assigned.push_back((char)b);
        std::string backAssigned;
        // Unassigned positions are skipped because U+FFFD encodes to the lowest unassigned byte
        // and would add bytes that the expected string lacks. Two bytes sharing one character
        // would also show up here.
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] != u'\uFFFD') backAssigned += Encode(page, text.substr(i, 1));
        EXPECT_EQ(backAssigned, assigned) << page;
    }
}

TEST(TextCodec, CodePageEncodingIsSafeAcrossThreads) {
    // With the tables gone, the four threads can meet while the reverse map is being built.
    ZTextCodec::ClearTables();
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    std::vector<std::string> results(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &results] { results[(size_t)t] = Encode("ISO-8859-5", u"\u0410\u0411"); });
    // Joining comes before the results are read, and a thread still joinable when destroyed would
    // end the process.
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, "\xB0\xB1");
}

// --- Readers and writers over streams ---

std::vector<std::pair<std::u16string, bool>> ReadLines(const std::string& bytes, const char* codec,
                                                       int64_t bufferSize = 1024) {
    ZMemoryStream source;
    Fill(source, bytes);
    ZTextReader reader(&source, ZString::FromNarrow(codec), bufferSize);
    std::vector<std::pair<std::u16string, bool>> lines;
    for (;;) {
        ZString line;
        bool got = reader.ReadLine(line);
        // The line is recorded even when ReadLine returns false, so every list ends with a false
        // entry that also shows what was left in the line.
        lines.emplace_back(Units(line), got);
        if (!got) break;
    }
    return lines;
}

using Lines = std::vector<std::pair<std::u16string, bool>>;

TEST(TextReader, ReadsLinesInEveryCodec) {
    // A carriage return and line feed together end one line, and a last line without an ending
    // still counts as read.
    EXPECT_EQ(ReadLines("one\r\n\r\ntwo", ""),
              (Lines{{u"one", true}, {u"", true}, {u"two", true}, {u"", false}}));
    // The nine bytes do not fit the three-byte buffer, so the text has to survive refills.
    EXPECT_EQ(ReadLines("caf\xC3\xA9\n\xE2\x82\xAC", "utf-8", 3),
              (Lines{{u"caf\u00E9", true}, {u"\u20AC", true}, {u"", false}}));
    // The leading FF FE is consumed as the byte order mark and does not appear in the first line.
    EXPECT_EQ(ReadLines(std::string("\xFF\xFE"
                                    "a\0\r\0\n\0\xAC\x20",
                                    10),
                        "utf16"),
              (Lines{{u"a", true}, {u"\u20AC", true}, {u"", false}}));
    EXPECT_EQ(ReadLines("\x80\n\xE9", "windows-1252"),
              (Lines{{u"\u20AC", true}, {u"\u00E9", true}, {u"", false}}));
    EXPECT_EQ(ReadLines("", "utf8"), (Lines{{u"", false}}));
    // In the reader a zero ends a line and reading goes on, whereas Decode stops at it for good.
    EXPECT_EQ(ReadLines(std::string("a\0b", 3), ""), (Lines{{u"a", true}, {u"b", true}, {u"", false}}));
}

TEST(TextReader, BrokenUtf8SequenceDoesNotSwallowTheLineEnd) {
    // C3 promises one more byte. The line feed arrives instead, so U+0001 stands for the broken
    // sequence and the line feed still ends the line.
    EXPECT_EQ(ReadLines("ab\xC3\nnext", "utf8"), (Lines{{u"ab\x0001", true}, {u"next", true}, {u"", false}}));
}

TEST(TextReader, LongLinesCrossBufferRefills) {
    std::string line(1000, 'x');
    std::string text = line + "\n" + line;
    // The 2001 bytes pass through a buffer of seven, so both lines are pieced together from many
    // refills.
    EXPECT_EQ(ReadLines(text, "utf8", 7),
              (Lines{{std::u16string(1000, u'x'), true}, {std::u16string(1000, u'x'), true}, {u"", false}}));
    std::string wide = "\xFF\xFE";
    for (int i = 0; i < 300; ++i)
        wide += std::string("\x10\x04", 2);
    wide += std::string("\x0A\x00\x41", 3); // ends inside a unit
    // Five is odd, so two-byte units cannot fill the buffer evenly. The lone 0x41 at the end is
    // half a unit and yields no further line.
    EXPECT_EQ(ReadLines(wide, "utf16", 5), (Lines{{std::u16string(300, u'\u0410'), true}, {u"", false}}));
}

TEST(TextReader, Utf16HeaderMustBeLittleEndianMark) {
    ZMemoryStream bigEndian;
    // The mark is checked in the constructor, so a wrong one fails before any line is asked for.
    Fill(bigEndian, "\xFE\xFF\0a");
    ExpectZException([&] { ZTextReader reader(&bigEndian, ZString("utf16"), 64); }, "Invalid UTF8 header.",
                     0);
    ZMemoryStream shortMark;
    // One byte is only half a mark, which is reported as missing data with code 256 rather than as
    // a bad header.
    Fill(shortMark, "\xFF");
    ExpectZException([&] { ZTextReader reader(&shortMark, ZString("utf16"), 64); },
                     "Could not read the required data from stream.", 256);
    ZMemoryStream any;
    ExpectZException([&] { ZTextReader reader(&any, ZString("EBCDIC"), 64); },
                     "No codec found for encoding EBCDIC.", 0);
}

TEST(TextReader, FillBufferThrowsWhenTheSourceIsDry) {
    ZMemoryStream empty;
    // An empty source is accepted at construction for utf8; the error comes with the first demand
    // for bytes.
    ZTextReader reader(&empty, ZString("utf8"), 16);
    ExpectZException([&] { reader.FillBuffer(); }, "No more data in source stream.", 256);
    ExpectZException([&] { reader.EnsureBytes(2); }, "No more data in source stream.", 256);
}

TEST(TextWriter, WritesThroughItsBufferWithMarksAndLineFeeds) {
    ZMemoryStream target;
    {
        ZTextWriter writer(&target, ZString("utf16"));
        // The mark goes out in the constructor, ahead of any text.
        EXPECT_EQ(Contents(target), "\xFF\xFE");
        // The contents are compared after this block because the destructor writes out what the
        // buffer still holds.
        writer.WriteLine(ZString::FromUTF8("a\xE2\x82\xAC"));
    }
    EXPECT_EQ(Contents(target), std::string("\xFF\xFE"
                                            "a\0\xAC\x20\n\0",
                                            8));

    ZMemoryStream utf8;
    ZTextWriter writer(&utf8, ZString("utf-8"));
    std::string big(3000, 'q');
    writer.Write(ZString::FromUTF8(big));
    // Two full loads of 1023 bytes make 2046; the other 954 wait in the buffer until Close.
    EXPECT_EQ(utf8.Size(), 1023 * 2); // full buffers go out as they fill
    writer.WriteLine(ZString::FromUTF8("\xC3\xA9"));
    writer.Close();
    EXPECT_EQ(Contents(utf8), big + "\xC3\xA9\n");

    ZMemoryStream latin;
    {
        ZTextWriter cp(&latin, ZString("ISO-8859-1"));
        // The euro sign has a byte in this page, the Cyrillic letter has none and is dropped, and
        // the exclamation mark passes through.
        cp.Write(ZString::FromUTF8("\xE2\x82\xAC\xD0\x96!"));
    }
    {
        // A second writer on the same stream adds behind the first one's output. It turns U+0151
        // into 0x51, where the codec's Encode gave the letter o.
        ZTextWriter ascii(&latin, ZString());
        ascii.Write(ZString::FromUTF8("\xC5\x91")); // low 8 bits, no base letter
    }
    EXPECT_EQ(Contents(latin), "\x80!\x51");
}

TEST(TextWriter, DestructorSwallowsWriteFailures) {
    ZStream readOnly;
    {
        ZTextWriter writer(&readOnly, ZString("utf8"));
        // The text is short enough to stay in the buffer, so the failing write happens in the
        // destructor, where an escaping exception would end the process.
        writer.Write(ZString("pending"));
    }
    SUCCEED();
}

} // namespace
