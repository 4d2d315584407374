#pragma once
// The line painters of the software drawer, each written once as a template
// over the blend mode (ZBlendPixels.h): the anti-aliased integer line, the
// sampled floating line, their run segments (which move the target's pen
// positions) and the polylines made of run segments. Every pixel is tested
// against the target's clip rectangle; Run returns whether a pixel was
// painted, and the caller marks the target changed.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <emmintrin.h>

#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZLineClipF.h"
#include "graphics/ZPixelMath.h"
#include "graphics/software/ZShapePixels.h"
#include "graphics/software/ZSquareWalkKernels.h"

namespace zline {

// Paints (x, y) under a coverage when it lies inside the clip.
template <int32_t M> struct ClippedPainter {
    ZBitmap& target;
    const ZColor& color;
    const ZRect& clip;
    bool wrote = false;

    void operator()(int64_t x, int64_t y, uint32_t coverage) {
        if (!InsideClip(clip, x, y)) return;
        PaintCovered<M>(target, (int32_t)x, (int32_t)y, color, coverage);
        wrote = true;
    }
};

// A 32-bit sum that wraps instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return (int32_t)((uint32_t)a + (uint32_t)b);
}

// Whether a run point is the pen position: both differences below 1e-10, a
// difference that is not a number counting as below.
inline bool SamePointF(const ZPointD& a, const ZPointD& b) {
    return !(std::fabs(a.x - b.x) >= 1e-10) && !(std::fabs(a.y - b.y) >= 1e-10);
}

// A colour's lanes as the alpha blend of a sample's pixels takes them,
// made once a walk.
struct SquareInk {
    explicit SquareInk(ZColor color)
        : c(_mm_unpacklo_epi8(_mm_set1_epi32((int32_t)color.value), _mm_setzero_si128())),
          a(_mm_set1_epi16((short)(color.A() + 1))) {}
    __m128i c, a;
};

// The whole and fractional parts of a sample inside the bitmap, x in lane
// 0 and y in lane 1 of each: what (int64_t) and the fraction's
// (int64_t)(f * 255) & 255 give, both coordinates at once.
struct SamplePlace {
    explicit SamplePlace(double x, double y) {
        const __m128d at = _mm_set_pd(y, x);
        whole = _mm_cvttpd_epi32(at);
        const __m128d fraction = _mm_mul_pd(_mm_sub_pd(at, _mm_cvtepi32_pd(whole)), _mm_set1_pd(255));
        parts = _mm_and_si128(_mm_cvttpd_epi32(fraction), _mm_set1_epi32(255));
    }
    int32_t U() const { return _mm_cvtsi128_si32(whole); }
    int32_t V() const { return _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1)); }
    __m128i whole, parts;
};

// The alpha blend of a sample's four pixels at once, each as PaintCoveredPixel
// blends it: coverage (weight >> 8) of the bilinear weights (256 - fx or
// fx + 1 across, 255 - fy or fy down), e = ((A + 1) * coverage) >> 8, the
// pixel kept at e 0, B, G and R taken at 255, else mixed; alpha kept. The
// fractions are fx in the low 16 bits of parts, fy in those of its second
// 32-bit lane.
[[gnu::always_inline]] inline void BlendSquare(ZColor* top, ZColor* below, __m128i parts,
                                               const SquareInk& ink) {
    // Lanes 0 to 3: top[0], top[1], below[0], below[1].
    const __m128i across =
        _mm_add_epi16(_mm_xor_si128(_mm_shufflelo_epi16(parts, 0), _mm_setr_epi16(-1, 0, -1, 0, 0, 0, 0, 0)),
                      _mm_setr_epi16(257, 1, 257, 1, 0, 0, 0, 0));
    const __m128i down = _mm_add_epi16(_mm_xor_si128(_mm_shufflelo_epi16(parts, _MM_SHUFFLE(2, 2, 2, 2)),
                                                     _mm_setr_epi16(-1, -1, 0, 0, 0, 0, 0, 0)),
                                       _mm_setr_epi16(256, 256, 0, 0, 0, 0, 0, 0));
    const __m128i coverage = _mm_srli_epi16(_mm_mullo_epi16(across, down), 8);
    const __m128i e = _mm_srli_epi16(_mm_mullo_epi16(coverage, ink.a), 8);
    const __m128i zero = _mm_setzero_si128();
    const __m128i pixels = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(below)));
    const __m128i pairs = _mm_unpacklo_epi16(e, e);
    const __m128i eUpper = _mm_unpacklo_epi32(pairs, pairs), eLower = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i full = _mm_set1_epi16(255);
    // The weights (255 - e, e) become (256, 0) at e = 0 and (0, 256) at e =
    // 255, which keep the pixel or take the colour exactly: no selects wait
    // on the pixels.
    auto mix = [&](__m128i p, __m128i w) {
        const __m128i toC = _mm_sub_epi16(w, _mm_cmpeq_epi16(w, full));
        const __m128i toP = _mm_sub_epi16(_mm_sub_epi16(full, w), _mm_cmpeq_epi16(w, zero));
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, toP), _mm_mullo_epi16(ink.c, toC)), 8);
    };
    const __m128i mixed = _mm_packus_epi16(mix(_mm_unpacklo_epi8(pixels, zero), eUpper),
                                           mix(_mm_unpackhi_epi8(pixels, zero), eLower));
    const __m128i alpha = _mm_set1_epi32((int32_t)0xFF000000u);
    const __m128i out = _mm_or_si128(_mm_and_si128(pixels, alpha), _mm_andnot_si128(alpha, mixed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(top), out);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(below), _mm_unpackhi_epi64(out, out));
}

} // namespace zline

