/*
 * Builds the window that edits a style's name, size, main colors and two switches, and writes them
 * into the style. The size, color and switch controls are bound to members of the panel, so
 * ApplySettings reads the members and not the controls. It lays them as attributes over the
 * settings the style saves, has the style made writable and loads the result into it. Where the
 * new values come from the style instead, after default colors or a preset, ReadStyleChoices
 * brings them back into the members.
 */
#include "gui/stylepanel/ZColorSettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "base/ZCommand.h"
#include "base/ZVariant.h"
#include "editors/ZColorSelectButton.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZPanel.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayout.h"
#include "io/ZXMLItem.h"
#include "values/ZEnumValue.h"

namespace {

constexpr int32_t kStyleColumnLimit = 4;
constexpr int32_t kStyleFont = 5; // "large2"
constexpr uint8_t kStyleEntryLayout = 24;
constexpr int32_t kPanelCaptionType = 2;
constexpr int32_t kColorColumns = 4;
constexpr int32_t kColorButtonHeight = 32;

// The order is that of the colors array and of the MainColor attributes: "Highlights" at index 3
// labels colors[3], which is saved as MainColor3. A reordered entry would label the wrong color.
const char* const kColorLabels[kStyleMainColorCount] = {"Background", "Title & border", "Text & shapes",
                                                        "Highlights", "Inactive window overlay"};

const char* const kColorPanelHelp =
    "<name>Color settings panel</name> contains additional visual settings for the selected style, mainly "
    "colors.<br><br>The presets offered here are the color schemes of the style. They can be organized into "
    "folders, managed, exported and imported like any other presets.<br><br>The first eight schemes of the "
    "Root folder (counted across, then down) are the ones from which the scheme of a plug-in using the "
    "default style is chosen by the plug-in's category. The recommended color of each category, in that "
    "order:<ul><li>blue: dynamics</li><li>green: equalization and filtering</li><li>brown: reverb and "
    "delay</li><li>grey/blue: modulation</li><li>red: limiting, saturation and distortion</li><li>cyan/"
    "yellow: stereo</li><li>purple/pink: time, pitch and unison</li><li>grey: utilities and "
    "tools</li></ul>Depending on the style, the distinguishing color of a scheme is the background color "
    "(the first of the 4 or 5), the highlights color (the fourth) or both.";

const char* const kColorButtonHelp =
    "<name>Color</name> button shows a color editor to configure particular color.";

// The texts of one switch command. BuildColorPanel pairs each row with the bool member that the
// command is bound to.
struct CommandRow {
    const char* name;
    const char* caption;
    const char* help;
};
const CommandRow kInvertRow = {
    "InvertColors", "Invert",
    "<name>Invert</name> button toggles between the normal and inverted state, where bright colors become "
    "dark and vice versa."};
const CommandRow kUpperCaseRow = {
    "EnableUpperCase", "Upper-case",
    "<name>Upper-case</name> button enables the upper-case transformation, which makes most labels "
    "displayed in upper-case."};

const char* const kOkHelp =
    "<name><img icon=ok> Ok</name> button accepts the settings and closes the window.";
const char* const kCancelHelp = "<name><img icon=cancel> Cancel</name> button cancels any changes.";

ZString Text(const char* text) {
    return ZString::FromUTF8(text);
}

// The attribute name of main color i, counted from 0: 2 gives "MainColor2".
ZHashedName MainColorKey(int32_t i) {
    return ZHashedName(ZString("MainColor") + ZString::FromInteger(i));
}

// A window of the root control: the tree owns it.
ZControl* MakePanel(ZControl* parent, ZTexturedStyle* style) {
    return new ZColorSettingsPanel(parent, style);
}

} // namespace

// Must stay in ascending order, because SizeIndexOf takes the first entry that is large enough,
// and in step with kSizeNames, because one index serves both tables.
const int32_t ZColorSettingsPanel::kSizePercents[kSizeCount] = {60,  80,  90,  100, 120, 140,
                                                                160, 180, 200, 250, 300};
