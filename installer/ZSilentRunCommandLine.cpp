/*
 * Turns the arguments of the silent installer into run options, starts the run and reports how it
 * went. Parsing comes first and touches neither the server nor the disk: it yields options to run
 * with, a request for help or one error text. Only in the first case is RunSilentInstall called,
 * with a progress line as its observer when the caller says there is a terminal. Progress and the
 * reasons of failures go to the error stream, help and results to the output stream, and the
 * returned number is the exit code.
 */
#include "installer/ZSilentRunCommandLine.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "io/ZFile.h"
#include "io/ZRegistryStore.h"

namespace {

// The defaults and limits feed the parser as well as the help or error texts, so a change here
// keeps both in step. Time-outs are in seconds here and become milliseconds in the options: 1800
// gives 1,800,000.
constexpr int64_t kDefaultTimeoutSeconds = 1800;
constexpr int64_t kMaxTimeoutSeconds = 7 * 24 * 3600;
constexpr int32_t kDefaultAttempts = 5;
constexpr int32_t kMaxAttempts = 1000;

// A decimal number within [low, high], digits only.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    // Twelve digits at most keep the sum below 10^12, so neither it nor a later multiplication by
    // 1000 can overflow 64 bits. The length counts leading zeros too.
    if (text.empty() || text.size() > 12) return false;
    value = 0;
    for (char c : text) {
        // Signs, blanks and decimal points are refused as well, so "+5" and "1.5" fail. The output
        // may then hold a partial number; callers use it only after true.
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high;
}

// An install folder made absolute against the current folder; empty is refused.
bool AbsoluteFolder(const std::string& option, const std::string& value, const std::string& currentFolder,
                    ZString& folder, std::string& error) {
    if (value.empty()) {
        error = option + ": the folder is empty";
        return false;
    }
    std::filesystem::path path(value);
    if (path.is_relative()) {
        // Only a relative folder needs the current one, so an absolute folder is still accepted
        // when CurrentFolder came back empty.
        if (currentFolder.empty() || currentFolder[0] != '/') {
            error = option + ": \"" + value +
                    "\" is relative and the current folder is unknown; give an absolute folder";
            return false;
        }
        path = std::filesystem::path(currentFolder) / path;
    }
    // Works on the text alone: the folder need not exist and links are not followed. With
    // "/home/u" as current folder, "../vst/" becomes "/home/u/../vst/", then "/home/vst/", and the
    // loop below leaves "/home/vst".
    std::string normal = path.lexically_normal().string();
    // The size test keeps the root folder "/" from shrinking to an empty string, which the options
    // read as "use the default".
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    folder = ZString::FromUTF8(normal);
    return true;
}

} // namespace

// Reads from left to right and stops at the first mistake. An option given twice keeps its last
// value, while plug-in names add up in their order. Callers must look at the action before they
// use the options.
ZSilentCommandLine ZSilentCommandLine::Parse(const std::vector<std::string>& arguments,
                                             const std::string& currentFolder) {
    ZSilentCommandLine line;
    line.options.timeoutMs = kDefaultTimeoutSeconds * 1000;
    line.options.attempts = kDefaultAttempts;
    // Returns a copy of the line with the error set; options read before the mistake stay filled
    // in but are not meant to be used.
    auto fail = [&](const std::string& error) {
        line.action = kError;
        line.error = error;
        return line;
    };
    // Asking for help needs no valid line around it.
    for (const std::string& arg : arguments) {
        // What follows "--" is a plug-in name, so "-- --help" asks for a plug-in called "--help".
        // Before it, a help option wins even over mistakes to its left.
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            line.action = kHelp;
            return line;
        }
    }
    bool haveServer = false, optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); i++) {
        std::string arg = arguments[i];
        // The empty test must come before arg[0] is compared. A lone "-" counts as a name, not as
        // an option.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            line.options.plugins.Add(ZString::FromUTF8(arg));
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--uninstall") {
            line.options.uninstall = true;
            continue;
        }
        // Options with a value: "--name value" or "--name=value".
        std::string name = arg, value;
        bool inline_ = false;
        // Splits at the first "=", so a value may hold more of them: "--vst=/a=b" gives the folder
        // "/a=b".
        size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inline_ = true;
        }
        static const char* const kValued[] = {"--server", "--vst",     "--vst3",
                                              "--aax",    "--timeout", "--attempts"};
        bool known = false;
        for (const char* option : kValued)
            known |= name == option;
        // Checked before a value is fetched, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (!known) return fail("unknown option " + name);
        if (!inline_) {
            if (i + 1 >= arguments.size()) return fail("option " + name + " needs a value");
            // Advancing the index here keeps the loop from reading the value again as a plug-in
            // name. An inline value skips this even when empty, so "--vst=" reaches AbsoluteFolder
            // and is refused there.
            value = arguments[++i];
        }
        std::string error;
        int64_t number = 0;
        if (name == "--server") {
            ZServerAddress address;
            if (!ZServerAddress::Parse(value, address, error)) return fail("--server: " + error);
            line.options.serverHost = address;
            haveServer = true;
        } else if (name == "--timeout") {
            if (!ParseNumber(value, 1, kMaxTimeoutSeconds, number))
                return fail("--timeout: \"" + value + "\" is not a whole number of seconds from 1 to " +
                            std::to_string(kMaxTimeoutSeconds));
            line.options.timeoutMs = number * 1000;
        } else if (name == "--attempts") {
            if (!ParseNumber(value, 1, kMaxAttempts, number))
                return fail("--attempts: \"" + value + "\" is not a number from 1 to " +
                            std::to_string(kMaxAttempts));
            line.options.attempts = (int32_t)number;
        } else {
            // Takes whatever the branches above left over: an option added to kValued needs its
            // own branch, or its value would end up as the AAX folder.
            ZString& folder = name == "--vst"    ? line.options.vstFolder
                              : name == "--vst3" ? line.options.vst3Folder
                                                 : line.options.aaxFolder;
            if (!AbsoluteFolder(name, value, currentFolder, folder, error)) return fail(error);
        }
    }
    // Tested after the loop because the server may stand anywhere on the line, and so that a more
    // specific mistake is reported first.
    if (!haveServer) return fail("--server is required: the host[:port] of the download server");
    return line;
}

