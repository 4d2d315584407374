// The colour editor: its children and commands, SetColor's steps, every
// source of change through the user's input, presets, state and the
// "coloreditor" element.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "editors/ZColorArea.h"
#include "editors/ZColorEditor.h"
#include "editors/ZColorSelectButton.h"
#include "editors/ZValueBinding.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZTracker.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"
#include "tests/editors/EditorFixture.h"

namespace coloreditortest {

using editortest::ChangeCounter;
using editortest::N;
using testsupport::FindControl;

using editortest::HSV;

// Runs the colour editor against an outside colour variable and checks that the variable, the
// sliders, the area, the hex text and the two colour boxes agree after a change. Changes come from
// mouse and keyboard, tracker positions, commands, presets and saved state. The editor's change
// events are posted, so tests drain the queue with Posted, which also counts them. Colours set
// through SetColor and state that is loaded must post nothing, while each change by the user must
// post exactly one event.
class ColorEditor : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Share binds the editor to the fixture's variable, so a colour the editor takes can be
        // read back from outside.
        editor = Add(new ZColorEditor(window.get(), N("Editor"), ZValueRef<ZColor>::Share(&outside)));
        editor->OnChange().Connect(&changes, &ChangeCounter::On);
        ShowAt(ZPoint{900, 700});
    }
    ZControl* Child(const char* name) { return FindControl(editor, name); }
    ZCommand* Command(const char* name) {
        for (const auto& command : editor->Commands())
            if (command->name.ToStdString() == name) return command.get();
        return nullptr;
    }
    // Calls the command's handlers directly in place of a button click, so the colour is set when
    // Run returns and only the editor's own change event is left for Posted.
    void Run(const char* command) {
        ZCommand* c = Command(command);
        // A failed assertion leaves Run only; the calling test goes on.
        ASSERT_NE(c, nullptr) << command;
        ZCommandEventArgs args;
        args.sender = c;
        args.command = c;
        c->OnExecute.ExecuteImmediately(args);
    }
    // The order is red, green, blue, alpha, hue, saturation, value, and the expected lists in the
    // tests depend on it.
    std::vector<int32_t> Sliders() const {
        return {editor->red.Get(), editor->green.Get(),      editor->blue.Get(), editor->alpha.Get(),
                editor->hue.Get(), editor->saturation.Get(), editor->value.Get()};
    }
    // What the user's input posted, and what its handlers posted in turn.
    int32_t Posted() {
        RunPosted();
        RunPosted();
        // Clearing the count makes each call report the events since the last one, so a loop can
        // expect 1 on every pass.
        const int32_t n = changes.count;
        changes.count = 0;
        return n;
    }

    ZColor outside{0xFFFFFFFFu};
    ZColorEditor* editor = nullptr;
    ChangeCounter changes;
};