// The integer line: a Bresenham walk along the major axis, each step's pixel
// and its neighbour across the ideal line sharing the coverage; both clipped
// ends at full coverage.
template <int32_t M> struct LineLoop {
    static bool Run(ZBitmap& target, ZPoint p0, ZPoint p1, const ZColor& color) {
        const ZRect clip = target.GetClipRect();
        if (!ClipLineToRect(clip, p0, p1)) return false;
        zline::ClippedPainter<M> paint{target, color, clip};
        const int64_t dx = (int64_t)p1.x - p0.x, dy = (int64_t)p1.y - p0.y;
        const bool xMajor = std::llabs(dx) > std::llabs(dy);
        const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        const int64_t L = std::llabs(major), S = std::llabs(minor);
        const int64_t majorStep = major < 0 ? -1 : 1, minorStep = minor < 0 ? -1 : 1;
        int64_t a = xMajor ? p0.x : p0.y, b = xMajor ? p0.y : p0.x; // major, minor coordinates
        const int64_t end = xMajor ? p1.x : p1.y;
        auto at = [&](int64_t onMajor, int64_t onMinor, uint32_t coverage) {
            if (xMajor)
                paint(onMajor, onMinor, coverage);
            else
                paint(onMinor, onMajor, coverage);
        };
        for (int64_t e = -L; a != end;) {
            const int64_t A = ((e + L) * 256) / (2 * L);
            at(a, b, (uint32_t)(255 - std::llabs(A)));
            if (A != 0) at(a, b + (A > 0 ? minorStep : -minorStep), (uint32_t)std::llabs(A));
            a += majorStep;
            e += 2 * S;
            if (e >= 0) {
                b += minorStep;
                e -= 2 * L;
            }
        }
        paint(p1.x, p1.y, 255);
        return paint.wrote;
    }
};

