/*
 * Turns XML text into a ZXMLItem tree and writes such a tree back as UTF-8 text. On loading, the
 * tokenizer hands out pieces of the current line, the parser decides from the characters after
 * each '<' what kind of markup follows, and the tree builder receives the resulting calls and
 * hangs items under the one being loaded. The tokenizer's units, length and position form a single
 * cursor that its reading methods move, so the order of the parser's calls is the grammar. Saving
 * walks the tree recursively and sends names and escaped values through one buffered output, which
 * must be flushed before the target stream is finished.
 */
#include "io/ZXMLText.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "io/ZStreamWriteBuffer.h"
#include "io/ZZlibStream.h"

// Errors raised here carry kZErrData, which LoadXMLCompressedOrPlain treats as a reason to try the
// plain reading, unlike kZErrExpansion.
void ThrowXMLFormatError(const ZString& message) {
    ZString text("Invalid file contents. ");
    text.Append(message);
    throw ZException(text, kZErrData);
}

namespace {

// Folds the ASCII letters alone, so 'Q' (81) becomes 'q' (113), while accented letters must match
// exactly whatever the locale.
ZChar FoldAZ(ZChar ch) {
    return ch >= 'A' && ch <= 'Z' ? (ZChar)(ch + 32) : ch;
}

} // namespace

// --- Tokenizer ---

ZXMLTokenizer::ZXMLTokenizer(ZTextReader& reader) : reader(reader), codec(reader.GetCodec()) {
    FillClassTable();
}

void ZXMLTokenizer::FillClassTable() {
    // Every code up to 32 separates words, control characters included. '?' stays a word
    // character, which is why "<?xml" later yields the name "?xml".
    for (int i = 0; i < 256; ++i)
        classes[i] = i <= 32 ? kSpace : kWord;
    // Must follow the loop above, which has just marked these six as word characters.
    for (char ch : {'<', '>', '"', '/', '!', '='})
        classes[(uint8_t)ch] = kSpecial;
}

// The line being tokenized is already decoded, so the new codec applies from the next line read.
void ZXMLTokenizer::SwitchEncoding(const ZString& encoding) {
    codec = &ZTextCodec::FindByName(encoding);
}

// Makes the next line current. The units pointer leads into either wide or line, so it holds only
// until the next call, and callers must copy what they want to keep.
bool ZXMLTokenizer::NextLine() {
    // Lines of plain ASCII that lie whole in the read buffer are widened
    // here; everything else goes through the codec, which gives the same
    // characters for such lines.
    if (codec == &ZTextCodec::Utf8()) {
        // The second pass runs only after TryEnsureBytes has succeeded, and buffer, position and
        // fill are fetched anew because that call can change them.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const uint8_t* bytes = reader.buffer.Data();
            int64_t from = reader.readPosition, fill = reader.fill;
            int64_t i = from;
            // A zero byte stops the scan too and is then consumed as a line end, just like '\n'.
            while (i < fill && bytes[i] < 0x80 && bytes[i] != '\n' && bytes[i] != 0)
                ++i;
            if (i < fill) {
                // readPosition has not moved yet, so the codec reads this line again from its
                // first byte.
                if (bytes[i] >= 0x80) break;
                wide.resize((size_t)(i - from));
                ZChar* out = wide.data();
                int32_t n = 0;
                // Drops each '\r', not just a final one. For "ab\r\n" read from 0, i stops at 3, n
                // becomes 2 and the next line starts at 4.
                for (int64_t k = from; k < i; ++k)
                    if (bytes[k] != '\r') out[n++] = bytes[k];
                reader.readPosition = i + 1;
                units = out;
                length = n;
                position = 0;
                return true;
            }
            // The line runs past the buffered bytes: gather the rest of it
            // when the buffer has room, else let the codec read it.
            int64_t rest = fill - from;
            // Asks for at least one byte more than the line has so far. A last line without '\n'
            // cannot get it and is left to the codec.
            if (attempt > 0 || rest >= reader.buffer.Size() || !reader.TryEnsureBytes(rest + 1)) break;
        }
    }
    if (!codec->ReadLine(reader, line)) {
        // Emptying the cursor keeps later position checks from reaching units of the line before.
        units = nullptr;
        length = 0;
        position = 0;
        return false;
    }
    // Narrow strings have no ZChar array to point at, so they are widened first; a wide line is
    // used in place and must stay untouched meanwhile.
    units = line.Ref().narrow ? nullptr : line.Units();
    if (line.Ref().narrow && line.Length() > 0) {
        wide.assign(line.Length(), 0);
        for (int32_t k = 0; k < line.Length(); ++k)
            wide[(size_t)k] = line.CharAt(k);
        units = wide.data();
    }
    length = line.Length();
    position = 0;
    return true;
}

