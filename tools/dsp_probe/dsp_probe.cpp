// dsp_probe: runs one kernel on samples from stdin and writes its results to
// stdout, raw and in the machine's byte order, for test scripts that check
// the kernels against models of their own (numpy). Not an installed program.
//
//   dsp_probe LEVEL KERNEL [PARAMETER ...] < input > output
//
// LEVEL: generic, avx2, avx512 (the bodies of that instruction set) or auto
// (what the processor would pick). Exit codes: 0 done, 2 bad command line or
// input, 3 the processor cannot run that level. `dsp_probe --help` lists the
// kernels with their parameters and data.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/ZProcessorLevel.h"
#include "dsp/filters/ZShaping.h"
#include "dsp/oscillators/ZOscillatorBlock.h"
#include "dsp/oscillators/ZOscillatorKernels.h"
#include "dsp/oscillators/ZPhaseBends.h"
#include "dsp/oscillators/ZWaveTransforms.h"

namespace {

// Raised for a bad command line or input; the message goes to stderr.
struct ProbeError {
    std::string message;
};

// Takes in all of stdin when constructed, then hands it out front to back, so the order of the
// Take calls in a command is the layout its input must have.
class Input {
public:
    Input() {
        char buffer[65536];
        ssize_t n;
        while ((n = read(0, buffer, sizeof buffer)) > 0)
            bytes_.insert(bytes_.end(), buffer, buffer + n);
    }
    // T must be a type that can be copied as raw bytes. Input left over after a command's last
    // Take is ignored without an error.
    template <class T> std::vector<T> Take(int64_t count, const char* what) {
        const size_t bytes = (size_t)count * sizeof(T);
        // offset_ never passes the size of bytes_, so the subtraction cannot wrap. A negative
        // count makes the byte size above meaningless, but it is rejected first. For 8192 floats,
        // 32768 bytes must remain.
        if (count < 0 || bytes_.size() - offset_ < bytes)
            throw ProbeError{std::string("input too short for ") + what};
        std::vector<T> values((size_t)count);
        // Copied rather than read through a cast pointer, since the offset need not be aligned for
        // T.
        std::memcpy(values.data(), bytes_.data() + offset_, bytes);
        offset_ += bytes;
        return values;
    }

private:
    std::vector<char> bytes_;
    size_t offset_ = 0;
};

// fwrite buffers, so a failure may show only at the fflush that ends Run. A count of 0 writes
// nothing.
template <class T> void Write(const T* values, int64_t count) {
    if (count > 0 && std::fwrite(values, sizeof(T), (size_t)count, stdout) != (size_t)count)
        throw ProbeError{"cannot write the output"};
}
// The result is 8 bytes even after float samples, so a reader must split the output by the sample
// count, not by one element type.
void WriteResult(double result) {
    Write(&result, 1);
}

// A wavetable from stdin (8192 floats), with its guards set periodically.
struct Wavetable {
    // state.Table points into this buffer: it must outlive the kernel call, and a copy of the
    // struct would still point at the original's buffer.
    std::vector<float> storage;
    ZOscillatorState state;
    explicit Wavetable(Input& in) {
        const std::vector<float> t = in.Take<float>(kWavetableLength, "the wavetable");
        storage.resize(kWavetableStorage);
        std::memcpy(storage.data() + 1, t.data(), sizeof(float) * kWavetableLength);
        // With the table starting at storage[1], Table[-1] is the last sample and Table[8192] and
        // Table[8193] repeat the first two. Interpolation can thus reach one sample back and two
        // ahead without wrapping its index.
        storage[0] = t[kWavetableLength - 1];
        storage[kWavetableLength + 1] = t[0];
        storage[kWavetableLength + 2] = t[1];
        state.Table = storage.data() + 1;
    }
};

struct Command {
    const char* name;
    const char* usage;
    // The exact number expected. Run checks it before calling run, so the bodies index p without a
    // test of their own.
    int parameters;
    std::function<void(const std::vector<double>& p, Input& in)> run;
};

int32_t Count(double v) {
    // Written as a negated range so that NaN, which strtod accepts, fails too. The limit is
    // 268435456; a fraction is cut off, so 2.7 gives 2.
    if (!(v >= 0 && v <= 1 << 28)) throw ProbeError{"count out of range"};
    return (int32_t)v;
}

// The kernel is captured by reference because the command list is built before Run binds a level;
// the call then goes to the bodies bound by that time.
template <class Out, class Kernel> Command Oscillator(const char* name, Kernel& kernel) {
    return {name, "phase step count; stdin: table; stdout: count samples, next phase (f64)", 3,
            [&kernel](const std::vector<double>& p, Input& in) {
                Wavetable table(in);
                std::vector<Out> out(Count(p[2]));
                const double next = kernel(table.state, out.data(), p[0], p[1], (int32_t)out.size());
                Write(out.data(), (int64_t)out.size());
                WriteResult(next);
            }};
}

template <class Out, class Kernel> Command TypeZero(const char* name, Kernel& kernel) {
    return {name, "count; stdin: table, count phases (f32); stdout: count samples", 1,
            [&kernel](const std::vector<double>& p, Input& in) {
                Wavetable table(in);
                const int32_t n = Count(p[0]);
                const std::vector<float> phases = in.Take<float>(n, "the phases");
                std::vector<Out> out(n);
                kernel(table.state, out.data(), phases.data(), n);
                Write(out.data(), n);
            }};
}

// A transformation type through RenderOscillatorType's table.
Command OscillatorType() {
    return {"OscillatorType",
            "type shift count cubic; stdin: table, count phases (f32), ((count - 1) >> shift) + 1 shape "
            "values (f32); stdout: count samples (f32)",
            4, [](const std::vector<double>& p, Input& in) {
                Wavetable table(in);
                // Shift 0 takes one shape value per sample; shift 30 takes a single one, because
                // Count keeps n far below 2^30. For n = 100 that is (99 >> 0) + 1 = 100 values or
                // (99 >> 30) + 1 = 1.
                if (!(p[1] == 0 || p[1] == 30)) throw ProbeError{"shift must be 0 or 30"};
                const int32_t shift = (int32_t)p[1];
                const int32_t n = Count(p[2]);
                const std::vector<float> phases = in.Take<float>(n, "the phases");
                const std::vector<float> shape =
                    in.Take<float>(n > 0 ? ((n - 1) >> shift) + 1 : 0, "the shape");
                std::vector<float> out((size_t)n);
                // Checked before the cast, as converting a double outside the target's range is
                // undefined. Types up to 4294967295 pass.
                if (!(p[0] >= 0 && p[0] < 4294967296.0)) throw ProbeError{"type out of range"};
                RenderOscillatorType(table.state, (uint32_t)(int64_t)p[0], out.data(), phases.data(),
                                     shape.data(), shift, n, p[3] != 0);
                Write(out.data(), n);
            }};
}

// A shaping entry of ZFilterKernelTable on the samples, from a state of zeros.
Command Shaping() {
    return {"Shaping",
            "antialiased withKnee fold curveType W K S O C I A F count; stdin: count samples (f32); stdout: "
            "count shaped samples (f32)",
            13, [](const std::vector<double>& p, Input& in) {
                if (!(p[3] >= 0 && p[3] < 4294967296.0)) throw ProbeError{"curve type out of range"};
                ShapingKernelEntry* entry =
                    ZFilterKernelTable(p[0] != 0, p[1] != 0, p[2] != 0, (uint32_t)(int64_t)p[3]);
                if (!entry) throw ProbeError{"no shaping entry for that curve type"};
                // W, K and S come from p[4] to p[6], O, C, I, A and F from p[7] to p[11]. The
                // three zeros between them cannot be set from the command line.
                const ZShapingParameters record{(float)p[4], (float)p[5],  (float)p[6],
                                                {0, 0, 0},   (float)p[7],  (float)p[8],
                                                (float)p[9], (float)p[10], (float)p[11]};
                const int32_t n = Count(p[12]);
                const std::vector<float> x = in.Take<float>(n, "the samples");
                std::vector<float> out((size_t)n);
                ZShapingState state{0, 0, 0};
                entry(&record, &state, x.data(), out.data(), n);
                Write(out.data(), n);
            }};
}

// The order here is the order of the help listing; Run finds a command by its exact name.
std::vector<Command> Commands() {
    return {
        Shaping(),
        OscillatorType(),
        {"PhaseRampF", "phase step count; stdout: count phases (f32), next phase (f64)", 3,
         [](const std::vector<double>& p, Input&) {
             std::vector<float> out(Count(p[2]));
             const double next = PhaseRampF(out.data(), p[0], p[1], (int32_t)out.size());
             Write(out.data(), (int64_t)out.size());
             WriteResult(next);
         }},
        Oscillator<float>("WavetableOscillatorLinearF", WavetableOscillatorLinearF),
        Oscillator<float>("WavetableOscillatorCubicF", WavetableOscillatorCubicF),
        Oscillator<double>("WavetableOscillatorLinearD", WavetableOscillatorLinearD),
        Oscillator<double>("WavetableOscillatorCubicD", WavetableOscillatorCubicD),
        TypeZero<float>("OscillatorType0", OscillatorType0),
        TypeZero<float>("OscillatorType0B", OscillatorType0B),
        TypeZero<double>("OscillatorType0D", OscillatorType0D),
        TypeZero<double>("OscillatorType0BD", OscillatorType0BD),
        {"WavetableOneShotLinearF", "start step count limit; stdin: table; stdout: count samples, next (f64)",
         4,
         [](const std::vector<double>& p, Input& in) {
             Wavetable table(in);
             std::vector<float> out(Count(p[2]));
             const double next =
                 WavetableOneShotLinearF(table.state, out.data(), p[0], p[1], (int32_t)out.size(), p[3]);
             Write(out.data(), (int64_t)out.size());
             WriteResult(next);
         }},
        {"RenderOscillatorBlock",
         "type phase phaseStep shapeStart shapeStep count cubic; stdin: table; stdout: count samples, next "
         "(f64)",
         7,
         [](const std::vector<double>& p, Input& in) {
             Wavetable table(in);
             std::vector<float> out(Count(p[5]), 0.0f);
             const double next = RenderOscillatorBlock(table.state, (int32_t)p[0], out.data(), p[1], p[2],
                                                       p[3], p[4], (int32_t)out.size(), p[6] != 0);
             Write(out.data(), (int64_t)out.size());
             WriteResult(next);
         }},
    };
}

// Binds every kernel the commands reach to the bodies of one level.
void BindLevel(int32_t level) {
// Each list macro expands this once per kernel it names; Type is not needed here.
#define TZ_PROBE_BIND(Type, Name) Name.BindLevel(level);
    TZ_OSCILLATOR_KERNELS(TZ_PROBE_BIND)
    TZ_PHASE_BEND_KERNELS(TZ_PROBE_BIND)
    TZ_WAVE_TRANSFORM_KERNELS(TZ_PROBE_BIND)
#undef TZ_PROBE_BIND
    ZFilterKernelTable.BindLevel(level);
}

int Run(int argc, char** argv) {
    // Built before the arguments are checked, since the usage text lists the commands too.
    const std::vector<Command> commands = Commands();
    if (argc < 3) {
        std::fprintf(stderr, "usage: dsp_probe generic|avx2|avx512|auto KERNEL [PARAMETER ...]\n");
        for (const Command& c : commands)
            std::fprintf(stderr, "  %s: %s\n", c.name, c.usage);
        // Only a lone --help counts as success; other short command lines print the same text but
        // exit with 2.
        return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    const std::string level = argv[1];
    // The numbers are on the scale of GetCPULevel. Both auto and an unknown name give -1, which
    // the next line tells apart.
    const int32_t needed = level == "generic" ? 0 : level == "avx2" ? 8 : level == "avx512" ? 9 : -1;
    if (needed < 0 && level != "auto") throw ProbeError{"unknown level " + level};
    if (needed > GetCPULevel()) {
        std::fprintf(stderr, "dsp_probe: this processor cannot run the %s bodies\n", level.c_str());
        return 3;
    }
    for (const Command& c : commands) {
        if (argv[2] != std::string(c.name)) continue;
        // The program, level and kernel names take three places: PhaseRampF with its 3 parameters
        // needs argc 6.
        if (argc - 3 != c.parameters) throw ProbeError{std::string(c.name) + " takes: " + c.usage};
        std::vector<double> p;
        for (int i = 3; i < argc; ++i) {
            char* end = nullptr;
            p.push_back(std::strtod(argv[i], &end));
            // The first test catches text with no number at all, the second trailing characters as
            // in "12x".
            if (end == argv[i] || *end != 0) throw ProbeError{std::string("not a number: ") + argv[i]};
        }
        // Must come before the run. With auto nothing is bound here, so the kernels keep the
        // choice they already have.
        if (needed >= 0) BindLevel(needed);
        // Reads stdin to its end even for PhaseRampF, which uses none of it, so the caller must
        // close or redirect stdin or the program waits.
        Input in;
        c.run(p, in);
        // Flushed here so that output lost in the last buffered write changes the exit code.
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    throw ProbeError{std::string("unknown kernel ") + argv[2]};
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const ProbeError& e) {
        std::fprintf(stderr, "dsp_probe: %s\n", e.message.c_str());
        return 2;
    }
}
