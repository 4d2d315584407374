// The base part of a style definition: settings merged into the root, the
// scale, the metrics, icons, message bitmaps, fonts and colours. The
// textured style reads its element records after this.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/ZSystemFonts.h"
#include "gui/markup/ZNameTables.h"
#include "gui/styles/ZStyleReading.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZWindows.h"
#include "io/ZMemoryStream.h"
#include "io/ZResourceLibrary.h"
#include "values/ZColorPair.h"
#include "values/ZNameLists.h"

namespace {

// How a metric follows the scale: not at all, through ScaleX or ScaleY, or, for kLayoutSpace, by
// adding what ScaleX(2) gains over 2. With the default 1 and ScaleX(2) giving 4, the space becomes
// 1 + 4 - 2 = 3.
enum MetricScaling : uint8_t { kUnscaled, kScaleX, kScaleY, kLayoutSpace };

// The fallback is an unscaled value: it takes the same scaling as a value found in the definition.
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

// The position of a name is the index in messageBitmaps it is loaded into, so the order must match
// the users of that array.
const char* const kBitmapNames[kStyleBitmapCount] = {"bitmapyes", "bitmapno", "bitmapnotice",
                                                     "bitmapquestion", "bitmapexclamation"};

// The user's size factor sizes every image and font of the style; beyond
// this it would only ask for images no screen shows.
constexpr double kMostResize = 8.0;

// Without a window system the scale is 1.0, so a style can also be read before there is one.
double SystemScale() {
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    return system ? system->GetDefaultScale() : 1.0;
}

// The largest channel is the value part of HSV, which is why it can be handed to HSVToRGB as a
// brightness.
uint8_t Brightest(ZColor c) {
    return std::max({c.R(), c.G(), c.B()});
}

// What a font lookup by family reads.
struct SystemFontEntry {
    // Fields compared by the defaulted operator==; a change in one of them makes the kept read
    // count as outdated.
    ZString path, family;
    bool bold, italic;
    bool operator==(const SystemFontEntry&) const = default;
};

// Copies the entries by value, so that a later change of the system's list can be noticed against
// them.
std::vector<SystemFontEntry> SystemFontEntries() {
    const auto& list = GetSystemFontList();
    std::vector<SystemFontEntry> out;
    out.reserve((size_t)list.Count());
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back({list[i]->path, list[i]->family, list[i]->bold, list[i]->italic});
    return out;
}

bool SameSystemFonts(const std::vector<SystemFontEntry>& kept) {
    const auto& list = GetSystemFontList();
    // Equal counts make the index valid in both lists. The comparison goes by position, so the
    // same fonts in another order count as a change.
    if ((size_t)list.Count() != kept.size()) return false;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (!(kept[(size_t)i] ==
              SystemFontEntry{list[i]->path, list[i]->family, list[i]->bold, list[i]->italic}))
            return false;
    return true;
}

void SaveDefinition(const ZXMLItem& definition, ZMemoryStream& out) {
    // The stream is reused for later comparisons; without clearing, an earlier definition would
    // stay in front of this one.
    out.Clear();
    definition.SaveZBX(out, false);
}

// The library's data is far larger than its definition and nothing writes
// into it once loaded (a library given anew forgets the read): a key of its
// bytes stands for a kept copy of 1.5 MB.
uint64_t DataKey(const ZBuffer& data) {
    return StyleBytesKey(data.Data(), data.Size());
}

bool SameBytes(const ZMemoryStream& a, const ZMemoryStream& b) {
    // Two empty streams are equal without memcmp, which must not be given null pointers even for
    // zero bytes.
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), (size_t)a.Size()) == 0);
}

} // namespace

namespace {
// The multiplier is odd, so multiplying modulo 2^64 loses nothing: from the same lane state, two
// different words lead to different states.
constexpr uint64_t kKeyPrime = 1099511628211ull;
constexpr uint64_t kKeyBasis = 1469598103934665603ull;
} // namespace

// The lanes start from different values, so equal words in different lanes do not run through
// equal states.
ZStyleBytesKey::ZStyleBytesKey() : lanes_{kKeyBasis, kKeyBasis ^ 1, kKeyBasis ^ 2, kKeyBasis ^ 3} {}

