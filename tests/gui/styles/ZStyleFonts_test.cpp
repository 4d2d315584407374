// The eight fonts of a style: required items, sizes, the face search with
// its fallbacks (system fonts in a temporary font folder), the embedded
// font, spacing and the upper-case rule.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZControl.h"
#include "tests/gui/styles/StyleTestLibrary.h"

namespace {

using styletest::MakeLibrary;
using styletest::MessageOf;

// Fixture for tests that read a whole style from XML text and then look at the fonts it ended up
// with.
class StyleFonts : public styletest::StyleHome {
protected:
    void SetUp() override {
        StyleHome::SetUp();
        // Tests differ in the system fonts they install, so a font list kept from an earlier test
        // would give wrong faces here.
        AllowStyleFontRescan();
    }
    // The eight fonts of the text, "large4" left out when not given.
    static std::string Fonts(const std::string& font, const std::string& large4 = "") {
        // The font text closes the start tag itself: "id='font'>" gives "<normal
        // id='font'></normal>", and face elements may follow the ">" as children. Without that ">"
        // the XML is malformed.
        std::string out = "<fonts>";
        for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"})
            out += "<" + std::string(name) + " " + font + "</" + name + ">";
        if (!large4.empty()) out += "<large4 " + large4 + "</large4>";
        return out + "</fonts>";
    }
    // Builds a library around the given fonts, hands it to a new style and reads the definition.
    // The check icons are added because a definition without them does not read to its end.
    std::unique_ptr<ZTexturedStyle> Read(const std::string& attributes, const std::string& fonts,
                                         bool embedFont = true) {
        std::vector<styletest::Resource> resources;
        // The resource name "font" is what id='font' in the font items refers to.
        if (embedFont) resources.push_back({"font", styletest::DejaVuBytes()});
        auto style = std::make_unique<ZTexturedStyle>();
        // release() gives up the library here, so nothing in this method frees it afterwards.
        style->SetResources(
            MakeLibrary("<style " + attributes + ">" + fonts + styletest::kItemCheckIcons + "</style>",
                        resources)
                .release());
        style->ReadDefinition(nullptr);
        return style;
    }
    // Index 0 is "normal" and 7 is "large4", in the order of the text. The face may be null, so
    // tests assert on it before using it.
    static ZFontFace* Face(ZTexturedStyle& style, int32_t index) { return style.fonts[index].GetFace(); }
};

} // namespace

TEST_F(StyleFonts, RequiredItemsAreNamedWhenMissing) {
    // Stops short of reading, so that the read can run inside MessageOf, which catches its
    // exception.
    auto library = [](const std::string& text) {
        auto style = std::make_unique<ZTexturedStyle>();
        style->SetResources(MakeLibrary(text, {{"font", styletest::DejaVuBytes()}}).release());
        return style;
    };
    auto noFonts = library("<style/>");
    EXPECT_EQ(MessageOf([&] { noFonts->ReadDefinition(nullptr); }),
              "Could not find required subitem (fonts).");
    // "normal" is complete and can be read, so the error names the next item in order; "italic"
    // and the later ones are missing too but are not reached.
    auto noBold = library("<style><fonts><normal id='font'/></fonts></style>");
    EXPECT_EQ(MessageOf([&] { noBold->ReadDefinition(nullptr); }), "Could not find required subitem (bold).");
}

TEST_F(StyleFonts, SizesByScaleAndTheLargestFromTheNextSmaller) {
    struct Case {
        const char* resize;
        const char* font;
        // Sizes are multiplied by the scale: height 20 and width 8 at scale 2 give 40 and 16, and
        // "large4" gets 3 x 40 = 120. The default height 12 is neither scaled nor tripled.
        int32_t font0Height, font0Width, font7Height;
    } cases[] = {
        {"1", "id='font'>", 12, 0, 12}, // no height: 12 at every scale, width 0
        {"2", "id='font'>", 12, 0, 12},
        {"1.5", "height='10' id='font'>", 15, 15, 45},        // no width: the height
        {"1", "height='20' width='8' id='font'>", 20, 8, 60}, // large4 from large3 x 3
        {"2", "height='20' width='8' id='font'>", 40, 16, 120},
    };
    for (const Case& c : cases) {
        auto style = Read(std::string("Resize='") + c.resize + "'", Fonts(c.font));
        SCOPED_TRACE(std::string(c.resize) + " " + c.font);
        ASSERT_NE(Face(*style, 0), nullptr);
        EXPECT_FALSE(Face(*style, 0)->IsShared()); // the embedded font
        EXPECT_DOUBLE_EQ(Face(*style, 0)->GetHeight(), c.font0Height);
        EXPECT_DOUBLE_EQ(Face(*style, 0)->GetWidth(), c.font0Width);
        // "large4" is not in the text here, so this height is derived from "large3".
        EXPECT_DOUBLE_EQ(Face(*style, 7)->GetHeight(), c.font7Height);
    }
    // A "large4" of its own is read as it is.
    auto own = Read("", Fonts("height='20' id='font'>", "height='31' id='font'>"));
    // Derived from "large3" it would have been 3 x 20 = 60.
    EXPECT_DOUBLE_EQ(Face(*own, 7)->GetHeight(), 31);
}

