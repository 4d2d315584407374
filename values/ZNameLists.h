#pragma once
// The fixed lists of names that layouts, presets and settings use in place
// of numbers (icons, cursors, fonts, alignments, languages, countries, ...),
// and their lookups: a name in any case of A-Z gives its index; an empty or
// unknown name gives the list's fallback. One table per list, built on the
// first lookup; the window subsystem calls these same functions.

#include <cstdint>

#include "base/ZString.h"
#include "base/ZStringMap.h"

// A list as the enumerated values use it: the layout element that names it,
// its names in index order, its default (also the fallback of its lookup).
struct ZNameList {
    const char* element;
    const char* const* names;
    int32_t count;
    int32_t defaultIndex;
    int32_t (*lookup)(const ZString& name);
};

int32_t GetStdIconIndex(const ZString& name);         // "stdicon", 138 names, fallback 0
int32_t GetStdBitmapIndex(const ZString& name);       // "stdbitmap", 5, fallback 0
int32_t GetCursorIndex(const ZString& name);          // "stdcursor", 16 (two unnamed), fallback 0
int32_t GetStdFontIndex(const ZString& name);         // "stdfont", 8, fallback 0
int32_t GetColorTargetIndex(const ZString& name);     // "stdcolor", 5, fallback 1
int32_t GetHorizontalAlignIndex(const ZString& name); // "horizontalobjectlayout", 3, fallback 1
int32_t GetVerticalAlignIndex(const ZString& name);   // "verticalobjectlayout", 3, fallback 1
int32_t GetLanguageIndex(const ZString& name);        // "language", 142, fallback 31 ("English")
int32_t GetCountryIndex(const ZString& name);         // "country", 241, fallback 0
int32_t GetThreadPriorityIndex(const ZString& name);  // "threadpriority", 7, fallback 3 ("Normal")
int32_t GetControlTypeIndex(const ZString& name);     // "controltype", 25, fallback 2 ("window")
int32_t GetCaptionTypeIndex(const ZString& name);     // "captiontype", 4, fallback 0
int32_t GetModalValueIndex(const ZString& name);      // "modalvalue", 5, fallback 0
int32_t GetCheckboxStateIndex(const ZString& name);   // "checkboxstate", 3, fallback 0

// The one table of the thread-priority names ("Idle" 0 .. "Critical" 6),
// which GetThreadPriorityIndex looks up.
const ZNameLookupTable<7>& GetThreadPriorityNames();

// Every list, in the order of the layout value types.
constexpr int32_t kNameListCount = 14;
const ZNameList* GetNameLists();
// The list of a layout element name (compared exactly), or null.
const ZNameList* FindNameList(const char* element);
