/*
 * Prepares a pattern once as folded bytes plus a jump table, then looks for it in byte or UTF-16
 * text. Find picks one of four entry points by text width and case, and each hands Search a map
 * that is applied to the text's characters before they meet the prepared pattern. The filter
 * builds on this as an "or" of groups, each an "and" of patterns.
 */
#include "base/ZSearchPattern.h"

#include <memory>

#include "base/ZTextViews.h"

ZSearchPattern::ZSearchPattern(ZString text, bool caseSensitive) : caseSensitive(caseSensitive ? 1 : 0) {
    text.RemoveDiacritics();
    if (!caseSensitive) text.MakeLower();
    ZBuffer bytes = text.GetBytes(false);
    pattern = ZBuffer(bytes.data, bytes.size); // owned, whatever the text's storage
    const int32_t n = text.Length();
    for (int32_t i = 0; i < n; ++i)
        if (text.CharAt(i) > 255) {
            wide_.resize((size_t)n);
            for (int32_t k = 0; k < n; ++k)
                wide_[(size_t)k] = text.CharAt(k);
            break;
        }
    for (int32_t& s : skip)
        s = n + 1;
    for (int32_t i = 0; i < n; ++i)
        skip[pattern.data[i]] = n - i;
}

template <class Map, class T>
int32_t ZSearchPattern::Search(const T* text, int32_t length, int32_t start, Map map) const {
    const int32_t n = (int32_t)pattern.size;
    // An empty pattern passes this test and is found at start.
    if (start < 0 || length - n < start) return -1;
    const uint8_t* p = pattern.data;
    const ZChar* w = wide_.empty() ? nullptr : wide_.data();
    if (w && sizeof(T) == 1) return -1; // bytes cannot hold a character above 255
    for (int32_t i = start; i <= length - n;) {
        int32_t k = 0;
        if (w) {
            while (k < n && map(text[i + k]) == w[k])
                ++k;
        } else {
            while (k < n && map(text[i + k]) == (ZChar)p[k])
                ++k;
        }
        if (k == n) return i;
        // The window touches the end of the text, so there is no character after it to read.
        if (i + n == length) return -1;
        // The character just behind the window sets the jump. Wide characters share entries by low
        // byte, which can shorten a jump but not skip a match.
        i += skip[map(text[i + n]) & 0xFF];
    }
    return -1;
}

int32_t ZSearchPattern::FindInBytes(const ZSearchPattern& p, const char* text, int32_t length,
                                    int32_t start) {
    return p.Search((const uint8_t*)text, length, start, [](uint8_t c) { return (ZChar)c; });
}

int32_t ZSearchPattern::FindInBytesNoCase(const ZSearchPattern& p, const char* text, int32_t length,
                                          int32_t start) {
    return p.Search((const uint8_t*)text, length, start, [](uint8_t c) { return ztext::FoldAZ(c); });
}

int32_t ZSearchPattern::FindInText(const ZSearchPattern& p, const ZChar* text, int32_t length,
                                   int32_t start) {
    return p.Search(text, length, start, [](ZChar c) { return RemoveDiacritic(c); });
}

int32_t ZSearchPattern::FindInTextNoCase(const ZSearchPattern& p, const ZChar* text, int32_t length,
                                         int32_t start) {
    return p.Search(text, length, start, [](ZChar c) { return ztext::FoldAZ(RemoveDiacritic(c)); });
}

int32_t ZSearchPattern::Find(const ZTextRef& text, int32_t start) const {
    if (text.narrow)
        return caseSensitive ? FindInBytes(*this, text.Bytes(), text.length, start)
                             : FindInBytesNoCase(*this, text.Bytes(), text.length, start);
    return caseSensitive ? FindInText(*this, text.Units(), text.length, start)
                         : FindInTextNoCase(*this, text.Units(), text.length, start);
}

void ZSearchFilter::Parse(const ZString& text) {
    Clear();
    ZStringArray alternatives;
    text.Split('|', alternatives);
    for (const ZString& alternative : alternatives) {
        ZStringArray words;
        alternative.Split('&', words);
        // A group without patterns would match every text in Matches.
        if (words.IsEmpty()) continue;
        auto group = std::make_unique<ZSearchPatternArray>();
        for (const ZString& word : words)
            group->Add(std::make_unique<ZSearchPattern>(word, false));
        groups_.Add(std::move(group));
    }
}

bool ZSearchFilter::Matches(const ZTextRef& text) const {
    if (groups_.IsEmpty()) return true;
    for (const ZSearchPatternArray* group : groups_) {
        bool all = true;
        for (const ZSearchPattern* pattern : *group)
            if (pattern->Find(text, 0) < 0) {
                all = false;
                break;
            }
        if (all) return true;
    }
    return false;
}
