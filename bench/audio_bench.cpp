// Audio files: LoadFromFile of a 60 s stereo 44.1 kHz file of each kind as a
// user meets it, a fresh process (audio_load, built beside this program) against a fresh
// process of the Debian tool decoding the same file to nothing, in turn,
// processor time compared. Then the same loads repeated in this process (warm:
// the channel blocks are reused), and SaveFLAC, each against the tool doing the
// same work in the same run (flac -8 encoding). Then
// the audio analysis of the same 16-bit file: read and resampled to the
// length of 48 kHz with the sinc path against sox's rate effect, read and
// drawn as a 1024 x 512 spectrogram (worker threads) against sox's
// spectrogram effect writing a PNG of that size, and ZFFT beside FFTW's
// real-to-complex plans at the spectrogram's sizes (no target: what the
// transform costs). Our side runs in process; the tools' times include their
// start-up (a few ms). Every time is the best of the repetitions.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fftw3.h>

#include "audio/ZAudioSamples.h"
#include "audio/ZSpectrumAnalyzer.h"
#include "base/ZFFT.h"
#include "bench/BenchProcess.h"
#include "graphics/ZBitmap.h"
#include "io/ZFileStream.h"

namespace {

constexpr int kRepetitions = 5;
// 33 rather than 11: a FLAC row's median of 11 pairs moved 0.91-1.17 around
// a long series' 1.025, one of 33 pairs 0.99-1.04 (HISTORY.md).
constexpr int kProcessPairs = 33;

double Best(const std::function<void()>& body) {
    double best = 1e30;
    for (int i = 0; i < kRepetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double BestRun(const std::vector<std::string>& args) {
    double best = 1e30;
    for (int i = 0; i < kRepetitions; ++i) {
        const bench::RunResult r = bench::Run(args);
        if (r.status != 0) {
            std::fprintf(stderr, "audio_bench: %s failed\n", args[0].c_str());
            return 0;
        }
        best = std::min(best, r.seconds);
    }
    return best;
}

void Report(const char* name, double ours, double peer, double target) {
    std::printf("%-22s ours %8.2f ms  peer %8.2f ms\n", name, ours * 1e3, peer * 1e3);
    std::printf("RATIO audio_%s %.3f (target %.1f)\n", name, ours > 0 ? peer / ours : 0.0, target);
}

// Best and median processor time of each side; the ratio is the median of the
// pairs' ratios (peer / ours), so a slow moment spoils one pair, not the row.
void ReportProcesses(const char* name, const std::vector<std::string>& ours,
                     const std::vector<std::string>& peer, double target) {
    const bench::PairedRuns runs = bench::RunPaired(ours, peer, kProcessPairs);
    if (runs.failed) {
        std::fprintf(stderr, "audio_bench: %s failed\n", name);
        return;
    }
    std::vector<double> oursCpu, peerCpu, ratios;
    for (size_t i = 0; i < runs.ours.size(); ++i) {
        oursCpu.push_back(runs.ours[i].cpuSeconds);
        peerCpu.push_back(runs.peer[i].cpuSeconds);
        ratios.push_back(runs.peer[i].cpuSeconds / std::max(runs.ours[i].cpuSeconds, 1e-6));
    }
    std::printf("%-22s ours %7.2f / %7.2f ms  peer %7.2f / %7.2f ms  (cpu, best / median)\n", name,
                bench::Best(oursCpu) * 1e3, bench::Median(oursCpu) * 1e3, bench::Best(peerCpu) * 1e3,
                bench::Median(peerCpu) * 1e3);
    const std::string targetText = target > 0 ? std::to_string(target).substr(0, 3) : "-";
    std::printf(
        "RATIO audio_%s %.3f (target %s; best/best %.3f, pairs %.3f .. %.3f)\n", name, bench::Median(ratios),
        targetText.c_str(), bench::Best(peerCpu) / std::max(bench::Best(oursCpu), 1e-6),
        *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
}

bool Make(const std::vector<std::string>& args) {
    return bench::Run(args).status == 0;
}

void ReportFft(int32_t n) {
    std::vector<float> in(n), out(n + 2);
    for (int32_t i = 0; i < n; ++i)
        in[i] = (float)std::sin(i * 0.01) + (float)(i % 7) * 0.1f;
    ZFFT fft;
    fft.SetSize(n);
    constexpr int kRuns = 200;
    const double ours = Best([&] {
        for (int r = 0; r < kRuns; ++r)
            fft.Forward(in.data(), out.data());
    });
    fftwf_complex* spectrum = fftwf_alloc_complex(n / 2 + 1);
    float* samples = fftwf_alloc_real(n);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, samples, spectrum, FFTW_MEASURE);
    std::copy(in.begin(), in.end(), samples);
    const double peer = Best([&] {
        for (int r = 0; r < kRuns; ++r)
            fftwf_execute(plan);
    });
    fftwf_destroy_plan(plan);
    fftwf_free(samples);
    fftwf_free(spectrum);
    std::printf("%-22s ours %8.2f us  peer %8.2f us\n", ("Fft" + std::to_string(n)).c_str(),
                ours / kRuns * 1e6, peer / kRuns * 1e6);
    std::printf("RATIO audio_Fft%d %.3f (target -)\n", n, ours > 0 ? peer / ours : 0.0);
}

void ReportAnalysis(const std::string& d) {
    const ZString path = ZString::FromUTF8(d + "s16.wav");
    const double resample = Best([&] {
        ZAudioSamples s;
        s.LoadFromFile(path);
        s.ResampleToLength((int32_t)std::llround(s.Length * 48000.0 / 44100.0), true, false);
    });
    Report("ResampleSinc48k", resample, BestRun({"sox", d + "s16.wav", "-n", "rate", "48k"}), 1.0);
    ZSpectrumAnalyzer analyzer;
    ZBitmap bitmap;
    bitmap.SetSize({1024, 512});
    const double spectrogram = Best([&] {
        ZAudioSamples s;
        s.LoadFromFile(path);
        analyzer.EndSample = s.Length - 1;
        analyzer.Render(s, bitmap);
    });
    Report(
        "Spectrogram1024x512", spectrogram,
        BestRun({"sox", d + "s16.wav", "-n", "spectrogram", "-x", "1024", "-y", "512", "-o", d + "peer.png"}),
        1.0);
    for (int32_t n : {4096, 8192})
        ReportFft(n);
}

} // namespace

int main() {
    bench::Scratch scratch;
    const std::string d = scratch.path + "/";
    const std::vector<std::string> sound = {"synth", "60",        "sine", "440", "sine",
                                            "660",   "pinknoise", "gain", "-3"};
    auto sox = [&](const std::vector<std::string>& format, const std::string& file) {
        std::vector<std::string> args = {"sox", "-D", "-R", "-r", "44100", "-c", "2", "-n"};
        args.insert(args.end(), format.begin(), format.end());
        args.push_back(d + file);
        args.insert(args.end(), sound.begin(), sound.end());
        return Make(args);
    };
    if (!sox({"-b", "16"}, "s16.wav") || !sox({"-b", "24"}, "s24.wav") || !sox({"-b", "16"}, "s16.aiff") ||
        !sox({"-b", "24"}, "s24.aiff") || !Make({"flac", "--silent", "-o", d + "f.flac", d + "s16.wav"}) ||
        !Make({"lame", "--quiet", "-b", "192", d + "s16.wav", d + "f.mp3"})) {
        std::fprintf(stderr, "audio_bench: could not make the files (sox, flac, lame)\n");
        return 1;
    }
    struct Kind {
        const char* name;
        const char* file;
        std::vector<std::string> peer;
        double processTarget;
        double warmTarget;
    } kinds[] = {
        {"Wav16", "s16.wav", {"sox", d + "s16.wav", "-n"}, 1.0, 2.0},
        {"Wav24", "s24.wav", {"sox", d + "s24.wav", "-n"}, 1.0, 2.0},
        {"Aiff16", "s16.aiff", {"sox", d + "s16.aiff", "-n"}, 1.0, 2.0},
        {"Aiff24", "s24.aiff", {"sox", d + "s24.aiff", "-n"}, 1.0, 2.0},
        {"Flac", "f.flac", {"flac", "--silent", "-d", "-c", d + "f.flac"}, 1.0, 0.9},
        {"Mp3", "f.mp3", {"sox", d + "f.mp3", "-t", "f32", "-"}, 0.9, 0.9},
    };
    const std::string loader =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "audio_load").string();
    // What a process costs before it reads anything: the same programs on a
    // sound of 10 ms (no target; the rest of each row is the decoding).
    if (Make({"sox", "-D", "-R", "-r", "44100", "-c", "2", "-n", "-b", "16", d + "tiny.wav", "synth", "0.01",
              "sine", "440"}))
        ReportProcesses("Startup_process", {loader, d + "tiny.wav"}, {"sox", d + "tiny.wav", "-n"}, 0.0);
    for (const Kind& k : kinds)
        ReportProcesses((std::string(k.name) + "_process").c_str(), {loader, d + k.file}, k.peer,
                        k.processTarget);
    for (const Kind& k : kinds) {
        const ZString path = ZString::FromUTF8(d + k.file);
        const double ours = Best([&] {
            ZAudioSamples s;
            s.LoadFromFile(path);
        });
        Report((std::string(k.name) + "_warm").c_str(), ours, BestRun(k.peer), k.warmTarget);
    }
    ZAudioSamples s;
    s.LoadFromFile(ZString::FromUTF8(d + "s16.wav"));
    const ZString out = ZString::FromUTF8(d + "saved.flac");
    const double ours = Best([&] {
        ZFileStream file(out, kZFileWrite | kZFileCreate);
        s.SaveFLAC(file);
    });
    Report("SaveFlac", ours, BestRun({"flac", "--silent", "-8", "-f", "-o", d + "peer.flac", d + "s16.wav"}),
           0.8);
    ReportAnalysis(d);
    return 0;
}
