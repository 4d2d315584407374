// The clipboard functions and the XML items' copy and paste on the
// in-memory clipboard, with its faults.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/ZClipboard.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "tests/io/StreamTestUtil.h"
#include "tests/support/CatchException.h"

namespace clipboardtest {

using testsupport::CatchZException;

// Runs each test against the in-memory clipboard and puts the former service back afterwards.
// Tests look into memory().formats to see what was stored, or fill it to play another program's
// copy, and set its fault fields to make calls fail.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // Passing null selects the in-memory clipboard. The returned service is kept for TearDown.
        previous = SetClipboardService(nullptr);
        memory().Clear();
    }
    void TearDown() override {
        // Assigning a new object resets the faults and the error text along with the formats, so
        // no fault leaks into the next test.
        memory() = ZMemoryClipboard();
        SetClipboardService(previous);
    }
    static ZMemoryClipboard& memory() { return GetMemoryClipboard(); }
    // Passes the length explicitly, so zeros inside the string become part of the buffer.
    static ZBuffer Bytes(const std::string& s) { return ZBuffer(s.data(), (int64_t)s.size()); }
    // A small preset tree.
    static void Preset(ZXMLItem& root) {
        // Cleared first so that the result is the same whatever the item held before.
        root.Clear();
        root.SetName(ZString("Preset"));
        root.SetAttribute(ZHashedName::FromNarrow("name"), ZVariant(ZString("Warm pad")));
        root.SetAttribute(ZHashedName::FromNarrow("gain"), ZVariant::FromFloat(-3.5f));
        ZXMLItem* osc = root.AddSubItem(ZString("Osc"));
        osc->SetAttribute(ZHashedName::FromNarrow("wave"), ZVariant::FromInt32(2));
        // The text contains characters that XML has to escape, so a copy as XML tests escaping and
        // its reversal.
        osc->AddSubItem(ZString("Env"))->SetValue(ZVariant(ZString("a<b & \"c\"")));
    }
    static std::string PresetXml() {
        ZXMLItem preset;
        Preset(preset);
        return Xml(preset);
    }
    // Trees are compared through their uncompressed XML text, which covers names, attributes,
    // values and nesting in one string.
    static std::string Xml(const ZXMLItem& item) {
        ZMemoryStream s;
        item.SaveXML(s, false, false);
        return ZStream::ReadAllText(s, true).ToStdString();
    }
    ZClipboardService* previous = nullptr;
};

TEST_F(Clipboard, TextGoesOnAsUtf16AndComesBackNormalised) {
    SetClipboardText(ZString(""));
    // An empty text is one zero character.
    ASSERT_EQ(memory().formats.count(kClipboardUnicodeText), 1u);
    // One UTF-16 zero is two bytes. The count is asserted before, because indexing a missing
    // format would insert an empty entry.
    EXPECT_EQ(memory().formats[kClipboardUnicodeText].Size(), 2);
    // An empty buffer changes nothing.
    SetClipboardBytes(kClipboardText, ZBuffer());
    EXPECT_EQ(memory().formats.count(kClipboardUnicodeText), 1u);

    // A carriage return with its line feed counts as one line break and a lone one as another:
    // "\r\r\n\n" splits into CR, CRLF and LF and gives three line feeds.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a\r\nb\rc", "a\nb\nc"},
        {"\r\r\n\n", "\n\n\n"},
        {"plain", "plain"},
        {"end\r", "end\n"},
    };
    for (const auto& c : cases) {
        SetClipboardText(ZString::FromUTF8(c.text));
        EXPECT_EQ(GetClipboardText().ToStdString(), c.expected) << c.text;
    }
    // U+1D11E lies beyond 16 bits and travels as a surrogate pair, which must come back as one
    // four-byte UTF-8 sequence.
    SetClipboardText(ZString::FromUTF8("h\xC3\xA9llo \xF0\x9D\x84\x9E"));
    EXPECT_EQ(GetClipboardText().ToStdString(), "h\xC3\xA9llo \xF0\x9D\x84\x9E");
}

TEST_F(Clipboard, OtherProgramsTextIsReadWithinItsLength) {
    // 8-bit text only: the fallback widens it byte by byte.
    memory().formats[kClipboardText] = Bytes(std::string("caf\xE9\r\nok\0tail", 12));
    // The byte E9 becomes U+00E9, the CRLF becomes one line feed, and the text ends at the zero
    // even though the buffer goes on.
    EXPECT_EQ(GetClipboardText().ToStdString(), "caf\xC3\xA9\nok");
    // Neither text ends in a zero: nothing past the data is read.
    memory().formats.clear();
    memory().formats[kClipboardText] = Bytes("no end");
    EXPECT_EQ(GetClipboardText().ToStdString(), "no end");
    // Without this the 8-bit text would still be there and could stand in for the wide one.
    memory().formats.clear();
    const char16_t units[] = {u'w', u'i', u'd', u'e'};
    memory().formats[kClipboardUnicodeText] = ZBuffer(units, sizeof units);
    EXPECT_EQ(GetClipboardText().ToStdString(), "wide");
    // An odd byte at the end is no unit.
    memory().formats[kClipboardUnicodeText] = Bytes(std::string("a\0b\0c", 5));
    // Five bytes make two whole units, a and b, and the single byte left over is ignored.
    EXPECT_EQ(GetClipboardText().ToStdString(), "ab");
}

