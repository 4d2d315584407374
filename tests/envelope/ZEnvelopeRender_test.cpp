// The bulk evaluations against GetValue on random envelopes of every type,
// with corner smoothing and in Bells mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace {

// The range walk segment by segment, each count from one division: what a
// render gave before it counted short segments without dividing.
std::vector<double> WalkedRange(ZCompiledEnvelope& c, double start, double step, int32_t count) {
    std::vector<double> out((size_t)count, -7);
    const int32_t last = c.SegmentCount() - 1;
    int32_t index = 0;
    while (index < last && start >= c.Segment(index).End())
        ++index;
    double* o = out.data();
    for (int32_t remaining = count; remaining > 0;) {
        int32_t m = remaining;
        if (index != last) {
            const double q = std::ceil((c.Segment(index).End() - start) / step);
            m = q >= (double)remaining ? remaining : !(q > 0) ? 0 : (int32_t)q;
        }
        if (m > 0) {
            c.Segment(index).RenderD(o, start, step, m);
            start += m * step;
            o += m;
            remaining -= m;
        }
        if (remaining > 0) ++index;
    }
    out.push_back(start);
    return out;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// Many segments of about a column or less, of every type, with joins and
// vertical steps: the values and the position after them are the walk's,
// bit for bit, for steps around a segment's width, on a grid that puts
// positions on segment ends, and for the steps a plain count cannot take.
TEST(ZEnvelopeRender, ShortSegmentsRenderAsTheWalkDoes) {
    Random r(20261220);
    ZEnvelope e;
    int32_t rounds = 0;
    for (int32_t round = 0; round < 120; ++round) {
        e.points.Clear(false, true);
        const int32_t n = 50 + r.Below(300);
        const bool grid = round % 3 == 0; // x on multiples of 1/256
        double x = 0;
        for (int32_t i = 0; i < n; ++i) {
            ZEnvelopePoint p(x, r.Unit(), r.Between(-1, 1));
            p.type = (i + round) % 13;
            p.cx = r.Between(-1, 1);
            if (r.Below(3) == 0) {
                p.SmoothX1 = r.Unit();
                p.SmoothX2 = r.Unit();
                p.smoothingType = r.Below(2);
            }
            e.InsertPoint(e.Count(), p);
            const int32_t gap = r.Below(6) == 0 ? 0 : 1 + r.Below(3);
            x += grid ? gap / 256.0 : gap * r.Between(0.2, 1.0) / n;
        }
        e.AdvanceChangeCounter();
        ZCompiledEnvelope c(e);
        const double width = x / n;
        const double steps[] = {width, width * 0.37, width * 1.9, width * 7, 1 / 256.0,    1 / 512.0,
                                0,     -width,       1e-305,      1e301,     std::nan(""), INFINITY};
        for (double step : steps) {
            const double start = grid ? 0 : r.Between(-0.05, 0.01);
            const int32_t count = 1 + r.Below(700);
            c.Build(e);
            std::vector<double> got((size_t)count, -7);
            c.RenderD(got.data(), start, step, count);
            got.push_back(c.GetPosition());
            c.Build(e);
            ASSERT_TRUE(SameBits(got, WalkedRange(c, start, step, count)))
                << "round " << round << " step " << step << " count " << count;
            ++rounds;
        }
    }
    EXPECT_EQ(rounds, 120 * 12);
}
