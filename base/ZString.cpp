/*
 * Implements the strings on three kinds of storage: borrowed literal bytes, units inside the
 * object, and a reference-counted heap block. Copying a heap text that is too long for the inline
 * room only adds a reference. The methods that edit in place therefore first get unshared 16-bit
 * units through Reserve or MakeUnique, then write, and set the length and the closing zero last.
 * Comparison, hashing and UTF-8 conversion take a ZTextRef, whose text may be narrow or wide, and
 * branch on its width.
 */
#include "base/ZString.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

namespace zstring_detail {

// An empty text that needs no allocation; CopyFrom points lit_ here while it asks for memory.
const char kEmpty[1] = {0};

namespace {
// Lies directly before the units of a heap block. Strings keep the pointer to the units, and
// HeaderOf steps back 8 bytes to get here.
struct Header {
    // Bytes of the whole block, this header included.
    int32_t blockSize;
    // Number of holders; the units may be changed in place only while it is 1.
    std::atomic<int32_t> refCount;
};
static_assert(sizeof(Header) == 8, "the units start at offset 8");

inline Header* HeaderOf(const ZChar* units) {
    return (Header*)((char*)units - sizeof(Header));
}
} // namespace

int32_t BlockSizeFor(int32_t n) {
    // 10 is 8 bytes of header plus 2 for the terminator. Three units need 16 bytes and get 16,
    // four need 18 and get 32; the doubling leaves room for later appends.
    uint64_t need = 2ull * (uint64_t)(n < 0 ? 0 : n) + 10;
    uint64_t size = 16;
    while (size < need)
        size <<= 1;
    // The cap of 1 GiB also keeps the size within int32_t.
    if (size > 0x40000000ull) throw std::bad_alloc();
    return (int32_t)size;
}

// The new block has one reference, which belongs to the caller. Its units are not initialised, so
// the caller must write the text and the terminator.
ZChar* AllocateBlock(int32_t n) {
    int32_t size = BlockSizeFor(n);
    void* p = std::malloc((size_t)size);
    if (!p) throw std::bad_alloc();
    Header* h = (Header*)p;
    h->blockSize = size;
    // malloc returns raw memory, so the atomic has to be constructed in place before it is used.
    new (&h->refCount) std::atomic<int32_t>(1);
    return (ZChar*)((char*)p + sizeof(Header));
}

// Meant for a block with a single holder: realloc may move it, and other holders would keep a
// stale pointer. The count travels along with the bytes. If realloc fails, the old block is still
// valid and still owned by the caller.
ZChar* ReallocateBlock(ZChar* units, int32_t n) {
    int32_t size = BlockSizeFor(n);
    Header* h = HeaderOf(units);
    void* p = std::realloc(h, (size_t)size);
    if (!p) throw std::bad_alloc();
    h = (Header*)p;
    h->blockSize = size;
    return (ZChar*)((char*)p + sizeof(Header));
}

void AddRef(ZChar* units) {
    // Relaxed order is enough, because the caller already holds a reference that keeps the block
    // alive.
    HeaderOf(units)->refCount.fetch_add(1, std::memory_order_relaxed);
}

void Release(ZChar* units) {
    Header* h = HeaderOf(units);
    // The previous value 1 means this was the last holder. The ordering makes the other holders'
    // accesses finish before the block is freed.
    if (h->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        h->refCount.~atomic();
        std::free(h);
    }
}

int32_t RefCountOf(const ZChar* units) {
    // Pairs with the decrement in Release: a caller that reads 1 may write, since former holders
    // are done with the block.
    return HeaderOf(units)->refCount.load(std::memory_order_acquire);
}
int32_t BlockSizeOf(const ZChar* units) {
    return HeaderOf(units)->blockSize;
}

uint32_t HashNoCase(const ZTextRef& t) {
    if (t.narrow) return HashNoCaseNarrow(t.Bytes(), t.length);
    uint32_t h = 0;
    for (int32_t i = 0; i < t.length; ++i)
        h = HashNoCaseStep(h, t.At(i));
    return HashNoCaseFinish(h);
}

namespace {

// Below 192 nothing carries a diacritic; skipping the call keeps ASCII names cheap.
ZChar Folded(ZChar c, bool noCase) {
    if (c >= 192) c = RemoveDiacritic(c);
    // Done after the diacritic step, so a capital that has just lost its accent is lowered as
    // well.
    if (noCase && c >= 'A' && c <= 'Z') c += 32;
    return c;
}

// Compare for non-negative starts, with each text's width known: the names
// of lookups are compared often enough for the width tests to count.
template <class A, class B, bool kNoCase>
int32_t CompareFrom(const A* a, int64_t na, const B* b, int64_t nb, int32_t count) {
    // Positions past either end read the terminator (0).
    for (int32_t i = 0; i < count; ++i) {
        ZChar ca = Folded(i < na ? (ZChar)a[i] : 0, kNoCase);
        ZChar cb = Folded(i < nb ? (ZChar)b[i] : 0, kNoCase);
        // A zero ends the comparison before count is reached: "ab" against "abc" gives 0 - 99 =
        // -99. When both texts end together the result is 0.
        if (ca == 0 || ca != cb) return (int32_t)ca - (int32_t)cb;
    }
    return 0;
}

template <bool kNoCase>
int32_t CompareFrom(const ZTextRef& a, int32_t index, const ZTextRef& b, int32_t otherIndex, int32_t count) {
    // A start at or past the end makes the rest zero or negative. The pointer then stays at the
    // text's beginning and is not read, as each position counts as the terminator.
    int64_t na = (int64_t)a.length - index, nb = (int64_t)b.length - otherIndex;
    const uint8_t* narrowA = (const uint8_t*)a.Bytes() + (na > 0 ? index : 0);
    const uint8_t* narrowB = (const uint8_t*)b.Bytes() + (nb > 0 ? otherIndex : 0);
    const ZChar* wideA = a.Units() + (na > 0 ? index : 0);
    const ZChar* wideB = b.Units() + (nb > 0 ? otherIndex : 0);
    if (a.narrow) {
        // Bytes are read as uint8_t so that characters from 128 up compare as positive values with
        // wide ones.
        if (b.narrow) return CompareFrom<uint8_t, uint8_t, kNoCase>(narrowA, na, narrowB, nb, count);
        return CompareFrom<uint8_t, ZChar, kNoCase>(narrowA, na, wideB, nb, count);
    }
    if (b.narrow) return CompareFrom<ZChar, uint8_t, kNoCase>(wideA, na, narrowB, nb, count);
    return CompareFrom<ZChar, ZChar, kNoCase>(wideA, na, wideB, nb, count);
}

} // namespace

int32_t Compare(const ZTextRef& a, int32_t index, const ZTextRef& b, int32_t otherIndex, int32_t count,
                bool noCase) {
    if (index < 0 || otherIndex < 0) {
        // A start before a text reads the terminator there, which ends the comparison at once.
        if (count <= 0) return 0;
        return (int32_t)Folded(index < 0 ? 0 : a.At(index), noCase) -
               (int32_t)Folded(otherIndex < 0 ? 0 : b.At(otherIndex), noCase);
    }
    return noCase ? CompareFrom<true>(a, index, b, otherIndex, count)
                  : CompareFrom<false>(a, index, b, otherIndex, count);
}

} // namespace zstring_detail

