#pragma once
// ZBitmap: a 32-bit BGRA bitmap, or a 256-colour palette with one index byte
// a pixel as some image readers produce. Rows lie top-down, each directly
// after the previous one, so pixel (x, y) is at y * width + x.

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "graphics/ZImage.h"
#include "graphics/ZSystemBitmap.h"

class ZResource;
class ZStream;

// The colorize record of the style and the image table.
struct ZColorizeSettings {
    uint8_t enabled = 0;
    ZColor tint;           // hue (and saturation) to apply; its alpha is the strength
    double brightness = 0; // added to every channel, in units of 255
    double contrast = 1;   // factor about the middle value 127
    double saturation = 0; // saturation offset
    double hue = 0;        // hue offset
    uint8_t useTintSaturation = 0;
    uint8_t adjustValue = 0;
    int32_t brightnessMode = 0; // ZColorizeBrightnessMode

    // Enabled and changing something.
    bool IsActive() const;
};

// "Full brightness", "Linear brightness", "Brightness only saturated" to 0, 1
// and 2, case ignored; an empty or unknown name gives 0.
int32_t ColorizeBrightnessModeFromName(const ZString& name);

// The value of a colour inverted, its hue and saturation kept.
void InvertColorValue(ZColor& color);

class ZBitmap : public ZImage {
public:
    // Sizes beyond this many pixels are refused rather than allocated.
    static constexpr int64_t kMaxPixels = int64_t{1} << 28;

    ZBitmap();
    // Every pixel 0xFFFFFFFF.
    explicit ZBitmap(ZSize size);
    ZBitmap(const ZBitmap& other);
    ZBitmap& operator=(const ZBitmap& other) { return Assign(other); }
    ~ZBitmap() override;

    // --- Storage ---

    // Forgets the storage without freeing it: only for fields already handed on.
    void InitEmpty();
    void Clear();
    // 32-bit pixels, all 0xFFFFFFFF; the current size in 32-bit form keeps
    // its pixels. A non-positive dimension leaves the bitmap empty.
    void SetSize(ZSize size);
    // 32-bit pixels living in a system bitmap (not initialised).
    void CreateDirectGdiBitmap(ZSize size);
    // Paletted, palette and indices in one block (neither initialised).
    void SetSizePalettedBlock(ZSize size);
    // Paletted, indices living in a system bitmap with the palette.
    void SetSizePaletted(ZSize size, const ZColor palette[256]);
    // Deep copy of size, form and pixels into a cleared bitmap.
    virtual void CopyFrom(const ZBitmap& other);
    ZBitmap& Assign(const ZBitmap& other);
    // As Assign, but the pixels are not copied: both bitmaps hold the same
    // storage, and the first of them to write gets a copy of its own then
    // (every writer, the non-const pixel accessors included, does so first).
    // Pixels living in a system bitmap are copied at once. Pointers to the
    // other's pixels taken before must no longer be written through.
    void ShareFrom(ZBitmap& other);
    bool SharesPixelsWith(const ZBitmap& other) const {
        return holders && holders == other.holders && block == other.block;
    }
    // Moves the storage, the system bitmaps and the texture over; the source
    // is left empty. Borrowed pixels are copied over instead. Does not set
    // changed.
    void TakeOver(ZBitmap& source);
    // 32-bit pixels in memory the bitmap does not own (rows end to end, not
    // initialised), which its owner keeps until the bitmap lets go: a
    // clear, another size, an assignment, OwnPixels. Copies of the bitmap
    // (Assign, ShareFrom, TakeOver) get pixels of their own.
    void BorrowPixels(ZColor* memory, ZSize size);
    bool BorrowsPixels() const { return borrowed != 0; }
    // Borrowed pixels become a copy of its own; owned ones stay.
    void OwnPixels();
    void ToTrueColor();
    // One alpha byte a pixel in row order; a short read throws.
    void ReadAlpha(ZStream& stream);

    // --- Image files (ZBitmapPNG.cpp, ZBitmapJPEG.cpp, ZBitmapZIMG.cpp) ---

