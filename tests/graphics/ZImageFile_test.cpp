/*
 * Checks how ZBitmap::LoadImageFile picks a reader from the file name, falls back to TGA and
 * reports failure, and how ZImageSource loads its bitmap on first use. The file tests write bytes
 * under chosen names with TempFolder, load them by path and compare colours, where -1 from
 * FirstDifference stands for equal pictures. The source tests set the fields first and then call
 * GetBitmap, because that call triggers the one load; later calls return the bitmap it left, even
 * an empty one after a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/ZBitmap.h"
#include "graphics/ZImageSource.h"
#include "tests/graphics/ImageFileTestUtil.h"
#include "tests/graphics/ImageToolTestUtil.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

using testsupport::CatchZException;
using testsupport::TempFolder;

namespace {

// Writes each 0xAARRGGBB pixel lowest byte first, which gives blue, green, red, alpha: 0xFF102030
// becomes 30 20 10 FF.
std::string ZimgOf(const TestPicture& p) {
    std::string bgra;
    for (uint32_t v : p.pixels)
        for (int i = 0; i < 4; ++i)
            bgra.push_back((char)(v >> (8 * i)));
    return MakeZimg0(p.width, p.height, bgra);
}

std::vector<uint32_t> LoadByName(const std::string& path) {
    ZBitmap b;
    b.LoadImageFile(ZString::FromUTF8(path));
    return BitmapColours(b);
}

ZException LoadByNameError(const std::string& path) {
    ZBitmap b;
    return CatchZException([&] { b.LoadImageFile(ZString::FromUTF8(path)); });
}

} // namespace

TEST(ImageFile, EachExtensionPicksItsReader) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(26, 9, false);
    // Files whose content only their own reader takes: none of them reads as TGA.
    const std::string png = tmp.Sub("made.png");
    ASSERT_TRUE(ConvertPicture(tmp, picture, false, {}, png));
    const std::string gif = tmp.Sub("made.gif");
    ASSERT_TRUE(ConvertPicture(tmp, picture, false, {}, gif));
    const std::string tif = tmp.Sub("made.tif");
    ASSERT_TRUE(ConvertPicture(tmp, picture, false, {"-compress", "lzw"}, tif));
    const std::string tga = tmp.Sub("made.tga");
    ASSERT_TRUE(ConvertPicture(tmp, picture, false, {"-orient", "TopLeft"}, tga));
    std::vector<uint8_t> rgb;
    for (uint32_t v : picture.pixels)
        rgb.insert(rgb.end(), {(uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v});
    // JPEG is lossy, so the source picture cannot serve as the expected result. The pixels
    // LoadJPEGFile gives for the same bytes are used instead, which tests the choice of reader and
    // not the quality of the decoding.
    const std::string jpeg = MakeJpeg(picture.width, picture.height, rgb);
    ZBitmap jpegPixels;
    jpegPixels.LoadJPEGFile(ZString::FromUTF8(tmp.WriteFile("made.jpeg", jpeg)));

    // The names cover mixed case, a second dot ("b.tar.png" counts as png) and the cases that go
    // to TGA: its own extension, an unknown one, and none at all. In "dir.x/k" the dot belongs to
    // the folder and must not be read as the start of an extension.
    const struct {
        std::string name;
        std::string bytes;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"a.PNG", testsupport::ReadFileBytes(png), picture.pixels},
        {"b.tar.png", testsupport::ReadFileBytes(png), picture.pixels},
        {"c.Jpg", jpeg, BitmapColours(jpegPixels)},
        {"d.jpeg", jpeg, BitmapColours(jpegPixels)},
        {"e.JPEG", jpeg, BitmapColours(jpegPixels)},
        {"f.Gif", testsupport::ReadFileBytes(gif), picture.pixels},
        {"g.TIF", testsupport::ReadFileBytes(tif), picture.pixels},
        {"h.tiff", testsupport::ReadFileBytes(tif), picture.pixels},
        {"i.ZIMG", ZimgOf(picture), picture.pixels},
        {"j.tga", testsupport::ReadFileBytes(tga), picture.pixels},
        {"dir.x/k", testsupport::ReadFileBytes(tga), picture.pixels},
        {"l.bmp", testsupport::ReadFileBytes(tga), picture.pixels},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstDifference(LoadByName(tmp.WriteFile(c.name, c.bytes)), c.expected), -1) << c.name;
}

// The same TGA bytes are stored under five extensions whose readers reject them, so each load
// succeeds only through the second attempt. The picture has an alpha channel, which must survive
// that route as well.
TEST(ImageFile, AFailedReaderIsRetriedAsTga) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(5, 4, true);
    const std::string tga = tmp.Sub("made.tga");
    ASSERT_TRUE(ConvertPicture(tmp, picture, true, {"-orient", "TopLeft"}, tga));
    const std::string bytes = testsupport::ReadFileBytes(tga);
    for (const char* name : {"x.png", "x.jpg", "x.gif", "x.tif", "x.zimg"})
        EXPECT_EQ(FirstDifference(LoadByName(tmp.WriteFile(name, bytes)), picture.pixels), -1) << name;
}

TEST(ImageFile, FilesNoReaderTakesNameThePath) {
    TempFolder tmp;
    std::string png = ZimgOf(MakeTestPicture(40, 40, false));
    // Under a .png name this content has the first four bytes of the PNG signature and nothing
    // valid after them, so the PNG reader has to give up, and the TGA attempt too.
    png.replace(0, 4, "\x89PNG");
    // A TGA header declaring 65535 x 65535 pixels.
    const std::string huge = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\x20\x20", 18);
    // The TIFF header points to a first directory at offset 8, which is exactly where the 8-byte
    // file ends. The "?" file is shorter than an 18-byte TGA header. The oversized header appears
    // under two names to cover TGA as first choice and as fallback.
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"damaged.png", png}, {"damaged.tiff", std::string("II*\0\x08\0\0\0", 8)},
        {"empty.gif", ""},    {"no-extension", "?"},
        {"huge.tga", huge},   {"huge.png", huge},
    };
    for (const auto& c : cases) {
        const std::string path = tmp.WriteFile(c.name, c.bytes);
        ZException e = LoadByNameError(path);
        // Whatever went wrong inside a reader, the caller sees this one message with the path and
        // the code 0. A missing file, checked below, gives the same text.
        EXPECT_EQ(e.GetMessage().ToStdString(), "Could not load image \"" + path + "\".");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_EQ(LoadByNameError(tmp.Sub("missing.png")).GetMessage().ToStdString(),
              "Could not load image \"" + tmp.Sub("missing.png") + "\".");
}

TEST(ImageFile, CheckedInFilesKeepTheirPixels) {
    // Made once by convert from MakeTestPicture(9, 9, false): they hold the
    // readers to the same pixels whatever the tools of a later machine write.
    const TestPicture picture = MakeTestPicture(9, 9, false);
    // The fixtures store the pixels of MakeTestPicture(9, 9, false), so a change to that generator
    // fails this test even when the readers are untouched; the files would then have to be made
    // anew.
    for (const char* name : {"palette.tif", "rgb_lzw.tif", "interlaced.gif", "palette_rle_bottom_up.tga",
                             "rgb_rle_top_down.tga"}) {
        const std::string path = std::string(TESSARAY_SOURCE_DIR) + "/tests/fixtures/images/" + name;
        EXPECT_EQ(FirstDifference(LoadByName(path), picture.pixels), -1) << name;
    }
}

// Each converted picture is loaded whole and cut to half its length, so the readers leave by both
// their normal and their failing paths. The two text files add failures for JPEG and ZIMG.
TEST(ImageFile, EveryReaderClosesItsFileOnEveryExit) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(6, 5, false);
    std::vector<std::string> paths;
    for (const char* name : {"a.png", "a.gif", "a.tif", "a.tga"}) {
        paths.push_back(tmp.Sub(name));
        ASSERT_TRUE(ConvertPicture(tmp, picture, false, {}, paths.back()));
        const std::string bytes = testsupport::ReadFileBytes(paths.back());
        paths.push_back(tmp.WriteFile(std::string("cut-") + name, bytes.substr(0, bytes.size() / 2)));
    }
    paths.push_back(tmp.WriteFile("a.jpg", "not a JPEG"));
    paths.push_back(tmp.WriteFile("a.zimg", "not a ZIMG"));
    // Counts the entries of /proc/self/fd, which ties this test to Linux. The iterator holds a
    // descriptor of its own while counting, but it does so in both counts, so the comparison is
    // unaffected.
    auto openFiles = [] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++n;
        }
        return n;
    };
    const int before = openFiles();
    // Ten paths over three rounds make 30 loads. Exceptions are swallowed because only the
    // descriptor count matters here, not whether a load succeeds.
    for (int round = 0; round < 3; ++round) {
        for (const std::string& path : paths) {
            ZBitmap b;
            try {
                b.LoadImageFile(ZString::FromUTF8(path));
            } catch (const ZException&) {
            }
        }
    }
    EXPECT_EQ(openFiles(), before);
}

// --- Image sources ---

TEST(ImageSource, LoadsOnceFromStoredDataAFileOrACopy) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(7, 5, true);
    std::string stored = ZimgOf(picture);

    // Setting the fields loads nothing; the first GetBitmap does the work and turns IsLoaded true.
    ZImageSource fromData;
    fromData.storedData = stored.data();
    fromData.storedSize = (int32_t)stored.size();
    EXPECT_FALSE(fromData.IsLoaded());
    EXPECT_EQ(FirstDifference(BitmapColours(fromData.GetBitmap()), picture.pixels), -1);
    EXPECT_TRUE(fromData.IsLoaded());
    // The size stays the same, so storedSize still fits the buffer, but a second read would find
    // zeros where the image was.
    stored.assign(stored.size(), '\0'); // not read again
    EXPECT_EQ(FirstDifference(BitmapColours(fromData.GetBitmap()), picture.pixels), -1);

    // A path is read as ZIMG whatever its extension says.
    ZImageSource fromFile;
    fromFile.path = ZString::FromUTF8(tmp.WriteFile("looks-like.png", ZimgOf(picture)));
    EXPECT_EQ(FirstDifference(BitmapColours(fromFile.GetBitmap()), picture.pixels), -1);

    // Loading the copy also loads its original, and the two end with separate pixel buffers.
    // copyOf is a plain pointer, so the original must still exist when the copy is first loaded.
    ZImageSource original;
    original.path = fromFile.path;
    ZImageSource copy;
    copy.copyOf = &original;
    EXPECT_EQ(FirstDifference(BitmapColours(copy.GetBitmap()), picture.pixels), -1);
    EXPECT_TRUE(original.IsLoaded());
    EXPECT_NE(copy.GetBitmap().GetPixels(), original.GetBitmap().GetPixels());

    // A source that is its own copy ends empty instead of recursing.
    ZImageSource self;
    self.copyOf = &self;
    EXPECT_TRUE(self.GetBitmap().IsEmpty());
}

TEST(ImageSource, FillsTransparentPixelsThenColorizesAfterLoading) {
    TestPicture picture = MakeTestPicture(9, 6, true);
    // Clears alpha but keeps the colour bits. Index 10 in a picture 9 wide is column 1 of row 1.
    picture.pixels[10] &= 0x00FFFFFF; // fully transparent
    const std::string stored = ZimgOf(picture);
    ZColorizeSettings settings;
    settings.enabled = 1;
    settings.tint = ZColor(0xC0208040);
    settings.brightness = 0.1;
    settings.contrast = 1.3;

    ZImageSource source;
    source.storedData = stored.data();
    source.storedSize = (int32_t)stored.size();
    source.fillTransparent = true;
    source.colorize = settings;

    // Repeats by hand the steps expected from the source, in the same order: load, fill, colorize.
    // Swapping the last two would colorize pixels whose colours had not been filled yet.
    ZBitmap expected;
    expected.LoadZIMG(stored.data(), (int64_t)stored.size());
    expected.FillTransparentColors();
    expected.Colorize(settings);
    // Makes sure the settings really change the picture; otherwise a source that skipped both
    // steps would pass the comparison below.
    ASSERT_NE(FirstDifference(BitmapColours(expected), picture.pixels), -1);
    EXPECT_EQ(FirstDifference(BitmapColours(source.GetBitmap()), BitmapColours(expected)), -1);
}

// Each kind of source has its own message, and only the first GetBitmap throws. After that the
// source counts as tried and returns its bitmap without an error, so a caller that ignores the
// first exception goes on with an empty image.
TEST(ImageSource, AFailedLoadThrowsOnceWithItsMessage) {
    TempFolder tmp;
    std::string damaged = ZimgOf(MakeTestPicture(20, 20, false));
    // The cut comes before data() and size() are taken, so the source is given a consistent but
    // incomplete image.
    damaged.resize(damaged.size() / 2);

    ZImageSource fromData;
    fromData.storedData = damaged.data();
    fromData.storedSize = (int32_t)damaged.size();
    EXPECT_EQ(CatchZException([&] { fromData.GetBitmap(); }).GetMessage().ToStdString(),
              "Error loading image from a data storage.");
    fromData.GetBitmap(); // no second try, no second message

    ZImageSource fromFile;
    const std::string missing = tmp.Sub("missing.zimg");
    fromFile.path = ZString::FromUTF8(missing);
    EXPECT_EQ(CatchZException([&] { fromFile.GetBitmap(); }).GetMessage().ToStdString(),
              "Error loading image " + missing + ".");
    EXPECT_TRUE(fromFile.GetBitmap().IsEmpty());

    // A fresh source is needed because fromFile has already thrown its one exception and would now
    // hand the copy an empty bitmap quietly. The copy replaces the inner message, so the path of
    // the missing file does not appear in it.
    ZImageSource failing;
    failing.path = fromFile.path;
    ZImageSource copy;
    copy.copyOf = &failing;
    ZException e = CatchZException([&] { copy.GetBitmap(); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Error loading image from a copy.");
    EXPECT_EQ(e.GetCode(), 0);
}
