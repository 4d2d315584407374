#pragma once
// ZOpenGLTexture: the OpenGL texture a bitmap or an alpha mask is drawn
// from. It hangs off its image (ZImage::texture), is made when a drawing
// operation first needs the image, is uploaded again after the image
// changed, and queues its texture name for deletion when it dies: the names
// are deleted later, while a context is current (DeletePendingTextures).
// Parts of an image (tiled patterns, images beyond the maximum texture size)
// are served by sub-textures held by the image's own descriptor. Every
// window's context shares one texture namespace, so one descriptor serves
// every window.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZGeometry.h"
#include "graphics/ZImage.h"

class ZAlphaMask;
class ZBitmap;

class ZOpenGLTexture : public ZImageTexture {
public:
    enum : uint8_t {
        kUploaded = 1,       // an upload began
        kNearestAllowed = 2, // the image's nearestWhenEnlarged at the upload
    };

    // Takes a name: a context must be current.
    ZOpenGLTexture();
    // Unregisters, queues the name while the global context exists, deletes
    // the sub-textures.
    ~ZOpenGLTexture() override;
    ZOpenGLTexture(const ZOpenGLTexture&) = delete;
    ZOpenGLTexture& operator=(const ZOpenGLTexture&) = delete;

    // The texture for drawing sourceRect of the image; null for an empty
    // image or on failure. An untiled request served by a sub-texture gets
    // sourceRect rewritten to the sub-texture's whole extent.
    static ZOpenGLTexture* Get(const ZBitmap& image, ZRect& sourceRect, bool tiled);
    // The whole mask as an alpha texture; null for an empty mask or on failure.
    static ZOpenGLTexture* Get(const ZAlphaMask& mask);
    // Finds or makes the image's own descriptor; true when it must be
    // uploaded. An empty image gets none (false, out stays null).
    static bool CreateDescriptor(ZImage& image, ZOpenGLTexture*& out);

    void Upload(const ZBitmap& source, bool tiled);
    void UploadMask(const ZAlphaMask& source);
    // Throws "Error loading OpenGL texture: " and the library's text when the
    // upload failed; else sets the filters and the wrap mode and unbinds.
    void SetParameters(bool tiled);

    void MovedTo(ZImage& image) override;

    // Texture coordinates of pixel column x and row y of the image.
    double U(double x) const { return x * uScale / imageWidth; }
    double V(double y) const { return y * vScale / imageHeight; }

    const ZBitmap* bitmap = nullptr;  // what the pixels came from; null for masks
    const ZAlphaMask* mask = nullptr; // what the coverage came from; null for bitmaps
    uint32_t name = 0;                // 0 after ReleaseAllResources retired it
    uint8_t flags = 0;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    double uScale = 1.0, vScale = 1.0;
    ZRect sourceRect{0, 0, -1, -1};
    // Kept sorted by rectangle (left, top, right, bottom).
    std::vector<std::unique_ptr<ZOpenGLTexture>> subTextures;

    // The image that holds this descriptor (or, for a sub-texture, holds
    // its parent) and the parent of a sub-texture.
    ZImage* owner = nullptr;
    ZOpenGLTexture* parent = nullptr;

    // --- Process-wide state ---

    // GL_MAX_TEXTURE_SIZE as read at the last window initialisation.
    static int32_t MaxTextureSize;
    // Whether textures of any size may be made; once false, every upload is
    // padded or scaled to powers of two.
    static bool NonPowerOfTwoTextures;
    // Set while the global context exists: only then are names queued.
    static bool QueueNames;

    // Deletes the queued names in one call; a context sharing the global
    // namespace must be current.
    static void DeletePendingTextures();
    static int32_t PendingCount();
    // A texture name of the shared namespace that no descriptor holds.
    static void QueueTextureName(uint32_t name);
    // Every live descriptor, in creation order.
    static std::vector<ZOpenGLTexture*> Registry();
    // Deletes or retires every descriptor (ReleaseAllResources): one that
    // its image holds is deleted through the image; one that nothing holds
    // any more gives up its name and leaves the registry, and takes a new
    // name when drawn again.
    static void ReleaseAll();

private:
    bool registered = false;

    void Register();
    void Unregister();
    void QueueName();
    void EnsureName();
    void DropSubTextures();
    // The upload steps of a bitmap that is refused at its exact size.
    void UploadPadded(const ZBitmap& source, bool tiled);
    static ZOpenGLTexture* GetSubTexture(ZBitmap& image, ZRect& sourceRect, bool tiled);
    static ZOpenGLTexture* GetOwn(ZBitmap& image, bool tiled);
};

// Rounded to the nearest integer, ties to even.
inline int32_t RoundToNearest(double value) {
    return (int32_t)std::nearbyint(value);
}

// Power of two at least the value, for values of 3 and more; 1 and 2 stay.
int32_t RoundUpToPowerOfTwo(int32_t value);