// Takes 32 bytes a round, one 8-byte word for each lane. The memcpy allows any alignment of p; the
// words have the machine's byte order, so keys are comparable between machines only if that order
// is the same.
void ZStyleBytesKey::Blocks(const uint8_t* p, size_t blocks) {
    uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (size_t i = 0; i < blocks; ++i, p += 32) {
        uint64_t w[4];
        std::memcpy(w, p, 32);
        a = (a ^ w[0]) * kKeyPrime;
        b = (b ^ w[1]) * kKeyPrime;
        c = (c ^ w[2]) * kKeyPrime;
        d = (d ^ w[3]) * kKeyPrime;
    }
    lanes_[0] = a, lanes_[1] = b, lanes_[2] = c, lanes_[3] = d;
}

// Splitting the data over several calls gives the same key as one call, because bytes short of a
// block wait in tail_. With a 32-byte tail, adding 20 and then 20 bytes first holds 20; the second
// call takes 12 to complete a block and holds the other 8.
void ZStyleBytesKey::Add(const uint8_t* bytes, size_t count) {
    if (!bytes || count == 0) return;
    total_ += count;
    if (held_ > 0) {
        const size_t take = std::min(count, sizeof(tail_) - held_);
        std::memcpy(tail_ + held_, bytes, take);
        held_ += take, bytes += take, count -= take;
        // Still no full block: the input is used up, and going on would reset held_ and lose the
        // waiting bytes.
        if (held_ < sizeof(tail_)) return;
        Blocks(tail_, 1);
        held_ = 0;
    }
    Blocks(bytes, count / 32);
    // Fewer than 32 bytes are left after the full blocks, so held_ stays below a block between
    // calls. For 70 bytes, two blocks are hashed and the 6 from offset 64 are held.
    held_ = count % 32;
    std::memcpy(tail_, bytes + count - held_, held_);
}

// Mixes the waiting bytes into a copy of the first lane and leaves the object as it is, so more
// data may be added after asking for a key.
uint64_t ZStyleBytesKey::Finish() const {
    uint64_t first = lanes_[0];
    for (size_t i = 0; i < held_; ++i)
        first = (first ^ tail_[i]) * kKeyPrime;
    // The total length takes part, so data that differ in length start the final mix differently.
    uint64_t h = kKeyBasis ^ total_;
    // A multiplication carries differences only towards higher bits; the shift by 29 brings the
    // high bits of a lane down so that they reach the low bits of the key too.
    for (const uint64_t lane : {first, lanes_[1], lanes_[2], lanes_[3]})
        h = (h ^ lane ^ (lane >> 29)) * kKeyPrime;
    return h;
}

// A negative size counts as zero, and null bytes are skipped by Add, so both give the key of no
// data.
uint64_t StyleBytesKey(const uint8_t* bytes, int64_t size) {
    ZStyleBytesKey key;
    key.Add(bytes, (size_t)std::max<int64_t>(size, 0));
    return key.Finish();
}

// The inputs of the last read and what it set that others may set too.
struct ZTexturedStyleBase::LastRead {
    // The settings and the colours the read derives from them.
    struct Outcome {
        ZColor mainColors[kStyleMainColorCount], effectiveMainColors[kStyleMainColorCount];
        ZColor colors[kStyleColorCount];
        int32_t metrics[kStyleMetricCount];
        // In the order FillOutcome writes them: disabled, focused, highlighted, clicked.
        float alphas[4];
        double resize, scale, guiScale, fixedScreenScale, systemScale, screenScale;
        ZPoint layoutBorders[kControlTypeCount];
        uint8_t textShadowAlphas[kControlTypeCount];
        uint8_t invertColors, upperCase, resourcesHandedIn;
        ZStyleImageTables tables;
        ZSize iconSize;

