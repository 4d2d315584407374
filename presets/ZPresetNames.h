#pragma once
// The rule that makes preset names comparable: shipped presets and the
// user's own are compared by name after it.

#include "base/ZString.h"

class ZXMLAttribute;
class ZXMLItem;

// Every "preset" item (the tree's root included) with a "name" loses the
// characters of code 32 or below at both ends of the name, and every inner
// run of them is cut to its last character.
void NormalizePresetNames(ZXMLItem& tree);
// The same for one item alone, not the items below it.
void NormalizePresetNameBlanks(ZXMLItem& item);
// The same for the first "name" attribute of a "preset" item, found by the caller.
void NormalizePresetNameAttribute(ZXMLAttribute& name);
// The same rule on one text.
void NormalizeBlanks(ZString& text);

// The name a user typed as stored: trimmed of characters of code 32 or below,
// a first letter 'a' to 'z' made upper case, and a name whose first letter
// or digit after the first character is not a lower-case letter lowered from
// the second character on ("BASS LEAD" -> "Bass lead"); only ASCII letters
// change case.
ZString NormalizePresetName(const ZString& name);

// A preset name as plain text for a message: line-break tags become line
// breaks, other tags go, character entities are decoded. The result is no
// markup: a caller that puts it into markup escapes it there.
ZString PlainTextOf(const ZString& text);
