// The base part of a style definition: settings merged into the root, the
// scale, the metrics, icons, message bitmaps, fonts and colours. The
// textured style reads its element records after this.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gui/markup/ZNameTables.h"
#include "gui/styles/ZStyleReading.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZWindows.h"
#include "io/ZResourceLibrary.h"
#include "values/ZColorPair.h"
#include "values/ZNameLists.h"

namespace {

enum MetricScaling : uint8_t { kUnscaled, kScaleX, kScaleY, kLayoutSpace };

struct MetricRule {
    int32_t fallback;
    MetricScaling scaling;
};

// Defaults and scaling of the 50 metrics, by index.
constexpr MetricRule kMetricRules[kStyleMetricCount] = {
    {4, kScaleX},     {2, kUnscaled},   {2, kScaleX},     {0, kUnscaled},   {1, kLayoutSpace},
    {8, kScaleX},     {1, kScaleX},     {0, kScaleX},     {14, kUnscaled},  {8, kUnscaled},
    {14, kUnscaled},  {8, kUnscaled},   {12, kUnscaled},  {12, kUnscaled},  {0, kUnscaled},
    {4, kUnscaled},   {4, kUnscaled},   {0, kUnscaled},   {16, kScaleX},    {16, kScaleY},
    {48, kScaleX},    {48, kScaleY},    {6, kScaleY},     {6, kScaleX},     {3, kScaleX},
    {3, kScaleX},     {255, kUnscaled}, {128, kUnscaled}, {255, kUnscaled}, {0, kUnscaled},
    {0, kUnscaled},   {0, kUnscaled},   {0, kUnscaled},   {32, kUnscaled},  {40, kUnscaled},
    {200, kUnscaled}, {50, kUnscaled},  {0, kUnscaled},   {70, kUnscaled},  {35, kUnscaled},
    {140, kUnscaled}, {230, kUnscaled}, {25, kUnscaled},  {255, kUnscaled}, {255, kUnscaled},
    {255, kUnscaled}, {255, kUnscaled}, {0, kUnscaled},   {0, kUnscaled},   {0, kUnscaled}};

const char* const kBitmapNames[kStyleBitmapCount] = {"bitmapyes", "bitmapno", "bitmapnotice",
                                                     "bitmapquestion", "bitmapexclamation"};

// The user's size factor sizes every image and font of the style; beyond
// this it would only ask for images no screen shows.
constexpr double kMostResize = 8.0;

double SystemScale() {
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    return system ? system->GetDefaultScale() : 1.0;
}

uint8_t Brightest(ZColor c) {
    return std::max({c.R(), c.G(), c.B()});
}

} // namespace

void ZTexturedStyleBase::ReadDefinition(void* owner) {
    owner_ = owner;
    if (!resources) LoadDefaultResources();
    ZXMLItem& root = GetResources().definition;

    invertColors = ReadStyleInt(root, "InvertColors", 0) != 0;
    upperCase = ReadStyleInt(root, "EnableUpperCase", 1) != 0;
    ReadMainColors(root, effectiveMainColors);
    std::copy(std::begin(effectiveMainColors), std::end(effectiveMainColors), mainColors);
    if (invertColors)
        for (ZColor& c : effectiveMainColors)
            InvertColorValue(c);

    ReadScalesAndMetrics(root);
    // Icons are decoded from the table on first use at the icon size: with
    // both unchanged, those decoded already are what decoding gives again.
    const ZSize size{ScaleY(13), ScaleY(13)};
    const ZStyleImageData* data =
        size.height >= 18 ? GetStyleImageTables().largeIcons : GetStyleImageTables().smallIcons;
    if (data != iconData || size.width != iconSize.width || size.height != iconSize.height)
        for (ZAlphaMask& icon : icons)
            icon.Clear();
    iconSize = size;
    iconData = data;
    ReadMessageBitmaps(root);
    ReadFonts(root);
    ReadColors(root);
}

