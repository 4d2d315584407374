// tzinstall: the install engine's silent run from the command line, until
// the application shell drives it. `tzinstall --help` tells the options, the
// exit codes and where the log is.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/software/ZGdiSystemBitmaps.h"
#include "installer/ZSilentRunCommandLine.h"
#include "presets/ZPresetManager.h"

int main(int argc, char** argv) {
    // Before any bitmap is made, so that every section is one the device can
    // draw on.
    InstallGdiSystemBitmapService();
    InstallPresetMerges();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunSilentCommandLine(arguments, stdout, stderr, isatty(STDERR_FILENO) != 0);
}
