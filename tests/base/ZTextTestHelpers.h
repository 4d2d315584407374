#pragma once
// Small helpers of the text tests.

#include "base/ZString.h"

inline ZString W(const char16_t* s) {
    return ZString::FromWide(s);
}

// Borrows a runtime text as a literal (8-bit storage).
inline ZString Literal(const char* text) {
    ZString s;
    s.AssignLiteral(text);
    return s;
}
