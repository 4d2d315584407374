// A colour changed in the panel repaints the windows of the default style
// with the pixels a window built from scratch in that colour has, and leaves
// the style as a style read fresh with those settings: the faces, drawings
// and backing bitmaps kept across the change show nothing of the old look.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/ZCaption.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/stylepanel/ZColorSettingsPanel.h"
#include "gui/styles/ZCaptionBar.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZGridLayout.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "io/ZStream.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

// Pixels that differ between two pictures; every pixel when the sizes do.
int64_t DifferingPixels(const ZBitmap& a, const ZBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return (int64_t)std::max(a.GetWidth() * a.GetHeight(), b.GetWidth() * b.GetHeight()) + 1;
    int64_t count = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            count += !(a.At(x, y) == b.At(x, y));
    return count;
}

// The style's saved settings as text, attribute by attribute.
std::string Settings(ZStyle& style) {
    ZXMLItem item(ZString("Style"));
    style.SaveSettings(item);
    std::string text;
    for (ZXMLAttribute* a = item.GetFirstAttribute(); a; a = a->next)
        text += a->name.name.ToStdString() + "=" + a->value.ToString().ToStdString() + " ";
    return text;
}

// The control tree in children order: each control's kind, name, place (but
// the window's on screen), size and whether it shows; then the tab ring from
// the window round.
std::string Tree(ZControl* c, int32_t depth = 0) {
    std::string text = std::string((size_t)depth * 2, ' ') + typeid(*c).name() + " " + c->name.ToStdString() +
                       " " + std::to_string(depth ? c->Position.x : 0) + "," +
                       std::to_string(depth ? c->Position.y : 0) + " " + std::to_string(c->Size.x) + "x" +
                       std::to_string(c->Size.y) + (c->flags.visible ? "" : " hidden") + "\n";
    for (ZControl* child : c->GetChildren())
        text += Tree(child, depth + 1);
    return text;
}

std::string TabRing(ZControl* window) {
    std::string text;
    int32_t n = 0;
    for (ZControl* c = window->NextInTabOrder; c && c != window && n < 10000; c = c->NextInTabOrder, ++n)
        text += c->name.ToStdString() + " ";
    return text;
}

class ColorChangePictures : public controltest::DefaultStyleTest {
protected:
    void TearDown() override {
        panel.reset();
        other.reset();
        fresh.reset();
        controltest::DefaultStyleTest::TearDown();
    }
    // Buttons and labels in a grid, in the fonts of the style's captions.
    static void Fill(ZControl* target) {
        target->ClearLayouts();
        ZLayout::Make<ZGridLayout>(target, 4);
        for (int32_t i = 0; i < 16; ++i) {
            const ZString text = N((i % 2 ? "Button " : "Label ") + std::to_string(i));
            ZCaptionControl* c = i % 2 ? static_cast<ZCaptionControl*>(new ZButton(target, ZString(), text))
                                       : new ZLabel(target, ZString(), ZCaptionPtr(text, 24));
            if (i == 5) c->SetEnabled(false);
            target->Layouts.back()->InsertControl(c);
        }
        target->Size = ZPoint{420, 200};
    }
    // The built-in style keeps the settings merged into its definition at
    // start-up and takes no others, so the pictures use its bytes as the
    // style file "Lumeno" of the style folder, which the panel recolours.
    void UseStyleFile() {
        ZMemoryStream bytes;
        CopyStream(GetGlobalResourceStore().FindResource(ZString("zstyle")).GetStream(), bytes);
        WriteStyleFile("Lumeno.zstyle", std::string((const char*)bytes.Data(), (size_t)bytes.Size()));
        ZXMLItem settings(ZString("Style"));
        settings.SetAttribute("Style", ZVariant(ZString("Lumeno")));
        ZStyle* builtIn = module->style;
        module->style = ZWindows::Get()->CreateStyle(module.get(), &settings);
        ZWindows::Get()->ReleaseStyle(builtIn);
    }
    ZBitmap Shot(ZControl* target) {
        target->FlushInvalidRect();
        headless->ProcessPendingMessages();
        ZBitmap shot;
        EXPECT_TRUE(headless->GetScreenShot(target, shot));
        return shot;
    }
    // The second button takes the focus (a window shown anew gives it to its
    // first), so both windows show their focus alike.
    static void FocusSecondButton(ZControl* target) {
        int32_t seen = 0;
        for (ZControl* child : target->GetChildren())
            if (dynamic_cast<ZButton*>(child) && ++seen == 2) child->SetFocus();
    }
    ZBitmap Show(ZControl* target) {
        target->ShowWindow();
        target->flags.minimumSizeValid = false;
        target->RelayoutWindow();
        return Shot(target);
    }
    void ChangeColor(int32_t index, ZColor color) {
        panel->colors[index] = color;
        panel->ApplySettings(false, false);
    }

