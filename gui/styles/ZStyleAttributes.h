#pragma once
// The attribute readers of style definitions: numbers with a default for a
// missing attribute, and the enumerated attributes of element states by
// their name tables (names compared without regard to the case of A-Z).

#include <cstdint>

#include "base/ZString.h"

class ZXMLItem;

namespace zstyle {

// Numbers of a definition are lengths, amounts and factors; beyond this
// size they mean nothing and would overflow the geometry's arithmetic, so
// the readers limit them to it.
constexpr int32_t kLargestNumber = 1 << 24;

int32_t ReadInt(ZXMLItem& element, const ZHashedName& name, int32_t fallback);
double ReadDouble(ZXMLItem& element, const ZHashedName& name, double fallback);
// True and the text when the attribute is there.
bool ReadText(ZXMLItem& element, const ZHashedName& name, ZString& text);

} // namespace zstyle

// "Stretch", "HPattern", "VPattern", "Pattern", "Disabled"; 0 for an empty
// or unknown name.
int32_t GetBitmapLayoutIndex(const ZString& name);
// The value of the attribute's name in its table (the table's fallback for
// an empty or unknown name), or `absent` when there is no such attribute:
// gradient types fall back to 2, corner types to 1, inversion modes to 3,
// colorization algorithms to 0.
int32_t ReadGradientType(ZXMLItem& element, const ZHashedName& name, int32_t absent);
int32_t ReadCornerType(ZXMLItem& element, const ZHashedName& name, int32_t absent);
int32_t ReadInversionMode(ZXMLItem& element, const ZHashedName& name, int32_t absent);
int32_t ReadColorizationAlgorithm(ZXMLItem& element, const ZHashedName& name, int32_t absent);
// A standard font name ("normal", "bold", ... "large4"; 0 when unknown), or
// `absent` when the attribute is missing.
int32_t ReadStdFontAttribute(ZXMLItem& element, const ZHashedName& name, int32_t absent);