    // A PNG image: grey and palette images become paletted bitmaps (grey as
    // the ramp 0..255), every other kind 32-bit; 16-bit samples are scaled to
    // 8. Clears the bitmap first. "Error loading a PNG file." on any fault of
    // the data, a short read included.
    void LoadPNG(ZStream& stream);
    // Opens the file for reading and runs LoadPNG; the file is closed on
    // every exit.
    void LoadPNGFile(const ZString& path);
    // One JPEG image as opaque 32-bit pixels. "Error loading JPEG file - "
    // and the decoder's text on a fault.
    void LoadJPEG(ZStream& stream);
    // One ZIMG image from the stream's position: type 0 (compressed raw
    // pixels), 1 (JPEG) or 2 (JPEG with a compressed, difference-coded alpha
    // plane). Does not clear the bitmap first: a failure leaves it as far as
    // it got. "ZIMG file is corrupt.", "Unknown ZIMG file type. Please update
    // the software.", or the failures of the streams and decoders.
    void LoadZIMG(ZStream& stream);
    // LoadZIMG over borrowed bytes, which are not copied.
    void LoadZIMG(const void* data, int64_t size);
    void LoadZIMGFile(const ZString& path);
    // Decodes pixels stored as differences against the pixels `rows` rows
    // above, each byte as (stored + above - 128) mod 256, from the top down;
    // a paletted bitmap becomes 32-bit first. A distance below 1 or not
    // below the height changes nothing.
    void AddRowDeltas(int32_t rows);
    // Reads the alpha plane (ReadAlpha), then decodes every row from `rows`
    // on against row y mod rows of the first block, which stays as read.
    // A distance below 1 or not below the height keeps the alpha as read.
    void ReadAlphaDeltas(int32_t rows, ZStream& stream);

    // --- More image files (ZBitmapPNGWrite.cpp, ZTiffReader.cpp,
    // ZBitmapGIF.cpp, ZBitmapTGA.cpp, ZBitmapImageFile.cpp) ---

    // By extension, case ignored: png, zimg, jpg/jpeg, gif, tif/tiff, any
    // other as TGA; a failed reader is retried as TGA, and when that fails
    // too, "Could not load image \"{path}\"." is thrown.
    void LoadImageFile(const ZString& path);
    void LoadJPEGFile(const ZString& path);
    // An 8-bit palette or RGB TIFF file, stored top-left with samples together.
    void LoadTIFFFile(const ZString& path);
    // The first image of a GIF stream, paletted by the screen colour map.
    void LoadGIF(ZStream& stream);
    void LoadGIFFile(const ZString& path);
    // A TGA image; trueColor turns a colour-mapped one into 32-bit pixels
    // instead of keeping it paletted. Clears the bitmap first.
    void LoadTGA(ZStream& stream, bool trueColor);
    void LoadTGAFile(const ZString& path, bool trueColor);
    void LoadTGAResource(ZResource& resource, bool trueColor);
    // Palette (with a transparency chunk when any entry is not opaque) or
    // 8-bit RGBA. "Empty image cannot be saved to PNG." for an empty bitmap.
    void SavePNG(ZStream& stream);
    // Creates the file anew.
    void SavePNGFile(const ZString& path);

    // --- System bitmaps ---

    virtual ZSystemBitmap* UpdateGdiBitmap();
    // A premultiplied copy for alpha blending through the system.
    virtual ZSystemBitmap* UpdateAlphaGdiBitmap();
    virtual void ReleaseAlphaGdiBitmap();
    ZSystemBitmap* GetGdiBitmap() const { return gdiBitmap.get(); }
    ZSystemBitmap* GetGdiAlphaBitmap() const { return gdiAlphaBitmap.get(); }

    // --- Pixels and clipping ---

    bool IsPaletted() const { return paletted != 0; }
    // 32-bit form only (null otherwise). The non-const forms are for
    // writing: shared pixels are copied first.
    ZColor* GetPixels() { return Own(), pixels; }
    const ZColor* GetPixels() const { return pixels; }
    ZColor* GetRow(int32_t y) { return Own(), pixels + (int64_t)y * width; }
    const ZColor* GetRow(int32_t y) const { return pixels + (int64_t)y * width; }
    ZColor& At(int32_t x, int32_t y) { return Own(), pixels[(int64_t)y * width + x]; }
    const ZColor& At(int32_t x, int32_t y) const { return pixels[(int64_t)y * width + x]; }
    // Paletted form only (null otherwise).
    ZColor* GetPalette() { return Own(), palette; }
    const ZColor* GetPalette() const { return palette; }
    uint8_t* GetIndices() { return Own(), indices; }
    const uint8_t* GetIndices() const { return indices; }

    // Every pixel (paletted: every palette entry).
    void Fill(ZColor color);
    // The rectangle, cut to the clip, filled without blending.
    void FillRect(ZRect& rect, ZColor color);
    // Rows copied unchanged, alpha included, after ClipBlit.
    void CopyRect(ZRect& rect, const ZBitmap& source, ZPoint origin);
    void SetAlpha(uint8_t alpha);
    // Clamped to the bitmap; may come out empty.
    void SetClipRect(const ZRect& rect);
    void ResetClipRect();

