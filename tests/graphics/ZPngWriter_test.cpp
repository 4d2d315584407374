/*
 * Saves bitmaps as PNG and checks them by reading the result back, either with ZBitmap's own
 * loader or through ConvertToPixels. TrueColourBitmap and PalettedBitmap make the two kinds of
 * source, and SaveToBytes and LoadFromBytes carry them through memory streams without touching the
 * disk. The saved bytes are also inspected directly, for the transparency chunk. The remaining
 * tests make saving fail, or save over a longer file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"
#include "tests/graphics/ImageToolTestUtil.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

using testsupport::CatchZException;
using testsupport::TempFolder;

namespace {

ZBitmap TrueColourBitmap(const TestPicture& p) {
    ZBitmap b(ZSize{p.width, p.height});
    for (size_t i = 0; i < p.pixels.size(); ++i)
        b.GetPixels()[i] = ZColor(p.pixels[i]);
    return b;
}

// Indices (x + 2y) mod 7 into a palette whose entries 0..6 are set; the
// first entry gets `firstAlpha`.
ZBitmap PalettedBitmap(int width, int height, uint8_t firstAlpha) {
    ZColor palette[256];
    // All 256 entries get a value, since the round trip compares the whole palette; the casts
    // wrap, so entry 100 has red 300 mod 256 = 44.
    for (int i = 0; i < 256; ++i)
        palette[i] = ZColor::FromARGB(255, (uint8_t)(i * 3), (uint8_t)(255 - i), (uint8_t)(i * 7));
    palette[0].SetA(firstAlpha);
    ZBitmap b;
    b.SetSizePaletted(ZSize{width, height}, palette);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.GetIndices()[y * width + x] = (uint8_t)((x + 2 * y) % 7);
    return b;
}

std::string SaveToBytes(ZBitmap& b) {
    ZMemoryStream memory;
    b.SavePNG(memory);
    // The bytes are copied out because the stream ends with this function.
    return std::string((const char*)memory.Data(), (size_t)memory.Size());
}

ZBitmap LoadFromBytes(const std::string& bytes) {
    ZMemoryStream memory;
    memory.Attach(bytes.data(), (int64_t)bytes.size());
    ZBitmap b;
    b.LoadPNG(memory);
    return b;
}

// The length of the file's transparency chunk, or -1 without one.
int TransparencyChunkLength(const std::string& png) {
    const size_t at = png.find("tRNS");
    if (at == std::string::npos || at < 4) return -1;
    // A PNG chunk starts with its length, four bytes with the high one first, right before the
    // type name: 00 00 01 00 is 256.
    const auto* p = reinterpret_cast<const uint8_t*>(png.data() + at - 4);
    return p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// A stream whose writes fail as a full disk would.
class FailingStream : public ZMemoryStream {
public:
    void Write(const void*, int64_t) override { throw ZException(ZString("The disk is full."), 77); }
};

} // namespace

TEST(PngWriter, TrueColourAndPalettedBitmapsRoundTripThroughTheReader) {
    ZBitmap rgba = TrueColourBitmap(MakeTestPicture(37, 19, true));
    ZBitmap back = LoadFromBytes(SaveToBytes(rgba));
    ASSERT_FALSE(back.IsPaletted());
    EXPECT_EQ(FirstDifference(BitmapColours(back), BitmapColours(rgba)), -1);

    ZBitmap paletted = PalettedBitmap(9, 4, 100);
    ZBitmap backPaletted = LoadFromBytes(SaveToBytes(paletted));
    ASSERT_TRUE(backPaletted.IsPaletted());
    // 1024 bytes are 256 entries of 4, and 36 are the 9 x 4 indices. Equality here needs the
    // unused entries saved as well, because the reader fills in opaque white for what a file
    // leaves out.
    EXPECT_EQ(std::memcmp(backPaletted.GetPalette(), paletted.GetPalette(), 1024), 0);
    EXPECT_EQ(std::memcmp(backPaletted.GetIndices(), paletted.GetIndices(), 36), 0);
}

TEST(PngWriter, TransparencyChunkOnlyWhenAPaletteEntryIsNotOpaque) {
    ZBitmap opaque = PalettedBitmap(5, 5, 255);
    EXPECT_EQ(TransparencyChunkLength(SaveToBytes(opaque)), -1);
    ZBitmap almost = PalettedBitmap(5, 5, 254);
    const std::string bytes = SaveToBytes(almost);
    // One byte for each of the 256 entries, though entry 0 is the only one below 255.
    EXPECT_EQ(TransparencyChunkLength(bytes), 256);
    EXPECT_EQ(LoadFromBytes(bytes).GetPalette()[0].A(), 254);
}

TEST(PngWriter, ConvertReadsTheFilesAsTheSameColours) {
    TempFolder tmp;
    ZBitmap rgba = TrueColourBitmap(MakeTestPicture(31, 17, true));
    ZBitmap paletted = PalettedBitmap(12, 6, 40);
    for (ZBitmap* b : {&rgba, &paletted}) {
        const std::string path = tmp.Sub("saved.png");
        b->SavePNGFile(ZString::FromUTF8(path));
        EXPECT_EQ(FirstDifference(ConvertToPixels(tmp, path), BitmapColours(*b)), -1) << b->IsPaletted();
    }
}

TEST(PngWriter, FailuresComeBackAsExceptions) {
    ZBitmap empty;
    ZMemoryStream memory;
    ZException e = CatchZException([&] { empty.SavePNG(memory); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Empty image cannot be saved to PNG.");
    // The check for an empty bitmap has to come before the first write.
    EXPECT_EQ(memory.Size(), 0);

    // The stream's own failure, thrown back once libpng has returned.
    ZBitmap b = TrueColourBitmap(MakeTestPicture(8, 8, false));
    FailingStream failing;
    e = CatchZException([&] { b.SavePNG(failing); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "The disk is full.");
    EXPECT_EQ(e.GetCode(), 77);

    TempFolder tmp;
    CatchZException([&] { b.SavePNGFile(ZString::FromUTF8(tmp.Sub("no/such/folder/x.png"))); });
}

TEST(PngWriter, SavingReplacesAnExistingFile) {
    TempFolder tmp;
    // A save that did not truncate would leave x bytes behind the image, and the image might still
    // load; the size limit at the end catches that.
    const std::string path = tmp.WriteFile("old.png", std::string(100000, 'x'));
    ZBitmap b = TrueColourBitmap(MakeTestPicture(3, 2, true));
    b.SavePNGFile(ZString::FromUTF8(path));
    ZBitmap back;
    back.LoadPNGFile(ZString::FromUTF8(path));
    EXPECT_EQ(FirstDifference(BitmapColours(back), BitmapColours(b)), -1);
    EXPECT_LT(testsupport::ReadFileBytes(path).size(), 1000u);
}
