// The drawing paths against pixman on 1024 x 1024 a8r8g8b8 bitmaps with
// random alphas, in one run. The device: AlphaBlend (premultiplied per-pixel
// alpha, constant alpha 255) against OVER, BitBlt against SRC, StretchBlt 2x
// against a nearest scaled SRC. The software drawer: BitBlt Copy against SRC,
// BitBlt AlphaBlend (its own loop, target 0.8) against OVER, PatBlt of a 64 x 64 tile
// against OVER from a repeating source, ZBitmap::FillRect against
// pixman_fill, the scan fill of the whole bitmap in AlphaBlend against a
// solid OVER; StretchBlt bilinear 1024 -> 1536 in AlphaBlend against a
// bilinear scaled OVER, RotatedBlt by 30 degrees against a bilinear turned
// OVER, AlphaMask of a 1024 x 1024 mask against a solid OVER through an a8
// mask; FillRectangle in Copy against pixman_fill and in AlphaBlend of
// alpha 128 against a solid OVER. Against cairo on 1024 x 512:
// PaintHorizontalGraph of a 2,000-point curve against cairo_fill of the same
// polygon without antialiasing, 10,000 random LineF segments against
// cairo_stroke of each as a 1-pixel line. Only the work is timed: bitmaps and contexts are made before.
// Prints the times and one RATIO line a pair (peer time / our time).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZTwoColorSource.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "graphics/software/ZScanFill.h"
#include "platform/gdi/Gdi.h"

namespace {

// Each benchmark makes its own bitmaps from the same seeded pixel buffers and then repeats a
// single drawing operation in its state loop, so both sides of a pair work on equal sizes and like
// data. Targets are not restored between passes: each pass draws over the result of the one
// before, on our side and on the peer's, because a restoring copy would count in the time. After
// the run main looks up the best times by benchmark name and prints the ratio for each pair that
// has both.
constexpr int32_t kSize = 1024;
constexpr int kRepetitions = 5;

// A xorshift step: the state is advanced in place through the reference and is also the value
// returned. A state of 0 would stay 0 for good, so a seed must not be zero. A fixed seed gives the
// same sequence on every run.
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
        // One random word gives the whole pixel: its top byte is the alpha, and the lower three
        // bytes are scaled by it. A channel of 200 under alpha 128 becomes 200 * 128 / 255 = 100,
        // so no channel exceeds its alpha, as premultiplied OVER expects.
        const uint32_t r = NextRandom(seed), a = r >> 24;
        auto ch = [&](int shift) { return ((r >> shift) & 255) * a / 255; };
        p = a << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
    }
    return px;
}

// A section of our device selected into a memory context.
struct DeviceBitmap {
    // The cast reads the words as ZColor, so both must have the same 32-bit layout. The object
    // selected before is kept for the destructor to put back.
    DeviceBitmap(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
        bitmap = platform::CreateBitmap32From(reinterpret_cast<const ZColor*>(pixels.data()), {w, h});
        dc = platform::CreateCompatibleDC(nullptr);
        previous = platform::SelectObject(dc, bitmap);
    }
    // The order matters: the bitmap is first deselected by putting the previous object back, then
    // the context goes, and the bitmap last, since a GDI object must not be deleted while it is
    // selected into a context.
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
    // pixman does not copy the pixels it is given: the image points into bits, which must
    // therefore not be resized or moved while the image lives. The last argument is the row length
    // in bytes.
    PeerImage(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) : bits(pixels) {
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
    }
    // The destructor body runs before the members are destroyed, so the image is released while
    // bits still exists.
    ~PeerImage() { pixman_image_unref(image); }
    std::vector<uint32_t> bits;
    pixman_image_t* image;
};

// Built on the first call and constant afterwards. Benchmarks copy from it, so what one draws
// cannot change the input of the next.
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

// Serves as the peer of two benchmarks, the device's AlphaBlend and the software drawer's BitBlt
// in AlphaBlend. The null argument means that there is no mask.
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

// The peer of both plain copies, the device's BitBlt and the software drawer's BitBlt in Copy.
void PeerSrc(benchmark::State& state) {
    PeerImage src(kSize, kSize, Source()), dst(kSize, kSize, Target());
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
}

