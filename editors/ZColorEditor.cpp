/*
 * Keeps sliders, a picking area, a palette, a hex field and two colour boxes in step on one
 * colour. A user's change reaches its handler, which works out a colour and hands it to TakeColor;
 * that calls SetColor to write the binding and refresh the views, and then posts the change.
 * Loading a preset, a property or a state calls SetColor directly, so that call posts nothing. The
 * components hold both the RGB and the HSV form, and SetColor derives the second from the first.
 * Switching the mode alters what the area shows, not the colour.
 */
#include "editors/ZColorEditor.h"

#include <algorithm>

#include "base/ZCommand.h"
#include "base/ZRandom.h"
#include "editors/ZColorArea.h"
#include "editors/ZColorSelectButton.h"
#include "editors/ZValueBinding.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZTracker.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"

namespace {

const ZHashedName kColorKey("color");
const ZHashedName kValueKey("value");
constexpr int32_t kModeTag = 0;
constexpr int32_t kComponentMax = 255;
constexpr int32_t kComponentDefault = 128;
constexpr int32_t kTrackerWidth = 64;
constexpr int32_t kPaletteHeight = 32;
constexpr int32_t kPaletteColumns = 21;
constexpr int32_t kPaletteHues = 10;
constexpr int32_t kControlTypeEmpty = 0;
constexpr int32_t kOneCentredLine = kTextCenterV | kTextSingleLine;

ZCaptionPtr TextCaption(const char* text) {
    return ZCaptionPtr(ZString::FromNarrow(text), kOneCentredLine);
}

uint8_t RandomByte() {
    return (uint8_t)NextRandom();
}

uint8_t Byte(const ZIntegerValue& v) {
    return (uint8_t)std::clamp(v.Get(), 0, kComponentMax);
}

} // namespace

// --- Construction ---

ZColorEditor::ZColorEditor(ZControl* parent, const ZString& name, const ZValueRef<ZColor>& colorRef)
    : ZPanel(parent, name, true), red(ZValueRef<int32_t>(kComponentMax), 0, 1),
      green(ZValueRef<int32_t>(kComponentMax), 0, 1), blue(ZValueRef<int32_t>(kComponentMax), 0, 1),
      alpha(ZValueRef<int32_t>(kComponentMax), 0, 1), hue(ZValueRef<int32_t>(kComponentMax), 0, 1),
      saturation(ZValueRef<int32_t>(kComponentMax), 0, 1), value(ZValueRef<int32_t>(kComponentMax), 0, 1),
      color(colorRef), presets(std::make_unique<ZPresetManager>()) {
    // The views start on the given colour even when it is not valid.
    if (color.HoldsOwn()) color.value = colorRef.value;
    // LoadState stops after the panel's part while this is off, so a saved colour is not taken
    // back unless the flag is turned on.
    flags.saveSubControlState = false;
    AddCommands();
    AddPresetsBar();
    BuildPalette();
    ZLayout::Make<ZOccupyBorderLayout>(this, 0, 10, 0, 0);
    // The area has to exist before BuildSliders, which reads its mode to choose the radio box that
    // starts checked.
    area = new ZColorArea(this, ZString("field"));
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kLeft)->InsertControl(area);
    area->OnChange().Connect(this, &ZColorEditor::OnAreaChange);
    BuildSliders();
    ZLayout::Make<ZOccupyBorderLayout>(this, 10, 10, 10, 10);
    BuildColorBoxes(color.Get());
}

ZColorEditor::~ZColorEditor() {
    // The presets manager was set up on this editor, so it goes while the editor and its children
    // are still whole.
    presets.reset();
    // The trackers and the radio boxes point at the values and the group:
    // they go before the members do.
    trackers.clear();
    palette.clear();
    modeGroup.Free();
    DeleteChildren(0);
}

void ZColorEditor::AddCommands() {
    auto random = std::make_unique<ZCommand>(ZString("Random"), TextCaption("Random"));
    random->helpText = ZString("<name><img icon=randomize> Random</name> button generates a random color, it "
                               "does not change the alpha channel.");
    random->OnExecute.Attach(this, &ZColorEditor::OnRandom);
    AddCommand(std::move(random));
    auto withAlpha =
        std::make_unique<ZCommand>(ZString("RandomizeWithAlpha"), TextCaption("Random with alpha"));
    withAlpha->helpText =
        ZString("<name><img icon=randomize> Random</name> button generates a random color, it "
                "modifies alpha channel as well as all color components.");
    withAlpha->OnExecute.Attach(this, &ZColorEditor::OnRandomWithAlpha);
    AddCommand(std::move(withAlpha));
}

