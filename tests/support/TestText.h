#pragma once
// ZString from literal text, which tests write on almost every line. One
// shared spelling: test files are compiled in batches, where two file-local
// helpers of one name would clash or, worse, overload each other.

#include <string>
#include <vector>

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

// The lines of a text whose lines end with CR LF, as the program's log
// writes them; a last line without its end counts as well.
inline std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

} // namespace testsupport