using namespace zstring_detail;

// ---------------------------------------------------------------------------
// ZStringT storage

template <int N> ZStringT<N>::ZStringT(ZStringT&& o) noexcept {
    length_ = o.length_;
    mode_ = o.mode_;
    if (o.mode_ == kInline) {
        // Inline units belong to the object itself and must be copied, with their terminator. A
        // heap block just changes hands, so its count stays the same.
        std::memcpy(inl_, o.inl_, sizeof(ZChar) * (size_t)(o.length_ + 1));
    } else if (o.mode_ == kHeap) {
        heap_ = o.heap_;
    } else {
        lit_ = o.lit_;
    }
    // Without this, both objects would later release the same block.
    o.SetEmpty();
}

template <int N> ZStringT<N>& ZStringT<N>::operator=(ZStringT&& o) noexcept {
    // A move onto itself would release the very text it is about to take.
    if (&o == this) return *this;
    ReleaseStorage();
    length_ = o.length_;
    mode_ = o.mode_;
    if (o.mode_ == kInline) {
        std::memcpy(inl_, o.inl_, sizeof(ZChar) * (size_t)(o.length_ + 1));
    } else if (o.mode_ == kHeap) {
        heap_ = o.heap_;
    } else {
        lit_ = o.lit_;
    }
    o.SetEmpty();
    return *this;
}

