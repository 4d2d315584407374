#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "dsp/ZSincInterpolation.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

// Phase rows of a random table: every weight differs, so a weight taken from
// the wrong row, column or lane changes the sum.
std::vector<double> RandomRows(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> table(2464);
    for (double& v : table)
        v = value(rng);
    table.back() = 0;
    std::vector<double> rows((size_t)kSincPhaseRows * kSincRowStride, 0.0);
    for (int32_t p = 0; p < kSincPhaseRows; ++p)
        for (int32_t j = 0; j < kSincRowStride && p + 128 * j < 2464; ++j)
            rows[(size_t)p * kSincRowStride + j] = table[p + 128 * j];
    return rows;
}

struct RunResult {
    std::vector<std::vector<float>> outputs;
    int32_t index = 0;
    double position = 0;
};

// One run over windows of `length` samples that lie against guard pages (the
// back one, or the front one), so a read past either end faults.
RunResult RunGuarded(ZSincInterpolateRunFKernel* body, const std::vector<double>& rows,
                     const std::vector<std::vector<float>>& samples, double start, double end, double ratio,
                     int32_t limit, bool againstEnd) {
    const int32_t channels = (int32_t)samples.size();
    const int32_t length = (int32_t)samples[0].size();
    std::vector<std::unique_ptr<kt::GuardedRegion>> regions;
    std::vector<const float*> windows;
    for (const std::vector<float>& s : samples) {
        regions.push_back(std::make_unique<kt::GuardedRegion>(sizeof(float) * (size_t)length));
        float* w = regions.back()->Place<float>(length, againstEnd);
        std::memcpy(w, s.data(), sizeof(float) * (size_t)length);
        windows.push_back(w);
    }
    RunResult result;
    result.outputs.assign((size_t)channels, std::vector<float>((size_t)limit + 1, -7.0f));
    std::vector<float*> outputs;
    for (std::vector<float>& o : result.outputs)
        outputs.push_back(o.data());
    ZSincRun run;
    run.rows = rows.data();
    run.windows = windows.data();
    run.outputs = outputs.data();
    run.channels = channels;
    run.first = 5;
    run.ratio = ratio;
    result.position = start;
    result.index = body(&run, &result.position, end, 1, limit);
    return result;
}

TEST(SincInterpolateRunF, EveryBodyGivesTheGenericBits) {
    const std::vector<double> rows = RandomRows(7);
    struct Case {
        double start, end, ratio;
        int32_t limit;
    };
    // Ratios of the usual rate changes, steps on exact phases (fraction 0,
    // where the after side reads the last row), and a limit that ends early.
    const Case cases[] = {
        {5, 69, 1.0, 200},
        {5.5, 40, 0.25, 200},
        {5, 300, 44100.0 / 48000, 400},
        {6.75, 300, 1.37, 400},
        {5, 100, 2.5, 400},
        {5, 9, 1.0 / 128, 600},
        {5 + 1.0 / 128, 300, 48000.0 / 44100, 100},
        {12.999, 13, 0.001, 50},
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-1, 1);
    for (const Case& c : cases) {
        // Window sample 0 is 18 samples before `first` (5): the last
        // position reads up to (int)ceil(end) - 5 + 36.
        const int32_t length = (int32_t)std::ceil(c.end) - 5 + 36;
        for (int32_t channels : {1, 2, 3}) {
            std::vector<std::vector<float>> samples((size_t)channels, std::vector<float>((size_t)length));
            for (auto& s : samples)
                for (float& v : s)
                    v = value(rng);
            for (bool againstEnd : {true, false}) {
                const RunResult reference = RunGuarded(SincInterpolateRunF.Bodies().generic, rows, samples,
                                                       c.start, c.end, c.ratio, c.limit, againstEnd);
                EXPECT_GT(reference.index, 1);
                for (const auto& [label, body] : kt::WideBodies(SincInterpolateRunF)) {
                    const RunResult wide =
                        RunGuarded(body, rows, samples, c.start, c.end, c.ratio, c.limit, againstEnd);
                    ASSERT_EQ(wide.index, reference.index) << label << " ratio " << c.ratio;
                    ASSERT_TRUE(kt::SameBits(wide.position, reference.position)) << label;
                    for (int32_t ch = 0; ch < channels; ++ch)
                        EXPECT_EQ(kt::FirstDifferenceAt(wide.outputs[ch].data(), reference.outputs[ch]), -1)
                            << label << " ratio " << c.ratio << " channel " << ch << " of " << channels;
                }
            }
        }
    }
}

} // namespace
