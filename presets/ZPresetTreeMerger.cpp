/*
 * Hands out the installed preset tree merger, or a default that leaves both trees alone and only
 * notes the calls made to it.
 */
#include "presets/ZPresetTreeMerger.h"

#include "io/ZXMLItem.h"

namespace {

ZPresetTreeMerger* g_treeMerger = nullptr;

ZPresetTreeMerger& DefaultTreeMerger() {
    static ZPresetTreeMerger merger;
    return merger;
}

} // namespace

int32_t ZPresetTreeMerger::MergePresets(ZXMLItem&, ZXMLItem& source, int32_t, int32_t, bool, bool) {
    AcquireLock guard(lock);
    calls.Add(ZString("MergePresets ") + ZString::FromInteger(source.CountItemsNamed(ZString("preset"))));
    return 0;
}

ZStringArray ZPresetTreeMerger::Calls() {
    AcquireLock guard(lock);
    // The copy is made under the lock, so the caller can read it while other calls add entries.
    return calls;
}

void SetPresetTreeMerger(ZPresetTreeMerger* merger) {
    g_treeMerger = merger;
}

ZPresetTreeMerger& GetPresetTreeMerger() {
    return g_treeMerger ? *g_treeMerger : DefaultTreeMerger();
}