TEST_F(ColorEditor, StartsWithEverySliderAtTheTopAndNoColourShown) {
    // The children still hold their starting values and do not agree yet: the hue slider is at 255
    // while the area's hue is 0. A SetColor call that includes the area brings them into line.
    EXPECT_EQ(Sliders(), (std::vector<int32_t>{255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(editor->red.min, 0);
    EXPECT_EQ(editor->red.max, 255);
    EXPECT_EQ(editor->red.step, 1);
    EXPECT_EQ(editor->red.bigStep, 10);
    EXPECT_EQ(editor->red.defaultValue, 128);
    EXPECT_EQ(editor->GetArea()->hue, 0);
    EXPECT_EQ(editor->GetArea()->saturation, 128);
    EXPECT_EQ(editor->GetArea()->value, 128);
    EXPECT_EQ(editor->GetArea()->mode, 0);
    EXPECT_TRUE(editor->GetHexEdit()->GetText().IsEmpty());
    EXPECT_EQ(editor->GetColorBox()->color, ZColor(0xFFFFFFFFu));
    EXPECT_EQ(editor->GetPreviousBox()->color, ZColor(0xFFFFFFFFu));
    // The state test relies on this default for its first load, which must take nothing.
    EXPECT_FALSE(editor->flags.saveSubControlState);
    // The editor's content size grows with the scale, 32 at scale 1 and 64 at scale 2, whereas the
    // area's size ignores it.
    for (double scale : {1.0, 2.0}) {
        style->scale = scale;
        int32_t w = 0, h = 0;
        editor->MeasureContent(w, h);
        EXPECT_EQ(w, (int32_t)(32 * scale));
        EXPECT_EQ(h, (int32_t)(32 * scale));
    }
}

TEST_F(ColorEditor, BuildsTheNamedChildren) {
    EXPECT_NE(dynamic_cast<ZColorArea*>(Child("field")), nullptr);
    for (const char* name : {"Red", "Green", "Blue", "Alpha"}) {
        // The child's name joins the component and "label", as in Redlabel, while the caption is
        // the bare component name.
        auto* label = dynamic_cast<ZLabel*>(Child((std::string(name) + "label").c_str()));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(ZCaptions::GetText(label->GetCaption()).ToStdString(), name);
        auto* tracker = dynamic_cast<ZTracker*>(Child(name));
        ASSERT_NE(tracker, nullptr) << name;
        EXPECT_EQ(tracker->MinClientSize.x, 64);
    }
    const char* modes[] = {"Hue", "Saturation", "Value"};
    for (int32_t i = 0; i < 3; ++i) {
        auto* box = dynamic_cast<ZCheckBox*>(Child((std::string(modes[i]) + "label").c_str()));
        ASSERT_NE(box, nullptr) << modes[i];
        EXPECT_TRUE(box->IsRadioButton());
        // Attachment 0 carries the area mode the box stands for, so the order hue, saturation,
        // value has to match the mode numbers 0, 1 and 2.
        EXPECT_EQ(box->attachments.GetValue(0, -1), i);
        EXPECT_EQ(box->GetState(), i == 0 ? 1 : 0);
        EXPECT_EQ(box->group, &editor->modeGroup);
        EXPECT_NE(dynamic_cast<ZTracker*>(Child(modes[i])), nullptr);
    }
    EXPECT_EQ(editor->GetTrackers().size(), 7u);
    EXPECT_EQ(Child("hex"), editor->GetHexEdit());
    auto* hexLabel = dynamic_cast<ZLabel*>(Child("hexLabel"));
    ASSERT_NE(hexLabel, nullptr);
    EXPECT_EQ(ZCaptions::GetText(hexLabel->GetCaption()).ToStdString(), "Hex");
    EXPECT_EQ(Child("ColorBox"), editor->GetColorBox());
    EXPECT_EQ(Child("ColorBoxPrevious"), editor->GetPreviousBox());
    EXPECT_TRUE(editor->GetPreviousBox()->linkCursor);
}

TEST_F(ColorEditor, PaletteHasNineGreysAndFourRowsOfHues) {
    const std::vector<ZColorSelectButton*>& palette = editor->GetPalette();
    // Asserted, because the loops below index up to 9 + 60 + 10 + 9 = 88 and would run past the
    // end of a shorter list.
    ASSERT_EQ(palette.size(), 9u + 80u);
    const uint8_t greys[] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
    for (int32_t k = 0; k < 9; ++k)
        EXPECT_EQ(palette[k]->GetColor(), ZColor::FromARGB(255, greys[k], greys[k], greys[k])) << k;
    const uint8_t values[] = {255, 191, 127, 63};
    // Ten steps of 25.5 with the fraction dropped: 3 * 25.5 = 76.5 gives 76.
    const uint8_t hues[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t half = 0; half < 2; ++half)
            for (int32_t j = 0; j < 10; ++j) {
                // The greys come first, then 20 cells a row with the saturated ten before the
                // paler ten. Row 2, half 1, j 4 is cell 9 + 40 + 10 + 4 = 63, which is HSV(102,
                // 127, 127).
                const ZColorSelectButton* cell = palette[9 + row * 20 + half * 10 + j];
                EXPECT_EQ(cell->GetColor(), HSV(hues[j], half == 0 ? 255 : 127, values[row]))
                    << row << " " << half << " " << j;
            }
    for (ZColorSelectButton* cell : palette) {
        EXPECT_TRUE(cell->name.IsEmpty());
        EXPECT_EQ(cell->kind, ZColorSelectButton::kPlain);
        EXPECT_EQ(cell->MinClientSize.y, 32);
        EXPECT_EQ(cell->ControlType, 1); // no background
    }
    // Each row of the grid: ten saturated cells, the spacer, ten paler ones.
    const ZControl* spacer = nullptr;
    // The palette cells are nameless too, so the control type tells the spacer apart: they have
    // type 1 and it has type 0. If several children match, the last one is kept.
    for (ZControl* child : editor->GetChildren())
        if (child->ControlType == 0 && child->name.IsEmpty()) spacer = child;
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->MinClientSize, (ZPoint{20, 1}));
}

TEST_F(ColorEditor, RegistersTheRandomCommandsAndThePresetsBar) {
    ZCommand* random = Command("Random");
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(ZCaptions::GetText(random->caption).ToStdString(), "Random");
    // Neighbouring literals join into one string, so the space at the end of a piece is part of
    // the expected text.
    EXPECT_EQ(random->helpText.ToStdString(),
              "<name><img icon=randomize> Random</name> button generates a random "
              "color, it does not change the alpha channel.");
    ZCommand* withAlpha = Command("RandomizeWithAlpha");
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_EQ(ZCaptions::GetText(withAlpha->caption).ToStdString(), "Random with alpha");
    EXPECT_EQ(withAlpha->helpText.ToStdString(),
              "<name><img icon=randomize> Random</name> button generates a random color, it modifies alpha "
              "channel as well as all color components.");
    EXPECT_EQ(editor->GetPresets().GetClassName().ToStdString(), "zcolor");
    EXPECT_EQ(editor->GetPresets().GetOwner(), editor);
    for (const char* name : {"Presets", "Previous", "Next", "Create", "Copy", "Paste"})
        EXPECT_NE(Command(name), nullptr) << name;
}

TEST_F(ColorEditor, SetColorKeepsHueAndSaturationWhereTheColourHasNone) {
    struct Case {
        const char* name;
        uint32_t color;
        std::vector<int32_t> sliders; // R G B A H S V
        uint8_t areaHue, areaSaturation, areaValue;
    };
    // The cases run in order on one editor, each starting from the colour before it: blue sets hue
    // 170, black and grey carry it on, and red replaces it with 0. Alpha plays no part in this, as
    // the fully transparent red still sets all three HSV bytes.
    const Case cases[] = {
        {"saturated blue", 0xFF0000FFu, {0, 0, 255, 255, 170, 255, 255}, 170, 255, 255},
        {"black keeps hue and saturation", 0xFF000000u, {0, 0, 0, 255, 170, 255, 0}, 170, 255, 0},
        {"grey keeps the hue", 0x80808080u, {128, 128, 128, 128, 170, 0, 128}, 170, 0, 128},
        {"red", 0x00FF0000u, {255, 0, 0, 0, 0, 255, 255}, 0, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument makes the area follow and the third the previous box. With false
        // there, that box stays white through all the cases.
        editor->SetColor(ZValueRef<ZColor>(ZColor(c.color)), true, false);
        EXPECT_EQ(Sliders(), c.sliders);
        EXPECT_EQ(editor->GetArea()->hue, c.areaHue);
        EXPECT_EQ(editor->GetArea()->saturation, c.areaSaturation);
        EXPECT_EQ(editor->GetArea()->value, c.areaValue);
        EXPECT_EQ(outside, ZColor(c.color)); // the bound variable takes it
        EXPECT_EQ(editor->GetHexEdit()->GetText(), ColorToHexText(ZColor(c.color)));
        EXPECT_EQ(editor->GetColorBox()->color, ZColor(c.color));
        EXPECT_EQ(editor->GetPreviousBox()->color, ZColor(0xFFFFFFFFu));
    }
    EXPECT_EQ(Posted(), 0); // from code: no event
}

TEST_F(ColorEditor, SetColorLeavesTheAreaAloneUnlessAskedAndFollowsTheBindingRule) {
    // The two flags are the other way round here: the area keeps its starting bytes and the
    // previous box takes the green.
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFF00FF00u)), false, true);
    EXPECT_EQ(editor->GetArea()->hue, 0);
    EXPECT_EQ(editor->GetArea()->saturation, 128);
    EXPECT_EQ(editor->GetPreviousBox()->color, ZColor(0xFF00FF00u));
    // Another outside variable is shared without taking a colour from it.
    ZColor other(0xFF123456u);
    // Sharing binds the editor anew. It now reads 0xFF123456 from other, and outside keeps the
    // green it was last given.
    editor->SetColor(ZValueRef<ZColor>::Share(&other), true, false);
    EXPECT_EQ(editor->color.target, &other);
    EXPECT_EQ(editor->GetColor(), ZColor(0xFF123456u));
    EXPECT_EQ(outside, ZColor(0xFF00FF00u));
    // An invalid own reference sends the editor back to its own colour.
    editor->SetColor(InvalidOwn(ZColor(0)), true, false);
    // Going back to its own colour also ends the binding to other, a local variable that is gone
    // once the test returns.
    EXPECT_TRUE(editor->color.HoldsOwn());
}

