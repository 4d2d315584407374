// The base part of a style definition: scale, metrics, colours, state and
// text-shadow alphas, message bitmaps, built-in icons and cursor images,
// the style folder, and the neutral answers for indexes outside the tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ZSystemFonts.h"
#include "gui/styles/ZStyleReading.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZControl.h"
#include "tests/gui/styles/StyleElementTestHost.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/support/ZTexturedTestStyle.h"

namespace {

using styletest::Definition;
using styletest::MakeLibrary;
using styletest::Resource;

class StyleDefinition : public styletest::StyleHome {
protected:
    // A textured style handed a library of the definition, the embedded font
    // and the resources, with its definition read.
    std::unique_ptr<ZTexturedStyle> Read(const std::string& definition,
                                         std::vector<Resource> resources = {}) {
        resources.push_back({"font", styletest::DejaVuBytes()});
        auto style = std::make_unique<ZTexturedStyle>();
        style->SetResources(MakeLibrary(definition, resources).release());
        style->ReadDefinition(nullptr);
        return style;
    }
    std::string Tga(int w, int h, const std::string& colour) {
        return styletest::SolidImage(home, w, h, colour, "tga");
    }
};

// Installs built-in tables for one test and takes them away again.
struct ScopedImageTables {
    explicit ScopedImageTables(const ZStyleImageTables& tables) { SetStyleImageTables(tables); }
    ~ScopedImageTables() { SetStyleImageTables(ZStyleImageTables()); }
};

} // namespace

TEST_F(StyleDefinition, ResizeAndMetricsFollowTheirScalingKind) {
    struct Case {
        const char* attributes;
        double resize;
        int32_t metric, expected;
    } cases[] = {
        {"Resize='0.05'", 1.0, 0, 4},               // too small: 1
        {"Resize='2'", 2.0, 0, 8},                  // XSpaceInZContent scaled
        {"Resize='2'", 2.0, 1, 2},                  // YSpaceInZContent unscaled
        {"Resize='2'", 2.0, 4, 3},                  // DefLayoutSpace 1 + ScaleX(2) - 2
        {"Resize='2'", 2.0, 19, 32},                // MaxStdIconSizeY by ScaleY
        {"Resize='2'", 2.0, 25, 6},                 // WindowBorderSizeY by ScaleX
        {"Resize='2' LabelSpace='5'", 2.0, 7, 10},  // read, then scaled
        {"AutoColorInvertLimit='0'", 1.0, 27, 128}, // 0 reads as 128
        {"", 1.0, 26, 255},                         // NoColor2ForTextAndShapes default
        {"ValueButtonAlpha='77'", 1.0, 36, 77},
    };
    for (const Case& c : cases) {
        auto style = Read(Definition(c.attributes));
        EXPECT_DOUBLE_EQ(style->resize, c.resize) << c.attributes;
        EXPECT_DOUBLE_EQ(style->GetScale(), c.resize) << c.attributes;
        EXPECT_EQ(style->GetMetric(c.metric), c.expected) << c.attributes << " metric " << c.metric;
    }
}

TEST_F(StyleDefinition, TextShapeAndSignalColours) {
    struct Case {
        const char* attributes;
        const char* colours;
        uint32_t text, textDark, red, redDark;
    } cases[] = {
        // Without the switch text and shapes are white whatever the main colours.
        {"MainColor2='202020FF'", "red='FF0000'", 0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFF800000},
        // A dark main colour 2 is the dark alternative; the text is it brightened.
        {"NoColor2ForTextAndShapes='0' MainColor2='202020FF'", "red='FF0000'", 0xFFFFFFFF, 0xFF202020,
         0xFFFF0000, 0xFF800000},
        // A light one is the text itself; signals take its brightness.
        {"NoColor2ForTextAndShapes='0' MainColor2='C0C0C0FF'", "red='FF0000'", 0xFFC0C0C0, 0xFF000000,
         0xFFC00000, 0xFF800000},
        // No "red": a grey of the text's brightness, its alternative grey 128.
        {"", "", 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF808080},
        // The signal's alpha stays, on both.
        {"", "red='FF000080'", 0xFFFFFFFF, 0xFF000000, 0x80FF0000, 0x80800000},
    };
    for (const Case& c : cases) {
        auto style = Read(Definition(c.attributes, std::string("<colors ") + c.colours + "/>"));
        SCOPED_TRACE(std::string(c.attributes) + " / " + c.colours);
        EXPECT_EQ(style->colors[kColorText].value, c.text);
        EXPECT_EQ(style->colors[kColorShape].value, c.text);
        EXPECT_EQ(style->colors[kColorText + 5].value, c.textDark);
        EXPECT_EQ(style->colors[kColorShape + 5].value, c.textDark);
        EXPECT_EQ(style->colors[kColorRed].value, c.red);
        EXPECT_EQ(style->colors[kColorRed + 5].value, c.redDark);
    }
}

