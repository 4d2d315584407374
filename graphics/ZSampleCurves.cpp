/*
 * Paints float samples as curves by averaging a colour into a bitmap's pixels. PaintSampleCurves
 * limits the sample range and hands each channel with data to PaintFew or PaintMany. PaintFew
 * draws line segments from the bitmap's own penPosition, which it overwrites; PaintMany reduces
 * the samples to one span per pixel step. Both get positions from ValuePosition that may lie just
 * outside the bitmap, and leave the cutting to the ZBitmap methods.
 */
#include "graphics/ZSampleCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZLineClip.h"

namespace {

// The averaging rule with weight e; the alpha is the caller's business.
void Average(ZColor& p, ZColor c, int32_t e) {
    // A fully transparent pixel has no visible colour to average with, so it takes the new colour
    // outright, with e as its alpha.
    if (p.A() == 0) {
        p = ZColor(c.RGB() | (uint32_t)e << 24);
        return;
    }
    if (e == 0) return;
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t pc = p.Channel(ch), mean = (c.Channel(ch) + pc) >> 1;
        // For pc 100, colour 200 and e 128 the mean is 150 and the result (100 * 127 + 150 * 128)
        // >> 8 = 124. At 255 the shift would lose a little (149), so the mean is taken directly.
        p.SetChannel(ch, (uint8_t)(e == 255 ? mean : (pc * (255 - e) + mean * e) >> 8));
    }
}

void RaiseAlpha(ZColor& p, int32_t floor) {
    if (p.A() < floor) p.SetA((uint8_t)floor);
}

bool Inside(const ZRect& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// This painter always paints at coverage 240.
constexpr uint8_t kCoverage = 240;

} // namespace

void ZBitmap::AverageHorizontalSpan(int32_t x1, int32_t y, int32_t x2, ZColor color, uint8_t coverage) {
    if (!GetPixels() || y < clip.top || y > clip.bottom) return;
    // The ends may come in either order and are both painted; a span wholly outside the clip
    // leaves from above to, and the loop does not run.
    const int32_t from = std::max(std::min(x1, x2), clip.left), to = std::min(std::max(x1, x2), clip.right);
    for (int32_t x = from; x <= to; ++x) {
        ZColor& p = At(x, y);
        Average(p, color, color.A());
        RaiseAlpha(p, coverage);
    }
}

void ZBitmap::AverageVerticalSpan(int32_t x, int32_t y1, int32_t y2, ZColor color, uint8_t coverage) {
    if (!GetPixels() || x < clip.left || x > clip.right) return;
    const int32_t from = std::max(std::min(y1, y2), clip.top), to = std::min(std::max(y1, y2), clip.bottom);
    for (int32_t y = from; y <= to; ++y) {
        ZColor& p = At(x, y);
        Average(p, color, color.A());
        RaiseAlpha(p, coverage);
    }
}

