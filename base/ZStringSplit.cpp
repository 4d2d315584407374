// Splitting at a separator text and replacing a first occurrence: the text
// operations that version texts and path macros are built with.

#include "base/ZArray.h"
#include "base/ZString.h"

void ZString::SplitAtText(const ZString& separator, ZStringArray& out) const {
    const int32_t n = length_;
    if (n == 0) return;
    const int32_t step = separator.Length();
    if (step == 0) { // an empty separator would match without advancing
        out.Add(*this);
        return;
    }
    int32_t position = 0;
    for (;;) {
        int32_t i = FindNoCase(separator, position);
        if (i < 0) {
            out.Add(Mid(position, n - position));
            return;
        }
        out.Add(Mid(position, i - position));
        position = i + step;
        if (position >= n) return;
    }
}

bool ZString::ReplaceFirst(const ZString& search, const ZTextRef& replacement, bool caseSensitive) {
    int32_t i = caseSensitive ? Find(search.Ref(), 0) : FindNoCase(search, 0);
    if (i < 0) return false;
    // The replacement may be a part of this text: take a copy before changing it.
    ZString inserted = replacement.narrow ? FromNarrowCount(replacement.Bytes(), replacement.length)
                                          : FromWideCount(replacement.Units(), replacement.length);
    Remove(i, search.Length());
    Insert(i, inserted.Ref());
    return true;
}
