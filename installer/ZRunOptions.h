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
    // 1 when the command line holds "/launchfromplugin": a plug-in started
    // the program, which then opens on its second tab.
    uint8_t LaunchedFromPlugin = 0;
    // 1 in a silent run whose list is empty: every plug-in is meant.
    uint8_t InstallAll = 0;
    // The exit code that the main window decided while it was built in a
    // silent run (2: the server cannot be reached); 0 for none.
    int32_t SilentExitCode = 0;
    // The plug-ins named after "/silent".
    ZStringArray SilentPluginList;
};
