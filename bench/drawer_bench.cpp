// The drawing paths against pixman on 1024 x 1024 a8r8g8b8 bitmaps, in one
// run: the device's AlphaBlend (premultiplied per-pixel alpha, constant alpha
// 255) against OVER, BitBlt against SRC, StretchBlt 2x against a nearest
// scaled SRC. Only the work is timed: bitmaps and contexts are made before.
// Prints the times and one RATIO line a pair (peer time / our time).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace {

constexpr int32_t kSize = 1024;
constexpr int kRepetitions = 5;

uint32_t NextRandom(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Random colours with random alphas, premultiplied.
std::vector<uint32_t> RandomPremultiplied(int32_t w, int32_t h, uint32_t seed) {
    std::vector<uint32_t> px((size_t)w * h);
    for (uint32_t& p : px) {
        const uint32_t r = NextRandom(seed), a = r >> 24;
        auto ch = [&](int shift) { return ((r >> shift) & 255) * a / 255; };
        p = a << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
    }
    return px;
}

// A section of our device selected into a memory context.
struct DeviceBitmap {
    DeviceBitmap(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
        bitmap = platform::CreateBitmap32From(reinterpret_cast<const ZColor*>(pixels.data()), {w, h});
        dc = platform::CreateCompatibleDC(nullptr);
        previous = platform::SelectObject(dc, bitmap);
    }
    ~DeviceBitmap() {
        platform::SelectObject(dc, previous);
        platform::DeleteDC(dc);
        platform::DeleteObject(bitmap);
    }
    platform::GdiObject bitmap, previous;
    platform::GdiDC dc;
};

// The same pixels as a pixman image (owning its copy).
struct PeerImage {
    PeerImage(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) : bits(pixels) {
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
    }
    ~PeerImage() { pixman_image_unref(image); }
    std::vector<uint32_t> bits;
    pixman_image_t* image;
};

const std::vector<uint32_t>& Source() {
    static const auto px = RandomPremultiplied(kSize, kSize, 2463534242u);
    return px;
}
const std::vector<uint32_t>& Target() {
    static const auto px = RandomPremultiplied(kSize, kSize, 88675123u);
    return px;
}

void OursAlphaBlend(benchmark::State& state) {
    DeviceBitmap src(kSize, kSize, Source()), dst(kSize, kSize, Target());
    for (auto _ : state)
        platform::AlphaBlend(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, kSize, kSize, {0, 0, 255, 1});
}

void PeerOver(benchmark::State& state) {
    PeerImage src(kSize, kSize, Source()), dst(kSize, kSize, Target());
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
}

void OursBitBlt(benchmark::State& state) {
    DeviceBitmap src(kSize, kSize, Source()), dst(kSize, kSize, Target());
    for (auto _ : state)
        platform::BitBlt(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, platform::kGdiSrcCopy);
}

void PeerSrc(benchmark::State& state) {
    PeerImage src(kSize, kSize, Source()), dst(kSize, kSize, Target());
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
}

void OursStretchBlt(benchmark::State& state) {
    const std::vector<uint32_t> half(Source().begin(), Source().begin() + kSize * kSize / 4);
    DeviceBitmap src(kSize / 2, kSize / 2, half), dst(kSize, kSize, Target());
    for (auto _ : state)
        platform::StretchBlt(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, kSize / 2, kSize / 2,
                             platform::kGdiSrcCopy);
}

void PeerScaledSrc(benchmark::State& state) {
    const std::vector<uint32_t> half(Source().begin(), Source().begin() + kSize * kSize / 4);
    PeerImage src(kSize / 2, kSize / 2, half), dst(kSize, kSize, Target());
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src.image, &scale);
    pixman_image_set_filter(src.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
}

BENCHMARK(OursAlphaBlend)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerOver)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursBitBlt)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerSrc)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursStretchBlt)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerScaledSrc)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// Keeps the best time of each benchmark's repetitions (the machine is shared).
class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
            const double t = run.cpu_accumulated_time / (double)run.iterations;
            auto it = best.find(run.run_name.function_name);
            if (it == best.end() || t < it->second) best[run.run_name.function_name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
};

} // namespace

int main(int argc, char** argv) {
    Source();
    Target();
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char* name;
        const char* ours;
        const char* peer;
        const char* target;
    };
    const Pair pairs[] = {
        {"drawer_alphablend_vs_pixman_over", "OursAlphaBlend", "PeerOver", "0.7"},
        {"drawer_bitblt_vs_pixman_src", "OursBitBlt", "PeerSrc", "0.9"},
        {"drawer_stretchblt2x_vs_pixman_nearest", "OursStretchBlt", "PeerScaledSrc", "0.7"},
    };
    for (const Pair& p : pairs) {
        const double ours = reporter.best[p.ours], peer = reporter.best[p.peer];
        if (ours <= 0 || peer <= 0) continue; // filtered out
        std::printf("%s: ours %.3f ms, pixman %.3f ms\n", p.name, ours * 1e3, peer * 1e3);
        std::printf("RATIO %s %.2f (target %s)\n", p.name, peer / ours, p.target);
    }
    return 0;
}
