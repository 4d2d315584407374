// Reading an element of a style definition: the element's attributes are the
// defaults of its states, a state's those of its images.

#include <algorithm>
#include <cmath>

#include "gui/markup/ZNameTables.h"
#include "gui/styles/ZStyleAttributes.h"
#include "gui/styles/ZStyleElement.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/tree/ZStyle.h"
#include "io/ZResourceLibrary.h"
#include "io/ZXMLItem.h"
#include "io/ZZlibStream.h"

using zstyle::ReadDouble;
using zstyle::ReadInt;
using zstyle::ReadText;

namespace {

// Indexed by ZElementStateIndex, as kAlphaNames below is, so the order of both tables must follow
// the enum. The entries name sub-items of the element. ZStyleElement::Read looks up entries from
// index 1 on here and asks for "normal" directly.
const char* const kStateNames[kElementStateCount] = {"normal",  "focused",   "hl",      "focusedhl",
                                                     "clicked", "clickedhl", "disabled"};
// These are attributes of the element itself, not of its state sub-items.
const ZHashedName kAlphaNames[kElementStateCount] = {"normalalpha",    "Focusedalpha", "HLalpha",
                                                     "FocusedHLalpha", "Clickedalpha", "ClickedHLalpha",
                                                     "Disabledalpha"};

// The fallback covers a missing and an empty attribute alike; other text goes to the name table,
// whose result is cut to a byte.
uint8_t ReadLayoutName(ZXMLItem& element, const ZHashedName& name, uint8_t fallback) {
    ZString text;
    if (!ReadText(element, name, text) || text.IsEmpty()) return fallback;
    return (uint8_t)GetBitmapLayoutIndex(text);
}

// A colour attribute; only a colour read here is inverted, a template's
// colour is inverted already.
ZColor ReadColor(ZXMLItem& element, const ZHashedName& name, ZColor fallback, bool invert) {
    ZString text;
    if (!ReadText(element, name, text) || text.IsEmpty()) return fallback;
    ZColor color = HexTextToColor(text);
    if (invert) InvertColorValue(color);
    return color;
}

// The lookup is a template argument, so blend modes, gradient types, corner types and inversion
// modes share one rule: the fallback serves missing or empty text only, and for a name the table
// doesn't know the lookup's own result is kept.
template <int32_t (*Lookup)(const ZString&)>
int32_t ReadNameOr(ZXMLItem& element, const ZHashedName& name, int32_t fallback) {
    ZString text;
    if (!ReadText(element, name, text) || text.IsEmpty()) return fallback;
    return Lookup(text);
}

// Frames below the first hold their alpha as differences to the frame above.
void DecodeAlphaFrameDeltas(ZBitmap& bitmap, int32_t frameHeight) {
    // A bitmap 0 pixels wide arrives with a frame height of 0, where each row would be its own
    // predecessor.
    if (frameHeight < 1 || !bitmap.GetPixels()) return;
    // Rows must go from top to bottom, because the row above has to be decoded already. 128 stands
    // for no change: alpha 200 in the first frame and a stored 120 in the second give 200 + 120 -
    // 128 = 192, and a stored 130 in the third then gives 194. Sums outside 0..255 wrap in the
    // cast.
    for (int32_t y = frameHeight; y < bitmap.GetHeight(); ++y) {
        ZColor* row = bitmap.GetRow(y);
        const ZColor* above = bitmap.GetRow(y - frameHeight);
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            row[x].SetA((uint8_t)(row[x].A() + above[x].A() - 128));
    }
}

// Callback that ZStyleImage::Read passes to LoadKnobFrames. The alpha comes from a zlib stream in
// the resource, and the bitmap is brought to true colour first so that its pixels have an alpha to
// fill. Frames are square, so the width serves as the frame height.
void AddKnobAlpha(ZBitmap& bitmap, ZResource& resource) {
    ZZlibStream inflate(&resource.GetStream(), false, 0);
    bitmap.ToTrueColor();
    bitmap.ReadAlpha(inflate);
    DecodeAlphaFrameDeltas(bitmap, bitmap.GetWidth());
}

// Contrast, brightness, saturation and the main colours; true when any changed the image.
bool AdjustImage(ZStyleImage& image, ZXMLItem& element, ZTexturedStyleBase& style) {
    ZBitmap& bitmap = image.bitmap;
    bool changed = false;
    const double contrast = ReadDouble(element, "changecontrast", 1);
    const double brightness = ReadDouble(element, "changebrightness", 0);
    if (std::fabs(contrast - 1) >= 1e-10 || std::fabs(brightness) >= 1e-10) {
        // Both amounts turn into units of 255: contrast 1.5 gives 382 and brightness 0.1 gives 25.
        // The limits keep the cast defined, as a double outside the int32_t range must not be
        // converted.
        ChangeContrastBrightness(bitmap, (int32_t)std::clamp(contrast * 255, -2e9, 2e9),
                                 (int32_t)std::clamp(brightness * 255, -2e9, 2e9));
        changed = true;
    }
    const double offset = ReadDouble(element, "changesaturation", 0);
    const double factor = ReadDouble(element, "multiplysaturation", 1);
    if (std::fabs(offset) >= 1e-10 || std::fabs(factor - 1) >= 1e-10) {
        bitmap.AdjustSaturation((int32_t)offset, (float)factor);
        changed = true;
    }
    const ZColorChange& change = image.layout.colorChange;
    // Main colours are laid on one after another, each over the result of the one before, so their
    // order affects the picture.
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t amount = change.mainAmounts[i];
        if (amount == 0) continue;
        ZMainColorUse::Note(i);
        ZColorizeSettings settings;
        settings.enabled = 1;
        settings.tint = style.effectiveMainColors[i];
        // The tint's own alpha scales the amount: alpha 255 with amount 128 gives 128, alpha 127
        // with the same amount gives 64.
        settings.tint.SetA((uint8_t)(((settings.tint.A() + 1) * amount) / 256));
        settings.useTintSaturation = change.useTintSaturation;
        settings.adjustValue = change.adjustValue;
        settings.brightnessMode = change.algorithm;
        bitmap.Colorize(settings);
        changed = true;
    }
    return changed;
}

} // namespace

