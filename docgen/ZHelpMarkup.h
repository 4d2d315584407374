#pragma once
// Help texts in the framework's markup turned into the HTML fragments that
// documentation pages embed: named styles become spans of that class,
// paragraphs line breaks, size tags headings; icon images in running text
// are dropped, "This" standing in where the sentence needs a subject.

#include "base/ZString.h"

// The help text with every tag of the fixed list replaced (A-Z case
// ignored); any other tag passes unchanged. Converting twice changes nothing.
ZString ConvertHelpMarkupToHtml(ZString text);

// Removes every "<img icon ...>" tag; where the next visible character is
// no capital letter or digit, "This" takes the tag's place. A tag without
// its ">" takes the rest of the text with it.
void ReplaceIconTags(ZString& text);

// The first "<img icon" of the text (A-Z case ignored) from the start, or -1.
int32_t FindIconTag(const ZString& text);
