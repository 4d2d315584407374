// Texture descriptors: sizes and wrap modes as OpenGL reports them, padding
// and scaling, sub-textures, uploads per change and deferred deletion.

#include <gtest/gtest.h>

#include <thread>

#include "graphics/ZAlphaMask.h"
#include "tests/graphics/opengl/GLTestHarness.h"
#include "tests/graphics/software/DrawerTestUtil.h"

using namespace gltest;
namespace gl = platform::gl;

namespace {

// What OpenGL holds for level 0, as opposed to what the descriptor claims. The wrap mode is the
// horizontal one.
struct TextureFacts {
    int width, height, wrap;
};

// Asks OpenGL; a context must be current.
TextureFacts Query(const ZOpenGLTexture& t) {
    TextureFacts f{};
    gl::BindTexture(GL_TEXTURE_2D, t.name);
    gl::GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &f.width);
    gl::GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &f.height);
    gl::GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &f.wrap);
    // Leaves no texture bound, whatever was bound before the query.
    gl::BindTexture(GL_TEXTURE_2D, 0);
    return f;
}

// Null when the image has no texture or one of another kind. The image keeps ownership, so the
// pointer must not be used once the image has died or given its texture away.
ZOpenGLTexture* Own(const ZImage& image) {
    return dynamic_cast<ZOpenGLTexture*>(image.texture.get());
}

} // namespace

// The lookups run inside Paint because they create textures and need the window's context. Each
// SetChanged makes the next Get upload again; without it the texture made under the earlier
// setting would still count as current.
TEST_F(GLTest, ExactPaddedAndScaledUploads) {
    auto window = Open(16, 16);
    ASSERT_TRUE(window->attached);
    ZBitmap bitmap = drawertest::RandomBitmap(100, 50, 1);
    window->Paint([&](ZDrawer&) {
        ZRect whole{0, 0, 99, 49};
        ZOpenGLTexture* t = ZOpenGLTexture::Get(bitmap, whole, false);
        ASSERT_NE(t, nullptr);
        TextureFacts f = Query(*t);
        EXPECT_EQ(f.width, 100);
        EXPECT_EQ(f.height, 50);
        EXPECT_EQ(f.wrap, GL_CLAMP_TO_EDGE);
        // The scale is the part of the texture that the image fills, here the whole.
        EXPECT_EQ(t->uScale, 1.0);

        // Exact sizes forced off: padded with the last column and row.
        ZOpenGLTexture::NonPowerOfTwoTextures = false;
        bitmap.SetChanged();
        t = ZOpenGLTexture::Get(bitmap, whole, false);
        f = Query(*t);
        // The next powers of two: 100 goes to 128 and 50 to 64, and both 100 / 128 and 50 / 64 are
        // 0.78125.
        EXPECT_EQ(f.width, 128);
        EXPECT_EQ(f.height, 64);
        EXPECT_EQ(t->uScale, 0.78125);
        EXPECT_EQ(t->vScale, 0.78125);
        std::vector<uint32_t> texels(128 * 64);
        gl::BindTexture(GL_TEXTURE_2D, t->name);
        // BGRA bytes read as 32-bit words on a little-endian machine give 0xAARRGGBB, the layout
        // of a colour's value.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        gl::BindTexture(GL_TEXTURE_2D, 0);
        // Texels are indexed y * 128 + x. Column 120 lies past the image and repeats column 99,
        // row 60 repeats row 49, and the far corner repeats the image's last pixel. Filtering at
        // the edge thus meets no foreign colour.
        EXPECT_EQ(texels[3 * 128 + 120], bitmap.At(99, 3).value);
        EXPECT_EQ(texels[60 * 128 + 7], bitmap.At(7, 49).value);
        EXPECT_EQ(texels[63 * 128 + 127], bitmap.At(99, 49).value);

        // Tiled: scaled to fill, repeating.
        bitmap.SetChanged();
        // Padding would show up as a gap between repeats, so a tiled image is stretched over the
        // whole texture and its scale stays 1.
        t = ZOpenGLTexture::Get(bitmap, whole, true);
        f = Query(*t);
        EXPECT_EQ(f.width, 128);
        EXPECT_EQ(f.height, 64);
        EXPECT_EQ(f.wrap, GL_REPEAT);
        EXPECT_EQ(t->uScale, 1.0);

        // Masks: padded to at least 4 x 4 whatever the setting.
        ZOpenGLTexture::NonPowerOfTwoTextures = true;
        ZAlphaMask mask;
        mask.SetSize({3, 1});
        mask.Fill(200);
        t = ZOpenGLTexture::Get(mask);
        ASSERT_NE(t, nullptr);
        f = Query(*t);
        EXPECT_EQ(f.width, 4);
        EXPECT_EQ(f.height, 4);
        // 3 of 4 columns and 1 of 4 rows. The mask is padded although exact sizes are allowed
        // again.
        EXPECT_EQ(t->uScale, 0.75);
        EXPECT_EQ(t->vScale, 0.25);

        // Empty images get no texture.
        ZBitmap empty;
        // With inclusive edges a right of -1 means a width of 0.
        ZRect none{0, 0, -1, -1};
        EXPECT_EQ(ZOpenGLTexture::Get(empty, none, false), nullptr);
    });
}