// Passes over empty lines until a unit is available. Once ended is set it stays set, and no
// further line is requested.
bool ZXMLTokenizer::HasMore() {
    while (position >= length) {
        if (ended || !NextLine()) {
            ended = true;
            units = nullptr;
            length = 0;
            position = 0;
            return false;
        }
        haveLine = true;
    }
    return true;
}

bool ZXMLTokenizer::SkipSpaces() {
    while (HasMore()) {
        while (position < length) {
            if (!IsSpace(units[position])) return true;
            ++position;
        }
    }
    return false;
}

// Gives a word, or a single special character that is left unconsumed for ReadSpecial. A word
// never crosses a line end. From `name="x"` it returns "name" and leaves the cursor on '='.
ZString ZXMLTokenizer::ReadToken() {
    if (!SkipSpaces()) return ZString();
    if (IsSpecial(units[position])) return ZString::FromWideCount(units + position, 1);
    int32_t start = position;
    while (position < length && IsWord(units[position]))
        ++position;
    ZString token = ZString::FromWideCount(units + start, position - start);
    if (position < length && IsSpace(units[position])) ++position;
    return token;
}

// Returns 0 both at the end of input and before a word. The blanks are gone by then but the word
// is intact, so a caller can try this first and fall back to ReadToken.
ZChar ZXMLTokenizer::ReadSpecial() {
    if (!SkipSpaces()) return 0;
    ZChar ch = units[position];
    if (!IsSpecial(ch)) return 0;
    ++position;
    return ch;
}

ZChar ZXMLTokenizer::ReadNonSpace() {
    while (HasMore()) {
        ZChar ch = units[position++];
        if (ch > 32) return ch;
    }
    return 0;
}

// Gathers text into scratch and steps over the delimiter. With collapse, each run of blanks and
// line ends becomes one space: "a ", then " b<" on the next line, gives "a b" for '<'. Returns
// false if the input ends first, unless mustEnd makes that an error.
bool ZXMLTokenizer::Collect(ZChar delimiter, bool collapse, bool mustEnd) {
    scratch.clear();
    // A line end counts as a space, except before the first line.
    bool space = false;
    for (;;) {
        if (position >= length) {
            // Has to be read before HasMore, which sets haveLine; otherwise the very first line
            // would already count as following a line end.
            bool hadLine = haveLine;
            if (!HasMore()) {
                if (collapse && space) scratch.push_back(' ');
                if (mustEnd) ThrowNoDelimiter();
                return false;
            }
            if (hadLine && collapse) space = true;
        }
        // Without collapse, blanks are kept as they are and the parts of successive lines are
        // joined directly. The append happens per line because HasMore replaces units.
        if (!collapse) {
            int32_t start = position;
            while (position < length && units[position] != delimiter)
                ++position;
            scratch.append(units + start, units + position);
            if (position < length) {
                ++position;
                return true;
            }
            continue;
        }
        ZChar ch = units[position++];
        if (ch == delimiter) {
            // A blank just before the delimiter is still pending here and belongs to the text.
            if (space) scratch.push_back(' ');
            return true;
        }
        if (IsSpace(ch)) {
            space = true;
            continue;
        }
        if (space) {
            scratch.push_back(' ');
            space = false;
        }
        scratch.push_back(ch);
    }
}

