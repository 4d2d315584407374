#pragma once
// The lists of names that layout descriptions, markup and style definitions
// use for alignments, metrics, blend modes and the look of style elements,
// each with its lookup: a name in any case of A-Z gives its index, an empty
// or unknown name the list's fallback. One table per list, built on the
// first lookup. The lists of the value layer (icons, fonts, control types,
// ...) are in values/ZNameLists.h.

#include <cstdint>

#include "base/ZString.h"

int32_t GetCaptionAlignmentIndex(const ZString& name); // 11 names, fallback 0
int32_t GetStyleMetricIndex(const ZString& name);      // 50 names, fallback 0
int32_t GetHarmonicsModeIndex(const ZString& name);    // "Normal", "Harmonics"; fallback 0
// "Quick", "Accurate by detection", "Accurate by pitch"; fallback 2.
int32_t GetPitchDetectionModeIndex(const ZString& name);
int32_t GetBlendModeIndex(const ZString& name);     // the 27 blend modes; fallback 1 ("AlphaBlend")
int32_t GetGradientTypeIndex(const ZString& name);  // 8 names, fallback 2
int32_t GetCornerTypeIndex(const ZString& name);    // 11 names, fallback 1
int32_t GetInversionModeIndex(const ZString& name); // 4 names, fallback 3 ("Automatic")
// The targets of a corner layout: "corner0".."corner3", "left", "top",
// "right", "bottom"; -1 for anything else (the layout refuses it).
int32_t GetCornerTargetIndex(const ZString& name);

// The names in index order, for writers and tests.
const char* GetStyleMetricName(int32_t index);
const char* GetCaptionAlignmentName(int32_t index);
// An index outside 0..2 gives the fallback's name.
const char* GetPitchDetectionModeName(int32_t index);

// Binary search of a sorted table of entries by name, case of A-Z (and
// diacritics) ignored: getName(i) gives the name (a ZString) of entry i. The index of the
// equal entry in [first, last], or -1.
template <class GetName>
int32_t FindSortedName(int32_t first, int32_t last, GetName getName, const ZTextRef& name);

#include "base/ZSortedSearch.h"

template <class GetName>
int32_t FindSortedName(int32_t first, int32_t last, GetName getName, const ZTextRef& name) {
    return zsorted::Find(first, last, [&](int32_t i) { return getName(i).CompareNoCase(name); });
}