void OursStretchBlt(benchmark::State& state) {
    // Takes the first 1024 * 1024 / 4 = 262,144 pixels, which is exactly 512 x 512. They are read
    // as packed rows of 512, so this is not a corner cut out of the large picture; with random
    // pixels that makes no difference.
    const std::vector<uint32_t> half(Source().begin(), Source().begin() + kSize * kSize / 4);
    DeviceBitmap src(kSize / 2, kSize / 2, half), dst(kSize, kSize, Target());
    for (auto _ : state)
        platform::StretchBlt(dst.dc, 0, 0, kSize, kSize, src.dc, 0, 0, kSize / 2, kSize / 2,
                             platform::kGdiSrcCopy);
}

void PeerScaledSrc(benchmark::State& state) {
    const std::vector<uint32_t> half(Source().begin(), Source().begin() + kSize * kSize / 4);
    PeerImage src(kSize / 2, kSize / 2, half), dst(kSize, kSize, Target());
    // pixman's transform leads from destination to source, so enlarging twice takes a scale of
    // 0.5: the centre of destination column 1023, at 1023.5, falls on 511.75, in source column
    // 511.
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src.image, &scale);
    pixman_image_set_filter(src.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
}

// --- The software drawer ---

ZBitmap MakeBitmap(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
    // Copies the first w * h words in one run, so pixels must hold at least that many and the
    // bitmap's rows must lie one after another without padding. A 64 x 64 bitmap thus gets the
    // first 4,096 words of the buffer, the same ones PeerOverRepeat cuts for its tile.
    ZBitmap b(ZSize{w, h});
    std::copy(pixels.begin(), pixels.begin() + (size_t)w * h, reinterpret_cast<uint32_t*>(b.GetPixels()));
    return b;
}

void DrawerBitBltCopy(benchmark::State& state) {
    const ZBitmap src = MakeBitmap(kSize, kSize, Source());
    // Declared before the drawer, which is handed its address, and so destroyed after it. The
    // rectangles given to the drawer name their last pixel, hence kSize - 1 for the full width.
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    for (auto _ : state)
        drawer.BitBlt({0, 0, kSize - 1, kSize - 1}, src, {0, 0}, 255, kBlendCopy);
}

void DrawerBitBltAlphaBlend(benchmark::State& state) {
    const ZBitmap src = MakeBitmap(kSize, kSize, Source());
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    // Called once ahead of the loop, so whatever preparing the bitmap costs stays out of the
    // measured time.
    drawer.PrepareBitmap(src);
    for (auto _ : state)
        drawer.BitBlt({0, 0, kSize - 1, kSize - 1}, src, {0, 0}, 255, kBlendAlphaBlend);
}

void DrawerPatBlt(benchmark::State& state) {
    // The tile fits 16 times each way, so one pass lays 256 tiles.
    const ZBitmap tile = MakeBitmap(64, 64, Source());
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    drawer.PrepareBitmap(tile);
    for (auto _ : state)
        drawer.PatBlt({0, 0, kSize - 1, kSize - 1}, tile, {0, 0, 63, 63}, 255, kBlendAlphaBlend);
}

void PeerOverRepeat(benchmark::State& state) {
    const std::vector<uint32_t> tilePixels(Source().begin(), Source().begin() + 64 * 64);
    PeerImage tile(64, 64, tilePixels), dst(kSize, kSize, Target());
    // Without the repeat, pixman treats everything outside the 64 x 64 tile as transparent, and
    // OVER would leave the rest of the target as it was.
    pixman_image_set_repeat(tile.image, PIXMAN_REPEAT_NORMAL);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, tile.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
}

void BitmapFillRect(benchmark::State& state) {
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    for (auto _ : state) {
        ZRect r{0, 0, kSize - 1, kSize - 1};
        dst.FillRect(r, ZColor(0x80402010u));
    }
}

void PeerFill(benchmark::State& state) {
    PeerImage dst(kSize, kSize, Target());
    // Writes straight into the vector, not through the image. The stride here counts 32-bit words,
    // unlike the byte stride used when an image is created, so it is kSize and not kSize * 4.
    for (auto _ : state)
        pixman_fill(dst.bits.data(), kSize, 32, 0, 0, kSize, kSize, 0x80402010u);
}

