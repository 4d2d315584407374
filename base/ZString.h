#pragma once
// ZString: the framework's UTF-16 text value.
//
// Three storage modes: a borrowed 8-bit literal (mode 0, each byte is the
// character of the same code), inline UTF-16 units (mode 1), or a shared heap
// block with an atomic reference count in front of the units (mode 2). Copies
// of heap texts share the block; every in-place change first makes the text
// unique. ZSmallString and ZShortString are the same storage with smaller
// inline capacities; the text operations live on ZString.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/ZBuffer.h"

using ZChar = char16_t;

// What the constructors that borrow a literal are: consteval, so that only
// storage that lives as long as the program can be borrowed. clang (14, the
// fuzz builds' compiler) crashes on consteval constructors; there they are
// constexpr and the g++ builds keep the check.
#if defined(__clang__)
#define ZLITERAL_CONSTRUCTOR constexpr
#else
#define ZLITERAL_CONSTRUCTOR consteval
#endif

class ZStringArray;
class ZCharSet;
template <int N> class ZStringT;

// A read-only view of text in either width; what comparisons and appends take
// so that literals are read without widening first.
struct ZTextRef {
    const void* data = "";
    int32_t length = 0;
    bool narrow = true;

    ZTextRef() = default;
    ZTextRef(const char* bytes, int32_t n) : data(bytes), length(n), narrow(true) {}
    ZTextRef(const ZChar* units, int32_t n) : data(units), length(n), narrow(false) {}
    template <size_t M>
    ZTextRef(const char (&lit)[M]) : data(lit), length((int32_t)std::strlen(lit)), narrow(true) {}
    template <int N> ZTextRef(const ZStringT<N>& s);

    // Character i, or 0 at (and beyond) the end.
    ZChar At(int32_t i) const {
        if (i < 0 || i >= length) return 0;
        return narrow ? (ZChar)(uint8_t)((const char*)data)[i] : ((const ZChar*)data)[i];
    }
    const char* Bytes() const { return (const char*)data; }
    const ZChar* Units() const { return (const ZChar*)data; }
};

// Maps an accented character to its base letter; everything else unchanged.
ZChar RemoveDiacritic(ZChar ch);

namespace zstring_detail {
extern const char kEmpty[1];
// Heap blocks: [int32 block size][int32 atomic count][units...]. The string
// points at the units.
int32_t BlockSizeFor(int32_t n);
ZChar* AllocateBlock(int32_t n);
ZChar* ReallocateBlock(ZChar* units, int32_t n);
void AddRef(ZChar* units);
void Release(ZChar* units);
int32_t RefCountOf(const ZChar* units);
int32_t BlockSizeOf(const ZChar* units);
uint32_t HashNoCase(const ZTextRef& t);
// One character into HashNoCase's running value, and its final mix; inline
// so that names made of literals hash when compiled.
constexpr uint32_t HashNoCaseStep(uint32_t h, uint32_t c) {
    if (c >= 'A' && c <= 'Z') c += 32;
    h += c;
    h += h << 10;
    return h ^ (h >> 6);
}
constexpr uint32_t HashNoCaseFinish(uint32_t h) {
    h += h << 3;
    h ^= h >> 11;
    return h + (h << 15);
}
constexpr uint32_t HashNoCaseNarrow(const char* bytes, int32_t n) {
    uint32_t h = 0;
    for (int32_t i = 0; i < n; ++i)
        h = HashNoCaseStep(h, (uint8_t)bytes[i]);
    return HashNoCaseFinish(h);
}
// The length of a literal up to its first zero, counted when compiled.
constexpr int32_t LiteralLength(const char* lit) {
    int32_t n = 0;
    while (lit[n])
        ++n;
    return n;
}
int32_t Compare(const ZTextRef& a, int32_t index, const ZTextRef& b, int32_t otherIndex, int32_t count,
                bool noCase);
} // namespace zstring_detail

