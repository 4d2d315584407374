#pragma once
// ZImage: what 32-bit bitmaps and 8-bit coverage masks share: size, an
// inclusive clip rectangle, change flags, attachments and the texture that a
// drawing back-end keeps of the image.

#include <cstdint>
#include <memory>

#include "base/ZAttachmentTable.h"
#include "base/ZColor.h"
#include "base/ZGeometry.h"

// The 27 drawing modes; the software drawer draws nothing for None and for
// values above DarkenByContrast.
enum ZBlendMode : int32_t {
    kBlendNone = 0,
    kBlendAlphaBlend,
    kBlendCombine,
    kBlendModulate,
    kBlendScreen,
    kBlendModulateScreen,
    kBlendScreenModulate,
    kBlendColor,
    kBlendColorWithSaturation,
    kBlendColorMulSaturation,
    kBlendCopyS,
    kBlendCopyV,
    kBlendCopy,
    kBlendOverlay,
    kBlendInvert,
    kBlendAdd,
    kBlendSubtract,
    kBlendAverage,
    kBlendMin,
    kBlendMax,
    kBlendLighten,
    kBlendDarken,
    kBlendDifference,
    kBlendIncContrast,
    kBlendDecContrast,
    kBlendLightenByContrast,
    kBlendDarkenByContrast,
    kBlendModeCount
};

// How a bitmap fills a larger rectangle; a value with bit 2 set draws nothing.
enum ZBitmapLayout : int32_t {
    kLayoutStretch = 0,
    kLayoutHPattern = 1,
    kLayoutVPattern = 2,
    kLayoutPattern = 3,
    kLayoutDisabled = 4,
};

// The text form of a mode ("AlphaBlend"), or an empty text outside 0..26.
ZString GetBlendModeName(int32_t mode);
// The mode of a name, case ignored; -1 when unknown.
int32_t FindBlendMode(const ZString& name);
ZString GetBitmapLayoutName(int32_t layout);
int32_t FindBitmapLayout(const ZString& name);

class ZImage;

// A copy of an image that a drawing back-end keeps with it (the OpenGL
// texture descriptor derives from this).
class ZImageTexture {
public:
    virtual ~ZImageTexture() = default;
    // Another image took this copy over together with the pixels.
    virtual void MovedTo(ZImage& image) { (void)image; }
};

class ZImage {
public:
    enum : uint8_t {
        kChanged = 1,             // pixels changed since a derived copy was made
        kNearestWhenEnlarged = 2, // magnify its texture without interpolation
        kScalesWithGui = 4,       // logical size follows the drawer's GUI scale
    };

    ZImage() = default;
    virtual ~ZImage();
    ZImage(const ZImage&) = delete;
    ZImage& operator=(const ZImage&) = delete;

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    ZSize GetSize() const { return {width, height}; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    const ZRect& GetClipRect() const { return clip; }

    bool IsChanged() const { return (flags & kChanged) != 0; }
    void SetChanged() { flags |= kChanged; }
    void ClearChanged() { flags &= (uint8_t)~kChanged; }

    // Cuts r to the clip rectangle; true when nothing is left.
    bool IntersectClip(ZRect& r) const;
    // Cuts a destination rectangle d in this image, copied from source at p,
    // to this image's clip and to the source's size, moving p along; true when
    // nothing is left. Afterwards pixel (d.left + i, d.top + j) comes from
    // source pixel (p.x + i, p.y + j), all inside both images.
    bool ClipBlit(ZRect& d, const ZImage& source, ZPoint& p) const;

    int32_t width = 0;
    int32_t height = 0;
    ZRect clip;
    uint8_t flags = kScalesWithGui;
    uint8_t resolution = 1; // device pixels per logical pixel
    ZAttachmentTable<8> attachments;
    std::unique_ptr<ZImageTexture> texture;
};