void DrawerScanFill(benchmark::State& state) {
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    const ZPoint corners[] = {{0, 0}, {kSize - 1, 0}, {kSize - 1, kSize - 1}, {0, kSize - 1}};
    for (auto _ : state) {
        // The edge list is made anew in each pass, so building it is part of the time measured for
        // the scan fill.
        ZPolygonEdgeList edges;
        for (int i = 0; i < 4; ++i)
            AddPolygonEdge(edges, corners[i], corners[(i + 1) % 4]);
        // The remainder closes the outline: after corners 0-1, 1-2 and 2-3, the last edge runs
        // from corner 3 back to corner 0.
        ScanFillPolygon<kBlendAlphaBlend>(dst, edges, ZColor(0x80402010u));
    }
}

void PeerSolidOver(benchmark::State& state) {
    PeerImage dst(kSize, kSize, Target());
    // pixman takes 16 bits a channel, already premultiplied, with alpha last. An 8-bit value is
    // widened by repeating its byte: 0x80 becomes 0x8080. The alpha is about one half, so OVER has
    // to blend and cannot become a plain fill.
    const pixman_color_t color = {0x1010, 0x2020, 0x4040, 0x8080};
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kSize, kSize);
    pixman_image_unref(solid);
}

// Each benchmark is registered under its function's name, and main finds the results by the same
// text. Renaming a function therefore means changing the table in main too.
BENCHMARK(DrawerBitBltCopy)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(DrawerBitBltAlphaBlend)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(DrawerPatBlt)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerOverRepeat)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BitmapFillRect)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerFill)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(DrawerScanFill)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerSolidOver)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursAlphaBlend)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerOver)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursBitBlt)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerSrc)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(OursStretchBlt)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerScaledSrc)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// --- Stretched, turned and masked blits of the software drawer ---

constexpr int32_t kLarge = kSize * 3 / 2;

void DrawerStretchBltBilinear(benchmark::State& state) {
    const ZBitmap src = MakeBitmap(kSize, kSize, Source());
    ZBitmap dst(ZSize{kLarge, kLarge});
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    drawer.PrepareBitmap(src);
    for (auto _ : state)
        drawer.StretchBlt(ZRect{0, 0, kLarge - 1, kLarge - 1}, src, {0, 0, kSize - 1, kSize - 1}, 255,
                          kBlendAlphaBlend);
}

void PeerScaledBilinearOver(benchmark::State& state) {
    // The target starts as zero words, which are transparent black.
    PeerImage src(kSize, kSize, Source()),
        dst(kLarge, kLarge, std::vector<uint32_t>((size_t)kLarge * kLarge));
    pixman_transform_t scale;
    // Again from destination to source: 1024 / 1536 is two thirds of a source pixel for each
    // destination pixel. In pixman's 16.16 fixed point that is 43690 / 65536, slightly below the
    // exact value.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed((double)kSize / kLarge),
                                pixman_double_to_fixed((double)kSize / kLarge));
    pixman_image_set_transform(src.image, &scale);
    pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kLarge,
                                 kLarge);
}

// 30 degrees in radians, about 0.5236. Both sides of the rotation use it, the drawer as a float
// and pixman through its sine and cosine.
constexpr double kTurn = 30 * 3.14159265358979323846 / 180;

void DrawerRotatedBlt(benchmark::State& state) {
    const ZBitmap src = MakeBitmap(kSize, kSize, Source());
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    drawer.PrepareBitmap(src);
    for (auto _ : state)
        drawer.RotatedBlt({0, 0, kSize - 1, kSize - 1}, src, {0, 0, kSize - 1, kSize - 1}, (float)kTurn, 255,
                          kBlendAlphaBlend);
}