    // A panel with a label made after it was first shown, which a caption
    // bar made again stands after.
    std::unique_ptr<ZColorSettingsPanel> MakePanel(bool labelBeforeShowing) {
        auto made = std::make_unique<ZColorSettingsPanel>(module->GetRootControl(),
                                                          static_cast<ZTexturedStyle*>(module->style));
        made->flags.autoSaveState = false;
        if (labelBeforeShowing) new ZLabel(made.get(), ZString("late"), ZCaptionPtr(N("Late"), 24));
        Show(made.get());
        if (!labelBeforeShowing) {
            new ZLabel(made.get(), ZString("late"), ZCaptionPtr(N("Late"), 24));
            made->RelayoutWindow();
        }
        made->GetStyleList()->SetFocus();
        return made;
    }

    std::unique_ptr<ZColorSettingsPanel> panel;
    std::unique_ptr<ZTexturedStyle> fresh; // outlives the window that shows it
    std::unique_ptr<ZControl> other;
};

TEST_F(ColorChangePictures, AChangedColourPaintsAsAWindowBuiltInThatColour) {
    UseStyleFile();
    auto* style = dynamic_cast<ZTexturedStyle*>(module->style);
    ASSERT_NE(style, nullptr);
    Fill(window.get());
    Show(window.get());
    FocusSecondButton(window.get());
    const ZBitmap first = Shot(window.get());
    panel = std::make_unique<ZColorSettingsPanel>(module->GetRootControl(), style);
    panel->flags.autoSaveState = false;
    Show(panel.get());
    panel->GetStyleList()->SetFocus();
    const ZBitmap firstPanel = Shot(panel.get());
    const std::string firstSettings = Settings(*style);
    ZColor original[kStyleMainColorCount];
    std::copy(panel->colors, panel->colors + kStyleMainColorCount, original);

    // Each colour in turn, then the background twice over, then back.
    const struct {
        int32_t index;
        uint32_t color;
    } changes[] = {{0, 0xFF405060u}, {1, 0xFFC04020u}, {2, 0xFF20C040u},
                   {3, 0xFF3060C0u}, {4, 0x80102030u}, {0, 0xFF506070u}};
    ZBitmap previous = first;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.index);
        ChangeColor(change.index, ZColor(change.color));
        FocusSecondButton(window.get());
        const ZBitmap changed = Shot(window.get());
        EXPECT_EQ(style->mainColors[change.index].value, change.color);
        // This window shows the text colour (its background is the style's texture).
        if (change.index == 2) {
            EXPECT_GT(DifferingPixels(changed, previous), 0);
        }
        previous = changed;

        // The same settings read by a style of its own, in a window of its own.
        ZXMLItem settings(ZString("Style"));
        style->SaveSettings(settings);
        other.reset();
        fresh = std::make_unique<ZTexturedStyle>();
        fresh->LoadSettings(settings);
        fresh->ReadDefinition(static_cast<ZModule*>(module.get()));
        EXPECT_EQ(Settings(*fresh), Settings(*style));
        for (int32_t i = 0; i < kStyleMainColorCount; ++i) {
            EXPECT_EQ(fresh->mainColors[i].value, style->mainColors[i].value) << i;
            EXPECT_EQ(fresh->effectiveMainColors[i].value, style->effectiveMainColors[i].value) << i;
        }
        for (int32_t i = 0; i < kStyleFontCount; ++i) {
            ZFont* a = fresh->GetFont(i, nullptr);
            ZFont* b = style->GetFont(i, nullptr);
            ASSERT_NE(a->GetFace(), nullptr);
            ASSERT_NE(b->GetFace(), nullptr);
            EXPECT_EQ(a->GetFace()->GetLineHeight(), b->GetFace()->GetLineHeight()) << i;
            EXPECT_EQ(a->GetTextWidth(N("Button 15")), b->GetTextWidth(N("Button 15"))) << i;
        }
        other = CreateWindowControl(module->GetRootControl(), ZString("Other"), ZString("W"), 0);
        other->CaptionType = 0;
        other->flags.sizeFollowsMinimum = false;
        other->flags.autoSaveState = false;
        other->SetStyle(fresh.get());
        Fill(other.get());
        Show(other.get());
        FocusSecondButton(other.get());
        EXPECT_EQ(DifferingPixels(Shot(other.get()), changed), 0);
    }

    other.reset();
    // Back to where it began: the pictures and settings it was built with.
    std::copy(std::begin(original), std::end(original), panel->colors);
    panel->ApplySettings(false, false);
    FocusSecondButton(window.get());
    EXPECT_EQ(DifferingPixels(Shot(window.get()), first), 0);
    panel->GetStyleList()->SetFocus();
    EXPECT_EQ(DifferingPixels(Shot(panel.get()), firstPanel), 0);
    EXPECT_EQ(Settings(*style), firstSettings);
}