// Running out of input is no error here: the text so far is returned, and the parser asks AtEnd to
// tell the cases apart.
ZString ZXMLTokenizer::ReadTextUntil(ZChar delimiter) {
    Collect(delimiter, true, false);
    return ZString::FromWideCount(scratch.data(), (int32_t)scratch.size());
}

// Unlike ReadTextUntil, throws when the delimiter never comes. If it is not on this line, position
// is still unmoved and Collect starts over from the same place.
ZString ZXMLTokenizer::ReadUntilChar(ZChar delimiter, bool collapse) {
    if (!collapse && position < length) {
        // Most quoted values end on their own line: take them in place.
        for (int32_t i = position; i < length; ++i)
            if (units[i] == delimiter) {
                ZString text = ZString::FromWideCount(units + position, i - position);
                position = i + 1;
                return text;
            }
    }
    Collect(delimiter, collapse, true);
    return ZString::FromWideCount(scratch.data(), (int32_t)scratch.size());
}

// Succeeds only if the closing quote is on this line with no '&' before it, as a reference would
// need decoding. On false the cursor has not moved, so the value can be read again another way.
bool ZXMLTokenizer::TryReadPlainQuoted(ZSmallString& value) {
    for (int32_t i = position; i < length; ++i) {
        ZChar ch = units[i];
        if (ch == '&') return false;
        if (ch == '"') {
            value.AssignWideCount(units + position, i - position);
            position = i + 1;
            return true;
        }
    }
    return false;
}

// Reads word by word and joins the words with single spaces. The terminator is sought inside one
// word, ignoring ASCII case, so it must not contain a blank. With "]]>", the input "a  b]]> c"
// gives "a b" and leaves the cursor after '>'.
ZString ZXMLTokenizer::ReadUntilText(const ZString& terminator) {
    scratch.clear();
    int32_t n = terminator.Length();
    for (;;) {
        if (!SkipSpaces()) ThrowNoDelimiter();
        int32_t start = position;
        while (position < length && !IsSpace(units[position]))
            ++position;
        int32_t end = position;
        int32_t hit = -1;
        // The bound i + n <= end keeps the comparison within the word. An empty terminator never
        // hits, so the reading then runs to the end and throws.
        for (int32_t i = start; n > 0 && i + n <= end && hit < 0; ++i) {
            int32_t k = 0;
            while (k < n && FoldAZ(units[i + k]) == FoldAZ(terminator.CharAt(k)))
                ++k;
            if (k == n) hit = i;
        }
        int32_t stop = hit >= 0 ? hit : end;
        // A terminator that starts its word adds nothing, so "a ]]>" gives "a" without a trailing
        // space.
        if (stop > start) {
            if (!scratch.empty()) scratch.push_back(' ');
            scratch.append(units + start, units + stop);
        }
        if (hit >= 0) {
            position = hit + n;
            return ZString::FromWideCount(scratch.data(), (int32_t)scratch.size());
        }
    }
}

void ZXMLTokenizer::ThrowNoDelimiter() {
    ended = true;
    ThrowXMLFormatError(ZString("No ending delimiter found."));
}

// --- Entities ---

const ZXMLEntities::Entity ZXMLEntities::kEntities[kCount] = {
    {'&', "amp"}, {'<', "lt"}, {'>', "gt"}, {'\'', "apos"}, {'"', "quot"}, {'\n', "#10"},
};

const ZXMLEntities& ZXMLEntities::Shared() {
    static const ZXMLEntities shared;
    return shared;
}

// Stores the table index plus one, leaving 0 to mean "write as is"; '&' at index 0 is therefore
// stored as 1.
void ZXMLEntities::BuildLookup() {
    std::memset(needsEscape, 0, sizeof needsEscape);
    for (int32_t i = 0; i < kCount; ++i)
        needsEscape[kEntities[i].character] = (uint8_t)(i + 1);
    lookupBuilt = true;
}

