// The window a user waits for: the program started in a fresh home against
// the demo catalogue on nginx (loopback), from its start to its first
// presented frame with the catalogue shown, under the X display (run it
// under xvfb-run), once with the software drawer ("Enable" 0 in "GPU.xml")
// and once with OpenGL; against a bare SDL2 program that opens a window of
// the same size and presents one cleared frame. Both are fresh processes
// started the same way (env -i), in alternating pairs, medians printed. The
// program is its own start-up with the tests' driver thread, which notes the
// time on the monotonic clock at the present of the first frame with the
// window complete (on the GUI thread, through the window system's present
// hook), and as before when its request first finds the window shown with
// nothing left to paint (printed beside it: a status tick's whole repaint may
// come first), times whole-window repaints against the repaint after the
// pointer enters the button "Repair installation" (rounds of one each,
// alternating), and presses "Close". The peak memory of the window's process
// is printed.
//
// RATIO window_start_<drawer> <bare / program> (target 0.5: at most twice
// the bare program); RATIO window_enter_repaint_<drawer> <whole / enter>
// (target 20). TZ_BENCH_CHECK_FRAMES=1 compares the screen's pixels at the
// noted present with those the driver saw later. TZ_BENCH_PROGRAM names another build's tessaray_bench_driven
// to measure in its place; TZ_BENCH_WRAP a command the program is run under
// (perf record ..., env NAME=value).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "tools/catalogue/ZDemoCatalogue.h"

extern char** environ;