// ZStyleElement::Read passes the same object as target and defaults. That works because each field
// takes its default before it is written; keep this when adding fields.
void ReadImageLayout(ZImageLayout& layout, ZXMLItem& element, const ZImageLayout& defaults) {
    layout.minWidth = ReadInt(element, "minw", defaults.minWidth);
    layout.minHeight = ReadInt(element, "minh", defaults.minHeight);
    layout.cornerWidth = ReadInt(element, "hcorner", defaults.cornerWidth);
    layout.cornerHeight = ReadInt(element, "vcorner", defaults.cornerHeight);
    // Lengths are divided by it: anything below 1 means none.
    layout.oversampling = std::max(1, ReadInt(element, "Oversampling", 1));
    layout.vfill = ReadLayoutName(element, "vfill", defaults.vfill);
    layout.hfill = ReadLayoutName(element, "hfill", defaults.hfill);
    layout.fill = ReadLayoutName(element, "fill", defaults.fill);
    ReadColorChange(layout.colorChange, element, defaults.colorChange, ZString());
}

// Lengths are stored as the definition gives them. ZElementState::Read scales them later, so the
// defaults shared by the states stay unscaled and no length is scaled twice.
void ReadRectangleSettings(ZRectangleSettings& rect, ZXMLItem& element, ZTexturedStyleBase& style,
                           const ZRectangleSettings& defaults) {
    const bool invert = style.invertColors;
    rect.width = ReadInt(element, "width", defaults.width);
    rect.height = ReadInt(element, "height", defaults.height);
    rect.minimalSizeByCorners =
        (uint8_t)ReadInt(element, "minimalsizebycorners", defaults.minimalSizeByCorners);
    rect.cornerSize = ReadInt(element, "cornersize", defaults.cornerSize);
    rect.lineWidth = ReadInt(element, "linewidth", defaults.lineWidth);
    rect.blendMode = ReadNameOr<GetBlendModeIndex>(element, "op", defaults.blendMode);
    rect.alpha = (uint8_t)ReadInt(element, "alpha", defaults.alpha);
    rect.fillColor = ReadColor(element, "color", defaults.fillColor, invert);
    rect.borderColor = ReadColor(element, "rectanglecolor", defaults.borderColor, invert);
    rect.insetX = ReadInt(element, "rectangleborderx", defaults.insetX);
    rect.insetY = ReadInt(element, "rectanglebordery", defaults.insetY);
    rect.offsetX = ReadInt(element, "rectangleofsx", defaults.offsetX);
    rect.offsetY = ReadInt(element, "rectangleofsy", defaults.offsetY);
    rect.gradient = ReadInt(element, "gradient", defaults.gradient);
    rect.gradientType = ReadNameOr<GetGradientTypeIndex>(element, "gradienttype", defaults.gradientType);
    rect.cornerType = ReadNameOr<GetCornerTypeIndex>(element, "cornertype", defaults.cornerType);
    rect.inversion = ReadNameOr<GetInversionModeIndex>(element, "inversion", defaults.inversion);
}

