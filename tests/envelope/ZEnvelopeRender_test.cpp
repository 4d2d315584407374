// The bulk evaluations against GetValue on random envelopes of every type,
// with corner smoothing and in Bells mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ZRandom.h"
#include "envelope/ZCompiledEnvelope.h"
#include "envelope/ZEnvelope.h"

namespace {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    double Unit() { return StepRandom(state_) / 4294967296.0; }
    double Between(double a, double b) { return a + (b - a) * Unit(); }
    int32_t Below(int32_t n) { return (int32_t)(Unit() * n); }

private:
    uint64_t state_;
};

void MakeRandomEnvelope(ZEnvelope& e, Random& r) {
    e.points.Clear(false, true);
    e.mode = r.Below(5) == 0 ? ZEnvelope::kModeBells : ZEnvelope::kModeNormal;
    const int32_t n = 2 + r.Below(11);
    double x = r.Between(0, 0.1);
    for (int32_t i = 0; i < n; ++i) {
        ZEnvelopePoint p(x, r.Unit(), r.Between(-1, 1));
        p.type = r.Below(13);
        p.cx = r.Between(-1, 1);
        p.flags = (uint32_t)r.Below(256) & 0x8C;
        if (r.Below(3) == 0) {
            p.SmoothX1 = r.Unit();
            p.SmoothX2 = r.Unit();
            p.smoothingType = r.Below(2);
        }
        if (e.mode == ZEnvelope::kModeBells) p.SmoothX1 = r.Between(0, 0.8);
        e.InsertPoint(e.Count(), p);
        // Now and then a vertical step.
        x += r.Below(8) == 0 ? 0.0 : r.Between(0.03, 0.9 / n);
    }
    e.AdvanceChangeCounter();
}

// Whether the curve jumps or is very steep near x (where a float position
// or a position carried by repeated addition may land on the other side).
bool NearJump(ZCompiledEnvelope& probe, const ZEnvelope& e, double x) {
    probe.Build(e);
    const double below = probe.GetValue(x - 2e-4);
    const double here = probe.GetValue(x);
    const double above = probe.GetValue(x + 2e-4);
    return std::fabs(here - below) > 0.02 || std::fabs(above - here) > 0.02;
}

double Expected(ZCompiledEnvelope& probe, const ZEnvelope& e, double x) {
    probe.Build(e);
    return probe.GetValue(x);
}

} // namespace

TEST(ZEnvelopeRender, RangesAndMapsMatchSingleValues) {
    Random r(20261217);
    ZEnvelope e;
    int32_t compared = 0;
    for (int32_t round = 0; round < 300; ++round) {
        MakeRandomEnvelope(e, r);
        ZCompiledEnvelope compiled(e), probe(e);
        const int32_t count = 257 + r.Below(700);
        const double start = r.Between(-0.2, 0.1);
        const double step = r.Between(1.0, 1.3) / count;
        std::vector<float> f(count);
        std::vector<double> d(count);
        compiled.Build(e);
        compiled.RenderF(f.data(), start, step, count);
        compiled.RenderD(d.data(), start, step, count);
        // Map: the same positions in float, shuffled.
        std::vector<float> in(count), mapped(count);
        for (int32_t i = 0; i < count; ++i)
            in[i] = (float)(start + i * step);
        for (int32_t i = count - 1; i > 0; --i)
            std::swap(in[i], in[r.Below(i + 1)]);
        compiled.MapF(mapped.data(), in.data(), count);
        for (int32_t i = 0; i < count; ++i) {
            const double x = start + i * step;
            if (!NearJump(probe, e, x)) {
                const double v = Expected(probe, e, x);
                ASSERT_NEAR(d[i], v, 1e-7) << "round " << round << " x " << x << " mode " << e.mode;
                ASSERT_NEAR(f[i], v, 2e-3) << "round " << round << " x " << x;
                ++compared;
            }
            const double xm = in[i];
            if (!NearJump(probe, e, xm)) {
                ASSERT_NEAR(mapped[i], Expected(probe, e, xm), 2e-3) << "round " << round << " x " << xm;
            }
        }
    }
    EXPECT_GT(compared, 300 * 200);
}
