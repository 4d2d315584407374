/*
 * Caches the pixels of bitmaps and alpha masks as OpenGL textures, each held by the image it was
 * made from. Both Get functions go through CreateDescriptor, which decides whether the held
 * texture is still current, and upload only when needed; SetParameters finishes each upload. Parts
 * of a bitmap that need a texture of their own hang as sub-textures on the image's descriptor. A
 * registry and a list of names awaiting deletion are shared by all threads under one lock.
 * Destroying a descriptor only queues its name, so DeletePendingTextures has to be called later
 * with a current OpenGL context.
 */
#include "graphics/opengl/ZOpenGLTexture.h"

#include <algorithm>
#include <tuple>

#include "base/ZException.h"
#include "base/ZLock.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "platform/gl/GL.h"

namespace gl = platform::gl;

// While this is 0 no image passes the size test in Get, so every request for part of a bitmap gets
// a sub-texture.
int32_t ZOpenGLTexture::MaxTextureSize = 0;
// Starts hopeful; the first upload that fails at its plain size turns it off for all later ones.
bool ZOpenGLTexture::NonPowerOfTwoTextures = true;
// While this is off, names given up are forgotten and not stored for deletion.
bool ZOpenGLTexture::QueueNames = false;

namespace {

// The texture lock guards the registry and the pending names: images die on
// any thread, and with them their descriptors.
struct TextureState {
    ZCriticalSection lock;
    std::vector<ZOpenGLTexture*> registry; // guarded by lock
    std::vector<uint32_t> pending;         // guarded by lock
};

TextureState& State() {
    static TextureState* state = new TextureState; // outlives every image, even static ones
    return *state;
}

// The order in which subTextures is kept sorted. GetSubTexture searches and inserts by it, so a
// change here affects both.
bool RectLess(const ZRect& a, const ZRect& b) {
    return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
}

// Rows beyond the source repeat its last row, columns beyond it the row's
// last element: sampling near the image's edge then reads no foreign texels.
template <class T>
std::vector<T> PadRows(const T* source, int32_t width, int32_t height, int32_t paddedWidth,
                       int32_t paddedHeight) {
    // Width and height must be at least 1, as the last element of a row is read, and the padded
    // sizes no smaller than the source. The cast to size_t keeps the product from overflowing 32
    // bits.
    std::vector<T> out((size_t)paddedWidth * paddedHeight);
    for (int32_t y = 0; y < paddedHeight; ++y) {
        // With a source of 3 x 2 padded to 4 x 4, the row a b c becomes a b c c, and rows 2 and 3
        // repeat row 1.
        const T* row = source + (size_t)std::min(y, height - 1) * width;
        T* to = out.data() + (size_t)y * paddedWidth;
        std::copy(row, row + width, to);
        std::fill(to + width, to + paddedWidth, row[width - 1]);
    }
    return out;
}

} // namespace

