/*
 * Checks the row-wise bilinear stretch against a slow reference that samples and blends one pixel
 * at a time. For each case and blend mode both start from the same random target; the reference
 * draws on its own copy, and the loop from the mode table draws on the original. Both the clipped
 * rectangle and the pixels of the whole bitmap must then agree exactly, so a write outside the
 * clip fails too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZStretchClip.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZBlitLoops.h"
#include "tests/graphics/software/DrawerTestUtil.h"

namespace {

using drawertest::PixelsOf;
using drawertest::RandomBitmap;

struct BilinearCase {
    const char* name;
    ZSize source;
    // Right and bottom edges are inclusive: {0, 0, 36, 26} covers 37 by 27 pixels.
    ZRect rect, sourceRect, clip;
    int32_t k;
};

// The bilinear stretch pixel by pixel: each position in single precision,
// sampled by the bitmap's own sampler and blended alone.
ZBitmap StretchedPixelByPixel(ZBitmap target, const ZBitmap& source, const BilinearCase& t, int32_t mode,
                              ZRect& drawn) {
    zpixel::ZStretchWalk walk{t.rect, (float)t.sourceRect.left, (float)t.sourceRect.top};
    const bool draw = zpixel::ClipStretch(walk, t.clip, source.GetSize(), (float)t.sourceRect.right,
                                          (float)t.sourceRect.bottom);
    // Stored before the early return, so the rectangles are compared even when nothing is drawn.
    drawn = walk.rect;
    if (!draw) return target;
    const float maxX = (float)(source.GetWidth() - 1), maxY = (float)(source.GetHeight() - 1);
    const ZRect& r = walk.rect;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        // Offsets count from the clipped edge, so y0 is the source position of the first drawn
        // row. Multiplying afresh for each row keeps rounding errors from adding up.
        const float fy = (float)(y - r.top) * walk.ky + walk.y0;
        for (int32_t x = r.left; x <= r.right; ++x) {
            const float fx = (float)(x - r.left) * walk.kx + walk.x0;
            const ZColor s = source.SampleBilinear(std::clamp(fx, 0.0f, maxX), std::clamp(fy, 0.0f, maxY));
            // Joins the sample's alpha with the constant k: alpha 255 and k 200 give (256 * 200)
            // >> 8 = 200, while alpha 0 and k 255 give 0.
            kBlendFunctions[mode](target.At(x, y), s, ((s.A() + 1) * t.k) >> 8);
        }
    }
    return target;
}

// The row-wise bilinear stretch gives the bytes of the per-pixel formula in
// every mode: odd scales both ways, clipped starts, tiny and partly outside
// sources, widths off the four-pixel step, and rectangles that draw nothing.
TEST(StretchBlendFrom, BilinearRowsMatchThePerPixelSampler) {
    const ZRect whole{0, 0, 38, 28}, inset{2, 3, 33, 25};
    const BilinearCase cases[] = {
        {"enlarged by odd factors", {7, 5}, {0, 0, 36, 26}, {0, 0, 6, 4}, whole, 255},
        {"shrunk, rows skipped", {31, 29}, {1, 2, 9, 7}, {0, 0, 30, 28}, whole, 255},
        {"clipped start", {9, 7}, {-3, -2, 37, 27}, {2, 1, 7, 5}, inset, 200},
        {"tiny source", {2, 2}, {0, 0, 12, 9}, {0, 0, 1, 1}, whole, 255},
        {"two columns, three rows", {2, 3}, {4, 1, 21, 26}, {0, 0, 1, 2}, inset, 128},
        {"source before 0", {6, 6}, {0, 0, 30, 20}, {-2, -1, 5, 4}, whole, 255},
        {"source past the end", {6, 5}, {0, 0, 30, 20}, {3, 2, 20, 20}, whole, 90},
        {"one column", {8, 8}, {5, 0, 5, 20}, {1, 0, 6, 7}, whole, 255},
        {"one row", {8, 8}, {0, 4, 37, 4}, {0, 2, 7, 6}, whole, 255},
        {"one-to-one", {30, 20}, {3, 4, 32, 23}, {0, 0, 29, 19}, inset, 255},
        {"alpha 0", {7, 5}, {0, 0, 20, 20}, {0, 0, 6, 4}, whole, 0},
        {"inverted source", {7, 5}, {0, 0, 20, 20}, {6, 4, 0, 0}, whole, 255},
        {"inverted destination", {7, 5}, {20, 20, 0, 0}, {0, 0, 6, 4}, whole, 255},
        {"outside the clip", {7, 5}, {-20, 0, -1, 20}, {0, 0, 6, 4}, whole, 255},
    };
    static constexpr auto loops = ZModeTable<StretchBlendFrom>;
    for (const BilinearCase& t : cases) {
        const ZBitmap source = RandomBitmap(t.source.width, t.source.height, 5);
        for (int32_t mode = 1; mode < kBlendModeCount; ++mode) {
            // Rebuilt from the same seed for every mode, so no blend works on the result of the
            // one before.
            ZBitmap target = RandomBitmap(39, 29, 6);
            ZRect expectedRect;
            const ZBitmap expected = StretchedPixelByPixel(target, source, t, mode, expectedRect);
            target.SetClipRect(t.clip);
            // A copy, because the loop cuts the rectangle it is given down to the part it draws.
            ZRect rect = t.rect;
            // The table has no entry for mode 0, so mode 1 sits at index 0.
            loops[mode - 1](target, rect, source, (float)t.sourceRect.left, (float)t.sourceRect.top,
                            (float)t.sourceRect.right, (float)t.sourceRect.bottom, t.k, 1);
            EXPECT_EQ(rect, expectedRect) << t.name << " mode " << mode;
            EXPECT_EQ(PixelsOf(target), PixelsOf(expected)) << t.name << " mode " << mode;
        }
    }
}

} // namespace
