// The built-in style painted headless by the software drawer at scales 1
// and 2: a window with the large caption, a captioned panel, then one
// control of each type (check boxes in their three states, a scroll bar, a
// progress bar at 40%, a tracker, a knob and a rotator), kept as golden
// pictures, with probes that catch a broken style: text and its background
// far apart in brightness, disabled and pressed looks that differ from the
// normal one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/styles/ZBuiltInStyle.h"
#include "io/ZResourceLibrary.h"
#include "tests/gui/styles/StylePaintFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using namespace stylepaint;

int32_t Brightness(ZColor c) {
    return (c.R() * 299 + c.G() * 587 + c.B() * 114) / 1000;
}

class BuiltInStyleGolden : public StylePaint {
protected:
    void TearDown() override {
        SetStyleImageTables(ZStyleImageTables());
        StylePaint::TearDown();
    }
    void LoadBuiltIn(double resize) {
        ZResourceLibrary builtIn;
        ZMemoryStream block;
        const ZBuiltInBlock data = GetBuiltInResourceLibrary();
        block.Attach(data.data, data.size);
        builtIn.LoadFromMemory(block);
        auto library = std::make_unique<ZResourceLibrary>();
        library->LoadSmall(builtIn.FindResource(ZString("zstyle")).GetStream());
        library->definition.SetAttribute("Resize", ZVariant::FromDouble(resize));
        SetStyleImageTables(GetBuiltInStyleImageTables());
        style->SetResources(library.release());
        style->ReadDefinition(nullptr);
        parent->Style = style.get();
    }
    // Paints the control over the panel colour and copies it onto the sheet.
    void Place(ZControl* control, int32_t x, int32_t y) {
        const ZBitmap& picture = Paint(control, ZColor(0xFF2A2E35));
        for (int32_t py = 0; py < picture.GetHeight() && y + py < sheet.GetHeight(); ++py)
            for (int32_t px = 0; px < picture.GetWidth() && x + px < sheet.GetWidth(); ++px)
                sheet.At(x + px, y + py) = picture.At(px, py);
    }
    // The text colour of the control against the middle of what the style painted for it.
    int32_t TextContrast(ZControl* control) {
        const ZBitmap& picture = Paint(control, ZColor(0xFF2A2E35));
        const ZColor back = picture.At(picture.GetWidth() / 2, picture.GetHeight() / 2);
        style->UpdateInversion(control);
        const ZColor text = style->GetColor(0, control, control->GetStateFlags());
        return std::abs(Brightness(text) - Brightness(back));
    }
    std::string Pixels(ZControl* control) {
        const ZBitmap& picture = Paint(control, ZColor(0xFF2A2E35));
        return std::string((const char*)picture.GetPixels(),
                           (size_t)picture.GetWidth() * picture.GetHeight() * sizeof(ZColor));
    }

    ZBitmap sheet;
};

} // namespace

TEST_F(BuiltInStyleGolden, ReferenceControlsAtScalesOneAndTwo) {
    for (int32_t s : {1, 2}) {
        LoadBuiltIn(s);
        sheet = ZBitmap(ZSize{360 * s, 300 * s});
        sheet.Fill(ZColor(0xFF2A2E35));
        auto at = [&](int32_t v) { return v * s; };
        auto size = [&](int32_t w, int32_t h) { return ZSize{w * s, h * s}; };

        auto* window = Make(2, size(360, 300));
        window->CaptionType = 3;
        Place(window, 0, 0);
        auto* panel = Make(3, size(340, 252));
        panel->CaptionType = 2;
        Place(panel, at(10), at(40));

        // One control of each type, in rows inside the panel.
        int32_t x = 20, y = 72;
        auto next = [&](ZControl* c, int32_t w, int32_t h) {
            if (x + w > 340) x = 20, y += 34;
            Place(c, at(x), at(y));
            x += w + 8;
            (void)h;
        };
        for (int32_t type : {4, 8, 9, 17, 19, 20, 22, 24})
            next(Make(type, size(60, 24)), 60, 24);
        for (int32_t state : {0, 1, 2}) {
            auto* box = Make<TestCheckBox>(10, size(60, 20));
            box->state = state;
            next(box, 60, 20);
        }
        auto* radio = Make<TestCheckBox>(10, size(60, 20));
        radio->radio = true, radio->state = 1;
        next(radio, 60, 20);
        auto* bar = Make<TestScrollBar>(15, size(120, 12));
        bar->start = at(30), bar->end = at(69);
        next(bar, 120, 12);
        auto* vbar = Make<TestScrollBar>(16, size(12, 24));
        vbar->start = at(4), vbar->end = at(14);
        next(vbar, 12, 24);
        auto* progress = Make<TestProgress>(21, size(120, 14));
        progress->fraction = 0.4;
        next(progress, 120, 14);
        auto* tracker = Make<TestValueControl>(11, size(160, 20));
        tracker->positions = {0.6};
        tracker->defaults = {0};
        tracker->valueButton = true;
        next(tracker, 160, 20);
        // Wide enough for the field beside the dial.
        auto* knob = Make<TestKnob>(14, size(110, 48));
        knob->positions = {0.7};
        knob->defaults = {0};
        knob->showsValueText = false;
        next(knob, 110, 48);
        auto* rotator = Make<TestKnob>(13, size(110, 48));
        rotator->positions = {0.3};
        rotator->defaults = {0};
        rotator->showsValueText = false;
        next(rotator, 110, 48);
        testsupport::ExpectGolden(sheet, "styles", "builtin_reference_" + std::to_string(s));
        parent->DeleteChildren(0);
    }
}

TEST_F(BuiltInStyleGolden, ProbesOfABrokenStyle) {
    LoadBuiltIn(1);
    // Text reads on every surface it sits on.
    for (int32_t type : {2, 3, 4, 8, 17, 19, 20}) {
        auto* c = Make(type, ZSize{80, 40});
        EXPECT_GE(TextContrast(c), 128) << "control type " << type;
    }
    for (int32_t type : {8, 9}) {
        auto* c = Make(type, ZSize{60, 24});
        const std::string normal = Pixels(c);
        c->flags.leftPressed = c->flags.showsPressedState = true;
        EXPECT_NE(Pixels(c), normal) << "pressed, type " << type;
        c->flags.leftPressed = false;
        c->flags.enabled = false;
        EXPECT_NE(Pixels(c), normal) << "disabled, type " << type;
    }
    auto* box = Make<TestCheckBox>(10, ZSize{60, 20});
    box->state = 1;
    const std::string enabled = Pixels(box);
    box->flags.enabled = false;
    EXPECT_NE(Pixels(box), enabled) << "disabled check box";
}