// The floating line: samples one unit apart along the clipped segment from
// its start, each spread bilinearly over the four pixels around it. A walk
// whose every sample has its four pixels inside the clip paints them
// untested (RunTested tests each sample, for any walk); both give the same
// pixels.
template <int32_t M> struct LineFLoop {
    static bool Run(ZBitmap& target, ZPointD p0, ZPointD p1, const ZColor& color) {
        return Walk(target, p0, p1, color, true);
    }
    static bool RunTested(ZBitmap& target, ZPointD p0, ZPointD p1, const ZColor& color) {
        return Walk(target, p0, p1, color, false);
    }

private:
    [[gnu::always_inline]] static bool Walk(ZBitmap& target, ZPointD p0, ZPointD p1, const ZColor& color,
                                            bool untested) {
        const ZRect clip = target.GetClipRect();
        const ZRectD box{(double)clip.left, (double)clip.top, (double)clip.right, (double)clip.bottom};
        if (WithinBox(box, p0) && WithinBox(box, p1) && box.left + 1e-10 < box.right &&
            box.top + 1e-10 < box.bottom) {
            // What the clipper leaves of a segment inside its rectangle: the
            // ends in order of x.
            if (p0.x > p1.x) std::swap(p0, p1);
        } else if (!ClipLineToRectF(box, p0, p1)) {
            return false;
        }
        // Points that are not numbers, or infinite ones, would never end a walk.
        if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) || !std::isfinite(p1.y))
            return false;
        const double dx = p1.x - p0.x, dy = p1.y - p0.y;
        const double length = std::sqrt(dy * dy + dx * dx);
        double sx = 1, sy = 0;
        if (length != 0) {
            const double inverse = 1 / length;
            sx = inverse * dx;
            sy = dy * inverse;
        }
        if (untested && SquaresInside(clip, p0, p1)) {
            const int64_t width = target.GetWidth();
            ZColor* const pixels = target.GetRow(0);
            const zline::SquareInk ink(color);
            WalkSamples(
                p0, p1, sx, sy, [&](double x, double y) __attribute__((always_inline)) {
                    PaintInside(pixels, width, x, y, color, ink);
                });
            // A sample's four weights add up to 65,535: one coverage at least is not 0.
            return true;
        }
        zline::ClippedPainter<M> paint{target, color, clip};
        WalkSamples(p0, p1, sx, sy, [&](double x, double y) {
            const int64_t u = zpixel::TruncToInt(x), v = zpixel::TruncToInt(y);
            const int64_t fx = zpixel::TruncToInt((x - (double)u) * 255) & 255;
            const int64_t fy = zpixel::TruncToInt((y - (double)v) * 255) & 255;
            auto put = [&](int64_t px, int64_t py, int64_t weight) {
                if (weight >> 8) paint(px, py, (uint32_t)(weight >> 8));
            };
            if (u >= clip.left && u < clip.right && v >= clip.top && v < clip.bottom) {
                // All four inside the clip: no test for each, one row lookup.
                ZColor* const top = target.GetRow((int32_t)v) + u;
                ZColor* const below = top + target.GetWidth();
                auto at = [&](ZColor& p, int64_t weight) {
                    if (!(weight >> 8)) return;
                    PaintCoveredPixel<M>(p, color, (uint32_t)(weight >> 8));
                    paint.wrote = true;
                };
                at(below[1], (fx + 1) * fy);
                at(top[1], (fx + 1) * (255 - fy));
                at(below[0], (256 - fx) * fy);
                at(top[0], (256 - fx) * (255 - fy));
                return;
            }
            put(u + 1, v + 1, (fx + 1) * fy);
            put(u + 1, v, (fx + 1) * (255 - fy));
            put(u, v + 1, (256 - fx) * fy);
            put(u, v, (256 - fx) * (255 - fy));
        });
        return paint.wrote;
    }