void ZBitmap::AverageLine(ZPoint a, ZPoint b, ZColor color, uint8_t coverage) {
    if (!GetPixels() || !ClipLineToRect(clip, a, b)) return;
    const int32_t alpha = color.A();
    const bool alongX = std::abs(b.y - a.y) < std::abs(b.x - a.x);
    // Major and minor axes as references into the running point.
    int32_t x = a.x, y = a.y;
    int32_t& major = alongX ? x : y;
    int32_t& minor = alongX ? y : x;
    const int32_t majorEnd = alongX ? b.x : b.y;
    const int32_t majorDelta = majorEnd - major, minorDelta = (alongX ? b.y : b.x) - minor;
    const int32_t majorStep = majorDelta < 0 ? -1 : 1, minorStep = minorDelta < 0   ? -1
                                                                   : minorDelta > 0 ? 1
                                                                                    : 0;
    const int64_t majorLength = std::abs(majorDelta), minorLength = std::abs(minorDelta);
    int64_t error = -majorLength;
    while (major != majorEnd) {
        const int64_t w = (error + majorLength) * 256 / (2 * majorLength); // its sign tells the side
        const int32_t share = (int32_t)std::min<int64_t>(std::abs(w), 255);
        if (std::abs(w) <= 254 && Inside(clip, x, y)) {
            ZColor& p = At(x, y);
            // The pixel and its neighbour share the colour: with alpha 255 and w 64 this one gets
            // 191 and the neighbour 64.
            Average(p, color, ((255 - share) * (alpha + 1)) >> 8);
            RaiseAlpha(p, ((coverage + 1) * (255 - share)) >> 8);
        }
        if (w != 0) {
            const int32_t side = w > 0 ? minorStep : -minorStep;
            int32_t nx = x, ny = y;
            (alongX ? ny : nx) += side;
            const int32_t byte = (int32_t)(uint8_t)std::abs(w);
            // The neighbour can lie outside the clip even though both end points are inside.
            if (Inside(clip, nx, ny)) {
                ZColor& p = At(nx, ny);
                Average(p, color, ((alpha + 1) * byte) >> 8);
                RaiseAlpha(p, (byte * (coverage + 1)) >> 8);
            }
        }
        major += majorStep;
        if (error + 2 * minorLength >= 0) {
            minor += minorStep;
            error += 2 * minorLength - 2 * majorLength;
        } else {
            error += 2 * minorLength;
        }
    }
    // The loop stops before the end point, which is painted here at full weight; a line of one
    // pixel is painted only here.
    if (Inside(clip, b.x, b.y)) {
        ZColor& p = At(b.x, b.y);
        Average(p, color, alpha);
        RaiseAlpha(p, coverage);
    }
}

void ZBitmap::CurveLineTo(ZPoint point, ZColor color, uint8_t coverage) {
    if (point == penPosition) return;
    AverageLine(penPosition, point, color, coverage);
    // The pen keeps the uncut point, so the next segment starts from its true position even
    // outside the clip.
    penPosition = point;
}

double MapSampleValue(double x, int32_t mapping) {
    switch (mapping) {
    case 1:
        return std::fabs(x);
    case 2:
        return x * x;
    case 3:
        // 0.01 gives -2 / 4 + 1 = 0.5. Smaller magnitudes than the limit give 0, as the logarithm
        // would fall towards minus infinity.
        return std::fabs(x) >= 0.0001 ? std::log10(std::fabs(x)) / 4 + 1 : 0;
    case 4:
        return std::fabs(x) >= 0.000001 ? std::log10(std::fabs(x)) / 6 + 1 : 0;
    default:
        return x;
    }
}

namespace {

// One channel's painting: axis A runs along the samples (size W), axis C
// across them (size S).
struct CurvePainter {
    ZBitmap& target;
    bool vertical;
    int32_t along, across; // W and S
    double low, high;
    int32_t mapping;
    ZColor color;

    // trunc((high - m) * S / (high - low)), kept just outside the bitmap so
    // no huge value (or NaN) becomes an integer.
    int32_t ValuePosition(double sample) const {
        // With high 1, low -1 and 100 pixels, 0.5 lands at 25 and -1 at 100, one past the last
        // pixel.
        double p = (high - MapSampleValue(sample, mapping)) * across / (high - low);
        if (!(p > -1.0)) p = -1.0;
        if (p > across) p = across;
        return (int32_t)p;
    }
    ZPoint Point(int32_t alongPos, int32_t acrossPos) const {
        return vertical ? ZPoint{acrossPos, alongPos} : ZPoint{alongPos, acrossPos};
    }