// 127 is the fixed point of the contrast, and factor 255 with offset 0 changes nothing. With
// factor 382 and offset 25, a channel of 100 becomes 25 - 40 + 127 = 112, while 200 reaches 261
// and is cut to 255.
void ChangeContrastBrightness(ZBitmap& bitmap, int32_t factor, int32_t offset) {
    if (bitmap.IsPaletted() || !bitmap.GetPixels()) return;
    const ZRect& clip = bitmap.GetClipRect();
    // A factor may be as large as 2e9, so its product with a channel difference needs 64 bits.
    const int64_t f = factor, o = offset;
    // The clip's edges are inclusive, and it is cut to the bitmap so that a larger clip cannot
    // reach rows or pixels outside it.
    for (int32_t y = std::max(clip.top, 0); y <= std::min(clip.bottom, bitmap.GetHeight() - 1); ++y) {
        ZColor* row = bitmap.GetRow(y);
        for (int32_t x = std::max(clip.left, 0); x <= std::min(clip.right, bitmap.GetWidth() - 1); ++x)
            for (int ch = 0; ch < 3; ++ch)
                row[x].SetChannel(
                    ch, (uint8_t)std::clamp<int64_t>(o + f * (row[x].Channel(ch) - 127) / 255 + 127, 0, 255));
    }
}

// The layout must come first: AdjustImage takes its main colour amounts from it.
void ZStyleImage::Read(ZXMLItem& element, ZTexturedStyleBase& style, const ZImageLayout& state) {
    ReadImageLayout(layout, element, state);
    // Leaves at least one pixel between the two corners: corners of 5 raise a minimum of 10 or
    // less to 11. ChooseImage later compares these minimums with the rectangle to paint.
    if (2 * layout.cornerWidth >= layout.minWidth) layout.minWidth = 2 * layout.cornerWidth + 1;
    if (2 * layout.cornerHeight >= layout.minHeight) layout.minHeight = 2 * layout.cornerHeight + 1;
    const ZString id = element.GetRequiredAttribute("id").ToString();
    const int32_t compression = ReadInt(element, "knobcompression", 0);
    if (compression == 2)
        style.LoadKnobFrames(bitmap, id, &AddKnobAlpha);
    else
        style.LoadBitmapResource(bitmap, id, false);
    // Differences are resolved before the inversion and the colour changes, which work on final
    // colours.
    if (compression == 1) bitmap.AddRowDeltas(bitmap.GetWidth());
    if (style.invertColors) bitmap.InvertColorValues();
    // Cleared after decoding and inversion, so the changed mark ends up set only when AdjustImage
    // altered the picture.
    bitmap.ClearChanged();
    if (AdjustImage(*this, element, style)) bitmap.SetChanged();
}

int32_t ZElementState::Read(ZXMLItem& element, const ZElementState& defaults, ZTexturedStyleBase& style,
                            int32_t mode) {
    ReadRectangleSettings(rect, element, style, defaults.rect);
    ZKeptImageCopies* keep = ZKeptImageCopies::Active();
    // Must run before the next two steps: the old images belong to the colour change still held in
    // layout, and Clear would delete them with their drawings.
    if (keep) keep->Keep(images, layout.colorChange, this);
    ReadImageLayout(layout, element, defaults.layout);
    images.Clear();
    firstImageSize = ZSize{1, 1};
    int32_t result = 1;
    ZXMLSubItemIterator it(element, ZString("image"));
    while (it.Next()) {
        ZStyleImage* image = new ZStyleImage;
        // The array owns the image before it is read, so an exception while reading does not leak
        // it.
        images.Add(std::unique_ptr<ZStyleImage>(image));
        image->Read(*it.GetCurrent(), style, layout);
        const int32_t k = image->layout.oversampling;
        if (mode == 1 || (mode == 0 && k >= 2)) {
            ZBitmap& bitmap = image->bitmap;
            // The image is brought to its nominal size first, then to the screen: 200 pixels at
            // oversampling 2 become ScaleX(100). The divisor is at least 1, as ReadImageLayout
            // ensures.
            bitmap.Resize(ZSize{style.ScaleX(bitmap.GetWidth() / k), style.ScaleY(bitmap.GetHeight() / k)},
                          2);
            image->layout.cornerWidth = style.ScaleX(image->layout.cornerWidth / k);
            image->layout.cornerHeight = style.ScaleY(image->layout.cornerHeight / k);
            result = k;
        }
    }
    // Mode -1 also scales these lengths although it leaves the images alone. In mode 0 they stay
    // as read unless an oversampled image was resized.
    if (mode != 0 || result > 1) {
        rect.width = style.ScaleX(rect.width);
        rect.height = style.ScaleY(rect.height);
        rect.insetX = style.ScaleX(rect.insetX);
        rect.insetY = style.ScaleY(rect.insetY);
        rect.offsetX = style.ScaleX(rect.offsetX);
        rect.offsetY = style.ScaleY(rect.offsetY);
        rect.lineWidth = style.ScaleX(rect.lineWidth);
        rect.cornerSize = style.ScaleX(rect.cornerSize);
    }
    // Follows the scaling, because it compares the rectangle's size with that of the resized
    // bitmaps.
    FinishRead(style);
    // Comes last, since kept drawings are matched against the final pixels and layout.
    if (keep)
        for (ZStyleImage* image : images)
            keep->GiveBack(*image, layout.colorChange, this);
    return result;
}