namespace {

void AppendReference(ZString& out, const ZXMLEntities::Entity& e) {
    out.AppendChar('&');
    out.AppendNarrow(e.name, (int32_t)std::strlen(e.name));
    out.AppendChar(';');
}

} // namespace

ZString ZXMLEntities::Escape(const ZString& text) const {
    if (!lookupBuilt) {
        // One replacement pass per entity, which is correct only because '&' comes first in
        // kEntities. If '<' came before it, "<" would become "&lt;" and then "&amp;lt;".
        ZString out = text;
        for (const Entity& e : kEntities) {
            ZString reference("&");
            reference.AppendNarrow(e.name, (int32_t)std::strlen(e.name));
            reference.AppendChar(';');
            out.ReplaceCharByText(e.character, reference);
        }
        return out;
    }
    int32_t n = text.Length();
    int32_t first = 0;
    // Looks for the first character to escape, so that text without any is returned as it came
    // instead of being rebuilt.
    while (first < n) {
        ZChar ch = text.CharAt(first);
        if (ch < 256 && needsEscape[ch]) break;
        ++first;
    }
    if (first == n) return text;
    ZString out = text.Left(first);
    for (int32_t i = first; i < n; ++i) {
        ZChar ch = text.CharAt(i);
        if (ch < 256 && needsEscape[ch])
            AppendReference(out, kEntities[needsEscape[ch] - 1]);
        else
            out.AppendChar(ch);
    }
    return out;
}

// Answers true when no table is built, which merely sends the caller through Escape.
bool ZXMLEntities::NeedsEscape(const ZTextRef& text) const {
    if (!lookupBuilt) return true;
    if (text.narrow) {
        // Unsigned bytes are needed for the index: as signed chars, values from 128 up would index
        // before the table.
        const uint8_t* bytes = (const uint8_t*)text.Bytes();
        for (int32_t i = 0; i < text.length; ++i)
            if (needsEscape[bytes[i]]) return true;
        return false;
    }
    const ZChar* units = text.Units();
    for (int32_t i = 0; i < text.length; ++i)
        if (units[i] < 256 && needsEscape[units[i]]) return true;
    return false;
}

ZString ZXMLEntities::Unescape(const ZString& text) {
    return DecodeEntityReferences(text);
}

ZString EscapeXMLText(const ZString& text) {
    return ZXMLEntities::Shared().Escape(text);
}

// --- Parser ---

namespace {

[[noreturn]] void ThrowFormatted(const char* format, const ZString& argument) {
    ThrowXMLFormatError(ZFormatter(ZString::FromNarrow(format)).Arg(argument).ToString());
}

[[noreturn]] void ThrowFormatted(const char* format, ZChar argument) {
    ThrowXMLFormatError(ZFormatter(ZString::FromNarrow(format)).Arg(argument).ToString());
}

} // namespace

