// The colour-change record of style elements: its reader with defaults and
// prefixes, the main-colour recolouring and the lightness step.

#include "gui/styles/ZColorChange.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/styles/ZTexturedStyle.h"
#include "tests/gui/styles/StyleTestLibrary.h"

namespace {

// Attributes that the XML leaves out are filled from the defaults, and a non-empty prefix selects
// the prefixed attribute names.
ZColorChange Read(const std::string& xml, const ZColorChange& defaults = ZColorChange(),
                  const char* prefix = "") {
    ZXMLItem item;
    styletest::LoadXml(item, xml);
    ZColorChange change;
    ReadColorChange(change, item, defaults, ZString::FromNarrow(prefix));
    return change;
}

// HSV value is the largest of the three colour channels, so 0xFF406080 has value 0x80.
uint8_t Value(ZColor c) {
    uint8_t h, s, v;
    RGBToHSV(c, h, s, v);
    return v;
}

} // namespace

// Without an explicit amount, the largest of main amounts 0 to 3 is used, so 40 and 90 give 90. An
// explicit amount wins even when it is smaller: 12 beats 40. The rectangle amounts are worked out
// separately by the same rule.
TEST(ColorChange, ColorizeAmountsDefaultToTheLargestOfTheFirstFour) {
    struct Case {
        const char* xml;
        int32_t colorize, rectColorize;
    } cases[] = {
        {"<e changecolortomain2='255'/>", 255, 0},
        {"<e changecolortomain4='255'/>", 0, 0}, // main colour 4 does not count
        {"<e changecolortomain1='40' changecolortomain3='90' changerectcolortomain0='7'/>", 90, 7},
        {"<e changecolortomain1='40' changecolorbycolorize='12'/>", 12, 0},
        {"<e changecolortomain1='40' changecolorbycolorize='-3'/>", 40, 0}, // negative: as missing
        {"<e changerectcolorbycolorize='33'/>", 0, 33},
    };
    for (const auto& c : cases) {
        const ZColorChange change = Read(c.xml);
        EXPECT_EQ(change.colorizeAmount, c.colorize) << c.xml;
        EXPECT_EQ(change.rectColorizeAmount, c.rectColorize) << c.xml;
    }
}

TEST(ColorChange, DefaultsPrefixesAndFlags) {
    ZColorChange defaults;
    defaults.mainAmounts[1] = 50;
    defaults.useTintSaturation = 1;
    defaults.tintUseTintSaturation = 0; // never taken from the defaults
    defaults.adjustValue = 1;
    defaults.algorithm = 2;
    const ZColorChange inherited = Read("<e/>", defaults);
    EXPECT_EQ(inherited.mainAmounts[1], 50);
    // No colorize amount was set in the defaults; the 50 is derived from the inherited main
    // amount.
    EXPECT_EQ(inherited.colorizeAmount, 50);
    EXPECT_EQ(inherited.useTintSaturation, 1);
    EXPECT_EQ(inherited.tintUseTintSaturation, 1);
    EXPECT_EQ(inherited.adjustValue, 1);
    EXPECT_EQ(inherited.algorithm, 2);

    const ZColorChange fromDefaults = Read("<e/>", ZColorChange::Defaults());
    EXPECT_EQ(fromDefaults.useTintSaturation + fromDefaults.tintUseTintSaturation + fromDefaults.adjustValue,
              3);
    // The two attributes work in opposite directions: a 1 sets the first flag but clears the
    // second, which is 1 when nothing is given.
    const ZColorChange toggled = Read("<e colorizewithsaturation='1' colorizewithsaturation2='1'/>");
    EXPECT_EQ(toggled.useTintSaturation, 1);
    EXPECT_EQ(toggled.tintUseTintSaturation, 0);

    struct Case {
        const char* name;
        int32_t algorithm;
    } algorithms[] = {{"Linear brightness", 1}, {"BRIGHTNESS ONLY SATURATED", 2}, {"nonsense", 0}, {"", 0}};
    // The defaults carry algorithm 2 here, so the 0 for an unknown name shows that such a name
    // resets the algorithm and does not inherit it.
    for (const auto& a : algorithms)
        EXPECT_EQ(Read(std::string("<e colorizationalgorithm='") + a.name + "'/>", defaults).algorithm,
                  a.algorithm)
            << a.name;

    // With the prefix in use, the prefixed 77 is taken although the plain attribute offers 9.
    const ZColorChange label =
        Read("<e changecolortomain0='9' labelchangecolortomain0='77' labelcolorizewithbrightness='1'/>",
             ZColorChange(), "label");
    EXPECT_EQ(label.mainAmounts[0], 77);
    EXPECT_EQ(label.adjustValue, 1);
}