// The destination point turned back about the centre into the source.
void PeerRotatedBilinearOver(benchmark::State& state) {
    PeerImage src(kSize, kSize, Source()), dst(kSize, kSize, Target());
    const double c = std::cos(kTurn), s = std::sin(kTurn), m = kSize / 2.0;
    // The third column keeps the centre in place: (512, 512) maps to itself. The destination
    // corner (0, 0) maps to about (324.6, -187.4), which is above the source, so pixman reads
    // transparent there and the target's corner stays as it was.
    pixman_f_transform_t turn = {{{c, -s, m - c * m + s * m}, {s, c, m - s * m - c * m}, {0, 0, 1}}};
    pixman_transform_t fixed;
    // Compositing uses a 16.16 fixed-point matrix, so the one worked out in doubles is converted
    // first.
    pixman_transform_from_pixman_f_transform(&fixed, &turn);
    pixman_image_set_transform(src.image, &fixed);
    pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kSize,
                                 kSize);
}

// The seed is fixed, so the two calls, one from each side of the mask pair, return identical
// bytes. Coverage runs over the full range from 0 to 255.
std::vector<uint8_t> RandomCoverage() {
    std::vector<uint8_t> bytes((size_t)kSize * kSize);
    uint32_t seed = 521288629u;
    for (uint8_t& b : bytes)
        b = (uint8_t)(NextRandom(seed) >> 24);
    return bytes;
}

void DrawerAlphaMask(benchmark::State& state) {
    ZAlphaMask mask;
    // The size has to be set before the copy below, which writes kSize * kSize bytes into the
    // mask's coverage and relies on rows without padding.
    mask.SetSize({kSize, kSize});
    const std::vector<uint8_t> coverage = RandomCoverage();
    std::copy(coverage.begin(), coverage.end(), mask.GetCoverage());
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    for (auto _ : state)
        drawer.AlphaMask({0, 0, kSize - 1, kSize - 1}, mask, {0, 0}, ZColor(0xE0306090u), kBlendAlphaBlend);
}

void PeerSolidOverA8Mask(benchmark::State& state) {
    std::vector<uint8_t> coverage = RandomCoverage();
    // The mask image refers to the coverage vector without copying it, so the vector must outlive
    // the image. pixman wants a row length that is a multiple of four bytes; 1024 bytes meets this
    // without padding.
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kSize, kSize,
                                                    reinterpret_cast<uint32_t*>(coverage.data()), kSize);
    // The same colour as the 0xE0306090 of DrawerAlphaMask, each byte doubled to 16 bits. No
    // channel exceeds the alpha, so it is valid as a premultiplied colour.
    const pixman_color_t color = {0x3030, 0x6060, 0x9090, 0xE0E0};
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    PeerImage dst(kSize, kSize, Target());
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, dst.image, 0, 0, 0, 0, 0, 0, kSize, kSize);
    pixman_image_unref(solid);
    pixman_image_unref(mask);
}

// --- Rectangle fills of the software drawer ---

void DrawerFillRectangleCopy(benchmark::State& state) {
    // Compared with PeerFill, as BitmapFillRect is, and with the same area and fill value.
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    for (auto _ : state)
        drawer.FillRectangle({0, 0, kSize - 1, kSize - 1}, ZColor(0x80402010u), kBlendCopy);
}