void ZColorEditor::AddPresetsBar() {
    presets->Setup(this, ZString("zcolor"), nullptr, ZString());
    presets->AddPresetsBar(this, 1, false, true, true);
    presets->AddCopyPasteButtons(this);
    presets->PresetLoaded.Connect(this, &ZColorEditor::OnPresetLoaded);
}

ZColorSelectButton* ZColorEditor::AddPaletteButton(ZColor shown) {
    auto* button = new ZColorSelectButton(this, ZString(), ZValueRef<ZColor>(shown));
    button->MinClientSize.y = kPaletteHeight;
    button->ShowBackground(false);
    button->OnClick.Connect(this, &ZColorEditor::OnPaletteClick);
    palette.push_back(button);
    return button;
}

void ZColorEditor::BuildPalette() {
    ZLayout* greys = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop);
    for (int32_t k = 0; k <= 8; ++k) {
        // Integer division rounds down: k = 1 gives 31, k = 4 gives 127 and k = 8 gives 255, so
        // both black and white are present.
        const uint8_t g = (uint8_t)(k * 255 / 8);
        greys->InsertControl(AddPaletteButton(ZColor::FromARGB(255, g, g, g)));
    }
    // A row is ten saturated hues, a spacer and ten paler ones, which makes the 21 columns;
    // changing kPaletteHues means changing kPaletteColumns to twice that plus one. The rows go
    // down in value: 255, 191, 127 and 63.
    ZLayout* grid = ZLayout::Make<ZGridLayout>(this, kPaletteColumns);
    for (int32_t k = 4; k >= 1; --k) {
        const uint8_t v = (uint8_t)(k * 255 / 4);
        for (uint8_t s : {uint8_t(255), uint8_t(127)}) {
            if (s == 127) {
                auto* spacer = new ZGenericControl(this, ZString());
                spacer->ControlType = kControlTypeEmpty;
                spacer->MinClientSize = ZPoint{20, 1};
                grid->InsertControl(spacer);
            }
            for (int32_t j = 0; j < kPaletteHues; ++j)
                grid->InsertControl(
                    AddPaletteButton(ColorFromHSV((uint8_t)(j * 255 / kPaletteHues), s, v, 255)));
        }
    }
}

// The tracker gets the address of the component, so the member has to outlive it. It is inserted
// into whichever layout was made last, so this must run while the sliders' grid is still the
// newest one.
void ZColorEditor::AddTracker(ZIntegerValue& component, const char* name) {
    component.SetRange(0, kComponentMax);
    component.step = 1;
    component.bigStep = 10;
    component.defaultValue = kComponentDefault;
    component.Set(kComponentMax);
    component.name.Assign(ZString::FromNarrow(name));
    auto* tracker = new ZTracker(this, ZString::FromNarrow(name), &component, false);
    tracker->MinClientSize.x = kTrackerWidth;
    Layouts.back()->InsertControl(tracker);
    trackers.push_back(tracker);
}

void ZColorEditor::BuildSliders() {
    ZLayout* grid = ZLayout::Make<ZGridLayout>(this, 2);
    struct Component {
        ZIntegerValue& value;
        const char* name;
    };
    const Component rgba[] = {{red, "Red"}, {green, "Green"}, {blue, "Blue"}, {alpha, "Alpha"}};
    for (const Component& c : rgba) {
        const ZString name = ZString::FromNarrow(c.name);
        grid->InsertControl(new ZLabel(this, name + ZString("label"), TextCaption(c.name)));
        AddTracker(c.value, c.name);
        trackers.back()->OnChange().Connect(this, &ZColorEditor::OnRGBAChange);
    }
    // The order matters: the index i is attached to the box and later passed to SetMode, so it
    // must match kHueStrip, kSaturationStrip and kValueStrip.
    const Component hsv[] = {{hue, "Hue"}, {saturation, "Saturation"}, {value, "Value"}};
    for (int32_t i = 0; i < 3; ++i) {
        const ZString name = ZString::FromNarrow(hsv[i].name);
        auto* box = new ZCheckBox(this, name + ZString("label"), TextCaption(hsv[i].name));
        box->radioButton = true;
        if (i == area->mode) box->ownState = 1;
        box->attachments.SetValue(kModeTag, i);
        modeGroup.Add(box);
        box->OnChange().Connect(this, &ZColorEditor::OnModeChange);
        grid->InsertControl(box);
        AddTracker(hsv[i].value, hsv[i].name);
        trackers.back()->OnChange().Connect(this, &ZColorEditor::OnHSVChange);
    }
    hexEdit = new ZEdit(this, ZString("hex"), ZString(), true);
    AddLabeledControl(this, TextCaption("Hex"), hexEdit);
    hexEdit->OnEnter.Connect(this, &ZColorEditor::OnHexEnter);
}

