/*
 * Checks an 8-bit coverage mask through its sizing, quarter turns, sampling, scaling, drawing,
 * tinting and loading. SetMask fills a mask from a short list and MaskBytes reads it back, so
 * results are compared value by value. MaskStream and Compress build the input for LoadFromMemory,
 * whole or damaged. Rectangles include their right and bottom edges, and the drawing calls take
 * them by reference and may clip them, so the tests set them again before reuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZAlphaMask.h"
#include "io/ZMemoryStream.h"
#include "io/ZZlibStream.h"

namespace {

// Masks cannot be copied: the helper fills one in place.
void SetMask(ZAlphaMask& m, int32_t w, int32_t h, std::initializer_list<int> values) {
    // Sizing comes first because it provides the buffer written below. EXPECT_EQ records a wrong
    // count without stopping the loop, so callers must pass exactly w * h values.
    m.SetSize({w, h});
    EXPECT_EQ((int64_t)values.size(), (int64_t)w * h);
    int i = 0;
    for (int v : values)
        m.GetCoverage()[i++] = (uint8_t)v;
}

// Widens each byte to int so that a failed comparison prints numbers instead of characters.
std::vector<int> MaskBytes(const ZAlphaMask& m) {
    std::vector<int> out;
    for (int64_t i = 0; i < (int64_t)m.GetWidth() * m.GetHeight(); ++i)
        out.push_back(m.GetCoverage()[i]);
    return out;
}

void PutLE32(std::string& s, int32_t v) {
    // The cast to unsigned makes the shifts well defined for negative sizes: -1 becomes four 0xFF
    // bytes, 7 becomes 07 00 00 00.
    for (int i = 0; i < 4; ++i)
        s.push_back((char)(uint8_t)((uint32_t)v >> (8 * i)));
}

// The coverage starts after a 20-byte header. Its length is not compared with w * h, which lets
// the damage cases claim more pixels than they supply.
std::string MaskStream(int32_t w, int32_t h, const std::string& coverage) {
    std::string s = "MASK";
    PutLE32(s, w);
    PutLE32(s, h);
    PutLE32(s, 7);
    PutLE32(s, 9);
    return s + coverage;
}

std::string Compress(const std::string& plain) {
    ZMemoryStream out;
    {
        // Finish completes the compressed data, and the inner scope ends the compressor before its
        // target is read.
        ZZlibStream z(&out, true, 100);
        z.Write(plain.data(), (int64_t)plain.size());
        z.Finish();
    }
    return std::string((const char*)out.Data(), (size_t)out.Size());
}

TEST(ZAlphaMask, SizingClearsAndSetsTheClip) {
    ZAlphaMask m;
    EXPECT_TRUE(m.IsEmpty());
    // Inclusive edges put the right and bottom at size - 1, hence -1 for an empty mask and {0, 0,
    // 2, 1} for 3 by 2.
    EXPECT_EQ(m.GetClipRect(), (ZRect{0, 0, -1, -1}));
    m.SetSize({3, 2});
    EXPECT_EQ(m.GetSize(), (ZSize{3, 2}));
    EXPECT_EQ(m.GetClipRect(), (ZRect{0, 0, 2, 1}));
    m.Fill(9);
    EXPECT_EQ(MaskBytes(m), (std::vector<int>{9, 9, 9, 9, 9, 9}));
    m.SetSize({0, 4});
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetCoverage(), nullptr);
    EXPECT_THROW(m.SetSize({1 << 15, 1 << 15}), ZException);
}

TEST(ZAlphaMask, TurnsBothWays) {
    ZAlphaMask m;
    SetMask(m, 3, 2, {1, 2, 3, 4, 5, 6});
    ZAlphaMask right, left;
    m.RotateRight(right);
    EXPECT_EQ(right.GetSize(), (ZSize{2, 3}));
    EXPECT_EQ(MaskBytes(right), (std::vector<int>{4, 1, 5, 2, 6, 3})); // top-left goes to the top-right
    m.RotateLeft(left);
    EXPECT_EQ(MaskBytes(left), (std::vector<int>{3, 6, 2, 5, 1, 4})); // top-left goes to the bottom-left
    ZAlphaMask self;
    SetMask(self, 3, 2, {1, 2, 3, 4, 5, 6});
    // Source and target are the same mask here, so the turn must not overwrite values it has yet
    // to read.
    self.RotateRight(self);
    EXPECT_EQ(MaskBytes(self), MaskBytes(right));
}

TEST(ZAlphaMask, BilinearSampling) {
    ZAlphaMask m;
    SetMask(m, 2, 2, {0, 255, 100, 200});
    struct Case {
        float x, y;
        int expect;
    } cases[] = {{0, 0, 0}, {1, 0, 255}, {0, 1, 100}, {1, 1, 200}, {0.5f, 0, 127}, {0.5f, 0.5f, 138}};
    // The fraction is dropped: halfway between 0 and 255 is 127.5, giving 127, and the middle of
    // all four is 555 / 4 = 138.75, giving 138.
    for (const auto& c : cases)
        EXPECT_EQ(m.SampleBilinear(c.x, c.y), c.expect) << c.x << "," << c.y;
}

TEST(ZAlphaMask, StretchCopiesAtOneToOneAndScalesByAlpha) {
    ZAlphaMask src;
    SetMask(src, 2, 2, {10, 20, 30, 255});
    ZAlphaMask dst;
    dst.SetSize({2, 2});
    ZRect r{0, 0, 1, 1};
    dst.StretchFrom(r, src, 0, 0, 1, 1, 255, 0);
    EXPECT_EQ(MaskBytes(dst), MaskBytes(src));
    r = {0, 0, 1, 1};
    // For coverage 10 this is (128 * 11) >> 8 = 5. Adding 1 lets full coverage come out as exactly
    // the alpha, 128.
    dst.StretchFrom(r, src, 0, 0, 1, 1, 128, 0);
    EXPECT_EQ(MaskBytes(dst), (std::vector<int>{5, 10, 15, 128})); // (128 * (c + 1)) >> 8
    // Clipped at the mask's edge; an unknown method draws nothing.
    dst.Fill(0);
    r = {-1, -1, 0, 0};
    // Only the target's top-left pixel lies inside, and it must take source pixel (1, 1), which is
    // 255: clipping moves the source along with the rectangle.
    dst.StretchFrom(r, src, 0, 0, 1, 1, 255, 0);
    EXPECT_EQ(r, (ZRect{0, 0, 0, 0}));
    EXPECT_EQ(MaskBytes(dst), (std::vector<int>{255, 0, 0, 0}));
    r = {0, 0, 1, 1};
    dst.StretchFrom(r, src, 0, 0, 1, 1, 255, 3);
    EXPECT_EQ(MaskBytes(dst), (std::vector<int>{255, 0, 0, 0}));
}

TEST(ZAlphaMask, ResampleCopiesOnlyAtTheSourcesSize) {
    ZAlphaMask src;
    SetMask(src, 2, 2, {0, 255, 0, 255});
    // The mask already has the size asked for, the source another: scaled,
    // not copied at the source's size.
    ZAlphaMask m;
    m.SetSize({4, 2});
    // Cleared so that the flag tested below can only come from the resampling.
    m.ClearChanged();
    m.ResampleFrom(src, {4, 2}, 0);
    EXPECT_EQ(m.GetSize(), (ZSize{4, 2}));
    EXPECT_TRUE(m.IsChanged());
    const std::vector<int> scaled = MaskBytes(m);
    // Nearest sampling would give 0, 0, 255, 255, as in the thin case below, so the strict bounds
    // on the two middle values tell the methods apart.
    EXPECT_EQ(scaled[0], 0);
    EXPECT_EQ(scaled[3], 255);
    EXPECT_GT(scaled[1], 0); // enlarging with quality below 2 is bilinear
    EXPECT_LT(scaled[2], 255);
    ZAlphaMask copy;
    copy.ResampleFrom(src, {2, 2}, 0);
    EXPECT_EQ(MaskBytes(copy), MaskBytes(src));
    ZAlphaMask r;
    SetMask(r, 2, 2, {0, 255, 0, 255});
    r.Resize({4, 2}, 0);
    EXPECT_EQ(MaskBytes(r), scaled);
    // A source one pixel high is sampled nearest.
    ZAlphaMask thin, wide;
    SetMask(thin, 2, 1, {0, 255});
    wide.ResampleFrom(thin, {4, 1}, 0);
    EXPECT_EQ(MaskBytes(wide), (std::vector<int>{0, 0, 255, 255}));
    // An empty source gives a clear mask of the size.
    ZAlphaMask none, clear;
    clear.ResampleFrom(none, {3, 1}, 1);
    EXPECT_EQ(MaskBytes(clear), (std::vector<int>{0, 0, 0}));
}

TEST(ZAlphaMask, DrawMaskAddsAndSaturates) {
    ZAlphaMask dst;
    SetMask(dst, 2, 1, {200, 10});
    ZAlphaMask src;
    SetMask(src, 2, 1, {255, 100});
    ZRect r{0, 0, 1, 0};
    dst.DrawMask(r, src, {0, 0}, 255, false);
    EXPECT_EQ(MaskBytes(dst), (std::vector<int>{255, 110}));
    ZAlphaMask inv;
    SetMask(inv, 2, 1, {200, 10});
    r = {0, 0, 1, 0};
    inv.DrawMask(r, src, {0, 0}, 255, true);
    // Inverting turns source 100 into 155, and 10 + 155 = 165.
    EXPECT_EQ(MaskBytes(inv), (std::vector<int>{200, 165})); // 255 - 255 adds nothing
    ZAlphaMask shifted;
    SetMask(shifted, 2, 1, {0, 0});
    r = {1, 0, 5, 0};
    // The rectangle runs past the right edge and is cut there. Source pixel 0 lands on x = 1,
    // where full coverage at alpha 127 adds 127, and x = 0 stays untouched.
    shifted.DrawMask(r, src, {0, 0}, 127, false);
    EXPECT_EQ(MaskBytes(shifted), (std::vector<int>{0, 127}));
}

TEST(ZAlphaMask, TintedBitmapIsCachedPerColour) {
    ZAlphaMask m;
    SetMask(m, 2, 1, {255, 128});
    ZBitmap* a = m.GetTintedBitmap(ZColor(0xFF102030));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->At(0, 0).value, 0xFF102030u);
    EXPECT_EQ(a->At(1, 0).value, 0x80102030u);
    // The same address shows that the bitmap was reused. Its alpha is the colour's alpha scaled by
    // the coverage: 0x80 at coverage 128 gives 0x40.
    EXPECT_EQ(m.GetTintedBitmap(ZColor(0xFF102030)), a);
    ZBitmap* b = m.GetTintedBitmap(ZColor(0x80FFFFFF));
    EXPECT_EQ(b->At(0, 0).value, 0x80FFFFFFu);
    EXPECT_EQ(b->At(1, 0).value, 0x40FFFFFFu);
}

TEST(ZAlphaMask, ReadsThePlainAndTheCompressedForm) {
    const std::string plain = MaskStream(3, 1, std::string("\x01\x02\x03", 3));
    // The flag permits compressed data but does not demand it: plain bytes load with either value.
    for (bool compressedFlag : {false, true}) {
        ZAlphaMask m;
        m.LoadFromMemory(plain.data(), (int32_t)plain.size(), compressedFlag);
        EXPECT_EQ(MaskBytes(m), (std::vector<int>{1, 2, 3}));
    }
    const std::string packed = Compress(plain);
    ZAlphaMask m;
    m.LoadFromMemory(packed.data(), (int32_t)packed.size(), true);
    EXPECT_EQ(m.GetSize(), (ZSize{3, 1}));
    EXPECT_EQ(MaskBytes(m), (std::vector<int>{1, 2, 3}));
}

TEST(ZAlphaMask, DamagedStreamsKeepThePreviousContent) {
    // Code 0 goes with invalid content, 256 with data that ends early. The oversized cases carry
    // no coverage yet report invalid content, so the size must be judged before coverage is read.
    // The product needs 64 bits: 0x7FFFFFFF squared wraps to 1 in 32 bits and would pass as a
    // single pixel.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
        int32_t code;
    } cases[] = {
        {"wrong magic", "MASX" + MaskStream(1, 1, "a").substr(4), "Alphamask stream content is invalid.", 0},
        {"short header", "MAS", "Could not read the required data from stream.", 256},
        {"header cut", MaskStream(1, 1, "a").substr(0, 14), "Could not read the required data from stream.",
         256},
        {"negative width", MaskStream(-1, 4, ""), "Alphamask stream content is invalid.", 0},
        {"too many pixels", MaskStream(1 << 16, 1 << 14, ""), "Alphamask stream content is invalid.", 0},
        {"overflowing product", MaskStream(0x7FFFFFFF, 0x7FFFFFFF, ""),
         "Alphamask stream content is invalid.", 0},
        {"short coverage", MaskStream(4, 4, "abc"), "Could not read the required data from stream.", 256},
    };
    for (const auto& c : cases) {
        ZAlphaMask m;
        SetMask(m, 1, 2, {5, 6});
        try {
            m.LoadFromMemory(c.bytes.data(), (int32_t)c.bytes.size(), true);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), c.message) << c.what;
            EXPECT_EQ(e.GetCode(), c.code) << c.what;
        }
        // No case describes a 1 by 2 mask, so a size taken over before the failure would show
        // here.
        EXPECT_EQ(m.GetSize(), (ZSize{1, 2})) << c.what;
        EXPECT_EQ(MaskBytes(m), (std::vector<int>{5, 6})) << c.what;
    }
}

} // namespace
