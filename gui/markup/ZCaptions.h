#pragma once
// What the window subsystem adds to a caption (base/ZCaption.h): colours,
// font, borders, alignment, images, a markup document and custom content,
// kept in the caption's content as ZCaptionFields and cloned with it; and
// ZCaptions, the operations that set, read, measure and draw a caption.
//
// The base caption holds the text, the text layout flags (textAlignment),
// the image layout flags (imageAlignment) and a standard icon; a caption
// made below this subsystem has no fields and is read with their defaults.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/ZCaption.h"
#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "graphics/ZImage.h"
#include "graphics/ZTextLayout.h"

class ZAlphaMask;
class ZBitmap;
class ZDrawer;
class ZDrawerControl;
class ZDrawerStyle;
class ZStmlDocument;
class ZXMLItem;

// Content that draws and measures itself. Sizes are pixels without the
// caption's borders.
class ZCaptionCustomContent {
public:
    virtual ~ZCaptionCustomContent() = default;
    virtual std::unique_ptr<ZCaptionCustomContent> Clone() const = 0;
    virtual void Paint(const ZCaptionPtr& holder, ZDrawer& drawer, const ZRect& rect, uint8_t alpha) = 0;
    virtual void Measure(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t& width, int32_t& height) = 0;
    virtual bool CanWrap(ZDrawer& drawer) = 0;
    virtual int32_t GetWidthForHeight(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t height) = 0;
    virtual int32_t GetHeightForWidth(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t width,
                                      int32_t* widest) = 0;
    virtual int32_t GetMinimumWidth(const ZCaptionPtr& holder, ZDrawer& drawer) = 0;
    virtual int32_t GetNaturalHeight(const ZCaptionPtr& holder, ZDrawer& drawer) = 0;
};

// The caption's content bits.
enum ZCaptionFlags : uint16_t {
    kCaptionText = 0x01,
    kCaptionImage = 0x02,
    kCaptionCustom = 0x04,
    kCaptionDocument = 0x08,
    kCaptionOwnsContent = 0x10,
    kCaptionBorderX = 0x20,
    kCaptionBorderY = 0x40,
};

// What the image field holds.
enum ZCaptionImageKind : int32_t {
    kCaptionBitmap = 0,    // a bitmap, not owned (unless it is the owned bitmap)
    kCaptionMask = 1,      // a mask, tinted with the icon colour
    kCaptionStdIcon = 2,   // the base caption's standard icon
    kCaptionStdBitmap = 3, // a standard bitmap by index
    kCaptionCallback = 4,  // a bitmap from the image callback
};

// Where the image stands beside a text.
enum ZCaptionImagePosition : int32_t {
    kImageRight = 0,
    kImageLeft = 1,
    kImageBelow = 2,
    kImageAbove = 3,
};

class ZCaptionFields : public ZCaptionContent {
public:
    using TextCallback = std::function<void(ZString& text, const ZCaptionPtr& holder)>;
    using ImageCallback = std::function<const ZBitmap*(const ZCaptionPtr& holder, ZDrawer& drawer)>;
    using PaintCallback =
        std::function<void(const ZCaptionPtr& holder, ZDrawer& drawer, const ZRect& rect, uint8_t alpha)>;

    ZCaptionFields();
    // Every field; owned custom content is cloned, the document copied with
    // its images shared, and the owned bitmap shared with the copy.
    ZCaptionFields(const ZCaptionFields& other);
    ZCaptionFields& operator=(const ZCaptionFields&) = delete;
    ~ZCaptionFields() override;
    std::unique_ptr<ZCaptionContent> Clone() const override;

    uint16_t flags = 0;
    uint8_t textAlpha = 255;
    int32_t textColorIndex = 0; // -1: the explicit colour
    ZColor explicitColor{0xFFFFFFFFu};
    TextCallback textCallback;
    int32_t fontIndex = -1; // -1: the font of the drawer's control
    uint8_t imageAlpha = 255;
    int32_t iconColorIndex = 1; // -1: the explicit colour
    int32_t imageKind = kCaptionBitmap;
    const ZBitmap* bitmap = nullptr;
    const ZAlphaMask* mask = nullptr;
    int32_t stdBitmap = 0;
    ImageCallback imageCallback;
    int32_t imagePosition = kImageLeft;
    int32_t spaceBetween = 0; // at least the style's gap
    PaintCallback paintCallback;
    ZCaptionCustomContent* content = nullptr; // owned through ownedContent when flag 0x10
    std::unique_ptr<ZCaptionCustomContent> ownedContent;
    std::unique_ptr<ZStmlDocument> document;
    int16_t borderX = 0;
    int16_t borderY = 0;
    int32_t alignment = ZCaption::kDefaultAlignment;
    // Shared by the copies of a caption, so a bitmap lives as long as any
    // caption shows it.
    std::shared_ptr<ZBitmap> ownedBitmap;
};