        bool operator==(const Outcome& o) const {
            // Floating-point fields are compared exactly, and a NaN is unequal to itself, so it
            // makes the comparison fail and a new read necessary. A field added to Outcome must be
            // added here and in FillOutcome, or its changes go unnoticed.
            return std::equal(std::begin(mainColors), std::end(mainColors), o.mainColors) &&
                   std::equal(std::begin(effectiveMainColors), std::end(effectiveMainColors),
                              o.effectiveMainColors) &&
                   std::equal(std::begin(colors), std::end(colors), o.colors) &&
                   std::equal(std::begin(metrics), std::end(metrics), o.metrics) &&
                   std::equal(std::begin(alphas), std::end(alphas), o.alphas) && resize == o.resize &&
                   scale == o.scale && guiScale == o.guiScale && fixedScreenScale == o.fixedScreenScale &&
                   systemScale == o.systemScale && screenScale == o.screenScale &&
                   std::equal(std::begin(layoutBorders), std::end(layoutBorders), o.layoutBorders) &&
                   std::equal(std::begin(textShadowAlphas), std::end(textShadowAlphas), o.textShadowAlphas) &&
                   invertColors == o.invertColors && upperCase == o.upperCase &&
                   resourcesHandedIn == o.resourcesHandedIn && tables.smallIcons == o.tables.smallIcons &&
                   tables.largeIcons == o.tables.largeIcons && tables.cursors == o.tables.cursors &&
                   iconSize.width == o.iconSize.width && iconSize.height == o.iconSize.height;
        }
    };

    Outcome outcome;
    ZMemoryStream definition; // as the read left it (it adds missing sections)
    int64_t dataSize = 0;
    uint64_t dataKey = 0;
    std::vector<SystemFontEntry> fonts;
    ZMemoryStream scratch; // the definition now, compared with the kept one
};

// Constructor and destructor are defined here because destroying lastRead_ needs the complete
// LastRead above.
ZTexturedStyleBase::ZTexturedStyleBase() = default;

ZTexturedStyleBase::~ZTexturedStyleBase() {
    for (int32_t kind = 0; kind < kStyleCursorCount; ++kind)
        ClearCursor(kind);
}

namespace {

// Gathers both the kept outcome and the one it is compared with, so the two cannot differ in how
// they are collected. The outcome's type is deduced, so this free function need not name the
// nested struct.
template <class Style, class Outcome> void FillOutcome(Style& style, double screenScale, Outcome& out) {
    std::copy(std::begin(style.mainColors), std::end(style.mainColors), out.mainColors);
    std::copy(std::begin(style.effectiveMainColors), std::end(style.effectiveMainColors),
              out.effectiveMainColors);
    std::copy(std::begin(style.colors), std::end(style.colors), out.colors);
    std::copy(std::begin(style.metrics), std::end(style.metrics), out.metrics);
    out.alphas[0] = style.disabledAlpha;
    out.alphas[1] = style.focusedAlpha;
    out.alphas[2] = style.highlightedAlpha;
    out.alphas[3] = style.clickedAlpha;
    out.resize = style.resize;
    out.scale = style.scale;
    out.guiScale = style.guiScale;
    out.fixedScreenScale = style.fixedScreenScale;
    // Asked from the window system now, not taken from the style, so a scale changed since the
    // read shows up as a difference. The image tables below are fetched anew for the same reason.
    out.systemScale = SystemScale();
    out.screenScale = screenScale;
    std::copy(std::begin(style.layoutBorders), std::end(style.layoutBorders), out.layoutBorders);
    std::copy(std::begin(style.textShadowAlphas), std::end(style.textShadowAlphas), out.textShadowAlphas);
    out.invertColors = style.invertColors;
    out.upperCase = style.upperCase;
    out.resourcesHandedIn = style.resourcesHandedIn;
    out.tables = GetStyleImageTables();
    out.iconSize = style.iconSize;
}

} // namespace

// Takes the snapshot ReadsAsLastRead compares with. It belongs after the complete read:
// ReadDefinition drops the snapshot at its start, sets the compared fields and may add sections to
// the definition.
void ZTexturedStyleBase::KeepLastRead(double screenScale) {
    // A library from a style file is loaded again with the settings before
    // each read, so only a handed-in one is read twice.
    if (!resourcesHandedIn) return;
    if (!lastRead_) lastRead_ = std::make_unique<LastRead>();
    LastRead& kept = *lastRead_;
    FillOutcome(*this, screenScale, kept.outcome);
    ZResourceLibrary& library = GetResources();
    SaveDefinition(library.definition, kept.definition);
    kept.dataSize = library.data.Size();
    kept.dataKey = DataKey(library.data);
    kept.fonts = SystemFontEntries();
}

// Without a snapshot ReadsAsLastRead answers false, so this makes the next check ask for a full
// read.
void ZTexturedStyleBase::ForgetLastRead() {
    lastRead_.reset();
}