namespace {
constexpr int32_t kShortUnits = 16;
} // namespace

// Overwrites the fields without releasing anything, so the object must hold no heap block on
// entry. The order of preference is to borrow a literal, to copy into the inline room, to share a
// block, and to allocate only as a last resort.
template <int N> template <int M> void ZStringT<N>::CopyFrom(const ZStringT<M>& o) {
    if constexpr (N >= kShortUnits && M >= kShortUnits) {
        // Names and captions are mostly this short: a fixed copy of the
        // room's head, with no call for a few units.
        if (o.mode_ == ZStringT<M>::kInline && o.length_ < kShortUnits) {
            length_ = o.length_;
            mode_ = kInline;
            // Copies 16 units whatever the length: both rooms have at least that many, and the
            // limit of 15 characters leaves one for the terminator.
            std::memcpy(inl_, o.inl_, sizeof(ZChar) * kShortUnits);
            inl_[o.length_] = 0;
            return;
        }
    }
    if (o.mode_ == ZStringT<M>::kLiteral) {
        length_ = o.length_;
        mode_ = kLiteral;
        lit_ = o.lit_;
    } else if (o.length_ <= N - 1) {
        // Taken for heap sources too, so a short text does not hold on to a shared block. A
        // ZStringT<24> takes up to 23 units this way.
        length_ = o.length_;
        mode_ = kInline;
        std::memcpy(inl_, o.Units(), sizeof(ZChar) * (size_t)o.length_);
        inl_[o.length_] = 0;
    } else if (o.mode_ == ZStringT<M>::kHeap) {
        length_ = o.length_;
        mode_ = kHeap;
        heap_ = o.heap_;
        AddRef(heap_);
    } else {
        // Reached when an inline text of a roomier type does not fit here, such as 30 units from a
        // ZStringT<60> going into a ZStringT<24>.
        mode_ = kLiteral; // keeps the object valid should allocation throw
        length_ = 0;
        lit_ = kEmpty;
        ZChar* units = AllocateBlock(o.length_);
        std::memcpy(units, o.Units(), sizeof(ZChar) * (size_t)o.length_);
        units[o.length_] = 0;
        heap_ = units;
        mode_ = kHeap;
        length_ = o.length_;
    }
}

template <int N> void ZStringT<N>::SetUnits(const ZChar* units, int32_t n, int32_t reserve) {
    // Called on released storage: the object holds nothing.
    if (reserve < n) reserve = n;
    if (reserve <= N - 1) {
        std::memmove(inl_, units, sizeof(ZChar) * (size_t)n);
        inl_[n] = 0;
        mode_ = kInline;
    } else {
        // The block is allocated and filled before heap_ and mode_ change, so units may still
        // point into the old block, and a failed allocation leaves the fields alone.
        ZChar* block = AllocateBlock(reserve);
        std::memcpy(block, units, sizeof(ZChar) * (size_t)n);
        block[n] = 0;
        heap_ = block;
        mode_ = kHeap;
    }
    length_ = n;
}

template <int N> void ZStringT<N>::SetWidened(const char* bytes, int32_t n, int32_t reserve) {
    if (reserve < n) reserve = n;
    ZChar* dst;
    if (reserve <= N - 1) {
        // bytes may be our own literal pointer; the union overlaps it, so copy first.
        const char* src = bytes;
        ZChar tmp[N];
        // The step through uint8_t keeps the value: 0xB0 becomes U+00B0, not 0xFFB0 where char is
        // signed.
        for (int32_t i = 0; i < n; ++i)
            tmp[i] = (ZChar)(uint8_t)src[i];
        std::memcpy(inl_, tmp, sizeof(ZChar) * (size_t)n);
        mode_ = kInline;
        dst = inl_;
    } else {
        ZChar* block = AllocateBlock(reserve);
        for (int32_t i = 0; i < n; ++i)
            block[i] = (ZChar)(uint8_t)bytes[i];
        heap_ = block;
        mode_ = kHeap;
        dst = heap_;
    }
    dst[n] = 0;
    length_ = n;
}

