/*
 * Checks how TIFF files load into a ZBitmap and what ZTiffReader reports about an open file, using
 * images made on the spot. A generated picture is turned into a TIFF in the test's own temporary
 * folder, its tags may be rewritten, and it is then loaded. Accepted files are compared with the
 * source pixels, refused ones mostly by exact message. MakeTiff reuses one file name per folder,
 * so each image has to be loaded or read into memory before the next is made.
 */
#include <gtest/gtest.h>

#include "graphics/ZBitmap.h"
#include "graphics/ZTiffReader.h"
#include "tests/graphics/ImageToolTestUtil.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

using testsupport::CatchZException;
using testsupport::TempFolder;

namespace {

// A TIFF of the test picture made by convert with the given options, then
// changed by tiffset ("-s", tag, value pairs) when any are given.
std::string MakeTiff(const TempFolder& tmp, const TestPicture& p, const std::vector<std::string>& options,
                     const std::vector<std::string>& tiffset = {}) {
    const std::string path = tmp.Sub("image.tif");
    // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
    // tool the path is still returned and the test goes on.
    EXPECT_TRUE(ConvertPicture(tmp, p, false, options, path));
    // One tiffset run per pair: four strings give runs at i = 0 and 2. A last tag without a value
    // is ignored.
    for (size_t i = 0; i + 1 < tiffset.size(); i += 2)
        EXPECT_TRUE(RunTool("tiffset", {"-s", tiffset[i], tiffset[i + 1], path}));
    return path;
}

std::string LoadError(const std::string& path) {
    ZBitmap b;
    return CatchZException([&] { b.LoadTIFFFile(ZString::FromUTF8(path)); }).GetMessage().ToStdString();
}

} // namespace

TEST(TiffReader, PaletteAndRgbImagesMatchTheirPixels) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(29, 13, false);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> tiffset;
        bool paletted;
    };
    // With 4 rows a strip, the 13 rows split into 4, 4, 4 and 1, so a short last strip is read
    // too.
    const Case cases[] = {
        {"rgb", {"-compress", "none"}, {}, false},
        {"rgb lzw, strips of 4 rows", {"-compress", "lzw", "-define", "tiff:rows-per-strip=4"}, {}, false},
        {"rgb with orientation 1", {"-compress", "none"}, {"274", "1"}, false},
        {"palette", {"-type", "Palette", "-depth", "8"}, {}, true},
        {"palette deflate", {"-type", "Palette", "-depth", "8", "-compress", "zip"}, {}, true},
    };
    for (const Case& c : cases) {
        const std::string path = MakeTiff(tmp, picture, c.options, c.tiffset);
        ZBitmap b(ZSize{29, 13}); // a bitmap of the same size holds other colours first
        b.LoadTIFFFile(ZString::FromUTF8(path));
        EXPECT_EQ(b.IsPaletted(), c.paletted) << c.name;
        // The pixel comparison needs equal sizes, so a mismatch ends the test, later cases
        // included.
        ASSERT_EQ(b.GetSize(), (ZSize{29, 13})) << c.name;
        EXPECT_EQ(FirstDifference(BitmapColours(b), picture.pixels), -1) << c.name;
        // The clip rectangle's bottom is inclusive: 13 rows end at 12.
        EXPECT_EQ(b.GetClipRect().bottom, 12) << c.name;
    }
}

TEST(TiffReader, ALaterPaletteImageOfTheSameSizeBringsItsOwnPalette) {
    TempFolder tmp;
    // More than 16 colours: fewer would be stored with 4 bits an index.
    const TestPicture first = MakeTestPicture(12, 5, false);
    TestPicture second = first;
    // Inverts two colour bytes and keeps the other two, so 0xFF102030 becomes 0xFFEF20CF. Every
    // pixel changes, yet the number of distinct colours stays the same.
    for (uint32_t& v : second.pixels)
        v ^= 0x00FF00FF;
    // One bitmap takes both loads; if it kept the first palette, the second picture would come out
    // in the first one's colours.
    ZBitmap b;
    b.LoadTIFFFile(ZString::FromUTF8(MakeTiff(tmp, first, {"-type", "Palette", "-depth", "8"})));
    b.LoadTIFFFile(ZString::FromUTF8(MakeTiff(tmp, second, {"-type", "Palette", "-depth", "8"})));
    EXPECT_EQ(FirstDifference(BitmapColours(b), second.pixels), -1);
}

