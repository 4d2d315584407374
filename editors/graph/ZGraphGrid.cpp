#include "editors/graph/ZGraphGrid.h"

#include <algorithm>
#include <cmath>

#include "base/ZDateTime.h"
#include "base/ZString.h"
#include "graphics/ZDrawer.h"
#include "gui/markup/ZCaptions.h"

namespace {

constexpr double kGridNoLimit = 1.7e308;
constexpr double kGridWholeTolerance = 1e-10;

bool IsWhole(double v) {
    return std::fabs(v - std::round(v)) < kGridWholeTolerance;
}

// The first of the usual divisors that divides n gives n / it; none gives n.
int32_t DivideByFirstDivisor(int32_t n, bool& divided) {
    static const int32_t kDivisors[] = {5, 10, 6, 8, 4, 9, 3, 2};
    for (int32_t k : kDivisors)
        if (n % k == 0) {
            divided = true;
            return n / k;
        }
    divided = false;
    return n;
}

uint8_t TickLevel(int64_t f, int32_t step, int32_t d1, int32_t d2) {
    if (f % step == 0) return 0;
    if (f % d1 == 0) return 1;
    if (f % d2 == 0) return 2;
    return 3;
}

// A placed label's span, kept in order of pixel while arranging.
struct PlacedSpan {
    double pixel;
    int32_t start, end;
};

} // namespace

void GetTickDivisors(int32_t s, int32_t& d1, int32_t& d2, int32_t& d3) {
    d1 = d2 = d3 = 1;
    if (s < 10) return;
    switch (s) {
    case 10:
    case 12:
        d1 = 2;
        return;
    case 20:
    case 25:
        d1 = 5;
        return;
    case 50:
        d1 = 10, d2 = 2;
        return;
    case 60:
    case 100:
        d1 = 20, d2 = 5;
        return;
    case 180:
        d1 = 60, d2 = 10, d3 = 2;
        return;
    default:
        break;
    }
    bool divided = false;
    d1 = DivideByFirstDivisor(s, divided);
    d2 = divided ? DivideByFirstDivisor(d1, divided) : d1;
    d3 = divided ? DivideByFirstDivisor(d2, divided) : d2;
}

// --- Construction ---

ZGraphGrid::ZGraphGrid() {
    for (int32_t bar = 1; bar <= 4; ++bar) {
        AddTick((bar - 1) / 4.0, ZString::FromInteger((uint64_t)bar), 0);
        for (int32_t beat = 2; beat <= 4; ++beat)
            AddTick((bar - 1) / 4.0 + (beat - 1) / 16.0,
                    ZString::FromInteger((uint64_t)bar) + "." + ZString::FromInteger((uint64_t)beat), 1);
    }
    AddTick(1.0, ZString(), 0);
}

ZGraphGrid::ZGraphGrid(int32_t first, int32_t last, int32_t step) {
    BuildPercent(first, last, step);
}

ZGraphGrid::~ZGraphGrid() = default;

void ZGraphGrid::Clear() {
    AcquireLock hold(lock_);
    ticks_.clear();
}

void ZGraphGrid::AddTick(double position, const ZCaptionPtr& caption) {
    AcquireLock hold(lock_);
    auto tick = std::make_unique<ZGraphTick>();
    tick->Set(position, caption, 0);
    ticks_.push_back(std::move(tick));
}

void ZGraphGrid::AddTick(double value, const ZString& label, uint8_t level) {
    AcquireLock hold(lock_);
    auto tick = std::make_unique<ZGraphTick>();
    tick->Set(value, ZCaptionPtr(label, ZAxisLabel::kTextLayout), level);
    ticks_.push_back(std::move(tick));
}

// --- Builders ---

void ZGraphGrid::BuildSteps(int32_t first, int32_t last, int32_t step, bool percent, bool open) {
    AcquireLock hold(lock_);
    ticks_.clear();
    if (last <= first || step <= 0) return;
    int32_t d1, d2, d3;
    GetTickDivisors(step, d1, d2, d3);
    const double span = (double)last - first;
    for (int64_t f = first; open ? f < last : f <= last; f += d3) {
        ZString label = ZString::FromSignedInteger(f);
        if (percent) label.AppendChar('%');
        AddTick((double)(f - first) / span, label, TickLevel(f, step, d1, d2));
    }
    if (open) AddTick(1.0, ZString(), 0);
}

void ZGraphGrid::BuildPercent(int32_t first, int32_t last, int32_t step) {
    BuildSteps(first, last, step, true, false);
}

void ZGraphGrid::BuildInteger(int32_t first, int32_t last, int32_t step) {
    BuildSteps(first, last, step, false, false);
}

void ZGraphGrid::BuildIntegerOpen(int32_t first, int32_t last, int32_t step) {
    BuildSteps(first, last, step, false, true);
}

