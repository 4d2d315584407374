/*
 * Runs the program from its arguments to its exit code. Run picks a window system, takes two
 * instance locks, opens the log, reads the switches and builds the main window. That window is
 * then shown, gives way to a self-update setup or, in a silent run, is only waited on. The window
 * system comes before the locks because a refused lock may have to be told in a box, and the log
 * comes after them. The ways out that return a code pass through Finish, which gives up locks and
 * log, so the window has to be destroyed before it.
 */
#include "app/ZInstallerModule.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/ZInstallerSettings.h"
#include "app/ZInstallerWindow.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "gui/sdl/ZSdlWindowSystem.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZSelfUpdate.h"
#include "installer/ZSilentRun.h"
#include "installer/ZSingleInstance.h"
#include "io/ZLibraryState.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

namespace {

// The whole argument has to match: "/SILENT" counts as "/silent", but "/silent=a" does not.
bool Is(const ZString& argument, const char* name) {
    return argument.CompareNoCase(ZString::FromNarrow(name)) == 0;
}

// The GUI thread is the one running the program; the worker's boxes wait for it.
class GuiThreadScope {
public:
    // Setting and clearing are paired by scope, so the thread id is dropped whether Run ends by a
    // return or by an exception.
    GuiThreadScope() { ZGuiRequests::SetGuiThread(std::this_thread::get_id()); }
    ~GuiThreadScope() { ZGuiRequests::ClearGuiThread(); }
};

// A null out turns the message off. The flush puts the line out at once, even when out is a
// buffered file.
void Tell(FILE* out, const ZString& text) {
    if (!out) return;
    std::fprintf(out, "tessaray: %s\n", text.ToStdString().c_str());
    std::fflush(out);
}

// True when a silent run that started at start has used up the time its
// settings give it ("SilentTimeoutSeconds", which seconds receives).
bool SilentTimeIsUp(const ZString& dataFolder, std::chrono::steady_clock::time_point start,
                    int32_t& seconds) {
    ZXMLItem settings;
    try {
        settings.LoadFile(CombinePath(dataFolder, ZString("SettingsPackage.xml")));
    } catch (const ZException&) {
        // Unreadable settings give the default time-out, as for the window.
    }
    seconds = ReadSilentTimeoutSeconds(settings);
    // The limit itself already counts as used up: with 60 seconds in the settings, a run of
    // exactly 60 seconds is over its time and one of 59 is not. The caller gets seconds in both
    // cases.
    return std::chrono::steady_clock::now() >= start + std::chrono::seconds(seconds);
}

} // namespace

// Looks at the arguments after "/help" too, where ReadCommandLineSwitches stops. With "/help"
// "/silent" this is true while run.SilentMode stays unset.
bool HasSilentSwitch(const ZStringArray& arguments) {
    for (const ZString& argument : arguments)
        if (Is(argument, "/silent")) return true;
    return false;
}

bool ReadCommandLineSwitches(const ZStringArray& arguments, ZRunOptions& run) {
    for (int32_t i = 0; i < arguments.Count(); i++) {
        const ZString& argument = arguments[i];
        // Switches ahead of "/help" are already stored in run by now; those after it stay unread.
        if (Is(argument, "/help")) return true;
        if (Is(argument, "/launchfromplugin")) run.LaunchedFromPlugin = 1;
        if (Is(argument, "/uninstall")) {
            run.UninstallSwitch = 1;
        } else if (Is(argument, "/silent")) {
            run.SilentMode = 1;
            // The index is not moved past the list, so the next round tests that argument as well.
            // For "/silent" "a;b" the list becomes a and b, and the next round finds no switch in
            // "a;b". For "/silent" "/uninstall" the list stays empty and the next round sets
            // UninstallSwitch.
            if (i + 1 < arguments.Count() && !Is(arguments[i + 1], "/uninstall"))
                arguments[i + 1].Split(';', run.SilentPluginList);
        } else if (Is(argument, "/rovorev")) {
            run.RovorevSwitch = 1;
        }
    }
    return false;
}