TEST_F(ColorEditor, RandomKeepsTheAlphaAndRandomWithAlphaDrawsIt) {
    editor->SetColor(ZValueRef<ZColor>(ZColor(0x40102030u)), true, false);
    for (const char* command : {"Random", "RandomizeWithAlpha"}) {
        SCOPED_TRACE(command);
        // A copy of the generator's state is stepped in the order in which the command draws, so
        // the expected bytes come out the same. Separate declarators are evaluated left to right;
        // as arguments of a single call their order would not be fixed.
        uint64_t state = RandomState;
        // Four bytes, bits 16..23 of each step: alpha, blue, green, red.
        const uint8_t a = (uint8_t)StepRandom(state), b = (uint8_t)StepRandom(state),
                      g = (uint8_t)StepRandom(state), r = (uint8_t)StepRandom(state);
        // Read before the command runs, because RandomizeWithAlpha changes this slider.
        const uint8_t kept = (uint8_t)editor->alpha.Get();
        Run(command);
        const bool withAlpha = std::string(command) == "RandomizeWithAlpha";
        EXPECT_EQ(outside, ZColor::FromARGB(withAlpha ? a : kept, r, g, b));
        // Both commands move the generator on by four steps, so Random uses up an alpha byte as
        // well, though it keeps the old alpha.
        EXPECT_EQ(RandomState.load(), state);
        // The value of a colour in HSV is the largest of its three RGB bytes.
        EXPECT_EQ(editor->GetArea()->value, std::max({r, g, b}));
        EXPECT_EQ(editor->GetPreviousBox()->color, ZColor(0xFFFFFFFFu));
        EXPECT_EQ(Posted(), 1);
    }
}