// Each round reads text up to a '<' and then one piece of markup. Returns true once the receiver
// stops it on an element, or when the input ends after at least one '<'; false means that no
// markup was seen.
bool ZXMLParser::Parse(ZXMLParserCallbacks& receiver, ZXMLTokenizer& tokenizer) {
    tokenizer.FillClassTable();
    bool sawMarkup = false;
    ZXMLAttributeList pending;
    for (;;) {
        // References are decoded only after the cut at '<', so "&lt;" in the text cannot open a
        // tag.
        ZString text = ZXMLEntities::Unescape(tokenizer.ReadTextUntil('<'));
        if (!text.IsEmpty()) {
            if (receiver.OnText(text) || tokenizer.AtEnd()) return sawMarkup;
        } else if (tokenizer.AtEnd()) {
            return sawMarkup;
        }
        sawMarkup = true;

        ZChar special = tokenizer.ReadSpecial();
        if (special == '/') {
            ZString name = tokenizer.ReadToken();
            if (tokenizer.ReadSpecial() != '>') ThrowFormatted("Invalid closing element syntax. '{0}'", name);
            pending.Clear(false);
            if (receiver.OnElement(name, pending, true)) return true;
            continue;
        }
        // Of these forms only CDATA reaches the receiver. Its content is not unescaped, but its
        // blanks are collapsed by ReadUntilText. Other bracketed sections and comments are dropped
        // up to their terminators, other declarations up to the first '>'.
        if (special == '!') {
            ZChar kind = tokenizer.ReadNonSpace();
            if (kind == '[') {
                ZString keyword = tokenizer.ReadTextUntil('[');
                ZString content = tokenizer.ReadUntilText(ZString("]]>"));
                if (keyword.Length() == 5 && keyword.CompareNoCase(ZString("CDATA")) == 0) {
                    content = content.Trimmed();
                    if (!content.IsEmpty()) receiver.OnText(content);
                }
            } else if (kind == '-') {
                tokenizer.ReadUntilText(ZString("-->"));
            } else {
                tokenizer.ReadUntilChar('>', true);
            }
            continue;
        }
        // Any other special character after '<' is skipped, and reading resumes as text behind it.
        // Zero means that a word follows, which is the element name.
        if (special != 0) continue;

        ZString name = tokenizer.ReadToken();
        if (name.IsEmpty()) ThrowFormatted("No element name found. '{0}'", ZChar(' '));
        bool closed = false;
        ZChar after;
        // Each round takes name, '=' and value, until a special character stands where a name
        // would.
        for (;;) {
            after = tokenizer.ReadSpecial();
            if (after != 0) break;
            ZString attributeName = tokenizer.ReadToken();
            // The "?>" of a declaration arrives as the word "?" followed by '>'. Setting closed
            // bypasses the checks for '/' and '>' below.
            if (attributeName.Length() == 1 && attributeName.CharAt(0) == '?') {
                ZChar ch = tokenizer.ReadSpecial();
                if (ch != '>') ThrowFormatted("Invalid special element sequence. '{0}'", ch);
                closed = true;
                break;
            }
            ZChar equals = tokenizer.ReadSpecial();
            if (equals != '=')
                ThrowFormatted("Invalid character found where attribute was expected. '{0}'", equals);
            // For an unquoted value such as a=5, ReadSpecial returns 0 and leaves the 5 for
            // ReadToken.
            ZString attributeValue =
                tokenizer.ReadSpecial() == '"' ? tokenizer.ReadUntilChar('"', false) : tokenizer.ReadToken();
            pending.Add(ZHashedName(attributeName), ZVariant(ZXMLEntities::Unescape(attributeValue)));
        }
        pending.DropRepeatedNames();
        if (!closed) {
            // An empty element is reported twice, as start here and as end by the common call
            // below, so the receiver sees the same pair for <a/> as for <a></a>.
            if (after == '/') {
                ZChar ch = tokenizer.ReadSpecial();
                if (ch != '>') ThrowFormatted("Invalid element finishing sequence. '{0}'", ch);
                if (receiver.OnElement(name, pending, false)) return true;
                closed = true;
            } else if (after != '>') {
                ThrowFormatted("Special character found where attribute was expected. '{0}'", after);
            }
        }
        // Names starting with '?' skip the common call below. The first attribute called encoding,
        // in any case, selects the codec for the following lines.
        if (name.CharAt(0) == '?') {
            for (ZXMLAttribute* node = pending.first; node; node = node->next)
                if (node->name.name.Length() == 8 &&
                    node->name.name.CompareNoCase(ZString("encoding")) == 0) {
                    tokenizer.SwitchEncoding(node->value.ToString());
                    break;
                }
        } else if (receiver.OnElement(name, pending, closed)) {
            return true;
        }
        pending.Clear(false);
    }
}

// --- Tree builder ---

