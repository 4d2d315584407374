#pragma once
// ZStyleElement: one piece of a control that the textured style draws from
// its XML definition (a window's background, a button, a caption, a knob's
// image strip, a scroll-bar thumb), with seven state appearances
// (ZElementState) and an alpha for each. A state holds images cut to size
// (ZStyleImage), a rectangle with fill, border and gradient, and how the
// main colours and a control's tint recolour it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ZArray.h"
#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "graphics/ZBitmap.h"
#include "gui/styles/ZColorChange.h"

class ZControl;
class ZDrawer;
class ZTexturedStyleBase;
class ZXMLItem;

// Where the colour changes of states, images and knob texts start: both
// saturation flags and the brightness flag set, no amounts.
inline ZColorChange ColorChangeStart() {
    ZColorChange change;
    change.useTintSaturation = change.tintUseTintSaturation = change.adjustValue = 1;
    return change;
}

// The layout attributes that a state and each of its images carry.
struct ZImageLayout {
    ZColorChange colorChange = ColorChangeStart();
    int32_t minWidth = 0;     // "minw"
    int32_t minHeight = 0;    // "minh"
    int32_t cornerWidth = 0;  // "hcorner"
    int32_t cornerHeight = 0; // "vcorner"
    int32_t oversampling = 1; // "Oversampling", never inherited
    uint8_t hfill = kLayoutStretch;
    uint8_t vfill = kLayoutStretch;
    uint8_t fill = kLayoutStretch;

    bool operator==(const ZImageLayout&) const = default;
};

// The rectangle of a state and the sizes that go with it.
struct ZRectangleSettings {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t minimalSizeByCorners = 0;
    int32_t cornerSize = 0;
    int32_t lineWidth = 1;
    int32_t blendMode = kBlendAlphaBlend; // "op"
    uint8_t alpha = 255;
    ZColor fillColor;                 // "color"
    ZColor borderColor;               // "rectanglecolor"
    int32_t insetX = 0, insetY = 0;   // "rectangleborderx", "rectanglebordery"
    int32_t offsetX = 0, offsetY = 0; // "rectangleofsx", "rectangleofsy"
    int32_t gradient = 16;
    int32_t gradientType = 2;
    int32_t cornerType = 1;
    int32_t inversion = 3;
};

// Inversion modes of a state: how it sets a control's inverted-background flag.
enum ZInversionMode : int32_t {
    kInversionNone = 0,
    kInversionInverted = 1,
    kInversionByParent = 2,
    kInversionAutomatic = 3,
};

// A copy of an image recoloured for one colorize tint.
struct ZColorizedCopy {
    ZColor key;
    ZBitmap bitmap;
};

class ZColorizedCopyArray : public ZObjectArray<ZColorizedCopy> {
public:
    // Keeps the first max(count, 0) entries: the rest are deleted unless
    // only detached, and the storage fits the new count. Nothing happens
    // when there are fewer.
    void Truncate(int32_t count, bool detachOnly);
};

class ZStyleImage {
public:
    ZStyleImage() = default;
    // The image and its layout; the colorized copies are made again on demand.
    ZStyleImage(const ZStyleImage& other) : layout(other.layout), bitmap(other.bitmap) {}
    ZStyleImage& operator=(const ZStyleImage&) = delete;