TEST_F(GLTest, OneUploadPerChangeAndSubTexturesBySortedRectangle) {
    auto window = Open(120, 16);
    ASSERT_TRUE(window->attached);
    ZOpenGLTexture::MaxTextureSize = 64; // this bitmap is then too large for one texture
    ZBitmap wide = drawertest::RandomBitmap(100, 10, 2);
    // Opaque, so that whole pixel values, alpha included, can be compared with the window's.
    wide.SetAlpha(255);
    CallRecorder recorder;
    auto draw = [&](ZDrawer& d) { d.BitBlt({0, 0, 49, 9}, wide, {10, 0}, 255, kBlendCopy); };
    const ZBitmap first = window->PaintAndShoot(draw);
    // Just the 50 columns being drawn are sent, as a texture of their own kept below the bitmap's
    // descriptor.
    EXPECT_EQ(Uploads(recorder), 1);
    ZOpenGLTexture* own = Own(wide);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->subTextures.size(), 1u);
    EXPECT_EQ(own->subTextures[0]->sourceRect, (ZRect{10, 0, 59, 9}));
    EXPECT_EQ(own->subTextures[0]->imageWidth, 50);
    // Column 0 of the window must show column 10 of the bitmap: texture coordinates count from the
    // part's own left edge, not from the bitmap's.
    for (int32_t x = 0; x < 50; ++x)
        EXPECT_EQ(first.At(x, 4).value, wide.At(x + 10, 4).value) << x;

    // Drawn again: no upload; other rectangles are kept in order.
    recorder.Clear();
    // The two new rectangles account for both uploads. The last draw looks up the first rectangle
    // again after others were inserted around it, which works only if the order is kept.
    window->Paint([&](ZDrawer& d) {
        draw(d);
        d.BitBlt({0, 0, 9, 9}, wide, {0, 0}, 255, kBlendCopy);
        d.BitBlt({0, 0, 9, 9}, wide, {70, 0}, 255, kBlendCopy);
        draw(d);
    });
    EXPECT_EQ(Uploads(recorder), 2);
    ASSERT_EQ(own->subTextures.size(), 3u);
    EXPECT_EQ(own->subTextures[0]->sourceRect.left, 0);
    EXPECT_EQ(own->subTextures[1]->sourceRect.left, 10);
    EXPECT_EQ(own->subTextures[2]->sourceRect.left, 70);

    // A change drops them; the next draw makes one again.
    wide.SetChanged();
    recorder.Clear();
    window->Paint(draw);
    EXPECT_EQ(Uploads(recorder), 1);
    // Back to one part, since the other two were not drawn again. The descriptor itself outlives
    // the change, so own is still valid.
    EXPECT_EQ(own->subTextures.size(), 1u);
}

TEST_F(GLTest, AnImageBeyondEveryTextureSizeDrawsNothingAndSwitchesToPowersOfTwo) {
    auto window = Open(8, 8);
    ASSERT_TRUE(window->attached);
    // The driver's real limit, which can be asked for only while a context is current.
    GLint max = 0;
    window->Paint([&](ZDrawer&) { gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &max); });
    // One column too many. The source rectangle below covers the full width, so cutting out a part
    // would not make it fit either.
    ZBitmap huge(ZSize{max + 1, 1});
    window->Paint([&](ZDrawer& d) {
        d.StretchBlt(ZRect{0, 0, 7, 7}, huge, ZRect{0, 0, max, 0}, 255, kBlendCopy);
    });
    EXPECT_FALSE(ZOpenGLTexture::NonPowerOfTwoTextures);
    // The failed upload keeps its descriptor; drawing goes on.
    EXPECT_NE(Own(huge), nullptr);
    ZBitmap small = drawertest::RandomBitmap(3, 5, 3);
    window->Paint([&](ZDrawer& d) { d.BitBlt({0, 0, 2, 4}, small, {0, 0}, 255, kBlendCopy); });
    ASSERT_NE(Own(small), nullptr);
    // 3 by 5 becomes 4 by 8: the switch made by the failure applies to images that come later as
    // well.
    EXPECT_EQ(Own(small)->textureWidth, 4);
    EXPECT_EQ(Own(small)->textureHeight, 8);
}

