/*
 * Exercises the GIF reading of ZBitmap from encoded bytes to decoded pixels. The input comes from
 * three places: ConvertPicture run with options, giflib's encoder where the exact indices and
 * colour maps matter, and hand-written records for broken files. LoadGifBytes feeds such bytes
 * through a ZMemoryStream into LoadGIF, and the tests compare size, indices, palette or colours
 * with values known beforehand. Failures surface as a ZException, whose message GifError hands
 * back as text.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>

#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"
#include "tests/graphics/ImageToolTestUtil.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

using testsupport::CatchZException;
using testsupport::TempFolder;

namespace {

// The file name is fixed, so a second call with the same folder overwrites the first image. The
// returned string already holds the earlier bytes, so keep the string and not the path.
std::string MakeGif(const TempFolder& tmp, const TestPicture& p, const std::vector<std::string>& options) {
    const std::string path = tmp.Sub("image.gif");
    EXPECT_TRUE(ConvertPicture(tmp, p, false, options, path));
    return testsupport::ReadFileBytes(path);
}

ZBitmap LoadGifBytes(const std::string& bytes) {
    ZMemoryStream memory;
    memory.Attach(bytes.data(), (int64_t)bytes.size());
    ZBitmap b;
    b.LoadGIF(memory);
    return b;
}

std::string GifError(const std::string& bytes) {
    return CatchZException([&] { LoadGifBytes(bytes); }).GetMessage().ToStdString();
}

// Write callback for giflib: UserData is the pointer given to EGifOpen, here the output string.
// giflib takes a return value other than count as a failed write, so the full count has to be
// returned.
int AppendToString(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<std::string*>(gif->UserData)->append((const char*)bytes, (size_t)count);
    return count;
}

// A GIF written by giflib with only a local colour map, whose indices are
// (x + y) mod 4.
std::string GifWithoutScreenColourMap(int width, int height) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToString, &error);
    GifColorType colours[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    // GifMakeMapObject accepts only power-of-two sizes, such as the 4 here. EGifPutImageDesc
    // stores a copy of its own, which is why this object is freed separately at the end.
    ColorMapObject* local = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, width, height, 8, 0, nullptr);
    EGifPutImageDesc(gif, 0, 0, width, height, false, local);
    std::vector<GifPixelType> row((size_t)width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[(size_t)x] = (GifPixelType)((x + y) % 4);
        EGifPutLine(gif, row.data(), width);
    }
    // Closing writes the trailer byte through the callback, so the string is a complete GIF only
    // after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(local);
    return out;
}

// A GIF written by giflib with a screen colour map and the index
// (3x + 5y) mod 256 at (x, y), its rows stored interlaced when asked: rows
// 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then 1, 3, 5, ...
std::string GifOfIndices(int width, int height, bool interlaced) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendToString, &error);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{(GifByteType)i, (GifByteType)(255 - i), (GifByteType)(i / 2)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    std::vector<int> order;
    // giflib sets the interlace flag but does not reorder rows, so they have to be put in stored
    // order here. For height 5 the passes give 0, then 4, then 2, then 1 and 3.
    if (interlaced) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
    }
    std::vector<GifPixelType> row((size_t)width);
    for (int y : order) {
        for (int x = 0; x < width; ++x)
            row[(size_t)x] = (GifPixelType)((3 * x + 5 * y) % 256);
        EGifPutLine(gif, row.data(), width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// "GIF89a", a logical screen of 2 x 2 without a colour map, then `rest`.
std::string ScreenOnly(const std::string& rest) {
    // The explicit length 13 is needed because the literal contains zero bytes, at which a plain
    // conversion to std::string would stop. Callers whose `rest` holds zero bytes must pass a
    // length too.
    return std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00", 13) + rest;
}

} // namespace

TEST(GifReader, PlainAndInterlacedImagesMatchTheirPixels) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(23, 19, false);
    for (const char* interlace : {"None", "GIF"}) {
        ZBitmap b = LoadGifBytes(MakeGif(tmp, picture, {"-interlace", interlace}));
        ASSERT_TRUE(b.IsPaletted()) << interlace;
        ASSERT_EQ(b.GetSize(), (ZSize{23, 19})) << interlace;
        EXPECT_EQ(FirstDifference(BitmapColours(b), picture.pixels), -1) << interlace;
    }
}

// Heights 1 to 17 cover passes that hold no row (height 1 has only row 0, height 2 lacks the
// second and third passes) as well as up to three rows in the first pass. Row y starts with index
// 5y, at most 80, so no two rows are alike and a misplaced one shows up.
TEST(GifReader, InterlacePassesPutEveryRowInPlaceAtEveryHeight) {
    for (int height = 1; height <= 17; ++height) {
        for (bool interlaced : {false, true}) {
            ZBitmap b = LoadGifBytes(GifOfIndices(3, height, interlaced));
            ASSERT_EQ(b.GetSize(), (ZSize{3, height}));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < 3; ++x)
                    ASSERT_EQ(b.GetIndices()[y * 3 + x], (3 * x + 5 * y) % 256)
                        << height << " " << x << "," << y;
            // Entry 7 was written as red 7, green 255 - 7 = 248 and blue 7 / 2 = 3, and is
            // expected back with full alpha.
            EXPECT_EQ(b.GetPalette()[7].value, 0xFF07F803u);
        }
    }
}

TEST(GifReader, GraphicsControlExtensionAndTransparencyAreIgnored) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(9, 7, false);
    const uint32_t transparent = picture.At(0, 0);
    char colour[32];
    std::snprintf(colour, sizeof colour, "rgb(%u,%u,%u)", (transparent >> 16) & 0xFF,
                  (transparent >> 8) & 0xFF, transparent & 0xFF);
    const std::string bytes = MakeGif(tmp, picture, {"-transparent", colour});
    ASSERT_EQ(bytes.substr(0, 6), "GIF89a");
    // These bytes open a graphics control extension: introducer, label and block size 4. Without
    // this check the test could pass on a file that never contained one.
    ASSERT_NE(bytes.find("\x21\xF9\x04"), std::string::npos);
    // The writer gives the transparent colour an entry of its own: that
    // entry stays opaque, every other pixel keeps its colour.
    const std::vector<uint32_t> colours = BitmapColours(LoadGifBytes(bytes));
    ASSERT_EQ(colours.size(), picture.pixels.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        if (picture.pixels[i] == transparent)
            EXPECT_EQ(colours[i] >> 24, 255u) << i;
        else
            EXPECT_EQ(colours[i], picture.pixels[i]) << i;
    }
}

// The local colour map of the image does not reach the palette: all 256 entries must be the
// web-safe ones, while the indices stay as they were stored.
TEST(GifReader, WithoutAScreenColourMapThePaletteIsWebSafe) {
    ZBitmap b = LoadGifBytes(GifWithoutScreenColourMap(5, 3));
    ASSERT_TRUE(b.IsPaletted());
    ZColor webSafe[256];
    BuildWebSafePalette(webSafe);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(b.GetPalette()[i].value, webSafe[i].value) << i;
    EXPECT_EQ(b.GetIndices()[5 + 3], 0); // (3 + 1) mod 4
    EXPECT_EQ(b.GetIndices()[2 * 5 + 4], 2);
}

TEST(GifReader, ALaterImageOfTheSameSizeBringsItsOwnPalette) {
    TempFolder tmp;
    const TestPicture first = MakeTestPicture(6, 4, false);
    TestPicture second = first;
    // Inverts green and blue and leaves alpha and red alone, so 0xFF102030 becomes 0xFF10DFCF. The
    // size is unchanged, so a palette left over from the first load would give wrong colours.
    for (uint32_t& v : second.pixels)
        v ^= 0x0000FFFF;
    ZBitmap b = LoadGifBytes(MakeGif(tmp, first, {}));
    const std::string bytes = MakeGif(tmp, second, {});
    ZMemoryStream memory;
    memory.Attach(bytes.data(), (int64_t)bytes.size());
    b.LoadGIF(memory);
    EXPECT_EQ(FirstDifference(BitmapColours(b), second.pixels), -1);
}

TEST(GifReader, EachFailureHasItsMessage) {
    TempFolder tmp;
    const std::string good = MakeGif(tmp, MakeTestPicture(31, 17, false), {});
    // The search starts at byte 109, past the 13 header bytes and 32 colour entries of 3 bytes, so
    // that a colour component equal to 0x2C is not taken for the descriptor.
    const size_t image = good.find('\x2C', 13 + 3 * 32); // the descriptor after the colour map
    ASSERT_NE(image, std::string::npos);
    struct Case {
        std::string bytes;
        const char* message;
    };
    // An image descriptor takes 10 bytes, so cutting 5 bytes in breaks the descriptor, while
    // cutting 14 bytes in leaves it whole and breaks the pixel data, which has its own message.
    // The comment block announcing 9 bytes is followed by only 2. The literals are split before
    // "abc" and "ab" because those letters are hex digits and would otherwise join the escape in
    // front of them.
    const Case cases[] = {
        {"", "Error initiating GIF input."},
        {"PNG89a and more", "Error initiating GIF input."},
        {ScreenOnly("\x3B"), "No images found in the GIF file."},
        {ScreenOnly(std::string("\x21\xFE\x03"
                                "abc\x00\x3B",
                                8)),
         "No images found in the GIF file."},
        {ScreenOnly("\x21\xFE\x09"
                    "ab"),
         "Error loading GIF image."},
        {ScreenOnly("\x07"), "Error loading GIF image."},
        {good.substr(0, image + 5), "Error loading GIF image."},
        {good.substr(0, image + 14), "Error loading GIF image data."},
        {good.substr(0, good.size() - 30), "Error loading GIF image data."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GifError(c.bytes), c.message) << c.bytes.size();
}

TEST(GifReader, DamagedFilesFailOrReadWithinTheBitmap) {
    TempFolder tmp;
    const std::string good = MakeGif(tmp, MakeTestPicture(33, 21, false), {"-interlace", "GIF"});
    // XOR with a nonzero mask changes the byte at each even offset in turn. Both outcomes are
    // accepted, a finished load or a ZException with a message; another exception type would
    // escape and fail the test.
    for (size_t at = 0; at < good.size(); at += 2) {
        std::string bytes = good;
        bytes[at] = (char)(bytes[at] ^ 0xA5);
        try {
            LoadGifBytes(bytes);
        } catch (const ZException& e) {
            EXPECT_FALSE(e.GetMessage().IsEmpty()) << at;
        }
    }
    // 65535 x 65535 declared by the image descriptor.
    const std::string huge =
        ScreenOnly(std::string("\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x44\x01\x00\x3B", 16));
    // The logical screen is only 2 x 2, so the refusal has to come from the descriptor's size.
    // 65535 x 65535 is 4,294,836,225 pixels, beyond a signed 32-bit count.
    EXPECT_EQ(GifError(huge), "The bitmap size is too large.");
}

TEST(GifReader, ReadsAFile) {
    TempFolder tmp;
    const TestPicture picture = MakeTestPicture(4, 4, false);
    const std::string path = tmp.WriteFile("x.gif", MakeGif(tmp, picture, {}));
    ZBitmap b;
    b.LoadGIFFile(ZString::FromUTF8(path));
    EXPECT_EQ(FirstDifference(BitmapColours(b), picture.pixels), -1);
    CatchZException([&] { b.LoadGIFFile(ZString::FromUTF8(tmp.Sub("missing.gif"))); });
}
