// The preset manager behind the merge interfaces that the lower layers
// declare: they call it without knowing it.

#include "io/ZLargeResourceLibrary.h"
#include "presets/ZPresetManager.h"
#include "presets/ZPresetQuestionBox.h"
#include "presets/ZPresetTreeMerger.h"

namespace {

class InstalledPresetsMerge : public ZPresetMergeService {
public:
    // The progress target has no name because the merge is not given it: nothing is reported
    // through it from here.
    void MergeInstalledPresets(ZStream& presets, ZProgressTarget*, const ZString& path, const ZDateTime& time,
                               ZString& log) override {
        ZPresetManager::MergeInstalledPresets(nullptr, path, presets, time, log);
    }
};

class PresetTreeMerge : public ZPresetTreeMerger {
public:
    int32_t MergePresets(ZXMLItem& target, ZXMLItem& source, int32_t exchangeIndex, int32_t mode,
                         bool keywordFolders, bool contentKeys) override {
        return ZPresetManager::MergePresets(target, source, exchangeIndex, mode, keywordFolders, contentKeys);
    }
};

} // namespace

// Must run before presets are merged through the tree merger, whose default merges nothing. The
// setters are given bare addresses and the tree merger's keeps its pointer without owning it, so
// the objects are static and outlive this call. A second call installs the same objects again.
void InstallPresetMerges() {
    static InstalledPresetsMerge installed;
    static PresetTreeMerge trees;
    SetPresetMergeService(&installed);
    SetPresetTreeMerger(&trees);
    static ZPresetQuestionBox question;
    SetPresetQuestion(&question);
    InstallStyleSchemeStore();
    InstallPresetWindow();
}