TEST_F(StyleDefinition, MainColoursInvertedOnlyAsDrawn) {
    auto style = Read(Definition("InvertColors='1' MainColor0='000000FF' MainColor3='FF000080'"));
    EXPECT_EQ(style->mainColors[0].value, 0xFF000000u);
    EXPECT_EQ(style->effectiveMainColors[0].value, 0xFFFFFFFFu);
    EXPECT_EQ(style->mainColors[1].value, 0xFF7F7F7Fu);          // missing: grey
    EXPECT_EQ(style->mainColors[4].value, 0x00FF0000u);          // missing: colour 3 with alpha 0
    EXPECT_EQ(style->effectiveMainColors[3].value, 0x80000000u); // value 255 inverted to 0, alpha kept
}

TEST_F(StyleDefinition, StateAndTextShadowAlphas) {
    auto style = Read(Definition("", "<colors disabledalpha='0.25' clickedalpha='2'/>"
                                     "<contentrendering><button textshadowalpha='77'/></contentrendering>"));
    EXPECT_FLOAT_EQ(style->disabledAlpha, 0.25f);
    EXPECT_FLOAT_EQ(style->focusedAlpha, 1.0f);
    EXPECT_FLOAT_EQ(style->clickedAlpha, 2.0f);
    EXPECT_EQ(style->textShadowAlphas[8], 77);
    EXPECT_EQ(style->textShadowAlphas[4], 0);
    // The reader adds what was missing, so a later read finds it.
    ZXMLItem& root = style->GetResources().definition;
    EXPECT_NE(root.FindSubItem(ZString("contentrendering"))->FindSubItem(ZString("menubar")), nullptr);
    ZControl root2;
    root2.flags.root = true;
    ZGenericControl button(&root2, ZString("B"));
    button.ControlType = 8;
    EXPECT_EQ(style->GetTextShadowAlpha(&button), 77);
    button.ControlType = 31; // past the table
    EXPECT_EQ(style->GetTextShadowAlpha(&button), 0);
}

TEST_F(StyleDefinition, OverlayIsMainColourFourAtHalfAlpha) {
    EXPECT_EQ(Read(Definition("MainColor4='102030FF'"))->GetOverlayColor(nullptr).value, 0x80102030u);
    EXPECT_EQ(Read(Definition("MainColor3='102030FF'"))->GetOverlayColor(nullptr).A(), 0);
}

TEST_F(StyleDefinition, MessageBitmapsKeepTheirSizeNearScaleOne) {
    const std::string tga = Tga(20, 10, "#ff000080");
    ASSERT_FALSE(tga.empty());
    struct Case {
        const char* resize;
        int32_t width, height;
    } cases[] = {{"1", 20, 10}, {"1.25", 20, 10}, {"1.5", 30, 15}, {"0.8", 16, 8}, {"2", 40, 20}};
    for (const Case& c : cases) {
        auto style = Read(Definition(std::string("Resize='") + c.resize + "'"), {{"bitmapyes", tga}});
        const ZBitmap* yes = style->GetStdBitmap(0, nullptr, 0);
        EXPECT_EQ(yes->GetWidth(), c.width) << c.resize;
        EXPECT_EQ(yes->GetHeight(), c.height) << c.resize;
        EXPECT_FALSE(yes->IsChanged());
    }
}

