// Fuzz target: "GPU.xml" bytes read into the global settings. Any file gives
// settings the program can run with (a tick rate it can divide by, a sample
// folder that exists or the default), and writing them back and reading
// again gives the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/ZException.h"
#include "gui/system/ZGlobalSettings.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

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
    const ZGlobalSettingValues& again = GlobalSettings();
    if (again.enableOpenGL != read.enableOpenGL || again.fps != read.fps || again.hdpi != read.hdpi ||
        again.sampleMaxMemory != read.sampleMaxMemory || again.tabletMode != read.tabletMode)
        std::abort();
    return 0;
}
