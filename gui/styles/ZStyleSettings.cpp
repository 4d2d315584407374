// The style settings (size, main colours, inversion, upper case, colour
// scheme) as attributes of a settings item, merged into the definition root
// that ReadDefinition reads; and the colour schemes kept as presets.

#include "gui/styles/ZStyleSettings.h"

#include <atomic>
#include <cmath>

#include "base/ZException.h"
#include "base/ZVariant.h"
#include "graphics/ZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZStyleReading.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "io/ZResourceLibrary.h"
#include "io/ZXMLItem.h"

namespace {

// Null until SetPresetStoreFactory installs one. Atomic because installing a factory and creating
// a store may happen on different threads.
std::atomic<ZPresetStoreFactory> g_storeFactory{nullptr};

// Size factors closer than this are the same: 1e-10, and the hair by which a
// decimal 1e-10 apart parses further.
constexpr double kResizeTolerance = 1e-10 + 1e-15;

[[noreturn]] void ThrowPresetNotFound() {
    throw ZException(ZString("Preset hasn't been found."));
}

// A decimal number with an optional leading '-', read up to the first other
// character; empty (or no digits) gives 0. Long digit runs stop at the
// int32 range.
int32_t ParseSchemeIndex(const ZString& text) {
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == '-';
    if (negative) i = 1;
    int64_t value = 0;
    // Stopping at 2^31 in each step keeps value * 10 + 9 far inside int64 however long the digit
    // run is. The bound is one above INT32_MAX so that "-2147483648" still comes out exactly,
    // while a positive run that long is cut to 2147483647 by the clamp below. "-12x" gives -12.
    for (; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 31);
    value = negative ? -value : value;
    return (int32_t)std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
}

int32_t SchemeIndexOf(ZXMLItem& settings) {
    return ParseSchemeIndex(ReadStyleText(settings, "ColorScheme"));
}

void WriteMainColors(ZXMLItem& item, const ZColor colors[kStyleMainColorCount]) {
    for (int32_t i = 0; i < kStyleMainColorCount; ++i)
        item.SetAttribute(MainColorName(i), ZVariant(ColorToHexText(colors[i])));
}

} // namespace

void ReadMainColors(ZXMLItem& item, ZColor out[kStyleMainColorCount]) {
    // Ascending order matters: colour 4, when missing, is derived from colour 3, which must
    // already be set. Any other missing colour becomes an opaque mid grey. GetAttribute without a
    // name returns what the HasAttribute just before it found, so no other lookup may come between
    // the two.
    for (int32_t i = 0; i < kStyleMainColorCount; ++i) {
        const ZHashedName name = MainColorName(i);
        if (item.HasAttribute(name))
            out[i] = HexTextToColor(item.GetAttribute().ToString());
        else if (i == 4)
            out[4] = ZColor(out[3].RGB());
        else
            out[i] = ZColor(0xFF7F7F7F);
    }
}

// --- Settings of the base ---

void ZTexturedStyleBase::LoadSettings(ZXMLItem& settings) {
    // Throws when no library is loaded, before anything is changed.
    ZXMLItem& root = GetResources().definition;
    if (settings.HasAttribute("Resize"))
        root.SetAttribute("Resize", settings.GetAttribute());
    else
        root.SetAttribute("Resize", ZVariant(ZString("1")));
    // Read before SetDefaultColors, which may merge a preset into the settings. The inversion,
    // upper case and colours are read after it, so that they come from the scheme when one was
    // merged.
    colorScheme = SchemeIndexOf(settings);
    SetDefaultColors(settings);
    root.SetAttribute("InvertColors", ZVariant::FromInt32(ReadStyleInt(settings, "InvertColors", 0)));
    root.SetAttribute("EnableUpperCase", ZVariant::FromInt32(ReadStyleInt(settings, "EnableUpperCase", 1)));
    // Unlike the size and the switches, which are written with a default when absent, a missing
    // colour leaves the definition's own colour in place.
    for (int32_t i = 0; i < kStyleMainColorCount; ++i) {
        const ZHashedName name = MainColorName(i);
        if (settings.HasAttribute(name)) root.SetAttribute(name, settings.GetAttribute());
    }
}

void ZTexturedStyleBase::SaveSettings(ZXMLItem& settings) {
    // Called only for its exception: without a library nothing is written to the settings.
    GetResources();
    WriteMainColors(settings, mainColors);
    settings.SetAttribute("InvertColors", ZVariant::FromInt8(invertColors ? 1 : 0));
    settings.SetAttribute("EnableUpperCase", ZVariant::FromInt8(upperCase ? 1 : 0));
    settings.SetAttribute("Resize", ZVariant::FromDouble(resize));
    if (colorScheme >= 0) settings.SetAttribute("ColorScheme", ZVariant::FromInt32(colorScheme));
}

bool ZTexturedStyleBase::SettingsEqual(ZXMLItem& settings) {
    const double r = ReadStyleDouble(settings, "Resize", 1.0);
    // Written as a negated <= so that a NaN size counts as different.
    if (!(std::fabs(resize - r) <= kResizeTolerance)) return false;
    // This can change the caller's item: the scheme's values are merged in first, so that the
    // comparison sees the colours LoadSettings would apply.
    SetDefaultColors(settings);
    if ((ReadStyleInt(settings, "InvertColors", 0) != 0) != (invertColors != 0)) return false;
    if ((ReadStyleInt(settings, "EnableUpperCase", 1) != 0) != (upperCase != 0)) return false;
    // Colours the settings don't name count as equal. The scheme index itself is not compared,
    // only the colours.
    for (int32_t i = 0; i < kStyleMainColorCount; ++i) {
        const ZHashedName name = MainColorName(i);
        if (settings.HasAttribute(name) &&
            HexTextToColor(settings.GetAttribute().ToString()) != mainColors[i])
            return false;
    }
    return true;
}