TEST(TiffReader, UnsupportedLayoutsAreRefusedWithTheirMessages) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(8, 6, false);
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> tiffset;
        const char* message;
    };
    const Case cases[] = {
        {{"-compress", "none"}, {"274", "4"}, "Invalid image orientation."},
        {{"-compress", "none"}, {"274", "3"}, "Invalid image orientation."},
        {{"-depth", "16"}, {}, "The image does not have 8 bit-per-sample resolution."},
        {{"-interlace", "plane"}, {}, "Only planar TIFF files are supported."},
        {{"-compress", "none"}, {"284", "2"}, "Only planar TIFF files are supported."},
        {{"-type", "Grayscale"}, {}, "Only paletted and RGB TIFF images are supported."},
        {{"-type", "TrueColorAlpha"}, {}, "Only paletted and RGB TIFF images are supported."},
        {{"-colorspace", "CMYK"}, {}, "Only paletted and RGB TIFF images are supported."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadError(MakeTiff(tmp, picture, c.options, c.tiffset)), c.message) << c.options[0];
    // Tiles cannot be read by rows: the library's own text.
    const std::string tiled =
        LoadError(MakeTiff(tmp, MakeTestPicture(40, 40, false), {"-define", "tiff:tile-geometry=16x16"}));
    // Only a fragment is matched, as the rest of the wording belongs to the library.
    EXPECT_NE(tiled.find("tiled"), std::string::npos) << tiled;
}

TEST(TiffReader, DamagedFilesFailWithAnException) {
    TempFolder tmp;
    // Kept in memory as the undamaged source for every broken copy below. 30 rows at 8 a strip
    // make four strips, the last of 6 rows.
    const std::string good = testsupport::ReadFileBytes(MakeTiff(
        tmp, MakeTestPicture(40, 30, false), {"-compress", "lzw", "-define", "tiff:rows-per-strip=8"}));
    const std::string foreign = tmp.WriteFile("foreign.tif", "this is no image at all");
    EXPECT_EQ(LoadError(foreign), "Error opening file \"" + foreign + "\".");
    EXPECT_EQ(LoadError(tmp.WriteFile("empty.tif", "")),
              "Error opening file \"" + tmp.Sub("empty.tif") + "\".");

    // Cut at every length and with flipped bytes: each one fails with some
    // message or reads; nothing reads out of bounds (the sanitizers watch).
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        const std::string path = tmp.WriteFile("cut.tif", good.substr(0, cut));
        ZBitmap b;
        try {
            b.LoadTIFFFile(ZString::FromUTF8(path));
        } catch (const ZException& e) {
            // Only a ZException is accepted; an exception of another type leaves the test body and
            // fails it.
            EXPECT_FALSE(e.GetMessage().IsEmpty()) << cut;
        }
    }
    for (size_t at = 0; at < good.size(); at += 3) {
        std::string bytes = good;
        // XOR with a nonzero value always changes the byte, for example 0x49 to 0x13. Each file
        // starts from a fresh copy, so it holds one damaged byte.
        bytes[at] = (char)(bytes[at] ^ 0x5A);
        const std::string path = tmp.WriteFile("flipped.tif", bytes);
        ZBitmap b;
        try {
            b.LoadTIFFFile(ZString::FromUTF8(path));
        } catch (const ZException& e) {
            EXPECT_FALSE(e.GetMessage().IsEmpty()) << at;
        }
    }
}

TEST(TiffReader, DeclaredSizeBeyondTheBitmapLimitIsRefusedBeforeAllocating) {
    TempFolder tmp;
    // Only the declared width and height change; the pixel data is still that of a 4 x 4 image.
    const std::string path = MakeTiff(tmp, MakeTestPicture(4, 4, false), {"-compress", "none"},
                                      {"256", "100000", "257", "100000"});
    ZBitmap b;
    ZException e = CatchZException([&] { b.LoadTIFFFile(ZString::FromUTF8(path)); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "The bitmap size is too large.");
    // The refused load must not leave the declared size behind in the bitmap.
    EXPECT_TRUE(b.IsEmpty());
}

TEST(TiffReader, ReaderReportsTheFileAndClosesIt) {
    TempFolder tmp;
    const std::string path =
        MakeTiff(tmp, MakeTestPicture(12, 5, false), {"-type", "Palette", "-depth", "8"});
    ZTiffReader reader;
    reader.Open(ZString::FromUTF8(path));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.IsPaletted());
    EXPECT_FALSE(reader.IsRGB());
    EXPECT_EQ(reader.GetBitsPerSample(), 8);
    EXPECT_EQ(reader.GetSize(), (ZSize{12, 5}));
    // Bytes in a row without padding: 12 one-byte indices here, 5 x 3 samples = 15 for the RGB
    // image below.
    EXPECT_EQ(reader.GetLineSize(), 12);
    // The same reader opens another image next, so nothing of the palette file may carry over.
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.GetFile().IsOpen());

    // An RGB image has no colour map to give.
    reader.Open(ZString::FromUTF8(MakeTiff(tmp, MakeTestPicture(5, 3, false), {"-compress", "none"})));
    EXPECT_TRUE(reader.IsRGB());
    EXPECT_EQ(reader.GetLineSize(), 15);
    // One entry for each value of an 8-bit index.
    ZColor palette[256];
    EXPECT_EQ(CatchZException([&] { reader.ReadPalette(palette); }).GetMessage().ToStdString(),
              "Could not retrieve image palette.");
    // Close must still release the file after the failed palette read.
    reader.Close();
    EXPECT_FALSE(reader.GetFile().IsOpen());
}
