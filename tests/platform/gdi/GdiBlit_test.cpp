/*
 * Checks the pixels that BitBlt, StretchBlt and AlphaBlend leave on small in-memory surfaces.
 * Number stamps a source with coordinates and From rebuilds the same word, so an expected value
 * names the source pixel that must have landed there. The blend tests compare against a
 * real-number formula and against the integer rounding of Div255, and the last one runs the
 * function returned by ChooseGdiBlendRun on plain arrays. Several calls in a test often share one
 * destination, so their order matters wherever no Fill(0) stands between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiBlend.h"
#include "tests/platform/gdi/GdiTestSurface.h"

namespace {

using namespace platform;
using Pix = std::vector<uint32_t>;

// x / 255 rounded, as the device's blend rule states it.
constexpr uint32_t Div255(uint32_t x) {
    // Rounds to nearest without a division for the products used here, which reach at most 255 *
    // 255. For x = 12700 (49.8 after dividing), x + 128 is 12828, its high part adds 50, and 12878
    // >> 8 gives 50.
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// Every pixel tells where it came from: 0xFF000000 | x << 8 | y.
void Number(GdiTestSurface& s) {
    // The alpha of 255 keeps every stamp different from the 0 used as background, and lets a
    // per-pixel blend copy the word unchanged. y has to stay below 256 or it would run into the
    // bits of x.
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            s.At(x, y) = 0xFF000000u | (uint32_t)x << 8 | (uint32_t)y;
}

// Has to pack exactly as Number does, since the expected words are built here and the source words
// there.
uint32_t From(int x, int y) {
    return 0xFF000000u | (uint32_t)x << 8 | (uint32_t)y;
}

TEST(GdiBlit, BitBltCopiesWordsAndLeavesWhatHasNoSource) {
    GdiTestSurface src(3, 2), dst(5, 3, 0);
    Number(src);
    src.At(1, 1) = 0x00ABCDEFu; // alpha travels with the word
    // The destination reaches one column left of and one row below the source.
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 5, 3, src.dc, -1, 0, kGdiSrcCopy));
    // Destination column x reads source column x - 1, so columns 0 and 4 ask for -1 and 3, and row
    // 2 asks for a third row. None of these exist in the 3 by 2 source, so the zeros remain.
    EXPECT_EQ(dst.Pixels(), (Pix{0, From(0, 0), From(1, 0), From(2, 0), 0,  //
                                 0, From(0, 1), 0x00ABCDEFu, From(2, 1), 0, //
                                 0, 0, 0, 0, 0}));
    // Off-surface, inverted and huge boxes.
    dst.Fill(0);
    // Adding the extent to the origin overflows 32 bits, so the far edge of this box cannot be
    // held in an int32_t. Only (4, 2) is both in the box and on the surface.
    EXPECT_TRUE(BitBlt(dst.dc, 4, 2, INT32_MAX, INT32_MAX, src.dc, 0, 0, kGdiSrcCopy));
    EXPECT_EQ(dst.At(4, 2), From(0, 0));
    // Negative extents succeed and draw nothing in BitBlt, while StretchBlt mirrors with them in
    // the tests below.
    EXPECT_TRUE(BitBlt(dst.dc, 2, 2, -3, -3, src.dc, 0, 0, kGdiSrcCopy));
    EXPECT_TRUE(
        BitBlt(dst.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, src.dc, INT32_MAX, 0, kGdiSrcCopy));
    // The destination covers the whole surface, but its pixel (0, 0) reads source column INT32_MIN
    // + 100, so there is nothing to copy.
    EXPECT_TRUE(BitBlt(dst.dc, -100, -100, 200, 200, src.dc, INT32_MIN, INT32_MIN, kGdiSrcCopy));
    // Index 14 is row 2, column 4 of the five-wide surface: the one pixel from the first huge box.
    // The three calls after it must have added nothing.
    Pix expected(15, 0);
    expected[14] = From(0, 0);
    EXPECT_EQ(dst.Pixels(), expected);
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00EE0086));
    EXPECT_EQ(GetGdiLastError(), kGdiErrorInvalidParameter);
}

TEST(GdiBlit, BitBltWithinOneSurfaceReadsBeforeItWrites) {
    // The nine shifts cover overlap in every direction and the copy onto itself. With dx = 1 and
    // dy = 0, a plain left-to-right copy would write (2, 1) first and then read it back as the
    // source of (3, 1), which would hold From(1, 1) instead of From(2, 1).
    for (int dx : {-1, 0, 1}) {
        for (int dy : {-1, 0, 1}) {
            // The 4 by 2 block at (1, 1) has a border of one pixel, so each shift stays on the
            // surface. The reference gets the same numbering and is not blitted, so it supplies
            // the pixels outside the destination block.
            GdiTestSurface s(6, 4), reference(6, 4);
            Number(s);
            Number(reference);
            EXPECT_TRUE(BitBlt(s.dc, 1 + dx, 1 + dy, 4, 2, s.dc, 1, 1, kGdiSrcCopy));
            Pix expected = reference.Pixels();
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    expected[(1 + dy + y) * 6 + 1 + dx + x] = From(1 + x, 1 + y);
            EXPECT_EQ(s.Pixels(), expected) << dx << "," << dy;
        }
    }
}

TEST(GdiBlit, BitBltFromAnIndexedSectionReadsTheColourTable) {
    ZColor palette[256];
    // Each entry carries its own index, so a result word tells which index was read. The alpha of
    // 0x80 shows that the table's alpha is copied too.
    for (int i = 0; i < 256; ++i)
        palette[i] = ZColor(0x80000000u | (uint32_t)i);
    // Two packed rows of three: index 4 opens the second row.
    const uint8_t indices[] = {1, 2, 3, 4, 5, 6};
    GdiObject bitmap = CreateBitmap8From(palette, indices, {3, 2});
    ASSERT_NE(bitmap, nullptr);
    GdiBitmapInfo info;
    ASSERT_TRUE(GetBitmapInfo(bitmap, info));
    EXPECT_EQ(info.rowBytes, 3); // rows exactly width bytes apart
    GdiDC dc = CreateCompatibleDC(nullptr);
    GdiObject old = SelectObject(dc, bitmap);
    GdiTestSurface dst(3, 2, 0);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 3, 2, dc, 0, 0, kGdiSrcCopy));
    EXPECT_EQ(dst.Pixels(), (Pix{0x80000001, 0x80000002, 0x80000003, 0x80000004, 0x80000005, 0x80000006}));
    // The source box runs back from (2, 1), so it covers columns 0 and 1 of row 0, mirrored. The
    // three destination centres fall at 0.33, 1 and 1.67 of the source width, giving steps 0, 1,
    // 1, which counted from the right are columns 1, 0, 0. Both destination rows read the single
    // source row.
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 3, 2, dc, 2, 1, -2, -1, kGdiSrcCopy));
    EXPECT_EQ(dst.Pixels(), (Pix{0x80000002, 0x80000001, 0x80000001, 0x80000002, 0x80000001, 0x80000001}));
    // Nothing draws on an indexed surface.
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dst.dc, 0, 0, kGdiSrcCopy));
    EXPECT_EQ(GetGdiLastError(), kGdiErrorNotSupported);
    // The earlier bitmap goes back first, so the context no longer holds this one when both are
    // deleted.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(GdiBlit, StretchBltSamplesPixelCentresEdgeToEdge) {
    GdiTestSurface src(4, 2), dst(8, 2, 0);
    Number(src);
    // Twice as wide: each source column twice.
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 4, 1, kGdiSrcCopy));
    // Column 5 has its centre at 5.5, which is 2.75 in the source and so lands in column 2, the
    // same as 5 / 2.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.At(x, 0), From(x / 2, 0)) << x;
    // Half as wide: columns 1 and 3 (centres at 1 and 3 of the source).
    dst.Fill(0);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, kGdiSrcCopy));
    // The centre 0.5 scales to exactly 1.0, the edge between columns 0 and 1, and the right-hand
    // column wins.
    EXPECT_EQ(dst.At(0, 0), From(1, 0));
    EXPECT_EQ(dst.At(1, 0), From(3, 0));
    // A negative destination width mirrors: the box runs from x back.
    dst.Fill(0);
    EXPECT_TRUE(StretchBlt(dst.dc, 4, 1, -4, 1, src.dc, 0, 1, 4, 1, kGdiSrcCopy));
    // The box covers columns 0 to 3. Column 4, where it starts, is outside it and keeps its 0.
    EXPECT_EQ(dst.At(0, 1), From(3, 1));
    EXPECT_EQ(dst.At(3, 1), From(0, 1));
    EXPECT_EQ(dst.At(4, 1), 0u);
    // Both negative: no mirror.
    dst.Fill(0);
    EXPECT_TRUE(StretchBlt(dst.dc, 4, 1, -4, 1, src.dc, 4, 1, -4, 1, kGdiSrcCopy));
    EXPECT_EQ(dst.At(0, 1), From(0, 1));
    EXPECT_EQ(dst.At(3, 1), From(3, 1));
    // A source box reaching past the surface leaves those pixels alone.
    dst.Fill(0);
    EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 2, src.dc, 2, 0, 4, 2, kGdiSrcCopy));
    // Column 3 samples 2 + 1.75 and gets source column 3. Column 4 samples 2 + 2.25, past the last
    // column of the source.
    EXPECT_EQ(dst.At(3, 0), From(3, 0));
    EXPECT_EQ(dst.At(4, 0), 0u);
    EXPECT_EQ(dst.At(7, 1), 0u);
    // A huge box shows its visible part without walking the rest.
    EXPECT_TRUE(
        StretchBlt(dst.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, src.dc, 0, 0, 4, 2, kGdiSrcCopy));
    // INT32_MIN has no positive counterpart in int32_t, so this width cannot be negated in its own
    // type. The box runs back from column -1, entirely off the surface, and only success is
    // checked.
    EXPECT_TRUE(StretchBlt(dst.dc, -1, -1, INT32_MIN, 3, src.dc, 0, 0, INT32_MAX, 2, kGdiSrcCopy));
}

// The exact blend in real numbers of one channel.
double RealOver(double s, double a, double d, double k, bool perPixel) {
    // Without per-pixel alpha the source alpha a plays no part, and k alone weighs both sides.
    // With it, s is already multiplied by a, so only k scales it, and the destination keeps what
    // the scaled alpha leaves over. Nothing is rounded or held at 255 here.
    if (!perPixel) return (s * k + d * (255 - k)) / 255;
    return s * k / 255 + d * (255 - a * k / 255) / 255;
}

TEST(GdiBlit, AlphaBlendAgreesWithTheRealNumberBlend) {
    const int steps[] = {0, 1, 2, 17, 64, 127, 128, 129, 200, 254, 255};
    for (bool perPixel : {true, false}) {
        for (int k : steps) {
            for (int a : steps) {
                GdiTestSurface src(11, 1), dst(11, 1);
                for (int i = 0; i < 11; ++i) {
                    // Premultiplied sources keep each channel within alpha.
                    const uint32_t c = perPixel ? (uint32_t)(steps[i] * a / 255) : (uint32_t)steps[i];
                    src.At(i, 0) =
                        (uint32_t)a << 24 | c << 16 | (uint32_t)(perPixel ? a / 2 : 255 - c) << 8 | c;
                    // The multiplication repeats one byte in all four channels. The steps run
                    // backwards against the source, so low source values meet high destination
                    // values.
                    dst.At(i, 0) = (uint32_t)steps[10 - i] * 0x01010101u;
                }
                // The blend overwrites dst, so its input is saved first.
                const Pix before = dst.Pixels(), source = src.Pixels();
                EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 11, 1, src.dc, 0, 0, 11, 1,
                                       {0, 0, (uint8_t)k, (uint8_t)perPixel}));
                for (int i = 0; i < 11; ++i) {
                    for (int ch = 0; ch < 4; ++ch) {
                        const double s = (source[i] >> (8 * ch)) & 255, d = (before[i] >> (8 * ch)) & 255;
                        // Channel 3 is the alpha byte itself, where s equals a, so alpha is held
                        // to the same formula as the colours.
                        const double real = RealOver(s, a, d, k, perPixel);
                        const double got = (dst.Pixels()[i] >> (8 * ch)) & 255;
                        // The per-pixel path scales the source by the
                        // constant alpha and rounds it first: within half a
                        // step of the real blend of that rounded source, and
                        // within one and a half of the unrounded one.
                        const double scaledS = Div255((uint32_t)s * k);
                        const double scaledA = Div255((uint32_t)a * k);
                        // Passing 255 as k keeps the already scaled values from being scaled
                        // again. With s = 100, a = 200, k = 128 and d = 64, the scaled source is
                        // 50 and the scaled alpha 100, so staged is 88.9 and the expected pixel
                        // 89.
                        const double staged = perPixel ? RealOver(scaledS, scaledA, d, 255, true) : real;
                        ASSERT_LE(std::fabs(got - staged), 0.5) << "perPixel " << perPixel << " k " << k
                                                                << " a " << a << " i " << i << " ch " << ch;
                        ASSERT_LE(std::fabs(got - real), perPixel && k != 255 ? 1.5 : 0.5);
                        // In these cases the result is the source or the destination unchanged, so
                        // no rounding error is allowed. nearbyint only removes what the
                        // floating-point arithmetic adds.
                        if ((perPixel && k == 255 && (a == 255 || a == 0)) || k == 0 ||
                            (!perPixel && k == 255)) {
                            ASSERT_EQ(got, std::nearbyint(real));
                        }
                    }
                }
            }
        }
    }
}

TEST(GdiBlit, AlphaBlendEndsAreExact) {
    GdiTestSurface src(2, 1), dst(2, 1, 0x80402010u);
    src.At(0, 0) = 0xFF123456u; // opaque
    src.At(1, 0) = 0x00000000u; // transparent
    // The last two fields are the constant alpha and the per-pixel flag.
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, {0, 0, 255, 1}));
    EXPECT_EQ(dst.Pixels(), (Pix{0xFF123456u, 0x80402010u}));
    // A constant alpha of 0 must keep the words left by the first call, with the per-pixel flag on
    // or off.
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, {0, 0, 0, 1}));
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, {0, 0, 0, 0}));
    EXPECT_EQ(dst.Pixels(), (Pix{0xFF123456u, 0x80402010u}));
    // A source that breaks premultiplication is held at 255.
    src.At(0, 0) = 0x10FFFFFFu;
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, {0, 0, 255, 1}));
    // Red was 0x12, so the sum is 255 + 17 = 272, which would wrap into the next channel if it
    // were not held. Alpha comes to 16 + 239 = 255.
    EXPECT_EQ(dst.At(0, 0), 0xFFFFFFFFu);
}

TEST(GdiBlit, AlphaBlendStretchesAndRefusesBadBoxes) {
    GdiTestSurface src(2, 2), dst(4, 4, 0);
    Number(src);
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, {0, 0, 255, 1}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.At(x, y), From(x / 2, y / 2));
    // Unlike StretchBlt, AlphaBlend refuses negative extents and any source box that leaves the
    // surface. In the last row, INT32_MAX + INT32_MAX would wrap to -2 in 32 bits and seem to lie
    // inside.
    const struct {
        int32_t w, h, sx, sy, sw, sh;
    } bad[] = {{-1, 1, 0, 0, 1, 1},
               {1, -1, 0, 0, 1, 1},
               {1, 1, 0, 0, -1, 1},
               {1, 1, -1, 0, 1, 1},
               {1, 1, 0, 0, 3, 1},
               {1, 1, 1, 1, 1, 2},
               {1, 1, INT32_MAX, 0, INT32_MAX, 1}};
    for (const auto& b : bad) {
        EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, b.w, b.h, src.dc, b.sx, b.sy, b.sw, b.sh, {0, 0, 255, 1}));
        EXPECT_EQ(GetGdiLastError(), kGdiErrorInvalidParameter);
    }
    // Zero extents draw nothing and succeed.
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 0, 4, src.dc, 0, 0, 2, 2, {0, 0, 255, 1}));
    // A huge destination only walks the surface.
    EXPECT_TRUE(AlphaBlend(dst.dc, INT32_MIN / 2, INT32_MIN / 2, INT32_MAX, INT32_MAX, src.dc, 0, 0, 2, 2,
                           {0, 0, 255, 1}));
}

TEST(GdiBlit, BlendRunsAgreeWithThePixelRule) {
    // Every alpha and constant alpha against a spread of destinations.
    std::vector<uint32_t> src, dst;
    // 256 alphas times six levels make 1536 pixels. The colours are capped at a, so they stay
    // premultiplied.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c : {0u, 1u, 77u, 128u, 254u, 255u})
            src.push_back(a << 24 | std::min(c, a) << 16 | (a / 3) << 8 | std::min(255 - c, a));
    // A length that leaves a tail after the groups of four.
    src.insert(src.end(), {0xFF000000u, 0x7F7F7F7Fu, 0x00000000u});
    // Multiplying the index spreads the destination bytes widely yet gives the same values on
    // every run, so a failure can be repeated.
    for (size_t i = 0; i < src.size(); ++i)
        dst.push_back((uint32_t)(i * 2654435761u));
    for (int k : {0, 1, 100, 254, 255}) {
        for (bool perPixel : {true, false}) {
            std::vector<uint32_t> out = dst;
            // The run blends in place, so it works on a copy and dst keeps the input for the
            // expected values.
            ChooseGdiBlendRun((uint8_t)k, perPixel)(out.data(), src.data(), (int64_t)out.size(), (uint32_t)k);
            for (size_t i = 0; i < out.size(); ++i) {
                for (int ch = 0; ch < 4; ++ch) {
                    const uint32_t s = (src[i] >> (8 * ch)) & 255, d = (dst[i] >> (8 * ch)) & 255;
                    uint32_t expected;
                    if (perPixel) {
                        // Source and alpha are rounded separately before the destination term is.
                        // With s = 77, alpha 128, k = 100 and d = 200, sk is 30, ak is 50, and the
                        // result is 30 + 161 = 191.
                        const uint32_t sk = Div255(s * k), ak = Div255((src[i] >> 24) * k);
                        expected = std::min<uint32_t>(255, sk + Div255(d * (255 - ak)));
                    } else {
                        // Here the sum is rounded once; rounding each product by itself could
                        // differ by one.
                        expected = Div255(s * k + d * (255 - k));
                    }
                    ASSERT_EQ((out[i] >> (8 * ch)) & 255, expected) << i << " " << k << " " << perPixel;
                }
            }
        }
    }
}

} // namespace
