#pragma once
// Typed views of a ZTextRef, so that text loops are written once and compiled
// for each pairing of 8-bit literal and UTF-16 storage without widening first.

#include "base/ZString.h"

namespace ztext {

struct NarrowView {
    const uint8_t* p;
    int32_t n;
    ZChar operator[](int32_t i) const { return p[i]; }
};

struct WideView {
    const ZChar* p;
    int32_t n;
    ZChar operator[](int32_t i) const { return p[i]; }
};

template <class F> decltype(auto) WithView(const ZTextRef& t, F&& f) {
    if (t.narrow) return f(NarrowView{(const uint8_t*)t.data, t.length});
    return f(WideView{(const ZChar*)t.data, t.length});
}

template <class F> decltype(auto) WithViews(const ZTextRef& a, const ZTextRef& b, F&& f) {
    return WithView(a, [&](auto va) -> decltype(auto) {
        return WithView(b, [&](auto vb) -> decltype(auto) { return f(va, vb); });
    });
}

inline ZChar FoldAZ(ZChar c) {
    return (c >= 'A' && c <= 'Z') ? (ZChar)(c + 32) : c;
}

} // namespace ztext