// Values below 3 come back as they are; 4 stays 4, 5 gives 8 and 300 gives 512. The loop stops at
// 1 << 30, because one more shift would overflow the signed type.
int32_t RoundUpToPowerOfTwo(int32_t value) {
    if (value < 3) return value;
    int32_t p = 4;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

ZOpenGLTexture::ZOpenGLTexture() {
    EnsureName();
}

// May run on a thread without an OpenGL context, so nothing here calls OpenGL. Leaving the
// registry comes first, so that ReleaseAll no longer finds a descriptor that is being torn down.
ZOpenGLTexture::~ZOpenGLTexture() {
    Unregister();
    QueueName();
    DropSubTextures();
}

void ZOpenGLTexture::Register() {
    AcquireLock guard(State().lock);
    // EnsureName calls this before every upload, so a second call must not add a second entry.
    if (registered) return;
    State().registry.push_back(this);
    registered = true;
}

void ZOpenGLTexture::Unregister() {
    AcquireLock guard(State().lock);
    if (!registered) return;
    registered = false;
    auto& registry = State().registry;
    auto it = std::find(registry.begin(), registry.end(), this);
    if (it != registry.end()) registry.erase(it);
}

void ZOpenGLTexture::QueueName() {
    if (name == 0) return;
    if (QueueNames) {
        AcquireLock guard(State().lock);
        State().pending.push_back(name);
    }
    // Zeroed in either case, so the same name cannot be queued twice.
    name = 0;
}

// Needs a current OpenGL context. Besides first use it serves descriptors that ReleaseAll stripped
// of their name: they get a new one and return to the registry.
void ZOpenGLTexture::EnsureName() {
    if (name == 0) gl::GenTextures(1, &name);
    Register();
}

void ZOpenGLTexture::DropSubTextures() {
    // Each sub-texture unregisters and queues its name as it goes.
    auto subs = std::move(subTextures);
    // The sub-textures die with the local vector at the end of the function, when the member is
    // already empty.
    subTextures.clear();
}

void ZOpenGLTexture::MovedTo(ZImage& image) {
    owner = &image;
    // Changed only where already set, since the cast is valid for bitmaps alone and a mask's
    // descriptor is moved through here too.
    if (bitmap) bitmap = static_cast<const ZBitmap*>(&image);
    for (auto& sub : subTextures) {
        sub->owner = &image;
        if (sub->bitmap) sub->bitmap = static_cast<const ZBitmap*>(&image);
    }
}

bool ZOpenGLTexture::CreateDescriptor(ZImage& image, ZOpenGLTexture*& out) {
    bool upload = false;
    CatchAll("ZOpenGLTexture::CreateDescriptor", [&] {
        // Leaves out untouched, so callers set it to null beforehand and test it afterwards.
        if (image.IsEmpty()) return;
        auto* held = dynamic_cast<ZOpenGLTexture*>(image.texture.get());
        // Another kind of texture held by the image fails the cast, counts as none and is replaced
        // below.
        if (!image.IsChanged() && held) {
            out = held;
            return;
        }
        image.ClearChanged();
        if (!held) {
            auto made = std::make_unique<ZOpenGLTexture>();
            held = made.get();
            image.texture = std::move(made);
        }
        held->owner = &image;
        held->sourceRect = ZRect{0, 0, image.GetWidth() - 1, image.GetHeight() - 1};
        // The image's changed mark is gone by now, so the missing kUploaded is what still records
        // that the pixels must be sent. The sub-textures show the old pixels and have to go as
        // well.
        held->flags &= (uint8_t)~kUploaded;
        held->DropSubTextures();
        out = held;
        upload = true;
    });
    return upload;
}

ZOpenGLTexture* ZOpenGLTexture::Get(const ZBitmap& constImage, ZRect& sourceRect, bool tiled) {
    // The texture is a cache of the pixels: a const image gets one too.
    ZBitmap& image = const_cast<ZBitmap&>(constImage);
    ZOpenGLTexture* result = nullptr;
    CatchAll("ZOpenGLTexture::Get", [&] {
        if (image.IsEmpty()) return;
        const ZRect whole{0, 0, image.GetWidth() - 1, image.GetHeight() - 1};
        // The whole image uses its own texture. So does an untiled part if the image fits the size
        // limit, with sourceRect left as it is. A tiled part needs a separate texture, because
        // GL_REPEAT repeats a texture as a whole.
        if (sourceRect == whole)
            result = GetOwn(image, tiled);
        else if (!tiled && image.GetWidth() <= MaxTextureSize && image.GetHeight() <= MaxTextureSize)
            result = GetOwn(image, false);
        else
            result = GetSubTexture(image, sourceRect, tiled);
    });
    return result;
}

ZOpenGLTexture* ZOpenGLTexture::GetOwn(ZBitmap& image, bool tiled) {
    ZOpenGLTexture* d = nullptr;
    const bool upload = CreateDescriptor(image, d);
    if (!d) return nullptr;
    // Both tests are needed: GetSubTexture may have called CreateDescriptor earlier without
    // uploading the whole image, and then upload is false although no pixels were sent.
    if (!upload && (d->flags & kUploaded)) return d;
    d->bitmap = &image;
    CatchAll("ZOpenGLTexture::Get (create texture)", [&] { d->Upload(image, tiled); });
    return d;
}

ZOpenGLTexture* ZOpenGLTexture::GetSubTexture(ZBitmap& image, ZRect& sourceRect, bool tiled) {
    if (sourceRect.IsEmpty()) return nullptr;
    ZOpenGLTexture* holder = nullptr;
    CreateDescriptor(image, holder); // the own descriptor only holds the sub-textures here
    if (!holder) return nullptr;
    auto& subs = holder->subTextures;
    auto it = std::lower_bound(subs.begin(), subs.end(), sourceRect,
                               [](const auto& sub, const ZRect& r) { return RectLess(sub->sourceRect, r); });
    // lower_bound gives the first entry not less than the rectangle, which is either the match or
    // the place where a new one keeps the order.
    if (it == subs.end() || (*it)->sourceRect != sourceRect) {
        auto made = std::make_unique<ZOpenGLTexture>();
        made->bitmap = &image;
        made->owner = &image;
        // The link lets ReleaseAll go from a sub-texture to the descriptor that owns it.
        made->parent = holder;
        made->sourceRect = sourceRect;
        it = subs.insert(it, std::move(made));
        ZBitmap part(ZSize{sourceRect.Width(), sourceRect.Height()});
        ZRect all{0, 0, sourceRect.Width() - 1, sourceRect.Height() - 1};
        part.CopyRect(all, image, ZPoint{sourceRect.left, sourceRect.top});
        (*it)->Upload(part, tiled);
    }
    ZOpenGLTexture* sub = it->get();
    // The caller's rectangle is rewritten to the sub-texture's own coordinates: 100, 50, 163, 81
    // becomes 0, 0, 63, 31. A tiled request keeps its rectangle.
    if (!tiled) sourceRect = ZRect{0, 0, sub->imageWidth - 1, sub->imageHeight - 1};
    return sub;
}

ZOpenGLTexture* ZOpenGLTexture::Get(const ZAlphaMask& constMask) {
    ZAlphaMask& mask = const_cast<ZAlphaMask&>(constMask);
    ZOpenGLTexture* result = nullptr;
    CatchAll("ZOpenGLTexture::Get (create texture alphamask)", [&] {
        ZOpenGLTexture* d = nullptr;
        const bool upload = CreateDescriptor(mask, d);
        result = d;
        if (!d || !upload) return;
        d->mask = &mask;
        d->UploadMask(mask);
    });
    return result;
}

void ZOpenGLTexture::Upload(const ZBitmap& given, bool tiled) {
    // Paletted images are drawn from their colours.
    ZBitmap trueColor;
    const ZBitmap* source = &given;
    if (given.IsPaletted()) {
        trueColor.CopyFrom(given);
        trueColor.ToTrueColor();
        source = &trueColor;
    }
    EnsureName();
    flags |= kUploaded;
    gl::BindTexture(GL_TEXTURE_2D, name);
    flags = (uint8_t)((flags & ~kNearestAllowed) |
                      ((given.flags & ZImage::kNearestWhenEnlarged) ? kNearestAllowed : 0));
    imageWidth = textureWidth = source->GetWidth();
    imageHeight = textureHeight = source->GetHeight();
    // Without padding the image fills the texture, so coordinates need no scaling; UploadPadded
    // lowers these values when it pads.
    uScale = vScale = 1.0;
    if (NonPowerOfTwoTextures) {
        // An error left by an earlier call must not pass for this upload's.
        while (gl::GetError() != GL_NO_ERROR) {
        }
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, imageWidth, imageHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                       source->GetPixels());
        if (gl::GetError() == GL_NO_ERROR) {
            SetParameters(tiled);
            return;
        }
        // Any error leads here, and the padded attempt follows at once. If that fails too,
        // SetParameters reports it.
        NonPowerOfTwoTextures = false;
    }
    UploadPadded(*source, tiled);
    SetParameters(tiled);
}