TEST_F(ColorEditor, CommittedHexTextSetsTheColour) {
    struct Case {
        const char* text;
        uint32_t color;
    };
    // Eight digits are red, green, blue, alpha, so the final 80 becomes the top byte of the
    // number. Six digits give an opaque colour, and a shorter text fills from the right: 12 is
    // read as 000012, a dark blue.
    const Case cases[] = {{"00FF00", 0xFF00FF00u}, {"00FF0080", 0x8000FF00u}, {"12", 0xFF000012u}};
    ZEdit* hex = editor->GetHexEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Return goes to the focused control, so the edit needs the focus first. The one event
        // expected below covers SetText and the commit together.
        hex->SetFocus();
        hex->SetText(N(c.text));
        Key(EventKeyDown, kKeyReturn);
        Key(EventKeyUp, kKeyReturn);
        EXPECT_EQ(Posted(), 1);
        EXPECT_EQ(outside, ZColor(c.color));
        EXPECT_EQ(hex->GetText(), ColorToHexText(ZColor(c.color)));
    }
}

TEST_F(ColorEditor, PaletteAndPreviousBoxClicksTakeTheirColours) {
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFF102030u)), true, true);
    // Second row of hues, fourth saturated cell: HSV(76, 255, 191).
    ZColorSelectButton* cell = editor->GetPalette()[9 + 20 + 3];
    Click(testsupport::CentreOf(cell));
    EXPECT_EQ(Posted(), 1);
    EXPECT_EQ(outside, cell->GetColor());
    EXPECT_EQ(editor->GetPreviousBox()->color, ZColor(0xFF102030u));
    // The palette click left the previous box alone, so a click on it brings back the colour from
    // before.
    Click(testsupport::CentreOf(editor->GetPreviousBox()));
    EXPECT_EQ(Posted(), 1);
    EXPECT_EQ(outside, ZColor(0xFF102030u));
}