template <int N> class ZStringT {
public:
    static constexpr int32_t kInlineCapacity = N;
    enum : int32_t { kLiteral = 0, kInline = 1, kHeap = 2 };

    ZStringT() noexcept { SetEmpty(); }
    // Borrows a literal of the program (or a constexpr array). consteval, so
    // only what lives as long as the program can be borrowed: a const array
    // on the stack does not compile here (FromNarrow copies it), a named
    // array must be constexpr, and a choice between two literals is written
    // as a choice between two strings (c ? ZString("a") : ZString("b")).
    template <size_t M>
    ZLITERAL_CONSTRUCTOR ZStringT(const char (&lit)[M]) noexcept
        : length_(zstring_detail::LiteralLength(lit)), mode_(kLiteral), lit_(lit) {}
    // A writable array is copied (up to its first zero): its bytes may
    // change, or die, before the string does.
    template <size_t M> ZStringT(char (&text)[M]) { SetCopied(text, M); }
    ZStringT(const ZStringT& o) { CopyFrom(o); }
    template <int M> ZStringT(const ZStringT<M>& o) { CopyFrom(o); }
    ZStringT(ZStringT&& o) noexcept;
    ~ZStringT() { ReleaseStorage(); }

    ZStringT& operator=(const ZStringT& o) {
        Assign(o);
        return *this;
    }
    template <int M> ZStringT& operator=(const ZStringT<M>& o) {
        Assign(o);
        return *this;
    }
    ZStringT& operator=(ZStringT&& o) noexcept;

    // Releases, then copies by the copy rule; self-assignment changes nothing.
    template <int M> void Assign(const ZStringT<M>& o) {
        if ((const void*)&o == (const void*)this) return;
        ReleaseStorage();
        CopyFrom(o);
    }
    // Borrows text that must outlive the string (tables of literals).
    void AssignLiteral(const char* lit) {
        ReleaseStorage();
        BorrowLiteral(lit);
    }
    void AssignNarrow(const char* text);
    void AssignWide(const ZChar* text);
    void AssignWideCount(const ZChar* units, int32_t n);
    void Clear() {
        ReleaseStorage();
        SetEmpty();
    }

    int32_t Length() const { return length_; }
    int32_t Mode() const { return mode_; }
    bool IsEmpty() const { return length_ == 0; }
    bool IsNarrow() const { return mode_ == kLiteral; }
    // The borrowed bytes (mode 0 only).
    const char* NarrowData() const { return mode_ == kLiteral ? lit_ : nullptr; }
    // The UTF-16 units (modes 1 and 2 only).
    const ZChar* Units() const { return mode_ == kInline ? inl_ : (mode_ == kHeap ? heap_ : nullptr); }
    ZChar CharAt(int32_t i) const {
        if (i < 0 || i >= length_) return 0;
        return mode_ == kLiteral ? (ZChar)(uint8_t)lit_[i] : Units()[i];
    }
    ZChar operator[](int32_t i) const { return CharAt(i); }
    ZTextRef Ref() const { return mode_ == kLiteral ? ZTextRef(lit_, length_) : ZTextRef(Units(), length_); }
    // Reference count of the heap block (mode 2), else 0. For tests and diagnostics.
    int32_t RefCount() const { return mode_ == kHeap ? zstring_detail::RefCountOf(heap_) : 0; }
    int32_t BlockSize() const { return mode_ == kHeap ? zstring_detail::BlockSizeOf(heap_) : 0; }

    // Encoded forms.
    ZBuffer ToUTF16Buffer(bool terminate) const;
    ZBuffer GetBytes(bool terminate) const;
    ZBuffer ToUTF8Buffer(bool terminate) const;
    std::string ToStdString() const; // UTF-8, for system calls and diagnostics

    // Changes.
    void Append(const ZTextRef& other);
    void AppendNarrow(const char* bytes, int32_t n);
    void AppendWide(const ZChar* units, int32_t n);
    void AppendChar(ZChar ch, int32_t count = 1);
    void Insert(int32_t index, const ZTextRef& other);
    void Remove(int32_t index, int32_t count);
    void Reserve(int32_t n);
    void MakeUnique();
    // Writable units after MakeUnique/Reserve (never a literal); SetLength
    // then fixes the length and the terminator.
    ZChar* WritableUnits();
    void SetLength(int32_t n);
    // The text let go and made n units kept inline (n below
    // kInlineCapacity), for the caller to write at once: the length and the
    // terminator are set, the units are not.
    ZChar* ResetInline(int32_t n) {
        ReleaseStorage();
        length_ = n;
        mode_ = kInline;
        inl_[n] = 0;
        return inl_;
    }

    uint32_t HashNoCase() const { return zstring_detail::HashNoCase(Ref()); }
    int32_t Compare(int32_t index, const ZTextRef& other, int32_t otherIndex, int32_t count) const {
        return zstring_detail::Compare(Ref(), index, other, otherIndex, count, false);
    }
    int32_t CompareNoCase(int32_t index, const ZTextRef& other, int32_t otherIndex, int32_t count) const {
        return zstring_detail::Compare(Ref(), index, other, otherIndex, count, true);
    }
    int32_t Compare(const ZTextRef& other) const { return Compare(0, other, 0, 2147483647); }
    int32_t CompareNoCase(const ZTextRef& other) const { return CompareNoCase(0, other, 0, 2147483647); }
    // Exact equality of the characters (no folding of case or accents).
    bool Equals(const ZTextRef& other) const;
    // Equality by CompareNoCase's rule.
    bool EqualsNoCase(const ZTextRef& other) const { return CompareNoCase(other) == 0; }
    // The number at the start of the text as the C library reads it in the C
    // locale, with ',' also taken as the decimal point; 0 without a number.
    double ToDouble() const;

protected:
    template <int M> friend class ZStringT;
    template <int M> void CopyFrom(const ZStringT<M>& o);
    void SetEmpty() noexcept {
        length_ = 0;
        mode_ = kLiteral;
        lit_ = zstring_detail::kEmpty;
    }
    void BorrowLiteral(const char* lit) noexcept {
        if (!lit) lit = zstring_detail::kEmpty;
        length_ = (int32_t)std::strlen(lit);
        mode_ = kLiteral;
        lit_ = lit;
    }
    void ReleaseStorage() noexcept {
        if (mode_ == kHeap) zstring_detail::Release(heap_);
    }
    // Sets the text from units, inline when it fits, else a new block.
    void SetUnits(const ZChar* units, int32_t n, int32_t reserve);
    void SetWidened(const char* bytes, int32_t n, int32_t reserve);
    // A copy of an array's bytes up to its first zero (at most size).
    void SetCopied(const char* bytes, size_t size) {
        SetEmpty();
        const int32_t n = (int32_t)strnlen(bytes, size);
        if (n) SetWidened(bytes, n, n);
    }

    int32_t length_;
    int32_t mode_;
    union {
        const char* lit_;
        ZChar* heap_;
        ZChar inl_[N];
    };
};

