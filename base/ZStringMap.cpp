#include "base/ZStringMap.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace zmap_detail {

namespace {
ZTextRef NameRef(const char* name) {
    return ZTextRef(name, (int32_t)std::strlen(name));
}
} // namespace

uint32_t LookupHash(const ZTextRef& name, int32_t prefix) {
    int32_t n = name.length < prefix ? name.length : prefix;
    int32_t h = 1;
    for (int32_t p = 0; p < n; ++p) {
        int32_t c = name.narrow ? (int32_t)(int8_t)name.Bytes()[p] : (int32_t)name.Units()[p];
        if (c >= 'A' && c <= 'Z') c += 32;
        c = (int8_t)(uint8_t)(c & 0xFF);
        h ^= c * (p + 5);
    }
    return (uint32_t)h;
}

void BuildLookupTable(const char* const* names, int32_t n, int32_t* slots, int32_t* links, int32_t& prefix) {
    if (n <= 0) return;
    int32_t longest = 0;
    for (int32_t i = 0; i < n; ++i)
        longest = std::max(longest, (int32_t)std::strlen(names[i]));

    // The shortest prefix that spreads the names well enough.
    std::vector<int32_t> load((size_t)n);
    int32_t bestScore = INT32_MAX, best = 1;
    for (int32_t p = 1;; ++p) {
        if (p > longest) {
            prefix = best;
            break;
        }
        std::fill(load.begin(), load.end(), 0);
        for (int32_t i = 0; i < n; ++i)
            ++load[LookupHash(NameRef(names[i]), p) % (uint32_t)n];
        int32_t collisions = 0, worst = 0;
        for (int32_t l : load) {
            if (l > 1) collisions += l - 1;
            worst = std::max(worst, l);
        }
        if (p + collisions * worst < bestScore) {
            if (worst < 3) {
                prefix = p;
                break;
            }
            bestScore = p / 4 + collisions * worst;
            best = p;
        }
    }

    // Home slots first, then the rest into the free slots, each linked right
    // after its home slot.
    std::vector<int32_t> home((size_t)n);
    std::vector<bool> placed((size_t)n, false);
    for (int32_t s = 0; s < n; ++s) {
        slots[s] = -1;
        links[s] = n;
    }
    for (int32_t i = 0; i < n; ++i) {
        home[i] = (int32_t)(LookupHash(NameRef(names[i]), prefix) % (uint32_t)n);
        if (slots[home[i]] < 0) {
            slots[home[i]] = i;
            placed[i] = true;
        }
    }
    int32_t cursor = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (placed[i]) continue;
        while (slots[cursor] >= 0)
            ++cursor; // n names fill n slots, so a free one exists
        int32_t s = cursor++;
        slots[s] = i;
        links[s] = links[home[i]];
        links[home[i]] = s;
    }
}

namespace {
// What CompareNoCase decides for a list name against a whole text, read in
// one pass: accents removed and A-Z folded, positions past either end read
// as 0. Plain characters (below 192) skip the accent table.
template <class C> bool EqualsNoCase(const char* listName, const C* text, int32_t length) {
    for (int32_t i = 0;; ++i) {
        ZChar a = (ZChar)(uint8_t)listName[i];
        ZChar b = i < length ? (ZChar)(std::make_unsigned_t<C>)text[i] : 0;
        if ((a | b) >= 192) {
            a = RemoveDiacritic(a);
            b = RemoveDiacritic(b);
        }
        if (a >= 'A' && a <= 'Z') a += 32;
        if (b >= 'A' && b <= 'Z') b += 32;
        if (a == 0 || a != b) return a == b;
    }
}
bool EqualsNoCase(const char* listName, const ZTextRef& text) {
    if (!listName) listName = "";
    return text.narrow ? EqualsNoCase(listName, text.Bytes(), text.length)
                       : EqualsNoCase(listName, text.Units(), text.length);
}
} // namespace

int32_t FindInLookupTable(const char* const* names, int32_t n, const int32_t* slots, const int32_t* links,
                          int32_t prefix, const ZTextRef& name) {
    if (n <= 0) return -1;
    for (int32_t s = (int32_t)(LookupHash(name, prefix) % (uint32_t)n); s != n; s = links[s]) {
        int32_t index = slots[s];
        if (EqualsNoCase(names[index], name)) return index;
    }
    return -1;
}

} // namespace zmap_detail
