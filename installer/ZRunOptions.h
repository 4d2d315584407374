#pragma once
// The switches a run starts with (the command line, or the silent run's
// options), held by the installer state and read from it, so two runs in one
// process never see each other's switches.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"

struct ZRunOptions {
    // 1 when the command line holds "/silent".
    uint8_t SilentMode = 0;
    // 1 when the command line holds "/uninstall" (a silent removal of the
    // plug-ins in SilentPluginList).
    uint8_t UninstallSwitch = 0;
    // 1 when the command line holds "/rovorev": the host application installs
    // only the VST3 form and brings its own runtime.
    uint8_t RovorevSwitch = 0;
    // The plug-ins named after "/silent".
    ZStringArray SilentPluginList;
};
