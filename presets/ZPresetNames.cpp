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

void NormalizePresetName(ZXMLItem& item) {
    static const ZHashedName kName("name");
    if (item.GetName().CompareNoCase("preset") != 0) return;
    if (ZXMLAttribute* name = item.FindAttribute(kName)) NormalizePresetNameAttribute(*name);
}

void NormalizePresetNameAttribute(ZXMLAttribute& name) {
    // Most names are normal text already: rewriting them would change nothing.
    if (name.value.GetType() == ZVariant::kText && IsNormalized(name.value.GetText().Ref())) return;
    name.value = ZVariant(NormalizedName(name.value.ToString()));
}

void NormalizePresetNames(ZXMLItem& tree) {
    // A walk of our own: trees from packages may nest folders thousands deep.
    ZXMLTreeIterator walk(&tree);
    while (walk.Next())
        NormalizePresetName(*walk.GetCurrent());
}

void NormalizeBlanks(ZString& text) {
    text = NormalizedName(text);
}