class ColorChangeStyle : public styletest::StyleHome {};

TEST_F(ColorChangeStyle, MainColoursRecolourInTurn) {
    ZTexturedStyle style;
    // The eight digits end with alpha: main colour 1 is opaque blue, main colour 3 is red with
    // alpha 0.
    style.SetResources(
        styletest::MakeLibrary(styletest::Definition("MainColor1='0000FFFF' MainColor3='FF000000'"),
                               {{"font", styletest::DejaVuBytes()}})
            .release());
    style.ReadDefinition(nullptr);
    const ZColor grey(0x80808080);
    ZColorChange none;
    // With main amounts of 0 the colour must come back bit for bit, with no rounding from a trip
    // through HSV.
    EXPECT_EQ(none.ApplyMainColors(grey, style, 0).value, grey.value);
    ZColorChange blue;
    blue.mainAmounts[1] = 255;
    blue.useTintSaturation = 1;
    const ZColor c = blue.ApplyMainColors(grey, style, 0);
    EXPECT_EQ(c.A(), 0x80); // the colour's alpha never changes
    EXPECT_GT(c.B(), c.R());
    EXPECT_EQ(blue.ApplyMainColors(grey, style, 1).value, grey.value); // the border amounts are 0
    // Even the full amount of 255 has no effect when the main colour itself is fully transparent.
    ZColorChange transparent;
    transparent.mainAmounts[3] = 255; // main colour 3 has alpha 0
    EXPECT_EQ(transparent.ApplyMainColors(grey, style, 0).value, grey.value);
}

// Linear brightness shifts the value by the tint's value minus 128. Starting from 0x80, a white
// tint gives 128 + (255 - 128) = 255.
TEST(ColorChange, LinearBrightnessAndLightness) {
    ZColor keep(0xFF406080);
    ColorizeColor(keep, ZColor(0xFF808080), false, true, kColorizeLinearBrightness);
    EXPECT_EQ(Value(keep), 0x80); // a tint of value 128 keeps the value
    ZColor add(0xFF406080);
    ColorizeColor(add, ZColor(0xFFFFFFFF), false, true, kColorizeLinearBrightness);
    EXPECT_EQ(Value(add), 255); // adds 127, limited

    // The step is added to the value and held at the lower end: 0xC0 is 192, and 192 - 300 becomes
    // 0 without wrapping round. Alpha passes through.
    const ZColor dark = AdjustLightness(ZColor(0x7F2080C0), -300);
    EXPECT_EQ(Value(dark), 0);
    EXPECT_EQ(dark.A(), 0x7F);
    const ZColor light = AdjustLightness(ZColor(0xFF2080C0), 20);
    uint8_t h0, s0, v0, h1, s1, v1;
    RGBToHSV(ZColor(0xFF2080C0), h0, s0, v0);
    RGBToHSV(light, h1, s1, v1);
    EXPECT_EQ(v1, v0 + 20);
    // Going to 8-bit RGB and back rounds the hue, so a difference of 1 is allowed, while the value
    // must match exactly.
    EXPECT_NEAR(h1, h0, 1);
}