public:
    // A sample whose four pixels lie inside the clip, which lies inside the
    // bitmap: the conversions need no range tests.
    [[gnu::always_inline]] static void PaintInside(ZColor* pixels, int64_t width, double x, double y,
                                                   const ZColor& color, const zline::SquareInk& ink) {
        if constexpr (M == kBlendAlphaBlend) {
            const zline::SamplePlace place(x, y);
            ZColor* const top = pixels + (int64_t)place.V() * width + place.U();
            zline::BlendSquare(top, top + width, place.parts, ink);
        } else {
            const int64_t u = (int64_t)x, v = (int64_t)y;
            const int64_t fx = (int64_t)((x - (double)u) * 255) & 255;
            const int64_t fy = (int64_t)((y - (double)v) * 255) & 255;
            ZColor* const top = pixels + v * width + u;
            PaintSquare(top, top + width, fx, fy, color);
        }
    }

    // Whether every sample of the clipped segment has its four pixels inside
    // the clip: the samples keep within a pixel of the segment's box (their
    // sums drift by far less), and that box is inside the clip by a pixel.
    static bool SquaresInside(const ZRect& clip, const ZPointD& p0, const ZPointD& p1) {
        const double left = std::min(p0.x, p1.x), right = std::max(p0.x, p1.x);
        const double top = std::min(p0.y, p1.y), bottom = std::max(p0.y, p1.y);
        return BoxInside(clip, left, top, right, bottom);
    }
    static bool BoxInside(const ZRect& clip, double left, double top, double right, double bottom) {
        return left - 1 >= std::max(clip.left, 0) && right + 1 < clip.right &&
               top - 1 >= std::max(clip.top, 0) && bottom + 1 < clip.bottom;
    }

    // The samples from p0 one unit apart towards p1: along x up to p1.x, or
    // for a line within 0.001 of upright, down from the upper end.
    template <class Sample>
    [[gnu::always_inline]] static void WalkSamples(const ZPointD& p0, const ZPointD& p1, double sx, double sy,
                                                   Sample&& sample) {
        const double epsilon = (double)1.2e-38f;
        if (std::fabs(sx) >= 0.001) {
            double x = p0.x, y = p0.y;
            do {
                sample(x, y);
                x += sx;
                y += sy;
            } while (x <= p1.x + epsilon);
        } else {
            const bool down = p1.y >= p0.y;
            double x = down ? p0.x : p1.x, y = down ? p0.y : p1.y;
            const double bound = down ? p1.y : p0.y, stepX = down ? sx : -sx, stepY = down ? sy : -sy;
            do {
                sample(x, y);
                x += stepX;
                y += stepY;
            } while (y <= bound + epsilon);
        }
    }

private:
    static bool WithinBox(const ZRectD& box, const ZPointD& p) {
        return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
    }

    // The four pixels of a sample, each under its bilinear coverage.
    [[gnu::always_inline]] static void PaintSquare(ZColor* top, ZColor* below, int64_t fx, int64_t fy,
                                                   const ZColor& color) {
        auto at = [&](ZColor& p, int64_t weight) {
            if (weight >> 8) PaintCoveredPixel<M>(p, color, (uint32_t)(weight >> 8));
        };
        at(below[1], (fx + 1) * fy);
        at(top[1], (fx + 1) * (255 - fy));
        at(below[0], (256 - fx) * fy);
        at(top[0], (256 - fx) * (255 - fy));
    }
};

// A run segment from the target's integer pen position; the pen moves to the
// point as given. A point at the pen paints nothing.
template <int32_t M> struct LineToLoop {
    static bool Run(ZBitmap& target, const ZPoint& point, const ZColor& color) {
        if (point == target.penPosition) return false;
        const bool wrote = LineLoop<M>::Run(target, target.penPosition, point, color);
        target.penPosition = point;
        return wrote;
    }
};

// A run segment from the floating pen position; a point within 1e-10 of the
// pen in both coordinates paints nothing and leaves the pen.
template <int32_t M> struct LineToFLoop {
    static bool Run(ZBitmap& target, const ZPointD& point, const ZColor& color) {
        if (zline::SamePointF(point, target.penPositionF)) return false;
        const bool wrote = LineFLoop<M>::Run(target, target.penPositionF, point, color);
        target.penPositionF = point;
        return wrote;
    }
};