template <int N> void ZStringT<N>::AssignNarrow(const char* text) {
    ReleaseStorage();
    SetEmpty();
    // Null keeps the state made by SetEmpty, while "" becomes an inline text of length 0.
    if (!text) return;
    int32_t n = (int32_t)std::strlen(text);
    if (n)
        SetWidened(text, n, n);
    else {
        inl_[0] = 0;
        mode_ = kInline;
        length_ = 0;
    }
}

template <int N> void ZStringT<N>::AssignWideCount(const ZChar* units, int32_t n) {
    if (n < 0) n = 0;
    if (mode_ == kHeap && units >= heap_ && units <= heap_ + length_) {
        // Assigning a part of our own text: keep the block alive while copying.
        ZChar* old = heap_;
        // This pair cancels out. The string's own reference passes to old and is dropped by the
        // last Release, once the units have been copied.
        AddRef(old);
        Release(old);
        SetEmpty();
        SetUnits(units, n, n);
        Release(old);
        return;
    }
    if (mode_ == kInline && units >= inl_ && units <= inl_ + N) {
        // Source and target lie in the same room and may overlap, hence memmove.
        std::memmove(inl_, units, sizeof(ZChar) * (size_t)n);
        inl_[n] = 0;
        length_ = n;
        return;
    }
    ReleaseStorage();
    SetEmpty();
    // A null pointer gives an empty text, whatever n says.
    SetUnits(units ? units : u"", units ? n : 0, 0);
}

template <int N> void ZStringT<N>::AssignWide(const ZChar* text) {
    int32_t n = 0;
    if (text)
        while (text[n])
            ++n;
    AssignWideCount(text, n);
}

// Afterwards the text consists of 16-bit units that no other string shares. An inline text, or a
// block with one holder, is left where it is.
template <int N> void ZStringT<N>::MakeUnique() {
    if (mode_ == kLiteral) {
        SetWidened(lit_, length_, length_);
    } else if (mode_ == kHeap && RefCountOf(heap_) >= 2) {
        ZChar* old = heap_;
        SetUnits(old, length_, length_); // copy made before the share is given up
        Release(old);
    }
}

// Makes room for n units plus the terminator and keeps the text; n is raised to the length so that
// nothing is cut off. On every path the text ends up in unshared 16-bit units, which lets the
// editing methods write straight after it.
template <int N> void ZStringT<N>::Reserve(int32_t n) {
    if (n < length_) n = length_;
    switch (mode_) {
    case kInline:
        if (n <= N - 1) return;
        {
            ZChar* block = AllocateBlock(n);
            // The text and its terminator are copied over before heap_ and mode_ switch to the
            // block.
            std::memcpy(block, inl_, sizeof(ZChar) * (size_t)(length_ + 1));
            heap_ = block;
            mode_ = kHeap;
        }
        return;
    case kHeap:
        if (RefCountOf(heap_) == 1) {
            // Rounded sizes are compared: a 64-byte block serves up to 27 units, and 28 units need
            // 66 bytes and so a block of 128.
            if (BlockSizeOf(heap_) >= BlockSizeFor(n)) return;
            heap_ = ReallocateBlock(heap_, n);
        } else {
            ZChar* old = heap_;
            // A shared block is not resized but copied, so the other holders keep their text and
            // their pointer.
            SetUnits(old, length_, n);
            Release(old);
        }
        return;
    default:
        SetWidened(lit_, length_, n);
        return;
    }
}

template <int N> ZChar* ZStringT<N>::WritableUnits() {
    MakeUnique();
    // MakeUnique has turned a literal into one of the other two modes, so these two cases are
    // enough.
    return mode_ == kInline ? inl_ : heap_;
}

// Does not make room: n must fit the present storage, so a caller that lengthens the text calls
// Reserve first and fills the new units itself.
template <int N> void ZStringT<N>::SetLength(int32_t n) {
    ZChar* u = WritableUnits();
    length_ = n;
    u[n] = 0;
}

template <int N> void ZStringT<N>::AppendWide(const ZChar* units, int32_t n) {
    if (n <= 0) return;
    const ZChar* own = Units();
    if (own && units >= own && units <= own + length_) {
        // Appending our own text: copy it out first, the block may move.
        std::u16string tmp(units, (size_t)n);
        // The copy lies outside this string, so the inner call takes the normal path below.
        AppendWide(tmp.data(), n);
        return;
    }
    int32_t len = length_;
    Reserve(len + n);
    MakeUnique();
    ZChar* u = mode_ == kInline ? inl_ : heap_;
    // The source cannot overlap the target here, as text from the string itself was diverted
    // above.
    std::memcpy(u + len, units, sizeof(ZChar) * (size_t)n);
    length_ = len + n;
    u[length_] = 0;
}

