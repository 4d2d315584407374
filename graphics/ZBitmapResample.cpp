// ZBitmap: samplers, stretching, scaling, halving, mirroring and turning.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "graphics/ZBitmap.h"
#include "graphics/ZPixelMath.h"
#include "graphics/ZStretchClip.h"

using namespace zpixel;

namespace {

// Channel by channel (a * (255 - w) + b * w) >> 8; w = 0 and 255 are exact.
ZColor MixBy(ZColor a, ZColor b, int w) {
    // Both ends need the shortcut, because the shift alone loses a step: a at 255 with w = 0 would
    // give 255 * 255 >> 8 = 254.
    if (w == 0) return a;
    if (w == 255) return b;
    return MixChannels(a, b, w);
}

// size must be at least 1, or the bounds given to std::clamp would cross. The 64-bit v lets
// callers step off an int32_t coordinate without overflow.
int32_t ClampIndex(int64_t v, int32_t size) {
    return (int32_t)std::clamp<int64_t>(v, 0, size - 1);
}

// One Catmull-Rom step over four channel values, clamped and truncated.
int CatmullRom(float p0, float p1, float p2, float p3, float t) {
    // The curve passes through p1 at t = 0 and p2 at t = 1. For 0, 0, 255, 255 at t = 0.5 it gives
    // 127.5, returned as 127.
    const float c = p1 + (p2 - p0) * t / 2 +
                    (2 * p2 + p0 + ((3 * (p1 - p2) - p0 + p3) * t - 5 * p1 - p3) * 0.5f) * (t * t);
    // The cubic can overshoot its inputs: 0, 255, 255, 0 at t = 0.5 comes to about 286.9, which
    // would wrap in a byte.
    if (c <= 0) return 0;
    if (c >= 255) return 255;
    return (int)c;
}

// The first of the two pixels a bilinear sample mixes on one axis, kept so
// that it and the one after it lie inside whenever the second is read.
int32_t BilinearStart(float v, int32_t size) {
    const int32_t i = TruncToInt(v);
    if (i < 0) return 0;
    // On the last pixel the pair moves back by one: v = 9 with size 10 starts at 8, and the weight
    // of 255 then picks pixel 9 exactly.
    if (size >= 2 && i >= size - 1) return size - 2;
    return std::min(i, size - 1);
}

ZColor AverageQuad(ZColor p, ZColor q, ZColor r, ZColor s) {
    const ZColor c[4] = {p, q, r, s};
    const int a[4] = {p.A(), q.A(), r.A(), s.A()};
    const int alphaSum = a[0] + a[1] + a[2] + a[3];
    ZColor out;
    if (a[0] == 255 && a[1] == 255 && a[2] == 255 && a[3] == 255) {
        for (int ch = 0; ch < 3; ++ch)
            out.SetChannel(
                ch,
                (uint8_t)((c[0].Channel(ch) + c[1].Channel(ch) + c[2].Channel(ch) + c[3].Channel(ch)) >> 2));
        out.SetA(255);
    } else if (alphaSum == 0) {
        // With no alpha at all the weighted mean below would divide by zero, so the first pixel's
        // colour stands for the four.
        out = ZColor(p.RGB());
    } else {
        // Colours are weighted by alpha so that clear pixels do not tint the result: one red pixel
        // of alpha 255 among three clear ones stays red 255, with alpha 255 >> 2 = 63.
        for (int ch = 0; ch < 3; ++ch) {
            int sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += c[k].Channel(ch) * a[k];
            out.SetChannel(ch, (uint8_t)(sum / alphaSum));
        }
        out.SetA((uint8_t)(alphaSum >> 2));
    }
    return out;
}

} // namespace