// An image may die while no context is current, so its texture name is queued and not deleted at
// once. The next frame clears the queue before it runs the callback.
TEST_F(GLTest, NamesOfDeadImagesAreDeletedInOneCallAtTheNextFrame) {
    auto window = Open(8, 8);
    ASSERT_TRUE(window->attached);
    std::vector<uint32_t> names;
    {
        std::vector<ZBitmap> bitmaps;
        for (uint32_t i = 0; i < 3; ++i)
            bitmaps.push_back(drawertest::RandomBitmap(4, 4, i));
        window->Paint([&](ZDrawer& d) {
            for (const ZBitmap& b : bitmaps)
                d.BitBlt({0, 0, 3, 3}, b, {0, 0}, 255, kBlendAlphaBlend);
        });
        // The names are copied while the images live; their descriptors are gone when the block
        // ends.
        for (const ZBitmap& b : bitmaps)
            names.push_back(Own(b)->name);
    }
    EXPECT_EQ(ZOpenGLTexture::PendingCount(), 3);
    CallRecorder recorder;
    window->Paint([&](ZDrawer&) {
        for (uint32_t name : names)
            EXPECT_FALSE(gl::IsTexture(name)) << name;
    });
    // One call for the three names together.
    EXPECT_EQ(recorder.Count("glDeleteTextures"), 1);
    EXPECT_EQ(ZOpenGLTexture::PendingCount(), 0);
}

TEST_F(GLTest, ImagesDyingOnManyThreadsKeepTheRegistryWhole) {
    auto window = Open(8, 8);
    ASSERT_TRUE(window->attached);
    // Held by pointer so that single images can be destroyed from different threads without moving
    // the others.
    std::vector<std::unique_ptr<ZBitmap>> bitmaps;
    for (uint32_t i = 0; i < 64; ++i)
        bitmaps.push_back(std::make_unique<ZBitmap>(drawertest::RandomBitmap(4, 4, i)));
    window->Paint([&](ZDrawer& d) {
        for (const auto& b : bitmaps)
            d.BitBlt({0, 0, 3, 3}, *b, {0, 0}, 255, kBlendAlphaBlend);
    });
    const size_t before = ZOpenGLTexture::Registry().size();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes t, t + 4, t + 8 and so on, 16 images each. No element is touched by
            // two threads, which leaves the registry and the queue as the shared state under test.
            for (size_t i = (size_t)t; i < bitmaps.size(); i += 4)
                bitmaps[i].reset();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ZOpenGLTexture::Registry().size(), before - 64);
    // No frame has run since the images died, so all 64 names are still waiting.
    EXPECT_EQ(ZOpenGLTexture::PendingCount(), 64);
}

// Covers a texture with parts, one that changed hands and a mask. The images outlive the window
// and must be left without textures, not with pointers to released ones.
TEST_F(GLTest, ReleaseAllResourcesDetachesEveryTextureFromItsImage) {
    ZBitmap kept = drawertest::RandomBitmap(100, 10, 4);
    ZBitmap taker;
    ZAlphaMask mask;
    mask.SetSize({5, 5});
    mask.Fill(9);
    {
        auto window = Open(8, 8);
        ASSERT_TRUE(window->attached);
        // Makes the 100-pixel-wide bitmap too large for one texture, so it is drawn through a
        // part.
        ZOpenGLTexture::MaxTextureSize = 64;
        ZBitmap moved = drawertest::RandomBitmap(6, 6, 5);
        window->Paint([&](ZDrawer& d) {
            d.BitBlt({0, 0, 7, 7}, kept, {3, 0}, 255, kBlendAlphaBlend);
            d.BitBlt({0, 0, 5, 5}, moved, {0, 0}, 255, kBlendAlphaBlend);
            d.AlphaMask({0, 0, 4, 4}, mask, {0, 0}, ZColor(0xFFFFFFFFu), kBlendAlphaBlend);
        });
        // The texture goes along with the pixels.
        taker.TakeOver(moved);
        // The link back to the image has to follow the move: moved dies with this block, and the
        // release has to find the new holder to clear its texture.
        EXPECT_EQ(Own(taker)->owner, &taker);
    }
    ZDrawerOpenGL::ReleaseAllResources();
    EXPECT_TRUE(ZOpenGLTexture::Registry().empty());
    EXPECT_EQ(kept.texture, nullptr);
    EXPECT_EQ(taker.texture, nullptr);
    EXPECT_EQ(mask.texture, nullptr);
    EXPECT_EQ(ZOpenGLTexture::PendingCount(), 0);
}