TEST_F(StyleDefinition, MessageBitmapsFromTgaJpegOrNothing) {
    const std::string jpeg = styletest::SolidImage(home, 6, 4, "#0000ff", "jpg");
    ASSERT_FALSE(jpeg.empty());
    auto style =
        Read(Definition("invertbitmaps='1'"), {{"bitmapyes", Tga(3, 2, "#ff0000")}, {"bitmapno", jpeg}});
    const ZBitmap* yes = style->GetStdBitmap(0, nullptr, 0);
    ASSERT_EQ(yes->GetSize(), (ZSize{3, 2}));
    EXPECT_EQ(yes->At(0, 0).value, 0xFF00FFFFu); // inverted, alpha kept
    const ZBitmap* no = style->GetStdBitmap(1, nullptr, 0);
    ASSERT_EQ(no->GetSize(), (ZSize{6, 4}));
    EXPECT_LT(no->At(2, 2).B(), 40); // blue inverted towards yellow
    const ZBitmap* notice = style->GetStdBitmap(2, nullptr, 0);
    ASSERT_EQ(notice->GetSize(), (ZSize{1, 1}));
    EXPECT_EQ(notice->At(0, 0).value, 0x00FFFFFFu); // transparent black, inverted
}

TEST_F(StyleDefinition, IconTableByIconSizeAndDecodedOnDemand) {
    const std::string small = styletest::Deflate(MaskBytes(4, 4, 10));
    const std::string large = styletest::Deflate(MaskBytes(4, 4, 200));
    ZStyleImageData smallTable[kStyleIconCount] = {}, largeTable[kStyleIconCount] = {};
    smallTable[5] = {(int32_t)small.size(), (const uint8_t*)small.data()};
    largeTable[5] = {(int32_t)large.size(), (const uint8_t*)large.data()};
    ScopedImageTables tables({smallTable, largeTable, nullptr});
    struct Case {
        const char* resize;
        int32_t size;
        uint8_t coverage;
    } cases[] = {{"1", 13, 10}, {"1.3", 17, 10}, {"1.4", 18, 200}, {"2", 26, 200}};
    for (const Case& c : cases) {
        auto style = Read(Definition(std::string("Resize='") + c.resize + "'"));
        EXPECT_EQ(style->iconSize, (ZSize{c.size, c.size})) << c.resize;
        EXPECT_TRUE(style->icons[5].IsEmpty()); // nothing decoded before it is asked for
        const ZAlphaMask* icon = style->GetStdIcon(5, nullptr, 0);
        ASSERT_EQ(icon->GetSize(), (ZSize{c.size, c.size})) << c.resize;
        EXPECT_EQ(icon->At(c.size / 2, c.size / 2), c.coverage) << c.resize;
        EXPECT_TRUE(style->GetStdIcon(6, nullptr, 0)->IsEmpty()); // no data: empty
    }
}

// Reading the definition again keeps the icons decoded at the same size from
// the same table; another size or table decodes them anew.
TEST_F(StyleDefinition, DecodedIconsStayOnlyWhileTableAndSizeDo) {
    const std::string small = styletest::Deflate(MaskBytes(4, 4, 10));
    const std::string other = styletest::Deflate(MaskBytes(4, 4, 90));
    const std::string large = styletest::Deflate(MaskBytes(4, 4, 200));
    ZStyleImageData smallTable[kStyleIconCount] = {}, otherTable[kStyleIconCount] = {},
                    largeTable[kStyleIconCount] = {};
    smallTable[5] = {(int32_t)small.size(), (const uint8_t*)small.data()};
    otherTable[5] = {(int32_t)other.size(), (const uint8_t*)other.data()};
    largeTable[5] = {(int32_t)large.size(), (const uint8_t*)large.data()};
    ScopedImageTables tables({smallTable, largeTable, nullptr});
    auto style = Read(Definition("Resize='1'"));
    style->GetStdIcon(5, nullptr, 0);
    ZXMLItem& root = style->GetResources().definition;
    struct Step {
        const char* resize;
        const ZStyleImageData* table; // the small icons' table
        bool kept;
        int32_t size;
        uint8_t coverage;
    } steps[] = {{"1", smallTable, true, 13, 10},
                 {"1.3", smallTable, false, 17, 10},
                 {"1.3", otherTable, false, 17, 90},
                 {"1.3", otherTable, true, 17, 90},
                 {"2", otherTable, false, 26, 200}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.resize);
        SetStyleImageTables({step.table, largeTable, nullptr});
        root.SetAttribute("Resize", ZVariant(ZString::FromNarrow(step.resize)));
        style->ReadDefinition(nullptr);
        EXPECT_EQ(style->icons[5].IsEmpty(), !step.kept);
        const ZAlphaMask* icon = style->GetStdIcon(5, nullptr, 0);
        ASSERT_EQ(icon->GetSize(), (ZSize{step.size, step.size}));
        EXPECT_EQ(icon->At(step.size / 2, step.size / 2), step.coverage);
    }
}

