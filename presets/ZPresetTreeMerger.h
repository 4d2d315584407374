#pragma once
// The seam through which the addon installers merge preset trees.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZString.h"

class ZXMLItem;

// Merges one presets tree into another (the preset manager's MergePresets);
// the program's entry points install the manager with SetPresetTreeMerger
// (InstallPresetMerges). The default adds nothing and records
// "MergePresets <presets in the source>".
class ZPresetTreeMerger {
public:
    virtual ~ZPresetTreeMerger() = default;
    // Returns the number of presets added or replaced.
    virtual int32_t MergePresets(ZXMLItem& target, ZXMLItem& source, int32_t exchangeIndex, int32_t mode,
                                 bool keywordFolders, bool contentKeys);
    ZStringArray Calls();

private:
    ZCriticalSection lock;
    ZStringArray calls; // guarded by lock
};
// Not owned; null goes back to the recording default.
void SetPresetTreeMerger(ZPresetTreeMerger* merger);
ZPresetTreeMerger& GetPresetTreeMerger();
