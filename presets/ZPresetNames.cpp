/*
 * Cuts blanks, here characters of code 32 or below, out of preset names, and turns a typed name
 * into its stored form. The tree walk hands its items to the item function, which passes a
 * preset's name attribute on to the attribute function; that one and the plain text function share
 * one helper for the rule. A typed name goes a separate way, which trims it and may change its
 * case but leaves inner runs of blanks alone.
 */
#include "presets/ZPresetNames.h"

#include "io/ZXMLItem.h"

namespace {

bool IsBlank(ZChar c) {
    return c <= 32;
}

ZString NormalizedName(const ZString& name) {
    int32_t start = 0, end = name.Length();
    while (start < end && IsBlank(name.CharAt(start)))
        ++start;
    while (end > start && IsBlank(name.CharAt(end - 1)))
        --end;
    ZString out;
    for (int32_t i = start; i < end; ++i) {
        // The character at end - 1 is not blank, so a blank at i has a neighbour at i + 1 inside
        // the kept range. In "A", space, tab, "B" the space goes and the tab stays.
        ZChar c = name.CharAt(i);
        // Inside a run only its last character stays.
        if (IsBlank(c) && IsBlank(name.CharAt(i + 1))) continue;
        out.AppendChar(c);
    }
    return out;
}

// True when NormalizedName would give the text back unchanged.
bool IsNormalized(const ZTextRef& text) {
    if (text.length == 0) return true;
    if (IsBlank(text.At(0)) || IsBlank(text.At(text.length - 1))) return false;
    for (int32_t i = 1; i < text.length; ++i)
        if (IsBlank(text.At(i)) && IsBlank(text.At(i - 1))) return false;
    return true;
}

} // namespace

void NormalizePresetNameBlanks(ZXMLItem& item) {
    static const ZHashedName kName("name");
    if (item.GetName().CompareNoCase("preset") != 0) return;
    if (ZXMLAttribute* name = item.FindAttribute(kName)) NormalizePresetNameAttribute(*name);
}

void NormalizePresetNameAttribute(ZXMLAttribute& name) {
    // Most names are normal text already: rewriting them would change nothing.
    if (name.value.GetType() == ZVariant::kText && IsNormalized(name.value.GetText().Ref())) return;
    // A value of another type becomes text here, even when its text needs no change.
    name.value = ZVariant(NormalizedName(name.value.ToString()));
}

void NormalizePresetNames(ZXMLItem& tree) {
    // A walk of our own: trees from packages may nest folders thousands deep.
    ZXMLTreeIterator walk(&tree);
    while (walk.Next())
        NormalizePresetNameBlanks(*walk.GetCurrent());
}

void NormalizeBlanks(ZString& text) {
    text = NormalizedName(text);
}

ZString NormalizePresetName(const ZString& name) {
    int32_t start = 0, end = name.Length();
    while (start < end && IsBlank(name.CharAt(start)))
        ++start;
    while (end > start && IsBlank(name.CharAt(end - 1)))
        --end;
    ZString out = name.Mid(start, end - start);
    // A name of nothing but blanks ends here, before its first character is read.
    if (out.IsEmpty()) return out;
    auto isLower = [](ZChar c) { return c >= 'a' && c <= 'z'; };
    auto isUpper = [](ZChar c) { return c >= 'A' && c <= 'Z'; };
    auto isDigit = [](ZChar c) { return c >= '0' && c <= '9'; };
    ZString result;
    result.AppendChar(isLower(out.CharAt(0)) ? (ZChar)(out.CharAt(0) - 32) : out.CharAt(0));
    int32_t i = 1;
    // The first letter or digit found from here decides the case: "X5 Pad" stops at the 5 and
    // becomes "X5 pad", "My PAD" stops at the y and stays.
    while (i < out.Length() && !isLower(out.CharAt(i)) && !isUpper(out.CharAt(i)) && !isDigit(out.CharAt(i)))
        ++i;
    // A name in mixed case keeps its case.
    const bool lower = !(i < out.Length() && isLower(out.CharAt(i)));
    for (int32_t k = 1; k < out.Length(); ++k) {
        const ZChar c = out.CharAt(k);
        result.AppendChar(lower && isUpper(c) ? (ZChar)(c + 32) : c);
    }
    return result;
}

ZString PlainTextOf(const ZString& text) {
    ZString plain = text;
    plain.HtmlToPlainText();
    return plain;
}