ZInstallerModule::ZInstallerModule() = default;

ZInstallerModule::~ZInstallerModule() = default;

std::unique_ptr<ZWindowSystem> ZInstallerModule::MakeWindowSystem(bool silent) {
    if (silent) {
        // Nobody sees a silent run's windows: its boxes go to the log.
        auto headless = std::make_unique<ZHeadlessWindowSystem>();
        headless->standsInForDisplay = true;
        return headless;
    }
    // An empty pointer is turned into a ZException because Run relies on catching one to serve
    // "/help" without a display.
    std::unique_ptr<ZWindowSystem> system = ZSdlWindowSystem::Create();
    if (!system)
        throw ZException(
            ZString("No display could be opened (is DISPLAY set?). Without a display the program "
                    "runs only with /silent."));
    return system;
}

// Also reached when a lock was refused, before the log is open, hence the test of IsLogOpen. The
// cast keeps the low eight bits with their sign: 5 stays 5, 255 becomes -1.
int32_t ZInstallerModule::Finish(int32_t code) {
    programLock.Release();
    dataLock.Release();
    if (IsLogOpen()) CloseLogFile();
    return (int32_t)(int8_t)code;
}

int32_t ZInstallerModule::Run() {
    const auto runStart = std::chrono::steady_clock::now();
    name = ProgramName;
    // Switches of an earlier Run on the same module must not carry over into this one.
    run = ZRunOptions();
    const ZString dataFolder = GetDataPath_User(ZString("Downloader"), false);
    const ZStringArray& arguments = GetArguments();
    // Needed ahead of the full reading of the switches, since the choice of window system and the
    // way a refused lock is told both come before it.
    const bool silent = HasSilentSwitch(arguments);
    // Declared ahead of system and window, so it is destroyed after both: while they close, this
    // still counts as the GUI thread.
    GuiThreadScope guiThread;

    std::unique_ptr<ZWindowSystem> system;
    bool nobodyAtWindow = silent;
    try {
        system = MakeWindowSystem(silent);
    } catch (const ZException& e) {
        // "/help" needs no window: without a display its usage goes to
        // stdout and the log, and it still ends with its own code.
        ZRunOptions probe;
        // The probe is thrown away, as only the answer about "/help" matters here; run is filled
        // later, once the log is open.
        if (!ReadCommandLineSwitches(arguments, probe)) {
            ShowFatalMessage(ZString("Could not initialize the GUI subsystem.\n\nError: ") + e.GetMessage());
            // This way out does not pass through Finish: no lock has been taken and no log opened
            // yet.
            throw;
        }
        system = MakeWindowSystem(true);
        nobodyAtWindow = true;
    }
    InitializeGui(nullptr, MakeReadyStyle(), std::move(system));

    // Before the log: a second instance must leave the first one's log alone.
    ZString busy;
    // The second lock is tried only once the first is held.
    if (!AcquireProgramInstance(programLock, busy) || !AcquireSingleInstance(dataLock, dataFolder, busy)) {
        if (silent)
            Tell(reasonOutput, busy);
        else
            ShowInformationBox(GetRootControl(), ZUiText(kAnotherInstanceText), ZString());
        return Finish(kExitTimedOutOrBusy);
    }

    OpenLogFile(dataFolder);
    WriteLogLine(ZString("Argument count ") + ZString::FromInteger((uint64_t)arguments.Count()));
    for (int32_t i = 0; i < arguments.Count(); i++)
        WriteLogLine(ZFormat(ZString("Argument {0}: {1}"), i, arguments[i]));

    std::unique_ptr<ZInstallerWindow> window;
    try {
        if (ReadCommandLineSwitches(arguments, run)) {
            if (nobodyAtWindow)
                std::fprintf(stdout, "%s\n", ZString::FromNarrow(kUsageText).ToStdString().c_str());
            ShowInformationBox(GetRootControl(), ZUiText::Markup(ZString::FromNarrow(kUsageText)), ZString());
            return Finish(kExitUsage);
        }
        // "/silent" as the last argument, or directly before "/uninstall", ends up here with no
        // list. This must be settled before the next step, because the window is built from run.
        if (run.SilentMode && run.SilentPluginList.Count() == 0) run.InstallAll = 1;
        WriteLogLine(ZString("\nCreating Tessaray instance ..."));
        window = std::make_unique<ZInstallerWindow>(GetRootControl(), run, dataFolder);

        if (run.SilentMode) {
            ZInstallerWindow& w = *window;
            // The first outcome that applies decides. A code above 0, set while the window was
            // built, skips the wait; a wait that runs out gives 1; an operation that did not
            // succeed gives 5. Otherwise the code stays as the window left it.
            int32_t code = w.state.run.SilentExitCode;
            ZString reason;
            if (code > 0) {
                reason =
                    ZString("The server ") + w.state.catalogueHost.ToText() + ZString(" cannot be reached.");
            } else if (!WaitForInstallWorker(w.engine, w.silentDeadline)) {
                code = kExitTimedOutOrBusy;
                // The status is read before StopInstallWorker below, so that it names the step the
                // worker had reached when the time ran out.
                reason = ZFormat(ZString("The run did not end within {0} seconds; it was at: {1}"),
                                 w.SilentTimeoutSeconds(), w.engine.GetStatusText());
                WriteLogLine(ZString("The silent run timed out."));
            } else if (SilentOperationResult(w.engine, reason) != kSilentRunDone) {
                code = kExitFailed;
            }
            if (!reason.IsEmpty()) {
                WriteLogLine(ZString("Error: ") + reason);
                Tell(reasonOutput, reason);
            }
            // A worker cut short logs its last lines first: the closing line ends the log.
            w.StopInstallWorker();
            WriteLogLine(ZString("\nClosing the Tessaray, error code: ") +
                         ZString::FromInteger((uint64_t)code));
            window.reset();
            return Finish(code);
        }

        // A window that is not up to date is not shown: the setup is started and its process noted
        // in the window's state before the window is destroyed.
        if (!window->IsUpToDate()) {
            ZString setup = window->state.selfUpdate.setupPath;
            window->state.selfUpdate.launchedSetupProcess = LaunchSelfUpdateSetup(setup);
            window.reset();
            return Finish(kExitDone);
        }
        // A quit requested while the window was being built ends the run without showing it, with
        // the same code 0.
        if (!window->IsQuitRequested()) window->ShowModal();
        window.reset();
        return Finish(kExitDone);
    } catch (const ZException& e) {
        // The window goes first, as the unwinding would take it.
        window.reset();
        int32_t code = kExitFailed;
        if (run.SilentMode || silent) {
            ZString reason = e.GetMessage();
            int32_t seconds = 0;
            // The time counts from the start of Run, and the limit is read from the file again
            // because the window is gone or was never finished. With a limit of 1800 seconds, a
            // failure after 20 seconds ends with 5 and its own message; one after 1810 seconds
            // ends with 1, and that message becomes the step named in the time-out text.
            if (SilentTimeIsUp(dataFolder, runStart, seconds)) {
                // A server that stalls while the catalogue loads ends the run's
                // time there; what failed after that only followed from it.
                code = kExitTimedOutOrBusy;
                reason = ZFormat(ZString("The run did not end within {0} seconds; it was at: {1}"), seconds,
                                 reason);
                WriteLogLine(ZString("The silent run timed out."));
            }
            WriteLogLine(reason);
            Tell(reasonOutput, reason);
        } else {
            ShowErrorBox(GetRootControl(), ZUiText(e.GetMessage()));
        }
        WriteLogLine(ZString("\nClosing the Tessaray, error code: ") + ZString::FromInteger((uint64_t)code));
        return Finish(code);
    }
}

std::unique_ptr<ZModule> CreateApplicationModule() {
    return std::make_unique<ZInstallerModule>();
}