TEST_F(ColorEditor, AreaChangesTakeTheAreasBytesAndKeepTheAlpha) {
    editor->SetColor(ZValueRef<ZColor>(ZColor(0x7FFF0000u)), true, false);
    ZColorArea* area = editor->GetArea();
    // In hue mode column 200 is saturation 200 and row 100 is value 255 - 100 = 155. The press
    // gives no alpha, so 0x7F has to come from the editor's current colour.
    Mouse(EventLeftDown, At(area, 200, 100), kButtonLeft);
    Mouse(EventLeftUp, At(area, 200, 100));
    EXPECT_EQ(Posted(), 1);
    EXPECT_EQ(area->hue, 0);
    EXPECT_EQ(area->saturation, 200);
    EXPECT_EQ(area->value, 155);
    EXPECT_EQ(outside, HSV(0, 200, 155, 0x7F));
    EXPECT_EQ(editor->value.Get(), 155);
}

TEST_F(ColorEditor, SlidersSetTheColourFromRGBOrFromHSV) {
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFF00FF00u)), true, false);
    auto* red = dynamic_cast<ZTracker*>(Child("Red"));
    // Positions run from 0 to 1 over the slider's range, so 1.0 means 255. The colour is set
    // within the call, which is why outside is read before the queue is drained.
    red->SetValuePosition(1.0, false);
    EXPECT_EQ(outside, ZColor(0xFFFFFF00u));
    // Yellow is at 60 degrees, and 60 * 255 / 360 = 42.5 is cut to 42.
    EXPECT_EQ(editor->GetArea()->hue, 42);
    auto* alpha = dynamic_cast<ZTracker*>(Child("Alpha"));
    alpha->SetValuePosition(0.0, false);
    EXPECT_EQ(outside, ZColor(0x00FFFF00u));
    auto* value = dynamic_cast<ZTracker*>(Child("Value"));
    // An HSV slider rebuilds the colour from the HSV bytes, so the result comes from the rounded
    // hue 42 and not from the exact yellow. The alpha of 0 set just before must survive.
    value->SetValuePosition(128.0 / 255, false);
    EXPECT_EQ(outside, HSV(42, 255, 128, 0));
    EXPECT_EQ(editor->GetArea()->value, 128);
    EXPECT_EQ(Posted(), 3);
}

