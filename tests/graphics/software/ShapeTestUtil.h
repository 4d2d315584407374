#pragma once
// Tools for the solid shapes' pixel tests: the coverage map of a shape (Copy
// of an opaque colour on a sentinel canvas: each painted pixel's alpha is its
// coverage), the check that every pixel is painted once, and the per-mode
// sweep that compares each mode with the coverage map applied through the
// mode's pixel function.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZBlendPixels.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "tests/graphics/software/DrawerTestUtil.h"

namespace shapetest {

// Makes the target a black bitmap of the size; with section, its pixels live
// in a system bitmap of the installed service.
inline void MakeBlackTarget(ZBitmap& target, ZSize size, bool section) {
    if (section)
        target.CreateDirectGdiBitmap(size);
    else
        target.SetSize(size);
    target.Fill(ZColor(0xFF000000u));
}

// Draws the shape under test into the drawer's target in a mode and colour.
using Draw = std::function<void(ZDrawerToZBitmap& drawer, ZBlendMode mode, ZColor color)>;

constexpr uint32_t kSentinel = 0x5A5A5A5Au;
constexpr uint32_t kMapColor = 0xFF102030u;

// Coverage per pixel, row by row; -1 where nothing was painted.
struct CoverageMap {
    int32_t width = 0, height = 0;
    std::vector<int32_t> values;

    int32_t At(int32_t x, int32_t y) const { return values[(size_t)(y * width + x)]; }
    int32_t Painted() const {
        int32_t n = 0;
        for (int32_t v : values)
            n += v >= 0;
        return n;
    }
    // One line a row: '.' unpainted, '#' at 255, else the coverage.
    std::string Text() const {
        std::ostringstream out;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const int32_t v = At(x, y);
                out << (x ? " " : "") << (v < 0 ? "." : v == 255 ? "#" : std::to_string(v));
            }
            out << "\n";
        }
        return out.str();
    }
};

// The bitmap with the clip (whole bitmap when the clip is empty-by-default).
inline ZBitmap Canvas(int32_t w, int32_t h, uint32_t fill, const ZRect* clip) {
    ZBitmap b(ZSize{w, h});
    b.Fill(ZColor(fill));
    if (clip) b.SetClipRect(*clip);
    return b;
}

inline CoverageMap MapOf(const Draw& draw, int32_t w, int32_t h, const ZRect* clip = nullptr) {
    ZBitmap b = Canvas(w, h, kSentinel, clip);
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&b);
    draw(drawer, kBlendCopy, ZColor(kMapColor));
    CoverageMap map{w, h, {}};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const ZColor p = b.At(x, y);
            if (p.value == kSentinel) {
                map.values.push_back(-1);
            } else {
                EXPECT_EQ(p.RGB(), ZColor(kMapColor).RGB()) << x << "," << y;
                map.values.push_back(p.A());
            }
        }
    }
    return map;
}

// Add of a colour whose green is 255 and blue 1 on black: a pixel painted
// once at coverage C gets green C and blue 1 when C >= 128; a pixel painted
// twice gets more (a double paint at coverage 0 is invisible to any mode).
inline void ExpectEachPixelPaintedOnce(const Draw& draw, int32_t w, int32_t h, const ZRect* clip = nullptr) {
    const CoverageMap map = MapOf(draw, w, h, clip);
    ZBitmap b = Canvas(w, h, 0xFF000000u, clip);
    ZDrawerToZBitmap drawer;
    drawer.SetTarget(&b);
    draw(drawer, kBlendAdd, ZColor(0xFF00FF01u));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t c = std::max(map.At(x, y), 0);
            EXPECT_EQ(b.At(x, y).G(), c) << "at " << x << "," << y << "\n" << map.Text();
            EXPECT_EQ(b.At(x, y).B(), c >= 128 ? 1 : 0) << "at " << x << "," << y << "\n" << map.Text();
        }
    }
}

// Every mode on random pixels (alphas 0 and 255 among them) equals the
// coverage map applied pixel by pixel through the mode's function with the
// weight ((A + 1) * C) >> 8; Copy stores the colour with that weight.
inline void ExpectModeMatchesCoverage(const Draw& draw, int32_t mode, int32_t w, int32_t h,
                                      const ZRect* clip = nullptr) {
    const CoverageMap map = MapOf(draw, w, h, clip);
    for (ZColor color : {ZColor(0x80C04020u), ZColor(0xFF10E080u), ZColor(0x0033AA55u)}) {
        ZBitmap target = drawertest::RandomBitmap(w, h, 11), expected = drawertest::RandomBitmap(w, h, 11);
        if (clip) target.SetClipRect(*clip);
        ZDrawerToZBitmap drawer;
        drawer.SetTarget(&target);
        draw(drawer, (ZBlendMode)mode, color);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (map.At(x, y) >= 0)
                    kBlendFunctions[mode](expected.At(x, y), color, ((color.A() + 1) * map.At(x, y)) >> 8);
        EXPECT_EQ(drawertest::PixelsOf(target), drawertest::PixelsOf(expected))
            << GetBlendModeName(mode).ToStdString() << " " << std::hex << color.value;
    }
}

} // namespace shapetest
