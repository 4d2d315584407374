#include <locale.h>

#include <cstdlib>
#include <string>

#include "base/ZString.h"

namespace {

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

} // namespace

template <int N> double ZStringT<N>::ToDouble() const {
    // Characters the C library would not read as part of a number end it;
    // anything beyond ASCII becomes such a character.
    std::string bytes;
    bytes.reserve((size_t)length_);
    for (int32_t i = 0; i < length_; ++i) {
        ZChar c = CharAt(i);
        if (c == 0) break;
        bytes.push_back(c == ',' ? '.' : (c < 128 ? (char)c : '\x01'));
    }
    return strtod_l(bytes.c_str(), nullptr, CLocale());
}

template double ZStringT<60>::ToDouble() const;
template double ZStringT<24>::ToDouble() const;
template double ZStringT<4>::ToDouble() const;
