// Fuzz target: "GPU.xml" bytes read into the global settings. Any file gives
// settings the program can run with (a tick rate it can divide by, a sample
// folder that exists or the default); writing them back and reading again
// gives the same values, and so does the file the program saves from them,
// read as the next start reads it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/ZException.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

bool SameValues(const ZGlobalSettingValues& a, const ZGlobalSettingValues& b) {
    return a.enableOpenGL == b.enableOpenGL && a.fps == b.fps && a.hdpi == b.hdpi &&
           a.sampleMaxMemory == b.sampleMaxMemory && a.tabletMode == b.tabletMode &&
           a.samplePreloadingLength == b.samplePreloadingLength && a.colorize == b.colorize &&
           a.sampleRoot.Equals(b.sampleRoot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    ZXMLItem root;
    try {
        root.LoadXML(input);
    } catch (const ZException&) {
    }
    GlobalSettings() = ZGlobalSettingValues();
    ZGlobalSettings(kGlobalSettingsRead, root);
    const ZGlobalSettingValues read = GlobalSettings();
    const int32_t rate = read.GetTickRate();
    if (rate < 1 || rate > 1000 || read.GetTickPeriod() < 1) std::abort();
    ZGlobalSettings(kGlobalSettingsWrite, root);
    ZGlobalSettings(kGlobalSettingsRead, root);
    if (!SameValues(GlobalSettings(), read)) std::abort();

    // Saved as the program saves "GPU.xml", loaded as it loads it.
    ZMemoryStream saved;
    root.SaveXML(saved, false, false);
    saved.Seek(0, kZSeekStart);
    ZXMLItem again;
    try {
        again.Load(saved);
    } catch (const ZException&) {
        std::abort();
    }
    GlobalSettings() = ZGlobalSettingValues();
    ZGlobalSettings(kGlobalSettingsRead, again);
    if (!SameValues(GlobalSettings(), read)) std::abort();
    return 0;
}
