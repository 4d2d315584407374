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

// The same text as UTF-16 units, so that the loops over both storages run.
inline ZString Widened(const ZString& s) {
    ZString w(s);
    w.MakeUnique();
    return w;
}
