#pragma once
// ZTexturedStyleBase: the style rules (ZStyleRules) over the data a style
// definition gives: the resource library, main colours, metrics, fonts,
// icons, cursor images, message bitmaps and the style settings, with the
// colours the main colours tint (overlay, value buttons, selectors, bar
// meters). A concrete style adds the per-type caption heights and borders
// and its element records.

#include <cstdint>
#include <memory>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "gui/tree/ZStyleRules.h"

class ZResource;
class ZResourceLibrary;
class ZStream;
class ZXMLItem;

constexpr int32_t kStyleIconCount = 138;
constexpr int32_t kStyleCursorCount = 16;
constexpr int32_t kStyleBitmapCount = 5;
constexpr int32_t kStyleFontCount = 8;
constexpr int32_t kStyleMainColorCount = 5;

// Metric indexes the textured style reads itself (their names are in the
// style metric table, beside those of ZStyleMetric).
enum ZTexturedStyleMetric : int32_t {
    kMetricNoColor2ForTextAndShapes = 26,
    kMetricAutoColorInvertLimit = 27,
    kMetricAutoColorInvertPhysical = 28,
    kMetricBarMeterColorize = 32,
    kMetricBarMeterMinLightness = 33,
    kMetricValueButtonAlpha = 36,
    kMetricValueButtonColorize = 37,
};

// One built-in image: zlib-compressed bytes (a MASK stream for icons, a TGA
// image for cursors).
struct ZStyleImageData {
    int32_t length = 0;
    const uint8_t* data = nullptr;
};

// The program's built-in icon and cursor images. Icon sizes of 18 pixels and
// more take the large table. A table may be missing: its images stay empty.
struct ZStyleImageTables {
    const ZStyleImageData* smallIcons = nullptr; // kStyleIconCount entries
    const ZStyleImageData* largeIcons = nullptr; // kStyleIconCount entries
    const ZStyleImageData* cursors = nullptr;    // kStyleCursorCount entries
};
// The tables are borrowed and must live for the process; set before styles
// decode images.
void SetStyleImageTables(const ZStyleImageTables& tables);
const ZStyleImageTables& GetStyleImageTables();
// The hot spot of a built-in cursor image by cursor kind ((0, 0) outside 0..15).
ZPoint GetStyleCursorHotSpot(int32_t kind);

// What a value control or list keeps of its value-button and selector
// colours. A negative amount or alpha takes the style's "ValueButtonColorize"
// or "ValueButtonAlpha"; a control without these fields takes both.
class ZStyleColorFields {
public:
    virtual ~ZStyleColorFields() = default;
    virtual void GetValueColorFields(int16_t& colorize, int16_t& alpha) const = 0;
    virtual void GetSelectorColorFields(int16_t& colorize, int16_t& alpha) const = 0;
};

// The five main colours of a settings item or preset: "MainColor0" to
// "MainColor4"; a missing one is opaque grey 7F7F7F, except a missing
// colour 4, which is colour 3 with alpha 0.
void ReadMainColors(ZXMLItem& item, ZColor out[kStyleMainColorCount]);

class ZTexturedStyleBase : public ZStyleRules {
public:
    ZTexturedStyleBase();
    ~ZTexturedStyleBase() override;

    // --- Resources and definition ---

    void LoadResources(ZStream& stream) override;
    void SetResources(ZResourceLibrary* library) override;
    void SaveResources(ZStream& stream) override;
    ZString& GetStyleFolder(ZString& out) override;
    void EnumerateStyles(ZStringArray& out) override;
    void ReadDefinition(void* owner) override;
    // The library; "Style resources have not been loaded." without one.
    ZResourceLibrary& GetResources();
    bool HasResources() const { return resources != nullptr; }
    // The built-in "zstyle"; when it cannot be read, LoadSettings with an
    // empty item (a concrete style then loads its style file).
    void LoadDefaultResources();
    // A TGA (else JPEG) resource; a missing one gives a transparent 1 x 1
    // bitmap. Scaled only outside the scales at which bitmaps keep their size.
    void LoadBitmapResource(ZBitmap& bitmap, const ZString& name, bool scaleIt);
    // A knob's frames (compression 2): the bitmap resource, then the alpha
    // resource of the id plus "alpha" laid in by the function; both decoded
    // once per stored bytes, as the bitmaps are.
    void LoadKnobFrames(ZBitmap& bitmap, const ZString& id,
                        void (*addAlpha)(ZBitmap& bitmap, ZResource& alpha));
    // A MASK resource, or an empty mask; scaled at every scale when asked.
    void LoadMaskResource(ZAlphaMask& mask, const ZString& name, bool scaleIt);
    // A size of the item ("height", "width") times the factor, scaled; the
    // sizes stay unscaled when the item has no "height".
    void ReadMetricSize(ZXMLItem& item, double factor, int32_t& width, int32_t& height);
    // Whether reading the definition of a handed-in library again for this
    // screen scale gives what the last read gave: the same library with the
    // same definition bytes and data, the scales, icon tables and system
    // fonts the same, and what the read sets not changed since by anyone else.
    bool ReadsAsLastRead(double screenScale);