    // --- Resampling ---

    // Valid for 0 <= x <= width - 1 and 0 <= y <= height - 1.
    ZColor SampleBilinear(float x, float y) const;
    ZColor SampleBicubic(float x, float y) const;
    // Fills the destination from the source rectangle (x0, y0)-(x1, y1)
    // without blending; the alpha is scaled by the carrier's alpha. Method 0
    // nearest, 1 bilinear, 2 bicubic.
    void StretchFrom(ZRect& rect, const ZBitmap& source, float x0, float y0, float x1, float y1,
                     const ZColor& alphaCarrier, int32_t method);
    // Becomes a scaled copy of the source; quality 0, 1 or 2.
    void ScaleFrom(const ZBitmap& source, ZSize size, int32_t quality);
    void Resize(ZSize size, int32_t quality);
    // The source at half size by 2 x 2 reduction; an odd last row or column
    // is dropped.
    void HalveFrom(const ZBitmap& source);
    void FlipVertical();
    // 90 degrees clockwise.
    void RotateRight();
    // Copies with the alpha scaled by the carrier's; no blending.
    void CopyRectWithAlpha(ZRect& rect, const ZBitmap& source, ZPoint origin, const ZColor& alphaCarrier);
    // Paints column x from y1 to y2 in the Overlay rule.
    void BlendVerticalSpan(int32_t x, int32_t y1, int32_t y2, const ZColor& color);

    // --- Sample curves (ZSampleCurves.cpp) ---

    // Paint in the averaging rule, cut by the clip rectangle: an unpainted
    // pixel (alpha 0) takes the colour with the weight as alpha, a painted
    // one moves by the weight towards the mean of itself and the colour,
    // keeping its alpha; then its alpha is raised to at least a floor from
    // the coverage. 32-bit form only (nothing is painted otherwise).
    // A line to the pen position, which then moves there; to the pen
    // position itself nothing.
    void CurveLineTo(ZPoint point, ZColor color, uint8_t coverage);
    // Anti-aliased: each step shares the weight between the pixel on the
    // line and its neighbour across it.
    void AverageLine(ZPoint a, ZPoint b, ZColor color, uint8_t coverage);
    // One row or column between two coordinates in either order.
    void AverageHorizontalSpan(int32_t x1, int32_t y, int32_t x2, ZColor color, uint8_t coverage);
    void AverageVerticalSpan(int32_t x, int32_t y1, int32_t y2, ZColor color, uint8_t coverage);

    // --- Colour operations ---

    void Invert();
    void InvertColorValues();
    void AdjustContrastBrightness(double contrast, double brightness);
    void AdjustHSV(double hue, double saturation, double value);
    void AdjustSaturation(int32_t offset, float factor);
    void Colorize(const ZColorizeSettings& settings);
    // Gives fully transparent pixels the colour of their surroundings.
    void FillTransparentColors();

    ZPoint penPosition;   // current point of the integer line runs
    ZPointD penPositionF; // current point of the floating-point line runs

private:
    static void CheckSize(ZSize size);
    // LoadJPEG; given `expected`, an image the stream declares in another
    // size is not decoded, and the result is false.
    bool LoadJPEGOfSize(ZStream& stream, const ZSize* expected);
    void ReleaseStorage();
    // Before any write: shared storage becomes this bitmap's own.
    void Own() {
        if (holders) [[unlikely]]
            Unshare();
    }
    void Unshare();
    template <class F> void ForEachColor(F&& f);

    uint8_t paletted = 0;
    uint8_t borrowed = 0;       // pixels lie in memory of another owner
    ZColor* pixels = nullptr;   // 32-bit form
    ZColor* palette = nullptr;  // paletted form: 256 entries
    uint8_t* indices = nullptr; // paletted form: in block or in gdiBitmap
    void* block = nullptr;      // what this bitmap allocated itself
    // With ShareFrom: how many bitmaps hold block (which then holds all the
    // pixels); null while this one alone does.
    std::atomic<int32_t>* holders = nullptr;
    std::unique_ptr<ZSystemBitmap> gdiBitmap;
    std::unique_ptr<ZSystemBitmap> gdiAlphaBitmap;
};

template <class F> void ZBitmap::ForEachColor(F&& f) {
    Own();
    if (paletted) {
        for (int i = 0; i < 256; ++i)
            f(palette[i]);
    } else if (pixels) {
        const int64_t n = (int64_t)width * height;
        for (int64_t i = 0; i < n; ++i)
            f(pixels[i]);
    }
}
