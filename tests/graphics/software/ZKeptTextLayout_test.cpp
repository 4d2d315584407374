// Text drawn from a kept layout against the same text laid out anew: the
// kept layout is used again, and laid out again, across changes of every
// input, and must always give the pixels AlignedTextOut gives.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/ZTextLayout.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "io/ZFileStream.h"
#include "tests/graphics/software/DrawerTestUtil.h"

using drawertest::PixelsOf;
using drawertest::RandomBitmap;

namespace {

std::unique_ptr<ZFont> DejaVu(double height) {
    auto font = std::make_unique<ZFont>();
    ZFileStream file(ZString::FromUTF8("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), kZFileRead);
    font->LoadFromData(file, false, false, height, 0);
    return font;
}

// The text drawn both ways over the same random pixels under the same clip.
void ExpectSamePixels(ZFont& font, const ZRect& rect, const ZString& text, uint8_t flags, ZColor color,
                      ZBlendMode mode, const ZRect& clip, ZKeptTextLayout& kept, const std::string& what) {
    ZBitmap laidOut = RandomBitmap(60, 40, 5), fromKept = RandomBitmap(60, 40, 5);
    ZDrawerToZBitmap plain, keeping;
    plain.SetTarget(&laidOut);
    keeping.SetTarget(&fromKept);
    plain.SetClipRect(clip);
    keeping.SetClipRect(clip);
    laidOut.ClearChanged();
    fromKept.ClearChanged();
    plain.AlignedTextOut(font, rect, text, flags, color, mode);
    keeping.AlignedTextOutKept(font, rect, text, flags, color, mode, kept);
    EXPECT_EQ(PixelsOf(fromKept), PixelsOf(laidOut)) << what;
    EXPECT_EQ(fromKept.IsChanged(), laidOut.IsChanged()) << what;
}

} // namespace

TEST(ZKeptTextLayout, DrawsWhatLayingOutDrawsAcrossEveryChange) {
    InitFontLibrary();
    std::unique_ptr<ZFont> small = DejaVu(9), large = DejaVu(13);
    ASSERT_TRUE(small->GetFace() && large->GetFace());
    const ZRect all{0, 0, 59, 39};
    struct Case {
        ZFont* font;
        ZRect rect;
        const char* text;
        uint8_t flags;
        ZRect clip;
    };
    // One kept layout through all of them in turn, each drawn twice (the
    // second time from what the first kept): a change of font, rectangle,
    // text or flags alone, a text that wraps, one cut by the rectangle's
    // bottom, one outside the clip, an empty text, blanks and line feeds.
    const Case cases[] = {
        {small.get(), {2, 2, 57, 20}, "Button 17", kTextCenter | kTextCenterV | kTextSingleLine, all},
        {large.get(), {2, 2, 57, 20}, "Button 17", kTextCenter | kTextCenterV | kTextSingleLine, all},
        {large.get(), {3, 2, 57, 20}, "Button 17", kTextCenter | kTextCenterV | kTextSingleLine, all},
        {large.get(), {3, 2, 57, 21}, "Button 17", kTextCenter | kTextCenterV | kTextSingleLine, all},
        {large.get(), {3, 2, 57, 21}, "Button 18", kTextCenter | kTextCenterV | kTextSingleLine, all},
        {large.get(), {3, 2, 57, 21}, "Button 18", kTextRight | kTextBottom, all},
        {large.get(), {0, 0, 30, 39}, "Label wraps over lines", kTextJustify, all},
        {large.get(), {0, 0, 30, 12}, "Label wraps over lines", 0, all},
        {small.get(), {-8, -3, 40, 30}, "Half out\nof the\tbitmap ", kTextCenter, {5, 4, 30, 20}},
        {small.get(), {2, 2, 57, 20}, "Clipped away", 0, {50, 30, 40, 20}},
        {small.get(), {2, 2, 57, 20}, "l            l", 0, {12, 0, 24, 39}}, // the clip between two glyphs
        {small.get(), {2, 2, 57, 20}, "", 0, all},
        {small.get(), {2, 2, 57, 20}, "  \n ", kTextCenterV, all},
    };
    ZKeptTextLayout kept;
    for (const Case& c : cases)
        for (int32_t pass = 0; pass < 2; ++pass)
            ExpectSamePixels(*c.font, c.rect, ZString::FromNarrow(c.text), c.flags, ZColor(0xC0F0E020u),
                             kBlendAlphaBlend, c.clip, kept,
                             std::string(c.text) + " pass " + std::to_string(pass));

    // The font's own fields change its layout without a new face.
    const ZString text("Spaced out\nlines");
    const ZRect rect{1, 1, 58, 38};
    auto each = [&](const char* what) {
        for (int32_t pass = 0; pass < 2; ++pass)
            ExpectSamePixels(*large, rect, text, kTextCenter, ZColor(0xFF102030u), kBlendAlphaBlend, all,
                             kept, what);
    };
    each("plain");
    large->letterSpacing = 70;
    each("letter spacing");
    large->verticalShift = 2;
    each("vertical shift");
    large->verticalSpace = 3;
    each("vertical space");
    large->upperCase = true;
    each("upper case");
    large->upperCase = false;
    // Glyphs pressed into each other blend their shared pixels twice, which
    // one mask of the line cannot give: each is painted on its own then.
    ZPoint at;
    ASSERT_NE(kept.GetJoined(at), nullptr);
    large->letterSpacing = -400;
    each("overlapping glyphs");
    EXPECT_EQ(kept.GetJoined(at), nullptr);
    large->letterSpacing = 0;

    // Every drawing mode paints the kept glyphs as it paints laid-out ones;
    // None paints nothing and leaves the target unchanged.
    for (int32_t mode = 0; mode < kBlendModeCount; ++mode)
        ExpectSamePixels(*small, {2, 2, 57, 37}, ZString("Mode AaWw"), kTextCenter, ZColor(0x80F02040u),
                         (ZBlendMode)mode, all, kept, "mode " + std::to_string(mode));
}

TEST(ZKeptTextLayout, AFontLoadedAgainIsLaidOutAgain) {
    InitFontLibrary();
    ZKeptTextLayout kept;
    const ZString text("Same text");
    const ZRect rect{0, 0, 59, 39};
    std::unique_ptr<ZFont> font = DejaVu(13);
    const uint64_t first = font->GetFace()->GetSerial();
    ExpectSamePixels(*font, rect, text, 0, ZColor(0xFFFFFFFFu), kBlendAlphaBlend, rect, kept, "first face");
    // Its glyphs die with the face; a font made next, maybe at the same
    // address, has another face, which the kept layout tells apart.
    font.reset();
    font = DejaVu(10);
    EXPECT_NE(font->GetFace()->GetSerial(), first);
    ExpectSamePixels(*font, rect, text, 0, ZColor(0xFFFFFFFFu), kBlendAlphaBlend, rect, kept, "second face");
    kept.Clear();
    ExpectSamePixels(*font, rect, text, 0, ZColor(0xFFFFFFFFu), kBlendAlphaBlend, rect, kept, "cleared");
}

namespace {
// A drawer whose text gets a halo, as a style's halo strength gives it.
class HaloDrawer : public ZDrawerToZBitmap {
public:
    HaloDrawer() { textShadowAlpha = 200; }
};
} // namespace

TEST(ZKeptTextLayout, TheHaloHasALayoutOfItsOwn) {
    InitFontLibrary();
    std::unique_ptr<ZFont> font = DejaVu(13);
    ASSERT_GE(font->GetFace()->GetLineHeight(), 11); // lines tall enough for a halo
    ZKeptTextLayout text, halo;
    for (const char* words : {"Halo", "Halo", "Another halo", "Another halo"}) {
        ZBitmap laidOut = RandomBitmap(60, 40, 9), fromKept = RandomBitmap(60, 40, 9);
        HaloDrawer plain, keeping;
        plain.SetTarget(&laidOut);
        keeping.SetTarget(&fromKept);
        const ZRect rect{2, 3, 55, 30};
        plain.AlignedTextOutWithHalo(*font, rect, ZString::FromNarrow(words), kTextCenter | kTextCenterV,
                                     ZColor(0xFF20F040u), kBlendAlphaBlend);
        keeping.AlignedTextOutWithHalo(*font, rect, ZString::FromNarrow(words), kTextCenter | kTextCenterV,
                                       ZColor(0xFF20F040u), kBlendAlphaBlend, &text, &halo);
        EXPECT_EQ(PixelsOf(fromKept), PixelsOf(laidOut)) << words;
    }
}