    // Reads the "image" element with the state's layout as defaults, loads
    // the image from the style's resources and adjusts it: frame deltas,
    // inversion, contrast and brightness, saturation, main colours.
    void Read(ZXMLItem& element, ZTexturedStyleBase& style, const ZImageLayout& state);
    // The bitmap recoloured for the tint at that strength, from the cache
    // of recent tints (most recent first, at most 32 older ones kept).
    const ZBitmap& GetColorized(ZColor tint, const ZColorChange& change);
    // The source (the bitmap, or its colorized copy for the tint; tint 0 for
    // the bitmap itself) drawn as a nine-part image over a whole bitmap of
    // the size, copied, from the cache of recent drawings (most recent first):
    // controls of one size and state draw the same picture again and again.
    const ZBitmap& GetDrawnBorders(const ZBitmap& source, ZColor tint, const ZRect& frame, ZSize size);
    // The piece of such a drawing a clip leaves (in the rectangle's
    // coordinates), drawn under that cut, from a cache of its own: a row
    // that scrolls cuts its end controls alike until it scrolls again. Only a
    // cut met before is kept, so a repaint of a small region, which cuts the
    // controls around it once, draws their parts in place; none then.
    const ZBitmap* GetDrawnPiece(const ZBitmap& source, ZColor tint, const ZRect& frame, ZSize size,
                                 const ZRect& piece);
    // Drops the kept drawings and colorized copies; for a bitmap changed in place.
    void ForgetCopies();
    // Takes over the kept drawings and colorized copies of an image read
    // before with the same pixels and layout, both under the same state
    // layout: a definition read again for a change that leaves the image as
    // it was keeps what was drawn from it. False, and nothing taken, when
    // the two differ.
    bool TakeCopiesOf(ZStyleImage& before);
    bool HasCopies() const { return !drawn.empty() || !pieces.empty() || colorized.Count() > 0; }

    ZImageLayout layout;
    ZBitmap bitmap;
    ZColorizedCopyArray colorized;

private:
    struct DrawnBorders {
        ZColor tint;
        ZRect frame;
        ZSize size;
        ZRect piece;
        ZBitmap bitmap; // empty for a cut met once
        bool Is(ZColor t, const ZRect& f, ZSize z, const ZRect& p) const {
            return tint == t && frame == f && size == z && piece == p;
        }
    };
    void Draw(DrawnBorders& d, const ZBitmap& source) const;
    using DrawnList = std::vector<std::unique_ptr<DrawnBorders>>;
    // The list's entry of that key moved to the front, or a new one, not
    // drawn, put there (made says which; the oldest goes once limit are kept).
    static DrawnBorders& Keep(DrawnList& list, size_t limit, ZColor tint, const ZRect& frame, ZSize size,
                              const ZRect& piece, bool& made);
    std::vector<std::unique_ptr<DrawnBorders>> drawn;
    std::vector<std::unique_ptr<DrawnBorders>> pieces;
};

class ZStyleImageArray : public ZObjectArray<ZStyleImage> {};

// While one lives on a thread (a style reading its definition again), the
// states' images dropped with kept drawings wait in it, and an image read
// with the same pixels and layout under the same state layout takes those
// drawings back: a colour change that leaves an image as it was does not
// draw its nine parts again. Whatever is not taken goes with the scope.
class ZKeptImageCopies {
public:
    ZKeptImageCopies();
    ~ZKeptImageCopies();
    ZKeptImageCopies(const ZKeptImageCopies&) = delete;
    ZKeptImageCopies& operator=(const ZKeptImageCopies&) = delete;

    // The scope of this thread, or null.
    static ZKeptImageCopies* Active();
    // The images of a state about to be dropped, with the state's colour
    // change and the state they come from (which only orders the search).
    void Keep(ZStyleImageArray& images, const ZColorChange& stateChange, const void* from);
    // The kept drawings of an image read alike, when there is one; those
    // kept from the same state are compared first.
    void GiveBack(ZStyleImage& image, const ZColorChange& stateChange, const void* from);

private:
    struct Kept {
        ZColorChange change;
        std::unique_ptr<ZStyleImage> image;
        uint64_t key = 0; // of the picture, made when first searched for
        bool keyed = false;
    };
    std::vector<Kept> kept;
    std::unordered_map<const void*, std::pair<size_t, size_t>> byState; // its last images kept
    ZKeptImageCopies* outer = nullptr;
};

class ZElementState {
public:
    ZElementState() = default;
    ZElementState(const ZElementState&) = delete;
    // Every field, the images by deep copy.
    ZElementState& operator=(const ZElementState& other);

    // Reads the state from its element with the defaults D and scaling mode
    // m (-1 never resize images, 0 only oversampled ones, 1 all); the
    // oversampling of the last resized image (1 when none was).
    int32_t Read(ZXMLItem& element, const ZElementState& defaults, ZTexturedStyleBase& style, int32_t mode);
    // After the images: sizes, present flag, main colours, corners rule.
    void FinishRead(ZTexturedStyleBase& style);
    // The fill and border colours for the control's colorize tint.
    void GetColors(ZControl* control, ZColor& fill, ZColor& border) const;
    void Paint(ZControl* control, ZDrawer& drawer, ZRect rect, uint8_t alpha, bool fitted);
    // Sets the control's inverted-background flag by the inversion mode;
    // true for "By the parent".
    bool ApplyInversion(ZControl* control) const;
    // A quarter turn clockwise.
    void Transpose();
    // Frees the images and clears the present flag.
    void Clear();