// The two default numbers come from the constants above, but the exit codes and default folders
// are plain text: they must be changed by hand along with ZSilentRunResult and the run's defaults.
std::string SilentCommandLineHelp(const std::string& logFile) {
    return "Usage: tzinstall --server HOST[:PORT] [OPTIONS] [PLUGIN ...]\n"
           "\n"
           "Installs the named plug-ins, or all of them when none is named, from the\n"
           "catalogue the download server publishes below /download/, without a window.\n"
           "With --uninstall it removes them instead. Plug-in names are those of the\n"
           "installer definition; a name the catalogue does not have stops the run\n"
           "before anything is installed.\n"
           "\n"
           "Options:\n"
           "  --server HOST[:PORT]  the download server (required); PORT 1-65535, 80 when\n"
           "                        left out; no path\n"
           "  --uninstall           remove the plug-ins instead of installing them\n"
           "  --vst DIR             folder of the VST plug-ins (default: ~/.vst)\n"
           "  --vst3 DIR            folder of the VST3 plug-ins (default: ~/.vst3)\n"
           "  --aax DIR             folder of the AAX plug-ins (default: a folder below\n"
           "                        the user's data folder)\n"
           "                        Relative folders are taken below the current folder.\n"
           "  --timeout SECONDS     the longest the whole run may take, and the longest\n"
           "                        wait for the server (default " +
           std::to_string(kDefaultTimeoutSeconds) +
           ")\n"
           "  --attempts N          tries of one package that keeps failing before the\n"
           "                        run gives up (default " +
           std::to_string(kDefaultAttempts) +
           "; the pause between tries grows)\n"
           "  -h, --help            show this text\n"
           "\n"
           "While packages download, a progress line (package, bytes, rate) is shown when\n"
           "stderr is a terminal. The reason of a failure goes to stderr; what was\n"
           "installed, updated, removed or left as it was goes to stdout.\n"
           "\n"
           "Exit codes:\n"
           "  0  done (also when there was nothing to do)\n"
           "  1  the run timed out\n"
           "  2  the server cannot be reached\n"
           "  3  a bad command line or an unknown plug-in name; nothing was changed\n"
           "  4  the install or uninstall failed\n"
           "  5  the catalogue could not be read\n"
           "  6  another instance of Tessaray is at work on this user's data; nothing\n"
           "     was changed\n"
           "\n"
           "Log: " +
           logFile +
           "\n"
           "(rewritten by each run; settings and downloaded packages lie beside it)\n";
}

namespace {

// One line on the terminal that follows the download: the package, its
// verified bytes and the rate over the last observations.
class ProgressLine : public ZSilentRunObserver {
public:
    // The stream is borrowed, not closed here, and must outlive this object.
    explicit ProgressLine(FILE* err) : err(err) {}