    // --- Settings ---

    void LoadSettings(ZXMLItem& settings) override;
    void SaveSettings(ZXMLItem& settings) override;
    bool SettingsEqual(ZXMLItem& settings) override;
    // Applies the colour scheme the item asks for ("SetDefaultColors" and
    // "ColorScheme") to the item; a scheme that cannot be read drops the
    // item's colours and inversion instead.
    void SetDefaultColors(ZXMLItem& settings);

    // --- Queries ---

    ZAlphaMask* GetStdIcon(int32_t index, ZDrawerControl* control, uint8_t state) override;
    ZBitmap* GetStdBitmap(int32_t index, ZDrawerControl* control, uint8_t state) override;
    ZFont* GetFont(int32_t index, ZDrawerControl* control) override;
    ZCursorBitmap* GetCursorImage(int32_t kind, ZControl* control, uint8_t state) override;
    ZColor GetOverlayColor(ZControl* window) override;
    uint8_t GetTextShadowAlpha(ZDrawerControl* control) override;
    ZColor GetValueColor(ZControl* control, bool flag) override;
    ZColor GetSelectorColor(ZControl* control, bool flag) override;
    ZColor GetBarMeterColor(ZControl* control) override;

    // --- Data, read by ReadDefinition ---
    // (with the rules' colours, metrics, state alphas and layout borders; the
    // rules' scale is the effective one: resize x system scale x GUI scale)

    ZCursorBitmap cursorBitmaps[kStyleCursorCount];
    ZFont fonts[kStyleFontCount];
    ZAlphaMask icons[kStyleIconCount];
    ZBitmap messageBitmaps[kStyleBitmapCount];
    const ZStyleImageData* iconData = nullptr; // the icon table of the icon size
    ZSize iconSize;
    std::unique_ptr<ZResourceLibrary> resources;
    uint8_t invertColors = 0;
    uint8_t upperCase = 1;
    ZColor effectiveMainColors[kStyleMainColorCount] = {}; // as drawn (inverted when asked)
    ZColor mainColors[kStyleMainColorCount] = {};          // as set
    double resize = 1.0;
    double guiScale = 1.0;
    double fixedScreenScale = 0; // 0: none
    int32_t colorScheme = -1;    // -1: none
    uint8_t resourcesHandedIn = 0;
    uint8_t textShadowAlphas[kControlTypeCount] = {};

protected:
    // GetFont's answer and the upper-case choice it sets on that font.
    void FontFor(int32_t index, const ZControl* control, ZFont*& font, bool& upper);
    // The steps of ReadDefinition.
    void ReadScalesAndMetrics(ZXMLItem& root);
    void ReadMessageBitmaps(ZXMLItem& root);
    void ReadFonts(ZXMLItem& root);
    void ReadFont(int32_t index, ZXMLItem& item, double factor);
    ZFontFace::BytesKey KeyOfFontBytes(ZStream& stream);
    void ReadColors(ZXMLItem& root);
    // Keeps what ReadsAsLastRead compares: the end of a read.
    void KeepLastRead(double screenScale);
    // Another library: the next read reads it.
    void ForgetLastRead();
    // Frees the decoded cursor images and what window systems attached.
    void ClearCursor(int32_t kind);

private:
    struct LastRead;

    ZColor TintedValueColor(ZControl* control, int16_t colorize, int16_t alpha, bool alwaysAlpha);

    std::unique_ptr<ZBitmap> cursorImages_[kStyleCursorCount]; // the records' bitmaps
    ZAlphaMask noIcon_;                                        // answered outside 0..137
    ZBitmap noBitmap_;                                         // answered outside 0..4
    std::unique_ptr<LastRead> lastRead_;
};

// The font folders are rescanned at most once per run when a style finds no
// font at all; this allows one more rescan (after the folders changed).
void AllowStyleFontRescan();