const char* const ZColorSettingsPanel::kSizeNames[kSizeCount] = {
    "60%", "80%", "90%", "100%", "120%", "140%", "160%", "180%", "200%", "250%", "300%"};

// The index of the smallest listed size that is not below the given scale: 1.0 gives 100 and index
// 3, 1.1 gives 110 and index 5, shown as "120%". A scale above 3.0 finds no entry and gets
// kFallbackSize. Rounding to whole percents first keeps a product that lands a hair above a listed
// size from moving on to the next one.
int32_t ZColorSettingsPanel::SizeIndexOf(double resize) {
    const double percent = std::round(resize * 100);
    for (int32_t i = 0; i < kSizeCount; ++i)
        if (kSizePercents[i] >= percent) return i;
    return kFallbackSize;
}

ZColorSettingsPanel::ZColorSettingsPanel(ZControl* parent, ZTexturedStyle* style)
    : ZBaseStyleConfiguration(parent, style), style(style) {
    // White stands in until ReadStyleChoices finds a textured style to read; without one the
    // colors stay white.
    for (ZColor& c : colors)
        c = ZColor(0xFFFFFFFFu);
    ZLayout* buttonRow = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    ZLayout* column = ZLayout::Make<ZLinearLayout>(this, ZLinearLayout::kVertical);
    // Without a style the list of names stays empty, and GetSelectedStyleName then gives an empty
    // name.
    if (style) style->EnumerateStyles(styleNames);
    BuildStyleList(column);
    BuildSizePanel(column);
    BuildColorPanel(column);
    BuildButtons(buttonRow);
    // Comes after BuildStyleList, since the selected name is worked out from the list, the names
    // and styleListed.
    styleSettings.SetStyleName(GetSelectedStyleName());
}

// The children go while the members they are bound to still live.
ZColorSettingsPanel::~ZColorSettingsPanel() {
    DeleteChildren(0);
}

// The name to save for the style, empty when the list has no valid selection. The index is checked
// against styleNames because list entries and names share their positions.
ZString ZColorSettingsPanel::GetSelectedStyleName() const {
    const int32_t i = styleList ? styleList->GetSelected() : -1;
    if (i < 0 || i >= styleNames.Count()) return ZString();
    // A style whose file is not listed keeps its name until the user picks
    // one: a change of size or colour must not switch the style.
    if (!styleListed && !styleChosen && style) return style->styleName;
    return styleNames[i];
}

void ZColorSettingsPanel::BuildStyleList(ZLayout* column) {
    styleList = new ZItemListControl(this, ZString("Styles"), nullptr, false, false);
    const int32_t n = styleNames.Count();
    styleList->gridLayout = true;
    // The columns grow with the square root of the count, up to four: 10 names give 3 columns, 16
    // or more give 4.
    styleList->columns = std::min(kStyleColumnLimit, (int32_t)std::sqrt((double)n));
    styleList->MinClientSize = ZControl::Pair{300, 200};
    styleList->FontIndex = kStyleFont;
    int32_t selected = -1;
    for (int32_t i = 0; i < n; ++i) {
        styleList->AddItem(ZCaptionPtr(styleNames[i], kStyleEntryLayout));
        // The first name that matches without regard to case wins, so a later duplicate does not
        // move the selection.
        if (selected < 0 && style && styleNames[i].CompareNoCase(style->styleName) == 0) selected = i;
    }
    // Remembered for GetSelectedStyleName, which must tell a style missing from the list from one
    // the list really shows. In the missing case no selection is bound.
    styleListed = selected >= 0;
    if (styleListed) styleList->BindSelected(ZValueRef<int32_t>(selected), false);
    column->InsertControl(styleList);
    // Connected last, so that filling the list and binding its first selection do not count as a
    // choice by the user, which would set styleChosen.
    styleList->OnChange().Connect(this, &ZColorSettingsPanel::OnStyleChosen);
}