// The image of a caption as a drawer draws it: a bitmap or a mask.
struct ZCaptionImage {
    const ZBitmap* bitmap = nullptr;
    const ZAlphaMask* mask = nullptr;
    bool IsEmpty() const { return !bitmap && !mask; }
};

// What a control keeps of its caption from one paint to the next
// (ZCaptions::Paint): the layouts of its text and of the text's halo, and
// the size a caption of text alone was placed by, with what that size was
// measured from. Each part is compared with the caption it is used for, so
// a change of the caption lays out and measures again.
struct ZKeptCaption {
    ZKeptTextLayout text;
    ZKeptTextLayout halo;

    bool placed = false;
    ZString placedText;
    uint64_t faceSerial = 0;
    int32_t letterSpacing = 0, verticalShift = 0, verticalSpace = 0;
    bool upperCase = false;
    uint8_t layout = 0;
    int32_t borderX = 0, borderY = 0;
    int32_t width = 0, height = 0; // of the rectangle
    int32_t placedWidth = 0, placedHeight = 0;

    void Clear();
};

class ZCaptions {
public:
    // --- The fields ---

    // The caption's fields, made when it has none.
    static ZCaptionFields& Fields(ZCaption& caption);
    // The same, made in the given memory when it has none: a caption made
    // there too keeps its fields beside it. They go back to that memory
    // with the content; a copy of them comes from new.
    static ZCaptionFields& Fields(ZCaption& caption, const ZCaptionPtr::BlockMemory& memory);
    // Its fields, or the defaults.
    static const ZCaptionFields& Fields(const ZCaption& caption);
    // Fields that many captions show alike (the rows of a list of thousands
    // of files with one icon): a copy of plain fields (no callback,
    // document, custom content or owned bitmap) kept for the whole run, the
    // same copy for equal fields; null for other fields or once
    // kMostSharedFields copies are kept. Captions given it by ShareFields
    // read it as their own (other fields given to ShareFields are copied);
    // Fields(caption) first gives a caption a copy of its own to change, and
    // a copy of a caption shares it.
    static constexpr int32_t kMostSharedFields = 256;
    static const ZCaptionFields* SharedFields(const ZCaptionFields& like);
    static void ShareFields(ZCaption& caption, const ZCaptionFields& shared);
    // ShareFields of what SharedFields gave, inline, for captions made by
    // the thousand: kept fields are shared as they are.
    static void ShareKeptFields(ZCaption& caption, const ZCaptionFields* kept) {
        caption.SetContent(std::unique_ptr<ZCaptionContent>(const_cast<ZCaptionFields*>(kept)));
    }
    // Whether the content is fields SharedFields keeps.
    static bool IsKeptFields(const ZCaptionContent* content);
    // The content bits, with text and standard icon set below this
    // subsystem counted in.
    static uint16_t Flags(const ZCaption& caption);
    // The image kind, -1 without an image.
    static int32_t ImageKind(const ZCaption& caption);

    // --- Setters ---

    // Everything back to the defaults but the alignment, the explicit
    // colour and the border sizes.
    static void Reset(ZCaption& caption);
    // Clears a text callback.
    static void SetText(ZCaption& caption, const ZString& text);
    // Through the holder, copy on write; a text callback stays.
    static void SetText(ZCaptionPtr& holder, const ZString& text);
    static void SetTextCallback(ZCaption& caption, ZCaptionFields::TextCallback callback);
    static void SetBitmap(ZCaption& caption, const ZBitmap* bitmap);
    // The caption and its copies keep the bitmap.
    static void SetOwnedBitmap(ZCaption& caption, std::unique_ptr<ZBitmap> bitmap);
    static void SetMask(ZCaption& caption, const ZAlphaMask* mask);
    static void SetStdIcon(ZCaption& caption, int32_t index);
    static void SetStdBitmap(ZCaption& caption, int32_t index);
    static void SetImageCallback(ZCaption& caption, ZCaptionFields::ImageCallback callback);
    // Parses the markup into a new document (single-line when the text
    // layout flags say so); the parse's error passes on.
    static void SetStml(ZCaption& caption, const ZString& markup);
    static void SetDocument(ZCaption& caption, std::unique_ptr<ZStmlDocument> document);
    // Content drawn by the callback (measuring then gives 0), or by an object.
    static void SetPaintCallback(ZCaption& caption, ZCaptionFields::PaintCallback callback);
    static void SetCustomContent(ZCaption& caption, std::unique_ptr<ZCaptionCustomContent> content);
    static void SetBorders(ZCaption& caption, int16_t x, int16_t y);
    static void SetAlignment(ZCaption& caption, int32_t alignment);

