// The textured style reading its element records with its definition, and
// answering the control geometry from them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZControl.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/support/TestText.h"

using testsupport::Z;

namespace {

// The style is built afresh for each test and starts without a library, so a test calls Hand
// before ReadDefinition or any geometry query.
class TexturedStyleRecords : public styletest::StyleHome {
protected:
    std::unique_ptr<ZTexturedStyle> style = std::make_unique<ZTexturedStyle>();

    // Its fonts go before the font library closes.
    void TearDown() override {
        style.reset();
        StyleHome::TearDown();
    }

    // release() passes ownership of the library to the style, so nothing here may delete it. The
    // DejaVu bytes go in as the resource named font.
    void Hand(const std::string& definition) {
        style->SetResources(
            styletest::MakeLibrary(definition, {{"font", styletest::DejaVuBytes()}}).release());
    }
};

TEST_F(TexturedStyleRecords, RootWithFontsAndNoElementsFailsAtTheCheckIcons) {
    Hand("<style>" + styletest::EmbeddedFonts() + "</style>");
    // The definition has fonts but no element records, and the read stops at the first attribute
    // it can't do without.
    EXPECT_EQ(styletest::MessageOf([&] { style->ReadDefinition(nullptr); }),
              "Could not find required attribute (iconon).");
    ZXMLItem& root = style->GetResources().definition;
    // These items were not in the definition handed in as element records, yet they are there
    // after the failed read: it adds missing ones before it throws.
    for (const char* name : {"window", "panel", "control", "edit", "menu", "button", "captionbutton",
                             "radiobutton", "checkbox", "tracker", "progressbar", "knob", "rotator",
                             "hscrollbar", "vscrollbar", "tabset", "menubar", "controlcheckbox"})
        EXPECT_NE(root.FindSubItem(Z(name)), nullptr) << name;
    EXPECT_EQ(root.FindSubItem(Z("listcontrol")), nullptr);
}

TEST_F(TexturedStyleRecords, GeometryComesFromTheRecords) {
    Hand(styletest::Definition(
        "",
        "<panel><image borderx='4' bordery='3' contentoffsetx='1' deflayoutborderx='2' deflayoutbordery='5'/>"
        "<normalcaption captionheight='18' topborder='2'/></panel>"
        "<button contentmovex='1' contentmovey='2'><image borderx='2' bordery='2'/></button>"));
    style->ReadDefinition(nullptr);
    // Type 3 takes its numbers from the panel record: borderx 4 and bordery 3.
    EXPECT_EQ(style->GetTypeBorder(3, 0), (ZPoint{4, 3}));
    // The caption height 18 plus the top border 2 gives 20; with true as the last argument the
    // border is left out and 18 remains.
    EXPECT_EQ(style->GetCaptionMetric(3, 2, false), 20);
    EXPECT_EQ(style->GetCaptionMetric(3, 2, true), 18);
    EXPECT_EQ(style->layoutBorders[3], (ZPoint{2, 5}));
    // Type 2 has no layout border in the definition, so its entry stays zero.
    EXPECT_EQ(style->layoutBorders[2], ZPoint());

    ZControl root;
    root.flags.root = true;
    auto panel = std::make_unique<ZGenericControl>(&root, Z("p"));
    panel->ControlType = 3;
    panel->Size = {100, 50};
    // Two borders of 3 make the height 6, while the width asks for nothing.
    EXPECT_EQ(style->GetMinimumSize(panel.get()), (ZSize{0, 6}));
    panel->CaptionType = 2;
    // 18 for the caption plus 3 for one border makes 21; the caption's top border of 2 is not
    // counted.
    EXPECT_EQ(style->GetMinimumSize(panel.get()), (ZSize{0, 21})); // the caption and one border
    ZRect frame, client;
    style->GetClientRect(panel.get(), frame, client);
    // The border 4 plus contentoffsetx 1 puts the left edge at 5.
    EXPECT_EQ(client.left, 5);
    EXPECT_EQ(client.top, 18); // a window: no top border

    auto button = std::make_unique<ZGenericControl>(&root, Z("b"));
    button->ControlType = 8;
    button->Size = {40, 20};
    button->flags.leftPressed = true;
    style->GetClientRect(button.get(), frame, client);
    // Right and bottom are inclusive. A 40 by 20 button ends at 39 and 19; the border 2 leaves 2,
    // 2, 37, 17, and the pressed move of 1 and 2 shifts that to 3, 4, 38, 19.
    EXPECT_EQ(client, (ZRect{3, 4, 38, 19}));
    EXPECT_TRUE(style->GetTrackerRect(button.get()).IsEmpty());
}

} // namespace
