/*
 * Pins down the ZBX binary form of an item tree: which bytes a save writes, which trees and value
 * types a load gives back, and which errors bad input raises. Small helpers turn items or single
 * values into byte strings and back, and DumpItem flattens a tree into text so that one string
 * comparison covers names, types, values and nesting. Data mostly runs from a hand-built byte
 * string through a memory stream into an item, then out through a second save that must match.
 * Other tests cover size limits on compressed input, detection of the stored form, and files on
 * disk. The switch that turns ZBX off is process-wide state, so the test that sets it holds a
 * guard.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/ZBase64.h"
#include "io/ZBX.h"
#include "io/ZStreamWriteBuffer.h"
#include "io/ZVariantBuffer.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"
#include "tests/io/StreamTestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

using namespace std::string_literals;

namespace {

using testsupport::Z;

// Takes ints so that zeros and values above 0x7F can be listed without casts. A plain string
// literal would end at its first zero when turned into a std::string.
std::string ByteList(std::initializer_list<int> list) {
    std::string out;
    for (int b : list)
        out.push_back((char)b);
    return out;
}

// Built from a list because the first byte is zero: constructed from a char pointer, the string
// would come out empty.
const std::string kMagic = ByteList({0x00, 0x5A, 0x42, 0x58});

// Contents copies the whole stream from its start, whatever the position after the save, so no
// seek is needed here.
std::string ZBXOf(const ZXMLItem& item, bool compress = false) {
    ZMemoryStream stream;
    item.SaveZBX(stream, compress);
    return Contents(stream);
}

std::string ValueBytes(const ZVariant& value) {
    ZMemoryStream stream;
    {
        // The inner scope ends the write buffer before Contents looks at the stream, so bytes
        // still waiting in its 1024-byte block cannot be missed.
        ZStreamWriteBuffer out(&stream, 1024);
        WriteVariantZBX(value, out);
    }
    return Contents(stream);
}

// Parses one value at offset 0 and, if asked, reports the offset just behind it. A caller can
// compare that with the input size to see that the value took up its encoding exactly.
ZVariant ReadValue(const std::string& bytes, int64_t* end = nullptr) {
    ZBuffer buffer(bytes.data(), (int64_t)bytes.size());
    ZVariant value;
    int64_t position = ReadVariantZBX(value, buffer, 0);
    if (end) *end = position;
    return value;
}

std::string ZbxFixture(const std::string& name) {
    return testsupport::ReadFileBytes(std::string(TESSARAY_SOURCE_DIR) + "/tests/fixtures/" + name);
}

// A compact picture of a tree with value types: name[attr=type:value ...]{type:value}(children).
std::string DumpItem(const ZXMLItem& item) {
    // The type number is part of the picture because the text alone hides it: a 5 stored in one
    // byte shows as 3:5, whereas a 64-bit 5 would show as 0:5.
    auto value = [](const ZVariant& v) {
        return std::to_string(v.GetType()) + ":" + v.ToString().ToStdString();
    };
    std::string out = item.GetName().ToStdString();
    if (item.GetAttributeCount()) {
        out += "[";
        for (ZXMLAttribute* a = item.GetFirstAttribute(); a; a = a->next)
            out += (a == item.GetFirstAttribute() ? "" : " ") + ZString(a->name.name).ToStdString() + "=" +
                   value(a->value);
        out += "]";
    }
    // An empty value leaves no braces, so an element without a value shows as its bare name, such
    // as e.
    if (!item.GetValue().IsEmpty()) out += "{" + value(item.GetValue()) + "}";
    if (item.GetSubItemCount()) {
        out += "(";
        // Children are dumped recursively in sibling order, so a change of order or nesting
        // changes the string.
        for (ZXMLItem* c = item.GetFirstSubItem(); c; c = c->GetNext())
            out += (c == item.GetFirstSubItem() ? "" : ",") + DumpItem(*c);
        out += ")";
    }
    return out;
}

// Restores the process-wide switch when a test ends.
struct SwitchGuard {
    // The destructor also runs when an ASSERT returns early or an exception leaves the test, so
    // later tests still save binary. It sets the switch to off, whatever it was before the guard.
    ~SwitchGuard() { SetDisableZBX(false); }
};

TEST(ZBX, CompressedDocumentsMayNotExpandPastTheCeiling) {
    // Compressed ZBX and XML state no size of their own: past the ceiling they
    // are refused with a clear error, by every reader that inflates them.
    const std::string magic((const char*)kZBXMagic, 4);
    // The four magic bytes count towards the expanded size, so they are taken off the fill: 4 +
    // (ceiling + 1 - 4) is exactly one byte too many.
    const ByteRun zbx{magic, '\0', kZMaxExpandedSize + 1 - 4, ""};
    const ByteRun xml{"<a>", ' ', kZMaxExpandedSize, "</a>"};
    const std::string message =
        "Compressed data expands beyond " + std::to_string(kZMaxExpandedSize) + " bytes.";
    for (const ByteRun* run : {&zbx, &xml}) {
        ZMemoryStream packed;
        Fill(packed, run->Compressed(false));
        ZXMLItem item;
        // LoadZBX gets the ZBX data alone, while Load below, which detects the form itself, gets
        // both.
        if (run == &zbx) ExpectZException([&] { item.LoadZBX(packed); }, message, kZErrExpansion);
        // The refused load has already consumed part of the stream, so the next reader has to
        // start again from the beginning.
        packed.Seek(0, kZSeekStart);
        ExpectZException([&] { item.Load(packed); }, message, kZErrExpansion);
    }
    // Within the ceiling the same form loads.
    ZMemoryStream packed;
    // Expands to 3 + 1000 + 4 = 1007 bytes.
    Fill(packed, ByteRun{"<a>", ' ', 1000, "</a>"}.Compressed(false));
    ZXMLItem item;
    item.Load(packed);
    EXPECT_EQ(item.GetName().ToStdString(), "a");
}

TEST(ZBX, ACallersLimitBoundsEveryCompressedForm) {
    // Small files from anywhere (a folder's settings) take a lower ceiling:
    // compressed ZBX, compressed XML, and either behind a "$" Base64 line.
    const std::string magic((const char*)kZBXMagic, 4);
    const std::string message = "Compressed data expands beyond 1000 bytes.";
    const auto dollar = [](const std::string& bytes) {
        // An upper bound for the encoded length, cut afterwards to the length the encoder returns.
        // For 10 bytes it reserves 3 * 4 + 8 = 20 characters, where padded Base64 needs 16.
        std::string text(bytes.size() / 3 * 4 + 8, '\0');
        text.resize((size_t)EncodeBase64(bytes.data(), (int64_t)bytes.size(), text.data()));
        return "$" + text + "\n";
    };
    for (bool base64 : {false, true}) {
        SCOPED_TRACE(base64 ? "$ line" : "bytes");
        // The ZBX run expands to 4 + 997 = 1001 bytes, one past the limit of 1000, and the XML run
        // to 3 + 1000 + 4 = 1007. The limit applies to the expanded size: the packed bytes, and
        // their Base64 text, are far shorter.
        for (const ByteRun& run : {ByteRun{magic, '\0', 1001 - 4, ""}, ByteRun{"<a>", ' ', 1000, "</a>"}}) {
            const std::string packed = run.Compressed(false);
            ZMemoryStream stream;
            Fill(stream, base64 ? dollar(packed) : packed);
            ZXMLItem item;
            ExpectZException([&] { item.Load(stream, 1000); }, message, kZErrExpansion);
        }
        ZMemoryStream stream;
        Fill(stream, [&] {
            // 3 + 900 + 4 = 907 bytes, under the limit, so the same two wrappings must load. This
            // shows that the refusals above come from the size and not from the form.
            const std::string packed = ByteRun{"<a>", ' ', 900, "</a>"}.Compressed(false);
            return base64 ? dollar(packed) : packed;
        }());
        ZXMLItem item;
        item.Load(stream, 1000);
        EXPECT_EQ(item.GetName().ToStdString(), "a");
    }
}

} // namespace

TEST(ZBX, WritesTheStoredLayoutByteForByte) {
    ZXMLItem root(Z("root"));
    // The smallest document: magic, X, the name with its closing zero, then 0x7E, which is '~', to
    // end the root. That makes 4 + 5 + 1 + 1 = 11 bytes.
    EXPECT_EQ(ZBXOf(root), kMagic + "Xroot" + ByteList({0, 0x7E}));

    ZXMLItem doc(Z("doc"));
    // The attributes are chosen so that the value decides the stored width, not the type it was
    // set with: 5 is set as 64 bits but fits one byte, 40000 is too big for a signed 16-bit
    // integer, and -129 is just too small for 8 bits.
    doc.SetAttribute("n", ZVariant::FromInt64(5));
    doc.SetAttribute("big", ZVariant::FromInt32(40000));
    doc.SetAttribute("s16", ZVariant::FromInt16(300));
    doc.SetAttribute("neg", ZVariant::FromInt32(-129));
    doc.SetAttribute("huge", ZVariant::FromInt64(5000000000LL));
    doc.SetAttribute("half", ZVariant::FromDouble(0.5));
    doc.SetAttribute("f", ZVariant::FromFloat(1.5f));
    // The euro sign has no single-byte form and needs the length-prefixed text, while the next
    // attribute's U+00E9 fits in one byte and takes the zero-terminated one.
    doc.SetAttribute("euro", ZVariant(Z("\xE2\x82\xAC")));
    doc.SetAttribute("lat", ZVariant(Z("\xC3\xA9")));
    ZXMLItem* item = doc.AddSubItem(Z("item"));
    item->SetValue(ZVariant(Z("text")));
    item->AddSubItem(Z("e"));
    doc.AddSubItem(Z("bin"))->SetValueData("abc", 3, false);
    EXPECT_EQ(ZBXOf(doc), ZbxFixture("zbx/sample.zbx"));
}

TEST(ZBX, ReadsTheStoredLayoutWithTypesByWidth) {
    ZMemoryStream stream;
    Fill(stream, ZbxFixture("zbx/sample.zbx"));
    ZXMLItem doc;
    // Reads the same fixture the writing test compares against, so the two tests together tie
    // writer and reader to one set of bytes. The types in the dump follow the stored width: n was
    // set as a 64-bit integer and comes back as type 3, the 8-bit one.
    doc.LoadZBXPlain(stream);
    EXPECT_EQ(DumpItem(doc),
              "doc[n=3:5 big=1:40000 s16=2:300 neg=2:-129 huge=0:5000000000 half=5:0.5 f=4:1.500000 "
              "euro=6:\xE2\x82\xAC lat=6:\xC3\xA9](item{6:text}(e),bin{7:$YWJj})");
}

TEST(ZBX, ValuesTakeTheSmallestIntegerWidthAndTheirLetter) {
    // Integers are stored little-endian in the narrowest signed width that holds them: 300 is
    // 0x012C and becomes 2C 01, and 128 needs two bytes because a signed byte ends at 127. Text
    // goes out as 's' with a closing zero if its characters fit one byte each, otherwise as 'u'
    // with a four-byte count of UTF-8 bytes.
    struct Case {
        ZVariant value;
        std::string bytes;
        // The type after reading, which can be narrower than the one written: a 64-bit 5 returns
        // as kInt8.
        int32_t typeRead;
    } cases[] = {
        {ZVariant::FromInt64(5), ByteList({'1', 5}), ZVariant::kInt8},
        {ZVariant::FromInt64(-128), ByteList({'1', 0x80}), ZVariant::kInt8},
        {ZVariant::FromInt32(128), ByteList({'2', 0x80, 0}), ZVariant::kInt16},
        {ZVariant::FromInt16(300), ByteList({'2', 0x2C, 0x01}), ZVariant::kInt16},
        {ZVariant::FromInt16(-5), ByteList({'1', 0xFB}), ZVariant::kInt8},
        {ZVariant::FromInt32(40000), ByteList({'4', 0x40, 0x9C, 0, 0}), ZVariant::kInt32},
        {ZVariant::FromInt64(-2147483648LL), ByteList({'4', 0, 0, 0, 0x80}), ZVariant::kInt32},
        {ZVariant::FromInt64(2147483648LL), ByteList({'8', 0, 0, 0, 0x80, 0, 0, 0, 0}), ZVariant::kInt64},
        {ZVariant::FromDouble(0.5), ByteList({'d', 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}), ZVariant::kDouble},
        {ZVariant::FromFloat(-2.0f), ByteList({'f', 0, 0, 0, 0xC0}), ZVariant::kFloat},
        {ZVariant(Z("ab")), ByteList({'s', 'a', 'b', 0}), ZVariant::kText},
        {ZVariant(ZString("lit\xE9")), ByteList({'s', 'l', 'i', 't', 0xE9, 0}), ZVariant::kText},
        {ZVariant(Z("")), ByteList({'s', 0}), ZVariant::kText},
        {ZVariant(Z("\xE2\x82\xAC")), ByteList({'u', 3, 0, 0, 0, 0xE2, 0x82, 0xAC}), ZVariant::kText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueBytes(c.value), c.bytes) << c.value.ToString();
        int64_t end = 0;
        ZVariant back = ReadValue(c.bytes, &end);
        // The reader must stop right behind the value, since in a document the next command starts
        // there.
        EXPECT_EQ(end, (int64_t)c.bytes.size());
        EXPECT_EQ(back.GetType(), c.typeRead) << c.value.ToString();
        // Compares by value across types, because the integer read back may have another width
        // than the original.
        EXPECT_EQ(back.Compare(c.value), 0) << c.value.ToString();
    }
}

TEST(ZBX, BuffersKeepTheirCompressedFlag) {
    for (bool compress : {false, true}) {
        ZVariant value;
        // The letter carries the flag: 'b' for raw and 'z' for compressed data with a four-byte
        // size, 'B' and 'Z' for the same with an eight-byte size.
        SetVariantBuffer(value, "hello hello hello", 17, compress);
        std::string bytes = ValueBytes(value);
        EXPECT_EQ(bytes[0], compress ? 'z' : 'b');
        int32_t size = 0;
        // Copied with memcpy because the size sits at offset 1 and so is not aligned for an
        // int32_t.
        std::memcpy(&size, bytes.data() + 1, 4);
        // The stored size is that of the buffer as held, so for compressed data it is the packed
        // length and not the 17 bytes of the text.
        EXPECT_EQ(size, (int32_t)value.GetBuffer()->Size());
        // One letter and four size bytes come before the data, hence 5.
        EXPECT_EQ(bytes.size(), 5u + (size_t)size);
        ZVariant back = ReadValue(bytes);
        EXPECT_EQ(back.IsCompressed(), compress);
        ZMemoryStream out;
        ReadVariantBuffer(back, out, true, true, ZStream::kNoLimit);
        EXPECT_EQ(Contents(out), "hello hello hello");
    }
    // The payload "xy" is no zlib data, which does no harm here: reading a value takes over the
    // bytes and the flag without inflating them.
    ZVariant wide = ReadValue(ByteList({'Z', 2, 0, 0, 0, 0, 0, 0, 0, 'x', 'y'}));
    EXPECT_TRUE(wide.IsCompressed());
    EXPECT_EQ(wide.GetBuffer()->Size(), 2);
    EXPECT_FALSE(ReadValue(ByteList({'B', 0, 0, 0, 0, 0, 0, 0, 0})).IsCompressed());
}

TEST(ZBX, ElementNamesComeBackAsWrittenAttributeNamesAsBytes) {
    ZXMLItem root(Z("r\xC3\xA9"));
    // The space and the tab do not survive: the name is found as "abc" after loading.
    root.SetAttribute(ZHashedName(Z("a b\tc")), ZVariant(Z("1")));
    root.SetAttribute(ZHashedName(Z("x\xC4\x8D")), ZVariant(Z("2"))); // U+010D reduces to 'c'
    root.SetAttribute(ZHashedName(Z("\xC3\xA9")), ZVariant(Z("3")));
    std::string bytes = ZBXOf(root);
    // Offset 4 skips the magic. The element name keeps its two UTF-8 bytes C3 A9, while the
    // attribute name with the same letter is stored below as the single byte E9.
    EXPECT_EQ(bytes.substr(4, 5), ByteList({'X', 'r', 0xC3, 0xA9, 0}));
    EXPECT_NE(bytes.find(ByteList({'A', 'x', 'c', 0})), std::string::npos);
    EXPECT_NE(bytes.find(ByteList({'A', 0xE9, 0})), std::string::npos);

    ZMemoryStream stream;
    Fill(stream, bytes);
    ZXMLItem back;
    back.LoadZBXPlain(stream);
    EXPECT_EQ(back.GetName(), Z("r\xC3\xA9"));
    EXPECT_EQ(back.GetAttributeText("abc"), "1");
    EXPECT_EQ(back.GetAttributeText("xc"), "2");
    EXPECT_EQ(back.GetAttributeText(ZHashedName(Z("\xC3\xA9"))), "3");
}

// A save and a load must give back the element name it was given, so that
// saving again writes the same bytes (a name read back byte by byte grew on
// every save).
TEST(ZBX, ElementNamesSurviveRepeatedSaves) {
    ZString latin1;
    latin1.AppendChar('s');
    latin1.AppendChar(0xE9); // written as the one byte 0xE9, which is not UTF-8
    for (const ZString& name :
         {Z("r\xC3\xA9sum\xC3\xA9"), Z("\xE2\x82\xAC"), Z("\xF0\x9F\x8E\xB9x"), latin1}) {
        ZXMLItem root(name);
        // The name is used for the root and for a child, so both places where an element name is
        // written and read are covered.
        root.AddSubItem(name);
        const std::string first = ZBXOf(root);
        ZMemoryStream stream;
        Fill(stream, first);
        ZXMLItem back;
        back.LoadZBXPlain(stream);
        EXPECT_EQ(back.GetName(), name);
        EXPECT_EQ(ZBXOf(back), first);
    }
    // Malformed, overlong and surrogate sequences are not UTF-8: byte by byte.
    for (const std::string& bytes :
         {std::string("a\xC3"), std::string("\xC0\x80"), std::string("\xED\xA0\x80")}) {
        ZMemoryStream stream;
        Fill(stream, kMagic + "X" + bytes + ByteList({0, 0x7E}));
        ZXMLItem back;
        back.LoadZBXPlain(stream);
        // Each byte becomes one character when the name is not valid UTF-8, so the length equals
        // the byte count: ED A0 80 gives three characters.
        EXPECT_EQ(back.GetName().Length(), (int32_t)bytes.size());
    }
}

// Length-prefixed text is read whole, malformed and overlong sequences as
// U+FFFD, and written back in a form the reader gives back unchanged.
TEST(ZBX, TextValuesReadBackAsTheyWereWritten) {
    const std::u16string replacement = u"\uFFFD";
    const struct {
        std::string bytes;
        std::u16string text;
    } reads[] = {
        {ByteList({'u', 2, 0, 0, 0, 0xC0, 0x80}), replacement},             // overlong zero
        {ByteList({'u', 3, 0, 0, 0, 0xE0, 0x81, 0x81}), replacement},       // overlong 'A'
        {ByteList({'u', 3, 0, 0, 0, 0xED, 0xA0, 0x80}), replacement},       // a surrogate
        {ByteList({'u', 4, 0, 0, 0, 0xF4, 0x90, 0x80, 0x80}), replacement}, // past U+10FFFF
        {ByteList({'u', 3, 0, 0, 0, 'a', 0x80, 'b'}), u"a\uFFFDb"},
        {ByteList({'u', 3, 0, 0, 0, 'a', 0, 'b'}), std::u16string(u"a\0b", 3)},
        {ByteList({'u', 3, 0, 0, 0, 0xEF, 0xBB, 0xBF}), u"\uFEFF"},
        {ByteList({'u', 4, 0, 0, 0, 0xF4, 0x8F, 0xB8, 0x81}), u"\U0010FE01"},
    };
    for (const auto& c : reads) {
        const ZVariant value = ReadValue(c.bytes);
        const ZString text = value.ToString();
        std::u16string units;
        // Compares UTF-16 units rather than converted text, so a replaced character or an embedded
        // zero shows up exactly. U+10FE01 counts as two units here.
        for (int32_t i = 0; i < text.Length(); ++i)
            units.push_back(text.CharAt(i));
        EXPECT_EQ(units, c.text);
        // Written and read again: the same text.
        EXPECT_EQ(ReadValue(ValueBytes(value)).ToString(), text);
    }
    // A zero inside the text rules out the 's' form, which would end there, so three characters go
    // out as 'u' with size 3. The unpaired surrogate 0xD800 is written as U+FFFD, the bytes EF BF
    // BD, which with the x makes size 4.
    const struct {
        std::u16string text;
        std::string bytes;
    } writes[] = {
        {std::u16string(u"a\0b", 3), ByteList({'u', 3, 0, 0, 0, 'a', 0, 'b'})},
        {u"\U0010FE01", ByteList({'u', 4, 0, 0, 0, 0xF4, 0x8F, 0xB8, 0x81})},
        {u"\xD800x", ByteList({'u', 4, 0, 0, 0, 0xEF, 0xBF, 0xBD, 'x'})},
    };
    for (const auto& c : writes)
        EXPECT_EQ(
            ValueBytes(ZVariant(ZString::FromWideCount((const ZChar*)c.text.data(), (int32_t)c.text.size()))),
            c.bytes);
}

// Loaded, saved and loaded again: the same tree, whatever the stored text
// held, and each attribute name once, with its first value.
TEST(ZBX, TreesSurviveASaveOfTheirOwn) {
    // The literals are split because an escape swallows the digits that follow: "\0" before "1"
    // would read as one octal escape, and "\x01" before "A" as 0x1A. In the third case the later
    // "a" and "A" both lose to the first a, ignoring case, while the child c keeps its own a. In
    // the last, "b c" loses its space and then collides with "bc".
    const struct {
        std::string commands, tree;
    } cases[] = {
        {"Xa\0An\0"s + ByteList({'u', 2, 0, 0, 0, 0xC0, 0x80}) + "~", "a[n=6:\xEF\xBF\xBD]"},
        {"Xa\0"s + ByteList({'V', 'u', 3, 0, 0, 0, 'x', 0, 'y'}) + "~", "a{6:x\0y}"s},
        {"Xe\0Aa\0"
         "1\x01"
         "Aa\0"
         "1\x02"
         "Xc\0Aa\0"
         "1\x05"
         "/"
         "AA\0"
         "1\x03~"s,
         "e[a=3:1](c[a=3:5])"},
        {"Xe\0Ab c\0"
         "1\x01"
         "Abc\0"
         "1\x02~"s,
         "e[bc=3:1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        ZMemoryStream stream;
        Fill(stream, kMagic + c.commands);
        ZXMLItem item;
        item.LoadZBXPlain(stream);
        EXPECT_EQ(DumpItem(item), c.tree);
        const std::string saved = ZBXOf(item);
        ZMemoryStream again;
        Fill(again, saved);
        ZXMLItem back;
        // Stops the test on a failure, since comparing a half-loaded tree would add nothing.
        ASSERT_NO_THROW(back.LoadZBXPlain(again));
        EXPECT_EQ(DumpItem(back), DumpItem(item));
        // After one load the tree is in settled form, so a second round must produce identical
        // bytes even where the original commands held duplicates or malformed text.
        EXPECT_EQ(ZBXOf(back), saved);
    }
}

TEST(ZBX, RefusesMalformedDataWithoutReadingOutsideIt) {
    // The cases cover a root closed by '/', an end with a child still open, commands in the wrong
    // place, input cut off at different points, and sizes that are negative or far beyond the
    // data, such as FF FF FF FF for -1.
    struct Case {
        std::string body; // after the magic
        const char* message;
    } cases[] = {
        {"Xa\0/"s, "Incorrect ZBX ending."},
        {"Xa\0Xb\0~"s, "Unexpected ZBX end."},
        {"Ax\0"
         "15~"s,
         "Incorrect ZBX command identifier."},
        {"V15~"s, "Incorrect ZBX command identifier."},
        {"/~"s, "Incorrect ZBX command identifier."},
        {"~"s, "Incorrect ZBX command identifier."},
        {"Xa\0Q~"s, "Incorrect ZBX command identifier."},
        {""s, "Data range not available."},
        {"Xa\0"s, "Data range not available."},
        {"Xa\0Xb\0/"s, "Data range not available."},
        {"Xname-without-end"s, "Data range not available."},
        {"Xa\0Ak"s, "Data range not available."},
        {"Xa\0Ak\0"s, "Data range not available."},
        {"Xa\0Ak\0"
         "4\1\2"s,
         "Data range not available."},
        {"Xa\0Vd\1\2\3"s, "Data range not available."},
        {"Xa\0Vsno-zero"s, "Data range not available."},
        {"Xa\0Vu\3\0\0\0ab"s, "Data range not available."},
        {"Xa\0Vu\xFF\xFF\xFF\xFF~"s, "Data range not available."},
        {"Xa\0Vb\xFF\xFF\xFF\x7F~"s, "Data range not available."},
        {"Xa\0Vz\xFE\xFF\xFF\xFFxy~"s, "Data range not available."},
        {"Xa\0VB\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F~"s, "Data range not available."},
        {"Xa\0VZ\0\0\0\0\0\0\0\x80~"s, "Data range not available."},
        {"Xa\0Vq~"s, "Unknown variant type."},
        {"Xa\0V\x21~"s, "Unknown variant type."},
    };
    for (const Case& c : cases) {
        // The data sits in a block of its own size, so the sanitizer sees any
        // read past it.
        ZMemoryStream stream;
        Fill(stream, kMagic + c.body);
        // The item starts with content, so the check below can tell that a failing load has
        // dropped the old attributes.
        ZXMLItem item(Z("before"));
        item.SetAttribute("old", ZVariant(Z("1")));
        ExpectZException([&] { item.LoadZBXPlain(stream); }, c.message, 0);
        // The item stays a sound tree that can be written and cleared.
        EXPECT_EQ(item.GetAttributeCount(), 0);
        // Copying, saving and clearing each walk the tree, so a broken link left by the failed
        // load would be hit here.
        ZXMLItem copy;
        copy.CopyFrom(item);
        ZMemoryStream written;
        item.SaveXML(written, false, false);
        item.Clear();
    }
}

TEST(ZBX, ReportsWrongMagic) {
    // Explicit lengths keep the leading zero byte. A magic cut short and an empty stream give the
    // same message as a wrong one, not the range error.
    for (std::string data :
         {std::string(""), std::string("\0ZB", 3), std::string("\0ZBY~", 5), std::string("<a/>")}) {
        ZMemoryStream stream;
        Fill(stream, data);
        ZXMLItem item;
        ExpectZException([&] { item.LoadZBXPlain(stream); }, "Not an ZBX file.", 0);
    }
}

TEST(ZBX, FailureKeepsWhatWasBuilt) {
    ZMemoryStream stream;
    Fill(stream, kMagic + "Xa\0Xb\0As\0s1\0/Xc\0Vq"s);
    ZXMLItem item;
    ExpectZException([&] { item.LoadZBXPlain(stream); }, "Unknown variant type.", 0);
    // A direct load does not roll back: b is complete, and c stays without a value because its
    // type letter q was refused. A caller who needs the old tree on failure has to load into a
    // separate item.
    EXPECT_EQ(DumpItem(item), "a(b[s=6:1],c)");
}

TEST(ZBX, RefusesNestingBeyondTheDepthLimit) {
    // Opens depth + 1 elements but closes depth of them with '/', since the root is ended by '~'.
    // For depth 2 that is three X commands, two slashes and the end mark.
    auto nested = [](int depth) {
        std::string body;
        for (int i = 0; i <= depth; ++i)
            body += "Xe"s + '\0';
        for (int i = 0; i < depth; ++i)
            body += "/";
        return kMagic + body + "~";
    };
    ZMemoryStream ok;
    Fill(ok, nested(kZBXMaxDepth));
    ZXMLItem item;
    item.LoadZBXPlain(ok);
    // There are kZBXMaxDepth + 1 elements named e, and the root itself is not counted.
    EXPECT_EQ(item.CountItemsNamed(Z("e")), kZBXMaxDepth);

    ZMemoryStream deep;
    Fill(deep, nested(kZBXMaxDepth + 1));
    // One level more and the X command itself is refused, so the message is the one for a
    // misplaced command.
    ExpectZException([&] { item.LoadZBXPlain(deep); }, "Incorrect ZBX command identifier.", 0);
}

TEST(ZBX, CompressedZBXGoesThroughZlibAndLoadsEitherWay) {
    ZXMLItem root(Z("root"));
    root.AddSubItem(Z("child"))->SetAttribute("v", ZVariant::FromInt32(7));
    std::string packed = ZBXOf(root, true);
    ZMemoryStream stream;
    Fill(stream, packed);
    // Inflating by hand shows that the compressed form is the plain form sent through zlib, with
    // nothing added around it.
    ZZlibStream inflating(&stream, false);
    EXPECT_EQ(Drain(inflating), ZBXOf(root, false));

    for (bool compress : {true, false}) {
        ZMemoryStream source;
        // The document starts at offset 3, so a loader that looked for its form and then went back
        // to offset 0 instead of the starting position would meet "pad".
        Fill(source, "pad" + ZBXOf(root, compress));
        source.Seek(3, kZSeekStart);
        ZXMLItem back;
        back.LoadZBX(source);
        EXPECT_EQ(DumpItem(back), "root(child[v=3:7])");
    }
}

TEST(ZBX, LoadRecognisesEveryStoredForm) {
    ZXMLItem root(Z("root"));
    root.SetAttribute("a", ZVariant(Z("x")));
    root.AddSubItem(Z("c"))->SetValue(ZVariant(Z("v")));

    std::vector<std::pair<std::string, std::string>> forms;
    forms.push_back({"plain ZBX", ZBXOf(root, false)});
    forms.push_back({"compressed ZBX", ZBXOf(root, true)});
    {
        ZMemoryStream s;
        root.SaveXML(s, false, false);
        forms.push_back({"plain XML", Contents(s)});
        ZMemoryStream z;
        root.SaveXML(z, true, false);
        forms.push_back({"compressed XML", Contents(z)});
    }
    forms.push_back({"$ compressed ZBX", root.ToBase64Text().ToStdString()});
    // Base64 decoding has to stop at the line end; what follows it is not part of the document.
    forms.push_back({"$ compressed ZBX line", root.ToBase64Text().ToStdString() + "\r\ntrailing"});
    {
        ZMemoryStream inner;
        // Index 2 is the plain XML pushed above, so this depends on the order of the entries.
        Fill(inner, forms[2].second);
        forms.push_back({"$ plain XML", ZStream::ReadAsBase64(inner, true, true).ToStdString()});
    }
    for (auto& [label, bytes] : forms) {
        ZMemoryStream stream;
        Fill(stream, bytes);
        ZXMLItem back;
        back.Load(stream);
        EXPECT_EQ(DumpItem(back), "root[a=6:x](c{6:v})") << label;
    }
    EXPECT_EQ(root.ToBase64Text().CharAt(0), '$');
}

TEST(ZBX, LoadOfUnknownDataEndsQuietlyButAnEmptyStreamFails) {
    ZMemoryStream space;
    Fill(space, " ");
    ZXMLItem item(Z("name"));
    // A single space matches none of the forms, and the load returns without touching the item. An
    // empty stream is different: the first read already fails, with code 256.
    item.Load(space);
    EXPECT_EQ(DumpItem(item), "name");

    ZMemoryStream empty;
    ExpectZException([&] { item.Load(empty); }, "Could not read the required data from stream.", 256);
}

TEST(ZBX, FilesRoundTripInEveryForm) {
    testsupport::TempFolder folder;
    ZXMLItem root(Z("settings"));
    root.SetAttribute("volume", ZVariant::FromDouble(0.75));
    root.AddSubItem(Z("path"))->SetValue(ZVariant(Z("/home/\xC3\xA9")));
    ZString path = Z(folder.Sub("s.xml").c_str());
    // Forms 0 and 1 are plain and compressed ZBX, 2 and 3 plain and compressed XML. They share one
    // path, so each save also replaces the file before it, and LoadFile has to tell the form from
    // the content, not from the extension.
    for (int form = 0; form < 4; ++form) {
        if (form < 2)
            root.SaveZBXFile(path, form == 1);
        else
            root.SaveXMLFile(path, form == 3);
        ZXMLItem back;
        back.LoadFile(path);
        EXPECT_EQ(back.GetAttributeText("volume"), "0.75") << form;
        EXPECT_EQ(back.GetRequiredSubItem(Z("path"))->GetValue().ToString(), Z("/home/\xC3\xA9")) << form;
    }
    // The file left over is that of the last pass, the compressed XML.
    std::string text = testsupport::ReadFileBytes(folder.Sub("s.xml"));
    EXPECT_EQ(text.substr(0, 2), "x\xDA"); // compressed at the strongest level
    // A single directory entry means that the four saves left no helper file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A file is written in pieces far larger than a stream's buffer: the bytes,
// plain and compressed, are those of a save into memory.
TEST(ZBX, FilesHoldTheBytesOfASaveIntoMemory) {
    testsupport::TempFolder folder;
    ZXMLItem root(Z("Synthpresets"));
    for (int i = 0; i < 3000; ++i) {
        ZXMLItem* preset = root.AddSubItem(Z("preset"));
        preset->SetAttribute("name", ZVariant(ZString("Preset ") + ZString::FromInteger((uint64_t)i)));
        // Spreads the values without randomness, so a failure can be repeated: i = 1 gives 7919 %
        // 1000 = 919, stored as 0.919.
        preset->SetAttribute("level", ZVariant::FromDouble((double)(i * 7919 % 1000) / 1000.0));
        preset->SetValue(ZVariant(ZString::FromInteger((uint64_t)i * 2654435761u, 16)));
    }
    // Guards the premise of the test: were the document to shrink below 128 KiB, it would no
    // longer exercise a file written in several large pieces.
    ASSERT_GT(ZBXOf(root, false).size(), 128u * 1024u);
    ZString path = Z(folder.Sub("big.zbx").c_str());
    for (bool compress : {false, true}) {
        // The second pass writes over the file of the first, so leftovers of the plain save would
        // show as a mismatch.
        root.SaveZBXFile(path, compress);
        std::string expected = ZBXOf(root, compress);
        EXPECT_EQ(testsupport::ReadFileBytes(folder.Sub("big.zbx")), expected) << compress;
    }
}

TEST(ZBX, DisableSwitchMakesEverySaveWriteText) {
    // Declared before the switch is set, so the reset happens on every way out of the test.
    SwitchGuard guard;
    testsupport::TempFolder folder;
    ZXMLItem root(Z("gpu"));
    root.SetAttribute("DisableZBX", ZVariant::FromInt8(1));
    SetDisableZBX(true);
    EXPECT_TRUE(IsZBXDisabled());
    ZString path = Z(folder.Sub("GPU.xml").c_str());
    root.SaveZBXFile(path, false);
    std::string text = testsupport::ReadFileBytes(folder.Sub("GPU.xml"));
    // rfind with position 0 matches at the start alone, which makes this a check of the file's
    // first bytes.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gpu DisableZBX=\"1\"/>\n", 0), 0u);
    ZXMLItem back;
    back.LoadFile(path);
    EXPECT_EQ(back.GetAttributeText("DisableZBX"), "1");

    EXPECT_EQ(ZBXOf(root, false).substr(0, 5), "<?xml");
    ZMemoryStream packed;
    root.SaveZBX(packed, true);
    packed.Seek(0, kZSeekStart);
    // The switch changes the content, not the packing: a compressed save is still zlib data, with
    // XML inside.
    ZZlibStream inflating(&packed, false);
    EXPECT_EQ(Drain(inflating).substr(0, 5), "<?xml");
    SetDisableZBX(false);
    // The root still has its DisableZBX attribute here, yet the save is binary again, so it is the
    // process-wide switch that decides.
    EXPECT_EQ(ZBXOf(root, false).substr(0, 4), kMagic);
}

TEST(ZBX, FailedSaveLeavesTheExistingFileIntact) {
    testsupport::TempFolder folder;
    std::string original = "<?xml version=\"1.0\"?><keep/>";
    std::string file = folder.WriteFile("settings.xml", original);
    ZXMLItem broken(Z("root"));
    broken.AddSubItem(ZString()); // the compact form refuses an empty name midway
    ExpectZException([&] { broken.SaveXMLFile(Z(file.c_str()), true); }, "XML entity cannot have empty name.",
                     0);
    EXPECT_EQ(testsupport::ReadFileBytes(file), original);
    // The failed save must not leave a partly written file next to the original either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    std::string missing = folder.Sub("no/such/folder.xml");
    // Caught by hand because ExpectZException compares the whole message, and here just its
    // beginning is fixed.
    try {
        ZXMLItem(Z("r")).SaveXMLFile(Z(missing.c_str()), false);
        ADD_FAILURE() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetCode(), 257);
        EXPECT_EQ(e.GetMessage().ToStdString().rfind("File \"" + missing + "\" could not be created.", 0), 0u)
            << e.GetMessage();
    }
}