// True when settings, library data, system fonts and definition are all as KeepLastRead found
// them, so that reading again would have the same inputs. Settings changed by others since the
// read also count as a difference.
bool ZTexturedStyleBase::ReadsAsLastRead(double screenScale) {
    if (!lastRead_ || !resources) return false;
    LastRead& kept = *lastRead_;
    LastRead::Outcome now;
    FillOutcome(*this, screenScale, now);
    if (!(now == kept.outcome)) return false;
    const ZBuffer& data = resources->data;
    // The sizes are compared first, so data of another size is turned down without hashing it.
    if (data.Size() != kept.dataSize || DataKey(data) != kept.dataKey) return false;
    if (!SameSystemFonts(kept.fonts)) return false;
    SaveDefinition(resources->definition, kept.scratch);
    return SameBytes(kept.scratch, kept.definition);
}

// Reads the parts in the order they depend on one another: the metrics come before the icon size
// and the colours, and the effective main colours, inverted if asked for, before ReadColors
// derives the text colours from them.
void ZTexturedStyleBase::ReadDefinition(void* owner) {
    // A read that fails part way leaves nothing to compare with.
    ForgetLastRead();
    owner_ = owner;
    if (!resources) LoadDefaultResources();
    ZXMLItem& root = GetResources().definition;

    invertColors = ReadStyleInt(root, "InvertColors", 0) != 0;
    upperCase = ReadStyleInt(root, "EnableUpperCase", 1) != 0;
    ReadMainColors(root, effectiveMainColors);
    // mainColors keeps the colours as defined, so the copy has to be made before the inversion
    // below.
    std::copy(std::begin(effectiveMainColors), std::end(effectiveMainColors), mainColors);
    if (invertColors)
        for (ZColor& c : effectiveMainColors)
            InvertColorValue(c);

    ReadScalesAndMetrics(root);
    // Icons are decoded from the table on first use at the icon size: with
    // both unchanged, those decoded already are what decoding gives again.
    const ZSize size{ScaleY(13), ScaleY(13)};
    // The table goes by the scaled height: an icon that stays at 13 pixels uses the small icons,
    // one of 18 or more the large ones.
    const ZStyleImageData* data =
        size.height >= 18 ? GetStyleImageTables().largeIcons : GetStyleImageTables().smallIcons;
    if (data != iconData || size.width != iconSize.width || size.height != iconSize.height)
        for (ZAlphaMask& icon : icons)
            icon.Clear();
    // Stored only after the comparison above, which needs the size and table of the previous read.
    iconSize = size;
    iconData = data;
    ReadMessageBitmaps(root);
    ReadFonts(root);
    ReadColors(root);
}

// Sets the style's scale and then all metrics from the definition or kMetricRules.
void ZTexturedStyleBase::ReadScalesAndMetrics(ZXMLItem& root) {
    resize = ReadStyleDouble(root, "Resize", 1.0);
    // NaN and near-zero factors would make every length vanish.
    if (!(resize >= 0.1)) resize = 1.0;
    // Together with the check above, a factor of 0.05 becomes 1.0, 0.5 stays and 12 becomes 8.
    resize = std::min(resize, kMostResize);
    // The three factors multiply: a resize of 1.5 on a system scale of 2.0 with guiScale 1.0 gives
    // 3.0.
    scale = resize * SystemScale() * guiScale;
    // Clears the borders of the first three control types; those of the others are left as they
    // are here.
    for (int32_t type = 0; type <= 2; ++type)
        layoutBorders[type] = ZPoint();
    // Every read looks the same fifty names up: hashed once.
    static const std::vector<ZHashedName> names = [] {
        std::vector<ZHashedName> out;
        for (int32_t i = 0; i < kStyleMetricCount; ++i)
            out.push_back(ZHashedName::FromNarrow(GetStyleMetricName(i)));
        return out;
    }();
    for (int32_t i = 0; i < kStyleMetricCount; ++i) {
        const MetricRule& rule = kMetricRules[i];
        // The default enters the scaling below like a defined value, so leaving a metric out
        // equals writing its default.
        int32_t value = ReadStyleInt(root, names[(size_t)i], rule.fallback);
        if (rule.scaling == kScaleX) value = ScaleX(value);
        if (rule.scaling == kScaleY) value = ScaleY(value);
        // The space between laid-out controls grows with the scale beyond its base.
        if (rule.scaling == kLayoutSpace)
            value = (int32_t)std::clamp<int64_t>((int64_t)value + ScaleX(2) - 2, INT32_MIN, INT32_MAX);
        metrics[i] = value;
    }
    // Zero stands for "not set" here, so a definition that writes 0 also gets 128.
    if (metrics[kMetricAutoColorInvertLimit] == 0) metrics[kMetricAutoColorInvertLimit] = 128;
}