TEST_F(ColorEditor, RadioBoxesChooseTheAreasMode) {
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFF336699u)), true, false);
    auto* saturation = dynamic_cast<ZCheckBox*>(Child("Saturationlabel"));
    Click(testsupport::CentreOf(saturation));
    EXPECT_EQ(editor->GetArea()->mode, ZColorArea::kSaturationStrip);
    EXPECT_EQ(dynamic_cast<ZCheckBox*>(Child("Huelabel"))->GetState(), 0);
    const ZColorArea* area = editor->GetArea();
    // In this mode hue runs over x and value upwards, so column 10 of the top row is hue 10 at
    // value 255.
    EXPECT_EQ(area->field.At(10, 0), HSV(10, area->saturation, 255));
    // A click on the checked box keeps it checked and the mode as it is.
    Click(testsupport::CentreOf(saturation));
    EXPECT_EQ(saturation->GetState(), 1);
    EXPECT_EQ(editor->GetArea()->mode, ZColorArea::kSaturationStrip);
    EXPECT_EQ(outside, ZColor(0xFF336699u));
    // Choosing a mode changes which component the strip shows but not the colour, so no event may
    // follow.
    EXPECT_EQ(Posted(), 0);
}

TEST_F(ColorEditor, PresetsCarryTheColourAsValue) {
    editor->SetColor(ZValueRef<ZColor>(ZColor(0x80C0FFEEu)), true, true);
    ZXMLItem preset;
    EXPECT_TRUE(editor->SavePreset(preset, 1, window.get(), true, N("Mint")));
    // The preset text puts alpha last while the number in ZColor has it on top, so 0x80C0FFEE is
    // written as C0FFEE80.
    EXPECT_EQ(preset.GetAttributeText(ZHashedName("value")).ToStdString(), "C0FFEE80");

    struct Case {
        const char* value; // null: no attribute
        uint32_t color;
    };
    // A preset without the attribute loads as opaque black, and a value of six digits loads as
    // opaque.
    const Case cases[] = {{"C0FFEE80", 0x80C0FFEEu}, {nullptr, 0xFF000000u}, {"0000FF", 0xFF0000FFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        // No case uses this colour, so a load that did nothing would be noticed. It also fills the
        // previous box, which loading a preset must leave alone.
        editor->SetColor(ZValueRef<ZColor>(ZColor(0x11223344u)), true, true);
        ZXMLItem loaded;
        if (c.value) loaded.SetAttribute(ZHashedName("value"), ZVariant(N(c.value)));
        EXPECT_TRUE(editor->LoadPreset(loaded));
        EXPECT_EQ(outside, ZColor(c.color));
        EXPECT_EQ(editor->GetPreviousBox()->color, ZColor(0x11223344u));
    }
    // Loading straight into the editor posts nothing; a load through the preset manager does, as
    // the next test checks.
    EXPECT_EQ(Posted(), 0);
}

TEST_F(ColorEditor, PresetsLoadedByTheManagerPostOnChange) {
    ZXMLItem stored(N("preset"));
    stored.SetAttribute(ZHashedName("name"), ZVariant(N("Sky")));
    stored.SetAttribute(ZHashedName("value"), ZVariant(N("87CEEBFF")));
    EXPECT_TRUE(editor->GetPresets().LoadPreset(stored, editor));
    EXPECT_EQ(outside, ZColor(0xFF87CEEBu));
    EXPECT_EQ(Posted(), 1);
}

TEST_F(ColorEditor, PresetCaptionShowsTheColour) {
    ZXMLItem preset;
    preset.SetAttribute(ZHashedName("value"), ZVariant(N("FF000080")));
    style->scale = 2;
    const ZCaptionPtr shared(N("Red"));
    // This second reference makes the caption a shared one, so MakePresetCaption has to return a
    // caption of its own instead of putting the picture into it.
    const ZCaptionPtr other = shared;
    ZCaptionPtr shown = editor->MakePresetCaption(preset, shared);
    EXPECT_FALSE(shown.SharesWith(shared));
    const ZBitmap* picture = ZCaptions::Fields(shown.Get()).bitmap;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSize(), (ZSize{96, 48}));
    EXPECT_EQ(picture->At(0, 0), ZColor(0x80FF0000u));
    ZXMLItem none;
    // Without a value the picture is opaque black, the same colour LoadPreset sets for such a
    // preset.
    ZCaptionPtr black = editor->MakePresetCaption(none, shared);
    EXPECT_EQ(ZCaptions::Fields(black.Get()).bitmap->At(5, 5), ZColor(0xFF000000u));
    // The preset lists ask for it through the preset interface.
    ZPresetTarget& target = *editor;
    ZCaptionPtr listed(N("Red"));
    // This call puts the picture into the caption passed to it, where MakePresetCaption returns
    // another one, and the text must stay beside the picture.
    EXPECT_TRUE(target.AddPresetPicture(preset, listed, editor));
    ASSERT_NE(ZCaptions::Fields(listed.Get()).bitmap, nullptr);
    EXPECT_EQ(ZCaptions::Fields(listed.Get()).bitmap->At(0, 0), ZColor(0x80FF0000u));
    EXPECT_EQ(ZCaptions::GetText(listed).ToStdString(), "Red");
}