// A colour change keeps the panel's caption bar with its buttons, and a size
// change makes it again; either way the panel's tree, tab ring and pixels are
// those of a panel built afresh in the new settings.
TEST_F(ColorChangePictures, ThePanelAfterAColourOrSizeChangeIsAPanelBuiltInTheNewSettings) {
    UseStyleFile();
    panel = MakePanel(false);
    ZCaptionBar* bar = ZCaptionBar::Of(panel.get());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->close, nullptr);
    const std::vector<ZControl*> buttons = bar->panel->GetChildren();

    const struct {
        const char* what;
        int32_t color, size;
        bool barKept;
    } changes[] = {{"colour", 0, -1, true},
                   {"text colour", 2, -1, true},
                   {"size", -1, (panel->sizeIndex + 1) % ZColorSettingsPanel::kSizeCount, false}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        if (change.color >= 0) panel->colors[change.color] = ZColor(0xFF305070u + (uint32_t)change.color);
        if (change.size >= 0) panel->sizeIndex = change.size;
        panel->ApplySettings(false, false);
        panel->GetStyleList()->SetFocus();
        const ZBitmap shot = Shot(panel.get());
        if (change.barKept) {
            EXPECT_EQ(ZCaptionBar::Of(panel.get()), bar);
            EXPECT_EQ(bar->panel->GetChildren(), buttons);
        }
        // The bar stands last, as one made again does.
        EXPECT_EQ(panel->GetChildren().back(), ZCaptionBar::Of(panel.get())->panel);

        std::unique_ptr<ZColorSettingsPanel> built = MakePanel(true);
        EXPECT_EQ(Tree(panel.get()), Tree(built.get()));
        // A bar made again joins the ring at the window's next layout.
        if (change.barKept) EXPECT_EQ(TabRing(panel.get()), TabRing(built.get()));
        EXPECT_EQ(DifferingPixels(shot, Shot(built.get())), 0);
        built.reset();
        panel->GetStyleList()->SetFocus();
    }
}

// A colour change keeps the bars through the release, but the style file
// rewritten meanwhile is another parse, which may size things otherwise: the
// read makes the bars go after all, and the panel is one built afresh.
TEST_F(ColorChangePictures, AStyleFileRewrittenBeforeAColourChangeMakesTheBarsAgain) {
    UseStyleFile();
    panel = MakePanel(false);
    ZCaptionBar* bar = ZCaptionBar::Of(panel.get());
    ASSERT_NE(bar, nullptr);
    ZMemoryStream bytes;
    CopyStream(GetGlobalResourceStore().FindResource(ZString("zstyle")).GetStream(), bytes);
    bytes.Seek(0, kZSeekStart);
    ZResourceLibrary library;
    library.LoadSmall(bytes);
    library.definition.SetAttribute("rewritten", ZVariant::FromInt32(1));
    WriteStyleFile("Lumeno.zstyle", styletest::Saved(library));

    panel->colors[0] = ZColor(0xFF305070u);
    panel->ApplySettings(false, false);
    panel->GetStyleList()->SetFocus();
    const ZBitmap shot = Shot(panel.get());
    // Freed memory is not handed out again at once under the sanitizer.
    EXPECT_NE(ZCaptionBar::Of(panel.get()), bar);
    std::unique_ptr<ZColorSettingsPanel> built = MakePanel(true);
    EXPECT_EQ(Tree(panel.get()), Tree(built.get()));
    EXPECT_EQ(DifferingPixels(shot, Shot(built.get())), 0);
}

// The built-in style takes no settings, so a colour changed in the panel
// leaves it as it was: it is not read again and its windows keep their
// pictures, while their input state is reset as for any change. A scheme
// set on the style itself is undone by the read its loading asks for.
TEST_F(ColorChangePictures, TheBuiltInStyleKeepsItsLookThroughAColourItIgnores) {
    auto* style = dynamic_cast<ZTexturedStyle*>(module->style);
    ASSERT_NE(style, nullptr);
    ASSERT_TRUE(style->resourcesHandedIn);
    Fill(window.get());
    Show(window.get());
    FocusSecondButton(window.get());
    const ZBitmap first = Shot(window.get());
    const std::string firstSettings = Settings(*style);
    const uint32_t background = style->mainColors[0].value;
    const int32_t crossOffset = style->records.treeParentCrossOffset;
    panel = std::make_unique<ZColorSettingsPanel>(module->GetRootControl(), style);
    panel->flags.autoSaveState = false;
    Show(panel.get());

    // Only a read sets the offset: it stays as poked while nothing is read.
    style->records.treeParentCrossOffset = crossOffset + 7;
    ChangeColor(0, ZColor(0xFF405060u));
    EXPECT_EQ(style->records.treeParentCrossOffset, crossOffset + 7);
    EXPECT_EQ(style->mainColors[0].value, background);
    EXPECT_EQ(Settings(*style), firstSettings);
    EXPECT_EQ(window->WindowFields().FocusedControl, nullptr);
    FocusSecondButton(window.get());
    EXPECT_EQ(DifferingPixels(Shot(window.get()), first), 0);

    style->mainColors[0] = ZColor(0xFF405060u);
    panel->ApplySettings(false, true);
    EXPECT_EQ(style->records.treeParentCrossOffset, crossOffset);
    EXPECT_EQ(style->mainColors[0].value, background);
    FocusSecondButton(window.get());
    EXPECT_EQ(DifferingPixels(Shot(window.get()), first), 0);
}

} // namespace