void ZOpenGLTexture::UploadPadded(const ZBitmap& source, bool tiled) {
    textureWidth = RoundUpToPowerOfTwo(imageWidth);
    textureHeight = RoundUpToPowerOfTwo(imageHeight);
    if (tiled) {
        // A repeat of the texture must be a repeat of the whole image.
        ZBitmap scaled;
        // Padding would show up as a border in each repeat, so the image is stretched to the full
        // size and the scales stay at 1.
        scaled.ScaleFrom(source, ZSize{textureWidth, textureHeight}, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                       scaled.GetPixels());
        return;
    }
    const auto padded = PadRows(reinterpret_cast<const uint32_t*>(source.GetPixels()), imageWidth,
                                imageHeight, textureWidth, textureHeight);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                   padded.data());
    // The share of the texture that holds the image: 300 pixels in a texture of 512 give about
    // 0.586. Coordinates beyond it would show the repeated edge.
    uScale = (double)imageWidth / textureWidth;
    vScale = (double)imageHeight / textureHeight;
}

void ZOpenGLTexture::UploadMask(const ZAlphaMask& source) {
    EnsureName();
    flags |= kUploaded;
    gl::BindTexture(GL_TEXTURE_2D, name);
    flags = (uint8_t)((flags & ~kNearestAllowed) |
                      ((source.flags & ZImage::kNearestWhenEnlarged) ? kNearestAllowed : 0));
    imageWidth = source.GetWidth();
    imageHeight = source.GetHeight();
    // Masks are always padded, and to at least 4 x 4.
    textureWidth = std::max(4, RoundUpToPowerOfTwo(imageWidth));
    // A power of two from 4 up is a multiple of 4, so rows of one-byte texels fit OpenGL's default
    // row alignment of 4 bytes without gaps.
    textureHeight = std::max(4, RoundUpToPowerOfTwo(imageHeight));
    uScale = (double)imageWidth / textureWidth;
    vScale = (double)imageHeight / textureHeight;
    const auto padded = PadRows(source.GetCoverage(), imageWidth, imageHeight, textureWidth, textureHeight);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, textureWidth, textureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                   padded.data());
    SetParameters(false);
}