void ZColorEditor::BuildColorBoxes(ZColor shown) {
    ZLayout* row = ZLayout::Make<ZLinearLayout>(this, ZLinearLayout::kHorizontal);
    colorBox = new ZColorBox(this, ZString("ColorBox"));
    colorBox->color = shown;
    row->InsertControl(colorBox);
    previousBox = new ZColorBox(this, ZString("ColorBoxPrevious"));
    previousBox->color = shown;
    previousBox->linkCursor = true;
    previousBox->OnClick().Connect(this, &ZColorEditor::OnPreviousClick);
    row->InsertControl(previousBox);
}

// --- The colour ---

ZColor ZColorEditor::GetColor() const {
    return ZColor::FromARGB(Byte(alpha), Byte(red), Byte(green), Byte(blue));
}

void ZColorEditor::SetColor(const ZValueRef<ZColor>& reference, bool updateArea, bool updatePrevious) {
    AssignBinding(color, reference);
    const ZColor now = color.Get();
    red.Set(now.R());
    green.Set(now.G());
    blue.Set(now.B());
    alpha.Set(now.A());
    uint8_t h, s, v;
    RGBToHSV(now, h, s, v);
    value.Set(v);
    // RGB carries no hue for a grey and no saturation for black. For a mid grey the saturation
    // goes to 0 while the hue slider stays put, so raising the saturation again returns to the
    // same hue.
    if (v != 0) {
        saturation.Set(s);
        if (s != 0) hue.Set(h);
    }
    for (ZTracker* tracker : trackers)
        tracker->Actualise();
    if (updateArea) {
        // The area's SetColor skips the hue of a grey, and both hue and saturation of black, so
        // the editor's kept components are handed over first; otherwise the area would go on
        // showing its own older ones.
        area->hue = Byte(hue);
        area->saturation = Byte(saturation);
        area->value = Byte(value);
        area->SetColor(now);
    }
    hexEdit->SetText(ColorToHexText(now));
    colorBox->color = now;
    colorBox->Invalidate();
    if (updatePrevious) {
        previousBox->color = now;
        previousBox->Invalidate();
    }
    Invalidate();
}

void ZColorEditor::TakeColor(ZColor newColor, bool updateArea) {
    // The previous box is left alone, so it still offers the colour from the last SetColor that
    // asked for it. Posting comes last, since a listener such as the colour button calls GetColor
    // at once.
    SetColor(ZValueRef<ZColor>(newColor), updateArea, false);
    PostOnChange();
}

// --- Sources of change ---

void ZColorEditor::OnRandom(ZCommandEventArgs&) {
    (void)RandomByte(); // the alpha byte: drawn, then thrown away
    // Both random commands draw alpha, blue, green and red in this order, so from the same
    // generator state they give the same red, green and blue. Separate declarators fix the order;
    // calls placed among the arguments of FromARGB would run in an unspecified one.
    const uint8_t b = RandomByte(), g = RandomByte(), r = RandomByte();
    TakeColor(ZColor::FromARGB(Byte(alpha), r, g, b), true);
}

void ZColorEditor::OnRandomWithAlpha(ZCommandEventArgs&) {
    const uint8_t a = RandomByte(), b = RandomByte(), g = RandomByte(), r = RandomByte();
    TakeColor(ZColor::FromARGB(a, r, g, b), true);
}

void ZColorEditor::OnPaletteClick(ZControlEventArgs& args) {
    auto* button = static_cast<ZControl*>(args.sender);
    for (ZColorSelectButton* cell : palette)
        if (cell == button) {
            TakeColor(cell->GetColor(), true);
            return;
        }
}

