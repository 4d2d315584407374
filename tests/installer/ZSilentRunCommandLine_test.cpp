// The command line of the silent installer: every argument list comes out as
// a run with checked options, the help, or an error that names the option.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/ZSilentRunCommandLine.h"

namespace {

// One row of the table. The arguments go to Parse as they stand, with no program name in front.
// The action decides how the outcome is read; for kHelp it is not compared and stays empty.
struct Case {
    std::vector<std::string> arguments;
    ZSilentCommandLine::Action action;
    // kRun: the options as text; kError: the error.
    std::string outcome;
};

// The parsed options in one line, so that a case states them all.
std::string Describe(const ZSilentRunOptions& o) {
    std::string text = "server=" + o.serverHost.ToText().ToStdString();
    if (o.uninstall) text += " uninstall";
    if (!o.vstFolder.IsEmpty()) text += " vst=" + o.vstFolder.ToStdString();
    if (!o.vst3Folder.IsEmpty()) text += " vst3=" + o.vst3Folder.ToStdString();
    if (!o.aaxFolder.IsEmpty()) text += " aax=" + o.aaxFolder.ToStdString();
    // Whole seconds are shown: 1800000 ms become 1800. The integer division drops a remainder, so
    // a time-out that is not a multiple of 1000 ms would not show here.
    text += " timeout=" + std::to_string(o.timeoutMs / 1000) + " attempts=" + std::to_string(o.attempts);
    // The brackets keep the names apart and the order of the list is kept, so "A", "B" gives " [A]
    // [B]".
    for (const ZString& plugin : o.plugins)
        text += " [" + plugin.ToStdString() + "]";
    return text;
}

TEST(SilentCommandLine, ArgumentsToOutcome) {
    using L = ZSilentCommandLine;
    // The rows sit on both sides of each port limit: 65535 is taken, while 0, 65536 and an empty
    // port are refused with the text that was given.
    const Case cases[] = {
        // Runs, with the defaults.
        {{"--server", "127.0.0.1:8080"}, L::kRun, "server=127.0.0.1:8080 timeout=1800 attempts=5"},
        {{"--server", "downloads.example"}, L::kRun, "server=downloads.example timeout=1800 attempts=5"},
        {{"--server", "http://127.0.0.1:8080/"}, L::kRun, "server=127.0.0.1:8080 timeout=1800 attempts=5"},
        {{"--server=host-1.lan:65535", "A", "B"},
         L::kRun,
         "server=host-1.lan:65535 timeout=1800 attempts=5 [A] [B]"},
        {{"DemoSynth", "--uninstall", "--server", "h:1"},
         L::kRun,
         "server=h:1 uninstall timeout=1800 attempts=5 [DemoSynth]"},
        {{"--server", "h", "--timeout", "30", "--attempts=2"}, L::kRun, "server=h timeout=30 attempts=2"},
        {{"--server", "h", "--", "--odd-name"}, L::kRun, "server=h timeout=1800 attempts=5 [--odd-name]"},
        // Folders: absolute as given, relative below the current folder.
        {{"--server", "h", "--vst", "/opt/vst/", "--vst3", "plugins/../vst3", "--aax=./aax"},
         L::kRun,
         "server=h vst=/opt/vst vst3=/work/here/vst3 aax=/work/here/aax timeout=1800 attempts=5"},
        // Help wins over everything else.
        {{"--server", "bad:0", "--help"}, L::kHelp, ""},
        {{"-h"}, L::kHelp, ""},
        // Errors, each naming what is wrong.
        {{}, L::kError, "--server is required: the host[:port] of the download server"},
        {{"DemoSynth"}, L::kError, "--server is required: the host[:port] of the download server"},
        {{"--server"}, L::kError, "option --server needs a value"},
        {{"--server", "h", "--verbose"}, L::kError, "unknown option --verbose"},
        {{"--server", "h", "-x"}, L::kError, "unknown option -x"},
        {{"--server", "h:0"}, L::kError, "--server: the port \"0\" is not a number from 1 to 65535"},
        {{"--server", "h:65536"}, L::kError, "--server: the port \"65536\" is not a number from 1 to 65535"},
        {{"--server", "h:"}, L::kError, "--server: the port \"\" is not a number from 1 to 65535"},
        {{"--server", "h:80x"}, L::kError, "--server: the port \"80x\" is not a number from 1 to 65535"},
        {{"--server", ":8080"}, L::kError, "--server: \":8080\" names no host"},
        {{"--server", ""}, L::kError, "--server: \"\" names no host"},
        {{"--server", "my host"},
         L::kError,
         "--server: the host \"my host\" may hold only letters, digits, '.' and '-'"},
        {{"--server", "h:8080/download/"},
         L::kError,
         "--server: \"h:8080/download/\" holds a path (/download); give only host[:port], the catalogue is "
         "always "
         "read from /download/ on it"},
        {{"--server", "https://h"},
         L::kError,
         "--server: \"https://h\" asks for HTTPS; the download server is reached over plain HTTP"},
        {{"--server", "h", "--timeout", "0"},
         L::kError,
         "--timeout: \"0\" is not a whole number of seconds from 1 to 604800"},
        {{"--server", "h", "--timeout", "1.5"},
         L::kError,
         "--timeout: \"1.5\" is not a whole number of seconds from 1 to 604800"},
        {{"--server", "h", "--attempts", "-1"},
         L::kError,
         "--attempts: \"-1\" is not a number from 1 to 1000"},
        {{"--server", "h", "--attempts"}, L::kError, "option --attempts needs a value"},
        {{"--server", "h", "--vst", ""}, L::kError, "--vst: the folder is empty"},
    };
    // The cases share nothing: each one parses its own list into a new object.
    for (const Case& c : cases) {
        std::string shown;
        // The quotes make an empty argument visible in a failure message, as in '--server' ''.
        for (const std::string& a : c.arguments)
            shown += "'" + a + "' ";
        SCOPED_TRACE(shown);
        // The current folder is handed in, so the result does not depend on where the test runs:
        // "plugins/../vst3" becomes "/work/here/vst3".
        ZSilentCommandLine line = ZSilentCommandLine::Parse(c.arguments, "/work/here");
        // With the wrong action, neither the options nor the error would be worth comparing, so
        // the test stops at that row; the rows after it do not run.
        ASSERT_EQ(line.action, c.action) << line.error;
        if (c.action == L::kRun) {
            EXPECT_EQ(Describe(line.options), c.outcome);
        } else if (c.action == L::kError) {
            EXPECT_EQ(line.error, c.outcome);
        }
    }
}

TEST(SilentCommandLine, RelativeFoldersAreRefusedWithoutACurrentFolder) {
    // An empty current folder stands for an unknown one. The relative "vst" then has nothing to be
    // resolved against, and Parse has to refuse it instead of passing it on.
    ZSilentCommandLine line = ZSilentCommandLine::Parse({"--server", "h", "--vst", "vst"}, "");
    EXPECT_EQ(line.action, ZSilentCommandLine::kError);
    EXPECT_EQ(line.error,
              "--vst: \"vst\" is relative and the current folder is unknown; give an absolute folder");
}

TEST(SilentCommandLine, HelpNamesEveryOptionTheExitCodesAndTheLog) {
    // The caller supplies the log's path, and the help repeats it after "Log: ".
    std::string help = SilentCommandLineHelp("/home/u/.config/Corvimont/Downloader/log.txt");
    // The parts are looked up one by one, so their order and the text between them may change. The
    // defaults 1800 and 5 have to agree with those that ArgumentsToOutcome expects from Parse.
    for (const char* part :
         {"--server HOST[:PORT]", "--uninstall", "--vst DIR", "--vst3 DIR", "--aax DIR", "--timeout SECONDS",
          "(default 1800)", "--attempts N", "(default 5", "--help", "  4  the install or uninstall failed",
          "  1  the run timed out", "Log: /home/u/.config/Corvimont/Downloader/log.txt"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

} // namespace