template <int N> void ZStringT<N>::AppendNarrow(const char* bytes, int32_t n) {
    if (n <= 0) return;
    int32_t len = length_;
    if (mode_ == kLiteral && bytes >= lit_ && bytes <= lit_ + len) {
        std::string tmp(bytes, (size_t)n);
        AppendNarrow(tmp.data(), n);
        return;
    }
    Reserve(len + n);
    MakeUnique();
    ZChar* u = mode_ == kInline ? inl_ : heap_;
    for (int32_t i = 0; i < n; ++i)
        u[len + i] = (ZChar)(uint8_t)bytes[i];
    length_ = len + n;
    u[length_] = 0;
}

template <int N> void ZStringT<N>::Append(const ZTextRef& other) {
    if (other.length <= 0) return;
    if (other.narrow)
        AppendNarrow(other.Bytes(), other.length);
    else
        AppendWide(other.Units(), other.length);
}

template <int N> void ZStringT<N>::AppendChar(ZChar ch, int32_t count) {
    if (count <= 0) return;
    int32_t len = length_;
    // Room for the whole run is taken at once, so the loop needs no further checks.
    Reserve(len + count);
    MakeUnique();
    ZChar* u = mode_ == kInline ? inl_ : heap_;
    for (int32_t i = 0; i < count; ++i)
        u[len + i] = ch;
    length_ = len + count;
    u[length_] = 0;
}

template <int N> void ZStringT<N>::Insert(int32_t index, const ZTextRef& other) {
    if (other.length <= 0) return;
    // The inserted text may be part of this string, and Reserve can move or the shift below
    // overwrite it, so it is copied out first. Narrow bytes become units on the way.
    std::u16string ins((size_t)other.length, u'\0');
    for (int32_t i = 0; i < other.length; ++i)
        ins[(size_t)i] = other.At(i);
    // An index outside the text is clamped: negative inserts at the front, too large at the end.
    if (index < 0) index = 0;
    if (index > length_) index = length_;
    int32_t len = length_, n = other.length;
    Reserve(len + n);
    MakeUnique();
    ZChar* u = mode_ == kInline ? inl_ : heap_;
    // Opens the gap from behind: with "XY" going into "abc" at 1, "bc" moves to 3, and filling 1
    // and 2 gives "aXYbc".
    std::memmove(u + index + n, u + index, sizeof(ZChar) * (size_t)(len - index));
    std::memcpy(u + index, ins.data(), sizeof(ZChar) * (size_t)n);
    length_ = len + n;
    u[length_] = 0;
}

template <int N> void ZStringT<N>::Remove(int32_t index, int32_t count) {
    // Unlike in Insert, an index outside the text is not clamped; the call does nothing.
    if (index < 0 || index >= length_) return;
    // Comparing with the remaining length avoids an overflow of index + count, so a huge count
    // simply removes everything from index on.
    if (count > length_ - index) count = length_ - index;
    if (count <= 0) return;
    MakeUnique();
    ZChar* u = mode_ == kInline ? inl_ : heap_;
    // With "abcdef", index 1 and count 2, the 6 - 1 - 2 = 3 units "def" move down to 1 and give
    // "adef".
    std::memmove(u + index, u + index + count, sizeof(ZChar) * (size_t)(length_ - index - count));
    length_ -= count;
    u[length_] = 0;
}

template <int N> bool ZStringT<N>::Equals(const ZTextRef& other) const {
    if (other.length != length_) return false;
    ZTextRef me = Ref();
    if (me.narrow && other.narrow) return std::memcmp(me.data, other.data, (size_t)length_) == 0;
    if (!me.narrow && !other.narrow)
        return std::memcmp(me.data, other.data, sizeof(ZChar) * (size_t)length_) == 0;
    // One text is narrow and the other wide, so their memory differs even for equal text and the
    // characters are compared one by one.
    for (int32_t i = 0; i < length_; ++i)
        if (me.At(i) != other.At(i)) return false;
    return true;
}