void ZColorEditor::OnAreaChange(ZNotifyEventArgs&) {
    // These values survive SetColor when the colour cannot carry them: a drag down to value 0 at
    // saturation 200 yields black, and SetColor then leaves the hue and the 200 set here. The area
    // is not updated, because it has already taken the point, and a trip through RGB bytes could
    // round its marker away from the pointer.
    hue.Set(area->hue);
    saturation.Set(area->saturation);
    value.Set(area->value);
    TakeColor(ColorFromHSV(area->hue, area->saturation, area->value, Byte(alpha)), false);
}

void ZColorEditor::OnRGBAChange(ZNotifyEventArgs&) {
    TakeColor(GetColor(), true);
}

void ZColorEditor::OnHSVChange(ZNotifyEventArgs&) {
    TakeColor(ColorFromHSV(Byte(hue), Byte(saturation), Byte(value), Byte(alpha)), true);
}

void ZColorEditor::OnHexEnter(ZNotifyEventArgs&) {
    // SetColor writes the text back in the form of ColorToHexText, so the field ends up showing
    // the colour that was understood.
    TakeColor(HexTextToColor(hexEdit->GetText()), true);
}

void ZColorEditor::OnPreviousClick(ZControlEventArgs&) {
    // The previous box keeps its colour, so a second click gives the same result and not a swap.
    TakeColor(previousBox->color, true);
}

int32_t ZColorEditor::CheckedMode() const {
    for (ZCheckBox* box : modeGroup.members)
        if (box->GetState() == 1) return (int32_t)box->attachments.GetValue(kModeTag, area->mode);
    return area->mode;
}

void ZColorEditor::OnModeChange(ZNotifyEventArgs&) {
    area->SetMode(CheckedMode());
}

void ZColorEditor::OnPresetLoaded(ZEventArgs&) {
    // LoadPreset ends in SetColor, which posts nothing, so the listeners are told here.
    PostOnChange();
}

// --- Presets ---

bool ZColorEditor::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                              const ZString& proposedName) {
    if (!WritePresetNameAndInfo(*this, presetElement, number, parent, silent, proposedName)) return false;
    presetElement.SetAttribute(kValueKey, ZVariant(ColorToHexText(GetColor())));
    return true;
}

bool ZColorEditor::LoadPreset(ZXMLItem& presetElement) {
    // The previous box keeps its colour however many presets are loaded, so a click there still
    // leads back to it.
    SetColor(ZValueRef<ZColor>(HexTextToColor(presetElement.GetAttributeText(kValueKey))), true, false);
    return true;
}

ZCaptionPtr ZColorEditor::MakePresetCaption(ZXMLItem& presetElement, const ZCaptionPtr& caption) {
    ZStyle* style = GetScaledStyle();
    const int32_t width = style ? style->ScaleX(kPresetPictureWidth) : kPresetPictureWidth;
    const int32_t height = style ? style->ScaleY(kPresetPictureHeight) : kPresetPictureHeight;
    auto picture = std::make_unique<ZBitmap>(ZSize{width, height});
    picture->Fill(HexTextToColor(presetElement.GetAttributeText(kValueKey)));
    ZCaptionPtr shown = caption;
    ZCaptions::SetOwnedBitmap(shown.Edit(), std::move(picture));
    return shown;
}

// --- Control ---

void ZColorEditor::ReadProperties(ZXMLItem& element) {
    ZPanel::ReadProperties(element);
    if (element.FindAttribute(kColorKey))
        SetColor(ZValueRef<ZColor>(HexTextToColor(element.GetAttributeText(kColorKey))), true, true);
}

void ZColorEditor::MeasureContent(int32_t& width, int32_t& height) {
    ZStyle* style = GetScaledStyle();
    width = style ? style->ScaleX(32) : 32;
    height = style ? style->ScaleY(32) : 32;
}

bool ZColorEditor::SaveState(ZXMLItem& element) {
    ZPanel::SaveState(element);
    element.SetAttribute(kColorKey, ZVariant(ColorToHexText(GetColor())));
    return true;
}

void ZColorEditor::LoadState(ZXMLItem& element) {
    ZPanel::LoadState(element);
    if (!flags.saveSubControlState) return;
    const ZString text = element.GetAttributeText(kColorKey, ColorToHexText(color.Get()));
    SetColor(ZValueRef<ZColor>(HexTextToColor(text)), true, true);
    // The panel's load has run by now, so CheckedMode sees the radio boxes as it left them and the
    // area follows.
    area->SetMode(CheckedMode());
}