void ZTexturedStyleBase::ReadScalesAndMetrics(ZXMLItem& root) {
    resize = ReadStyleDouble(root, "Resize", 1.0);
    // NaN and near-zero factors would make every length vanish.
    if (!(resize >= 0.1)) resize = 1.0;
    resize = std::min(resize, kMostResize);
    scale = resize * SystemScale() * guiScale;
    for (int32_t type = 0; type <= 2; ++type)
        layoutBorders[type] = ZPoint();
    for (int32_t i = 0; i < kStyleMetricCount; ++i) {
        const MetricRule& rule = kMetricRules[i];
        int32_t value = ReadStyleInt(root, ZHashedName::FromNarrow(GetStyleMetricName(i)), rule.fallback);
        if (rule.scaling == kScaleX) value = ScaleX(value);
        if (rule.scaling == kScaleY) value = ScaleY(value);
        // The space between laid-out controls grows with the scale beyond its base.
        if (rule.scaling == kLayoutSpace)
            value = (int32_t)std::clamp<int64_t>((int64_t)value + ScaleX(2) - 2, INT32_MIN, INT32_MAX);
        metrics[i] = value;
    }
    if (metrics[kMetricAutoColorInvertLimit] == 0) metrics[kMetricAutoColorInvertLimit] = 128;
}

void ZTexturedStyleBase::ReadMessageBitmaps(ZXMLItem& root) {
    const bool invert = ReadStyleInt(root, "invertbitmaps", 0) != 0;
    for (int32_t i = 0; i < kStyleBitmapCount; ++i) {
        LoadBitmapResource(messageBitmaps[i], ZString::FromNarrow(kBitmapNames[i]), true);
        if (invert) messageBitmaps[i].Invert();
    }
}

void ZTexturedStyleBase::ReadColors(ZXMLItem& root) {
    int32_t brightness = 255;
    if (metrics[kMetricNoColor2ForTextAndShapes] != 0) {
        colors[kColorText] = colors[kColorShape] = ZColor(0xFFFFFFFF);
        colors[kColorText + kDarkTextColorOffset] = colors[kColorShape + kDarkTextColorOffset] =
            ZColor(0xFF000000);
    } else {
        const ZColor m = effectiveMainColors[2];
        ZColor k = m;
        GetContrastingColor(k);
        const bool light = Brightest(m) >= 128;
        colors[kColorText] = colors[kColorShape] = light ? m : k;
        colors[kColorText + kDarkTextColorOffset] = colors[kColorShape + kDarkTextColorOffset] =
            light ? k : m;
        brightness = Brightest(colors[kColorText]);
    }

    ZXMLItem* signals = root.GetOrAddSubItem(ZString("colors"));
    const ZHashedName names[3] = {"red", "green", "blue"};
    for (int32_t i = 2; i <= 4; ++i) {
        ZColor c = HexTextToColor(ReadStyleText(*signals, names[i - 2]));
        uint8_t h, s, v;
        RGBToHSV(c, h, s, v);
        ZColor dark = c;
        HSVToRGB(c, h, s, (uint8_t)brightness);
        HSVToRGB(dark, h, s, 128);
        colors[i] = c;
        colors[i + 5] = dark;
    }
    disabledAlpha = (float)ReadStyleDouble(*signals, "disabledalpha", 1.0);
    focusedAlpha = (float)ReadStyleDouble(*signals, "focusedalpha", 1.0);
    highlightedAlpha = (float)ReadStyleDouble(*signals, "highlightedalpha", 1.0);
    clickedAlpha = (float)ReadStyleDouble(*signals, "clickedalpha", 1.0);

    ZXMLItem* rendering = root.GetOrAddSubItem(ZString("contentrendering"));
    const ZNameList* types = FindNameList("controltype");
    for (int32_t type = 0; type < kControlTypeCount; ++type) {
        ZXMLItem* item = rendering->GetOrAddSubItem(ZString::FromNarrow(types->names[type]));
        textShadowAlphas[type] = (uint8_t)ReadStyleInt(*item, "textshadowalpha", 0);
    }
}