void ZTexturedStyleBase::ReadMessageBitmaps(ZXMLItem& root) {
    // One setting for all the message bitmaps; it is separate from InvertColors, which acts on the
    // main colours.
    const bool invert = ReadStyleInt(root, "invertbitmaps", 0) != 0;
    for (int32_t i = 0; i < kStyleBitmapCount; ++i) {
        LoadBitmapResource(messageBitmaps[i], ZString::FromNarrow(kBitmapNames[i]), true);
        if (invert) messageBitmaps[i].Invert();
    }
}

// Derives the text, shape and signal colours, each as a light and a dark variant, then reads the
// alphas. It uses metrics and effectiveMainColors, so both must be read before.
void ZTexturedStyleBase::ReadColors(ZXMLItem& root) {
    int32_t brightness = 255;
    // With this metric set, the pair is plain white and black whatever the main colours are, and
    // the signal colours keep the full brightness of 255.
    if (metrics[kMetricNoColor2ForTextAndShapes] != 0) {
        colors[kColorText] = colors[kColorShape] = ZColor(0xFFFFFFFF);
        colors[kColorText + kDarkTextColorOffset] = colors[kColorShape + kDarkTextColorOffset] =
            ZColor(0xFF000000);
    } else {
        const ZColor m = effectiveMainColors[2];
        ZColor k = m;
        GetContrastingColor(k);
        // The light variant goes to the plain index and the dark one to the offset index. A main
        // colour of (200, 40, 40) has 200 as its brightest channel and is itself the light one;
        // (60, 20, 20) becomes the dark one, with its contrasting colour as the light.
        const bool light = Brightest(m) >= 128;
        colors[kColorText] = colors[kColorShape] = light ? m : k;
        colors[kColorText + kDarkTextColorOffset] = colors[kColorShape + kDarkTextColorOffset] =
            light ? k : m;
        // The light signal colours get the brightness of the text, so they do not outshine it.
        brightness = Brightest(colors[kColorText]);
    }

    // A missing section is added to the definition, so the calls below always have an item to read
    // from; this is one way a read changes the definition.
    ZXMLItem* signals = root.GetOrAddSubItem(ZString("colors"));
    const ZHashedName names[3] = {"red", "green", "blue"};
    for (int32_t i = 2; i <= 4; ++i) {
        ZColor c = HexTextToColor(ReadStyleText(*signals, names[i - 2]));
        uint8_t h, s, v;
        // Hue and saturation are kept and only the value is replaced: by the text's brightness for
        // the light variant and by 128 for the dark one.
        RGBToHSV(c, h, s, v);
        ZColor dark = c;
        HSVToRGB(c, h, s, (uint8_t)brightness);
        HSVToRGB(dark, h, s, 128);
        // Light variants go to indices 2 to 4, dark ones to 7 to 9: for i = 3, "green" fills
        // colors[3] and colors[8].
        colors[i] = c;
        colors[i + 5] = dark;
    }
    disabledAlpha = (float)ReadStyleDouble(*signals, "disabledalpha", 1.0);
    focusedAlpha = (float)ReadStyleDouble(*signals, "focusedalpha", 1.0);
    highlightedAlpha = (float)ReadStyleDouble(*signals, "highlightedalpha", 1.0);
    clickedAlpha = (float)ReadStyleDouble(*signals, "clickedalpha", 1.0);

    ZXMLItem* rendering = root.GetOrAddSubItem(ZString("contentrendering"));
    // The name list is indexed by control type, so its order must be that of the control types.
    const ZNameList* types = FindNameList("controltype");
    for (int32_t type = 0; type < kControlTypeCount; ++type) {
        ZXMLItem* item = rendering->GetOrAddSubItem(ZString::FromNarrow(types->names[type]));
        textShadowAlphas[type] = (uint8_t)ReadStyleInt(*item, "textshadowalpha", 0);
    }
}
