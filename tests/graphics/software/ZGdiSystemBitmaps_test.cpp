// ZBitmap's system bitmaps on real sections of the drawing device.

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/ZBitmap.h"
#include "graphics/software/ZGdiSystemBitmaps.h"
#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/GdiTestSurface.h"

namespace {

// Installs the device-backed bitmap service around each test. The bitmaps are locals of the test
// bodies, so they are gone before TearDown removes the service.
class GdiService : public ::testing::Test {
protected:
    void SetUp() override { InstallGdiSystemBitmapService(); }
    void TearDown() override { SetSystemBitmapService(nullptr); }
};

// Follows one section from creation to release, checking that the bitmap and the device see the
// same memory, clip and lifetime.
TEST_F(GdiService, DirectBitmapPixelsAreTheSection) {
    ZBitmap b;
    b.ClearChanged();
    b.CreateDirectGdiBitmap({3, 2});
    EXPECT_FALSE(b.IsChanged());
    platform::GdiObject handle = GetSystemBitmapHandle(b.GetGdiBitmap());
    ASSERT_NE(handle, nullptr);
    platform::GdiBitmapInfo info;
    ASSERT_TRUE(platform::GetBitmapInfo(handle, info));
    EXPECT_EQ(info.bits, static_cast<void*>(b.GetPixels()));
    EXPECT_EQ(info.width, 3);
    b.Fill(0xFF010203u);
    // Drawing through the device is drawing into the bitmap.
    platform::GdiDC dc = platform::CreateCompatibleDC(nullptr);
    platform::GdiObject old = platform::SelectObject(dc, handle);
    EXPECT_TRUE(platform::DrawFocusRect(dc, {0, 0, 1, 1}));
    // The focus rectangle inverts the colour bytes and leaves alpha alone: 01 02 03 becomes FE FD
    // FC. Reading it through the bitmap shows that no copy lies between the two.
    EXPECT_EQ(b.At(0, 0).value, 0xFFFEFDFCu);
    // A selected section is not freed under its context.
    EXPECT_FALSE(platform::DeleteObject(handle));
    EXPECT_EQ(platform::GetGdiLastError(), platform::kGdiErrorBusy);
    // The section has to be selected out first; while a context holds it, Clear below could not
    // free its handle.
    platform::SelectObject(dc, old);
    platform::DeleteDC(dc);
    // The clip travels to the section.
    b.SetClipRect({-5, 1, 1, 9});
    // The section keeps the clip as given, even where it reaches outside the bitmap. After the
    // reset it is the full inclusive area, {0, 0, 2, 1} for 3 by 2 pixels.
    EXPECT_EQ(GetSystemBitmapClip(b.GetGdiBitmap()), (ZRect{-5, 1, 1, 9}));
    b.ResetClipRect();
    EXPECT_EQ(GetSystemBitmapClip(b.GetGdiBitmap()), (ZRect{0, 0, 2, 1}));
    const int64_t live = platform::GdiLiveHandleCount();
    b.Clear();
    EXPECT_EQ(platform::GdiLiveHandleCount(), live - 1);
}

TEST_F(GdiService, PalettedIndicesLiveInTheIndexedSection) {
    ZColor palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = ZColor(0xFF000000u | (uint32_t)i * 0x010101u);
    ZBitmap b;
    b.SetSizePaletted({5, 3}, palette);
    ASSERT_TRUE(b.IsPaletted());
    platform::GdiObject handle = GetSystemBitmapHandle(b.GetGdiBitmap());
    platform::GdiBitmapInfo info;
    ASSERT_TRUE(platform::GetBitmapInfo(handle, info));
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.bits, static_cast<void*>(b.GetIndices()));
    // Rows follow each other without padding to four bytes. The comparison of 15 bytes in one
    // piece further down relies on this, as 5 * 3 = 15 leaves no gaps.
    EXPECT_EQ(info.rowBytes, 5);
    for (int i = 0; i < 15; ++i)
        b.GetIndices()[i] = (uint8_t)(i * 10);
    // The copy for drawing keeps rows width apart, as the bitmap has them.
    ZBitmap copy(b);
    ZSystemBitmap* made = copy.UpdateGdiBitmap();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::memcmp(made->GetBits(), b.GetIndices(), 15), 0);
}

TEST_F(GdiService, PremultipliedCopyRoundsAndKeepsOpaquePixels) {
    ZBitmap b(ZSize{3, 1});
    b.At(0, 0) = ZColor(0xFF102030u);
    b.At(1, 0) = ZColor(0x80FF8040u);
    b.At(2, 0) = ZColor(0x00FFFFFFu);
    ZSystemBitmap* alpha = b.UpdateAlphaGdiBitmap();
    ASSERT_NE(GetSystemBitmapHandle(alpha), nullptr);
    const uint32_t* bits = static_cast<const uint32_t*>(alpha->GetBits());
    EXPECT_EQ(bits[0], 0xFF102030u);
    // Each colour becomes colour * alpha / 255, rounded: with alpha 0x80, 255 gives 128, 128 gives
    // 64 and 64 gives 32. Alpha 0 wipes the colour entirely, so 0x00FFFFFF turns into 0.
    EXPECT_EQ(bits[1], 0x80804020u);
    EXPECT_EQ(bits[2], 0u);
    // Blending the copy of an opaque bitmap leaves its pixels exactly.
    GdiTestSurface dst(1, 1, 0xFF777777u);
    platform::GdiDC dc = platform::CreateCompatibleDC(nullptr);
    platform::GdiObject old = platform::SelectObject(dc, GetSystemBitmapHandle(alpha));
    // With constant alpha 255 and an opaque source, the destination's share is 255 - 255 = 0, so
    // nothing of 0x777777 may remain.
    EXPECT_TRUE(platform::AlphaBlend(dst.dc, 0, 0, 1, 1, dc, 0, 0, 1, 1, {0, 0, 255, 1}));
    EXPECT_EQ(dst.At(0, 0), 0xFF102030u);
    platform::SelectObject(dc, old);
    platform::DeleteDC(dc);
}

} // namespace