TEST_F(Clipboard, FailuresCarryTheirTextAndTheSystemsReason) {
    memory().errorText = ZString("held by xclip");
    // The reason from errorText follows the fixed text. The same open fault is reported as
    // "opening" when setting but as "accessing" when getting.
    const struct {
        ZMemoryClipboard::Fault fault;
        bool set;
        const char* message;
    } cases[] = {
        {ZMemoryClipboard::kOpenFails, true, "Error opening system clipboard. held by xclip"},
        {ZMemoryClipboard::kAccessFails, true, "Error accessing system clipboard. held by xclip"},
        {ZMemoryClipboard::kMemoryFails, true, "System memory error occurred. held by xclip"},
        {ZMemoryClipboard::kOpenFails, false, "Error accessing system clipboard. held by xclip"},
        {ZMemoryClipboard::kMemoryFails, false, "System memory error occurred. held by xclip"},
    };
    for (const auto& c : cases) {
        // The fault goes to one direction and the other is cleared, so a fault from the previous
        // case cannot answer for this one.
        memory().setFault = c.set ? c.fault : ZMemoryClipboard::kNoFault;
        memory().getFault = c.set ? ZMemoryClipboard::kNoFault : c.fault;
        const ZException e = CatchZException([&] {
            if (c.set)
                SetClipboardText(ZString("x"));
            else
                GetClipboardText();
        });
        EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
    }
    memory().setFault = memory().getFault = ZMemoryClipboard::kNoFault;
    memory().Clear();
    // Neither text format: the 8-bit read's failure reaches the caller.
    EXPECT_EQ(
        CatchZException([] { GetClipboardText(); }).GetMessage().ToStdString().rfind("No data present", 0),
        0u);
    ZBuffer out;
    EXPECT_EQ(
        CatchZException([&] { GetClipboardBytes(7, out); }).GetMessage().ToStdString().rfind("No data", 0),
        0u);
}

TEST_F(Clipboard, ItemsCopyAndPasteInBothForms) {
    ZXMLItem preset;
    Preset(preset);
    for (bool binary : {false, true}) {
        preset.CopyToClipboard(binary);
        const std::string text = GetClipboardText().ToStdString();
        // The leading '$' marks the Base64 form, and pasting relies on the text alone to tell the
        // two forms apart.
        EXPECT_EQ(text[0] == '$', binary);
        // Starts with another name, so the comparison also proves that the paste replaces it.
        ZXMLItem pasted(ZString("Old"));
        pasted.PasteFromClipboard();
        EXPECT_EQ(Xml(pasted), Xml(preset)) << binary;
    }
    // An empty clipboard text clears the item.
    SetClipboardText(ZString(""));
    ZXMLItem cleared;
    Preset(cleared);
    cleared.PasteFromClipboard();
    EXPECT_EQ(cleared.GetSubItemCount(), 0);
    EXPECT_EQ(cleared.GetAttributeCount(), 0);
}

TEST_F(Clipboard, PasteRefusesWhatDoesNotLoadAndKeepsTheItem) {
    // A Base64 ZBX whose inflation passes the ceiling, text that is no XML,
    // Base64 of no ZBX, and a text past the size limit.
    const std::string magic("\0ZBX", 4);
    // 4 magic bytes and kMaxClipboardPaste + 1 - 4 zeros expand to one byte past the limit.
    const std::string bomb = ByteRun{magic, '\0', kMaxClipboardPaste + 1 - 4, ""}.Compressed(false);
    ZMemoryStream bombStream;
    bombStream.Write(bomb.data(), (int64_t)bomb.size());
    const ZString bombText = ZStream::ReadAsBase64(bombStream, true, true);
    // Base64 turns 3 bytes into 4 characters, so this is the limit in encoded form plus 8
    // characters. With a limit of 300 bytes it would be 408 characters.
    const std::string huge((size_t)(kMaxClipboardPaste / 3 * 4 + 8), 'A');
    // An empty message is a prefix of any text, so those cases leave the wording open.
    const struct {
        ZString text;
        const char* message;
    } cases[] = {
        {bombText, "Compressed data expands beyond"},
        {ZString("<Preset name=\"x\"><Unclosed></Preset>"), ""},
        {ZString("just words"), ""},
        {ZString("$AAAAAAAA"), ""},
        {ZString::FromUTF8("$" + huge), "The clipboard text is too large to paste."},
    };
    for (const auto& c : cases) {
        SetClipboardText(c.text);
        ZXMLItem item;
        Preset(item);
        const ZException e = CatchZException([&] { item.PasteFromClipboard(); });
        EXPECT_EQ(e.GetMessage().ToStdString().rfind(c.message, 0), 0u) << e.GetMessage().ToStdString();
        // Unlike a direct ZBX load, which keeps what it had built, a failed paste must leave the
        // item exactly as it was.
        EXPECT_EQ(Xml(item), PresetXml());
    }
}

} // namespace clipboardtest