    void PaintFew(const float* s, int32_t n) {
        if (n == 0) {
            const int32_t c = ValuePosition(s[0]);
            target.AverageLine(Point(0, c), Point(along, c), color, kCoverage);
            return;
        }
        // The pen starts halfway across at the starting edge, so the curve opens with a stroke
        // from there to the first sample.
        target.penPosition = vertical ? ZPoint{across / 2, along - 1} : ZPoint{0, across / 2};
        for (int32_t i = 0; i <= n; ++i) {
            // Vertical curves run from the bottom up, so the step counts down. With 100 pixels and
            // n 4 the positions are multiples of 25; 100 itself is past the edge and gets cut.
            const int64_t step = vertical ? n - i : i;
            target.CurveLineTo(Point((int32_t)(step * along / n), ValuePosition(s[i])), color, kCoverage);
        }
    }

    void PaintMany(const float* s, int32_t n) {
        double previousLow = 0, previousHigh = 0;
        int64_t start = 0;
        for (int32_t j = 0; j < along; ++j) {
            // The n + 1 samples are split without gap or overlap: 10 samples over 4 pixels end at
            // 2, 5, 7 and 10.
            const int64_t end = ((int64_t)j + 1) * ((int64_t)n + 1) / along;
            double groupMin = 0, groupMax = 0;
            if (end > start) {
                float mn = s[start], mx = s[start];
                for (int64_t i = start + 1; i < end; ++i) {
                    mn = s[i] < mn ? s[i] : mn;
                    mx = s[i] > mx ? s[i] : mx;
                }
                groupMin = std::clamp((double)mn, -1.0, 1.0);
                groupMax = std::clamp((double)mx, -1.0, 1.0);
            }
            start = end;
            // After a span of 0.1..0.3, a group of 0.5..0.7 is widened to 0.3..0.7 so the two
            // touch. The zero start values make the first span reach zero.
            const double lo = std::min(groupMin, previousHigh), hi = std::max(groupMax, previousLow);
            previousLow = lo;
            previousHigh = hi;
            int32_t from, to;
            // These mappings drop the sign, so a span across zero has its peak at the larger
            // magnitude, not at hi: -0.5..0.2 peaks at 0.5. It is filled to the far edge.
            if (mapping >= 1 && mapping <= 4 && lo < 0 && hi > 0) {
                from = ValuePosition(std::max(-lo, hi));
                to = across - 1;
            } else {
                from = ValuePosition(hi);
                // For negative values under such a mapping, from can lie beyond to; the span
                // methods accept either order.
                to = ValuePosition(lo);
            }
            if (vertical)
                target.AverageHorizontalSpan(from, along - 1 - j, to, color, kCoverage);
            else
                target.AverageVerticalSpan(j, from, to, color, kCoverage);
        }
    }
};

} // namespace

void PaintSampleCurves(const ZSampleBufferView& samples, ZBitmap& target, bool vertical, int32_t first,
                       int32_t last, double low, double high, const ZColor& evenColor, const ZColor& oddColor,
                       int32_t mapping) {
    if (target.GetWidth() <= 0 || target.GetHeight() <= 0) throw ZException("Bitmap is not initialized.", 0);
    if (samples.length < 1 || samples.channelCount < 1 || !samples.channels) return;
    // The range stays inside the buffer; a scale of no height has no positions.
    first = std::max(first, 0);
    last = std::min(last, samples.length - 1);
    if (last < first || high == low) return;
    const int32_t n = last - first;
    CurvePainter painter{target,
                         vertical,
                         vertical ? target.GetHeight() : target.GetWidth(),
                         vertical ? target.GetWidth() : target.GetHeight(),
                         low,
                         high,
                         mapping,
                         evenColor};
    for (int32_t k = 0; k < samples.channelCount; ++k) {
        const float* s = samples.channels[k];
        // A skipped channel still counts in k, so the others keep their colours.
        if (!s) continue;
        painter.color = (k & 1) ? oddColor : evenColor;
        // n counts the steps between samples, one less than the samples; PaintMany needs at least
        // as many samples as pixels so that no group is empty.
        if (n < painter.along)
            painter.PaintFew(s + first, n);
        else
            painter.PaintMany(s + first, n);
    }
}
