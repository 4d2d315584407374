/*
 * Checks what ZBitmap makes of PNG, JPEG and ZIMG data, and how it decodes rows stored as
 * differences. The tests build images from chosen sample bytes, hand them to a loader as a file, a
 * stream or a pointer with a length, and compare pixels, indices or palette entries with values
 * worked out by hand. Expected colours mostly go through Bgra, because a PNG row stores red first
 * while a pixel value holds blue in its lowest byte. Bad input goes through CatchZException, whose
 * result is compared by message or code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "graphics/ZBitmap.h"
#include "io/ZMemoryStream.h"
#include "tests/graphics/ImageFileTestUtil.h"
#include "tests/support/CatchException.h"
#include "tests/support/TempFolder.h"

using testsupport::CatchZException;
using testsupport::TempFolder;

namespace {

// Alpha goes in the top byte, then red, green and blue, so Bgra(30, 20, 10, 255) is 0xFF0A141E.
// The casts come before the shifts because a uint8_t would be promoted to int, where 255 << 24
// does not fit.
constexpr uint32_t Bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

std::vector<png_byte> Row(std::initializer_list<int> bytes) {
    std::vector<png_byte> r;
    for (int b : bytes)
        r.push_back((png_byte)b);
    return r;
}

// Writes the layout to image.png and loads it back. The name is fixed, so a second call with the
// same folder replaces the first file, and a bitmap returned earlier must hold its own pixels by
// then.
ZBitmap LoadPngLayout(const TempFolder& tmp, const PngLayout& layout) {
    const std::string path = tmp.Sub("image.png");
    WritePngFile(path, layout);
    ZBitmap b;
    b.LoadPNGFile(ZString::FromUTF8(path));
    return b;
}

// --- PNG: 32-bit results ---

TEST(PngReader, TrueColourKindsBecomeBgraPixels) {
    TempFolder tmp;
    struct Case {
        const char* name;
        PngLayout layout;
        std::vector<uint32_t> expected;
    };
    std::vector<Case> cases;
    {
        PngLayout s = Layout(2, 1, PNG_COLOR_TYPE_RGB, 8);
        s.rows = {Row({10, 20, 30, 200, 100, 0})};
        cases.push_back({"rgb is opaque", s, {Bgra(30, 20, 10, 255), Bgra(0, 100, 200, 255)}});
    }
    {
        PngLayout s = Layout(2, 1, PNG_COLOR_TYPE_RGB, 8);
        s.greyOrRgbTransparency = true; // colour (0, 0, 0) marked transparent: not applied
        s.rows = {Row({0, 0, 0, 1, 2, 3})};
        cases.push_back({"rgb transparency ignored", s, {Bgra(0, 0, 0, 255), Bgra(3, 2, 1, 255)}});
    }
    {
        PngLayout s = Layout(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8);
        s.rows = {Row({1, 2, 3, 4, 250, 251, 252, 0})};
        cases.push_back({"rgba keeps alpha", s, {Bgra(3, 2, 1, 4), Bgra(252, 251, 250, 0)}});
    }
    {
        // Samples b * 257 scale to exactly b.
        PngLayout s = Layout(1, 2, PNG_COLOR_TYPE_RGB, 16);
        // Two bytes a sample, high byte first: 0x12, 0x12 is 4626 = 18 * 257 and scales to 18. The
        // width is 1, so the second Row is the pixel below the first.
        s.rows = {Row({0x12, 0x12, 0x34, 0x34, 0xFF, 0xFF}), Row({0, 0, 0x80, 0x80, 0x01, 0x01})};
        cases.push_back({"16-bit rgb scaled", s, {Bgra(0xFF, 0x34, 0x12, 255), Bgra(0x01, 0x80, 0x00, 255)}});
    }
    {
        PngLayout s = Layout(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16);
        s.rows = {Row({0x40, 0x40, 0x50, 0x50, 0x60, 0x60, 0x70, 0x70})};
        cases.push_back({"16-bit rgba scaled", s, {Bgra(0x60, 0x50, 0x40, 0x70)}});
    }
    {
        PngLayout s = Layout(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
        s.rows = {Row({90, 128, 255, 7})};
        cases.push_back({"grey with alpha widened", s, {Bgra(90, 90, 90, 128), Bgra(255, 255, 255, 7)}});
    }
    for (const Case& c : cases) {
        ZBitmap b = LoadPngLayout(tmp, c.layout);
        ASSERT_FALSE(b.IsPaletted()) << c.name;
        ASSERT_EQ(b.GetWidth(), c.layout.width) << c.name;
        ASSERT_EQ(b.GetHeight(), c.layout.height) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(b.GetPixels()[i].value, c.expected[i]) << c.name << " pixel " << i;
    }
}

TEST(PngReader, InterlacedImageMatchesTheSameImageStoredPlain) {
    TempFolder tmp;
    // 13 x 11 is no multiple of the 8 x 8 block PNG interlacing works in, so blocks at the right
    // and bottom are partly filled. Red is at most 228 and green at most 230; neither wraps, so no
    // two pixels are alike and a misplaced one shows.
    PngLayout s = Layout(13, 11, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    for (int y = 0; y < s.height; ++y) {
        std::vector<png_byte> row;
        for (int x = 0; x < s.width; ++x)
            row.insert(row.end(),
                       {(png_byte)(x * 19), (png_byte)(y * 23), (png_byte)(x ^ y), (png_byte)(x + y)});
        s.rows.push_back(row);
    }
    ZBitmap plain = LoadPngLayout(tmp, s);
    s.interlaced = true;
    ZBitmap interlaced = LoadPngLayout(tmp, s);
    ASSERT_EQ(interlaced.GetSize(), plain.GetSize());
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            ASSERT_EQ(interlaced.At(x, y).value, plain.At(x, y).value) << x << "," << y;
    // Comparing two loads would miss an error common to both, so one pixel is checked against the
    // formula: red 3 * 19 = 57, green 2 * 23 = 46, blue 3 ^ 2 = 1, alpha 5.
    EXPECT_EQ(plain.At(3, 2).value, Bgra(3 ^ 2, 46, 57, 5));
}

// --- PNG: paletted results ---

TEST(PngReader, PaletteImageKeepsIndicesAndTransparencyEntries) {
    TempFolder tmp;
    PngLayout s = Layout(4, 1, PNG_COLOR_TYPE_PALETTE, 8);
    s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    s.paletteAlpha = {0, 128, 254};
    s.rows = {Row({3, 2, 1, 0})};
    ZBitmap b = LoadPngLayout(tmp, s);
    ASSERT_TRUE(b.IsPaletted());
    const ZColor* p = b.GetPalette();
    EXPECT_EQ(p[0].value, Bgra(0, 0, 255, 0));
    EXPECT_EQ(p[1].value, Bgra(0, 255, 0, 128));
    EXPECT_EQ(p[2].value, Bgra(255, 0, 0, 254));
    EXPECT_EQ(p[3].value, Bgra(30, 20, 10, 255)); // beyond the transparency chunk: opaque
    EXPECT_EQ(p[4].value, 0xFFFFFFFFu);           // beyond the palette: opaque white
    EXPECT_EQ(p[255].value, 0xFFFFFFFFu);
    EXPECT_EQ(std::vector<uint8_t>(b.GetIndices(), b.GetIndices() + 4), (std::vector<uint8_t>{3, 2, 1, 0}));
}

TEST(PngReader, PackedPaletteAndGreyRowsGiveOneIndexAPixel) {
    TempFolder tmp;
    struct Case {
        const char* name;
        PngLayout layout;
        std::vector<uint8_t> indices;
    };
    std::vector<Case> cases;
    {
        PngLayout s = Layout(5, 1, PNG_COLOR_TYPE_PALETTE, 4);
        s.palette = std::vector<png_color>(16, png_color{1, 2, 3});
        // The high nibble is the left pixel: 0x1F gives 1 and 15, 0x2E gives 2 and 14, and 0x30
        // gives 3 with its low nibble as padding, since the row has five pixels.
        s.rows = {Row({0x1F, 0x2E, 0x30})};
        cases.push_back({"4-bit palette", s, {1, 15, 2, 14, 3}});
    }
    {
        PngLayout s = Layout(3, 1, PNG_COLOR_TYPE_PALETTE, 1);
        s.palette = {{0, 0, 0}, {255, 255, 255}};
        s.rows = {Row({0xA0})};
        cases.push_back({"1-bit palette", s, {1, 0, 1}});
    }
    {
        PngLayout s = Layout(3, 1, PNG_COLOR_TYPE_GRAY, 8);
        s.rows = {Row({0, 77, 255})};
        cases.push_back({"8-bit grey", s, {0, 77, 255}});
    }
    {
        PngLayout s = Layout(3, 1, PNG_COLOR_TYPE_GRAY, 4);
        s.greyOrRgbTransparency = true; // must not widen the rows
        // Nibbles 15, 0 and 8 scale by 17 to 255, 0 and 136. Palette indices are kept as they are,
        // but grey samples are stretched to match the grey ramp checked below.
        s.rows = {Row({0xF0, 0x80})};
        cases.push_back({"4-bit grey scaled to 0..255", s, {255, 0, 136}});
    }
    {
        PngLayout s = Layout(2, 1, PNG_COLOR_TYPE_GRAY, 16);
        s.rows = {Row({0x12, 0x12, 0xFF, 0xFF})};
        cases.push_back({"16-bit grey scaled", s, {0x12, 0xFF}});
    }
    for (const Case& c : cases) {
        ZBitmap b = LoadPngLayout(tmp, c.layout);
        ASSERT_TRUE(b.IsPaletted()) << c.name;
        ASSERT_EQ(b.GetWidth(), (int32_t)c.indices.size()) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(b.GetIndices(), b.GetIndices() + c.indices.size()), c.indices)
            << c.name;
        // A grey file brings no palette of its own, so the loader has to supply one in which entry
        // i is the opaque grey i.
        if (c.layout.colorType == PNG_COLOR_TYPE_GRAY) {
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(b.GetPalette()[i].value, Bgra((uint8_t)i, (uint8_t)i, (uint8_t)i, 255)) << c.name;
        }
    }
}

TEST(PngReader, DamagedOrForeignFilesFailWithThePngMessage) {
    TempFolder tmp;
    WriteSolidPng(tmp.Sub("good.png"), 40, 40, 1, 2, 3, 4);
    const std::string good = testsupport::ReadFileBytes(tmp.Sub("good.png"));
    // The signature takes 8 bytes and the header chunk 8 of length and type, 13 of data and 4 of
    // checksum, so 30 bytes stop after the first checksum byte. The GIF text replaces six
    // signature bytes and leaves the length as it was.
    const std::string cases[] = {
        good.substr(0, good.size() / 2),        // cut short
        good.substr(0, 30),                     // inside the header chunk
        std::string("GIF89a") + good.substr(6), // wrong signature
        "",
    };
    for (const std::string& bytes : cases) {
        const std::string path = tmp.WriteFile("bad.png", bytes);
        ZBitmap b(ZSize{3, 3});
        // The failure is the exception's alone: nothing reaches stderr.
        testing::internal::CaptureStderr();
        ZException e = CatchZException([&] { b.LoadPNGFile(ZString::FromUTF8(path)); });
        // Fetching the text also ends the capture, which has to happen in every round: googletest
        // allows one stderr capture at a time.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << bytes.size();
        EXPECT_EQ(e.GetMessage().ToStdString(), "Error loading a PNG file.") << bytes.size();
        EXPECT_EQ(e.GetCode(), 0);
    }
    ZBitmap b;
    CatchZException([&] { b.LoadPNGFile(ZString::FromUTF8(tmp.Sub("missing.png"))); });
}

TEST(PngReader, ReadsFromAnyStreamAndReplacesThePreviousImage) {
    TempFolder tmp;
    WriteSolidPng(tmp.Sub("a.png"), 3, 2, 200, 100, 50, 25);
    const std::string bytes = testsupport::ReadFileBytes(tmp.Sub("a.png"));
    ZMemoryStream memory;
    memory.Attach(bytes.data(), (int64_t)bytes.size());
    // Starting at 50 x 50 makes leftovers visible: both the size and the clip rectangle have to
    // follow the new image. The clip's right edge is inclusive, so width 3 gives 2.
    ZBitmap b(ZSize{50, 50});
    b.LoadPNG(memory);
    EXPECT_EQ(b.GetSize(), (ZSize{3, 2}));
    EXPECT_EQ(b.At(2, 1).value, Bgra(50, 100, 200, 25));
    EXPECT_EQ(b.GetClipRect().right, 2);
}

// --- JPEG ---

TEST(JpegReader, DecodesColourAndGreyAsOpaquePixels) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16 * 8; ++i)
        rgb.insert(rgb.end(), {200, 40, 90});
    std::vector<uint8_t> grey(16 * 8, 120);
    struct Case {
        std::string jpeg;
        uint8_t b, g, r;
    } cases[] = {{MakeJpeg(16, 8, rgb), 90, 40, 200}, {MakeJpeg(16, 8, grey, 1), 120, 120, 120}};
    for (const Case& c : cases) {
        ZMemoryStream memory;
        memory.Attach(c.jpeg.data(), (int64_t)c.jpeg.size());
        ZBitmap b;
        b.LoadJPEG(memory);
        ASSERT_EQ(b.GetSize(), (ZSize{16, 8}));
        for (int i = 0; i < 16 * 8; ++i) {
            const ZColor p = b.GetPixels()[i];
            // JPEG is lossy, so colours may be off by up to 3; alpha is not in the file and has to
            // be exactly 255.
            ASSERT_NEAR(p.B(), c.b, 3);
            ASSERT_NEAR(p.G(), c.g, 3);
            ASSERT_NEAR(p.R(), c.r, 3);
            ASSERT_EQ(p.A(), 255);
        }
    }
}

TEST(JpegReader, EmptyStreamFailsAndCutStreamStillGivesAnImage) {
    ZMemoryStream empty;
    ZBitmap b;
    ZException e = CatchZException([&] { b.LoadJPEG(empty); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "Error loading JPEG file - Empty input file");

    // Values that change from byte to byte keep the JPEG well above 200 bytes; the cut below takes
    // 200 off its size and needs a positive rest.
    std::vector<uint8_t> rgb(32 * 32 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = (uint8_t)(i * 7);
    const std::string full = MakeJpeg(32, 32, rgb);
    ZMemoryStream cut;
    cut.Attach(full.data(), (int64_t)full.size() - 200);
    b.LoadJPEG(cut);
    EXPECT_EQ(b.GetSize(), (ZSize{32, 32}));

    const std::string junk = "not a jpeg at all";
    ZMemoryStream foreign;
    foreign.Attach(junk.data(), (int64_t)junk.size());
    e = CatchZException([&] { b.LoadJPEG(foreign); });
    EXPECT_EQ(e.GetMessage().ToStdString().rfind("Error loading JPEG file - ", 0), 0u);
}

// --- ZIMG ---

std::string Bytes(std::initializer_list<uint32_t> pixels) {
    // Low byte first, whatever the machine: 0x11223344 becomes 44 33 22 11, that is blue, green,
    // red, alpha.
    std::string s;
    for (uint32_t v : pixels)
        for (int i = 0; i < 4; ++i)
            s.push_back((char)(uint8_t)(v >> (8 * i)));
    return s;
}

TEST(ZimgReader, TypeZeroReadsRawPixelsFromTheTopRow) {
    const std::string image = MakeZimg0(2, 2, Bytes({0x11223344, 0x55667788, 0x99AABBCC, 0x00FF0080}));
    ZBitmap fromPointer;
    fromPointer.LoadZIMG(image.data(), (int64_t)image.size());
    EXPECT_EQ(fromPointer.GetSize(), (ZSize{2, 2}));
    // At takes x before y: the second stored pixel is at (1, 0) and the third at (0, 1).
    EXPECT_EQ(fromPointer.At(1, 0).value, 0x55667788u);
    EXPECT_EQ(fromPointer.At(0, 1).value, 0x99AABBCCu);
    EXPECT_EQ(fromPointer.At(1, 1).value, 0x00FF0080u);

    TempFolder tmp;
    ZBitmap fromFile;
    fromFile.LoadZIMGFile(ZString::FromUTF8(tmp.WriteFile("a.zimg", image)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fromFile.GetPixels()[i].value, fromPointer.GetPixels()[i].value);
}

TEST(ZimgReader, ReadsTheFirstOfTwoImagesInOneStream) {
    // Two images one after the other in one stream, as a resource pack stores them.
    const std::string a = MakeZimg0(1, 1, Bytes({0x01020304}));
    const std::string both = a + MakeZimg0(1, 1, Bytes({0x0A0B0C0D}));
    ZMemoryStream memory;
    memory.Attach(both.data(), (int64_t)both.size());
    ZBitmap b;
    // The second image's bytes are still in the stream behind the first body, so leftover input
    // must not count as an error.
    b.LoadZIMG(memory);
    EXPECT_EQ(b.At(0, 0).value, 0x01020304u);
}

TEST(ZimgReader, HeaderChecksComeBeforeTheType) {
    // The rows pin down the order of the checks. Width 262145 comes with type 9, which is unknown
    // too, yet the size error has to win. A 2 x 2 body needs 16 bytes, so one inflating to 15 runs
    // out by one. In the damaged body a valid two-byte zlib header is followed by 0xFF, whose low
    // bits name a reserved block type. Width 0 needs no body, so the header alone loads.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message; // null: no failure
        int32_t code;
    } cases[] = {
        {"bad magic", ZimgHeader(1, 1, 0, 0, 0, 0, "ZIMH"), "ZIMG file is corrupt.", 0},
        {"width above limit", ZimgHeader(262145, 1, 9, 0), "ZIMG file is corrupt.", 0},
        {"negative height", ZimgHeader(1, -1, 0, 0), "ZIMG file is corrupt.", 0},
        {"unknown type", ZimgHeader(1, 1, 3, 0), "Unknown ZIMG file type. Please update the software.", 0},
        {"short header", ZimgHeader(1, 1, 0, 0).substr(0, 35),
         "Could not read the required data from stream.", 256},
        {"body inflates short", ZimgHeader(2, 2, 0, 0) + ZlibCompress(std::string(15, 'x')),
         "Could not read the required data from stream.", 256},
        {"body damaged", ZimgHeader(2, 2, 0, 0) + std::string("\x78\x9c\xff\xff\xff\xff\xff\xff", 8),
         "Source compressed stream has invalid content.", 256},
        {"body cut short",
         ZimgHeader(2, 2, 0, 0) +
             ZlibCompress(Bytes({0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF})).substr(0, 10),
         "Source compressed stream has invalid content.", 0},
        {"negative stream length", ZimgHeader(1, 1, 2, -5, 10), "ZIMG file is corrupt.", 0},
        {"zero width reads nothing", ZimgHeader(0, 5, 0, 0), nullptr, 0},
    };
    for (const Case& c : cases) {
        ZBitmap b;
        if (!c.message) {
            b.LoadZIMG(c.bytes.data(), (int64_t)c.bytes.size());
            EXPECT_TRUE(b.IsEmpty()) << c.name;
            continue;
        }
        ZException e = CatchZException([&] { b.LoadZIMG(c.bytes.data(), (int64_t)c.bytes.size()); });
        EXPECT_EQ(e.GetMessage().ToStdString(), c.message) << c.name;
        // The code tells apart what the message cannot: a damaged body and one cut short share
        // their text but give 256 and 0.
        EXPECT_EQ(e.GetCode(), c.code) << c.name;
    }
}

TEST(ZimgReader, LargestSidePassesTheHeaderCheck) {
    // The largest side allowed, one below the 262145 refused above. The body is 262144 * 4 =
    // 1048576 bytes, and the last pixel shows that it was read to its end.
    const std::string image = MakeZimg0(262144, 1, std::string(262144 * 4, '\x7f'));
    ZBitmap b;
    b.LoadZIMG(image.data(), (int64_t)image.size());
    EXPECT_EQ(b.GetSize(), (ZSize{262144, 1}));
    EXPECT_EQ(b.At(262143, 0).value, 0x7F7F7F7Fu);
}

TEST(ZimgReader, JpegTypesGiveOpaqueOrDifferenceCodedAlpha) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 4 * 6; ++i)
        rgb.insert(rgb.end(), {0, 0, 250});
    const std::string jpeg = MakeJpeg(4, 6, rgb);

    ZBitmap opaque;
    // The field that holds the JPEG's length for type 2 is 0 here, so a type 1 image has to load
    // without it.
    const std::string type1 = ZimgHeader(4, 6, 1, 0) + jpeg;
    opaque.LoadZIMG(type1.data(), (int64_t)type1.size());
    ASSERT_EQ(opaque.GetSize(), (ZSize{4, 6}));
    EXPECT_EQ(opaque.At(3, 5).A(), 255);
    EXPECT_NEAR(opaque.At(3, 5).B(), 250, 3);

    // Alpha a(x, y) = 10 * y + x; rows from 2 on stored against row y mod 2.
    std::string alpha, stored;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) {
            alpha.push_back((char)(10 * y + x));
            // The difference is moved up by 128: at x = 1, y = 3 the alpha is 31 and the base 11,
            // so 148 is stored, and decoding gives 148 + 11 - 128 = 31.
            stored.push_back(y < 2 ? (char)(10 * y + x) : (char)(10 * y + x - (10 * (y % 2) + x) + 128));
        }
    // With 2 base rows the alpha is stored as differences. A count of 0, of the full height 6 or
    // above it means plain alpha, which must come back unchanged.
    struct Case {
        int32_t baseRows;
        std::string storedAlpha;
    } cases[] = {{2, stored}, {6, alpha}, {9, alpha}, {0, alpha}};
    for (const Case& c : cases) {
        const std::string body = ZlibCompress(c.storedAlpha);
        const std::string type2 =
            ZimgHeader(4, 6, 2, (int32_t)jpeg.size(), (int32_t)body.size(), c.baseRows) + jpeg + body;
        ZBitmap b;
        b.LoadZIMG(type2.data(), (int64_t)type2.size());
        ASSERT_EQ(b.GetSize(), (ZSize{4, 6}));
        for (int i = 0; i < 24; ++i)
            ASSERT_EQ(b.GetPixels()[i].A(), (uint8_t)alpha[i]) << "base " << c.baseRows << " pixel " << i;
        EXPECT_NEAR(b.At(1, 1).B(), 250, 3);
    }

    // A header whose size differs from its JPEG's is refused, not decoded
    // over pixels the bitmap does not have.
    const std::string body = ZlibCompress(alpha);
    const std::string mismatched =
        ZimgHeader(8, 6, 2, (int32_t)jpeg.size(), (int32_t)body.size(), 2) + jpeg + body;
    ZBitmap b;
    ZException e = CatchZException([&] { b.LoadZIMG(mismatched.data(), (int64_t)mismatched.size()); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "ZIMG file is corrupt.");

    // Refused on the JPEG's header alone: these few bytes declare 60000 x
    // 60000 pixels, which decoding first would try to allocate.
    std::string huge = jpeg;
    const size_t sof = huge.find("\xFF\xC0");
    // Without this stop, npos + 5 would wrap round to 4 and the replacement would hit the wrong
    // bytes.
    ASSERT_NE(sof, std::string::npos);
    // Behind the two marker bytes come two of length and one of precision, so height and width
    // start at offset 5, two bytes each with the high one first: 0xEA60 is 60000.
    huge.replace(sof + 5, 4, "\xEA\x60\xEA\x60");
    const std::string bomb = ZimgHeader(4, 6, 2, (int32_t)huge.size(), (int32_t)body.size(), 2) + huge + body;
    ZBitmap c;
    e = CatchZException([&] { c.LoadZIMG(bomb.data(), (int64_t)bomb.size()); });
    EXPECT_EQ(e.GetMessage().ToStdString(), "ZIMG file is corrupt.");
    EXPECT_TRUE(c.IsEmpty());
}

// --- Difference decoders ---

TEST(RowDeltas, EachBlockIsDecodedAgainstTheBlockAboveIt) {
    // One column, rows stored as differences against the row 2 above.
    ZBitmap b(ZSize{1, 5});
    const uint32_t stored[] = {0x10203040, 0x05060708, 0x81828384, 0x7F7E7D7C, 0x00FF8001};
    for (int y = 0; y < 5; ++y)
        b.At(0, y) = ZColor(stored[y]);
    b.AddRowDeltas(2);
    // Byte by byte: row 2 = row 2 + row 0 - 128, row 3 = row 3 + row 1 - 128,
    // row 4 = row 4 + (decoded row 2) - 128, each mod 256.
    EXPECT_EQ(b.At(0, 0).value, 0x10203040u);
    EXPECT_EQ(b.At(0, 1).value, 0x05060708u);
    EXPECT_EQ(b.At(0, 2).value, 0x11223344u);
    EXPECT_EQ(b.At(0, 3).value, 0x04040404u);
    // Row 4 needs row 2 already decoded, so rows must be handled from the top: its alpha is 0x00 +
    // 0x11 - 0x80 = 0x91, where the stored 0x81 would give 0x01. Bytes wrap singly, with no borrow
    // from the neighbour.
    EXPECT_EQ(b.At(0, 4).value, 0x91A133C5u);

    // A step of the full height 5 or more finds no row above to add, and 0 or a negative step has
    // to change nothing either. A decoded pixel would show: 0x12 + 0x12 - 0x80 is 0xA4.
    for (int32_t rows : {5, 9, 0, -3}) {
        ZBitmap same(ZSize{2, 5});
        same.Fill(ZColor(0x12345678u));
        same.AddRowDeltas(rows);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(same.GetPixels()[i].value, 0x12345678u) << rows;
    }
}

TEST(RowDeltas, AlphaRowsAreDecodedAgainstTheFirstBlock) {
    // 2 x 5, alpha base rows 2: rows 2, 3, 4 against rows 0, 1, 0.
    const uint8_t stored[] = {10, 20, 30, 40, 129, 130, 128, 127, 200, 0};
    // Unlike AddRowDeltas, row 4 goes back to row 0 and not to the decoded row 2: 200 + 10 - 128 =
    // 82, where row 2's 11 would give 83. Its second value wraps: 0 + 20 - 128 = -108, which is
    // 148.
    const uint8_t expected[] = {10, 20, 30, 40, 11, 22, 30, 39, 82, 148};
    ZBitmap b(ZSize{2, 5});
    ZMemoryStream memory;
    memory.Attach(stored, sizeof stored);
    b.ReadAlphaDeltas(2, memory);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(b.GetPixels()[i].A(), expected[i]) << i;
    EXPECT_EQ(b.GetPixels()[9].RGB(), 0xFFFFFFu) << "colours untouched";

    for (int32_t rows : {5, 0}) {
        ZBitmap kept(ZSize{2, 5});
        // The read before this one used up the stream, so it is wound back first. With nothing to
        // decode, the alpha equals the stored bytes.
        memory.Seek(0, kZSeekStart);
        kept.ReadAlphaDeltas(rows, memory);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(kept.GetPixels()[i].A(), stored[i]) << rows;
    }
    // 4 x 4 needs 16 alpha bytes and the stream has 10, so the read fails with the same code 256
    // as a ZIMG body that inflates short.
    ZBitmap shortRead(ZSize{4, 4});
    memory.Seek(0, kZSeekStart);
    ZException e = CatchZException([&] { shortRead.ReadAlphaDeltas(2, memory); });
    EXPECT_EQ(e.GetCode(), 256);
}

} // namespace