namespace {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Child {
    int64_t startNs = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs args with stdout into outFile; when it started and how it ended.
Child Spawn(const std::vector<std::string>& args, const std::string& outFile) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Child child;
    pid_t pid;
    child.startNs = NowNs();
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        child.peakKiB = usage.ru_maxrss;
        child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

std::string Value(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

std::vector<std::string> DisplayEnvironment() {
    std::vector<std::string> env;
    for (const char* name : {"DISPLAY", "XAUTHORITY", "LIBGL_ALWAYS_SOFTWARE", "SDL_VIDEODRIVER"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

struct ProgramRun {
    // From the spawn to the first present with the window complete, and to
    // the driver's request that first found it shown and painted.
    double ms = -1, shownMs = -1;
    bool presentNoted = false;
    // Frames presented after that one before the request found the window.
    int laterFrames = 0;
    double wholeUs = 0, enterUs = 0, enterQ1Us = 0, enterQ3Us = 0, ratio = 0;
    long peakKiB = 0;
    int width = 0, height = 0;
};

// Rounds of one whole repaint and one enter in each program run: many for
// the software drawer, fewer for OpenGL, whose whole frame takes tens of
// milliseconds (TZ_BENCH_ENTER_ROUNDS sets both).
int EnterRounds(bool gl) {
    if (const char* given = std::getenv("TZ_BENCH_ENTER_ROUNDS")) return std::max(1, std::atoi(given));
    return gl ? 61 : 201;
}

ProgramRun RunProgram(const std::string& scratch, const std::string& host, bool gl) {
    const std::string home = scratch + "/home", out = scratch + "/driver";
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(home + "/.config/Corvimont/Downloader");
    std::filesystem::create_directories(home + "/run");
    std::filesystem::create_directories(out);
    std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
    std::ofstream(home + "/.config/Corvimont/Downloader/SettingsPackage.xml")
        << "<TessarayPackagesSettings ServerHost=\"" << host << "\" VST64PluginsPath=\"" << home
        << "/vst\"/>\n";
    if (!gl) std::ofstream(home + "/.config/Corvimont/GPU.xml") << "<GPU Enable=\"0\"/>\n";
    std::vector<std::string> args = {"env",
                                     "-i",
                                     "HOME=" + home,
                                     "XDG_RUNTIME_DIR=" + home + "/run",
                                     "PATH=/usr/bin:/bin",
                                     "TESSARAY_DRIVER_SCENARIO=measure",
                                     "TESSARAY_DRIVER_ROUNDS=" + std::to_string(EnterRounds(gl)),
                                     "TESSARAY_DRIVER_OUT=" + out};
    for (const std::string& e : DisplayEnvironment())
        args.push_back(e);
    // TZ_BENCH_CHECK_FRAMES: the screen's pixels at the noted present against
    // those when the driver saw the window shown, and against its screenshot.
    const bool check = std::getenv("TZ_BENCH_CHECK_FRAMES") != nullptr;
    if (check) args.push_back("TESSARAY_DRIVER_COMPARE_FRAMES=1");
    // TZ_BENCH_PROGRAM runs another build's driven program (a before and after pair).
    const char* program = std::getenv("TZ_BENCH_PROGRAM");
    // TZ_BENCH_WRAP puts a command before the program (words split at
    // blanks): a profiler, or env with a variable for it.
    if (const char* wrap = std::getenv("TZ_BENCH_WRAP")) {
        std::string w = wrap;
        for (size_t at = 0; at < w.size();) {
            size_t end = w.find(' ', at);
            if (end == std::string::npos) end = w.size();
            if (end > at) args.push_back(w.substr(at, end - at));
            at = end + 1;
        }
    }
    args.push_back(program && *program ? program : DRIVEN_PROGRAM);
    const Child child = Spawn(args, scratch + "/program.out");
    ProgramRun run;
    const std::string report = out + "/report.txt";
    const std::string shown = Value(report, "shown_ns");
    if (child.status != 0 || shown.empty() || !Value(report, "error").empty()) {
        std::fprintf(stderr, "window_start_bench: the program ended with %d; report %s: %s\n", child.status,
                     report.c_str(), Value(report, "error").c_str());
        return run;
    }
    run.shownMs = (double)(std::atoll(shown.c_str()) - child.startNs) * 1e-6;
    // Another build's program may note no present: its shown time stands in.
    const long long present = std::atoll(Value(report, "first_present_ns").c_str());
    run.presentNoted = present > 0;
    run.laterFrames = std::atoi(Value(report, "presents_before_shown").c_str());
    run.ms = run.presentNoted ? (double)(present - child.startNs) * 1e-6 : run.shownMs;
    run.wholeUs = std::atof(Value(report, "repaint_whole_us").c_str());
    run.enterUs = std::atof(Value(report, "repaint_enter_us").c_str());
    std::sscanf(Value(report, "repaint_enter_quartiles_us").c_str(), "%lf %lf", &run.enterQ1Us,
                &run.enterQ3Us);
    run.ratio = std::atof(Value(report, "repaint_ratio").c_str());
    if (check)
        std::printf(
            "%s frames: first present %s (%.1f ms), pixels differing from the frame shown at %.1f ms: "
            "%s, in the catalogue's panels (%s) %s; from the screenshot: %s, in the panels %s\n",
            gl ? "opengl" : "software", Value(report, "first_present_size").c_str(), run.ms, run.shownMs,
            Value(report, "first_present_vs_shown_differs").c_str(), Value(report, "catalogue").c_str(),
            Value(report, "first_present_vs_shown_catalogue_differs").c_str(),
            Value(report, "first_present_vs_screenshot_differs").c_str(),
            Value(report, "first_present_vs_screenshot_catalogue_differs").c_str());
    run.peakKiB = child.peakKiB;
    std::sscanf(Value(report, "window").c_str(), "%d %d", &run.width, &run.height);
    return run;
}

double RunBare(const std::string& scratch, int width, int height, bool gl) {
    std::vector<std::string> args = {"env", "-i", "PATH=/usr/bin:/bin"};
    for (const std::string& e : DisplayEnvironment())
        args.push_back(e);
    for (const std::string& a : {std::string(BARE_SDL_PROGRAM), std::to_string(width), std::to_string(height),
                                 std::string(gl ? "gl" : "software")})
        args.push_back(a);
    const std::string outFile = scratch + "/bare.out";
    const Child child = Spawn(args, outFile);
    std::ifstream in(outFile);
    long long shownNs = 0;
    in >> shownNs;
    if (child.status != 0 || shownNs == 0) {
        std::fprintf(stderr, "window_start_bench: the bare SDL program ended with %d\n", child.status);
        return -1;
    }
    return (double)(shownNs - child.startNs) * 1e-6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "window_start_bench: needs an X display (xvfb-run -a scripts/bench.sh ...)\n");
        return 1;
    }
    const int rounds =
        std::max(1, std::getenv("TZ_BENCH_ROUNDS") ? std::atoi(std::getenv("TZ_BENCH_ROUNDS")) : 7);
    bench::Scratch scratch;
    const std::string& s = scratch.path;
    std::filesystem::create_directories(s + "/served");
    const int port = democatalogue::ServeCatalogueFolder(TESSARAY_SOURCE_DIR, s + "/served", s + "/nginx");
    if (port == 0) {
        std::fprintf(stderr, "window_start_bench: nginx did not start\n");
        return 1;
    }
    const std::string host = "127.0.0.1:" + std::to_string(port);
    democatalogue::DemoCatalogueOptions options;
    options.server = host;
    democatalogue::WriteDemoCatalogue(s + "/served", options);

    bool ok = true;
    for (const bool gl : {false, true}) {
        std::vector<double> whole, enter, enterQ1, enterQ3, repaintRatios;
        const char* drawer = gl ? "opengl" : "software";
        // Once each untimed: the caches warm for both sides.
        ProgramRun first = RunProgram(s, host, gl);
        if (first.ms < 0 || RunBare(s, first.width, first.height, gl) < 0) {
            ok = false;
            break;
        }
        std::vector<double> program, bare, pairRatios, shownRatios, shownLater;
        long peak = 0;
        bool presentNoted = true;
        int framesBetween = 0;
        for (int round = 0; round < rounds && ok; ++round) {
            // Alternating order, so that a drift of the machine reaches both.
            double b = -1;
            if (round % 2) b = RunBare(s, first.width, first.height, gl);
            ProgramRun p = RunProgram(s, host, gl);
            if (round % 2 == 0) b = RunBare(s, first.width, first.height, gl);
            ok = p.ms >= 0 && b >= 0;
            if (!ok) break;
            program.push_back(p.ms);
            bare.push_back(b);
            pairRatios.push_back(b / p.ms);
            shownRatios.push_back(b / p.shownMs);
            shownLater.push_back(p.shownMs - p.ms);
            presentNoted = presentNoted && p.presentNoted;
            framesBetween += p.laterFrames > 0;
            whole.push_back(p.wholeUs);
            enter.push_back(p.enterUs);
            enterQ1.push_back(p.enterQ1Us);
            enterQ3.push_back(p.enterQ3Us);
            repaintRatios.push_back(p.ratio);
            peak = std::max(peak, p.peakKiB);
        }
        if (!ok) break;
        std::printf("%s, %dx%d: start to first frame with the catalogue shown: program median %.1f ms (best "
                    "%.1f; aim 150 ms), bare SDL2 window median %.1f ms (best %.1f); peak memory of the "
                    "window's process %.1f MiB\n",
                    drawer, first.width, first.height, Median(program),
                    *std::min_element(program.begin(), program.end()), Median(bare),
                    *std::min_element(bare.begin(), bare.end()), (double)peak / 1024.0);
        if (presentNoted)
            std::printf(
                "%s: the driver's request found it shown %.1f-%.1f ms after that present (median %.1f); "
                "by that time the ratio would be %.3f; in %d of %zu runs after one more frame or more\n",
                drawer, *std::min_element(shownLater.begin(), shownLater.end()),
                *std::max_element(shownLater.begin(), shownLater.end()), Median(shownLater),
                Median(shownRatios), framesBetween, program.size());
        std::printf("RATIO window_start_%s %.3f (target 0.5)%s\n", drawer, Median(pairRatios),
                    presentNoted ? "" : " (the program notes no present: the time its driver saw it shown)");
        // Each run's figure is the median of its rounds' ratios (whole over
        // enter, taken side by side); the row is the median of the runs.
        std::printf("%s: %d rounds a run; repaint of the whole window median %.0f us; after the pointer "
                    "enters a button median %.0f us (quartiles %.0f-%.0f); the runs' ratios %.1f-%.1f\n",
                    drawer, EnterRounds(gl), Median(whole), Median(enter), Median(enterQ1), Median(enterQ3),
                    *std::min_element(repaintRatios.begin(), repaintRatios.end()),
                    *std::max_element(repaintRatios.begin(), repaintRatios.end()));
        std::printf("RATIO window_enter_repaint_%s %.1f (target 20)\n", drawer, Median(repaintRatios));
    }
    democatalogue::StopServingCatalogue(TESSARAY_SOURCE_DIR, s + "/nginx");
    return ok ? 0 : 1;
}