void DrawerFillRectangleAlphaBlend(benchmark::State& state) {
    ZBitmap dst = MakeBitmap(kSize, kSize, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    // The colour's alpha is 0x80, so every pixel needs a real blend; the peer is PeerSolidOver,
    // which the scan fill is measured against as well.
    for (auto _ : state)
        drawer.FillRectangle({0, 0, kSize - 1, kSize - 1}, ZColor(0x80402010u), kBlendAlphaBlend);
}

BENCHMARK(DrawerFillRectangleCopy)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(DrawerFillRectangleAlphaBlend)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// --- Graphs and floating lines against cairo, 1024 x 512 ---

constexpr int32_t kWide = 1024, kTall = 512;

// A 2,000-point curve across the width: two sines and a little noise.
std::vector<ZPointD> GraphCurve() {
    std::vector<ZPointD> points;
    uint32_t seed = 362436069u;
    for (int32_t i = 0; i < 2000; ++i) {
        // The points run from x = 0 to exactly 1023, about 0.51 pixels apart, so nearly two fall
        // into each column.
        const double x = i * (kWide - 1) / 1999.0;
        // The sines reach at most 220 to either side of 256 and the noise adds 0 to 16, so y stays
        // between 36 and 492, inside the 512 rows.
        const double y = 256 + 180 * std::sin(x / 70) + 40 * std::sin(x / 9) + (NextRandom(seed) % 17);
        points.push_back({x, y});
    }
    return points;
}

// 10,000 segments between random points of the bitmap.
std::vector<ZPointD> RandomSegments() {
    std::vector<ZPointD> ends;
    uint32_t seed = 1234567u;
    for (int32_t i = 0; i < 20000; ++i) {
        // Positions are multiples of a sixteenth of a pixel, up to 1023.9375 across and 511.9375
        // down, so most ends lie between whole pixels yet within the bitmap. Two consecutive
        // entries make one segment.
        const double x = (NextRandom(seed) % (kWide * 16)) / 16.0,
                     y = (NextRandom(seed) % (kTall * 16)) / 16.0;
        ends.push_back({x, y});
    }
    return ends;
}

constexpr uint32_t kGraphColor = 0x80306090u;

void DrawerHorizontalGraph(benchmark::State& state) {
    ZBitmap dst = MakeBitmap(kWide, kTall, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    ZPointDArray curve;
    for (const ZPointD& p : GraphCurve())
        curve.Add(p);
    // Both colours are equal, so the graph comes out in a single colour like cairo's fill.
    ZTwoColorSource colors{ZColor(kGraphColor), ZColor(kGraphColor)};
    for (auto _ : state)
        drawer.PaintHorizontalGraph(curve, kTall - 1, colors, kBlendAlphaBlend, {0, 0});
}

// A cairo surface over a copy of the target's pixels.
struct PeerSurface {
    // Takes the same first kWide * kTall words that MakeBitmap gives our side. cairo draws
    // straight into them, so bits must keep its storage for as long as the surface exists.
    PeerSurface() : bits(Target().begin(), Target().begin() + (size_t)kWide * kTall) {
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bits.data()),
                                                      CAIRO_FORMAT_ARGB32, kWide, kTall, kWide * 4);
        cr = cairo_create(surface);
        const double a = (kGraphColor >> 24) / 255.0;
        // cairo expects colours from 0 to 1 that are not premultiplied, and multiplies by alpha
        // itself: 0x80306090 gives red 48 / 255 = 0.188 and alpha 128 / 255 = 0.502. The source
        // stays set for all later drawing on this context.
        cairo_set_source_rgba(cr, ((kGraphColor >> 16) & 255) / 255.0, ((kGraphColor >> 8) & 255) / 255.0,
                              (kGraphColor & 255) / 255.0, a);
    }
    ~PeerSurface() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    std::vector<uint32_t> bits;
    cairo_surface_t* surface;
    cairo_t* cr;
};

void PeerFillNoAntialias(benchmark::State& state) {
    PeerSurface peer;
    cairo_set_antialias(peer.cr, CAIRO_ANTIALIAS_NONE);
    const std::vector<ZPointD> curve = GraphCurve();
    for (auto _ : state) {
        // cairo_fill empties the path, so each pass starts without a current point, and the first
        // cairo_line_to then acts as a move to the curve's first point.
        for (const ZPointD& p : curve)
            cairo_line_to(peer.cr, p.x, p.y);
        // Two corners on row 511 join the curve's ends to the bottom, the same base row that our
        // side passes to PaintHorizontalGraph.
        cairo_line_to(peer.cr, curve.back().x, kTall - 1);
        cairo_line_to(peer.cr, curve.front().x, kTall - 1);
        cairo_close_path(peer.cr);
        cairo_fill(peer.cr);
    }
}

void DrawerLinesF(benchmark::State& state) {
    ZBitmap dst = MakeBitmap(kWide, kTall, Target());
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&dst);
    const std::vector<ZPointD> ends = RandomSegments();
    ZPen pen;
    pen.color = ZColor(kGraphColor);
    pen.blendMode = kBlendAlphaBlend;
    for (auto _ : state)
        for (size_t i = 0; i + 1 < ends.size(); i += 2)
            drawer.LineF(ends[i], ends[i + 1], pen);
}

