#pragma once
// ZCharSet: a set of UTF-16 characters that text filters keep. The seven
// instances below live for the whole run; edits and version checks hold
// pointers to them.

#include <cstdint>

#include "base/ZString.h"

class ZCharSet {
public:
    virtual bool Contains(ZChar ch) const = 0;
    // Which kinds of characters the set holds (a small code per set).
    virtual uint8_t GetKinds() const = 0;

protected:
    constexpr ZCharSet() = default;
    ~ZCharSet() = default;
};

extern const ZCharSet& AllCharacters;     // every character
extern const ZCharSet& Letters;           // A-Z, a-z
extern const ZCharSet& TextCharacters;    // A-Z, a-z, 0-9, space, ',', '-', '.'
extern const ZCharSet& Alphanumerics;     // 0-9, A-Z, a-z
extern const ZCharSet& HexDigits;         // 0-9, A-F, a-f
extern const ZCharSet& IntegerCharacters; // 0-9, '-'
extern const ZCharSet& NumberCharacters;  // 0-9, ',', '-', '.'
