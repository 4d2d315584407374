#pragma once
// The text XML reader and writer of the item tree.
//
// The dialect is narrower than standard XML and normalises text: the reader
// collapses whitespace, joins the text pieces of an element into one value
// and keeps no comments, declarations or processing instructions; the writer
// puts every element on its own line, indents with tabs and wraps long
// values. The parser reports to a receiver (ZXMLParserCallbacks), so other
// consumers than the tree builder can use it.

#include <cstdint>
#include <string>

#include "base/ZString.h"
#include "io/ZTextReader.h"
#include "io/ZXMLItem.h"

// The lexer: lines from a text reader, one character class per code.
class ZXMLTokenizer {
public:
    enum CharClass : uint8_t { kWord = 0, kSpace = 1, kSpecial = 2 };

    // Reads lines from the reader; the reader must outlive the tokenizer.
    explicit ZXMLTokenizer(ZTextReader& reader);

    void FillClassTable();
    // Lines still to come are decoded by the codec of that name.
    void SwitchEncoding(const ZString& encoding);

    // Reads lines until one has characters left; false (and the end flag) when none is left.
    bool HasMore();
    // A word, or a special character as a one-character token (not consumed).
    ZString ReadToken();
    // The next special character (consumed), or 0.
    ZChar ReadSpecial();
    // The next character above code 32 (consumed), or 0 at the end.
    ZChar ReadNonSpace();
    // Words up to the delimiter, runs of spaces collapsed to one blank.
    ZString ReadTextUntil(ZChar delimiter);
    // Up to the delimiter, collapsed or verbatim without line ends; the end of
    // the input is an error.
    ZString ReadUntilChar(ZChar delimiter, bool collapse);
    // A quoted value that ends on the current line and holds no reference,
    // taken in place (after the opening quote); false leaves the position as
    // it was.
    bool TryReadPlainQuoted(ZSmallString& value);
    // Words up to the first one that contains the terminator (any case).
    ZString ReadUntilText(const ZString& terminator);

    bool AtEnd() const { return ended; }

private:
    bool IsSpace(ZChar ch) const { return ch < 256 ? classes[ch] == kSpace : false; }
    bool IsSpecial(ZChar ch) const { return ch < 256 ? classes[ch] == kSpecial : false; }
    bool IsWord(ZChar ch) const { return ch < 256 ? classes[ch] == kWord : true; }
    // Moves past spaces and line ends; false at the end of the input.
    bool SkipSpaces();
    bool NextLine();
    // Gathers characters up to the delimiter into scratch; false when the
    // input ended first (an error when mustEnd is set).
    bool Collect(ZChar delimiter, bool collapse, bool mustEnd);
    [[noreturn]] void ThrowNoDelimiter();

    ZTextReader& reader;
    const ZTextCodec* codec;
    uint8_t classes[256];
    ZString line;                 // a line from the codec
    std::u16string wide;          // a line widened here
    std::u16string scratch;       // the text being gathered
    const ZChar* units = nullptr; // the current line's characters
    int32_t length = 0;
    int32_t position = 0;
    bool haveLine = false;
    bool ended = false;
};

// The six entities of the dialect, shared by reader and writer.
class ZXMLEntities {
public:
    struct Entity {
        ZChar character;
        const char* name;
    };
    static constexpr int32_t kCount = 6;

    // The shared table (built once per process).
    static const ZXMLEntities& Shared();

    // For one writing run: a per-code flag and replacement text.
    void BuildLookup();
    // Each of the six characters replaced by its reference.
    ZString Escape(const ZString& text) const;
    // Whether Escape would change the text (always, before BuildLookup).
    bool NeedsEscape(const ZTextRef& text) const;
    // References of the six names replaced by their characters; others stay.
    static ZString Unescape(const ZString& text);

    static const Entity kEntities[kCount];

private:
    bool lookupBuilt = false;
    uint8_t needsEscape[256] = {};
};

// The text with the six characters replaced by references.
ZString EscapeXMLText(const ZString& text);

// The receiver of the parser's findings.
class ZXMLParserCallbacks {
public:
    virtual ~ZXMLParserCallbacks() = default;
    // A start tag (isEnd false) with its attributes, which the receiver may
    // move away, or an end tag. Returns true to stop the parse.
    virtual bool OnElement(const ZString& name, ZXMLAttributeList& attributes, bool isEnd) = 0;
    // A piece of text between tags (unescaped, whitespace collapsed).
    virtual bool OnText(const ZString& text) = 0;
};

class ZXMLParser {
public:
    // Parses until a callback stops it or the input ends. True when
    // OnElement stopped it; at the end of the input (or when OnText stopped
    // it) true when at least one construct beginning with "<" was read.
    static bool Parse(ZXMLParserCallbacks& receiver, ZXMLTokenizer& tokenizer);
};

// Builds an item tree; refuses elements nested deeper than kMaxDepth.
class ZXMLTreeBuilder : public ZXMLParserCallbacks {
public:
    static constexpr int32_t kMaxDepth = 1000;

    explicit ZXMLTreeBuilder(ZXMLItem& root) : root(root) {}
    bool OnElement(const ZString& name, ZXMLAttributeList& attributes, bool isEnd) override;
    bool OnText(const ZString& text) override;

private:
    ZXMLItem& root;
    ZXMLItem* current = nullptr;
    int32_t depth = 0;
};

// "Invalid file contents. " and the message (code 256).
[[noreturn]] void ThrowXMLFormatError(const ZString& message);