extern template class ZStringT<60>;
extern template class ZStringT<24>;
extern template class ZStringT<4>;

template <int N> inline ZTextRef::ZTextRef(const ZStringT<N>& s) : ZTextRef(s.Ref()) {}

class ZString : public ZStringT<60> {
public:
    ZString() noexcept = default;
    // Declared here rather than inherited: g++ refuses an inherited
    // consteval constructor.
    template <size_t M> ZLITERAL_CONSTRUCTOR ZString(const char (&lit)[M]) noexcept : ZStringT<60>(lit) {}
    template <size_t M> ZString(char (&text)[M]) : ZStringT<60>(text) {}
    ZString(const ZString&) = default;
    ZString(ZString&&) noexcept = default;
    ZString& operator=(const ZString&) = default;
    ZString& operator=(ZString&&) noexcept = default;
    template <int M> ZString(const ZStringT<M>& o) : ZStringT<60>(o) {}
    // A literal is assigned through the constructor and the move, so that
    // it is borrowed only where the constructor may borrow it.
    template <int M> ZString& operator=(const ZStringT<M>& o) {
        Assign(o);
        return *this;
    }

    static ZString FromNarrow(const char* text);
    static ZString FromNarrowCount(const char* bytes, int32_t n);
    static ZString FromWide(const ZChar* text);
    static ZString FromWideCount(const ZChar* units, int32_t n);
    // Decodes UTF-8 (malformed bytes become U+FFFD). For system texts and tests.
    static ZString FromUTF8(std::string_view utf8);

    // Part of the text; see the copy rule for the whole-text case.
    ZString Mid(int32_t start, int32_t count) const;
    ZString Left(int32_t count) const { return Mid(0, count); }
    ZString Right(int32_t count) const { return Mid(length_ - count, count); }

    // --- Search (index of the match or -1) ---
    int32_t FindChar(ZChar ch, int32_t start = 0) const;
    int32_t FindLastChar(ZChar ch, int32_t limit = 2147483647) const;
    int32_t Find(const ZTextRef& sub, int32_t start = 0) const;
    int32_t FindNoCase(ZString sub, int32_t start = 0) const;
    // Containment by FindNoCase's rule.
    bool ContainsNoCase(const ZString& part) const { return FindNoCase(part) >= 0; }
    int32_t FindLastNoCase(ZString sub, int32_t limit = 2147483647) const;

    // --- Replacement (number of replacements) ---
    int32_t Replace(const ZTextRef& search, const ZTextRef& replacement, bool caseSensitive = true);
    int32_t ReplaceCharByText(ZChar ch, const ZTextRef& text);
    int32_t ReplaceChar(ZChar from, ZChar to);
    int32_t ReplaceAll(const ZStringArray& search, const ZStringArray& replacements);
    void InsertChar(int32_t index, ZChar ch);

    // --- Trimming, case, filters (in place unless noted) ---
    void TrimLeft();
    void TrimRight();
    ZString Trimmed() const;
    void MakeLower();
    void MakeUpper();
    void RemoveWhitespace();
    void KeepAlphanumeric();
    void Filter(const ZCharSet& set);
    void RemoveControlCharacters();
    // Every character mapped through RemoveDiacritic.
    void RemoveDiacritics();
    // Plain text from a short HTML fragment: line-break tags become line
    // feeds, tags and stray '>' go, the six XML entities and "&nbsp;" are
    // decoded. The result may hold '<', '&' and quotes again: a caller that
    // puts it into markup must escape it there.
    void HtmlToPlainText();
    // A copy with only 0-9, A-Z and a-z kept; the text itself is unchanged.
    ZString AlphanumericCopy() const;