void ZTexturedStyleBase::SetDefaultColors(ZXMLItem& settings) {
    if (ReadStyleInt(settings, "SetDefaultColors", 0) == 0 || !settings.HasAttribute("ColorScheme")) return;
    const int32_t scheme = SchemeIndexOf(settings);
    try {
        // A temporary whose target has no style: the preset is only unpacked into an item here,
        // never applied to a style.
        ZStyleSettings schemes;
        ZString name = ReadStyleText(settings, "Style");
        schemes.SetStyleName(name.IsEmpty() ? ZString("Lumeno") : name);
        schemes.LoadPresets();
        ZXMLItem preset;
        schemes.GetPreset(scheme, preset);
        settings.MergeFrom(preset);
    } catch (const ZException&) {
        // Without the scheme the definition's own colours apply.
        settings.RemoveAttribute("InvertColors");
        // A scheme that can't be found, such as index -1 or one without a store, also drops
        // colours the caller had set. LoadSettings then finds none to copy over the definition's.
        for (int32_t i = 0; i < kStyleMainColorCount; ++i)
            settings.RemoveAttribute(MainColorName(i));
    }
}

// --- The preset store ---

void SetPresetStoreFactory(ZPresetStoreFactory factory) {
    // Affects only stores created afterwards; existing ones stay as they are.
    g_storeFactory = factory;
}

std::unique_ptr<ZPresetStore> CreatePresetStore() {
    // Loaded once, so the null test and the call use the same pointer even if the factory is
    // replaced meanwhile.
    ZPresetStoreFactory factory = g_storeFactory.load();
    return factory ? factory() : nullptr;
}

// --- Schemes of one style ---

ZStyleSettings::ZStyleSettings() : store_(CreatePresetStore()) {
    presetClass_ = ZString("StyleSettings");
    // The store is given the target's address. That holds because this class can't be copied, and
    // because store_ is declared after target and so is destroyed before it.
    if (store_) store_->Setup(&target, presetClass_);
}

void ZStyleSettings::SetStyleName(const ZString& name) {
    ZString kept;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const auto c = name[i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) kept.AppendChar(c);
    }
    // Names that differ only in dropped characters share one class: "Dark Lumeno" and "DarkLumeno"
    // both give "StyleSettings_DarkLumeno".
    presetClass_ = ZString("StyleSettings_") + kept;
    if (store_) store_->Setup(&target, presetClass_);
}

void ZStyleSettings::LoadPresets() {
    if (store_) store_->LoadPresets();
}

void ZStyleSettings::GetPreset(int32_t index, ZXMLItem& out) {
    if (!store_ || index < 0) ThrowPresetNotFound();
    store_->GetPreset(index, out);
}

// --- The target ---

bool ZStyleSettingsTarget::ReadPresetName(ZXMLItem& presetElement, ZString& caption, ZControl* parent) {
    (void)parent;
    return ReadPresetNameAttribute(presetElement, caption);
}

bool ZStyleSettingsTarget::SavePreset(ZXMLItem& presetElement, int32_t number, ZControl* parent, bool silent,
                                      const ZString& proposedName) {
    (void)number, (void)parent, (void)silent, (void)proposedName;
    // Without a style the element stays untouched. The size and the scheme index are not part of a
    // preset.
    if (!style) return false;
    WriteMainColors(presetElement, style->mainColors);
    presetElement.SetAttribute("InvertColors", ZVariant::FromInt8(style->invertColors ? 1 : 0));
    presetElement.SetAttribute("EnableUpperCase", ZVariant::FromInt8(style->upperCase ? 1 : 0));
    return true;
}

bool ZStyleSettingsTarget::LoadPreset(ZXMLItem& presetElement) {
    if (!style) return false;
    // Colours missing from the preset take the fallbacks of ReadMainColors, not the style's
    // previous values. Both arrays are filled alike, so the drawn colours match the set ones at
    // once.
    ReadMainColors(presetElement, style->mainColors);
    ReadMainColors(presetElement, style->effectiveMainColors);
    style->invertColors = ReadStyleInt(presetElement, "InvertColors", 0) != 0;
    style->upperCase = ReadStyleInt(presetElement, "EnableUpperCase", 1) != 0;
    return true;
}

// Needs no style: the colours come from the preset element alone.
bool ZStyleSettingsTarget::MakePresetCaption(ZXMLItem& presetElement, ZCaptionPtr& caption) {
    ZColor colors[kStyleMainColorCount];
    ReadMainColors(presetElement, colors);
    auto picture = std::make_unique<ZBitmap>(ZSize{kStyleMainColorCount * swatchWidth, swatchHeight});
    for (int32_t i = 0; i < kStyleMainColorCount; ++i) {
        ZColor c = colors[i];
        // The integer division gives each alpha back unchanged: 255 gives 256 * 255 / 256 = 255,
        // 128 gives 32895 / 256 = 128, and 0 gives 0.
        c.SetA((uint8_t)((c.A() + 1) * 255 / 256));
        // Right and bottom are inclusive, hence the -1: at a width of 24, stripe 1 covers columns
        // 24 to 47 and stripe 2 starts at 48.
        ZRect stripe{i * swatchWidth, 0, (i + 1) * swatchWidth - 1, swatchHeight - 1};
        picture->FillRect(stripe, c);
    }
    ZCaptions::SetOwnedBitmap(caption.Edit(), std::move(picture));
    return true;
}