TEST_F(StyleFonts, FacesInOrderThenTheEmbeddedFontThenAnySystemFont) {
    // Must come before the first Read, whose face search looks among these fonts.
    InstallSystemFonts({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"});
    // The first named face is not installed, the second is.
    auto second = Read("", Fonts("height='10'><face/><face name='No Such Family'/>"
                                 "<face name='DejaVu Serif' height='14'/>"));
    ASSERT_NE(Face(*second, 0), nullptr);
    EXPECT_TRUE(Face(*second, 0)->IsShared());
    EXPECT_EQ(second->fonts[0].GetDescriptor().name.ToStdString(), "DejaVu Serif");
    // The height of the chosen face, 14, wins over the 10 of the font item around it.
    EXPECT_DOUBLE_EQ(Face(*second, 0)->GetHeight(), 14);
    // No face fits: the embedded font ends the search.
    auto embedded = Read("", Fonts("height='10' id='font'><face name='No Such Family'/>"));
    // System fonts are installed at this point too, so this also shows that the embedded font is
    // preferred to an arbitrary one of them.
    EXPECT_FALSE(Face(*embedded, 0)->IsShared());
    // Neither: the common families are not there, so the first system font.
    auto any = Read("", Fonts("height='10'><face name='No Such Family' bold='1'/>"), false);
    ASSERT_NE(Face(*any, 0), nullptr);
    EXPECT_TRUE(Face(*any, 0)->IsShared());
    // rfind from position 0 is a prefix test. Which of the three installed fonts comes first is
    // left open; only the family prefix is checked.
    EXPECT_EQ(any->fonts[0].GetDescriptor().name.ToStdString().rfind("DejaVu", 0), 0u);
}

TEST_F(StyleFonts, NoFontAnywhereEndsTheRead) {
    auto style = std::make_unique<ZTexturedStyle>();
    // Neither an embedded font nor a system font exists here. The check icons can be left out
    // because the read fails at the fonts, before it asks for them.
    style->SetResources(MakeLibrary("<style>" + Fonts("height='10'>") + "</style>", {}).release());
    EXPECT_EQ(MessageOf([&] { style->ReadDefinition(nullptr); }), "No fonts are available on the system.");
}

TEST_F(StyleFonts, SpacingShiftAndSpaceFromTheFontItem) {
    auto style = Read("", Fonts("id='font' spacebetweenchars='0.5' verticalshift='-2' verticalspace='3'>"));
    // Letter spacing is kept in 64ths: 0.5 x 64 = 32. The two vertical values are taken over as
    // whole numbers.
    EXPECT_EQ(style->fonts[0].letterSpacing, 32);
    EXPECT_EQ(style->fonts[0].verticalShift, -2);
    EXPECT_EQ(style->fonts[0].verticalSpace, 3);
    // -0.3 x 64 = -19.2, kept as -19. Font 1 is used to show that the attributes are read for
    // "bold" as well.
    EXPECT_EQ(Read("", Fonts("id='font' spacebetweenchars='-0.3'>"))->fonts[1].letterSpacing, -19);
}

TEST_F(StyleFonts, UpperCaseFollowsTheSettingAndTheControl) {
    struct Case {
        const char* setting;
        // Upper case needs the setting, and where a control is given also its flag. Without a
        // control the flag column has no effect, as the first and third rows show with opposite
        // flags.
        bool withControl, controlFlag, upper;
    } cases[] = {{"0", false, true, false},
                 {"0", true, true, false},
                 {"1", false, false, true},
                 {"1", true, true, true},
                 {"1", true, false, false}};
    ZControl root;
    // Marked as the root before the child control is attached to it.
    root.flags.root = true;
    ZGenericControl control(&root, ZString("C"));
    for (const Case& c : cases) {
        auto style = Read(std::string("EnableUpperCase='") + c.setting + "'", Fonts("id='font'>"));
        control.flags.upperCaseText = c.controlFlag;
        // The answer depends on the control passed in the call, not on the style alone, so one
        // style can give both results.
        EXPECT_EQ(style->GetFont(2, c.withControl ? &control : nullptr)->upperCase, c.upper)
            << c.setting << c.withControl << c.controlFlag;
    }
}
