/*
 * Checks how ZBitmap holds its pixels, and the parts it has from ZImage: sizes and their limit,
 * the clip rectangle, filling and copying, the paletted form, the system bitmaps, handing over of
 * contents, alpha read from a stream, and the release of attached objects. Rectangles include
 * their right and bottom edges, and one with right less than left or bottom less than top is
 * empty. Many tests call ClearChanged just before the step they look at, because creating or
 * resizing a bitmap already marks it as changed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZBitmap.h"
#include "io/ZStream.h"
#include "tests/graphics/BitmapTestUtil.h"

namespace {

using Pix = std::vector<uint32_t>;

// New pixels are opaque white, and the clip covers everything: 3 x 2 pixels give the inclusive
// corners 0, 0 and 2, 1.
TEST(ZBitmap, NewSizeIsWhiteWithWholeClip) {
    ZBitmap b(ZSize{3, 2});
    EXPECT_EQ(b.GetSize(), (ZSize{3, 2}));
    EXPECT_EQ(Pixels(b), Pix(6, 0xFFFFFFFF));
    EXPECT_EQ(b.GetClipRect(), (ZRect{0, 0, 2, 1}));
    EXPECT_TRUE(b.IsChanged());
    EXPECT_EQ(b.resolution, 1);
    EXPECT_TRUE(b.flags & ZImage::kScalesWithGui);
    EXPECT_FALSE(b.flags & ZImage::kNearestWhenEnlarged);
}

// One side of zero or less makes both sides 0, so the size never claims a width without pixels.
// The clip {0, 0, -1, -1} is the inclusive form of nothing.
TEST(ZBitmap, NonPositiveSizesLeaveItEmpty) {
    for (ZSize size : {ZSize{0, 5}, ZSize{5, 0}, ZSize{-3, 4}, ZSize{0, 0}}) {
        ZBitmap b(size);
        EXPECT_TRUE(b.IsEmpty());
        EXPECT_EQ(b.GetSize(), (ZSize{0, 0}));
        EXPECT_EQ(b.GetPixels(), nullptr);
        EXPECT_EQ(b.GetClipRect(), (ZRect{0, 0, -1, -1}));
    }
}

// Callers may set the same size again without losing pixels, but the bitmap then counts as
// changed. Any other size starts white again, with nothing carried over.
TEST(ZBitmap, SetSizeKeepsPixelsOnlyAtTheSameSize) {
    ZBitmap b(ZSize{2, 2});
    b.Fill(0x11223344);
    b.ClearChanged();
    b.SetSize({2, 2});
    EXPECT_EQ(Pixels(b), Pix(4, 0x11223344));
    EXPECT_TRUE(b.IsChanged());
    b.SetSize({3, 1});
    EXPECT_EQ(Pixels(b), Pix(3, 0xFFFFFFFF));
}

// The limit is 1 << 28 pixels. The sizes are chosen so that a product in 32 bits would wrap to
// something harmless: 65536 * 65536 becomes 0 and INT32_MAX squared becomes 1. The count must
// therefore be taken in 64 bits and checked before the old pixels are let go.
TEST(ZBitmap, RefusesSizesBeyondTheLimitWithoutTouchingTheBitmap) {
    const ZSize huge[] = {{1 << 16, 1 << 16}, {INT32_MAX, INT32_MAX}, {INT32_MAX, 2}, {(1 << 28) + 1, 1}};
    for (ZSize size : huge) {
        ZBitmap b(ZSize{2, 2});
        EXPECT_THROW(b.SetSize(size), ZException);
        EXPECT_THROW(b.SetSizePalettedBlock(size), ZException);
        EXPECT_THROW(b.CreateDirectGdiBitmap(size), ZException);
        ZColor palette[256] = {};
        EXPECT_THROW(b.SetSizePaletted(size, palette), ZException);
        EXPECT_THROW(b.ScaleFrom(ZBitmap(ZSize{1, 1}), size, 1), ZException);
        EXPECT_THROW(b.Resize(size, 1), ZException);
        // Every refused call above must leave the old size standing, so this is checked once after
        // all of them.
        EXPECT_EQ(b.GetSize(), (ZSize{2, 2}));
    }
    try {
        ZBitmap(ZSize{INT32_MAX, INT32_MAX});
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetCode(), kZErrInvalidArgument);
    }
    // The limit itself is a size, not a refusal.
    ZBitmap edge;
    // 16384 * 16384 is exactly 1 << 28. The paletted form takes one byte a pixel, 256 MiB here,
    // where 32-bit pixels would need 1 GiB.
    EXPECT_NO_THROW(edge.SetSizePalettedBlock({1 << 14, 1 << 14}));
}

// Left and top are only raised to 0, right and bottom only lowered to the last pixel. A rectangle
// right of the bitmap thus keeps left = 12 and gets right = 9, which is empty without any special
// case.
TEST(ZBitmap, SetClipRectClampsToTheBitmap) {
    struct Case {
        ZRect in, out;
    } cases[] = {
        {{-5, -5, 100, 100}, {0, 0, 9, 9}},
        {{4, 4, 2, 9}, {4, 4, 2, 9}}, // inverted stays inverted: empty
        {{2, 3, 4, 5}, {2, 3, 4, 5}},
        {{12, 0, 20, 9}, {12, 0, 9, 9}}, // wholly right of the bitmap: empty
    };
    for (const auto& c : cases) {
        ZBitmap b(ZSize{10, 10});
        b.SetClipRect(c.in);
        EXPECT_EQ(b.GetClipRect(), c.out);
    }
    ZBitmap b(ZSize{10, 10});
    b.SetClipRect({2, 2, 1, 1});
    b.ResetClipRect();
    EXPECT_EQ(b.GetClipRect(), (ZRect{0, 0, 9, 9}));
}

// ClipBlit returns true when nothing is left to copy, and otherwise narrows d and moves p to
// match. In the first case d starts 2 left of the clip, so p.x becomes 2. The source has 4 - 2 = 2
// columns left, and d ends at 1.
TEST(ZImage, ClipBlitCutsToClipAndSource) {
    struct Case {
        ZRect clip;
        int32_t sourceW, sourceH;
        ZRect d;
        ZPoint p;
        bool empty;
        ZRect dOut;
        ZPoint pOut;
    } cases[] = {
        // Left of the clip: the source origin moves along.
        {{0, 0, 9, 9}, 4, 1, {-2, 0, 5, 0}, {0, 0}, false, {0, 0, 1, 0}, {2, 0}},
        // A negative source origin moves the destination instead.
        {{0, 0, 9, 9}, 5, 1, {0, 0, 9, 0}, {-3, 0}, false, {3, 0, 7, 0}, {0, 0}},
        // Cut at the clip's right and bottom.
        {{2, 2, 5, 5}, 20, 20, {0, 0, 9, 9}, {0, 0}, false, {2, 2, 5, 5}, {2, 2}},
        // An origin beyond the source leaves nothing to read.
        {{0, 0, 9, 9}, 4, 4, {0, 0, 3, 3}, {4, 0}, true, {0, 0, -1, 3}, {4, 0}},
        {{0, 0, 9, 9}, 4, 4, {0, 0, 3, 3}, {0, 7}, true, {0, 0, 3, -4}, {0, 7}},
        // Empty destination, empty source, empty clip.
        {{0, 0, 9, 9}, 4, 4, {3, 3, 2, 2}, {0, 0}, true, {3, 3, 2, 2}, {0, 0}},
        {{0, 0, 9, 9}, 0, 0, {0, 0, 3, 3}, {0, 0}, true, {0, 0, -1, -1}, {0, 0}},
        {{4, 4, 2, 9}, 10, 10, {0, 0, 9, 9}, {0, 0}, true, {4, 4, 2, 9}, {4, 4}},
        // Far-away coordinates do not overflow.
        {{0, 0, 9, 9},
         4,
         4,
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {0, 0},
         true,
         {0, 0, INT32_MIN + 3, INT32_MIN + 3},
         {INT32_MAX, INT32_MAX}},
    };
    for (const auto& c : cases) {
        ZBitmap target(ZSize{10, 10});
        target.SetClipRect(c.clip);
        ZBitmap source(ZSize{c.sourceW, c.sourceH});
        ZRect d = c.d;
        ZPoint p = c.p;
        EXPECT_EQ(target.ClipBlit(d, source, p), c.empty);
        // The rectangle and origin count only when there is something to copy; for the empty cases
        // the return value alone is compared.
        if (!c.empty) {
            EXPECT_EQ(d, c.dOut);
            EXPECT_EQ(p, c.pOut);
        }
    }
}

// FillRect stores the colour as it is, alpha included, without blending, and writes the clipped
// rectangle back into r.
TEST(ZBitmap, FillRectFillsOnlyInsideTheClip) {
    ZBitmap b(ZSize{4, 3});
    b.Fill(0xFF000000);
    b.SetClipRect({1, 0, 2, 2});
    ZRect r{0, 1, 3, 1};
    b.FillRect(r, 0x80ABCDEF);
    EXPECT_EQ(r, (ZRect{1, 1, 2, 1}));
    EXPECT_EQ(Pixels(b), (Pix{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, //
                              0xFF000000, 0x80ABCDEF, 0x80ABCDEF, 0xFF000000, //
                              0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}));
    // Outside the clip: nothing, and changed stays as it was.
    b.ClearChanged();
    // Column 3 lies right of the clip, which ends at column 2.
    ZRect outside{3, 0, 3, 2};
    b.FillRect(outside, 0);
    EXPECT_FALSE(b.IsChanged());
    EXPECT_EQ(b.At(3, 0).value, 0xFF000000u);
}

// The target ends at 3, 2, which leaves two columns and two rows. The source origin 1, 0 makes
// them columns 1 and 2 of rows 0 and 1, as the middle and low bytes of the result show.
TEST(ZBitmap, CopyRectCopiesRowsWithAlpha) {
    ZBitmap target(ZSize{4, 3});
    target.Fill(0);
    const ZBitmap source = MakeCoordinateBitmap(3, 3);
    ZRect r{2, 1, 5, 5};
    target.CopyRect(r, source, {1, 0});
    EXPECT_EQ(r, (ZRect{2, 1, 3, 2}));
    EXPECT_EQ(Pixels(target), (Pix{0, 0, 0, 0,                   //
                                   0, 0, 0xFF000100, 0xFF000200, //
                                   0, 0, 0xFF000101, 0xFF000201}));
    // A source origin beyond the source reads nothing.
    ZRect beyond{0, 0, 3, 2};
    target.ClearChanged();
    target.CopyRect(beyond, source, {3, 0});
    EXPECT_FALSE(target.IsChanged());
}

// Filling a paletted bitmap sets all 256 palette entries and leaves the indices alone, so each
// pixel shows the new colour whatever its index. SetAlpha likewise changes only the top byte of
// the entries.
TEST(ZBitmap, FillAndSetAlphaOnPalettedChangeThePalette) {
    ZBitmap b;
    b.SetSizePalettedBlock({3, 2});
    ASSERT_TRUE(b.IsPaletted());
    std::memset(b.GetIndices(), 7, 6);
    b.Fill(0xFF102030);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(b.GetPalette()[i].value, 0xFF102030u);
    b.SetAlpha(0x40);
    EXPECT_EQ(b.GetPalette()[9].value, 0x40102030u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.GetIndices()[i], 7);
    // 32-bit operations leave a paletted bitmap alone.
    ZRect r{0, 0, 2, 1};
    b.FillRect(r, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.GetIndices()[i], 7);
}

// Makes a grey palette, where entry i has i in all three channels, and indices 0, 10, 20 and so
// on. Up to 26 pixels the indices stay distinct; after that they wrap at 256.
ZBitmap MakePaletted(int32_t w, int32_t h) {
    ZColor palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = ZColor(0xFF000000u | (uint32_t)i * 0x010101u);
    ZBitmap b;
    b.SetSizePaletted({w, h}, palette);
    for (int32_t i = 0; i < w * h; ++i)
        b.GetIndices()[i] = (uint8_t)(i * 10);
    return b;
}

TEST(ZBitmap, CopyOfPalettedOutlivesItsSource) {
    ZBitmap copy;
    {
        ZBitmap source = MakePaletted(3, 2);
        ASSERT_NE(source.GetGdiBitmap(), nullptr);
        source.SetClipRect({1, 1, 1, 1});
        // Assign copies the palette and indices but neither the system bitmap nor the clip. The
        // source is destroyed right after, so the checks below would read freed memory if the copy
        // still pointed into it.
        copy.Assign(source);
    }
    ASSERT_TRUE(copy.IsPaletted());
    EXPECT_EQ(copy.GetGdiBitmap(), nullptr);
    EXPECT_EQ(copy.GetClipRect(), (ZRect{0, 0, 2, 1}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(copy.GetIndices()[i], i * 10);
    EXPECT_EQ(copy.GetPalette()[20].value, 0xFF141414u);
    copy.ToTrueColor();
    EXPECT_FALSE(copy.IsPaletted());
    EXPECT_EQ(Pixels(copy), (Pix{0xFF000000, 0xFF0A0A0A, 0xFF141414, 0xFF1E1E1E, 0xFF282828, 0xFF323232}));
}

TEST(ZBitmap, PalettedSizeKeepsPaletteAtTheSameSize) {
    ZBitmap b = MakePaletted(2, 2);
    ZColor other[256];
    for (auto& c : other)
        c = ZColor(0x12345678);
    b.ClearChanged();
    // At the same size the palette passed in is ignored, so entry 1 keeps its grey. The bitmap is
    // marked as changed nevertheless.
    b.SetSizePaletted({2, 2}, other);
    EXPECT_TRUE(b.IsChanged());
    EXPECT_EQ(b.GetPalette()[1].value, 0xFF010101u);
}

TEST(ZBitmap, DirectSystemBitmapHoldsThePixels) {
    ZBitmap b;
    b.CreateDirectGdiBitmap({3, 2});
    ASSERT_NE(b.GetGdiBitmap(), nullptr);
    // There is one block of memory, owned by the system bitmap, so drawing through either side is
    // seen by the other.
    EXPECT_EQ(static_cast<void*>(b.GetPixels()), b.GetGdiBitmap()->GetBits());
    b.Fill(0xFF00FF00);
    // Its system form is itself; asking again must not free the pixels.
    EXPECT_EQ(b.UpdateGdiBitmap(), b.GetGdiBitmap());
    EXPECT_EQ(b.At(2, 1).value, 0xFF00FF00u);
    // The same size keeps everything.
    b.CreateDirectGdiBitmap({3, 2});
    EXPECT_EQ(b.At(0, 0).value, 0xFF00FF00u);
    b.Clear();
    EXPECT_EQ(b.GetGdiBitmap(), nullptr);
}

TEST(ZBitmap, AlphaSystemBitmapIsPremultiplied) {
    ZBitmap b = MakeBitmap(2, 1, {0x80FF8040, 0xFF102030});
    b.ClearChanged();
    // Builds a separate bitmap with each colour channel multiplied by alpha / 255, the form that
    // blending in GDI expects. The bitmap's own pixels stay as they are, and so does the changed
    // flag.
    ZSystemBitmap* alpha = b.UpdateAlphaGdiBitmap();
    ASSERT_NE(alpha, nullptr);
    const uint32_t* bits = static_cast<const uint32_t*>(alpha->GetBits());
    EXPECT_EQ(bits[0], 0x80804020u); // 255 * 128 / 255 = 128, 128 * 128 / 255 = 64.25, 64 * 128 / 255 = 32.1
    EXPECT_EQ(bits[1], 0xFF102030u); // opaque pixels stay as they are
    EXPECT_FALSE(b.IsChanged());
    b.ReleaseAlphaGdiBitmap();
    EXPECT_EQ(b.GetGdiAlphaBitmap(), nullptr);
    ZBitmap empty;
    EXPECT_THROW(empty.UpdateAlphaGdiBitmap(), ZException);
}

// TakeOver drops the old 5 x 5 pixels and moves the storage together with the alpha system bitmap.
// The source must end without a pixel pointer, or both bitmaps would free the same memory. The
// changed flag of b stays cleared although its pixels are new.
TEST(ZBitmap, TakeOverMovesEverythingAndEmptiesTheSource) {
    ZBitmap source = MakeBitmap(2, 1, {1, 2});
    source.UpdateAlphaGdiBitmap();
    ZBitmap b(ZSize{5, 5});
    b.ClearChanged();
    b.TakeOver(source);
    EXPECT_EQ(Pixels(b), (Pix{1, 2}));
    EXPECT_NE(b.GetGdiAlphaBitmap(), nullptr);
    EXPECT_FALSE(b.IsChanged());
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(source.GetPixels(), nullptr);
}

// Reads from bytes it holds, as a stream over memory does.
class ByteStream : public ZStream {
public:
    // Inside the initializer the name bytes means the parameter, which is moved into the member of
    // the same name.
    explicit ByteStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    // Gives fewer bytes than asked for when the data runs out, and 0 at the end, without throwing.
    // The caller has to notice the short count.
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t n = std::min<int64_t>(count, (int64_t)bytes.size() - pos);
        std::memcpy(buffer, bytes.data() + pos, (size_t)n);
        pos += n;
        return n;
    }
    std::vector<uint8_t> bytes;
    // Advances only by what was copied, so it never passes the end and the remainder in Read does
    // not become negative.
    int64_t pos = 0;
};

// 5000 pixels need a full chunk and another of 904 bytes, so the second must carry on at pixel
// 4096. The white colour bits stay, and the changed flag is not set.
TEST(ZBitmap, ReadAlphaTakesOneByteAPixel) {
    // More than one chunk of 4096 bytes.
    ZBitmap b(ZSize{100, 50});
    std::vector<uint8_t> alpha(5000);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = (uint8_t)(i * 7);
    ByteStream stream(alpha);
    b.ClearChanged();
    b.ReadAlpha(stream);
    EXPECT_FALSE(b.IsChanged());
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(b.GetPixels()[i].value, 0x00FFFFFFu | (uint32_t)alpha[i] << 24) << i;
}

// Pixels with the same index share a palette entry and so could not have different alphas. The
// bitmap is therefore turned into 32-bit pixels first.
TEST(ZBitmap, ReadAlphaConvertsPalettedAndThrowsOnShortData) {
    ZBitmap b = MakePaletted(3, 1);
    ByteStream enough({1, 2, 3});
    b.ReadAlpha(enough);
    EXPECT_EQ(Pixels(b), (Pix{0x01000000, 0x020A0A0A, 0x03141414}));

    ZBitmap c(ZSize{100, 50});
    // The first chunk is complete, but only 4 of the 904 bytes of the second are there.
    ByteStream shortStream(std::vector<uint8_t>(4100, 0x55));
    try {
        c.ReadAlpha(shortStream);
        FAIL();
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetCode(), 256);
        EXPECT_EQ(e.GetMessage(), "Could not read the required data from stream.");
    }
    // The first chunk kept its new alpha.
    EXPECT_EQ(c.GetPixels()[4095].A(), 0x55);
    // The 4 bytes that did arrive are not used: a chunk is applied only once it is complete.
    EXPECT_EQ(c.GetPixels()[4096].A(), 0xFF);
}

// Counts its living objects, so a missing delete, or one too many, shows in the number.
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    virtual ~Counted() { --alive; }
};

TEST(ZImage, ReleasesOwnedAttachmentsAndTexture) {
    struct Texture : ZImageTexture {
        bool* gone;
        explicit Texture(bool* g) : gone(g) {}
        // Reports its destruction through a pointer, so the flag must outlive the bitmap. That is
        // why it is declared outside the inner block.
        ~Texture() override { *gone = true; }
    };
    bool textureGone = false;
    Counted keep;
    {
        ZBitmap b(ZSize{1, 1});
        b.attachments.SetObject(ZAttachmentTable<8>::Tag("ZBCP"), new Counted, true);
        // Attached without ownership, as the last argument says. It is a local variable, so the
        // bitmap must not delete it.
        b.attachments.SetObject(ZAttachmentTable<8>::Tag("KEEP"), &keep, false);
        b.texture = std::make_unique<Texture>(&textureGone);
        EXPECT_EQ(Counted::alive, 2);
    }
    // Of the two objects only the owned one went with the bitmap; keep is the one still alive.
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_TRUE(textureGone);
}

} // namespace
