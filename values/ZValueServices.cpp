/*
 * Keeps two process-wide hooks in atomic pointers, the entry extras and the shape formatter.
 * Release stores pair with acquire loads, so a thread that sees new extras also sees them fully
 * set up. Without installed extras, callers share one recorder, built on first use.
 */
#include "values/ZValueServices.h"

#include <atomic>

namespace {

ZRecordingEntryExtras& Recorder() {
    static ZRecordingEntryExtras recorder;
    return recorder;
}

std::atomic<ZValueEntryExtras*> installedExtras{nullptr};
std::atomic<ZShapeMixFormatter> shapeMixFormatter{nullptr};

} // namespace

ZValueEntryExtras& GetValueEntryExtras() {
    ZValueEntryExtras* extras = installedExtras.load(std::memory_order_acquire);
    return extras ? *extras : Recorder();
}

void SetValueEntryExtras(ZValueEntryExtras* extras) {
    installedExtras.store(extras, std::memory_order_release);
}

ZRecordingEntryExtras& GetRecordingEntryExtras() {
    return Recorder();
}

ZShapeMixFormatter GetShapeMixFormatter() {
    return shapeMixFormatter.load(std::memory_order_acquire);
}

void SetShapeMixFormatter(ZShapeMixFormatter formatter) {
    shapeMixFormatter.store(formatter, std::memory_order_release);
}