template <int N> ZBuffer ZStringT<N>::ToUTF16Buffer(bool terminate) const {
    ZBuffer b;
    if (mode_ == kLiteral) {
        // Literal bytes have to be widened into memory of the buffer's own. Text already in units
        // is lent out below, so that buffer is good only while this string keeps its storage.
        ZBuffer owned((int64_t)(length_ + (terminate ? 1 : 0)) * 2);
        ZChar* u = (ZChar*)owned.data;
        for (int32_t i = 0; i < length_; ++i)
            u[i] = (ZChar)(uint8_t)lit_[i];
        return owned;
    }
    b.Borrow(Units(), (int64_t)(length_ + (terminate ? 1 : 0)) * 2);
    return b;
}

template <int N> ZBuffer ZStringT<N>::GetBytes(bool terminate) const {
    ZBuffer b;
    if (mode_ == kLiteral) {
        // Here the literal is the one lent out, as it already consists of bytes; the other modes
        // are converted into an owned buffer.
        b.Borrow(lit_, length_ + (terminate ? 1 : 0));
        return b;
    }
    ZBuffer owned((int64_t)length_ + (terminate ? 1 : 0));
    const ZChar* u = Units();
    for (int32_t i = 0; i < length_; ++i) {
        ZChar c = u[i];
        // A character above 255 first gets the chance to become a base letter. If it still does
        // not fit, only its low byte remains.
        if (c >= 256) c = RemoveDiacritic(c);
        owned.data[i] = (uint8_t)(c & 0xFF);
    }
    return owned;
}

template <int N> ZBuffer ZStringT<N>::ToUTF8Buffer(bool terminate) const {
    if (mode_ == kLiteral) {
        ZBuffer b;
        b.Borrow(lit_, length_ + (terminate ? 1 : 0));
        return b;
    }
    return ZUtf8Codec::Encode(Ref(), terminate);
}

template <int N> std::string ZStringT<N>::ToStdString() const {
    if (mode_ == kLiteral) {
        // Bytes stand for the characters 0-255: encode them as UTF-8.
        std::string out;
        out.reserve((size_t)length_);
        for (int32_t i = 0; i < length_; ++i) {
            uint8_t c = (uint8_t)lit_[i];
            if (c < 0x80)
                out.push_back((char)c);
            else {
                // 0xB0 becomes the two bytes 0xC2 0xB0.
                out.push_back((char)(0xC0 | (c >> 6)));
                out.push_back((char)(0x80 | (c & 0x3F)));
            }
        }
        return out;
    }
    std::string out;
    ZUtf8Codec::Append(out, Ref());
    return out;
}

// The member templates defined here reach other files through these instantiations. A new inline
// size needs its own line, plus CopyFrom lines for its pairs with the existing sizes.
template class ZStringT<60>;
template class ZStringT<24>;
template class ZStringT<4>;
// Every pair, the same width included: optimised builds inline the copy into
// this file's callers and would otherwise leave no symbol for other files.
template void ZStringT<60>::CopyFrom<60>(const ZStringT<60>&);
template void ZStringT<24>::CopyFrom<24>(const ZStringT<24>&);
template void ZStringT<4>::CopyFrom<4>(const ZStringT<4>&);
template void ZStringT<60>::CopyFrom<24>(const ZStringT<24>&);
template void ZStringT<60>::CopyFrom<4>(const ZStringT<4>&);
template void ZStringT<24>::CopyFrom<60>(const ZStringT<60>&);
template void ZStringT<24>::CopyFrom<4>(const ZStringT<4>&);
template void ZStringT<4>::CopyFrom<60>(const ZStringT<60>&);
template void ZStringT<4>::CopyFrom<24>(const ZStringT<24>&);

// ---------------------------------------------------------------------------
// ZString

ZString ZString::FromNarrow(const char* text) {
    ZString s;
    s.AssignNarrow(text);
    return s;
}

ZString ZString::FromNarrowCount(const char* bytes, int32_t n) {
    ZString s;
    // The count decides the length, so zero bytes inside are kept. A null pointer or a count of 0
    // or less gives the default string.
    if (bytes && n > 0) s.SetWidened(bytes, n, n);
    return s;
}

ZString ZString::FromWide(const ZChar* text) {
    ZString s;
    s.AssignWide(text);
    return s;
}

ZString ZString::FromWideCount(const ZChar* units, int32_t n) {
    ZString s;
    s.AssignWideCount(units, n);
    return s;
}

