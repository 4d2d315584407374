// Search, replacement, trimming, filters and natural order on ZString. The
// loops read literals and UTF-16 text in place through typed views.

#include <algorithm>
#include <string>

#include "base/ZArray.h"
#include "base/ZCharSet.h"
#include "base/ZSortedSearch.h"
#include "base/ZString.h"
#include "base/ZTextViews.h"

using namespace ztext;

namespace {

// NoCase is a template argument, so the choice is made at compile time and the search loops carry
// no test for it per character.
template <bool NoCase> inline ZChar Fold(ZChar c) {
    if constexpr (NoCase) return FoldAZ(c);
    return c;
}

// Tries each start position and compares forward until a unit differs. An empty sub matches at
// once, so the result is then start itself, even when start equals the text's length.
template <bool NoCase, class T, class S> int32_t FindFirst(const T& text, const S& sub, int32_t start) {
    const int32_t m = sub.n;
    // The last position where sub still fits, which keeps i + k inside the text: 3 units and a sub
    // of 2 give 1. It is negative when sub is longer than the text, and the loop then does not
    // run.
    const int32_t last = text.n - m;
    for (int32_t i = start; i <= last; ++i) {
        int32_t k = 0;
        while (k < m && Fold<NoCase>(text[i + k]) == Fold<NoCase>(sub[k]))
            ++k;
        if (k == m) return i;
    }
    return -1;
}

template <bool NoCase> int32_t FindText(const ZTextRef& text, const ZTextRef& sub, int32_t start) {
    // A start equal to the length is accepted, because Replace searches on from the end of a match
    // that may close the text.
    if (start < 0 || start > text.length) return -1;
    return WithViews(text, sub, [&](auto t, auto s) { return FindFirst<NoCase>(t, s, start); });
}

// Keeps the characters for which keep() is true, compacting in one pass; a
// text that keeps everything is left as it is.
template <class Keep> void KeepOnly(ZString& s, Keep keep) {
    const int32_t n = s.Length();
    // The first unit to drop, or n when there is none. This pass only reads, so the writable
    // buffer is asked for only when something has to change.
    int32_t first = WithView(s.Ref(), [&](auto v) {
        for (int32_t i = 0; i < n; ++i)
            if (!keep(v[i])) return i;
        return n;
    });
    if (first == n) return;
    ZChar* u = s.WritableUnits();
    // The units before first are already in place. The write index w never passes the read index
    // i, so compacting in the same buffer overwrites nothing still to be read. Dropping blanks
    // from "a b c" starts with w = 1 and ends with w = 3, "abc".
    int32_t w = first;
    for (int32_t i = first + 1; i < n; ++i)
        if (keep(u[i])) u[w++] = u[i];
    s.SetLength(w);
}

// Moves the letters first..last by delta; a text without them stays as it is.
void ShiftLetters(ZString& s, ZChar first, ZChar last, int delta) {
    // A read-only look first: without a letter in the range, WritableUnits is not called.
    bool any = WithView(s.Ref(), [&](auto v) {
        for (int32_t i = 0; i < v.n; ++i)
            if (v[i] >= first && v[i] <= last) return true;
        return false;
    });
    if (!any) return;
    ZChar* u = s.WritableUnits();
    for (int32_t i = 0; i < s.Length(); ++i)
        if (u[i] >= first && u[i] <= last) u[i] = (ZChar)(u[i] + delta);
}

// Natural order: runs of digits (and, as the run set has it, '+' and '-')
// compare by value where a run may start.
inline bool IsRunChar(ZChar c) {
    // A sign is taken as one more digit of the run, not as the sign of a number: '-' adds 45 - 48
    // = -3, so "-5" gives -3 * 10 + 5 = -25 and sorts before "5".
    return (c >= '0' && c <= '9') || c == '+' || c == '-';
}
inline ZChar NaturalMap(ZChar c) {
    return FoldAZ(RemoveDiacritic(c));
}

// Alternates between two steps: runs by value, then single units up to the next white space. So
// runs are recognised at the start index, after white space and right after another run, but not
// inside a word: "file 9" sorts before "file 10", while "file9" sorts after "file10" because '9'
// is above '1'. The result is negative, zero or positive; its size has no meaning. n limits how
// many units are compared.
template <class A, class B>
int32_t CompareNaturalViews(const A& a, int32_t ia, const B& b, int32_t ib, int32_t n) {
    // Positions outside the text read as 0, which serves as the end mark below. The 64-bit index
    // lets a start plus a run length exceed the int32 range without overflow.
    auto at = [](const auto& v, int64_t i) -> ZChar { return (i >= 0 && i < v.n) ? v[(int32_t)i] : 0; };
    int64_t pa = ia, pb = ib;
    while (n > 0) {
        // Both sides must be at a run character; a digit against a letter is left to the unit
        // comparison below.
        if (IsRunChar(at(a, pa)) && IsRunChar(at(b, pb))) {
            int64_t va = 0, vb = 0;
            int32_t la = 0, lb = 0;
            // A run of more than 18 digits wraps (as two's complement does),
            // never overflows.
            for (ZChar c; la < n && IsRunChar(c = at(a, pa + la)); ++la)
                va = (int64_t)((uint64_t)va * 10 + (uint64_t)((int64_t)c - 48));
            for (ZChar c; lb < n && IsRunChar(c = at(b, pb + lb)); ++lb)
                vb = (int64_t)((uint64_t)vb * 10 + (uint64_t)((int64_t)c - 48));
            // Only the value counts, so "007" and "7" tie here and the texts after the runs
            // decide.
            if (va != vb) return va < vb ? -1 : 1;
            ZChar ca = at(a, pa + la), cb = at(b, pb + lb);
            // With equal runs the text that ends first is the smaller; if both end, -(int32_t)cb
            // is 0 and they are equal.
            if (ca == 0) return -(int32_t)cb;
            if (cb == 0) return 1;
            // One white-space unit after a run is skipped on each side separately, so that the
            // next run can start at once: "1 2" against "1 10" goes on with 2 against 10.
            if (ca <= 32) ++la;
            if (cb <= 32) ++lb;
            pa += la;
            pb += lb;
            // The runs may differ in length, as 3 and 1 for "007" and "7"; the shorter is charged
            // to the count. Both are at least 1 here, so the loop always advances. n may drop to
            // -1 when a skipped blank is counted too, which is why the loop tests n > 0.
            n -= std::min(la, lb);
            continue;
        }
        for (;;) {
            ZChar ca = at(a, pa), cb = at(b, pb);
            ZChar ma = NaturalMap(ca), mb = NaturalMap(cb);
            if (ma != mb) return (int32_t)ma - (int32_t)mb;
            // The mapped units are equal, so a zero means that both texts have ended.
            if (ma == 0) return 0;
            ++pa;
            ++pb;
            if (--n == 0) return 0;
            if (ca <= 32) break; // a run may start after white space
        }
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Search

int32_t ZString::FindChar(ZChar ch, int32_t start) const {
    if (start < 0 || start > length_) return -1;
    return WithView(Ref(), [&](auto v) {
        for (int32_t i = start; i < v.n; ++i)
            if (v[i] == ch) return i;
        return -1;
    });
}

int32_t ZString::FindLastChar(ZChar ch, int32_t limit) const {
    if (limit < 0 || length_ == 0) return -1;
    // limit is the highest index looked at, and a limit beyond the text means its last character.
    int32_t from = std::min(limit, length_ - 1);
    return WithView(Ref(), [&](auto v) {
        for (int32_t i = from; i >= 0; --i)
            if (v[i] == ch) return i;
        return -1;
    });
}

int32_t ZString::Find(const ZTextRef& sub, int32_t start) const {
    return FindText<false>(Ref(), sub, start);
}

int32_t ZString::FindNoCase(ZString sub, int32_t start) const {
    return FindText<true>(Ref(), sub.Ref(), start);
}

int32_t ZString::FindLastNoCase(ZString sub, int32_t limit) const {
    // The highest start where sub still fits, and no higher than limit. In "abcabc" a search for
    // "bc" with limit 10 starts at 4 and finds 4; with limit 3 it finds 1. A negative limit or a
    // longer sub gives -1.
    int32_t from = std::min(limit, length_ - sub.Length());
    if (from < 0) return -1;
    return WithViews(Ref(), sub.Ref(), [&](auto t, auto s) {
        for (int32_t i = from; i >= 0; --i) {
            int32_t k = 0;
            while (k < s.n && FoldAZ(t[i + k]) == FoldAZ(s[k]))
                ++k;
            if (k == s.n) return i;
        }
        return -1;
    });
}

// ---------------------------------------------------------------------------
// Replacement

int32_t ZString::Replace(const ZTextRef& search, const ZTextRef& replacement, bool caseSensitive) {
    // An empty search text would match everywhere without advancing: replace nothing.
    if (search.length <= 0 || length_ < search.length) return 0;
    // Searches the text as it was at the call, since nothing is assigned until the loop below has
    // ended.
    auto find = [&](int32_t from) {
        return caseSensitive ? FindText<false>(Ref(), search, from) : FindText<true>(Ref(), search, from);
    };
    int32_t pos = find(0);
    if (pos < 0) return 0;
    // Built aside in one pass; search and replacement may be parts of this text.
    std::u16string out;
    out.reserve((size_t)length_);
    ZTextRef me = Ref();
    int32_t copied = 0, count = 0;
    while (pos >= 0) {
        for (int32_t i = copied; i < pos; ++i)
            out.push_back(me.At(i));
        for (int32_t i = 0; i < replacement.length; ++i)
            out.push_back(replacement.At(i));
        // The search goes on behind the match in the old text, so inserted text is not searched
        // again and matches do not overlap: "aa" to "b" turns "aaa" into "ba" with a count of 1.
        copied = pos + search.length;
        ++count;
        pos = find(copied);
    }
    for (int32_t i = copied; i < length_; ++i)
        out.push_back(me.At(i));
    AssignWideCount(out.data(), (int32_t)out.size());
    return count;
}

// Compares with A-Z folded, unlike ReplaceChar, which wants the exact unit. An empty text removes
// the matching characters.
int32_t ZString::ReplaceCharByText(ZChar ch, const ZTextRef& text) {
    const ZChar folded = FoldAZ(ch);
    int32_t count = 0;
    std::u16string out;
    ZTextRef me = Ref();
    for (int32_t i = 0; i < length_; ++i) {
        ZChar c = me.At(i);
        if (FoldAZ(c) == folded) {
            // The copy begins at the first match, which brings over what came before it; a text
            // without a match costs no allocation.
            if (count++ == 0) {
                out.reserve((size_t)length_ + (size_t)text.length);
                for (int32_t k = 0; k < i; ++k)
                    out.push_back(me.At(k));
            }
            for (int32_t k = 0; k < text.length; ++k)
                out.push_back(text.At(k));
        } else if (count) {
            out.push_back(c);
        }
    }
    // The text changes only here, after the last read through me and text, so text may be a part
    // of this string.
    if (count) AssignWideCount(out.data(), (int32_t)out.size());
    return count;
}

int32_t ZString::ReplaceChar(ZChar from, ZChar to) {
    if (FindChar(from) < 0) return 0;
    ZChar* u = WritableUnits();
    int32_t count = 0;
    for (int32_t i = 0; i < length_; ++i)
        if (u[i] == from) {
            u[i] = to;
            ++count;
        }
    return count;
}

int32_t ZString::ReplaceAll(const ZStringArray& search, const ZStringArray& replacements) {
    // A value that holds its own key (or keys that form a cycle) would make
    // the passes go on for ever: a bounded number of passes ends it.
    constexpr int kMaxPasses = 32;
    // Entries of the longer array without a partner are ignored.
    const int32_t pairs = std::min(search.Count(), replacements.Count());
    int32_t total = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // Within a pass each pair sees what the pairs before it made: with a to b and b to c, "a"
        // becomes "c" in one pass, and the second pass finds nothing. The total counts
        // replacements, not places: "a" to "A" matches again each time, as case is ignored, and
        // counts 32 for one letter.
        int32_t replaced = 0;
        for (int32_t i = 0; i < pairs; ++i)
            replaced += Replace(search[i], replacements[i], false);
        total += replaced;
        if (replaced == 0) break;
    }
    return total;
}

void ZString::InsertChar(int32_t index, ZChar ch) {
    Insert(index, ZTextRef(&ch, 1));
}

// ---------------------------------------------------------------------------
// Trimming, case and filters

void ZString::TrimLeft() {
    int32_t k = 0;
    while (k < length_ && CharAt(k) <= 32)
        ++k;
    if (k == 0) return;
    const int32_t n = length_;
    ZChar* u = WritableUnits();
    // The ranges overlap, so this has to be memmove; SetLength comes after it, once the kept units
    // are at the front.
    std::memmove(u, u + k, sizeof(ZChar) * (size_t)(n - k));
    SetLength(n - k);
}

void ZString::TrimRight() {
    int32_t n = length_;
    while (n > 0 && CharAt(n - 1) <= 32)
        --n;
    if (n == length_) return;
    SetLength(n);
}

ZString ZString::Trimmed() const {
    int32_t b = 0, e = length_;
    while (b < e && CharAt(b) <= 32)
        ++b;
    // Stopping at b keeps the length from going negative: a text of blanks only ends with b equal
    // to e and gives an empty result.
    while (e > b && CharAt(e - 1) <= 32)
        --e;
    return Mid(b, e - b);
}

void ZString::MakeLower() {
    ShiftLetters(*this, 'A', 'Z', 32);
}

void ZString::MakeUpper() {
    ShiftLetters(*this, 'a', 'z', -32);
}

void ZString::RemoveWhitespace() {
    // Drops control characters along with the space; a no-break space (160) is above 32 and stays.
    KeepOnly(*this, [](ZChar c) { return c > 32; });
}

void ZString::KeepAlphanumeric() {
    KeepOnly(*this, [](ZChar c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

void ZString::Filter(const ZCharSet& set) {
    KeepOnly(*this, [&set](ZChar c) { return set.Contains(c); });
}

void ZString::RemoveControlCharacters() {
    // Keeps zero, tab and line feed but drops carriage return (13), so CR LF line ends become LF.
    // Units from 127 up are kept.
    KeepOnly(*this, [](ZChar c) { return c == 0 || c == 9 || c == 10 || c >= 32; });
}

// ---------------------------------------------------------------------------
// Splitting

void ZString::Split(ZChar separator, ZStringArray& out) const {
    // Appends to out without clearing it. Empty parts between separators are kept, but none is
    // added after a final separator: "a,,b" gives "a", "" and "b", "a," gives just "a", and an
    // empty text gives nothing.
    const int32_t n = length_;
    int32_t c = 0;
    while (c < n) {
        while (c < n && CharAt(c) == separator) {
            out.Add(ZString());
            ++c;
        }
        if (c >= n) return; // the text ended in separators
        // The unit at c is not a separator, so the search can start one further on.
        int32_t next = FindChar(separator, c + 1);
        if (next < 0) {
            out.Add(Mid(c, n - c));
            return;
        }
        out.Add(Mid(c, next - c));
        c = next + 1;
    }
}

// ---------------------------------------------------------------------------
// Sorted string arrays

int32_t ZStringArray::FindSorted(int32_t first, int32_t last, const ZTextRef& text) const {
    // Both bounds are inclusive and cut to the array; an empty array gives last = -1 and so an
    // empty range. The range must be in CompareNoCase order, the order InsertSorted keeps.
    if (first < 0) first = 0;
    if (last >= count_) last = count_ - 1;
    return zsorted::Find(first, last, [&](int32_t i) { return data_[i].CompareNoCase(text); });
}

int32_t ZStringArray::InsertSorted(const ZString& text) {
    // The place is right only if the array is already sorted this way. There is no test for an
    // equal text, so duplicates are not refused.
    int32_t at = zsorted::InsertPosition(count_, [&](int32_t i) { return data_[i].CompareNoCase(text); });
    return Insert(at, text);
}

// ---------------------------------------------------------------------------
// Natural order

int32_t ZString::CompareNatural(int32_t index, const ZTextRef& other, int32_t otherIndex,
                                int32_t count) const {
    // An index outside its text reads as the end, so that side compares as empty.
    return WithViews(Ref(), other,
                     [&](auto a, auto b) { return CompareNaturalViews(a, index, b, otherIndex, count); });
}

int32_t CompareStringsNatural(const ZString& a, const ZString& b) {
    // The count is the largest int32, so in practice the ends of the texts stop the comparison.
    return a.CompareNatural(0, b, 0, 2147483647);
}