    ZImageLayout layout;
    ZRectangleSettings rect;
    bool present = false;
    ZStyleImageArray images;
    ZSize firstImageSize{1, 1};
    double* value = nullptr;       // bound knob position 0..1
    double* secondValue = nullptr; // bound origin 0..1
    bool arc = false;
    bool rotation = false;
    double baseAngle = 0; // radians

private:
    // The image that fits the rectangle, or none.
    ZStyleImage* ChooseImage(const ZRect& rect);
    void PaintImage(ZStyleImage& image, ZControl* control, ZDrawer& drawer, const ZRect& rect, uint8_t alpha,
                    bool fitted);
    void PaintRectangle(ZControl* control, ZDrawer& drawer, const ZRect& rect, uint8_t alpha);
};

enum ZElementStateIndex : int32_t {
    kStateNormal = 0,
    kStateFocused,
    kStateHot,
    kStateFocusedHot,
    kStateClicked,
    kStateClickedHot,
    kStateDisabled,
    kElementStateCount
};

// One entry of the textured style's control-type table.
struct ZControlTypeEntry {
    int32_t borderX = 0, borderY = 0;
    int32_t contentOffsetX = 0, contentOffsetY = 0;
    uint8_t invertClicked = 0;
    void* typeElement = nullptr; // the record that stands for the type, not owned
};

class ZStyleElement {
public:
    ZStyleElement() { Reset(); }
    ZStyleElement(const ZStyleElement&) = delete;
    ZStyleElement& operator=(const ZStyleElement& other);

    // Frees every state's images, clears the present flags and the element
    // attributes.
    void Reset();
    // Reads the states, alphas and attributes from the element; mode as in
    // ZElementState::Read.
    void Read(ZXMLItem& element, ZTexturedStyleBase& style, int32_t mode);
    // The state to draw for the control state flags.
    int32_t ChooseState(uint8_t flags) const;
    // The alpha for the flags, whether or not the chosen state is present.
    uint8_t ChooseAlpha(uint8_t flags) const;
    void Paint(ZControl* control, ZDrawer& drawer, const ZRect& rect, uint8_t flags, bool fitted);
    // A quarter turn: states turned, horizontal and vertical attributes swapped.
    void Transpose();
    void BindValue(double* value, double* secondValue, bool rotation, bool arc, double baseAngle);
    // Widens the entry's borders for small unscaled images.
    void FitSmallImage(ZControlTypeEntry& entry, ZTexturedStyleBase& style) const;
    // The first image of the normal state, or none.
    const ZStyleImage* FirstNormalImage() const;
    // The oversampling of that image, 1 without one.
    int32_t NormalOversampling() const;

    ZElementState states[kElementStateCount];
    uint8_t alphas[kElementStateCount] = {};
    int32_t borderX = 0, borderY = 0;
    int32_t contentOffsetX = 0, contentOffsetY = 0;
    int32_t defLayoutBorderX = 0, defLayoutBorderY = 0;
    uint8_t invertClicked = 0;
};

// The image layout attributes, then the colour change, with the template's
// values for what is missing ("Oversampling" 1).
void ReadImageLayout(ZImageLayout& layout, ZXMLItem& element, const ZImageLayout& defaults);
// The rectangle attributes; colours read here are inverted when the style
// inverts colours, those taken from the template are not again.
void ReadRectangleSettings(ZRectangleSettings& rect, ZXMLItem& element, ZTexturedStyleBase& style,
                           const ZRectangleSettings& defaults);
// Each of red, green and blue inside the clip becomes offset + factor x (v -
// 127) / 255 + 127, limited to 0..255; a paletted bitmap is left alone.
void ChangeContrastBrightness(ZBitmap& bitmap, int32_t factor, int32_t offset);