ZColor ZBitmap::SampleBilinear(float x, float y) const {
    if (!pixels) return ZColor();
    const int32_t x0 = BilinearStart(x, width), y0 = BilinearStart(y, height);
    // A coordinate inside the image lies at most 1 from its start pixel, so the weight fits 0 to
    // 255. One further out would wrap in the mask, hence the clamping in StretchFrom.
    const int wx = RoundToInt(255.0f * (x - (float)x0)) & 255;
    const int wy = RoundToInt(255.0f * (y - (float)y0)) & 255;

    ZColor top = At(x0, y0);
    if (width >= 2 && wx != 0) top = MixBy(top, At(x0 + 1, y0), wx);
    ZColor bottom = At(x0, y0);
    if (height >= 2) {
        bottom = At(x0, y0 + 1);
        if (width >= 2 && wx != 0) bottom = MixBy(bottom, At(x0 + 1, y0 + 1), wx);
    }
    return MixBy(top, bottom, wy);
}

ZColor ZBitmap::SampleBicubic(float x, float y) const {
    if (!pixels) return ZColor();
    const int32_t ix = TruncToInt(x), iy = TruncToInt(y);
    // The fraction is held to 0 to 1 so that a coordinate before the first pixel does not run the
    // curve backwards.
    const float tx = std::clamp(x - (float)ix, 0.0f, 1.0f);
    const float ty = std::clamp(y - (float)iy, 0.0f, 1.0f);
    int32_t cols[4], rows[4];
    for (int k = 0; k < 4; ++k) {
        // Neighbours beyond the border repeat the edge pixel: ix = 0 in a wide enough image reads
        // columns 0, 0, 1, 2.
        cols[k] = ClampIndex((int64_t)ix - 1 + k, width);
        rows[k] = ClampIndex((int64_t)iy - 1 + k, height);
    }
    ZColor out;
    // Each channel, alpha included, is run along four rows first, and the four results are then
    // run down the column.
    for (int ch = 0; ch < 4; ++ch) {
        float rowValue[4];
        for (int r = 0; r < 4; ++r) {
            const ZColor* row = GetRow(rows[r]);
            rowValue[r] = (float)CatmullRom(row[cols[0]].Channel(ch), row[cols[1]].Channel(ch),
                                            row[cols[2]].Channel(ch), row[cols[3]].Channel(ch), tx);
        }
        out.SetChannel(ch, (uint8_t)CatmullRom(rowValue[0], rowValue[1], rowValue[2], rowValue[3], ty));
    }
    return out;
}

// rect is both input and output: once the early checks pass it comes back clipped, even if nothing
// is drawn. Pixels are overwritten, not blended, and alphaCarrier lends only its alpha.
void ZBitmap::StretchFrom(ZRect& rect, const ZBitmap& source, float x0, float y0, float x1, float y1,
                          const ZColor& alphaCarrier, int32_t method) {
    if (!pixels || !source.pixels || method < 0 || method > 2) return;
    Own();
    ZStretchWalk walk{rect, x0, y0};
    const bool draw = ClipStretch(walk, clip, source.GetSize(), x1, y1);
    rect = walk.rect;
    if (!draw) return;
    x0 = walk.x0;
    y0 = walk.y0;
    const float kx = walk.kx, ky = walk.ky;

    const int K = alphaCarrier.A();
    // A source one pixel wide or high has no second pixel to mix on that axis, so it is sampled by
    // nearest pixel whatever the method.
    const bool nearest = method == 0 || source.width == 1 || source.height == 1;
    const float maxX = (float)(source.width - 1), maxY = (float)(source.height - 1);
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        // Positions are worked out from the rectangle's edge each time, not summed step by step,
        // so rounding errors do not pile up.
        const float sy = (float)(y - rect.top) * ky + y0;
        ZColor* out = GetRow(y);
        for (int32_t x = rect.left; x <= rect.right; ++x) {
            const float sx = (float)(x - rect.left) * kx + x0;
            ZColor c;
            if (nearest)
                c = source.At(ClampIndex(RoundToInt(sx), source.width),
                              ClampIndex(RoundToInt(sy), source.height));
            else if (method == 1)
                c = source.SampleBilinear(std::clamp(sx, 0.0f, maxX), std::clamp(sy, 0.0f, maxY));
            else
                c = source.SampleBicubic(std::clamp(sx, 0.0f, maxX), std::clamp(sy, 0.0f, maxY));
            // Adding 1 keeps the ends exact: K = 255 leaves every alpha as it was, and alpha 255
            // with K = 128 gives 256 * 128 >> 8 = 128.
            c.SetA((uint8_t)(((c.A() + 1) * K) >> 8));
            out[x] = c;
        }
    }
    SetChanged();
}