bool ZXMLTreeBuilder::OnElement(const ZString& name, ZXMLAttributeList& attributes, bool isEnd) {
    if (!isEnd) {
        if (!current) {
            root.name = name;
            current = &root;
        } else {
            // Bounds the depth of a loaded tree, and with it the recursion of functions that walk
            // it, such as WriteIndented and WriteCompact.
            if (depth >= kMaxDepth) ThrowXMLFormatError(ZString("Elements are nested too deeply."));
            current = current->AddSubItem(name);
            ++depth;
        }
        // The end branch never reads the attributes, so the second call for <a/> works whatever
        // the move has left in the list.
        attributes.MoveTo(current->attributes);
        return false;
    }
    // Names match regardless of case, so <Item> may be closed by </ITEM>.
    if (!current || current->name.Length() != name.Length() || current->name.CompareNoCase(name) != 0)
        ThrowXMLFormatError(ZString("Invalid closing element name."));
    // The loaded item may sit inside a larger tree: its own end stops the parse.
    if (current == &root) return true;
    current = current->parent;
    --depth;
    return false;
}

// Blank text, such as the indentation between tags, is ignored even outside the root. Pieces split
// by children or CDATA are joined with one space: <a>x<b/>y</a> gives the value "x y".
bool ZXMLTreeBuilder::OnText(const ZString& text) {
    ZString piece = text.Trimmed();
    if (piece.IsEmpty()) return false;
    if (!current)
        throw ZException(ZFormatter(ZString("Text outside of any element. '{0}'")).Arg(piece.Left(32)));
    ZVariant& value = current->value;
    if (value.IsEmpty()) {
        value.SetText(piece);
    } else {
        value.AppendText(ZTextRef(" "));
        value.AppendText(piece);
    }
    return false;
}

// --- Loading ---

void ZXMLItem::LoadXML(ZStream& stream) {
    Clear();
    ZTextReader reader(&stream, ZString("utf-8"), 1024);
    ZXMLTokenizer tokenizer(reader);
    ZXMLTreeBuilder builder(*this);
    if (!ZXMLParser::Parse(builder, tokenizer)) throw ZException(ZString("Error parsing a XML file."));
    // A document with only a declaration or comments counts as markup for Parse, yet names no
    // element.
    if (name.IsEmpty()) throw ZException(ZString("The XML does not contain any elements."));
}

void ZXMLItem::LoadXMLCompressedOrPlain(ZStream& stream) {
    LoadXMLCompressedOrPlain(stream, kZMaxExpandedSize);
}

// Tries the stream as compressed data first. Any ZException but the expansion limit, even a format
// error in the inflated text, leads to a second reading as plain XML, whose own exception is the
// one the caller then sees.
void ZXMLItem::LoadXMLCompressedOrPlain(ZStream& stream, int64_t expansionLimit) {
    int64_t start = 0;
    try {
        // A stream that cannot tell its position is taken to start at 0.
        start = stream.GetPosition();
    } catch (const ZException&) {
        start = 0;
    }
    try {
        ZZlibStream inflating(&stream, false, 100);
        inflating.SetExpansionLimit(expansionLimit);
        LoadXML(inflating);
        return;
    } catch (const ZException& e) {
        // Past the ceiling the document is refused, not read another way.
        if (e.GetCode() == kZErrExpansion) throw;
    }
    // The inflating stream is already destroyed by now, and the seek takes back what it read.
    // LoadXML clears the item again, so nothing of the first try remains.
    stream.Seek(start, kZSeekStart);
    LoadXML(stream);
}

// --- Writing ---

namespace {

// UTF-8 output through a write buffer; ASCII goes straight in.
class XMLOutput {
public:
    explicit XMLOutput(ZStream* target) : buffer(target, 1024) {}

