#pragma once
// ZAlphaMask: an 8-bit coverage image, one byte a pixel (0 nothing, 255 full
// coverage), rows top-down. Glyphs are rendered into masks, the style keeps
// its icons as masks, and a mask is painted in a colour or, when it must be
// scaled, as a bitmap tinted in that colour.
//
// The "MASK" stream form (little-endian): "MASK", int32 width, int32 height,
// two int32 values that are not interpreted, then width x height bytes.

#include <cstdint>
#include <memory>

#include "base/ZGeometry.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZImage.h"

class ZStream;
class ZTextRun;

class ZAlphaMask : public ZImage {
public:
    // The magic of the stream form, the bytes "MASK" read as an int32.
    static constexpr int32_t kMagic = 0x4B53414D;

    ZAlphaMask();
    ~ZAlphaMask() override;

    // Clear, then width x height bytes that are not initialised. A dimension
    // of 0 or below leaves the mask empty; more than ZBitmap::kMaxPixels
    // pixels throws "The bitmap size is too large.".
    void SetSize(ZSize size);
    // Frees the coverage, the tinted bitmap and the texture; size 0 x 0.
    void Clear();
    // Every byte the value; drops the tinted bitmap.
    void Fill(uint8_t value);

    uint8_t* GetCoverage() { return coverage.get(); }
    const uint8_t* GetCoverage() const { return coverage.get(); }
    uint8_t* GetRow(int32_t y) { return coverage.get() + (int64_t)y * width; }
    const uint8_t* GetRow(int32_t y) const { return coverage.get() + (int64_t)y * width; }
    uint8_t& At(int32_t x, int32_t y) { return coverage[(int64_t)y * width + x]; }
    uint8_t At(int32_t x, int32_t y) const { return coverage[(int64_t)y * width + x]; }

    // The target becomes this mask turned 90 degrees counter-clockwise
    // (left) or clockwise (right).
    void RotateLeft(ZAlphaMask& target) const;
    void RotateRight(ZAlphaMask& target) const;

    // Coverage at a fractional position; masks of at least 2 x 2 pixels.
    uint8_t SampleBilinear(float x, float y) const;
    // Fills the destination from the source rectangle (x0, y0)-(x1, y1),
    // each byte scaled by alpha: method 0 nearest, 1 or 2 bilinear.
    void StretchFrom(ZRect& rect, const ZAlphaMask& source, float x0, float y0, float x1, float y1,
                     uint8_t alpha, int32_t method);
    // Becomes a copy of the source scaled to the size.
    void ResampleFrom(const ZAlphaMask& source, ZSize size, int32_t quality);
    void Resize(ZSize size, int32_t quality);
    // Adds the source's coverage (or its inverse) scaled by alpha, saturating.
    void DrawMask(ZRect& rect, const ZAlphaMask& source, ZPoint origin, uint8_t alpha, bool invert);
    // Soft-edged filled shapes of coverage value, cut by the clip rectangle
    // (ZAlphaMaskShapes.cpp): a rounded rectangle of inclusive edges and a
    // disc. A pixel on the rim gets value times its coverage.
    void FillRoundRectangle(const ZRect& rect, int32_t radius, uint8_t value);
    void FillCircle(ZPoint centre, int32_t radius, uint8_t value);
    // An anti-aliased line of the intensity (0..255), cut by the clip
    // rectangle; coverage only adds up, saturating at 255, and a line drawn
    // backwards marks the same pixels (ZAlphaMaskLines.cpp).
    void DrawLine(ZPointD from, ZPointD to, uint8_t intensity);
    // A line from the pen position to the point, which becomes the pen
    // position; nothing when the point is the pen position (1e-10).
    void LineTo(ZPointD point, uint8_t intensity);
    // Adds every glyph of a laid-out text (graphics/ZTextLayout.cpp).
    void DrawTextRun(ZTextRun& run, const uint8_t& alpha);

    // The mask in one colour, owned by the mask and kept until another
    // colour is asked for or Fill, SetSize or Clear runs.
    ZBitmap* GetTintedBitmap(ZColor color);

    // The "MASK" form. On any failure the mask keeps its previous content:
    // "Alphamask stream content is invalid." for a wrong magic or a size that
    // is negative or too large; the stream read error (256) for a short read.
    void Read(ZStream& stream);
    // Read over borrowed bytes; with compressed the zlib form is tried first
    // and the plain form when that fails.
    void LoadFromMemory(const void* data, int32_t size, bool compressed);

    ZPointD penPosition; // current point of the line runs drawn into the mask

private:
    void ReleaseStorage();

    std::unique_ptr<ZBitmap> tintedBitmap;
    uint32_t tintColor = 0xFFFFFFFF;
    std::unique_ptr<uint8_t[]> coverage;
};