void ZColorSettingsPanel::BuildSizePanel(ZLayout* column) {
    auto* sizePanel = new ZPanel(this, ZString("size"), true);
    sizePanel->SetCaption(ZString("Size"), kPanelCaptionType);
    column->InsertControl(sizePanel);
    ZLayout::Make<ZGridLayout>(sizePanel, 2);
    // Without a style the scale 1.0 selects "100%".
    sizeIndex = SizeIndexOf(style ? style->resize : 1.0);
    // The value shares sizeIndex itself, so the member must outlive the list, and ApplySettings
    // finds the user's choice there.
    auto* choice = new ZEnumValue(ZValueRef<int32_t>::Share(&sizeIndex), kSizeCount, kSizeNames);
    sizeList = new ZItemListControl(sizePanel, ZString("Resize"), choice, true, true);
    AddLabeledControl(sizePanel, ZCaptionPtr("Resize"), sizeList);
    // The cast is needed because a pointer to an inherited method has the base class's type, even
    // when written with the derived class's name, and the object has to match it.
    sizeList->OnChange().Connect(static_cast<ZBaseStyleConfiguration*>(this),
                                 &ZColorSettingsPanel::OnSettingChanged);
}

void ZColorSettingsPanel::BuildColorPanel(ZLayout* column) {
    colorPanel = new ZPanel(this, ZString("colors"), true);
    colorPanel->SetCaption(ZString("Color settings"), kPanelCaptionType);
    column->InsertControl(colorPanel);
    colorPanel->SetHelp(Text(kColorPanelHelp));
    // Without a store the panel has no presets bar and no scheme event, but its colors can still
    // be edited.
    if (ZPresetStore* store = styleSettings.GetStore()) {
        store->AddPresetsBar(colorPanel);
        store->presetLoaded.Connect(this, &ZColorSettingsPanel::OnSchemeLoaded);
    }
    // Fills the members before the buttons and commands below are bound to them, so that these
    // start from the style's values.
    ReadStyleChoices();

    ZLayout::Make<ZGridLayout>(colorPanel, kColorColumns);
    for (int32_t i = 0; i < kStyleMainColorCount; ++i) {
        // Each button edits its own element of colors in place. The address is kept, so the array
        // must not move or go before the buttons do.
        auto* button =
            new ZColorSelectButton(colorPanel, ZString("maincoloreditor") + ZString::FromInteger(i),
                                   ZValueRef<ZColor>::Share(&colors[i]), ZColorSelectButton::kEditing);
        AddLabeledControl(colorPanel, ZCaptionPtr(Text(kColorLabels[i])), button);
        button->SetHelp(Text(kColorButtonHelp));
        button->MinClientSize.y = kColorButtonHeight;
        button->OnChange().Connect(static_cast<ZBaseStyleConfiguration*>(this),
                                   &ZColorSettingsPanel::OnSettingChanged);
    }
    // Both commands share one handler. It does not need to know which one ran, because each
    // command is bound to its own flag and ApplySettings writes both flags.
    for (const auto& [row, flag] : {std::pair{&kInvertRow, &invert}, std::pair{&kUpperCaseRow, &upperCase}}) {
        auto command = std::make_unique<ZCommand>(Text(row->name), ZCaptionPtr(Text(row->caption)), true,
                                                  ZBoolBinding(flag));
        command->helpText = Text(row->help);
        command->OnExecute.Connect(this, &ZColorSettingsPanel::OnCommandChanged);
        // The panel takes over the command; the local pointer is empty afterwards.
        colorPanel->AddCommand(std::move(command));
    }
}

void ZColorSettingsPanel::BuildButtons(ZLayout* row) {
    // Ok gets no click handler here, as a toggled command has already been applied to the style by
    // the time the window closes.
    okButton = new ZButton(this, ZString("ok"), kStandardOk);
    okButton->SetHelp(Text(kOkHelp));
    row->InsertControl(okButton);
    cancelButton = new ZButton(this, ZString("cancel"), kStandardCancel);
    // The click restores the snapshot before the window ends.
    cancelButton->modalValue = kModalNone;
    cancelButton->SetHelp(Text(kCancelHelp));
    cancelButton->OnClick.Connect(this, &ZColorSettingsPanel::OnCancelClicked);
    row->InsertControl(cancelButton);
}

