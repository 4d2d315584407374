/*
 * Builds the ticks of a graph axis and lays out their labels for a zoom window. The builders and
 * AddTick append small records in order of position; Arrange then maps them to pixels, lets labels
 * claim room level by level, and returns the labels that fit and plain lines for others. Captions
 * are made on demand by MadeTick and kept in made_ until the ticks are cleared. The public
 * operations that change or arrange the ticks hold lock_, while the small helpers rely on their
 * caller for it.
 */
#include "editors/graph/ZGraphGrid.h"

#include <algorithm>
#include <cmath>

#include "base/ZDateTime.h"
#include "base/ZString.h"
#include "graphics/ZDrawer.h"
#include "gui/markup/ZCaptions.h"

namespace {

constexpr double kGridNoLimit = 1.7e308;
// Products such as 0.1 * 1000 may miss the whole number by a rounding error, so a tiny distance
// still counts as whole.
constexpr double kGridWholeTolerance = 1e-10;

bool IsWhole(double v) {
    return std::fabs(v - std::round(v)) < kGridWholeTolerance;
}

// The first of the usual divisors that divides n gives n / it; none gives n.
int32_t DivideByFirstDivisor(int32_t n, bool& divided) {
    // The order decides the result: 60 gives 12 because 5 is tried before 10. For 1, or a number
    // such as 11 that none divides, n comes back and divided turns false.
    static const int32_t kDivisors[] = {5, 10, 6, 8, 4, 9, 3, 2};
    for (int32_t k : kDivisors)
        if (n % k == 0) {
            divided = true;
            return n / k;
        }
    divided = false;
    return n;
}

// Tested from coarse to fine, since a multiple of the step is usually a multiple of d1 and d2 as
// well. With step 100, d1 20 and d2 5, the value 200 has level 0, 40 level 1, 15 level 2 and 3
// level 3. It is the value itself that counts, not its distance from the first tick.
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

// Steps below 10 leave all three at 1, so a tick lies on every whole number and has level 0 or 1.
// Steps outside the table are divided down repeatedly: 1000 gives 200, 40 and 8. Once no divisor
// is found the remaining ones repeat the last value, so 11 gives 11 three times and has ticks of
// level 0 only when it starts on a multiple.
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
    // Bar ticks store just their number, while beats need a given caption. Beat 3 of bar 2 lies at
    // 0.25 + 2/16 = 0.375 and reads "2.3".
    for (int32_t bar = 1; bar <= 4; ++bar) {
        AddRecord((bar - 1) / 4.0, bar, 0, kLabelInteger);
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

// The three containers must be emptied together: records point into captions_ by index and made_
// is keyed by record index, so a leftover entry would give a new tick an old label.
void ZGraphGrid::ClearTicks() {
    records_.clear();
    records_.shrink_to_fit();
    captions_.clear();
    made_.clear();
}

void ZGraphGrid::Clear() {
    AcquireLock hold(lock_);
    ClearTicks();
}

// Takes no lock of its own. Records stay in the order they are added, and Arrange treats the first
// and last as the ends of the axis, so callers append them by ascending position.
void ZGraphGrid::AddRecord(double value, int32_t number, uint8_t level, uint8_t form) {
    records_.push_back(TickRecord{value, number, level, form});
}

void ZGraphGrid::AddTick(double position, const ZCaptionPtr& caption) {
    AcquireLock hold(lock_);
    // The caption goes in first, because the record stores its index, which is the new size less
    // one.
    captions_.push_back(caption);
    AddRecord(position, (int32_t)captions_.size() - 1, 0, kLabelGiven);
}

void ZGraphGrid::AddTick(double value, const ZString& label, uint8_t level) {
    AcquireLock hold(lock_);
    captions_.push_back(ZCaptionPtr(label, ZAxisLabel::kTextLayout));
    AddRecord(value, (int32_t)captions_.size() - 1, level, kLabelGiven);
}

// The meaning of the record's number depends on its form: an index into captions_ for a given
// label, the printed value for integers and percents, and milliseconds for the time forms.
ZCaptionPtr ZGraphGrid::MakeCaption(const TickRecord& record) const {
    ZString label;
    switch (record.form) {
    case kLabelGiven:
        return captions_[(size_t)record.number];
    case kLabelInteger:
    case kLabelPercent:
        label = ZString::FromSignedInteger(record.number);
        if (record.form == kLabelPercent) label.AppendChar('%');
        break;
    default:
        label = FormatTimeLabel(record.number, record.form == kLabelTimeShort);
        break;
    }
    return ZCaptionPtr(label, ZAxisLabel::kTextLayout);
}

// Const callers can use this because made_ is mutable. The tick lives on the heap, so the
// reference holds while other ticks are made and ends with ClearTicks.
ZGraphTick& ZGraphGrid::MadeTick(int32_t i) const {
    std::unique_ptr<ZGraphTick>& slot = made_[i];
    if (!slot) {
        const TickRecord& record = records_[(size_t)i];
        slot = std::make_unique<ZGraphTick>();
        slot->Set(record.value, MakeCaption(record), record.level);
    }
    return *slot;
}

// --- Builders ---

void ZGraphGrid::BuildSteps(int32_t first, int32_t last, int32_t step, bool percent, bool open) {
    AcquireLock hold(lock_);
    ClearTicks();
    if (last <= first || step <= 0) return;
    int32_t d1, d2, d3;
    GetTickDivisors(step, d1, d2, d3);
    // Converted to double before subtracting, so that a range wider than an int32_t does not
    // overflow.
    const double span = (double)last - first;
    records_.reserve((size_t)((span / d3) + 2));
    // A 64-bit counter lets the last addition pass the int32_t limit without wrapping, which would
    // keep the loop from ending. For 0 to 100 by 10, d3 is 1 and 101 ticks result.
    for (int64_t f = first; open ? f < last : f <= last; f += d3)
        AddRecord((double)(f - first) / span, (int32_t)f, TickLevel(f, step, d1, d2),
                  percent ? kLabelPercent : kLabelInteger);
    // The loop stopped short of last, so this empty tick gives the axis an end at 1.
    if (open) {
        captions_.push_back(ZCaptionPtr(ZString(), ZAxisLabel::kTextLayout));
        AddRecord(1.0, (int32_t)captions_.size() - 1, 0, kLabelGiven);
    }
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
    ClearTicks();
    // Written as negated comparisons so that NaN is refused too.
    if (!(a < b) || !(c > 0) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return;
    // When start, end and step are whole milliseconds, the ticks are counted in integers and get
    // finer levels. The limits keep the values within int32_t.
    if (IsWhole(a * 1000) && IsWhole(b * 1000) && IsWhole(c * 1000) && std::fabs(c * 1000) < 2e9 &&
        std::fabs(a * 1000) < 2e9) {
        const int64_t start = std::llround(a * 1000);
        // A step of 0.5 s gives 500 and the divisors 100, 20 and 4: over 0 to 2 s that makes 501
        // ticks, one every 4 ms, with level 0 at each half second.
        const int32_t t = (int32_t)std::llround(c * 1000);
        int32_t d1, d2, d3;
        GetTickDivisors(t, d1, d2, d3);
        // A given limit d replaces b as the end, and the fractions below are then taken over start
        // to d.
        const double end = d != kGridNoLimit ? d * 1000 : b * 1000;
        // The short form is used while b is at most 10 s, whatever d says.
        const uint8_t form = b * 1000 < 10001 ? kLabelTimeShort : kLabelTime;
        const int64_t last = std::llround(std::clamp(end, -2e9, 2e9));
        if (last <= start) return;
        records_.reserve((size_t)((last - start) / d3 + 1));
        for (int64_t v = start; v <= last; v += d3)
            AddRecord((double)(v - start) / (double)(last - start), (int32_t)v, TickLevel(v, t, d1, d2),
                      form);
        return;
    }
    // Other ranges get one tick per step, all of level 0, and d plays no part. Each position is
    // computed from i rather than summed, so rounding errors do not add up.
    for (int64_t i = 0;; ++i) {
        const double m = a + (double)i * c;
        if (!(m <= b)) break;
        AddRecord((m - a) / (b - a), (int32_t)std::llround(std::clamp(m * 1000, -2e9, 2e9)), 0,
                  kLabelTimeShort);
    }
}

// --- Arranging ---

// One pass of Arrange: the zoom window's mapping and the spans placed so far.
struct ZGraphGrid::Arranging {
    const ZGraphGrid& grid;
    ZDrawer* drawer;
    const ZGraphArrangeParameters& parameters;
    // w is the width of the zoom window as a fraction of the axis; g and h are the pixels at its
    // two ends.
    double zoomStart, w, g, h;
    bool full, horizontal;
    // Levels above deepest get no measured label.
    int32_t deepest, fontIndex;
    std::vector<PlacedSpan> placed;
    std::vector<int32_t> labelled;
    int32_t visible = 0;

    // With a window of 0.25 to 0.75, a tick at 0.5 has fraction 0.25 / 0.5 = 0.5, which is pixel
    // 200 on an axis from 0 to 400.
    double ViewFraction(const TickRecord& t) const { return full ? t.value : (t.value - zoomStart) / w; }
    double Pixel(const TickRecord& t) const { return ViewFraction(t) * (h - g) + g; }
    bool IsVisible(int32_t start, int32_t end) const { return end >= g && start <= h; }

    // The label's size; its caption is made (and measured) here first.
    int32_t Measure(int32_t index) {
        // An unmeasured label has size 0, which gives it a span ending one pixel before its start;
        // it still keeps the gap to its neighbours.
        const TickRecord& record = grid.records_[(size_t)index];
        if (record.level > deepest || !parameters.labelsRequested || !drawer) return 0;
        ZGraphTick& tick = grid.MadeTick(index);
        if (fontIndex != -1 && ZCaptions::Fields(tick.caption.Get()).fontIndex != fontIndex)
            ZCaptions::Fields(tick.caption.Edit()).fontIndex = fontIndex;
        int32_t width = 0, height = 0;
        ZCaptions::Measure(tick.caption, *drawer, width, height);
        return tick.size = horizontal ? width : height;
    }
    void Place(int32_t index, double pixel, int32_t start, int32_t end) {
        const PlacedSpan span{pixel, start, end};
        // Kept sorted by pixel, so that CouldFit and Fits can find the two neighbours by binary
        // search and compare with those alone.
        placed.insert(
            std::upper_bound(placed.begin(), placed.end(), span,
                             [](const PlacedSpan& a, const PlacedSpan& b) { return a.pixel < b.pixel; }),
            span);
        labelled.push_back(index);
        ZGraphTick& tick = grid.MadeTick(index);
        tick.pixel = pixel;
        tick.viewFraction = ViewFraction(grid.records_[(size_t)index]);
        // The rectangle carries only the span along the axis for now, in left and right; the end
        // of Arrange makes the real one from it.
        tick.rect = ZRect{start, 0, end, 0};
        if (IsVisible(start, end)) ++visible;
    }
    void AddLine(const TickRecord& t, std::vector<std::pair<double, double>>& lines) const {
        const double f = ViewFraction(t);
        if (full || (f >= 0 && f < 1)) lines.emplace_back(Pixel(t), t.value);
    }
    // Whether a label at the pixel could fit between the placed spans
    // whatever its size: it starts at or before its pixel and ends at or
    // after the pixel before it.
    bool CouldFit(double pixel, int32_t p) const {
        const auto next = std::upper_bound(placed.begin(), placed.end(), pixel,
                                           [](double x, const PlacedSpan& span) { return x < span.pixel; });
        const bool before = next == placed.begin() || p >= (next - 1)->end + parameters.gap;
        // The smallest end is p - 1, which is what size 0 gives.
        const bool after = next == placed.end() || p - 1 <= next->start - parameters.gap;
        return before && after;
    }
    bool Fits(double pixel, int32_t start, int32_t end) const {
        const auto next = std::upper_bound(placed.begin(), placed.end(), pixel,
                                           [](double x, const PlacedSpan& span) { return x < span.pixel; });
        // With a gap of 4 and a neighbour ending at 103, the label may start at 107 or later.
        const bool before = next == placed.begin() || start >= (next - 1)->end + parameters.gap;
        const bool after = next == placed.end() || end <= next->start - parameters.gap;
        return before && after;
    }
};

bool ZGraphGrid::Arrange(ZDrawer* drawer, const ZRect& R, int32_t axis, ZGraphLabels& result,
                         const ZGraphArrangeParameters& parameters, double zoomStart, double zoomEnd,
                         int32_t fontIndex) {
    AcquireLock hold(lock_);
    result.labels.clear();
    result.lines.clear();
    if (records_.empty()) return false;

    const double w = zoomEnd - zoomStart;
    const bool full = std::fabs(zoomStart) < 1e-10 && std::fabs(zoomEnd - 1) < 1e-10;
    const bool horizontal = axis == kHorizontal;
    // A vertical axis is arranged from 0 upwards and flipped only at the end, so both axes share
    // one path. The window width picks the deepest labelled level: 0.3 gives 1, and 0.1 or less
    // gives 3.
    Arranging a{*this,
                drawer,
                parameters,
                zoomStart,
                w,
                horizontal ? (double)R.left : 0.0,
                horizontal ? (double)R.right : (double)(R.bottom - R.top),
                full,
                horizontal,
                full || w > 0.5 ? 0
                : w > 0.25      ? 1
                : w > 0.1       ? 2
                                : 3,
                fontIndex,
                {},
                {}};

    const int32_t count = (int32_t)records_.size();
    {
        // The first label starts at its tick and the last one ends at its tick, so neither sticks
        // out of an unzoomed axis. Both are placed without a fit test, and the others have to make
        // room for them.
        const double pixel = a.Pixel(records_.front());
        const int32_t start = (int32_t)pixel;
        a.Place(0, pixel, start, start + a.Measure(0) - 1);
    }
    if (count >= 2) {
        const double pixel = a.Pixel(records_.back());
        const int32_t end = (int32_t)pixel;
        a.Place(count - 1, pixel, end - a.Measure(count - 1) + 1, end);
    }
    if (count >= 3) {
        // Labels whose tick lies more than an axis length outside it are
        // never measured: none is that wide.
        const double reach = a.h - a.g + 1;
        // Going level by level lets the important labels claim their room before lesser ones are
        // tried.
        for (int32_t level = 0; level <= a.deepest; ++level)
            for (int32_t i = 1; i < count - 1; ++i) {
                const TickRecord& record = records_[(size_t)i];
                if (record.level != level) continue;
                const double pixel = a.Pixel(record);
                // Tested before the cast, because converting a double beyond the int32_t range is
                // undefined.
                if (!(pixel >= a.g - reach && pixel <= a.h + reach)) continue;
                const int32_t p = (int32_t)pixel;
                // Inside the axis every size is visible: a tick that no size
                // can fit becomes a line without making its caption.
                if (p >= a.g + 1 && p <= a.h && !a.CouldFit(pixel, p)) {
                    a.AddLine(record, result.lines);
                    continue;
                }
                const int32_t size = a.Measure(i);
                // Centred on the tick: size 30 at pixel 100 covers 85 to 114, both included.
                const int32_t start = p - size / 2, end = start + size - 1;
                if (!a.IsVisible(start, end)) continue;
                if (a.Fits(pixel, start, end))
                    a.Place(i, pixel, start, end);
                else
                    a.AddLine(record, result.lines);
            }
        // Only the level just below the labelled ones adds lines; still deeper ticks are left out
        // so that the plot is not crowded.
        for (int32_t i = 1; i < count - 1; ++i)
            if (records_[(size_t)i].level == a.deepest + 1) a.AddLine(records_[(size_t)i], result.lines);
    }

    // Labels were placed by level; sorting the indices restores the order of position.
    std::sort(a.labelled.begin(), a.labelled.end());
    result.labels.reserve(a.labelled.size());
    for (int32_t index : a.labelled) {
        // A copy, so the flip below does not alter the stored tick.
        ZAxisLabel label = MadeTick(index);
        // The stored tick may still hold a size from an earlier pass, so it is reset when this
        // pass did not measure it. The two end ticks can get here with any level.
        if (!parameters.labelsRequested || !drawer || label.level > a.deepest) label.size = 0;
        const int32_t start = label.rect.left, end = label.rect.right;
        if (horizontal) {
            label.rect = ZRect{start, R.top, end, R.bottom};
        } else {
            // With the bottom at 300, pixel 100 becomes 200 and a span of 90 to 109 becomes 191 to
            // 210; the two ends swap roles.
            label.pixel = R.bottom - label.pixel;
            label.rect = ZRect{R.left, R.bottom - end, R.right, R.bottom - start};
        }
        result.labels.push_back(std::move(label));
    }
    if (!horizontal)
        for (auto& line : result.lines)
            line.first = R.bottom - line.first;
    return w >= 0.2 || a.visible > 3;
}