TEST_F(ColorEditor, StateCarriesTheColourAndLoadsItOnlyWithSubControlState) {
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFF0080FFu)), true, true);
    ZXMLItem state;
    EXPECT_TRUE(editor->SaveState(state));
    EXPECT_EQ(state.GetAttributeText(ZHashedName("color")).ToStdString(), "0080FFFF");

    // Black replaces the saved colour, so a load that took effect would show. The attribute was
    // written although the flag is off; only loading depends on it here.
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFF000000u)), true, true);
    editor->LoadState(state);
    EXPECT_EQ(outside, ZColor(0xFF000000u)); // off by default: nothing taken

    // With the sub-control state the radio boxes are saved too.
    editor->flags.saveSubControlState = true;
    // Value is chosen before the save and Hue after it, so the mode checked at the end can only
    // come from the loaded state.
    editor->modeGroup.SetCurrent(dynamic_cast<ZCheckBox*>(Child("Valuelabel")));
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFF0080FFu)), true, true);
    ZXMLItem full;
    EXPECT_TRUE(editor->SaveState(full));
    editor->modeGroup.SetCurrent(dynamic_cast<ZCheckBox*>(Child("Huelabel")));
    editor->SetColor(ZValueRef<ZColor>(ZColor(0xFF000000u)), true, true);
    editor->LoadState(full);
    EXPECT_EQ(outside, ZColor(0xFF0080FFu));
    // A loaded state sets the previous box too, which loading a preset does not.
    EXPECT_EQ(editor->GetPreviousBox()->color, ZColor(0xFF0080FFu));
    EXPECT_EQ(editor->GetArea()->mode, ZColorArea::kValueStrip);
    EXPECT_EQ(Posted(), 0);
}

TEST_F(ColorEditor, ElementMakesAnEditorOfItsOwnColour) {
    // The window is emptied first, and from here on the test finds its editors by name and leaves
    // the fixture's pointer alone.
    ClearWindow();
    auto element =
        testsupport::ParseXml("<l><coloreditor id=\"A\"/><coloreditor id=\"B\" color=\"FF8000\"/></l>");
    ZControl::CreateChildren(window.get(), *element, true);
    auto* plain = dynamic_cast<ZColorEditor*>(FindControl(window.get(), "A"));
    auto* colored = dynamic_cast<ZColorEditor*>(FindControl(window.get(), "B"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(colored, nullptr);
    EXPECT_TRUE(plain->color.HoldsOwn());
    // With no color attribute the editor's own colour is marked as not valid, and its box shows
    // white.
    EXPECT_FALSE(plain->color.valid);
    EXPECT_EQ(plain->GetColorBox()->color, ZColor(0xFFFFFFFFu));
    EXPECT_EQ(colored->GetColor(), ZColor(0xFFFF8000u));
    EXPECT_EQ(colored->GetPreviousBox()->color, ZColor(0xFFFF8000u));
    // FF8000 lies at 60 * 128 / 255 = 30.1 degrees, and 30.1 * 255 / 360 = 21.3 is cut to 21.
    EXPECT_EQ(colored->GetArea()->hue, 21);
}

} // namespace coloreditortest