    // Holders made with one content.
    static ZCaptionPtr FromBitmap(const ZBitmap* bitmap, int32_t imageLayout = ZCaption::kDefaultImageLayout);
    static ZCaptionPtr FromMask(const ZAlphaMask* mask, int32_t imageLayout = ZCaption::kDefaultImageLayout);
    static ZCaptionPtr FromTextAndIcon(const ZString& text, int32_t stdIcon, int32_t imagePosition);
    static ZCaptionPtr FromDocument(std::unique_ptr<ZStmlDocument> document);
    static ZCaptionPtr FromStml(const ZString& markup);

    // The attributes of a layout element: "stml" (before "text", "icon"
    // and "bitmap"), "text", "icon" (before "bitmap"), "bitmap", "font",
    // "alignment", "borderx", "bordery", "spacebetweentextandbitmap".
    static void ReadProperties(ZCaption& caption, const ZXMLItem& element);

    // --- Queries ---

    static int32_t GetBorderX(const ZCaption& caption, ZDrawer& drawer);
    static int32_t GetBorderY(const ZCaption& caption, ZDrawer& drawer);
    static bool IsEmpty(const ZCaptionPtr& holder);
    static bool IsTextOnly(const ZCaptionPtr& holder);
    // The callback's text, else the stored one.
    static ZString GetText(const ZCaptionPtr& holder);
    // Where the text's first " # " starts (text.Find's answer), -1 without
    // one: searched for by its '#', as a caption's text is read for it each
    // time it is measured.
    static int32_t FindGroupMark(const ZString& text);
    // The text with every " # " shown as " ".
    static ZString GetDisplayText(const ZCaptionPtr& holder);
    static ZCaptionImage GetImage(const ZCaptionPtr& holder, ZDrawer& drawer);

    // --- Measuring (ZCaptionPaint.cpp); sizes include the borders ---

    static void Measure(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t& width, int32_t& height);
    // Text alone, shown as stored (no callback, no " # "): Measure takes
    // its size in its font and the borders. MeasurePlainText gives that
    // size without a drawer, the font and the border metrics read from the
    // style as a software drawer for the control reads them; false (and
    // nothing measured) for any other caption.
    // What captions measured one after another in one style may share when
    // their fields are kept ones (SharedFields), which never change: that
    // the fields allow plain text, and the borders they give in that style.
    // The caller keeps it only while the style's answers cannot change.
    struct PlainTextParts {
        const ZCaptionContent* fields = nullptr; // none read yet
        const ZDrawerStyle* style = nullptr;
        int32_t borderX = 0, borderY = 0;
    };
    static bool MeasurePlainText(const ZCaption& caption, ZDrawerStyle* style, ZDrawerControl* control,
                                 int32_t& width, int32_t& height, PlainTextParts* parts = nullptr);
    // Measure's width alone. A caption of plain text on one line, with a
    // bitmap or none beside or above it, is summed from its glyph advances
    // without laying it out: a list measures thousands of those.
    static int32_t MeasureWidth(const ZCaptionPtr& holder, ZDrawer& drawer);
    static int32_t GetHeightForWidth(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t width,
                                     int32_t* widest = nullptr);
    static int32_t GetWidthForHeight(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t height);
    // Measure, except that a caption that wraps and is given a taller room
    // than its one line takes that room's height to become narrower (never
    // narrower than its widest word, which no width breaks).
    static void MeasureForRoom(const ZCaptionPtr& holder, ZDrawer& drawer, int32_t room, int32_t& width,
                               int32_t& height);
    static int32_t GetMinimumWidth(const ZCaptionPtr& holder, ZDrawer& drawer);
    static int32_t GetTextHeight(const ZCaptionPtr& holder, ZDrawer& drawer);
    static bool CanWrap(const ZCaptionPtr& holder, ZDrawer& drawer);
    // A content box of w x h placed in the rectangle by the alignment code:
    // 1 left, 2 right, 4 top, 8 bottom, centred without.
    static void PlaceContent(ZRect& rect, int32_t alignment, int32_t w, int32_t h);

    // --- Drawing ---

    // With an alignment other than 5 (-1: the caption's own) the content is
    // measured and placed; alpha fades text and image.
    // With kept parts the text is drawn from them, or they are made.
    static void Paint(const ZCaptionPtr& holder, ZDrawer& drawer, const ZRect& rect, int32_t alignment = -1,
                      uint8_t alpha = 255, ZKeptCaption* kept = nullptr);
    static void DrawImage(const ZCaptionPtr& holder, ZDrawer& drawer, const ZRect& box,
                          const ZCaptionImage& image, uint32_t flags, uint8_t alpha, ZBlendMode mode,
                          ZSize size);
    // The image's size as drawn: a high-resolution image follows the GUI
    // scale divided by its density. (0, 0) without an image.
    static ZSize ImageSize(ZDrawer& drawer, const ZCaptionImage& image);
};