    void Progress(const ZSilentRunProgress& progress) override {
        auto now = std::chrono::steady_clock::now();
        std::string text;
        if (!progress.package.IsEmpty()) {
            std::string name = progress.package.ToStdString();
            double seconds = std::chrono::duration<double>(now - lastTime).count();
            // Averages the old rate with the newest one to calm the display: from 0, a step of 1
            // MiB in 0.5 s (2 MiB/s) shows 1.0, and a second such step 1.5. When the byte count
            // falls, the old rate stays and counting goes on from the lower number.
            if (name == lastPackage && seconds > 0.0 && progress.bytes >= lastBytes)
                rate = 0.5 * rate + 0.5 * (double)(progress.bytes - lastBytes) / seconds;
            else if (name != lastPackage)
                rate = 0.0;
            lastPackage = name;
            lastBytes = progress.bytes;
            char line[256];
            std::snprintf(line, sizeof line, "%s  %.1f MiB  %.1f MiB/s  %3d%%", name.c_str(),
                          (double)progress.bytes / 1048576.0, rate / 1048576.0,
                          (int)(progress.progress * 100.0));
            text = line;
        } else {
            text = progress.status.ToStdString();
            // Leading blanks and line breaks go first, otherwise a status that starts with a line
            // break would be cut to nothing below. The cast matters where char is signed: bytes of
            // non-ASCII letters would be negative and get stripped too.
            while (!text.empty() && (unsigned char)text.front() <= ' ')
                text.erase(text.begin());
            size_t end = text.find_first_of("\r\n");
            if (end != std::string::npos) text.resize(end);
        }
        lastTime = now;
        // The text has to stay on one row of an 80-column terminal: after a wrap, the carriage
        // return would only reach the start of the last row and leave the rest behind.
        if (text.size() > 78) text.resize(78);
        if (text == shown) return;
        // Goes back to the start of the row and erases it, so a shorter text leaves no remains of
        // a longer one. No line break is written, hence the flush.
        std::fprintf(err, "\r\033[K%s", text.c_str());
        std::fflush(err);
        shown = text;
    }

    // Leaves the line so that what follows starts on a new one.
    void End() {
        // An empty text means nothing is on the terminal, so this writes no escape codes when the
        // observer was never used, and a second call does nothing.
        if (shown.empty()) return;
        std::fprintf(err, "\r\033[K");
        std::fflush(err);
        shown.clear();
    }

private:
    FILE* err;
    std::string shown, lastPackage;
    int64_t lastBytes = 0;
    double rate = 0.0;
    std::chrono::steady_clock::time_point lastTime = std::chrono::steady_clock::now();
};

void PrintNames(FILE* out, const char* title, const ZStringArray& names) {
    if (names.Count() == 0) return;
    std::fprintf(out, "%s: %s\n", title, names.Join(ZString(", ")).ToStdString().c_str());
}

std::string CurrentFolder() {
    // The error_code form reports a deleted or unreadable current folder without throwing; the
    // empty result then matters only if a relative folder is given.
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

} // namespace

int RunSilentCommandLine(const std::vector<std::string>& arguments, FILE* out, FILE* err, bool terminal) {
    ZSilentCommandLine line = ZSilentCommandLine::Parse(arguments, CurrentFolder());
    if (line.action == ZSilentCommandLine::kHelp) {
        std::string log = CombinePath(CombinePath(GetSystemPath(kSystemPathUserData), ZString("Downloader")),
                                      ZString("log.txt"))
                              .ToStdString();
        std::fputs(SilentCommandLineHelp(log).c_str(), out);
        return 0;
    }
    if (line.action == ZSilentCommandLine::kError) {
        std::fprintf(err, "tzinstall: %s\nTry 'tzinstall --help' for the options.\n", line.error.c_str());
        return kSilentRunUsage;
    }
    // Declared outside the try block so that the handlers can still clear the line, and so that it
    // outlives the run that holds a pointer to it.
    ProgressLine progress(err);
    if (terminal) line.options.observer = &progress;
    ZSilentRunReport report;
    int32_t result;
    try {
        InstallRegistryStore();
        result = RunSilentInstall(line.options, nullptr, &report);
    } catch (const ZException& e) {
        progress.End();
        std::fprintf(err, "tzinstall: %s\n", e.GetMessage().ToStdString().c_str());
        return kSilentRunError;
    } catch (const std::bad_alloc&) {
        // This handler must precede the one for std::exception, its base class. As in the other
        // handlers, the progress line is cleared before the message is written, and the report is
        // not printed.
        progress.End();
        std::fprintf(err, "tzinstall: out of memory\n");
        return kSilentRunError;
    } catch (const std::exception& e) {
        progress.End();
        std::fprintf(err, "tzinstall: %s\n", e.what());
        return kSilentRunError;
    }
    progress.End();
    // From here on the run has returned, successfully or not: a failed run still lists what it
    // changed before it ended, and the closing line gives its code.
    if (!report.reason.IsEmpty()) std::fprintf(err, "tzinstall: %s\n", report.reason.ToStdString().c_str());
    if (!report.note.IsEmpty()) std::fprintf(out, "%s\n", report.note.ToStdString().c_str());
    PrintNames(out, "Installed", report.installed);
    PrintNames(out, "Updated", report.updated);
    PrintNames(out, "Removed", report.removed);
    PrintNames(out, "Left as they were", report.unchanged);
    PrintNames(out, "Packages installed", report.packagesInstalled);
    PrintNames(out, "Packages removed", report.packagesRemoved);
    std::fprintf(out, "%s finished with code %d; log: %s/log.txt\n",
                 line.options.uninstall ? "Uninstall" : "Install", result,
                 report.dataFolder.ToStdString().c_str());
    return result;
}