    void Raw(const char* bytes, int64_t n) { buffer.Write(bytes, n); }
    void Byte(char ch) { buffer.WriteByte((uint8_t)ch); }
    void Tabs(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            buffer.WriteByte('\t');
    }
    // Writes the characters from `from` up to but not including `to`. Direct access to bytes and
    // units stays below limit; positions beyond it are read one by one through At.
    void Text(const ZTextRef& text, int32_t from, int32_t to) {
        const int32_t limit = std::min(to, text.length);
        for (int32_t i = from; i < to; ++i) {
            ZChar ch = text.At(i);
            if (ch < 0x80 && i >= limit) {
                buffer.WriteByte((uint8_t)ch);
                continue;
            }
            if (ch < 0x80) {
                // A run of ASCII, nearly all a document holds, a piece at a time.
                int32_t end = i + 1;
                if (text.narrow) {
                    const char* bytes = text.Bytes();
                    // The mask holds the top bit of each of the 16 bytes, so nonzero means that a
                    // non-ASCII byte is among them, and the loop below finds where. With i = 0 and
                    // limit 40, blocks start at 1 and 17, and bytes 33 to 39 are left to that
                    // loop.
                    for (; end + 16 <= limit; end += 16)
                        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + end))))
                            break;
                    while (end < limit && (uint8_t)bytes[end] < 0x80)
                        ++end;
                    buffer.Write(bytes + i, end - i);
                } else {
                    const ZChar* units = text.Units();
                    while (end < limit && units[end] < 0x80)
                        ++end;
                    char piece[64];
                    // Wide units are narrowed through a fixed array: a run of 150 goes out as 64,
                    // 64 and 22.
                    for (int32_t at = i; at < end;) {
                        const int32_t n = std::min<int32_t>(end - at, (int32_t)sizeof piece);
                        for (int32_t k = 0; k < n; ++k)
                            piece[k] = (char)units[at + k];
                        buffer.Write(piece, n);
                        at += n;
                    }
                }
                // One less than end, because the for loop adds one before the next round.
                i = end - 1;
                continue;
            }
            // Runs of other characters go through the shared encoder, which
            // pairs surrogates and drops unpaired ones.
            int32_t end = i;
            // Both halves of a surrogate pair are above 0x80, so taking the whole run keeps them
            // in the same Encode call.
            while (end < to && text.At(end) >= 0x80)
                ++end;
            ZBuffer bytes = text.narrow ? ZUtf8Codec::Encode(ZTextRef(text.Bytes() + i, end - i), false)
                                        : ZUtf8Codec::Encode(ZTextRef(text.Units() + i, end - i), false);
            buffer.Write(bytes.Data(), bytes.Size());
            i = end - 1;
        }
    }
    void Text(const ZString& text) { Text(text.Ref(), 0, text.Length()); }
    void Flush() { buffer.Flush(); }

private:
    ZStreamWriteBuffer buffer;
};

constexpr int32_t kMaxIndent = 32;
constexpr int32_t kWrapColumn = 60;

