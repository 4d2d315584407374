// Plain text from short HTML fragments, the decoding of the six character
// entities that the XML reader knows, and identifiers from display names.

#include <type_traits>

#include "base/ZString.h"
#include "base/ZTextViews.h"

using namespace ztext;

namespace {

struct EntityName {
    ZChar character;
    const char* name;
    int32_t length;
};

const EntityName* EntityNames() {
    static const EntityName names[] = {
        {'&', "amp", 3},   {'<', "lt", 2},   {'>', "gt", 2},
        {'\'', "apos", 4}, {'"', "quot", 4}, {'\n', "#10", 3},
    };
    return names;
}
constexpr int32_t kEntityCount = 6;

// The entity whose name follows the '&' at index amp, or null.
template <class V> const EntityName* EntityAt(const V& text, int32_t amp) {
    const EntityName* names = EntityNames();
    for (int32_t e = 0; e < kEntityCount; ++e) {
        const EntityName& entity = names[e];
        if (amp + 1 + entity.length > text.n) continue;
        int32_t k = 0;
        while (k < entity.length && FoldAZ(text[amp + 1 + k]) == (ZChar)entity.name[k])
            ++k;
        if (k == entity.length) return &entity;
    }
    return nullptr;
}

// Appends text[from, to) to out as one block.
template <class V> void AppendSpan(ZString& out, const V& text, int32_t from, int32_t to) {
    if (to <= from) return;
    if constexpr (std::is_same_v<V, NarrowView>)
        out.AppendNarrow((const char*)text.p + from, to - from);
    else
        out.AppendWide(text.p + from, to - from);
}

// Tags removed from the first '<' that a '>' closes; an unclosed '<' keeps
// the rest as it is. Every '>' before that point goes as well.
template <class V> ZString WithoutTags(const V& text) {
    ZString out;
    out.Reserve(text.n);
    int32_t i = 0;
    while (i < text.n) {
        int32_t open = i;
        while (open < text.n && text[open] != '<')
            ++open;
        int32_t close = open;
        while (close < text.n && text[close] != '>')
            ++close;
        const bool unclosed = open == text.n || close == text.n;
        for (int32_t k = i; k < open;) {
            int32_t run = k;
            while (run < open && text[run] != '>')
                ++run;
            AppendSpan(out, text, k, run);
            k = run + 1;
        }
        if (unclosed) {
            AppendSpan(out, text, open, text.n);
            break;
        }
        i = close + 1;
    }
    return out;
}

} // namespace

ZString DecodeEntityReferences(const ZString& text) {
    if (text.FindChar('&') < 0) return text;
    return WithView(text.Ref(), [&](auto view) {
        ZString out;
        out.Reserve(view.n);
        int32_t copied = 0;
        for (int32_t i = 0; i < view.n; ++i) {
            if (view[i] != '&') continue;
            const EntityName* entity = EntityAt(view, i);
            if (!entity) continue;
            AppendSpan(out, view, copied, i);
            out.AppendChar(entity->character);
            // The reference's closing character goes with it, whatever it is.
            copied = i + 1 + entity->length + 1;
            if (copied > view.n) copied = view.n;
            i = copied - 1;
        }
        AppendSpan(out, view, copied, view.n);
        return out;
    });
}

void ZString::HtmlToPlainText() {
    Replace(ZTextRef("<br />"), ZTextRef("\n"), false);
    Replace(ZTextRef("<br/>"), ZTextRef("\n"), false);
    Replace(ZTextRef("<br>"), ZTextRef("\n"), false);
    if (FindChar('<') >= 0 || FindChar('>') >= 0)
        *this = WithView(Ref(), [](auto view) { return WithoutTags(view); });
    *this = DecodeEntityReferences(*this);
    Replace(ZTextRef("&nbsp;"), ZTextRef(" "), false);
}

ZString ZString::AlphanumericCopy() const {
    ZString copy = *this;
    copy.KeepAlphanumeric();
    return copy;
}
