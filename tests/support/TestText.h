#pragma once
// ZString from literal text, which tests write on almost every line. One
// shared spelling: test files are compiled in batches, where two file-local
// helpers of one name would clash or, worse, overload each other.

#include <string>

#include "base/ZString.h"

namespace testsupport {

// From UTF-8 text.
inline ZString Z(const std::string& utf8) {
    return ZString::FromUTF8(utf8);
}

// From narrow (8-bit) text.
inline ZString N(const std::string& narrow) {
    return ZString::FromNarrow(narrow.c_str());
}

inline ZString Wide(const char16_t* text) {
    return ZString::FromWide(text);
}

} // namespace testsupport
