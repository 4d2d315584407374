// The rectangle shapes of the software drawer: outline, plain and gradient
// fills, rounded outline and rounded fill.

#include <algorithm>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZPixelMath.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZBlendRowKernels.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZRectangleLoops.h"
#include "graphics/software/ZShapeDevice.h"
#include "graphics/software/ZShapeStamps.h"

namespace {

// Rectangles at most this many pixels wide skip the row calls.
constexpr int64_t kNarrowRectangle = zstamp::kMaxGroupedWidth;

void PutInOrder(ZRect& r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

// Styled controls' rounded states, one per control and state: the fill or
// outline from the stamp of its size, cut to the clip as the loop cuts it.
// False when the loop must paint it.
bool PaintKeptRound(ZBitmap& into, const ZRect& rect, int32_t m, bool outline, ZColor color) {
    const int64_t width = (int64_t)rect.right - rect.left + 1, height = (int64_t)rect.bottom - rect.top + 1;
    if (!zscan::IsDrawable(into) || width > 4096 || height > 4096) return false;
    const zstamp::RoundStamp* stamp =
        zstamp::GetRoundStamp(ZSize{(int32_t)width, (int32_t)height}, m, outline);
    if (!stamp) return false;
    if (zstamp::PaintRoundStamp(into, *stamp, ZPoint{rect.left, rect.top}, color)) into.SetChanged();
    return true;
}

} // namespace

void ZDrawerToZBitmap::Rectangle(ZRect rect, ZColor color, ZBlendMode mode) {
    PutInOrder(rect);
    CatchAll("ZDrawerToZBitmap::Rectangle", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        if (ShapeTakesDevicePath(mode, color, *into) &&
            DrawShapeThroughDevice(*into, color, ZShapeBrush::kHollow, [&](ZDeviceContext& dc) {
                dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
            }))
            return;
        static constexpr auto loops = ZModeTable<RectangleLoop>;
        if (loops[mode - 1](*into, rect, color)) into->SetChanged();
    });
}

void ZDrawerToZBitmap::FillRectangle(ZRect rect, ZColor color, ZBlendMode mode) {
    PutInOrder(rect);
    CatchAll("ZDrawerToZBitmap::FillRectangle", [&] {
        // Handles and ticks of a colour drawn before, first.
        if (mode == kBlendAlphaBlend && target && zstamp::PaintMadeNarrowRectangle(*target, rect, color))
            return;
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        if (mode == kBlendCopy || (mode == kBlendAlphaBlend && color.A() == 255)) {
            // Whole rows at once; marks the target itself.
            into->FillRect(rect, color);
            return;
        }
        // Handles and ticks: rows too short for a row call each.
        if (mode == kBlendAlphaBlend && (int64_t)rect.right - rect.left + 1 <= kNarrowRectangle) {
            if (!zscan::IsDrawable(*into) || into->IntersectClip(rect)) return;
            if (color.A() != 0) zstamp::PaintNarrowRectangle(*into, rect, color);
            into->SetChanged();
            return;
        }
        static constexpr auto loops = ZModeTable<FillRectangleLoop>;
        if (loops[mode - 1](*into, rect, color)) into->SetChanged();
    });
}

void ZDrawerToZBitmap::FillRectangleGradient(ZRect rect, ZColor first, ZColor second, int32_t direction,
                                             ZBlendMode mode) {
    PutInOrder(rect);
    CatchAll("ZDrawerToZBitmap::FillRectangleGradient", [&] {
        if (direction == kGradientLeftToRight || mode != kBlendAlphaBlend) {
            PaintGradientLine(rect, first, second, direction, mode);
            return;
        }
        // The rows FillRectangle would fill one by one, with the clip and the
        // target taken once: narrow strips spent most of their time there.
        ZBitmap* into = DrawableTarget();
        ZRect rows = rect;
        if (!into || rect.IsEmpty() || into->IntersectClip(rows)) return;
        // The strip's step t = ((y - top) * 255) / span advances by a
        // quotient and a remainder, without a division per row.
        int64_t span = (int64_t)rect.bottom - rect.top;
        if (span < 2) span = 1;
        const int64_t start = ((int64_t)rows.top - rect.top) * 255;
        int64_t t = start / span, remainder = start % span;
        const int64_t quotient = 255 / span, carry = 255 % span;
        // The rows' colours a batch at a time, the batch in one call: narrow
        // strips (a piano's keys) spent most of their time in a call per row.
        constexpr int32_t kBatch = 128;
        uint32_t colors[kBatch];
        for (int32_t y = rows.top; y <= rows.bottom;) {
            const int32_t count = std::min(kBatch, rows.bottom - y + 1);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t step = (int32_t)(t & 255);
                colors[i] = (step == 255 ? second
                             : step == 0 ? first
                                         : zpixel::MixChannels(first, second, step))
                                .value;
                t += quotient;
                remainder += carry;
                if (remainder >= span) {
                    remainder -= span;
                    ++t;
                }
            }
            AlphaBlendSolidColumn(reinterpret_cast<uint32_t*>(into->GetRow(y) + rows.left), into->GetWidth(),
                                  rows.Width(), count, colors);
            y += count;
        }
        into->SetChanged();
    });
}

void ZDrawerToZBitmap::RoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) {
    PutInOrder(rect);
    CatchAll("ZDrawerToZBitmap::RoundRectangle", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        // The device's corner ellipse is the radius across, so its corners
        // come out about half the size of the loop's.
        const int32_t corner = std::max(radius, 0);
        if (useSystemCurves && ShapeTakesDevicePath(mode, color, *into) &&
            DrawShapeThroughDevice(*into, color, ZShapeBrush::kHollow, [&](ZDeviceContext& dc) {
                dc.RoundRect(rect.left, rect.top, rect.right, rect.bottom, corner, corner);
            }))
            return;
        if (mode == kBlendAlphaBlend &&
            PaintKeptRound(*into, rect, zrect::EffectiveRadius(rect, radius), true, color))
            return;
        static constexpr auto loops = ZModeTable<RoundRectangleLoop>;
        if (loops[mode - 1](*into, rect, radius, color)) into->SetChanged();
    });
}

void ZDrawerToZBitmap::FillRoundRectangle(ZRect rect, int32_t radius, ZColor color, ZBlendMode mode) {
    PutInOrder(rect);
    CatchAll("ZDrawerToZBitmap::FillRoundRectangle", [&] {
        ZBitmap* into = DrawableTarget();
        if (!into || !IsDrawingMode(mode)) return;
        const int32_t m = zrect::EffectiveRadius(rect, radius);
        if (useSystemCurves && ShapeTakesDevicePath(mode, color, *into) &&
            DrawShapeThroughDevice(*into, color, ZShapeBrush::kSolid, [&](ZDeviceContext& dc) {
                dc.RoundRect(rect.left, rect.top, rect.right, rect.bottom, m, m);
            }))
            return;
        if (mode == kBlendAlphaBlend && PaintKeptRound(*into, rect, m, false, color)) return;
        static constexpr auto loops = ZModeTable<FillRoundRectangleLoop>;
        if (loops[mode - 1](*into, rect, m, color)) into->SetChanged();
    });
}