// A read whose inputs are as the last read left them keeps the style as it
// is (the records, and with them what controls cached of them); a change of
// any input, or of what the read sets, reads it all again. The tree's cross
// offset, which only a read sets, tells whether one happened.
TEST_F(StyleDefinition, ReadingAgainTheSameKeepsTheStyleAndAnyChangeReadsIt) {
    const std::string definition =
        Definition("MainColor0='FF112233' Resize='1'", "<treecontrol parentcrossoffset='5'/>");
    const std::vector<Resource> resources = {{"blob", "some bytes"}};
    const uint32_t background = Read(definition, resources)->mainColors[0].value;
    struct Case {
        const char* what;
        bool readAgain;
        std::function<void(ZTexturedStyle&)> change;
        std::function<void(ZTexturedStyle&)> check;
    };
    const Case cases[] = {
        {"nothing", false, [](ZTexturedStyle&) {}, [](ZTexturedStyle&) {}},
        {"the same colour written again (other items, the same bytes)", false,
         [](ZTexturedStyle& s) {
             s.GetResources().definition.SetAttribute("MainColor0", ZVariant(ZString("FF112233")));
         },
         [](ZTexturedStyle&) {}},
        {"an attribute of the definition", true,
         [](ZTexturedStyle& s) {
             s.GetResources().definition.SetAttribute("InvertColors", ZVariant::FromInt32(1));
         },
         [](ZTexturedStyle& s) { EXPECT_EQ(s.invertColors, 1); }},
        {"a colour set on the style, as a loaded scheme sets it", true,
         [](ZTexturedStyle& s) { s.mainColors[0] = ZColor(0xFF445566u); },
         [&](ZTexturedStyle& s) { EXPECT_EQ(s.mainColors[0].value, background); }},
        {"the GUI scale", true, [](ZTexturedStyle& s) { s.guiScale = 2.0; },
         [](ZTexturedStyle& s) { EXPECT_EQ(s.scale, 2.0); }},
        {"a byte of the library's data", true,
         [](ZTexturedStyle& s) { s.GetResources().data.Data()[0] ^= 1; }, [](ZTexturedStyle&) {}},
        {"another library of the same bytes", true,
         [&](ZTexturedStyle& s) {
             std::vector<Resource> again = resources;
             again.push_back({"font", styletest::DejaVuBytes()});
             s.SetResources(MakeLibrary(definition, again).release());
         },
         [](ZTexturedStyle&) {}},
        {"the system's fonts scanned again", true,
         [&](ZTexturedStyle&) {
             InstallSystemFonts({"DejaVuSans.ttf"});
             ReScanSystemFonts();
             ASSERT_GT(GetSystemFontList().Count(), 0);
         },
         [](ZTexturedStyle&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSystemFonts();
        auto style = Read(definition, resources);
        ASSERT_EQ(style->records.treeParentCrossOffset, 5);
        style->records.treeParentCrossOffset = 99;
        style->ReadDefinition(nullptr);
        EXPECT_EQ(style->records.treeParentCrossOffset, 99);
        c.change(*style);
        style->ReadDefinition(nullptr);
        EXPECT_EQ(style->records.treeParentCrossOffset, c.readAgain ? 5 : 99);
        c.check(*style);
        // What was read is what the next read compares with.
        style->records.treeParentCrossOffset = 99;
        style->ReadDefinition(nullptr);
        EXPECT_EQ(style->records.treeParentCrossOffset, 99);
    }
}

// A style file is keyed piece by piece as it is read: however the reads cut
// it, the key is that of the bytes whole, and a change of any one byte (in a
// block of eight, in the tail after the last whole block) or of the count
// gives another key.
TEST(StyleBytesKey, PiecesGiveTheKeyOfTheWholeAndEveryByteCounts) {
    std::vector<uint8_t> bytes(1003);
    uint32_t seed = 12345;
    for (uint8_t& b : bytes)
        b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    const auto pieced = [](const std::vector<uint8_t>& data, size_t piece) {
        ZStyleBytesKey key;
        for (size_t at = 0; at < data.size(); at += piece)
            key.Add(data.data() + at, std::min(piece, data.size() - at));
        return key.Finish();
    };
    const uint64_t whole = StyleBytesKey(bytes.data(), (int64_t)bytes.size());
    for (const size_t piece : {1u, 7u, 31u, 32u, 33u, 64u, 500u, 1003u})
        EXPECT_EQ(pieced(bytes, piece), whole) << piece;
    for (const size_t at : {0u, 9u, 31u, 32u, 500u, 991u, 992u, 1002u}) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0x10;
        EXPECT_NE(StyleBytesKey(changed.data(), (int64_t)changed.size()), whole) << at;
        EXPECT_NE(pieced(changed, 33), whole) << at;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(StyleBytesKey(longer.data(), (int64_t)longer.size()), whole);
}

TEST_F(StyleDefinition, CursorImagesDecodedOnceWithHotSpotAndKind) {
    const std::string tga = styletest::Deflate(Tga(32, 32, "#00ff00"));
    const std::string broken = styletest::Deflate("not a picture");
    ZStyleImageData cursors[kStyleCursorCount] = {};
    cursors[3] = {(int32_t)tga.size(), (const uint8_t*)tga.data()};
    cursors[4] = {(int32_t)broken.size(), (const uint8_t*)broken.data()};
    ScopedImageTables tables({nullptr, nullptr, cursors});
    auto style = Read(Definition());
    ZCursorBitmap* cursor = style->GetCursorImage(3, nullptr, 0);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->bitmap, nullptr);
    EXPECT_EQ(cursor->bitmap->GetSize(), (ZSize{32, 32}));
    EXPECT_EQ(cursor->hotSpot, (ZPoint{13, 19}));
    EXPECT_EQ(cursor->alphaThreshold, 50);
    EXPECT_EQ(cursor->attachments.GetValue(ZAttachmentTable<8>::Tag("Scri"), -1), 3);
    EXPECT_EQ(style->GetCursorImage(3, nullptr, 0)->bitmap, cursor->bitmap); // kept
    EXPECT_EQ(style->GetCursorImage(4, nullptr, 0)->bitmap, nullptr);        // undecodable
    EXPECT_EQ(style->GetCursorImage(5, nullptr, 0)->bitmap, nullptr);        // no data
    EXPECT_EQ(GetStyleCursorHotSpot(9), (ZPoint{35, 33}));
}

TEST_F(StyleDefinition, IndexesOutsideTheTablesGetNeutralAnswers) {
    auto style = Read(Definition());
    for (int32_t index : {-1, kStyleIconCount, 100000}) {
        EXPECT_TRUE(style->GetStdIcon(index, nullptr, 0)->IsEmpty()) << index;
        EXPECT_TRUE(style->GetStdBitmap(index, nullptr, 0)->IsEmpty()) << index;
        EXPECT_EQ(style->GetFont(index, nullptr), style->GetFont(0, nullptr)) << index;
        EXPECT_EQ(style->GetMetric(index), 0) << index;
        EXPECT_EQ(style->GetCursorImage(index, nullptr, 0), nullptr) << index;
        EXPECT_EQ(style->GetColor(index, nullptr, 0).value, 0u) << index;
    }
    EXPECT_TRUE(style->GetStdBitmap(kStyleBitmapCount, nullptr, 0)->IsEmpty());
    EXPECT_EQ(style->GetFont(kStyleFontCount, nullptr), style->GetFont(0, nullptr));
    EXPECT_EQ(style->GetCursorImage(kStyleCursorCount, nullptr, 0), nullptr);
}

TEST_F(StyleDefinition, WithoutALibraryTheSettingsRefuse) {
    ZTexturedTestStyle style;
    ZXMLItem settings;
    EXPECT_EQ(styletest::MessageOf([&] { style.LoadSettings(settings); }),
              "Style resources have not been loaded.");
    EXPECT_EQ(styletest::MessageOf([&] { style.SaveSettings(settings); }),
              "Style resources have not been loaded.");
}

TEST_F(StyleDefinition, DamagedLibraryLeavesNoneBehind) {
    ZTexturedStyle style;
    style.SetResources(MakeLibrary(Definition(), {}).release());
    const std::string bytes = styletest::Saved(*MakeLibrary(Definition(), {}));
    ZMemoryStream cut;
    cut.Attach(bytes.data(), (int64_t)bytes.size() / 2);
    EXPECT_THROW(style.LoadResources(cut), ZException);
    EXPECT_FALSE(style.HasResources());
    ZMemoryStream whole;
    whole.Attach(bytes.data(), (int64_t)bytes.size());
    style.LoadResources(whole);
    EXPECT_TRUE(style.HasResources());
    EXPECT_EQ(style.resourcesHandedIn, 1); // loading does not change it
}

TEST_F(StyleDefinition, StyleFolderAndItsStyles) {
    ZTexturedStyle style;
    ZString folder;
    EXPECT_EQ(style.GetStyleFolder(folder).ToStdString(), StyleFolder()); // made when missing
    WriteStyleFile("b.zstyle", "x");
    WriteStyleFile("a.zstyle", "x");
    WriteStyleFile("c.zrf", "x");
    WriteStyleFile("sub/d.zstyle", "x");
    ZStringArray names;
    style.EnumerateStyles(names);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[0].ToStdString(), "a");
    EXPECT_EQ(names[1].ToStdString(), "b");
    style.styleFolderOverride = ZString::FromUTF8(home.MakeFolder("elsewhere"));
    EXPECT_EQ(style.GetStyleFolder(folder).ToStdString(), home.Sub("elsewhere"));
    style.EnumerateStyles(names);
    EXPECT_EQ(names.Count(), 0);
}

