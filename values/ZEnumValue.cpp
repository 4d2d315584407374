/*
 * Holds an index into a list of names and converts it to and from text, positions and captions.
 * After construction, changes go through Store, which writes any index and reports whether it
 * differs; most callers follow it with Clamp, but SetItem and SetFromText do not. Text is resolved
 * by the subclass's FindIndex: ZEnumValue refuses an unknown name and keeps its index, while
 * ZNamedEnumValue takes whatever the list's lookup returns.
 */
#include "values/ZEnumValue.h"

#include <cstring>

#include "base/ZChunkArena.h"
#include "io/ZXMLItem.h"
#include "values/ZValueNumbers.h"

using namespace zvalue_detail;

ZEnumValueBase::ZEnumValueBase(const ZValueRef<int32_t>& given, int32_t entries,
                               const char* const* entryNames)
    : count(entries), ref(given), names(entryNames) {
    ref.valid = true;
    int32_t index = ref.Get();
    // The upper limit comes first so that an empty list, whose count - 1 is -1, still ends at 0.
    if (index > count - 1) index = count - 1;
    if (index < 0) index = 0;
    ref.Set(index);
}

ZString ZEnumValueBase::NameAt(int32_t index) const {
    if (index < 0 || index >= count || !names || !names[index]) return ZString();
    return ZString::FromNarrow(names[index]);
}

bool ZEnumValueBase::Store(int32_t index) {
    const int32_t before = Get();
    ref.valid = true;
    ref.Set(index);
    return index != before;
}

void ZEnumValueBase::FromStoredText(const ZString& text) {
    SetFromText(text);
    Clamp();
}

bool ZEnumValueBase::ResetToDefault() {
    const bool changed = Store(defaultIndex);
    Clamp();
    return changed;
}

bool ZEnumValueBase::SetFromText(const ZString& text) {
    int32_t index;
    if (!FindIndex(text, index)) return false;
    return Store(index);
}

void ZEnumValueBase::Clamp() {
    const int32_t index = Get();
    int32_t limited = index;
    if (count <= 0 || limited < 0)
        limited = 0;
    else if (limited >= count)
        limited = count - 1;
    if (limited != index) Store(limited);
}

// The sum is formed in 128 bits, so it cannot overflow before it is limited. The result compares
// the final index: in a list of 5, moving 3 on from entry 4 stores 7, clamps back to 4 and returns
// false.
bool ZEnumValueBase::AddClamped(int64_t entries) {
    const int32_t before = Get();
    Store(SaturateWide<int32_t>((__int128)before + entries));
    Clamp();
    return Get() != before;
}

bool ZEnumValueBase::Step(int32_t steps, int32_t level) {
    (void)level;
    return AddClamped(steps);
}

bool ZEnumValueBase::Nudge(int32_t delta) {
    // Four units of delta make one entry, but any nonzero delta moves at least one: 1 to 7 ask for
    // one entry, 8 for two. Widening comes before negation because the lowest int32_t has no
    // positive counterpart.
    const int64_t m = delta < 0 ? -(int64_t)delta : (int64_t)delta;
    const int64_t entries = m > 3 ? m / 4 : 1;
    return AddClamped(delta > 0 ? entries : (delta < 0 ? -entries : 0));
}

double ZEnumValueBase::GetPosition() const {
    if (count < 2) return 0.0;
    int32_t index = Get();
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    return (double)index / (count - 1);
}

// Gives each entry an equal share of the travel and maps GetPosition's values back to their own
// index. With 5 entries 0.25 becomes 0.75 and rounds to 1; with 4 entries 1.0 becomes 3.5, rounds
// to 4 and is limited to 3.
int32_t ZEnumValueBase::IndexAt(double position) const {
    if (count < 2) return 0;
    // count * p - 0.5 to the nearest, ties to even; NaN gives the first entry.
    int32_t index = SaturateRound<int32_t>(count * position - 0.5);
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    return index;
}

bool ZEnumValueBase::SetPosition(double position) {
    const bool changed = Store(IndexAt(position));
    Clamp();
    return changed;
}

namespace {
// Only declared: it is a tag that gives these captions their own ZChunkArena instantiation.
struct StepCaptionRun;
// A choice window asks for thousands in a row and its buttons keep them
// until it closes (ZStepCaptionsInChunks).
constexpr ZCaptionPtr::BlockMemory kStepCaptionBlocks{&ZChunkArena<StepCaptionRun>::Take,
                                                      &ZChunkArena<StepCaptionRun>::Give};
} // namespace

ZCaptionPtr ZEnumValueBase::GetItemCaption(int32_t index) const {
    // The name is widened into the caption's own text, not into a string
    // copied there.
    ZCaptionPtr caption = ZStepCaptionsInChunks::Active()
                              ? ZCaptionPtr(ZString(), kValueCaptionAlignment, kStepCaptionBlocks)
                              : ZCaptionPtr(ZString(), kValueCaptionAlignment);
    if (index >= 0 && index < count && names && names[index]) caption.Edit().text.AssignNarrow(names[index]);
    return caption;
}

bool ZEnumValueBase::SetItem(int32_t index) {
    return Store(index);
}

// ---------------------------------------------------------------------------

ZEnumValue::ZEnumValue(const ZValueRef<int32_t>& given, int32_t entries, const char* const* entryNames)
    : ZEnumValueBase(given, entries, entryNames) {
    defaultIndex = Get();
}

bool ZEnumValue::FindIndex(const ZString& text, int32_t& index) const {
    for (int32_t i = 0; i < count; ++i) {
        if (names && names[i] &&
            text.CompareNoCase(ZTextRef(names[i], (int32_t)std::strlen(names[i]))) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

double ZEnumValue::TextToNormalized(const ZString& text) const {
    int32_t index;
    // With one entry count - 1 is 0, so the division must not be reached.
    if (count <= 1 || !FindIndex(text, index)) return 0.0;
    return (double)index / (count - 1);
}

// ---------------------------------------------------------------------------

ZNamedEnumValue::ZNamedEnumValue(const ZValueRef<int32_t>& given, const ZNameList& nameList)
    : ZEnumValueBase(given, nameList.count, nameList.names), list(nameList) {
    defaultIndex = list.defaultIndex;
}

bool ZNamedEnumValue::FindIndex(const ZString& text, int32_t& index) const {
    index = list.lookup(text);
    return true;
}

// value is applied after default and wins. Alone it also becomes the default, and with neither
// attribute the index is only clamped.
void ZNamedEnumValue::LoadXML(ZXMLItem& element) {
    LoadId(element);
    const ZXMLAttribute* def = element.FindAttribute(ZHashedName("default"));
    if (def) {
        defaultIndex = list.lookup(def->value.ToString());
        Store(defaultIndex);
    }
    if (const ZXMLAttribute* value = element.FindAttribute(ZHashedName("value"))) {
        Store(list.lookup(value->value.ToString()));
        if (!def) defaultIndex = Get();
    }
    Clamp();
}

double ZNamedEnumValue::TextToNormalized(const ZString& text) const {
    return list.lookup(text);
}