void ZGraphGrid::BuildRange(double a, double b, double c, double d) {
    AcquireLock hold(lock_);
    ticks_.clear();
    if (!(a < b) || !(c > 0) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return;
    if (IsWhole(a * 1000) && IsWhole(b * 1000) && IsWhole(c * 1000) && std::fabs(c * 1000) < 2e9 &&
        std::fabs(a * 1000) < 2e9) {
        const int64_t start = std::llround(a * 1000);
        const int32_t t = (int32_t)std::llround(c * 1000);
        int32_t d1, d2, d3;
        GetTickDivisors(t, d1, d2, d3);
        const double end = d != kGridNoLimit ? d * 1000 : b * 1000;
        const bool shortLabels = b * 1000 < 10001;
        const int64_t last = std::llround(std::clamp(end, -2e9, 2e9));
        if (last <= start) return;
        for (int64_t v = start; v <= last; v += d3)
            AddTick((double)(v - start) / (double)(last - start), FormatTimeLabel((int32_t)v, shortLabels),
                    TickLevel(v, t, d1, d2));
        return;
    }
    for (int64_t i = 0;; ++i) {
        const double m = a + (double)i * c;
        if (!(m <= b)) break;
        AddTick((m - a) / (b - a),
                FormatTimeLabel((int32_t)std::llround(std::clamp(m * 1000, -2e9, 2e9)), true), 0);
    }
}

// --- Arranging ---

bool ZGraphGrid::Arrange(ZDrawer* drawer, const ZRect& R, int32_t axis, ZGraphLabels& result,
                         const ZGraphArrangeParameters& parameters, double zoomStart, double zoomEnd,
                         int32_t fontIndex) {
    AcquireLock hold(lock_);
    result.labels.clear();
    result.lines.clear();
    if (ticks_.empty()) return false;

    const double w = zoomEnd - zoomStart;
    const bool full = std::fabs(zoomStart) < 1e-10 && std::fabs(zoomEnd - 1) < 1e-10;
    const int32_t deepest = full || w > 0.5 ? 0 : w > 0.25 ? 1 : w > 0.1 ? 2 : 3;
    const bool horizontal = axis == kHorizontal;
    const double g = horizontal ? R.left : 0;
    const double h = horizontal ? R.right : R.bottom - R.top;

    for (const auto& tick : ticks_) {
        tick->viewFraction = full ? tick->value : (tick->value - zoomStart) / w;
        tick->pixel = tick->viewFraction * (h - g) + g;
        tick->size = 0;
        if (tick->level > deepest || !parameters.labelsRequested || !drawer) continue;
        if (fontIndex != -1 && ZCaptions::Fields(tick->caption.Get()).fontIndex != fontIndex)
            ZCaptions::Fields(tick->caption.Edit()).fontIndex = fontIndex;
        int32_t width = 0, height = 0;
        ZCaptions::Measure(tick->caption, *drawer, width, height);
        tick->size = horizontal ? width : height;
    }

    const int32_t count = (int32_t)ticks_.size();
    std::vector<PlacedSpan> placed;
    std::vector<int32_t> labelled;
    int32_t visible = 0;
    auto isVisible = [&](int32_t start, int32_t end) { return end >= g && start <= h; };
    auto place = [&](int32_t index, int32_t start, int32_t end) {
        ZGraphTick& tick = *ticks_[(size_t)index];
        const PlacedSpan span{tick.pixel, start, end};
        placed.insert(
            std::upper_bound(placed.begin(), placed.end(), span,
                             [](const PlacedSpan& a, const PlacedSpan& b) { return a.pixel < b.pixel; }),
            span);
        labelled.push_back(index);
        tick.rect = ZRect{start, 0, end, 0};
        if (isVisible(start, end)) ++visible;
    };
    auto addLine = [&](const ZGraphTick& tick) {
        if (full || (tick.viewFraction >= 0 && tick.viewFraction < 1))
            result.lines.emplace_back(tick.pixel, tick.value);
    };

    {
        const ZGraphTick& first = *ticks_.front();
        const int32_t start = (int32_t)first.pixel;
        place(0, start, start + first.size - 1);
    }
    if (count >= 2) {
        const ZGraphTick& last = *ticks_.back();
        const int32_t end = (int32_t)last.pixel;
        place(count - 1, end - last.size + 1, end);
    }
    if (count >= 3) {
        for (int32_t level = 0; level <= deepest; ++level)
            for (int32_t i = 1; i < count - 1; ++i) {
                const ZGraphTick& tick = *ticks_[(size_t)i];
                if (tick.level != level) continue;
                const int32_t start = (int32_t)tick.pixel - tick.size / 2, end = start + tick.size - 1;
                if (!isVisible(start, end)) continue;
                const auto next =
                    std::upper_bound(placed.begin(), placed.end(), tick.pixel,
                                     [](double pixel, const PlacedSpan& span) { return pixel < span.pixel; });
                const bool fitsBefore = next == placed.begin() || start >= (next - 1)->end + parameters.gap;
                const bool fitsAfter = next == placed.end() || end <= next->start - parameters.gap;
                if (fitsBefore && fitsAfter)
                    place(i, start, end);
                else
                    addLine(tick);
            }
        for (int32_t i = 1; i < count - 1; ++i)
            if (ticks_[(size_t)i]->level == deepest + 1) addLine(*ticks_[(size_t)i]);
    }

    std::sort(labelled.begin(), labelled.end());
    result.labels.reserve(labelled.size());
    for (int32_t index : labelled) {
        ZAxisLabel label = *ticks_[(size_t)index];
        const int32_t start = label.rect.left, end = label.rect.right;
        if (horizontal) {
            label.rect = ZRect{start, R.top, end, R.bottom};
        } else {
            label.pixel = R.bottom - label.pixel;
            label.rect = ZRect{R.left, R.bottom - end, R.right, R.bottom - start};
        }
        result.labels.push_back(std::move(label));
    }
    if (!horizontal)
        for (auto& line : result.lines)
            line.first = R.bottom - line.first;
    return w >= 0.2 || visible > 3;
}
