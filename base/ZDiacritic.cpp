/*
 * Replaces characters by the base characters a table pairs them with, leaving unlisted ones
 * unchanged.
 */
#include <algorithm>
#include <iterator>

#include "base/ZString.h"

namespace {
struct DiacriticPair {
    uint16_t ch;
    uint16_t base;
};
const DiacriticPair kDiacritics[] = {
#include "base/ZDiacriticTable.inc"
};
} // namespace

ZChar RemoveDiacritic(ZChar ch) {
    if (ch < 192) return ch;
    const DiacriticPair* end = std::end(kDiacritics);
    // The binary search needs the table in ascending order of ch; an entry out of order may not be
    // found.
    const DiacriticPair* it = std::lower_bound(std::begin(kDiacritics), end, ch,
                                               [](const DiacriticPair& p, ZChar c) { return p.ch < c; });
    return (it != end && it->ch == ch) ? (ZChar)it->base : ch;
}

void ZString::RemoveDiacritics() {
    int32_t n = Length();
    if (n == 0) return;
    ZChar* u = WritableUnits();
    for (int32_t i = 0; i < n; ++i)
        u[i] = RemoveDiacritic(u[i]);
}