namespace {

// A list control's own value and selector colour fields.
class ColouredControl : public ZGenericControl, public ZStyleColorFields {
public:
    using ZGenericControl::ZGenericControl;
    void GetValueColorFields(int16_t& c, int16_t& a) const override { c = valueColorize, a = valueAlpha; }
    void GetSelectorColorFields(int16_t& c, int16_t& a) const override {
        c = selectorColorize, a = selectorAlpha;
    }
    int16_t valueColorize = -1, valueAlpha = -1, selectorColorize = -1, selectorAlpha = -1;
};

} // namespace

TEST_F(StyleDefinition, ValueSelectorAndBarMeterColours) {
    auto style = Read(Definition("ValueButtonAlpha='50' MainColor3='FF0000FF'"));
    ZControl root;
    root.flags.root = true;
    ColouredControl control(&root, ZString("C"));
    control.ColorizeTint = ZColor(0x00808080); // no tint
    const ZColor shape = style->GetColor(kColorShape, &control, control.GetStateFlags());
    // No colorize amounts: the shape colour, alpha by "ValueButtonAlpha".
    EXPECT_EQ(style->GetValueColor(&control, false).RGB(), shape.RGB());
    EXPECT_EQ(style->GetValueColor(&control, false).A(), (shape.A() + 1) * 50 / 256);
    control.valueAlpha = 0; // the value keeps its alpha
    EXPECT_EQ(style->GetValueColor(&control, false).A(), shape.A());
    control.selectorAlpha = 0; // the selector's alpha step is always done
    EXPECT_EQ(style->GetSelectorColor(&control, false).A(), 0);
    control.selectorAlpha = 255;
    EXPECT_EQ(style->GetSelectorColor(&control, false).A(), shape.A());
    // A colorize amount lays the hue of main colour 3 over the shape colour.
    control.valueColorize = 255;
    const ZColor tinted = style->GetValueColor(&control, false);
    EXPECT_EQ(tinted.RGB(), 0xFF0000u);
    // Without "BarMeterColorize" the bar meter is the shape colour.
    EXPECT_EQ(style->GetBarMeterColor(&control).value, shape.value);
}
