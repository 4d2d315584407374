#pragma once
// ZSearchPattern: a text prepared once for fast substring search that ignores
// accents (and, on request, the case of A-Z): the quick-search variant of
// Boyer-Moore-Horspool, jumping by up to the pattern length plus one.

#include <cstdint>
#include <string>

#include "base/ZArray.h"
#include "base/ZBuffer.h"
#include "base/ZString.h"

class ZSearchPattern {
public:
    ZSearchPattern(ZString text, bool caseSensitive);
    virtual ~ZSearchPattern() = default;

    // Index of the first occurrence at or after start, or -1. An 8-bit
    // literal text is read byte by byte, a UTF-16 text through RemoveDiacritic.
    int32_t Find(const ZTextRef& text, int32_t start = 0) const;

    static int32_t FindInBytes(const ZSearchPattern& p, const char* text, int32_t length, int32_t start);
    static int32_t FindInBytesNoCase(const ZSearchPattern& p, const char* text, int32_t length,
                                     int32_t start);
    static int32_t FindInText(const ZSearchPattern& p, const ZChar* text, int32_t length, int32_t start);
    static int32_t FindInTextNoCase(const ZSearchPattern& p, const ZChar* text, int32_t length,
                                    int32_t start);

    bool IsCaseSensitive() const { return caseSensitive != 0; }
    int32_t Length() const { return (int32_t)pattern.size; }
    const int32_t* SkipTable() const { return skip; }

    int32_t caseSensitive;
    ZBuffer pattern;
    int32_t skip[256];

private:
    template <class Map, class T> int32_t Search(const T* text, int32_t length, int32_t start, Map map) const;
    // The prepared characters when one of them lies above 255 and so has no
    // byte of its own; such a character matches only itself in UTF-16 text.
    std::u16string wide_;
};

// A group of patterns that must all be found; owns its patterns.
using ZSearchPatternArray = ZObjectArray<ZSearchPattern>;

// Alternatives of groups, built from a text such as "drum&kit|bass": groups
// separated by '|', patterns within a group by '&', all ignoring case and
// accents.
class ZSearchFilter {
public:
    // Empties the filter, then adds a group for every '|' piece that holds at
    // least one '&' piece.
    void Parse(const ZString& text);
    // True without groups, or when every pattern of some group is found.
    bool Matches(const ZTextRef& text) const;
    void Clear() { groups_.Clear(false, true); }

    int32_t GroupCount() const { return groups_.Count(); }
    const ZSearchPatternArray& Group(int32_t i) const { return *groups_[i]; }

private:
    ZObjectArray<ZSearchPatternArray> groups_;
};
