/*
 * Checks the decoding of TGA images into ZBitmap, with files written by an image converter and
 * with byte strings put together here. For the latter, TgaHeader turns a TgaFields into the
 * header, the test appends ID bytes, colour map and pixels, and LoadTgaBytes decodes the result
 * from memory. Colours are compared as 32-bit values, so paletted and true colour bitmaps can
 * share one expected list. Asking for true colour expands a colour-mapped image, while otherwise
 * it keeps its palette. The later tests cover packets that run too far, errors, size limits,
 * compressed resources and damaged data.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "tests/graphics/ImageFileTestUtil.h"
#include "tests/graphics/ImageToolTestUtil.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

using testsupport::CatchZException;
using testsupport::TempFolder;

namespace {

// The defaults describe an uncompressed 24-bit image without a colour map, stored top row first
// (0x20). Width and height start at zero, so a test has to set them.
struct TgaFields {
    int idLength = 0;
    int mapType = 0;
    int imageType = 2;
    int mapLength = 0;
    int mapEntrySize = 0;
    int width = 0;
    int height = 0;
    int depth = 24;
    int descriptor = 0x20;
};

// Builds the 18 header bytes. Sizes take two bytes, low byte first: a map length of 300 is written
// as 0x2C, 0x01. The first map index and the image origin stay zero.
std::string TgaHeader(const TgaFields& f) {
    const int h[18] = {f.idLength,
                       f.mapType,
                       f.imageType,
                       0,
                       0,
                       f.mapLength & 0xFF,
                       f.mapLength >> 8,
                       f.mapEntrySize,
                       0,
                       0,
                       0,
                       0,
                       f.width & 0xFF,
                       f.width >> 8,
                       f.height & 0xFF,
                       f.height >> 8,
                       f.depth,
                       f.descriptor};
    std::string s;
    for (int b : h)
        s.push_back((char)b);
    return s;
}

// Taking int lets callers write values above 127 in braces, which a list of signed char would
// reject as narrowing.
std::string TgaBytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back((char)v);
    return s;
}

// A ZException from the decoder passes straight through, which TgaError and the damage test rely
// on.
ZBitmap LoadTgaBytes(const std::string& bytes, bool trueColor) {
    ZMemoryStream memory;
    memory.Attach(bytes.data(), (int64_t)bytes.size());
    ZBitmap b;
    b.LoadTGA(memory, trueColor);
    return b;
}

ZException TgaError(const std::string& bytes, bool trueColor) {
    return CatchZException([&] { LoadTgaBytes(bytes, trueColor); });
}

// Arguments follow the byte order of the file, while alpha ends up in the top byte: (1, 2, 3, 4)
// gives 0x04030201. The casts come before the shifts, so an alpha of 128 or more does not overflow
// a signed int.
constexpr uint32_t TgaPixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

// The colour map of the hand-made colour-mapped images: entry i is
// (i, 2i, 3i) in B, G, R order, 24 bits.
std::string Map24(int entries) {
    // Indices up to 85 keep 3i within one byte. Entry 5 is 5, 10, 15, the colour that the packet
    // test looks for.
    std::string s;
    for (int i = 0; i < entries; ++i)
        s += TgaBytes({i, 2 * i, 3 * i});
    return s;
}

} // namespace

TEST(TgaReader, FilesOfEveryTypeMatchTheirPixels) {
    TempFolder tmp;
    const TestPicture opaque = MakeTestPicture(21, 11, false);
    const TestPicture translucent = MakeTestPicture(21, 11, true);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool alpha;
        int type;
    };
    const Case cases[] = {
        {"type 2, 24 bits", {"-type", "TrueColor"}, false, 2},
        {"type 2, 32 bits", {"-type", "TrueColorAlpha"}, true, 2},
        {"type 10, 24 bits", {"-type", "TrueColor", "-compress", "RLE"}, false, 10},
        {"type 10, 32 bits", {"-type", "TrueColorAlpha", "-compress", "RLE"}, true, 10},
        {"type 1", {"-type", "Palette"}, false, 1},
        {"type 9", {"-type", "Palette", "-compress", "RLE"}, false, 9},
        {"type 3", {"-type", "Grayscale"}, false, 3},
        {"type 11", {"-type", "Grayscale", "-compress", "RLE"}, false, 11},
    };
    for (const Case& c : cases) {
        for (const char* orient : {"BottomLeft", "TopLeft"}) {
            // convert writes the rows as they are and only marks the
            // orientation: a bottom-up file needs them flipped first.
            std::vector<std::string> options = c.options;
            if (orient[0] == 'B') options.push_back("-flip");
            options.insert(options.end(), {"-orient", orient});
            const std::string path = tmp.Sub("image.tga");
            ASSERT_TRUE(ConvertPicture(tmp, c.alpha ? translucent : opaque, c.alpha, options, path));
            const std::string bytes = testsupport::ReadFileBytes(path);
            // Confirms that the converter really wrote the requested type; otherwise a case could
            // pass while testing a different encoding.
            ASSERT_EQ(bytes[2], (char)c.type) << c.name;
            // Bit 0x20 of the descriptor is set when the top row comes first.
            ASSERT_EQ((bytes[17] & 0x20) != 0, orient[0] == 'T') << c.name;
            // Grey pictures are compared with what convert itself reads back.
            const std::vector<uint32_t> expected = c.type == 3 || c.type == 11
                                                       ? ConvertToPixels(tmp, path)
                                                       : (c.alpha ? translucent : opaque).pixels;
            // Both modes must give the same colours; they differ in whether types 1 and 9 keep a
            // palette.
            for (bool trueColor : {false, true}) {
                ZBitmap b;
                b.LoadTGAFile(ZString::FromUTF8(path), trueColor);
                EXPECT_EQ(b.IsPaletted(), !trueColor && (c.type == 1 || c.type == 9)) << c.name;
                ASSERT_EQ(b.GetSize(), (ZSize{21, 11})) << c.name;
                EXPECT_EQ(FirstDifference(BitmapColours(b), expected), -1) << c.name << " " << orient;
                // The right edge is inclusive, so a width of 21 ends at 20.
                EXPECT_EQ(b.GetClipRect().right, 20);
            }
        }
    }
}

TEST(TgaReader, SixteenBitPixelsAndOtherDepths) {
    TgaFields f;
    f.width = 3;
    f.height = 1;
    f.depth = 16;
    // 0x7FFF: all five-bit channels full, attribute clear; 0x8421: one step
    // of each channel with the attribute bit; 0x001F: blue only.
    ZBitmap b = LoadTgaBytes(TgaHeader(f) + TgaBytes({0xFF, 0x7F, 0x21, 0x84, 0x1F, 0x00}), true);
    EXPECT_EQ(BitmapColours(b), (std::vector<uint32_t>{TgaPixel(248, 248, 248, 0), TgaPixel(8, 8, 8, 128),
                                                       TgaPixel(248, 0, 0, 0)}));

    // Grey, eight bits.
    f.depth = 8;
    // The image type is still 2 here, so it is the depth of 8 that selects grey. The value is
    // copied to all three colours and alpha is 255.
    b = LoadTgaBytes(TgaHeader(f) + TgaBytes({0, 77, 255}), false);
    EXPECT_EQ(BitmapColours(b),
              (std::vector<uint32_t>{TgaPixel(0, 0, 0, 255), TgaPixel(77, 77, 77, 255), 0xFFFFFFFFu}));

    // Depths without an encoding keep the white of a new bitmap.
    f.depth = 15;
    // The load succeeds without an exception, although none of the six bytes reaches the bitmap.
    b = LoadTgaBytes(TgaHeader(f) + TgaBytes({1, 2, 3, 4, 5, 6}), false);
    EXPECT_EQ(BitmapColours(b), (std::vector<uint32_t>(3, 0xFFFFFFFFu)));
}

TEST(TgaReader, ColourMapsIdBytesAndPacketsAcrossRows) {
    // Eight ID bytes, a 32-bit colour map of 3 entries, then packets that run
    // across the end of the first row: a run of 3 of index 2, raw 1, 0, 1.
    TgaFields f;
    f.idLength = 8;
    f.mapType = 1;
    f.imageType = 9;
    f.mapLength = 3;
    f.mapEntrySize = 32;
    f.width = 3;
    f.height = 2;
    f.depth = 8;
    const std::string map = TgaBytes({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    // The top bit of a packet header marks a run, and the low seven bits hold the count minus one.
    // So 0x82, 2 repeats index 2 three times and fills the first row, and 0x02 announces three raw
    // indices for the second. The ID text has to be skipped, or its letters would be taken for map
    // entries.
    const std::string bytes = TgaHeader(f) + "identity" + map + TgaBytes({0x82, 2, 0x02, 1, 0, 1});
    const std::vector<uint32_t> expected = {TgaPixel(90, 100, 110, 120), TgaPixel(90, 100, 110, 120),
                                            TgaPixel(90, 100, 110, 120), TgaPixel(50, 60, 70, 80),
                                            TgaPixel(10, 20, 30, 40),    TgaPixel(50, 60, 70, 80)};
    for (bool trueColor : {false, true}) {
        ZBitmap b = LoadTgaBytes(bytes, trueColor);
        EXPECT_EQ(b.IsPaletted(), !trueColor);
        EXPECT_EQ(BitmapColours(b), expected) << trueColor;
    }
    // Entries past the map are opaque white.
    ZBitmap b = LoadTgaBytes(bytes, false);
    EXPECT_EQ(b.GetPalette()[3].value, 0xFFFFFFFFu);
}

TEST(TgaReader, PacketsThatRunPastTheLastPixelStopThere) {
    TgaFields f;
    f.width = 2;
    f.height = 2;
    struct Case {
        const char* name;
        int mapType, imageType, depth;
        std::string body;
        std::vector<uint32_t> expected;
    };
    const uint32_t grey9 = TgaPixel(9, 9, 9, 255);
    const uint32_t mapped = TgaPixel(5, 10, 15, 255);
    // A 2 x 2 image has four pixels, while 0xFF and 0x7F announce 128. The raw cases supply just
    // four pixels, so reading as well as writing must stop at the end, or the load would fail with
    // a short read. In the third case one raw pixel comes first and the run fills the remaining
    // three.
    const Case cases[] = {
        {"run of 128 grey", 0, 11, 8, TgaBytes({0xFF, 9}), {grey9, grey9, grey9, grey9}},
        {"raw of 128 grey, 4 given", 0, 11, 8, TgaBytes({0x7F, 9, 9, 9, 9}), {grey9, grey9, grey9, grey9}},
        {"run past the end after a raw packet",
         0,
         10,
         32,
         TgaBytes({0x00, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8}),
         {TgaPixel(1, 2, 3, 4), TgaPixel(5, 6, 7, 8), TgaPixel(5, 6, 7, 8), TgaPixel(5, 6, 7, 8)}},
        {"mapped run of 128", 1, 9, 8, Map24(6) + TgaBytes({0xFF, 5}), {mapped, mapped, mapped, mapped}},
        {"mapped raw of 128, 4 given",
         1,
         9,
         8,
         Map24(6) + TgaBytes({0x7F, 5, 5, 5, 5}),
         {mapped, mapped, mapped, mapped}},
    };
    for (const Case& c : cases) {
        f.mapType = c.mapType;
        f.imageType = c.imageType;
        f.depth = c.depth;
        // The same fields serve every case, so the map values go back to zero when a case has no
        // map. Six entries make index 5 the last valid one.
        f.mapLength = c.mapType ? 6 : 0;
        f.mapEntrySize = c.mapType ? 24 : 0;
        for (bool trueColor : {false, true})
            EXPECT_EQ(BitmapColours(LoadTgaBytes(TgaHeader(f) + c.body, trueColor)), c.expected) << c.name;
    }
}

TEST(TgaReader, EachFailureHasItsMessageAndCode) {
    TgaFields f;
    f.width = 4;
    f.height = 2;
    // Works on a copy of the shared fields, so one case cannot change the header of the next. Map
    // and pixels are appended by the case itself.
    auto mapped = [&](int imageType, int length, int entrySize) {
        TgaFields m = f;
        m.mapType = 1;
        m.imageType = imageType;
        m.mapLength = length;
        m.mapEntrySize = entrySize;
        m.depth = 8;
        return TgaHeader(m);
    };
    auto plain = [&](int imageType, int depth) {
        TgaFields m = f;
        m.imageType = imageType;
        m.depth = depth;
        return TgaHeader(m);
    };
    // The "corrupt" text goes with code 0 and the other three with code 256.
    const std::string noHeader = "Invalid file contents. No TGA header present.";
    const std::string badHeader = "Invalid file contents. Invalid TGA header.";
    const std::string corrupt = "TGA image file is corrupt.";
    const std::string shortRead = "Could not read the required data from stream.";
    struct Case {
        const char* name;
        std::string bytes;
        bool trueColor;
        std::string message;
        int code;
    };
    // The image has 4 x 2 = 8 pixels, so 31, 23 and 15 bytes are each one short at 32, 24 and 16
    // bits. The header 0x83 covers four pixels and leaves the next packet header missing; 0x05
    // asks for six indices and gets two. For that raw packet the message and code depend on the
    // true colour flag. The appended literals hold no zero byte, which would end them early.
    const Case cases[] = {
        {"empty", "", false, noHeader, 256},
        {"17 header bytes", TgaHeader(f).substr(0, 17), false, noHeader, 256},
        {"300 map entries", mapped(1, 300, 24), false, badHeader, 256},
        {"16-bit map entries", mapped(1, 4, 16), false, badHeader, 256},
        {"25-bit map entries", mapped(1, 4, 25), true, badHeader, 256},
        {"31-bit map entries", mapped(1, 4, 31), false, badHeader, 256},
        {"48-bit map entries", mapped(1, 4, 48), false, badHeader, 256},
        {"map cut short", mapped(1, 4, 24) + Map24(3), false, shortRead, 256},
        {"mapped indices cut short", mapped(1, 4, 24) + Map24(4) + "\1\2\3", false, corrupt, 0},
        {"mapped indices cut short, true colour", mapped(1, 4, 24) + Map24(4) + "\1\2\3", true, corrupt, 0},
        {"mapped raw packet cut short", mapped(9, 4, 24) + Map24(4) + "\x05\1\2", false, corrupt, 0},
        {"mapped raw packet cut short, true colour", mapped(9, 4, 24) + Map24(4) + "\x05\1\2", true,
         shortRead, 256},
        {"mapped packet header missing", mapped(9, 4, 24) + Map24(4) + "\x83\1", false, shortRead, 256},
        {"32-bit pixels cut short", plain(2, 32) + std::string(31, 'x'), false, corrupt, 0},
        {"24-bit pixels cut short", plain(2, 24) + std::string(23, 'x'), false, shortRead, 256},
        {"16-bit pixels cut short", plain(2, 16) + std::string(15, 'x'), false, shortRead, 256},
        {"run value cut short", plain(10, 32) + "\x87\1\2", false, shortRead, 256},
        {"raw packet cut short", plain(10, 24) + "\x07\1\2\3", false, shortRead, 256},
    };
    for (const Case& c : cases) {
        ZException e = TgaError(c.bytes, c.trueColor);
        EXPECT_EQ(e.GetMessage().ToStdString(), c.message) << c.name;
        EXPECT_EQ(e.GetCode(), c.code) << c.name;
    }
}

TEST(TgaReader, EmptyAndHugeImages) {
    TgaFields f;
    f.width = 0;
    f.height = 5;
    // Starting with a 4 x 4 bitmap proves that a zero-width image clears what was there, rather
    // than leaving the bitmap untouched.
    ZBitmap b(ZSize{4, 4});
    ZMemoryStream memory;
    const std::string empty = TgaHeader(f);
    memory.Attach(empty.data(), (int64_t)empty.size());
    b.LoadTGA(memory, false);
    EXPECT_TRUE(b.IsEmpty());

    // 65535 x 65535 is beyond the bitmap limit: refused before anything is
    // allocated or read.
    f.width = f.height = 65535;
    // Just the header is supplied, so a reader that went for the pixels before checking the size
    // would report a short read instead.
    ZException e = TgaError(TgaHeader(f), false);
    EXPECT_EQ(e.GetMessage().ToStdString(), "The bitmap size is too large.");
    // The same refusal is expected when the header announces a colour map. Its single entry is
    // supplied in full, so a short map cannot be what stops the load.
    f.mapType = 1;
    f.mapLength = 1;
    f.mapEntrySize = 24;
    e = TgaError(TgaHeader(f) + Map24(1), false);
    EXPECT_EQ(e.GetMessage().ToStdString(), "The bitmap size is too large.");
}

TEST(TgaReader, ReadsFromACompressedResource) {
    TgaFields f;
    f.idLength = 3;
    f.width = 2;
    f.height = 2;
    f.descriptor = 0; // bottom-up
    // Three ID bytes, then two rows of two 24-bit pixels. With a descriptor of 0 the first stored
    // row, 1 to 6, is the bottom one, so the expected list starts with 7, 8, 9.
    const std::string raw = TgaHeader(f) + "abc" + TgaBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const std::string packed = ZlibCompress(raw);
    ZResource resource;
    resource.memory.Attach(packed.data(), (int64_t)packed.size());
    // Tells the loader that the bytes are a zlib stream to be inflated before the TGA header can
    // be read.
    resource.compressed = true;
    ZBitmap b;
    b.LoadTGAResource(resource, true);
    EXPECT_EQ(BitmapColours(b), (std::vector<uint32_t>{TgaPixel(7, 8, 9, 255), TgaPixel(10, 11, 12, 255),
                                                       TgaPixel(1, 2, 3, 255), TgaPixel(4, 5, 6, 255)}));
}

TEST(TgaReader, DamagedFilesFailOrReadWithinTheBitmap) {
    TempFolder tmp;
    for (const char* type : {"TrueColorAlpha", "Palette"}) {
        const std::string path = tmp.Sub("image.tga");
        ASSERT_TRUE(ConvertPicture(tmp, MakeTestPicture(19, 9, true), true,
                                   {"-type", type, "-compress", "RLE"}, path));
        const std::string good = testsupport::ReadFileBytes(path);
        // Changes one byte per pass and visits every position, so header, colour map, packet
        // headers and pixel data are all hit in turn.
        for (size_t at = 0; at < good.size(); ++at) {
            std::string bytes = good;
            // XOR with a nonzero value guarantees that the byte differs from the original,
            // whatever it was.
            bytes[at] = (char)(bytes[at] ^ 0x96);
            for (bool trueColor : {false, true}) {
                // Damage may still decode to some picture, so both outcomes pass. If the load
                // throws, it must be a ZException with a message; any other exception type fails
                // the test.
                try {
                    LoadTgaBytes(bytes, trueColor);
                } catch (const ZException& e) {
                    EXPECT_FALSE(e.GetMessage().IsEmpty());
                }
            }
        }
        // Cuts the file at every fifth length, starting with zero bytes, so the end can fall
        // inside the header as well as inside later data.
        for (size_t cut = 0; cut < good.size(); cut += 5) {
            try {
                LoadTgaBytes(good.substr(0, cut), false);
            } catch (const ZException& e) {
                EXPECT_FALSE(e.GetMessage().IsEmpty());
            }
        }
    }
}
