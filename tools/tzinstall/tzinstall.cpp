// tzinstall: the install engine's silent run from the command line, until
// the application shell drives it.
//
//   tzinstall --server host:port [--uninstall] [--vst DIR] [--vst3 DIR] [PLUGIN ...]
//
// Installs (or removes) the named plug-ins, all of them when none is named,
// from the catalogue the server publishes under "/download/". The data
// folder, the log and the settings are the user's ("Downloader" in the
// user's data folder). The exit code is the run's result: 0 done, 1 timed
// out, 2 server unreachable, 4 the operation failed, 5 catalogue error.

#include <cstdio>
#include <cstring>
#include <string>

#include "base/ZException.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZSilentRun.h"
#include "platform/registry/RegistryStore.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tzinstall --server host:port [--uninstall] [--vst DIR] [--vst3 DIR] [PLUGIN ...]\n");
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    ZSilentRunOptions options;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto value = [&](ZString& target) {
            if (i + 1 >= argc) return false;
            target = ZString::FromUTF8(argv[++i]);
            return true;
        };
        if (arg == "--server") {
            if (!value(options.serverHost)) return Usage();
        } else if (arg == "--vst") {
            if (!value(options.vstFolder)) return Usage();
        } else if (arg == "--vst3") {
            if (!value(options.vst3Folder)) return Usage();
        } else if (arg == "--uninstall") {
            options.uninstall = true;
        } else if (arg == "--help" || arg == "-h" || (!arg.empty() && arg[0] == '-')) {
            return Usage();
        } else {
            options.plugins.Add(ZString::FromUTF8(arg.c_str()));
        }
    }
    if (options.serverHost.IsEmpty()) return Usage();
    try {
        platform::InstallRegistryStore();
        int32_t result = RunSilentInstall(options);
        std::printf("%s finished with code %d; log: %s/log.txt\n",
                    options.uninstall ? "Uninstall" : "Install", result, LogFolder.ToStdString().c_str());
        return result;
    } catch (const ZException& e) {
        std::fprintf(stderr, "tzinstall: %s\n", e.GetMessage().ToStdString().c_str());
        return 5;
    }
}