// Runs of floating segments, run r through the points from ends[r - 1] (0
// for the first) to ends[r], its first point placing the pen (the first
// run's draws from the pen when fromPen is set); each segment as LineToFLoop
// draws it (a point within 1e-10 of the pen draws nothing and leaves the
// pen). When every point lies a pixel inside the clip, a block of segments
// has its ends put in order and its steps worked out (two at a time) before
// any is walked, so no walk waits on the square root and division of its
// setup; else segment by segment.
template <int32_t M> struct LineToFRunsLoop {
    static bool Run(ZBitmap& target, const ZPointD* points, const int32_t* ends, int32_t runs, bool fromPen,
                    const ZColor& color) {
        int32_t count = 0;
        for (int32_t r = 0; r < runs; ++r)
            count = std::max(count, ends[r]);
        if (count <= 0) return false;
        // A layer repainted without an edit sends the same runs again: their
        // box and blocks are the thread's last ones when the points, ends
        // and pen match byte for byte.
        thread_local Made made;
        const ZPointD start = fromPen ? target.penPositionF : points[0];
        if (!made.Same(points, count, ends, runs, fromPen, start))
            made.Take(points, count, ends, runs, fromPen, start);
        bool wrote = false;
        if (!LineFLoop<M>::BoxInside(target.GetClipRect(), made.left, made.top, made.right, made.bottom)) {
            for (int32_t r = 0, i = 0; r < runs; ++r) {
                if (i < ends[r] && (r > 0 || !fromPen)) target.penPositionF = points[i++];
                for (; i < ends[r]; ++i)
                    wrote |= LineToFLoop<M>::Run(target, points[i], color);
            }
            return wrote;
        }
        if (!made.blocked) made.MakeBlocks();
        const int64_t width = target.GetWidth();
        ZColor* const pixels = target.GetRow(0);
        const zline::SquareInk ink(color);
        for (size_t b = 0; b < made.counts.size(); ++b) {
            const Block& block = made.blocks[b];
            const int32_t n = made.counts[b];
            if constexpr (M == kBlendAlphaBlend) {
                AlphaBlendSquareWalks(reinterpret_cast<uint32_t*>(pixels), width, block, n, color.value);
            } else {
                for (int32_t k = 0; k < n; ++k)
                    LineFLoop<M>::WalkSamples(
                        ZPointD{block.ax[k], block.ay[k]}, ZPointD{block.bx[k], block.by[k]}, block.sx[k],
                        block.sy[k], [&](double x, double y) __attribute__((always_inline)) {
                            LineFLoop<M>::PaintInside(pixels, width, x, y, color, ink);
                        });
            }
            wrote = true;
        }
        target.penPositionF = made.pen;
        return wrote;
    }

private:
    static constexpr int32_t kBlock = kSquareWalkBlock;
    struct Block : ZSquareWalks {
        // Each segment's unit step as LineFLoop works it out: sqrt(dy * dy +
        // dx * dx), the inverse, (1, 0) for a segment of length 0. The
        // packed square root and division round as the scalar ones do.
        void Steps(int32_t n) {
            const __m128d one = _mm_set1_pd(1), zero = _mm_setzero_pd();
            for (int32_t k = 0; k < n; k += 2) {
                const __m128d dx = _mm_sub_pd(_mm_load_pd(bx + k), _mm_load_pd(ax + k));
                const __m128d dy = _mm_sub_pd(_mm_load_pd(by + k), _mm_load_pd(ay + k));
                const __m128d length = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dy, dy), _mm_mul_pd(dx, dx)));
                const __m128d inverse = _mm_div_pd(one, length);
                const __m128d none = _mm_cmpeq_pd(length, zero);
                const __m128d x = _mm_mul_pd(inverse, dx), y = _mm_mul_pd(dy, inverse);
                _mm_store_pd(sx + k, _mm_or_pd(_mm_and_pd(none, one), _mm_andnot_pd(none, x)));
                _mm_store_pd(sy + k, _mm_andnot_pd(none, y));
            }
        }
    };

    // The runs last given on this thread: their points, ends and start, the
    // box of the points, and once a walk inside the clip needs them the
    // blocks of segments and the pen they leave.
    struct Made {
        bool Same(const ZPointD* points, int32_t count, const int32_t* ends, int32_t runs, bool fromPen,
                  const ZPointD& start) const {
            return valid && fromPen == from && (size_t)count == kept.size() &&
                   (size_t)runs == runEnds.size() && std::memcmp(&start, &first, sizeof first) == 0 &&
                   std::memcmp(ends, runEnds.data(), sizeof(int32_t) * (size_t)runs) == 0 &&
                   std::memcmp(points, kept.data(), sizeof(ZPointD) * (size_t)count) == 0;
        }

        void Take(const ZPointD* points, int32_t count, const int32_t* ends, int32_t runs, bool fromPen,
                  const ZPointD& start) {
            kept.assign(points, points + count);
            runEnds.assign(ends, ends + runs);
            from = fromPen, first = start, valid = true, blocked = false;
            // Both coordinates a step, odd and even points apart: the four
            // scalar chains were the box's whole cost. Each keeps what it
            // has against a point that is not a number, as std::min and max
            // do.
            __m128d low0 = _mm_set_pd(start.y, start.x), low1 = low0, high0 = low0, high1 = low0;
            int32_t k = 0;
            for (; k + 2 <= count; k += 2) {
                const __m128d p = _mm_loadu_pd(&points[k].x), q = _mm_loadu_pd(&points[k + 1].x);
                low0 = _mm_min_pd(p, low0), high0 = _mm_max_pd(p, high0);
                low1 = _mm_min_pd(q, low1), high1 = _mm_max_pd(q, high1);
            }
            if (k < count) {
                const __m128d p = _mm_loadu_pd(&points[k].x);
                low0 = _mm_min_pd(p, low0), high0 = _mm_max_pd(p, high0);
            }
            const __m128d lows = _mm_min_pd(low1, low0), highs = _mm_max_pd(high1, high0);
            left = _mm_cvtsd_f64(lows), top = _mm_cvtsd_f64(_mm_unpackhi_pd(lows, lows));
            right = _mm_cvtsd_f64(highs), bottom = _mm_cvtsd_f64(_mm_unpackhi_pd(highs, highs));
        }

        // The blocks' segments, ends in order of x.
        void MakeBlocks() {
            const ZPointD* const points = kept.data();
            const int32_t* const ends = runEnds.data();
            const int32_t runs = (int32_t)runEnds.size();
            counts.clear();
            ZPointD at = first;
            int32_t i = 0, r = 0;
            bool placed = from;
            for (bool more = true; more;) {
                // Blocks kept from before are written over, not cleared.
                if (counts.size() == blocks.size()) blocks.emplace_back();
                Block& block = blocks[counts.size()];
                int32_t n = 0;
                while (n < kBlock) {
                    while (r < runs && i >= ends[r])
                        ++r, placed = false;
                    if (r >= runs) {
                        more = false;
                        break;
                    }
                    if (!placed) {
                        at = points[i++], placed = true;
                        continue;
                    }
                    // A point makes at most one segment, so the run's points
                    // up to the block's room need no test for the run's end.
                    const int32_t stop = std::min(ends[r], i + (kBlock - n));
                    for (; i < stop; ++i) {
                        const ZPointD p = points[i];
                        if (zline::SamePointF(p, at)) continue;
                        const bool swap = at.x > p.x;
                        block.ax[n] = swap ? p.x : at.x, block.ay[n] = swap ? p.y : at.y;
                        block.bx[n] = swap ? at.x : p.x, block.by[n] = swap ? at.y : p.y;
                        at = p;
                        ++n;
                    }
                }
                if (n == 0) break;
                if (n % 2) block.ax[n] = block.ay[n] = block.bx[n] = block.by[n] = 0;
                block.Steps(n);
                counts.push_back(n);
            }
            pen = at, blocked = true;
        }

        std::vector<ZPointD> kept;
        std::vector<int32_t> runEnds;
        ZPointD first{}, pen{};
        bool from = false, valid = false, blocked = false;
        double left = 0, top = 0, right = 0, bottom = 0;
        std::vector<Block> blocks;
        std::vector<int32_t> counts;
    };
};

