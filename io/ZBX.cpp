#include "io/ZBX.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "io/ZFileStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZStreamWriteBuffer.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"

namespace {

// Written while the global settings load, read by every save.
std::atomic<bool> zbxDisabled{false};

[[noreturn]] void ThrowZBX(const char* message) {
    throw ZException(ZString::FromNarrow(message));
}

[[noreturn]] void ThrowRange() {
    ThrowZBX("Data range not available.");
}

template <class T> void Put(ZStreamWriteBuffer& out, T v) {
    out.Write(&v, (int64_t)sizeof v);
}

template <class T> T Get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Values are stored in UTF-8 that the reader gives back unchanged: every
// code point in its standard form (the private ones that the general encoder
// writes as single raw bytes included), a lone surrogate as U+FFFD.
ZBuffer EncodeValueUtf8(const ZTextRef& text) {
    ZBuffer out((int64_t)text.length * 3);
    uint8_t* d = out.Data();
    int64_t w = 0;
    for (int32_t i = 0; i < text.length; ++i) {
        uint32_t c = text.At(i);
        if (c >= 0xD800 && c <= 0xDFFF) {
            const uint32_t low = text.At(i + 1);
            if (c <= 0xDBFF && i + 1 < text.length && low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        if (c < 0x80) {
            d[w++] = (uint8_t)c;
        } else if (c < 0x800) {
            d[w++] = (uint8_t)(0xC0 | (c >> 6));
            d[w++] = (uint8_t)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            d[w++] = (uint8_t)(0xE0 | (c >> 12));
            d[w++] = (uint8_t)(0x80 | ((c >> 6) & 0x3F));
            d[w++] = (uint8_t)(0x80 | (c & 0x3F));
        } else {
            d[w++] = (uint8_t)(0xF0 | (c >> 18));
            d[w++] = (uint8_t)(0x80 | ((c >> 12) & 0x3F));
            d[w++] = (uint8_t)(0x80 | ((c >> 6) & 0x3F));
            d[w++] = (uint8_t)(0x80 | (c & 0x3F));
        }
    }
    out.Resize(w);
    return out;
}

// True when the count fits between position and the end of the data.
bool InRange(const ZBuffer& buffer, int64_t position, int64_t count) {
    return position >= 0 && count >= 0 && position <= buffer.Size() && count <= buffer.Size() - position;
}

} // namespace

void SetDisableZBX(bool disable) {
    zbxDisabled.store(disable, std::memory_order_relaxed);
}

bool IsZBXDisabled() {
    return zbxDisabled.load(std::memory_order_relaxed);
}

// --- Values ---

void WriteVariantZBX(const ZVariant& value, ZStreamWriteBuffer& out) {
    switch (value.GetType()) {
    case ZVariant::kInt64:
    case ZVariant::kInt32:
    case ZVariant::kInt16:
    case ZVariant::kInt8: {
        int64_t v = value.ToInt64();
        if (v >= -128 && v <= 127) {
            out.WriteByte('1');
            Put(out, (int8_t)v);
        } else if (v >= -32768 && v <= 32767) {
            out.WriteByte('2');
            Put(out, (int16_t)v);
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            out.WriteByte('4');
            Put(out, (int32_t)v);
        } else {
            out.WriteByte('8');
            Put(out, v);
        }
        return;
    }
    case ZVariant::kFloat:
        out.WriteByte('f');
        Put(out, value.ToFloat());
        return;
    case ZVariant::kDouble:
        out.WriteByte('d');
        Put(out, value.ToDouble());
        return;
    case ZVariant::kText: {
        ZTextRef text = value.GetText().Ref();
        // The zero-terminated form holds Latin-1 without U+0000; any other
        // text goes length-prefixed.
        bool narrow = true;
        for (int32_t i = 0; i < text.length && narrow; ++i)
            narrow = text.At(i) != 0 && text.At(i) < 256;
        if (narrow) {
            out.WriteByte('s');
            if (text.narrow) {
                out.Write(text.Bytes(), text.length);
            } else {
                for (int32_t i = 0; i < text.length; ++i)
                    out.WriteByte((uint8_t)text.At(i));
            }
            out.WriteByte(0);
        } else {
            ZBuffer bytes = EncodeValueUtf8(text);
            out.WriteByte('u');
            Put(out, (int32_t)bytes.Size());
            out.Write(bytes.Data(), bytes.Size());
        }
        return;
    }
    case ZVariant::kBuffer: {
        const ZBuffer* bytes = value.GetBuffer();
        int64_t size = bytes ? bytes->Size() : 0;
        bool compressed = value.IsCompressed();
        if (size <= INT32_MAX) {
            out.WriteByte(compressed ? 'z' : 'b');
            Put(out, (int32_t)size);
        } else {
            out.WriteByte(compressed ? 'Z' : 'B');
            Put(out, size);
        }
        if (size > 0) out.Write(bytes->Data(), size);
        return;
    }
    default:
        out.WriteByte(0x21);
        return;
    }
}

int64_t ReadVariantZBX(ZVariant& value, const ZBuffer& buffer, int64_t position) {
    if (!InRange(buffer, position, 1)) ThrowRange();
    const uint8_t* data = buffer.Data();
    uint8_t letter = data[position++];
    auto fixed = [&](int64_t width) {
        if (!InRange(buffer, position, width)) ThrowRange();
        const uint8_t* p = data + position;
        position += width;
        return p;
    };
    switch (letter) {
    case '1':
        value.SetInt8(Get<int8_t>(fixed(1)));
        return position;
    case '2':
        value.SetInt16(Get<int16_t>(fixed(2)));
        return position;
    case '4':
        value.SetInt32(Get<int32_t>(fixed(4)));
        return position;
    case '8':
        value.SetInt64(Get<int64_t>(fixed(8)));
        return position;
    case 'f':
        value.SetFloat(Get<float>(fixed(4)));
        return position;
    case 'd':
        value.SetDouble(Get<double>(fixed(8)));
        return position;
    case 's': {
        const void* zero = position < buffer.Size()
                               ? std::memchr(data + position, 0, (size_t)(buffer.Size() - position))
                               : nullptr;
        if (!zero) ThrowRange();
        int64_t n = (const uint8_t*)zero - (data + position);
        if (n > INT32_MAX) ThrowRange();
        ZSmallString text;
        text.AppendNarrow((const char*)data + position, (int32_t)n);
        value.SetText(std::move(text));
        return position + n + 1;
    }
    case 'u': {
        int64_t n = Get<int32_t>(fixed(4));
        if (!InRange(buffer, position, n)) ThrowRange();
        // Every byte counts, a zero too; a malformed or overlong sequence is
        // U+FFFD, so no text decodes to what the writer would store otherwise.
        value.SetText(ZString::FromUTF8(std::string_view((const char*)data + position, (size_t)n)));
        return position + n;
    }
    case 'b':
    case 'z':
    case 'B':
    case 'Z': {
        bool wide = letter == 'B' || letter == 'Z';
        int64_t n = wide ? Get<int64_t>(fixed(8)) : Get<int32_t>(fixed(4));
        if (!InRange(buffer, position, n)) ThrowRange();
        value.SetBufferRecord(std::make_unique<ZBuffer>(data + position, n), letter == 'z' || letter == 'Z');
        return position + n;
    }
    default:
        ThrowZBX("Unknown variant type.");
    }
}

// --- Writing ---

namespace {

void WriteName(ZStreamWriteBuffer& out, const ZTextRef& name, bool attribute) {
    if (name.narrow) {
        out.Write(name.Bytes(), name.length);
    } else if (attribute) {
        for (int32_t i = 0; i < name.length; ++i) {
            ZChar ch = name.At(i);
            out.WriteByte((uint8_t)(ch < 256 ? ch : RemoveDiacritic(ch)));
        }
    } else {
        bool ascii = true;
        for (int32_t i = 0; i < name.length && ascii; ++i)
            ascii = name.At(i) < 0x80;
        if (ascii) {
            for (int32_t i = 0; i < name.length; ++i)
                out.WriteByte((uint8_t)name.At(i));
        } else {
            ZBuffer bytes = ZUtf8Codec::Encode(name, false);
            out.Write(bytes.Data(), bytes.Size());
        }
    }
    out.WriteByte(0);
}

void FetchRecord(const void* record, size_t size) {
    for (size_t at = 0; at < size; at += 64)
        __builtin_prefetch((const char*)record + at);
}

void WriteCommands(const ZXMLItem& item, ZStreamWriteBuffer& out, int32_t depth) {
    out.WriteByte('X');
    WriteName(out, item.name.Ref(), false);
    for (ZXMLAttribute* node = item.attributes.first; node; node = node->next) {
        out.WriteByte('A');
        WriteName(out, node->name.name.Ref(), true);
        WriteVariantZBX(node->value, out);
    }
    if (!item.value.IsEmpty()) {
        out.WriteByte('V');
        WriteVariantZBX(item.value, out);
    }
    for (ZXMLItem* child = item.subItems.first; child; child = child->next) {
        // Items, attribute nodes and values lie spread over memory: while one
        // sibling is written, the item after the next one is fetched, the
        // first attribute and value record of the next one (fetched a step
        // before), and this one's value bytes.
        if (ZXMLItem* following = child->next) {
            if (following->next) FetchRecord(following->next, sizeof(ZXMLItem));
            if (following->attributes.first) FetchRecord(following->attributes.first, sizeof(ZXMLAttribute));
            if (const ZBuffer* record = following->value.GetBuffer()) FetchRecord(record, sizeof(ZBuffer));
        }
        if (const ZBuffer* record = child->value.GetBuffer())
            FetchRecord(record->Data(), (size_t)std::min<int64_t>(record->Size(), 256));
        WriteCommands(*child, out, depth + 1);
    }
    out.WriteByte(depth == 0 ? '~' : '/');
}

void WriteZBXDocument(const ZXMLItem& item, ZStream& stream, int64_t bufferSize) {
    ZStreamWriteBuffer out(&stream, bufferSize);
    out.Write(kZBXMagic, 4);
    WriteCommands(item, out, 0);
    out.Flush();
}

// A file is written in large pieces: each piece is a call into the C library.
constexpr int64_t kZBXFileBuffer = 64 * 1024;

void WriteZBX(const ZXMLItem& item, ZStream& stream, bool compress, int64_t bufferSize) {
    if (!compress) {
        WriteZBXDocument(item, stream, bufferSize);
        return;
    }
    ZZlibStream deflating(&stream, true, 100);
    WriteZBXDocument(item, deflating, bufferSize);
    deflating.Finish();
    deflating.Close();
}

} // namespace

void ZXMLItem::SaveZBX(ZStream& stream, bool compress) const {
    if (IsZBXDisabled()) {
        SaveXML(stream, compress, false);
        return;
    }
    WriteZBX(*this, stream, compress, 1024);
}

ZString ZXMLItem::ToBase64Text() const {
    ZMemoryStream memory;
    SaveZBX(memory, true);
    return ZStream::ReadAsBase64(memory, true, true);
}

// --- Reading ---

namespace {

// The bytes of a name up to its zero; the position moves past the zero.
struct NameBytes {
    const uint8_t* bytes;
    int32_t length;
};

NameBytes ReadNameBytes(const ZBuffer& buffer, int64_t& position) {
    const uint8_t* data = buffer.Data();
    int64_t size = buffer.Size();
    const void* zero = position < size ? std::memchr(data + position, 0, (size_t)(size - position)) : nullptr;
    if (!zero) ThrowRange();
    int64_t n = (const uint8_t*)zero - (data + position);
    if (n > INT32_MAX) ThrowRange();
    NameBytes name{data + position, (int32_t)n};
    position += n + 1;
    return name;
}

// Documents repeat a few names many times: each distinct name is widened
// (and, for attributes, hashed) once per parse. Direct-mapped by a hash of
// the bytes, which stay in the buffer for the whole parse.
template <class Name> class NameCache {
public:
    template <class Make> const Name& Get(NameBytes key, Make make) {
        uint32_t h = 2166136261u;
        for (int32_t i = 0; i < key.length; ++i)
            h = (h ^ key.bytes[i]) * 16777619u;
        Slot& slot = slots[h & (kSlots - 1)];
        if (!slot.bytes || slot.length != key.length ||
            std::memcmp(slot.bytes, key.bytes, (size_t)key.length) != 0) {
            slot.name = make(key);
            slot.bytes = key.bytes;
            slot.length = key.length;
        }
        return slot.name;
    }

private:
    static constexpr int32_t kSlots = 64;
    struct Slot {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        Name name;
    };
    Slot slots[kSlots];
};

ZString Widen(NameBytes key) {
    return ZString::FromNarrowCount((const char*)key.bytes, key.length);
}

// Whole, shortest-form UTF-8 holding at least one multi-byte sequence.
bool IsMultiByteUtf8(NameBytes key) {
    bool multi = false;
    for (int32_t i = 0; i < key.length;) {
        const uint8_t b = key.bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int32_t more;
        uint32_t code;
        if (b >= 0xC2 && b <= 0xDF)
            more = 1, code = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            more = 2, code = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4)
            more = 3, code = b & 0x07;
        else
            return false;
        if (i + more >= key.length) return false;
        for (int32_t k = 1; k <= more; ++k) {
            const uint8_t c = key.bytes[i + k];
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        multi = true;
        i += more + 1;
    }
    return multi;
}

// The writer puts a non-ASCII element name down as UTF-8; reading it back as
// one character per byte would grow the name on every save. Bytes that are not
// UTF-8 (a name written as 8-bit bytes) stay one character each.
ZString ElementName(NameBytes key) {
    if (IsMultiByteUtf8(key))
        return ZString::FromUTF8(std::string_view((const char*)key.bytes, (size_t)key.length));
    return Widen(key);
}

// An attribute name loses every character up to code 32 when it holds a blank.
ZHashedName AttributeName(NameBytes key) {
    ZString name = Widen(key);
    if (name.FindChar(' ') >= 0) {
        ZString kept;
        for (int32_t i = 0; i < name.Length(); ++i)
            if (name.CharAt(i) > 32) kept.AppendChar(name.CharAt(i));
        name = kept;
    }
    return ZHashedName(name);
}

} // namespace

void ZXMLItem::ParseZBX(const ZBuffer& buffer, int64_t position) {
    const uint8_t* data = buffer.Data();
    auto elementNames = std::make_unique<NameCache<ZString>>();
    auto attributeNames = std::make_unique<NameCache<ZHashedName>>();
    ZXMLItem* current = nullptr;
    int32_t depth = 0;
    for (;;) {
        // Data that ends before "~" is a truncated document.
        if (position < 0 || position >= buffer.Size()) ThrowRange();
        uint8_t command = data[position++];
        switch (command) {
        case 'X': {
            const ZString& elementName = elementNames->Get(ReadNameBytes(buffer, position), ElementName);
            if (!current) {
                name = elementName;
                current = this;
            } else {
                if (depth >= kZBXMaxDepth) ThrowZBX("Incorrect ZBX command identifier.");
                current = current->AddSubItem(elementName);
                ++depth;
            }
            break;
        }
        case 'A': {
            if (!current) ThrowZBX("Incorrect ZBX command identifier.");
            const ZHashedName& attributeName =
                attributeNames->Get(ReadNameBytes(buffer, position), AttributeName);
            // The value is read straight into a new node.
            std::unique_ptr<ZXMLAttribute> node(new ZXMLAttribute());
            node->name = attributeName;
            position = ReadVariantZBX(node->value, buffer, position);
            current->attributes.Append(node.release());
            break;
        }
        case 'V':
            if (!current) ThrowZBX("Incorrect ZBX command identifier.");
            position = ReadVariantZBX(current->value, buffer, position);
            break;
        case '/':
            if (!current) ThrowZBX("Incorrect ZBX command identifier.");
            if (current == this) ThrowZBX("Incorrect ZBX ending.");
            // An element takes attributes until it ends.
            current->attributes.DropRepeatedNames();
            current = current->parent;
            --depth;
            break;
        case '~':
            if (!current) ThrowZBX("Incorrect ZBX command identifier.");
            if (current != this) ThrowZBX("Unexpected ZBX end.");
            attributes.DropRepeatedNames();
            return;
        default:
            ThrowZBX("Incorrect ZBX command identifier.");
        }
    }
}

void ZXMLItem::LoadZBXPlain(ZStream& stream) {
    Clear();
    uint8_t magic[4];
    int64_t got = 0;
    while (got < 4) {
        int64_t n = stream.Read(magic + got, 4 - got);
        if (n <= 0) break;
        got += n;
    }
    if (got < 4 || std::memcmp(magic, kZBXMagic, 4) != 0) ThrowZBX("Not an ZBX file.");
    ZBuffer view;
    // Memory is parsed where it lies; other streams are copied first, in
    // one allocation when their size is known.
    if (auto* source = dynamic_cast<ZMemoryStream*>(&stream)) {
        int64_t at = source->GetPosition();
        view.Borrow(source->Data() + at, source->Size() - at);
        source->Seek(0, kZSeekEnd);
        ParseZBX(view, 0);
        return;
    }
    ZMemoryStream memory;
    int64_t rest = 0;
    try {
        rest = stream.GetSize() - stream.GetPosition();
    } catch (const ZException&) {
        rest = 0;
    }
    if (rest > 0) memory.Reserve(rest);
    CopyStream(stream, memory);
    view.Borrow(memory.Data(), memory.Size());
    ParseZBX(view, 0);
}

namespace {

int64_t StartPosition(ZStream& stream) {
    try {
        return stream.GetPosition();
    } catch (const ZException&) {
        return 0;
    }
}

// A document that expands past the ceiling is refused outright: no other
// reading of it may hide that.
void RethrowExpansion(const ZException& e) {
    if (e.GetCode() == kZErrExpansion) throw e;
}

} // namespace

void ZXMLItem::LoadZBX(ZStream& stream) {
    LoadZBX(stream, kZMaxExpandedSize);
}

void ZXMLItem::LoadZBX(ZStream& stream, int64_t expansionLimit) {
    int64_t start = StartPosition(stream);
    try {
        ZZlibStream inflating(&stream, false, 100);
        inflating.SetExpansionLimit(expansionLimit);
        LoadZBXPlain(inflating);
        return;
    } catch (const ZException& e) {
        RethrowExpansion(e);
    }
    stream.Seek(start, kZSeekStart);
    LoadZBXPlain(stream);
}

void ZXMLItem::Load(ZStream& stream) {
    Load(stream, kZMaxExpandedSize);
}

void ZXMLItem::Load(ZStream& stream, int64_t expansionLimit) {
    int64_t start = StartPosition(stream);
    try {
        LoadZBX(stream, expansionLimit);
        return;
    } catch (const ZException& e) {
        RethrowExpansion(e);
    }
    stream.Seek(start, kZSeekStart);
    try {
        LoadXMLCompressedOrPlain(stream, expansionLimit);
        return;
    } catch (const ZException& e) {
        RethrowExpansion(e);
    }
    stream.Seek(start, kZSeekStart);
    uint8_t first = 0;
    if (stream.Read(&first, 1) < 1) ThrowStreamReadError();
    if (first != '$') return;
    ZString line = ZStream::ReadRequiredLine(stream);
    ZMemoryStream decoded;
    ZStream::WriteBase64(decoded, line, false);
    decoded.Seek(0, kZSeekStart);
    Load(decoded, expansionLimit);
}

// --- Files ---

void ZXMLItem::LoadFile(const ZString& path) {
    ZFileStream file(path, kZFileRead);
    Load(file);
}

namespace {

// Writes a file through a temporary file beside it that is renamed into
// place once complete, so a failure never leaves a half-written file.
template <class Write> void ReplaceFile(const ZString& path, Write write) {
    // Unique among writers of this process and, by the clock, of others.
    static std::atomic<uint32_t> counter{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%llx.%u.tmp", (unsigned long long)ticks,
                  (unsigned)counter.fetch_add(1));
    ZString temporary = path;
    temporary.AppendNarrow(suffix, (int32_t)std::strlen(suffix));
    try {
        {
            ZFileStream file(temporary, kZFileWrite | kZFileCreate);
            write(file);
            file.Flush();
            file.Close();
        }
        if (std::rename(temporary.ToStdString().c_str(), path.ToStdString().c_str()) != 0)
            throw ZException(ZFormatter(ZString("Error writing to file \"{0}\", error \"{1}\"."))
                                 .Arg(path)
                                 .Arg(GetLastErrorText()),
                             kZErrData);
    } catch (ZException& e) {
        std::remove(temporary.ToStdString().c_str());
        // Messages name the file the caller asked for.
        e.message.Replace(temporary, path);
        throw;
    }
}

} // namespace

void ZXMLItem::SaveXMLFile(const ZString& path, bool compress) const {
    ReplaceFile(path, [&](ZStream& file) { SaveXML(file, compress, false); });
}

void ZXMLItem::SaveZBXFile(const ZString& path, bool compress) const {
    if (IsZBXDisabled()) {
        SaveXMLFile(path, compress);
        return;
    }
    // Straight into the file: a document built in memory first grows by
    // reallocation, and a large one costs more in copies than in writing.
    ReplaceFile(path, [&](ZStream& file) { WriteZBX(*this, file, compress, kZBXFileBuffer); });
}
