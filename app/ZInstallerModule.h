#pragma once
// ZInstallerModule: the program's module and its run operation, the whole
// life of the application: the log, the single running instance, the
// command line, the main window, then either its modal run or, for
// "/silent", the wait for its install worker, and the exit code.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/ZArray.h"
#include "base/ZString.h"
#include "gui/tree/ZWindows.h"
#include "installer/ZRunOptions.h"
#include "io/ZInstanceLock.h"

class ZStyle;
class ZWindowSystem;

// Exit codes of the program.
enum ZProgramExitCode : int32_t {
    kExitDone = 0,
    kExitTimedOutOrBusy = 1, // the silent wait timed out, or another instance runs
    kExitOffline = 2,        // a silent run found the server unreachable
    kExitUsage = 3,          // "/help"
    kExitFailed = 5, // a failed (un)install, an unreadable catalogue, a failure while the window was built
};

// The usage text of "/help" (markup).
inline constexpr char kUsageText[] =
    "Usage: {tessaray} [/silent {list_of_plugins}] [/uninstall]<p>If list_of_plugins is empty, all will be "
    "(un)installed ";

// Reads the switches of the command line into run, comparing each argument
// whole without regard to the case of A-Z: "/silent" (the next argument,
// unless it is "/uninstall", is the ';'-separated plug-in list; it is still
// tested as a switch of its own), "/uninstall", "/launchfromplugin",
// "/rovorev". True when "/help" was given (the reading stops there).
bool ReadCommandLineSwitches(const ZStringArray& arguments, ZRunOptions& run);
// True when an argument is "/silent" (known before the switches are read).
bool HasSilentSwitch(const ZStringArray& arguments);

class ZInstallerModule : public ZWindowsModule {
public:
    ZInstallerModule();
    ~ZInstallerModule() override;

    int32_t Run() override;
    // Releases the instance locks and closes a log left open; the code as
    // a signed byte.
    int32_t Finish(int32_t code);

    // The window system of a run: the headless one for a silent run, the
    // display's otherwise (a ZException when none opens).
    virtual std::unique_ptr<ZWindowSystem> MakeWindowSystem(bool silent);
    // A style to use instead of the default one; none by default.
    virtual ZStyle* MakeReadyStyle() { return nullptr; }

    // Where a silent run tells why it ended as it did (stderr by default).
    FILE* reasonOutput = stderr;
    // The switches of the last run.
    ZRunOptions run;

private:
    ZInstanceLock programLock; // the user's instance lock
    ZInstanceLock dataLock;    // the data folder's, shared with the silent installer
};

// The module factory of the program.
std::unique_ptr<ZModule> CreateApplicationModule();