// Decodes to UTF-16 in one pass and does not fail: what is not valid UTF-8 is replaced by U+FFFD,
// and decoding goes on behind it.
ZString ZString::FromUTF8(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0, n = in.size();
    const uint8_t* p = (const uint8_t*)in.data();
    while (i < n) {
        uint32_t c = p[i];
        int extra;
        uint32_t min;
        if (c < 0x80) {
            out.push_back((ZChar)c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // extra is the number of bytes that must follow, and min the smallest code point that
            // needs this length. The pair 0xC0 0x80 decodes to 0, which is below 0x80, and is
            // refused as overlong.
            extra = 1, min = 0x80, c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, c &= 0x07;
        } else {
            // A continuation byte without a lead, or a byte from 0xF8 up, costs one replacement
            // and one byte.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (p[j] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[j] & 0x3F);
        }
        // Surrogates and values above U+10FFFF are refused as well. In E2 82 41 the 41 breaks the
        // sequence: E2 82 becomes one U+FFFD and 41 is then read as "A".
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            i = ok ? j : (j > i + 1 ? j : i + 1); // re-read the byte that interrupted the sequence
            continue;
        }
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits
            // 0x200 give 0xDE00.
            c -= 0x10000;
            out.push_back((ZChar)(0xD800 + (c >> 10)));
            out.push_back((ZChar)(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back((ZChar)c);
        }
        i = j;
    }
    return FromWideCount(out.data(), (int32_t)out.size());
}

ZString ZString::Mid(int32_t start, int32_t count) const {
    // Both ends are clamped to the text, so an oversized count means "to the end" and a start past
    // the end gives an empty string.
    if (start < 0) start = 0;
    if (start > length_) start = length_;
    if (count > length_ - start) count = length_ - start;
    if (count <= 0) return ZString();
    // The whole text goes through the copy constructor, which can borrow or share the storage
    // instead of copying units.
    if (start == 0 && count == length_) return *this;
    ZString r;
    if (mode_ == kLiteral)
        r.SetWidened(lit_ + start, count, count);
    else
        r.SetUnits(Units() + start, count, count);
    return r;
}

ZString operator+(const ZString& a, const ZTextRef& b) {
    // The copy may share a's block; Append splits it before writing, so a keeps its text.
    ZString r(a);
    r.Append(b);
    return r;
}

ZString zstring_detail::JoinNarrow(const char* bytes, int32_t n, const ZString& b) {
    ZString r;
    // Room for both parts is taken up front, so neither append has to grow the block.
    r.Reserve(n + b.Length());
    r.AppendNarrow(bytes, n);
    r.Append(b.Ref());
    return r;
}

std::ostream& operator<<(std::ostream& os, const ZString& s) {
    return os << s.ToStdString();
}

// ---------------------------------------------------------------------------

namespace {

// Whether the 8 units from p are all below 0x80.
bool AllAscii8(const ZChar* p) {
    uint64_t w[2];
    std::memcpy(w, p, sizeof w);
    // The mask covers bits 7 to 15 of each unit. Joining both words with "or" first tests all
    // eight units in one comparison.
    return ((w[0] | w[1]) & 0xFF80FF80FF80FF80ull) == 0;
}

// Passes the UTF-8 bytes of n units to put in turn; eight ASCII units in a
// row go to put.Ascii8 at once.
template <class Put> void PutUtf8(const ZChar* units, int32_t n, Put&& put) {
    for (int32_t i = 0; i < n; ++i) {
        if (i + 8 <= n && AllAscii8(units + i)) {
            put.Ascii8(units + i);
            // Together with the loop's own step this advances by eight units.
            i += 7;
            continue;
        }
        uint32_t c = units[i];
        if (c < 0xD800 || c > 0xDFFF) {
            if (c < 0x80) {
                put((uint8_t)c);
            } else if (c < 0x800) {
                put((uint8_t)(0xC0 | (c >> 6)));
                put((uint8_t)(0x80 | (c & 0x3F)));
            } else {
                // U+20AC becomes E2 82 AC.
                put((uint8_t)(0xE0 | (c >> 12)));
                put((uint8_t)(0x80 | ((c >> 6) & 0x3F)));
                put((uint8_t)(0x80 | (c & 0x3F)));
            }
        } else if (c <= 0xDBFF) {
            // At the end of the text 0 stands in for the missing unit; it is no low surrogate, so
            // the high one is dropped.
            uint32_t lo = i + 1 < n ? units[i + 1] : 0;
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Joins the halves again: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                // 0x10FEE9, for instance, puts the lone byte 0xE9, so the output need not be valid
                // UTF-8.
                if (cp >= 0x10FE01 && cp <= 0x10FEFF) {
                    // Private code points that carry one raw byte.
                    put((uint8_t)(cp & 0xFF));
                } else {
                    put((uint8_t)(0xF0 | (cp >> 18)));
                    put((uint8_t)(0x80 | ((cp >> 12) & 0x3F)));
                    put((uint8_t)(0x80 | ((cp >> 6) & 0x3F)));
                    put((uint8_t)(0x80 | (cp & 0x3F)));
                }
                // The low half has been used up and must not be encoded again.
                ++i;
            }
            // An unpaired high surrogate drops only itself: the next unit is
            // encoded on its own in the next round.
        }
        // A lone low surrogate is dropped.
    }
}

// Narrow text holds the characters 0-255.
template <class Put> void PutUtf8(const uint8_t* bytes, int32_t n, Put&& put) {
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c < 0x80) {
            put(c);
        } else {
            put((uint8_t)(0xC0 | (c >> 6)));
            put((uint8_t)(0x80 | (c & 0x3F)));
        }
    }
}