void ZColorSettingsPanel::ReadStyleChoices() {
    // The window's style: a copy when the module's style was shared.
    auto* shown = dynamic_cast<ZTexturedStyleBase*>(GetStyle());
    // Without a textured style the members keep what they hold.
    if (!shown) return;
    std::copy(shown->mainColors, shown->mainColors + kStyleMainColorCount, colors);
    invert = shown->invertColors != 0;
    upperCase = shown->upperCase != 0;
}

// Writes the panel's choices into the window's style. With setDefaultColors the panel's colors are
// left out and the style is asked for its default ones; with fromPreset the style already holds
// the new values and none of the panel's are written.
void ZColorSettingsPanel::ApplySettings(bool setDefaultColors, bool fromPreset) {
    ZStyle* applied = GetStyle();
    if (!applied) return;
    ZXMLItem settings(ZString("Style"));
    // Starts from all that the style saves, so that settings this panel does not show go back in
    // as they were.
    applied->SaveSettings(settings);
    // After a preset the members still hold the values from before it, and writing them would undo
    // the preset.
    if (!fromPreset) {
        settings.SetAttribute("Style", ZVariant(GetSelectedStyleName()));
        if (!setDefaultColors)
            for (int32_t i = 0; i < kStyleMainColorCount; ++i)
                settings.SetAttribute(MainColorKey(i), ZVariant(ColorToHexText(colors[i])));
        // Keeps the index inside the table whatever the bound value holds: -1 becomes 0, which is
        // 60%.
        const int32_t size = std::clamp(sizeIndex, 0, kSizeCount - 1);
        // The way back from SizeIndexOf: index 5 gives 120 / 100.0 = 1.2, which rounds to 120 and
        // finds index 5 again.
        settings.SetAttribute("Resize", ZVariant::FromDouble(kSizePercents[size] / 100.0));
        settings.SetAttribute("InvertColors", ZVariant::FromInt8(invert ? 1 : 0));
        settings.SetAttribute("EnableUpperCase", ZVariant::FromInt8(upperCase ? 1 : 0));
        if (setDefaultColors) settings.SetAttribute("SetDefaultColors", ZVariant::FromInt32(1));
    }
    // A preset is loaded into the style before this runs, so its settings
    // show no change.
    const bool unchanged = MakeStyleWritableForSettings(fromPreset ? nullptr : &settings);
    // Making the style writable may have given the window a copy.
    applied = GetStyle();
    applied->LoadSettings(settings);
    // Uses the answer from before LoadSettings, because once the settings are loaded the style no
    // longer differs from them.
    ReapplyStyle(false, !unchanged);
    // In these two cases the style holds colors the panel has not seen, so they are read back and
    // drawn. After an ordinary edit the members were the source and already agree.
    if (setDefaultColors || fromPreset) {
        ReadStyleChoices();
        Repaint();
    }
    // The name may have changed with this call, and the presets settings have to follow the style
    // now selected.
    styleSettings.SetStyleName(GetSelectedStyleName());
}

void ZColorSettingsPanel::OnStyleChosen(ZNotifyEventArgs& args) {
    // Set before the action runs, so that GetSelectedStyleName gives the picked name from here on,
    // even when the style before it was not in the list.
    styleChosen = true;
    OnDefaultColorsAction(args);
}

void ZColorSettingsPanel::OnCommandChanged(ZCommandEventArgs& args) {
    (void)args;
    // The bound flag is the only input needed; the panel's colors are written along with it, not
    // reset to defaults.
    ApplySettings(false, false);
}

void ZColorSettingsPanel::OnSchemeLoaded(ZEventArgs& args) {
    (void)args;
    // Only posts the change; the panel's members are not written into the style here.
    PostOnChange();
}

void ZColorSettingsPanel::OnCancelClicked(ZControlEventArgs& args) {
    (void)args;
    OnCancel();
}

void InstallColorSettingsPanel() {
    // MakePanel is local to this unit, so this call is what makes the panel reachable as the style
    // panel.
    SetStylePanelFactory(&MakePanel);
}