    // --- Splitting and natural order ---
    void Split(ZChar separator, ZStringArray& out) const;
    // Appends the parts between occurrences of the separator text (A-Z case
    // ignored) to the list without clearing it; a trailing separator adds no
    // empty part, an empty text adds nothing.
    void SplitAtText(const ZString& separator, ZStringArray& out) const;
    // Replaces the first occurrence of search; false (text unchanged) when
    // there is none.
    bool ReplaceFirst(const ZString& search, const ZTextRef& replacement, bool caseSensitive);
    int32_t CompareNatural(int32_t index, const ZTextRef& other, int32_t otherIndex, int32_t count) const;

    // --- Numbers as text ---
    static ZString FromInteger(uint64_t value, int base = 10, int8_t width = 0, ZChar pad = '0');
    static ZString FromSignedInteger(int64_t value, int base = 10, int8_t width = 0, ZChar pad = '0');
    static ZString FromIntegerHex(uint64_t value);
    static ZString FromDouble(double value, int8_t decimals);

    static int32_t ToInt(const char* text, int32_t* count = nullptr);
    static int32_t ToInt(const ZChar* text, int32_t* count = nullptr);
    static int64_t ToInt64(const char* text, int32_t* count = nullptr);
    static int64_t ToInt64(const ZChar* text, int32_t* count = nullptr);
    static int32_t ToIntInBase(const char* text, int base, int32_t* count = nullptr);
    static int32_t ToIntInBase(const ZChar* text, int base, int32_t* count = nullptr);
    static int64_t ToInt64InBase(const char* text, int base, int32_t* count = nullptr);
    static int64_t ToInt64InBase(const ZChar* text, int base, int32_t* count = nullptr);
    int32_t ToInt(int32_t* count = nullptr) const;
    int64_t ToInt64(int base = 10, int32_t* count = nullptr) const;
    int32_t ToIntInBase(int base, int32_t* count = nullptr) const;
};

using ZSmallString = ZStringT<24>;
using ZShortString = ZStringT<4>;

// Natural comparison of two whole strings ("file 2" before "file 10").
int32_t CompareStringsNatural(const ZString& a, const ZString& b);

ZString operator+(const ZString& a, const ZTextRef& b);
namespace zstring_detail {
ZString JoinNarrow(const char* bytes, int32_t n, const ZString& b);
}
// A literal (or another array) followed by a string, as in "Error: " + text;
// the array is copied into the result up to its first zero.
template <size_t M> ZString operator+(const char (&a)[M], const ZString& b) {
    return zstring_detail::JoinNarrow(a, (int32_t)strnlen(a, M), b);
}
inline bool operator==(const ZString& a, const ZTextRef& b) {
    return a.Equals(b);
}
inline bool operator!=(const ZString& a, const ZTextRef& b) {
    return !a.Equals(b);
}
template <size_t M> inline bool operator==(const ZString& a, const char (&b)[M]) {
    return a.Equals(ZTextRef(b));
}
template <size_t M> inline bool operator!=(const ZString& a, const char (&b)[M]) {
    return !a.Equals(ZTextRef(b));
}
inline bool operator==(const ZString& a, const ZString& b) {
    return a.Equals(b);
}
inline bool operator!=(const ZString& a, const ZString& b) {
    return !a.Equals(b);
}
std::ostream& operator<<(std::ostream& os, const ZString& s); // UTF-8

// The references "&amp;", "&lt;", "&gt;", "&apos;", "&quot;" and "&#10;"
// (names without regard to the case of A-Z) replaced by their characters,
// as the XML reader reads them: the character after a name goes with it,
// whatever it is. Other references stay.
ZString DecodeEntityReferences(const ZString& text);

// The UTF-8 form of UTF-16 text.
class ZUtf8Codec {
public:
    static ZBuffer Encode(const ZTextRef& text, bool terminate);
    // The same bytes added to the end of out.
    static void Append(std::string& out, const ZTextRef& text);
};

// A name with its case-insensitive hash, computed once: the key of name lookups.
class ZHashedName {
public:
    ZHashedName() : hash(0) {}
    template <size_t M>
    ZLITERAL_CONSTRUCTOR ZHashedName(const char (&lit)[M])
        : hash(zstring_detail::HashNoCaseNarrow(lit, zstring_detail::LiteralLength(lit))), name(lit) {}
    ZHashedName(const ZString& s) : name(s) { hash = name.HashNoCase(); }
    static ZHashedName FromNarrow(const char* text);

    uint32_t hash;
    ZSmallString name;
};