void ZBitmap::ScaleFrom(const ZBitmap& source, ZSize size, int32_t quality) {
    // Setting the new size would destroy the pixels still to be read, so scaling onto itself goes
    // through the temporary in Resize.
    if (&source == this) {
        Resize(size, quality);
        return;
    }
    CheckSize(size);
    // Only a copy when the source already has the size asked for.
    if (size == source.GetSize()) {
        Clear();
        CopyFrom(source);
        return;
    }
    int32_t method = quality;
    // Only the width decides this: a wider result is sampled at least bilinearly, even when
    // quality asks for nearest.
    if (size.width > source.width && quality < 2) method = 1;
    // Exact halves average 2 x 2 blocks whatever the quality, and keep a paletted source paletted.
    // The division truncates, so 5 to 2 counts as a half.
    if (size.width == source.width / 2 && size.height == source.height / 2) {
        HalveFrom(source);
    } else {
        // The samplers read 32-bit pixels.
        const ZBitmap* from = &source;
        ZBitmap trueColor;
        if (source.IsPaletted()) {
            trueColor.Assign(source);
            trueColor.ToTrueColor();
            from = &trueColor;
        }
        SetSize(size);
        // The whole bitmap is the copy, also when it already had the size.
        ResetClipRect();
        ZRect whole{0, 0, width - 1, height - 1};
        // The source range ends at the last pixel's index, not at the width. The carrier's alpha
        // of 255 leaves alpha unchanged.
        StretchFrom(whole, *from, 0, 0, (float)(from->width - 1), (float)(from->height - 1),
                    ZColor(0xFF000000), method);
    }
    SetChanged();
}

void ZBitmap::Resize(ZSize size, int32_t quality) {
    if (size == GetSize()) return;
    ZBitmap temp;
    // ScaleFrom calls back here only when source and target are one object; temp is another, so
    // the two do not recurse.
    temp.ScaleFrom(*this, size, quality);
    Clear();
    TakeOver(temp);
    SetChanged();
}

void ZBitmap::HalveFrom(const ZBitmap& source) {
    if (&source == this) {
        ZBitmap temp;
        temp.HalveFrom(*this);
        Clear();
        TakeOver(temp);
        SetChanged();
        return;
    }
    const ZSize half{source.width / 2, source.height / 2};
    if (source.IsPaletted()) {
        SetSizePalettedBlock(half);
        if (!paletted) return;
        std::memcpy(palette, source.palette, 256 * sizeof(ZColor));
        // Indices cannot be averaged, so the upper left pixel of each 2 x 2 block stands for it.
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i)
                indices[(int64_t)j * width + i] = source.indices[(int64_t)(2 * j) * source.width + 2 * i];
    } else {
        SetSize(half);
        if (!pixels || !source.pixels) return;
        // An odd last row or column is dropped: a height of 5 gives 2 rows, made from source rows
        // 0 to 3.
        for (int32_t j = 0; j < height; ++j) {
            const ZColor* upper = source.GetRow(2 * j);
            const ZColor* lower = source.GetRow(2 * j + 1);
            ZColor* out = GetRow(j);
            for (int32_t i = 0; i < width; ++i)
                out[i] = AverageQuad(upper[2 * i], upper[2 * i + 1], lower[2 * i], lower[2 * i + 1]);
        }
    }
    SetChanged();
}