void PeerStrokeHairlines(benchmark::State& state) {
    PeerSurface peer;
    cairo_set_line_width(peer.cr, 1.0);
    const std::vector<ZPointD> ends = RandomSegments();
    for (auto _ : state) {
        for (size_t i = 0; i + 1 < ends.size(); i += 2) {
            cairo_move_to(peer.cr, ends[i].x, ends[i].y);
            cairo_line_to(peer.cr, ends[i + 1].x, ends[i + 1].y);
            // Each segment is stroked by itself, which also clears the path. In one common stroke,
            // places where lines cross would be blended once, while LineF blends every line in
            // turn.
            cairo_stroke(peer.cr);
        }
    }
}

BENCHMARK(DrawerHorizontalGraph)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerFillNoAntialias)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(DrawerLinesF)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerStrokeHairlines)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

BENCHMARK(DrawerStretchBltBilinear)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerScaledBilinearOver)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(DrawerRotatedBlt)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerRotatedBilinearOver)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(DrawerAlphaMask)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(PeerSolidOverA8Mask)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    // Makes both shared buffers before any benchmark starts.
    Source();
    Target();
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    // ours and peer must match registered benchmark names exactly. The target is only text for the
    // printed line: it is not compared with the result, and the exit code does not depend on it.
    struct Pair {
        const char* name;
        const char* ours;
        const char* peer;
        const char* target;
    };
    // Four peers, PeerOver, PeerSrc, PeerFill and PeerSolidOver, stand in two rows each, so their
    // one best time is used twice.
    const Pair pairs[] = {
        {"drawer_alphablend_vs_pixman_over", "OursAlphaBlend", "PeerOver", "0.7"},
        {"drawer_bitblt_vs_pixman_src", "OursBitBlt", "PeerSrc", "0.9"},
        {"drawer_stretchblt2x_vs_pixman_nearest", "OursStretchBlt", "PeerScaledSrc", "0.7"},
        {"drawer_software_bitblt_copy_vs_pixman_src", "DrawerBitBltCopy", "PeerSrc", "0.9"},
        {"drawer_software_bitblt_alphablend_vs_pixman_over", "DrawerBitBltAlphaBlend", "PeerOver", "0.8"},
        {"drawer_software_patblt64_vs_pixman_over_repeat", "DrawerPatBlt", "PeerOverRepeat", "0.5"},
        {"drawer_fillrect_vs_pixman_fill", "BitmapFillRect", "PeerFill", "0.9"},
        {"drawer_scanfill_alphablend_vs_pixman_solid_over", "DrawerScanFill", "PeerSolidOver", "0.5"},
        {"drawer_stretchblt_bilinear_1536_vs_pixman_over", "DrawerStretchBltBilinear",
         "PeerScaledBilinearOver", "0.5"},
        {"drawer_rotatedblt30_vs_pixman_over", "DrawerRotatedBlt", "PeerRotatedBilinearOver", "0.5"},
        {"drawer_alphamask_vs_pixman_solid_over_a8", "DrawerAlphaMask", "PeerSolidOverA8Mask", "0.5"},
        {"drawer_fillrectangle_copy_vs_pixman_fill", "DrawerFillRectangleCopy", "PeerFill", "0.9"},
        {"drawer_fillrectangle_alphablend128_vs_pixman_solid_over", "DrawerFillRectangleAlphaBlend",
         "PeerSolidOver", "0.5"},
        {"drawer_horizontal_graph_2000_vs_cairo_fill_no_aa", "DrawerHorizontalGraph", "PeerFillNoAntialias",
         "0.8"},
        {"drawer_linef_10000_vs_cairo_stroke_1px", "DrawerLinesF", "PeerStrokeHairlines", "0.5"},
    };
    for (const Pair& p : pairs) {
        const double ours = reporter.Best(p.ours), peer = reporter.Best(p.peer);
        // A pair is printed only if both sides have a time, which also keeps the division below
        // from dividing by zero.
        if (ours <= 0 || peer <= 0) continue; // filtered out
        std::printf("%s: ours %.3f ms, peer %.3f ms\n", p.name, ours * 1e3, peer * 1e3);
        // Above 1 our side is the faster one: a peer time of 0.40 ms against 0.50 ms of ours
        // prints 0.80.
        std::printf("RATIO %s %.2f (target %s)\n", p.name, peer / ours, p.target);
    }
    return 0;
}