// Meant to run once per reading: the main colours are applied to the stored fill and border
// colours in place, so a second call would recolour them again.
void ZElementState::FinishRead(ZTexturedStyleBase& style) {
    if (images.Count() > 0) {
        firstImageSize = images[0]->bitmap.GetSize();
        const ZBitmap& last = images.Last()->bitmap;
        // The last image sets a lower bound for the size: a width of 10 with a 64 pixel bitmap
        // becomes 64.
        rect.width = std::max(rect.width, last.GetWidth());
        rect.height = std::max(rect.height, last.GetHeight());
    }
    present = true;
    rect.fillColor = layout.colorChange.ApplyMainColors(rect.fillColor, style, 0);
    rect.borderColor = layout.colorChange.ApplyMainColors(rect.borderColor, style, 1);
    // Replaces the size found above, even by a smaller one: images with minimum widths 11 and 21
    // give 21, whatever their bitmaps measure.
    if (images.Count() > 0 && rect.minimalSizeByCorners) {
        int32_t w = 0, h = 0;
        for (const ZStyleImage* image : images) {
            w = std::max(w, image->layout.minWidth);
            h = std::max(h, image->layout.minHeight);
        }
        rect.width = w;
        rect.height = h;
    }
    const double gui = style.guiScale;
    // Only a lone, plainly stretched image without corners gets the flag, and only at a GUI scale
    // clearly away from 1: 1.25 qualifies, 1.1 does not.
    if (images.Count() == 1 && (gui <= 0.8 || gui >= 1.2)) {
        ZStyleImage& image = *images[0];
        if (image.layout.fill == kLayoutStretch && image.layout.cornerWidth == 0 &&
            image.layout.cornerHeight == 0)
            image.bitmap.flags |= ZImage::kNearestWhenEnlarged;
    }
}

void ZStyleElement::Read(ZXMLItem& element, ZTexturedStyleBase& style, int32_t mode) {
    // A template for the states, filled from the element's own attributes; what those leave out
    // keeps the initial values of the structs.
    ZElementState defaults;
    ReadImageLayout(defaults.layout, element, defaults.layout);
    ReadRectangleSettings(defaults.rect, element, style, defaults.rect);
    // A missing "normal" item is added to the tree, so this state is present after every reading,
    // if need be from the defaults alone. Its oversampling also decides how the borders below are
    // scaled.
    const int32_t o =
        states[kStateNormal].Read(*element.GetOrAddSubItem(ZString("normal")), defaults, style, mode);
    alphas[kStateNormal] = (uint8_t)ReadInt(element, kAlphaNames[kStateNormal], 255);
    // A state without an item is cleared, so nothing of an earlier reading stays, but its alpha is
    // still read because ChooseAlpha may return it.
    for (int32_t i = 1; i < kElementStateCount; ++i) {
        if (ZXMLItem* sub = element.FindSubItem(ZString::FromNarrow(kStateNames[i])))
            states[i].Read(*sub, defaults, style, mode);
        else
            states[i].Clear();
        alphas[i] = (uint8_t)ReadInt(element, kAlphaNames[i], 255);
    }
    borderX = ReadInt(element, "borderx", 2);
    borderY = ReadInt(element, "bordery", 2);
    contentOffsetX = ReadInt(element, "contentoffsetx", 0);
    contentOffsetY = ReadInt(element, "contentoffsety", 0);
    defLayoutBorderX = ReadInt(element, "deflayoutborderx", 0);
    defLayoutBorderY = ReadInt(element, "deflayoutbordery", 0);
    // Scaling before dividing loses less to rounding: where ScaleX doubles, a border of 5 at
    // oversampling 2 gives 10 / 2 = 5, while dividing first would give 4. Without oversampling
    // these four values stay unscaled here.
    if (o > 1) {
        borderX = style.ScaleX(borderX) / o;
        borderY = style.ScaleY(borderY) / o;
        contentOffsetX = style.ScaleX(contentOffsetX) / o;
        contentOffsetY = style.ScaleY(contentOffsetY) / o;
    }
    // Unlike the borders above, these two are scaled whatever the oversampling and are not divided
    // by it.
    defLayoutBorderX = style.ScaleX(defLayoutBorderX);
    defLayoutBorderY = style.ScaleY(defLayoutBorderY);
    invertClicked = (uint8_t)ReadInt(element, "invertclicked", 0);
}