// Open polylines through the run segments, every point moved by the offset;
// nothing joins the last point to the first.
template <int32_t M> struct PolyLineLoop {
    static bool Run(ZBitmap& target, const ZPointArray& points, const ZPoint& offset, const ZColor& color) {
        if (points.Count() < 2) return false;
        auto shifted = [&](const ZPoint& p) {
            return ZPoint{zline::WrapAdd(p.x, offset.x), zline::WrapAdd(p.y, offset.y)};
        };
        target.penPosition = shifted(points[0]);
        bool wrote = false;
        for (int32_t i = 1; i < points.Count(); ++i)
            wrote |= LineToLoop<M>::Run(target, shifted(points[i]), color);
        return wrote;
    }
};

template <int32_t M> struct PolyLineFLoop {
    static bool Run(ZBitmap& target, const ZPointDArray& points, const ZPoint& offset, const ZColor& color) {
        if (points.Count() < 2) return false;
        auto shifted = [&](const ZPointD& p) { return ZPointD{p.x + offset.x, p.y + offset.y}; };
        target.penPositionF = shifted(points[0]);
        bool wrote = false;
        for (int32_t i = 1; i < points.Count(); ++i)
            wrote |= LineToFLoop<M>::Run(target, shifted(points[i]), color);
        return wrote;
    }
};