void ZBitmap::FlipVertical() {
    Own();
    if (width > 0 && height > 0) {
        const size_t pixelBytes = paletted ? 1 : 4;
        uint8_t* base = paletted ? indices : reinterpret_cast<uint8_t*>(pixels);
        const size_t rowBytes = (size_t)width * pixelBytes;
        std::unique_ptr<uint8_t[]> row(new uint8_t[rowBytes]);
        // Stopping at half the height keeps rows from being swapped back; with 5 rows, 0 and 4
        // then 1 and 3 trade places and row 2 stays.
        for (int32_t k = 0; k < height / 2; ++k) {
            uint8_t* a = base + (size_t)k * rowBytes;
            uint8_t* b = base + (size_t)(height - 1 - k) * rowBytes;
            std::memcpy(row.get(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.get(), rowBytes);
        }
    }
    SetChanged();
}

// Turns clockwise into a second bitmap with the sides exchanged. In a 3 x 2 image the new top left
// pixel comes from old column 0, row 1, the bottom left.
void ZBitmap::RotateRight() {
    if (width > 0 && height > 0) {
        const int32_t oldW = width, oldH = height;
        ZBitmap turned;
        if (paletted) {
            turned.SetSizePalettedBlock({oldH, oldW});
            std::memcpy(turned.palette, palette, 256 * sizeof(ZColor));
            for (int32_t i = 0; i < oldW; ++i)
                for (int32_t k = 0; k < oldH; ++k)
                    turned.indices[(int64_t)i * oldH + k] = indices[(int64_t)(oldH - 1 - k) * oldW + i];
        } else {
            turned.SetSize({oldH, oldW});
            for (int32_t i = 0; i < oldW; ++i)
                for (int32_t k = 0; k < oldH; ++k)
                    turned.At(k, i) = std::as_const(*this).At(i, oldH - 1 - k);
        }
        Clear();
        TakeOver(turned);
    }
    SetChanged();
}

// Replaces the target pixels without blending, scaling alpha as StretchFrom does. Both corners of
// rect are inclusive.
void ZBitmap::CopyRectWithAlpha(ZRect& rect, const ZBitmap& source, ZPoint origin,
                                const ZColor& alphaCarrier) {
    if (ClipBlit(rect, source, origin) || !pixels || !source.pixels) return;
    Own();
    const int K = alphaCarrier.A();
    for (int32_t j = 0; j <= rect.bottom - rect.top; ++j) {
        const ZColor* in = &source.At(origin.x, origin.y + j);
        ZColor* out = &At(rect.left, rect.top + j);
        for (int32_t i = 0; i <= rect.right - rect.left; ++i) {
            ZColor c = in[i];
            c.SetA((uint8_t)(((c.A() + 1) * K) >> 8));
            out[i] = c;
        }
    }
}

void ZBitmap::BlendVerticalSpan(int32_t x, int32_t y1, int32_t y2, const ZColor& color) {
    if (!pixels || x < clip.left || x > clip.right) return;
    Own();
    // The ends may come in either order and both are drawn, as far as the clip rectangle allows.
    const int32_t from = std::max(std::min(y1, y2), clip.top);
    const int32_t to = std::min(std::max(y1, y2), clip.bottom);
    const int e = color.A();
    for (int32_t y = from; y <= to; ++y) {
        ZColor& p = At(x, y);
        // A fully clear pixel takes the colour outright; mixing would let its invisible colour
        // show through.
        if (p.A() == 0) {
            p = color;
            continue;
        }
        ZColor mixed = MixBy(p, color, e);
        // Alphas add up and stop at 255, replacing the mixed alpha: 200 and 100 give 255.
        mixed.SetA((uint8_t)std::min(p.A() + e, 255));
        p = mixed;
    }
}