// First pass of the encoders: adds up the bytes that Utf8Writer puts when PutUtf8 runs over the
// same text. A change to what one of the two does per call has to be made in the other.
struct Utf8Counter {
    int64_t size = 0;
    void operator()(uint8_t) { ++size; }
    void Ascii8(const ZChar*) { size += 8; }
};

// Second pass: writes without a bounds check, relying on the size counted before. The pointer
// stands at the next free byte.
struct Utf8Writer {
    uint8_t* at;
    void operator()(uint8_t b) { *at++ = b; }
    void Ascii8(const ZChar* p) {
        for (int k = 0; k < 8; ++k)
            at[k] = (uint8_t)p[k];
        at += 8;
    }
};

template <class Unit> ZBuffer EncodeUtf8(const Unit* text, int32_t n, bool terminate) {
    // Counted first, so the block is had once at its size: a log line or a
    // path is encoded many times a second while files are installed.
    Utf8Counter counter;
    PutUtf8(text, n, counter);
    const int64_t size = counter.size + (terminate ? 1 : 0);
    ZBuffer out;
    // An empty text without terminator leaves early, since malloc(0) may return null and would
    // look like a failure.
    if (size == 0) return out;
    void* block = std::malloc((size_t)size);
    if (!block) throw std::bad_alloc();
    out.Adopt(block, size);
    Utf8Writer writer{out.Data()};
    PutUtf8(text, n, writer);
    // PutUtf8 takes the writer by reference, so its pointer now stands just behind the last byte,
    // on the spot counted for the terminator.
    if (terminate) *writer.at = 0;
    return out;
}

template <class Unit> void AppendUtf8(std::string& out, const Unit* text, int32_t n) {
    Utf8Counter counter;
    PutUtf8(text, n, counter);
    // The old length is kept as an offset because resize may move the characters. For the same
    // reason the text must not lie inside out.
    const size_t at = out.size();
    out.resize(at + (size_t)counter.size);
    Utf8Writer writer{(uint8_t*)out.data() + at};
    PutUtf8(text, n, writer);
}

} // namespace

ZBuffer ZUtf8Codec::Encode(const ZTextRef& text, bool terminate) {
    if (text.narrow) return EncodeUtf8((const uint8_t*)text.Bytes(), text.length, terminate);
    return EncodeUtf8(text.Units(), text.length, terminate);
}

void ZUtf8Codec::Append(std::string& out, const ZTextRef& text) {
    if (text.narrow)
        AppendUtf8(out, (const uint8_t*)text.Bytes(), text.length);
    else
        AppendUtf8(out, text.Units(), text.length);
}

ZHashedName ZHashedName::FromNarrow(const char* text) {
    ZHashedName h;
    h.name = ZSmallString(ZString::FromNarrow(text));
    // Taken from the stored name, so whoever changes the name has to compute the hash anew.
    h.hash = h.name.HashNoCase();
    return h;
}