// An attribute's value as Escape(ToString()) gives it; integers and texts
// with nothing to escape go straight in, without the two copies.
void Value(const ZVariant& value, XMLOutput& out, const ZXMLEntities& entities) {
    switch (value.GetType()) {
    case ZVariant::kInt64:
    case ZVariant::kInt32:
    case ZVariant::kInt16:
    case ZVariant::kInt8: {
        const int64_t v = value.ToInt64();
        // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude
        // 2^63 has no positive signed form.
        uint64_t magnitude = v < 0 ? uint64_t(0) - (uint64_t)v : (uint64_t)v;
        char digits[24];
        int32_t at = (int32_t)sizeof digits;
        // Digits are filled in from the end: 407 stores '7', '0', '4' backwards and writes the
        // last three bytes. The do loop makes zero come out as "0". At most 19 digits and a sign
        // are needed.
        do {
            digits[--at] = (char)('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (v < 0) digits[--at] = '-';
        out.Raw(digits + at, (int64_t)sizeof digits - at);
        return;
    }
    case ZVariant::kText: {
        const ZTextRef text = value.GetText().Ref();
        if (!entities.NeedsEscape(text)) {
            out.Text(text, 0, text.length);
            return;
        }
        break;
    }
    default:
        break;
    }
    out.Text(entities.Escape(value.ToString()));
}

// Leaves the tag open, since the caller decides between ">" and "/>" from the item's content.
void WriteStartTag(const ZXMLItem& item, XMLOutput& out, const ZXMLEntities& entities) {
    out.Byte('<');
    out.Text(item.name);
    for (ZXMLAttribute* node = item.attributes.first; node; node = node->next) {
        out.Byte(' ');
        out.Text(node->name.name.Ref(), 0, node->name.name.Length());
        out.Raw("=\"", 2);
        Value(node->value, out, entities);
        out.Byte('"');
    }
}

// Puts the value on lines of its own, so value x in item a becomes "<a>", a tabbed "x" and "</a>".
// Loading trims and collapses this added white space.
void WriteIndented(const ZXMLItem& item, XMLOutput& out, const ZXMLEntities& entities, int32_t depth) {
    out.Tabs(depth);
    WriteStartTag(item, out, entities);
    bool hasValue = !item.value.IsEmpty();
    if (!item.subItems.first && !hasValue) {
        out.Raw("/>\n", 3);
        return;
    }
    out.Raw(">\n", 2);
    if (hasValue) {
        ZString text = entities.Escape(item.value.ToString());
        ZTextRef ref = text.Ref();
        int32_t n = text.Length();
        // Long values are cut at the first blank from column 60 on.
        for (int32_t from = 0;;) {
            int32_t cut = -1;
            for (int32_t i = from + kWrapColumn; i < n; ++i)
                if (ref.At(i) == ' ') {
                    cut = i;
                    break;
                }
            out.Tabs(depth + 1);
            out.Text(ref, from, cut < 0 ? n : cut);
            out.Byte('\n');
            if (cut < 0) break;
            from = cut + 1;
        }
    }
    // Only the indentation is capped: deeper items are still written, with no more tabs than their
    // parents at the cap.
    int32_t childDepth = depth + 1 < kMaxIndent ? depth + 1 : kMaxIndent;
    for (ZXMLItem* child = item.subItems.first; child; child = child->next)
        WriteIndented(*child, out, entities, childDepth);
    out.Tabs(depth);
    out.Raw("</", 2);
    out.Text(item.name);
    out.Raw(">\n", 2);
}

// Adds no white space around values. Only depths 0 and 1 end with a line break, so a root a with
// children b and c gives "<a><b/>", "<c/>" and "</a>" on three lines.
void WriteCompact(const ZXMLItem& item, XMLOutput& out, const ZXMLEntities& entities, int32_t depth) {
    if (item.name.IsEmpty()) throw ZException(ZString("XML entity cannot have empty name."));
    WriteStartTag(item, out, entities);
    bool hasValue = !item.value.IsEmpty();
    if (item.subItems.first || hasValue) {
        out.Byte('>');
        if (hasValue) out.Text(entities.Escape(item.value.ToString()));
        for (ZXMLItem* child = item.subItems.first; child; child = child->next)
            WriteCompact(*child, out, entities, depth + 1);
        out.Raw("</", 2);
        out.Text(item.name);
        out.Byte('>');
    } else {
        out.Raw("/>", 2);
    }
    if (depth <= 1) out.Byte('\n');
}

void WriteDocument(const ZXMLItem& item, ZStream& stream, bool compact) {
    XMLOutput out(&stream);
    static const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // The size less one leaves out the terminating zero. The declaration has a line of its own, so
    // on loading its encoding is in force before the root element's line is read.
    out.Raw(kDeclaration, (int64_t)sizeof kDeclaration - 1);
    ZXMLEntities entities;
    // Without the table, NeedsEscape would answer true for every text and each would take the
    // slower route through Escape.
    entities.BuildLookup();
    if (compact)
        WriteCompact(item, out, entities, 0);
    else
        WriteIndented(item, out, entities, 0);
    out.Flush();
}

} // namespace

// Compressed output uses the compact form whatever the compact argument says.
void ZXMLItem::SaveXML(ZStream& stream, bool compress, bool compact) const {
    if (!compress) {
        WriteDocument(*this, stream, compact);
        return;
    }
    ZZlibStream deflating(&stream, true, 100);
    WriteDocument(*this, deflating, true);
    // WriteDocument has flushed its buffer by now, so the deflating stream has received the whole
    // document before it is finished and then closed.
    deflating.Finish();
    deflating.Close();
}