void ZOpenGLTexture::SetParameters(bool tiled) {
    // Reads the error of the upload just made, so this has to follow glTexImage2D directly, with
    // the texture still bound.
    const GLenum error = gl::GetError();
    if (error != GL_NO_ERROR)
        throw ZException(ZString::FromNarrow("Error loading OpenGL texture: ") +
                         ZString::FromNarrow(gl::ErrorString(error)));
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL's default for shrinking expects mipmaps. Only level 0 is uploaded, so with that
    // default the texture would count as incomplete and not be drawn properly.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const GLint wrap = tiled ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl::BindTexture(GL_TEXTURE_2D, 0);
}

// The one place where queued names are really deleted; it needs a current context in which they
// are valid.
void ZOpenGLTexture::DeletePendingTextures() {
    AcquireLock guard(State().lock);
    auto& pending = State().pending;
    if (pending.empty()) return;
    gl::DeleteTextures((GLsizei)pending.size(), pending.data());
    pending.clear();
}

void ZOpenGLTexture::QueueTextureName(uint32_t textureName) {
    if (textureName == 0 || !QueueNames) return;
    AcquireLock guard(State().lock);
    State().pending.push_back(textureName);
}

int32_t ZOpenGLTexture::PendingCount() {
    AcquireLock guard(State().lock);
    return (int32_t)State().pending.size();
}

// Returns a copy made under the lock. The pointers in it are guaranteed only as long as no other
// thread destroys a descriptor.
std::vector<ZOpenGLTexture*> ZOpenGLTexture::Registry() {
    AcquireLock guard(State().lock);
    return State().registry;
}

void ZOpenGLTexture::ReleaseAll() {
    // Each turn removes at least the last entry, so the loop ends. The lock covers only the
    // look-up, since the clean-up below takes it again for itself.
    for (;;) {
        ZOpenGLTexture* last = nullptr;
        {
            AcquireLock guard(State().lock);
            if (State().registry.empty()) break;
            last = State().registry.back();
        }
        // A sub-texture belongs to its parent's list, so the parent is released and takes its
        // sub-textures along.
        ZOpenGLTexture* holder = last->parent ? last->parent : last;
        ZImage* image = holder->owner;
        if (image && image->texture.get() == holder) {
            // Destroys the holder, whose destructor leaves the registry and queues the name.
            image->texture.reset();
            continue;
        }
        // Held by nothing we can reach: give up the name, stay with the holder.
        holder->Unregister();
        holder->QueueName();
        // With the mark cleared, the next request for the whole bitmap uploads again, under a new
        // name from EnsureName.
        holder->flags &= (uint8_t)~kUploaded;
        holder->DropSubTextures();
    }
}
