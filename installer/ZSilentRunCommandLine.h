#pragma once
// The command line of the silent installer (tools/tzinstall): its options
// parsed and checked before anything is touched, the help text, and the run
// that reports its reason on stderr and what it changed on stdout.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ZString.h"
#include "installer/ZSilentRun.h"

struct ZSilentCommandLine {
    enum Action { kRun, kHelp, kError };
    Action action = kRun;
    std::string error; // kError: what is wrong, naming the option
    ZSilentRunOptions options;

    // The arguments after the program's name. Relative folders are taken
    // below currentFolder.
    static ZSilentCommandLine Parse(const std::vector<std::string>& arguments,
                                    const std::string& currentFolder);
};

// The --help text; logFile is where this user's log is written.
std::string SilentCommandLineHelp(const std::string& logFile);

// The whole program: parses the arguments, runs, shows a progress line on
// err when it is a terminal, the reason of a failure on err and what was
// changed on out. Returns the exit code.
int RunSilentCommandLine(const std::vector<std::string>& arguments, FILE* out, FILE* err, bool terminal);
